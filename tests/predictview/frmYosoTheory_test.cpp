// The theory editor on the offscreen platform: choosing factors, typing
// weights with their live shares, the checks of OK, the name box's commas,
// and the read-only built-in theories.
#include "predictview/frmYosoTheory.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/updown.h"
#include "prediction/basYosoCommon.h"
#include "prediction/theoryfile_fixture.h"
#include "support/griddialogs.h"

using namespace Qt::StringLiterals;
using yosotest::Child;
using yosotest::ChooseInCell;
using yosotest::ClickCell;
using yosotest::TypeText;
using yosotest::WhenDialogShown;

namespace {

// Each test sets up its WhenDialogShown callback before calling ShowAdd or ShowSetting, since the
// editing happens while that call is still running. The callback stores what it sees in the test's
// locals, and the checks follow once the call has returned.
class TheoryEditorTest : public TheoryFileTest {
 protected:
  void SetUp() override {
    TheoryFileTest::SetUp();
    // The base SetUp must run first, because the list copied here is the one it leaves in basData.
    list_ = basData::UserTheoryList;
  }
  static vt::FlexGrid* Grid(QDialog* d) { return Child<vt::FlexGrid>(d, u"grdFactor"_s); }
  static QLineEdit* Name(QDialog* d) { return Child<QLineEdit>(d, u"txtYosoTheory"_s); }
  static QLineEdit* Weight(QDialog* d) { return Child<QLineEdit>(d, u"txtEdit"_s); }
  static void ClickOK(QDialog* d) { Child<QPushButton>(d, u"cmdOK"_s)->click(); }
  // Types a weight into slot 1..8's weight cell.
  static void TypeWeight(QDialog* d, int slot, const QString& digits) {
    // Column 2 holds the weights of slots 1 to 8 only; slots from 9 on have theirs in column 6.
    ClickCell(Grid(d), slot, 2);
    QLineEdit* box = Weight(d);
    // A failed ASSERT returns from this helper only, so the calling callback still goes on with
    // its next step.
    ASSERT_TRUE(box->isVisible());
    // Selecting everything makes the typed digits replace the weight already there instead of
    // being added to it.
    box->selectAll();
    QTest::keyClicks(box, digits);
  }

  // The dialog edits this copy, so basData::UserTheoryList stays as the untouched list to compare
  // with.
  basYosoCommon::TheoryList list_;
};

TEST_F(TheoryEditorTest, WeightsTypedShowTheirSharesAndOKAppendsTheTheory) {
  QStringList shares, afterBlank;
  QList<int> bars;
  // Starts at the failing value, so a callback that never runs cannot pass the check below.
  bool weightBoxForEmptySlot = true;
  WhenDialogShown(u"frmYosoTheory"_s, [&](QDialog* d) {
    vt::FlexGrid* g = Grid(d);
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->Col(), 1);
    ChooseInCell(g, 1, 1, u"3"_s);
    EXPECT_EQ(g->TextMatrix(1, 2), u"0"_s);  // a chosen factor starts at 0
    // The cell's own text is the factor code, 3 here, while DisplayText gives the label the user
    // reads.
    EXPECT_EQ(g->Model()->DisplayText(1, 1), u"１着率"_s);
    TypeWeight(d, 1, u"3"_s);
    ChooseInCell(g, 2, 1, u"26"_s);
    TypeWeight(d, 2, u"1x"_s);  // the letter is refused
    EXPECT_EQ(Weight(d)->text(), u"1"_s);
    shares << g->TextMatrix(1, 3) << g->TextMatrix(2, 3);
    // The bar behind a share is the same figure as a whole percentage: weights 3 and 1 give 3 / 4
    // = 75 and 1 / 4 = 25.
    bars << g->Model()->CellFormat(1, 3).floodPercent << g->Model()->CellFormat(2, 3).floodPercent;

    // A third factor and then the blank entry: its weight cell empties and
    // can no longer be entered.
    ChooseInCell(g, 3, 1, u"5"_s);
    ChooseInCell(g, 3, 1, u"0"_s);
    afterBlank << g->TextMatrix(3, 2) << g->TextMatrix(3, 3);
    ClickCell(g, 3, 2);
    // Either sign counts as a failure: the weight box showing, or the cursor staying on the weight
    // cell instead of falling back to the factor column.
    weightBoxForEmptySlot = Weight(d)->isVisible() || g->Col() != 1;

    // The blanks around the name are typed on purpose; the stored name checked below has lost
    // them.
    TypeText(Name(d), u" 二つの因子 "_s);
    ClickOK(d);
  });
  // The number passed counts theories from 1, and 0 starts from an empty theory instead of a copy.
  EXPECT_TRUE(frmYosoTheory::ShowAdd(list_, 0));
  EXPECT_EQ(shares, (QStringList{u" 75.0%"_s, u" 25.0%"_s}));
  EXPECT_EQ(bars, (QList<int>{75, 25}));
  EXPECT_EQ(afterBlank, (QStringList{QString(), QString()}));
  EXPECT_FALSE(weightBoxForEmptySlot);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();

  ASSERT_EQ(list_.size(), 18u);
  const basYosoCommon::YosoTheory& t = list_.back();
  EXPECT_EQ(t.Name, u"二つの因子"_s);
  EXPECT_EQ(t.Factor[0].Code, 3);
  EXPECT_EQ(t.Factor[0].Weight, 3);
  EXPECT_EQ(t.Factor[1].Code, 26);
  EXPECT_EQ(t.Factor[1].Weight, 1);
  EXPECT_EQ(t.Factor[2].Code, 0);
  EXPECT_EQ(t.Factor[0].Ratio, 0);  // the ratios follow when the settings are confirmed
  // OK adds to the list passed in and leaves the global one at its 17 theories.
  EXPECT_EQ(basData::UserTheoryList.size(), 17u);
}

TEST_F(TheoryEditorTest, TheUpDownStepsTheWeightWithinItsRange) {
  QStringList weights;
  WhenDialogShown(u"frmYosoTheory"_s, [&](QDialog* d) {
    vt::FlexGrid* g = Grid(d);
    ClickCell(g, 1, 2);  // 私のセオリー１: 勝率 3
    auto* up = Child<vt::UpDown>(d, u"updUpDown"_s);
    ASSERT_TRUE(up->isVisible());
    up->StepBy(2);
    // 3 stepped by 2 gives 5, and with the second factor's weight of 1 the share becomes 5 / 6 =
    // 83.3%.
    weights << g->TextMatrix(1, 2) << g->TextMatrix(1, 3);
    Weight(d)->setText(u"9998"_s);
    // 9998 + 5 would be 10003, so the step stops at the upper limit of 9999.
    up->StepBy(5);
    weights << g->TextMatrix(1, 2);
  });
  EXPECT_FALSE(frmYosoTheory::ShowSetting(list_, 15));
  EXPECT_EQ(weights, (QStringList{u"5"_s, u" 83.3%"_s, u"9999"_s}));
  EXPECT_EQ(list_, basData::UserTheoryList);  // cancelled
}

struct SlotCase {
  const char* name;
  std::vector<std::pair<int, int>> chosen;  // (slot, code) in the order chosen
  const char16_t* message;
  int row, col;  // the factor cell of the slot named
};
// GoogleTest picks this up by argument-dependent lookup and names the case in its output instead
// of dumping the struct's bytes.
void PrintTo(const SlotCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// base beside the fixture's own.
class SlotOrderTest : public TheoryEditorTest, public testing::WithParamInterface<SlotCase> {};

TEST_P(SlotOrderTest, OKRefusesAndPutsTheCursorOnTheSlot) {
  int row = 0, col = 0;
  bool open = false;
  WhenDialogShown(u"frmYosoTheory"_s, [&](QDialog* d) {
    vt::FlexGrid* g = Grid(d);
    for (const auto& [slot, code] : GetParam().chosen) {
      // Slots 1 to 8 run down column 1 and the later ones restart at row 1 in column 5, so slot 9
      // is row 1, column 5. The weight is always one column to the right.
      const int r = slot <= 8 ? slot : slot - 8, c = slot <= 8 ? 1 : 5;
      ChooseInCell(g, r, c, QString::number(code));
      ClickCell(g, r, c + 1);
      QTest::keyClicks(Weight(d), u"2"_s);
    }
    TypeText(Name(d), u"並びの確認"_s);
    ClickOK(d);
    // Read straight after the click, because a refused OK has to leave the dialog open.
    open = d->isVisible();
    row = g->Row();
    col = g->Col();
  });
  EXPECT_FALSE(frmYosoTheory::ShowAdd(list_, 0));
  EXPECT_TRUE(open);
  // Stops the test here when the count is wrong, so that index 0 below is valid.
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(messages_[0], QString::fromUtf16(GetParam().message));
  EXPECT_EQ(buttons_[0], vbExclamation);
  EXPECT_EQ(row, GetParam().row);
  EXPECT_EQ(col, GetParam().col);
  EXPECT_EQ(list_.size(), 17u);
}

// The cursor goes to the filled slot that breaks the rule, not to the gap: with slots 1 and 3
// chosen it lands on slot 3. For a repeated factor it is the later of the two, slot 5 and not slot
// 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlotOrderTest,
    testing::Values(
        SlotCase{"gap before slot 3", {{1, 1}, {3, 2}}, u"予想ファクターは番号順に指定してください。", 3, 1},
        SlotCase{"slot 9 after an empty slot 8",
                 {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {9, 9}},
                 u"予想ファクターは番号順に指定してください。",
                 1,
                 5},
        SlotCase{"the same factor in slots 2 and 5",
                 {{1, 1}, {2, 7}, {3, 3}, {4, 4}, {5, 7}},
                 u"予想ファクターの設定が重複しています。",
                 5,
                 1}));

struct KeyCase {
  const char* name;
  int row, col;  // where the key is pressed (a weight cell: in its box)
  Qt::Key key;
  int toRow, toCol;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class ArrowKeyTest : public TheoryEditorTest, public testing::WithParamInterface<KeyCase> {};

// 私のセオリー１ has factors in slots 1 and 2 only.
TEST_P(ArrowKeyTest, MovesBetweenTheCellsThatCanBeEdited) {
  int row = 0, col = 0;
  bool boxShown = false;
  WhenDialogShown(u"frmYosoTheory"_s, [&](QDialog* d) {
    vt::FlexGrid* g = Grid(d);
    ClickCell(g, GetParam().row, GetParam().col);
    QWidget* target = g;
    // On a weight cell the box lies over the grid and takes the keys, so the key has to be sent
    // there.
    if (Weight(d)->isVisible()) {
      target = Weight(d);
      // Left and Right leave the box only from the edge of its text. Both weights have one digit,
      // so position 0 is the start and 1 the end.
      Weight(d)->setCursorPosition(GetParam().key == Qt::Key_Left ? 0 : 1);
    }
    QTest::keyClick(target, GetParam().key);
    row = g->Row();
    col = g->Col();
    boxShown = Weight(d)->isVisible();
  });
  frmYosoTheory::ShowSetting(list_, 15);
  EXPECT_EQ(row, GetParam().toRow);
  EXPECT_EQ(col, GetParam().toCol);
  EXPECT_EQ(boxShown, col == 2 || col == 6);
}

// A slot without a factor has no weight cell to stop at, so Left and Right in row 4 jump between
// columns 1 and 5, and Down from slot 2's weight lands on slot 3's factor cell.
INSTANTIATE_TEST_SUITE_P(Cases, ArrowKeyTest,
                         testing::Values(KeyCase{"box down", 1, 2, Qt::Key_Down, 2, 2},
                                         KeyCase{"box down onto an empty slot", 2, 2, Qt::Key_Down, 3, 1},
                                         KeyCase{"box up", 2, 2, Qt::Key_Up, 1, 2},
                                         KeyCase{"box left at the start", 2, 2, Qt::Key_Left, 2, 1},
                                         KeyCase{"box right at the end", 1, 2, Qt::Key_Right, 1, 5},
                                         KeyCase{"grid left to a weight", 1, 5, Qt::Key_Left, 1, 2},
                                         KeyCase{"grid left past no weight", 4, 5, Qt::Key_Left, 4, 1},
                                         KeyCase{"grid right past no weight", 4, 1, Qt::Key_Right, 4, 5},
                                         KeyCase{"grid right to a weight", 1, 1, Qt::Key_Right, 1, 2}));

TEST_F(TheoryEditorTest, ACopyStartsWithTheFactorsAndAnEmptyNameWhichOKRefuses) {
  QString name;
  QStringList cells;
  bool nameFocused = false;
  WhenDialogShown(u"frmYosoTheory"_s, [&](QDialog* d) {
    vt::FlexGrid* g = Grid(d);
    name = Name(d)->text();
    cells << g->TextMatrix(1, 1) << g->TextMatrix(1, 2) << g->TextMatrix(2, 1) << g->TextMatrix(2, 2)
          << g->TextMatrix(3, 1) << g->TextMatrix(3, 2) << g->TextMatrix(1, 3);
    ClickOK(d);
    // Read between the two OK presses: the first is refused and moves the focus to the name box,
    // the second succeeds once a name is typed.
    nameFocused = QApplication::focusWidget() == Name(d);
    TypeText(Name(d), u"私のセオリー２の写し"_s);
    ClickOK(d);
  });
  // Theory 16 is list_[15]. Its two weights of 5 give the first factor 5 / 10 = 50.0%, and the
  // empty third slot reads as code 0 with no weight.
  EXPECT_TRUE(frmYosoTheory::ShowAdd(list_, 16));
  EXPECT_TRUE(name.isEmpty());
  EXPECT_EQ(cells, (QStringList{u"7"_s, u"5"_s, u"26"_s, u"5"_s, u"0"_s, QString(), u" 50.0%"_s}));
  EXPECT_EQ(messages_, QStringList{u"予想セオリー名が入力されていません。"_s});
  EXPECT_TRUE(nameFocused);
  ASSERT_EQ(list_.size(), 18u);
  EXPECT_EQ(list_[17].Name, u"私のセオリー２の写し"_s);
  EXPECT_EQ(list_[17].Factor[1].Code, 26);
  EXPECT_EQ(list_[15], basData::UserTheoryList[15]);  // the original stays
}

TEST_F(TheoryEditorTest, ACommaNeverReachesTheName) {
  QStringList names;
  bool open = false;
  WhenDialogShown(u"frmYosoTheory"_s, [&](QDialog* d) {
    QLineEdit* box = Name(d);
    box->clear();
    // Typed: the comma is dropped with the message.
    QTest::keyClicks(box, u"ab,"_s);
    names << box->text();
    // Pasted: the paste is undone.
    QApplication::clipboard()->setText(u"x,y"_s);
    box->paste();
    names << box->text();
    // Put there by any other way: OK refuses it.
    box->setText(u"a,b"_s);
    ClickOK(d);
    open = d->isVisible();
  });
  EXPECT_FALSE(frmYosoTheory::ShowSetting(list_, 15));
  EXPECT_EQ(names, (QStringList{u"ab"_s, u"ab"_s}));
  EXPECT_TRUE(open);
  // One message for each of the three attempts: typed, pasted and refused by OK.
  EXPECT_EQ(messages_, QStringList(3, u"予想セオリー名にはカンマを使用できません。"_s));
  EXPECT_EQ(list_, basData::UserTheoryList);
}

TEST_F(TheoryEditorTest, ChangingATheoryStoresItInPlaceUnderItsOwnName) {
  WhenDialogShown(u"frmYosoTheory"_s, [&](QDialog* d) {
    EXPECT_EQ(Name(d)->text(), u"私のセオリー３"_s);
    ClickCell(Grid(d), 1, 2);
    QTest::keyClicks(Weight(d), u"40"_s);  // over the selected 2
    ClickOK(d);
  });
  // Theory 17 is list_[16]. Keeping its own name must not be refused as a name already in use,
  // hence no message and an unchanged count.
  EXPECT_TRUE(frmYosoTheory::ShowSetting(list_, 17));
  ASSERT_EQ(list_.size(), 17u);
  EXPECT_EQ(list_[16].Name, u"私のセオリー３"_s);
  EXPECT_EQ(list_[16].Factor[0].Weight, 40);
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(TheoryEditorTest, ABuiltInTheoryIsShownButCannotBeChanged) {
  bool okEnabled = true, readOnly = false, gridEnabled = true;
  QString hint, factor;
  WhenDialogShown(u"frmYosoTheory"_s, [&](QDialog* d) {
    okEnabled = Child<QPushButton>(d, u"cmdOK"_s)->isEnabled();
    readOnly = Name(d)->isReadOnly();
    gridEnabled = Grid(d)->isEnabled();
    hint = Child<QLabel>(d, u"lblInputInfo"_s)->text();
    factor = Grid(d)->Model()->DisplayText(1, 1);
    // OK is disabled here, so the dialog is left with Escape, after everything has been read from
    // it.
    QTest::keyClick(d, Qt::Key_Escape);
  });
  EXPECT_FALSE(frmYosoTheory::ShowSetting(list_, 1));
  EXPECT_FALSE(okEnabled);
  EXPECT_TRUE(readOnly);
  EXPECT_FALSE(gridEnabled);
  EXPECT_EQ(hint, u"この予想セオリーはソフト既定のため変更できません。"_s);
  EXPECT_EQ(factor, basYosoCommon::GetFactorName(basData::UserTheoryList[0].Factor[0].Code));
  EXPECT_EQ(list_, basData::UserTheoryList);
}

}  // namespace

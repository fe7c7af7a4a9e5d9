// The prediction-settings dialog on the offscreen platform: its pages, the
// checks of OK with the page and control they show, the ticket rule, the
// theory list with the editor, the automatic table, the reset to defaults,
// and cancel and a failed save leaving everything as it was.
#include "predictview/frmYosoCustomaize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "platform/atomicfile.h"
#include "prediction/theoryfile_fixture.h"
#include "prediction/yosomode.h"
#include "support/griddialogs.h"

using namespace Qt::StringLiterals;
using yosotest::Child;
using yosotest::ChooseInCell;
using yosotest::TypeText;
using yosotest::WhenDialogShown;

namespace {

// The NumberCase rows below hold pointers to these texts, which therefore have to live for the
// whole run.
const QString kOutOfRange = u"有効な値の範囲を超えています。"_s;
const QString kNotNumeric = u"数値が正しく入力されていません。"_s;
// The answering function of the cancel test recognises the question by this text.
const QString kCancelQuestion =
    u"[予想セオリー登録] ページで行った操作もキャンセルされます。\r\nキャンセルしますか？"_s;

// The dialog is driven from inside its own call: a test hands Run a function, which works the
// controls while the dialog is up and copies what it sees into locals. The checks on those locals
// mostly follow after Run, when the dialog is finished.
class SettingsDialogTest : public TheoryFileTest {
 protected:
  // Shows the dialog, runs `act` on it, and returns what the dialog returns.
  bool Run(const std::function<void(QDialog*)>& act) {
    // The function must be registered before ShowForm, which does not return until the dialog has
    // ended.
    WhenDialogShown(u"frmYosoCustomaize"_s, act);
    return frmYosoCustomaize::ShowForm();
  }
  static void Click(QDialog* d, const QString& name) { Child<QPushButton>(d, name)->click(); }
  static QWidget* Page(QDialog* d, int n) { return Child<QWidget>(d, u"picContainer%1"_s.arg(n)); }
  // Gives the number of the visible page, or 0 when none is, as when a parent node is selected.
  static int ShownPage(QDialog* d) {
    for (int n = 1; n <= 6; ++n) {
      if (Page(d, n)->isVisible()) return n;
    }
    return 0;
  }
  static void SelectNode(QDialog* d, const QString& text) {
    auto* tree = Child<QTreeWidget>(d, u"tvwTree"_s);
    // The search is recursive because the page nodes lie below parent nodes. The text must match
    // exactly one node, otherwise nothing is selected.
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    tree->setCurrentItem(found[0]);
  }
  static vt::FlexGrid* Grid(QDialog* d, const QString& name) { return Child<vt::FlexGrid>(d, name); }
  // Reads the cells as displayed, from column 1 on, since column 0 holds the row's heading. In the
  // theory table the displayed text is the theory's name, while TextMatrix gives its number.
  static QStringList Row(vt::FlexGrid* g, int row) {
    QStringList texts;
    for (int c = 1; c < g->Cols(); ++c) texts << g->Model()->DisplayText(row, c);
    return texts;
  }
};

TEST_F(SettingsDialogTest, OpensOnTheFirstPageWithTheSettingsInItsControls) {
  // The page starts at -1, which ShownPage never returns, so a function that was not run cannot
  // pass for a dialog showing no page.
  int page = -1, pageOfParent = -1;
  bool parentLabel = false;
  QStringList texts, choice, patterns, table, theories;
  QList<int> venueClick;
  Run([&](QDialog* d) {
    EXPECT_EQ(d->windowTitle(), u"予想のカスタマイズ"_s);
    page = ShownPage(d);
    texts << (Child<QRadioButton>(d, u"optYosoMode1"_s)->isChecked() ? u"soft"_s : u"user"_s)
          << Child<QComboBox>(d, u"cboYosoRensho"_s)->currentText()
          << Child<QLineEdit>(d, u"txtYosoJyogai"_s)->text()
          << Child<QLineEdit>(d, u"txtInvalidFactor3"_s)->text()
          << Child<QComboBox>(d, u"cboUseData"_s)->currentText()
          << Child<QComboBox>(d, u"cboIndicator"_s)->currentText();
    vt::FlexGrid* g = Grid(d, u"grdChoice"_s);
    choice << g->TextMatrix(1, 0) << Row(g, 1);
    patterns << Row(Grid(d, u"grdUserRensho"_s), 0) << Row(Grid(d, u"grdUserRensho"_s), 2);
    vt::FlexGrid* use = Grid(d, u"grdUseTheory"_s);
    for (int jyo = 1; jyo <= 4; ++jyo)
      table << use->TextMatrix(jyo, 0) + u'=' + use->Model()->DisplayText(jyo, 1);
    auto* list = Child<QListWidget>(d, u"lstYosoTheory"_s);
    // The list counts from 0, so item 16 is the theory at position 17.
    theories << QString::number(list->count()) << list->currentItem()->text() << list->item(16)->text();

    // A click in the venue column takes the theory cell beside it.
    SelectNode(d, u"自動選択"_s);
    // The click lands on row 5, column 0, and the selection must end on row 5, column 1.
    yosotest::ClickCell(use, 5, 0);
    venueClick << use->Row() << use->Col();

    // Collapsing a parent node selects it, which shows no page.
    SelectNode(d, u"予想セオリー設定"_s);
    auto* tree = Child<QTreeWidget>(d, u"tvwTree"_s);
    // The current node is a child here, so its parent can be collapsed over it; the selection then
    // moves to the parent, whose label takes the place of a page.
    tree->collapseItem(tree->currentItem()->parent());
    pageOfParent = ShownPage(d);
    parentLabel = Child<QLabel>(d, u"lblParentNode"_s)->isVisible();
  });
  EXPECT_EQ(page, 1);
  EXPECT_EQ(venueClick, (QList<int>{5, 1}));
  EXPECT_EQ(pageOfParent, 0);
  EXPECT_TRUE(parentLabel);
  EXPECT_EQ(texts, (QStringList{u"soft"_s, u"３連勝単式"_s, u"40"_s, u"30"_s,
                                u"データ更新日で切り替えて使用"_s, u"２連対確率"_s}));
  EXPECT_EQ(choice, (QStringList{u"点数"_s, u"8点"_s, u"4点"_s, u"5点"_s, u"3点"_s, u"2点"_s}));
  EXPECT_EQ(patterns, (QStringList{u"３連単"_s, u"３連複"_s, u"２連単"_s, u"２連複"_s, u"拡連複"_s,
                                   u"◎-○-×"_s, u"◎-○-×"_s, u"○-◎"_s, u"◎-△"_s, u"◎-△"_s}));
  // The names follow the fixture's table: venue 1 holds 16, venue 2 holds 17, venue 3 holds 15,
  // and venue 4 the built-in theory 1.
  EXPECT_EQ(table, (QStringList{u"桐生=私のセオリー２"_s, u"戸田=私のセオリー３"_s,
                                u"江戸川=私のセオリー１"_s, u"平和島=現行ルール（Ａ）"_s}));
  EXPECT_EQ(theories, (QStringList{u"17"_s, u"現行ルール（Ａ）"_s, u"私のセオリー３"_s}));
}

// ---- The number boxes ----

struct NumberCase {
  const char* box;
  const char16_t* text;
  const QString* message;  // null: OK passes
  int page;                // the page shown on a failure
  int stored;              // the setting after a passing OK
};
// GoogleTest finds this function by its name and argument type and uses it to print the case in a
// failure message.
void PrintTo(const NumberCase& c, std::ostream* os) {
  *os << c.box << " \"" << QString::fromUtf16(c.text).toStdString() << '"';
}

class NumberBoxTest : public SettingsDialogTest, public testing::WithParamInterface<NumberCase> {};

// A refused OK must leave the dialog open on the box's page with the box focused and its text
// selected, and the file unchanged. An accepted one stores the number.
TEST_P(NumberBoxTest, OKChecksTheBoxAndStoresAWholeNumber) {
  const QByteArray bytes = FileBytes();
  bool open = false, focused = false;
  int page = 0;
  QString selected;
  const bool ok = Run([&](QDialog* d) {
    auto* box = Child<QLineEdit>(d, QString::fromLatin1(GetParam().box));
    box->setText(QString::fromUtf16(GetParam().text));
    // Another page is brought up before OK, so a refusal has to switch back to the page of the box
    // by itself.
    SelectNode(d, u"連勝式舟券"_s);
    Click(d, u"cmdOK"_s);
    // The state is read straight after the click, while the dialog and its controls still exist.
    open = d->isVisible();
    page = ShownPage(d);
    focused = QApplication::focusWidget() == box;
    selected = box->selectedText();
  });
  if (GetParam().message == nullptr) {
    EXPECT_TRUE(ok);
    EXPECT_TRUE(messages_.isEmpty());
    // Loading the file again makes sure the number was written and not merely set in the globals.
    basModule::LoadTheoryIni();
    // The boxes are numbered from 1 and the array from 0, so txtInvalidFactor3 is element 2.
    const int value = std::string_view(GetParam().box) == "txtYosoJyogai" ? basData::intInvalidPercent
                                                                          : basData::intInvalidFactor[2];
    EXPECT_EQ(value, GetParam().stored);
    return;
  }
  EXPECT_FALSE(ok);
  EXPECT_TRUE(open);
  EXPECT_EQ(page, GetParam().page);
  EXPECT_TRUE(focused);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(messages_[0], *GetParam().message);
  EXPECT_EQ(buttons_[0], vbExclamation);
  EXPECT_EQ(selected, QString::fromUtf16(GetParam().text));
  EXPECT_EQ(FileBytes(), bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, NumberBoxTest,
                         testing::Values(NumberCase{"txtYosoJyogai", u"101", &kOutOfRange, 1, 0},
                                         NumberCase{"txtYosoJyogai", u"100", nullptr, 1, 100},
                                         NumberCase{"txtYosoJyogai", u"2.5", nullptr, 1, 2},
                                         NumberCase{"txtYosoJyogai", u"3.5", nullptr, 1, 4},
                                         NumberCase{"txtYosoJyogai", u"a", &kNotNumeric, 1, 0},
                                         NumberCase{"txtYosoJyogai", u"", &kNotNumeric, 1, 0},
                                         NumberCase{"txtInvalidFactor3", u"999", nullptr, 2, 999},
                                         NumberCase{"txtInvalidFactor3", u"-1", &kOutOfRange, 2, 0}));

// ---- The ticket rule and the patterns ----

TEST_F(SettingsDialogTest, AnotherRuleBringsItsStartingValuesAndRuleThreeStoresThePatternCounts) {
  // The ticket rule is stored as the list index plus one, so index 2 below is rule 3.
  QStringList rule2, back, unit;
  bool gridShown = true, labelShown = false;
  const bool ok = Run([&](QDialog* d) {
    SelectNode(d, u"予想方法"_s);
    auto* rule = Child<QComboBox>(d, u"cboChoice"_s);
    vt::FlexGrid* g = Grid(d, u"grdChoice"_s);
    rule->setCurrentIndex(1);
    rule2 = Row(g, 1);
    unit << g->TextMatrix(1, 0);
    // An edit under rule 2 must not show up when rule 1 is chosen again, where the point counts 8,
    // 4, 5, 3 and 2 are expected.
    ChooseInCell(g, 1, 1, u"60"_s);
    rule->setCurrentIndex(0);
    back = Row(g, 1);
    // Rule 3 has no values of its own to enter: the grid gives way to a label, and OK takes the
    // number of patterns filled in for each kind.
    rule->setCurrentIndex(2);
    gridShown = g->isVisible();
    labelShown = Child<QLabel>(d, u"lblChoice"_s)->isVisible();
    Click(d, u"cmdOK"_s);
  });
  ASSERT_TRUE(ok);
  EXPECT_EQ(rule2, (QStringList{u"30%"_s, u"45%"_s, u"40%"_s, u"50%"_s, u"80%"_s}));
  EXPECT_EQ(unit, QStringList{u"確率"_s});
  EXPECT_EQ(back, (QStringList{u"8点"_s, u"4点"_s, u"5点"_s, u"3点"_s, u"2点"_s}));
  EXPECT_FALSE(gridShown);
  EXPECT_TRUE(labelShown);
  basModule::LoadTheoryIni();
  EXPECT_EQ(basData::intChoice, 3);
  // Columns ３連単 8, ３連複 4, ２連単 6, ２連複 3, 拡連複 2, by kind 1..5.
  EXPECT_EQ(basData::intChoiceValue, (std::array<qint16, 5>{6, 3, 2, 8, 4}));
}

TEST_F(SettingsDialogTest, APatternBelowABlankIsRefusedOnItsCell) {
  int page = 0, row = 0, col = 0;
  bool focused = false;
  const bool ok = Run([&](QDialog* d) {
    SelectNode(d, u"連勝式舟券"_s);
    vt::FlexGrid* g = Grid(d, u"grdUserRensho"_s);
    // Blanking row 2 while row 3 stays filled leaves a gap in the column, which OK refuses.
    ChooseInCell(g, 2, 1, u"0"_s);
    ChooseInCell(g, 3, 1, u"124"_s);
    // The dialog is moved away from the pattern page, so the refusal has to bring it back.
    SelectNode(d, u"予想全般"_s);
    Click(d, u"cmdOK"_s);
    page = ShownPage(d);
    row = g->Row();
    col = g->Col();
    focused = QApplication::focusWidget() == g;
    // Filling the gap in the same dialog lets the second OK pass, so a refusal does not spoil
    // later tries. One message in all is expected.
    ChooseInCell(g, 2, 1, u"213"_s);
    Click(d, u"cmdOK"_s);
  });
  ASSERT_TRUE(ok);
  EXPECT_EQ(messages_, QStringList{u"連勝式の設定は上から順番に指定してください。"_s});
  EXPECT_EQ(page, 6);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(col, 1);
  EXPECT_TRUE(focused);
  basModule::LoadTheoryIni();
  EXPECT_EQ(basData::intUserTrifecta, (basData::RankPatterns{123, 213, 124, 214, 132, 134, 142, 143}));
}

// ---- The theory list and the automatic table ----

TEST_F(SettingsDialogTest, DeletingATheoryBlanksItsCellsUntilSetAndCancelRestoresEverything) {
  const QByteArray bytes = FileBytes();
  const auto list = basData::UserTheoryList;
  const auto table = basData::intUseTheory;
  QStringList afterDelete, refused;
  bool allSetEnabled = true, stillOpenAfterNo = false, deleteEnabled = true;
  int page = 0, row = 0;
  // The cancel question is answered No the first time, because `stillOpenAfterNo` is still false.
  // Once the dialog has been seen to stay open the flag is true, and the second question gets Yes.
  answer_ = [&](const QString& text) {
    if (text != kCancelQuestion) return vbOK;
    return stillOpenAfterNo ? vbYes : vbNo;
  };
  const bool ok = Run([&](QDialog* d) {
    SelectNode(d, u"予想セオリー設定"_s);
    auto* theories = Child<QListWidget>(d, u"lstYosoTheory"_s);
    // List row 15 is the theory at position 16, which venue 1 names in the table shown.
    theories->setCurrentRow(15);
    Click(d, u"cmdTheoryDelete"_s);
    deleteEnabled = Child<QPushButton>(d, u"cmdTheoryDelete"_s)->isEnabled();
    vt::FlexGrid* g = Grid(d, u"grdUseTheory"_s);
    // Venue 1 named the deleted theory and shows nothing now. Venue 2 goes from 17 to 16 with its
    // theory, and venue 3 keeps 15.
    afterDelete << QString::number(theories->count()) << theories->item(15)->text()
                << g->Model()->DisplayText(1, 1) << g->TextMatrix(2, 1) << g->TextMatrix(3, 1);
    // The button copies the setting of the first venue to all venues, and that cell is blank at
    // this point.
    allSetEnabled = Child<QPushButton>(d, u"cmdUseAllSet"_s)->isEnabled();
    // The deleted theory must also be gone from the choices a cell offers; "0" is the text of
    // false.
    refused << QString::number(g->ColComboList(1).contains(u"私のセオリー２"_s));

    // OK is refused while a cell is blank. The search starts at rule period 4, so the dialog shows
    // grade 1, venue 1 there and not the blank cell in rule period 3.
    Click(d, u"cmdOK"_s);
    page = ShownPage(d);
    row = g->Row();
    refused << Child<QComboBox>(d, u"cboUseSTenji"_s)->currentText()
            << Child<QComboBox>(d, u"cboUseGrade"_s)->currentText();

    Click(d, u"cmdCancel"_s);  // いいえ: the dialog stays
    stillOpenAfterNo = d->isVisible();
    Click(d, u"cmdCancel"_s);  // はい
  });
  EXPECT_FALSE(ok);
  // The five are the delete question, the notice about blanked cells, the refusal of OK, and the
  // cancel question twice.
  ASSERT_EQ(messages_.size(), 5) << messages_.join(u'\n').toStdString();
  EXPECT_EQ(messages_[0], u"'私のセオリー２' を削除してもよろしいですか？"_s);
  EXPECT_EQ(buttons_[0], vbOKCancel | vbExclamation);
  EXPECT_EQ(messages_[1],
            u"予想セオリーが削除されたため、[予想セオリー適用] ページの設定も削除されました。\r\n"
            u"[予想セオリー適用] ページで再設定を行ってください。"_s);
  EXPECT_EQ(buttons_[1], vbInformation);
  EXPECT_EQ(messages_[2], u"適用する予想セオリーが設定されていません。"_s);
  EXPECT_EQ(messages_[3], kCancelQuestion);
  EXPECT_EQ(buttons_[3], vbYesNo | vbExclamation);
  EXPECT_FALSE(deleteEnabled);
  EXPECT_EQ(afterDelete, (QStringList{u"16"_s, u"私のセオリー３"_s, QString(), u"16"_s, u"15"_s}));
  EXPECT_FALSE(allSetEnabled);
  EXPECT_EQ(refused, (QStringList{u"0"_s, u"現行ルール （2004/04/28～）"_s, u"ＳＧ用設定"_s}));
  EXPECT_EQ(page, 5);
  EXPECT_EQ(row, 1);
  EXPECT_TRUE(stillOpenAfterNo);

  // Deleting worked on the dialog's copy alone, so after the cancel the globals and the file are
  // as before.
  EXPECT_EQ(basData::UserTheoryList, list);
  EXPECT_EQ(basData::intUseTheory, table);
  EXPECT_EQ(FileBytes(), bytes);
}

TEST_F(SettingsDialogTest, ATheoryAddedThroughTheEditorCanBeSetForEveryVenue) {
  QString added;
  QStringList kept;
  const bool ok = Run([&](QDialog* d) {
    SelectNode(d, u"予想セオリー設定"_s);
    // The editor opens from within the click on copy, so the function that fills it in has to be
    // registered before that click.
    WhenDialogShown(u"frmYosoTheory"_s, [](QDialog* editor) {
      TypeText(editor->findChild<QLineEdit*>(u"txtYosoTheory"_s), u"写したセオリー"_s);
      editor->findChild<QPushButton*>(u"cmdOK"_s)->click();
    });
    auto* theories = Child<QListWidget>(d, u"lstYosoTheory"_s);
    // List row 14 is the theory at position 15, the source of the copy.
    theories->setCurrentRow(14);
    Click(d, u"cmdTheoryCopy"_s);
    added = theories->currentItem()->text();

    SelectNode(d, u"自動選択"_s);
    vt::FlexGrid* g = Grid(d, u"grdUseTheory"_s);
    // The list had 17 theories, so the copy is number 18.
    ChooseInCell(g, 1, 1, u"18"_s);
    Click(d, u"cmdUseAllSet"_s);
    auto* grade = Child<QComboBox>(d, u"cboUseGrade"_s);
    // Going to another grade and back fills the grid again from the stored table, which shows that
    // the setting was kept and not just displayed.
    grade->setCurrentIndex(1);
    grade->setCurrentIndex(0);
    kept << g->Model()->DisplayText(1, 1) << g->Model()->DisplayText(24, 1);
    Click(d, u"cmdOK"_s);
  });
  ASSERT_TRUE(ok);
  EXPECT_EQ(added, u"写したセオリー"_s);
  EXPECT_EQ(kept, (QStringList{u"写したセオリー"_s, u"写したセオリー"_s}));
  EXPECT_EQ(messages_, QStringList{u"[桐生] レース場に選択されている設定で全場を設定します。\r\n"
                                   u"実行してもよろしいですか？"_s});
  basModule::LoadTheoryIni();
  ASSERT_EQ(basData::UserTheoryList.size(), 18u);
  EXPECT_EQ(basData::UserTheoryList[17].Name, u"写したセオリー"_s);
  EXPECT_EQ(basData::UserTheoryList[17].Factor[0].Code, 1);  // copied from 私のセオリー１
  // The source has weights 3 and 1, so the first factor's share is 3 / 4.
  EXPECT_FLOAT_EQ(basData::UserTheoryList[17].Factor[0].Ratio, 0.75f);
  for (int jyo = 1; jyo <= 24; ++jyo) EXPECT_EQ(Use(4, 1, jyo), 18) << jyo;
  // Setting all venues applies to the rule period and grade on display; grade 2 keeps its default
  // theory.
  EXPECT_EQ(Use(4, 2, 1), 1);
}

// ---- The default method ----

struct ModeCase {
  const char* name;
  prediction::Mode mode;  // its number is also the radio's
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

// One method per case; the mode's number picks the radio to check and is also the number expected
// in the file.
class DefaultModeTest : public SettingsDialogTest, public testing::WithParamInterface<ModeCase> {};

// The radio chosen goes into the settings file as the method at start and
// comes back checked, alone, when the dialog opens again.
TEST_P(DefaultModeTest, TheRadioChosenIsStoredAndShownAgain) {
  const qint16 mode = prediction::ModeNumber(GetParam().mode);
  ASSERT_TRUE(Run([&](QDialog* d) {
    Child<QRadioButton>(d, u"optYosoMode%1"_s.arg(mode))->setChecked(true);
    Click(d, u"cmdOK"_s);
  }));
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  // The global is overwritten with 0, so the number checked next has to come from the file.
  basData::intDefaultMode = 0;
  basModule::LoadTheoryIni();
  EXPECT_EQ(basData::intDefaultMode, mode);

  QList<bool> checked;
  // The dialog is opened a second time on the loaded settings, and the three radios are read
  // together to see that just one is checked.
  Run([&](QDialog* d) {
    for (int i = 1; i <= 3; ++i) checked << Child<QRadioButton>(d, u"optYosoMode%1"_s.arg(i))->isChecked();
    Click(d, u"cmdCancel"_s);
  });
  EXPECT_EQ(checked,
            (QList<bool>{GetParam().mode == prediction::Mode::Soft, GetParam().mode == prediction::Mode::User,
                         GetParam().mode == prediction::Mode::Learned}));
}

INSTANTIATE_TEST_SUITE_P(Cases, DefaultModeTest,
                         testing::Values(ModeCase{"soft", prediction::Mode::Soft},
                                         ModeCase{"user", prediction::Mode::User},
                                         ModeCase{"learned", prediction::Mode::Learned}));

// A method the program does not know (a settings file edited by hand)
// shows the soft one, which OK then stores.
TEST_F(SettingsDialogTest, AnUnknownDefaultMethodShowsTheSoftOne) {
  // The number goes straight into the global, as if it had been loaded, because no radio in the
  // dialog could produce it.
  basData::intDefaultMode = 7;
  QList<bool> checked;
  ASSERT_TRUE(Run([&](QDialog* d) {
    for (int i = 1; i <= 3; ++i) checked << Child<QRadioButton>(d, u"optYosoMode%1"_s.arg(i))->isChecked();
    Click(d, u"cmdOK"_s);
  }));
  EXPECT_EQ(checked, (QList<bool>{true, false, false}));
  // OK stores what the radios show, so the unknown 7 is replaced by 1.
  EXPECT_EQ(basData::intDefaultMode, 1);
}

// ---- Defaults, cancel, a failed save ----

TEST_F(SettingsDialogTest, InitialSettingsResetThePagesAndTheTableButNotTheTheoryList) {
  const QByteArray bytes = FileBytes();
  QStringList before, after, pageDefault;
  Run([&](QDialog* d) {
    // Controls on several pages are moved away from their defaults, so that the reset below has
    // something to undo on each.
    Child<QRadioButton>(d, u"optYosoMode2"_s)->setChecked(true);
    Child<QLineEdit>(d, u"txtYosoJyogai"_s)->setText(u"55"_s);
    Child<QCheckBox>(d, u"chkAdjustWeight"_s)->setChecked(false);
    Child<QComboBox>(d, u"cboChoice"_s)->setCurrentIndex(1);
    vt::FlexGrid* patterns = Grid(d, u"grdUserRensho"_s);
    patterns->SetTextMatrix(8, 5, u"56"_s);
    vt::FlexGrid* use = Grid(d, u"grdUseTheory"_s);
    before << use->TextMatrix(1, 1) << use->TextMatrix(2, 1);

    // This button resets the table for the rule period and grade on display, and its question
    // names both.
    Click(d, u"cmdUseDefault"_s);
    pageDefault << use->TextMatrix(1, 1) << use->TextMatrix(3, 1);
    // The cell is changed once more, otherwise the full reset that follows would find it at its
    // default already.
    use->SetTextMatrix(1, 1, u"17"_s);
    Click(d, u"cmdDefault"_s);
    after << (Child<QRadioButton>(d, u"optYosoMode1"_s)->isChecked() ? u"soft"_s : u"user"_s)
          << Child<QLineEdit>(d, u"txtYosoJyogai"_s)->text()
          << QString::number(Child<QCheckBox>(d, u"chkAdjustWeight"_s)->isChecked())
          << Child<QComboBox>(d, u"cboChoice"_s)->currentText() << Grid(d, u"grdChoice"_s)->TextMatrix(1, 3)
          << patterns->TextMatrix(8, 5) << use->TextMatrix(1, 1) << use->TextMatrix(2, 1)
          << QString::number(Child<QListWidget>(d, u"lstYosoTheory"_s)->count());
    Click(d, u"cmdCancel"_s);
  });
  EXPECT_EQ(before, (QStringList{u"16"_s, u"17"_s}));
  EXPECT_EQ(pageDefault, (QStringList{u"1"_s, u"13"_s}));
  // Theory numbers in the table return to 1 and pattern row 8 of the last kind to 0, while the
  // list still counts 17: registered theories survive the reset.
  EXPECT_EQ(after, (QStringList{u"soft"_s, u"40"_s, u"1"_s, u"的中確率順 （点数を固定）"_s, u"5"_s, u"0"_s,
                                u"1"_s, u"1"_s, u"17"_s}));
  ASSERT_EQ(messages_.size(), 2);  // no question on cancel: the theory list is as it was
  EXPECT_EQ(messages_[0],
            u"'現行ルール （2004/04/28～）' の 'ＳＧ用設定' を\r\n"
            u"初期設定に戻します。設定してもよろしいですか？"_s);
  EXPECT_EQ(messages_[1], u"全ての設定をソフトの初期設定に戻します。\r\n設定してもよろしいですか？"_s);
  EXPECT_EQ(FileBytes(), bytes);
  // The defaults were shown in the dialog but never confirmed, so the program's table still has 16
  // here.
  EXPECT_EQ(Use(4, 1, 1), 16);
}

TEST_F(SettingsDialogTest, AFailedSaveIsReportedAndTheDialogStaysWithNothingChanged) {
  const auto settings = basData::GetPredictionSettings();
  bool open = false;
  const bool ok = Run([&](QDialog* d) {
    Child<QRadioButton>(d, u"optYosoMode2"_s)->setChecked(true);
    // The failure is switched on just around the click on OK and off again inside the function,
    // before anything else can write a file.
    vt::SetAtomicWriteFailAfterForTest(10);
    Click(d, u"cmdOK"_s);
    vt::SetAtomicWriteFailAfterForTest(-1);
    // A failed save must not close the dialog, so the user's entries are still there for another
    // try.
    open = d->isVisible();
  });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(open);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].startsWith(u"INI ファイルへの書き込みに失敗しました。"_s))
      << messages_[0].toStdString();
  // The radio for method 2 was checked in the dialog, yet the globals must still hold the settings
  // from before the failed OK.
  EXPECT_EQ(basData::GetPredictionSettings(), settings);
}

}  // namespace

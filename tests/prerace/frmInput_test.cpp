// The pre-race input dialog on the offscreen platform: its grid and
// caption, the exhibition-time editor, the course list and the dragged
// boats, the time of the web input, read-only races, "クリア", and OK.
#include "prerace/frmInput.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>

#include "common/basAPI.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "platform/flexgrid.h"
#include "platform/picturebox.h"
#include "platform/ui.h"
#include "prerace/prerace_fixture.h"
#include "support/griddialogs.h"
#include "support/settings_sandbox.h"

namespace {

using namespace testing_prerace;
using yosotest::Child;
using yosotest::ChooseInCell;
using yosotest::ClickCell;
using yosotest::TypeText;

// Zero-based grid columns. The header reads 艇, 選手名, 欠場, 進入, 展示, 前半, so these three follow the
// absence check box in column 2.
constexpr int kCourse = 3, kTenji = 4, kZenhan = 5;

class InputDialogTest : public PreRaceTest {
 protected:
  // The hooks stand in for the message box, the beep and the clock, so a test runs without a user
  // and can look at what was reported. They capture this fixture, so TearDown has to remove them
  // before it is destroyed.
  void SetUp() override {
    frmMsgBox::SetHook([this](const QString& text, qint32 buttons, const QString&) {
      messages_ << text;
      // 240 is 0xF0, the bits of the MsgBox argument that hold the icon. A question with OK and
      // Cancel and the information icon is 1 + 64 = 65, and 65 & 240 leaves 64, vbInformation.
      icons_ << (buttons & 240);
      return answer_;
    });
    vt::SetBeepHook([this] { ++beeps_; });
    SetTime(9, 0);
    // With 3 an installed web input does not start by itself on opening. The test of a running web
    // input relies on this: its list holds the values of one run, the one it clicks for.
    basData::intAutoInput = 3;
  }
  void TearDown() override {
    frmMsgBox::SetHook({});
    vt::SetBeepHook({});
    vt::SetClock({});
    frmInput::SetWebInput({});
    basData::intAutoInput = 0;
  }
  static void SetTime(int h, int m) {
    vt::SetClock([h, m] { return QDateTime(QDate(2024, 5, 1), QTime(h, m)); });
  }

  // Opens race `id` and runs `act` on the dialog while it shows; a dialog
  // still open afterwards is cancelled.
  void Open(qint32 id, const std::function<void(frmInput*)>& act) {
    // Without this flag a ShowForm that returned early would let a test pass with none of the
    // expectations in `act` evaluated.
    bool acted = false;
    // The watch has to be set before ShowForm, which returns after the dialog has closed. `act`
    // runs from inside that call, so it may use the caller's locals by reference.
    testsupport::WhenShown(u"frmInput"_s, [&](QWidget* w) {
      // The pointer turns null if `act` causes the dialog to be deleted, so the check after it
      // does not touch a dead object.
      QPointer<frmInput> d = qobject_cast<frmInput*>(w);
      acted = true;
      act(d);
      if (d && d->isVisible()) d->done(QDialog::Rejected);
    });
    frmInput::ShowForm(id);
    EXPECT_TRUE(acted);
  }
  static QLineEdit* Editor(frmInput* d) { return Child<QLineEdit>(d, u"txtEdit"_s); }
  static QPushButton* Button(frmInput* d, const QString& name) { return Child<QPushButton>(d, name); }
  // The courses of boats 1 to 6 as six digits, 0 for a boat without a course: "120000" has boats 1
  // and 2 on courses 1 and 2.
  static QString Courses(vt::FlexGrid* g) {
    QString s;
    for (int r = 1; r <= 6; ++r) s += QString::number(static_cast<int>(g->ValueMatrix(r, kCourse)));
    return s;
  }
  // Writes the cells directly, without the shifting that ChooseInCell and Drop set off, so that
  // entries with a gap such as "123056" can be made. A test that looks at the course picture
  // afterwards calls ShowCoursePicture or goes on with a choice or a drop.
  static void SetCourses(vt::FlexGrid* g, const QString& courses) {
    for (int r = 1; r <= 6; ++r) g->SetTextMatrix(r, kCourse, courses.mid(r - 1, 1));
  }
  // Drops boat `b` on the course picture at (x, y) twips.
  static void Drop(frmInput* d, int b, int x, int y) {
    auto* pic = Child<vt::PictureBox>(d, u"picCourse"_s);
    QMimeData mime;
    mime.setData(u"application/x-vantorel-boat"_s, QByteArray::number(b));
    const QPoint at(vt::TwipsToPixels(x), vt::TwipsToPixels(y));
    // Qt passes a drop to the widget that accepted the drag enter before it, so the enter event
    // has to be sent first.
    QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pic, &enter);
    QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pic, &drop);
  }

  SettingsSandbox sandbox_;  // a temporary folder of the test's own
  QStringList messages_;
  QList<int> icons_;
  int beeps_ = 0;
  qint32 answer_ = vbOK;
};

TEST_F(InputDialogTest, ShowsTheBoatsWithTheirLockedCellsUnderItsCaption) {
  Meeting(1);
  const qint32 id = TheRace();
  // The arguments are race number, boat and racer: racer 4001, boat 1 of the tested race, rode
  // boat 3 in race 2. The stored finish 13 is displayed as F.
  Earlier(2, 3, 4001, {{u"着順"_s, 13}});
  db().Execute(u"UPDATE Ｔ入力参照 SET 欠場 = True WHERE 艇番 = 4"_s);
  // Times are stored in hundredths of a second, so 678 appears as 6.78 in the grid.
  db().Execute(u"UPDATE Ｔ入力参照 SET 展示タイム = 678 WHERE 艇番 = 2"_s);
  Open(id, [&](frmInput* d) {
    EXPECT_EQ(d->windowTitle(), u"直前データ入力 : 2024年05月01日 桐生 7R"_s);
    vt::FlexGrid* g = d->Grid();
    QStringList headers;
    for (int c = 0; c < 6; ++c) headers << g->TextMatrix(0, c);
    EXPECT_EQ(headers, (QStringList{u"艇"_s, u"選手名"_s, u"欠場"_s, u"進入"_s, u"展示"_s, u"前半"_s}));
    EXPECT_EQ(g->TextMatrix(1, 1), u"選手1"_s);
    EXPECT_EQ(g->Model()->DisplayText(1, kZenhan), u"F"_s);
    EXPECT_EQ(g->TextMatrix(2, kTenji), u"6.78"_s);
    EXPECT_EQ(g->Model()->CellFormat(4, 2).checked, vt::flexChecked);
    EXPECT_EQ(g->Model()->CellFormat(3, 2).checked, vt::flexUnchecked);
    // Rule 1 locks every course; only boat 1 has an earlier race.
    for (int r = 1; r <= 6; ++r) {
      EXPECT_EQ(g->Model()->CellFormat(r, kCourse).backColor, 0xE0E0E0u) << r;
      EXPECT_EQ(g->Model()->CellFormat(r, kZenhan).backColor, r == 1 ? 0u : 0xE0E0E0u) << r;
    }
    // Locked cells and the first two columns cannot be entered.
    ClickCell(g, 2, kZenhan);
    ClickCell(g, 2, kCourse);
    ClickCell(g, 2, 1);
    // The three clicks were refused, so the current cell is still the one the dialog opened on,
    // the absence box of boat 1.
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->Col(), 2);
    // With rule 1 no boat is shown on the course picture.
    for (int b = 1; b <= 6; ++b) {
      EXPECT_FALSE(Child<vt::ImageBox>(d, u"imgBoat"_s + QString::number(b))->isVisible());
    }
  });
}

// Entering an empty time cell puts 6.00 in it and selects the hundredths, so typing 68 over the
// selected 00 gives 6.68. Boat 4's cell is entered but not typed in and is saved as 600, while
// boat 5's time cell is not entered and stays null in the table.
TEST_F(InputDialogTest, AnEmptyTimeStartsAtSixAndTypedDigitsReplaceTheHundredths) {
  Meeting();
  const qint32 id = TheRace();
  QStringList seen;
  Open(id, [&](frmInput* d) {
    vt::FlexGrid* g = d->Grid();
    ClickCell(g, 3, kTenji);
    seen << g->TextMatrix(3, kTenji) << Editor(d)->selectedText();
    TypeText(Editor(d), u"68"_s);
    seen << g->TextMatrix(3, kTenji);
    ClickCell(g, 4, kTenji);  // untouched: stays 6.00
    ClickCell(g, 5, 2);
    seen << g->TextMatrix(4, kTenji);
    EXPECT_FALSE(Editor(d)->isVisible());
    // Six empty courses pass the check that OK makes; an incomplete entry would keep the dialog
    // open with a message.
    SetCourses(g, u"000000"_s);
    Button(d, u"cmdOK"_s)->click();
  });
  EXPECT_EQ(seen, (QStringList{u"6.00"_s, u"00"_s, u"6.68"_s, u"6.00"_s}));
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  EXPECT_EQ(Input(u"展示タイム"_s, id, 3), u"668"_s);
  EXPECT_EQ(Input(u"展示タイム"_s, id, 4), u"600"_s);
  EXPECT_EQ(Input(u"展示タイム"_s, id, 5), u"null"_s);
}

struct TimeCase {
  const char* typed;
  const char16_t* shown;  // the cell while typed
  bool passes;
};
// GoogleTest finds PrintTo through the type of the parameter and uses it in its messages; without
// it the struct would be printed as raw bytes. It has to stay in the namespace of the type.
void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.typed; }

class ExhibitionTimeRule : public InputDialogTest, public testing::WithParamInterface<TimeCase> {};

// A text is judged when the user tries to leave the cell. If it passes, the click reaches row 5;
// otherwise the message comes, the current row stays 2 and the editor has the focus with its whole
// text selected, ready to be typed over.
TEST_P(ExhibitionTimeRule, IsTestedWhenTheCellIsLeft) {
  Meeting();
  const qint32 id = TheRace();
  QString shown;
  int row = 0;
  bool focused = false;
  Open(id, [&](frmInput* d) {
    vt::FlexGrid* g = d->Grid();
    ClickCell(g, 2, kTenji);
    QLineEdit* e = Editor(d);
    // Entering the cell filled in 6.00. It is removed so that the typed text stands alone and the
    // case with an empty text really leaves an empty cell.
    e->selectAll();
    e->del();
    TypeText(e, QString::fromUtf8(GetParam().typed));
    shown = g->TextMatrix(2, kTenji);
    ClickCell(g, 5, 2);
    row = g->Row();
    focused = e->hasFocus() && e->selectedText() == e->text();
  });
  EXPECT_EQ(shown, QString::fromUtf16(GetParam().shown));
  if (GetParam().passes) {
    EXPECT_TRUE(messages_.isEmpty());
    EXPECT_EQ(row, 5);
  } else {
    EXPECT_EQ(messages_, QStringList{u"展示タイムの入力が正しくありません。"_s});
    EXPECT_EQ(icons_, QList<int>{vbExclamation});
    EXPECT_EQ(row, 2);
    EXPECT_TRUE(focused);
  }
}

// 5.79 and 5.8 lie on either side of the lower limit, 9.99 is at the upper one. For "6.." the cell
// is empty, and an empty entry would pass, so the refusal has to come from the text in the editor
// and not from the cell.
INSTANTIATE_TEST_SUITE_P(Texts, ExhibitionTimeRule,
                         testing::Values(TimeCase{"12", u"12", false}, TimeCase{"5.79", u"5.79", false},
                                         TimeCase{"0", u"0.00", true}, TimeCase{"5.8", u"5.80", true},
                                         TimeCase{"9.99", u"9.99", true}, TimeCase{"", u"", true},
                                         TimeCase{"6..", u"", false}));

// 9.991 is a thousandth over the upper limit. Zero passes in the cases above but 0.01 does not, so
// the exception is for zero itself and not for small values.
TEST(ExhibitionTimeText, TheRuleInSinglePrecision) {
  EXPECT_TRUE(prerace::IsTenjiTimeText(u"9.99"_s));
  EXPECT_TRUE(prerace::IsTenjiTimeText(u"5.80"_s));
  EXPECT_FALSE(prerace::IsTenjiTimeText(u"9.991"_s));
  EXPECT_FALSE(prerace::IsTenjiTimeText(u"."_s));
  EXPECT_FALSE(prerace::IsTenjiTimeText(u"0.01"_s));
}

// Right and Left change the cell when the caret stands at the end or the start of the text; inside
// the text they move the caret. The expected pairs are row and column.
TEST_F(InputDialogTest, TheEditorsKeysMoveBetweenCellsAndRefuseLetters) {
  Meeting();
  const qint32 id = TheRace();
  Earlier(2, 3, 4002);  // only boat 2 has an earlier race
  QStringList cells;
  Open(id, [&](frmInput* d) {
    vt::FlexGrid* g = d->Grid();
    auto at = [g]() -> QString { return QString::number(g->Row()) + u',' + QString::number(g->Col()); };
    ClickCell(g, 1, kTenji);
    QLineEdit* e = Editor(d);
    TypeText(e, u"a"_s);  // refused with a beep
    cells << e->text();
    e->setCursorPosition(e->text().size());
    QTest::keyClick(e, Qt::Key_Right);  // boat 1's 前半 is locked
    cells << at();
    QTest::keyClick(e, Qt::Key_Down);
    cells << at();
    // The same editor now holds boat 2's time, so the caret has to be put at the end again before
    // Right can leave the cell.
    e->setCursorPosition(e->text().size());
    QTest::keyClick(e, Qt::Key_Right);
    cells << at();
    ClickCell(g, 2, kTenji);
    e->setCursorPosition(2);
    QTest::keyClick(e, Qt::Key_Left);  // inside the text: the caret moves
    cells << at();
    e->setCursorPosition(0);
    QTest::keyClick(e, Qt::Key_Left);
    cells << at();
  });
  EXPECT_EQ(beeps_, 1);
  EXPECT_EQ(cells, (QStringList{u"6.00"_s, u"1,4"_s, u"2,4"_s, u"2,5"_s, u"2,4"_s, u"2,3"_s}));
}

TEST_F(InputDialogTest, ACourseChosenInTheListMovesTheOtherBoatsAlong) {
  Meeting();
  const qint32 id = TheRace();
  QStringList seen;
  Open(id, [&](frmInput* d) {
    vt::FlexGrid* g = d->Grid();
    SetCourses(g, u"123405"_s);
    // Boat 6 leaves course 5 for 2, so boats 2, 3 and 4 move from 2, 3, 4 to 3, 4, 5, and 123405
    // becomes 134502. Boat 2's picture follows to course 3, (25 x 3 + 7) x 15 = 1230 twips from
    // the top.
    ChooseInCell(g, 6, kCourse, u"2"_s);
    seen << Courses(g) << g->Model()->DisplayText(6, kCourse);
    auto* img = Child<vt::ImageBox>(d, u"imgBoat2"_s);
    seen << QString::number(img->Left()) + u',' + QString::number(img->Top());
  });
  EXPECT_EQ(seen, (QStringList{u"134502"_s, u"2ｺｰｽ"_s, u"600,"_s + QString::number((25 * 3 + 7) * 15)}));
}

TEST_F(InputDialogTest, ABoatDroppedInACourseBandTakesTheCourseAndOutsideLosesIt) {
  Meeting();
  const qint32 id = TheRace();
  QStringList seen;
  Open(id, [&](frmInput* d) {
    vt::FlexGrid* g = d->Grid();
    SetCourses(g, u"120000"_s);
    // Boat 2 holds course 2 and moves to the free course 3, so 120000 becomes 130200. The dropped
    // picture goes to the course's own spot, 600 across and (25 x 2 + 7) x 15 = 855 down, not to
    // where it was let go.
    Drop(d, 4, 600, 840);  // course 2's band
    auto* img4 = Child<vt::ImageBox>(d, u"imgBoat4"_s);
    seen << Courses(g) << QString::number(img4->Left()) + u',' + QString::number(img4->Top());
    // 300 is left of the boxes, which begin at 585, so the boat loses its course. Its picture
    // returns to the left edge at the height of its own number, (25 x 4 + 7) x 15 = 1605, and boat
    // 2 keeps course 3.
    Drop(d, 4, 300, 840);  // beside the boxes
    seen << Courses(g) << QString::number(img4->Left()) + u',' + QString::number(img4->Top());
    // Dropped on boat 1's picture: boat 1's course.
    auto* img1 = Child<vt::ImageBox>(d, u"imgBoat1"_s);
    // Drop aims at the course picture, so these events are made by hand, with a point in the boat
    // picture's own pixels. Boat 1 gives course 1 to boat 5 and moves to the free course 2: 130000
    // becomes 230010.
    QMimeData mime;
    mime.setData(u"application/x-vantorel-boat"_s, "5");
    QDragEnterEvent enter(QPoint(2, 2), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(img1, &enter);
    QDropEvent drop(QPointF(2, 2), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(img1, &drop);
    seen << Courses(g);
  });
  EXPECT_EQ(seen, (QStringList{u"130200"_s, u"600,"_s + QString::number((25 * 2 + 7) * 15), u"130000"_s,
                               u"0,"_s + QString::number((25 * 4 + 7) * 15), u"230010"_s}));
}

// The second argument of TheRace gives the boats' fields in order. Boat 2 is in start group 2 and
// stands on the left at 300; boat 3 has no group and stands on the right at 900, as boat 1 does.
TEST_F(InputDialogTest, UnderRuleTwoTheStartGroupPlacesTheBoat) {
  Meeting(2);
  const qint32 id =
      TheRace({}, {Fields{}, Fields{{u"予想進入位置"_s, 2}}, Fields{{u"予想進入位置"_s, vt::null}}});
  QStringList lefts;
  int lines = 0;
  Open(id, [&](frmInput* d) {
    // Two dotted boxes of four lines per course.
    for (const auto& drawn : Child<vt::PictureBox>(d, u"picCourse"_s)->Drawing()) {
      lines += drawn.kind == vt::PictureBox::Drawn::Kind::Line ? 1 : 0;
    }
    SetCourses(d->Grid(), u"123000"_s);
    d->ShowCoursePicture();
    for (int b = 1; b <= 3; ++b) {
      lefts << QString::number(Child<vt::ImageBox>(d, u"imgBoat"_s + QString::number(b))->Left());
    }
  });
  EXPECT_EQ(lefts, (QStringList{u"900"_s, u"300"_s, u"900"_s}));
  EXPECT_EQ(lines, 6 * 2 * 4);
}

struct CheckCase {
  const char* name;
  const char16_t* courses;
  const char16_t* message;
  int row;  // the current row after the check
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class InputDialogCourseCheck : public InputDialogTest, public testing::WithParamInterface<CheckCase> {};

// A refused OK has to leave the dialog open, move the current cell to the course of the boat
// concerned and save nothing, which the null course in the table shows.
TEST_P(InputDialogCourseCheck, OKRefusesAnIncompleteEntryAndStaysOpen) {
  Meeting();
  const qint32 id = TheRace();
  bool open = false;
  int row = 0, col = 0;
  Open(id, [&](frmInput* d) {
    SetCourses(d->Grid(), QString::fromUtf16(GetParam().courses));
    Button(d, u"cmdOK"_s)->click();
    open = d->isVisible();
    row = d->Grid()->Row();
    col = d->Grid()->Col();
  });
  EXPECT_TRUE(open);
  EXPECT_EQ(messages_, QStringList{QString::fromUtf16(GetParam().message)});
  EXPECT_EQ(icons_, QList<int>{vbExclamation});
  EXPECT_EQ(row, GetParam().row);
  EXPECT_EQ(col, kCourse);
  EXPECT_EQ(Shusso(u"Ｓ展示コース"_s, id, 1), u"null"_s);
}

// With 123400 two boats lack a course, and the first of them, boat 5, becomes current. With 123056
// enough boats are entered but course 4 is free; here boat 5 becomes current because it holds the
// next course.
INSTANTIATE_TEST_SUITE_P(
    Entries, InputDialogCourseCheck,
    testing::Values(CheckCase{"four boats", u"123400", u"スタート展示進入の入力が不完全です。", 5},
                    CheckCase{"a gap at course 4", u"123056",
                              u"スタート展示進入がインコースから順番に入力されていません。", 5}));

struct TimeOfDayCase {
  const char* name;
  int hour, minute;
  bool enabled;
};
void PrintTo(const TimeOfDayCase& c, std::ostream* os) { *os << c.name; }

class WebInputTime : public InputDialogTest, public testing::WithParamInterface<TimeOfDayCase> {};

TEST_P(WebInputTime, IsAllowedFromEightOnTheRaceDay) {
  Meeting();
  const qint32 id = TheRace();
  int runs = 0;
  // A handler must be installed, since the button stays off without one at a permitted hour too.
  frmInput::SetWebInput([&](frmInput&) { ++runs; });
  basData::intAutoInput = 1;  // fetch on opening when times are missing
  SetTime(GetParam().hour, GetParam().minute);
  // Starts as the opposite of the expected value, so the test cannot pass by chance if the button
  // was not read.
  bool enabled = !GetParam().enabled;
  Open(id, [&](frmInput* d) { enabled = Button(d, u"cmdInputNet"_s)->isEnabled(); });
  EXPECT_EQ(enabled, GetParam().enabled);
  // The automatic run on opening obeys the same limit as the button: none at 07:59, one at 08:00.
  EXPECT_EQ(runs, GetParam().enabled ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Clock, WebInputTime,
                         testing::Values(TimeOfDayCase{"07:59", 7, 59, false},
                                         TimeOfDayCase{"08:00", 8, 0, true}));

TEST_F(InputDialogTest, WithoutAWebInputTheButtonStaysOffAndNothingRunsOnOpening) {
  Meeting();
  const qint32 id = TheRace();
  // The fixture's clock stands at 9:00, when the web input is permitted, so it is the lack of a
  // handler that keeps the button off.
  basData::intAutoInput = 2;
  bool enabled = true, open = false;
  Open(id, [&](frmInput* d) {
    enabled = Button(d, u"cmdInputNet"_s)->isEnabled();
    open = d->isVisible();
  });
  EXPECT_FALSE(enabled);
  EXPECT_TRUE(open);  // no automatic OK either
}

TEST_F(InputDialogTest, WhileTheWebInputRunsTheDialogCannotBeClosed) {
  Meeting();
  const qint32 id = TheRace();
  QStringList seen;
  // The handler runs inside the click on cmdInputNet and goes on using the dialog after these two
  // calls, so neither may close it. Meanwhile cmdStop is shown and OK is disabled.
  frmInput::SetWebInput([&](frmInput& d) {
    d.reject();
    d.close();
    seen << QString::number(d.isVisible()) << QString::number(Button(&d, u"cmdStop"_s)->isVisible())
         << QString::number(Button(&d, u"cmdOK"_s)->isEnabled());
    // The bar counts in ten-thousandths: 1 of 3 is 10000 / 3, cut to 3333.
    d.ShowProgress(1, 3);
    seen << QString::number(Child<QProgressBar>(&d, u"prgProgress"_s)->value());
    // A value the handler writes into the grid is saved by a later OK like a typed one: 6.71
    // becomes 671.
    d.Grid()->SetTextMatrix(1, kTenji, u"6.71"_s);
  });
  Open(id, [&](frmInput* d) {
    Button(d, u"cmdInputNet"_s)->click();
    seen << QString::number(Button(d, u"cmdOK"_s)->isEnabled());
    Button(d, u"cmdOK"_s)->click();
  });
  EXPECT_EQ(seen, (QStringList{u"1"_s, u"1"_s, u"0"_s, u"3333"_s, u"1"_s}));
  EXPECT_EQ(Input(u"展示タイム"_s, id, 1), u"671"_s);
}

TEST_F(InputDialogTest, ARaceWithResultsOpensReadOnlyShowingTheEnteredCourses) {
  Meeting();
  const qint32 id = TheRace({{u"競走成績"_s, true}});
  // Boats 1 to 5 get the course of their own number and boat 6 gets none, so its picture is the
  // one that stays hidden.
  db().Execute(u"UPDATE Ｔ出走選手 SET Ｓ展示コース = 艇番 WHERE 艇番 <= 5"_s);
  // With a handler installed, it is the read-only state and not a missing web input that turns
  // cmdInputNet off.
  frmInput::SetWebInput([](frmInput&) {});
  Open(id, [&](frmInput* d) {
    EXPECT_FALSE(d->Grid()->isEnabled());
    for (const char16_t* b : {u"cmdOK", u"cmdInputNet", u"cmdClear"}) {
      EXPECT_FALSE(Button(d, QString::fromUtf16(b))->isEnabled());
    }
    EXPECT_TRUE(Button(d, u"cmdCancel"_s)->isEnabled());
    for (int b = 1; b <= 6; ++b) {
      auto* img = Child<vt::ImageBox>(d, u"imgBoat"_s + QString::number(b));
      EXPECT_EQ(img->isVisible(), b <= 5) << b;
      EXPECT_FALSE(img->isEnabled());
    }
    // In an editable race this drop would swap the courses of boats 1 and 2; here they have to
    // stay as loaded.
    Drop(d, 1, 600, 840);
    EXPECT_EQ(Courses(d->Grid()), u"123450"_s);
  });
}

struct ClearCase {
  const char* name;
  qint32 answer;
  Qt::KeyboardModifiers keys;
  bool cleared, cacheDeleted;
};
void PrintTo(const ClearCase& c, std::ostream* os) { *os << c.name; }

class InputDialogClear : public InputDialogTest, public testing::WithParamInterface<ClearCase> {};

TEST_P(InputDialogClear, AsksAndWithCtrlEmptiesThePageCache) {
  Meeting();
  const qint32 id = TheRace();
  db().Execute(u"UPDATE Ｔ入力参照 SET 展示タイム = 680, 体重 = 520"_s);
  db().Execute(u"UPDATE Ｔ入力参照 SET 欠場 = True WHERE 艇番 = 2"_s);
  const QDir cache(basAPI::GetTempFolder());
  // The first two names are 13 digits and .htm, from different days, and both go with Ctrl, so the
  // emptying is not limited to this race. keep.htm and the name with 14 digits have to stay.
  const QStringList files = {u"2024050101071.htm"_s, u"2023123124121.htm"_s, u"keep.htm"_s,
                             u"20240501010712.htm"_s};
  for (const QString& f : files) {
    QFile file(cache.filePath(f));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  answer_ = GetParam().answer;
  QString time;
  int checked = 0;
  prerace::NullInt weight;
  Open(id, [&](frmInput* d) {
    SetCourses(d->Grid(), u"123456"_s);
    // A call of click() carries no modifier keys, so the click is sent as a mouse event with the
    // keys of the case.
    QTest::mouseClick(Button(d, u"cmdClear"_s), Qt::LeftButton, GetParam().keys);
    time = d->Grid()->TextMatrix(1, kTenji);
    checked = d->Grid()->Model()->CellFormat(2, 2).checked;
    // The weight has no column in the grid, so this shows that clearing also reaches the loaded
    // record behind it.
    weight = d->Data().Senshu(1).Taiju;
    EXPECT_EQ(Courses(d->Grid()), GetParam().cleared ? u"000000"_s : u"123456"_s);
  });
  EXPECT_EQ(messages_, QStringList{u"入力データをクリアしてもよろしいですか？"_s});
  EXPECT_EQ(icons_, QList<int>{vbInformation});
  EXPECT_EQ(time, GetParam().cleared ? QString() : u"6.80"_s);
  EXPECT_EQ(checked, GetParam().cleared ? vt::flexUnchecked : vt::flexChecked);
  EXPECT_EQ(weight.isNull(), GetParam().cleared);
  const bool deleted = !cache.exists(files[0]);
  EXPECT_EQ(deleted, GetParam().cacheDeleted);
  EXPECT_EQ(!cache.exists(files[1]), GetParam().cacheDeleted);
  EXPECT_TRUE(cache.exists(files[2]));
  EXPECT_TRUE(cache.exists(files[3]));
  for (const QString& f : files) QFile::remove(cache.filePath(f));
}

// Ctrl adds the page cache to what OK clears. After Cancel neither the input nor the cache is
// touched, even with Ctrl held.
INSTANTIATE_TEST_SUITE_P(Answers, InputDialogClear,
                         testing::Values(ClearCase{"OK", vbOK, Qt::NoModifier, true, false},
                                         ClearCase{"OK with Ctrl", vbOK, Qt::ControlModifier, true, true},
                                         ClearCase{"Cancel with Ctrl", vbCancel, Qt::ControlModifier, false,
                                                   false}));

TEST_F(InputDialogTest, OKSavesTheGridAndAFailedSaveIsReportedWithoutTheDialog) {
  Meeting();
  const qint32 id = TheRace();
  Earlier(3, 2, 4001);
  Open(id, [&](frmInput* d) {
    vt::FlexGrid* g = d->Grid();
    SetCourses(g, u"213456"_s);
    g->SetTextMatrix(1, kTenji, u"6.78"_s);
    // Racer 4001 rode boat 2 in race 3, so this entry of boat 1 is stored as the finish of that
    // boat in that race, not in the opened one.
    ChooseInCell(g, 1, kZenhan, u"3"_s);
    Button(d, u"cmdOK"_s)->click();
    EXPECT_FALSE(d->isVisible());
  });
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_EQ(Shusso(u"Ｓ展示コース"_s, id, 1), u"2"_s);
  EXPECT_EQ(Input(u"展示タイム, 展示タイム順位"_s, id, 1), u"678|1"_s);
  EXPECT_EQ(Shusso(u"着順"_s, basFunction::MakeRaceID(kDay, kJyo, 3), 2), u"3"_s);

  // A grade without points table fails the save once the dialog is hidden.
  db().Execute(u"UPDATE Ｔレース SET Ｒグレードコード = 9 WHERE レースＩＤ = "_s + QString::number(id));
  bool shownAfter = true;
  Open(id, [&](frmInput* d) {
    // This save would change the stored finish from 3 to 1. It fails, one message reports it, and
    // the finish is still 3.
    ChooseInCell(d->Grid(), 1, kZenhan, u"1"_s);
    Button(d, u"cmdOK"_s)->click();
    shownAfter = d->isVisible();
  });
  EXPECT_FALSE(shownAfter);
  EXPECT_EQ(messages_.size(), 1);
  EXPECT_EQ(Shusso(u"着順"_s, basFunction::MakeRaceID(kDay, kJyo, 3), 2), u"3"_s);
}

TEST_F(InputDialogTest, AFailureWhileOpeningIsReportedAndNoDialogShows) {
  Meeting();
  const qint32 id = TheRace();
  // A null in this column stops the loading as an invalid use of null, before the dialog is shown.
  db().Execute(u"UPDATE Ｔ出走選手 SET 今期出走回数 = Null WHERE 艇番 = 2"_s);
  bool shown = false;
  testsupport::WhenShown(
      u"frmInput"_s,
      [&](QWidget* w) {
        shown = true;
        static_cast<QDialog*>(w)->done(0);
      },
      0, 200);
  frmInput::ShowForm(id);
  // The watch lasts 200 ms and refers to the local `shown`, so it must not fire after the test has
  // returned.
  QTest::qWait(300);  // the watch has given up
  EXPECT_FALSE(shown);
  EXPECT_EQ(messages_.size(), 1);
}

}  // namespace

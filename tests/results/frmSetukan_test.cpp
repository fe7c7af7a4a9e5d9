// The series window: loading and tabs, failed loads, the links and the
// hand pointer, the history tooltips, the notices and the text export.

#include "results/frmSetukan.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/frmMsgBox.h"
#include "common/viewopeners.h"
#include "platform/cp932.h"
#include "platform/flexgrid.h"
#include "results/seiseki_fixture.h"
#include "results/setukan_fixture.h"
#include "support/viewhost.h"
#include "support/testpaths.h"

namespace testing_results {
namespace {

// Opens the series window on rows from the data fixture. Messages and calls to other windows go
// into lists, so the tests can check what the user would have seen or opened.
class SetukanWindow : public SetukanDataTest {
 protected:
  SetukanWindow() {
    // Takes the place of the message box, which would otherwise wait for an answer and hold up the
    // run. 1 is returned as the button pressed.
    frmMsgBox::SetHook([this](const QString& m, qint32, const QString&) {
      messages_ << m;
      return 1;
    });
    // Openers are shared by the whole program, so those of an earlier test are dropped before
    // these are set. With all three registered, the links are live in each test here.
    ViewOpeners::Reset();
    for (QStringView kind : {ViewOpeners::kSeiseki, ViewOpeners::kRacerData, ViewOpeners::kMotorBoatData}) {
      ViewOpeners::Register(kind, [this, kind](const ViewOpeners::OpenArgs& a) {
        // An opener is given one of the three numbers and the others are 0, so the sum is that
        // number: 4001 for a racer, 21 for a boat.
        opened_ << kind.toString() + u':' + QString::number(a.lngRaceID + a.intSenshuID + a.intNumber);
      });
    }
  }
  ~SetukanWindow() override {
    // The views are closed first, while the hook and the openers still point to this object; then
    // both are taken out, because they must not outlive it.
    host_.CloseViews();
    ViewOpeners::Reset();
    frmMsgBox::SetHook({});
  }

  // A meeting of three days: boat 1 ran R3 of day 1 (with results) and R2
  // of the race day (without), boat 2 ran R5 of day 2 on another motor; the
  // shown race is R12 of day 3.
  qint32 Meeting() {
    Days(3);
    // Racer and boat fields not named here come from the fixture, such as motor 11 for boat 1. The
    // start of 15 hundredths is what the list shows in the first day's column.
    Start(kDay, 3, 1, {{u"Ｓタイミング"_s, 15}, {u"進入コース"_s, 1}});
    Start(kDay + 2, 2, 1, {}, {{u"競走成績"_s, false}});
    Start(kDay + 1, 5, 2, {{u"モーター番号"_s, 40}});
    return Shown(3);
  }

  frmSetukan& Window() {
    frmSetukan* f = frmSetukan::Instance();
    // An exception fails just the running test with a clear text, while using a null pointer would
    // end the whole run.
    if (f == nullptr) throw std::runtime_error("no series window is open");
    return *f;
  }
  vt::FlexGrid& Grid(const QString& name) { return *Window().findChild<vt::FlexGrid*>(name); }
  QTabBar& Tabs() { return *Window().findChild<QTabBar*>(u"tabSetukan"_s); }
  // CellRect counts from the grid's corner and the mouse events from the viewport's, so the
  // viewport's offset is taken off.
  QPoint At(vt::FlexGrid& g, int r, int c) { return g.CellRect(r, c).center() - g.viewport()->pos(); }
  void Move(vt::FlexGrid& g, int r, int c) { QTest::mouseMove(g.viewport(), At(g, r, c)); }
  // Does not move the mouse first. A link acts only after a move has found it, so tests call Move
  // before a Click that should open something.
  void Click(vt::FlexGrid& g, int r, int c) {
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, At(g, r, c));
  }
  // The text export made with tab index `intTab` selected, which the window
  // shows again afterwards: the file's bytes.
  QByteArray Export(int intTab) {
    Tabs().setCurrentIndex(intTab);
    const QString path = dir_.filePath(u"s.txt"_s);
    Window().SaveFile(path, 1);
    // The tab bar counts from 0 and SelectedTab from 1, hence the + 1.
    EXPECT_EQ(Window().SelectedTab(), intTab + 1);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
  }

  testsupport::ViewHost host_;
  QStringList messages_;
  QStringList opened_;
  QTemporaryDir dir_;
};

TEST_F(SetukanWindow, ShowsTheRaceOnTheFirstTab) {
  const qint32 id = Meeting();
  frmSetukan::ShowForm(id);
  EXPECT_EQ(Window().windowTitle(), u"節間成績 : "_s + basFunction::FormatRaceID(id));
  EXPECT_EQ(host_.listed.value(u"frmSetukan"_s), Window().windowTitle());
  vt::FlexGrid& g = Grid(u"grdList"_s);
  EXPECT_EQ(g.TextMatrix(3, 3), u"15"_s);
  // The name is set between two blank lines, which centre it in its tall cell.
  EXPECT_EQ(g.TextMatrix(2, 1), u" \r\n選手1\r\n "_s);
  EXPECT_EQ(Window().SelectedTab(), 1);
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_FALSE(Window().SubWindow()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  // The boat's motor of the latest race differs from today's.
  g.Select(6, 2);
  EXPECT_EQ(g.CellForeColor(), 0x0000CCu);

  // The race shown again: nothing happens; another race: back to tab 1.
  Tabs().setCurrentIndex(3);
  frmSetukan::ShowForm(id);
  EXPECT_EQ(Window().SelectedTab(), 4);
  // A refresh reads the same race again and, unlike a new race, keeps the tab the user is on.
  Window().ShowRefresh();
  EXPECT_EQ(Window().SelectedTab(), 4);
  EXPECT_EQ(Grid(u"grdTeibanTotal"_s).TextMatrix(2, 0), u"1"_s);
  // Race 11 is on the same day and has no entrants, so the return to the first tab follows from
  // the change of race alone.
  frmSetukan::ShowForm(rows_.Race(kDay + 2, kJyo, 11));
  EXPECT_EQ(Window().SelectedTab(), 1);
}

TEST_F(SetukanWindow, AFailedLoadIsReportedAndClosesTheWindow) {
  const qint32 id = rows_.Race(kDay, kJyo, 1);  // no meeting row
  frmSetukan::ShowForm(id);
  ASSERT_EQ(messages_.size(), 1);
  // The user must be told, and the window must then be gone both as an object and from the host's
  // list, or an entry for it would remain.
  EXPECT_TRUE(messages_[0].contains(u"エラー : "_s));
  EXPECT_EQ(frmSetukan::Instance(), nullptr);
  EXPECT_FALSE(host_.listed.contains(u"frmSetukan"_s));
}

TEST_F(SetukanWindow, ATenthDayLoadsAndKeepsTheWindowOpen) {
  Days(10);
  // The export's heading names eight days. A race on the tenth has no column there, yet it must
  // not fail the load and still counts as one start.
  Start(kDay + 9, 1, 1);
  frmSetukan::ShowForm(Shown(10));
  EXPECT_TRUE(messages_.isEmpty());
  ASSERT_NE(frmSetukan::Instance(), nullptr);
  EXPECT_EQ(Window().State().SenshuOf(1).ShussoKaisu, 1);
}

TEST_F(SetukanWindow, TheHandShowsOnlyOverLinksAndAClickActsOnce) {
  frmSetukan::ShowForm(Meeting());
  vt::FlexGrid& g = Grid(u"grdList"_s);
  // A day takes two columns, one for each race: day 1 begins at column 3, day 2 at 5 and day 3 at
  // 7.
  Move(g, 2, 3);  // R3 of day 1, with results
  EXPECT_EQ(g.MousePointer(), vt::flexCustom);
  Move(g, 2, 7);  // today's R2, no results
  EXPECT_EQ(g.MousePointer(), vt::flexDefault);
  Move(g, 2, 18);
  EXPECT_EQ(g.MousePointer(), vt::flexDefault);
  Move(g, 3, 1);
  EXPECT_EQ(g.MousePointer(), vt::flexCustom);
  Click(g, 3, 1);
  EXPECT_EQ(opened_, QStringList{u"frmRacerData:4001"_s});
  // The click uses up the link and sets the pointer back. Until the mouse moves again a further
  // click finds nothing, so a double click does not open the window twice.
  EXPECT_EQ(g.MousePointer(), vt::flexDefault);
  Click(g, 3, 1);  // no move: nothing
  EXPECT_EQ(opened_.size(), 1);
  Move(g, 2, 3);
  Click(g, 2, 3);
  // A race ID is the day times 10000, plus the venue times 100, plus the race number, here 3.
  EXPECT_EQ(opened_.last(),
            u"frmSeiseki:"_s + QString::number(static_cast<qint32>(kDay) * 10000 + kJyo * 100 + 3));
  Move(g, 4, 2);  // the boat cell of boat 1
  Click(g, 4, 2);
  EXPECT_EQ(opened_.last(), u"frmMotorBoatData:21"_s);
}

TEST_F(SetukanWindow, HistoryTooltipsAndLinks) {
  frmSetukan::ShowForm(Meeting());
  // Index 2 is the third tab, which shows boat 1.
  Tabs().setCurrentIndex(2);
  vt::FlexGrid& g = Grid(u"grdTeibanSenreki"_s);
  // The explanation belongs to the lower heading row, and the row above it has none.
  Move(g, 1, 13);
  EXPECT_EQ(g.ToolTipText(), u"M：モーター変更  B：ボート変更"_s);
  Move(g, 0, 15);
  EXPECT_EQ(g.ToolTipText(), u""_s);
  Move(g, 1, 15);
  EXPECT_EQ(g.ToolTipText(), basData::GetBuhinName(1));
  // Moving within the cell keeps the tooltip.
  g.SetToolTipText(u"kept"_s);
  QTest::mouseMove(g.viewport(), At(g, 1, 15) + QPoint(1, 0));
  EXPECT_EQ(g.ToolTipText(), u"kept"_s);
  Move(g, 2, 1);
  EXPECT_EQ(g.MousePointer(), vt::flexCustom);
  Move(g, 2, 12);
  EXPECT_EQ(g.MousePointer(), vt::flexDefault);
  Move(g, 2, 2);
  Click(g, 2, 2);
  EXPECT_EQ(opened_.size(), 1);
}

TEST_F(SetukanWindow, NoticesRecolourTheListAndTheLabel) {
  frmSetukan::ShowForm(Meeting());
  vt::FlexGrid& g = Grid(u"grdList"_s);
  Tabs().setCurrentIndex(2);  // boat 1
  Window().UpdateMarkRacer(4001, 3);
  // The name fills rows 2 to 5 of boat 1's block, and all four must be painted or the merged cell
  // would show the old colour in part.
  for (int r = 2; r <= 5; ++r) {
    g.Select(r, 1);
    EXPECT_EQ(g.CellBackColor(), basData::GetMarkColor(3));
  }
  QLabel& name = *Window().findChild<QLabel*>(u"lblName"_s);
  // The label shows the racer of the selected tab, so it follows the notice because boat 1 is on
  // display.
  EXPECT_EQ(name.palette().color(QPalette::Window), vt::ToQColor(basData::GetMarkColor(3)));

  const double change = Window().State().ChangeMotor;
  // The number fits but the use period began on another day, so this is an earlier motor 11 and
  // the cell stays plain.
  Window().UpdateMarkMB(1, kJyo, 11, change - 1, 2);  // another use period
  g.Select(2, 2);
  EXPECT_EQ(g.CellBackColor(), 0u);
  Window().UpdateMarkMB(1, kJyo, 11, change, 2);
  // In column 2 rows 2 and 3 belong to the motor, rows 4 and 5 to the boat.
  g.Select(3, 2);
  EXPECT_EQ(g.CellBackColor(), basData::GetMarkColor(2));

  // Kind 2 is a boat. Its use period is separate from the motor's, so the other date is passed.
  Window().UpdateMemoMB(2, kJyo, 21, Window().State().ChangeBoat, u"memo"_s);
  g.Select(4, 2);
  EXPECT_FALSE(g.CellPicture().isNull());
  Window().UpdateMemoMB(2, kJyo, 21, Window().State().ChangeBoat, u""_s);
  g.Select(5, 2);
  EXPECT_TRUE(g.CellPicture().isNull());
}

TEST_F(SetukanWindow, ExportsTheListAndTheBoats) {
  Days(3);
  Start(kDay, 3, 1, {{u"Ｓタイミング"_s, 15}, {u"進入コース"_s, 1}, {u"着順"_s, 2}});
  const qint32 id = rows_.Race(kDay + 2, kJyo, 12);
  rows_.Entrant(id, 1, 4001, {{u"モーター番号"_s, 11}, {u"ボート番号"_s, 21}});
  // Nine characters, more than the list has room for: it shows six of them, while the heading of
  // the boat's own section has the name in full.
  rows_.Racer(4001, u"長い名前の選手です"_s);
  frmSetukan::ShowForm(id);
  const QList<QByteArray> lines = Export(1).split('\n');
  ASSERT_GT(lines.size(), 20);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(lines[i].endsWith('\r')) << i;
  // Counts lines from 1 and takes off the carriage return.
  const auto line = [&lines](int n) { return lines[n - 1].chopped(1); };
  EXPECT_EQ(vt::cp932::Decode(line(1)), u"【 "_s + Window().windowTitle() + u" 】"_s);
  EXPECT_EQ(
      vt::cp932::Decode(line(5)),
      u"艇              ﾓｰﾀｰ       成績 (進入, ＳＴ, Ｓ順, 展示タイム, 展示順位, タイム, 着順)          ﾄｰﾀﾙ "_s);
  EXPECT_EQ(vt::cp932::Decode(line(6)),
            u"番    選手名    ﾎﾞｰﾄ   １日      ２日      ３日      ４日      ５日      ６日      ７日   ８日  勝率 "_s);
  // Widths are counted in bytes, as a full-width character takes two bytes in this encoding and
  // two places on the page.
  EXPECT_EQ(line(6).size(), 101);
  EXPECT_EQ(line(7), QByteArray(101, '-'));
  // Boat 1: course 1, start .15, finish 2, with totals.
  EXPECT_EQ(vt::cp932::Decode(line(8)), u" 1 長い名前の選  11   1"_s + QString(71, u' ') + u"  1.00 "_s);
  EXPECT_EQ(line(8).size(), 101);
  EXPECT_EQ(vt::cp932::Decode(line(9)).mid(19, 5), u"  15 "_s);
  EXPECT_EQ(vt::cp932::Decode(line(9)).right(7), u"  .15  "_s);
  EXPECT_EQ(vt::cp932::Decode(line(14)).mid(19, 5), u"   2 "_s);
  // A boat without an entrant: blank name, numbers 0, 100 bytes.
  EXPECT_EQ(vt::cp932::Decode(line(16)), u" 2                0"_s + QString(81, u' '));
  EXPECT_EQ(line(17).size(), 100);
  EXPECT_EQ(line(15), QByteArray(101, '-'));
  EXPECT_EQ(vt::cp932::Decode(line(8 + 6 * 8)), u""_s);
  EXPECT_EQ(vt::cp932::Decode(line(8 + 6 * 8 + 1)), u"□ 1号艇 : 長い名前の選手です □"_s);
}

// The whole file of a meeting in its third day: boat 1 with a race on each
// earlier day (its motor changed between them), boat 2 with two races on
// day 2 (its boat changed), boat 3 with a blank in its name and no race,
// boat 6 without an entrant row.
TEST_F(SetukanWindow, ExportsEveryBoatsSectionWhole) {
  Days(3);
  Start(kDay, 3, 1,
        {{u"進入コース"_s, 1},     {u"Ｓタイミング"_s, 15},  {u"Ｓ順位"_s, 1},       {u"展示タイム"_s, 678},
         {u"展示タイム順位"_s, 2}, {u"レースタイム"_s, 1085}, {u"決まり手コード"_s, 1}, {u"人気"_s, 1},
         {u"体重"_s, 520},         {u"体重調整"_s, 5},        {u"チルト"_s, 5},       {u"プロペラ"_s, 2},
         {u"ピストンリング"_s, 2}, {u"シリンダ"_s, 1}},
        {{u"競走名"_s, u"一般戦"_s}});
  Start(kDay + 1, 8, 1,
        {{u"モーター番号"_s, 40},
         {u"進入コース"_s, 2},
         {u"Ｓタイミング"_s, -3},
         {u"着順"_s, 13},
         {u"着順詳細"_s, 11},
         {u"選手着順点"_s, 0},
         {u"展示タイム"_s, 702},
         {u"展示タイム順位"_s, 6},
         {u"人気"_s, 4},
         {u"体重"_s, 515},
         {u"チルト"_s, -5}});
  Start(kDay + 1, 5, 2,
        {{u"ボート番号"_s, 99},
         {u"進入コース"_s, 3},
         {u"Ｓタイミング"_s, 5},
         {u"Ｓ順位"_s, 3},
         {u"着順"_s, 3},
         {u"選手着順点"_s, 6},
         {u"レースタイム"_s, 1112},
         {u"展示タイム"_s, 680},
         {u"展示タイム順位"_s, 1},
         {u"人気"_s, 2},
         {u"体重"_s, 480},
         {u"チルト"_s, 0}});
  Start(kDay + 1, 11, 2,
        {{u"進入コース"_s, 2}, {u"Ｓタイミング"_s, 12}, {u"Ｓ順位"_s, 2}, {u"着順"_s, 2}, {u"選手着順点"_s, 8}});
  // The shown race, in which boat b has motor 10 + b and boat 20 + b. The loop ends at 5, so boat
  // 6 has no entrant.
  const qint32 id = rows_.Race(kDay + 2, kJyo, 12);
  for (int b = 1; b <= 5; ++b) {
    rows_.Entrant(id, b, RacerOf(b),
                  {{u"モーター番号"_s, 10 + b}, {u"ボート番号"_s, 20 + b}, {u"開催参加日"_s, 1}});
    // Boat 3's blank is a full-width one, two bytes wide, which the padding of the name has to
    // allow for.
    rows_.Racer(RacerOf(b), b == 3 ? u"山田　太郎"_s : u"選手"_s + QString::number(b));
  }
  frmSetukan::ShowForm(id);
  ASSERT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  // Started from a boat's tab, the file must still hold the list and all the boats.
  const QByteArray text = Export(4);
  QFile golden(testsupport::TestSourcePath(QStringLiteral("results/golden/setukan.txt")));
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
  EXPECT_EQ(text, golden.readAll()) << vt::cp932::Decode(text).toStdString();
}

}  // namespace
}  // namespace testing_results

namespace testing_results {
namespace {

// The race card opens the series window, lends it its colours and makes it
// follow or close.
class SetukanFromRaceCard : public SeisekiWindowTest {
 protected:
  SetukanFromRaceCard() {
    // The real window is opened here and not a recorder, since the tests are about how the two
    // windows work together.
    ViewOpeners::Register(ViewOpeners::kSetukan,
                          [](const ViewOpeners::OpenArgs& a) { frmSetukan::ShowForm(a.lngRaceID); });
  }
  // The flag is shared by the whole program, so the value found before the test is put back for
  // the tests after it.
  ~SetukanFromRaceCard() override { basData::blnChildSeries = saved_; }
  bool saved_ = basData::blnChildSeries;
};

TEST_F(SetukanFromRaceCard, OpensFollowsAndClosesWithTheRaceCard) {
  const qint32 first = ResultRace(7);
  const qint32 second = ResultRace(8);
  frmShusohyo::ShowForm(first);
  EXPECT_EQ(frmSetukan::Instance(), nullptr);  // loading a race never opens it
  Card().findChild<QPushButton*>(u"cmdSetukan"_s)->click();
  ASSERT_NE(frmSetukan::Instance(), nullptr);
  frmSetukan& f = *frmSetukan::Instance();
  EXPECT_EQ(f.State().CurrentRaceID, first);
  // Both windows must speak of the same venue and use period, or a notice would fit one and miss
  // the other.
  EXPECT_EQ(f.State().RaceJyo, Card().RaceJyo());
  EXPECT_EQ(f.State().ChangeMotor, Card().ChangeMotor());

  const int id = f.State().ShussoOf(1).SenshuID;
  // 0 would stand for a boat without a racer, and the notices below would then reach nothing.
  ASSERT_GT(id, 0);
  // The notices are given to the race card alone. The refresh then makes the series window take
  // mark, memo and text colour over from the card, as the checks show.
  Card().UpdateMarkRacer(id, 2);
  Card().UpdateMemoRacer(id, u"memo"_s);
  f.ShowRefresh();
  vt::FlexGrid& g = *f.findChild<vt::FlexGrid*>(u"grdList"_s);
  g.Select(2, 1);
  EXPECT_EQ(g.CellBackColor(), basData::GetMarkColor(2));
  EXPECT_EQ(g.CellForeColor(), Card().SenshuForeColor(1));
  EXPECT_FALSE(g.CellPicture().isNull());

  // With the flag set, a new race in the card carries the open series window along; without it,
  // the next change of race closes the window.
  basData::blnChildSeries = true;
  frmShusohyo::ShowForm(second);
  ASSERT_NE(frmSetukan::Instance(), nullptr);
  EXPECT_EQ(frmSetukan::Instance()->State().CurrentRaceID, second);
  basData::blnChildSeries = false;
  frmShusohyo::ShowForm(first);
  // The closing is finished by posted events, so they are delivered before the check.
  QCoreApplication::processEvents();
  EXPECT_EQ(frmSetukan::Instance(), nullptr);

  Card().findChild<QPushButton*>(u"cmdSetukan"_s)->click();
  ASSERT_NE(frmSetukan::Instance(), nullptr);
  // The series window depends on the card and must not outlast it.
  Card().Unload();
  QCoreApplication::processEvents();
  EXPECT_EQ(frmSetukan::Instance(), nullptr);
  EXPECT_TRUE(messages_.isEmpty());
}

// The button brings the series window forward; following the race card's
// "↑" and "↓" loads the race behind the race card, which stays active.
TEST_F(SetukanFromRaceCard, FollowingLeavesTheRaceCardActive) {
  basData::blnChildSeries = true;
  const qint32 first = ResultRace(7);
  ResultRace(8);
  frmShusohyo::ShowForm(first);
  auto* next = Card().findChild<QPushButton*>(u"cmdNext"_s);
  auto* previous = Card().findChild<QPushButton*>(u"cmdPrevios"_s);
  Card().findChild<QPushButton*>(u"cmdSetukan"_s)->click();
  ASSERT_NE(frmSetukan::Instance(), nullptr);
  frmSetukan& f = *frmSetukan::Instance();
  EXPECT_EQ(ChildForm::ActiveForm(), &f);

  // Brings the card to the front again, as the button had made the series window active. Stepping
  // with the arrows must then leave the card there.
  Card().ShowChild();
  ASSERT_EQ(ChildForm::ActiveForm(), &Card());
  ASSERT_TRUE(next->isEnabled());
  next->setFocus();
  next->click();
  // The two races follow one another, so their IDs differ by 1.
  EXPECT_EQ(f.State().CurrentRaceID, first + 1);
  EXPECT_EQ(ChildForm::ActiveForm(), &Card());
  // Being the active window is not enough: the keyboard focus must stay in the card too, or the
  // next key would go to the window that followed.
  EXPECT_TRUE(Card().isAncestorOf(QApplication::focusWidget()));
  previous->setFocus();
  previous->click();
  EXPECT_EQ(f.State().CurrentRaceID, first);
  EXPECT_EQ(ChildForm::ActiveForm(), &Card());
  EXPECT_TRUE(Card().isAncestorOf(QApplication::focusWidget()));

  // Minimised, the button restores it and brings it forward again.
  f.SubWindow()->showMinimized();
  // The card is made active first, so that the button has to do both things: restore the window
  // and bring it forward.
  Card().ShowChild();
  Card().findChild<QPushButton*>(u"cmdSetukan"_s)->click();
  EXPECT_EQ(ChildForm::ActiveForm(), &f);
  EXPECT_FALSE(f.SubWindow()->isMinimized());
  EXPECT_TRUE(messages_.isEmpty());
}

}  // namespace
}  // namespace testing_results

// The command ViewRace opens the meeting list on today's venues; the shell's
// openers reach the meeting list and the race card.

#include <QPushButton>
#include <QTreeWidget>

#include "common/globals_db.h"
#include "common/viewopeners.h"
#include "data/clsDBObject.h"
#include "data/raceschema.h"
#include "mainwindow_fixture.h"
#include "platform/dayserial.h"
#include "platform/listview.h"
#include "racecard/frmKaisaiList.h"
#include "racecard/frmShusohyo.h"
#include "results/frmSeiseki.h"
#include "support/dbtesting.h"
#include "support/racefixture.h"

namespace {

using namespace Qt::StringLiterals;

// Opens the meeting list by menu command or by ShowForm and follows its buttons to the race card
// and the results. SetUp fills a temporary database with two meetings and one race, makes it the
// program's global database and fixes the clock on the same day as today_. The tests then compare
// the list's rows, the open forms and the messages.
class ViewRaceTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    raceschema::CreateTables(tdb_.Db());
    clsDBObject(tdb_.Db()).UpdateDBVersion();
    basData::RaceDatabase = tdb_.Db();
    rows_.Meeting(1001, 4, today_, 3, {{u"開催名"_s, u"平和島カップ"_s}});
    // Yesterday's meeting at another venue, which must not show up among today's venues.
    rows_.Meeting(1002, 12, today_ - 1, 1);
    rows_.Race(today_, 4, 1);
    // Nine o'clock on the day of today_, so the command's idea of today matches the rows whenever
    // the test runs.
    vt::SetClock([] { return QDateTime(QDate(2024, 5, 1), QTime(9, 0)); });
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    // The clock is global too; the empty function takes the fixed time away again.
    vt::SetClock({});
    basData::RaceDatabase = vt::Database();
  }
  // The list view counts its items from 1, so the loop includes ItemCount.
  static QStringList Rows(frmKaisaiList& f) {
    auto* lvw = f.findChild<vt::ListView*>(u"lvwList"_s);
    QStringList rows;
    for (int i = 1; i <= lvw->ItemCount(); ++i) rows << lvw->ItemText(i);
    return rows;
  }

  const double today_ = vt::ToSerial(2024, 5, 1);
  // Declared before rows_, which is initialised from its database; members are built in
  // declaration order.
  testing_db::TempDatabase tdb_;
  testing_race::RaceRows rows_{tdb_.Db()};
};

TEST_F(ViewRaceTest, OpensTodaysVenuesOnAClosedListAndChangesNothingOnAnOpenOne) {
  OpenMain();
  ASSERT_TRUE(MainButton(u"ViewRace"_s)->isEnabled());
  main_->ExecuteMenu(u"ViewRace"_s);
  frmKaisaiList* list = frmKaisaiList::Instance();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Rows(*list), QStringList{u"平和島"_s});
  EXPECT_EQ(BarNames(), QStringList{u"開催リスト"_s});

  // The user moves to the venue's races; the command only brings the list
  // to the front.
  auto* tree = list->findChild<QTreeWidget*>(u"tvwTree"_s);
  // Selecting the venue under the first day turns the rows from venues into races, here the single
  // race 1 as 01R.
  tree->setCurrentItem(tree->topLevelItem(0)->child(0));
  EXPECT_EQ(Rows(*list), QStringList{u"01R"_s});
  main_->ExecuteMenu(u"ViewRace"_s);
  EXPECT_EQ(frmKaisaiList::Instance(), list);
  // Had the command reset the open list, the venue's name would be back in place of 01R.
  EXPECT_EQ(Rows(*list), QStringList{u"01R"_s});
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(ViewRaceTest, TheMeetingListOpensTheRaceCardThroughTheShell) {
  OpenMain();
  frmKaisaiList::ShowForm(today_, 4, 1);
  frmKaisaiList::Instance()->findChild<QPushButton*>(u"cmdShusohyo"_s)->click();
  // A race without entrants cannot be shown: reported, and no race card.
  EXPECT_EQ(messages_.size(), 1);
  EXPECT_EQ(frmShusohyo::Instance(), nullptr);
  // Both openers are available, so the absent race card is not due to a missing opener.
  EXPECT_TRUE(ViewOpeners::IsAvailable(ViewOpeners::kShusohyo));
  EXPECT_TRUE(ViewOpeners::IsAvailable(ViewOpeners::kKaisaiList));
}

TEST_F(ViewRaceTest, TheMeetingListOpensTheResultsThroughTheShell) {
  // There is no WHERE, so both fields are set on every meeting in the table.
  tdb_.Db().Execute(u"UPDATE Ｔ開催情報 SET 女子限定 = False, グレードコード = 5"_s);
  // The deadline is a day serial: adding 0.5 to today_ means noon.
  testing_race::Fields race = {
      {u"競走成績"_s, true},    {u"Ｒグレードコード"_s, 5},
      {u"競走種別コード"_s, 0}, {u"天候コード"_s, 1},
      {u"風位コード"_s, 2},     {u"進入固定"_s, false},
      {u"Ｓ展示入力"_s, false}, {u"電話投票締切時刻"_s, vt::Variant::Date(today_ + 0.5)}};
  for (const QString& flag : {u"二連単発売"_s, u"二連複発売"_s, u"拡連複発売"_s, u"三連単発売"_s,
                              u"三連複発売"_s, u"単勝発売"_s, u"複勝発売"_s}) {
    race.push_back({flag, 1});
  }
  // Race 2, beside the race 1 from SetUp; the returned id shows below that the results form opened
  // on this race.
  const qint32 id = rows_.Race(today_, 4, 2, race);
  OpenMain();
  frmKaisaiList::ShowForm(today_, 4, 2);
  QPushButton* cmdSeiseki = frmKaisaiList::Instance()->findChild<QPushButton*>(u"cmdSeiseki"_s);
  // Qt ignores click() on a disabled button, so this check tells a disabled button from a failed
  // opening.
  ASSERT_TRUE(cmdSeiseki->isEnabled());
  cmdSeiseki->click();
  // A race without entrant rows still shows its header and payouts.
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  ASSERT_NE(frmSeiseki::Instance(), nullptr);
  EXPECT_EQ(frmSeiseki::Instance()->CurrentRaceID(), id);
}

}  // namespace

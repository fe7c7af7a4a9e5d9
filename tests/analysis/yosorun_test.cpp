// The loop over races of the back-test and the search: the rows read by
// block with a few queries must give what the saved queries give race by
// race, on several threads as on one; the progress, the stop and a race
// that fails.
#include "analysis/yosorun.h"

#include "analysis/accounttally.h"
#include "platform/vberror.h"
#include "support/dbtesting.h"
#include "yoso_fixture.h"

namespace {

using namespace testing_yoso;

class YosoRunTest : public MonthTest {
 protected:
  YosoRunTest() {
    spec_.strStep = u"集計レースの選択処理中 . . ."_s;
    spec_.strListSQL = account::MakeResultSQL(race_, kMonthFirst, kMonthLast);
    spec_.strEntrantQuery = u"Ｑ予想集計用出走表"_s;
    spec_.blnPayouts = true;
  }

  // The back-test's tallies of the month read from `source` on `threads`.
  account::Tally BackTest(yosorun::Source source, int threads) {
    spec_.source = source;
    spec_.intThreads = threads;
    account::Tally tally;
    RecordingProgress progress;
    EXPECT_TRUE(yosorun::RunRaces(spec_, progress, [&](yosorun::YosoRace& r) { tally.TallyRace(r); }));
    return tally;
  }

  clsJokenRace race_;
  yosorun::RunSpec spec_;
};

TEST_F(YosoRunTest, BlocksOfRowsTallyAsTheSavedQueriesRaceByRaceInBothMethods) {
  for (const int mode : {1, 2}) {
    basData::intYosoMode = static_cast<qint16>(mode);
    const account::Tally saved = BackTest(yosorun::Source::SavedQueries, 1);
    EXPECT_GT(saved.KindShukei[0].HitTicketCount, 100) << "mode " << mode;
    EXPECT_GT(saved.RankShukei[0].StartCount, 1000) << "mode " << mode;
    EXPECT_TRUE(BackTest(yosorun::Source::SetQueries, 1) == saved) << "mode " << mode;
    EXPECT_TRUE(BackTest(yosorun::Source::SetQueries, 4) == saved) << "mode " << mode;
  }
}

TEST_F(YosoRunTest, EveryListedRaceIsHandedOverOnceInRaceIDOrderWithItsProgress) {
  std::vector<qint32> listed;
  vt::Recordset rs = db().OpenRecordset(spec_.strListSQL);
  for (; !rs.Eof(); rs.MoveNext()) listed.push_back(rs.Fields(0).Value().toInt());
  rs.Close();
  ASSERT_GT(listed.size(), 2000u);

  RecordingProgress progress;
  std::vector<qint32> handed;
  EXPECT_TRUE(yosorun::RunRaces(spec_, progress, [&](yosorun::YosoRace& r) {
    handed.push_back(r.lngRaceID);
    EXPECT_FALSE(r.Race.Eof());
    EXPECT_EQ(r.Race.Value(u"レースID"_s).toInt(), r.lngRaceID);
  }));
  EXPECT_EQ(handed, listed);
  EXPECT_EQ(progress.races, listed);
  EXPECT_EQ(progress.steps, std::vector<QString>{u"集計レースの選択処理中 . . ."_s});
  EXPECT_EQ(progress.counters, 1);
  EXPECT_EQ(progress.last, static_cast<qint32>(listed.size()));
  EXPECT_EQ(progress.total, static_cast<qint32>(listed.size()));
}

// "中止" during race 600 (in the second block): that race is handed over
// whole, then the run stops.
TEST_F(YosoRunTest, AStopEndsTheRunAfterTheRaceInHand) {
  RecordingProgress progress(600);
  int handed = 0;
  EXPECT_FALSE(yosorun::RunRaces(spec_, progress, [&](yosorun::YosoRace&) { ++handed; }));
  EXPECT_EQ(handed, 600);
  EXPECT_EQ(progress.races.size(), 600u);
}

TEST_F(YosoRunTest, AnEmptyListEndsAtOnce) {
  spec_.strListSQL = account::MakeResultSQL(race_, vt::ToSerial(2030, 1, 1), vt::ToSerial(2030, 1, 2));
  RecordingProgress progress;
  EXPECT_TRUE(yosorun::RunRaces(spec_, progress, [](yosorun::YosoRace&) { ADD_FAILURE(); }));
  EXPECT_EQ(progress.counters, 1);
  EXPECT_TRUE(progress.races.empty());
}

// A race whose meeting day is missing has no row of Ｑ開催＆レース: the run
// fails at that race, after handing over the races before it.
TEST_F(YosoRunTest, ARaceThatCannotBePredictedFailsTheRunAtThatRace) {
  // The first race of the venue-day of the 30th race.
  vt::Recordset rs = db().OpenRecordset(spec_.strListSQL);
  for (int i = 0; i < 30; ++i) rs.MoveNext();
  const qint32 day = rs.Fields(0).Value().toInt() / 100;
  rs.Close();
  const qint32 broken =
      db().OpenRecordset(u"SELECT Min(レースＩＤ) FROM Ｔレース WHERE レースＩＤ \\ 100 = %1"_s.arg(day))
          .Fields(0)
          .Value()
          .toInt();
  db().Execute(u"DELETE FROM Ｔ開催日 WHERE 日付 = %1 And 場コード = %2"_s.arg(day / 100).arg(day % 100));
  for (const yosorun::Source source : {yosorun::Source::SetQueries, yosorun::Source::SavedQueries}) {
    spec_.source = source;
    RecordingProgress progress;
    std::vector<qint32> handed;
    EXPECT_EQ(testing_db::ErrorOf([&] {
                yosorun::RunRaces(spec_, progress,
                                  [&](yosorun::YosoRace& r) { handed.push_back(r.lngRaceID); });
              }),
              vt::ErrDbNoCurrentRecord);
    ASSERT_FALSE(progress.races.empty());
    EXPECT_EQ(progress.races.back(), broken);
    EXPECT_EQ(handed.size() + 1, progress.races.size());
  }
}

TEST(SetQuerySQL, TheSavedQueryOverTheListedRaces) {
  const QString list = u"SELECT レースＩＤ FROM Ｔレース WHERE 競走成績 = True"_s;
  const QString sql = yosorun::SetQuerySQL(u"Ｑ確定前予想集計用出走表"_s, list);
  EXPECT_TRUE(sql.startsWith(u"SELECT Ｔ入力参照.レースＩＤ, Ｔ出走選手.艇番, 性別コード, "_s))
      << sql.toStdString();
  EXPECT_TRUE(
      sql.endsWith(u" WHERE Ｔ入力参照.レースＩＤ In (SELECT レースＩＤ FROM Ｔレース WHERE 競走成績 = True)"
                   u" ORDER BY Ｔ入力参照.レースＩＤ"_s))
      << sql.toStdString();
  EXPECT_FALSE(sql.contains(u"PARAMETERS"_s));
  EXPECT_EQ(yosorun::ListWithoutOrder(list + u" ORDER BY レースＩＤ;"_s), list);
  // A query without the race parameter cannot be read so.
  EXPECT_EQ(testing_db::ErrorOf([&] { yosorun::SetQuerySQL(u"Ｑ期別成績リスト"_s, list); }), vt::ErrFailure);
}

}  // namespace

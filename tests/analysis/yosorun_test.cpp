// The loop over races of the back-test and the search: the rows read by
// block with a few queries must give what the saved queries give race by
// race, on several threads as on one; the progress, the stop and a race
// that fails.
#include "analysis/yosorun.h"

#include <QTemporaryDir>
#include <map>

#include "analysis/accounttally.h"
#include "common/basFunction.h"
#include "platform/vberror.h"
#include "prediction/learn/features.h"
#include "prediction/learn/fit.h"
#include "prediction/learn/inforce.h"
#include "prediction/learn/model.h"
#include "prediction/yosomode.h"
#include "prediction/yosorows.h"
#include "support/dbtesting.h"
#include "support/learnmodels.h"
#include "support/meetingraces.h"
#include "support/testpredictor.h"
#include "support/testsession.h"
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
    EXPECT_TRUE(yosorun::RunRaces(testsupport::PredictedByStored(spec_), progress,
                                  [&](yosorun::YosoRace& r) { tally.TallyRace(r); }));
    return tally;
  }

  clsJokenRace race_;
  yosorun::RunSpec spec_;
};

TEST_F(YosoRunTest, BlocksOfRowsTallyAsTheSavedQueriesRaceByRaceInBothMethods) {
  for (const prediction::Mode mode : {prediction::Mode::Soft, prediction::Mode::User}) {
    basData::intYosoMode = prediction::ModeNumber(mode);
    const account::Tally saved = BackTest(yosorun::Source::SavedQueries, 1);
    EXPECT_GT(saved.KindShukei[0].HitTicketCount, 100) << "mode " << basData::intYosoMode;
    EXPECT_GT(saved.RankShukei[0].StartCount, 1000) << "mode " << basData::intYosoMode;
    EXPECT_TRUE(BackTest(yosorun::Source::SetQueries, 1) == saved) << "mode " << basData::intYosoMode;
    EXPECT_TRUE(BackTest(yosorun::Source::SetQueries, 4) == saved) << "mode " << basData::intYosoMode;
  }
}

// The back-test, the prediction search and the value bets predict every
// race by one predictor the factory makes as the run starts, whatever the
// mode selector says: its marks, and tickets chosen by its chances.
TEST_F(YosoRunTest, EveryRaceIsPredictedByThePredictorInForceTakenOnce) {
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::User);
  predictortest::ScopedPredictor use({1, 2, 3, 4, 5, 10});
  spec_.intThreads = 4;
  int six = 0;
  account::Tally tally;
  RecordingProgress progress;
  EXPECT_TRUE(yosorun::RunRaces(testsupport::PredictedByStored(spec_), progress, [&](yosorun::YosoRace& r) {
    EXPECT_EQ(r.Prediction.method.strEngine, u"test"_s);
    if (r.Prediction.starters[5]) {
      ++six;
      EXPECT_TRUE(r.Senshu[5].YosoJuni == 1) << r.lngRaceID;
    }
    tally.TallyRace(r);
  }));
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Soft);
  EXPECT_EQ(use.Made(), 1);
  EXPECT_GT(six, 1000);
  EXPECT_TRUE(tally.blnChances);
  const account::Tally none;
  EXPECT_NE(tally.TicketBandShukei, none.TicketBandShukei);
}

TEST_F(YosoRunTest, EveryListedRaceIsHandedOverOnceInRaceIDOrderWithItsProgress) {
  std::vector<qint32> listed;
  vt::Recordset rs = db().OpenRecordset(spec_.strListSQL);
  for (; !rs.Eof(); rs.MoveNext()) listed.push_back(rs.Fields(0).Value().toInt());
  rs.Close();
  ASSERT_GT(listed.size(), 2000u);

  RecordingProgress progress;
  std::vector<qint32> handed;
  EXPECT_TRUE(yosorun::RunRaces(testsupport::PredictedByStored(spec_), progress, [&](yosorun::YosoRace& r) {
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
  EXPECT_FALSE(yosorun::RunRaces(testsupport::PredictedByStored(spec_), progress,
                                 [&](yosorun::YosoRace&) { ++handed; }));
  EXPECT_EQ(handed, 600);
  EXPECT_EQ(progress.races.size(), 600u);
}

TEST_F(YosoRunTest, AnEmptyListEndsAtOnce) {
  spec_.strListSQL = account::MakeResultSQL(race_, vt::ToSerial(2030, 1, 1), vt::ToSerial(2030, 1, 2));
  RecordingProgress progress;
  EXPECT_TRUE(yosorun::RunRaces(testsupport::PredictedByStored(spec_), progress,
                                [](yosorun::YosoRace&) { ADD_FAILURE(); }));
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
                yosorun::RunRaces(testsupport::PredictedByStored(spec_), progress,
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

namespace {

struct Quiet : basYosoLearn::FitProgress {
  void Step(int, int) override {}
  bool Cancelled() override { return false; }
};

// In the learned mode the back-test and the search predict with the
// meeting figures the learned prediction is fitted on (the pre-race
// input's: the same day's earlier races included, whatever the entrant
// rows hold), also for a list that leaves races of the meeting out; the
// soft method reads the entrant rows' figures.
class YosoRunMeetingTest : public testing::Test {
 protected:
  YosoRunMeetingTest() {
    const QString path = dir_.filePath(u"Race.mdb"_s);
    raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
    yosotest::UseRaceDatabase(path);
    meetingtest::WriteMeetings(basData::RaceDatabase, 7);
  }
  ~YosoRunMeetingTest() override {
    basYosoLearn::InstallModel(nullptr);
    basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Soft);
    yosotest::CloseRaceDatabase();
  }

  // The records of the races the run predicts from `where`, by RaceID.
  static std::map<qint32, basYosoCommon::YosoSenshuArray> Run(
      const QString& where, std::function<std::shared_ptr<const basYosoLearn::LearnModel>(qint32)> modelOf) {
    yosorun::RunSpec spec;
    spec.strListSQL = u"SELECT レースＩＤ FROM Ｔレース WHERE "_s + where + u" ORDER BY レースＩＤ;"_s;
    spec.strEntrantQuery = u"Ｑ予想集計用出走表"_s;
    spec.intThreads = 2;
    spec.modelOf = std::move(modelOf);
    std::map<qint32, basYosoCommon::YosoSenshuArray> out;
    yosorun::SilentProgress progress;
    EXPECT_TRUE(yosorun::RunRaces(testsupport::PredictedByStored(spec), progress,
                                  [&](yosorun::YosoRace& r) { out[r.lngRaceID] = r.Senshu; }));
    return out;
  }
  // The race's records with the meeting figures of the saved query.
  static basYosoCommon::YosoSenshuArray Expected(qint32 id) {
    vt::Recordset rs = yosotest::OpenRaceQuery(basData::RaceDatabase, u"Ｑ予想集計用出走表"_s, id);
    basYosoCommon::RecordsetRows rows(rs);
    basYosoCommon::YosoSenshuArray s;
    basYosoCommon::LoadYosoSenshu(s, rows, false, false);
    meetingtest::QueryMeetingFigures(basData::RaceDatabase, id, s);
    return s;
  }
  // The race's features at its venue.
  static std::vector<float> Features(qint32 id, const basYosoCommon::YosoSenshuArray& s) {
    basYosoLearn::RaceFeatures f;
    basYosoLearn::MakeFeatures(s, false, basYosoLearn::TenjiKnown(s), f, basFunction::RaceIDJyo(id));
    return f.x;
  }
  // Equal values, or both null (a null is not equal to a null).
  static bool Same(const basYosoCommon::NullInt& a, const basYosoCommon::NullInt& b) {
    return a.isNull() == b.isNull() && a.hasValue() == b.hasValue() &&
           (!a.hasValue() || a.value() == b.value());
  }
  static void ExpectQueryFigures(const std::map<qint32, basYosoCommon::YosoSenshuArray>& races) {
    for (const auto& [id, got] : races) {
      const basYosoCommon::YosoSenshuArray want = Expected(id);
      for (size_t b = 0; b < 6; ++b) {
        SCOPED_TRACE(testing::Message() << id << " boat " << b + 1);
        EXPECT_TRUE(Same(got[b].KonsetuShoritsu, want[b].KonsetuShoritsu));
        EXPECT_TRUE(Same(got[b].KonsetuNirenritsu, want[b].KonsetuNirenritsu));
        EXPECT_EQ(got[b].KonsetuShusso, want[b].KonsetuShusso);
        EXPECT_TRUE(Same(got[b].KonsetuST, want[b].KonsetuST));
        EXPECT_TRUE(Same(got[b].KonsetuSJuni, want[b].KonsetuSJuni));
        EXPECT_EQ(got[b].KonsetuSKaisu, want[b].KonsetuSKaisu);
        EXPECT_TRUE(Same(got[b].KonsetuTenjiJuni, want[b].KonsetuTenjiJuni));
        EXPECT_EQ(got[b].KonsetuTenjiKaisu, want[b].KonsetuTenjiKaisu);
      }
    }
  }

  QTemporaryDir dir_;
};

const QString kMarch23 = u"(Ｔレース.レースＩＤ Between %1 And %2)"_s.arg(meetingtest::MarchRace(2, 0, 0))
                             .arg(meetingtest::MarchRace(3, 99, 99));

TEST_F(YosoRunMeetingTest, TheLearnedModeReadsTheFiguresTheFitReads) {
  // A model per race, as the walk forward gives.
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
  const auto model = yosotest::OneFeatureModel(u"今節勝率"_s, 1.0);
  const auto races = Run(kMarch23, [&](qint32) { return model; });
  ASSERT_EQ(races.size(), 12u);
  ExpectQueryFigures(races);
  // The racer's second race of 2 March counts his first of the day.
  EXPECT_EQ(races.at(meetingtest::MarchRace(2, 4, 3))[2].KonsetuShusso, 1);

  // The features the back-test predicts with are those the fit read.
  Quiet progress;
  const auto data = basYosoLearn::ReadFitData({vt::ToSerial(2024, 3, 2), vt::ToSerial(2024, 3, 3)}, progress);
  const std::vector<basYosoLearn::FitRace>& fitted = basYosoLearn::FitRaces(*data);
  ASSERT_EQ(fitted.size(), races.size());
  size_t k = 0;
  for (const auto& [id, got] : races) EXPECT_EQ(Features(id, got), fitted[k++].features.x) << id;
}

TEST_F(YosoRunMeetingTest, TheModelInForceAndAListLeavingRacesOutReadThemToo) {
  basYosoLearn::InstallModel(yosotest::OneFeatureModel(u"今節勝率"_s, 1.0));
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
  // Venue 4's races of 3 March alone: the meeting's earlier races are not
  // listed but counted.
  const auto races = Run(u"(Ｔレース.レースＩＤ Between %1 And %2)"_s.arg(meetingtest::MarchRace(3, 4, 1))
                             .arg(meetingtest::MarchRace(3, 4, 99)),
                         nullptr);
  ASSERT_EQ(races.size(), 4u);
  ExpectQueryFigures(races);
  int earlier = 0;
  for (const auto& [id, got] : races) {
    for (const auto& s : got) earlier += s.KonsetuShusso;
  }
  EXPECT_GT(earlier, 24);
}

TEST_F(YosoRunMeetingTest, TheSoftMethodReadsTheEntrantRowsFigures) {
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Soft);
  const auto races = Run(kMarch23, nullptr);
  ASSERT_EQ(races.size(), 12u);
  for (const auto& [id, got] : races) {
    for (const auto& s : got) {
      EXPECT_EQ(s.KonsetuShusso, 9) << id;
      EXPECT_EQ(s.KonsetuShoritsu, 990) << id;
    }
  }
}

}  // namespace

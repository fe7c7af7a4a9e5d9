// The learned prediction's fit: what it reads of a race (never its result
// but the places it is fitted to), its penalty, and the minimum of races of
// the with-exhibition model.
#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <span>

#include "common/basFunction.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "platform/vbconvert.h"
#include "prediction/basYosoCommon.h"
#include "prediction/learn/course.h"
#include "prediction/learn/features.h"
#include "prediction/learn/fit.h"
#include "prediction/learn/fitting.h"
#include "prediction/learn/meeting.h"
#include "prediction/learn/model.h"
#include "prediction/learn/predict.h"
#include "prediction/learn/stages.h"
#include "prediction/learn/treestages.h"
#include "prediction/yosorows.h"
#include "support/learnmodels.h"
#include "support/meetingraces.h"
#include "support/racefixture.h"
#include "support/vendordata.h"
#include "support/yoso_race.h"

using namespace Qt::StringLiterals;
using yosotest::LinearOf;

namespace {

using basYosoLearn::FitRace;
using basYosoLearn::LearnModel;

struct Quiet : basYosoLearn::FitProgress {
  void Step(int, int) override {}
  bool Cancelled() override { return false; }
};

size_t Column(const QString& name, bool tenji) {
  const std::vector<QString>& names = basYosoLearn::FeatureNames(tenji);
  return static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

// Races of January and February 2024 whose features are noise but one,
// the win rate, which is 1 for the winner and 0 for the others: it
// separates the winners completely. `tenji`: how many of them have the
// exhibition known (the second model's features, the same noise).
std::vector<FitRace> SeparatedRaces(int races, int tenji, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0.0, 0.5);
  std::vector<FitRace> out(static_cast<size_t>(races));
  const double from = vt::ToSerial(2024, 1, 1);
  for (int i = 0; i < races; ++i) {
    FitRace& r = out[static_cast<size_t>(i)];
    r.date = from + (i * 60) / races;  // Jan 1 .. Feb 29
    r.features.tenji = i < tenji;
    r.features.starters = 6;
    const size_t p = basYosoLearn::FeatureNames(r.features.tenji).size();
    r.features.x.assign(6 * p, 0.0f);
    for (float& v : r.features.x) v = static_cast<float>(noise(rng));
    std::array<int, 6> order = {0, 1, 2, 3, 4, 5};
    std::shuffle(order.begin(), order.end(), rng);
    for (int k = 0; k < 6; ++k) {
      r.features.boat[static_cast<size_t>(k)] = k;
      r.features.x[static_cast<size_t>(k) * p + Column(u"勝率"_s, r.features.tenji)] =
          k == order[0] ? 1.0f : 0.0f;
    }
    r.place = {order[0], order[1], order[2]};
  }
  return out;
}

// Races that one feature separates completely have no finite maximum of the
// likelihood: only the penalty keeps the fit's coefficients finite and its
// probabilities short of certain.
TEST(LearnFitPenaltyTest, KeepsAFitOfSeparatedRacesFinite) {
  const basYosoLearn::FitSpec spec{vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 2, 29)};
  const auto data = basYosoLearn::MakeFitData(spec, SeparatedRaces(7200, 0, 4));
  Quiet progress;
  basYosoLearn::FitReport report;
  const LearnModel m = basYosoLearn::FitModel(*data, progress, report);
  const double rate = LinearOf(m).pre[0].coef[Column(u"勝率"_s, false)];
  for (const auto& st : LinearOf(m).pre) {
    for (double c : st.coef) ASSERT_TRUE(std::isfinite(c));
  }
  std::printf("win-rate coefficient %.3f, hold-out log-likelihood %.4f\n", rate,
              report.learned.logLikelihood);
  // The penalised optimum lies near 8; without the penalty Newton's method
  // climbs past 20 before it stops.
  EXPECT_GT(rate, 4.0);
  EXPECT_LT(rate, 12.0);
  EXPECT_GT(report.learned.logLikelihood, -0.05);
  EXPECT_LT(report.learned.logLikelihood, -1e-4);
  EXPECT_GT(m.penalty, 0);
}

// The with-exhibition model is fitted only on enough races with the
// exhibition known; else it is left unfitted and the first model predicts
// those races too.
TEST(LearnFitTenjiTest, FitsTheExhibitionModelOnlyWithEnoughRaces) {
  const basYosoLearn::FitSpec spec{vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 2, 29)};
  Quiet progress;
  basYosoLearn::FitReport report;
  // ◎ as the race card marks it: by the chance to win.
  const qint16 indicator = basData::intYosoIndicator;
  basData::intYosoIndicator = 1;
  const auto restore = qScopeGuard([indicator] { basData::intYosoIndicator = indicator; });
  for (const int tenji : {0, 500, 7200}) {
    SCOPED_TRACE(tenji);
    const auto data = basYosoLearn::MakeFitData(spec, SeparatedRaces(7200, tenji, 5));
    const LearnModel m = basYosoLearn::FitModel(*data, progress, report);
    const bool enough = tenji >= basYosoLearn::kMinFitRaces;
    EXPECT_EQ(basYosoLearn::TenjiFitted(m), enough);
    EXPECT_EQ(m.tenjiRaces, enough ? tenji : 0);
    // Whichever model predicts, the winners are found.
    EXPECT_GT(report.learned.winHit, 0.95);
    EXPECT_GT(LinearOf(m).pre[0].coef[Column(u"勝率"_s, false)], 4.0);
  }
}

// What the fit reads of a race before it is run does not depend on its
// result: two races whose entrants are the same but finished otherwise (and
// whose result columns differ) give the same features.
TEST(LearnFitFeaturesTest, AreTheSameWhateverTheResultColumnsHold) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"Race.mdb"_s);
  raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
  yosotest::UseRaceDatabase(path);
  std::mt19937 rng(12);
  yosotest::GeneratedRace g = yosotest::GenerateRace(rng);
  {
    testing_race::RaceRows rows(basData::RaceDatabase);
    const double day = vt::ToSerial(2024, 3, 1);
    // On one day at two venues: neither race is before the other's day,
    // so that neither's result is the other's course figures.
    for (int k = 0; k < 2; ++k) {
      rows.Meeting(1 + k, 4 + k, day, 1, {{u"グレードコード"_s, 5}});
      const qint32 id = rows.Race(day, 4 + k, 1, {{u"競走成績"_s, true}, {u"Ｒグレードコード"_s, 5}});
      for (int b = 1; b <= 6; ++b) {
        basYosoCommon::YosoSenshu s = g.senshu[static_cast<size_t>(b - 1)];
        s.Ketsujo = false;
        s.Chakujun = k == 0 ? b : 7 - b;
        s.TenjiTime = basYosoCommon::NullInt(660 + b);  // the exhibition known: every feature read
        testing_race::Fields f = yosotest::EntrantFields(s);
        const int place = k == 0 ? b : 7 - b;
        f.push_back({u"着順詳細"_s, place});
        f.push_back({u"進入コース"_s, k == 0 ? b : 7 - b});
        f.push_back({u"Ｓタイミング"_s, k == 0 ? 10 + b : 30 - b});
        f.push_back({u"レースタイム"_s, 1100 + 10 * place});
        f.push_back({u"選手着順点"_s, 10 - place});
        f.push_back({u"的中舟券数"_s, k == 0 ? 1 : 0});
        f.push_back({u"的中払戻金"_s, k == 0 ? 350 * b : 0});
        f.push_back({u"級コード"_s, 1 + (b - 1) % 4});
        f.push_back({u"Ｓ展示Ｓタイミング"_s, 5 + b});
        rows.Entrant(id, b, 4000 + b, f);
      }
    }
  }
  Quiet progress;
  const auto data = basYosoLearn::ReadFitData({vt::ToSerial(2024, 3, 1), vt::ToSerial(2024, 3, 2)}, progress);
  yosotest::CloseRaceDatabase();
  const std::vector<FitRace>& races = basYosoLearn::FitRaces(*data);
  ASSERT_EQ(races.size(), 2u);
  EXPECT_EQ(races[0].features.tenji, races[1].features.tenji);
  EXPECT_EQ(races[0].features.starters, 6);
  EXPECT_EQ(races[0].features.x, races[1].features.x);
  // The places are read, and differ.
  EXPECT_EQ(races[0].place[0], 0);
  EXPECT_EQ(races[1].place[0], 5);
  // The class (A1 A2 B1 B2 A1 A2) and the start exhibition's timing are read
  // from the entrant rows.
  ASSERT_TRUE(races[0].features.tenji);
  const size_t p = basYosoLearn::FeatureNames(true).size();
  const auto x = [&](int r, const QString& name) {
    return races[0].features.x[static_cast<size_t>(r) * p + Column(name, true)];
  };
  const QStringList kyu = {u"級A1"_s, u"級A2"_s, u"級B1"_s, u"級不明"_s};
  for (int r = 0; r < 6; ++r) {
    // B2 is the base: none of the four.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(x(r, kyu[k]), r % 4 == k && k < 3 ? 1.0f : 0.0f) << r << " " << k;
    EXPECT_EQ(x(r, u"展示Sタイミング不明"_s), 0.0f);
  }
  EXPECT_FLOAT_EQ(x(5, u"展示Sタイミング"_s) - x(0, u"展示Sタイミング"_s), 0.5f);
}

// The meeting figures the fit reads are those the pre-race input makes: the
// racer's earlier races of the meeting at the venue, the same day's earlier
// races included, summed as Ｑ今節成績集計 sums them, whatever the entrant
// rows hold; the period's first races have the meeting's days before the
// period behind them.
class LearnFitMeetingTest : public testing::Test {
 protected:
  LearnFitMeetingTest() {
    const QString path = dir_.filePath(u"Race.mdb"_s);
    raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
    yosotest::UseRaceDatabase(path);
    ids_ = meetingtest::WriteMeetings(basData::RaceDatabase, 7);
  }
  ~LearnFitMeetingTest() override { yosotest::CloseRaceDatabase(); }

  // The races of 2-3 March as the fit reads them, by RaceID.
  std::map<qint32, FitRace> Read() {
    Quiet progress;
    const auto data =
        basYosoLearn::ReadFitData({vt::ToSerial(2024, 3, 2), vt::ToSerial(2024, 3, 3)}, progress);
    const std::vector<FitRace>& races = basYosoLearn::FitRaces(*data);
    std::vector<qint32> march;
    for (qint32 id : ids_) {
      if (id >= meetingtest::MarchRace(2, 0, 0)) march.push_back(id);
    }
    EXPECT_EQ(races.size(), march.size());
    std::map<qint32, FitRace> out;
    for (size_t k = 0; k < std::min(races.size(), march.size()); ++k) out[march[k]] = races[k];
    return out;
  }

  // The race's records as the entrant rows give them, with the meeting
  // figures of the saved query and the course figures as a window predicting
  // the race alone reads them when `query`.
  static basYosoCommon::YosoSenshuArray Records(qint32 id, bool query) {
    vt::Recordset rs = yosotest::OpenRaceQuery(basData::RaceDatabase, u"Ｑ予想集計用出走表"_s, id);
    basYosoCommon::RecordsetRows rows(rs);
    basYosoCommon::YosoSenshuArray s;
    basYosoCommon::LoadYosoSenshu(s, rows, false, false);
    if (query) {
      meetingtest::QueryMeetingFigures(basData::RaceDatabase, id, s);
      basYosoLearn::RaceCourse course;
      basYosoLearn::ReadRaceCourse(basData::RaceDatabase, id, course);
      basYosoLearn::SetCourseFigures(s, course);
    }
    return s;
  }
  // The race's features at its venue.
  static std::vector<float> Features(qint32 id, const basYosoCommon::YosoSenshuArray& s) {
    basYosoLearn::RaceFeatures f;
    basYosoLearn::MakeFeatures(s, false, basYosoLearn::TenjiKnown(s), f, basFunction::RaceIDJyo(id));
    return f.x;
  }

  QTemporaryDir dir_;
  std::vector<qint32> ids_;
};

TEST_F(LearnFitMeetingTest, FiguresAreThoseOfTheMeetingQueryWithTheSameDaysEarlierRaces) {
  const std::map<qint32, FitRace> races = Read();
  ASSERT_EQ(races.size(), 12u);
  int differ = 0;
  for (const auto& [id, race] : races) {
    SCOPED_TRACE(id);
    EXPECT_EQ(race.features.x, Features(id, Records(id, true)));
    if (race.features.x != Features(id, Records(id, false))) ++differ;
  }
  // The entrant rows' figures are not read.
  EXPECT_EQ(differ, 12);
  // The racer's second race of 2 March counts his first of the day, which
  // is all he raced of the meeting before it.
  const basYosoCommon::YosoSenshuArray second = Records(meetingtest::MarchRace(2, 4, 3), true);
  EXPECT_EQ(second[2].KonsetuShusso, 1);
  EXPECT_EQ(second[2].KonsetuTenjiKaisu, 2);  // that race's exhibition and this one's
  const basYosoCommon::YosoSenshuArray first = Records(meetingtest::MarchRace(2, 4, 1), true);
  EXPECT_EQ(first[2].KonsetuShusso, 0);
}

// A race's own result columns never reach its own figures (nor anything of
// its features, its lineup among them): changed, they change its places,
// the meeting figures of the meeting's later races and the course figures
// of its racers' races of the days after, at any venue; the ratings (the
// racers', their motors' and their strengths for the places) of any race
// of its day are as they were, and some of the days after read it.
TEST_F(LearnFitMeetingTest, ARacesOwnResultNeverReachesItsFigures) {
  const qint32 changed = meetingtest::MarchRace(2, 4, 3);
  // Every boat in its own course, so that the race changed reads each
  // feature of its lineup.
  basData::RaceDatabase.Execute(
      u"UPDATE Ｔ出走選手 SET 予想進入コース = 艇番 WHERE レースＩＤ = %1"_s.arg(changed));
  // The wins from outside of the days before were won by まくり.
  basData::RaceDatabase.Execute(
      u"UPDATE Ｔ出走選手 SET 決まり手コード = 2 WHERE 着順 = 1 And 進入コース >= 2 And レースＩＤ < %1"_s
          .arg(meetingtest::MarchRace(2, 0, 0)));
  const std::map<qint32, FitRace> before = Read();
  // The ratings of every race's racers and motors, as a race read alone
  // reads them (its racers have too few races for the features to read
  // them).
  const auto ratings = [this] {
    std::map<qint32, std::vector<float>> out;
    for (qint32 id : ids_) {
      basYosoLearn::RaceCourse c;
      basYosoLearn::ReadRaceCourse(basData::RaceDatabase, id, c);
      for (size_t b = 0; b < 6; ++b)
        out[id].insert(out[id].end(), {c.rating[b].value, c.motorRating[b].value, c.placing[b].value});
    }
    return out;
  };
  const std::map<qint32, std::vector<float>> ratedBefore = ratings();
  basData::RaceDatabase.Execute(
      u"UPDATE Ｔ出走選手 SET 着順 = 7 - 艇番, 選手着順点 = 艇番, Ｓタイミング = 40 + 艇番, Ｓ順位 = 7 - "
      u"艇番, "
      u"展示タイム順位 = 艇番, 進入コース = 7 - 艇番 WHERE レースＩＤ = %1"_s.arg(changed));
  const std::map<qint32, FitRace> after = Read();
  const std::map<qint32, std::vector<float>> ratedAfter = ratings();
  const double changedDay = basFunction::RaceIDDate(changed);
  int reRated = 0;
  for (qint32 id : ids_) {
    if (basFunction::RaceIDDate(id) <= changedDay) {
      EXPECT_EQ(ratedAfter.at(id), ratedBefore.at(id)) << id;
    } else if (ratedAfter.at(id) != ratedBefore.at(id)) {
      ++reRated;
    }
  }
  EXPECT_GT(reRated, 0);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.at(changed).features.x, before.at(changed).features.x);
  EXPECT_EQ(after.at(changed).place[0], 5);
  EXPECT_NE(before.at(changed).place[0], 5);
  const double nextDay = basFunction::RaceIDDate(changed) + 1;
  int later = 0, otherVenue = 0;
  for (const auto& [id, race] : after) {
    const bool same = race.features.x == before.at(id).features.x;
    // The races before it, and those of the other venue on its day, are as
    // they were.
    if (id < changed || (basFunction::RaceIDJyo(id) == 5 && basFunction::RaceIDDate(id) < nextDay)) {
      EXPECT_TRUE(same) << id;
    } else if (basFunction::RaceIDJyo(id) == 5) {
      if (!same) ++otherVenue;
    } else if (id > changed && !same) {
      ++later;
    }
  }
  EXPECT_GT(later, 0);
  // The other venue's races of the next day whose racers raced it.
  EXPECT_GT(otherVenue, 0);
  // The race's lineup (the venue for the first course, the neighbours' win
  // rates and start timings, the first course's rivals) and the racers'
  // recent form are among the features found as they were: every one of
  // them read in the race changed.
  std::set<QString> read;
  {
    const basYosoLearn::RaceFeatures& f = after.at(changed).features;
    const std::vector<QString>& names = basYosoLearn::FeatureNames(f.tenji);
    const size_t form =
        static_cast<size_t>(std::find(names.begin(), names.end(), u"近況勝率"_s) - names.begin());
    ASSERT_LT(form, names.size());
    for (size_t r = 0; r < static_cast<size_t>(f.starters); ++r) {
      for (size_t k = form - basYosoLearn::kLineupFeatures; k < form + basYosoLearn::kFormFeatures; ++k) {
        if (f.x[r * names.size() + k] != 0 && !names[k].endsWith(u"不明"_s)) read.insert(names[k]);
      }
    }
  }
  EXPECT_EQ(read, (std::set<QString>{u"1コース×場04"_s, u"内隣の勝率"_s, u"内隣の平均Sタイミング"_s,
                                     u"外隣の平均Sタイミング"_s, u"1コース×勝率差の二乗"_s,
                                     u"1コース×他艇のA級の数"_s, u"近況勝率"_s, u"近況平均Sタイミング"_s}));
}

// The kind of race (競走種別コード of its row of Ｔレース) marks the boat in
// the first course, in either model's features, as the fit reads the race
// and as the prediction does from the race's row: a 予選 by one mark, a
// 準優勝戦 or 優勝戦 by the other, a 敗者戦 or a kind not known by neither; no
// other boat reads it.
TEST_F(LearnFitMeetingTest, TheKindOfRaceMarksTheFirstCourse) {
  struct Kind {
    int day, number;   // the race's day of March and number at venue 4
    QString kind;      // 競走種別コード
    float heat, semi;  // the first course's marks
  };
  const Kind kinds[] = {{2, 1, u"1"_s, 0, 1},
                        {2, 2, u"2"_s, 0, 1},
                        {2, 3, u"3"_s, 1, 0},
                        {2, 4, u"4"_s, 0, 0},
                        {3, 1, u"Null"_s, 0, 0}};
  for (const Kind& k : kinds) {
    const qint32 id = meetingtest::MarchRace(k.day, 4, k.number);
    basData::RaceDatabase.Execute(
        u"UPDATE Ｔ出走選手 SET 予想進入コース = 艇番 WHERE レースＩＤ = %1"_s.arg(id));
    basData::RaceDatabase.Execute(
        u"UPDATE Ｔレース SET 競走種別コード = %1 WHERE レースＩＤ = %2"_s.arg(k.kind).arg(id));
  }
  const std::map<qint32, FitRace> races = Read();
  for (const Kind& k : kinds) {
    const qint32 id = meetingtest::MarchRace(k.day, 4, k.number);
    SCOPED_TRACE(id);
    const basYosoLearn::RaceFeatures& f = races.at(id).features;
    const std::vector<QString>& names = basYosoLearn::FeatureNames(f.tenji);
    const size_t p = names.size();
    const size_t heat = Column(u"1コース×予選"_s, f.tenji), semi = Column(u"1コース×準優勝戦以上"_s, f.tenji);
    ASSERT_LT(semi, p);
    for (int r = 0; r < f.starters; ++r) {
      const bool first = f.boat[static_cast<size_t>(r)] == 0;
      EXPECT_EQ(f.x[static_cast<size_t>(r) * p + heat], first ? k.heat : 0.0f) << r;
      EXPECT_EQ(f.x[static_cast<size_t>(r) * p + semi], first ? k.semi : 0.0f) << r;
    }
    // The prediction reads the same from the race's row, by either model.
    vt::Recordset race = yosotest::OpenRaceQuery(basData::RaceDatabase, u"Ｑ開催＆レース"_s, id);
    const basYosoCommon::RecordsetRows row(race);
    const basYosoCommon::YosoSenshuArray s = Records(id, true);
    basYosoLearn::RaceFeatures predicted;
    basYosoLearn::MakeFeatures(s, false, f.tenji, predicted, basFunction::RaceIDJyo(id),
                               basYosoLearn::RaceDetailsOf(row));
    EXPECT_EQ(predicted.x, f.x);
    basYosoLearn::MakeFeatures(s, false, false, predicted, basFunction::RaceIDJyo(id),
                               basYosoLearn::RaceDetailsOf(row));
    const size_t q = basYosoLearn::FeatureNames(false).size();
    EXPECT_EQ(predicted.x[Column(u"1コース×予選"_s, false)], k.heat);
    EXPECT_EQ(predicted.x[q + Column(u"1コース×準優勝戦以上"_s, false)], 0.0f);
  }
}

// The race's wind and waves, as its row of Ｔレース holds them, reach the
// second model's features of the boat in the first course, as the fit reads
// the race and as the prediction does from the race's row; a race without
// them (no pre-race input yet) reads as not known, and every other
// feature, and every other boat, as it did.
TEST_F(LearnFitMeetingTest, TheRacesWindAndWavesReachTheFirstCourseAndTheirLackReadsAsNotKnown) {
  const qint32 windy = meetingtest::MarchRace(2, 4, 2), calm = meetingtest::MarchRace(2, 4, 3),
               none = meetingtest::MarchRace(2, 4, 4);
  basData::RaceDatabase.Execute(
      u"UPDATE Ｔ出走選手 SET 予想進入コース = 艇番 WHERE レースＩＤ In (%1, %2, %3)"_s.arg(windy)
          .arg(calm)
          .arg(none));
  basData::RaceDatabase.Execute(
      u"UPDATE Ｔレース SET 風速 = Null, 波高 = Null, 風位コード = Null WHERE レースＩＤ = %1"_s.arg(none));
  basData::RaceDatabase.Execute(
      u"UPDATE Ｔレース SET 風速 = 0, 波高 = 0, 風位コード = 1 WHERE レースＩＤ = %1"_s.arg(calm));
  const std::map<qint32, FitRace> before = Read();
  // 8 m from the east and 20 cm of waves, read as 15 (the cap).
  basData::RaceDatabase.Execute(
      u"UPDATE Ｔレース SET 風速 = 8, 波高 = 20, 風位コード = 3 WHERE レースＩＤ = %1"_s.arg(windy));
  const std::map<qint32, FitRace> after = Read();
  const std::vector<QString>& names = basYosoLearn::FeatureNames(true);
  const size_t p = names.size();
  const auto value = [&](const basYosoLearn::RaceFeatures& f, int boat, const QString& name) {
    const size_t k = Column(name, true);
    EXPECT_LT(k, p) << name.toStdString();
    for (int r = 0; r < f.starters; ++r) {
      if (f.boat[static_cast<size_t>(r)] == boat - 1) return f.x[static_cast<size_t>(r) * p + k];
    }
    ADD_FAILURE() << "boat " << boat << " does not start";
    return 0.0f;
  };
  // The weather's columns: those whose name holds 風.
  std::vector<size_t> weather;
  for (size_t k = 0; k < p; ++k) {
    if (names[k].contains(u"風"_s) || names[k].contains(u"波高"_s)) weather.push_back(k);
  }
  ASSERT_EQ(weather.size(), static_cast<size_t>(basYosoLearn::WeatherFeatureCount(true)));
  for (const qint32 id : {windy, calm, none}) {
    SCOPED_TRACE(id);
    const basYosoLearn::RaceFeatures& f = after.at(id).features;
    ASSERT_TRUE(f.tenji);
    const bool known = id != none;
    const double speed = id == windy ? 8 : 0, wave = id == windy ? 15 : 0;
    EXPECT_NEAR(value(f, 1, u"1コース×風速"_s), known ? (speed - 3) / 5 : 0, 1e-6);
    EXPECT_NEAR(value(f, 1, u"1コース×波高"_s), known ? (wave - 3) / 5 : 0, 1e-6);
    EXPECT_EQ(value(f, 1, u"1コース×風波不明"_s), known ? 0.0f : 1.0f);
    // The boats outside the first course read none of them.
    for (int boat = 2; boat <= 6; ++boat) {
      for (const size_t k : weather)
        EXPECT_EQ(value(f, boat, names[k]), 0.0f) << boat << ' ' << names[k].toStdString();
    }
    // The prediction reads the same from the race's row.
    vt::Recordset race = yosotest::OpenRaceQuery(basData::RaceDatabase, u"Ｑ開催＆レース"_s, id);
    const basYosoCommon::RecordsetRows row(race);
    basYosoLearn::RaceFeatures predicted;
    const basYosoCommon::YosoSenshuArray s = Records(id, true);
    basYosoLearn::MakeFeatures(s, false, true, predicted, basFunction::RaceIDJyo(id),
                               basYosoLearn::RaceDetailsOf(row));
    EXPECT_EQ(predicted.x, f.x);
  }
  // Only the windy race's weather columns changed.
  for (const auto& [id, race] : after) {
    std::vector<float> was = before.at(id).features.x, is = race.features.x;
    if (id == windy) {
      ASSERT_EQ(was.size(), is.size());
      for (size_t i = 0; i < is.size(); ++i) {
        if (std::find(weather.begin(), weather.end(), i % p) != weather.end()) was[i] = is[i] = 0;
      }
      EXPECT_NE(before.at(id).features.x, race.features.x);
    }
    EXPECT_EQ(was, is) << id;
  }
  // The first model reads no weather.
  for (const QString& name : basYosoLearn::FeatureNames(false))
    EXPECT_FALSE(name.contains(u"風"_s)) << name.toStdString();
}

// The trees' columns of the later places with every relation they may read.
learntrees::Layout TreeLayout(const basYosoLearn::RaceFeatures& f) {
  learntrees::Layout layout = learntrees::OwnLayout(f.tenji);
  layout.relations = (1u << learntrees::RelationNames().size()) - 1;
  return layout;
}

// The later places read the race as the first does: what the second place
// given each winner, and the third given each first two, read of every
// candidate (the placed boats' courses and the candidate's relations to
// them) is the same whatever the race's own result (places, times, start
// timings, courses taken, the way it was won, payouts), by the linear
// engine's stages and the trees'; the result reaches the fit only as the
// places it is fitted to.
TEST_F(LearnFitMeetingTest, TheLaterPlacesNeverReadTheRacesOwnResult) {
  const qint32 changed = meetingtest::MarchRace(2, 4, 3);
  basData::RaceDatabase.Execute(
      u"UPDATE Ｔ出走選手 SET 予想進入コース = 艇番 WHERE レースＩＤ = %1"_s.arg(changed));
  basData::RaceDatabase.Execute(
      u"INSERT INTO Ｔ払戻金 (レースＩＤ, 勝式コード, 点目, 的中舟券, 払戻金, 人気) VALUES (%1, 8, 1, 123, 4560, 12)"_s
          .arg(changed));
  // What the stages read of the race for every order of the placed boats.
  const auto later = [](const basYosoLearn::RaceFeatures& f) {
    std::vector<double> out;
    const bool tenji = f.tenji;
    for (int stage = 1; stage < 3; ++stage) {
      const int columns = basYosoLearn::PlacedColumns(stage);
      std::vector<double> row(static_cast<size_t>(columns));
      for (int a = 0; a < f.starters; ++a) {
        for (int b = 0; b < f.starters; ++b) {
          if (b == a && stage == 2) continue;
          const int placed[2] = {a, b};
          const std::span<const int> before(placed, static_cast<size_t>(stage));
          for (int r = 0; r < f.starters; ++r) {
            if (r == a || (stage == 2 && r == b)) continue;
            basYosoLearn::PutPlacedColumns(f, before, r, columns, tenji, row.data());
            out.insert(out.end(), row.begin(), row.end());
          }
          // The trees' rows of the boats left: their columns, the placed
          // boats' courses and every relation (an unknown value as -999).
          std::vector<float> trees;
          learntrees::AppendStageRows(f, std::vector<int>(before.begin(), before.end()), TreeLayout(f),
                                      trees);
          for (const float v : trees) out.push_back(std::isnan(v) ? -999.0 : v);
        }
      }
    }
    return out;
  };
  // The wins from outside of the days before were won by まくり.
  basData::RaceDatabase.Execute(
      u"UPDATE Ｔ出走選手 SET 決まり手コード = 2 WHERE 着順 = 1 And 進入コース >= 2 And レースＩＤ < %1"_s
          .arg(meetingtest::MarchRace(2, 0, 0)));
  const std::map<qint32, FitRace> before = Read();
  basData::RaceDatabase.Execute(
      u"UPDATE Ｔ出走選手 SET 着順 = 7 - 艇番, 着順詳細 = 7 - 艇番, 選手着順点 = 艇番, "
      u"Ｓタイミング = 40 + 艇番, Ｓ順位 = 7 - 艇番, 展示タイム順位 = 艇番, 進入コース = 7 - 艇番, "
      u"レースタイム = 1100 + 艇番, 決まり手コード = 2, 的中舟券数 = 1, 的中払戻金 = 9990 "
      u"WHERE レースＩＤ = %1"_s.arg(changed));
  basData::RaceDatabase.Execute(
      u"UPDATE Ｔ払戻金 SET 的中舟券 = 654, 払戻金 = 99990, 人気 = 120 WHERE レースＩＤ = %1"_s.arg(changed));
  const std::map<qint32, FitRace> after = Read();
  const basYosoLearn::RaceFeatures& f = after.at(changed).features;
  ASSERT_EQ(f.starters, 6);
  EXPECT_NE(after.at(changed).place, before.at(changed).place);
  const std::vector<double> read = later(f);
  EXPECT_EQ(read, later(before.at(changed).features));
  // They read something of it: the courses and the relations both.
  const int courses = basYosoLearn::PlacedCourseColumns(1);
  std::vector<double> row(static_cast<size_t>(basYosoLearn::PlacedColumns(1)));
  const int winner[1] = {0};
  double course = 0, relation = 0;
  for (int r = 1; r < 6; ++r) {
    basYosoLearn::PutPlacedColumns(f, winner, r, basYosoLearn::PlacedColumns(1), f.tenji, row.data());
    for (size_t k = 0; k < row.size(); ++k)
      (static_cast<int>(k) < courses ? course : relation) += std::abs(row[k]);
  }
  EXPECT_GT(course, 0);
  EXPECT_GT(relation, 0);
  // The まくり shares the relations read are known for some of its racers.
  EXPECT_TRUE(std::any_of(f.makuri.begin(), f.makuri.end(), [](float v) { return v != 0; }));
  // The trees' relations read it too: some known and not all zero, at
  // second place and at third.
  for (const std::vector<int>& placed : {std::vector<int>{0}, std::vector<int>{0, 1}}) {
    const learntrees::Layout layout = TreeLayout(f);
    const int stage = static_cast<int>(placed.size());
    const int width = learntrees::Columns(layout.features, stage, layout.relations);
    std::vector<float> rows;
    learntrees::AppendStageRows(f, placed, layout, rows);
    double sum = 0;
    int known = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
      if (static_cast<int>(k % static_cast<size_t>(width)) < layout.features + stage || std::isnan(rows[k]))
        continue;
      sum += std::abs(rows[k]);
      ++known;
    }
    EXPECT_GT(known, 0) << stage;
    EXPECT_GT(sum, 0) << stage;
  }
}

// The races are read from the database on the calling thread and their
// features made on another, a batch of races at a time; on a database
// opened shared (as the back-test opens it) their meeting and course
// figures are read on a second handle of the file on a third thread. On
// one thread, two or eight, held alone or shared, a fit reads the same
// races in the same order, with the same features and places and the same
// soft prediction's figures of the month kept out (five generated days,
// some batches of races).
TEST(LearnFitReadingTest, IsTheSameOnAnyNumberOfThreads) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"DezaZavo.mdb"_s);
  const double from = vt::ToSerial(2024, 1, 1), to = vt::ToSerial(2024, 1, 5);
  vtgen::ImportDataSet(path, 38, from, to);
  yosotest::UseRaceDatabase(path);
  const auto close = qScopeGuard([] { yosotest::CloseRaceDatabase(); });
  const auto read = [&](int threads) {
    Quiet progress;
    return basYosoLearn::ReadFitData({from, to, basYosoLearn::Engine::Linear, threads}, progress);
  };
  const std::shared_ptr<const basYosoLearn::FitData> one = read(1);
  const std::vector<FitRace>& races = one->loaded.races;
  ASSERT_GT(races.size(), 600u);
  ASSERT_EQ(one->loaded.soft.size(), races.size());
  const auto scored =
      std::count_if(one->loaded.soft.begin(), one->loaded.soft.end(), [](const auto& s) { return s.scored; });
  EXPECT_GT(scored, 600);
  const struct {
    bool shared;
    int threads;
  } kCases[] = {{false, 2}, {false, 8}, {true, 1}, {true, 2}, {true, 8}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << (c.shared ? "shared, " : "held alone, ") << c.threads);
    if (c.shared && basData::RaceDatabase.OpenReader().IsNothing()) {
      // Shared, read only: the reading's second handle opens beside it.
      basData::RaceDatabase.Close();
      basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(path, false, true);
      ASSERT_FALSE(basData::RaceDatabase.OpenReader().IsNothing());
    }
    const std::shared_ptr<const basYosoLearn::FitData> other = read(c.threads);
    ASSERT_EQ(other->loaded.races.size(), races.size());
    ASSERT_EQ(other->loaded.soft.size(), races.size());
    for (size_t k = 0; k < races.size(); ++k) {
      const FitRace& a = races[k];
      const FitRace& b = other->loaded.races[k];
      ASSERT_EQ(b.lngRaceID, a.lngRaceID) << k;
      EXPECT_EQ(b.date, a.date) << a.lngRaceID;
      EXPECT_EQ(b.place, a.place) << a.lngRaceID;
      EXPECT_EQ(b.features.tenji, a.features.tenji) << a.lngRaceID;
      EXPECT_EQ(b.features.starters, a.features.starters) << a.lngRaceID;
      EXPECT_EQ(b.features.boat, a.features.boat) << a.lngRaceID;
      EXPECT_EQ(b.features.x, a.features.x) << a.lngRaceID;
      const basYosoLearn::fitting::SoftResult &sa = one->loaded.soft[k], &sb = other->loaded.soft[k];
      EXPECT_EQ(sb.scored, sa.scored) << a.lngRaceID;
      EXPECT_EQ(sb.winHit, sa.winHit) << a.lngRaceID;
      EXPECT_EQ(sb.trifectaHit, sa.trifectaHit) << a.lngRaceID;
      EXPECT_EQ(sb.winnerProbability, sa.winnerProbability) << a.lngRaceID;
    }
  }
}

// The meeting scan reads the rows the course scan reads rather than the
// entrant table once more: asked for the same races, it adds up the same
// earlier races of each meeting as with a query of its own (five generated
// days, the races of the last three asked for, their meetings begun before).
TEST(LearnFitReadingTest, TheMeetingScanReadsAlikeFromTheCourseScansRows) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"DezaZavo.mdb"_s);
  vtgen::ImportDataSet(path, 38, vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 1, 5));
  yosotest::UseRaceDatabase(path);
  const auto close = qScopeGuard([] { yosotest::CloseRaceDatabase(); });
  vt::Database& db = basData::RaceDatabase;
  const QString list = u"SELECT レースＩＤ FROM Ｔレース WHERE "_s +
                       basFunction::MakeRaceIDWhere(vt::ToSerial(2024, 1, 3), vt::ToSerial(2024, 1, 5));
  std::vector<std::pair<qint32, double>> races;  // a race and its meeting's first day
  {
    vt::Recordset rs = db.OpenRecordset(
        u"SELECT Ｔレース.レースＩＤ, 初日 FROM (Ｔレース INNER JOIN Ｔ開催日 ON (Ｔレース.日付 = Ｔ開催日.日付)"
        u" And (Ｔレース.場コード = Ｔ開催日.場コード)) INNER JOIN Ｔ開催情報 ON Ｔ開催日.開催ＩＤ = Ｔ開催情報.開催ＩＤ"
        u" WHERE Ｔレース.レースＩＤ In ("_s + list + u") ORDER BY Ｔレース.レースＩＤ"_s,
        vt::RecordsetType::ForwardOnly);
    for (; !rs.Eof(); rs.MoveNext())
      races.emplace_back(rs.Fields(0).Value().toInt(), vt::CDate(rs.Fields(1).Value()));
  }
  ASSERT_GT(races.size(), 300u);
  basYosoLearn::MeetingScan own(db, list);
  basYosoLearn::CourseScan courses(db, list);
  basYosoLearn::MeetingScan shared(db, list, &courses);
  int earlier = 0;
  for (const auto& [id, shonichi] : races) {
    basYosoLearn::RaceCourse course;
    courses.Read(id, course);
    basYosoLearn::RaceKonsetu a, b;
    own.Read(id, shonichi, a);
    shared.Read(id, shonichi, b);
    ASSERT_EQ(b.earlier, a.earlier) << id;
    for (size_t k = 0; k < 6; ++k) {
      const konsetu::KonsetuRow &x = a.row[k], &y = b.row[k];
      EXPECT_EQ(y.Niren, x.Niren) << id;
      EXPECT_EQ(y.Shusso, x.Shusso) << id;
      EXPECT_EQ(y.SKaisu, x.SKaisu) << id;
      EXPECT_EQ(y.TenjiKaisu, x.TenjiKaisu) << id;
      for (const auto field : {&konsetu::KonsetuRow::Shoritsu, &konsetu::KonsetuRow::ST,
                               &konsetu::KonsetuRow::SJuni, &konsetu::KonsetuRow::TenjiSum}) {
        EXPECT_EQ((y.*field).hasValue(), (x.*field).hasValue()) << id;
        EXPECT_EQ((y.*field).value(), (x.*field).value()) << id;
      }
      earlier += a.earlier[k] ? 1 : 0;
    }
  }
  // The meetings begun before the days asked for count their earlier days.
  EXPECT_GT(earlier, 600);
}

}  // namespace

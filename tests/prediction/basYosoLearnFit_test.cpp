// The learned prediction's fit: what it reads of a race (never its result
// but the places it is fitted to), its penalty, and the minimum of races of
// the with-exhibition model.
#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QTemporaryDir>
#include <cmath>
#include <random>

#include "common/globals.h"
#include "common/globals_db.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "prediction/basYosoCommon.h"
#include "prediction/basYosoLearn.h"
#include "support/racefixture.h"
#include "support/yoso_race.h"

using namespace Qt::StringLiterals;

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
      r.features.x[static_cast<size_t>(k) * p + Column(u"勝率"_s, r.features.tenji)] = k == order[0] ? 1.0f : 0.0f;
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
  const double rate = m.pre[0].coef[Column(u"勝率"_s, false)];
  for (const auto& st : m.pre) {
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
    EXPECT_GT(m.pre[0].coef[Column(u"勝率"_s, false)], 4.0);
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
    for (int k = 0; k < 2; ++k) {
      rows.Meeting(1 + k, 4 + k, day + k, 1, {{u"グレードコード"_s, 5}});
      const qint32 id = rows.Race(day + k, 4 + k, 1, {{u"競走成績"_s, true}, {u"Ｒグレードコード"_s, 5}});
      for (int b = 1; b <= 6; ++b) {
        basYosoCommon::YosoSenshu s = g.senshu[static_cast<size_t>(b - 1)];
        s.Ketsujo = false;
        s.Chakujun = k == 0 ? b : 7 - b;
        testing_race::Fields f = yosotest::EntrantFields(s);
        const int place = k == 0 ? b : 7 - b;
        f.push_back({u"着順詳細"_s, place});
        f.push_back({u"進入コース"_s, k == 0 ? b : 7 - b});
        f.push_back({u"Ｓタイミング"_s, k == 0 ? 10 + b : 30 - b});
        f.push_back({u"レースタイム"_s, 1100 + 10 * place});
        f.push_back({u"選手着順点"_s, 10 - place});
        f.push_back({u"的中舟券数"_s, k == 0 ? 1 : 0});
        f.push_back({u"的中払戻金"_s, k == 0 ? 350 * b : 0});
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
}

}  // namespace

// An engine added to the learned prediction's engines' table as a new engine
// is added: a file of its own implementing LearnEngine (here, the engine
// below) and its row. It is fitted, written, read and predicts through the
// paths the built-in engines take: FitModel, FitEngines (what the learning
// dialog fits), FitWalkForward, the model file, the name of --engine, and
// CalcYosoLearn.
#include <gtest/gtest.h>

#include <QStringList>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "prediction/YosoSettings.h"
#include "prediction/learn/engine.h"
#include "prediction/learn/engines.h"
#include "prediction/learn/explain.h"
#include "prediction/learn/features.h"
#include "prediction/learn/fit.h"
#include "prediction/learn/fitting.h"
#include "prediction/learn/model.h"
#include "prediction/learn/modelfile.h"
#include "prediction/learn/predict.h"
#include "prediction/learn/walkforward.h"
#include "support/raised.h"
#include "support/yoso_race.h"

using namespace Qt::StringLiterals;

namespace {

using basYosoLearn::FitRace;
using basYosoLearn::LearnModel;
using basYosoLearn::RaceFeatures;
using basYosoLearn::RaceProbabilities;

// ---- The engine's file ----

// The stages of an engine that knows nothing but the boats' numbers: each
// starter's weight is the share of races the boat of its number won (one
// race of each added, so that none is 0), and every place is a softmax of
// the log-weights over the boats left.
struct ShareStages {
  std::array<double, 6> share{1, 1, 1, 1, 1, 1};
};

const ShareStages& Shares(const LearnModel& m) { return m.stages.get<ShareStages>(); }

ShareStages FitShares(const std::vector<const FitRace*>& races) {
  std::array<double, 6> won{1, 1, 1, 1, 1, 1};
  double all = 6;
  for (const FitRace* r : races) {
    if (r->place[0] < 0) continue;
    won[static_cast<size_t>(r->features.boat[static_cast<size_t>(r->place[0])])] += 1;
    all += 1;
  }
  ShareStages s;
  for (size_t b = 0; b < 6; ++b) s.share[b] = won[b] / all;
  return s;
}

// Its part of the model file: "share" and the six shares.
class ShareReader final : public basYosoLearn::StagesReader {
 public:
  bool Read(const QStringList& f, const basYosoLearn::ModelLines& file) override {
    if (f[0] != u"share"_s) return false;
    file.Need(f, 7);
    for (size_t b = 0; b < 6; ++b) read_.share[b] = file.Num(f[static_cast<qsizetype>(b) + 1], 0, 1);
    seen_ = true;
    return true;
  }
  void Finish(const basYosoLearn::ModelLines&, LearnModel& m) override {
    if (!seen_) basYosoLearn::ModelLines::Refuse(u"勝率がありません"_s);
    m.stages = read_;
  }

 private:
  ShareStages read_;
  bool seen_ = false;
};

class ShareEngine final : public basYosoLearn::LearnEngine {
 public:
  const void* StagesTag() const override { return basYosoLearn::StagesTag<ShareStages>(); }

  bool TenjiFitted(const LearnModel&) const override { return false; }
  void Probabilities(const LearnModel& model, const RaceFeatures& race, bool,
                     RaceProbabilities& p) const override {
    p = RaceProbabilities{};
    p.starters = race.starters;
    const auto weight = [&](int r) {
      return Shares(model).share[static_cast<size_t>(race.boat[static_cast<size_t>(r)])];
    };
    const auto left = [&](unsigned taken) {
      double sum = 0;
      for (int r = 0; r < race.starters; ++r) sum += (taken & (1u << r)) ? 0 : weight(r);
      return sum;
    };
    for (int i = 0; i < race.starters; ++i) {
      const auto a = static_cast<size_t>(i);
      p.first[a] = weight(i) / left(0);
      for (int j = 0; j < race.starters; ++j) {
        if (j == i) continue;
        const auto b = static_cast<size_t>(j);
        p.second[a][b] = p.first[a] * weight(j) / left(1u << i);
        for (int k = 0; k < race.starters; ++k) {
          if (k != i && k != j)
            p.third[a][b][static_cast<size_t>(k)] = p.second[a][b] * weight(k) / left((1u << i) | (1u << j));
        }
      }
    }
  }

  // No feature: a starter's whole score is its bias.
  basYosoLearn::WinTerms WinContributions(const LearnModel& model, const RaceFeatures& race) const override {
    basYosoLearn::WinTerms out;
    for (int r = 0; r < race.starters; ++r)
      out.terms.push_back(
          std::log(Shares(model).share[static_cast<size_t>(race.boat[static_cast<size_t>(r)])]));
    return out;
  }
  learnexplain::Explanation Explain(const LearnModel&, const RaceFeatures&, bool) const override {
    return {};
  }
  bool WeighsCourseFigures(const LearnModel&) const override { return false; }

  // As the built-in engines: measured on the month kept out, then fitted
  // on every race.
  LearnModel Fit(const basYosoLearn::FitData& data, basYosoLearn::FitProgress& progress,
                 basYosoLearn::FitReport& report, basYosoLearn::SharedFits&) const override {
    namespace fitting = basYosoLearn::fitting;
    report = basYosoLearn::FitReport{};
    std::vector<const FitRace*> fit;
    std::vector<size_t> holdout;
    fitting::SplitHoldout(data, fit, holdout);
    fitting::NeedFitRaces(data, fit.size());
    LearnModel m = fitting::PeriodModel(data);
    m.stages = FitShares(fit);
    fitting::MeasureHoldout(
        data, holdout, [&](size_t) -> const LearnModel& { return m; }, report);
    std::vector<const FitRace*> all;
    for (const FitRace& r : data.loaded.races) all.push_back(&r);
    m.stages = FitShares(all);
    fitting::FinishFit(data, report, progress, m);
    return m;
  }
  int FitCost() const override { return 1; }
  bool FitMonth(const std::vector<const FitRace*>& races, int, const basYosoLearn::fitting::MonthControl&,
                LearnModel& m) const override {
    m.stages = FitShares(races);
    return true;
  }
  int MonthSteps() const override { return 1; }

  int FileVersion(const LearnModel&) const override { return basYosoLearn::kModelVersion; }
  bool NamedInFile(const LearnModel&) const override { return true; }
  bool InVersion(int version) const override { return version == basYosoLearn::kModelVersion; }
  QByteArray StageLines(const LearnModel& model) const override {
    QString t = u"share"_s;
    for (const double v : Shares(model).share) t += u'\t' + basYosoLearn::ModelNumber(v);
    return (t + u'\n').toUtf8();
  }
  std::unique_ptr<basYosoLearn::StagesReader> Reader(int) const override {
    return std::make_unique<ShareReader>();
  }
};

const basYosoLearn::LearnEngine& ShareLearnEngine() {
  static const ShareEngine engine;
  return engine;
}

// ---- The test ----

// Races of January to May 2024, 800 a month (as many as a fit takes), of
// six starters whose winner
// is drawn by the boats' numbers alone (boat 1 most often), the later
// places among the boats left likewise.
std::vector<FitRace> NumberRaces() {
  constexpr std::array<double, 6> kWeights{0.45, 0.18, 0.13, 0.1, 0.08, 0.06};
  std::mt19937 rng(5);
  std::vector<FitRace> races;
  const size_t features = basYosoLearn::FeatureNames(false).size();
  for (int month = 1; month <= 5; ++month) {
    for (int k = 0; k < 800; ++k) {
      FitRace r;
      r.date = vt::ToSerial(2024, month, 1 + k % 28);
      r.lngRaceID = static_cast<qint32>(r.date) * 100 + k % 100;
      r.features.starters = 6;
      for (int b = 0; b < 6; ++b) r.features.boat[static_cast<size_t>(b)] = b;
      r.features.x.assign(6 * features, 0.0F);
      std::vector<int> left{0, 1, 2, 3, 4, 5};
      for (size_t st = 0; st < 3; ++st) {
        std::vector<double> w;
        for (const int b : left) w.push_back(kWeights[static_cast<size_t>(b)]);
        const auto at = static_cast<size_t>(std::discrete_distribution<int>(w.begin(), w.end())(rng));
        r.place[st] = left[at];
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(at));
      }
      races.push_back(std::move(r));
    }
  }
  return races;
}

struct Quiet final : basYosoLearn::FitProgress {
  void Step(int, int) override {}
  bool Cancelled() override { return false; }
};

class AddedEngineTest : public testing::Test {
 protected:
  // The engine's row, taken back out of the table once the test is done;
  // ◎ by the chance to win.
  void SetUp() override {
    engine_ = basYosoLearn::AddEngine({u"share"_s, u"枠の勝率"_s, true, &ShareLearnEngine});
    basData::intYosoIndicator = 1;
  }
  void TearDown() override {
    basYosoLearn::RemoveLastEngine();
    basData::intYosoIndicator = indicator_;
  }

  basYosoLearn::Engine engine_{};
  const qint16 indicator_ = basData::intYosoIndicator;
};

// The engine's fit, as FitModel fits any engine, keeps the shares of the
// races fitted and the figures of the month kept out; its model predicts a
// race's records by CalcYosoLearn as the shares say.
TEST_F(AddedEngineTest, IsFittedAndPredictsAsTheBuiltInEngines) {
  basYosoLearn::Engine byName{};
  ASSERT_TRUE(basYosoLearn::EngineFromName(u"share"_s, byName));  // as --engine names it
  EXPECT_EQ(byName, engine_);
  EXPECT_EQ(basYosoLearn::EngineCaption(engine_), u"枠の勝率"_s);

  const std::vector<FitRace> races = NumberRaces();
  const auto data =
      basYosoLearn::MakeFitData({vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 5, 31), engine_}, races);
  Quiet quiet;
  basYosoLearn::FitReport report;
  const LearnModel m = basYosoLearn::FitModel(*data, quiet, report);
  ASSERT_EQ(m.EngineKind(), engine_);
  EXPECT_EQ(m.races, 4000);
  EXPECT_EQ(report.learned.races, 800);  // May, kept out
  // Boat 1 wins some 45% of the races: its ◎ about as often.
  EXPECT_NEAR(report.learned.winHit, 0.45, 0.06);
  EXPECT_NEAR(Shares(m).share[0], 0.45, 0.03);

  // The records of a race of six by the model, its calibration set aside:
  // boat 1's chance to win is its share over the six shares.
  std::mt19937 rng(3);
  basYosoCommon::YosoSenshuArray senshu = yosotest::GenerateRace(rng).senshu;
  for (auto& s : senshu) s.Ketsujo = false;
  LearnModel plain = m;
  plain.calibration = {};
  basYosoLearn::CalcYosoLearn(plain, senshu, false, 0, 1);
  double sum = 0;
  for (const double v : Shares(m).share) sum += v;
  for (size_t b = 0; b < 6; ++b)
    EXPECT_DOUBLE_EQ(senshu[b].Kakuritsu1.value(), Shares(m).share[b] / sum) << b;
  EXPECT_EQ(senshu[0].YosoJuni, 1);
  // Calibrated on May as predicted by the model of January to April, its
  // chances still sum to 1 and keep the shares' order.
  ASSERT_TRUE(m.calibration.Fitted());
  basYosoCommon::YosoSenshuArray calibrated = senshu;
  basYosoLearn::CalcYosoLearn(m, calibrated, false, 0, 1);
  double total = 0;
  for (size_t b = 0; b < 6; ++b) {
    total += calibrated[b].Kakuritsu1.value();
    for (size_t c = 0; c < 6; ++c) {
      if (Shares(m).share[b] > Shares(m).share[c]) {
        EXPECT_GT(calibrated[b].Kakuritsu1.value(), calibrated[c].Kakuritsu1.value()) << b << " " << c;
      }
    }
  }
  EXPECT_NEAR(total, 1.0, 1e-12);
}

// Its model file names it and reads back as the same model, which the file
// of another engine's version refuses.
TEST_F(AddedEngineTest, ItsModelFileReadsBack) {
  LearnModel m;
  m.datFrom = vt::ToSerial(2024, 1, 1);
  m.datTo = vt::ToSerial(2024, 5, 31);
  m.races = 2000;
  m.stages = ShareStages{{0.4, 0.2, 0.15, 0.1, 0.1, 0.05}};
  const QByteArray file = basYosoLearn::FormatModel(m);
  EXPECT_TRUE(file.contains("engine\tshare\n")) << file.toStdString();
  const LearnModel back = basYosoLearn::ParseModel(file);
  EXPECT_EQ(back.EngineKind(), engine_);
  EXPECT_EQ(Shares(back).share, Shares(m).share);
  EXPECT_EQ(basYosoLearn::FormatModel(back), file);

  QByteArray older = file;
  const QByteArray newest = QByteArray("YosoLearn\t").append(QByteArray::number(basYosoLearn::kModelVersion));
  older.replace(newest, QByteArray("YosoLearn\t6"));
  const auto [number, text] = testsupport::Raised([&] { basYosoLearn::ParseModel(older); });
  EXPECT_EQ(number, vt::ErrFailure);
  EXPECT_TRUE(text.contains(u"枠の勝率"_s)) << text.toStdString();
}

// The learning dialog's fit of every engine offered fits it after the
// built-in ones, its model the same as its fit alone; a walk forward by it
// gives each month a model of its own of it.
TEST_F(AddedEngineTest, IsFittedWithTheOthersAndWalkedForward) {
  const std::vector<FitRace> races = NumberRaces();
  const auto data = basYosoLearn::MakeFitData({vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 5, 31)}, races);
  Quiet quiet;
  basYosoLearn::EngineFits fits;
  basYosoLearn::FitEngines(*data, quiet, fits);
  ASSERT_EQ(fits.engines, basYosoLearn::OfferedEngines());
  ASSERT_EQ(fits.engines.back(), engine_);
  basYosoLearn::FitReport alone;
  const LearnModel m = basYosoLearn::FitModel(*data, engine_, quiet, alone);
  EXPECT_EQ(basYosoLearn::FormatModel(fits.models.back()), basYosoLearn::FormatModel(m));
  EXPECT_EQ(fits.reports.back().learned.logLikelihood, alone.learned.logLikelihood);

  std::vector<basYosoLearn::WalkMonth> months =
      basYosoLearn::WalkForwardMonths(vt::ToSerial(2024, 4, 1), vt::ToSerial(2024, 5, 31), 2);
  basYosoLearn::FitWalkForward(months, races, quiet, 100, engine_);
  ASSERT_EQ(months.size(), 2U);
  for (const basYosoLearn::WalkMonth& month : months) {
    ASSERT_NE(month.model, nullptr);
    EXPECT_EQ(month.model->EngineKind(), engine_);
    EXPECT_EQ(month.model->races, 1600);
  }
  EXPECT_NE(Shares(*months[0].model).share, Shares(*months[1].model).share);
}

}  // namespace

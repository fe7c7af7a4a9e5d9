// The learned prediction: the fit of its six stages over half a year of
// generated races (about 27,000) on two threads, as FitModel fits them (the
// reading of the races from the database is not in it), the whole fit of a
// generated year as the learning window's 学習 runs it (the races read from
// the database, both models fitted without the last month and again with
// it) on two processors, what it adds to the prediction of one race
// (features, the chain of probabilities, the records and tables), and the
// memory of a whole fit of a generated year and of five. The same for the
// tree engine: the fit of a generated year on two processors (to take under
// 30 s), the prediction of a race by trees (under 1 ms) and the memory of a
// year's fit (under 500 MB); and for the blend of the two engines, which
// fits both (the linear one twice, without the last month and with it).
// The learning dialog's fit of every engine it offers on one reading of a
// generated year, on two processors: under 60 s of processor time, the
// reading included.
//
//   build/bench/bench_prediction --benchmark_filter='LearnFit(Year|PeakMemory)'
//   build/bench/bench_prediction --benchmark_filter=Trees
//   build/bench/bench_prediction --benchmark_filter=EveryEngine
//
// The year and the five take the shared five-year database (made in about a
// minute, support/benchdatabase.h).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>

#include <QElapsedTimer>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/basFunction.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "prediction/YosoSettings.h"
#include "prediction/learn/blend.h"
#include "prediction/learn/course.h"
#include "prediction/learn/engines.h"
#include "prediction/learn/features.h"
#include "prediction/learn/fit.h"
#include "prediction/learn/linear.h"
#include "prediction/learn/model.h"
#include "prediction/learn/predict.h"
#include "prediction/learn/stages.h"
#include "prediction/learn/trees.h"
#include "prediction/learn/treestages.h"
#include "prediction/scoringsettings.h"
#include "support/benchdatabase.h"
#include "support/learnmodels.h"
#include "support/memorywatch.h"
#include "support/yoso_race.h"

using namespace Qt::StringLiterals;

namespace {

using basYosoLearn::FitRace;

// Generated races with a finish drawn from a model of the same shape.
std::vector<FitRace> MakeRaces(int count, bool tenji) {
  std::mt19937 rng(66);
  const size_t p = basYosoLearn::FeatureNames(tenji).size();
  std::normal_distribution<double> normal(0.0, 0.2);
  std::vector<double> beta(p);
  for (double& b : beta) b = normal(rng);
  std::vector<FitRace> races;
  races.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    yosotest::GeneratedRace g = yosotest::GenerateRace(rng);
    for (size_t b = 0; b < 6; ++b) {
      g.senshu[b].Teiban = static_cast<quint8>(b + 1);
      if (tenji) g.senshu[b].TenjiTime = 660 + static_cast<int>(rng() % 20);
    }
    FitRace r;
    basYosoLearn::MakeFeatures(g.senshu, i % 7 == 0, tenji && basYosoLearn::TenjiKnown(g.senshu), r.features,
                               0);
    if (r.features.starters < 3 || r.features.tenji != tenji) continue;
    unsigned taken = 0;
    for (int st = 0; st < 3; ++st) {
      std::vector<double> w(static_cast<size_t>(r.features.starters));
      for (int k = 0; k < r.features.starters; ++k) {
        double u = 0;
        for (size_t j = 0; j < p; ++j) u += r.features.x[static_cast<size_t>(k) * p + j] * beta[j];
        w[static_cast<size_t>(k)] = (taken & (1u << k)) ? 0 : std::exp(u);
      }
      const int k = std::discrete_distribution<int>(w.begin(), w.end())(rng);
      r.place[static_cast<size_t>(st)] = k;
      taken |= 1u << k;
    }
    races.push_back(std::move(r));
  }
  return races;
}

void BM_LearnFitHalfAYear(benchmark::State& state) {
  const std::vector<FitRace> pre = MakeRaces(27000, false);
  const std::vector<FitRace> tenji = MakeRaces(27000, true);
  std::vector<const FitRace*> prePtr, tenjiPtr;
  for (const FitRace& r : pre) prePtr.push_back(&r);
  for (const FitRace& r : tenji) tenjiPtr.push_back(&r);
  // As FitModel: without the last month (a sixth of the races), then again
  // on all of them from where that fit ended.
  const auto head = [](const std::vector<const FitRace*>& v) {
    return std::vector<const FitRace*>(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() * 5 / 6));
  };
  const std::vector<const FitRace*> preHead = head(prePtr), tenjiHead = head(tenjiPtr);
  for (auto _ : state) {
    for (int model = 0; model < 2; ++model) {
      for (int st = 0; st < 3; ++st) {
        const int p = static_cast<int>(basYosoLearn::FeatureNames(model == 1).size());
        basYosoLearn::LearnStage out;
        basYosoLearn::FitStage(
            model == 0 ? preHead : tenjiHead, st, p, 1.0, 2, [](int) { return true; }, out);
        basYosoLearn::FitStage(
            model == 0 ? prePtr : tenjiPtr, st, p, 1.0, 2, [](int) { return true; }, out);
        benchmark::DoNotOptimize(out.coef.data());
      }
    }
  }
  state.counters["races"] = static_cast<double>(pre.size());
}
BENCHMARK(BM_LearnFitHalfAYear)->Unit(benchmark::kMillisecond)->Iterations(1);

struct Quiet : basYosoLearn::FitProgress {
  void Step(int, int) override {}
  bool Cancelled() override { return false; }
};

// Keeps the process to two of its processors while it lives.
class TwoProcessors {
 public:
  TwoProcessors() {
    sched_getaffinity(0, sizeof before_, &before_);
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int c = 0, kept = 0; c < CPU_SETSIZE && kept < 2; ++c) {
      if (CPU_ISSET(c, &before_)) {
        CPU_SET(c, &two);
        ++kept;
      }
    }
    sched_setaffinity(0, sizeof two, &two);
  }
  ~TwoProcessors() { sched_setaffinity(0, sizeof before_, &before_); }
  TwoProcessors(const TwoProcessors&) = delete;
  TwoProcessors& operator=(const TwoProcessors&) = delete;

 private:
  cpu_set_t before_;
};

// The processor time of the process so far, every thread's.
double ProcessSeconds() {
  rusage used{};
  getrusage(RUSAGE_SELF, &used);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(used.ru_utime) + seconds(used.ru_stime);
}

// The fit of the last 12 months of the generated five years as 学習 runs it,
// the process kept to two of its processors (the fit then takes two
// threads): the reading of the races (their features and the meeting
// figures, and the soft prediction of the month kept out) and the fit of
// both models, twice, timed apart (read_s, fit_s), and the processor time
// of both (cpu_s). The fit by `engine`, or with none every engine the
// learning dialog offers, as it fits them (FitEngines). A fit over
// `limitSeconds` (its wall time, the reading not counted) or over
// `cpuLimitSeconds` (the processor time, the reading counted) is reported
// as an error.
void BM_LearnFitYearOnTwoProcessors(benchmark::State& state, std::optional<basYosoLearn::Engine> engine,
                                    double limitSeconds, double cpuLimitSeconds = 0) {
  const vtgen::BenchDatabase& five = vtgen::FiveYearDatabase();
  basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(five.path, true);
  yosotest::UseDefaultSoftSettings();
  basData::lngUseDatabase = 1;
  std::optional<TwoProcessors> two(std::in_place);
  Quiet progress;
  const basYosoLearn::FitSpec spec{vt::AddMonths(five.lastDay, -12) + 1, five.lastDay};
  double readSeconds = 0, fitSeconds = 0, cpuSeconds = 0;
  int races = 0;
  for (auto _ : state) {
    const double cpuBefore = ProcessSeconds();
    QElapsedTimer clock;
    clock.start();
    const std::shared_ptr<const basYosoLearn::FitData> data = basYosoLearn::ReadFitData(spec, progress);
    readSeconds += static_cast<double>(clock.nsecsElapsed()) / 1e9;
    clock.restart();
    if (engine) {
      basYosoLearn::FitReport report;
      const basYosoLearn::LearnModel m = basYosoLearn::FitModel(*data, *engine, progress, report);
      races = report.races;
      benchmark::DoNotOptimize(&m.stages);
    } else {
      basYosoLearn::EngineFits fits;
      basYosoLearn::FitEngines(*data, progress, fits);
      races = fits.reports.empty() ? 0 : fits.reports.front().races;
      benchmark::DoNotOptimize(fits.models.data());
    }
    fitSeconds += static_cast<double>(clock.nsecsElapsed()) / 1e9;
    cpuSeconds += ProcessSeconds() - cpuBefore;
  }
  two.reset();
  const double n = static_cast<double>(state.iterations());
  std::string why;
  if (limitSeconds > 0 && fitSeconds / n > limitSeconds)
    why = "the fit took " + std::to_string(fitSeconds / n) + " s, over its limit";
  if (cpuLimitSeconds > 0 && cpuSeconds / n > cpuLimitSeconds)
    why += (why.empty() ? "" : ", ") + std::string("the reading and the fit took ") +
           std::to_string(cpuSeconds / n) + " s of processor time, over its limit";
  if (!why.empty()) {
    // Kept to the end of the run, which reads it after this returns.
    static std::map<int, std::string> messages;
    std::string& message = messages[engine ? static_cast<int>(*engine) : -1];
    message = why;
    state.SkipWithError(message.c_str());
  }
  state.counters["races"] = races;
  state.counters["read_s"] = benchmark::Counter(readSeconds, benchmark::Counter::kAvgIterations);
  state.counters["fit_s"] = benchmark::Counter(fitSeconds, benchmark::Counter::kAvgIterations);
  state.counters["cpu_s"] = benchmark::Counter(cpuSeconds, benchmark::Counter::kAvgIterations);
  basData::RaceDatabase.Close();
  basData::RaceDatabase = vt::Database();
}
BENCHMARK_CAPTURE(BM_LearnFitYearOnTwoProcessors, linear, basYosoLearn::Engine::Linear, 0.0)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);
// The trees' fit of a year: under 30 s, else reported as an error.
BENCHMARK_CAPTURE(BM_LearnFitYearOnTwoProcessors, Trees, basYosoLearn::Engine::Trees, 30.0)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

// The blend's fit of a year (both engines and their powers): under 30 s.
BENCHMARK_CAPTURE(BM_LearnFitYearOnTwoProcessors, Blend, basYosoLearn::Engine::Blend, 30.0)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

// The learning dialog's fit of every engine on a year: under 60 s of
// processor time, the reading included.
BENCHMARK_CAPTURE(BM_LearnFitYearOnTwoProcessors, EveryEngine, std::nullopt, 0.0, 60.0)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

// What a race predicted alone (the race card, the results, a print) reads
// of the database before its prediction: its racers' course, form and motor
// figures, and every racer's starts of the days before for the ratings. A
// race of the last day of the generated five years, each iteration.
void BM_CourseFiguresOfARaceAlone(benchmark::State& state) {
  const vtgen::BenchDatabase& five = vtgen::FiveYearDatabase();
  basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(five.path, true);
  std::vector<qint32> races;
  {
    vt::Recordset rs = basData::RaceDatabase.OpenRecordset(
        u"SELECT レースＩＤ FROM Ｔレース WHERE レースＩＤ Between %1 And %2"_s
            .arg(basFunction::GetRaceIDFrom(five.lastDay))
            .arg(basFunction::GetRaceIDFrom(five.lastDay + 1) - 1),
        vt::RecordsetType::ForwardOnly);
    for (; !rs.Eof(); rs.MoveNext()) races.push_back(rs.Fields(0).Value().toInt());
    rs.Close();
  }
  size_t next = 0;
  for (auto _ : state) {
    basYosoLearn::RaceCourse c;
    basYosoLearn::ReadRaceCourse(basData::RaceDatabase, races[next], c);
    next = (next + 1) % races.size();
    benchmark::DoNotOptimize(c.rating[0].value);
  }
  state.counters["races_of_the_day"] = static_cast<double>(races.size());
  basData::RaceDatabase.Close();
  basData::RaceDatabase = vt::Database();
}
BENCHMARK(BM_CourseFiguresOfARaceAlone)->Unit(benchmark::kMillisecond);

// Predicts a generated race after another with `model`, one an iteration.
void PredictRaces(benchmark::State& state, const basYosoLearn::LearnModel& model) {
  std::mt19937 rng(20240601);
  std::vector<yosotest::GeneratedRace> races;
  for (int i = 0; i < 1000; ++i) races.push_back(yosotest::GenerateRace(rng));
  size_t next = 0;
  for (auto _ : state) {
    yosotest::GeneratedRace& race = races[next];
    next = (next + 1) % races.size();
    basYosoLearn::CalcYosoLearn(model, race.senshu, false, 0, prediction::IndicatorInForce());
    benchmark::DoNotOptimize(race.senshu[0].Kakuritsu1);
  }
}

void BM_LearnPredictionOfARace(benchmark::State& state) {
  yosotest::UseDefaultSoftSettings();
  // A linear model as a fit makes it: second and third place also read the
  // placed boats' courses.
  PredictRaces(state, yosotest::PlacedModel(20240601));
}
BENCHMARK(BM_LearnPredictionOfARace)->Unit(benchmark::kMicrosecond);

// A race predicted by trees of each place grown as a fit grows them (150
// rounds over their own columns) on 10,000 generated races: under 1 ms.
basYosoLearn::LearnModel GrownTrees() {
  const std::vector<FitRace> grown = MakeRaces(10000, false);
  std::vector<const FitRace*> grow;
  for (const FitRace& r : grown) grow.push_back(&r);
  basYosoLearn::LearnModel model;
  basYosoLearn::TreeStages& trees = model.stages.emplace<basYosoLearn::TreeStages>();
  learntrees::TreeSettings settings;
  settings.rounds = 150;
  settings.maxDepth = 3;
  settings.subsample = settings.colsample = 0.5;
  for (int st = 0; st < 3; ++st) {
    learntrees::FitStage(
        grow, st, learntrees::OwnLayout(false), settings, 1, [](int) { return true; }, trees.pre[st]);
  }
  return model;
}

void BM_TreesPredictionOfARace(benchmark::State& state) {
  yosotest::UseDefaultSoftSettings();
  PredictRaces(state, GrownTrees());
}
BENCHMARK(BM_TreesPredictionOfARace)->Unit(benchmark::kMicrosecond);

// A race predicted by the blend of a linear model and those trees read on
// its chances, as a blend is fitted: both chains and their blend, under 1
// ms.
void BM_BlendPredictionOfARace(benchmark::State& state) {
  yosotest::UseDefaultSoftSettings();
  const basYosoLearn::LearnModel trees = GrownTrees();
  basYosoLearn::LearnModel model = yosotest::PlacedModel(20240601);
  basYosoLearn::BlendStages blend{yosotest::LinearOf(model), yosotest::TreesOf(trees), {}, {}};
  blend.pre.linear = {0.75, 0.75, 0.75};
  blend.pre.trees = {0.25, 0.25, 0.25};
  blend.trees.base = std::make_shared<const basYosoLearn::LinearStages>(blend.linear);
  model.stages = std::move(blend);
  PredictRaces(state, model);
}
BENCHMARK(BM_BlendPredictionOfARace)->Unit(benchmark::kMicrosecond);

// The most memory a fit holds at once (reading the races from the database
// and the fit, hold-out and all), on the last `months` months of the
// generated five years: a year must stay under 300 MB, any period under
// 1.5 GB (the fit takes at most kMaxFitRaces races). What counts is the
// anonymous memory the process holds (anon_peak_MB), not the pages of the
// database file it reads through a map: those count in the resident peak
// (peak_MB) only when not yet touched by an earlier run, some 190 MB for a
// year of the generated database, and the kernel takes them back as it
// needs them. A fit over its limit is reported as an error.
void BM_LearnFitPeakMemory(benchmark::State& state, int months, double limitMB,
                           basYosoLearn::Engine engine = basYosoLearn::Engine::Linear) {
  const vtgen::BenchDatabase& five = vtgen::FiveYearDatabase();
  basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(five.path, true);
  yosotest::UseDefaultSoftSettings();
  basData::lngUseDatabase = 1;
  Quiet progress;
  const basYosoLearn::FitSpec spec{vt::AddMonths(five.lastDay, -months) + 1, five.lastDay, engine};
  for (auto _ : state) {
    malloc_trim(0);  // what earlier runs freed goes back, not counted as held before the fit
    const qint64 before = testsupport::ResidentMemory();
    const qint64 anonBefore = testsupport::AnonymousMemory();
    testsupport::ResetPeakMemory();
    basYosoLearn::FitReport report;
    double anonPeak = 0;
    {
      const testsupport::AnonymousPeakWatch watch;
      const basYosoLearn::LearnModel m = basYosoLearn::FitModel(spec, progress, report);
      benchmark::DoNotOptimize(&m.stages);
      anonPeak = static_cast<double>(watch.Peak() - anonBefore) / 1e6;
    }
    const double peak = static_cast<double>(testsupport::PeakMemory() - before) / 1e6;
    state.counters["races"] = report.races;
    state.counters["peak_MB"] = peak;
    state.counters["anon_peak_MB"] = anonPeak;
    state.counters["MB_per_10k_races"] = anonPeak / std::max(1, report.races) * 10000;
    if (testsupport::MemoryIsMeasurable() && anonPeak > limitMB) {
      const std::string why = "the fit held " + std::to_string(std::lround(anonPeak)) +
                              " MB, over its limit of " + std::to_string(std::lround(limitMB)) + " MB";
      state.SkipWithError(why.c_str());
    }
  }
  basData::RaceDatabase.Close();
  basData::RaceDatabase = vt::Database();
}
BENCHMARK_CAPTURE(BM_LearnFitPeakMemory, twelve_months, 12, 300.0)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LearnFitPeakMemory, five_years, 60, 1500.0)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LearnFitPeakMemory, Trees_twelve_months, 12, 500.0, basYosoLearn::Engine::Trees)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_LearnFitPeakMemory, Blend_twelve_months, 12, 500.0, basYosoLearn::Engine::Blend)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace

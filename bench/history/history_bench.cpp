// The views asked for the whole history of a database, on the five and the
// twenty generated years (support/benchdatabase.h, kept outside the
// repository and copied per process): the racer ranking (plain and under a
// race condition on the meeting or on the race), the motor ranking
// and one motor's statistics over every year, and the race-data analyses
// from the click on "集計実行" to the filled grid, over every year and over
// the last six months (the window's default length, which must not grow
// with the history). The whole history's analyses run twice: as the first
// run of the item, which reads every run of days and keeps its rows
// (kept:0), and as a later run (kept:1); so do two items under a race
// condition on the meeting or on the race.
//
// Wall time is what the user waits; the CPU time is the whole process's
// (every thread the scans run on). Run on two cores, median of three:
//   taskset -c 0,1 build/bench/bench_history --benchmark_repetitions=3
//     --benchmark_report_aggregates_only=true --benchmark_filter='years:20'
// The first run makes the kept databases (some minutes).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>

#include "analysis/analyzecatalog.h"
#include "analysis/analyzekeep.h"
#include "analysis/frmAnalyze.h"
#include "common/clsJoken.h"
#include "common/globals_db.h"
#include "data/basImport.h"
#include "data/racertotals.h"
#include "platform/flexgrid.h"
#include "support/benchdatabase.h"
#include "support/benchmain.h"
#include "support/benchviews.h"
#include "support/settings_sandbox.h"

namespace {

using namespace Qt::StringLiterals;

// The database of `years` in use (opened once per switch), the clock on its
// last day, and the venue and motor of its last race's first boat.
struct InUse : vtbench::LastRaceMotor {
  int years = 0;
};

const vtgen::BenchDatabase& Use(int years, InUse* out = nullptr) {
  static SettingsSandbox sandbox;
  static InUse current;
  const vtgen::BenchDatabase& db = vtgen::YearsDatabase(years);
  if (current.years != years) {
    basData::RaceDatabase.Close();
    vtbench::UseRaceDatabase(sandbox, db.path, db.lastDay);
    current = {vtbench::MotorOfLastRace(db.lastDay), years};
  }
  if (out) *out = current;
  return db;
}

// Drops every row the analyses and rankings keep per run of days.
void DropKept() {
  const QString results = racertotals::ResultsTable();
  if (basData::RaceDatabase.HasTable(results)) basData::RaceDatabase.DeleteTable(results);
}

// The items benchmarked unless VANTOREL_BENCH_ITEMS=all: the race analyses
// and the first data item of each kind with the plain-code items.
bool Benchmarked(qint16 item) {
  return qEnvironmentVariable("VANTOREL_BENCH_ITEMS") == u"all"_s || item < 100 || item == 101 || item == 102 ||
         item == 103 || item == 137 || item >= 170;
}

void BM_RacerRanking(benchmark::State& state) {
  const vtgen::BenchDatabase& db = Use(static_cast<int>(state.range(0)));
  vtbench::RacerRanking(state, db.firstDay, db.lastDay);
}

// The racer ranking under a race condition, which the racers' kept totals
// do not know: arguments the condition (1: the meeting's class, read from
// the meetings; 2: race numbers 1 to 6), the months up to the last day (0:
// the whole history), the years, and whether the totals kept per run for
// the condition stay from the runs before (1) or are dropped (untimed)
// before each run (0: the first run, which reads the runs and keeps them).
void BM_RacerRankingUnderCondition(benchmark::State& state) {
  const int months = static_cast<int>(state.range(1));
  const vtgen::BenchDatabase& db = Use(static_cast<int>(state.range(2)));
  const bool kept = state.range(3) != 0;
  const double from = months == 0 ? db.firstDay : vt::AddMonths(db.lastDay, -months) + 1;
  clsJokenRace race;
  if (state.range(0) == 1) {
    race.SetJokenList(3, 2, true);
  } else {
    race.SetJokenText(3, 1, u"1"_s);
    race.SetJokenText(3, 2, u"6"_s);
  }
  race.MakeSQL();
  vtbench::RacerRanking(state, from, db.lastDay, race, [&] {
    if (kept) return;
    state.PauseTiming();
    DropKept();
    state.ResumeTiming();
  });
}

void BM_MotorRanking(benchmark::State& state) {
  InUse s;
  const vtgen::BenchDatabase& db = Use(static_cast<int>(state.range(0)), &s);
  vtbench::MotorRanking(state, s.jyo, db.firstDay, db.lastDay, s.useStart);
}

void BM_MotorStatistics(benchmark::State& state) {
  InUse s;
  const vtgen::BenchDatabase& db = Use(static_cast<int>(state.range(0)), &s);
  vtbench::MotorStatistics(state, s.jyo, s.number, db.firstDay, db.lastDay);
}

// What a day's import adds for the racers' totals: the day's run forgotten
// and totalled again, in one transaction.
void BM_TotalsOfADay(benchmark::State& state) {
  const vtgen::BenchDatabase& db = Use(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    basImport::InTransaction(basData::RaceDatabase, [&db] {
      racertotals::Forget(basData::RaceDatabase, db.lastDay, db.lastDay);
      racertotals::Refresh(basData::RaceDatabase);
    });
  }
}

// Runs the window's count once per iteration; without `kept`, the rows the
// analyses keep are dropped (untimed) before each run.
void RunAnalysis(benchmark::State& state, frmAnalyze& f, bool kept) {
  QPushButton* run = f.findChild<QPushButton*>(u"cmdShukei"_s);
  for (auto _ : state) {
    if (!kept) {
      state.PauseTiming();
      DropKept();
      state.ResumeTiming();
    }
    run->click();
  }
}

// Arguments: the item, the months (0: the whole history), the years, and
// whether the rows the analyses keep per run of days (data/racertotals.h)
// stay from the runs before (1), or are dropped before each run (0: the
// first run of an item, which reads the runs and keeps their rows).
void BM_Analysis(benchmark::State& state) {
  const auto item = static_cast<qint16>(state.range(0));
  const int months = static_cast<int>(state.range(1));
  const vtgen::BenchDatabase& db = Use(static_cast<int>(state.range(2)));
  const bool kept = state.range(3) != 0;
  frmAnalyze& f = vtbench::AnalyzeWindow();
  vtbench::ChooseAnalyzeItem(f, item);
  if (f.DataNumber() != item) state.SkipWithError("the item was not chosen");
  vtbench::ChooseAnalyzePeriod(f, db.firstDay, db.lastDay, months);
  RunAnalysis(state, f, kept);
  state.counters["counted"] = vtbench::AnalyzeCounted(f, item);
}

// The analyses under a race condition over the whole history: arguments the
// item, the condition (1: the meeting's class, read from the meetings; 2:
// the race number), the years, and whether the kept rows stay (as above).
void BM_AnalysisUnderCondition(benchmark::State& state) {
  const auto item = static_cast<qint16>(state.range(0));
  const vtgen::BenchDatabase& db = Use(static_cast<int>(state.range(2)));
  const bool kept = state.range(3) != 0;
  frmAnalyze& f = vtbench::AnalyzeWindow();
  vtbench::ChooseAnalyzeItem(f, item);
  if (f.DataNumber() != item) state.SkipWithError("the item was not chosen");
  f.JokenRace.Clear();
  if (state.range(1) == 1) {
    f.JokenRace.SetJokenList(3, 2, true);
  } else {
    f.JokenRace.SetJokenText(3, 1, u"1"_s);
    f.JokenRace.SetJokenText(3, 2, u"6"_s);
  }
  f.JokenRace.MakeSQL();
  vtbench::ChooseAnalyzePeriod(f, db.firstDay, db.lastDay, 0);
  RunAnalysis(state, f, kept);
  state.counters["counted"] = vtbench::AnalyzeCounted(f, item);
  f.JokenRace.Clear();
}

// What an import keeps ahead for the analyses (analysis/analyzekeep.h):
// every run of the history (the rows kept before dropped, untimed), and
// the one run an import that begins a run of days keeps (the last whole
// run's rows dropped before each iteration, untimed).
void BM_KeepAheadAll(benchmark::State& state) {
  Use(static_cast<int>(state.range(0)));
  qint64 runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    DropKept();
    state.ResumeTiming();
    runs = static_cast<qint64>(analyze::KeepAnalysesOfRuns(basData::RaceDatabase).size());
  }
  state.counters["runs"] = static_cast<double>(runs);
}

void BM_KeepAheadOneRun(benchmark::State& state) {
  const vtgen::BenchDatabase& db = Use(static_cast<int>(state.range(0)));
  analyze::KeepAnalysesOfRuns(basData::RaceDatabase);
  const double lastWhole = static_cast<double>((racertotals::RunOfDay(db.lastDay) - 1) * racertotals::kRunDays);
  qint64 runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    basImport::InTransaction(basData::RaceDatabase,
                             [&] { racertotals::ForgetResults(basData::RaceDatabase, {lastWhole}); });
    state.ResumeTiming();
    runs = static_cast<qint64>(analyze::KeepAnalysesOfRuns(basData::RaceDatabase).size());
  }
  state.counters["runs"] = static_cast<double>(runs);
}

// What the imports' keeping costs an import that leaves nothing to keep
// (a daily import within a run): finding that out.
void BM_KeepAheadNothingLeft(benchmark::State& state) {
  Use(static_cast<int>(state.range(0)));
  analyze::KeepAnalysesOfRuns(basData::RaceDatabase);
  for (auto _ : state) analyze::KeepAnalysesAfterTotals(basData::RaceDatabase, {});
}

// The first run of an item over the whole history once the imports have
// kept their rows ahead (kept ahead once per process, untimed); with
// `notKept` > 0, the rows of that many last whole runs are dropped before
// each run (untimed), as daily imports leave up to five runs to the
// analyses.
void BM_AnalysisKeptAhead(benchmark::State& state) {
  const auto item = static_cast<qint16>(state.range(0));
  const vtgen::BenchDatabase& db = Use(static_cast<int>(state.range(1)));
  const qint64 notKept = state.range(2);
  static int keptFor = 0;
  if (keptFor != state.range(1)) {
    DropKept();
    analyze::KeepAnalysesOfRuns(basData::RaceDatabase);
    keptFor = static_cast<int>(state.range(1));
  }
  frmAnalyze& f = vtbench::AnalyzeWindow();
  vtbench::ChooseAnalyzeItem(f, item);
  if (f.DataNumber() != item) state.SkipWithError("the item was not chosen");
  vtbench::ChooseAnalyzePeriod(f, db.firstDay, db.lastDay, 0);
  QPushButton* run = f.findChild<QPushButton*>(u"cmdShukei"_s);
  std::vector<double> days;
  for (qint64 k = 1; k <= notKept; ++k) {
    days.push_back(static_cast<double>((racertotals::RunOfDay(db.lastDay) - k) * racertotals::kRunDays));
  }
  for (auto _ : state) {
    if (!days.empty()) {
      state.PauseTiming();
      basImport::InTransaction(basData::RaceDatabase,
                               [&] { racertotals::ForgetResults(basData::RaceDatabase, days); });
      state.ResumeTiming();
    }
    run->click();
  }
  state.counters["counted"] = vtbench::AnalyzeCounted(f, item);
}

// The views' benchmarks, each on five and on twenty years. The analyses:
// the 26 race analyses and the first item of each data group's kind (a
// value, a rank, a difference) with the plain-code items; over the history
// and over six months. VANTOREL_BENCH_ITEMS=all takes every data item.
benchmark::internal::Benchmark* Timed(benchmark::internal::Benchmark* b) {
  return b->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
}

void Register() {
  for (const int years : {5, 20}) {
    Timed(benchmark::RegisterBenchmark("RacerRanking", BM_RacerRanking))->ArgName("years")->Arg(years);
    for (const int condition : {1, 2}) {
      for (const auto& [months, kept] :
           {std::pair{0, 0}, std::pair{0, 1}, std::pair{6, 1}, std::pair{12, 0}, std::pair{12, 1}}) {
        Timed(benchmark::RegisterBenchmark("RacerRankingUnderCondition", BM_RacerRankingUnderCondition))
            ->ArgNames({"condition", "months", "years", "kept"})
            ->Args({condition, months, years, kept});
      }
    }
    Timed(benchmark::RegisterBenchmark("MotorRanking", BM_MotorRanking))->ArgName("years")->Arg(years);
    Timed(benchmark::RegisterBenchmark("MotorStatistics", BM_MotorStatistics))->ArgName("years")->Arg(years);
    Timed(benchmark::RegisterBenchmark("TotalsOfADay", BM_TotalsOfADay))->ArgName("years")->Arg(years);
  }
  for (const int years : {5, 20}) {
    for (const int item : {2, 101}) {
      for (const int condition : {1, 2}) {
        for (const int kept : {0, 1}) {
          Timed(benchmark::RegisterBenchmark("AnalysisUnderCondition", BM_AnalysisUnderCondition))
              ->ArgNames({"item", "condition", "years", "kept"})
              ->Args({item, condition, years, kept});
        }
      }
    }
  }
  for (const int years : {5, 20}) {
    for (const analyze::AnalyzeItem& item : analyze::AnalyzeItems()) {
      if (!Benchmarked(item.Number)) continue;
      for (const auto& [months, kept] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{6, 1}}) {
        Timed(benchmark::RegisterBenchmark("Analysis", BM_Analysis))
            ->ArgNames({"item", "months", "years", "kept"})
            ->Args({item.Number, months, years, kept});
      }
    }
  }
  // Last: they keep every item's rows, which the runs above drop.
  for (const int years : {5, 20}) {
    Timed(benchmark::RegisterBenchmark("KeepAheadAll", BM_KeepAheadAll))->ArgName("years")->Arg(years)->Iterations(1);
    Timed(benchmark::RegisterBenchmark("KeepAheadOneRun", BM_KeepAheadOneRun))->ArgName("years")->Arg(years);
    Timed(benchmark::RegisterBenchmark("KeepAheadNothingLeft", BM_KeepAheadNothingLeft))
        ->ArgName("years")
        ->Arg(years);
    for (const int notKept : {0, 5}) {
      for (const analyze::AnalyzeItem& item : analyze::AnalyzeItems()) {
        if (analyze::ItemKeys(item.Number).empty() || !Benchmarked(item.Number)) continue;
        Timed(benchmark::RegisterBenchmark("AnalysisKeptAhead", BM_AnalysisKeptAhead))
            ->ArgNames({"item", "years", "notKept"})
            ->Args({item.Number, years, notKept});
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  return vtbench::RunWidgetBenchmarks(argc, argv);
}

// The views asked for the whole history of a database, on the five and the
// twenty generated years (support/benchdatabase.h, kept outside the
// repository and copied per process): the racer ranking, the motor ranking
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
#include <QDateEdit>
#include <QDir>
#include <QPushButton>
#include <QTabBar>

#include "analysis/analyzecatalog.h"
#include "analysis/analyzedata.h"
#include "analysis/frmAnalyze.h"
#include "common/clsJoken.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/basImport.h"
#include "data/racertotals.h"
#include "data/usekikan.h"
#include "motorboat/mbgrids.h"
#include "motorboat/mbrancking.h"
#include "motorboat/mbstatistics.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "platform/flexgrid.h"
#include "racer/racerrancking.h"
#include "support/benchdatabase.h"
#include "support/benchmain.h"
#include "support/dbtesting.h"
#include "support/settings_sandbox.h"
#include "support/windowwatch.h"

namespace {

using namespace Qt::StringLiterals;

// The database of `years` in use (opened once per switch), the clock on its
// last day, and the venue and motor of its last race's first boat.
struct InUse {
  int years = 0;
  qint16 jyo = 0, number = 0;
  double useStart = 0;
};

const vtgen::BenchDatabase& Use(int years, InUse* out = nullptr) {
  static SettingsSandbox sandbox;
  static InUse current;
  const vtgen::BenchDatabase& db = vtgen::YearsDatabase(years);
  if (current.years != years) {
    basData::RaceDatabase.Close();
    basData::strDatabase = db.path;
    basData::lngUseDatabase = 1;
    basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(db.path, true);
    const double last = db.lastDay;
    vt::SetClock([last] { return QDateTime(vt::SerialToDate(last), QTime(12, 0)); });
    const QString folder = sandbox.Path(u"data/"_s);
    QDir().mkpath(folder);
    basData::strFolderData = folder;
    basData::strTheoryFile = folder + u"Theory.ini"_s;
    basData::strPhotoFolder.clear();
    const qint32 race = testing_db::Query(basData::RaceDatabase,
                                          u"SELECT Max(レースＩＤ) FROM Ｔレース WHERE 競走成績 = True"_s)
                            .toInt();
    current.years = years;
    current.jyo = static_cast<qint16>((race / 100) % 100);
    current.number = static_cast<qint16>(
        testing_db::Query(
            basData::RaceDatabase,
            u"SELECT モーター番号 FROM Ｔ出走選手 WHERE レースＩＤ = %1 AND 艇番 = 1"_s.arg(race))
            .toInt());
    current.useStart = basFunction::GetMBChangeDate(current.jyo, 1, last);
  }
  if (out) *out = current;
  return db;
}

void BM_RacerRanking(benchmark::State& state) {
  const vtgen::BenchDatabase& db = Use(static_cast<int>(state.range(0)));
  clsJokenSenshu senshu;
  clsJokenRace race;
  clsJokenData data;
  vt::FlexGrid grid;
  racerrancking::InitGrid(grid);
  size_t racers = 0;
  for (auto _ : state) {
    const std::vector<racerrancking::RanckingRow> rows =
        racerrancking::ReadPeriodRancking(basData::RaceDatabase, db.firstDay, db.lastDay, senshu, race, data);
    grid.SetRedraw(false);
    racerrancking::PrintRancking(grid, rows);
    racerrancking::SortGrid(grid, 10, 2);
    grid.SetRedraw(true);
    racers = rows.size();
  }
  state.counters["racers"] = static_cast<double>(racers);
}

void BM_MotorRanking(benchmark::State& state) {
  InUse s;
  const vtgen::BenchDatabase& db = Use(static_cast<int>(state.range(0)), &s);
  vt::FlexGrid grd;
  mbrancking::InitRanckingGrid(grd, 1);
  clsJokenRace race;
  clsJokenData data;
  qint64 numbers = 0;
  for (auto _ : state) {
    grd.SetRows(1);
    numbers = mbrancking::ShowPeriodRancking(grd, 1, s.jyo, db.firstDay, db.lastDay, race, data,
                                             {s.jyo, 1, s.useStart}, 8, 1);
  }
  state.counters["numbers"] = static_cast<double>(numbers);
}

void BM_MotorStatistics(benchmark::State& state) {
  InUse s;
  const vtgen::BenchDatabase& db = Use(static_cast<int>(state.range(0)), &s);
  vt::FlexGrid grdTotal, grdKaisai;
  mbgrids::InitTotalGrid(grdTotal);
  mbgrids::InitKaisaiGrid(grdKaisai);
  std::vector<mbdata::KaisaiLink> links;
  qint64 starts = 0;
  for (auto _ : state) {
    mbgrids::ClearGrids(grdTotal, grdKaisai);
    const auto records = mbdata::ReadMBSeiseki(1, s.jyo, s.number, db.firstDay, db.lastDay);
    const mbdata::MBSeiseki m = mbdata::CalcMBSeiseki(records);
    mbgrids::ShowTotal(grdTotal, m);
    mbgrids::ShowKaisai(grdKaisai, m, links);
    starts = m.Total.Shusso;
  }
  state.counters["starts"] = static_cast<double>(starts);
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

// The analysis window, made once (hidden: no main window).
frmAnalyze& Window() {
  static frmAnalyze* f = [] {
    frmAnalyze::ShowForm();
    return dynamic_cast<frmAnalyze*>(ChildForm::FindByTag(u"frmAnalyze"_s));
  }();
  return *f;
}

// The item chosen in the chooser, as the user picks it.
void ChooseItem(frmAnalyze& f, qint16 item) {
  if (f.DataNumber() == item) return;
  testsupport::WhenShown(u"frmAnalyzeSelect"_s, [item](QWidget* d) {
    const int k = item > 100 ? 1 : 0;
    d->findChild<QTabBar*>(u"tabData"_s)->setCurrentIndex(k);
    auto* grd = d->findChild<vt::FlexGrid*>(u"grdList"_s + QString::number(k + 1));
    const int row = item > 100 ? item - 100 : item;
    grd->Select(row == 1 ? 2 : 1, 0);
    grd->Select(row, 0);
    d->findChild<QPushButton*>(u"cmdSelect"_s)->click();
  });
  f.findChild<QPushButton*>(u"cmdDataSelect"_s)->click();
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
  frmAnalyze& f = Window();
  ChooseItem(f, item);
  if (f.DataNumber() != item) state.SkipWithError("the item was not chosen");
  const double from = months == 0 ? db.firstDay : vt::AddMonths(db.lastDay, -months) + 1;
  f.findChild<QDateEdit*>(u"dtpKikan1"_s)->setDate(vt::SerialToDate(from));
  f.findChild<QDateEdit*>(u"dtpKikan2"_s)->setDate(vt::SerialToDate(db.lastDay));
  QPushButton* run = f.findChild<QPushButton*>(u"cmdShukei"_s);
  const QString results = racertotals::ResultsTable();
  for (auto _ : state) {
    if (!kept) {
      state.PauseTiming();
      if (basData::RaceDatabase.HasTable(results)) basData::RaceDatabase.DeleteTable(results);
      state.ResumeTiming();
    }
    run->click();
  }
  const vt::FlexGrid& grd = *f.findChild<vt::FlexGrid*>(u"grdResult"_s);
  double counted = grd.ValueMatrix(grd.Rows() - 1, 1);
  if (analyze::IsDataItem(item)) {
    for (int r = 1; r < grd.Rows() - 1; ++r) counted += grd.ValueMatrix(r, 1);
  }
  state.counters["counted"] = counted;
}

// The analyses under a race condition over the whole history: arguments the
// item, the condition (1: the meeting's class, read from the meetings; 2:
// the race number), the years, and whether the kept rows stay (as above).
void BM_AnalysisUnderCondition(benchmark::State& state) {
  const auto item = static_cast<qint16>(state.range(0));
  const vtgen::BenchDatabase& db = Use(static_cast<int>(state.range(2)));
  const bool kept = state.range(3) != 0;
  frmAnalyze& f = Window();
  ChooseItem(f, item);
  if (f.DataNumber() != item) state.SkipWithError("the item was not chosen");
  f.JokenRace.Clear();
  if (state.range(1) == 1) {
    f.JokenRace.SetJokenList(3, 2, true);
  } else {
    f.JokenRace.SetJokenText(3, 1, u"1"_s);
    f.JokenRace.SetJokenText(3, 2, u"6"_s);
  }
  f.JokenRace.MakeSQL();
  f.findChild<QDateEdit*>(u"dtpKikan1"_s)->setDate(vt::SerialToDate(db.firstDay));
  f.findChild<QDateEdit*>(u"dtpKikan2"_s)->setDate(vt::SerialToDate(db.lastDay));
  QPushButton* run = f.findChild<QPushButton*>(u"cmdShukei"_s);
  const QString results = racertotals::ResultsTable();
  for (auto _ : state) {
    if (!kept) {
      state.PauseTiming();
      if (basData::RaceDatabase.HasTable(results)) basData::RaceDatabase.DeleteTable(results);
      state.ResumeTiming();
    }
    run->click();
  }
  const vt::FlexGrid& grd = *f.findChild<vt::FlexGrid*>(u"grdResult"_s);
  double counted = grd.ValueMatrix(grd.Rows() - 1, 1);
  if (analyze::IsDataItem(item)) {
    for (int r = 1; r < grd.Rows() - 1; ++r) counted += grd.ValueMatrix(r, 1);
  }
  state.counters["counted"] = counted;
  f.JokenRace.Clear();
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
  const bool all = qEnvironmentVariable("VANTOREL_BENCH_ITEMS") == u"all"_s;
  for (const int years : {5, 20}) {
    for (const analyze::AnalyzeItem& item : analyze::AnalyzeItems()) {
      const bool some = item.Number < 100 || item.Number == 101 || item.Number == 102 || item.Number == 103 ||
                        item.Number == 137 || item.Number >= 170;
      if (!all && !some) continue;
      for (const auto& [months, kept] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{6, 1}}) {
        Timed(benchmark::RegisterBenchmark("Analysis", BM_Analysis))
            ->ArgNames({"item", "months", "years", "kept"})
            ->Args({item.Number, months, years, kept});
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  return vtbench::RunWidgetBenchmarks(argc, argv);
}

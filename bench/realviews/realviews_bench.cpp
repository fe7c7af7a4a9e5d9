// The views of one real year, on the database of the five real months
// (support/realbenchdatabase.h: February to June 2024, imported from the
// association's texts beside the checkout; skipped, saying why, when they
// are not there):
//  - the meeting list changing its day (the tree and the venue rows) and
//    choosing a venue (its race rows);
//  - the race card of a race 12 with its prediction (the whole load, as
//    the window runs it);
//  - the racer window of the racer with the most races, the latest 60
//    months aggregated (another racer with many races in between, since
//    the racer shown is not loaded again);
//  - switching the prediction method with the race card open (every open
//    prediction view loads again), soft and theory in turn.
// Each view lives in the program's main window, shown offscreen, and the
// window's pending events (its painting) run after every load: a figure is
// what the user waits for. The counter first_ms is the view's window
// opened anew on the first item. Run on two cores, median of repetitions:
//
//   taskset -c 0,1 build/bench/bench_realviews --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
//
// Each run first imports the months (some seconds); with
// VANTOREL_REAL_BENCH_DATABASE=/tmp/real.mdb the database is kept between
// runs.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <vector>

#include "app/mdiMain.h"
#include "common/childform.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "prediction/TheoryIni.h"
#include "racecard/frmKaisaiList.h"
#include "racecard/frmShusohyo.h"
#include "racecard/kaisailist.h"
#include "racer/frmRacerData.h"
#include "support/benchmain.h"
#include "support/benchviews.h"
#include "support/dbtesting.h"
#include "support/realbenchdatabase.h"
#include "support/settings_sandbox.h"
#include "support/yoso_race.h"

namespace {

using namespace Qt::StringLiterals;

// The database in use, the clock on its last day, the settings in a
// sandbox; the race, day and racers the benchmarks show.
struct Setup {
  SettingsSandbox sandbox;
  QString missing;
  double lastDay = 0;
  qint32 lngRaceID = 0;     // the last race 12 with results
  std::vector<int> racers;  // the two racers with the most races
  Setup() {
    const vtgen::RealBenchDatabase& real = vtgen::RealMonthsDatabase();
    if (real.path.isEmpty()) {
      missing = real.missing;
      return;
    }
    basData::intStartExhibition = 1;
    vtbench::UseRaceDatabase(sandbox, real.path, real.lastDay);
    lastDay = real.lastDay;
    basModule::LoadTheoryIni();
    lngRaceID =
        testing_db::Query(basData::RaceDatabase,
                          u"SELECT Max(レースＩＤ) FROM Ｔレース WHERE 競走番号 = 12 AND 競走成績 = True"_s)
            .toInt();
    vt::Recordset rs = basData::RaceDatabase.OpenRecordset(
        u"SELECT TOP 2 登録番号 FROM Ｔ出走選手 GROUP BY 登録番号 ORDER BY Count(*) DESC, 登録番号"_s,
        vt::RecordsetType::ForwardOnly);
    for (; !rs.Eof(); rs.MoveNext()) racers.push_back(rs.Fields(0).Value().toInt());
    rs.Close();
  }
};
const Setup& TheSetup() {
  static const Setup setup;
  return setup;
}
bool Ready(benchmark::State& state) {
  if (!TheSetup().missing.isEmpty()) {
    state.SkipWithError(TheSetup().missing.toStdString().c_str());
    return false;
  }
  return true;
}

// The program's main window as the views' home, as the user has it (its
// window list, toolbar and command state follow every load). Closing it
// closes the database: it is opened again for the next benchmark.
class MainHost {
 public:
  MainHost() : main_(new mdiMain) {
    main_->show();
    QApplication::processEvents();
  }
  ~MainHost() {
    main_->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(basData::strDatabase, true);
  }
  mdiMain& Main() { return *main_; }

 private:
  mdiMain* main_;
};

// The meeting list changing between the last two days of the data.
void BM_RealKaisaiListDay(benchmark::State& state) {
  if (!Ready(state)) return;
  const double day = TheSetup().lastDay;
  MainHost host;
  QElapsedTimer first;
  first.start();
  frmKaisaiList::ShowForm(day - 2);
  QApplication::processEvents();
  state.counters["first_ms"] = static_cast<double>(first.nsecsElapsed()) / 1e6;
  bool other = false;
  for (auto _ : state) {
    frmKaisaiList::ShowForm(day - (other ? 1 : 0));
    QApplication::processEvents();
    other = !other;
  }
  state.counters["venues"] = static_cast<double>(kaisailist::LoadJyoList(day).size());
}
BENCHMARK(BM_RealKaisaiListDay)->Unit(benchmark::kMillisecond);

// The meeting list choosing one venue of the last day, then another.
void BM_RealKaisaiListVenue(benchmark::State& state) {
  if (!Ready(state)) return;
  const double day = TheSetup().lastDay;
  std::vector<int> venues;
  for (const kaisailist::KaisaiJyo& j : kaisailist::LoadJyoList(day)) venues.push_back(j.intJyo);
  if (venues.size() < 2) {
    state.SkipWithError("fewer than two venues race on the day");
    return;
  }
  MainHost host;
  QElapsedTimer first;
  first.start();
  frmKaisaiList::ShowForm(day, venues[2 % venues.size()], 1);
  QApplication::processEvents();
  state.counters["first_ms"] = static_cast<double>(first.nsecsElapsed()) / 1e6;
  size_t i = 0;
  for (auto _ : state) {
    frmKaisaiList::ShowForm(day, venues[i % 2], 1);
    QApplication::processEvents();
    ++i;
  }
}
BENCHMARK(BM_RealKaisaiListVenue)->Unit(benchmark::kMillisecond);

// The race card's whole load of a race, with the soft prediction.
void BM_RealShusohyo(benchmark::State& state) {
  if (!Ready(state)) return;
  yosotest::UseDefaultSoftSettings();
  basData::intStartExhibition = 1;
  basData::intYosoMode = 1;
  basData::intDefaultView = 4;
  MainHost host;
  QElapsedTimer first;
  first.start();
  frmShusohyo::ShowForm(TheSetup().lngRaceID);
  QApplication::processEvents();
  state.counters["first_ms"] = static_cast<double>(first.nsecsElapsed()) / 1e6;
  frmShusohyo* card = frmShusohyo::Instance();
  if (card == nullptr) {
    state.SkipWithError("the race did not load");
    return;
  }
  for (auto _ : state) {
    card->ShowRefresh();
    QApplication::processEvents();
  }
  state.counters["race"] = TheSetup().lngRaceID;
}
BENCHMARK(BM_RealShusohyo)->Unit(benchmark::kMillisecond);

// The racer window on the racers with the most races, in turn.
void BM_RealRacerData(benchmark::State& state) {
  if (!Ready(state)) return;
  const Setup& s = TheSetup();
  if (s.racers.size() < 2) {
    state.SkipWithError("fewer than two racers");
    return;
  }
  basData::intRacerNormal = 2;
  basData::intRacerNormalSpan = 60;
  MainHost host;
  QElapsedTimer first;
  first.start();
  frmRacerData::ShowForm(s.racers[1]);
  QApplication::processEvents();
  state.counters["first_ms"] = static_cast<double>(first.nsecsElapsed()) / 1e6;
  size_t next = 0;
  for (auto _ : state) {
    frmRacerData::ShowForm(s.racers[next]);
    QApplication::processEvents();
    next = (next + 1) % s.racers.size();
  }
  state.counters["racer"] = s.racers[0];
}
BENCHMARK(BM_RealRacerData)->Unit(benchmark::kMillisecond);

// The prediction method switched between soft and theory (its automatic
// choice) with the race card open: the views that show a prediction load
// again, as the main window's method box makes them.
void BM_RealSwitchMethod(benchmark::State& state) {
  if (!Ready(state)) return;
  yosotest::UseDefaultSoftSettings();
  basData::intStartExhibition = 1;
  basData::intYosoMode = 1;
  basData::intYosoTheory = 1;
  basData::intDefaultView = 4;
  MainHost host;
  frmShusohyo::ShowForm(TheSetup().lngRaceID);
  if (frmShusohyo::Instance() == nullptr) {
    state.SkipWithError("the race did not load");
    return;
  }
  host.Main().SelectYosoMode(prediction::Mode::Soft);
  bool soft = true;
  for (auto _ : state) {
    soft = !soft;
    host.Main().SelectYosoMode(soft ? prediction::Mode::Soft : prediction::Mode::User);
    QApplication::processEvents();
  }
}
BENCHMARK(BM_RealSwitchMethod)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return vtbench::RunWidgetBenchmarks(argc, argv); }

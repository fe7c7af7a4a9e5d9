// The racer data window on a generated five-year database (2019-2023, some
// 1.6 million entrants): ShowForm of a racer with the latest 60 months
// aggregated (intRacerNormal 2), which reads the profile and the term list,
// aggregates every race of the racer in the span and fills all grids; and
// the aggregation alone.
//
//   build/bench/bench_racer --benchmark_min_time=2s
//
// The database is made once per run (its writing is not measured).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>

#include "app/mdiMain.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "prediction/TheoryIni.h"
#include "racer/frmRacerData.h"
#include "racer/racershukei.h"
#include "support/racegenerator.h"
#include "support/settings_sandbox.h"

namespace {

using namespace Qt::StringLiterals;

struct FiveYears {
  SettingsSandbox sandbox;
  testing_race::GeneratedRaces races;
  FiveYears() {
    const QString folder = sandbox.Path(u"data/"_s);
    QDir().mkpath(folder);
    basData::strFolderData = folder;
    basData::strTheoryFile = folder + u"Theory.ini"_s;
    basData::strDatabase = folder + u"DezaZavo.mdb"_s;
    basData::lngUseDatabase = 1;
    raceschema::CreateRaceDatabase(basData::strDatabase, raceschema::kModeNormal);
    basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(basData::strDatabase, true);
    races = testing_race::GenerateRaces(basData::RaceDatabase, vt::ToSerial(2019, 1, 1),
                                        vt::ToSerial(2023, 12, 31));
    vt::SetClock([] { return QDateTime(QDate(2023, 12, 31), QTime(12, 0)); });
  }
};

FiveYears& Data() {
  static FiveYears data;
  return data;
}

void BM_ShowForm60Months(benchmark::State& state) {
  FiveYears& d = Data();
  basModule::LoadTheoryIni();
  auto* main = new mdiMain;
  main->show();
  QApplication::processEvents();
  basData::intRacerNormal = 2;
  basData::intRacerNormalSpan = 60;
  basData::strPhotoFolder.clear();
  int racer = 0;
  for (auto _ : state) {
    // Another racer each time: the one shown is not loaded again.
    frmRacerData::ShowForm(d.races.intFirstRacer + racer);
    racer = (racer + 1) % 50;
  }
  state.counters["entrants"] = static_cast<double>(d.races.lngEntrants);
  main->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(basData::strDatabase, true);
}
BENCHMARK(BM_ShowForm60Months)->Unit(benchmark::kMillisecond);

void BM_ShukeiSeiseki60Months(benchmark::State& state) {
  FiveYears& d = Data();
  int racer = 0;
  qint32 starts = 0;
  for (auto _ : state) {
    starts += racershukei::ShukeiSeiseki(basData::RaceDatabase, d.races.intFirstRacer + racer,
                                         vt::ToSerial(2019, 1, 1), vt::ToSerial(2023, 12, 31), 1)
                  .total.lngShusso;
    racer = (racer + 1) % 50;
  }
  state.counters["starts/racer"] = static_cast<double>(starts) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ShukeiSeiseki60Months)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// Time to print one race form page to a PDF file on the shared five-year
// database (support/benchdatabase.h): the sheet's tables and queries, the
// race's data (its prediction and the racers' and motors' history walks),
// the drawing and the file written at the end of the document. Per
// iteration one whole page; the data gathering alone is measured apart.
//
//   build/bench/bench_printing --benchmark_filter=RaceForm
//
// Each run first makes the database (about a minute).

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "common/basFunction.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "platform/dbengine.h"
#include "platform/printer.h"
#include "prediction/YosoSettings.h"
#include "printing/clsPrintSinbun.h"
#include "printing/sinbundata.h"
#include "support/benchdatabase.h"
#include "support/dbtesting.h"
#include "support/testsession.h"
#include "support/yoso_race.h"

using namespace Qt::StringLiterals;

namespace {

// The database in use and the race: the last race 12 of the data.
struct Setup {
  qint32 lngRaceID = 0;
  QTemporaryDir dir;
  Setup() {
    basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(vtgen::FiveYearDatabase().path, true);
    lngRaceID = testing_db::Query(basData::RaceDatabase,
                                  u"SELECT Max(レースＩＤ) FROM Ｔレース WHERE 競走番号 = 12"_s)
                    .toInt();
  }
  QString Pdf() const { return dir.filePath(u"form.pdf"_s); }
};
const Setup& TheSetup() {
  static const Setup setup;
  return setup;
}

void UseOptions(int intColor) {
  yosotest::UseDefaultSoftSettings();
  basData::lngUseDatabase = 1;
  basData::intPrintColor = intColor;
  basData::intPrintDataMark = 1;
  basData::intPrintDataMemo = 1;
  vt::SetPrinterListHook([] { return std::vector<vt::PrinterInfo>{}; });
  vt::Printer().SetCurrent(vt::InstalledPrinters().back());
}

void BM_RaceFormToPdf(benchmark::State& state) {
  const Setup& setup = TheSetup();
  UseOptions(static_cast<int>(state.range(0)));
  const double day = basFunction::RaceIDDate(setup.lngRaceID);
  for (auto _ : state) {
    clsPrintSinbun sheet;
    sheet.PredictBy(testsupport::StoredSession()->PredictorOf());
    sheet.Start(day, static_cast<qint16>(basFunction::RaceIDJyo(setup.lngRaceID)));
    sheet.PrintRace(setup.lngRaceID);
    vt::Printer().NewPage();
    vt::Printer().SetOutputFileName(setup.Pdf());
    vt::Printer().EndDoc();
    sheet.End();
  }
  state.SetLabel(state.range(0) == 1 ? "colour" : "monochrome");
}
BENCHMARK(BM_RaceFormToPdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The race's data alone: the race and entrant rows, the prediction, the
// history walks and the rating terms.
void BM_RaceFormData(benchmark::State& state) {
  const Setup& setup = TheSetup();
  UseOptions(0);
  sinbun::RaceFormData data;
  data.Open(basFunction::RaceIDDate(setup.lngRaceID));
  for (auto _ : state) {
    data.Load(setup.lngRaceID, *testsupport::StoredSession()->PredictorOf());
    data.CloseRace();
  }
  // The six racers' recent starts, to show the histories are real.
  qint32 starts = 0;
  for (const sinbun::KinkyoSeiseki& k : data.Race.Kinkyo) starts += k.Shusso;
  state.counters["recent starts"] = starts;
  data.Close();
}
BENCHMARK(BM_RaceFormData)->Unit(benchmark::kMillisecond);

}  // namespace

// Time to print the prediction list sheet of a twelve-race venue-day to a
// PDF file: the sheet's queries, the prediction of every race, the drawing,
// and the file written at the end of the document. Per iteration one whole
// sheet of a database of generated races.
//
//   build/bench/bench_printing --benchmark_min_time=2

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <random>

#include "common/basFunction.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/printer.h"
#include "prediction/YosoSettings.h"
#include "printing/clsPrintYoso.h"
#include "support/benchmain.h"
#include "support/racefixture.h"
#include "support/testsession.h"
#include "support/yoso_race.h"

using namespace Qt::StringLiterals;

namespace {

// A static database is filled once with random races, and each iteration then prints one of its
// days through a fresh sheet object: predictor, Start, the twelve races, EndDoc, End. Options and
// database are handed over through the basData globals and the shared vt::Printer, which are set
// before the timed loop. The fill and the print must agree on kJyo and kDay, or the sheet would
// ask for races that were never stored.
constexpr int kJyo = 4;
const double kDay = vt::ToSerial(2014, 5, 10);

// A month of a venue's twelve-race days with generated fields; the sheet
// prints one of them.
class PrintDatabase {
 public:
  PrintDatabase() {
    const QString path = dir_.filePath(u"DezaZavo.mdb"_s);
    raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
    db_ = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
    testing_race::RaceRows rows(db_);
    std::mt19937 rng(20140510);
    // The 30 days run from 25 April to 24 May, so the printed day is day 15 of the loop, with
    // stored days on both sides of it.
    const double first = kDay - 15;
    // One transaction spans all 360 races and 2160 entrants, instead of a commit per row.
    db_.BeginTrans();
    rows.Meeting(1001, kJyo, first, 30, {{u"開催名"_s, u"平和島カップ"_s}, {u"グレードコード"_s, 5}});
    int senshu = 3000;
    for (int day = 0; day < 30; ++day) {
      testing_race::AddRow(db_, u"Ｔ登録レース情報"_s,
                           {{u"日付"_s, vt::Variant::Date(first + day)}, {u"競走成績内容"_s, 2}});
      for (int r = 1; r <= 12; ++r) {
        const yosotest::GeneratedRace race = yosotest::GenerateRace(rng);
        const qint32 id = rows.Race(first + day, kJyo, r,
                                    {{u"Ｒグレードコード"_s, race.grade},
                                     {u"競走名"_s, u"一般戦"_s},
                                     {u"Ｓ展示入力"_s, false},
                                     {u"進入固定"_s, false},
                                     {u"二連単発売"_s, 1},
                                     {u"二連複発売"_s, 1},
                                     {u"拡連複発売"_s, 1},
                                     {u"三連単発売"_s, 1},
                                     {u"三連複発売"_s, 1}});
        // r * 6 + b runs from 7 to 78, so modulo 60 the racers of races 1 and 2 (7 to 18) return
        // in races 11 and 12, and no racer meets himself within a race.
        for (int b = 1; b <= 6; ++b) {
          // 60 racers a day, each in one or two races.
          const int id6 = 3000 + day * 100 + (r * 6 + b) % 60;
          testing_race::Fields f = yosotest::EntrantFields(race.senshu[static_cast<size_t>(b - 1)]);
          f.insert(f.end(), {{u"住所コード"_s, 13},
                             {u"級コード"_s, 1},
                             {u"予想進入コース"_s, b},
                             {u"進入指数"_s, 10 * b},
                             {u"予想進入位置"_s, 0}});
          rows.Entrant(id, b, id6, f);
        }
      }
      // Covers exactly the ids the entrants above can take that day; senshu only makes the names
      // distinct.
      for (int i = 0; i < 60; ++i) rows.Racer(3000 + day * 100 + i, u"選手　"_s + QString::number(++senshu));
    }
    db_.CommitTrans();
  }
  // Closes the database before the members are destroyed, while the temporary directory holding
  // its file still exists.
  ~PrintDatabase() { db_.Close(); }
  vt::Database& Db() { return db_; }
  QString Pdf() const { return dir_.filePath(u"list.pdf"_s); }

 private:
  QTemporaryDir dir_;
  vt::Database db_;
};

void BM_ListSheetToPdf(benchmark::State& state) {
  // Static, so the fill runs once and is shared by both colour arguments and by repeated calls of
  // this function.
  static PrintDatabase db;
  yosotest::UseDefaultSoftSettings();
  basData::lngUseDatabase = 1;
  basData::intPrintListMark = 1;
  basData::intPrintListTrifecta = 1;
  basData::intPrintColor = static_cast<int>(state.range(0));
  basData::RaceDatabase = db.Db();
  vt::SetPrinterListHook([] { return std::vector<vt::PrinterInfo>{}; });
  // back() needs a non-empty list even though the hook supplies no printers.
  vt::Printer().SetCurrent(vt::InstalledPrinters().back());
  for (auto _ : state) {
    clsPrintYoso sheet;
    sheet.PredictBy(testsupport::StoredSession()->PredictorOf());
    sheet.Start(kDay, kJyo);
    for (int r = 1; r <= 12; ++r) sheet.PrintRace(basFunction::MakeRaceID(kDay, kJyo, r));
    // The name must be set before EndDoc, which writes the file; each iteration reuses the same
    // path.
    vt::Printer().SetOutputFileName(db.Pdf());
    vt::Printer().EndDoc();
    sheet.End();
  }
  state.SetLabel(state.range(0) == 1 ? "colour" : "monochrome");
  basData::RaceDatabase = vt::Database();
}
BENCHMARK(BM_ListSheetToPdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return vtbench::RunWidgetBenchmarks(argc, argv); }

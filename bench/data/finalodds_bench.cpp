// The final odds store: a day's pages read and written (160 races, all five
// pages each, every kind stored, one transaction), one race's odds read
// back from a year of races, and the size of the database per 1,000 races
// and per year (counters "MB_per_1000_races" and "MB_per_year").
//
//   build/bench/bench_data --benchmark_filter=FinalOdds
//
// Measured once (Release, a loaded 8-processor machine): a day stored 80 ms
// (the write alone 11 ms), one race read 45 us, 1.29 MB per 1,000 races,
// 71 MB for a year of 55,000 races.
//
// The pages are the odds window's page fixtures (every combination with
// odds, a few scratched and whole odds of 1000 and more), as UTF-8 bytes of
// the reply; no network is involved.

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <array>
#include <memory>
#include <vector>

#include "data/finalodds.h"
#include "data/oddspage.h"
#include "data/oddstables.h"
#include "data/sitepage.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "support/oddspages.h"

namespace {

using namespace Qt::StringLiterals;

constexpr int kRacesPerDay = 160;  // about what a day of every venue holds
constexpr int kYear = 55000;       // races of a year
constexpr odds::BetKindSet kAll = odds::BetKindSet::All();
const QString kContentType = u"text/html; charset=UTF-8"_s;

// Eight races' pages, each race with odds of its own.
struct DayPages {
  static constexpr int kVariants = 8;
  std::array<std::array<QByteArray, odds::kOddsPages>, kVariants> bytes;
  DayPages() {
    QRandomGenerator rng(7);
    for (int v = 0; v < kVariants; ++v) {
      testsupport::OddsPages pages;
      pages.blnKakutei = true;
      for (int k = 1; k <= 7; ++k) {
        for (QString& t : pages.texts[static_cast<size_t>(k - 1)]) {
          const double lo = 1.0 + rng.bounded(3000) / 10.0;
          t = k == 3 || k == 7 ? u"%1-%2"_s.arg(lo, 0, 'f', 1).arg(lo * 1.8, 0, 'f', 1)
                               : QString::number(lo, 'f', 1);
        }
      }
      pages.texts[odds::kSanrentan - 1][100 + v] = u"1234"_s;
      pages.texts[odds::kSanrentan - 1][110 + v] = u"欠場"_s;
      for (int p = 1; p <= odds::kOddsPages; ++p)
        bytes[static_cast<size_t>(v)][static_cast<size_t>(p - 1)] = pages.Page(p).toUtf8();
    }
  }
};

const DayPages& Pages() {
  static const DayPages pages;
  return pages;
}

qint32 RaceID(double day, int i) {
  return static_cast<qint32>(day) * 10000 + (i / 12 + 1) * 100 + i % 12 + 1;
}

// Reads the five pages of a race into its tables.
void ReadRace(const std::array<QByteArray, odds::kOddsPages>& bytes, double day, odds::OddsTables& tables,
              odds::OddsPageFacts& facts) {
  odds::InitOddsTable(tables);
  facts = odds::OddsPageFacts();
  facts.datOddsDate = day;
  for (int p = 1; p <= odds::kOddsPages; ++p) {
    const sitepage::Page html = odds::DecodeOddsPage(bytes[static_cast<size_t>(p - 1)], kContentType);
    if (p == 1) odds::ReadOddsHeader(html, facts);
    odds::ReadOddsTable(p, html, kAll, tables, facts);
  }
}

void BM_FinalOddsStoreDay(benchmark::State& state) {
  QTemporaryDir dir;
  vt::Database db = vt::DBEngine::Workspaces(0).CreateDatabase(dir.filePath(u"odds.mdb"_s));
  finalodds::EnsureTable(db);
  double day = vt::ToSerial(2024, 1, 1);
  odds::OddsTables tables;
  odds::OddsPageFacts facts;
  for (auto _ : state) {
    db.BeginTrans();
    for (int i = 0; i < kRacesPerDay; ++i) {
      ReadRace(Pages().bytes[static_cast<size_t>(i % DayPages::kVariants)], day, tables, facts);
      finalodds::StoreRace(db, RaceID(day, i), tables, kAll, facts.datOddsUpdate);
    }
    db.CommitTrans();
    day += 1;
  }
  state.counters["races_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kRacesPerDay), benchmark::Counter::kIsRate);
  db.Close();
}
BENCHMARK(BM_FinalOddsStoreDay)->Unit(benchmark::kMillisecond);

// The write alone, the pages read beforehand.
void BM_FinalOddsWriteDay(benchmark::State& state) {
  QTemporaryDir dir;
  vt::Database db = vt::DBEngine::Workspaces(0).CreateDatabase(dir.filePath(u"odds.mdb"_s));
  finalodds::EnsureTable(db);
  std::vector<odds::OddsTables> read(DayPages::kVariants);
  odds::OddsPageFacts facts;
  for (int v = 0; v < DayPages::kVariants; ++v)
    ReadRace(Pages().bytes[static_cast<size_t>(v)], 45000, read[static_cast<size_t>(v)], facts);
  double day = vt::ToSerial(2024, 1, 1);
  for (auto _ : state) {
    db.BeginTrans();
    for (int i = 0; i < kRacesPerDay; ++i) {
      finalodds::StoreRace(db, RaceID(day, i), read[static_cast<size_t>(i % DayPages::kVariants)], kAll,
                           vt::null);
    }
    db.CommitTrans();
    day += 1;
  }
  db.Close();
}
BENCHMARK(BM_FinalOddsWriteDay)->Unit(benchmark::kMillisecond);

// A year of races with every kind, made once: the database and its days.
struct YearDatabase {
  QTemporaryDir dir;
  QString path;
  std::vector<qint32> races;
  double mbPer1000 = 0;
  double mbYear = 0;
  YearDatabase() {
    path = dir.filePath(u"year.mdb"_s);
    std::vector<odds::OddsTables> read(DayPages::kVariants);
    odds::OddsPageFacts facts;
    for (int v = 0; v < DayPages::kVariants; ++v)
      ReadRace(Pages().bytes[static_cast<size_t>(v)], 45000, read[static_cast<size_t>(v)], facts);
    vt::Database db = vt::DBEngine::Workspaces(0).CreateDatabase(path);
    finalodds::EnsureTable(db);
    const double first = vt::ToSerial(2024, 1, 1);
    db.Close();
    const qint64 empty = QFileInfo(path).size();
    db = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
    for (int n = 0; n < kYear;) {
      const double day = first + n / kRacesPerDay;
      db.BeginTrans();
      for (int i = 0; i < kRacesPerDay && n < kYear; ++i, ++n) {
        const qint32 id = RaceID(day, i);
        finalodds::StoreRace(db, id, read[static_cast<size_t>(n % DayPages::kVariants)], kAll, day + 0.6);
        races.push_back(id);
      }
      db.CommitTrans();
    }
    db.Close();
    const qint64 full = QFileInfo(path).size();
    mbYear = static_cast<double>(full - empty) / 1e6;
    mbPer1000 = mbYear * 1000.0 / kYear;
  }
};

const YearDatabase& Year() {
  static const std::unique_ptr<YearDatabase> year = std::make_unique<YearDatabase>();
  return *year;
}

void BM_FinalOddsLoadRace(benchmark::State& state) {
  const YearDatabase& year = Year();
  vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(year.path, true);
  QRandomGenerator rng(3);
  finalodds::StoredOdds out;
  for (auto _ : state) {
    const qint32 id = year.races[rng.bounded(static_cast<quint32>(year.races.size()))];
    if (!finalodds::LoadRace(db, id, out)) state.SkipWithError("race not found");
    benchmark::DoNotOptimize(out.tables.Odds3Tan.data());
  }
  state.counters["MB_per_1000_races"] = year.mbPer1000;
  state.counters["MB_per_year"] = year.mbYear;
  db.Close();
}
BENCHMARK(BM_FinalOddsLoadRace)->Unit(benchmark::kMicrosecond);

// What a download asks before it starts: the kinds held of a month's races.
void BM_FinalOddsHeldKindsMonth(benchmark::State& state) {
  const YearDatabase& year = Year();
  vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(year.path, true);
  const qint32 from = year.races[kRacesPerDay * 100];
  const qint32 to = year.races[kRacesPerDay * 130];
  for (auto _ : state) {
    const auto held = finalodds::HeldKinds(db, from, to);
    benchmark::DoNotOptimize(held.data());
  }
  db.Close();
}
BENCHMARK(BM_FinalOddsHeldKindsMonth)->Unit(benchmark::kMillisecond);

}  // namespace

// The import of the association's public files: one day of B and K into a
// database that holds the month before it (the daily import of a user who
// keeps up) or the year before it, and the files of the year that
// raceimport_bench.cpp imports beside the vendor's year.
//
//   build/bench/bench_data --benchmark_filter=PublicDay

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "pubdata/publicimport.h"
#include "support/publiccalendar.h"
#include "support/publicimportfixture.h"
#include "support/realmonths.h"

#include "publicdata.h"

namespace {

using namespace Qt::StringLiterals;

// The files of a calendar, written once: the handbooks, then each day's B
// and K archives.
struct PublicDataSet {
  QTemporaryDir dir;
  QStringList handbooks;
  std::vector<QStringList> days;  // a day's B and K
  QStringList All() const {
    QStringList all = handbooks;
    for (const QStringList& d : days) all << d;
    return all;
  }
  PublicDataSet(double first, int count) {
    vtgen::PublicCalendarOptions o;
    o.firstDay = first;
    o.days = count;
    const vtgen::PublicCalendar calendar(1, o);
    const QString src = dir.filePath(u"src"_s);
    for (const auto& [year, ki] : calendar.Terms()) {
      handbooks << vtgen::WritePublicHandbook(src, year, ki, calendar.Handbook(year, ki));
    }
    calendar.ForEachDay([&](const vtgen::PublicDay& d) {
      if (d.program.venues.empty()) return;
      days.push_back({vtgen::WritePublicProgram(src, d.program), vtgen::WritePublicResults(src, d.results)});
    });
  }
};
struct NewDatabase {
  QTemporaryDir dir;
  QString path = dir.filePath(u"public.mdb"_s);
  NewDatabase() { raceschema::CreateRaceDatabase(path, raceschema::kModeNormal); }
};

// The month of May 2024 and the first of June, written once; a database
// holding the month, made once.
const PublicDataSet& Month() {
  static const PublicDataSet month(vt::ToSerial(2024, 5, 1), 32);
  return month;
}
QStringList MonthBeforeLastDay() {
  QStringList before = Month().handbooks;
  for (size_t i = 0; i + 1 < Month().days.size(); ++i) before << Month().days[i];
  return before;
}
const QString& HeldMonth() {
  static const NewDatabase held;
  static const bool filled = (benchpublic::Import(held.path, MonthBeforeLastDay()), true);
  Q_UNUSED(filled);
  return held.path;
}

// One day of B and K into a database holding the month before it, as a
// user who keeps up imports the day's files: the database opened, what the
// figures need of the month read, the day built and written, the database
// closed.
void BM_ImportPublicDay(benchmark::State& state) {
  const QStringList day = Month().days.back();
  pubdata::ImportSummary summary;
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"day.mdb"_s);
    QFile::copy(HeldMonth(), path);
    state.ResumeTiming();
    summary = benchpublic::Import(path, day);
  }
  state.counters["races"] = static_cast<double>(summary.races);
  state.counters["entrants"] = static_cast<double>(summary.entrants);
}
BENCHMARK(BM_ImportPublicDay)->Unit(benchmark::kMillisecond)->UseRealTime();

// The last day of the year alone into a database that holds the year
// before it: as BM_ImportPublicDay, with the rows of the 365 days the
// motors' and boats' periods may reach to read first (about 314,000).
void BM_ImportPublicDayAfterYear(benchmark::State& state) {
  const QStringList& files = benchpublic::YearFiles();
  const QStringList day = files.mid(files.size() - 2);
  static const NewDatabase held;
  static const bool filled = (benchpublic::Import(held.path, files.mid(0, files.size() - 2)), true);
  Q_UNUSED(filled);
  pubdata::ImportSummary summary;
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"day.mdb"_s);
    QFile::copy(held.path, path);
    state.ResumeTiming();
    summary = benchpublic::Import(path, day);
  }
  state.counters["races"] = static_cast<double>(summary.races);
}
BENCHMARK(BM_ImportPublicDayAfterYear)->Unit(benchmark::kMillisecond)->UseRealTime();

// The daily update's cost in processor time (user and system, every thread:
// the program's import reads and builds on a second thread): the last day
// of the generated year into a database holding the year before it, and
// the last real day (2024-06-30) into a database holding the real months
// before it, median of three:
//
//   build/bench/bench_data --benchmark_filter=DailyUpdate
//
// The database of the real months is made by the first run (some seconds);
// with VANTOREL_REAL_DAY_BENCH_DATABASE=/tmp/realday.mdb it is kept there
// between runs (remove it when the import changes). Skipped, saying why,
// without the real months.
void DailyUpdate(benchmark::State& state, const QString& held, const QStringList& day) {
  pubdata::ImportSummary summary;
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"day.mdb"_s);
    QFile::copy(held, path);
    state.ResumeTiming();
    summary = benchpublic::Import(path, day);
  }
  state.counters["races"] = static_cast<double>(summary.races);
  state.counters["days"] = static_cast<double>(summary.days);
}
// One update per repetition (each starts from the held database), three
// repetitions, in wall and whole-process processor time.
void ThreeSingleRuns(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)
      ->MeasureProcessCPUTime()
      ->UseRealTime()
      ->Iterations(1)
      ->Repetitions(3)
      ->ReportAggregatesOnly(true);
}
void BM_DailyUpdateAfterYear(benchmark::State& state) {
  const QStringList& files = benchpublic::YearFiles();
  static const NewDatabase held;
  static const bool filled = (benchpublic::Import(held.path, files.mid(0, files.size() - 2)), true);
  Q_UNUSED(filled);
  DailyUpdate(state, held.path, files.mid(files.size() - 2));
}
BENCHMARK(BM_DailyUpdateAfterYear)->Apply(ThreeSingleRuns);

// The real months' texts, unpacked once, and the database of all but the
// last day.
struct RealMonthsBeforeLastDay {
  QTemporaryDir dir;
  QString missing;
  QString path;
  QStringList lastDay;
  RealMonthsBeforeLastDay() {
    const QString texts = dir.filePath(u"texts"_s);
    QDir().mkpath(texts);
    missing = testsupport::UnpackRealMonths(texts);
    if (!missing.isEmpty()) return;
    QStringList before;
    for (const QString& f : pubdata::FindPublicFiles({texts})) {
      (f.endsWith(u"240630.TXT"_s) ? lastDay : before) << f;
    }
    path = dir.filePath(u"held.mdb"_s);
    const QString kept = qEnvironmentVariable("VANTOREL_REAL_DAY_BENCH_DATABASE");
    if (!kept.isEmpty() && QFile::copy(kept, path)) return;
    raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
    benchpublic::Import(path, before);
    if (!kept.isEmpty()) QFile::copy(path, kept);
  }
};
void BM_DailyUpdateAfterRealMonths(benchmark::State& state) {
  static const RealMonthsBeforeLastDay real;
  if (!real.missing.isEmpty()) {
    state.SkipWithError(real.missing.toStdString().c_str());
    return;
  }
  DailyUpdate(state, real.path, real.lastDay);
}
BENCHMARK(BM_DailyUpdateAfterRealMonths)->Apply(ThreeSingleRuns);

// The same day added to an import that wrote the month before it (a
// download's import, which takes the days in as they come): the day's own
// cost, the month's figures already at hand.
void BM_ImportPublicNextDay(benchmark::State& state) {
  const QStringList day = Month().days.back();
  pubdata::ImportSummary summary;
  for (auto _ : state) {
    state.PauseTiming();
    const NewDatabase target;
    vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(target.path, true);
    vtgen::SilentPublicProgress progress;
    pubdata::PublicImporter importer(db, progress);
    importer.Import(MonthBeforeLastDay());
    state.ResumeTiming();
    importer.Import(day);
    state.PauseTiming();
    summary = importer.Summary();
    db.Close();
    state.ResumeTiming();
  }
  state.counters["races"] = static_cast<double>(summary.races);
}
BENCHMARK(BM_ImportPublicNextDay)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

namespace benchpublic {

const QStringList& YearFiles() {
  static const PublicDataSet year(vt::ToSerial(2024, 1, 1), 366);
  static const QStringList files = year.All();
  return files;
}

pubdata::ImportSummary Import(const QString& path, const QStringList& files) {
  vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
  vtgen::SilentPublicProgress progress;
  pubdata::PublicImporter importer(db, progress);
  importer.Import(files);
  pubdata::ImportSummary summary = importer.Summary();
  db.Close();
  return summary;
}

}  // namespace benchpublic

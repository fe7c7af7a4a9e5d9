// The download of a month of the association's public files (May 2024 of
// the generated calendar: its handbooks and each day's B and K archives)
// from a local server with no interval between the requests, each archive
// received, checked, stamped, renamed into the cache and imported as it
// comes; beside it the import of the same files from disk. The goal: the
// download and its import take at most 1.2 times the import from disk.
//
//   build/bench/bench_pubdata --benchmark_filter=PublicMonth
//
// The server runs on a thread of its own, as a real one runs elsewhere.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "pubdata/pubdownload.h"
#include "pubdata/publicimport.h"
#include "support/httptestserver.h"
#include "support/publiccalendar.h"
#include "support/publicimportfixture.h"
#include "support/publicsite.h"

namespace {

using namespace Qt::StringLiterals;

// The sockets need the thread's event loop.
void EnsureApplication() {
  static int argc = 1;
  static char name[] = "bench_pubdata";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
}

const double kFirst = vt::ToSerial(2024, 5, 1);
const double kLast = vt::ToSerial(2024, 5, 31);

// The month's files, written once.
struct Month {
  QTemporaryDir dir;
  QStringList files;
  Month() {
    vtgen::PublicCalendarOptions o;
    o.firstDay = kFirst;
    o.days = static_cast<int>(kLast - kFirst) + 1;
    const vtgen::PublicCalendar calendar(1, o);
    files = vtgen::WritePublicHandbooks(dir.path(), calendar);
    calendar.ForEachDay([&](const vtgen::PublicDay& d) {
      if (d.program.venues.empty()) return;
      files << vtgen::WritePublicProgram(dir.path(), d.program)
            << vtgen::WritePublicResults(dir.path(), d.results);
    });
  }
};
const Month& TheMonth() {
  static const Month month;
  return month;
}

class NullProgress final : public pubdata::DownloadProgress {
 public:
  void ShowDownload(const QString&, int, int, int) override {}
  bool CancelRequested() override { return false; }
};

struct NewDatabase {
  QTemporaryDir dir;
  QString path = dir.filePath(u"public.mdb"_s);
  NewDatabase() { raceschema::CreateRaceDatabase(path, raceschema::kModeNormal); }
};

// Seconds of the import of the month's files from disk into a new database.
double FromDisk(pubdata::ImportSummary* summary) {
  const QStringList& files = TheMonth().files;
  const NewDatabase target;
  vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(target.path, true);
  QElapsedTimer t;
  t.start();
  vtgen::SilentPublicProgress progress;
  pubdata::PublicImporter importer(db, progress);
  importer.Import(files);
  const double seconds = static_cast<double>(t.nsecsElapsed()) / 1e9;
  *summary = importer.Summary();
  db.Close();
  return seconds;
}

// The month's files served at the official addresses from a thread of
// their own.
class ServedMonth {
 public:
  ServedMonth() {
    thread_.start();
    context_.moveToThread(&thread_);
    QMetaObject::invokeMethod(
        &context_,
        [this] {
          server_ = std::make_unique<testsupport::HttpTestServer>();
          site_ = std::make_unique<testsupport::PublicSite>(*server_);
          for (const QString& path : TheMonth().files) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) site_->Publish(QFileInfo(path).fileName(), f.readAll());
          }
          url_ = site_->Url();
        },
        Qt::BlockingQueuedConnection);
  }
  ~ServedMonth() {
    QMetaObject::invokeMethod(
        &context_,
        [this] {
          site_.reset();
          server_.reset();
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }
  const QString& Url() const { return url_; }

 private:
  QThread thread_;
  QObject context_;
  std::unique_ptr<testsupport::HttpTestServer> server_;
  std::unique_ptr<testsupport::PublicSite> site_;
  QString url_;
};

// Seconds of the download of the month from `site` into a new database and
// an empty cache.
double Downloaded(const ServedMonth& site, pubdata::DownloadSummary* summary) {
  const NewDatabase target;
  QTemporaryDir cache;
  vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(target.path, true);
  pubdata::DownloadSettings s;
  s.programSite = s.handbookSite = site.Url();
  s.intervalMs = 0;
  NullProgress progress;
  QElapsedTimer t;
  t.start();
  pubdata::PublicDownloader download(db, s, cache.path(), progress);
  download.Run(kFirst, kLast, {});
  const double seconds = static_cast<double>(t.nsecsElapsed()) / 1e9;
  *summary = download.Summary();
  db.Close();
  return seconds;
}

// The import from disk alone.
void BM_PublicMonthFromDisk(benchmark::State& state) {
  EnsureApplication();
  pubdata::ImportSummary summary;
  for (auto _ : state) state.SetIterationTime(FromDisk(&summary));
  state.counters["files"] = static_cast<double>(TheMonth().files.size());
  state.counters["races"] = static_cast<double>(summary.races);
}
BENCHMARK(BM_PublicMonthFromDisk)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(2);

// The download and its import, and the ratio to the import from disk of the
// same files measured in the same iteration.
void BM_PublicMonthDownload(benchmark::State& state) {
  EnsureApplication();
  const ServedMonth site;
  pubdata::DownloadSummary summary;
  pubdata::ImportSummary imported;
  double download = 0, disk = 0;
  for (auto _ : state) {
    const double seconds = Downloaded(site, &summary);
    state.SetIterationTime(seconds);
    download += seconds;
    state.PauseTiming();
    disk += FromDisk(&imported);
    state.ResumeTiming();
  }
  if (summary.fetched != TheMonth().files.size()) state.SkipWithError("not every file was fetched");
  state.counters["files"] = static_cast<double>(summary.fetched);
  state.counters["from_disk_s"] = disk / static_cast<double>(state.iterations());
  state.counters["ratio"] = download / disk;
}
BENCHMARK(BM_PublicMonthDownload)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(2);

}  // namespace

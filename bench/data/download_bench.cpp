// The data download from a local server: 400 race-day archives, each
// received into its file, tested in full, stamped with the server's time and
// renamed into place; the bare transfer of the same files beside it (the
// difference is what the download costs beyond the transfer); and a few
// large archives, which show that memory stays flat (the bodies go to disk
// as they arrive).
//
// The server runs in the same thread, so its share of a transfer is in the
// process's CPU time too; it also keeps every connection it served (some
// 30 KB each), which the memory counter of the 400 archives includes.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "common/basRegistry.h"
#include "data/basContact.h"
#include "data/basDownload.h"
#include "data/raceschema.h"
#include "data/uploadstatus.h"
#include "platform/dayserial.h"
#include "support/dbtesting.h"
#include "support/httptestserver.h"
#include "support/memorywatch.h"
#include "support/settings_sandbox.h"
#include "support/vendordata.h"
#include "support/vtxwriter.h"

namespace {

using namespace Qt::StringLiterals;

// The sockets need the thread's event loop.
void EnsureApplication() {
  static int argc = 1;
  static char name[] = "bench_data";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
}

struct NullView : basDownload::DownloadView {
  void ShowSaveFolder(const QString&) override {}
  void ShowImportProgress(const QString&, int, int) override {}
  bool ShowInformation(const QString&) override { return true; }
  bool RetryAfterError(const vt::VbError&) override { return false; }
};

const double kFirstDay = vt::ToSerial(2023, 1, 1);

// A server holding `bytes` as the archive of each of `days` race days from
// 2023-01-01, with the time the vendor's server sends.
class ArchiveServer {
 public:
  ArchiveServer(const QByteArray& bytes, int days) {
    basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kAppKey + u"\\Option"_s,
                               basContact::kServerAddressValue, basRegistry::REG_SZ, server_.baseUrl());
    for (int i = 0; i < days; ++i) {
      server_.setReply(basDownload::RaceFilePath(kFirstDay + i, 1),
                       testsupport::HttpReply::Ok(bytes, "application/octet-stream")
                           .addHeader("Last-Modified", "Wed, 01 May 2024 09:30:00 GMT"));
    }
  }
  QUrl Url(int day) const { return server_.url(basDownload::RaceFilePath(kFirstDay + day, 1)); }

 private:
  // The application first: the server's socket needs the thread's event
  // dispatcher when it starts listening.
  bool application_ = (EnsureApplication(), true);
  SettingsSandbox sandbox_;
  testsupport::HttpTestServer server_;
};

void Counters(benchmark::State& state, const QByteArray& bytes, int days, qint64 before) {
  state.SetItemsProcessed(state.iterations() * days);
  state.SetBytesProcessed(state.iterations() * days * bytes.size());
  state.counters["archive_KB"] = static_cast<double>(bytes.size()) / 1024;
  if (testsupport::MemoryIsMeasurable()) {
    state.counters["peak_growth_MB"] =
        static_cast<double>(testsupport::PeakMemory() - before) / (1024 * 1024);
  }
}

// The download job: every archive received, tested, stamped and renamed.
void Download(benchmark::State& state, const QByteArray& bytes, int days) {
  ArchiveServer server(bytes, days);
  basData::blnInfoShown = true;
  // The import status in which republished files are looked up (none here).
  testing_db::TempDatabase db;
  raceschema::CreateTables(db.Db());
  NullView view;

  const qint64 before = testsupport::ResidentMemory();
  testsupport::ResetPeakMemory();
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    state.ResumeTiming();
    basDownload::DownloadJob job;
    job.RunDataDownload(view, {kFirstDay, kFirstDay + days - 1, 0, 0, 0, 0}, dir.path() + u'/', 1, db.Db());
    if (job.SavedCount() != days) state.SkipWithError("not every archive was saved");
  }
  Counters(state, bytes, days, before);
}

// The bare transfer of the same archives into files.
void Transfer(benchmark::State& state, const QByteArray& bytes, int days) {
  ArchiveServer server(bytes, days);
  vt::InetTransfer inet;
  const bool cancel = false;
  const qint64 before = testsupport::ResidentMemory();
  testsupport::ResetPeakMemory();
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    state.ResumeTiming();
    for (int i = 0; i < days; ++i) {
      vt::RunRequestToFile(inet, server.Url(i), dir.filePath(QString::number(i)), cancel,
                           vt::limits::kArchiveReply);
    }
  }
  Counters(state, bytes, days, before);
}

// The archive of a real race day of 24 venues.
QByteArray RaceDayArchive() {
  const vtgen::VendorData data(1);
  return vtgen::MakeCab(
      {{u"R20240501.vtx"_s, vtgen::EncodeRaceFile(data.RaceDayFile(vt::ToSerial(2024, 5, 1)))}});
}

void BM_Download400RaceDays(benchmark::State& state) { Download(state, RaceDayArchive(), 400); }
BENCHMARK(BM_Download400RaceDays)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

void BM_Transfer400RaceDays(benchmark::State& state) { Transfer(state, RaceDayArchive(), 400); }
BENCHMARK(BM_Transfer400RaceDays)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

// Four archives of 30 MB (stored data that does not compress): the peak
// memory grows by far less than one of them. Run it on its own for a clean
// figure: the peak is that of the process.
void BM_DownloadLargeArchives(benchmark::State& state) {
  QByteArray content(30 * 1024 * 1024, '\0');
  quint32 x = 1;
  for (char& c : content) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  Download(state, vtgen::MakeCab({{u"R20230101.vtx"_s, content}}), 4);
}
BENCHMARK(BM_DownloadLargeArchives)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(2);

}  // namespace

#pragma once
// The fixture of the download's tests: the association's sites served by a
// local server from the small generated calendar, a cache folder, a clock
// pinned after the calendar's days, short intervals and back-offs, and the
// download run as the dialog and the command line run it.

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>

#include "platform/dayserial.h"
#include "pubdata/pubdownload.h"
#include "publicimport_fixture.h"
#include "support/httptestserver.h"
#include "support/publicsite.h"

namespace testing_public {

// A download's progress that shows nothing; it asks to stop at its
// `cancelAt`-th step (0: never).
class SilentDownloadProgress : public pubdata::DownloadProgress {
 public:
  explicit SilentDownloadProgress(int cancelAt = 0) : cancelAt_(cancelAt) {}
  void ShowDownload(const QString& strText, int intDone, int intTotal, int intSecondsLeft) override {
    ++steps;
    texts << strText;
    lastDone = intDone;
    lastTotal = intTotal;
    lastLeft = intSecondsLeft;
  }
  bool CancelRequested() override { return cancelAt_ > 0 && steps >= cancelAt_; }
  int steps = 0;
  QStringList texts;
  int lastDone = -1, lastTotal = -1, lastLeft = -2;

 private:
  int cancelAt_;
};

struct DownloadResult {
  pubdata::DownloadSummary download;
  pubdata::ImportSummary import;
};

class PublicDownloadTest : public PublicImportTest {
 protected:
  void SetUp() override {
    SetNow(Days().back().date + 6);
    site_.PublishCalendar(Calendar(), Days());
  }
  void TearDown() override { vt::SetClock({}); }

  // The program's clock at `hour` o'clock of `day`.
  static void SetNow(double day, int hour = 12) {
    const QDateTime now(vt::SerialToDate(day), QTime(hour, 0));
    vt::SetClock([now] { return now; });
  }

  pubdata::DownloadSettings Settings() const {
    pubdata::DownloadSettings s;
    s.programSite = s.handbookSite = site_.Url();
    s.intervalMs = 1;
    // The program's own time-out. A file of the local server comes at once on
    // an idle machine, but one busy with many instrumented tests side by side
    // may keep a request waiting for seconds; only the tests of the time-out
    // itself set a short one.
    s.timeoutSeconds = 30;
    s.backoffMs = 5;
    s.maxBackoffMs = 200;
    return s;
  }
  QString Cache() const { return cache_.path() + u"/Public/"_s; }

  DownloadResult Download(double from, double to, const pubdata::DownloadKinds& kinds = {},
                          const pubdata::DownloadSettings* settings = nullptr, vt::Database* target = nullptr,
                          int cancelAt = 0) {
    SilentDownloadProgress progress(cancelAt);
    pubdata::PublicDownloader dl(target ? *target : db(), settings ? *settings : Settings(), Cache(),
                                 progress);
    dl.Run(from, to, kinds);
    return {dl.Summary(), dl.Imported()};
  }
  DownloadResult DownloadAll(vt::Database* target = nullptr, int cancelAt = 0) {
    return Download(First(), Last(), {}, nullptr, target, cancelAt);
  }
  static double First() { return Days().front().date; }
  static double Last() { return Days().back().date; }

  // The files in the cache, by name.
  QStringList CacheNames() const {
    QStringList names = QDir(Cache()).entryList(QDir::Files | QDir::Hidden);
    std::sort(names.begin(), names.end());
    return names;
  }
  // The import of the same files from disk, into a database of its own.
  QString ImportedFromDisk() {
    Other other;
    Import(site_.WriteAll(NewFolder()), &other.db);
    return vtgen::RaceDatabaseContents(other.db);
  }
  // 番組表内容|競走成績内容 of a day.
  QString Held(double day) {
    return Query(u"SELECT 番組表内容, 競走成績内容 FROM Ｔ登録レース情報 WHERE 日付 = "_s + Date(day));
  }
  static QString B(double day) { return u"b"_s + vt::FormatDate(day, u"yymmdd"_s) + u".lzh"_s; }
  static QString K(double day) { return u"k"_s + vt::FormatDate(day, u"yymmdd"_s) + u".lzh"_s; }

  testsupport::HttpTestServer server_;
  testsupport::PublicSite site_{server_};
  QTemporaryDir cache_;
};

}  // namespace testing_public

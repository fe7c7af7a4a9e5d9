#pragma once
// The download of the racing association's public files, without a window:
// the dialog frmPublicDownload and vantorel-import --download / --update
// drive it.
//
//   pubdata::PublicDownloader dl(basData::RaceDatabase, pubdata::ReadDownloadSettings(),
//                                pubdata::DefaultCacheFolder(), progress);
//   dl.Run(from, to, kinds);
//   pubdata::DownloadSummaryLines(dl.Summary(), dl.Imported());
//
// What is fetched, and from where: the programs (B) and results (K) of the
// days from..to, `<program site>/od2/B/YYYYMM/bYYMMDD.lzh` and
// `/od2/K/YYYYMM/kYYMMDD.lzh`, and the handbooks in force on those days,
// `<handbook site>/static_extra/pc_static/download/data/kibetsu/fanYYMM.lzh`
// (fanYY04 for July to December of 20YY, fanYY10 for January to June of the
// next year). Days before 2005-01-01 (the association's first month) and
// after today are never asked for. "Today" is vt::Today(): the user's local
// day, which is the association's (JST) for a user in Japan.
//
// Polite (pubdata/pubfetch.h, which the final odds' download shares): one
// request at a time, through the program's transfer component
// (its proxy and time-outs of the settings: a request without progress for
// the one, or not ended after the other, however it trickles, fails and is
// reported like any file that cannot be had), with at least the interval from
// the end of one request to the start of the next, failures included; a
// User-Agent "Vantorel/<version>"; redirects only to the same server (or to
// the same host over https), at most five; a server error (5xx) or 429
// doubles the wait (at least the settings' back-off, at most a couple of
// minutes, longer when the server's Retry-After asks for it, up to that
// ceiling) and the file is asked again a few times; each
// success halves the wait again, never below the interval. The requests run
// on a thread of their own, so that the import of what came goes on
// meanwhile; a stop gives up the request under way.
//
// Kept: each archive goes to the cache folder under its official name. It
// is received whole (within the bound of a public archive), checked (an
// archive, not an HTML page, that unpacks whole: vt::LzhUnpack, whose text
// the import then takes without reading the file again), written to
// "<name>.part", given the server's Last-Modified as its time stamp and
// renamed: the cache holds whole files only, and what a conditional request
// needs survives a restart. Leftover ".part" files of an earlier run that
// stopped are removed first.
//
// Not fetched again: a file in the cache, except today's files and the
// results of a day whose results the database does not hold complete (a K
// whose venues were placeholders), which are asked again with
// If-Modified-Since (a 304, or a 200 no newer than the cached one, leaves
// the cached file); nothing at all of a past day whose results the database
// holds complete (or that the vendor's data hold), whatever the cache holds. The files that came are handed to one PublicImporter session as
// they come (the handbooks first, then the days in date order, a day's B
// and K together: whatever days came whole while the import before ran, 64
// files at most, with the texts their check unpacked), so that a long range shows
// races before it ends; a cached file whose data the database does not hold
// yet (a run stopped between the fetch and the import) is imported without
// being fetched. A stopped or killed run, started again, goes on where it
// stopped.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <vector>

#include "platform/dbengine.h"
#include "pubdata/downloadsettings.h"
#include "pubdata/publicfiles.h"
#include "pubdata/publicimport.h"

namespace pubdata {

// The kinds to fetch.
struct DownloadKinds {
  bool program = true;   // 番組表 (B)
  bool results = true;   // 競走成績 (K)
  bool handbook = true;  // 期別成績 (fan)
  bool any() const { return program || results || handbook; }
};
// "B,K,fan" (any of them, any case, comma-separated); false when a word is
// not one of them or none is given.
bool ParseDownloadKinds(const QString& text, DownloadKinds* kinds);

// ------------------------------------------------------------ the plan

// The association's first day of public files.
double FirstPublicDay();
// The handbook in force on `day`: "fanYY04" (July to December of 20YY) or
// "fanYY10" (January to June of 20YY+1), with ".lzh".
QString HandbookNameOfDay(double day);

struct PlannedFile {
  FileKind kind = FileKind::Program;
  double date = 0;  // the race day (of a handbook: the first day it serves in the range)
  QString name;     // "b240627.lzh"
  QUrl url;
};
// The files of the days from..to (cut to FirstPublicDay()..today): the
// handbooks in force first, then each day's B and K, in date order.
std::vector<PlannedFile> PlanDownload(double from, double to, const DownloadKinds& kinds,
                                      const DownloadSettings& settings, double today);

struct DateRange {
  double from = 0;
  double to = 0;
};
// What of the days from..to is never asked for, and why, a line each: the
// days before FirstPublicDay() and those after today
// ("2027/01/01～2027/01/05 は、今日 (2026/12/14) より後のため取得しません。");
// empty when nothing is cut. `left`, when given, becomes the days that stay
// (from > to when none does).
QStringList RangeCutLines(double from, double to, double today, DateRange* left = nullptr);
// The dialog's range: from the day after the newest day held (today at the
// latest) through today; the last 30 days when nothing is held.
DateRange DefaultDownloadRange(vt::Database& db, double today);
// --update's: from the day after the newest day whose results are complete
// (or from the earliest day of the week before that is held incomplete)
// through today; the last 30 days when none is held.
DateRange UpdateRange(vt::Database& db, double today);
// Whether the database holds no race at all.
bool HoldsNoRace(vt::Database& db);

// ------------------------------------------------------------ the outcome

struct DownloadOutcome {
  enum class Result {
    Fetched,    // a new or newer file came into the cache
    Unchanged,  // the server has none newer than the cached one
    Missing,    // the server has none (404): a day without racing, or not yet published
    Refused,    // what came (or did not) cannot be kept: see the text
  };
  QString name;
  Result result = Result::Fetched;
  QString text;  // why (Missing, Refused)
};

struct DownloadSummary {
  int planned = 0;  // files of the range and kinds
  int held = 0;     // not asked for: in the cache and the database already
  int fetched = 0;
  int unchanged = 0;
  int missing = 0;
  int refused = 0;
  int fromCache = 0;  // cached files imported without being fetched
  bool cancelled = false;
  QStringList cut;                     // the days of the range never asked for, and why (RangeCutLines)
  QString stopped;                     // why the download ended before its end (the site failing), else empty
  std::vector<DownloadOutcome> files;  // every file asked for, in order
  bool AnyRefused() const { return refused > 0 || !stopped.isEmpty(); }
};

// "ダウンロード: 取得 3, 更新なし 1, 取得済み 10, なし 1, 取得できず 0".
QString DownloadCounts(const DownloadSummary& summary);
// One row per file missing or refused: name, what became of it, why.
std::vector<SummaryRow> DownloadRows(const DownloadSummary& summary);
// The download's counts, its stop, its rows, then the import's lines.
QStringList DownloadSummaryLines(const DownloadSummary& download, const ImportSummary& import);
// The exit status of the command line and the report's icon: a file
// refused by the download or the import, or a download stopped.
bool AnyRefused(const DownloadSummary& download, const ImportSummary& import);

// ------------------------------------------------------------ the engine

// What the download shows the user.
class DownloadProgress {
 public:
  virtual ~DownloadProgress() = default;
  // The current step ("b240627.lzh を受信中", "2024/06/27 を取り込み中"), the
  // files settled and their total, and the time left in seconds (-1 unknown).
  virtual void ShowDownload(const QString& strText, int intDone, int intTotal, int intSecondsLeft) = 0;
  // Lets pending window messages run; true when the user asked to stop.
  virtual bool CancelRequested() = 0;
};

class PublicDownloader {
 public:
  PublicDownloader(vt::Database db, DownloadSettings settings, QString cacheFolder,
                   DownloadProgress& progress);
  ~PublicDownloader();
  PublicDownloader(const PublicDownloader&) = delete;
  PublicDownloader& operator=(const PublicDownloader&) = delete;

  // Downloads and imports the files of the days from..to. Raises what keeps
  // the cache or the database from being written (a folder that cannot be
  // made, a database error); a file that cannot be had is in the summary.
  void Run(double from, double to, const DownloadKinds& kinds);
  // A stop button: the request under way is given up, nothing more is
  // fetched or imported (what came stays).
  void Stop();

  const DownloadSummary& Summary() const;
  const ImportSummary& Imported() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace pubdata

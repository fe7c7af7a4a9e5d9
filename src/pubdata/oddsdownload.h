#pragma once
// The download of the market's final odds (締切時オッズ) of past races from
// the official race site into the race database, without a window: the
// dialog frmPublicDownload and vantorel-import --download-odds / --update
// --odds drive it.
//
//   pubdata::OddsDownloader dl(basData::RaceDatabase, pubdata::ReadDownloadSettings(),
//                              pubdata::DefaultCacheFolder(), progress);
//   dl.Run(from, to, kinds);
//   pubdata::OddsSummaryLines(dl.Summary());
//
// What is asked for: of the days from..to (from the first day of public
// files, FirstPublicDay, through today at the latest), the races
// whose results the database holds, less the kinds already stored of each
// (finalodds::HeldKinds) and the races recorded without odds; of each race
// the pages of the kinds chosen (page 1 ３連単, 2 ３連複, 3 ２連単 and ２連複, 4
// 拡連複, 5 単勝 and 複勝; odds::OddsPageUrl on the site of the settings'
// `officialSite`). A kind the race's row says was not on sale is stored
// without odds and asks for nothing; a race with no kind on sale is
// recorded without odds.
//
// Requests: the public download's (pubdata/pubfetch.h), one at a time with
// the interval, the back-off and the deadlines, over one connection kept
// alive for the run.
//
// Stored: of each race, in a transaction of its own, every kind that was
// read whole, so that a kind that cannot be had or read costs the race that
// kind only: it is listed with why, and a later run asks only its page
// again (the kinds held, finalodds::HeldKinds, say what is stored; a run
// stopped or killed, started again, asks for what is not stored and
// nothing else). A page that cannot be had (no reply, a reply refused or
// empty) ends the race's requests: its later pages wait for a later run. A
// page without the final-odds marker (a race not yet closed) is never
// stored: it is listed, ends the race's requests, and is asked again by a
// later run. A page that says the race is cancelled or has no odds records
// the race (finalodds::StoreNoOdds), never asked again. A page must be the
// race's own (racepage::PageOtherRace): a page of another race or day is
// refused, whatever it says, and the race's next page asked. A block that
// does not read (odds::ReadOddsKind), or odds the store refuses, cost their
// kind; the download goes on with the next race. The pages themselves are
// not kept, unless the
// settings' `Option` `PublicOddsKeepPages` is 1: then each page that came
// is written whole (through a ".part" file) under "Odds/yyyymmdd/" in the
// cache folder.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <array>
#include <memory>
#include <vector>

#include "data/oddstables.h"
#include "platform/dbengine.h"
#include "pubdata/pubdownload.h"

namespace pubdata {

// 1: the odds pages that came are kept in the cache folder.
inline const QString kOddsKeepPagesValue = QStringLiteral("PublicOddsKeepPages");

// The kinds of final odds to download (odds::BetKindSet). All of them by
// default.
struct OddsKinds {
  odds::BetKindSet kinds = odds::BetKindSet::All();
  bool any() const { return kinds.any(); }
  bool has(int intRensho) const { return kinds.has(intRensho); }
};
// The kinds of a set of bits (odds::BetKindBit), as odds::ParseBetKindList
// gives them.
OddsKinds OddsKindsOf(unsigned intKinds);
// The kinds as that text, in the order above.
QString OddsKindsText(const OddsKinds& kinds);
// The name of a kind ("3連単").
QString OddsKindName(int intRensho);
// The page (1..5) that carries a kind, and the kinds of a page.
int OddsPageOfKind(int intRensho);
std::vector<int> OddsKindsOfPage(int intPage);

// A page of the official site at the site of `settings`: its scheme, host
// and port (when `officialSite` is set), the page's path and query.
QUrl OnOfficialSite(QUrl url, const DownloadSettings& settings);
// Page p of a race on the official site of `settings` (its scheme, host
// and port; the path and query of odds::OddsPageUrl).
QUrl FinalOddsUrl(int intPage, qint32 lngRaceID, const DownloadSettings& settings);

// ------------------------------------------------------------ the plan

struct PlannedOddsRace {
  qint32 lngRaceID = 0;
  odds::BetKindSet blnHatubai;  // on sale, from the race's row
  std::vector<int> pages;       // to ask for, ascending
  odds::BetKindSet blnStore;    // the kinds written when the pages came
  bool blnNoSales = false;      // no kind on sale: recorded without odds, nothing asked
};
// The races of the days from..to (cut to today) whose results are held,
// with what of them is still to get.
std::vector<PlannedOddsRace> PlanOddsDownload(vt::Database& db, double from, double to,
                                              const OddsKinds& kinds, double today);
// The requests a plan makes.
int OddsRequests(const std::vector<PlannedOddsRace>& plan);
// The races a plan does something for (asks pages of, or stores).
int OddsPlanRaces(const std::vector<PlannedOddsRace>& plan);
// What a plan asks before it starts: "最終オッズ: 152 レース、912 ページを
// 受信します (間隔 2 秒で約 31 分)。", or that there is nothing to get.
QString OddsPlanText(const std::vector<PlannedOddsRace>& plan, int intIntervalMs);
// --update's days for the odds: those of `files` (the files' update range)
// and at least the kOddsUpdateDays days through today, so that the held
// days of the last month whose odds are missing are taken (what is stored
// already asks for nothing).
inline constexpr int kOddsUpdateDays = 30;
DateRange OddsUpdateRange(const DateRange& files, double today);

// ------------------------------------------------------------ the outcome

struct OddsPageOutcome {
  enum class Result {
    Refused,   // could not be had, or not read whole: see the text
    NotFinal,  // no final-odds marker yet: asked again later
  };
  qint32 lngRaceID = 0;
  int intPage = 0;
  Result result = Result::Refused;
  QString text;
  // The kinds refused, when not all of the page's (a block that does not
  // read, odds the store refuses); empty: the page's every kind.
  std::vector<int> intKinds;
  // "2024/06/27 01 12R 3連単" (the kinds refused).
  QString Name() const;
};

struct OddsDaySummary {
  double date = 0;
  int stored = 0, noOdds = 0, failed = 0;  // races (failed: nothing stored)
  int partial = 0;                         // of those stored, races with a kind refused
};

struct OddsSummary {
  int planned = 0;   // races of the range with results
  int held = 0;      // races with every kind chosen stored already (or without odds)
  int stored = 0;    // races whose odds were stored (of some kinds at least)
  int partial = 0;   // of those, races with a kind refused or not final: asked again later
  int noOdds = 0;    // races recorded without odds (cancelled, no sales)
  int refused = 0;   // pages refused
  int notFinal = 0;  // pages without the final-odds marker
  int requests = 0;
  bool cancelled = false;
  QStringList cut;                     // the days after today, never asked for
  QString stopped;                     // why the download ended before its end (the site failing)
  std::vector<OddsPageOutcome> pages;  // every page refused or not final, in order
  std::vector<OddsDaySummary> days;    // the days with races asked for, in order
  bool AnyRefused() const { return refused > 0 || cancelled || !stopped.isEmpty(); }
};

// "最終オッズ: 保存 150 レース, 発売なし 2 レース, 取得済み 10 レース, 受信できず 1 ページ,
// 締切前 0 ページ"; "保存 150 レース (一部のみ 1)" when races were stored in
// part.
QString OddsCounts(const OddsSummary& summary);
// The counts, the stop, a line per day, then a line per page refused or
// not final.
QStringList OddsSummaryLines(const OddsSummary& summary);
// One row per page refused or not final: the race and kinds, what became
// of it, why.
std::vector<SummaryRow> OddsRows(const OddsSummary& summary);

// ------------------------------------------------------------ the engine

class OddsDownloader {
 public:
  OddsDownloader(vt::Database db, DownloadSettings settings, QString cacheFolder, DownloadProgress& progress);
  ~OddsDownloader();
  OddsDownloader(const OddsDownloader&) = delete;
  OddsDownloader& operator=(const OddsDownloader&) = delete;

  // Downloads and stores the final odds of the days from..to. Raises what
  // keeps the database (or the kept pages' folder) from being written; a
  // page that cannot be had is in the summary.
  void Run(double from, double to, const OddsKinds& kinds);
  // A stop button: the request under way is given up; no race is stored
  // after it.
  void Stop();

  const OddsSummary& Summary() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace pubdata

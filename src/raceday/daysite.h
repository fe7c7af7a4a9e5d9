#pragma once
// The official site as the race day's run (raceday/dayrun.h) asks it, and
// the readers of its pages: one request at a time through one transfer, each
// page checked to be the race's own (racepage::PageOtherRace) before
// anything of it is read, and read into plain values the run's stores
// (raceday/daystore.h) write. Nothing here touches the database.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <array>
#include <functional>
#include <optional>

#include "data/oddspage.h"
#include "data/oddstables.h"
#include "platform/inettransfer.h"
#include "prerace/racepages.h"
#include "pubdata/pubdownload.h"

namespace raceday {

class DaySite {
 public:
  explicit DaySite(const pubdata::DownloadSettings& settings);
  DaySite(const DaySite&) = delete;
  DaySite& operator=(const DaySite&) = delete;

  // What became of a page asked for.
  enum class Page {
    Read,    // the race's own page, as text
    Failed,  // it did not come, or is another race's or day's (`why` says which)
    Cancelled,  // the race's own status says レース中止 (a race page), or 中止になりました (an odds page)
  };

  // The race's pre-race or result page (prerace::kPage...). A page of
  // another race or day is read for nothing, not even its word that the
  // race is cancelled.
  Page RacePage(qint32 lngRaceID, int intKind, sitepage::Page* page, QString* why);
  // Odds page `intPage` (1..5) of the race: Cancelled when it says the race
  // is cancelled; a page of no data (no odds yet) Failed.
  Page OddsPage(qint32 lngRaceID, int intPage, sitepage::Page* page, QString* why);

  // The requests asked so far (each counts, whether it came or not).
  int Requests() const { return requests_; }
  void CountRequest() { ++requests_; }
  // Gives up the request under way; none is asked after.
  void Stop();
  bool Stopped() const { return stop_; }
  // The flag a stop sets, for the public download's progress.
  const bool& StopFlag() const { return stop_; }

 private:
  // One request; the page as text (an odds page when `blnOdds`, decoded as
  // the odds window decodes it, else as the pre-race input does), else
  // false with why.
  bool Get(const QUrl& url, const QString& headers, bool blnOdds, sitepage::Page* page, QString* why);

  pubdata::DownloadSettings settings_;
  vt::InetTransfer inet_;
  bool stop_ = false;
  int requests_ = 0;
};

// Tests: called with each page that came, with its address, before
// anything of it is read; what it raises is raised as a reader of the page
// would raise it. Empty (the default): none.
using PageHook = std::function<void(const QUrl& url, const sitepage::Page& page)>;
void SetPageHook(PageHook hook);

// The payouts of a result page whose finish `chakujun` (ChakujunCode by
// boat - 1) was read: none when the page shows none yet, or when they are
// refused (`why` says why: a block that does not read, a refunded boat with
// a finish, a boat that flew not refunded, a kind whose rows or sale do not
// agree with the finish and the refunds as payoutrule::CheckKind rules).
std::optional<prerace::RacePayouts> ReadPayouts(const sitepage::Page& page,
                                                const std::array<int, 6>& chakujun, QString* why);

// The odds pages of one fetch of a race (live at a mark, or final) as they
// are read: what finalodds::KeepFetched keeps once the last page is in.
struct OddsFetch {
  odds::OddsTables tables;
  odds::OddsPageFacts facts;
  odds::BetKindSet read;  // the kinds read
  bool allFinal = true;   // every page read carried the final marker
  // A fetch begins: empty tables of the race's day.
  void Begin(qint32 lngRaceID);
};

// Reads an odds page (`intPage`) of the race into `fetch`: page 1's header
// (a header that does not read fails the page), then the odds kind by kind
// (of final odds the kinds `held` already skipped; a kind whose block does
// not read named in `failedKinds`, `why` the last reason, the others read).
// `hatubai` are the kinds on sale. False, `why` saying why, when the page
// does not read, or when final odds were asked of a page that is not (its
// kinds not read, the fetch's other pages untouched).
bool ReadOddsPage(int intPage, const sitepage::Page& page, bool blnFinal, const odds::BetKindSet& hatubai,
                  const odds::BetKindSet& held, OddsFetch& fetch, QStringList* failedKinds, QString* why);

}  // namespace raceday

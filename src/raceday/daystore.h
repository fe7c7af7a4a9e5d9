#pragma once
// The race day's stores: what the run (raceday/dayrun.h) reads of the day
// from the race database and how it writes each page it read, as the
// program's other inputs write the same: the exhibition as the pre-race
// input saves it, the result and payouts as the results file stores them,
// odds by the final-odds store's own rule (finalodds::KeepFetched), a
// cancelled race as a record of no odds. Each write is one transaction and
// raises the database's errors, writing nothing then.

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "platform/dbengine.h"
#include "prerace/racepages.h"
#include "raceday/daysite.h"
#include "raceday/schedule.h"

namespace raceday {

// A race of the day as Ｔレース holds it.
struct StoredRace {
  qint32 lngRaceID = 0;
  Ms close = 0;            // the betting's close, 0 unknown
  bool blnResult = false;  // its results are in (the results file's, or the result page's)
  // Each kind on sale (by RenshoCode - 1); a flag not known is taken as on
  // sale: the page tells.
  odds::BetKindSet hatubai;
  // Its finish taken from the result page without payouts (no row of
  // Ｔ払戻金, no kind 不成立 or 特払い), the results file not imported.
  bool blnPayoutsDue = false;
};
// The races of `datDay` (two queries).
std::vector<StoredRace> ReadDayRaces(vt::Database& db, double datDay);

// Whether each race of `datDay` with rows in the pre-race input holds its
// exhibition: an exhibition time for every boat that starts, or, for an
// exhibition that was cancelled, no time but the tilt of every boat that
// starts (the tilts come from the pre-race page alone, with the
// exhibition's figures): `onRace` with each race and whether it does.
void ReadTenji(vt::Database& db, double datDay, const std::function<void(qint32, bool)>& onRace);

// What became of a pre-race page given to SaveExhibition.
enum class Exhibition {
  Results,  // the race has its results: nothing to input
  NotYet,   // the page shows no exhibition yet
  Saved,    // saved as the pre-race input saves it (a boat shown 欠場 absent);
            // an exhibition that was cancelled (prerace::BeforeInfoTable::
            // blnTenjiChushi) saved as the page shows it, without times
};
Exhibition SaveExhibition(vt::Database& db, qint32 lngRaceID, const sitepage::Page& page);

// The result page's finish (`boats`, `chakujun`) into the race's Ｔ出走選手
// rows, the race marked 競走成績WEB, and its payouts when given (the rows
// of Ｔ払戻金 and each kind's sale flag), replacing what it held.
void StoreResult(vt::Database& db, qint32 lngRaceID, const std::array<prerace::InputZenhan, 6>& boats,
                 const std::array<int, 6>& chakujun, const prerace::RacePayouts* payouts);
// The payouts of a race whose finish the result page gave before them;
// false, storing nothing, when the results file imported since holds them.
bool StoreLatePayouts(vt::Database& db, qint32 lngRaceID, const prerace::RacePayouts& payouts);
// The race cancelled: recorded without odds (finalodds::StoreNoOdds).
void StoreCancelled(vt::Database& db, qint32 lngRaceID);
// The odds of a fetch kept as live or final odds by the final-odds store's
// rule (finalodds::KeepFetched), final only when `blnFinal` and every page
// was final.
void KeepOdds(vt::Database& db, qint32 lngRaceID, const OddsFetch& fetch, bool blnFinal);

}  // namespace raceday

/*
 * Fills odds tables from short lists and stores them as final odds. Odds of 0 or less become null,
 * and the popularity rank Ninki is left null throughout.
 */
#include "storedodds.h"

#include <array>
#include <cmath>

#include "data/finalodds.h"

namespace testsupport {

namespace {

vt::Nullable<double> OddsValue(double d) {
  return d > 0 ? vt::Nullable<double>(d) : vt::Nullable<double>(vt::null);
}

}  // namespace

void FillKind(odds::OddsTables& tables, int intRensho, std::initializer_list<ListedOdds> listed,
              double dblOther) {
  const bool range = intRensho == odds::kKakurenfuku || intRensho == odds::kFukusho;
  for (odds::OddsData& d : tables.Table(intRensho)) {
    double o = dblOther;
    double max = std::numeric_limits<double>::quiet_NaN();
    // The loop does not stop at a match, so the last of duplicate entries counts.
    for (const ListedOdds& l : listed) {
      if (l.Kumiban == d.Kumiban) {
        o = l.Odds;
        max = l.OddsMax;
      }
    }
    d.Odds = OddsValue(o);
    // For 複勝, a listed {1, 1.8} gives the range 1.8 to 2.8; kinds without a range keep a null
    // upper bound.
    d.OddsMax = range && o > 0 ? OddsValue(std::isnan(max) ? o + 1 : max) : vt::Nullable<double>(vt::null);
    d.Ninki = vt::null;
  }
}

void StoreOdds(vt::Database& db, qint32 lngRaceID, const odds::OddsTables& tables,
               std::initializer_list<int> kinds) {
  odds::BetKindSet held{};
  for (int k : kinds) held.set(k);
  db.BeginTrans();
  finalodds::StoreRace(db, lngRaceID, tables, held, vt::null);
  db.CommitTrans();
}

}  // namespace testsupport

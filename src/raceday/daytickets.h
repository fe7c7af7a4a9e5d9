#pragma once
// The tickets listed of the day's races: those whose value reached the
// threshold at a race's last live odds before its close, as the board and
// vantorel-today listed them. They are what the day's tally settles: the
// final odds, a prediction made again, weights of the combination with the
// market fitted anew or another model in force after the close change
// nothing of them. The race database keeps them (table Ｔ期待値買い目, one
// row per race and threshold, made when first written), so that the board,
// the odds window opened from it, vantorel-today and a run started again in
// another process settle the same tickets.
//
// The rule the board and the day's run follow (ListTickets): before the
// race's close the tickets valued now at its last live odds are the list,
// kept whenever they differ from the one kept; from the close on the list
// kept is the list. A race whose live odds were kept before its close with
// no list (by the odds window, neither the board nor a run reading them
// then) is listed from those odds when first read after it, and that list
// is kept. A race without live odds lists nothing.

#include <QString>
#include <map>
#include <vector>

#include "data/finalodds.h"
#include "odds/oddsvalue.h"
#include "platform/dbengine.h"
#include "platform/nullable.h"

namespace raceday {

// Declared in src/data, which deletes its rows with their races.
inline const QString kListedTable = finalodds::kListedTicketsTable;

// A race's list as kept.
struct ListedTickets {
  vt::Nullable<double> datOdds;  // the update time of the live odds listed at (null unknown)
  std::vector<odds::ValueTicket> tickets;
};

// The lists of the races of `datDay` at `dblThreshold`, by race (one
// query); none in a database without the table. A row that cannot be read
// is left out (its race then listed anew by the rule).
std::map<qint32, ListedTickets> ReadListed(vt::Database& db, double datDay, double dblThreshold);
// The same of the races `lngFrom` .. `lngTo` (race ids).
std::map<qint32, ListedTickets> ReadListed(vt::Database& db, qint32 lngFrom, qint32 lngTo,
                                           double dblThreshold);

// Keeps `listed` as the race's list at `dblThreshold`, replacing the one
// kept (the table made when missing); one transaction, nested in the
// caller's. Raises the database's errors, writing nothing then.
void StoreListed(vt::Database& db, qint32 lngRaceID, double dblThreshold, const ListedTickets& listed);

// Whether two lists hold the same tickets (kind, combination, odds,
// chance and value) at the same odds.
bool SameListed(const ListedTickets& a, const ListedTickets& b);

// The race's list by the rule above: `valued`, the tickets valued now at
// its last live odds, while `blnBeforeClose` (kept when they differ from
// `kept`), else `kept` when there is one (`valued` kept when there is
// not). Writes through StoreListed.
ListedTickets ListTickets(vt::Database& db, qint32 lngRaceID, double dblThreshold, bool blnBeforeClose,
                          const ListedTickets* kept, ListedTickets valued);

}  // namespace raceday

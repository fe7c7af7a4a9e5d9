#pragma once
// The race database's side of the public import: what a day holds of public
// data (read back into the files' structs, so that a file that comes later
// completes what an earlier one gave), the user's input on its races, and
// the writing of a built day in the transaction of its caller.
//
// Beside the race tables, `Ｔ公式データ` keeps per venue-day which of the
// association's files went in: its program, its results (with the races
// they show cancelled), or only a placeholder so far. A later file of the
// same day is merged with what the rows say of the earlier ones; a venue-day
// or race the results show cancelled stays away whatever comes after.

#include <QString>
#include <map>
#include <vector>

#include "data/basImport.h"
#include "platform/dbengine.h"
#include "pubdata/pubbuild.h"

namespace pubdata {

// The table of the files a venue-day took in.
inline const QString kBookTable = QStringLiteral("Ｔ公式データ");
// Makes it in a database that has none.
void EnsureBookTable(vt::Database& db);

// What a day holds.
struct StoredDay {
  bool vendor = false;  // its races came from the vendor's files: public files leave it alone
  bool any = false;     // it holds public rows or a record of public files
  std::vector<VenueSource> venues;  // by venue, what its rows say of the files it took in
  std::map<qint32, KeptRace> kept;  // every race it holds, with the user's input
  std::map<int, qint32> kaisaiIds;  // the meeting of each venue-day it holds
};
StoredDay LoadStoredDay(vt::Database& db, BuildContext& ctx, int day);

// The days holding public rows or records, ascending.
std::vector<int> PublicDays(vt::Database& db);
// The venues of each public day from `from` on.
std::map<int, std::vector<int>> PublicVenueDays(vt::Database& db, int from);

// Writes a built day: deletes what is no more (its orphaned meetings
// included), writes the meetings, the racers known only from files, the
// rows (through the race import's writer), the record of the files and the
// day's import status. Runs in the caller's transaction; touches nothing
// but the database, so that the next day may be built meanwhile. Returns the
// numbers of the racers whose rows it wrote.
std::vector<int> WriteDay(vt::Database& db, const BuiltDay& built, const std::vector<VenueSource>& venues,
              basImport::ImportHost& host, basImport::OpenRaceTables& tables);

}  // namespace pubdata

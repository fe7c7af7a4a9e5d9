/*
 * Closes the shared RaceDatabase, has its file compacted and opens it again, then records the race
 * count and rebuilds the racers' totals. A failure of the compaction is held in a variable until
 * the reopening is done, so that the caller gets the error with the database open.
 */
#include "data/dbcompact.h"

#include <QFileInfo>
#include <optional>

#include "common/globals.h"
#include "common/globals_db.h"
#include "data/basImport.h"
#include "data/opendatabase.h"
#include "data/racertotals.h"
#include "data/raceschema.h"
#include "platform/dbengine.h"
#include "platform/ui.h"
#include "platform/vberror.h"

namespace dbcompact {

QString WorkFileName(const QString& strDatabase) {
  return QFileInfo(strDatabase).absolutePath() + QStringLiteral("/~Temp_##0.mdb");
}

void CompactDatabaseInUse() {
  const QString path = basData::lngUseDatabase == 2 ? basData::strDatabaseSub : basData::strDatabase;
  basData::RaceDatabase.Close();
  vt::DoEvents();
  std::optional<vt::VbError> failure;
  try {
    vt::CompactDatabaseInPlace(path, WorkFileName(path));
  } catch (...) {
    failure = vt::CurrentError();  // the file stays as it was
  }
  try {
    basModule::ReopenDatabase(path);
  } catch (...) {
    throw basModule::DatabaseLost(failure, vt::CurrentError());
  }
  // Raised only now that the database is open again; the recorded race count and the totals below
  // are then left untouched.
  if (failure) throw *failure;

  vt::Recordset rs =
      basData::RaceDatabase.OpenRecordset(QStringLiteral("Ｔレース"), vt::RecordsetType::Table);
  const qint64 races = rs.RecordCount();
  rs.Close();
  raceschema::WriteCompactRaceCount(basData::RaceDatabase, races);
  // The racers' totals made again from the entrants.
  basImport::InTransaction(basData::RaceDatabase, [] { racertotals::Rebuild(basData::RaceDatabase); });
}

}  // namespace dbcompact

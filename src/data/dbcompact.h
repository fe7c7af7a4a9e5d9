#pragma once
// Compacting the database in use (frmDBCompact): the file is rewritten by
// the database layer's compaction beside itself, put in place of the old
// one, opened again, and the number of races it holds is recorded for the
// import's advice to compact (raceschema::WriteCompactRaceCount).

#include <QString>

namespace dbcompact {

// The work file of the compaction: "~Temp_##0.mdb" in the database's folder.
QString WorkFileName(const QString& strDatabase);

// Compacts the database in use (basData::strDatabaseSub while the
// eve-edition database is in use, else basData::strDatabase), which is
// closed meanwhile. A work file left from before is removed first. When the
// compaction fails, the file stays as it was, is opened again and the
// failure raised. Afterwards the file is opened again through
// basModule::OpenDatabase and the race count recorded. When the file cannot
// be opened again, basModule::DatabaseLost is raised (with the failure of the
// compaction, if any).
void CompactDatabaseInUse();

}  // namespace dbcompact

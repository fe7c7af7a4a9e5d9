#pragma once
// The race database's workspace, the name of the file in use and the checks
// of a file, shared by the tools and the opening of the program's database
// (opendatabase.h, which includes this header).

#include <QString>

#include "platform/dbengine.h"

namespace basModule {

// The program's one workspace; start-up takes it, a caller before that (a
// tool, a test) gets it here.
vt::Workspace& RaceWorkspace();
// The path of the database in use; empty while none is open.
QString OpenDatabaseName();

// Opens the file, applies the checks and closes it again (also when it
// refuses). Each refusal raises ErrFailure with its text; a file that does
// not open raises the database layer's own error. The database in use (the
// same file by any name) is checked through its open handle and stays open.
void CheckDatabaseFile(const QString& strPath, int intMode);

// A new user's data folder (made when missing) that holds no database
// (*.mdb) yet receives the two race databases, the normal one and the eve
// edition's (installpaths::kDatabaseNormal, kDatabaseEve): the empty copies
// the installation ships in `strShared`, else, where it ships none (the
// build folder), each made empty here. A folder holding a database keeps
// its own and receives nothing. Returns the number given. Raises the
// failure, naming the file.
int ProvideNewDataFolder(const QString& strShared, const QString& strDataFolder);

// Whether `strPath` names the file open as basData::RaceDatabase (links,
// "..", a doubled "/" resolved).
bool IsDatabaseInUse(const QString& strPath);

}  // namespace basModule

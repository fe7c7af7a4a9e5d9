#pragma once
// The race database's workspace and the name of the file in use, shared by
// the checks of a file (databasefile.cpp) and the opening of the program's
// database (opendatabase.cpp). The checks are declared in opendatabase.h.

#include <QString>

#include "platform/dbengine.h"

namespace basModule {

// The program's one workspace; start-up takes it, a caller before that (a
// tool, a test) gets it here.
vt::Workspace& RaceWorkspace();
// The path of the database in use; empty while none is open.
QString OpenDatabaseName();

}  // namespace basModule

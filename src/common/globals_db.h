#pragma once
// The race database of the module basData: the database engine's first
// workspace, through which every database file is checked and opened, and
// the database in use, which every query and record set of the program
// goes through. Both are "Nothing" until start-up sets them.

#include "platform/dbengine.h"

namespace basData {

extern vt::Workspace RaceWorkspace;
extern vt::Database RaceDatabase;

}  // namespace basData

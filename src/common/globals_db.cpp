/*
 * Defines the workspace and database that the whole program shares.
 */
#include "common/globals_db.h"

namespace basData {

vt::Workspace RaceWorkspace;
vt::Database RaceDatabase;

}  // namespace basData

#pragma once
// The functions of the Jet SQL dialect as SQLite functions (see jetsql.h for
// the names the translator maps to them). They follow the language's
// runtime: Null in gives Null out (except `&`, where Null counts as an empty
// text), texts count UTF-16 characters, dates are day serials, `\` and Mod
// round their operands to whole numbers (halves to even) before dividing.

#include <optional>

#include "platform/vberror.h"

struct sqlite3;

namespace vt::jetsql {

// Registers every function on the connection.
void RegisterFunctions(sqlite3* db);

// The error that the last failing function call raised on this thread (for
// example a division by zero in `\`), taken away; nothing when the last
// failure of a statement was SQLite's own.
std::optional<VbError> TakeFunctionError();

}  // namespace vt::jetsql

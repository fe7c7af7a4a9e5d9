#pragma once
// The SQLite library that the database layer runs on, and the oldest one it
// can work with. Start-up refuses an older library before it opens anything.

#include <QString>

namespace vt::DBEngine {

// Versions as SQLite numbers them: major × 1000000 + minor × 1000 + patch
// (3.40.1 is 3040001).
inline constexpr int kMinimumEngineVersion = 3037000;  // 64-bit change counts

// The version of the library loaded at run time, as a number and as the
// library's own text ("3.40.1").
int EngineVersionNumber();
QString EngineVersionText();

// "3.37.0" for 3037000.
QString EngineVersionText(int version);

}  // namespace vt::DBEngine

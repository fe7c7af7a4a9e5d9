/*
 * Reports the version of the SQLite library in use and writes version numbers as dotted text.
 */
#include "platform/dbversion.h"

#include <sqlite3.h>

namespace vt::DBEngine {

int EngineVersionNumber() { return sqlite3_libversion_number(); }

QString EngineVersionText() { return QString::fromLatin1(sqlite3_libversion()); }

QString EngineVersionText(int version) {
  // 3040001 splits into 3, 3040 % 1000 = 40 and 1.
  return QStringLiteral("%1.%2.%3").arg(version / 1000000).arg(version / 1000 % 1000).arg(version % 1000);
}

}  // namespace vt::DBEngine

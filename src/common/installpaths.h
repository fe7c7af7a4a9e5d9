#pragma once
// Where the program finds the files it ships. An installed copy keeps them
// in "share/vantorel" beside its "bin" folder (<prefix>/bin/vantorel,
// <prefix>/share/vantorel/help/...), wherever the prefix lies; the build
// folder keeps them beside the program itself (build/src/help/...). The
// user's own data stay in the user's data folder either way.

#include <QString>

namespace installpaths {

// The folder of the shipped files: "<program folder>/../share/vantorel" when
// that folder exists, else the program's folder. Without a slash at the end.
QString SharedFolder();
QString SharedFolder(const QString& strProgramFolder);

// The names of the empty race databases an installation ships: the normal
// one and the eve edition's.
inline constexpr char16_t kDatabaseNormal[] = u"DezaZavo.mdb";
inline constexpr char16_t kDatabaseEve[] = u"DezaZavoSub.mdb";

// A new user's first start: when the data folder (which must exist) holds
// no database (*.mdb) yet, copies the shipped empty databases found in
// `strShared` into it, writable by the user. Returns the number copied.
// Raises the failure of a copy.
int CopyShippedDatabases(const QString& strShared, const QString& strDataFolder);

}  // namespace installpaths

#pragma once
// The association's files as the import finds them: an LZH archive holding
// one text, or the text itself (many users keep them unpacked), named as
// the association names them (bYYMMDD, kYYMMDD, fanYYMM) in any letter case.

#include <QByteArray>
#include <QString>
#include <optional>

#include "pubdata/publicfiles.h"

namespace pubdata {

// What a file's name tells: its kind and its race day (program and results)
// or the month of its handbook (fanYYMM: year and month).
struct NameInfo {
  std::optional<FileKind> kind;
  double date = 0;    // the race day of a program or results file
  int fanYear = 0;    // a handbook's year (20YY) and month
  int fanMonth = 0;
};
// `strName` may be "b260806.lzh", "B260806.TXT", "fan1904.lzh", …; anything
// else tells nothing.
NameInfo InfoOfName(const QString& strName);

// The text of a file: an archive (".lzh") unpacked, anything else read as
// it is, each within the bound of a public text. `memberName` receives the
// archive member's name (empty for a text). A damaged archive or a file
// larger than the bound raises ErrFailure; a file that cannot be read, or
// that is not a regular file (a pipe, a device), ErrPathFileAccess.
QByteArray ReadPublicText(const QString& strPath, QString* memberName = nullptr);

}  // namespace pubdata

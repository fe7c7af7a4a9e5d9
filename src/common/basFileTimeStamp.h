#pragma once
// basFileTimeStamp: one time stamp of a file as a date (day serial), UTC as
// the file system keeps it. Kinds: 0 creation, 1 last access, 2 last write;
// any other kind names none. A result of 0 stands for failure; nothing is
// raised. The file is opened for writing in both operations, so a read-only
// file (no write permission for its owner) or one that cannot be opened for
// writing gives 0 and is left as it was.
//
// Times are whole seconds: milliseconds are dropped on reading, and a date is
// taken to the nearest second on setting. A file's creation time can be read
// where the file system keeps one, but Linux offers no way to set it: setting
// kind 0 changes nothing and gives 0.

#include <QString>

namespace basFileTimeStamp {

// Sets the time stamp `intKind` to `datTime` (taken as UTC); `datTime` when
// it was written (kinds other than 0 to 2 write nothing and succeed), else 0.
double SetFileTimeStamp(const QString& strFileName, double datTime, int intKind);
// The time stamp `intKind` as UTC, or as local time when `blnLocal`; 0 on
// failure.
double GetFileTimeStamp(const QString& strFileName, int intKind, bool blnLocal);

}  // namespace basFileTimeStamp

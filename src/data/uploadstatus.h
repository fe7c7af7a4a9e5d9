#pragma once
// What the vendor's server holds: the ranges and versions its data-status
// list announces and the files it lists as republished. Cleared at start-up,
// filled by the server contact (frmContact), read by the download selection
// and the downloader. Integers the program keeps as 16-bit numbers are `int`.

#include <QList>
#include <array>

#include "platform/variant.h"

namespace basData {

// One file the server announces as updated.
struct UploadEntry {
  int Kind = 0;       // 1 race day, 2 meeting month, 3 racer term, 4 rookie term (a Byte)
  vt::Variant Value;  // a date for kind 1, else a 32-bit number; Empty for another kind
  int Version = 0;    // the file's data version (a Byte)
  bool Updated = false;
};

// Indexes 0 and 1 are the first and the last of each range.
extern std::array<double, 2> datUploadRace;    // race days (day serials) for the database in use
extern int intUploadRaceVersion;               // version of the newest race-day file
extern std::array<qint32, 2> lngUploadKaisai;  // meeting months, year * 100 + month
extern int intUploadKaisaiVersion;
extern std::array<qint32, 2> lngUploadSenshu;  // racer terms, year * 10 + period
extern int intUploadSenshuVersion;
extern QList<UploadEntry> UploadList;  // the announced files, in list order
extern int intUploadCount;             // entries of UploadList

// Whether the vendor's notices were handled in this run.
extern bool blnInfoShown;

// The start-up reset: both race days day 0, the other ranges and the three
// versions 0 (the list is left as it is).
void ClearUploadRanges();

}  // namespace basData

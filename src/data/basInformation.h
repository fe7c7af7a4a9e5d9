#pragma once
// The vendor's notices ("/info.txt"): which of them this user has not seen
// or must see again, and the time of the newest notice handled (`Download`
// `LastInfo`). Widget-free; the window frmInformation shows the result.
//
// The notice file: Shift-JIS text, one notice per LF-ended line (text after
// the last LF is not read), five comma-separated fields: date (may carry a
// time), version text (empty: every version), icon (1 the first picture,
// else the second), kind (1 always / in red, 2 every fifth start, 3 every
// tenth start) and the text, in which backslash-"n" is a line break. The
// text ends at the next comma; fields past the fifth are ignored.

#include <QList>
#include <QString>

namespace basInformation {

struct InfoEntry {
  double Date = 0;  // day serial with the time of day
  QString Version;
  int Icon = 0;
  int Kind = 0;
  QString Text;  // line breaks as CR LF
  bool Show = false;
};

// The program's version text a notice's version is compared with: the
// major version, ".", the minor and the revision as two digits each
// (3.5.2 gives "3.0502").
QString GetVersionText();
QString GetVersionText(int intMajor, int intMinor, int intRevision);

// Parses the notice file into `list` (file order) and decides which notices
// show, for the start number `lngRunCount` and the version text
// `strVersion`: without a version, a notice newer than `datLastInfo`; with
// a version above the program's (compared as text, by character code), kind
// 1 always, kind 2 at every fifth start or when newer, kind 3 at every tenth
// start or when newer; never with a version up to the program's. Then moves
// `datLastInfo` to the newest date of all lines when that is after day 0
// (also backwards). Returns whether any notice shows. Raises on a line that
// cannot be read (fewer than five fields, a date or number that does not
// convert); `datLastInfo` and `list` then stay as they were.
bool ShowInfoList(const QString& text, double& datLastInfo, qint32 lngRunCount, const QString& strVersion,
                  QList<InfoEntry>* list);

// `Download` `LastInfo` ("yyyy/mm/dd hh:nn"): a missing or unreadable value
// gives "2005/05/27 00:00".
inline const QString kLastInfoDefault = QStringLiteral("2005/05/27 00:00");
double ReadLastInfo();
// Raises ErrFailure when the value cannot be written.
void WriteLastInfo(double datLastInfo);

}  // namespace basInformation

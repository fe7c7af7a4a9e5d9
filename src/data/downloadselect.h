#pragma once
// What the data download proposes and allows (the dialog frmDownloadData
// shows it): the defaults from the database's import status and the ranges
// the vendor's data-status list announces, the limits of a choice, and the
// warnings about gaps and age of the imported race data. Widget-free.

#include <QDateTime>
#include <QList>
#include <QString>
#include <array>

#include "platform/dbengine.h"

namespace basDownload {

// One entry of a month or term list: its value and text.
struct ListEntry {
  qint32 value = 0;
  QString text;
};

// Meeting months from `lngTo` down to `lngFrom`, newest first: "2024年 1月",
// "2024年12月". Racer terms likewise: period 2 of 2024 reads "2025年前期用",
// period 1 "2024年後期用". Without a status list (`lngTo` 0), and for a
// range that no status list may offer (IsUploadMonthRange,
// IsUploadTermRange), the list is empty.
QList<ListEntry> MakeKaisaiList(qint32 lngFrom, qint32 lngTo);
QList<ListEntry> MakeSenshuList(qint32 lngFrom, qint32 lngTo);

// The race days proposed: from the day after the newest complete race day
// (with none, the first of the month 18 months before `datToday`) to the
// server's last day `datUploadTo`, the first moved back to the last when it
// lies after it. `blnDue` is false when the database already holds the
// server's last day done in the server's version `intVersion`, or a day
// after it. Without a status list (`datUploadTo` 0) nothing is due and the
// days proposed run up to `datToday`.
struct RaceDefaults {
  double datFrom = 0;
  double datTo = 0;
  bool blnDue = true;
};
RaceDefaults GetRaceDefaults(vt::Database& db, double datToday, double datUploadTo, int intVersion);

// The months (or terms) proposed, in positions of the list: `intFrom` the
// entry after the newest imported one (the newest entry when nothing is
// imported past the list's oldest, or when the newest imported is the list's
// newest); `intTo` the newest entry. `blnDue` as for the race days, against
// the list's newest value `lngUploadTo` and `intVersion`. An empty list (no
// status list) has no positions (-1) and nothing due.
enum class ListKind { Kaisai, Senshu };
struct ListDefaults {
  int intFrom = 0;
  int intTo = 0;
  bool blnDue = true;
};
ListDefaults GetListDefaults(vt::Database& db, ListKind kind, const QList<ListEntry>& list,
                             qint32 lngUploadTo, int intVersion);

// What the imported race days say on opening the dialog: nothing, a gap
// (the first day incomplete, or a day other than the newest more than one
// day after the latest complete day before it), or 17 calendar years or
// more from the first to the newest day. One pass over Ｔ登録レース情報.
enum class RaceCheck { None, Gap, TooManyYears };
RaceCheck CheckRaceGaps(vt::Database& db);
extern const QString kRaceGapMessage;
extern const QString kTooManyYearsMessage;

// The race days that may be fetched: from the server's first day (when
// none, 2004-11-01 for the eve-edition database and 1998-05-01 otherwise)
// to today, or tomorrow from 17:20:00 on the computer's clock.
struct RaceLimits {
  double datFirst = 0;
  double datLast = 0;
};
RaceLimits GetRaceLimits(double datUploadFrom, qint32 lngUseDatabase, const QDateTime& now);
// "コンピューターの日時 : …" with the allowed range.
QString RaceLimitMessage(const RaceLimits& limits, const QDateTime& now);

// At most 857 archives at once (14 × 857 ≤ 12000).
bool TooManyFiles(qint64 intCount);
extern const QString kTooManyFilesMessage;

// The question before a download whose first race day lies 15 calendar
// years or more before today.
bool NeedYearsQuestion(double datRaceFrom, double datToday);
extern const QString kYearsQuestion;

}  // namespace basDownload

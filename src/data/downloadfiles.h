#pragma once
// The vendor's data archives and the racer photographs as the downloads name
// them: stepping through meeting months (year * 100 + month) and racer terms
// (year * 10 + period), counting a choice, the file names and server paths,
// the server's Last-Modified time, and the rows of the download report.
// Names reach paths only through number and date formatting.

#include <QString>

namespace basDownload {

// The month after `lngMonth` (December steps to January of the next year)
// and the month before it.
qint32 NextMonth(qint32 lngMonth);
qint32 PreviousMonth(qint32 lngMonth);
// The racer term after `lngKi` (period 1 steps to period 2 of the year,
// period 2 to period 1 of the next year) and the term before it.
qint32 NextTerm(qint32 lngKi);
qint32 PreviousTerm(qint32 lngKi);

// Whether a meeting month or a racer term is a real one: month 1 to 12 or
// period 1 or 2 of the years 0100 to 9999 that the program's dates (and the
// record files) hold, a term's label (KiText) naming one of them too (not
// period 2 of 9999, "10000年前期用").
bool IsMonth(qint32 lngMonth);
bool IsTerm(qint32 lngKi);
// Whether a range of months or terms is one a data-status list may offer:
// nothing (both ends 0), or real ones, the first not after the last, that
// span at most vt::limits::kStatusListYears years.
bool IsUploadMonthRange(qint32 lngFrom, qint32 lngTo);
bool IsUploadTermRange(qint32 lngFrom, qint32 lngTo);

// Months and terms from the first to the last, both included; 0 when the
// last lies before the first.
qint64 CountMonths(qint32 lngFrom, qint32 lngTo);
qint64 CountTerms(qint32 lngFrom, qint32 lngTo);

// A term as the data is in force: period 1 of year Y "Y年後期用", period 2
// "(Y + 1)年前期用" (the year as "0000").
QString KiText(int intYear, int intKi);

// What a choice fetches: race days (0 none), meeting months and racer terms.
struct DownloadRanges {
  double RaceFrom = 0;
  double RaceTo = 0;
  qint32 KaisaiFrom = 0;
  qint32 KaisaiTo = 0;
  qint32 SenshuFrom = 0;
  qint32 SenshuTo = 0;
};

// The number of archives of a choice: the days when both days are above 0,
// the terms and the months likewise.
qint64 CountDownloadFiles(const DownloadRanges& ranges);

// The archives' names ("R20240501.vtd", "B20240501.vtd" for the eve-edition
// database, "K202405.vtd", "S2024A.vtd" / "S2024B.vtd", "N2024A.vtd") and
// their paths on the vendor's server ("/data/race/2024/R20240501.vtd",
// "/data/sub/2024/B20240501.vtd", "/data/schedule/K202405.vtd",
// "/data/racer/S2024A.vtd", "/data/racer/N2024A.vtd").
QString RaceFileName(double datDate, qint32 lngUseDatabase);
QString RaceFilePath(double datDate, qint32 lngUseDatabase);
QString KaisaiFileName(qint32 lngMonth);
QString KaisaiFilePath(qint32 lngMonth);
QString SenshuFileName(qint32 lngKi);
QString SenshuFilePath(qint32 lngKi);
QString RookieFileName(qint32 lngKi);
QString RookieFilePath(qint32 lngKi);
// A racer's photograph: the registration number as "0000" and ".jpg", under
// "/racerphoto/" of the official site.
QString PhotoFileName(int intSenshuID);
QString PhotoFilePath(int intSenshuID);

// The time of a Last-Modified header ("Wed, 01 May 2024 09:30:00 GMT": the
// text between its first blank and the blank before "GMT"), as a day
// serial without zone conversion. False when the header is empty or holds
// no such time.
bool ParseLastModified(const QString& strHeader, double* datTime);

// One row of the download report for the name of a file the server did not
// have: its kind ("レース情報", "開催情報", "選手情報", "選手画像") and what it
// holds in words ("2024年05月01日", "2024年05月", "2024年後期用",
// "登録番号0123").
struct ReportRow {
  QString kind;
  QString data;
};
ReportRow GetReportRow(const QString& strName);

}  // namespace basDownload

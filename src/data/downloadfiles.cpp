/*
 * Derives file names, server paths and file counts from plain numbers, and turns file names back
 * into text for a report. A month is held as year * 100 + month (202412) and a term as year * 10 +
 * period (20241), so ordinary comparison orders them, but moving on needs the stepping functions.
 * The path functions put a folder before the result of the matching name function, so both agree.
 * No state is shared, and the name functions do not check their numbers; IsMonth and IsTerm do
 * that.
 */
#include "data/downloadfiles.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <QTime>

#include "platform/dayserial.h"
#include "platform/inputlimits.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace basDownload {

namespace {

// "A" for period 1, "B" for any other.
QString KiLetter(qint32 lngKi) { return lngKi % 10 == 1 ? u"A"_s : u"B"_s; }

QString Year(qint64 intYear) { return vt::Format(intYear, u"0000"_s); }

bool IsYearOfDates(qint32 intYear) { return intYear >= 100 && intYear <= 9999; }

}  // namespace

// The jump over the year end is 100 - 11 = 89: 202412 + 89 = 202501, and PreviousMonth takes the
// same 89 off again.
qint32 NextMonth(qint32 lngMonth) { return lngMonth % 100 == 12 ? lngMonth + 89 : lngMonth + 1; }
qint32 PreviousMonth(qint32 lngMonth) { return lngMonth % 100 == 1 ? lngMonth - 89 : lngMonth - 1; }
// From period 2 the next term is 9 further: 20242 + 9 = 20251.
qint32 NextTerm(qint32 lngKi) { return lngKi % 10 == 1 ? lngKi + 1 : lngKi + 9; }
qint32 PreviousTerm(qint32 lngKi) { return lngKi % 10 == 1 ? lngKi - 9 : lngKi - 1; }

bool IsMonth(qint32 lngMonth) {
  return IsYearOfDates(lngMonth / 100) && lngMonth % 100 >= 1 && lngMonth % 100 <= 12;
}

bool IsTerm(qint32 lngKi) {
  // Period 2 is the data for the first half of the next year, and named by
  // it (KiText): the last year of dates has period 1 only.
  const qint32 year = lngKi / 10;
  return IsYearOfDates(year) && (lngKi % 10 == 1 || (lngKi % 10 == 2 && IsYearOfDates(year + 1)));
}

bool IsUploadMonthRange(qint32 lngFrom, qint32 lngTo) {
  // Two zeros stand for no range and pass; a single zero fails, as IsMonth(0) is false.
  if (lngFrom == 0 && lngTo == 0) return true;
  return IsMonth(lngFrom) && IsMonth(lngTo) && lngFrom <= lngTo &&
         CountMonths(lngFrom, lngTo) <= 12 * vt::limits::kStatusListYears;
}

bool IsUploadTermRange(qint32 lngFrom, qint32 lngTo) {
  if (lngFrom == 0 && lngTo == 0) return true;
  return IsTerm(lngFrom) && IsTerm(lngTo) && lngFrom <= lngTo &&
         CountTerms(lngFrom, lngTo) <= 2 * vt::limits::kStatusListYears;
}

qint64 CountMonths(qint32 lngFrom, qint32 lngTo) {
  if (lngTo < lngFrom) return 0;
  // Months keep their 1 to 12 here, since only the difference counts: 202411 to 202502 is 24302 -
  // 24299 + 1 = 4. The year is widened before it is multiplied.
  const qint64 from = qint64{lngFrom / 100} * 12 + lngFrom % 100;
  const qint64 to = qint64{lngTo / 100} * 12 + lngTo % 100;
  return to - from + 1;
}

qint64 CountTerms(qint32 lngFrom, qint32 lngTo) {
  if (lngTo < lngFrom) return 0;
  // Period 1 and 2 of a year are its two terms; any other period counts as
  // period 2, as the stepping takes it.
  auto index = [](qint32 v) { return qint64{v / 10} * 2 + (v % 10 == 1 ? 0 : 1); };
  // Both ends are included: 20242 to 20251 is 4050 - 4049 + 1 = 2 terms.
  return index(lngTo) - index(lngFrom) + 1;
}

QString KiText(int intYear, int intKi) {
  // Period 2 carries the following year: 2024 and 2 give "2025年前期用". Widening first keeps the + 1
  // from overflowing.
  return intKi == 1 ? Year(intYear) + u"年後期用"_s : Year(qint64{intYear} + 1) + u"年前期用"_s;
}

qint64 CountDownloadFiles(const DownloadRanges& r) {
  qint64 n = 0;
  // A kind with either end at 0 or below adds nothing. Both days count, so the 1st to the 3rd is 3
  // files.
  if (r.RaceFrom > 0 && r.RaceTo > 0) {
    n += vt::SerialDayNumber(r.RaceTo) - vt::SerialDayNumber(r.RaceFrom) + 1;
  }
  if (r.SenshuFrom > 0 && r.SenshuTo > 0) n += CountTerms(r.SenshuFrom, r.SenshuTo);
  if (r.KaisaiFrom > 0 && r.KaisaiTo > 0) n += CountMonths(r.KaisaiFrom, r.KaisaiTo);
  return n;
}

QString RaceFileName(double datDate, qint32 lngUseDatabase) {
  return (lngUseDatabase == 2 ? u"B"_s : u"R"_s) + vt::FormatDate(datDate, u"yyyymmdd"_s) + u".vtd"_s;
}

QString RaceFilePath(double datDate, qint32 lngUseDatabase) {
  return (lngUseDatabase == 2 ? u"/data/sub/"_s : u"/data/race/"_s) + Year(vt::Year(datDate)) + u'/' +
         RaceFileName(datDate, lngUseDatabase);
}

QString KaisaiFileName(qint32 lngMonth) {
  return u"K"_s + Year(lngMonth / 100) + vt::Format(lngMonth % 100, u"00"_s) + u".vtd"_s;
}

QString KaisaiFilePath(qint32 lngMonth) { return u"/data/schedule/"_s + KaisaiFileName(lngMonth); }

QString SenshuFileName(qint32 lngKi) { return u"S"_s + Year(lngKi / 10) + KiLetter(lngKi) + u".vtd"_s; }
QString SenshuFilePath(qint32 lngKi) { return u"/data/racer/"_s + SenshuFileName(lngKi); }
QString RookieFileName(qint32 lngKi) { return u"N"_s + Year(lngKi / 10) + KiLetter(lngKi) + u".vtd"_s; }
QString RookieFilePath(qint32 lngKi) { return u"/data/racer/"_s + RookieFileName(lngKi); }

QString PhotoFileName(int intSenshuID) { return vt::Format(intSenshuID, u"0000"_s) + u".jpg"_s; }
QString PhotoFilePath(int intSenshuID) { return u"/racerphoto/"_s + PhotoFileName(intSenshuID); }

bool ParseLastModified(const QString& strHeader, double* datTime) {
  const QString header = strHeader.trimmed();
  const qsizetype first = header.indexOf(u' ');
  const qsizetype gmt = header.lastIndexOf(u" GMT"_s);
  // Also covers a header without " GMT", where the position is -1. The weekday before the first
  // space is dropped unchecked.
  if (first < 0 || gmt <= first) return false;
  const QStringList parts = header.mid(first + 1, gmt - first - 1).simplified().split(u' ');
  if (parts.size() != 4) return false;
  // The date and the time apart: no time zone is involved.
  const QDate date = QLocale::c().toDate(parts[0] + u' ' + parts[1] + u' ' + parts[2], u"d MMM yyyy"_s);
  const QTime time = QTime::fromString(parts[3], u"HH:mm:ss"_s);
  // On any failure the caller's value is left as it was. On success the time is added as a
  // fraction of a day, so 12:00:00 adds 0.5.
  if (!date.isValid() || !time.isValid()) return false;
  *datTime = vt::ToSerial(date) + time.msecsSinceStartOfDay() / 86400000.0;
  return true;
}

ReportRow GetReportRow(const QString& strName) {
  // An empty name gives a null character, which matches no branch and ends in the empty row.
  const QChar first = strName.isEmpty() ? QChar() : strName.front().toUpper();
  // Characters counted from 1, as the names are described.
  auto mid = [&](int from, int to) -> QString { return strName.mid(from - 1, to - from + 1); };
  if (first == u'R' || first == u'B') {
    // For "R20240131.vtd" the pieces are 2024, 01 and 31.
    return {u"レース情報"_s, mid(2, 5) + u"年"_s + mid(6, 7) + u"月"_s + mid(8, 9) + u"日"_s};
  }
  if (first == u'K') return {u"開催情報"_s, mid(2, 5) + u"年"_s + mid(6, 7) + u"月"_s};
  if (first == u'S' || first == u'N') {
    bool ok = false;
    const int year = mid(2, 5).toInt(&ok);
    // The length is tested first because at() must not be called beyond the end. A wrong letter or
    // year leaves the data text empty, but the kind is still reported.
    const QChar letter = strName.size() >= 6 ? strName.at(5).toUpper() : QChar();
    QString data;
    if (ok && letter == u'A') data = KiText(year, 1);
    if (ok && letter == u'B') data = KiText(year, 2);
    // A rookie archive holds the new racers of the term.
    if (first == u'N' && !data.isEmpty()) data += u"(新人)"_s;
    return {u"選手情報"_s, data};
  }
  // Photo names begin with the racer number itself: "4321.jpg" gives "登録番号4321".
  if (first.isDigit()) return {u"選手画像"_s, u"登録番号"_s + mid(1, 4)};
  return {};
}

}  // namespace basDownload

/*
 * Converts between Qt dates and day serials: doubles whose whole part counts days from 1899-12-30
 * and whose fraction holds the time of day. Reading a serial goes through SerialDayNumber, which
 * checks the range and picks the day, and building one goes through ToSerial. The current time
 * comes from a replaceable clock, and the parsers return false without touching the output when
 * the text is no date.
 */
#include "platform/dayserial.h"

#include <QRegularExpression>
#include <cmath>

#include "platform/vberror.h"

namespace vt {

namespace {
// The Julian day of 1899-12-30, a constant so that dates work during static
// initialisation too (a QDate object here would not be built yet then).
constexpr qint64 kEpochJulianDay = 2415019;
}  // namespace

double ToSerial(const QDate& d) {
  // An invalid date gives 0, the same serial as 1899-12-30 itself.
  return d.isValid() ? static_cast<double>(d.toJulianDay() - kEpochJulianDay) : 0.0;
}

double ToSerial(int year, int month, int day) { return ToSerial(QDate(year, month, day)); }

// Noon on 2026-01-01 gives 46023.5.
double ToSerial(const QDateTime& dt) {
  const QTime t = dt.time();
  const double frac = (t.msecsSinceStartOfDay()) / 86400000.0;
  return ToSerial(dt.date()) + frac;
}

// The upper bound is exclusive at the day after the last, so a time during the last day still
// passes.
bool IsSerialInRange(double serial) {
  // NaN fails both comparisons.
  return serial >= kSerialMin && serial < kSerialMax + 1;
}

qint64 SerialDayNumber(double serial, DayRounding rounding) {
  // Checked before the casts below, since converting NaN or a value too large for the integer type
  // is undefined.
  if (!IsSerialInRange(serial)) Raise(ErrOverflow, QStringLiteral("オーバーフローしました。"));
  switch (rounding) {
    // Under the default rounding mode halves go to the even day: 2.5 gives 2, 3.5 gives 4.
    case DayRounding::Nearest: return static_cast<qint64>(std::nearbyint(serial));
    // Differs from the date part only below zero: -1.25 gives -2 here, -1 by truncation.
    case DayRounding::Floor: return static_cast<qint64>(std::floor(serial));
    case DayRounding::DatePart: break;
  }
  return static_cast<qint64>(std::trunc(serial));
}

QDate SerialToDate(double serial) {
  // The language's dates before the epoch count the fraction away from it;
  // the date part is the integer part in both directions.
  return QDate::fromJulianDay(kEpochJulianDay + SerialDayNumber(serial));
}

QTime SerialToTime(double serial) {
  const double frac = std::fabs(serial - static_cast<double>(SerialDayNumber(serial)));
  // The absolute value makes -1.25 read as 06:00 on day -1. The cap below keeps a fraction just
  // under 1 from rounding up to 24:00, which QTime cannot hold.
  const qint64 ms = std::llround(frac * 86400000.0);
  return QTime::fromMSecsSinceStartOfDay(static_cast<int>(std::min<qint64>(ms, 86399999)));
}

QDateTime SerialToDateTime(double serial) { return QDateTime(SerialToDate(serial), SerialToTime(serial)); }

double DateSerial(int year, int month, int day) {
  // Normalise the month into the year, then add the days to the first.
  int m0 = month - 1;
  // Rounds the year down for months before January: month 0 of 2024 has m0 = -1, giving year 2023
  // and month 12; month 14 gives February 2025.
  int y = year + (m0 >= 0 ? m0 / 12 : -((-m0 + 11) / 12));
  int m = m0 - (y - year) * 12 + 1;
  // Days outside the month simply run over: day 0 of March 2024 is 29 February.
  return ToSerial(QDate(y, m, 1)) + (day - 1);
}

double AddMonths(double serial, int months) {
  // 31 January 2024 plus one month is 29 February; the time of day is added back below.
  const QDate d = SerialToDate(serial).addMonths(months);  // clamps the day
  return ToSerial(d) + (serial - std::trunc(serial));
}

int Year(double serial) { return SerialToDate(serial).year(); }
int Month(double serial) { return SerialToDate(serial).month(); }
int Day(double serial) { return SerialToDate(serial).day(); }
// Qt numbers Monday 1 to Sunday 7; this turns it into Sunday 1 to Saturday 7.
int Weekday(double serial) { return SerialToDate(serial).dayOfWeek() % 7 + 1; }

namespace {
std::function<QDateTime()>& Clock() {
  // Built on first use, so the clock can be read or set during static initialisation.
  static std::function<QDateTime()> clock;
  return clock;
}
}  // namespace

QDateTime CurrentDateTime() {
  const auto& clock = Clock();
  return clock ? clock() : QDateTime::currentDateTime();
}
// An empty function brings back the system time.
void SetClock(std::function<QDateTime()> clock) { Clock() = std::move(clock); }

double Today() { return ToSerial(CurrentDateTime().date()); }
double Now() { return ToSerial(CurrentDateTime()); }

bool ParseDate(const QString& text, double* serial) {
  static const QRegularExpression re(QStringLiteral(
      R"(^\s*(\d{1,4})[/\-](\d{1,2})[/\-](\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return false;
  const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  if (!d.isValid()) return false;
  double s = ToSerial(d);
  if (m.capturedLength(4) > 0) {
    // Seconds left out are captured as an empty text, which toInt reads as 0.
    const int h = m.captured(4).toInt(), n = m.captured(5).toInt(), sec = m.captured(6).toInt();
    if (h > 23 || n > 59 || sec > 59) return false;
    s += (h * 3600 + n * 60 + sec) / 86400.0;
  }
  *serial = s;
  return true;
}

bool ParseIsoDay(const QString& text, double* serial) {
  const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
  if (!d.isValid()) return false;
  *serial = ToSerial(d);
  return true;
}

}  // namespace vt

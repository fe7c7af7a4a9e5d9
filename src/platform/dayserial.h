#pragma once
// Dates as day serials: days since 1899-12-30 00:00, the fraction being the
// time of day (1990-01-01 is 32874). The program stores and passes dates this
// way; these functions convert and do the language's date arithmetic.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

namespace vt {

inline constexpr double kSerialUnknownUseStart = 32874;  // 1990-01-01
inline constexpr double kSerialUpperBound = 73050;        // 2099-12-31

// The dates the program holds, as the language's dates run: 1 January 100
// to the end of 31 December 9999.
inline constexpr double kSerialMin = -657434;  // 0100-01-01
inline constexpr double kSerialMax = 2958465;  // 9999-12-31

// Whether a serial is a date the program holds: a finite number from the
// first day to the end of the last (NaN and infinities are not).
bool IsSerialInRange(double serial);

// How SerialDayNumber takes a serial's day.
enum class DayRounding {
  DatePart,  // the integer part, as the language takes a date's day
  Nearest,   // the nearest whole day, halves to the even day
  Floor,     // the whole day at or before the serial
};

// The whole day number of a serial: the one conversion of a serial to a
// whole number. A serial that is not a date the program holds raises
// ErrOverflow "オーバーフローしました。" instead of converting.
qint64 SerialDayNumber(double serial, DayRounding rounding = DayRounding::DatePart);

// Whole-day serial of a calendar date.
double ToSerial(const QDate& d);
double ToSerial(int year, int month, int day);
// Serial with the time of day as fraction.
double ToSerial(const QDateTime& dt);
// The calendar date of a serial (time of day dropped: the date part of a
// serial is its integer part, as the language takes it). A serial out of
// range raises ErrOverflow (SerialDayNumber).
QDate SerialToDate(double serial);
// The time of day of a serial (no time zone involved: cheap); a serial out
// of range raises ErrOverflow.
QTime SerialToTime(double serial);
// Date and time in local time (only where a real point in time is needed,
// such as file times).
QDateTime SerialToDateTime(double serial);

// DateSerial with calendar overflow: month 13 is January of the next year,
// day 0 is the last day of the previous month.
double DateSerial(int year, int month, int day);
// Adds months keeping the day, clamped to the target month's length.
double AddMonths(double serial, int months);

int Year(double serial);
int Month(double serial);
int Day(double serial);
// Day of the week, Sunday = 1 .. Saturday = 7.
int Weekday(double serial);

// Today and now as serials (local time), from the program's one clock.
double Today();
double Now();
// The program's clock: local date and time now. Logic reads "now" only
// through it (or Today/Now), never from the system directly, so that tests
// can pin it.
QDateTime CurrentDateTime();
// Tests: replaces the clock (an empty function restores the system's).
void SetClock(std::function<QDateTime()> clock);

// Parses "yyyy/m/d" (also with "-"), optionally followed by " h:nn[:ss]";
// returns false when the text is not such a date.
bool ParseDate(const QString& text, double* serial);

// Parses a day given on a command line, exactly "yyyy-MM-dd"; returns false
// for any other text.
bool ParseIsoDay(const QString& text, double* serial);

}  // namespace vt

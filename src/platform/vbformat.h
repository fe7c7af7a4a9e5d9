#pragma once
// Number and date formatting with the patterns of the language's Format
// function, and exact decimal rounding.
//
// A double is first taken as its decimal value rounded to 15 significant
// digits (a float to 7), as the language converts numbers to text; every
// rounding below works on that decimal value, so a product such as
// 1.005 * 100 (just below 100.5 in binary) counts as 100.5.
//
// Format rounds to the shown number of decimals with halves away from zero.
//
// Number patterns: "0" a digit, "#" an optional digit, "." the decimal point
// (".00" prints 0.16 as ".16"), "," between digit placeholders groups
// thousands, "%" multiplies by 100 and prints "%", "\x" prints x, "..."
// prints the quoted text, any other character prints itself; up to three
// sections separated by ";" for positive, negative and zero values (the
// negative section prints the absolute value and its own signs; an empty
// section uses the first). With one section a negative value gets a leading
// "-".
//
// Date patterns (used when a section has date letters and no digit
// placeholders, or through FormatDate): yyyy yy m mm d dd h hh n nn s ss,
// m / mm after h meaning minutes, aaa / aaaa the Japanese day of the week.

#include <QString>
#include <string>

#include "platform/nullable.h"
#include "platform/variant.h"

namespace vt {

// An exact decimal: value = (negative ? -1 : 1) * digits * 10^exponent, with
// `digits` a string of decimal digits without leading zeros ("" for zero).
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;

  static Decimal FromDouble(double v, int significantDigits = 15);
  static Decimal FromFloat(float v) { return FromDouble(static_cast<double>(v), 7); }
  static Decimal FromInt(qint64 v);

  bool isZero() const { return digits.empty(); }
  double toDouble() const;
  // Integer and fraction digits ("" integer part for 0; `decimals` fraction
  // digits, zero-padded). Call after rounding to `decimals`.
  std::string integerDigits() const;
  std::string fractionDigits(int decimals) const;

  enum class Rounding { HalfAwayFromZero, HalfUp, HalfEven };
  // Rounds to `decimals` places after the point (negative: before it).
  Decimal rounded(int decimals, Rounding mode) const;
};

QString Format(double value, const QString& pattern);
QString Format(float value, const QString& pattern);
QString Format(qint64 value, const QString& pattern);
inline QString Format(int value, const QString& pattern) {
  return Format(static_cast<qint64>(value), pattern);
}
QString Format(const Decimal& value, const QString& pattern);
// A Variant: null gives "", Empty formats as 0, a date as a date, a text
// that holds a number as that number.
QString Format(const Variant& value, const QString& pattern);
template <class T>
QString Format(const Nullable<T>& value, const QString& pattern) {
  if (value.isNull()) return QString();
  return Format(value.value(), pattern);
}

// A day serial with a date pattern.
QString FormatDate(double serial, const QString& pattern);

}  // namespace vt

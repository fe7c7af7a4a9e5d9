/*
 * Formats numbers and day serials by pattern strings with digit placeholders, sections and date
 * letters. The Format overloads choose between FormatDate and formatNumber; a number is first
 * turned into a Decimal, so rounding and the percent shift work on decimal digits, not on binary
 * fractions. formatNumber picks the section for the sign, and formatSection rounds and fills its
 * places. A Decimal stands for its digits times ten to the exponent; the functions here strip
 * trailing zeros from the digits and represent zero by an empty string.
 */
#include "platform/vbformat.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/dayserial.h"

namespace vt {

// ---------------------------------------------------------------- Decimal

Decimal Decimal::FromDouble(double v, int significantDigits) {
  Decimal d;
  if (v == 0 || !std::isfinite(v)) return d;
  char buf[64];
  // With 15 significant digits, 12.5 prints as 1.25000000000000e+01: fifteen digits with exponent
  // 1 - 14 = -13. Stripping twelve zeros leaves "125" with exponent -1.
  std::snprintf(buf, sizeof buf, "%.*e", significantDigits - 1, v);
  const char* p = buf;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  std::string digs;
  for (; *p && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') digs.push_back(*p);
  }
  const int e10 = std::atoi(p + 1);
  d.exponent = e10 - (significantDigits - 1);
  // Drop leading zeros (none in %e output) and trailing zeros.
  while (!digs.empty() && digs.back() == '0') {
    digs.pop_back();
    ++d.exponent;
  }
  size_t lead = digs.find_first_not_of('0');
  digs = lead == std::string::npos ? std::string() : digs.substr(lead);
  d.digits = digs;
  if (d.digits.empty()) d = Decimal();
  return d;
}

Decimal Decimal::FromInt(qint64 v) {
  Decimal d;
  if (v == 0) return d;
  d.negative = v < 0;
  // Negating as unsigned gives the magnitude of the lowest qint64 too, where -v would overflow.
  unsigned long long m = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  d.digits = std::to_string(m);
  while (!d.digits.empty() && d.digits.back() == '0') {
    d.digits.pop_back();
    ++d.exponent;
  }
  return d;
}

double Decimal::toDouble() const {
  if (digits.empty()) return 0;
  std::string s = (negative ? "-" : "") + digits + "e" + std::to_string(exponent);
  return std::strtod(s.c_str(), nullptr);
}

std::string Decimal::integerDigits() const {
  if (digits.empty()) return std::string();
  if (exponent >= 0) return digits + std::string(static_cast<size_t>(exponent), '0');
  // Cuts and does not round: "125" with exponent -1 keeps 3 - 1 = 2 digits, "12". A value below 1
  // gives an empty string, and callers add a "0" where they want one.
  const int keep = static_cast<int>(digits.size()) + exponent;
  if (keep <= 0) return std::string();
  return digits.substr(0, static_cast<size_t>(keep));
}

// Returns `decimals` digits, padded with zeros and cut without rounding, so formatSection rounds
// beforehand. For 0.05 at three decimals the 5 has place -2 and goes to position 1, giving "050".
std::string Decimal::fractionDigits(int decimals) const {
  std::string out(static_cast<size_t>(std::max(decimals, 0)), '0');
  if (digits.empty() || exponent >= 0) return out;
  // Digit i of `digits` (from the left) has the place value 10^(exponent + len - 1 - i).
  const int len = static_cast<int>(digits.size());
  for (int i = 0; i < len; ++i) {
    const int place = exponent + len - 1 - i;  // -1 is the first decimal
    if (place >= 0) continue;
    const int pos = -place - 1;
    if (pos < decimals) out[static_cast<size_t>(pos)] = digits[static_cast<size_t>(i)];
  }
  return out;
}

// Splits the digits into a kept part and a removed part. For 12.345 at two decimals, "12345" with
// exponent -3 drops one digit: "1234" is kept and "5" is an exact tie, giving 12.35 away from zero
// or 12.34 half to even.
Decimal Decimal::rounded(int decimals, Rounding mode) const {
  if (digits.empty() || exponent >= -decimals) return *this;
  const int len = static_cast<int>(digits.size());
  const int drop = -decimals - exponent;  // digits to remove on the right
  std::string keep = drop >= len ? std::string() : digits.substr(0, static_cast<size_t>(len - drop));
  // The removed part compared with one half of the last kept place.
  int cmpHalf;  // -1 below, 0 exactly, 1 above
  if (drop > len) {
    cmpHalf = -1;  // the first removed digit is a leading 0
  } else {
    // Nonzero digits after a 5 break the tie: "51" lies above one half, "5" exactly on it. With
    // drop equal to len the whole number is removed, as for 0.5 at no decimals.
    const std::string rest = digits.substr(static_cast<size_t>(len - drop));
    const char first = rest[0];
    const bool tailNonZero = rest.find_first_not_of('0', 1) != std::string::npos;
    if (first > '5') cmpHalf = 1;
    else if (first < '5') cmpHalf = -1;
    else cmpHalf = tailNonZero ? 1 : 0;
  }
  bool up;  // round the magnitude up
  switch (mode) {
    case Rounding::HalfAwayFromZero:
      up = cmpHalf >= 0;
      break;
    case Rounding::HalfUp:
      up = cmpHalf > 0 || (cmpHalf == 0 && !negative);
      break;
    case Rounding::HalfEven:
    default: {
      // An empty kept part counts as an even 0, so 0.5 rounds to 0.
      const bool lastOdd = !keep.empty() && ((keep.back() - '0') % 2 == 1);
      up = cmpHalf > 0 || (cmpHalf == 0 && lastOdd);
      break;
    }
  }
  if (up) {
    // The carry runs left over nines. 9.99 at one decimal keeps "99", which turns to "00" and gets
    // a leading 1: "100" with exponent -1, stripped below to "1" with exponent 1. An empty kept
    // part becomes "1" the same way.
    int i = static_cast<int>(keep.size()) - 1;
    while (i >= 0 && keep[static_cast<size_t>(i)] == '9') {
      keep[static_cast<size_t>(i)] = '0';
      --i;
    }
    if (i < 0) keep.insert(keep.begin(), '1');
    else ++keep[static_cast<size_t>(i)];
  }
  Decimal r;
  r.negative = negative;
  r.exponent = -decimals;
  size_t lead = keep.find_first_not_of('0');
  r.digits = lead == std::string::npos ? std::string() : keep.substr(lead);
  while (!r.digits.empty() && r.digits.back() == '0') {
    r.digits.pop_back();
    ++r.exponent;
  }
  if (r.digits.empty()) {
    r.exponent = 0;
    // A value rounded to zero keeps its sign (the language prints "-0").
  }
  return r;
}

// ---------------------------------------------------------------- patterns

namespace {

struct Token {
  enum Kind { Zero, Hash, Point, Comma, Percent, Literal } kind;
  QString text;  // for Literal
};

// Splits a pattern into sections at ";" outside quotes and escapes.
QStringList splitSections(const QString& pattern) {
  // The result has at least one section, even for an empty pattern, so callers may read sec[0]
  // without a check.
  QStringList out;
  QString cur;
  bool quoted = false;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern.at(i);
    if (c == u'\\' && !quoted && i + 1 < pattern.size()) {
      cur += c;
      cur += pattern.at(++i);
      continue;
    }
    if (c == u'"') quoted = !quoted;
    if (c == u';' && !quoted) {
      out << cur;
      cur.clear();
      continue;
    }
    cur += c;
  }
  out << cur;
  return out;
}

// Adjacent literals merge into one token. A lone backslash at the end is dropped, and an unclosed
// quote runs to the end of the section.
std::vector<Token> tokenizeNumber(const QString& s) {
  std::vector<Token> t;
  auto lit = [&t](QString x) {
    if (!t.empty() && t.back().kind == Token::Literal) t.back().text += x;
    else t.push_back({Token::Literal, std::move(x)});
  };
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s.at(i);
    switch (c.unicode()) {
      case u'0': t.push_back({Token::Zero, {}}); break;
      case u'#': t.push_back({Token::Hash, {}}); break;
      case u'.': t.push_back({Token::Point, {}}); break;
      case u',': t.push_back({Token::Comma, {}}); break;
      case u'%': t.push_back({Token::Percent, {}}); break;
      case u'\\':
        if (i + 1 < s.size()) lit(QString(s.at(++i)));
        break;
      case u'"': {
        const qsizetype end = s.indexOf(u'"', i + 1);
        const qsizetype stop = end < 0 ? s.size() : end;
        lit(s.mid(i + 1, stop - i - 1));
        i = stop;
        break;
      }
      default:
        lit(QString(c));
    }
  }
  return t;
}

// Whether a pattern character outside quotes and escapes satisfies `pred`.
template <class Pred>
bool anyPatternChar(const QString& s, Pred pred) {
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s.at(i);
    if (c == u'\\') {
      ++i;
      continue;
    }
    if (c == u'"') {
      const qsizetype end = s.indexOf(u'"', i + 1);
      i = end < 0 ? s.size() : end;
      continue;
    }
    if (pred(c)) return true;
  }
  return false;
}

bool hasDigitPlaceholder(const QString& s) {
  return anyPatternChar(s, [](QChar c) { return c == u'0' || c == u'#'; });
}

bool hasDateLetter(const QString& s) {
  return anyPatternChar(s, [](QChar c) {
    switch (c.toLower().unicode()) {
      case u'y': case u'm': case u'd': case u'h': case u'n': case u's': case u'a':
        return true;
      default:
        return false;
    }
  });
}

// Prints a magnitude in one section; the sign comes through withMinus. The first pass counts
// places, then the value is scaled, rounded and padded, and the last pass walks the tokens and
// puts digits into the placeholders. Literals keep their positions: 1234567 in "000-0000" gives
// "123-4567".
QString formatSection(const Decimal& value, const QString& section, bool withMinus) {
  const std::vector<Token> t = tokenizeNumber(section);
  size_t pointAt = t.size();
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind == Token::Point) {
      pointAt = i;
      break;
    }
  }
  int intPlaces = 0, minInt = 0, decimals = 0, percents = 0;
  bool seenZero = false, grouping = false;
  int firstIntPh = -1, lastIntPh = -1;
  for (size_t i = 0; i < t.size(); ++i) {
    const auto k = t[i].kind;
    if (k == Token::Percent) ++percents;
    if (k != Token::Zero && k != Token::Hash) continue;
    if (i < pointAt) {
      ++intPlaces;
      if (firstIntPh < 0) firstIntPh = static_cast<int>(i);
      lastIntPh = static_cast<int>(i);
      if (k == Token::Zero) seenZero = true;
      // From the first 0 on, # places before the point also demand a digit: "#,##0" has four
      // places and a minimum of one digit, "0##" a minimum of three.
      if (seenZero) ++minInt;
    } else {
      ++decimals;
    }
  }
  // A comma groups thousands just when it stands between integer placeholders; elsewhere it prints
  // nothing.
  for (int i = firstIntPh + 1; i < lastIntPh; ++i) {
    if (t[static_cast<size_t>(i)].kind == Token::Comma) grouping = true;
  }

  Decimal v = value;
  // Each percent sign multiplies by 100 by moving the exponent, which is exact: 0.125 in "0.0%"
  // prints "12.5%".
  v.exponent += 2 * percents;
  if (v.digits.empty()) v.exponent = 0;
  v = v.rounded(decimals, Decimal::Rounding::HalfAwayFromZero);
  std::string intDigits = v.integerDigits();
  const std::string frac = v.fractionDigits(decimals);
  // 5 in "000" becomes "005". With no 0 before the point nothing is added, so 0.5 in "#.0" prints
  // ".5".
  if (static_cast<int>(intDigits.size()) < minInt) {
    intDigits.insert(0, static_cast<size_t>(minInt) - intDigits.size(), '0');
  }

  QString out;
  if (withMinus) out += u'-';
  // Integer part.
  if (grouping) {
    std::string g;
    for (size_t i = 0; i < intDigits.size(); ++i) {
      if (i > 0 && (intDigits.size() - i) % 3 == 0) g.push_back(',');
      g.push_back(intDigits[i]);
    }
    intDigits = g;
  }
  // Digits beyond the integer places are printed at the first placeholder: 123 in "0" has an
  // excess of 2, so "12" is put out there before the "3". Grouped text is printed whole at that
  // placeholder instead.
  const int excess = grouping ? static_cast<int>(intDigits.size())
                              : static_cast<int>(intDigits.size()) - intPlaces;
  int digitIndex = 0;  // index into intDigits of the next digit to print
  int placeSeen = 0;
  // Fraction: trailing zeros at "#" places are left out.
  std::vector<bool> fracShown(static_cast<size_t>(decimals), true);
  {
    // Walks the fraction places from the right and stops at a 0 place or a nonzero digit. 1.5 in
    // "0.0##" has the digits "500": the last two are hidden and "1.5" remains. The point itself is
    // still printed, so 1 in "0.##" gives "1.".
    int d = decimals - 1;
    for (size_t i = t.size(); i-- > pointAt;) {
      const auto k = t[i].kind;
      if (k != Token::Zero && k != Token::Hash) continue;
      if (k == Token::Hash && frac[static_cast<size_t>(d)] == '0') {
        fracShown[static_cast<size_t>(d)] = false;
        --d;
        continue;
      }
      break;
    }
  }
  int fracIndex = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    const Token& tk = t[i];
    switch (tk.kind) {
      case Token::Literal:
        out += tk.text;
        break;
      case Token::Percent:
        out += u'%';
        break;
      case Token::Comma:
        break;
      case Token::Point:
        // Without integer places the integer digits (if any) stand before
        // the point.
        if (intPlaces == 0) out += QString::fromLatin1(intDigits.data(), static_cast<qsizetype>(intDigits.size()));
        out += u'.';
        break;
      case Token::Zero:
      case Token::Hash:
        if (i < pointAt) {
          if (grouping) {
            if (placeSeen == 0) out += QString::fromLatin1(intDigits.data(), static_cast<qsizetype>(intDigits.size()));
          } else {
            if (placeSeen == 0 && excess > 0) {
              out += QString::fromLatin1(intDigits.data(), excess);
              digitIndex = excess;
            }
            // Aligns the digits to the right: 5 in "#00" is padded to "05", so the first of the
            // three places has slot -1 and the digits fill slots 0 and 1.
            const int slot = placeSeen - (intPlaces - static_cast<int>(intDigits.size()));
            // slot < 0: a place left of the number's digits (prints nothing)
            if (slot >= 0 && digitIndex < static_cast<int>(intDigits.size())) {
              out += QLatin1Char(intDigits[static_cast<size_t>(digitIndex++)]);
            }
          }
          ++placeSeen;
        } else {
          if (fracShown[static_cast<size_t>(fracIndex)]) {
            out += QLatin1Char(frac[static_cast<size_t>(fracIndex)]);
          }
          ++fracIndex;
        }
        break;
    }
  }
  return out;
}

QString formatNumber(const Decimal& value, const QString& pattern) {
  const QStringList sec = splitSections(pattern);
  if (pattern.isEmpty()) {
    // No pattern: the plain decimal text.
    std::string s = value.integerDigits();
    if (s.empty()) s = "0";
    std::string f;
    if (value.exponent < 0) {
      f = value.fractionDigits(-value.exponent);
      while (!f.empty() && f.back() == '0') f.pop_back();
    }
    QString out = QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
    if (!f.empty()) out += u'.' + QString::fromLatin1(f.data(), static_cast<qsizetype>(f.size()));
    if (value.negative && !value.isZero()) out.prepend(u'-');
    return out;
  }
  Decimal abs = value;
  abs.negative = false;
  // The sign is taken from the value before rounding, so -0.4 in "0" prints "-0".
  if (sec.size() == 1) return formatSection(abs, sec[0], value.negative && !value.isZero());
  if (value.negative && !value.isZero()) {
    // The negative section supplies its own sign: -5 in "0;(0)" prints "(5)". When it is empty,
    // the first section is used with a minus.
    if (sec[1].isEmpty()) return formatSection(abs, sec[0], true);
    return formatSection(abs, sec[1], false);
  }
  if (value.isZero() && sec.size() >= 3 && !sec[2].isEmpty()) return formatSection(abs, sec[2], false);
  return formatSection(abs, sec[0], false);
}

// The three tables share one index, 0 for Sunday, and must keep the same order.
const char16_t* const kWeekdayJa[] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};
const char* const kWeekdayEn[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kWeekdayEnLong[] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};

}  // namespace

// Walks the pattern in runs of one letter, upper and lower case alike; the length of the run picks
// the form. Quoted and escaped text is copied as it stands.
QString FormatDate(double serial, const QString& pattern) {
  const QDate d = SerialToDate(serial);
  const QTime tm = SerialToTime(serial);
  const int wd = d.dayOfWeek() % 7;  // 0 Sunday
  QString out;
  bool afterHour = false;
  auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  const QString& p = pattern;
  for (qsizetype i = 0; i < p.size();) {
    const QChar c = p.at(i);
    const QChar lc = c.toLower();
    qsizetype run = 1;
    while (i + run < p.size() && p.at(i + run).toLower() == lc) ++run;
    if (c == u'\\' && i + 1 < p.size()) {
      out += p.at(i + 1);
      i += 2;
      continue;
    }
    if (c == u'"') {
      const qsizetype end = p.indexOf(u'"', i + 1);
      const qsizetype stop = end < 0 ? p.size() : end;
      out += p.mid(i + 1, stop - i - 1);
      i = stop + 1;
      continue;
    }
    switch (lc.unicode()) {
      case u'y':
        if (run >= 3) out += QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
        else if (run == 2) out += two(d.year() % 100);
        else out += QString::number(d.dayOfYear());
        break;
      case u'm':
        // One or two m's mean minutes once after an hour, and the month otherwise: in "yyyy/mm/dd
        // hh:mm" the first is the month, the second the minutes. Separators in between do not
        // clear the flag.
        if (afterHour && run <= 2) {
          out += run == 2 ? two(tm.minute()) : QString::number(tm.minute());
          afterHour = false;
        } else {
          out += run >= 2 ? two(d.month()) : QString::number(d.month());
        }
        break;
      case u'd':
        if (run >= 4) out += QString::fromLatin1(kWeekdayEnLong[wd]);
        else if (run == 3) out += QString::fromLatin1(kWeekdayEn[wd]);
        else out += run == 2 ? two(d.day()) : QString::number(d.day());
        break;
      case u'a':
        if (run >= 4) out += QString::fromUtf16(kWeekdayJa[wd]) + QStringLiteral("曜日");
        else if (run == 3) out += QString::fromUtf16(kWeekdayJa[wd]);
        else out += QString(run, c);
        break;
      case u'h':
        out += run >= 2 ? two(tm.hour()) : QString::number(tm.hour());
        afterHour = true;
        break;
      case u'n':
        out += run >= 2 ? two(tm.minute()) : QString::number(tm.minute());
        break;
      case u's':
        out += run >= 2 ? two(tm.second()) : QString::number(tm.second());
        break;
      default:
        out += QString(run, c);
        break;
    }
    i += run;
  }
  return out;
}

QString Format(const Decimal& value, const QString& pattern) { return formatNumber(value, pattern); }

QString Format(double value, const QString& pattern) {
  const QStringList sec = splitSections(pattern);
  // A pattern whose first section has date letters and no digit placeholder treats the number as a
  // day serial: "yyyy/mm/dd" does, "0" does not. Quoted and escaped letters do not count.
  if (!pattern.isEmpty() && !hasDigitPlaceholder(sec[0]) && hasDateLetter(sec[0])) {
    return FormatDate(value, pattern);
  }
  return formatNumber(Decimal::FromDouble(value), pattern);
}

QString Format(float value, const QString& pattern) {
  return formatNumber(Decimal::FromFloat(value), pattern);
}

QString Format(qint64 value, const QString& pattern) {
  const QStringList sec = splitSections(pattern);
  if (!pattern.isEmpty() && !hasDigitPlaceholder(sec[0]) && hasDateLetter(sec[0])) {
    return FormatDate(static_cast<double>(value), pattern);
  }
  return formatNumber(Decimal::FromInt(value), pattern);
}

// Sends the stored type to the matching overload; Null and Bytes give an empty text, and Empty is
// formatted as 0.
QString Format(const Variant& value, const QString& pattern) {
  switch (value.type()) {
    case Variant::Type::Null:
      return QString();
    case Variant::Type::Empty:
      return Format(qint64{0}, pattern);
    case Variant::Type::Integer:
      return Format(value.toInt64(), pattern);
    case Variant::Type::Double:
      return Format(value.toDouble(), pattern);
    case Variant::Type::Date:
      if (pattern.isEmpty()) return FormatDate(value.toDouble(), QStringLiteral("yyyy/mm/dd"));
      // A stored date needs no date letter in the pattern: it goes to FormatDate unless a digit
      // placeholder asks for the serial as a number.
      return hasDigitPlaceholder(pattern) ? Format(value.toDouble(), pattern)
                                          : FormatDate(value.toDouble(), pattern);
    case Variant::Type::String: {
      bool ok = false;
      const double d = value.toString().trimmed().toDouble(&ok);
      // A numeric text such as " 12 " is formatted like the double 12; other text is returned
      // untrimmed, with the pattern ignored.
      if (ok) return Format(d, pattern);
      return value.toString();
    }
    case Variant::Type::Bytes:
      return QString();
  }
  return QString();
}

}  // namespace vt

/*
 * Carries out the Jet dialect's functions and operators inside SQLite. RegisterFunctions installs
 * the table of entries on a connection, each with its plain C++ function as user data. When a
 * statement runs, SQLite enters Call, which turns the arguments into Variants, runs that function
 * and hands the result back. A raised error is kept in a slot per thread and also reported to
 * SQLite as a failed call, so the code that ran the statement can fetch the original with
 * TakeFunctionError on that same thread.
 */
#include "platform/jetfunctions.h"

#include <sqlite3.h>

#include <cmath>

#include "platform/dayserial.h"
#include "platform/variant.h"
#include "platform/vbformat.h"

namespace vt::jetsql {

namespace {

// SQLite runs a function on the thread that steps the statement, so a slot per thread keeps the
// errors of connections used in parallel apart.
thread_local std::optional<VbError> g_pendingError;

[[noreturn]] void InvalidArgument() {
  Raise(5, QStringLiteral("プロシージャの呼び出し、または引数が不正です。"));
}

// The lengths come from SQLite and not from a terminating zero, so zero bytes inside a text or
// blob do not cut it short. The bytes are copied because SQLite lends its pointers only for a
// short time.
Variant FromValue(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return Variant(static_cast<qint64>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return Variant(sqlite3_value_double(v));
    case SQLITE_TEXT:
      return Variant(
          QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
    case SQLITE_BLOB:
      return Variant(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default: return Variant(vt::null);
  }
}

// SQLite has no date type, so a Date leaves as its plain day serial, a double. Empty and Null both
// become NULL.
void SetResult(sqlite3_context* ctx, const Variant& v) {
  switch (v.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null: sqlite3_result_null(ctx); break;
    case Variant::Type::Integer: sqlite3_result_int64(ctx, v.toInt64()); break;
    case Variant::Type::Double:
    case Variant::Type::Date: sqlite3_result_double(ctx, v.toDouble()); break;
    case Variant::Type::String: {
      const QByteArray u = v.toString().toUtf8();
      // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which it must, since the local
      // buffer is gone when this block ends.
      sqlite3_result_text(ctx, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
      break;
    }
    case Variant::Type::Bytes: {
      const QByteArray b = v.toBytes();
      sqlite3_result_blob(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
      break;
    }
  }
}

using Fn = Variant (*)(const std::vector<Variant>& args);

// The one entry point for SQLite. Everything thrown has to be caught here, because a C++ exception
// must not unwind through SQLite's C frames. SQLite's own error carries only the message, so the
// full error is kept in g_pendingError.
void Call(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  const Fn fn = reinterpret_cast<Fn>(sqlite3_user_data(ctx));
  try {
    std::vector<Variant> args;
    args.reserve(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i) args.push_back(FromValue(argv[i]));
    SetResult(ctx, fn(args));
  } catch (...) {
    g_pendingError = CurrentError();
    sqlite3_result_error(ctx, g_pendingError->Description().toUtf8().constData(), -1);
  }
}

qint64 RoundToWhole(const Variant& v) { return v.toInt64(); }  // halves to even

// Takes a date as a serial or as text; text that ParseDate refuses is a type mismatch. Callers
// deal with Null first.
double DateOf(const Variant& v) {
  if (v.type() == Variant::Type::String) {
    double s = 0;
    if (ParseDate(v.toString(), &s)) return s;
    Raise(ErrTypeMismatch, QStringLiteral("型が一致しません。"));
  }
  return v.toDouble();
}

// Whole seconds since the epoch of a serial (the fraction counts away from
// the epoch before it, as the date part does).
qint64 SecondsOf(double serial) {
  // Serial -1.25 is 1899-12-29 06:00, which gives -1 * 86400 + 21600 = -64800 seconds.
  return static_cast<qint64>(QDate(1899, 12, 30).daysTo(SerialToDate(serial))) * 86400 +
         SerialToTime(serial).msecsSinceStartOfDay() / 1000;
}

// C++ division cuts towards zero, so one is taken off when the signs differ and a remainder is
// left: FloorDiv(-1, 3600) is -1, not 0. The divisor must not be zero.
qint64 FloorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// The inverse of SecondsOf. For -64800, days is -1 and rest is 21600, so the result is -1 - 0.25 =
// -1.25; adding the rest instead would give -0.75, another moment.
double SerialOfSeconds(qint64 secs) {
  const qint64 days = FloorDiv(secs, 86400), rest = secs - days * 86400;
  // Before the epoch the serial counts the day backwards and the time forwards.
  return days < 0 ? static_cast<double>(days) - rest / 86400.0 : static_cast<double>(days) + rest / 86400.0;
}

bool IsNull(const Variant& v) { return v.isNull(); }

// Strips U+0020 only: tabs and full-width blanks stay. In a text of blanks alone, b reaches e, the
// second loop stops at once and the result is empty.
QString TrimSpaces(const QString& s, bool left, bool right) {
  qsizetype b = 0, e = s.size();
  if (left) {
    while (b < e && s[b] == u' ') ++b;
  }
  if (right) {
    while (e > b && s[e - 1] == u' ') --e;
  }
  return s.mid(b, e - b);
}

// ---------------------------------------------------------------- functions

Variant Concat(const std::vector<Variant>& a) {
  // A single Null joins as an empty text, but two of them give Null.
  if (IsNull(a[0]) && IsNull(a[1])) return Variant(vt::null);
  return Variant(a[0].toString() + a[1].toString());
}

Variant IntDiv(const std::vector<Variant>& a) {
  if (IsNull(a[0]) || IsNull(a[1])) return Variant(vt::null);
  const qint64 x = RoundToWhole(a[0]), y = RoundToWhole(a[1]);
  if (y == 0) Raise(ErrDivisionByZero, QStringLiteral("0 で除算しました。"));
  return Variant(x / y);
}

Variant Mod(const std::vector<Variant>& a) {
  if (IsNull(a[0]) || IsNull(a[1])) return Variant(vt::null);
  const qint64 x = RoundToWhole(a[0]), y = RoundToWhole(a[1]);
  if (y == 0) Raise(ErrDivisionByZero, QStringLiteral("0 で除算しました。"));
  // The result takes the sign of the left operand: -7 Mod 3 is -1.
  return Variant(x % y);
}

Variant Pow(const std::vector<Variant>& a) {
  if (IsNull(a[0]) || IsNull(a[1])) return Variant(vt::null);
  return Variant(std::pow(a[0].toDouble(), a[1].toDouble()));
}

Variant FormatFn(const std::vector<Variant>& a) {
  if (IsNull(a[0])) return Variant(vt::null);
  const QString pattern = a.size() > 1 ? a[1].toString() : QString();
  return Variant(Format(a[0], pattern));
}

// Reads a position or length argument. Null and negative values raise an error, and because the
// callers run this before they look at the text, a bad count fails even when the text is Null.
qsizetype Count(const Variant& v) {
  if (IsNull(v)) RaiseInvalidNull();
  const qint64 n = v.toInt64();
  if (n < 0) InvalidArgument();
  return static_cast<qsizetype>(n);
}

Variant Left(const std::vector<Variant>& a) {
  const qsizetype n = Count(a[1]);
  if (IsNull(a[0])) return Variant(vt::null);
  return Variant(a[0].toString().left(n));
}

Variant Right(const std::vector<Variant>& a) {
  const qsizetype n = Count(a[1]);
  if (IsNull(a[0])) return Variant(vt::null);
  return Variant(a[0].toString().right(n));
}

Variant Mid(const std::vector<Variant>& a) {
  const qsizetype start = Count(a[1]);
  if (start < 1) InvalidArgument();
  // Positions count from 1 while QString counts from 0, hence start - 1 below. A length of -1
  // means the rest of the text: Mid("abcdef", 2) gives "bcdef" and Mid("abcdef", 2, 3) gives
  // "bcd".
  const qsizetype len = a.size() > 2 ? Count(a[2]) : -1;
  if (IsNull(a[0])) return Variant(vt::null);
  return Variant(a[0].toString().mid(start - 1, len));
}

Variant Len(const std::vector<Variant>& a) {
  if (IsNull(a[0])) return Variant(vt::null);
  return Variant(static_cast<qint64>(a[0].toString().size()));
}

// With three arguments the first is the start position and k moves the two texts along by one.
Variant InStr(const std::vector<Variant>& a) {
  qsizetype start = 1;
  size_t k = 0;
  if (a.size() == 3) {
    start = Count(a[0]);
    if (start < 1) InvalidArgument();
    k = 1;
  }
  if (IsNull(a[k]) || IsNull(a[k + 1])) return Variant(vt::null);
  const QString s = a[k].toString(), find = a[k + 1].toString();
  // This test comes before the one for an empty search text, so searching an empty text gives 0
  // even for an empty search text.
  if (start > s.size()) return Variant(qint64{0});
  if (find.isEmpty()) return Variant(static_cast<qint64>(start));
  // InStr(3, "abcabc", "A") searches from index 2, finds index 3 and returns 4. A miss is -1,
  // which the added 1 turns into 0.
  return Variant(static_cast<qint64>(s.indexOf(find, start - 1, Qt::CaseInsensitive) + 1));
}

Variant Trim(const std::vector<Variant>& a) {
  if (IsNull(a[0])) return Variant(vt::null);
  return Variant(TrimSpaces(a[0].toString(), true, true));
}
Variant LTrim(const std::vector<Variant>& a) {
  if (IsNull(a[0])) return Variant(vt::null);
  return Variant(TrimSpaces(a[0].toString(), true, false));
}
Variant RTrim(const std::vector<Variant>& a) {
  if (IsNull(a[0])) return Variant(vt::null);
  return Variant(TrimSpaces(a[0].toString(), false, true));
}

// The number at the start of a text; blanks, tabs and line feeds anywhere
// are skipped, the first other character that cannot continue the number
// ends it.
Variant Val(const std::vector<Variant>& a) {
  if (IsNull(a[0])) RaiseInvalidNull();
  if (a[0].isNumeric()) return Variant(a[0].toDouble());
  QString digits;
  bool dot = false, exp = false;
  const QString s = a[0].toString();
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c == u' ' || c == u'\t' || c == u'\n') continue;
    if (c.unicode() < 0x80 && c.isDigit()) {
      digits += c;
    } else if ((c == u'+' || c == u'-') && (digits.isEmpty() || digits.endsWith(u'E'))) {
      digits += c;
    } else if (c == u'.' && !dot && !exp) {
      dot = true;
      digits += c;
    } else if ((c == u'e' || c == u'E' || c == u'd' || c == u'D') && !exp && !digits.isEmpty()) {
      exp = true;
      digits += u'E';
    } else {
      break;
    }
  }
  while (!digits.isEmpty() && !digits.back().isDigit() && digits.back() != u'.') digits.chop(1);
  // Signs and exponent marks left at the end are gone by now, so "1E+" reads as 1. What still is
  // no number, such as a lone point, gives 0 and no error.
  bool ok = false;
  const double d = digits.toDouble(&ok);
  return Variant(ok ? d : 0.0);
}

Variant Int(const std::vector<Variant>& a) {
  if (IsNull(a[0])) return Variant(vt::null);
  // A whole number goes back as it is, so it stays an integer and loses no digits in a double.
  // Others round down: -2.5 gives -3.
  if (a[0].type() == Variant::Type::Integer) return a[0];
  return Variant(std::floor(a[0].toDouble()));
}

Variant NowFn(const std::vector<Variant>&) { return Variant(Now()); }
Variant DateFn(const std::vector<Variant>&) { return Variant(Today()); }

Variant YearFn(const std::vector<Variant>& a) {
  if (IsNull(a[0])) return Variant(vt::null);
  return Variant(Year(DateOf(a[0])));
}
Variant MonthFn(const std::vector<Variant>& a) {
  if (IsNull(a[0])) return Variant(vt::null);
  return Variant(Month(DateOf(a[0])));
}
Variant DayFn(const std::vector<Variant>& a) {
  if (IsNull(a[0])) return Variant(vt::null);
  return Variant(Day(DateOf(a[0])));
}

enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

// Codes are compared without regard to case. Note that "m" is the month and "n" the minute; an
// unknown code raises an error.
Interval IntervalOf(const Variant& v) {
  const QString s = v.toString().toLower();
  if (s == u"yyyy") return Interval::Year;
  if (s == u"q") return Interval::Quarter;
  if (s == u"m") return Interval::Month;
  if (s == u"y") return Interval::DayOfYear;
  if (s == u"d") return Interval::Day;
  if (s == u"w") return Interval::Weekday;
  if (s == u"ww") return Interval::Week;
  if (s == u"h") return Interval::Hour;
  if (s == u"n") return Interval::Minute;
  if (s == u"s") return Interval::Second;
  InvalidArgument();
}

qint64 DayNumber(double serial) { return SerialDayNumber(serial); }

// The interval is checked first and then the count, so a wrong code or a Null count fails even
// when the date is Null. Only a Null date gives Null.
Variant DateAdd(const std::vector<Variant>& a) {
  const Interval iv = IntervalOf(a[0]);
  if (IsNull(a[1])) RaiseInvalidNull();
  if (IsNull(a[2])) return Variant(vt::null);
  const qint64 n = RoundToWhole(a[1]);
  const double d = DateOf(a[2]);
  double r = d;
  switch (iv) {
    case Interval::Year: r = AddMonths(d, static_cast<int>(n * 12)); break;
    case Interval::Quarter: r = AddMonths(d, static_cast<int>(n * 3)); break;
    case Interval::Month: r = AddMonths(d, static_cast<int>(n)); break;
    case Interval::DayOfYear:
    case Interval::Day:
    case Interval::Weekday: r = d + static_cast<double>(n); break;
    case Interval::Week: r = d + static_cast<double>(n * 7); break;
    // Times of day go through whole seconds, because before the epoch a plain addition to the
    // serial would move the time the wrong way.
    case Interval::Hour: r = SerialOfSeconds(SecondsOf(d) + n * 3600); break;
    case Interval::Minute: r = SerialOfSeconds(SecondsOf(d) + n * 60); break;
    case Interval::Second: r = SerialOfSeconds(SecondsOf(d) + n); break;
  }
  return Variant::Date(r);
}

// Counts the calendar boundaries between two dates, not the elapsed time: from 31 December to 1
// January is one year, one quarter and one month. The result is negative when the second date is
// the earlier one.
Variant DateDiff(const std::vector<Variant>& a) {
  const Interval iv = IntervalOf(a[0]);
  if (IsNull(a[1]) || IsNull(a[2])) return Variant(vt::null);
  const double d1 = DateOf(a[1]), d2 = DateOf(a[2]);
  const QDate q1 = SerialToDate(d1), q2 = SerialToDate(d2);
  switch (iv) {
    case Interval::Year: return Variant(static_cast<qint64>(q2.year() - q1.year()));
    case Interval::Quarter:
      return Variant(static_cast<qint64>((q2.year() * 4 + (q2.month() - 1) / 3) -
                                         (q1.year() * 4 + (q1.month() - 1) / 3)));
    case Interval::Month:
      return Variant(static_cast<qint64>((q2.year() * 12 + q2.month()) - (q1.year() * 12 + q1.month())));
    case Interval::DayOfYear:
    case Interval::Day: return Variant(DayNumber(d2) - DayNumber(d1));
    // Full spans of seven days, cut towards zero: 13 days give 1.
    case Interval::Weekday: return Variant((DayNumber(d2) - DayNumber(d1)) / 7);
    case Interval::Week: {
      // Sundays crossed: the distance between the Sundays that start each week.
      const qint64 s1 = DayNumber(d1) - (Weekday(d1) - 1), s2 = DayNumber(d2) - (Weekday(d2) - 1);
      // From a Saturday to the next day, the week starts lie 7 days apart, so the result is 1
      // although only one day has passed.
      return Variant((s2 - s1) / 7);
    }
    // Flooring each side counts the full hours passed on the clock: 9:59 to 10:01 gives 1. It also
    // keeps the count right for moments before the epoch.
    case Interval::Hour: return Variant(FloorDiv(SecondsOf(d2), 3600) - FloorDiv(SecondsOf(d1), 3600));
    case Interval::Minute: return Variant(FloorDiv(SecondsOf(d2), 60) - FloorDiv(SecondsOf(d1), 60));
    case Interval::Second: return Variant(SecondsOf(d2) - SecondsOf(d1));
  }
  return Variant(vt::null);
}

// Int of a number without going through variants (the analyses call it on
// every row); anything else as Call does.
void CallInt(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_INTEGER: sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0])); return;
    case SQLITE_FLOAT: sqlite3_result_double(ctx, std::floor(sqlite3_value_double(argv[0]))); return;
    default: Call(ctx, argc, argv); return;
  }
}

struct Entry {
  const char* name;
  int args;  // -1: several counts, checked by the translator
  Fn fn;
  // Lets SQLite compute a call with constant arguments once per statement. It is false for the two
  // that read the clock.
  bool deterministic;
};

const Entry kFunctions[] = {
    {"jet_concat", 2, Concat, true},    {"jet_idiv", 2, IntDiv, true},
    {"jet_mod", 2, Mod, true},          {"jet_pow", 2, Pow, true},
    {"jet_format", -1, FormatFn, true}, {"jet_left", 2, Left, true},
    {"jet_right", 2, Right, true},      {"jet_mid", -1, Mid, true},
    {"jet_len", 1, Len, true},          {"jet_instr", -1, InStr, true},
    {"jet_trim", 1, Trim, true},        {"jet_ltrim", 1, LTrim, true},
    {"jet_rtrim", 1, RTrim, true},      {"jet_val", 1, Val, true},
    {"jet_int", 1, Int, true},          {"jet_now", 0, NowFn, false},
    {"jet_date", 0, DateFn, false},     {"jet_year", 1, YearFn, true},
    {"jet_month", 1, MonthFn, true},    {"jet_day", 1, DayFn, true},
    {"jet_dateadd", 3, DateAdd, true},  {"jet_datediff", 3, DateDiff, true},
};

}  // namespace

void RegisterFunctions(sqlite3* db) {
  for (const Entry& e : kFunctions) {
    const int flags = SQLITE_UTF8 | (e.deterministic ? SQLITE_DETERMINISTIC : 0);
    sqlite3_create_function_v2(db, e.name, e.args, flags, reinterpret_cast<void*>(e.fn),
                               e.fn == Int ? CallInt : Call, nullptr, nullptr, nullptr);
  }
}

// The swap empties the slot, so an error is handed out once and cannot be taken for that of a
// later statement.
std::optional<VbError> TakeFunctionError() {
  std::optional<VbError> e;
  e.swap(g_pendingError);
  return e;
}

}  // namespace vt::jetsql

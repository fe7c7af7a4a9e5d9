#include "common/basFunction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "common/basData.h"
#include "platform/dateformats.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"

namespace basFunction {

namespace {
// The whole day of a date: nearest integer, halves to the even day (a time
// of day after noon counts as the next day).
qint64 wholeDay(double datDate) { return vt::SerialDayNumber(datDate, vt::DayRounding::Nearest); }

qint32 checked32(qint64 v) {
  if (v > std::numeric_limits<qint32>::max() || v < std::numeric_limits<qint32>::min()) {
    vt::Raise(vt::ErrOverflow, QStringLiteral("オーバーフローしました。"));
  }
  return static_cast<qint32>(v);
}
}  // namespace

QString FormatRaceID(qint32 lngRaceID) {
  // Callers caption race after race of one day (the import shows every
  // race it writes): the day's text and the race numbers' are kept from the
  // last call instead of formatted again each time.
  struct Texts {
    double day = -1;
    QString date;
    std::array<QString, 100> races;
  };
  thread_local Texts texts;
  const double day = RaceIDDate(lngRaceID);
  const int race = RaceIDRace(lngRaceID);
  if (day < 0 || race < 0) {
    return vt::FormatDate(day, vt::kDayHeadingFormat + u' ') + basData::GetJyoName(RaceIDJyo(lngRaceID)) +
           u' ' + vt::Format(race, QStringLiteral("0R"));
  }
  if (day != texts.day) {
    texts.date = vt::FormatDate(day, vt::kDayHeadingFormat + u' ');
    texts.day = day;
  }
  QString& number = texts.races[static_cast<size_t>(race)];
  if (number.isNull()) number = vt::Format(race, QStringLiteral("0R"));
  return texts.date + basData::GetJyoName(RaceIDJyo(lngRaceID)) + u' ' + number;
}

qint32 GetRaceIDFrom(double datDate) { return checked32(wholeDay(datDate) * 10000); }

qint32 GetRaceIDTo(double datDate) { return checked32(wholeDay(datDate) * 10000 + 9999); }

qint32 MakeRaceID(double datDate, int intJyo, int intRNumber) {
  return checked32(wholeDay(datDate) * 10000 + intJyo * 100 + intRNumber);
}

QString MakeRaceIDWhere(const double& datFrom, const double& datTo) {
  return QStringLiteral("(Ｔレース.レースＩＤ Between ") + QString::number(GetRaceIDFrom(datFrom)) +
         QStringLiteral(" And ") + QString::number(GetRaceIDTo(datTo)) + u')';
}

double GetKiStartDate(double datDate) {
  const int y = vt::Year(datDate);
  if (datDate < vt::ToSerial(y, 5, 1)) return vt::ToSerial(y - 1, 11, 1);
  if (datDate < vt::ToSerial(y, 11, 1)) return vt::ToSerial(y, 5, 1);
  return vt::ToSerial(y, 11, 1);
}

void GetKiOfDate(int& intYear, int& intKi, double datDate) {
  const int y = vt::Year(datDate);
  if (datDate < vt::ToSerial(y, 5, 1)) {
    intYear = y;
    intKi = 1;
  } else if (datDate < vt::ToSerial(y, 11, 1)) {
    intYear = y;
    intKi = 2;
  } else {
    intYear = y + 1;
    intKi = 1;
  }
}

double GetDataStartMonth(double datDate) {
  const double back = vt::AddMonths(datDate, -5);
  return vt::ToSerial(vt::Year(back), vt::Month(back), 1);
}

int GetDaysInMonth(int intYear, int intMonth) {
  switch (intMonth) {
    case 4: case 6: case 9: case 11:
      return 30;
    case 2:
      return (intYear % 400 == 0 || (intYear % 4 == 0 && intYear % 100 != 0)) ? 29 : 28;
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
      return 31;
    default:
      return 0;
  }
}

vt::Nullable<int> GetAge(const vt::Nullable<double>& datBirthday, double datDate) {
  if (datBirthday.isNull()) return vt::null;
  const double birth = datBirthday.value();
  int age = vt::Year(datDate) - vt::Year(birth);
  const double anniversary = vt::DateSerial(vt::Year(datDate), vt::Month(birth), vt::Day(birth));
  if (std::trunc(datDate) < anniversary) --age;
  return age;
}

double RoundOff(double value) {
  // Taking the value to 15 significant digits moves it by at most
  // 0.5e-14 of its size. Further than that from a half, it cannot cross one,
  // and the result is the whole number below or above without the decimal
  // detour (the rounding of every index and probability shown). An exact
  // half below 1e14 (an average of whole numbers, say) has at most 15
  // digits: the detour would keep it as it is and round it up.
  const double magnitude = std::fabs(value);
  if (magnitude < 4.0e15) {  // false for NaN
    const double whole = std::floor(value);
    const double fraction = value - whole;
    if (std::fabs(fraction - 0.5) > magnitude * 1e-13 + 1e-15) {
      return (fraction > 0.5 ? whole + 1 : whole) + 0.0;  // + 0.0 turns -0 into 0
    }
    if (fraction == 0.5 && magnitude < 1e14) return whole + 1 + 0.0;
  }
  const vt::Decimal d = vt::Decimal::FromDouble(value).rounded(0, vt::Decimal::Rounding::HalfUp);
  return d.toDouble() + 0.0;  // + 0.0 turns -0 into 0
}

vt::Nullable<double> RoundOff(const vt::Nullable<double>& value) {
  if (value.isNull()) return vt::null;
  return RoundOff(value.value());
}

std::vector<double> RoundPartsToTotal(const std::vector<double>& parts, double dblTotal, int intDecimals) {
  const double scale = std::pow(10.0, intDecimals);
  // In units of the last decimal, taken to a millionth of one first, so that
  // 0.3 (2.9999999999999996 units) is 3 units and not 2 and a remainder.
  const auto units = [](double value) { return RoundOff(value * 1e6) / 1e6; };
  const size_t n = parts.size();
  std::vector<double> exact(n), shown(n);
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    exact[i] = units(parts[i] * scale);
    shown[i] = RoundOff(exact[i]);
    sum += shown[i];
  }
  // The units the rounded parts are off (held within one a part, should the
  // parts not add up to the total), and the parts that rounding moved the
  // furthest the other way, the largest first on a tie.
  const double off = std::clamp(RoundOff(units(dblTotal * scale)) - sum, -static_cast<double>(n),
                                static_cast<double>(n));
  const double step = off > 0 ? 1 : -1;
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  const auto moved = [&](size_t i) { return RoundOff((exact[i] - shown[i]) * step * 1e6); };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (moved(a) != moved(b)) return moved(a) > moved(b);
    return std::fabs(exact[a]) > std::fabs(exact[b]);
  });
  for (size_t k = 0; k < static_cast<size_t>(std::fabs(off)); ++k) shown[order[k]] += step;
  for (double& v : shown) v = v / scale + 0.0;  // + 0.0 turns -0 into 0
  return shown;
}

}  // namespace basFunction

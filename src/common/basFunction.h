#pragma once
// basFunction: race identifiers, dates, terms and the program's one rounding
// rule. Free functions without state.

#include <QString>
#include <vector>

#include "platform/nullable.h"

namespace basFunction {

// RaceID = whole day number * 10000 + venue * 100 + race number.
QString FormatRaceID(qint32 lngRaceID);
qint32 GetRaceIDFrom(double datDate);
qint32 GetRaceIDTo(double datDate);
QString MakeRaceIDWhere(const double& datFrom, const double& datTo);

inline double RaceIDDate(qint32 lngRaceID) { return lngRaceID / 10000; }
inline int RaceIDJyo(qint32 lngRaceID) { return (lngRaceID / 100) % 100; }
inline int RaceIDRace(qint32 lngRaceID) { return lngRaceID % 100; }
qint32 MakeRaceID(double datDate, int intJyo, int intRNumber);

// Racer terms: term 1 of year Y holds 1 Nov (Y-1) .. 30 Apr Y, term 2 of
// year Y holds 1 May .. 31 Oct Y.
double GetKiStartDate(double datDate);
void GetKiOfDate(int& intYear, int& intKi, double datDate);
double GetDataStartMonth(double datDate);
int GetDaysInMonth(int intYear, int intMonth);
vt::Nullable<int> GetAge(const vt::Nullable<double>& datBirthday, double datDate);

// Round half up (towards plus infinity) on the decimal value of the number
// taken to 15 significant digits; null stays null.
vt::Nullable<double> RoundOff(const vt::Nullable<double>& value);
double RoundOff(double value);

// Parts rounded to `intDecimals` decimals so that, shown, they add up to
// `dblTotal` rounded so (RoundOff): each part is rounded (RoundOff), and
// when they then miss the total by k units, the k parts that rounding moved
// the furthest away from it give one back (on a tie, the largest part, then
// the first). A part thus moves by less than one unit. Used wherever a sum
// is shown with its parts.
//
//   RoundPartsToTotal({0.26, 0.26, 0.26}, 0.78, 1) == {0.2, 0.3, 0.3}   // 0.8, not 0.9
std::vector<double> RoundPartsToTotal(const std::vector<double>& parts, double dblTotal, int intDecimals);

// The default data folder: the user's data folder & "Vantorel/", created
// when missing (see basAPI).
QString GetDefaultDataFolder();

}  // namespace basFunction

// The display and grid-cell helpers and the input checks of the module.
#include "common/basFunctionCheck.h"    // IWYU pragma: export
#include "common/basFunctionDisplay.h"  // IWYU pragma: export

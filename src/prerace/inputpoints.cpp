/*
 * Turns a finish code into four kinds of points through free functions that share only constants
 * and two code tests. Each function tries the places first, then the other scoring codes, and lets
 * what remains fall through to null, so 0 and null stay distinct results.
 */
#include "prerace/inputpoints.h"

#include "platform/dayserial.h"
#include "platform/vberror.h"

namespace prerace {

namespace {

constexpr int kS1 = 11, kS2 = 12, kF = 13, kL1 = 15, kK1 = 17;

// Guards the table lookups: code - 1 is a valid index only after this holds.
bool IsPlace(const NullInt& code) { return code >= 1 && code <= 6; }
// The finishes that count with 0 points: S1, S2, F, L1, K1.
bool IsZeroFinish(const NullInt& code) {
  return code == kS1 || code == kS2 || code == kF || code == kL1 || code == kK1;
}
// Points of places 1..6 (racer and motor/boat finish points).
constexpr int kPlacePoints[6] = {10, 8, 6, 4, 2, 1};

// Each date is the first day of its new rule, since the comparisons below put the day itself on
// the new side.
const double kSGBonusChange = vt::ToSerial(2004, 5, 1);
const double kIhanFrom = vt::ToSerial(2005, 5, 1);
const double kFlying30From = vt::ToSerial(2025, 5, 1);

}  // namespace

NullInt GetSenshuChakujunTen(double datRace, int intGrade, const NullInt& code) {
  if (IsPlace(code)) {
    int bonus = 0;
    // Place 2 in grade 1 gives 8 + 3 = 11 before the change and 8 + 2 = 10 after; an unknown grade
    // simply gets no bonus.
    if (intGrade == 1) {
      bonus = datRace < kSGBonusChange ? 3 : 2;
    } else if (intGrade == 2 || intGrade == 3) {
      bonus = 1;
    }
    return kPlacePoints[code.value() - 1] + bonus;
  }
  if (IsZeroFinish(code)) return 0;
  return vt::null;
}

NullInt GetMBChakujunTen(const NullInt& code) {
  if (IsPlace(code)) return kPlacePoints[code.value() - 1];
  if (IsZeroFinish(code)) return 0;
  return vt::null;
}

NullInt GetJikoTen(double datRace, const NullInt& code, const NullInt& intIhan, quint8 bytFKaisu) {
  if (code.isNull()) return vt::null;
  NullInt finish = vt::null;
  if (IsPlace(code)) {
    finish = 0;
  } else if (code == kS1 || code == kK1) {
    finish = 10;
  } else if (code == kS2) {
    finish = 15;
  } else if (code == kF) {
    finish = datRace >= kFlying30From && bytFKaisu >= 1 ? 30 : 20;
  } else if (code == kL1) {
    finish = 20;
  }
  if (datRace < kIhanFrom) return finish;
  NullInt ihan = vt::null;
  if (intIhan == 0) {
    ihan = 0;
  } else if (intIhan == 1 || intIhan == 2) {
    ihan = 2;
  } else if (intIhan == 3) {
    ihan = 4;
  }
  // Null stays null through addition, so a lone part is returned by itself: code 0 with violation
  // 1 gives 2.
  if (finish.isNull()) return ihan;
  if (ihan.isNull()) return finish;
  return finish + ihan;
}

NullInt GetNoryokuShisuTen(int intGrade, const NullInt& code) {
  static constexpr int kTable[3][6] = {
      {85, 82, 77, 73, 69, 65},  // ＳＧ, ＧⅠ
      {70, 67, 62, 58, 54, 50},  // ＧⅡ
      {60, 58, 55, 50, 40, 30},  // ＧⅢ, 一般戦
  };
  if (IsPlace(code)) {
    int row = 0;
    // The grade is checked only for a place, so a zero finish returns 0 whatever the grade.
    switch (intGrade) {
      case 1:
      case 2: row = 0; break;
      case 3: row = 1; break;
      case 4:
      case 5: row = 2; break;
      default: vt::RaiseSubscript();
    }
    return kTable[row][code.value() - 1];
  }
  if (IsZeroFinish(code)) return 0;
  return vt::null;
}

}  // namespace prerace

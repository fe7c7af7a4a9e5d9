#pragma once
// The points a finish earns in a racer's race, as the pre-race input gives
// them to the racer's earlier race of the day: racer finish points
// (選手着順点), motor/boat finish points (ＭＢ着順点), accident points (事故点)
// and ability-index points (能力指数点). No state.
//
// Finish codes are ChakujunCode values: 1..6 places, 10 S0, 11 S1, 12 S2,
// 13 F, 14 L0, 15 L1, 16 K0, 17 K1, 0 none. A null result means the race
// earns no points of that kind and does not count; a null code gives null
// from all four. Dates are day serials; grades GradeCode (1 ＳＧ, 2 ＧⅠ,
// 3 ＧⅡ, 4 ＧⅢ, 5 一般戦).

#include "prerace/inputrecords.h"

namespace prerace {

// Places 1..6: 10, 8, 6, 4, 2, 1 plus the grade's bonus (ＳＧ 3 before
// 2004-05-01 and 2 from then, ＧⅠ and ＧⅡ 1, others 0); S1, S2, F, L1, K1: 0.
NullInt GetSenshuChakujunTen(double datRace, int intGrade, const NullInt& code);
// Places 1..6: 10, 8, 6, 4, 2, 1; S1, S2, F, L1, K1: 0.
NullInt GetMBChakujunTen(const NullInt& code);
// The finish part (places 0, S1 10, S2 15, F 20 or, from 2025-05-01 with an
// F count of 1 or more, 30, L1 20, K1 10) and from 2005-05-01 the violation
// part (violation 0: 0, 1 or 2: 2, 3: 4, another or null: none): their sum,
// the one present, or null. So a code without a finish part (0, S0, L0, K0)
// still gives the violation part.
NullInt GetJikoTen(double datRace, const NullInt& code, const NullInt& intIhan, quint8 bytFKaisu);
// Places 1..6 by the grade's table; S1, S2, F, L1, K1: 0. A place in a grade
// outside 1..5 raises ErrSubscript (there is no table for it).
NullInt GetNoryokuShisuTen(int intGrade, const NullInt& code);

}  // namespace prerace

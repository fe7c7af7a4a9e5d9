#pragma once
// A racer's statistics over a period: one forward-only pass over the rows of
// Ｑ選手成績 (the racer's races with results from the first to the last day)
// into plain tallies, which the window's grids then show.
//
// Per row: a start has 選手着順点 of 0 or more; a timed start has 着順 12 or
// less and Ｓタイミング 0 or more (flying starts and the classes F, L0, L1,
// K0, K1 stay out of the start averages); a paid row has 的中払戻金 0 or more
// and 有効艇数, adding the payout and 有効艇数 - 1 to the return rate; 記念 is
// Ｒグレードコード 2 or less, a final 競走種別コード 1. A null value passes no
// test. A row whose boat, course, grade or venue lies outside 1..6, 1..6,
// 1..5, 1..24 is left out of that tally only.

#include <array>

#include "platform/dbengine.h"

namespace racershukei {

// A sum and the number of values in it.
struct Average {
  qint32 lngSum = 0;
  qint32 lngCount = 0;
  void Add(qint32 v) {
    lngSum += v;
    ++lngCount;
  }
};

struct SeisekiTotal {
  qint32 lngShusso = 0;                 // starts
  std::array<qint32, 6> lngChaku{};     // places 1..6
  std::array<qint32, 8> lngJiko{};      // S0, S1, S2, F, L0, L1, K0, K1 (着順 10..12, 13..17)
  qint32 lngYushutu = 0, lngYusho = 0;  // final starts and wins
  qint32 lngKinenYushutu = 0, lngKinenYusho = 0;
  qint32 lngPoint = 0;    // finish points of the starts
  qint32 lngJikoten = 0;  // accident points
  Average nouryoku, sTiming, sJuni, tenjiJuni, course, ninki;
  qint32 lngKaishuBase = 0, lngKaishu = 0;  // return base and payouts
};

// Wins by winning technique: index 0..6 the techniques 1..7, 7 any other
// code (不明, null).
struct SeisekiKimarite {
  qint32 lngWin = 0;
  std::array<qint32, 8> lngKimarite{};
};
// One per entry course 1..6 (index 0..5).
using KimariteData = std::array<SeisekiKimarite, 6>;
// The technique tallies of one course (1..6), or summed over all (0).
SeisekiKimarite KimariteOf(const KimariteData& data, int intCourse);

// Per course, boat, grade or venue.
struct SeisekiFactor {
  qint32 lngShinnyu = 0;  // entries (course tallies)
  qint32 lngShusso = 0;
  std::array<qint32, 3> lngChaku{};  // places 1..3
  qint32 lngPoint = 0;
  Average sTiming, sJuni;
  qint32 lngKaishuBase = 0, lngKaishu = 0;
  std::array<qint32, 6> lngCourse{};  // entries by course 1..6 (boat tallies)
};

struct SeisekiShukei {
  SeisekiTotal total;
  KimariteData kimarite;
  std::array<SeisekiFactor, 6> course;
  std::array<SeisekiFactor, 6> teiban;
  std::array<SeisekiFactor, 6> grade;  // grades 1..5, then the women's races
  std::array<SeisekiFactor, 24> jyo;
};

// Aggregates the racer's races from `datFrom` to `datTo` (both days in).
// `intAllWoman`: 1 a race of a women-only meeting (女子限定), 2 a women-only
// race (Ｒ女子限定) counts in the women's row; any other value none.
SeisekiShukei ShukeiSeiseki(vt::Database& db, int intSenshuID, double datFrom, double datTo, int intAllWoman);

}  // namespace racershukei

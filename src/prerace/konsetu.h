#pragma once
// The meeting figures of a racer (今節勝率 .. 今節展示回数): from what the
// racer's earlier races of the meeting at the venue add up to, and this
// race's exhibition rank. Used by the pre-race input, which sums the races
// through Ｑ今節成績集計, and by the import of the association's public
// files, which sums them as it goes; both give the same figures.

#include <array>

#include "platform/nullable.h"
#include "prerace/inputrecords.h"

namespace prerace {

// One racer's earlier races of the meeting, as Ｑ今節成績集計 returns them.
struct KonsetuRow {
  qint64 Niren = 0;                  // ２連回数: races finished 1st or 2nd
  vt::Nullable<double> Shoritsu;     // 勝率: the average 選手着順点 (null: none)
  qint64 Shusso = 0;                 // 出走回数: races with a 選手着順点
  vt::Nullable<double> ST;           // 平均Ｓタイミング of races finished 12 or better
  vt::Nullable<double> SJuni;        // 平均Ｓ順位
  qint64 SKaisu = 0;                 // Ｓ回数: races with an Ｓ順位
  vt::Nullable<double> TenjiSum;     // 展示順位合計 (null: none)
  qint64 TenjiKaisu = 0;             // 展示回数
};

// This race's exhibition ranks of boats 1..6 (index 0..5): equal times
// share a rank; absent boats and times below 5.80 s have none and push
// nobody down.
std::array<NullInt, 6> TenjiRanks(const std::array<NullInt, 6>& times, const std::array<bool, 6>& absent);

// The figures of a racer without earlier races of the meeting: none but
// this race's exhibition rank `rank` (null: none).
void SetKonsetuStart(InputSenshu& s, const NullInt& rank);

// The figures from the racer's earlier races and this race's exhibition
// rank. A count leaving 0..255 raises ErrOverflow.
void SetKonsetuFigures(InputSenshu& s, const KonsetuRow& row, const NullInt& rank);

}  // namespace prerace

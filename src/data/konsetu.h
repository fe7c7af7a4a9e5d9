#pragma once
// The meeting figures of a racer (今節勝率 .. 今節展示回数): from what the
// racer's earlier races of the meeting at the venue add up to, and this
// race's exhibition rank. One arithmetic for every place that makes them:
// the pre-race input (which sums the races through Ｑ今節成績集計), the
// import of the association's public files (which sums them as it goes) and
// the learned prediction (which sums them with KonsetuTally over the races
// it reads, in race order).
//
// The figures are written into any record with the entrant row's fields
// (KonsetuShoritsu .. KonsetuTenjiJuni as nullable integers,
// KonsetuShusso, KonsetuSKaisu, KonsetuTenjiKaisu as bytes).

#include <QHash>
#include <array>
#include <deque>

#include "platform/nullable.h"

namespace konsetu {

using NullInt = vt::Nullable<qint32>;

// One racer's earlier races of the meeting, as Ｑ今節成績集計 returns them.
struct KonsetuRow {
  qint64 Niren = 0;               // ２連回数: races finished 1st or 2nd
  vt::Nullable<double> Shoritsu;  // 勝率: the average 選手着順点 (null: none)
  qint64 Shusso = 0;              // 出走回数: races with a 選手着順点
  vt::Nullable<double> ST;        // 平均Ｓタイミング of races finished 12 or better
  vt::Nullable<double> SJuni;     // 平均Ｓ順位
  qint64 SKaisu = 0;              // Ｓ回数: races with an Ｓ順位
  vt::Nullable<double> TenjiSum;  // 展示順位合計 (null: none)
  qint64 TenjiKaisu = 0;          // 展示回数
};

// The eight figures as the entrant row holds them.
struct KonsetuFigures {
  NullInt Shoritsu;       // 今節勝率 (x 100)
  NullInt Nirenritsu;     // 今節二連率 (per mille)
  quint8 Shusso = 0;      // 今節出走回数
  NullInt ST;             // 今節平均Ｓタイミング
  NullInt SJuni;          // 今節平均Ｓ順位 (x 100)
  quint8 SKaisu = 0;      // 今節Ｓ回数
  NullInt TenjiJuni;      // 今節平均展示順位 (x 100)
  quint8 TenjiKaisu = 0;  // 今節展示回数
};

// This race's exhibition ranks of boats 1..6 (index 0..5): equal times
// share a rank; absent boats and times below 5.80 s have none and push
// nobody down.
std::array<NullInt, 6> TenjiRanks(const std::array<NullInt, 6>& times, const std::array<bool, 6>& absent);

// The figures of a racer without earlier races of the meeting: none but
// this race's exhibition rank `rank` (null: none).
KonsetuFigures KonsetuStart(const NullInt& rank);
// The figures from the racer's earlier races and this race's exhibition
// rank. A count leaving 0..255 raises ErrOverflow.
KonsetuFigures KonsetuOf(const KonsetuRow& row, const NullInt& rank);

// Puts the figures into a record with the entrant row's fields.
template <class Senshu>
void PutKonsetu(Senshu& s, const KonsetuFigures& f) {
  s.KonsetuShoritsu = f.Shoritsu;
  s.KonsetuNirenritsu = f.Nirenritsu;
  s.KonsetuShusso = f.Shusso;
  s.KonsetuST = f.ST;
  s.KonsetuSJuni = f.SJuni;
  s.KonsetuSKaisu = f.SKaisu;
  s.KonsetuTenjiJuni = f.TenjiJuni;
  s.KonsetuTenjiKaisu = f.TenjiKaisu;
}
template <class Senshu>
void SetKonsetuStart(Senshu& s, const NullInt& rank) {
  PutKonsetu(s, KonsetuStart(rank));
}
template <class Senshu>
void SetKonsetuFigures(Senshu& s, const KonsetuRow& row, const NullInt& rank) {
  PutKonsetu(s, KonsetuOf(row, rank));
}

// One entrant row (Ｔ出走選手) of a race, what Ｑ今節成績集計 reads of it.
struct KonsetuEntry {
  qint32 RaceID = 0;  // レースＩＤ
  qint32 Toban = 0;   // 登録番号
  NullInt Chakujun;   // 着順 (the finish code)
  NullInt ChakuTen;   // 選手着順点
  NullInt STiming;    // Ｓタイミング
  NullInt SJuni;      // Ｓ順位
  NullInt TenjiJuni;  // 展示タイム順位
};

// The sums of Ｑ今節成績集計 kept as the entrant rows are added, in race
// order: Row gives what the query gives for one racer, venue and first race
// (RaceIDFrom) over the rows added so far (RaceIDTo: the last row added).
// Asked in race order, a venue's meetings one after the other, it holds only
// the rows of the meetings under way.
class KonsetuTally {
 public:
  void Add(const KonsetuEntry& e);
  // The racer's rows at venue `intJyo` from `lngRaceIDFrom` on; false when
  // there are none (the query returns no row for him). Lets go of the
  // racer's rows at the venue before `lngRaceIDFrom`, which a later meeting
  // never reads.
  bool Row(int intJyo, qint32 lngToban, qint32 lngRaceIDFrom, KonsetuRow& row);
  // Lets go of every row before `lngRaceIDFrom` (of any racer and venue):
  // for a reader that knows no later race reads them.
  void LetGoBefore(qint32 lngRaceIDFrom);
  // Rows held (for the tests of what is let go).
  size_t Held() const;

 private:
  struct Sums {
    qint64 niren = 0, points = 0, pointCount = 0, st = 0, stCount = 0, sJuni = 0, sJuniCount = 0, tenji = 0,
           tenjiCount = 0;
  };
  struct Racer {
    Sums total;
    std::deque<std::pair<qint32, Sums>> rows;  // each row's id and the sums before it
  };
  QHash<qint64, Racer> racers_;  // by venue and registration number
  // Each row added (its id and its racer's key) while they come in race
  // order, so that LetGoBefore visits only the racers with rows to let go
  // rather than every racer held; else every racer.
  std::deque<std::pair<qint32, qint64>> added_;
  bool inOrder_ = true;
};

}  // namespace konsetu

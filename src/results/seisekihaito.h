#pragma once
// The payout grid of the results window: for each bet kind its winning
// combinations with the payout and popularity, the text of a kind whose
// sale failed (不成立), was refunded at 70 yen (特払い) or did not take
// place (発売なし), the row of the refunded boats, and the hit mark
// "★ (n)" on each winning combination that was the n-th ticket the
// prediction recommended for its kind.
//
//   seiseki::InitHaitoGrid(grdHaito);             // once, when the window loads
//   seiseki::ShowHaito(grdHaito, data, state);    // each load, after CalcYoso
//
// A heading row over the payout rows names the columns: 勝式, 組番, 払戻金,
// 人気, 的中 and, over the final odds and their popularity, 締切時オッズ.
// Cells of a payout row: 0 the kind's name on its colour (one merged cell
// over the kind's rows); 2..4 the boats on their colours (a two-boat ticket
// "1", "-", "2", a one-boat ticket in column 3); 5..8 the payout "4,560円"
// (one merged cell); 9 the popularity "(4)" (two- and three-boat kinds);
// 10 the hit mark in yellow; 11 the combination's final odds "12.3倍" (拡連複
// and 複勝 the range "1.2-1.5倍") and 12 its popularity among the kind's
// combinations by those odds "3人気", both blank when the race's final odds
// of the kind are not stored.

#include <QString>
#include <array>
#include <vector>

#include "platform/olecolor.h"
#include "results/seisekidata.h"

namespace vt {
class FlexGrid;
}

namespace seiseki {

// One winning line of Ｔ払戻金.
struct HaitoFunaken {
  qint16 intTenme = 0;         // 点目: the line's number within its kind
  qint16 Kumiban = 0;          // 的中舟券
  qint32 Haraimodoshikin = 0;  // 払戻金: yen per 100-yen ticket
  vt::Nullable<int> Ninki;     // 人気, may be null
};

// A bet kind of the grid, in the grid's order: ３連単, ３連複, ２連単, ２連複,
// 拡連複, 単勝, 複勝.
struct HaitoKind {
  const char16_t* name;
  int intShoshiki;          // 勝式コード of Ｔ払戻金
  const char16_t* hatubai;  // the sale flag of Ｑ開催＆レース
  vt::OleColor color;       // back colour of the name
  int intMinRows;
  int intBoats;   // 3, 2 or 1 boats per ticket
  int intRensho;  // RenshoCode 1..5 of the predicted tickets; 0 none
  int intOdds;    // RenshoCode 1..7 of the kind's odds
};
extern const HaitoKind kHaitoKinds[odds::kBetKindCount];

// The payout lines of race `lngRaceID` per kind (kHaitoKinds' order), each
// kind's lines in 点目 order: one seek and one pass over the race's rows of
// Ｔ払戻金 (`rsHaito` on its primary key). Lines of other 勝式コード and
// lines whose 点目 is below 1 are left out; a null 的中舟券, 払戻金 or 点目
// raises invalid use of null.
std::array<std::vector<HaitoFunaken>, odds::kBetKindCount> ReadHaito(vt::Recordset& rsHaito,
                                                                     qint32 lngRaceID);

// The final odds of one combination and its popularity; null when the
// race's odds of the kind are not stored or the combination has none.
struct HaitoOdds {
  vt::Nullable<double> Odds{vt::null};
  vt::Nullable<double> OddsMax{vt::null};  // 拡連複 and 複勝: the range's upper bound
  vt::Nullable<qint16> Ninki{vt::null};
};
HaitoOdds FindHaitoOdds(const SeisekiOdds& odds, int intRensho, qint16 Kumiban);

// The texts of columns 11 and 12: "12.3倍" ("1234倍" from 1000 on; a range
// "1.2-1.5倍") and "3人気"; empty when null.
QString FormatHaitoOdds(const HaitoOdds& o);
QString FormatHaitoNinki(const HaitoOdds& o);

// The first payout row, under the heading row.
inline constexpr int kHaitoFirstRow = 1;
// The heading of a column (equal neighbouring headings merge).
QString HaitoHeading(int intCol);

// The empty grid: 13 columns (1020 twips, eight of 340, two of 900, then
// 1260 and 900), all centred but 9 to 12 (right), the heading row only.
void InitHaitoGrid(vt::FlexGrid& grdHaito);

// Fills the grid for the race under its heading: every kind takes as many rows as it has
// lines, at least its minimum (拡連複 3, 複勝 2, the others 1), then the
// row "返還" with the boats whose 着順 is 0 or 13 and above, in the order
// of the entrant rows. A null sale flag raises invalid use of null.
void ShowHaito(vt::FlexGrid& grdHaito, SeisekiData& data, const SeisekiState& state);

}  // namespace seiseki

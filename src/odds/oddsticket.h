#pragma once
// The odds window's work on the ticket list (common/tohyofunaken.h): find,
// add, remove and re-flag a ticket, its colour, the odds of a combination,
// the predicted tickets of a kind, and the cell maps that tell which ticket
// an odds cell of a grid shows.
//
// Ticket state: 0 not listed, 1 listed as a distribution target, 2 listed
// but not a target. 1 and 2 equal the mouse buttons of a click: a left
// click stands for a target, a right click for a ticket that is not one.

#include <QtGlobal>
#include <array>

#include "data/oddstables.h"
#include "platform/olecolor.h"
#include "platform/vberror.h"

namespace odds {

class OddsRaceCard;

inline constexpr vt::OleColor kColorTarget = 0xFFCCFF;     // listed as a distribution target
inline constexpr vt::OleColor kColorNotTarget = 0x99FFFF;  // listed, not a target

qint16 FindTohyoFunaken(int intRensho, qint16 intKumiban);
// Adds a ticket that is not listed (callers ask FindTohyoFunaken first):
// no stake, Empty odds, a target for button 1 (else not), then restores the
// order of the list.
void AddTohyoFunaken(int intRensho, qint16 intKumiban, int intButton);
// Removes a listed ticket; the list is released when it becomes empty.
void RemoveTohyoFunaken(int intRensho, qint16 intKumiban);
// Button 1 makes a listed ticket a target, 2 not a target; any other code
// and an unlisted ticket change nothing.
void SetHaibunTaisho(int intRensho, qint16 intKumiban, int intButton);
// Empties the ticket list (storage released, count 0).
void ClearTohyoFunakenList();
// 0xFFCCFF for a listed target, 0x99FFFF for a listed non-target, 0 (the
// grid's default) for a ticket that is not listed.
vt::OleColor GetTohyoColor(int intRensho, qint16 intKumiban);

// The click rule: `intButton` on the ticket of `intKumiban` adds it when it
// is unlisted, removes it when its state equals the button, and otherwise
// sets its flag by the button. The middle button (4) and a cell without a
// ticket (0) do nothing; returns whether the list changed.
bool ClickTohyoFunaken(int intRensho, qint16 intKumiban, int intButton);

// The odds of a combination as its table holds them (number, null or
// Empty; the lower bound for 拡連複 and 複勝), whatever order the table is
// in; null for a kind outside 1..7 or a combination not in the table.
vt::Nullable<double> GetOdds(const OddsTables& tables, int intRensho, qint16 intKumiban);
// Copies GetOdds into every ticket of the list.
void UpdateBetOdds(const OddsTables& tables);
// Adds the predicted tickets of kind 1..5 that have odds (Empty counts) and
// are not listed, as targets. All eight slots are looked at: an empty slot
// does not end the predictions.
void SelectYosoFunaken(const OddsTables& tables, const OddsRaceCard& card, int intRensho);

// The odds grids whose cells name tickets.
enum class OddsGrid { grd2Rentan, grd2Renfuku, grdWide, grd3Rentan, grd3Renfuku, grdTanFuku, grdTeiban };

// One grid's cells: the combination whose odds a cell shows, 0 for none.
template <int R, int C>
class CellMap {
 public:
  static constexpr int kRows = R;
  static constexpr int kCols = C;
  // 0 outside the map.
  qint16 At(int r, int c) const {
    return r >= 0 && r < R && c >= 0 && c < C ? cells_[static_cast<size_t>(r)][static_cast<size_t>(c)] : 0;
  }
  void Set(int r, int c, qint16 k) {
    if (r < 0 || r >= R || c < 0 || c >= C) vt::RaiseSubscript();
    cells_[static_cast<size_t>(r)][static_cast<size_t>(c)] = k;
  }
  void Clear() { cells_ = {}; }

 private:
  std::array<std::array<qint16, C>, R> cells_{};
};

struct OddsCellMaps {
  CellMap<16, 18> intKumiban2Rentan;
  CellMap<16, 18> intKumiban2Renfuku;
  CellMap<16, 18> intKumibanWide;
  CellMap<21, 24> intKumiban3Rentan;
  CellMap<20, 24> intKumiban3Renfuku;
  CellMap<7, 4> intKumibanTanFuku;
  CellMap<21, 20> intKumibanTeiban;

  void Clear();
  // The combination a grid's cell shows (0 for none or outside the map).
  qint16 KumibanAt(OddsGrid grid, int r, int c) const;
};

// The bet kind of a mapped cell: fixed per grid, by the column in
// grdTanFuku (0..1 単勝, 2..3 複勝), by the block in grdTeiban; 0 for a
// cell that never holds a ticket.
int RenshoOfCell(OddsGrid grid, int r, int c);

}  // namespace odds

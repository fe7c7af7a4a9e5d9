/*
 * Maintains the shared ticket list, in which a ticket is identified by its kind and combination,
 * and keeps intTohyoFunakenCount equal to its size. RenshoOfCell and KumibanAt turn a grid cell
 * into that pair, and ClickTohyoFunaken decides from the ticket's present state whether to add,
 * remove or re-flag it. Adding restores the order by kind, then combination. Odds are not kept
 * current by these edits: UpdateBetOdds copies them from the tables in a separate step.
 */
#include "odds/oddsticket.h"

#include <utility>

#include "common/tohyofunaken.h"
#include "odds/oddsracecard.h"

using basData::intTohyoFunakenCount;
using basData::TohyoFunaken;
using basData::TohyoFunakenList;

namespace odds {

namespace {

// The pointer leads into the vector itself, so it must not be kept across an add or a remove,
// which move or free the elements.
TohyoFunaken* Find(int intRensho, qint16 intKumiban) {
  for (TohyoFunaken& t : TohyoFunakenList) {
    if (t.Rensho == intRensho && t.Kumiban == intKumiban) return &t;
  }
  return nullptr;
}

}  // namespace

qint16 FindTohyoFunaken(int intRensho, qint16 intKumiban) {
  const TohyoFunaken* t = Find(intRensho, intKumiban);
  if (t == nullptr) return 0;
  return t->HaibunTaisho ? 1 : 2;
}

// Does not look for an existing entry: a second ticket with the same pair would be stored, and the
// lookups and the removal would reach only the first.
void AddTohyoFunaken(int intRensho, qint16 intKumiban, int intButton) {
  TohyoFunaken t;
  t.Rensho = static_cast<quint8>(intRensho);
  t.Kumiban = intKumiban;
  t.Tohyogaku = vt::null;
  t.HaibunTaisho = intButton == 1;
  TohyoFunakenList.push_back(t);
  intTohyoFunakenCount = static_cast<int>(TohyoFunakenList.size());
  // An exchange sort over the whole list. With combinations 12 and 34 of one kind and a new 21,
  // the pass at i = 1 swaps 34 and 21.
  for (size_t i = 0; i + 1 < TohyoFunakenList.size(); ++i) {
    for (size_t j = i + 1; j < TohyoFunakenList.size(); ++j) {
      const TohyoFunaken& a = TohyoFunakenList[i];
      const TohyoFunaken& b = TohyoFunakenList[j];
      if (b.Rensho < a.Rensho || (b.Rensho == a.Rensho && b.Kumiban < a.Kumiban)) {
        std::swap(TohyoFunakenList[i], TohyoFunakenList[j]);
      }
    }
  }
}

void RemoveTohyoFunaken(int intRensho, qint16 intKumiban) {
  for (auto it = TohyoFunakenList.begin(); it != TohyoFunakenList.end(); ++it) {
    if (it->Rensho == intRensho && it->Kumiban == intKumiban) {
      // Erasing invalidates the iterator, so the function returns from inside the loop instead of
      // stepping on.
      TohyoFunakenList.erase(it);
      if (TohyoFunakenList.empty()) ClearTohyoFunakenList();
      intTohyoFunakenCount = static_cast<int>(TohyoFunakenList.size());
      return;
    }
  }
}

void SetHaibunTaisho(int intRensho, qint16 intKumiban, int intButton) {
  TohyoFunaken* t = Find(intRensho, intKumiban);
  if (t == nullptr) return;
  if (intButton == 1) t->HaibunTaisho = true;
  if (intButton == 2) t->HaibunTaisho = false;
}

void ClearTohyoFunakenList() {
  // Swapping with an empty temporary gives the storage back; clear() alone would keep the
  // capacity.
  std::vector<TohyoFunaken>().swap(TohyoFunakenList);
  intTohyoFunakenCount = 0;
}

vt::OleColor GetTohyoColor(int intRensho, qint16 intKumiban) {
  switch (FindTohyoFunaken(intRensho, intKumiban)) {
    case 1: return kColorTarget;
    case 2: return kColorNotTarget;
    default: return 0;
  }
}

bool ClickTohyoFunaken(int intRensho, qint16 intKumiban, int intButton) {
  if (intButton == 4 || intKumiban == 0 || intRensho == 0) return false;
  // A right click (2) on a target (state 1) makes it a non-target; a second right click then
  // matches state 2 and removes it.
  const qint16 s = FindTohyoFunaken(intRensho, intKumiban);
  if (s == 0) {
    AddTohyoFunaken(intRensho, intKumiban, intButton);
  } else if (s == intButton) {
    RemoveTohyoFunaken(intRensho, intKumiban);
  } else {
    SetHaibunTaisho(intRensho, intKumiban, intButton);
  }
  return true;
}

vt::Nullable<double> GetOdds(const OddsTables& tables, int intRensho, qint16 intKumiban) {
  for (const OddsData& e : tables.Table(intRensho)) {
    if (e.Kumiban == intKumiban) return e.Odds;
  }
  return vt::null;
}

void UpdateBetOdds(const OddsTables& tables) {
  // Tickets whose combination is not in the table are overwritten with null, so odds from earlier
  // tables do not linger.
  for (TohyoFunaken& t : TohyoFunakenList) t.Odds = GetOdds(tables, t.Rensho, t.Kumiban);
}

void SelectYosoFunaken(const OddsTables& tables, const OddsRaceCard& card, int intRensho) {
  for (qint16 index = 1; index <= 8; ++index) {
    const qint16 k = card.YosoFunaken(static_cast<qint16>(intRensho), index);
    if (k == 0) continue;
    // Null odds rule a prediction out, and a ticket already listed keeps the flag and stake it
    // has.
    if (!GetOdds(tables, intRensho, k).isNull() && FindTohyoFunaken(intRensho, k) == 0) {
      AddTohyoFunaken(intRensho, k, 1);
    }
  }
}

void OddsCellMaps::Clear() {
  intKumiban2Rentan.Clear();
  intKumiban2Renfuku.Clear();
  intKumibanWide.Clear();
  intKumiban3Rentan.Clear();
  intKumiban3Renfuku.Clear();
  intKumibanTanFuku.Clear();
  intKumibanTeiban.Clear();
}

// A grid value outside the enumeration falls through to 0, the same answer as a cell without a
// ticket.
qint16 OddsCellMaps::KumibanAt(OddsGrid grid, int r, int c) const {
  switch (grid) {
    case OddsGrid::grd2Rentan: return intKumiban2Rentan.At(r, c);
    case OddsGrid::grd2Renfuku: return intKumiban2Renfuku.At(r, c);
    case OddsGrid::grdWide: return intKumibanWide.At(r, c);
    case OddsGrid::grd3Rentan: return intKumiban3Rentan.At(r, c);
    case OddsGrid::grd3Renfuku: return intKumiban3Renfuku.At(r, c);
    case OddsGrid::grdTanFuku: return intKumibanTanFuku.At(r, c);
    case OddsGrid::grdTeiban: return intKumibanTeiban.At(r, c);
  }
  return 0;
}

int RenshoOfCell(OddsGrid grid, int r, int c) {
  switch (grid) {
    case OddsGrid::grd2Rentan: return kNirentan;
    case OddsGrid::grd2Renfuku: return kNirenfuku;
    case OddsGrid::grdWide: return kKakurenfuku;
    case OddsGrid::grd3Rentan: return kSanrentan;
    case OddsGrid::grd3Renfuku: return kSanrenfuku;
    case OddsGrid::grdTanFuku:
      if (c == 0 || c == 1) return kTansho;
      if (c == 2 || c == 3) return kFukusho;
      return 0;
    // This grid holds several kinds side by side and stacked. Column 13 is 三連複 in row 5 and 拡連複 in
    // row 15, while column 17 in row 15 is 二連複. Rows 11 and 18 separate the blocks from column 12
    // on and give 0, which ClickTohyoFunaken ignores. Columns 3 to 11 are one kind at any row, so
    // there only the cell map tells whether a ticket exists. A change of layout must alter these
    // ranges and the filling of intKumibanTeiban together.
    case OddsGrid::grdTeiban:
      if (c >= 3 && c <= 11) return kSanrentan;
      if (c >= 12 && c <= 15) {
        if (r >= 0 && r <= 10) return kSanrenfuku;
        if (r >= 12 && r <= 17) return kKakurenfuku;
        if (r >= 19 && r <= 20) return kTansho;
      } else if (c >= 16 && c <= 19) {
        if (r >= 0 && r <= 10) return kNirentan;
        if (r >= 12 && r <= 17) return kNirenfuku;
        if (r >= 19 && r <= 20) return kFukusho;
      }
      return 0;
  }
  return 0;
}

}  // namespace odds

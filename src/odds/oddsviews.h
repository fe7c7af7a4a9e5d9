#pragma once
// The odds window's four views: the redraw (PrintOdds: sort, lay out, fill)
// and the fills of "通常オッズ", "人気順オッズ", "艇番別オッズ" and "オッズ分
// 析", the odds texts and the two colour rules of an odds cell (text: the
// highlight; back: the ticket list), and the status grid's countdown.
//
// In the first three views every odds cell is written with its highlight
// colour, its ticket's back colour and its odds text, and its grid's cell
// map gets the combination when the odds are not null (Empty counts as
// not null), so that a click on it picks the ticket.

#include <QString>
#include <array>

#include "odds/oddsticket.h"
#include "platform/nullable.h"
#include "platform/olecolor.h"

namespace vt {
class FlexGrid;
}

namespace odds {

struct OddsGrids;
struct OddsPageFacts;
struct TohyoRitsu;
class OddsRaceCard;
}  // namespace odds
namespace market {
struct Chances;
}
namespace odds {

// Highlights (list index of cboHighlight).
inline constexpr int kHighlightNone = 0;
inline constexpr int kHighlightYoso = 1;  // predicted tickets of kinds 1..5
// 2..11: popularity up to index - 1.
inline constexpr vt::OleColor kColorHighlight = 0x0000E0;

// What a redraw reads and writes.
struct OddsView {
  OddsGrids& grids;
  OddsCellMaps& maps;
  OddsTables& tables;
  const OddsPageFacts& facts;
  const TohyoRitsu& ritsu;
  const std::array<QString, 6>& strSenshuName;
  const OddsRaceCard& card;
  int intHighlight = 0;
  // The prediction's chances, for the value view (none: no values).
  const market::Chances* chances = nullptr;
  double dblValueThreshold = 1.0;
  // The cells show the values of the tickets instead of their odds.
  bool blnValue = false;
};

// The views (cboViewMode): "通常オッズ", "人気順オッズ", "艇番別オッズ",
// "オッズ分析", "期待値".
inline constexpr int kViewValue = 4;

// Redraws view 0..4 (the boat of the selected tab for view 2): the tables
// sorted for it (by combination, by popularity, by combination, not at
// all, by combination), its grids laid out, then filled. The value view
// (kViewValue) has the layout of "通常オッズ" with every odds cell showing
// its ticket's value (odds/oddsvalue.h) instead of the odds: every grid's
// odds cells fill its width, so a column beside each would leave the odds
// too narrow to show "1234.5" in the window's font; the value takes the
// odds' place, in the highlight colour where it reaches the threshold.
void PrintOdds(OddsView& v, int intViewMode, int intTeiban);
void PrintOddsNormal(OddsView& v);
void PrintOddsNinki(OddsView& v);
void PrintOddsTeiban(OddsView& v, int intTeiban);
void PrintOddsAnalyze(OddsView& v);

// Odds as text: " " for Empty or null, from 1000 on "0", else "0.0".
QString FormatOdds(const vt::Nullable<double>& vntOdds);
// A range: each bound " 0" from 1000 on, else "  0.0", cut to its last five
// characters, joined by " -" (12 characters); " " when the lower bound is
// Empty or null.
QString FormatOddsRange(const vt::Nullable<double>& vntOdds, const vt::Nullable<double>& vntOddsMax);
// A value as its cell shows it: " " for null, else "0.00" (from 100 on
// "0.0", from 1000 on "0"); a range's bounds each so, padded to five
// characters, joined by " -".
QString FormatValue(const vt::Nullable<double>& value);
QString FormatValueRange(const vt::Nullable<double>& value, const vt::Nullable<double>& high);
// Text colour of entry i (from 0) of kind k's table as it stands: 0x0000E0
// when the highlight picks it (in the value view: when its value reaches
// the threshold), else 0.
vt::OleColor GetHighlightColor(const OddsView& v, int intRensho, int intIndex);
// Back colour of the entry: its ticket's colour in the list.
vt::OleColor GetOddsBackColor(const OddsView& v, int intRensho, int intIndex);

// Repaints the back colour of a clicked odds cell for its ticket; in
// grdTeiban also the neighbouring cells of the same ticket in the row.
void RepaintTicketCell(vt::FlexGrid& grd, const OddsCellMaps& maps, OddsGrid grid, int intRow, int intCol);

// The countdown to the deadline at `datNow`: the text and colour of the
// status cell. Whole minutes left (s \ 60) as "0分", in 0x0099CC from 180
// seconds down, else 0x990000; "締切" in 0x0000E0 once passed; "" and 0
// without a deadline or with one on a later day.
struct Countdown {
  QString text;
  vt::OleColor color = 0;
};
Countdown GetCountdown(const vt::Nullable<double>& datShimekiri, double datNow);

}  // namespace odds

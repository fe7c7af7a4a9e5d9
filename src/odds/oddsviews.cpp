/*
 * Fills the odds window's grids from the odds tables and the vote shares, and makes the texts and
 * colours of their cells. PrintOdds sorts the tables, lays the grids out and calls one fill; the
 * order matters, because the fills find entries by their position in the sorted table and find
 * unused cells by the colour the layout gave them. The ticket fills end in WriteOdds, which writes
 * a cell and records its combination in the cell map. RepaintTicketCell later reads that map to
 * recolour a clicked ticket without a redraw.
 */
#include "odds/oddsviews.h"

#include <cmath>

#include "common/basFunctionDisplay.h"
#include "odds/oddscalc.h"
#include "odds/oddslayouts.h"
#include "data/oddspage.h"
#include "odds/oddsracecard.h"
#include "odds/oddsvalue.h"
#include "platform/flexgrid.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace odds {

namespace {

bool IsRange(int k) { return k == kKakurenfuku || k == kFukusho; }

// The header text of a racer's name: without blanks when longer than six
// characters (`keepBlanks`: as it is).
QString HeaderName(const QString& name, bool keepBlanks) {
  if (!keepBlanks && name.size() > 6) return basFunction::RemoveSpaces(name);
  return name;
}

void WriteName(vt::FlexGrid& grd, int row, int col, int colSel, const QString& name, bool keepBlanks = false) {
  // Without a name the header keeps what the layout put there.
  if (name.isEmpty()) return;
  grd.Select(row, col, row, colSel);
  grd.SetText(HeaderName(name, keepBlanks));
}

// Moves the grid's selection to the cell it tests, so a caller has to select again before writing.
// It works only on a grid that has been laid out.
bool IsFiller(vt::FlexGrid& grd, int row, int col) {
  grd.Select(row, col);
  return grd.CellBackColor() == kColorFiller;
}

// One odds cell (or a block of cells of the row showing one ticket).
template <class Map>
void WriteOdds(const OddsView& v, vt::FlexGrid& grd, Map& map, int k, size_t i, int row, int col,
               int colSel = -1) {
  if (colSel < 0) colSel = col;
  const OddsData& e = v.tables.Table(k)[i];
  // The colours and the text below go to the selection, so a ticket shown over several columns is
  // written in one go.
  grd.Select(row, col, row, colSel);
  grd.SetCellForeColor(GetHighlightColor(v, k, static_cast<int>(i)));
  grd.SetCellBackColor(GetOddsBackColor(v, k, static_cast<int>(i)));
  if (v.blnValue) {
    const TicketValue value = v.chances != nullptr ? ValueOf(*v.chances, k, e) : TicketValue{vt::null, vt::null};
    grd.SetText(IsRange(k) ? FormatValueRange(value.value, value.high) : FormatValue(value.value));
  } else {
    grd.SetText(IsRange(k) ? FormatOddsRange(e.Odds, e.OddsMax) : FormatOdds(e.Odds));
  }
  // A cell with null odds is still drawn but stays out of the map, so a click finds no ticket
  // there. Otherwise each column of the block gets the combination, which RepaintTicketCell uses
  // to find the block's extent.
  if (e.Odds.isNull()) return;
  for (int c = col; c <= colSel; ++c) map.Set(row, c, e.Kumiban);
}

// The boats of a combination as boat cells from `col` on.
void WriteBoats(vt::FlexGrid& grd, int row, int col, qint16 kumiban) {
  int n = 0;
  const std::array<int, 3> boats = KumibanBoats(kumiban, &n);
  for (int p = 0; p < n; ++p) {
    grd.Select(row, col + p);
    SetBoatCell(grd, boats[static_cast<size_t>(p)]);
  }
}

// Holds a grid's redraw off for the life of the object. The destructor turns it on again however
// the block is left, by an exception too, so a fill needs no closing call.
class Drawing {
 public:
  explicit Drawing(vt::FlexGrid& grd) : grd_(grd) { grd_.SetRedraw(false); }
  ~Drawing() { grd_.SetRedraw(true); }

 private:
  vt::FlexGrid& grd_;
};

// Sorts the caller's tables in place, so an index into a table is good only until the next sort.
void SortAll(OddsTables& tables, bool byNinki) {
  for (int k = kNirentan; k <= kFukusho; ++k) {
    if (byNinki) {
      SortOddsByNinki(tables.Table(k));
    } else {
      SortOddsByKumiban(tables.Table(k));
    }
  }
}

// A walk through a table that skips the greyed odds cells of a layout.
template <class Map>
void FillSkippingFiller(const OddsView& v, vt::FlexGrid& grd, Map& map, int k, size_t& next, int rowFrom,
                        int rowTo, int col) {
  const size_t n = v.tables.Table(k).size();
  // `next` belongs to the caller and runs on from column to column: if one column takes entries 0
  // to 3, the next column starts at entry 4. A filler cell uses up no entry, and the test against
  // n ends the walk when the table runs out.
  for (int r = rowFrom; r <= rowTo && next < n; ++r) {
    if (IsFiller(grd, r, col)) continue;
    WriteOdds(v, grd, map, k, next++, r, col);
  }
}

}  // namespace

QString FormatOdds(const vt::Nullable<double>& vntOdds) {
  if (!vntOdds.hasValue()) return u" "_s;
  return vt::Format(vntOdds.value(), vntOdds.value() >= 1000 ? u"0"_s : u"0.0"_s);
}

QString FormatOddsRange(const vt::Nullable<double>& vntOdds, const vt::Nullable<double>& vntOddsMax) {
  if (!vntOdds.hasValue()) return u" "_s;
  // The leading blanks and the cut to five characters align the bounds: 1.5 gives "  1.5", 12.3
  // gives " 12.3" and 123.4 fills all five places. A null bound is shown as 0.
  const auto part = [](const vt::Nullable<double>& x) {
    const double d = x.isNull() ? 0 : x.value();
    return vt::Format(d, d >= 1000 ? u" 0"_s : u"  0.0"_s).right(5);
  };
  return part(vntOdds) + u" -"_s + part(vntOddsMax);
}

QString FormatValue(const vt::Nullable<double>& value) {
  if (!value.hasValue()) return u" "_s;
  const double d = value.value();
  return vt::Format(d, d >= 1000 ? u"0"_s : d >= 100 ? u"0.0"_s : u"0.00"_s);
}

QString FormatValueRange(const vt::Nullable<double>& value, const vt::Nullable<double>& high) {
  if (!value.hasValue()) return u" "_s;
  // A missing upper bound becomes five blanks after the dash, so the lower bound stays in line
  // with those of other rows.
  const QString upper = high.hasValue() ? FormatValue(high) : QString();
  return FormatValue(value).rightJustified(5) + u" -"_s + upper.rightJustified(5);
}

vt::OleColor GetHighlightColor(const OddsView& v, int intRensho, int intIndex) {
  const std::span<const OddsData> table = static_cast<const OddsTables&>(v.tables).Table(intRensho);
  // An index outside the table gets 0, the same as an entry that is not highlighted.
  if (intIndex < 0 || static_cast<size_t>(intIndex) >= table.size()) return 0;
  const OddsData& e = table[static_cast<size_t>(intIndex)];
  // The value view goes by the threshold alone; the highlight chosen in the list has no effect
  // while it is drawn.
  if (v.blnValue) {
    if (v.chances == nullptr) return 0;
    return market::ReachesThreshold(ValueOf(*v.chances, intRensho, e).value, v.dblValueThreshold)
               ? kColorHighlight
               : 0;
  }
  if (v.intHighlight == kHighlightYoso) {
    if (intRensho < kNirentan || intRensho > kSanrenfuku) return 0;
    // Up to eight predicted tickets of the kind are compared, by combination and not by position,
    // so the result does not depend on how the table is sorted.
    for (qint16 n = 1; n <= 8; ++n) {
      if (e.Kumiban == v.card.YosoFunaken(static_cast<qint16>(intRensho), n)) return kColorHighlight;
    }
    return 0;
  }
  if (v.intHighlight >= 2 && v.intHighlight <= 11) {
    // Index 2 picks popularity 1 and index 4 picks 1 to 3. An entry without a popularity is not
    // picked.
    return e.Ninki <= v.intHighlight - 1 && e.Ninki.hasValue() ? kColorHighlight : 0;
  }
  return 0;
}

vt::OleColor GetOddsBackColor(const OddsView& v, int intRensho, int intIndex) {
  const std::span<const OddsData> table = static_cast<const OddsTables&>(v.tables).Table(intRensho);
  if (intIndex < 0 || static_cast<size_t>(intIndex) >= table.size()) return 0;
  return GetTohyoColor(intRensho, table[static_cast<size_t>(intIndex)].Kumiban);
}

// Each ticket view sorts first, since the previous view may have left the tables in another order,
// and lays out before it fills. An unknown mode changes nothing.
void PrintOdds(OddsView& v, int intViewMode, int intTeiban) {
  switch (intViewMode) {
    case 0:
      SortAll(v.tables, false);
      LayoutOddsView(v.grids, 0);
      PrintOddsNormal(v);
      break;
    case 1:
      SortAll(v.tables, true);
      LayoutOddsView(v.grids, 1);
      PrintOddsNinki(v);
      break;
    case 2:
      SortAll(v.tables, false);
      LayoutOddsView(v.grids, 2);
      PrintOddsTeiban(v, intTeiban);
      break;
    // This view reads the vote shares in `ritsu` and not the tables, so their order is left as it
    // was.
    case 3:
      LayoutOddsView(v.grids, 3);
      PrintOddsAnalyze(v);
      break;
    case kViewValue:
      SortAll(v.tables, false);
      LayoutOddsView(v.grids, 0);
      // The flag is on only during this fill: WriteOdds and GetHighlightColor read it to switch
      // from odds to values. Left on, it would make the next odds view show values.
      v.blnValue = true;
      PrintOddsNormal(v);
      v.blnValue = false;
      break;
    default: break;
  }
}

// Needs the tables sorted by combination, because the boat and row of a cell are turned straight
// into a table index.
void PrintOddsNormal(OddsView& v) {
  OddsGrids& g = v.grids;
  OddsCellMaps& m = v.maps;
  // WriteOdds maps only cells whose odds are not null, so without clearing, a cell could keep the
  // combination of an earlier view and a click would pick the wrong ticket.
  m.intKumiban3Rentan.Clear();
  m.intKumiban3Renfuku.Clear();
  m.intKumiban2Rentan.Clear();
  m.intKumiban2Renfuku.Clear();
  m.intKumibanWide.Clear();
  m.intKumibanTanFuku.Clear();

  {
    vt::FlexGrid& grd = *g.grd3Rentan;
    Drawing off(grd);
    for (int d = 1; d <= 6; ++d) {
      WriteName(grd, 0, 3 * d - 2, 3 * d - 1, v.strSenshuName[static_cast<size_t>(d - 1)]);
      for (int r = 1; r <= 20; ++r) {
        // Each first boat has 20 entries in a row. Boat 3, row 5 is entry 20 * 2 + 4 = 44, written
        // in column 8.
        WriteOdds(v, grd, m.intKumiban3Rentan, kSanrentan, static_cast<size_t>(20 * (d - 1) + r - 1), r, 3 * d - 1);
      }
    }
  }
  {
    vt::FlexGrid& grd = *g.grd3Renfuku;
    Drawing off(grd);
    // Unordered combinations give each boat a different number of entries, so no index formula is
    // used; the counter runs through the table and the filler cells shape the columns.
    size_t next = 0;
    for (int d = 1; d <= 6; ++d) {
      WriteName(grd, 0, 3 * d - 2, 3 * d - 1, v.strSenshuName[static_cast<size_t>(d - 1)]);
      FillSkippingFiller(v, grd, m.intKumiban3Renfuku, kSanrenfuku, next, 1, 10, 3 * d - 1);
    }
  }
  {
    vt::FlexGrid& grd = *g.grd2Rentan;
    Drawing off(grd);
    for (int d = 1; d <= 6; ++d) {
      WriteName(grd, 1, 2 * d - 1, 2 * d - 1, v.strSenshuName[static_cast<size_t>(d - 1)]);
      for (int r = 2; r <= 6; ++r) {
        // Five entries for each first boat, from row 2 on: boat 2, row 2 is entry 5, and boat 6,
        // row 6 is entry 29, the last of 30.
        WriteOdds(v, grd, m.intKumiban2Rentan, kNirentan, static_cast<size_t>(5 * (d - 1) + r - 2), r, 2 * d - 1);
      }
    }
  }
  {
    vt::FlexGrid& grd = *g.grd2Renfuku;
    Drawing off(grd);
    size_t next = 0;
    for (int d = 1; d <= 6; ++d) {
      WriteName(grd, 1, 2 * d - 1, 2 * d - 1, v.strSenshuName[static_cast<size_t>(d - 1)]);
      FillSkippingFiller(v, grd, m.intKumiban2Renfuku, kNirenfuku, next, 2, 6, 2 * d - 1);
    }
  }
  {
    vt::FlexGrid& grd = *g.grdWide;
    Drawing off(grd);
    size_t next = 0;
    for (int d = 1; d <= 6; ++d) {
      // The boats stand in two blocks of three, with names in row 1 or row 7. Boat 5 gets s = 7
      // and c = 3, so its odds go to rows 8 to 12 of column 3.
      const int s = d <= 3 ? 1 : 7;
      const int c = 2 * ((d - 1) % 3) + 1;
      WriteName(grd, s, c, c, v.strSenshuName[static_cast<size_t>(d - 1)], true);
      FillSkippingFiller(v, grd, m.intKumibanWide, kKakurenfuku, next, s + 1, s + 5, c);
    }
  }
  {
    vt::FlexGrid& grd = *g.grdTanFuku;
    Drawing off(grd);
    for (int r = 1; r <= 6; ++r) {
      // Both kinds have one entry for each boat, so in combination order entry r - 1 belongs to
      // boat r.
      WriteOdds(v, grd, m.intKumibanTanFuku, kTansho, static_cast<size_t>(r - 1), r, 1);
      WriteOdds(v, grd, m.intKumibanTanFuku, kFukusho, static_cast<size_t>(r - 1), r, 2);
    }
  }
}

// Relies on the tables being sorted by popularity: it does not rank anything itself but places the
// entries in the order it finds them.
void PrintOddsNinki(OddsView& v) {
  OddsGrids& g = v.grids;
  OddsCellMaps& m = v.maps;
  m.intKumiban3Rentan.Clear();
  m.intKumiban3Renfuku.Clear();
  m.intKumiban2Rentan.Clear();
  m.intKumiban2Renfuku.Clear();
  m.intKumibanWide.Clear();
  m.intKumibanTanFuku.Clear();

  // Walks the entries with odds (Empty counts) in table order, n from 0.
  const auto listed = [&v](int k, const auto& write) {
    const std::span<const OddsData> table = static_cast<const OddsTables&>(v.tables).Table(k);
    int n = 0;
    for (size_t i = 0; i < table.size(); ++i) {
      // Entries with null odds take no row, so the list has no gaps. `n` counts the rows used
      // while `i` stays the true table index, which WriteOdds needs; after one skipped entry,
      // entry 5 has n = 4.
      if (table[i].Odds.isNull()) continue;
      write(n++, i, table[i].Kumiban);
    }
  };
  {
    vt::FlexGrid& grd = *g.grd3Rentan;
    Drawing off(grd);
    listed(kSanrentan, [&](int n, size_t i, qint16 k) {
      // Blocks of four columns, three boats and the odds, with 20 rows each. Place n = 45 goes to
      // row 5 with base 8: boats in columns 8 to 10, odds in 11.
      const int base = 4 * (n / 20);
      WriteBoats(grd, n % 20, base, k);
      WriteOdds(v, grd, m.intKumiban3Rentan, kSanrentan, i, n % 20, base + 3);
    });
  }
  {
    vt::FlexGrid& grd = *g.grd3Renfuku;
    Drawing off(grd);
    listed(kSanrenfuku, [&](int n, size_t i, qint16 k) {
      WriteBoats(grd, n, 0, k);
      WriteOdds(v, grd, m.intKumiban3Renfuku, kSanrenfuku, i, n, 3);
    });
  }
  {
    vt::FlexGrid& grd = *g.grd2Rentan;
    Drawing off(grd);
    listed(kNirentan, [&](int n, size_t i, qint16 k) {
      // Blocks of 15 rows below a header row, three columns wide. Place n = 17 goes to row 3 with
      // base 3: boats in columns 3 and 4, odds in 5.
      const int base = 3 * (n / 15);
      WriteBoats(grd, n % 15 + 1, base, k);
      WriteOdds(v, grd, m.intKumiban2Rentan, kNirentan, i, n % 15 + 1, base + 2);
    });
  }
  {
    vt::FlexGrid& grd = *g.grd2Renfuku;
    Drawing off(grd);
    listed(kNirenfuku, [&](int n, size_t i, qint16 k) {
      WriteBoats(grd, n + 1, 0, k);
      WriteOdds(v, grd, m.intKumiban2Renfuku, kNirenfuku, i, n + 1, 2);
    });
  }
  {
    vt::FlexGrid& grd = *g.grdWide;
    Drawing off(grd);
    listed(kKakurenfuku, [&](int n, size_t i, qint16 k) {
      WriteBoats(grd, n + 1, 0, k);
      WriteOdds(v, grd, m.intKumibanWide, kKakurenfuku, i, n + 1, 2);
    });
  }
  {
    vt::FlexGrid& grd = *g.grdTanFuku;
    Drawing off(grd);
    listed(kTansho, [&](int n, size_t i, qint16 k) {
      WriteBoats(grd, n + 1, 0, k);
      WriteOdds(v, grd, m.intKumibanTanFuku, kTansho, i, n + 1, 1);
    });
    // A second walk with its own count from 0, so the two halves of a row are ranked separately
    // and may show different boats.
    listed(kFukusho, [&](int n, size_t i, qint16 k) {
      WriteBoats(grd, n + 1, 2, k);
      WriteOdds(v, grd, m.intKumibanTanFuku, kFukusho, i, n + 1, 3);
    });
  }
}

// Collects the tickets that hold one boat into a single grid. The table order decides the order
// within a block, and the running row counters below decide the rows, so the tables must be sorted
// by combination beforehand.
void PrintOddsTeiban(OddsView& v, int intTeiban) {
  const int t = intTeiban;
  vt::FlexGrid& grd = *v.grids.grdTeiban;
  auto& map = v.maps.intKumibanTeiban;
  map.Clear();
  Drawing off(grd);

  // Walks a table in order with the entries that hold boat t; `place` gives
  // the entry's row and columns (-1: not in this block).
  const auto walk = [&](int k, const auto& place) {
    const std::span<const OddsData> table = static_cast<const OddsTables&>(v.tables).Table(k);
    for (size_t i = 0; i < table.size(); ++i) {
      int n = 0;
      const std::array<int, 3> boats = KumibanBoats(table[i].Kumiban, &n);
      for (int p = 0; p < n; ++p) {
        if (boats[static_cast<size_t>(p)] != t) continue;
        int row = -1, col = 0, oddsFrom = 0, oddsTo = 0;
        // `p` is where boat t stands in the combination, from 0; the ordered kinds use it to
        // choose the block. The row counters advance for entries with null odds too, so a ticket
        // keeps its row whatever is on sale.
        place(p, &row, &col, &oddsFrom, &oddsTo);
        if (row < 0) continue;
        WriteBoats(grd, row, col, table[i].Kumiban);
        WriteOdds(v, grd, map, k, i, row, oddsFrom, oddsTo);
      }
    }
  };
  // One counter for each finishing place. With boat t fixed in a place, the other five boats fill
  // the remaining two in 5 * 4 = 20 ways, so each block takes rows 1 to 20.
  std::array<int, 3> next3Tan{1, 1, 1};
  walk(kSanrentan, [&](int p, int* row, int* col, int* from, int* to) {
    *row = next3Tan[static_cast<size_t>(p)]++;
    *col = 4 * p;
    *from = *to = 4 * p + 3;
  });
  // The boat's partners are pairs of the other five, 10 in all, so this block ends at row 10 and
  // leaves room below for the blocks that start at row 13 in the same columns.
  int next3Fuku = 1;
  walk(kSanrenfuku, [&](int, int* row, int* col, int* from, int* to) {
    *row = next3Fuku++;
    *col = 12;
    *from = *to = 15;
  });
  // Tickets with the boat first take rows 1 to 5 and those with it second rows 6 to 10, in the
  // same columns.
  std::array<int, 2> next2Tan{1, 6};
  walk(kNirentan, [&](int p, int* row, int* col, int* from, int* to) {
    *row = next2Tan[static_cast<size_t>(p)]++;
    *col = 16;
    *from = 18;
    *to = 19;
  });
  // Five partners fill rows 13 to 17.
  int next2Fuku = 13;
  walk(kNirenfuku, [&](int, int* row, int* col, int* from, int* to) {
    *row = next2Fuku++;
    *col = 16;
    *from = 18;
    *to = 19;
  });
  int nextWide = 13;
  walk(kKakurenfuku, [&](int, int* row, int* col, int* from, int* to) {
    *row = nextWide++;
    *col = 12;
    *from = 14;
    *to = 15;
  });
  // A single entry holds the boat here, so the row is fixed and needs no counter.
  walk(kTansho, [&](int, int* row, int* col, int* from, int* to) {
    *row = 20;
    *col = 12;
    *from = 13;
    *to = 15;
  });
  walk(kFukusho, [&](int, int* row, int* col, int* from, int* to) {
    *row = 20;
    *col = 16;
    *from = 17;
    *to = 19;
  });
}

// Fills two grids from the same sums: the first with ranks, share bars and changes, the second
// with the reciprocals of the sums.
void PrintOddsAnalyze(OddsView& v) {
  const TohyoRitsu& t = v.ritsu;
  vt::FlexGrid& a1 = *v.grids.grdAnalyze1;
  vt::FlexGrid& a2 = *v.grids.grdAnalyze2;
  const auto rank = [](const vt::Nullable<qint16>& n) {
    return n.hasValue() ? QString::number(n.value()) : QString();
  };
  const auto bar = [](vt::FlexGrid& grd, int row, int col, vt::OleColor color, double count, double total) {
    grd.Select(row, col);
    basFunction::SetPercentBarCell(grd, color, count, total);
  };
  const auto change = [](vt::FlexGrid& grd, int row, int col, double current, double previous) {
    // Without an earlier figure above 0 there is nothing to divide by, and the cell is left alone.
    // From 0.10 to 0.12 the text is "+20.0%".
    if (!(previous > 0)) return;
    const double x = (current - previous) / previous * 100;
    grd.Select(row, col);
    grd.SetCellForeColor(x < 0 ? 0x6600FF : 0x010101);
    grd.SetText(vt::Format(x, u"+0.0;-0.0; 0.0"_s) + u'%');
  };
  const auto composite = [](vt::FlexGrid& grd, int row, int col, double s) {
    // The reciprocal of a summed share: 0.25 gives "4.00". A sum of 0 is skipped, as it has no
    // reciprocal.
    if (s > 0) grd.SetTextMatrix(row, col, vt::Format(1 / s, u"0.00"_s));
  };
  {
    Drawing off(a1);
    for (size_t i = 0; i < 6; ++i) {
      // A boat that is out leaves its row unwritten, and the others do not move up: boat i + 1
      // stays in row i + 3.
      if (v.facts.blnKetsujo[i]) continue;
      const int r = static_cast<int>(i) + 3;
      const auto& s3 = t.dblTohyo3Tan[i];
      const auto& s2 = t.dblTohyo2Tan[i];
      a1.SetTextMatrix(r, 1, rank(t.intTohyoJuni3Tan[i]));
      // The three bars accumulate. Shares of 0.3, 0.2 and 0.1 are drawn as 0.3, 0.5 and 0.6 of the
      // total's scale.
      bar(a1, r, 2, 0x66CCFF, s3[0], t.dblTohyoTotal3Tan);
      bar(a1, r, 3, 0xFFCCCC, s3[0] + s3[1], t.dblTohyoTotal3Tan);
      bar(a1, r, 4, 0xCCFF99, s3[0] + s3[1] + s3[2], t.dblTohyoTotal3Tan);
      a1.SetTextMatrix(r, 5, rank(t.intTohyoJuni2Tan[i]));
      bar(a1, r, 6, 0x66CCFF, s2[0], t.dblTohyoTotal2Tan);
      bar(a1, r, 7, 0xFFCCCC, s2[0] + s2[1], t.dblTohyoTotal2Tan);
      a1.SetTextMatrix(r, 8, rank(t.intTohyoJuni2Fuku[i]));
      bar(a1, r, 9, 0xFFCCCC, t.dblTohyo2Fuku[i], t.dblTohyoTotal2Fuku);
      a1.SetTextMatrix(r, 10, rank(t.intTohyoJuni3Fuku[i]));
      bar(a1, r, 11, 0xCCFF99, t.dblTohyo3Fuku[i], t.dblTohyoTotal3Fuku);
      change(a1, r, 12, s3[0], t.dblZenkai3Tan[i]);
      change(a1, r, 13, s2[0], t.dblZenkai2Tan[i]);
    }
    if (t.intKeikaFun > 0) {
      a1.Select(1, 12, 1, 13);
      a1.SetText(u"経過時間  ：  "_s + QString::number(t.intKeikaFun) + u"分"_s);
    }
  }
  {
    Drawing off(a2);
    for (size_t i = 0; i < 6; ++i) {
      if (v.facts.blnKetsujo[i]) continue;
      const int r = static_cast<int>(i) + 3;
      const auto& s3 = t.dblTohyo3Tan[i];
      const auto& s2 = t.dblTohyo2Tan[i];
      composite(a2, r, 1, s3[0]);
      composite(a2, r, 2, s3[1]);
      composite(a2, r, 3, s3[2]);
      composite(a2, r, 4, s3[0] + s3[1]);
      composite(a2, r, 5, s3[0] + s3[1] + s3[2]);
      composite(a2, r, 6, s2[0]);
      composite(a2, r, 7, s2[1]);
      composite(a2, r, 8, s2[0] + s2[1]);
      composite(a2, r, 9, t.dblTohyo2Fuku[i]);
      composite(a2, r, 10, t.dblTohyo3Fuku[i]);
    }
  }
}

void RepaintTicketCell(vt::FlexGrid& grd, const OddsCellMaps& maps, OddsGrid grid, int intRow, int intCol) {
  const qint16 k = maps.KumibanAt(grid, intRow, intCol);
  const int kind = RenshoOfCell(grid, intRow, intCol);
  const vt::OleColor color = GetTohyoColor(kind, k);
  const auto paint = [&](int c) {
    grd.Select(intRow, c);
    grd.SetCellBackColor(color);
  };
  paint(intCol);
  // In the other grids a ticket has one odds cell, and combination 0 means that no ticket is
  // there, so neighbours that also hold 0 must not be painted along.
  if (grid != OddsGrid::grdTeiban || k == 0) return;
  // The odds block is at most three cells wide, so two steps to the left are enough. The boat
  // cells between blocks are not mapped, which stops the walk: in row 20, column 16 separates two
  // blocks that may hold the same combination.
  for (int c = intCol + 1; c <= 19 && maps.KumibanAt(grid, intRow, c) == k; ++c) paint(c);
  for (int c = intCol - 1; c >= intCol - 2 && c >= 0 && maps.KumibanAt(grid, intRow, c) == k; --c) paint(c);
}

Countdown GetCountdown(const vt::Nullable<double>& datShimekiri, double datNow) {
  if (!datShimekiri.hasValue()) return {};
  const double deadline = datShimekiri.value();
  // The whole part of a date value is the day, so a deadline after midnight shows nothing until
  // its day begins.
  if (std::floor(deadline) - std::floor(datNow) > 0) return {};
  // Both times are rounded to whole seconds before subtracting, since a fraction of a day is
  // rarely exact in a double and truncation could lose a second.
  const qint64 s = std::llround(deadline * 86400.0) - std::llround(datNow * 86400.0);
  // Exactly 0 seconds left still counts as open and shows 0 minutes; a deadline on an earlier day
  // is negative and ends here.
  if (s < 0) return {u"締切"_s, kColorHighlight};
  // The division drops the rest: 200 seconds show 3 minutes in 0x990000, 180 show 3 in 0x0099CC
  // and 59 show 0.
  return {vt::Format(s / 60, u"0分"_s), s <= 180 ? vt::OleColor(0x0099CC) : vt::OleColor(0x990000)};
}

}  // namespace odds

/*
 * Builds the payout grid as a stack of sections, one per bet kind, with the row of refunded boats
 * at the bottom. ReadHaito sorts the race's payout records into lists whose index matches
 * kHaitoKinds; for each kind ShowHaito lets AddHaitoRows append the rows with the name and sale
 * state, and ShowHaitoLines then writes the winning lines into them. Odds are looked up in the
 * stored final odds, and hit marks in state.Funaken, so the prediction must be ready before. Wide
 * cells are made by writing one text into neighbouring cells and letting the grid merge them.
 */
#include "results/seisekihaito.h"

#include <algorithm>

#include "common/basData.h"
#include "data/oddstables.h"
#include "platform/flexgrid.h"
#include "platform/vbconvert.h"
#include "platform/vbformat.h"
#include "racecard/shusohyoyoso.h"

namespace seiseki {

namespace {

using namespace Qt::StringLiterals;

constexpr vt::OleColor kHitMark = 0x00FFFF;  // yellow
constexpr vt::OleColor kHenkanColor = 0x666666;
// The odds and popularity columns: wide enough for "999.9-999.9倍" and
// "120人気" in the grid's font.
constexpr int kOddsWidth = 1260;
constexpr int kNinkiWidth = 900;

// Drops the decimal from 1000 on, which keeps long odds within the column: 12.3 gives "12.3", 1234
// gives "1234".
QString OddsNumber(double d) { return vt::Format(d, d >= 1000 ? u"0"_s : u"0.0"_s); }

// The rows of one kind from `first`: its name in column 0 of every row and
// its sale state in the first. Returns the kind's last row.
int AddHaitoRows(vt::FlexGrid& grd, const QString& name, int intHatubai, vt::OleColor color, int first,
                 int intCount, int intMinRows) {
  // A kind takes its minimum of rows even without lines: from row 5 with no lines and a minimum of
  // 3, the last row is 5 + 3 - 1 = 7.
  const int last = first + std::max(intCount, intMinRows) - 1;
  // The grid grows section by section, so sections have to be added from top to bottom; a smaller
  // `first` would cut off rows already filled.
  grd.SetRows(last + 1);
  grd.Select(first, 0, last, 0);
  grd.SetCellBackColor(color);
  grd.SetCellFontBold(false);
  grd.SetText(name);
  // The same text goes into columns 2 to 4, where the row merge turns it into one cell.
  const auto state = [&grd, first](const QString& text) {
    grd.Select(first, 2, first, 4);
    grd.SetText(text);
  };
  // Other values, such as the 1 that ShowHaito passes for the refund row, add no text.
  switch (intHatubai) {
    case 2: state(u"不成立"_s); break;
    case 3:
      state(u"特払い"_s);
      grd.Select(first, 5, first, 8);
      grd.SetText(u"70円"_s);
      grd.SetCellAlignment(vt::flexAlignRightCenter);
      break;
    case 4: state(u"発売なし"_s); break;
    default: break;
  }
  return last;
}

// The lines of one kind from row `first`, each tested against the kind's
// predicted tickets.
void ShowHaitoLines(vt::FlexGrid& grd, const HaitoKind& kind, const std::vector<HaitoFunaken>& lines,
                    const SeisekiState& state, const SeisekiOdds& odds, int first) {
  int r = first;
  for (const HaitoFunaken& line : lines) {
    // Nothing has been written for this line yet, so a sale state put into the first row by
    // AddHaitoRows stays visible.
    if (line.Kumiban == 0) break;  // a line without a winning combination ends the kind
    const int k = line.Kumiban;
    // The combination's digits are the boats: 123 gives 123 / 100 = 1, 123 / 10 % 10 = 2 and 123 %
    // 10 = 3; a two-boat 12 gives 1 and 2 around the dash.
    switch (kind.intBoats) {
      case 3:
        shusohyo::PutTeiban(grd, r, 2, k / 100);
        shusohyo::PutTeiban(grd, r, 3, k / 10 % 10);
        shusohyo::PutTeiban(grd, r, 4, k % 10);
        break;
      case 2:
        shusohyo::PutTeiban(grd, r, 2, k / 10);
        grd.SetTextMatrix(r, 3, u"-"_s);
        shusohyo::PutTeiban(grd, r, 4, k % 10);
        break;
      default: shusohyo::PutTeiban(grd, r, 3, k); break;
    }
    // Four cells with equal text, merged into one wide payout cell.
    grd.Select(r, 5, r, 8);
    grd.SetText(vt::Format(line.Haraimodoshikin, u"#,##0円"_s));
    grd.SetCellAlignment(vt::flexAlignRightCenter);
    const HaitoOdds o = FindHaitoOdds(odds, kind.intOdds, line.Kumiban);
    grd.SetTextMatrix(r, 11, FormatHaitoOdds(o));
    grd.SetTextMatrix(r, 12, FormatHaitoNinki(o));
    // Kinds without a prediction have 0 here, which also keeps the index below from becoming -1.
    // Their columns 9 and 10 stay blank.
    if (kind.intRensho != 0) {
      grd.SetTextMatrix(r, 9, vt::Format(line.Ninki, u"(0)"_s));
      const basYosoCommon::YosoFunakenArray& yoso = state.Funaken[static_cast<size_t>(kind.intRensho - 1)];
      // The place in the prediction's list is the number shown: a match at index 2 is written as
      // "★ (3)".
      const auto hit = std::find_if(
          yoso.begin(), yoso.end(),
          [&line](const basYosoCommon::YosoFunakenData& f) { return f.Kumiban == line.Kumiban; });
      if (hit != yoso.end()) {
        grd.Select(r, 10);
        grd.SetCellForeColor(kHitMark);
        grd.SetText(u"★ ("_s + QString::number(hit - yoso.begin() + 1) + u")"_s);
      }
    }
    ++r;
  }
}

}  // namespace

// Returns an empty result in three cases: the kind's odds are not held, the combination is not in
// the table, or its odds are null or not above 0. The formatters turn that into blank cells.
HaitoOdds FindHaitoOdds(const SeisekiOdds& odds, int intRensho, qint16 Kumiban) {
  HaitoOdds o;
  if (!odds.blnHeld.has(intRensho)) return o;
  for (const odds::OddsData& d : odds.tables.Table(intRensho)) {
    if (d.Kumiban != Kumiban) continue;
    if (!d.Odds.hasValue() || !(d.Odds.value() > 0)) return o;
    o.Odds = d.Odds;
    // For the other kinds the upper bound stays null, by which FormatHaitoOdds knows to write one
    // figure and not a range.
    if (intRensho == odds::kKakurenfuku || intRensho == odds::kFukusho) o.OddsMax = d.OddsMax;
    o.Ninki = d.Ninki;
    return o;
  }
  return o;
}

QString FormatHaitoOdds(const HaitoOdds& o) {
  if (!o.Odds.hasValue()) return QString();
  // Each bound is formatted by itself, so a range across the limit reads "980.5-1200倍".
  QString text = OddsNumber(o.Odds.value());
  if (o.OddsMax.hasValue()) text += u'-' + OddsNumber(o.OddsMax.value());
  return text + u'倍';
}

QString HaitoHeading(int intCol) {
  if (intCol <= 1) return u"勝式"_s;
  if (intCol <= 4) return u"組番"_s;
  if (intCol <= 8) return u"払戻金"_s;
  if (intCol == 9) return u"人気"_s;
  if (intCol == 10) return u"的中"_s;
  return u"締切時オッズ"_s;
}

QString FormatHaitoNinki(const HaitoOdds& o) {
  return o.Ninki.hasValue() ? QString::number(o.Ninki.value()) + u"人気"_s : QString();
}

namespace {

// A kind's section: what the bet kinds' table knows of it, its colour, its
// fewest rows and whether the prediction's tickets show beside it.
HaitoKind Haito(int intRensho, vt::OleColor color, int intMinRows, bool blnPredicted) {
  const odds::BetKind& k = odds::BetKindOf(intRensho);
  // The code is stored twice: as 0 when no predicted tickets are to be compared, and unchanged for
  // the odds lookup, which works for all kinds.
  return {k.wideName, k.shoshiki, k.saleColumn, color, intMinRows, k.boats, blnPredicted ? intRensho : 0,
          intRensho};
}

}  // namespace

// The order sets both the order of sections in the grid and the index of ReadHaito's lists. The
// minimum rows follow the usual number of winning combinations: three pairs for 拡連複, two boats for
// 複勝.
const HaitoKind kHaitoKinds[odds::kBetKindCount] = {
    Haito(odds::kSanrentan, 0xCC6666, 1, true),   Haito(odds::kSanrenfuku, 0xCC9966, 1, true),
    Haito(odds::kNirentan, 0x9966CC, 1, true),    Haito(odds::kNirenfuku, 0x996699, 1, true),
    Haito(odds::kKakurenfuku, 0x669966, 3, true), Haito(odds::kTansho, 0x669999, 1, false),
    Haito(odds::kFukusho, 0x6699CC, 2, false),
};

std::array<std::vector<HaitoFunaken>, odds::kBetKindCount> ReadHaito(vt::Recordset& rsHaito,
                                                                     qint32 lngRaceID) {
  std::array<std::vector<HaitoFunaken>, odds::kBetKindCount> lines;
  vt::Recordset& rs = rsHaito;
  const int fRace = rs.RequireFieldIndex(u"レースＩＤ"_s);
  const int fShoshiki = rs.RequireFieldIndex(u"勝式コード"_s);
  const int fTenme = rs.RequireFieldIndex(u"点目"_s);
  const int fKumiban = rs.RequireFieldIndex(u"的中舟券"_s);
  const int fHaraimodoshi = rs.RequireFieldIndex(u"払戻金"_s);
  const int fNinki = rs.RequireFieldIndex(u"人気"_s);
  // Only the first part of the key is given, so this finds the race's first line, or a later
  // race's when this one has none. The race test in the loop stops in that case.
  rs.Seek(u">=", {lngRaceID});
  for (; !rs.NoMatch() && !rs.Eof() && rs.Fields(fRace).Value().toInt64() == lngRaceID; rs.MoveNext()) {
    HaitoFunaken line;
    line.Kumiban = vt::CInt(rs.Fields(fKumiban).Value());
    line.Haraimodoshikin = vt::CLng(rs.Fields(fHaraimodoshi).Value());
    line.Ninki = rs.Fields(fNinki).Value().toNullableInt();
    line.intTenme = vt::CInt(rs.Fields(fTenme).Value());
    // All conversions run before the line can be skipped, so a null raises even in a line of an
    // unknown kind.
    const int shoshiki = vt::CInt(rs.Fields(fShoshiki).Value());
    const auto kind = std::find_if(std::begin(kHaitoKinds), std::end(kHaitoKinds),
                                   [shoshiki](const HaitoKind& k) { return k.intShoshiki == shoshiki; });
    if (kind == std::end(kHaitoKinds) || line.intTenme < 1) continue;
    lines[static_cast<size_t>(kind - std::begin(kHaitoKinds))].push_back(line);
  }
  for (std::vector<HaitoFunaken>& kind : lines) {
    // Stable, so lines with the same 点目 keep the order in which they were read.
    std::stable_sort(kind.begin(), kind.end(),
                     [](const HaitoFunaken& a, const HaitoFunaken& b) { return a.intTenme < b.intTenme; });
  }
  return lines;
}

void InitHaitoGrid(vt::FlexGrid& grdHaito) {
  vt::FlexGrid& grd = grdHaito;
  grd.SetRedraw(false);
  grd.SetFixedCols(0);
  grd.SetRows(kHaitoFirstRow);
  grd.SetFixedRows(kHaitoFirstRow);
  grd.SetCols(13);
  for (int c = 0; c < 13; ++c) {
    grd.SetColWidth(c, c == 0 ? 1020 : c <= 8 ? 340 : c <= 10 ? 900 : c == 11 ? kOddsWidth : kNinkiWidth);
    grd.SetColAlignment(c, c <= 8 ? vt::flexAlignCenterCenter : vt::flexAlignRightCenter);
    grd.SetTextMatrix(0, c, HaitoHeading(c));
  }
  // Centres the headings over columns 9 to 12 too, whose column alignment is to the right.
  grd.Select(0, 0, 0, 12);
  grd.SetCellAlignment(vt::flexAlignCenterCenter);
  grd.Select(0, 0);
  grd.SetMergeCells(vt::flexMergeFree);
  grd.SetMergeRow(0, true);
  grd.SetHighLight(vt::flexHighlightNever);
  grd.SetFocusRect(vt::flexFocusNone);
  grd.SetRedraw(true);
}

void ShowHaito(vt::FlexGrid& grdHaito, SeisekiData& data, const SeisekiState& state) {
  // Read before the grid is touched: if a null raises here, the former contents stay and drawing
  // is not left suspended.
  const std::array<std::vector<HaitoFunaken>, odds::kBetKindCount> lines =
      ReadHaito(data.rsHaito, state.lngRaceID);
  const vt::Recordset& rsK = data.race.rsKaisaiRace;
  vt::FlexGrid& grd = grdHaito;
  grd.SetRedraw(false);
  // Drops the payout rows of the race before; AddHaitoRows builds them up again.
  grd.SetRows(kHaitoFirstRow);
  int row = kHaitoFirstRow;
  for (size_t i = 0; i < odds::kBetKindCount; ++i) {
    const HaitoKind& kind = kHaitoKinds[i];
    const int hatubai = vt::CInt(vt::RowValue(rsK, QString::fromUtf16(kind.hatubai)));
    const int last = AddHaitoRows(grd, QString::fromUtf16(kind.name), hatubai, kind.color, row,
                                  static_cast<int>(lines[i].size()), kind.intMinRows);
    ShowHaitoLines(grd, kind, lines[i], state, data.odds, row);
    // With the minimum everywhere the kinds take 1 + 1 + 1 + 1 + 3 + 1 + 2 = 10 rows, 1 to 10, and
    // the refund row is row 11.
    row = last + 1;
  }

  AddHaitoRows(grd, u"返還"_s, 1, kHenkanColor, row, 1, 1);
  if (data.HasEntrants()) {
    vt::Recordset& rs = data.race.rsShusohyo;
    int intHenkan = 0;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
      const vt::Nullable<int> chakujun = vt::RowValue(rs, u"着順"_s).toNullableInt();
      // A finish of 1 to 12 is passed over, as is a null one; 0 and 13 upwards count as refunded.
      if (chakujun.isNull() || (chakujun.value() != 0 && chakujun.value() < 13)) continue;
      ++intHenkan;
      // The first refunded boat goes to column 2; six boats would end in column 7.
      shusohyo::PutTeiban(grd, row, 1 + intHenkan, vt::CInt(vt::RowValue(rs, u"艇番"_s)));
    }
  }

  grd.SetMergeCells(vt::flexMergeFree);
  // Set once all rows exist, as this load has just added them. The boats of a ticket have
  // different numbers, so their cells do not merge.
  for (int r = 0; r < grd.Rows(); ++r) grd.SetMergeRow(r, true);
  grd.SetMergeCol(0, true);
  grd.SetRedraw(true);
}

}  // namespace seiseki

/*
 * Lays out and fills the two grids that show the figures of one motor or boat. The Init functions
 * hand a table of columns to LayoutColumns, and ShowTotal and ShowKaisai later write to fixed
 * column numbers, so the tables and the fills must change together. Layout comes first, and
 * ClearGrids before a new total, because a figure whose condition fails is skipped and not
 * blanked. ShowKaisai also fills the caller's list of links, entry i - 1 for grid row i, which
 * UpdateKaisaiRacerMark and IsKaisaiLinkCell read afterwards.
 */
#include "motorboat/mbgrids.h"

#include <array>

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/globals_db.h"
#include "platform/dbengine.h"
#include "platform/flexgrid.h"
#include "platform/vbformat.h"

namespace mbgrids {

using namespace Qt::StringLiterals;

namespace {

constexpr int kCentre = vt::flexAlignCenterCenter;
constexpr int kRight = vt::flexAlignRightCenter;
constexpr int kLeft = vt::flexAlignLeftCenter;

constexpr int kTotalRow = 2;

// Divides without a check, so callers first test that `count` is not 0. `divisor` brings stored
// units to shown ones: a sum of 2034 over 3 with divisor 100 gives 2034 / 3 / 100 = "6.78".
QString Average(qint64 sum, qint64 count, double divisor = 1) {
  return vt::Format(static_cast<double>(sum) / static_cast<double>(count) / divisor, u"0.00"_s);
}

// The point of the racers with the motor or boat, " 0.00" for none.
QString PointText(const mbdata::MBSeisekiSums& s) {
  // The three parts of the format serve positive, negative and zero values: 0.35 gives "+0.35",
  // -0.2 gives "-0.20", and zero has a blank in place of the sign.
  return vt::Format(
      mbdata::WinRatePoint(static_cast<double>(s.SenshuPointSum), static_cast<double>(s.SenshuShorituSum),
                           static_cast<double>(s.SenshuPointCount)),
      u"+0.00;-0.00; 0.00"_s);
}

// The cell functions of basFunction take no position and work on the selected cell, so the
// selection here and in the next helpers must come first.
void Bar(vt::FlexGrid& grd, int row, int col, vt::OleColor color, qint64 count, qint64 total) {
  grd.Select(row, col);
  basFunction::SetPercentBarCell(grd, color, count, total);
}

void Recovery(vt::FlexGrid& grd, int row, int col, const mbdata::MBSeisekiSums& s) {
  grd.Select(row, col);
  basFunction::SetRecoveryCell(grd, s.HaraimodoshiSum, s.TohyoSum);
}

// `counts` may hold at most four values: the span passed on has the length of `counts` but lies in
// the four-place array.
void Kumiban(vt::FlexGrid& grd, int row, int col, std::span<const qint64> counts) {
  std::array<int, 4> c{};
  for (size_t i = 0; i < counts.size() && i < c.size(); ++i) c[i] = static_cast<int>(counts[i]);
  grd.Select(row, col);
  basFunction::SetKumibanCell(grd, 0, std::span<const int>(c.data(), counts.size()));
}

void Bold(vt::FlexGrid& grd, int row, int col, const QString& text) {
  grd.SetTextMatrix(row, col, text);
  grd.Select(row, col);
  grd.SetCellFontBold(true);
}

}  // namespace

void LayoutColumns(vt::FlexGrid& grd, int fixedRows, std::span<const Column> columns) {
  const int cols = static_cast<int>(columns.size());
  grd.SetCols(cols);
  grd.SetFixedCols(0);
  // Rows must exist before they can be fixed. A grid that already has more rows keeps them.
  if (grd.Rows() < fixedRows) grd.SetRows(fixedRows);
  grd.SetFixedRows(fixedRows);
  // Centring every column first clears what an earlier layout set; the second loop then needs to
  // set only the exceptions.
  for (int c = 0; c < cols; ++c) grd.SetColAlignment(c, kCentre);
  for (int c = 0; c < cols; ++c) {
    const Column& col = columns[static_cast<size_t>(c)];
    if (col.width > 0) grd.SetColWidth(c, col.width);
    grd.SetColData(c, col.exportWidth);
    if (col.alignment != kCentre) grd.SetColAlignment(c, col.alignment);
    grd.SetTextMatrix(0, c, col.top);
    // With one header row both texts would fall into row 0, so only `top` is written there.
    if (fixedRows > 1) grd.SetTextMatrix(fixedRows - 1, c, col.bottom);
  }
  // Follows the column alignments, so that the headers over left and right aligned columns are
  // centred too. The block ends at cols - 1, so at least one column is needed.
  grd.Select(0, 0, fixedRows - 1, cols - 1);
  grd.SetCellAlignment(kCentre);
}

void InitTotalGrid(vt::FlexGrid& grdTotal) {
  // The position in this table is the column number ShowTotal writes to: 優勝戦 takes 8 and 9, 回収率 is
  // 14.
  const Column columns[] = {
      Both(u"使用\r\n開催"_s, 660, 4),
      Both(u"出走\r\n回数"_s, 660, 4),
      Both(u"着順成績\r\n1 - 2 - 3 - 着外"_s, 1860, 18),
      Both(u"１着率"_s, 900, 6, kRight),
      Both(u"２連率"_s, 900, 6, kRight),
      Both(u"３連率"_s, 900, 6, kRight),
      Both(u"勝率"_s, 900, 5),
      Both(u"勝率\r\nﾎﾟｲﾝﾄ"_s, 900, 5),
      Sub(u"優勝戦"_s, u"勝"_s, 420, 2),
      Sub(u"優勝戦"_s, u"走"_s, 420, 2),
      Both(u"最速\r\nタイム"_s, 900, 6),
      Sub(u"平均展示"_s, u"ﾀｲﾑ"_s, 720, 4),
      Sub(u"平均展示"_s, u"順位"_s, 720, 4),
      Both(u"平均\r\n人気"_s, 720, 4),
      Both(u"回収率"_s, 1020, 7, kRight),
  };
  grdTotal.SetRedraw(false);
  grdTotal.SetRows(3);
  LayoutColumns(grdTotal, 2, columns);
  grdTotal.SetMergeCells(vt::flexMergeFixedOnly);
  // Row merging joins the equal captions of a Sub pair, such as 優勝戦 over columns 8 and 9. Column
  // merging joins the text that Both puts in rows 0 and 1. The fixed-only mode keeps the data row
  // out of it, so equal figures there stay apart.
  for (int r = 0; r < 2; ++r) grdTotal.SetMergeRow(r, true);
  for (int c = 0; c < grdTotal.Cols(); ++c) grdTotal.SetMergeCol(c, true);
  grdTotal.SetRedraw(true);
}

namespace {
// The meeting name's column at its narrowest, in twips.
constexpr int kKaisaiNameWidth = 2240;
}  // namespace

void InitKaisaiGrid(vt::FlexGrid& grdKaisai) {
  // Besides ShowKaisai, IsKaisaiLinkCell relies on columns 2 and 3, and UpdateKaisaiRacerMark on
  // column 3.
  const Column columns[] = {
      Both(QString(), 0, 0),
      Both(u"開催\r\n種別"_s, 660, 4),
      Both(u"開催名"_s, kKaisaiNameWidth, 26, kLeft),
      Both(u"使用選手名"_s, 1560, 12, kLeft),
      Both(u"級\r\n別"_s, 540, 2),
      Both(u"選手\r\n勝率"_s, 780, 5),
      Both(u"出\r\n走"_s, 540, 2),
      Both(u"着順成績\r\n1-2-3着"_s, 1140, 10),
      Both(u"２連率"_s, 900, 6, kRight),
      Both(u"勝率"_s, 900, 5),
      Both(u"勝率\r\nﾎﾟｲﾝﾄ"_s, 900, 5),
      Both(u"最速\r\nタイム"_s, 900, 6),
      Both(u"平均\r\n展順"_s, 720, 4),
      Both(u"平均\r\n人気"_s, 720, 4),
      Both(u"回収率"_s, 1020, 7, kRight),
  };
  grdKaisai.SetRedraw(false);
  grdKaisai.SetRows(1);
  LayoutColumns(grdKaisai, 1, columns);
  grdKaisai.SetRowHeight(0, 630);
  grdKaisai.SetColHidden(0, true);
  // Equal neighbouring texts of the meeting's columns show as one cell,
  // each column on its own: the rows of one meeting share their meeting
  // cells, and so do neighbouring meetings of one grade.
  grdKaisai.SetMergeCells(vt::flexMergeFree);
  for (int c = 0; c <= 2; ++c) grdKaisai.SetMergeCol(c, true);
  grdKaisai.SetRedraw(true);
}

// Each average tests the very count it divides by, as the figures have separate counts and one may
// be missing while others are there.
void ShowTotal(vt::FlexGrid& grdTotal, const mbdata::MBSeiseki& s) {
  const mbdata::MBSeisekiTotal& t = s.Total;
  const int r = kTotalRow;
  grdTotal.SetRedraw(false);
  grdTotal.SetTextMatrix(r, 0, QString::number(s.intKaisaiCount));
  grdTotal.SetTextMatrix(r, 1, QString::number(t.Shusso));
  if (t.Shusso != 0) {
    const std::array<qint64, 4> chaku = {t.Chaku[0], t.Chaku[1], t.Chaku[2], t.Chakugai()};
    Kumiban(grdTotal, r, 2, chaku);
    // The bars are cumulative: 2 first, 3 second and 1 third place in 12 starts give 2, 5 and 6
    // out of 12.
    Bar(grdTotal, r, 3, kBarIchaku, t.Chaku[0], t.Shusso);
    Bar(grdTotal, r, 4, kBarNiren, t.Chaku[0] + t.Chaku[1], t.Shusso);
    Bar(grdTotal, r, 5, kBarSanren, t.Chaku[0] + t.Chaku[1] + t.Chaku[2], t.Shusso);
  }
  if (t.MBPointCount > 0) Bold(grdTotal, r, 6, Average(t.MBPointSum, t.MBPointCount));
  if (t.SenshuPointCount > 0) grdTotal.SetTextMatrix(r, 7, PointText(t));
  if (t.Shusso != 0) {
    grdTotal.SetTextMatrix(r, 8, QString::number(t.Yusho));
    grdTotal.SetTextMatrix(r, 9, QString::number(t.Yushutsu));
  }
  if (t.BestTime != mbdata::kNoBestTime) {
    grdTotal.SetTextMatrix(r, 10, basFunction::FormatRaceTime(t.BestTime));
  }
  if (t.TenjiTimeCount != 0) grdTotal.SetTextMatrix(r, 11, Average(t.TenjiTimeSum, t.TenjiTimeCount, 100));
  if (t.TenjiJuniCount != 0) grdTotal.SetTextMatrix(r, 12, Average(t.TenjiJuniSum, t.TenjiJuniCount));
  if (t.NinkiCount != 0) grdTotal.SetTextMatrix(r, 13, Average(t.NinkiSum, t.NinkiCount));
  Recovery(grdTotal, r, 14, t);
  grdTotal.SetRedraw(true);
}

// Row i shows s.Kaisai[i - 1] and belongs to links[i - 1], so s.Links needs an entry for each row
// of s.Kaisai.
void ShowKaisai(vt::FlexGrid& grdKaisai, const mbdata::MBSeiseki& s, std::vector<mbdata::KaisaiLink>& links) {
  links = s.Links;
  // The table is opened and its fields are looked up before the grid is touched, so an error here
  // leaves the grid as it was. The one recordset then serves a seek per row.
  vt::Recordset rsSenshu = basData::RaceDatabase.OpenRecordset(u"Ｔ選手情報"_s, vt::RecordsetType::Table);
  rsSenshu.SetIndex(u"主キー"_s);
  const int fName = rsSenshu.RequireFieldIndex(u"名前"_s);
  const int fMark = rsSenshu.RequireFieldIndex(u"マーク"_s);
  const int fSeibetu = rsSenshu.RequireFieldIndex(u"性別コード"_s);

  const int rows = static_cast<int>(s.Kaisai.size());
  grdKaisai.SetRedraw(false);
  grdKaisai.SetRows(rows + 1);
  for (int i = 1; i <= rows; ++i) {
    const mbdata::MBSeisekiKaisai& k = s.Kaisai[static_cast<size_t>(i - 1)];
    grdKaisai.SetTextMatrix(i, 0, QString::number(k.KaisaiID));
    grdKaisai.SetTextMatrix(i, 1, basData::GetGradeName(static_cast<int>(k.GradeCode.valueOr(0))).left(2));
    grdKaisai.Select(i, 1);
    grdKaisai.SetCellForeColor(basData::GetFlagColor(k.JoshiGentei));
    // The whole title (the column is widened to the longest below).
    grdKaisai.SetTextMatrix(i, 2, k.KaisaiName);

    rsSenshu.Seek(u"=", {k.SenshuID});
    grdKaisai.Select(i, 3);
    // Without a row in the table the racer gets no colours, and the link keeps the SenshuID that
    // came with s.Links.
    if (rsSenshu.NoMatch()) {
      grdKaisai.SetText(QString::number(k.SenshuID));
    } else {
      grdKaisai.SetText(rsSenshu.Fields(fName).Value().toString().left(6));
      grdKaisai.SetCellBackColor(basData::GetMarkColor(rsSenshu.Fields(fMark).Value().toInt()));
      grdKaisai.SetCellForeColor(basData::GetSeibetuColor(rsSenshu.Fields(fSeibetu).Value().toInt()));
      links[static_cast<size_t>(i - 1)].SenshuID = k.SenshuID;
    }
    // A class that is not recorded shows as an empty cell.
    grdKaisai.SetTextMatrix(i, 4, basData::GetKyubetuName(static_cast<int>(k.KyuCode.valueOr(0))));
    // The rate is held in hundredths: 623 is formatted as 6.23.
    if (!k.Shoritu.isNull()) {
      grdKaisai.SetTextMatrix(i, 5, basFunction::FormatRate(static_cast<double>(k.Shoritu.value()) / 100));
    }
    // Pads to two places: 5 becomes " 5", while 12 becomes " 12" and is cut to "12".
    grdKaisai.SetTextMatrix(i, 6, vt::Format(k.Shusso, u" 0"_s).right(2));
    if (k.Shusso != 0) {
      Kumiban(grdKaisai, i, 7, k.Chaku);
      Bar(grdKaisai, i, 8, kBarNiren, k.Chaku[0] + k.Chaku[1], k.Shusso);
    }
    if (k.MBPointCount > 0) {
      Bold(grdKaisai, i, 9,
           basFunction::FormatRate(static_cast<double>(k.MBPointSum) / static_cast<double>(k.MBPointCount)));
    }
    if (k.SenshuPointCount > 0) grdKaisai.SetTextMatrix(i, 10, PointText(k));
    if (k.BestTime != mbdata::kNoBestTime) {
      grdKaisai.SetTextMatrix(i, 11, basFunction::FormatRaceTime(k.BestTime));
    }
    if (k.TenjiJuniCount != 0) grdKaisai.SetTextMatrix(i, 12, Average(k.TenjiJuniSum, k.TenjiJuniCount));
    if (k.NinkiCount != 0) grdKaisai.SetTextMatrix(i, 13, Average(k.NinkiSum, k.NinkiCount));
    Recovery(grdKaisai, i, 14, k);
  }
  // The meeting names whole, however long (the titles of combined
  // meetings run to 25 characters).
  grdKaisai.SetColWidth(2, kKaisaiNameWidth);
  // Fitted only after the loop, when all the names are in the column.
  grdKaisai.FitColWidth(2);
  grdKaisai.SetRedraw(true);
  // Row 0 is the header, so an empty list is not scrolled.
  if (rows > 0) grdKaisai.SetTopRow(rows);
  rsSenshu.Close();
}

void UpdateKaisaiRacerMark(vt::FlexGrid& grdKaisai, const std::vector<mbdata::KaisaiLink>& links,
                           int intSenshuID, int intMark) {
  // Bounded by both lists, so a grid already cut to its header is left alone even if the links are
  // still there.
  const int rows = std::min(grdKaisai.Rows() - 1, static_cast<int>(links.size()));
  for (int i = 1; i <= rows; ++i) {
    // A racer can have rows in several meetings, so the loop runs on after a hit.
    if (links[static_cast<size_t>(i - 1)].SenshuID != intSenshuID) continue;
    grdKaisai.Select(i, 3);
    grdKaisai.SetCellBackColor(basData::GetMarkColor(intMark));
  }
}

// The total grid keeps its three rows because ShowTotal writes to row 2 without creating it.
// ShowKaisai sets its own number of rows, so that grid can shrink to the header.
void ClearGrids(vt::FlexGrid& grdTotal, vt::FlexGrid& grdKaisai) {
  grdTotal.SetRedraw(false);
  grdTotal.Clear(vt::flexClearScrollable);
  grdTotal.SetRedraw(true);
  grdKaisai.SetRows(1);
}

bool IsKaisaiLinkCell(const std::vector<mbdata::KaisaiLink>& links, int intRow, int intCol) {
  // Grid row 1 is links[0]; the header and rows past the list lead nowhere.
  if (intRow < 1 || intRow > static_cast<int>(links.size())) return false;
  const mbdata::KaisaiLink& link = links[static_cast<size_t>(intRow - 1)];
  return (intCol == 2 && link.RaceDate > 0) || (intCol == 3 && link.SenshuID > 0);
}

}  // namespace mbgrids

/*
 * Builds and fills the grid that explains the prediction, two blocks of eight rows with one column
 * per item. InitExplainGrid sets sizes, merging, captions and boat cells once; ShowExplain then
 * writes only headings and values and can be repeated for each new table. Both find their cells
 * through the row and column helpers of the header, so boat 1 of the second block is row 8 + 1 + 1
 * = 10.
 */
#include "odds/oddsexplain.h"

#include "common/basData.h"
#include "odds/oddslayouts.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"

using namespace Qt::StringLiterals;

namespace odds {

namespace {

// OLE colours hold blue in the highest of their three bytes, so this is a blue.
constexpr vt::OleColor kMinusColor = 0xCC0000;
constexpr vt::OleColor kCaptionColor = 0xF0F0F0;

}  // namespace

QString ExplainCaptionCell(int intItem) {
  QString caption = shusohyo::ExplainItemCaption(intItem);
  if (caption.size() <= 4) return caption;
  // A caption without a dot, or starting with one, is cut after three letters; otherwise the dot
  // ends the first line, as at index 4 giving a cut of 5.
  const qsizetype dot = caption.indexOf(u'・');
  const qsizetype cut = dot > 0 ? dot + 1 : 3;
  return caption.left(cut) + u"\r\n"_s + caption.mid(cut);
}

void InitExplainGrid(vt::FlexGrid& grd) {
  InitOddsGridLook(grd);
  grd.SetRedraw(false);
  const int rows = 2 * kExplainBlockRows;
  const int cols = 1 + shusohyo::kExplainItems;
  grd.SetRows(rows);
  grd.SetCols(cols);
  // The remainder is 1 on rows 1 and 9, the caption rows, which are taller to hold two lines.
  for (int r = 0; r < rows; ++r)
    grd.SetRowHeight(r, r % kExplainBlockRows == 1 ? kExplainCaptionHeight : kExplainRowHeight);
  grd.SetColWidth(0, kExplainBoatWidth);
  grd.SetColAlignment(0, vt::flexAlignCenterCenter);
  for (int c = 1; c < cols; ++c) {
    grd.SetColWidth(c, kExplainItemWidth);
    grd.SetColAlignment(c, vt::flexAlignRightCenter);
  }
  // The headings span their rows.
  grd.SetMergeCells(vt::flexMergeFree);
  // Formatting goes to the current selection, so each Select has to come before the setters that
  // depend on it.
  for (int phase = 0; phase < 2; ++phase) {
    const int heading = ExplainHeadingRow(phase);
    grd.SetMergeRow(heading, true);
    grd.Select(heading, 0, heading, cols - 1);
    grd.SetCellBackColor(kColorTitle);
    grd.SetCellForeColor(basData::kWhite);
    grd.SetCellFontBold(true);
    grd.SetCellAlignment(vt::flexAlignLeftCenter);
    grd.Select(heading + 1, 0, heading + 1, cols - 1);
    grd.SetCellBackColor(kCaptionColor);
    grd.SetCellAlignment(vt::flexAlignCenterCenter);
    grd.SetTextMatrix(heading + 1, 0, u"艇番"_s);
    for (int item = 0; item < shusohyo::kExplainItems; ++item)
      grd.SetTextMatrix(heading + 1, ExplainCol(item), ExplainCaptionCell(item));
    for (int b = 1; b <= 6; ++b) {
      grd.Select(ExplainRow(phase, b), 0);
      SetBoatCell(grd, b);
    }
  }
  grd.Select(0, 0);
  // The size constants are in twips, while the widget is sized in pixels.
  grd.resize(vt::TwipsToPixels(kExplainWidth), vt::TwipsToPixels(kExplainHeight));
  grd.SetRedraw(true);
}

void ShowExplain(vt::FlexGrid& grd, const shusohyo::ExplainTable& table) {
  grd.SetRedraw(false);
  for (int phase = 0; phase < 2; ++phase) {
    // The heading goes into every column because free merging joins neighbouring cells only when
    // their texts are equal.
    for (int c = 0; c < grd.Cols(); ++c)
      grd.SetTextMatrix(ExplainHeadingRow(phase), c, table.strPhase[static_cast<size_t>(phase)]);
    for (int b = 1; b <= 6; ++b) {
      for (int item = 0; item < shusohyo::kExplainItems; ++item) {
        // The table is indexed by boat, then phase, then item, unlike the loops, which run phase
        // first.
        const QString& text =
            table.strValue[static_cast<size_t>(b - 1)][static_cast<size_t>(phase)][static_cast<size_t>(item)];
        grd.Select(ExplainRow(phase, b), ExplainCol(item));
        grd.SetText(text);
        // Set for positive values too, so that a cell that was negative in the table shown before
        // loses its blue. The sign is read from the text: "-0.3" is blue, "0.3" is not.
        grd.SetCellForeColor(text.startsWith(u'-') ? kMinusColor : basData::kNearBlack);
        grd.SetCellFontBold(item == shusohyo::kExplainTotal || item == shusohyo::kExplainChance);
      }
    }
  }
  grd.Select(0, 0);
  grd.SetRedraw(true);
}

}  // namespace odds

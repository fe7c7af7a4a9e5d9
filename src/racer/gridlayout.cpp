/*
 * Gives the racer windows' grids their common look, writes their headings and texts, and sorts
 * their rows. Begin comes first and End last, with the filling between them while drawing is off.
 * Put, PaintBlock and SetColumns work by selecting a block and setting a property on it, which
 * relies on the fill style set in Begin and moves the selection; End puts it back.
 */
#include "racer/gridlayout.h"

#include <Qt>
#include <vector>

#include "common/basData.h"
#include "platform/vbformat.h"

namespace racergrids {

namespace {
constexpr vt::OleColor kLineColor = 0xE0E0E0;
}  // namespace

void Begin(vt::FlexGrid& g, const Shape& s) {
  g.SetRedraw(false);
  g.SetRows(s.rows);
  g.SetCols(s.cols);
  g.SetFixedRows(s.fixedRows);
  g.SetFixedCols(s.fixedCols);
  g.SetRowHeightMin(s.minHeight);
  g.SetBackColor(basData::kWhite);
  g.SetForeColor(0x000000);
  g.SetBackColorFixed(vt::kSysButtonFace);
  g.SetForeColorFixed(vt::kSysButtonText);
  g.SetGridColor(kLineColor);
  g.SetGridLines(vt::flexGridFlat);
  g.SetBackColorBkg(s.surround);
  g.SetHighLight(vt::flexHighlightNever);
  g.SetFocusRect(vt::flexFocusNone);
  g.SetAllowSelection(false);
  g.SetEditable(false);
  // With this style a text or format set on a selection goes to all of its cells; Put and
  // PaintBlock depend on it.
  g.SetFillStyle(vt::flexFillRepeat);
  g.SetScrollBars(s.verticalScroll ? vt::flexScrollBarVertical : vt::flexScrollBarNone);
  g.setFocusPolicy(Qt::NoFocus);
}

void End(vt::FlexGrid& g) {
  g.Select(0, 0);
  g.SetRedraw(true);
}

void Put(vt::FlexGrid& g, int row, int col, const QString& text, int rowSel, int colSel) {
  g.Select(row, col, rowSel, colSel);
  g.SetText(text);
}

void PaintBlock(vt::FlexGrid& g, int row, int col, int rowSel, int colSel, vt::OleColor back) {
  g.Select(row, col, rowSel, colSel);
  g.SetCellBackColor(back);
}

void SetColumns(vt::FlexGrid& g, const Column* cols, size_t n, bool oneHeaderRow) {
  for (size_t i = 0; i < n; ++i) {
    const int c = static_cast<int>(i);
    g.SetColWidth(c, cols[i].width);
    g.SetColData(c, cols[i].exportWidth);
    g.SetColAlignment(c, cols[i].alignment);
  }
  // A grid with several header rows writes its own headings; the header texts of the table are not
  // read then.
  if (!oneHeaderRow) return;
  g.Select(0, 0, 0, static_cast<int>(n) - 1);
  g.SetCellAlignment(kCenter);
  for (size_t i = 0; i < n; ++i) Put(g, 0, static_cast<int>(i), QString::fromUtf16(cols[i].header));
}

QString FixedNumber(const vt::Variant& v, int width) {
  if (v.isNull()) return {};
  // The format puts width - 1 blanks before the digits, so the text is never too short for the
  // cut. With width 4, 7 becomes "   7", while 12345 becomes "   12345" and loses its first digit:
  // "2345".
  return vt::Format(v, QString(width - 1, u' ') + u'0').right(width);
}

vt::Variant Scaled(const vt::Variant& v, double divisor) {
  return v.isNull() ? vt::Variant(vt::null) : vt::Variant(v.toDouble() / divisor);
}

std::vector<int> OneBlankGaps(int intCols) {
  std::vector<int> gaps(static_cast<size_t>(intCols), 1);
  // Four columns give 0, 1, 1, 1; with no columns there is no first element to set.
  if (!gaps.empty()) gaps[0] = 0;
  return gaps;
}

void MergeHeaders(vt::FlexGrid& g) {
  g.SetMergeCells(vt::flexMergeFixedOnly);
  // Data rows are marked too, but the mode merges fixed cells only, so equal figures in them stay
  // apart. Call this once the grid has its final rows and columns.
  for (int r = 0; r < g.Rows(); ++r) g.SetMergeRow(r, true);
  for (int c = 0; c < g.Cols(); ++c) g.SetMergeCol(c, true);
}

void SortRows(vt::FlexGrid& g, const SortRule& rule) {
  struct Key {
    bool empty = false;
    double number = 0;
    QString text;
    double id = 0;
  };
  // The keys of the rows before the sort, by row number.
  std::vector<Key> keys(static_cast<size_t>(g.Rows()));
  // Header rows keep an unused default key, so that a row number is directly an index into keys.
  for (int r = g.FixedRows(); r < g.Rows(); ++r) {
    Key& k = keys[static_cast<size_t>(r)];
    k.text = g.TextMatrix(r, rule.intCol);
    k.empty = k.text.isEmpty();
    if (!rule.blnText) k.number = g.ValueMatrix(r, rule.intCol);
    k.id = g.ValueMatrix(r, rule.intIDCol);
  }
  const auto sign = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
  g.Sort([&](int r1, int r2) {
    const Key& a = keys[static_cast<size_t>(r1)];
    const Key& b = keys[static_cast<size_t>(r2)];
    // Decided before the direction is applied, so empty cells come last in a descending sort too.
    if (rule.blnEmptyLast && a.empty != b.empty) return a.empty ? 1 : -1;
    // In a number sort, "6.5" and "6.50" differ as texts but give c = 0, and so fall through to
    // the registration number like equal texts.
    if (a.text.compare(b.text, Qt::CaseInsensitive) != 0) {
      const int c = rule.blnText ? a.text.compare(b.text, Qt::CaseInsensitive) : sign(a.number, b.number);
      if (c != 0) return rule.blnAscending ? c : -c;
    }
    return sign(a.id, b.id);
  });
}

}  // namespace racergrids

/*
 * Draws a scrolling grid of cells with fixed rows and columns, and turns mouse and keys into
 * moves, selections and edits. Texts, formats and sizes live in model_; the widget holds the
 * current cell, the other end of the selection, the scroll position and the open editor. Setters
 * finish with changed() for a repaint or relayout() when sizes or scroll ranges may differ, and
 * both do nothing while redraw is off. Painting and hit testing share the strips computed by
 * bands(). User moves pass through userMove to moveCurrent, whose signals let a handler refuse
 * them.
 */
#include "platform/flexgrid.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "platform/ui.h"
#include "platform/vberror.h"

namespace vt {

namespace {

// The width of a column for which the model holds a negative width, that is, none of its own.
constexpr int kDefaultColTwips = 960;
constexpr int kTextMargin = 2;  // pixels left and right of a cell's text

// The drop-down editor: reports when its list closes.
class ComboEditor : public QComboBox {
 public:
  using QComboBox::QComboBox;
  // Set by EditCell and emptied by the grid's destructor; it may be empty when the list closes.
  std::function<void()> onClosed;
  void hidePopup() override {
    QComboBox::hidePopup();
    if (onClosed) onClosed();
  }
};

}  // namespace

FlexGrid::FlexGrid(QWidget* parent) : QAbstractScrollArea(parent), model_(new FlexGridModel(this)) {
  // A font change can reach changeEvent at once, which uses model_; that is why the model is
  // created in the initializer list, before this call.
  setFont(DialogFont());
  setFocusPolicy(Qt::StrongFocus);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  // Without tracking, move events come only while a button is held, and mouseRow_ and mouseCol_
  // would not follow the free pointer.
  viewport()->setMouseTracking(true);
  // Qt no longer clears the viewport before painting, so paintEvent has to cover every pixel; it
  // fills the whole area first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  mouseIcon_ = QCursor(Qt::PointingHandCursor);
  verticalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setSingleStep(1);
  syncLook();
  // Changed data needs only a repaint; a reset may change the shape, so it also recomputes the
  // scroll bars.
  connect(model_, &QAbstractItemModel::dataChanged, this, [this] { changed(); });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { relayout(); });
  relayout();
}

// The cast to ComboEditor holds because EditCell is what sets editor_, and it creates a
// ComboEditor.
FlexGrid::~FlexGrid() {
  // An open list must not report its closing to a grid that is going away.
  if (auto* editor = static_cast<ComboEditor*>(editor_)) editor->onClosed = nullptr;
}

// ---------------------------------------------------------------------------
// Drawing state

void FlexGrid::syncLook() {
  // The model gets its own copy of the look, so a changed font or look colour has no effect there
  // until this runs.
  look_.font = font();
  model_->SetLook(look_);
}

void FlexGrid::changed() {
  // A repaint asked for while redraw is off is dropped, not remembered; SetRedraw(true) makes up
  // for it with a full relayout.
  if (redraw_) viewport()->update();
}

void FlexGrid::relayout() {
  if (!redraw_) return;
  updateScrollBars();
  viewport()->update();
}

void FlexGrid::SetRedraw(bool on) {
  // Calls do not nest: however many times redraw was turned off, one SetRedraw(true) turns it on
  // again.
  if (on == redraw_) return;
  redraw_ = on;
  // The model must notify again before the relayout, so that changes made from here on are seen.
  model_->SetNotifying(on);
  if (on) relayout();
}

// ---------------------------------------------------------------------------
// Shape

void FlexGrid::SetRows(int n) {
  model_->SetRows(n);
  // The current cell and the selection are pulled back into the grid without BeforeRowColChange or
  // AfterRowColChange. With no rows left, `last` is 0 and the current row stays 0, so code that
  // uses row_ has to check Rows() first.
  const int last = std::max(Rows() - 1, 0);
  row_ = std::clamp(row_, 0, last);
  rowSel_ = std::clamp(rowSel_, 0, last);
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow: with one row that is also fixed, `last` is 0 and the bounds become 1 and 1.
  topRow_ = std::clamp(topRow_, FixedRows(), std::max(FixedRows(), last));
  relayout();
}

void FlexGrid::SetCols(int n) {
  model_->SetCols(n);
  const int last = std::max(Cols() - 1, 0);
  col_ = std::clamp(col_, 0, last);
  colSel_ = std::clamp(colSel_, 0, last);
  leftCol_ = std::clamp(leftCol_, FixedCols(), std::max(FixedCols(), last));
  relayout();
}

// The top row and the left column count from the first row and column that
// scroll: a change of the fixed ones keeps how far the grid is scrolled, so
// that an unscrolled grid shows its first scrolling row whatever it fixes.
void FlexGrid::SetFixedRows(int n) {
  // Measured before the model changes, while topRow_ still belongs to the old count. With one
  // fixed row and top row 5 the grid is scrolled by 4; fixing two rows then gives top row 6.
  const int scrolled = std::max(topRow_ - FixedRows(), 0);
  model_->SetFixedRows(n);
  // The row count stays the same; the call is made for its clamping of the current cell and
  // selection. It may move topRow_ as well, which the next line sets anew from `scrolled`.
  SetRows(Rows());
  topRow_ = std::clamp(FixedRows() + scrolled, FixedRows(), std::max(FixedRows(), Rows() - 1));
  relayout();
}

void FlexGrid::SetFixedCols(int n) {
  const int scrolled = std::max(leftCol_ - FixedCols(), 0);
  model_->SetFixedCols(n);
  SetCols(Cols());
  leftCol_ = std::clamp(FixedCols() + scrolled, FixedCols(), std::max(FixedCols(), Cols() - 1));
  relayout();
}

// ---------------------------------------------------------------------------
// Cells

void FlexGrid::SetTextMatrix(int row, int col, const QString& text) {
  // CellChanged follows only when the model returns true for the new text.
  if (model_->SetTextMatrix(row, col, text)) emit CellChanged(row, col);
}

// Reads the number at the start of the text once commas and spaces are gone: "1,234.5 kg" becomes
// "1234.5kg", whose leading part gives 1234.5. A text without a leading number gives 0, and so
// does one whose leading part is no number as a whole, such as "1.2.3".
double FlexGrid::ValueMatrix(int row, int col) const {
  QString t = TextMatrix(row, col);
  t.remove(u',');
  t.remove(u' ');
  qsizetype n = 0;
  if (n < t.size() && (t[n] == u'-' || t[n] == u'+')) ++n;
  while (n < t.size() && (t[n].isDigit() || t[n] == u'.')) ++n;
  bool ok = false;
  const double v = t.left(n).toDouble(&ok);
  return ok ? v : 0;
}

FlexCellRange FlexGrid::Selection() const {
  // The current cell may lie below or to the right of the other end, so the corners are put in
  // order here; loops over the range count on row1 <= row2 and col1 <= col2.
  return {std::min(row_, rowSel_), std::min(col_, colSel_), std::max(row_, rowSel_), std::max(col_, colSel_)};
}

// The cells that the Cell... setters and SetText write to: the whole selection in repeat mode,
// otherwise the current cell alone.
FlexCellRange FlexGrid::target() const {
  if (fillStyle_ == flexFillRepeat) return Selection();
  return {row_, col_, row_, col_};
}

// Returns true when the current cell is at the wanted place, also when it was there already, in
// which case no signal is sent. False means that a handler refused the move, moved the cell itself
// or destroyed the grid. The selection is left to the caller.
bool FlexGrid::moveCurrent(int row, int col) {
  if (row == row_ && col == col_) return true;
  bool cancel = false;
  const int oldRow = row_, oldCol = col_;
  // A handler may delete the grid. The QPointer then becomes null, and no member may be touched
  // any more.
  QPointer<FlexGrid> self(this);
  emit BeforeRowColChange(oldRow, oldCol, row, col, &cancel);
  if (!self || cancel) return false;
  // A handler may have moved the current cell itself: that move stands.
  if (row_ != oldRow || col_ != oldCol) return false;
  row_ = row;
  col_ = col;
  emit AfterRowColChange(oldRow, oldCol, row, col);
  return true;
}

void FlexGrid::SetRow(int row) {
  if (row < 0 || row >= Rows()) RaiseSubscript();
  // The result is not needed: after a refused move row_ still holds the old row, and the selection
  // shrinks to the current cell in either case.
  moveCurrent(row, col_);
  rowSel_ = row_;
  colSel_ = col_;
  changed();
}

void FlexGrid::SetCol(int col) {
  if (col < 0 || col >= Cols()) RaiseSubscript();
  moveCurrent(row_, col);
  rowSel_ = row_;
  colSel_ = col_;
  changed();
}

void FlexGrid::SetRowSel(int row) {
  if (row < 0 || row >= Rows()) RaiseSubscript();
  // Moves only the far end of the selection; the current cell stays, so no row or column signal is
  // sent.
  rowSel_ = row;
  changed();
}

void FlexGrid::SetColSel(int col) {
  if (col < 0 || col >= Cols()) RaiseSubscript();
  colSel_ = col;
  changed();
}

void FlexGrid::Select(int row, int col, int rowSel, int colSel) {
  // Both corners are checked before anything moves, so a call with a bad index raises its error
  // and changes nothing.
  if (row < 0 || row >= Rows() || col < 0 || col >= Cols()) RaiseSubscript();
  if (rowSel >= Rows() || colSel >= Cols()) RaiseSubscript();
  // Unlike SetRow and SetCol, a refused move leaves the old selection as it was.
  if (!moveCurrent(row, col)) return;
  // A negative end stands for the current cell. It is taken from row_, not from `row`, because an
  // AfterRowColChange handler may have moved on.
  rowSel_ = rowSel < 0 ? row_ : rowSel;
  colSel_ = colSel < 0 ? col_ : colSel;
  changed();
}

void FlexGrid::modify(const std::function<void(FlexCellFormat&)>& change) {
  model_->ModifyFormats(target(), change);
}

void FlexGrid::SetText(const QString& text) {
  // The range is taken once: a CellChanged handler that moves the current cell does not change
  // which cells are filled.
  const FlexCellRange b = target();
  for (int r = b.row1; r <= b.row2; ++r) {
    for (int c = b.col1; c <= b.col2; ++c) SetTextMatrix(r, c, text);
  }
}

void FlexGrid::SetCellForeColor(OleColor color) {
  modify([color](FlexCellFormat& f) { f.foreColor = color; });
}
void FlexGrid::SetCellBackColor(OleColor color) {
  modify([color](FlexCellFormat& f) { f.backColor = color; });
}
// A negative value in the format means that the cell sets nothing itself and follows the grid's
// font; 0 and 1 are explicit choices.
bool FlexGrid::CellFontBold() const { return fmt().bold >= 0 ? fmt().bold != 0 : font().bold(); }
void FlexGrid::SetCellFontBold(bool bold) {
  modify([bold](FlexCellFormat& f) { f.bold = bold ? 1 : 0; });
}
QString FlexGrid::CellFontName() const {
  return fmt().fontName != 0 ? model_->FontName(fmt().fontName) : font().family();
}
void FlexGrid::SetCellFontName(const QString& name) {
  // The format stores a small index, not the name. The name is looked up once for the whole range,
  // and index 0 means the grid's own font name.
  const quint16 index = model_->InternFontName(name);
  modify([index](FlexCellFormat& f) { f.fontName = index; });
}
double FlexGrid::CellFontSize() const {
  return fmt().fontSize10 > 0 ? fmt().fontSize10 / 10.0 : font().pointSizeF();
}
void FlexGrid::SetCellFontSize(double points) {
  // Kept in tenths of a point: 8.25 becomes 82.5, rounds to 83 and reads back as 8.3. The clamp
  // keeps the number within a qint16, and 0 returns the cell to the grid's font size.
  const auto size = static_cast<qint16>(std::clamp(std::lround(points * 10), 0L, 32767L));
  modify([size](FlexCellFormat& f) { f.fontSize10 = size; });
}
void FlexGrid::SetCellAlignment(int alignment) {
  // A negative alignment makes paintCell use the alignment of the column.
  const auto a = static_cast<qint8>(alignment);
  modify([a](FlexCellFormat& f) { f.alignment = a; });
}
void FlexGrid::SetCellFloodColor(OleColor color) {
  modify([color](FlexCellFormat& f) { f.floodColor = color; });
}
void FlexGrid::SetCellFloodPercent(int percent) {
  // The sign tells paintCell which side the bar starts from: 30 fills 30 % from the left, -30 the
  // same width from the right.
  const auto p = static_cast<qint16>(std::clamp(percent, -100, 100));
  modify([p](FlexCellFormat& f) { f.floodPercent = p; });
}
void FlexGrid::SetCellPicture(const QPixmap& picture) {
  const quint16 index = model_->InternPicture(picture);
  modify([index](FlexCellFormat& f) { f.picture = index; });
}
void FlexGrid::SetCellPictureAlignment(int alignment) {
  const auto a = static_cast<qint8>(alignment);
  modify([a](FlexCellFormat& f) { f.pictureAlignment = a; });
}

void FlexGrid::SetCellChecked(int state) {
  const FlexCellRange b = target();
  for (int r = b.row1; r <= b.row2; ++r) {
    for (int c = b.col1; c <= b.col2; ++c) {
      FlexCellFormat f = model_->CellFormat(r, c);
      // Cells already in this state are passed over, so that CellChanged is sent only for those
      // that really change.
      if (f.checked == state) continue;
      f.checked = static_cast<qint8>(state);
      model_->SetCellFormat(r, c, f);
      emit CellChanged(r, c);
    }
  }
}

// Sets the outline and the inner lines of the target range. A negative width leaves a side as it
// is, 0 removes its line, and other widths are held at 255 or less.
void FlexGrid::CellBorder(OleColor color, int left, int top, int right, int bottom, int vertical,
                          int horizontal) {
  const FlexCellRange b = target();
  for (int r = b.row1; r <= b.row2; ++r) {
    for (int c = b.col1; c <= b.col2; ++c) {
      // An inner line belongs to the cell on its left or above it. Over three columns the first
      // cell takes `left` and `vertical`, the second only `vertical`, the third `right`; the left
      // sides of the second and third stay untouched.
      const int widths[4] = {c == b.col1 ? left : -1, r == b.row1 ? top : -1, c == b.col2 ? right : vertical,
                             r == b.row2 ? bottom : horizontal};
      FlexCellFormat f = model_->CellFormat(r, c);
      for (int side = 0; side < 4; ++side) {
        if (widths[side] < 0) continue;
        f.borderWidth[side] = static_cast<quint8>(std::min(widths[side], 255));
        f.borderColor[side] = widths[side] > 0 ? color : 0;
      }
      model_->SetCellFormat(r, c, f);
    }
  }
}

// Also works for cells scrolled out of view. The position is counted from topRow_ and leftCol_,
// backward for cells before them, so such a cell gets a place under the fixed part or at negative
// coordinates. Raises the subscript error for a cell outside the grid.
QRect FlexGrid::cellRectViewport(int row, int col) const {
  if (row < 0 || row >= Rows() || col < 0 || col >= Cols()) RaiseSubscript();
  int x = 0, y = 0;
  if (col < FixedCols()) {
    for (int c = 0; c < col; ++c) x += colPx(c);
  } else {
    x = fixedWidth();
    if (col >= leftCol_) {
      for (int c = leftCol_; c < col; ++c) x += colPx(c);
    } else {
      for (int c = col; c < leftCol_; ++c) x -= colPx(c);
    }
  }
  if (row < FixedRows()) {
    for (int r = 0; r < row; ++r) y += rowPx(r);
  } else {
    y = fixedHeight();
    if (row >= topRow_) {
      for (int r = topRow_; r < row; ++r) y += rowPx(r);
    } else {
      for (int r = row; r < topRow_; ++r) y -= rowPx(r);
    }
  }
  return QRect(x, y, colPx(col), rowPx(row));
}

QRect FlexGrid::CellRect(int row, int col) const {
  // Moves the rectangle from the viewport's coordinates to those of the widget, the ones in which
  // the mouse signals report positions.
  return cellRectViewport(row, col).translated(viewport()->pos());
}
int FlexGrid::CellLeft() const { return PixelsToTwips(CellRect(row_, col_).left()); }
int FlexGrid::CellTop() const { return PixelsToTwips(CellRect(row_, col_).top()); }
int FlexGrid::CellWidth() const { return PixelsToTwips(CellRect(row_, col_).width()); }
int FlexGrid::CellHeight() const { return PixelsToTwips(CellRect(row_, col_).height()); }

// ---------------------------------------------------------------------------
// Rows and columns

void FlexGrid::FitColWidth(int col) {
  if (col < 0 || col >= Cols()) return;
  // What a cell keeps beside its text: the margins, a check box, the line.
  constexpr int kProbe = 10000;
  int need = 0;
  for (int r = FixedRows(); r < Rows(); ++r) {
    const QString text = model_->DisplayText(r, col);
    if (text.isEmpty() || text.contains(u'\n') || text.contains(u'\r')) continue;
    const FlexCellFormat& f = model_->CellFormat(r, col);
    // Laying out a cell 10000 pixels wide shows what is lost beside the text: without a check box
    // 9996 remain, so 4 pixels for the margins, plus 1 if grid lines are drawn.
    const int beside = kProbe - textArea(QRect(0, 0, kProbe, 1), f).width() + gridLineWidth(false);
    need = std::max(need, QFontMetrics(model_->FontOf(f)).horizontalAdvance(text) + beside);
  }
  if (need > TwipsToPixels(ColWidth(col))) SetColWidth(col, PixelsToTwips(need));
}

int FlexGrid::defaultRowPx() const { return QFontMetrics(font()).height() + 4; }

// The set or default height in twips, held at the minimum. A hidden row still reports it here;
// rowPx is what gives 0 for the layout.
int FlexGrid::RowHeight(int row) const {
  const int set = model_->RowHeight(row);
  return std::max(set < 0 ? PixelsToTwips(defaultRowPx()) : set, rowHeightMinTwips_);
}

int FlexGrid::rowPx(int r) const {
  if (model_->RowHidden(r)) return 0;
  const int set = model_->RowHeight(r);
  return std::max(set < 0 ? defaultRowPx() : TwipsToPixels(set), TwipsToPixels(rowHeightMinTwips_));
}

int FlexGrid::ColWidth(int col) const {
  const int set = model_->ColWidth(col);
  return set < 0 ? kDefaultColTwips : set;
}

// The width used for layout, in pixels. In fill mode a column's width depends on all the others
// and on the viewport, so it has to be asked for again after any of them changes.
int FlexGrid::colPx(int c) const {
  if (model_->ColHidden(c)) return 0;
  const int px = TwipsToPixels(ColWidth(c));
  if (!fillColumns_) return px;
  // Each column its share of the room left, the last what rounding leaves.
  qint64 total = 0;
  int last = -1;
  for (int k = 0; k < Cols(); ++k) {
    if (model_->ColHidden(k)) continue;
    total += TwipsToPixels(ColWidth(k));
    last = k;
  }
  const int room = viewport()->width();
  // Columns are stretched but never shrunk: if they already need the whole room, they keep their
  // widths and the grid scrolls. A total of 0 must not reach the division in `share`.
  if (total <= 0 || room <= total) return px;
  const auto share = [&](int k) { return static_cast<int>(TwipsToPixels(ColWidth(k)) * room / total); };
  // With widths 50, 50 and 100 in a viewport of 301 pixels, the first two get 50 * 301 / 200 = 75
  // each and the last the remaining 151, so no gap stays at the right edge.
  if (c != last) return share(c);
  int before = 0;
  for (int k = 0; k < last; ++k) {
    if (!model_->ColHidden(k)) before += share(k);
  }
  return room - before;
}

void FlexGrid::SetFillColumns(bool on) {
  fillColumns_ = on;
  relayout();
}

void FlexGrid::SetRowHeight(int row, int twips) {
  model_->SetRowHeight(row, twips);
  relayout();
}
void FlexGrid::SetRowHeightMin(int twips) {
  rowHeightMinTwips_ = std::max(twips, 0);
  relayout();
}
void FlexGrid::SetRowHidden(int row, bool hidden) {
  model_->SetRowHidden(row, hidden);
  relayout();
}
void FlexGrid::SetMergeRow(int row, bool merge) {
  model_->SetMergeRow(row, merge);
  changed();
}
int FlexGrid::FindRow(qint64 value, int startRow) const {
  // A negative start means the first row that scrolls.
  return model_->FindRow(value, startRow < 0 ? FixedRows() : startRow);
}
void FlexGrid::AddItem(const QString& item, int index) {
  model_->AddItem(item, index);
  // More rows cannot put the current cell out of range, so a relayout is enough here; RemoveItem
  // has to clamp again through SetRows.
  relayout();
}
void FlexGrid::RemoveItem(int index) {
  model_->RemoveItem(index);
  // Called for its clamping: the current cell, the selection or the top row may have pointed past
  // the new last row.
  SetRows(Rows());
}
void FlexGrid::SetColWidth(int col, int twips) {
  model_->SetColWidth(col, twips);
  relayout();
}
void FlexGrid::SetColHidden(int col, bool hidden) {
  model_->SetColHidden(col, hidden);
  relayout();
}
void FlexGrid::SetColAlignment(int col, int alignment) {
  model_->SetColAlignment(col, alignment);
  changed();
}
void FlexGrid::SetMergeCol(int col, bool merge) {
  model_->SetMergeCol(col, merge);
  changed();
}
void FlexGrid::SetColComboList(int col, const QString& list) {
  model_->SetColComboList(col, list);
  changed();
}
void FlexGrid::SetMergeCells(int mode) {
  model_->SetMergeCells(mode);
  changed();
}

void FlexGrid::Clear(int where, int what) {
  if (Rows() == 0 || Cols() == 0) return;
  // Starts from the whole grid, fixed cells included; any value of `where` other than the two
  // tested below keeps that range.
  FlexCellRange b{0, 0, Rows() - 1, Cols() - 1};
  if (where == flexClearScrollable) {
    // With everything fixed there is no scrolling area, and the range would be turned inside out.
    if (FixedRows() >= Rows() || FixedCols() >= Cols()) return;
    b.row1 = FixedRows();
    b.col1 = FixedCols();
  } else if (where == flexClearSelection) {
    b = Selection();
  }
  model_->Clear(b, what);
}

void FlexGrid::Sort(const std::function<int(int, int)>& compare) { Sort(FixedRows(), Rows() - 1, compare); }

void FlexGrid::Sort(int row1, int row2, const std::function<int(int, int)>& compare) {
  model_->Sort(row1, row2, compare);
  relayout();
}

// ---------------------------------------------------------------------------
// Look

void FlexGrid::SetBackColor(OleColor c) {
  // The colours in look_ are shared with the model and need syncLook. Those for the selection, the
  // background and the grid lines are read by the painting code alone, so their setters only
  // repaint.
  look_.backColor = c;
  syncLook();
  changed();
}
void FlexGrid::SetForeColor(OleColor c) {
  look_.foreColor = c;
  syncLook();
  changed();
}
void FlexGrid::SetBackColorFixed(OleColor c) {
  look_.backColorFixed = c;
  syncLook();
  changed();
}
void FlexGrid::SetForeColorFixed(OleColor c) {
  look_.foreColorFixed = c;
  syncLook();
  changed();
}
void FlexGrid::SetBackColorSel(OleColor c) {
  backColorSel_ = c;
  changed();
}
void FlexGrid::SetForeColorSel(OleColor c) {
  foreColorSel_ = c;
  changed();
}
void FlexGrid::SetBackColorBkg(OleColor c) {
  backColorBkg_ = c;
  changed();
}
void FlexGrid::SetGridColor(OleColor c) {
  gridColor_ = c;
  changed();
}
void FlexGrid::SetGridColorFixed(OleColor c) {
  gridColorFixed_ = c;
  changed();
}
void FlexGrid::SetGridLines(int lines) {
  gridLines_ = lines;
  changed();
}
void FlexGrid::SetGridLinesFixed(int lines) {
  gridLinesFixed_ = lines;
  changed();
}
void FlexGrid::SetHighLight(int mode) {
  highLight_ = mode;
  changed();
}
void FlexGrid::SetFocusRect(int mode) {
  focusRect_ = mode;
  changed();
}
void FlexGrid::SetSelectionMode(int mode) {
  selectionMode_ = mode;
  changed();
}
void FlexGrid::SetWordWrap(bool on) {
  wordWrap_ = on;
  changed();
}
void FlexGrid::SetBorderStyle(int style) {
  borderStyle_ = style;
  setFrameShape(style == flexBorderNone ? QFrame::NoFrame : QFrame::StyledPanel);
}
void FlexGrid::SetScrollBars(int bars) {
  scrollBars_ = bars;
  const bool h = bars == flexScrollBarHorizontal || bars == flexScrollBarBoth;
  const bool v = bars == flexScrollBarVertical || bars == flexScrollBarBoth;
  // Without its bar a direction can still be scrolled by ShowCell, SetTopRow and SetLeftCol. "As
  // needed" hides a bar whose range is empty.
  setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  relayout();
}

// ---------------------------------------------------------------------------
// Scrolling

int FlexGrid::fixedHeight() const {
  int h = 0;
  for (int r = 0; r < FixedRows(); ++r) h += rowPx(r);
  return h;
}

int FlexGrid::fixedWidth() const {
  int w = 0;
  for (int c = 0; c < FixedCols(); ++c) w += colPx(c);
  return w;
}

// The furthest top row worth scrolling to: the first from which all rows down to the last fit
// below the fixed ones.
int FlexGrid::maxTopRow() const {
  const int first = FixedRows();
  const int avail = viewport()->height() - fixedHeight();
  int top = first, sum = 0;
  for (int r = Rows() - 1; r >= first; --r) {
    sum += rowPx(r);
    if (sum > avail) {
      // Row r no longer fits, so the one after it is the limit. With 80 pixels free and rows 1 to
      // 10 of 20 pixels, rows 10 to 7 fill the room, row 6 makes 100, and the result is 7. If even
      // the last row is too high, the min keeps it as the top row.
      top = std::min(r + 1, Rows() - 1);
      break;
    }
    top = r;
  }
  return std::max(top, first);
}

// The same walk as in maxTopRow, from the last column to the left.
int FlexGrid::maxLeftCol() const {
  const int first = FixedCols();
  const int avail = viewport()->width() - fixedWidth();
  int left = first, sum = 0;
  for (int c = Cols() - 1; c >= first; --c) {
    sum += colPx(c);
    if (sum > avail) {
      left = std::min(c + 1, Cols() - 1);
      break;
    }
    left = c;
  }
  return std::max(left, first);
}

void FlexGrid::updateScrollBars() {
  const int maxTop = maxTopRow(), maxLeft = maxLeftCol();
  // Clamped before the bars are set, because bands() below starts at topRow_ and leftCol_.
  topRow_ = std::clamp(topRow_, FixedRows(), maxTop);
  leftCol_ = std::clamp(leftCol_, FixedCols(), maxLeft);
  // Setting a range or value calls scrollContentsBy, which reads both bars. While only the
  // vertical one is up to date, it would overwrite leftCol_ with the old horizontal value.
  settingScroll_ = true;
  QScrollBar* v = verticalScrollBar();
  v->setRange(0, maxTop - FixedRows());
  // One row less than the strips in view, so a page scroll keeps some overlap; at least 1, so that
  // it still moves in a very low window.
  v->setPageStep(std::max(1, static_cast<int>(bands(true, false).size()) - 1));
  v->setValue(topRow_ - FixedRows());
  QScrollBar* h = horizontalScrollBar();
  h->setRange(0, maxLeft - FixedCols());
  h->setPageStep(std::max(1, static_cast<int>(bands(false, false).size()) - 1));
  h->setValue(leftCol_ - FixedCols());
  settingScroll_ = false;
}

void FlexGrid::scrollContentsBy(int, int) {
  if (settingScroll_) return;
  // The bars count whole rows and columns from the first scrolling one, not pixels. The deltas are
  // therefore of no use for shifting the picture, and everything is painted again.
  topRow_ = FixedRows() + verticalScrollBar()->value();
  leftCol_ = FixedCols() + horizontalScrollBar()->value();
  viewport()->update();
}

void FlexGrid::SetTopRow(int row) {
  topRow_ = std::clamp(row, FixedRows(), maxTopRow());
  relayout();
}

void FlexGrid::SetLeftCol(int col) {
  leftCol_ = std::clamp(col, FixedCols(), maxLeftCol());
  relayout();
}

// Scrolls as little as needed to bring a cell wholly into view, rows and columns apart. Fixed rows
// and columns and indexes outside the grid are skipped.
void FlexGrid::ShowCell(int row, int col) {
  if (row >= FixedRows() && row < Rows()) {
    if (row < topRow_) {
      SetTopRow(row);
    } else {
      const int avail = viewport()->height() - fixedHeight();
      int y = 0, r = topRow_;
      for (; r <= row && y <= avail; ++r) y += rowPx(r);
      // The cell ends below the visible part, so walk upward from it to find the earliest top row
      // that still shows it whole. With 80 pixels free, 20-pixel rows and top row 1, asking for
      // row 6 gives top row 3. A row higher than the room becomes the top row itself.
      if (y > avail) {
        int sum = 0, top = row;
        for (int k = row; k >= FixedRows(); --k) {
          sum += rowPx(k);
          if (sum > avail) break;
          top = k;
        }
        SetTopRow(top);
      }
    }
  }
  if (col >= FixedCols() && col < Cols()) {
    if (col < leftCol_) {
      SetLeftCol(col);
    } else {
      const int avail = viewport()->width() - fixedWidth();
      int x = 0, c = leftCol_;
      for (; c <= col && x <= avail; ++c) x += colPx(c);
      if (x > avail) {
        int sum = 0, left = col;
        for (int k = col; k >= FixedCols(); --k) {
          sum += colPx(k);
          if (sum > avail) break;
          left = k;
        }
        SetLeftCol(left);
      }
    }
  }
}

void FlexGrid::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  relayout();
}

// Lists the rows or columns of one part, with their index, position and size in viewport pixels.
// Hidden ones stay in the list with size 0, so the indexes have no gaps; paintQuadrant relies on
// this when it turns an index into a list position.
std::vector<FlexGrid::Band> FlexGrid::bands(bool rows, bool fixed) const {
  std::vector<Band> out;
  const int count = rows ? Rows() : Cols();
  const int fixedCount = rows ? FixedRows() : FixedCols();
  if (fixed) {
    int pos = 0;
    for (int i = 0; i < fixedCount && i < count; ++i) {
      const int size = rows ? rowPx(i) : colPx(i);
      out.push_back({i, pos, size});
      pos += size;
    }
    return out;
  }
  const int limit = rows ? viewport()->height() : viewport()->width();
  int pos = rows ? fixedHeight() : fixedWidth();
  // The last strip may reach past the edge of the viewport; the clip rectangle cuts it when
  // painting.
  for (int i = rows ? topRow_ : leftCol_; i < count && pos < limit; ++i) {
    const int size = rows ? rowPx(i) : colPx(i);
    out.push_back({i, pos, size});
    pos += size;
  }
  return out;
}

// Takes viewport coordinates. The row may already be written when only the column is missed, so
// callers must use the two numbers only after true.
bool FlexGrid::hitTest(QPoint p, int* row, int* col) const {
  auto find = [&](bool rows, int coord, int* out) {
    for (bool fixed : {true, false}) {
      for (const Band& b : bands(rows, fixed)) {
        if (b.size > 0 && coord >= b.pos && coord < b.pos + b.size) {
          *out = b.index;
          return true;
        }
      }
    }
    return false;
  };
  return find(true, p.y(), row) && find(false, p.x(), col);
}

// ---------------------------------------------------------------------------
// Painting

bool FlexGrid::highlighted(const FlexCellRange& g) const {
  if (highLight_ == flexHighlightNever) return false;
  if (highLight_ == flexHighlightWithFocus && !hasFocus()) return false;
  FlexCellRange s = Selection();
  // The selection itself keeps its corners; only for the highlight is it stretched over full rows
  // or full columns of the scrolling part.
  if (selectionMode_ == flexSelectionByRow) {
    s.col1 = FixedCols();
    s.col2 = Cols() - 1;
  } else if (selectionMode_ == flexSelectionByColumn) {
    s.row1 = FixedRows();
    s.row2 = Rows() - 1;
  }
  // A merged block is judged by its first cell, which stands for the block in format and text too.
  if (!s.contains(g.row1, g.col1)) return false;
  // In a free selection the current cell shows its focus frame, not the highlight.
  return selectionMode_ != flexSelectionFree || !g.contains(row_, col_);
}

void FlexGrid::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  const QRect area = viewport()->rect();
  p.fillRect(area, ResolveOleColor(backColorBkg_));
  if (Rows() == 0 || Cols() == 0) return;
  // The strips are computed once for each direction and shared by the quadrants. Each quadrant has
  // its own clip, so a partly visible cell cannot paint into the next one.
  const auto fixedRows = bands(true, true), rows = bands(true, false);
  const auto fixedCols = bands(false, true), cols = bands(false, false);
  const int fh = fixedHeight(), fw = fixedWidth();
  paintQuadrant(p, rows, cols, QRect(fw, fh, area.width() - fw, area.height() - fh));
  paintQuadrant(p, rows, fixedCols, QRect(0, fh, fw, area.height() - fh));
  paintQuadrant(p, fixedRows, cols, QRect(fw, 0, area.width() - fw, fh));
  paintQuadrant(p, fixedRows, fixedCols, QRect(0, 0, fw, fh));
}

void FlexGrid::paintQuadrant(QPainter& p, const std::vector<Band>& rows, const std::vector<Band>& cols,
                             const QRect& clip) {
  if (rows.empty() || cols.empty() || clip.isEmpty()) return;
  p.save();
  p.setClipRect(clip);
  const int rFirst = rows.front().index, rLast = rows.back().index;
  const int cFirst = cols.front().index, cLast = cols.back().index;
  // Per column of the quadrant, the last row already drawn by a merged block.
  std::vector<int> coveredTo(cols.size(), -1);
  for (const Band& rb : rows) {
    if (rb.size == 0) continue;
    for (size_t j = 0; j < cols.size();) {
      // A block over rows 3 to 5 leaves 5 here for its columns, so rows 4 and 5 skip them.
      // Zero-width columns are skipped as well.
      if (coveredTo[j] >= rb.index || cols[j].size == 0) {
        ++j;
        continue;
      }
      // The block is limited to the rows and columns listed for this quadrant; otherwise the list
      // lookups below would run out of range. A block partly scrolled away is thus drawn, with its
      // text, in the part that is visible.
      FlexCellRange g = model_->MergedRange(rb.index, cols[j].index, rFirst, rLast);
      g.col1 = std::max(g.col1, cFirst);
      g.col2 = std::min(g.col2, cLast);
      const Band& top = rows[static_cast<size_t>(g.row1 - rFirst)];
      const Band& bottom = rows[static_cast<size_t>(g.row2 - rFirst)];
      const Band& left = cols[static_cast<size_t>(g.col1 - cFirst)];
      const Band& right = cols[static_cast<size_t>(g.col2 - cFirst)];
      const QRect rect(left.pos, top.pos, right.pos + right.size - left.pos,
                       bottom.pos + bottom.size - top.pos);
      if (!rect.isEmpty()) paintCell(p, g, rect);
      for (int k = g.col1; k <= g.col2; ++k) coveredTo[static_cast<size_t>(k - cFirst)] = g.row2;
      // Jump behind the block's last column; its other columns in this row are already painted.
      j = static_cast<size_t>(g.col2 - cFirst + 1);
    }
  }
  p.restore();
}

int FlexGrid::gridLineWidth(bool fixed) const {
  // Every line style other than none takes one pixel, which the cell gives up at its right and
  // bottom edge.
  return (fixed ? gridLinesFixed_ : gridLines_) != flexGridNone ? 1 : 0;
}

// The room for text inside a cell: the margins off both sides and, for a cell with a check box,
// the box and one more margin off the left. FitColWidth, CutText and paintCell share it, so
// measuring and drawing agree.
QRect FlexGrid::textArea(const QRect& content, const FlexCellFormat& f) const {
  QRect r = content.adjusted(kTextMargin, 0, -kTextMargin, 0);
  if (f.checked != flexNoCheckbox) {
    QStyleOptionButton opt;
    opt.initFrom(this);
    r.setLeft(r.left() + style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, this) + kTextMargin);
  }
  return r;
}

QRect FlexGrid::CellTextRect(int row, int col) const {
  // Blocks merge within the fixed rows or within the scrolling rows.
  const bool fixedRow = row < FixedRows();
  const FlexCellRange g =
      model_->MergedRange(row, col, fixedRow ? 0 : FixedRows(), fixedRow ? FixedRows() - 1 : Rows() - 1);
  const QRect first = CellRect(g.row1, g.col1), last = CellRect(g.row2, g.col2);
  const int gl = gridLineWidth(model_->IsFixed(g.row1, g.col1));
  // The corner-point form of QRect includes both corners, so the grid line is taken off the last
  // pixel of the block's last row and column.
  const QRect content(first.topLeft(), QPoint(last.right() - gl, last.bottom() - gl));
  return textArea(content, model_->CellFormat(g.row1, g.col1));
}

// Paints one block from back to front: background, flood bar, check box, picture, text, grid
// lines, borders, focus frame. Later steps may cover earlier ones, so their order matters.
void FlexGrid::paintCell(QPainter& p, const FlexCellRange& g, const QRect& rect) {
  const FlexCellFormat& f = model_->CellFormat(g.row1, g.col1);
  const bool fixed = model_->IsFixed(g.row1, g.col1);
  const bool selected = !fixed && highlighted(g);
  const int gl = gridLineWidth(fixed);
  const QRect content = rect.adjusted(0, 0, -gl, -gl);

  // The selection colour wins over the cell's own, and that over the fixed or general one. A
  // colour of 0 in the format counts as not set.
  const OleColor back = selected      ? backColorSel_
                        : f.backColor ? f.backColor
                        : fixed       ? look_.backColorFixed
                                      : look_.backColor;
  p.fillRect(rect, ResolveOleColor(back));

  if (f.floodPercent != 0) {
    // Adding 50 rounds to the nearest pixel: 50 % of 81 gives 4100 / 100 = 41.
    const int width =
        (content.width() * std::min(std::abs(static_cast<int>(f.floodPercent)), 100) + 50) / 100;
    const QRect bar = f.floodPercent > 0
                          ? QRect(content.left(), content.top(), width, content.height())
                          : QRect(content.right() - width + 1, content.top(), width, content.height());
    p.fillRect(bar, ResolveOleColor(f.floodColor != 0 ? f.floodColor : kSysHighlight));
  }

  const QRect inside = textArea(content, FlexCellFormat{});  // within the text margins
  const QString text = model_->DisplayText(g.row1, g.col1);
  const int align = f.alignment >= 0 ? f.alignment : model_->ColAlignment(g.col1);
  const Qt::Alignment qa = FlexGridModel::TextAlignment(align, text);

  if (f.checked != flexNoCheckbox) {
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.state = QStyle::State_Enabled | (f.checked == flexChecked ? QStyle::State_On : QStyle::State_Off);
    const int w = style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, this);
    const int h = style()->pixelMetric(QStyle::PM_IndicatorHeight, &opt, this);
    int x = inside.left();
    // Alone in its cell the box follows the alignment. Beside a text it stays at the left, where
    // textArea has left room for it.
    if (text.isEmpty()) {
      if (qa & Qt::AlignHCenter)
        x = content.left() + (content.width() - w) / 2;
      else if (qa & Qt::AlignRight)
        x = inside.right() - w + 1;
    }
    opt.rect = QRect(x, content.top() + (content.height() - h) / 2, w, h);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &p, this);
  }

  if (f.picture != 0) {
    const QPixmap& pix = model_->Picture(f.picture);
    if (f.pictureAlignment == flexPicAlignStretch) {
      p.drawPixmap(content, pix);
    } else {
      // The size in layout units, so a picture made for a high-density screen is not drawn too
      // large.
      const QSize s = pix.deviceIndependentSize().toSize();
      const int a = std::clamp(static_cast<int>(f.pictureAlignment), 0, 8);
      // The code divides by 3 for the horizontal place and takes the remainder for the vertical
      // one: 5 gives 1 and 2, centred at the bottom.
      const int x = a / 3 == 0   ? content.left()
                    : a / 3 == 1 ? content.left() + (content.width() - s.width()) / 2
                                 : content.right() - s.width() + 1;
      const int y = a % 3 == 0   ? content.top()
                    : a % 3 == 1 ? content.top() + (content.height() - s.height()) / 2
                                 : content.bottom() - s.height() + 1;
      p.drawPixmap(QRect(QPoint(x, y), s), pix);
    }
  }

  if (!text.isEmpty()) {
    QString shown = text;
    // The pair goes first; replacing the single '\r' before it would turn one line break into two.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    const OleColor fore = selected      ? foreColorSel_
                          : f.foreColor ? f.foreColor
                          : fixed       ? look_.foreColorFixed
                                        : look_.foreColor;
    p.setFont(model_->FontOf(f));
    p.setPen(ResolveOleColor(fore));
    p.drawText(textArea(content, f), static_cast<int>(qa) | (wordWrap_ ? Qt::TextWordWrap : 0), shown);
  }

  if (gl != 0) {
    p.setPen(ResolveOleColor(fixed ? gridColorFixed_ : gridColor_));
    // Only the right and bottom edges are drawn; the neighbours' lines close the cell at the left
    // and top.
    p.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    p.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
  }

  // Border lines: left and top of the block's first cell, right of its last
  // column, bottom of its last row.
  const FlexCellFormat& topLeft = f;
  const FlexCellFormat& rightCell = model_->CellFormat(g.row1, g.col2);
  const FlexCellFormat& bottomCell = model_->CellFormat(g.row2, g.col1);
  // Widths and colours are indexed left, top, right, bottom, as CellBorder writes them. The
  // borders come after the grid lines so that they cover them.
  if (const int w = topLeft.borderWidth[0]) {
    p.fillRect(QRect(rect.left(), rect.top(), w, rect.height()), ResolveOleColor(topLeft.borderColor[0]));
  }
  if (const int w = topLeft.borderWidth[1]) {
    p.fillRect(QRect(rect.left(), rect.top(), rect.width(), w), ResolveOleColor(topLeft.borderColor[1]));
  }
  if (const int w = rightCell.borderWidth[2]) {
    // QRect::right() is the last pixel inside the rectangle, so a line of width w starts at
    // right() - w + 1. The bottom line below works alike.
    p.fillRect(QRect(rect.right() - w + 1, rect.top(), w, rect.height()),
               ResolveOleColor(rightCell.borderColor[2]));
  }
  if (const int w = bottomCell.borderWidth[3]) {
    p.fillRect(QRect(rect.left(), rect.bottom() - w + 1, rect.width(), w),
               ResolveOleColor(bottomCell.borderColor[3]));
  }

  // No frame is drawn while the drop-down editor is open over the cell.
  if (focusRect_ != flexFocusNone && hasFocus() && editor_ == nullptr && !fixed && g.contains(row_, col_)) {
    if (focusRect_ == flexFocusHeavy) {
      p.setPen(QPen(ResolveOleColor(kSysWindowText), 2));
      p.drawRect(content.adjusted(1, 1, -1, -1));
    } else {
      QStyleOptionFocusRect opt;
      opt.initFrom(this);
      opt.rect = content.adjusted(1, 1, -1, -1);
      opt.backgroundColor = ResolveOleColor(back);
      style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
    }
  }
}

// ---------------------------------------------------------------------------
// Mouse, keys, focus

void FlexGrid::mousePressEvent(QMouseEvent* e) {
  int r = -1, c = -1;
  const bool in = hitTest(e->position().toPoint(), &r, &c);
  // Updated before the signal, so that a MouseDown handler finds the cell under the pointer; -1
  // when there is none.
  mouseRow_ = in ? r : -1;
  mouseCol_ = in ? c : -1;
  QPointer<FlexGrid> self(this);
  emit MouseDown(VbButton(e->button()), VbShift(e->modifiers()), e->position().toPoint() + viewport()->pos());
  if (!self) return;
  // Set by any left press in the viewport, also on a fixed cell or beside the cells, so that the
  // release reports a Click there too.
  pressInCell_ = e->button() == Qt::LeftButton;
  if (e->button() == Qt::LeftButton && in && !model_->IsFixed(r, c)) {
    userMove(r, c, allowSelection_ && (e->modifiers() & Qt::ShiftModifier));
    dragging_ = allowSelection_;
  }
}

void FlexGrid::mouseMoveEvent(QMouseEvent* e) {
  int r = -1, c = -1;
  const bool in = hitTest(e->position().toPoint(), &r, &c);
  mouseRow_ = in ? r : -1;
  mouseCol_ = in ? c : -1;
  QPointer<FlexGrid> self(this);
  emit MouseMove(VbButtons(e->buttons()), VbShift(e->modifiers()),
                 e->position().toPoint() + viewport()->pos());
  if (!self) return;
  // Dragging moves the far end of the selection and acts only when another scrolling cell is
  // reached, so small movements within a cell cost no repaint.
  if (dragging_ && (e->buttons() & Qt::LeftButton) && in && !model_->IsFixed(r, c) &&
      (r != rowSel_ || c != colSel_)) {
    rowSel_ = r;
    colSel_ = c;
    ShowCell(r, c);
    changed();
  }
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* e) {
  int r = -1, c = -1;
  const bool in = hitTest(e->position().toPoint(), &r, &c);
  mouseRow_ = in ? r : -1;
  mouseCol_ = in ? c : -1;
  dragging_ = false;
  QPointer<FlexGrid> self(this);
  emit MouseUp(VbButton(e->button()), VbShift(e->modifiers()), e->position().toPoint() + viewport()->pos());
  if (!self) return;
  // pressInCell_ is false after a double click, so the release that ends it sends MouseUp but no
  // second Click.
  if (e->button() != Qt::LeftButton || !pressInCell_) return;
  pressInCell_ = false;
  emit Click();
  if (!self) return;
  // Editing starts only if the button is released over the current cell. After a refused move or a
  // release elsewhere, nothing is edited.
  if (editable_ && in && r == row_ && c == col_ && !model_->IsFixed(r, c)) {
    if (model_->CellFormat(r, c).checked != flexNoCheckbox) {
      toggleCheck(r, c);
    } else if (!ColComboList(c).isEmpty()) {
      EditCell();
    }
  }
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* e) {
  int r = -1, c = -1;
  const bool in = hitTest(e->position().toPoint(), &r, &c);
  mouseRow_ = in ? r : -1;
  mouseCol_ = in ? c : -1;
  // Qt sends this event in place of the second press, so a double click gives MouseDown, MouseUp,
  // Click, DblClick and MouseUp.
  pressInCell_ = false;
  emit DblClick();
}

bool FlexGrid::viewportEvent(QEvent* e) {
  if (e->type() == QEvent::Leave) {
    mouseRow_ = -1;
    mouseCol_ = -1;
  }
  // A tip set for the whole grid goes first and is left to Qt; otherwise the tip shows the text
  // that its cell cuts off.
  if (e->type() == QEvent::ToolTip && viewport()->toolTip().isEmpty()) {
    const auto* help = static_cast<QHelpEvent*>(e);
    int r = -1, c = -1;
    const QString whole = hitTest(help->pos(), &r, &c) ? CutText(r, c) : QString();
    if (whole.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), whole, viewport(), CellRect(r, c));
    }
    return true;
  }
  return QAbstractScrollArea::viewportEvent(e);
}

// Gives the whole text if it is wider than its room, otherwise nothing. Texts with line breaks and
// grids with word wrap are not measured and give nothing. A merged block is measured over its full
// width.
QString FlexGrid::CutText(int row, int col) const {
  if (row < 0 || row >= Rows() || col < 0 || col >= Cols() || wordWrap_) return {};
  const bool fixedRow = row < FixedRows();
  const FlexCellRange g =
      model_->MergedRange(row, col, fixedRow ? 0 : FixedRows(), fixedRow ? FixedRows() - 1 : Rows() - 1);
  const QString text = model_->DisplayText(g.row1, g.col1);
  if (text.isEmpty() || text.contains(u'\n') || text.contains(u'\r')) return {};
  const QFontMetrics fm(model_->FontOf(model_->CellFormat(g.row1, g.col1)));
  return fm.horizontalAdvance(text) > CellTextRect(g.row1, g.col1).width() ? text : QString();
}

void FlexGrid::userMove(int row, int col, bool extend) {
  // Extending leaves the current cell alone and sends no row or column signal. A refused plain
  // move keeps the selection, but the current cell is still scrolled into view.
  if (extend) {
    rowSel_ = row;
    colSel_ = col;
  } else if (moveCurrent(row, col)) {
    rowSel_ = row_;
    colSel_ = col_;
  }
  ShowCell(extend ? rowSel_ : row_, extend ? colSel_ : col_);
  changed();
}

void FlexGrid::navigate(int key, bool extend) {
  const int firstRow = FixedRows(), lastRow = Rows() - 1;
  const int firstCol = FixedCols(), lastCol = Cols() - 1;
  if (firstRow > lastRow || firstCol > lastCol) return;
  // With Shift held, the steps count from the far end of the selection, not from the current cell.
  int r = extend ? rowSel_ : row_, c = extend ? colSel_ : col_;
  auto stepRow = [&](int from, int dir) {
    for (int k = from + dir; k >= firstRow && k <= lastRow; k += dir) {
      if (!RowHidden(k)) return k;
    }
    // With nothing visible further on, the position stays where it was.
    return from;
  };
  auto stepCol = [&](int from, int dir) {
    for (int k = from + dir; k >= firstCol && k <= lastCol; k += dir) {
      if (!ColHidden(k) && colPx(k) > 0) return k;
    }
    return from;
  };
  const int page = std::max(1, static_cast<int>(bands(true, false).size()) - 1);
  switch (key) {
    case Qt::Key_Up: r = stepRow(r, -1); break;
    case Qt::Key_Down: r = stepRow(r, 1); break;
    case Qt::Key_Left: c = stepCol(c, -1); break;
    case Qt::Key_Right: c = stepCol(c, 1); break;
    case Qt::Key_PageUp:
      // One step per row rather than a jump, so that hidden rows do not count towards the page.
      for (int i = 0; i < page; ++i) r = stepRow(r, -1);
      break;
    case Qt::Key_PageDown:
      for (int i = 0; i < page; ++i) r = stepRow(r, 1);
      break;
    // Starts one before the first column, so that the first itself is tested. If every column is
    // hidden, the start value comes back and the clamp below brings it into range.
    case Qt::Key_Home: c = stepCol(firstCol - 1, 1); break;
    case Qt::Key_End: c = stepCol(lastCol + 1, -1); break;
    default: return;
  }
  // Also brings a current cell that lies in the fixed part into the scrolling one: from column 0
  // with one fixed column, Left ends at column 1.
  r = std::clamp(r, firstRow, lastRow);
  c = std::clamp(c, firstCol, lastCol);
  userMove(r, c, extend);
}

void FlexGrid::keyPressEvent(QKeyEvent* e) {
  int key = e->key();
  QPointer<FlexGrid> self(this);
  // The handler gets a pointer to the key: it can replace it by another or set it to 0 to swallow
  // it. The modifiers are still those of the event.
  emit KeyDown(&key, VbShift(e->modifiers()));
  if (!self) return;
  if (key == 0) {
    e->accept();
    return;
  }
  const bool extend = allowSelection_ && (e->modifiers() & Qt::ShiftModifier);
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (key == Qt::Key_Down && (e->modifiers() & Qt::AltModifier)) {
        EditCell();
        return;
      }
      [[fallthrough]];
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
      navigate(key, extend);
      e->accept();
      return;
    case Qt::Key_Space:
      if (editable_ && Rows() > 0 && Cols() > 0 && !model_->IsFixed(row_, col_) &&
          fmt().checked != flexNoCheckbox) {
        toggleCheck(row_, col_);
        e->accept();
        return;
      }
      break;
    case Qt::Key_F2:
    case Qt::Key_F4:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // In a column without a list the key goes on to the base class, so Return is not swallowed
      // here.
      if (editable_ && Cols() > 0 && !ColComboList(col_).isEmpty()) {
        EditCell();
        e->accept();
        return;
      }
      break;
    default: break;
  }
  QAbstractScrollArea::keyPressEvent(e);
}

void FlexGrid::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  // The focus frame depends on the focus, and with flexHighlightWithFocus so does the highlight;
  // both focus events therefore repaint.
  viewport()->update();
  emit GotFocus();
}

void FlexGrid::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  viewport()->update();
}

void FlexGrid::changeEvent(QEvent* e) {
  QAbstractScrollArea::changeEvent(e);
  if (e->type() == QEvent::FontChange) {
    // The model holds a copy of the font, and default row heights follow from it, so both are
    // renewed. A new palette changes colours only.
    syncLook();
    relayout();
  } else if (e->type() == QEvent::PaletteChange) {
    changed();
  }
}

// ---------------------------------------------------------------------------
// Mouse pointer and tooltip

void FlexGrid::SetMousePointer(int pointer) {
  mousePointer_ = pointer;
  // Only the custom pointer sets a cursor; every other value returns the viewport to the inherited
  // one.
  if (pointer == flexCustom) {
    viewport()->setCursor(mouseIcon_);
  } else {
    viewport()->unsetCursor();
  }
}

void FlexGrid::SetMouseIcon(const QCursor& cursor) {
  mouseIcon_ = cursor;
  if (mousePointer_ == flexCustom) viewport()->setCursor(cursor);
}

QString FlexGrid::ToolTipText() const { return viewport()->toolTip(); }

void FlexGrid::SetToolTipText(const QString& text) {
  // A handler can set the same text at every mouse move without the tip being shown anew each
  // time.
  if (viewport()->toolTip() == text) return;
  viewport()->setToolTip(text);
  // A tip already on the screen keeps its old text after setToolTip, so it is replaced or hidden
  // here.
  if (QToolTip::isVisible() && viewport()->underMouse()) {
    if (text.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(QCursor::pos(), text, viewport());
    }
  }
}

// ---------------------------------------------------------------------------
// Editing

void FlexGrid::toggleCheck(int row, int col) {
  bool cancel = false;
  QPointer<FlexGrid> self(this);
  emit StartEdit(row, col, &cancel);
  if (!self || cancel) return;
  // Read after StartEdit, so that a format changed by its handler is not overwritten with an old
  // copy.
  FlexCellFormat f = model_->CellFormat(row, col);
  // Any state other than checked becomes checked.
  f.checked = f.checked == flexChecked ? flexUnchecked : flexChecked;
  model_->SetCellFormat(row, col, f);
  emit CellChanged(row, col);
  if (!self) return;
  emit AfterEdit(row, col);
}

QComboBox* FlexGrid::EditWindow() const { return editor_; }

void FlexGrid::EditCell() {
  if (editor_ != nullptr || !editable_ || Rows() == 0 || Cols() == 0) return;
  // Taken before the signals: a StartEdit handler may move the current cell, but the edit stays
  // with this one.
  const int r = row_, c = col_;
  if (model_->IsFixed(r, c)) return;
  const auto items = FlexGridModel::ParseComboList(ColComboList(c));
  if (items.empty()) return;
  bool cancel = false;
  QPointer<FlexGrid> self(this);
  emit StartEdit(r, c, &cancel);
  if (!self || cancel) return;
  auto* combo = new ComboEditor(viewport());
  combo->setFont(model_->FontOf(model_->CellFormat(r, c)));
  int current = -1;
  for (const auto& item : items) {
    // The cell holds the item's key, while the list shows its text. Without a match `current`
    // stays -1 and the box opens empty; of several equal keys the last is chosen.
    if (item.key == TextMatrix(r, c)) current = combo->count();
    combo->addItem(item.text, item.key);
  }
  combo->setCurrentIndex(current);
  combo->setGeometry(cellRectViewport(r, c));
  editor_ = combo;
  editRow_ = r;
  editCol_ = c;
  // `activated` comes only from a choice by the user, not from setCurrentIndex above. Choosing the
  // value the cell already has changes nothing and sends nothing.
  connect(combo, &QComboBox::activated, this, [this](int i) {
    if (editor_ == nullptr || i < 0) return;
    const QString key = editor_->itemData(i).toString();
    if (TextMatrix(editRow_, editCol_) == key) return;
    SetTextMatrix(editRow_, editCol_, key);
    emit ChangeEdit();
  });
  combo->onClosed = [this] {
    // Queued, so that the box is not taken down inside its own hidePopup, and a choice reported
    // after the list has closed still finds editor_ set.
    QMetaObject::invokeMethod(
        this, [this] { finishEdit(); }, Qt::QueuedConnection);
  };
  combo->show();
  combo->setFocus();
  combo->showPopup();
}

void FlexGrid::finishEdit() {
  // The list may report its closing more than once; the later calls find no editor and end here.
  if (editor_ == nullptr) return;
  QComboBox* editor = editor_;
  // Cleared before hide(), which may close the list again and queue another call. deleteLater
  // leaves the box alive until its pending work is done.
  editor_ = nullptr;
  editor->hide();
  editor->deleteLater();
  // The cell is copied and the state reset before AfterEdit, so that its handler may open the next
  // editor with EditCell.
  const int r = editRow_, c = editCol_;
  editRow_ = editCol_ = -1;
  setFocus();
  changed();
  emit AfterEdit(r, c);
}

}  // namespace vt

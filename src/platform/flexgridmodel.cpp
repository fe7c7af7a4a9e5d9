/*
 * Holds a grid as two parallel row-major vectors, one of texts and one of format indexes, beside
 * one settings record per row and per column. Edits that change the shape must update these
 * vectors and the row and column counts together, because at() derives every cell position from
 * them. A font name or picture is interned first, its index goes into a format, and the format is
 * interned in turn to give the number stored in the cell. Edits to cells or shape end in a model
 * signal or, while notifications are off, in a pending flag that SetNotifying later plays back.
 * Merged blocks are not stored but worked out from the texts on each request.
 */
#include "platform/flexgridmodel.h"

#include <QBrush>
#include <QRect>
#include <algorithm>

#include "platform/vberror.h"

namespace vt {

// Every member that operator== compares goes into the hash. A member added to FlexCellFormat can
// be left out here without breaking lookups, but formats that differ only in it would then
// collide.
size_t qHash(const FlexCellFormat& f, size_t seed) noexcept {
  const quint32 widths =
      static_cast<quint32>(f.borderWidth[0]) | (static_cast<quint32>(f.borderWidth[1]) << 8) |
      (static_cast<quint32>(f.borderWidth[2]) << 16) | (static_cast<quint32>(f.borderWidth[3]) << 24);
  // The casts to quint8 keep a -1 inside its own byte: an alignment of -1 becomes 0xFF, where
  // plain sign extension would set all the bits above it as well.
  const quint32 small = static_cast<quint8>(f.alignment) | (static_cast<quint8>(f.pictureAlignment) << 8) |
                        (static_cast<quint8>(f.bold) << 16) | (static_cast<quint32>(f.checked) << 24);
  return qHashMulti(seed, f.foreColor, f.backColor, f.floodColor, f.borderColor[0], f.borderColor[1],
                    f.borderColor[2], f.borderColor[3], f.floodPercent, f.fontSize10, f.fontName, f.picture,
                    small, widths);
}

FlexGridModel::FlexGridModel(QObject* parent) : QAbstractTableModel(parent) {
  // Slot 0 of the formats, fonts and pictures is reserved for "default" or "none". It must exist
  // before reshape, which fills new cells with format index 0.
  formats_.push_back(FlexCellFormat{});
  formatIndex_.insert(FlexCellFormat{}, 0);
  fontNames_.append(QString());
  pictures_.emplace_back();
  reshape(2, 2);
  fixedRows_ = 1;
  fixedCols_ = 1;
}

// The callers index the vectors straight after this, so they rely on RaiseSubscript not returning.
void FlexGridModel::check(int r, int c) const {
  if (r < 0 || r >= rows_ || c < 0 || c >= cols_) RaiseSubscript();
}
const FlexGridModel::RowInfo& FlexGridModel::rowAt(int r) const {
  if (r < 0 || r >= rows_) RaiseSubscript();
  return rowInfo_[static_cast<size_t>(r)];
}
FlexGridModel::RowInfo& FlexGridModel::rowAt(int r) {
  if (r < 0 || r >= rows_) RaiseSubscript();
  return rowInfo_[static_cast<size_t>(r)];
}
const FlexGridModel::ColInfo& FlexGridModel::colAt(int c) const {
  if (c < 0 || c >= cols_) RaiseSubscript();
  return colInfo_[static_cast<size_t>(c)];
}
FlexGridModel::ColInfo& FlexGridModel::colAt(int c) {
  if (c < 0 || c >= cols_) RaiseSubscript();
  return colInfo_[static_cast<size_t>(c)];
}

// ---------------------------------------------------------------------------
// Notifications

void FlexGridModel::cellChanged(int r, int c) {
  // With notifications off only the fact of a change is kept, not which cell it was; SetNotifying
  // then reports the whole grid.
  if (notify_) {
    const QModelIndex i = index(r, c);
    emit dataChanged(i, i);
  } else {
    pendingData_ = true;
  }
}

void FlexGridModel::structureChanged() {
  if (notify_) {
    beginResetModel();
    endResetModel();
  } else {
    pendingReset_ = true;
  }
}

// Calls do not nest: a single call with true ends the quiet period, however many calls with false
// came before it.
void FlexGridModel::SetNotifying(bool on) {
  if (on == notify_) return;
  notify_ = on;
  if (!on) return;
  // A reset makes views read everything again, so it also covers pending cell changes and no
  // dataChanged is needed after it.
  if (pendingReset_) {
    beginResetModel();
    endResetModel();
  } else if (pendingData_ && rows_ > 0 && cols_ > 0) {
    // The size test above matters because an empty grid has no valid corner indexes to report.
    emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
  }
  pendingReset_ = pendingData_ = false;
}

// ---------------------------------------------------------------------------
// Shape

void FlexGridModel::reshape(int rows, int cols) {
  rows = std::max(rows, 0);
  cols = std::max(cols, 0);
  // In row-major order a cell's position depends on the column count but not on the row count.
  // With the same columns, rows can simply be added or cut at the end.
  if (cols == cols_) {
    text_.resize(static_cast<size_t>(rows) * cols);
    fmt_.resize(static_cast<size_t>(rows) * cols, 0);
  } else {
    std::vector<QString> text(static_cast<size_t>(rows) * cols);
    std::vector<quint32> fmt(static_cast<size_t>(rows) * cols, 0);
    const int keepRows = std::min(rows, rows_), keepCols = std::min(cols, cols_);
    for (int r = 0; r < keepRows; ++r) {
      for (int c = 0; c < keepCols; ++c) {
        // The target uses the new column count while at() still uses the old one. Going from 3 to
        // 5 columns, cell (1, 2) moves from position 5 to position 7, so cols_ may change only
        // after this loop.
        const size_t to = static_cast<size_t>(r) * cols + c;
        text[to] = std::move(text_[at(r, c)]);
        fmt[to] = fmt_[at(r, c)];
      }
    }
    text_ = std::move(text);
    fmt_ = std::move(fmt);
  }
  rowInfo_.resize(static_cast<size_t>(rows));
  colInfo_.resize(static_cast<size_t>(cols));
  rows_ = rows;
  cols_ = cols;
  // Must come after fmt_ has its new size, so that formats used only by dropped cells are left
  // behind.
  if (formats_.size() > 4096) compactFormats();
}

void FlexGridModel::SetRows(int n) {
  n = std::max(n, 0);
  if (n == rows_) return;
  if (notify_) beginResetModel();
  reshape(n, cols_);
  // Keeps the fixed rows within the rows; shrinking from 5 rows to 1 with 2 fixed rows leaves 1
  // fixed row.
  fixedRows_ = std::min(fixedRows_, n);
  if (notify_)
    endResetModel();
  else
    pendingReset_ = true;
}

void FlexGridModel::SetCols(int n) {
  n = std::max(n, 0);
  if (n == cols_) return;
  if (notify_) beginResetModel();
  reshape(rows_, n);
  fixedCols_ = std::min(fixedCols_, n);
  if (notify_)
    endResetModel();
  else
    pendingReset_ = true;
}

void FlexGridModel::SetFixedRows(int n) {
  n = std::max(n, 0);
  // The grid grows first, so fixedRows_ never exceeds rows_. When notifying, this sends a reset of
  // its own before the one below.
  if (n > rows_) SetRows(n);
  fixedRows_ = n;
  structureChanged();
}

void FlexGridModel::SetFixedCols(int n) {
  n = std::max(n, 0);
  if (n > cols_) SetCols(n);
  fixedCols_ = n;
  structureChanged();
}

// ---------------------------------------------------------------------------
// Cells

QString FlexGridModel::TextMatrix(int r, int c) const {
  check(r, c);
  return text_[at(r, c)];
}

bool FlexGridModel::SetTextMatrix(int r, int c, const QString& text) {
  check(r, c);
  QString& t = text_[at(r, c)];
  // An equal text returns early, so rewriting the same value sends no signal and sets no pending
  // flag.
  if (t == text) return false;
  t = text;
  cellChanged(r, c);
  return true;
}

QString FlexGridModel::DisplayText(int r, int c) const {
  check(r, c);
  const QString& t = text_[at(r, c)];
  const ColInfo& ci = colInfo_[static_cast<size_t>(c)];
  // Only the start of the list decides whether keys are mapped, and cells in the fixed rows show
  // their own text. With "#1;Open|#2;Closed" a stored "2" shows "Closed", while a stored "3"
  // matches no key and shows as "3".
  if (r >= fixedRows_ && ci.comboList.startsWith(u'#')) {
    for (const ComboItem& item : ParseComboList(ci.comboList)) {
      if (item.key == t) return item.text;
    }
  }
  return t;
}

// The reference points into formats_, which may reallocate when a new format is interned and is
// replaced on compaction. Copy the format if it has to outlive such a call.
const FlexCellFormat& FlexGridModel::CellFormat(int r, int c) const {
  check(r, c);
  return formats_[fmt_[at(r, c)]];
}

// Returns the index of an equal format if there is one, otherwise appends. formats_ and
// formatIndex_ must stay exact inverses of each other, or equal formats would get different
// indexes and the index comparisons in the setters would fail.
quint32 FlexGridModel::intern(const FlexCellFormat& f) {
  const auto it = formatIndex_.constFind(f);
  if (it != formatIndex_.constEnd()) return it.value();
  const auto index = static_cast<quint32>(formats_.size());
  formats_.push_back(f);
  formatIndex_.insert(f, index);
  return index;
}

void FlexGridModel::SetCellFormat(int r, int c, const FlexCellFormat& f) {
  check(r, c);
  const quint32 index = intern(f);
  if (fmt_[at(r, c)] == index) return;
  fmt_[at(r, c)] = index;
  cellChanged(r, c);
}

// `change` runs once per stretch of cells with the same old index, not once per cell: indexes 3,
// 3, 3, 0 give two calls. It must therefore depend only on the format it is given, not on a count
// or a position.
void FlexGridModel::ModifyFormats(const FlexCellRange& block,
                                  const std::function<void(FlexCellFormat&)>& change) {
  check(block.row1, block.col1);
  check(block.row2, block.col2);
  // Neighbouring cells mostly share one format: remember the last change.
  quint32 lastOld = 0xFFFFFFFFu, lastNew = 0;
  bool changed = false;
  for (int r = block.row1; r <= block.row2; ++r) {
    for (int c = block.col1; c <= block.col2; ++c) {
      quint32& cell = fmt_[at(r, c)];
      if (cell != lastOld) {
        // Works on a copy because the table entry is shared by other cells, some of which may lie
        // outside the block.
        FlexCellFormat f = formats_[cell];
        change(f);
        lastOld = cell;
        lastNew = intern(f);
      }
      if (cell != lastNew) {
        cell = lastNew;
        changed = true;
      }
    }
  }
  if (!changed) return;
  if (notify_) {
    emit dataChanged(index(block.row1, block.col1), index(block.row2, block.col2));
  } else {
    pendingData_ = true;
  }
}

quint16 FlexGridModel::InternFontName(const QString& name) {
  if (name.isEmpty()) return 0;
  const qsizetype i = fontNames_.indexOf(name);
  if (i >= 0) return static_cast<quint16>(i);
  // Indexes are stored as quint16 in the formats. The limit makes 0xFFFE the highest index handed
  // out, so the casts here lose nothing.
  if (fontNames_.size() >= 0xFFFF) RaiseSubscript();
  fontNames_.append(name);
  return static_cast<quint16>(fontNames_.size() - 1);
}

quint16 FlexGridModel::InternPicture(const QPixmap& picture) {
  if (picture.isNull()) return 0;
  // Starts at 1 because slot 0 is the null picture. Pictures are matched by cacheKey, which copies
  // of one pixmap share, and not by comparing pixels.
  for (size_t i = 1; i < pictures_.size(); ++i) {
    if (pictures_[i].cacheKey() == picture.cacheKey()) return static_cast<quint16>(i);
  }
  if (pictures_.size() >= 0xFFFF) RaiseSubscript();
  pictures_.push_back(picture);
  return static_cast<quint16>(pictures_.size() - 1);
}

// Rebuilds the format table with only the formats that cells still use, numbered in order of first
// use. Cells holding 7, 0, 7, 3 become 1, 0, 1, 2. Every index obtained earlier is void
// afterwards; font and picture indexes inside the formats do not change.
void FlexGridModel::compactFormats() {
  std::vector<quint32> remap(formats_.size(), 0xFFFFFFFFu);
  std::vector<FlexCellFormat> formats;
  QHash<FlexCellFormat, quint32> index;
  formats.push_back(FlexCellFormat{});
  index.insert(FlexCellFormat{}, 0);
  // The default format keeps index 0 even if no cell uses it, since new and cleared cells are
  // given 0 directly.
  remap[0] = 0;
  for (quint32& f : fmt_) {
    if (remap[f] == 0xFFFFFFFFu) {
      remap[f] = static_cast<quint32>(formats.size());
      formats.push_back(formats_[f]);
      index.insert(formats_[f], remap[f]);
    }
    // Comes last because f is a reference into fmt_: the lines above still need the old index.
    f = remap[f];
  }
  formats_ = std::move(formats);
  formatIndex_ = std::move(index);
}

// Starts from the grid's font and overrides only what the format sets. A fontSize10 of 97 gives
// 9.7 points.
QFont FlexGridModel::FontOf(const FlexCellFormat& f) const {
  QFont font = look_.font;
  if (f.fontName != 0) font.setFamilies({fontNames_.at(f.fontName)});
  if (f.fontSize10 > 0) font.setPointSizeF(f.fontSize10 / 10.0);
  if (f.bold >= 0) font.setBold(f.bold != 0);
  return font;
}

// ---------------------------------------------------------------------------
// Rows and columns

void FlexGridModel::SetRowHeight(int r, int twips) { rowAt(r).heightTwips = twips < 0 ? -1 : twips; }
void FlexGridModel::SetRowHidden(int r, bool hidden) { rowAt(r).hidden = hidden; }
void FlexGridModel::SetRowData(int r, qint64 value) { rowAt(r).data = value; }
void FlexGridModel::SetMergeRow(int r, bool merge) { rowAt(r).merge = merge; }

// Searches fixed and hidden rows as well. A negative start counts as 0, and a start past the last
// row gives -1.
int FlexGridModel::FindRow(qint64 value, int startRow) const {
  for (int r = std::max(startRow, 0); r < rows_; ++r) {
    if (rowInfo_[static_cast<size_t>(r)].data == value) return r;
  }
  return -1;
}

// Any negative width is stored as -1, so readers have one value to test for the default.
void FlexGridModel::SetColWidth(int c, int twips) { colAt(c).widthTwips = twips < 0 ? -1 : twips; }
void FlexGridModel::SetColHidden(int c, bool hidden) { colAt(c).hidden = hidden; }
void FlexGridModel::SetColAlignment(int c, int alignment) { colAt(c).alignment = alignment; }
void FlexGridModel::SetColData(int c, qint64 value) { colAt(c).data = value; }
void FlexGridModel::SetMergeCol(int c, bool merge) { colAt(c).merge = merge; }
void FlexGridModel::SetColComboList(int c, const QString& list) { colAt(c).comboList = list; }

// Turns "#1;Open|Other|" into the pairs (1, Open) and (Other, Other). Only an empty part at the
// very end is dropped; an empty part elsewhere stays as an item with empty key and text.
std::vector<FlexGridModel::ComboItem> FlexGridModel::ParseComboList(const QString& list) {
  std::vector<ComboItem> items;
  if (list.isEmpty()) return items;
  const QStringList parts = list.split(u'|');
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const QString& p = parts[i];
    if (p.isEmpty() && i == parts.size() - 1) break;  // a closing "|"
    if (p.startsWith(u'#')) {
      const qsizetype semi = p.indexOf(u';');
      if (semi < 0) {
        // Without a semicolon the rest serves as both key and text: "#5" gives (5, 5).
        items.push_back({p.mid(1), p.mid(1)});
      } else {
        // The key's length is semi - 1 because the "#" takes position 0: in "#12;Open" the
        // semicolon is at 3 and the key is the 2 characters "12".
        items.push_back({p.mid(1, semi - 1), p.mid(semi + 1)});
      }
    } else {
      items.push_back({p, p});
    }
  }
  return items;
}

// ---------------------------------------------------------------------------
// Merging

void FlexGridModel::SetMergeCells(int mode) { mergeCells_ = mode; }

// Tells whether the merge mode lets two cells join, whatever their texts. Both must be fixed or
// both scrolling, and in the fixed-only mode both must be fixed.
bool FlexGridModel::fixedPair(int r1, int c1, int r2, int c2) const {
  const bool f1 = IsFixed(r1, c1), f2 = IsFixed(r2, c2);
  if (f1 != f2) return false;
  return mergeCells_ != flexMergeFixedOnly || f1;
}

// Checks the column bounds itself, so callers may probe past either edge, but the row must be
// valid. Two empty texts count as equal and join.
bool FlexGridModel::joinsAcross(int r, int c) const {
  if (mergeCells_ == flexMergeNever || c < 0 || c + 1 >= cols_) return false;
  const bool restricted = mergeCells_ == flexMergeRestrictRows || mergeCells_ == flexMergeRestrictAll;
  // A restricted mode repeats the test in every row up to row 0, header rows included. If row 0
  // holds "x" and "y", equal texts below them in the same two columns do not join. Otherwise only
  // row r is tested.
  for (int rr = r; rr >= 0; --rr) {
    if (!rowInfo_[static_cast<size_t>(rr)].merge || !fixedPair(rr, c, rr, c + 1)) return false;
    if (text_[at(rr, c)] != text_[at(rr, c + 1)]) return false;
    if (!restricted) return true;
  }
  return true;
}

// The mirror of joinsAcross: the flag comes from the column, and a restricted mode repeats the
// test in every column to the left down to column 0.
bool FlexGridModel::joinsDown(int r, int c) const {
  if (mergeCells_ == flexMergeNever || r < 0 || r + 1 >= rows_) return false;
  const bool restricted = mergeCells_ == flexMergeRestrictColumns || mergeCells_ == flexMergeRestrictAll;
  for (int cc = c; cc >= 0; --cc) {
    if (!colInfo_[static_cast<size_t>(cc)].merge || !fixedPair(r, cc, r + 1, cc)) return false;
    if (text_[at(r, cc)] != text_[at(r + 1, cc)]) return false;
    if (!restricted) return true;
  }
  return true;
}

// True only if the run in row r is exactly c1..c2. A run that reaches further on either side
// fails, which keeps merged blocks rectangular.
bool FlexGridModel::runIs(int r, int c1, int c2) const {
  if (c1 > 0 && joinsAcross(r, c1 - 1)) return false;
  if (joinsAcross(r, c2)) return false;
  for (int c = c1; c < c2; ++c) {
    if (!joinsAcross(r, c)) return false;
  }
  return true;
}

FlexCellRange FlexGridModel::MergedRange(int r, int c) const { return MergedRange(r, c, 0, rows_ - 1); }

FlexCellRange FlexGridModel::MergedRange(int r, int c, int rowMin, int rowMax) const {
  check(r, c);
  // Grows from the single cell, first across to fix the columns and then up and down by whole
  // rows. With "A A B" above "A A A" the runs cover two and three columns, so these rows stay
  // apart even if all merge flags are set.
  FlexCellRange g{r, c, r, c};
  if (mergeCells_ == flexMergeNever) return g;
  while (g.col1 > 0 && joinsAcross(r, g.col1 - 1)) --g.col1;
  while (joinsAcross(r, g.col2)) ++g.col2;
  // Tells whether row rr joins the row below it in every column of the run.
  auto allDown = [&](int rr) {
    for (int k = g.col1; k <= g.col2; ++k) {
      if (!joinsDown(rr, k)) return false;
    }
    return true;
  };
  // Clamping keeps the row searches below inside the grid, whatever limits the caller passes.
  rowMin = std::max(rowMin, 0);
  rowMax = std::min(rowMax, rows_ - 1);
  while (g.row1 > rowMin && allDown(g.row1 - 1) && runIs(g.row1 - 1, g.col1, g.col2)) --g.row1;
  while (g.row2 < rowMax && allDown(g.row2) && runIs(g.row2 + 1, g.col1, g.col2)) ++g.row2;
  return g;
}

// ---------------------------------------------------------------------------
// Items, clearing, sorting

void FlexGridModel::AddItem(const QString& item, int index) {
  if (index < 0) index = rows_;
  if (index > rows_) RaiseSubscript();
  const QStringList parts = item.split(u'\t');
  if (notify_) beginResetModel();
  // The new row's first cell: with 3 columns, index 2 gives position 6. An index equal to rows_
  // gives the end of the vector and appends.
  const auto pos = static_cast<std::ptrdiff_t>(index) * cols_;
  text_.insert(text_.begin() + pos, static_cast<size_t>(cols_), QString());
  fmt_.insert(fmt_.begin() + pos, static_cast<size_t>(cols_), 0u);
  rowInfo_.insert(rowInfo_.begin() + index, RowInfo{});
  ++rows_;
  // Texts beyond the last column are dropped, and columns without a text stay empty.
  for (int c = 0; c < cols_ && c < parts.size(); ++c) text_[at(index, c)] = parts[c];
  if (notify_)
    endResetModel();
  else
    pendingReset_ = true;
}

void FlexGridModel::RemoveItem(int index) {
  // Refusing fixed rows also keeps fixedRows_ from exceeding rows_ after the removal.
  if (index < fixedRows_ || index >= rows_) RaiseSubscript();
  if (notify_) beginResetModel();
  const auto pos = static_cast<std::ptrdiff_t>(index) * cols_;
  text_.erase(text_.begin() + pos, text_.begin() + pos + cols_);
  fmt_.erase(fmt_.begin() + pos, fmt_.begin() + pos + cols_);
  rowInfo_.erase(rowInfo_.begin() + index);
  --rows_;
  if (notify_)
    endResetModel();
  else
    pendingReset_ = true;
}

void FlexGridModel::Clear(const FlexCellRange& block, int what) {
  // An empty grid has no valid corners, so without this test clearing it would raise an error in
  // check.
  if (rows_ == 0 || cols_ == 0) return;
  check(block.row1, block.col1);
  check(block.row2, block.col2);
  for (int r = block.row1; r <= block.row2; ++r) {
    for (int c = block.col1; c <= block.col2; ++c) {
      // Each test names the one mode that spares this part, so any other value of `what` clears
      // both.
      if (what != flexClearFormatting) text_[at(r, c)].clear();
      if (what != flexClearText) fmt_[at(r, c)] = 0;
    }
  }
  if (what != flexClearText && formats_.size() > 256) compactFormats();
  if (notify_) {
    emit dataChanged(index(block.row1, block.col1), index(block.row2, block.col2));
  } else {
    pendingData_ = true;
  }
}

// Sorts a list of row numbers first and moves the rows afterwards, so `compare` sees an unchanged
// grid throughout. It must not alter the grid's shape, as the numbers would no longer fit. Fixed
// rows are not exempt: a row1 below FixedRows sorts headers too.
void FlexGridModel::Sort(int row1, int row2, const std::function<int(int, int)>& compare) {
  row1 = std::max(row1, 0);
  row2 = std::min(row2, rows_ - 1);
  if (row2 <= row1) return;
  // A merge sort of the row numbers: stable, and safe with any answers of
  // `compare` (it never reads outside the rows).
  std::vector<int> order(static_cast<size_t>(row2 - row1 + 1));
  for (size_t i = 0; i < order.size(); ++i) order[i] = row1 + static_cast<int>(i);
  std::vector<int> buffer(order.size());
  const size_t n = order.size();
  // Merges neighbouring stretches of 1, 2, 4 and so on rows. Taking the left one on a result of 0
  // keeps equal rows in order. For rows 3, 4, 5 with texts c, a, b the list goes from 3, 4, 5 to
  // 4, 3, 5 and then to 4, 5, 3, so old row 4 ends up in row 3.
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) buffer[k++] = compare(order[i], order[j]) <= 0 ? order[i++] : order[j++];
      while (i < mid) buffer[k++] = order[i++];
      while (j < hi) buffer[k++] = order[j++];
    }
    order.swap(buffer);
  }
  if (notify_) beginResetModel();
  // The rows go through temporary storage because writing them directly would overwrite rows still
  // to be read. Moving the texts out works because each row number occurs exactly once in `order`.
  std::vector<QString> text(order.size() * cols_);
  std::vector<quint32> fmt(order.size() * cols_);
  std::vector<RowInfo> info(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    for (int c = 0; c < cols_; ++c) {
      text[i * cols_ + c] = std::move(text_[at(order[i], c)]);
      fmt[i * cols_ + c] = fmt_[at(order[i], c)];
    }
    info[i] = rowInfo_[static_cast<size_t>(order[i])];
  }
  for (size_t i = 0; i < order.size(); ++i) {
    const int r = row1 + static_cast<int>(i);
    for (int c = 0; c < cols_; ++c) {
      text_[at(r, c)] = std::move(text[i * cols_ + c]);
      fmt_[at(r, c)] = fmt[i * cols_ + c];
    }
    // The whole record moves, so a row's merge flag travels with it too.
    rowInfo_[static_cast<size_t>(r)] = info[i];
  }
  if (notify_)
    endResetModel();
  else
    pendingReset_ = true;
}

// ---------------------------------------------------------------------------
// QAbstractTableModel

int FlexGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
// Cells have no children, so a valid parent gives 0, as Qt expects of a table model.
int FlexGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

QVariant FlexGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_ || index.column() >= cols_) return {};
  const int r = index.row(), c = index.column();
  const FlexCellFormat& f = formats_[fmt_[at(r, c)]];
  // Chooses between the two sets of default colours below; a colour stored in the cell overrides
  // either set.
  const bool fixed = IsFixed(r, c);
  switch (role) {
    case Qt::DisplayRole: return DisplayText(r, c);
    case Qt::EditRole: return text_[at(r, c)];
    case Qt::ForegroundRole:
      return QBrush(ResolveOleColor(f.foreColor != 0 ? f.foreColor
                                    : fixed          ? look_.foreColorFixed
                                                     : look_.foreColor));
    case Qt::BackgroundRole:
      return QBrush(ResolveOleColor(f.backColor != 0 ? f.backColor
                                    : fixed          ? look_.backColorFixed
                                                     : look_.backColor));
    case Qt::FontRole: return FontOf(f);
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(TextAlignment(
          f.alignment >= 0 ? f.alignment : colInfo_[static_cast<size_t>(c)].alignment, text_[at(r, c)]));
    case Qt::CheckStateRole:
      // An empty value makes a view draw no check box at all, unlike Qt::Unchecked, which draws an
      // empty one.
      if (f.checked == flexNoCheckbox) return {};
      return f.checked == flexChecked ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole:
      if (f.picture == 0) return {};
      return pictures_[f.picture];
    case FloodPercentRole: return static_cast<int>(f.floodPercent);
    case FloodColorRole:
      if (f.floodPercent == 0) return {};
      return ResolveOleColor(f.floodColor);
    case CellForeColorRole: return f.foreColor;
    case CellBackColorRole: return f.backColor;
    case MergedRangeRole: {
      const FlexCellRange g = MergedRange(r, c);
      // QRect takes x before y, so columns come first. Rows 1 to 2 and columns 0 to 3 give
      // QRect(0, 1, 4, 2).
      return QRect(g.col1, g.row1, g.col2 - g.col1 + 1, g.row2 - g.row1 + 1);
    }
    default: return {};
  }
}

Qt::Alignment FlexGridModel::TextAlignment(int flexAlign, const QString& text) {
  // A value outside the nine positions, such as general alignment, is decided by the text.
  if (flexAlign < flexAlignLeftTop || flexAlign > flexAlignRightBottom) {
    // General: numbers right, other texts left.
    bool number = false;
    QString t = text.trimmed();
    if (!t.isEmpty()) {
      t.remove(u',');
      t.toDouble(&number);
    }
    return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
  }
  static constexpr Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
  static constexpr Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
  // Relies on the positions being numbered 0 to 8, three to a horizontal side: 5 gives 5 / 3 = 1
  // and 5 % 3 = 2, which is centre and bottom.
  return horizontal[flexAlign / 3] | vertical[flexAlign % 3];
}

}  // namespace vt

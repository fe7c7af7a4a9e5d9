#pragma once
// FlexGridModel: the data of a vt::FlexGrid (flexgrid.h): the cell texts,
// the cell formats, the rows' and columns' settings, and the merging of
// equal neighbouring cells. The grid widget draws from it and never keeps a
// widget per cell; the writers and tests read it without drawing.
//
// Rows and columns count from 0; rows 0 .. FixedRows-1 and columns
// 0 .. FixedCols-1 are the fixed (header) cells. Sizes are twips (15 per
// pixel). Colours are vt::OleColor (0x00BBGGRR); in a cell, 0 means the
// grid's default colour (0x010101 is black); a value with the high bit set
// (0x800000nn) is the system colour nn (0x0F button face, 0x10 button
// shadow, ...).
//
// Cell formats are interned: every cell holds the index of a format in a
// table shared by the cells that look alike, so a grid of 50,000 rows costs
// one text and one 32-bit index per cell.
//
// It is also a QAbstractTableModel whose data() gives each cell's shown text
// (DisplayRole), stored text (EditRole), effective colours (Foreground-,
// BackgroundRole), font, alignment, check state, picture and the roles
// below, so that any Qt view or test can read it. While notifications are
// off (the grid's Redraw off) it emits nothing; turning them on sends one
// reset or one dataChanged for everything that changed.

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/flexalign.h"  // IWYU pragma: export
#include "platform/olecolor.h"

namespace vt {

// Alignment of a cell's picture: the nine positions as above, or stretched.
inline constexpr int flexPicAlignLeftTop = 0;
inline constexpr int flexPicAlignLeftCenter = 1;
inline constexpr int flexPicAlignLeftBottom = 2;
inline constexpr int flexPicAlignCenterTop = 3;
inline constexpr int flexPicAlignCenterCenter = 4;
inline constexpr int flexPicAlignCenterBottom = 5;
inline constexpr int flexPicAlignRightTop = 6;
inline constexpr int flexPicAlignRightCenter = 7;
inline constexpr int flexPicAlignRightBottom = 8;
inline constexpr int flexPicAlignStretch = 9;

// Check box of a cell.
inline constexpr int flexNoCheckbox = 0;
inline constexpr int flexChecked = 1;
inline constexpr int flexUnchecked = 2;

// Merging of neighbouring cells with equal texts (MergeCells). Only rows
// whose MergeRow flag is set merge across, only columns whose MergeCol flag
// is set merge down; a fixed cell never merges with a scrolling one.
inline constexpr int flexMergeNever = 0;
inline constexpr int flexMergeFree = 1;
// Across only where the cells above are merged across too (or in row 0).
inline constexpr int flexMergeRestrictRows = 2;
// Down only where the cells to the left are merged down too (or in column 0).
inline constexpr int flexMergeRestrictColumns = 3;
inline constexpr int flexMergeRestrictAll = 4;  // both restrictions
inline constexpr int flexMergeFixedOnly = 5;    // as free, among fixed cells only

// What Clear removes.
inline constexpr int flexClearEverything = 0;
inline constexpr int flexClearText = 1;
inline constexpr int flexClearFormatting = 2;

// The look of one cell. Every member's zero or -1 means "as the grid or the
// column says".
struct FlexCellFormat {
  OleColor foreColor = 0;
  OleColor backColor = 0;
  OleColor floodColor = 0;
  OleColor borderColor[4] = {0, 0, 0, 0};  // left, top, right, bottom
  qint16 floodPercent = 0;                 // -100..100; negative fills from the right
  qint16 fontSize10 = 0;                   // tenths of a point; 0 the grid's
  quint16 fontName = 0;                    // FlexGridModel::FontName index; 0 the grid's
  quint16 picture = 0;                     // FlexGridModel::Picture index; 0 none
  qint8 alignment = -1;                    // -1 the column's
  qint8 pictureAlignment = flexPicAlignLeftTop;
  qint8 bold = -1;  // -1 the grid's font, 0 normal, 1 bold
  qint8 checked = flexNoCheckbox;
  quint8 borderWidth[4] = {0, 0, 0, 0};  // pixels, as borderColor

  bool operator==(const FlexCellFormat&) const = default;
};
size_t qHash(const FlexCellFormat& f, size_t seed = 0) noexcept;

// A block of cells, both corners included.
struct FlexCellRange {
  int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
  bool contains(int r, int c) const { return r >= row1 && r <= row2 && c >= col1 && c <= col2; }
  bool operator==(const FlexCellRange&) const = default;
};

class FlexGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // Roles beyond Qt's own.
  enum Role {
    FloodPercentRole = Qt::UserRole + 1,  // int
    FloodColorRole,                       // QColor (invalid when there is no bar)
    CellForeColorRole,                    // the stored OleColor (0 = default)
    CellBackColorRole,                    // the stored OleColor (0 = default)
    MergedRangeRole,                      // QRect(col1, row1, width, height) of the merged block
  };

  explicit FlexGridModel(QObject* parent = nullptr);

  // --- Shape (MSFlexGrid defaults: 2 x 2 with one fixed row and column).
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  int FixedRows() const { return fixedRows_; }
  int FixedCols() const { return fixedCols_; }
  // Fewer rows than fixed rows lower the fixed rows; more fixed rows than
  // rows add rows. New cells are empty with the default format.
  void SetRows(int n);
  void SetCols(int n);
  void SetFixedRows(int n);
  void SetFixedCols(int n);
  bool IsFixed(int r, int c) const { return r < fixedRows_ || c < fixedCols_; }

  // --- Cells. An index outside the grid raises ErrSubscript.
  QString TextMatrix(int r, int c) const;
  // Returns whether the text changed.
  bool SetTextMatrix(int r, int c, const QString& text);
  // The text as shown: a cell of a column whose combo list maps keys to
  // texts ("#key;text|...") shows the text of its key.
  QString DisplayText(int r, int c) const;
  const FlexCellFormat& CellFormat(int r, int c) const;
  void SetCellFormat(int r, int c, const FlexCellFormat& f);
  // Changes the format of every cell of the block through `change`.
  void ModifyFormats(const FlexCellRange& block, const std::function<void(FlexCellFormat&)>& change);
  // Interned font names and pictures of the formats (index 0 = none).
  quint16 InternFontName(const QString& name);
  const QString& FontName(quint16 index) const { return fontNames_.at(index); }
  quint16 InternPicture(const QPixmap& picture);
  const QPixmap& Picture(quint16 index) const { return pictures_.at(index); }

  // --- Rows. Heights in twips; -1 is the grid's default height.
  int RowHeight(int r) const { return rowAt(r).heightTwips; }
  void SetRowHeight(int r, int twips);
  bool RowHidden(int r) const { return rowAt(r).hidden; }
  void SetRowHidden(int r, bool hidden);
  qint64 RowData(int r) const { return rowAt(r).data; }
  void SetRowData(int r, qint64 value);
  bool MergeRow(int r) const { return rowAt(r).merge; }
  void SetMergeRow(int r, bool merge);
  // The first row from `startRow` on whose row data equals `value`, or -1.
  int FindRow(qint64 value, int startRow) const;

  // --- Columns. Widths in twips; -1 is the grid's default width.
  int ColWidth(int c) const { return colAt(c).widthTwips; }
  void SetColWidth(int c, int twips);
  bool ColHidden(int c) const { return colAt(c).hidden; }
  void SetColHidden(int c, bool hidden);
  int ColAlignment(int c) const { return colAt(c).alignment; }
  void SetColAlignment(int c, int alignment);
  qint64 ColData(int c) const { return colAt(c).data; }
  void SetColData(int c, qint64 value);
  bool MergeCol(int c) const { return colAt(c).merge; }
  void SetMergeCol(int c, bool merge);
  // Drop-down list of an editable column: items separated by "|", each
  // either a text or "#key;text" (the cell then holds the key and shows the
  // text). Empty: no list.
  QString ColComboList(int c) const { return colAt(c).comboList; }
  void SetColComboList(int c, const QString& list);
  struct ComboItem {
    QString key, text;
  };
  static std::vector<ComboItem> ParseComboList(const QString& list);

  // --- Merging.
  int MergeCells() const { return mergeCells_; }
  void SetMergeCells(int mode);
  // The block of equal cells that (r, c) belongs to. A row first joins
  // equal neighbours across (a run); runs of neighbouring rows that cover
  // the same columns join down when every column of the run may merge down.
  FlexCellRange MergedRange(int r, int c) const;
  // The same, searching rows only between `rowMin` and `rowMax` (the grid
  // uses it for the rows on screen).
  FlexCellRange MergedRange(int r, int c, int rowMin, int rowMax) const;

  // --- Rows as items.
  // Adds a row at `index` (-1: at the end) whose cells take the texts of
  // `item` split at tab characters, from column 0.
  void AddItem(const QString& item, int index = -1);
  void RemoveItem(int index);

  // Clears text, formats or both in the block (the rows' and columns'
  // settings stay).
  void Clear(const FlexCellRange& block, int what = flexClearEverything);

  // Sorts the rows row1..row2 with `compare` (negative: first row goes
  // first; positive: second row first; 0: keep their order). Whole rows
  // move: texts, formats, heights, hidden flags and row data. `compare` is
  // called with the rows' numbers before the sort and may read the grid.
  void Sort(int row1, int row2, const std::function<int(int row1, int row2)>& compare);

  // --- Notifications (the grid's Redraw).
  bool Notifying() const { return notify_; }
  void SetNotifying(bool on);

  // QAbstractTableModel
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // The grid sets these so that data() can answer with effective values.
  struct Look {
    OleColor foreColor = 0x80000008, backColor = 0x80000005;
    OleColor foreColorFixed = 0x80000012, backColorFixed = 0x8000000F;
    QFont font;
  };
  void SetLook(const Look& look) { look_ = look; }
  const Look& LookOf() const { return look_; }
  // The font of a format on top of the grid's font.
  QFont FontOf(const FlexCellFormat& f) const;
  // Qt's alignment of a flex alignment (general: numbers right, texts left).
  static Qt::Alignment TextAlignment(int flexAlign, const QString& text);

 private:
  struct RowInfo {
    int heightTwips = -1;
    bool hidden = false;
    bool merge = false;
    qint64 data = 0;
  };
  struct ColInfo {
    int widthTwips = -1;
    int alignment = flexAlignGeneral;
    bool hidden = false;
    bool merge = false;
    qint64 data = 0;
    QString comboList;
  };

  void check(int r, int c) const;
  const RowInfo& rowAt(int r) const;
  RowInfo& rowAt(int r);
  const ColInfo& colAt(int c) const;
  ColInfo& colAt(int c);
  size_t at(int r, int c) const { return static_cast<size_t>(r) * static_cast<size_t>(cols_) + c; }
  quint32 intern(const FlexCellFormat& f);
  void compactFormats();
  void reshape(int rows, int cols);
  void cellChanged(int r, int c);
  void structureChanged();
  bool fixedPair(int r1, int c1, int r2, int c2) const;
  bool joinsAcross(int r, int c) const;  // (r, c) and (r, c + 1)
  bool joinsDown(int r, int c) const;    // (r, c) and (r + 1, c)
  bool runIs(int r, int c1, int c2) const;

  int rows_ = 0, cols_ = 0, fixedRows_ = 0, fixedCols_ = 0;
  std::vector<QString> text_;
  std::vector<quint32> fmt_;
  std::vector<FlexCellFormat> formats_;
  QHash<FlexCellFormat, quint32> formatIndex_;
  std::vector<RowInfo> rowInfo_;
  std::vector<ColInfo> colInfo_;
  QStringList fontNames_;
  std::vector<QPixmap> pictures_;
  int mergeCells_ = flexMergeNever;
  bool notify_ = true;
  bool pendingReset_ = false, pendingData_ = false;
  Look look_;
};

}  // namespace vt

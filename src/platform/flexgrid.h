#pragma once
// FlexGrid: the program's grid control, on which every tabular view stands.
//
// A grid of Rows x Cols cells; the first FixedRows rows and FixedCols
// columns are fixed (headers): they stay in place while the rest scrolls,
// and have their own colours. Rows and columns count from 0. The data lives
// in a FlexGridModel (flexgridmodel.h); the grid draws the cells on screen
// itself (no widget per cell), so a grid of 50,000 rows scrolls smoothly.
//
// Units: widths, heights and cell positions in twips (15 per pixel, see
// platform/ui.h); colours are vt::OleColor (0x00BBGGRR; in a cell 0 is the
// grid's default colour and 0x010101 black; 0x800000nn a system colour).
//
// Two ways to reach a cell:
//  - by position: TextMatrix(row, col) / SetTextMatrix(row, col, text);
//  - through the current cell: SetRow / SetCol make (Row, Col) current and
//    shrink the selection to it; SetRowSel / SetColSel then extend the
//    selection to a block (Select() does all four). Text and every Cell...
//    attribute act on the current cell when FillStyle is flexFillSingle and
//    on every cell of the selection when it is flexFillRepeat (the default
//    here: a header written over a block is written into each of its cells).
//    The getters read the current cell.
//
// Typical fill of a view:
//   grd->SetRedraw(false);
//   grd->SetRows(2 + n);
//   grd->SetTextMatrix(r, 3, name);
//   grd->Select(r, 14);  grd->SetCellFloodColor(0x66CCFF);  grd->SetCellFloodPercent(23);
//   grd->SetRedraw(true);  // one repaint
// While Redraw is off nothing is painted and the model sends no notices.
//
// Merging: with MergeCells other than flexMergeNever, neighbouring cells
// with equal texts are drawn as one cell, across in rows whose MergeRow is
// set and down in columns whose MergeCol is set (modes in flexgridmodel.h).
//
// Events are Qt signals, delivered at once (direct connections): mouse
// buttons 1 left, 2 right, 4 middle and shift keys 1 Shift, 2 Ctrl, 4 Alt
// (platform/ui.h); MouseRow()/MouseCol() give the cell under the mouse
// while they run. BeforeRowColChange / AfterRowColChange and CellChanged
// are sent for changes made by code as well as by the user; handlers that
// must ignore the view's own filling test Redraw(). A handler may refuse a
// change of the current cell (*Cancel = true) or an edit (StartEdit).
//
// Editing (Editable on): a cell with a check box toggles on a click or the
// space key; a cell of a column with a combo list opens the list on a click
// (or F2, F4, Alt+Down, Enter) and takes the chosen key when the list
// closes. Other cells are not edited in place (a view that needs a text box
// over a cell places its own, using CellLeft/CellTop/CellWidth/CellHeight).

#include <QAbstractScrollArea>
#include <QCursor>
#include <QPixmap>
#include <functional>
#include <vector>

#include "platform/flexgridmodel.h"
#include "platform/olecolor.h"

class QComboBox;

namespace vt {

inline constexpr int flexFillSingle = 0;
inline constexpr int flexFillRepeat = 1;

// Where Clear acts.
inline constexpr int flexClearEverywhere = 0;
inline constexpr int flexClearScrollable = 1;
inline constexpr int flexClearSelection = 2;

inline constexpr int flexGridNone = 0;
inline constexpr int flexGridFlat = 1;

inline constexpr int flexHighlightNever = 0;
inline constexpr int flexHighlightAlways = 1;
inline constexpr int flexHighlightWithFocus = 2;

inline constexpr int flexFocusNone = 0;
inline constexpr int flexFocusLight = 1;
inline constexpr int flexFocusHeavy = 2;

inline constexpr int flexScrollBarNone = 0;
inline constexpr int flexScrollBarHorizontal = 1;
inline constexpr int flexScrollBarVertical = 2;
inline constexpr int flexScrollBarBoth = 3;

inline constexpr int flexSelectionFree = 0;
inline constexpr int flexSelectionByRow = 1;
inline constexpr int flexSelectionByColumn = 2;

inline constexpr int flexBorderNone = 0;
inline constexpr int flexBorderSingle = 1;

inline constexpr int flexDefault = 0;  // mouse pointer: the default arrow
inline constexpr int flexCustom = 99;  // mouse pointer: the MouseIcon

class FlexGrid : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit FlexGrid(QWidget* parent = nullptr);
  ~FlexGrid() override;

  FlexGridModel* Model() const { return model_; }

  // --- Shape ---------------------------------------------------------------
  int Rows() const { return model_->Rows(); }
  void SetRows(int n);
  int Cols() const { return model_->Cols(); }
  void SetCols(int n);
  int FixedRows() const { return model_->FixedRows(); }
  void SetFixedRows(int n);
  int FixedCols() const { return model_->FixedCols(); }
  void SetFixedCols(int n);

  // --- Cells by position (an index outside the grid raises ErrSubscript) --
  QString TextMatrix(int row, int col) const { return model_->TextMatrix(row, col); }
  void SetTextMatrix(int row, int col, const QString& text);
  // The number at the start of a cell's text (blanks and thousands
  // separators ignored, "12.5%" gives 12.5), 0 when there is none.
  double ValueMatrix(int row, int col) const;

  // --- Current cell and selection ------------------------------------------
  int Row() const { return row_; }
  void SetRow(int row);
  int Col() const { return col_; }
  void SetCol(int col);
  int RowSel() const { return rowSel_; }
  void SetRowSel(int row);
  int ColSel() const { return colSel_; }
  void SetColSel(int col);
  // Row and Col, then RowSel and ColSel (-1: the same as row / col).
  void Select(int row, int col, int rowSel = -1, int colSel = -1);
  // The selected block, corners ordered.
  FlexCellRange Selection() const;
  int FillStyle() const { return fillStyle_; }
  void SetFillStyle(int style) { fillStyle_ = style; }

  // --- Current cell (or selection) attributes -----------------------------
  QString Text() const { return TextMatrix(row_, col_); }
  void SetText(const QString& text);
  OleColor CellForeColor() const { return fmt().foreColor; }
  void SetCellForeColor(OleColor color);
  OleColor CellBackColor() const { return fmt().backColor; }
  void SetCellBackColor(OleColor color);
  bool CellFontBold() const;
  void SetCellFontBold(bool bold);
  QString CellFontName() const;
  void SetCellFontName(const QString& name);
  double CellFontSize() const;  // points
  void SetCellFontSize(double points);
  // The cell's own alignment, or -1 when it follows its column.
  int CellAlignment() const { return fmt().alignment; }
  void SetCellAlignment(int alignment);
  OleColor CellFloodColor() const { return fmt().floodColor; }
  void SetCellFloodColor(OleColor color);
  // -100..100: a bar over that share of the cell's width behind the text;
  // negative draws it from the right edge; 0 no bar.
  int CellFloodPercent() const { return fmt().floodPercent; }
  void SetCellFloodPercent(int percent);
  QPixmap CellPicture() const { return model_->Picture(fmt().picture); }
  void SetCellPicture(const QPixmap& picture);  // a null pixmap removes it
  int CellPictureAlignment() const { return fmt().pictureAlignment; }
  void SetCellPictureAlignment(int alignment);
  int CellChecked() const { return fmt().checked; }
  void SetCellChecked(int state);  // flexNoCheckbox, flexChecked, flexUnchecked
  // Lines of `color` along the selection: `left`, `top`, `right`, `bottom`
  // on its outline, `vertical` and `horizontal` between its cells; each a
  // width in pixels, 0 none, -1 leaves that side as it is.
  void CellBorder(OleColor color, int left, int top, int right, int bottom, int vertical = -1,
                  int horizontal = -1);
  // Position and size of the current cell in twips, relative to the grid.
  int CellLeft() const;
  int CellTop() const;
  int CellWidth() const;
  int CellHeight() const;
  // The same for any cell, in pixels relative to the grid.
  QRect CellRect(int row, int col) const;
  // Where the text of a cell (of the merged block it lies in) is drawn, in
  // pixels relative to the grid: the block inside its grid lines, less the
  // text margins and a check box. Text beyond it is cut off.
  QRect CellTextRect(int row, int col) const;

  // --- Rows ----------------------------------------------------------------
  // Height in twips as drawn (the default height unless set, at least
  // RowHeightMin); setting -1 restores the default.
  int RowHeight(int row) const;
  void SetRowHeight(int row, int twips);
  int RowHeightMin() const { return rowHeightMinTwips_; }
  void SetRowHeightMin(int twips);
  bool RowHidden(int row) const { return model_->RowHidden(row); }
  void SetRowHidden(int row, bool hidden);
  qint64 RowData(int row) const { return model_->RowData(row); }
  void SetRowData(int row, qint64 value) { model_->SetRowData(row, value); }
  bool MergeRow(int row) const { return model_->MergeRow(row); }
  void SetMergeRow(int row, bool merge);
  // First row from `startRow` (-1: the first scrolling row) whose row data
  // equals `value`, or -1.
  int FindRow(qint64 value, int startRow = -1) const;
  // Adds a row (tab-separated texts from column 0) at `index`, -1 the end.
  void AddItem(const QString& item, int index = -1);
  void RemoveItem(int index);

  // --- Columns -------------------------------------------------------------
  int ColWidth(int col) const;  // twips as drawn (default unless set)
  void SetColWidth(int col, int twips);
  // Widens the column (never narrows it) so that the text of each of its
  // scrolling cells shows whole in that cell's font: for the columns of
  // names whose longest the program's font draws wider than the layout
  // expects.
  void FitColWidth(int col);
  bool ColHidden(int col) const { return model_->ColHidden(col); }
  void SetColHidden(int col, bool hidden);
  int ColAlignment(int col) const { return model_->ColAlignment(col); }
  void SetColAlignment(int col, int alignment);
  // A number kept with the column (the views keep the export width there).
  qint64 ColData(int col) const { return model_->ColData(col); }
  void SetColData(int col, qint64 value) { model_->SetColData(col, value); }
  bool MergeCol(int col) const { return model_->MergeCol(col); }
  void SetMergeCol(int col, bool merge);
  QString ColComboList(int col) const { return model_->ColComboList(col); }
  void SetColComboList(int col, const QString& list);

  int MergeCells() const { return model_->MergeCells(); }
  void SetMergeCells(int mode);

  // --- Scrolling -----------------------------------------------------------
  int TopRow() const { return topRow_; }
  void SetTopRow(int row);  // kept within what can scroll
  int LeftCol() const { return leftCol_; }
  void SetLeftCol(int col);
  void ShowCell(int row, int col);  // scrolls until the cell is in view
  int ScrollBars() const { return scrollBars_; }
  void SetScrollBars(int bars);

  // --- Drawing -------------------------------------------------------------
  bool Redraw() const { return redraw_; }
  void SetRedraw(bool on);
  // Clears the text, the formats or both (what: flexClearEverything, Text,
  // Formatting) of every cell, the scrolling cells or the selection.
  void Clear(int where = flexClearEverywhere, int what = flexClearEverything);
  // Sorts the scrolling rows (or row1..row2) with `compare` (negative: the
  // first row goes first); see FlexGridModel::Sort.
  void Sort(const std::function<int(int row1, int row2)>& compare);
  void Sort(int row1, int row2, const std::function<int(int row1, int row2)>& compare);

  // Look. The grid's font is the widget's font (vt::DialogFont() at first).
  OleColor BackColor() const { return look_.backColor; }
  void SetBackColor(OleColor c);
  OleColor ForeColor() const { return look_.foreColor; }
  void SetForeColor(OleColor c);
  OleColor BackColorFixed() const { return look_.backColorFixed; }
  void SetBackColorFixed(OleColor c);
  OleColor ForeColorFixed() const { return look_.foreColorFixed; }
  void SetForeColorFixed(OleColor c);
  OleColor BackColorSel() const { return backColorSel_; }
  void SetBackColorSel(OleColor c);
  OleColor ForeColorSel() const { return foreColorSel_; }
  void SetForeColorSel(OleColor c);
  OleColor BackColorBkg() const { return backColorBkg_; }  // around the cells
  void SetBackColorBkg(OleColor c);
  OleColor GridColor() const { return gridColor_; }
  void SetGridColor(OleColor c);
  OleColor GridColorFixed() const { return gridColorFixed_; }
  void SetGridColorFixed(OleColor c);
  int GridLines() const { return gridLines_; }
  void SetGridLines(int lines);  // flexGridNone, flexGridFlat
  int GridLinesFixed() const { return gridLinesFixed_; }
  void SetGridLinesFixed(int lines);
  int HighLight() const { return highLight_; }
  void SetHighLight(int mode);
  int FocusRect() const { return focusRect_; }
  void SetFocusRect(int mode);
  int SelectionMode() const { return selectionMode_; }
  void SetSelectionMode(int mode);  // how the user's selection and its highlight extend
  bool AllowSelection() const { return allowSelection_; }
  void SetAllowSelection(bool on) { allowSelection_ = on; }  // the user may extend it
  // Columns that together fall short of the grid's width are widened, each
  // by its share of their widths, to fill it (ColWidth stays as set); off by
  // default.
  void SetFillColumns(bool on);
  bool FillColumns() const { return fillColumns_; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool on);
  int BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(int style);

  // --- Mouse ---------------------------------------------------------------
  int MouseRow() const { return mouseRow_; }  // -1 outside the cells
  int MouseCol() const { return mouseCol_; }
  int MousePointer() const { return mousePointer_; }
  void SetMousePointer(int pointer);  // flexDefault or flexCustom
  void SetMouseIcon(const QCursor& cursor);
  QString ToolTipText() const;
  void SetToolTipText(const QString& text);
  // The whole text of a cell that its column cuts short (a single line wider
  // than the cell's text area), else empty. Where the grid has no tooltip of
  // its own (ToolTipText empty), resting the mouse on such a cell shows its
  // whole text.
  QString CutText(int row, int col) const;

  // --- Editing -------------------------------------------------------------
  bool Editable() const { return editable_; }
  void SetEditable(bool on) { editable_ = on; }
  // Opens the combo list of the current cell (after StartEdit).
  void EditCell();
  // The open list editor, or nullptr.
  QComboBox* EditWindow() const;

 signals:
  void Click();
  void DblClick();
  void MouseDown(int Button, int Shift, QPoint pos);  // pos: pixels in the grid
  void MouseUp(int Button, int Shift, QPoint pos);
  void MouseMove(int Button, int Shift, QPoint pos);
  // A handler consumes the key by setting *KeyCode to 0 (Qt::Key values).
  void KeyDown(int* KeyCode, int Shift);
  void GotFocus();
  void BeforeRowColChange(int OldRow, int OldCol, int NewRow, int NewCol, bool* Cancel);
  void AfterRowColChange(int OldRow, int OldCol, int NewRow, int NewCol);
  void StartEdit(int Row, int Col, bool* Cancel);
  void ChangeEdit();  // a list choice was taken into the cell
  void AfterEdit(int Row, int Col);
  // A cell's text or check box changed (by code or by the user).
  void CellChanged(int Row, int Col);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool viewportEvent(QEvent* e) override;

 private:
  struct Band {
    int index, pos, size;
  };
  const FlexCellFormat& fmt() const { return model_->CellFormat(row_, col_); }
  FlexCellRange target() const;
  void modify(const std::function<void(FlexCellFormat&)>& change);
  void syncLook();
  void relayout();
  void changed();  // repaint when drawing
  int defaultRowPx() const;
  int rowPx(int r) const;
  int colPx(int c) const;
  int fixedHeight() const;
  int fixedWidth() const;
  int maxTopRow() const;
  int maxLeftCol() const;
  void updateScrollBars();
  std::vector<Band> bands(bool rows, bool fixed) const;
  bool hitTest(QPoint p, int* row, int* col) const;
  int gridLineWidth(bool fixed) const;  // pixels right and below a cell
  // A cell's text area in `content`, its block inside the grid lines.
  QRect textArea(const QRect& content, const FlexCellFormat& f) const;
  QRect cellRectViewport(int row, int col) const;
  bool moveCurrent(int row, int col);
  void userMove(int row, int col, bool extend);
  void navigate(int key, bool extend);
  void toggleCheck(int row, int col);
  void finishEdit();
  void paintQuadrant(QPainter& p, const std::vector<Band>& rows, const std::vector<Band>& cols,
                     const QRect& clip);
  void paintCell(QPainter& p, const FlexCellRange& g, const QRect& rect);
  bool highlighted(const FlexCellRange& g) const;

  FlexGridModel* model_;
  FlexGridModel::Look look_;
  int row_ = 1, col_ = 1, rowSel_ = 1, colSel_ = 1;
  int topRow_ = 1, leftCol_ = 1;
  int fillStyle_ = flexFillRepeat;
  bool redraw_ = true;
  bool layoutPending_ = false;
  bool settingScroll_ = false;
  int rowHeightMinTwips_ = 0;
  OleColor backColorSel_ = kSysHighlight, foreColorSel_ = kSysHighlightText;
  OleColor backColorBkg_ = kSysAppWorkspace;
  OleColor gridColor_ = 0xC0C0C0, gridColorFixed_ = 0x808080;
  int gridLines_ = flexGridFlat, gridLinesFixed_ = flexGridFlat;
  int highLight_ = flexHighlightAlways, focusRect_ = flexFocusLight;
  int scrollBars_ = flexScrollBarBoth, selectionMode_ = flexSelectionFree;
  bool allowSelection_ = true, wordWrap_ = false, fillColumns_ = false;
  int borderStyle_ = flexBorderSingle;
  int mouseRow_ = -1, mouseCol_ = -1;
  int mousePointer_ = flexDefault;
  QCursor mouseIcon_;
  bool editable_ = false;
  bool dragging_ = false;
  bool pressInCell_ = false;
  QComboBox* editor_ = nullptr;
  int editRow_ = -1, editCol_ = -1;
};

}  // namespace vt

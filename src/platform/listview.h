#pragma once
// ListView: the list-view control in report view: column headers (caption,
// width in twips, alignment and a `Tag` text; the views keep the column's
// export width in the tag) over rows of items, each with a key, a text (the
// first column), a small icon and sub-item texts for the further columns.
//
// Columns, items, sub-items and icons count from 1, as the views address
// them: column 1 is the item's text, column k + 1 its sub-item k; icon n is
// the n-th picture of SmallIcons, 0 none; index 0 means "no item".
// The items live in the list's own model; the view is a QTreeView without
// branches.
//
// Events are Qt signals: a click on an item (ItemClick), on a column header
// (ColumnClick), keys (KeyDown, a handler consumes the key by setting
// *KeyCode to 0; KeyUp), mouse buttons (MouseDown, MouseUp with buttons
// 1 left, 2 right, 4 middle and shift keys 1 Shift, 2 Ctrl, 4 Alt; the
// position in pixels in the list) and DblClick.

#include <QIcon>
#include <QList>
#include <QString>
#include <QTreeView>

namespace vt {

inline constexpr int lvwColumnLeft = 0;
inline constexpr int lvwColumnRight = 1;
inline constexpr int lvwColumnCenter = 2;

class ListViewModel;

class ListView : public QTreeView {
  Q_OBJECT

 public:
  explicit ListView(QWidget* parent = nullptr);
  ~ListView() override;

  // --- Column headers ---
  // Adds a column at the end and returns its number.
  int AddColumn(const QString& text, int widthTwips = 1440, int alignment = lvwColumnLeft,
                const QString& tag = QString());
  int ColumnCount() const;
  QString ColumnText(int column) const;
  void SetColumnText(int column, const QString& text);
  int ColumnAlignment(int column) const;
  void SetColumnAlignment(int column, int alignment);
  QString ColumnTag(int column) const;
  void SetColumnTag(int column, const QString& tag);
  int ColumnWidth(int column) const;  // twips
  void SetColumnWidth(int column, int twips);
  // Removes every column (and every item).
  void ClearColumns();

  // --- Items ---
  // Adds an item at the end and returns its index. A key that another item
  // already has raises error 35602; an empty key is allowed more than once.
  int AddItem(const QString& key, const QString& text, int smallIcon = 0);
  int ItemCount() const;
  QString ItemKey(int index) const;
  QString ItemText(int index) const;
  void SetItemText(int index, const QString& text);
  // Sub-item k (1 .. ColumnCount - 1): "" when not set.
  QString SubItem(int index, int sub) const;
  void SetSubItem(int index, int sub, const QString& text);
  int ItemIcon(int index) const;
  void SetItemIcon(int index, int smallIcon);
  // The index of the item with the key, 0 when there is none.
  int FindItem(const QString& key) const;
  void RemoveItem(int index);
  void ClearItems();
  // Sorts the items by the texts of a column (1: the item texts), without
  // regard to case; equal texts keep their order. Selection follows the items.
  void Sort(int column, Qt::SortOrder order);

  // --- Selection ---
  int SelectedItem() const;  // the current item, 0 none
  // Makes the item current and selected (in a single-selection list the
  // only selected one); 0 clears the current item.
  void SetSelectedItem(int index);
  bool ItemSelected(int index) const;
  void SetItemSelected(int index, bool selected);
  void EnsureVisible(int index);
  // Top of the item's row in twips, from the top of the list's client area
  // (below the border; the column headers included).
  int ItemTop(int index) const;

  // --- Options ---
  void SetSmallIcons(const QList<QIcon>& icons);
  bool MultiSelect() const;
  void SetMultiSelect(bool on);
  bool FullRowSelect() const { return fullRowSelect_; }
  void SetFullRowSelect(bool on);

 signals:
  void ItemClick(int Index);
  void ColumnClick(int Column);
  void KeyDown(int* KeyCode, int Shift);
  void KeyUp(int KeyCode, int Shift);
  void MouseDown(int Button, int Shift, QPoint pos);
  void MouseUp(int Button, int Shift, QPoint pos);
  void DblClick();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  ListViewModel* model_;
  bool fullRowSelect_ = false;
};

}  // namespace vt

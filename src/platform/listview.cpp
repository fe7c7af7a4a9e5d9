/*
 * Shows a flat, one-based table of items in a Qt tree view and reports user input as signals. The
 * list keeps its data in a private model whose rows and columns count from 0, so numbers are
 * shifted by one on the way in and out. A change goes through the model's begin/end calls or
 * change signals, and the view then asks data() and headerData() for what to paint. Keys are held
 * twice, in the items and in a set, and both must change together. Signal handlers may delete the
 * list, so the input events guard against that.
 */
#include "platform/listview.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <algorithm>
#include <vector>

#include "platform/ui.h"
#include "platform/vberror.h"

namespace vt {

namespace {

Qt::Alignment qtAlignment(int alignment) {
  switch (alignment) {
    case lvwColumnRight: return Qt::AlignRight | Qt::AlignVCenter;
    case lvwColumnCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    // Takes lvwColumnLeft and also any number that is no known alignment.
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// Without full-row selection only the first column shows the selection.
class FirstColumnSelectionDelegate : public QStyledItemDelegate {
 public:
  FirstColumnSelectionDelegate(const bool* fullRow, QObject* parent)
      : QStyledItemDelegate(parent), fullRow_(fullRow) {}
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // The model selects whole rows in either mode, so the highlight is taken off here, at paint
    // time, for the columns after the first.
    if (!*fullRow_ && index.column() > 0) option->state &= ~QStyle::State_Selected;
  }

 private:
  // Points at the list's own flag and is read at each paint, so switching the mode needs only a
  // repaint, not a new delegate.
  const bool* fullRow_;
};

}  // namespace

class ListViewModel : public QAbstractTableModel {
 public:
  struct Column {
    QString text;
    int alignment = lvwColumnLeft;
    QString tag;
  };
  struct Item {
    QString key, text;
    QStringList sub;
    // One-based position in `icons`; a number outside the list is kept but draws nothing.
    int icon = 0;
  };

  using QAbstractTableModel::QAbstractTableModel;

  std::vector<Column> columns;
  std::vector<Item> items;
  QList<QIcon> icons;
  // The non-empty keys of `items`, for a quick test of whether a key is taken. Code that adds or
  // removes items must update both.
  QSet<QString> keys;

  // The range check for one-based indexes: with 3 items, 1 to 3 pass, 0 and 4 raise. The reference
  // goes stale once items are added, removed or sorted.
  Item& item(int index) {
    if (index < 1 || index > static_cast<int>(items.size())) RaiseSubscript();
    return items[static_cast<size_t>(index - 1)];
  }
  Column& column(int index) {
    if (index < 1 || index > static_cast<int>(columns.size())) RaiseSubscript();
    return columns[static_cast<size_t>(index - 1)];
  }
  void itemChanged(int index) {
    // Covers the full row, since the callers change the text, a sub-item or the icon, which lie in
    // different columns.
    emit dataChanged(this->index(index - 1, 0), this->index(index - 1, columnCount() - 1));
  }
  void headerChanged(int column) { emit headerDataChanged(Qt::Horizontal, column - 1, column - 1); }

  void addColumn(const Column& c) {
    const int n = static_cast<int>(columns.size());
    // First and last new position are the same for one column: with 2 columns present, both are 2.
    beginInsertColumns(QModelIndex(), n, n);
    columns.push_back(c);
    endInsertColumns();
  }
  void clearColumns() {
    beginResetModel();
    // The items go with the columns, so the key set must be emptied too, or old keys would still
    // count as taken.
    columns.clear();
    items.clear();
    keys.clear();
    endResetModel();
  }
  void addItem(Item it) {
    const int n = static_cast<int>(items.size());
    beginInsertRows(QModelIndex(), n, n);
    // Must come before the move below, which may leave it.key empty. Uniqueness is not tested
    // here; AddItem does that first.
    if (!it.key.isEmpty()) keys.insert(it.key);
    items.push_back(std::move(it));
    endInsertRows();
  }
  void removeItem(int index) {
    // Called only for its range check, so that a bad index raises before the views are told of a
    // removal.
    item(index);
    beginRemoveRows(QModelIndex(), index - 1, index - 1);
    // Has to precede the erase, after which this position holds the next item. An empty key is not
    // in the set, so removing it does nothing.
    keys.remove(items[static_cast<size_t>(index - 1)].key);
    items.erase(items.begin() + (index - 1));
    endRemoveRows();
  }
  void clearItems() {
    beginResetModel();
    items.clear();
    keys.clear();
    endResetModel();
  }
  // Column 1 is the item's text and column 3 is sub-item 2, stored at sub[1]. Sub-items never set
  // read as empty, as `sub` may be shorter than the column count.
  QString textOf(const Item& it, int column) const {
    if (column <= 1) return it.text;
    return column - 2 < it.sub.size() ? it.sub[column - 2] : QString();
  }
  // Sorts row numbers first and moves the items afterwards, so that the old-to-new mapping is
  // known and persistent indexes can follow. For "c", "a", "b" ascending, perm is {1, 2, 0} (old
  // row at each new place) and newRow is its inverse, {2, 0, 1}.
  void sort(int column, Qt::SortOrder order) {
    std::vector<int> perm(items.size());
    for (size_t i = 0; i < perm.size(); ++i) perm[i] = static_cast<int>(i);
    std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
      const int cmp = QString::compare(textOf(items[static_cast<size_t>(a)], column),
                                       textOf(items[static_cast<size_t>(b)], column), Qt::CaseInsensitive);
      // Equal texts must give false in both directions; negating the ascending test for descending
      // order would break the strict ordering std::stable_sort requires.
      return order == Qt::AscendingOrder ? cmp < 0 : cmp > 0;
    });
    emit layoutAboutToBeChanged();
    std::vector<int> newRow(perm.size());
    std::vector<Item> sorted;
    sorted.reserve(items.size());
    for (size_t i = 0; i < perm.size(); ++i) {
      newRow[static_cast<size_t>(perm[i])] = static_cast<int>(i);
      sorted.push_back(std::move(items[static_cast<size_t>(perm[i])]));
    }
    items = std::move(sorted);
    // Fetched after layoutAboutToBeChanged, because views and the selection model may create
    // persistent indexes in answer to that signal.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    for (const QModelIndex& i : from) to.append(index(newRow[static_cast<size_t>(i.row())], i.column()));
    changePersistentIndexList(from, to);
    emit layoutChanged();
  }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    // Items have no children. Without the zero for a valid parent, the tree view would find the
    // whole table again beneath each row.
    return parent.isValid() ? 0 : static_cast<int>(items.size());
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(columns.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const Item& it = items[static_cast<size_t>(index.row())];
    switch (role) {
      case Qt::DisplayRole: return textOf(it, index.column() + 1);
      case Qt::TextAlignmentRole:
        return QVariant::fromValue(qtAlignment(columns[static_cast<size_t>(index.column())].alignment));
      case Qt::DecorationRole:
        if (index.column() == 0 && it.icon >= 1 && it.icon <= icons.size()) return icons[it.icon - 1];
        return {};
      default: return {};
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns.size()))
      return {};
    if (role == Qt::DisplayRole) return columns[static_cast<size_t>(section)].text;
    if (role == Qt::TextAlignmentRole) {
      return QVariant::fromValue(qtAlignment(columns[static_cast<size_t>(section)].alignment));
    }
    return {};
  }
};

ListView::ListView(QWidget* parent) : QTreeView(parent), model_(new ListViewModel(this)) {
  setModel(model_);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  // Rows are selected whole even when full-row selection is off; the delegate only changes how
  // that looks.
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setItemDelegate(new FirstColumnSelectionDelegate(&fullRowSelect_, this));
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
  // QHeaderView emits sectionClicked only while its sections are clickable, so ColumnClick depends
  // on this.
  header()->setSectionsClickable(true);
  connect(header(), &QHeaderView::sectionClicked, this,
          [this](int section) { emit ColumnClick(section + 1); });
  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
    if (i.isValid()) emit ItemClick(i.row() + 1);
  });
}

ListView::~ListView() = default;

int ListView::AddColumn(const QString& text, int widthTwips, int alignment, const QString& tag) {
  model_->addColumn({text, alignment, tag});
  const int n = ColumnCount();
  // Comes after the model has announced the column, since the header has no section to resize
  // before that.
  SetColumnWidth(n, widthTwips);
  return n;
}
int ListView::ColumnCount() const { return static_cast<int>(model_->columns.size()); }
QString ListView::ColumnText(int column) const { return model_->column(column).text; }
void ListView::SetColumnText(int column, const QString& text) {
  model_->column(column).text = text;
  model_->headerChanged(column);
}
int ListView::ColumnAlignment(int column) const { return model_->column(column).alignment; }
void ListView::SetColumnAlignment(int column, int alignment) {
  model_->column(column).alignment = alignment;
  model_->headerChanged(column);
  // The header signal refreshes only the header, but the cells take their alignment from the same
  // column.
  viewport()->update();
}
QString ListView::ColumnTag(int column) const { return model_->column(column).tag; }
void ListView::SetColumnTag(int column, const QString& tag) { model_->column(column).tag = tag; }
int ListView::ColumnWidth(int column) const {
  // Called for its range check alone, as are the similar bare calls below.
  model_->column(column);
  return PixelsToTwips(header()->sectionSize(column - 1));
}
void ListView::SetColumnWidth(int column, int twips) {
  model_->column(column);
  // A negative width becomes 0, which leaves the column with no visible width.
  header()->resizeSection(column - 1, TwipsToPixels(std::max(twips, 0)));
}
void ListView::ClearColumns() { model_->clearColumns(); }

int ListView::AddItem(const QString& key, const QString& text, int smallIcon) {
  // Keys are compared with case, so "a" and "A" can both be present.
  if (!key.isEmpty() && model_->keys.contains(key)) {
    Raise(35602, QStringLiteral("キーがコレクション内で一意ではありません。"));
  }
  model_->addItem({key, text, {}, smallIcon});
  return ItemCount();
}
int ListView::ItemCount() const { return static_cast<int>(model_->items.size()); }
QString ListView::ItemKey(int index) const { return model_->item(index).key; }
QString ListView::ItemText(int index) const { return model_->item(index).text; }
void ListView::SetItemText(int index, const QString& text) {
  model_->item(index).text = text;
  model_->itemChanged(index);
}
QString ListView::SubItem(int index, int sub) const {
  const auto& it = model_->item(index);
  // Column 1 is not a sub-item, so with 3 columns only 1 and 2 are accepted.
  if (sub < 1 || sub >= ColumnCount()) RaiseSubscript();
  return model_->textOf(it, sub + 1);
}
void ListView::SetSubItem(int index, int sub, const QString& text) {
  auto& it = model_->item(index);
  if (sub < 1 || sub >= ColumnCount()) RaiseSubscript();
  while (it.sub.size() < sub) it.sub.append(QString());
  // The gap was filled with empty texts: setting sub-item 3 on an item with none makes the list
  // "", "", "" and then writes sub[2].
  it.sub[sub - 1] = text;
  model_->itemChanged(index);
}
int ListView::ItemIcon(int index) const { return model_->item(index).icon; }
void ListView::SetItemIcon(int index, int smallIcon) {
  model_->item(index).icon = smallIcon;
  model_->itemChanged(index);
}
int ListView::FindItem(const QString& key) const {
  // The set answers for an absent key without a scan; only a key that is present costs a walk to
  // find its position.
  if (key.isEmpty() || !model_->keys.contains(key)) return 0;
  for (size_t i = 0; i < model_->items.size(); ++i) {
    if (model_->items[i].key == key) return static_cast<int>(i) + 1;
  }
  return 0;
}
void ListView::RemoveItem(int index) { model_->removeItem(index); }
void ListView::ClearItems() { model_->clearItems(); }
void ListView::Sort(int column, Qt::SortOrder order) {
  // Column 1 is allowed even when there are no columns, as the items still have their texts.
  if (column < 1 || column > std::max(ColumnCount(), 1)) RaiseSubscript();
  model_->sort(column, order);
}

int ListView::SelectedItem() const {
  // This is the current row, which in a multi-selection list need not be a selected one.
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.row() + 1 : 0;
}
void ListView::SetSelectedItem(int index) {
  if (index == 0) {
    // Only the current index is cleared; rows that are selected stay so.
    selectionModel()->clearCurrentIndex();
    return;
  }
  model_->item(index);
  // In a multi-selection list the row is added to the selection and the others are kept.
  const auto flags = selectionMode() == QAbstractItemView::SingleSelection
                         ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                         : QItemSelectionModel::Select | QItemSelectionModel::Rows;
  selectionModel()->setCurrentIndex(model_->index(index - 1, 0), flags);
}
bool ListView::ItemSelected(int index) const {
  model_->item(index);
  return selectionModel()->isRowSelected(index - 1, QModelIndex());
}
void ListView::SetItemSelected(int index, bool selected) {
  model_->item(index);
  const QModelIndex i = model_->index(index - 1, 0);
  auto flags =
      (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows;
  // select() does not enforce the view's selection mode, so the previous row must be cleared here.
  // The current item does not move.
  if (selected && selectionMode() == QAbstractItemView::SingleSelection) flags |= QItemSelectionModel::Clear;
  selectionModel()->select(i, flags);
}
void ListView::EnsureVisible(int index) {
  model_->item(index);
  scrollTo(model_->index(index - 1, 0), QAbstractItemView::EnsureVisible);
}
int ListView::ItemTop(int index) const {
  model_->item(index);
  const QRect r = visualRect(model_->index(index - 1, 0));
  // visualRect counts from the viewport, which lies below the header. With a 1-pixel border, a
  // 24-pixel header and a row at 20, this gives 20 + 25 - 1 = 44 pixels before conversion.
  return PixelsToTwips(r.top() + viewport()->y() - contentsRect().top());
}

void ListView::SetSmallIcons(const QList<QIcon>& icons) {
  model_->icons = icons;
  // Changing the icons sends no model signal, so the repaint is what makes the view ask for them
  // again.
  viewport()->update();
}
bool ListView::MultiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }
void ListView::SetMultiSelect(bool on) {
  setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}
void ListView::SetFullRowSelect(bool on) {
  fullRowSelect_ = on;
  viewport()->update();
}

void ListView::keyPressEvent(QKeyEvent* e) {
  int key = e->key();
  QPointer<ListView> self(this);
  emit KeyDown(&key, VbShift(e->modifiers()));
  if (!self) return;
  // A handler that sets the key to 0 stops the list's own handling, such as moving the current
  // row. Any other new value is ignored, because the base class gets the original event.
  if (key == 0) {
    e->accept();
    return;
  }
  QTreeView::keyPressEvent(e);
}

void ListView::keyReleaseEvent(QKeyEvent* e) {
  QPointer<ListView> self(this);
  emit KeyUp(e->key(), VbShift(e->modifiers()));
  if (!self) return;
  QTreeView::keyReleaseEvent(e);
}

void ListView::mousePressEvent(QMouseEvent* e) {
  QPointer<ListView> self(this);
  // Sent before the base class acts, so a handler still sees the selection from before the press.
  // The event's position is relative to the viewport; adding the viewport's offset makes it
  // relative to the list.
  emit MouseDown(VbButton(e->button()), VbShift(e->modifiers()), e->position().toPoint() + viewport()->pos());
  if (!self) return;
  QTreeView::mousePressEvent(e);
}

void ListView::mouseReleaseEvent(QMouseEvent* e) {
  QPointer<ListView> self(this);
  // The base class runs first, so ItemClick, which comes from its clicked signal, reaches handlers
  // before MouseUp. Such a handler may delete the list, hence the test that follows.
  QTreeView::mouseReleaseEvent(e);
  if (!self) return;
  emit MouseUp(VbButton(e->button()), VbShift(e->modifiers()), e->position().toPoint() + viewport()->pos());
}

void ListView::mouseDoubleClickEvent(QMouseEvent* e) {
  QPointer<ListView> self(this);
  QTreeView::mouseDoubleClickEvent(e);
  if (!self) return;
  emit DblClick();
}

}  // namespace vt

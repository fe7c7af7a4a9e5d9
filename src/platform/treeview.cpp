/*
 * Keeps a flat list of item pointers, in the order of adding, beside the Qt tree that owns the
 * items, and turns callers' 1-based indexes into items and back. Nonzero indexes go through
 * node(), which raises on a bad one; results come back through indexOf(), where 0 stands for no
 * node. Keys and image numbers live in the items' data roles. Qt's click, collapse and
 * current-item signals are looked up in the same list, so an item must leave it before being
 * deleted.
 */
#include "platform/treeview.h"

#include <QHeaderView>
#include <algorithm>

#include "platform/vberror.h"

namespace vt {

namespace {

constexpr int kKeyRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kSelectedImageRole = Qt::UserRole + 2;

}  // namespace

TreeView::TreeView(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(1);
  setHeaderHidden(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setExpandsOnDoubleClick(true);
  connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    if (const int i = indexOf(item)) emit NodeClick(i);
  });
  connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
    if (const int i = indexOf(item)) emit Collapse(i);
  });
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
            // A node being removed is already out of the list.
            if (indexOf(previous) != 0) showImages(previous, false);
            if (indexOf(current) != 0) showImages(current, true);
          });
}

TreeView::~TreeView() = default;

// Image numbers stay in the items, so nodes added before the list was set get their icons here.
void TreeView::SetImageList(const QList<QIcon>& icons) {
  icons_ = icons;
  for (QTreeWidgetItem* item : nodes_) showImages(item, item == currentItem());
}

void TreeView::showImages(QTreeWidgetItem* item, bool selected) {
  const int image = item->data(0, selected ? kSelectedImageRole : kImageRole).toInt();
  // With three icons, image 3 takes icons_[2]; 0 or 4 gives an empty icon, which also removes one
  // shown earlier.
  item->setIcon(0, image >= 1 && image <= icons_.size() ? icons_[image - 1] : QIcon());
}

QTreeWidgetItem* TreeView::node(int index) const {
  if (index < 1 || index > Count()) RaiseSubscript();
  return nodes_[static_cast<size_t>(index - 1)];
}

int TreeView::indexOf(const QTreeWidgetItem* item) const {
  if (item == nullptr) return 0;
  const auto it = std::find(nodes_.begin(), nodes_.end(), item);
  return it == nodes_.end() ? 0 : static_cast<int>(it - nodes_.begin()) + 1;
}

int TreeView::Add(int parent, const QString& key, const QString& text, int image, int selectedImage) {
  // Both checks come before the item is created, since its constructor already inserts it into the
  // tree: a bad parent or a repeated key leaves tree and list unchanged.
  QTreeWidgetItem* up = parent == 0 ? nullptr : node(parent);
  if (!key.isEmpty() && IndexOf(key) != 0) {
    Raise(35602, QStringLiteral("キーがコレクション内で一意ではありません。"));
  }
  auto* item = up == nullptr ? new QTreeWidgetItem(this) : new QTreeWidgetItem(up);
  item->setText(0, text);
  item->setData(0, kKeyRole, key);
  item->setData(0, kImageRole, image);
  item->setData(0, kSelectedImageRole, selectedImage);
  nodes_.push_back(item);
  showImages(item, false);
  return Count();
}

int TreeView::IndexOf(const QString& key) const {
  if (key.isEmpty()) return 0;
  for (size_t i = 0; i < nodes_.size(); ++i) {
    if (nodes_[i]->data(0, kKeyRole).toString() == key) return static_cast<int>(i) + 1;
  }
  return 0;
}

int TreeView::Find(const QString& key) const {
  const int i = IndexOf(key);
  if (i == 0) Raise(35601, QStringLiteral("要素が見つかりません。"));
  return i;
}

QString TreeView::Key(int index) const { return node(index)->data(0, kKeyRole).toString(); }
QString TreeView::Text(int index) const { return node(index)->text(0); }
int TreeView::Parent(int index) const { return indexOf(node(index)->parent()); }
int TreeView::Children(int index) const { return node(index)->childCount(); }

int TreeView::FirstChild(int index) const {
  const QTreeWidgetItem* n = node(index);
  return n->childCount() == 0 ? 0 : indexOf(n->child(0));
}

int TreeView::LastChild(int index) const {
  const QTreeWidgetItem* n = node(index);
  return n->childCount() == 0 ? 0 : indexOf(n->child(n->childCount() - 1));
}

int TreeView::Next(int index) const {
  QTreeWidgetItem* n = node(index);
  QTreeWidgetItem* up = n->parent();
  // A top-level item has no parent item, so the tree itself gives its position and sibling count.
  // The last of three has at = 2, and 3 >= 3 returns 0.
  const int at = up == nullptr ? indexOfTopLevelItem(n) : up->indexOfChild(n);
  const int count = up == nullptr ? topLevelItemCount() : up->childCount();
  if (at + 1 >= count) return 0;
  return indexOf(up == nullptr ? topLevelItem(at + 1) : up->child(at + 1));
}

bool TreeView::Expanded(int index) const { return node(index)->isExpanded(); }
void TreeView::SetExpanded(int index, bool expanded) { node(index)->setExpanded(expanded); }

int TreeView::SelectedItem() const { return indexOf(currentItem()); }

void TreeView::SetSelectedItem(int index) {
  if (index == 0) {
    setCurrentItem(nullptr);
    return;
  }
  QTreeWidgetItem* n = node(index);
  for (QTreeWidgetItem* up = n->parent(); up != nullptr; up = up->parent()) up->setExpanded(true);
  setCurrentItem(n);
  scrollToItem(n);
}

void TreeView::Remove(int index) {
  QTreeWidgetItem* n = node(index);
  // The vector grows while it is walked: n, then its children, then theirs. Indexing stays valid
  // when push_back moves the storage; iterators would not.
  std::vector<QTreeWidgetItem*> gone{n};
  for (size_t i = 0; i < gone.size(); ++i) {
    for (int c = 0; c < gone[i]->childCount(); ++c) gone.push_back(gone[i]->child(c));
  }
  std::erase_if(nodes_, [&gone](QTreeWidgetItem* item) {
    return std::find(gone.begin(), gone.end(), item) != gone.end();
  });
  // Deleting the item takes it out of the tree and deletes its children too.
  delete n;
}

void TreeView::Clear() {
  // Emptied first, so a handler running during clear() finds no index for an item being destroyed.
  nodes_.clear();
  clear();
}

}  // namespace vt

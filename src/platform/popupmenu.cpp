/*
 * Keeps a tree of menu items as a flat list with parent pointers, mirrored by QActions and QMenus.
 * Public indexes are list positions plus one and shift on removal, so links and signal handlers
 * hold Item pointers and look the index up when they need it. AddItem creates the action and hangs
 * it in its parent's menu or the menu bar; RemoveTree deletes both again. Actions are children of
 * this object, while menus are children of the owner window.
 */
#include "platform/popupmenu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include "platform/imagelist.h"
#include "platform/vberror.h"

namespace vt {

// Allocated singly on the heap, so its address stays the same while the list grows or is rebuilt.
// Pointers to it hold until RemoveTree drops it.
struct PopupMenu::Item {
  QString caption;
  QString key;
  Item* parent = nullptr;
  int icon = -1;
  bool checked = false;
  bool enabled = true;
  bool visible = true;
  QAction* action = nullptr;
  QPointer<QMenu> menu;  // the items below, made with the first of them
};

PopupMenu::PopupMenu(QWidget* owner) : QObject(owner), owner_(owner) {}

// The QPointer reads null if the owner has already destroyed a menu, so no menu is deleted twice.
PopupMenu::~PopupMenu() {
  // The menus belong to the owner window; remove them with the items.
  for (auto& item : items_) delete item->menu.data();
}

PopupMenu::Item& PopupMenu::At(int index) const {
  // Index 0 is rejected here, so methods that accept 0 as the top level test for it before
  // calling.
  if (index < 1 || index > Count()) RaiseSubscript();
  return *items_[static_cast<size_t>(index - 1)];
}

int PopupMenu::IndexOfItem(const Item* item) const {
  if (item == nullptr) return 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == item) return static_cast<int>(i) + 1;
  }
  return 0;
}

void PopupMenu::SetImageList(const ImageList* list) {
  images_ = list;
  for (auto& item : items_) {
    // An action holds the icon itself, not its position in the list, so existing items are updated
    // one by one.
    item->action->setIcon(images_ != nullptr ? images_->Icon(item->icon) : QIcon());
  }
}

QMenu* PopupMenu::MenuFor(Item& parent) {
  if (parent.menu == nullptr) {
    parent.menu = new QMenu(owner_);
    parent.menu->setTitle(parent.action->text());
    parent.action->setMenu(parent.menu);
    Item* p = &parent;
    // Captures the item, not its index: an item at 5 moves to 3 when two before it are removed. An
    // item no longer in the list gives 0 and no signal.
    connect(parent.menu, &QMenu::aboutToShow, this, [this, p] {
      const int index = IndexOfItem(p);
      if (index != 0) emit InitPopupMenu(index);
    });
  }
  return parent.menu;
}

int PopupMenu::AddItem(const QString& strCaption, int lngParent, int lngIcon, const QString& strKey) {
  // Resolved before anything is created, so a bad parent index leaves the list as it was.
  Item* parent = lngParent == 0 ? nullptr : &At(lngParent);
  auto item = std::make_unique<Item>();
  item->caption = strCaption;
  item->key = strKey;
  item->parent = parent;
  item->icon = lngIcon;

  auto* action = new QAction(this);
  item->action = action;
  if (strCaption == u"-") {
    action->setSeparator(true);
  } else {
    action->setText(strCaption);
    const qsizetype tab = strCaption.indexOf(u'\t');
    if (tab >= 0) {
      // For "Open\tCtrl+O" this parses "Ctrl+O". PortableText expects the same key names in every
      // locale.
      const QKeySequence shortcut(strCaption.mid(tab + 1), QKeySequence::PortableText);
      if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        // The shortcut works while the owner's window is active, whether or
        // not a menu is open.
        if (owner_ != nullptr) owner_->addAction(action);
      }
    }
    if (images_ != nullptr) action->setIcon(images_->Icon(lngIcon));
  }
  Item* raw = item.get();
  // Qt flips a checkable action before this signal arrives, so the stored flag is put back before
  // Click handlers run.
  connect(action, &QAction::triggered, this, [this, raw] {
    // The check mark is the menu's to set, not the click's.
    ApplyChecked(*raw);
    const int index = IndexOfItem(raw);
    if (index != 0) emit Click(index);
  });
  // Appending keeps each parent ahead of its children, the order RemoveTree depends on.
  items_.push_back(std::move(item));

  // Without a menu bar a top-level item is only listed; AttachMenuBar adds it later.
  if (parent != nullptr) {
    MenuFor(*parent)->addAction(action);
  } else if (bar_ != nullptr) {
    bar_->addAction(action);
  }
  return Count();
}

int PopupMenu::IndexOf(const QString& strKey) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i]->key == strKey) return static_cast<int>(i) + 1;
  }
  return 0;
}

QString PopupMenu::Caption(int index) const { return At(index).caption; }
QString PopupMenu::Key(int index) const { return At(index).key; }
int PopupMenu::Parent(int index) const { return IndexOfItem(At(index).parent); }
int PopupMenu::Icon(int index) const { return At(index).icon; }
bool PopupMenu::Checked(int index) const { return At(index).checked; }
bool PopupMenu::Enabled(int index) const { return At(index).enabled; }
bool PopupMenu::Visible(int index) const { return At(index).visible; }

void PopupMenu::ApplyChecked(Item& item) {
  // Only a checked item is checkable, so that unchecked items show no empty
  // box in styles that draw one.
  item.action->setCheckable(item.checked);
  item.action->setChecked(item.checked);
}

void PopupMenu::SetChecked(int index, bool value) {
  Item& item = At(index);
  item.checked = value;
  ApplyChecked(item);
}

void PopupMenu::SetEnabled(int index, bool value) {
  Item& item = At(index);
  item.enabled = value;
  item.action->setEnabled(value);
}

void PopupMenu::SetVisible(int index, bool value) {
  Item& item = At(index);
  item.visible = value;
  item.action->setVisible(value);
}

QList<int> PopupMenu::Children(int index) const {
  // A null parent marks the top-level items, so index 0 matches exactly those.
  const Item* parent = index == 0 ? nullptr : &At(index);
  QList<int> out;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i]->parent == parent) out.append(static_cast<int>(i) + 1);
  }
  return out;
}

void PopupMenu::RemoveTree(Item* root) {
  // Items always follow their parent in the list: one pass finds every item
  // below the root.
  QSet<const Item*> gone;
  // With root 1, items 2 (under 1), 3 (top level) and 4 (under 2): 2 matches the root, 4 matches
  // through 2, and 3 stays. A null root matches the top-level items and so takes the whole list.
  for (auto& item : items_) {
    if (item->parent == root || (item->parent != nullptr && gone.contains(item->parent))) {
      gone.insert(item.get());
    }
  }
  std::vector<std::unique_ptr<Item>> kept;
  kept.reserve(items_.size() - static_cast<size_t>(gone.size()));
  for (auto& item : items_) {
    if (!gone.contains(item.get())) {
      // Only the owning pointer moves, so parent links and connected handlers of the kept items
      // stay valid.
      kept.push_back(std::move(item));
      continue;
    }
    // Deleting an action also takes it out of the menus and widgets that show it.
    delete item->action;
    delete item->menu.data();
  }
  items_ = std::move(kept);
}

// The item's own QMenu stays even when emptied, and MenuFor fills it again. Popup can thus still
// open it and raise InitPopupMenu, whose handler may add items.
void PopupMenu::RemoveChildren(int index) { RemoveTree(index == 0 ? nullptr : &At(index)); }

void PopupMenu::Popup(int index, const QPoint& globalPos) {
  Item& item = At(index);
  // Null only for an item that has had no children yet, or whose menu the owner has destroyed.
  if (item.menu == nullptr) return;
  item.menu->popup(globalPos);
}

void PopupMenu::AttachMenuBar(QMenuBar* bar) {
  bar_ = bar;
  for (auto& item : items_) {
    if (item->parent == nullptr) bar_->addAction(item->action);
  }
}

QAction* PopupMenu::Action(int index) const { return At(index).action; }
QMenu* PopupMenu::Menu(int index) const { return At(index).menu; }

}  // namespace vt

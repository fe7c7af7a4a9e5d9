#pragma once
// PopupMenu: the menu component of the main window and of the views' popup
// menus. A tree of items built from string keys, shown through Qt menus:
//
//   vt::PopupMenu pmu(this);
//   pmu.SetImageList(&icons);
//   const int web = pmu.AddItem(u"ウェブ(&W)"_s, 0, -1, u"Link"_s);
//   pmu.AddItem(u"公式レース情報サイト(&O)"_s, web, -1, u"LinkOfficial"_s);
//   connect(&pmu, &vt::PopupMenu::Click, this, [&](int i) { run(pmu.Key(i)); });
//   pmu.Popup(web, QCursor::pos());
//
// Items count from 1 in the order they were added (removing items renumbers
// those after them); 0 means "no item" and is the parent of the top-level
// items. Each item has a caption, a parent, an icon (a position in the
// image list, -1 none), a key (keys need not be unique: lookups find the
// first), and checked, enabled and visible flags.
//
// Captions: "-" is a separator; "&" marks the access key; a tab followed by
// a shortcut text ("Ctrl+D", "F5") shows the shortcut right-aligned, and
// the shortcut runs the item (as a click) while the owner's window is active
// and the item enabled. An item with items below it opens them as a menu.

#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace vt {

class ImageList;

class PopupMenu : public QObject {
  Q_OBJECT

 public:
  // `owner`: the window that the menus belong to and whose shortcuts the
  // items' shortcut texts become.
  explicit PopupMenu(QWidget* owner);
  ~PopupMenu() override;

  // The pictures of the items' icons (not owned; it must outlive the menu).
  void SetImageList(const ImageList* list);
  const ImageList* GetImageList() const { return images_; }

  // Adds an item at the end of `lngParent`'s items and returns its index.
  // A parent outside the list raises the subscript error.
  int AddItem(const QString& strCaption, int lngParent = 0, int lngIcon = -1,
              const QString& strKey = QString());
  int Count() const { return static_cast<int>(items_.size()); }
  // The first item with the key, 0 when none has it.
  int IndexOf(const QString& strKey) const;

  // Item properties; an index outside the list raises the subscript error.
  QString Caption(int index) const;
  QString Key(int index) const;
  int Parent(int index) const;
  int Icon(int index) const;
  bool Checked(int index) const;
  void SetChecked(int index, bool value);
  bool Enabled(int index) const;
  void SetEnabled(int index, bool value);
  bool Visible(int index) const;
  void SetVisible(int index, bool value);
  // The items directly below an item (0: the top-level items), in order.
  QList<int> Children(int index) const;

  // Removes every item below an item (their own items with them).
  void RemoveChildren(int index);
  // Removes every item.
  void Clear() { RemoveChildren(0); }

  // A free text that the owner keeps with the menu (where it was opened
  // from, for instance).
  const QString& Tag() const { return tag_; }
  void SetTag(const QString& text) { tag_ = text; }

  // Opens the items below `index` as a menu at a point of the screen and
  // returns at once (InitPopupMenu is raised first). Nothing happens for an
  // item without items.
  void Popup(int index, const QPoint& globalPos);

  // Shows the top-level items as the menus of a menu bar (also those
  // added later).
  void AttachMenuBar(QMenuBar* bar);

  // The Qt objects behind an item: its action, and the menu of the items
  // below it (null while it has none).
  QAction* Action(int index) const;
  QMenu* Menu(int index) const;

 signals:
  // An item was chosen (click, access key or shortcut).
  void Click(int index);
  // The menu below the item `index` is about to open; a handler may rebuild
  // its items.
  void InitPopupMenu(int index);

 private:
  struct Item;
  Item& At(int index) const;
  int IndexOfItem(const Item* item) const;
  QMenu* MenuFor(Item& parent);
  void ApplyChecked(Item& item);
  void RemoveTree(Item* item);

  QWidget* owner_;
  const ImageList* images_ = nullptr;
  std::vector<std::unique_ptr<Item>> items_;
  QMenuBar* bar_ = nullptr;
  QString tag_;
};

}  // namespace vt

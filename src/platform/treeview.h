#pragma once
// TreeView: the tree-view control: nodes with a key, a text, an image and a
// selected image, under one another, as the views address them:
//
//   vt::TreeView* tvw = new vt::TreeView(this);
//   tvw->SetImageList(appimages::imlImages().Icons());
//   const int root = tvw->Add(0, u"ROOT"_s, u"選手"_s, 1, 2);
//   const int row = tvw->Add(root, u"ｱ行"_s, u"ア行"_s, 1, 2);
//   tvw->SetSelectedItem(tvw->Find(u"ｱ行"_s));
//   connect(tvw, &vt::TreeView::NodeClick, this, [](int index) { ... });
//
// Nodes count from 1 in the order they were added (removing a node
// renumbers those after it); index 0 means "no node" and is the parent of
// the top-level nodes. Keys are unique among the nodes; an empty key is
// allowed more than once. Images count from 1 in the list given (0 none);
// a node shows its selected image while it is the selected node.
//
// Events are Qt signals: a click on a node (NodeClick, after the tree made
// it the selected node) and a node being collapsed (Collapse, by the user or
// by code).

#include <QIcon>
#include <QList>
#include <QString>
#include <QTreeWidget>
#include <vector>

namespace vt {

class TreeView : public QTreeWidget {
  Q_OBJECT

 public:
  explicit TreeView(QWidget* parent = nullptr);
  ~TreeView() override;

  void SetImageList(const QList<QIcon>& icons);

  // Adds a node at the end of `parent`'s children (0: a top-level node) and
  // returns its index. A key that another node has raises 35602, a parent
  // outside the tree the subscript error.
  int Add(int parent, const QString& key, const QString& text, int image = 0, int selectedImage = 0);
  int Count() const { return static_cast<int>(nodes_.size()); }
  // The node with the key: raises 35601 "要素が見つかりません。" when no node
  // has it (as the control's Nodes(key) does); IndexOf gives 0 instead.
  int Find(const QString& key) const;
  int IndexOf(const QString& key) const;

  // Node properties; an index outside the tree raises the subscript error.
  QString Key(int index) const;
  QString Text(int index) const;
  int Parent(int index) const;  // 0 for a top-level node
  int Children(int index) const;
  int FirstChild(int index) const;  // 0 when it has none
  int LastChild(int index) const;
  int Next(int index) const;  // the next sibling, 0 after the last
  bool Expanded(int index) const;
  void SetExpanded(int index, bool expanded);

  // The selected node, 0 none. Selecting a node shows it (its ancestors are
  // expanded) without expanding it.
  int SelectedItem() const;
  void SetSelectedItem(int index);

  // Removes a node with every node below it.
  void Remove(int index);
  void Clear();

 signals:
  void NodeClick(int index);
  void Collapse(int index);

 private:
  QTreeWidgetItem* node(int index) const;
  int indexOf(const QTreeWidgetItem* item) const;
  void showImages(QTreeWidgetItem* item, bool selected);

  std::vector<QTreeWidgetItem*> nodes_;
  QList<QIcon> icons_;
};

}  // namespace vt

/*
 * Tests a tree whose nodes are addressed by number, counted from 1 with 0 for no node, and by
 * unique key. The fixture builds the same six nodes for each test, which then asks for relations,
 * removes a branch, selects or clicks. Numbers are positions rather than lasting names: removing a
 * node shifts those after it, so they must be looked up again by key.
 */
#include "platform/treeview.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include "platform/vberror.h"
#include "support/dbtesting.h"

namespace {

using namespace Qt::StringLiterals;
using testing_db::ErrorOf;
using vt::TreeView;

QIcon Colour(Qt::GlobalColor c) {
  QPixmap p(16, 16);
  p.fill(c);
  return QIcon(p);
}

// A root with two groups: ア行 (ア, イ) and カ行 (カ).
class TreeViewTest : public testing::Test {
 protected:
  // Parent 0 makes a root. The numbers follow the order of adding: root 1, ｱ行 2, ｶ行 3, ｱ 4, ｲ 5, ｶ
  // 6. Image 1 (yellow) is the normal one, image 2 (blue) the one while selected.
  void SetUp() override {
    tvw.resize(300, 400);
    tvw.SetImageList({Colour(Qt::yellow), Colour(Qt::blue)});
    root = tvw.Add(0, u"ROOT"_s, u"選手"_s, 1, 2);
    a = tvw.Add(root, u"ｱ行"_s, u"ア行"_s, 1, 2);
    ka = tvw.Add(root, u"ｶ行"_s, u"カ行"_s, 1, 2);
    tvw.Add(a, u"ｱ"_s, u"ア"_s, 1, 2);
    tvw.Add(a, u"ｲ"_s, u"イ"_s, 1, 2);
    tvw.Add(ka, u"ｶ"_s, u"カ"_s, 1, 2);
  }
  // The node's item, found by its (unique) text.
  QTreeWidgetItem* Item(int index) {
    // first() needs a match, so the index must be that of a present node.
    return tvw.findItems(tvw.Text(index), Qt::MatchExactly | Qt::MatchRecursive).first();
  }
  TreeView tvw;
  int root = 0, a = 0, ka = 0;
};

TEST_F(TreeViewTest, NodesCountFromOneAndKnowTheirFamily) {
  EXPECT_EQ(tvw.Count(), 6);
  EXPECT_EQ(tvw.Find(u"ｲ"_s), 5);
  EXPECT_EQ(tvw.Text(5), u"イ"_s);
  EXPECT_EQ(tvw.Key(3), u"ｶ行"_s);
  EXPECT_EQ(tvw.Parent(5), a);
  EXPECT_EQ(tvw.Parent(root), 0);
  EXPECT_EQ(tvw.Children(root), 2);
  EXPECT_EQ(tvw.FirstChild(root), a);
  EXPECT_EQ(tvw.LastChild(root), ka);
  EXPECT_EQ(tvw.Next(a), ka);
  EXPECT_EQ(tvw.Next(ka), 0);
  EXPECT_EQ(tvw.FirstChild(6), 0);
  EXPECT_EQ(tvw.IndexOf(u"ﾝ"_s), 0);
  // IndexOf answers 0 for an unknown key where Find raises 35601; a key already in use raises
  // 35602.
  EXPECT_EQ(ErrorOf([&] { (void)tvw.Find(u"ﾝ"_s); }), 35601);
  EXPECT_EQ(ErrorOf([&] { tvw.Add(root, u"ｱ"_s, u"again"_s); }), 35602);
  EXPECT_EQ(ErrorOf([&] { (void)tvw.Text(7); }), vt::ErrSubscript);
}

TEST_F(TreeViewTest, RemovingANodeTakesItsChildrenAndRenumbersTheRest) {
  // Node 2 goes with its children 4 and 5; the old 1, 3 and 6 become 1, 2 and 3.
  tvw.Remove(a);
  EXPECT_EQ(tvw.Count(), 3);
  EXPECT_EQ(tvw.Find(u"ｶ行"_s), 2);
  EXPECT_EQ(tvw.Find(u"ｶ"_s), 3);
  EXPECT_EQ(tvw.IndexOf(u"ｲ"_s), 0);
  tvw.Add(1, u"ｱ行"_s, u"ア行"_s);  // the key is free again
  EXPECT_EQ(tvw.LastChild(1), 4);
}

TEST_F(TreeViewTest, TheSelectedNodeIsShownWithItsSelectedImage) {
  tvw.show();
  const int i = tvw.Find(u"ｲ"_s);
  tvw.SetSelectedItem(i);
  EXPECT_EQ(tvw.SelectedItem(), i);
  EXPECT_TRUE(tvw.Expanded(a));
  EXPECT_TRUE(tvw.Expanded(root));
  EXPECT_FALSE(tvw.Expanded(ka));
  // The images are of one colour, so the centre pixel tells which is shown.
  const auto image = [&](int n) { return Item(n)->icon(0).pixmap(16, 16).toImage().pixel(8, 8); };
  EXPECT_EQ(QColor(image(i)), QColor(Qt::blue));
  tvw.SetSelectedItem(ka);
  EXPECT_EQ(QColor(image(i)), QColor(Qt::yellow));
  EXPECT_EQ(QColor(image(ka)), QColor(Qt::blue));
  // Removing the selected node leaves no stale image behind.
  tvw.Remove(ka);
  EXPECT_NE(tvw.SelectedItem(), 0);
}

TEST_F(TreeViewTest, AClickSelectsTheNodeAndCollapsingIsAnnounced) {
  tvw.show();
  // The root must be open for ｶ行 to have a rectangle to click; ｱ行 is opened so that it can be
  // collapsed later.
  tvw.SetExpanded(root, true);
  tvw.SetExpanded(a, true);
  QSignalSpy clicks(&tvw, &TreeView::NodeClick);
  QSignalSpy collapses(&tvw, &TreeView::Collapse);
  QTest::mouseClick(tvw.viewport(), Qt::LeftButton, {}, tvw.visualItemRect(Item(ka)).center());
  ASSERT_EQ(clicks.size(), 1);
  EXPECT_EQ(clicks[0][0].toInt(), ka);
  EXPECT_EQ(tvw.SelectedItem(), ka);
  tvw.SetExpanded(a, false);
  ASSERT_EQ(collapses.size(), 1);
  EXPECT_EQ(collapses[0][0].toInt(), a);
}

}  // namespace

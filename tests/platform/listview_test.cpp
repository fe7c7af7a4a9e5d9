/*
 * Tests the list control through its own calls and through simulated mouse and key input. The
 * fixture fills a list with three columns and three keyed items, and each test starts from that
 * state. Items and columns count from one in the control's calls and signals, while the Qt model
 * and header beneath count from zero, so the tests convert wherever they touch both. Tests that
 * click or measure show the window first and wait until it is exposed.
 */
#include "platform/listview.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include "platform/ui.h"
#include "platform/vberror.h"

namespace {

using namespace Qt::StringLiterals;
using vt::ListView;

class ListViewTest : public testing::Test {
 protected:
  void SetUp() override {
    lvw.resize(500, 300);
    lvw.AddColumn(u"場"_s, 900, vt::lvwColumnLeft, u"6"_s);
    lvw.AddColumn(u"開催名"_s, 2400, vt::lvwColumnLeft, u"20"_s);
    lvw.AddColumn(u"日次"_s, 900, vt::lvwColumnRight, u"4"_s);
    for (const auto& [key, name, title, day] : {std::tuple{u"12#"_s, u"住之江"_s, u"住之江カップ"_s, u"3"_s},
                                                {u"1#"_s, u"桐生"_s, u"桐生 杯"_s, u"1"_s},
                                                {u"4#"_s, u"平和島"_s, u"平和島 記念"_s, u"6"_s}}) {
      // AddItem returns the new item's index, which the sub-items need. Sub-item 1 is shown in
      // column 2, since column 1 holds the item's own text.
      const int i = lvw.AddItem(key, name, 1);
      lvw.SetSubItem(i, 1, title);
      lvw.SetSubItem(i, 2, day);
    }
  }
  // visualRect answers in coordinates of the viewport, so clicks at this point have to be sent to
  // lvw.viewport() and not to lvw.
  QPoint itemPoint(int index) const { return lvw.visualRect(lvw.model()->index(index - 1, 0)).center(); }
  ListView lvw;
};

TEST_F(ListViewTest, ColumnsAndItemsCountFromOne) {
  EXPECT_EQ(lvw.ColumnCount(), 3);
  EXPECT_EQ(lvw.ColumnText(2), u"開催名"_s);
  EXPECT_EQ(lvw.ColumnTag(3), u"4"_s);
  EXPECT_EQ(lvw.ColumnAlignment(3), vt::lvwColumnRight);
  EXPECT_EQ(lvw.ColumnWidth(2), 2400);
  EXPECT_EQ(lvw.ItemCount(), 3);
  EXPECT_EQ(lvw.ItemText(1), u"住之江"_s);
  EXPECT_EQ(lvw.SubItem(2, 1), u"桐生 杯"_s);
  EXPECT_EQ(lvw.ItemKey(3), u"4#"_s);
  EXPECT_EQ(lvw.FindItem(u"1#"_s), 2);
  EXPECT_EQ(lvw.FindItem(u"9#"_s), 0);
  EXPECT_EQ(lvw.model()->data(lvw.model()->index(1, 1)).toString(), u"桐生 杯"_s);
  // Three columns leave sub-items 1 and 2, so 3 is out of range, as is item 4 of three.
  EXPECT_THROW((void)lvw.SubItem(1, 3), vt::VbError);
  EXPECT_THROW((void)lvw.ItemText(4), vt::VbError);
  try {
    lvw.AddItem(u"12#"_s, u"again"_s);
    FAIL() << "no error";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), 35602);
  }
  lvw.RemoveItem(1);
  // Removing the first item moves the others up: the key 1# was found at 2 before and is now at 1.
  EXPECT_EQ(lvw.FindItem(u"1#"_s), 1);
  lvw.AddItem(u"12#"_s, u"住之江"_s);  // the key is free again
}

TEST_F(ListViewTest, SortKeepsTheSelectionOnItsItem) {
  lvw.SetMultiSelect(true);
  lvw.SetSelectedItem(2);  // 桐生
  lvw.SetItemSelected(3, true);
  // The day numbers 3, 1, 6 become 6, 3, 1, so old item 2 moves to 3 and old item 3 to 1. Item 2
  // is now 住之江, which was never selected.
  lvw.Sort(3, Qt::DescendingOrder);  // by 日次: 6, 3, 1
  EXPECT_EQ(lvw.ItemText(1), u"平和島"_s);
  EXPECT_EQ(lvw.ItemText(3), u"桐生"_s);
  EXPECT_EQ(lvw.SelectedItem(), 3);
  EXPECT_TRUE(lvw.ItemSelected(1));
  EXPECT_FALSE(lvw.ItemSelected(2));
  EXPECT_TRUE(lvw.ItemSelected(3));
}

TEST_F(ListViewTest, ClicksReachTheView) {
  lvw.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&lvw));
  QSignalSpy items(&lvw, &ListView::ItemClick);
  QSignalSpy columns(&lvw, &ListView::ColumnClick);
  QSignalSpy ups(&lvw, &ListView::MouseUp);
  QSignalSpy doubles(&lvw, &ListView::DblClick);
  QTest::mouseClick(lvw.viewport(), Qt::LeftButton, {}, itemPoint(2));
  ASSERT_EQ(items.count(), 1);
  EXPECT_EQ(items[0][0].toInt(), 2);
  EXPECT_EQ(lvw.SelectedItem(), 2);
  EXPECT_TRUE(lvw.ItemSelected(2));
  ASSERT_EQ(ups.count(), 1);
  EXPECT_EQ(ups[0][0].toInt(), vt::vbLeftButton);
  QTest::mouseDClick(lvw.viewport(), Qt::LeftButton, {}, itemPoint(3));
  EXPECT_EQ(doubles.count(), 1);
  // Section 1 of the header is column 2 in the signal. The 10 pixels put the click inside the
  // section and not on its border.
  QTest::mouseClick(lvw.header()->viewport(), Qt::LeftButton, {},
                    QPoint(lvw.header()->sectionViewportPosition(1) + 10, 5));
  ASSERT_EQ(columns.count(), 1);
  EXPECT_EQ(columns[0][0].toInt(), 2);
  int seen = 0;
  bool consume = true;
  // The handler gets the key by pointer, and setting it to 0 consumes it. It refers to locals of
  // this test, so no key may be sent once the test body has ended.
  QObject::connect(&lvw, &ListView::KeyDown, [&](int* key, int) {
    seen = *key;
    if (consume) *key = 0;
  });
  lvw.setFocus();
  lvw.SetSelectedItem(1);
  QTest::keyClick(&lvw, Qt::Key_Down);
  EXPECT_EQ(seen, int(Qt::Key_Down));
  EXPECT_EQ(lvw.SelectedItem(), 1);  // a consumed key does not move
  consume = false;
  QTest::keyClick(&lvw, Qt::Key_Down);
  EXPECT_EQ(lvw.SelectedItem(), 2);
}

TEST_F(ListViewTest, ItemTopIsBelowTheColumnHeaders) {
  lvw.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&lvw));
  EXPECT_EQ(lvw.ItemTop(1), vt::PixelsToTwips(lvw.header()->height()));
  EXPECT_GT(lvw.ItemTop(2), lvw.ItemTop(1));
}

}  // namespace

/*
 * Exercises a menu held as a flat list of items counted from 1, whose parent indexes form a tree
 * under the root 0, mirrored into QMenu and QAction objects. The fixture builds the same eight
 * items for each test and collects the keys of clicked items. Removing an item renumbers those
 * behind it, so an index saved in the fixture holds only until an earlier item goes; the key is
 * the lasting name.
 */
#include "platform/popupmenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include "platform/imagelist.h"
#include "platform/vberror.h"

namespace {

using namespace Qt::StringLiterals;

class PopupMenuTest : public testing::Test {
 protected:
  void SetUp() override {
    window.resize(400, 300);
    pmu = new vt::PopupMenu(&window);
    // Indexes follow the order of the calls: file 1, save 2, the separator 3, view 4, sub 5, the
    // venues 6 and 7, end 8. A parent has to be added before its children, which need its index.
    file = pmu->AddItem(u"ファイル(&F)"_s, 0, -1, u"File"_s);
    save = pmu->AddItem(u"保存(&S)...\tCtrl+S"_s, file, 1, u"FileSave"_s);
    pmu->AddItem(u"-"_s, file, -1, u"FileBar1"_s);
    view = pmu->AddItem(u"表示(&V)"_s, 0, -1, u"View"_s);
    sub = pmu->AddItem(u"場(&J)"_s, view, -1, u"Jyo"_s);
    pmu->AddItem(u"桐生"_s, sub, -1, u"Jyo01"_s);
    pmu->AddItem(u"戸田"_s, sub, -1, u"Jyo02"_s);
    end = pmu->AddItem(u"終了(&X)"_s, file, -1, u"FileEnd"_s);
    connect();
  }
  void connect() {
    // The signal carries an index; turning it into a key at once keeps the record meaningful after
    // later removals.
    QObject::connect(pmu, &vt::PopupMenu::Click, [this](int i) { clicked << pmu->Key(i); });
  }

  QMainWindow window;
  vt::PopupMenu* pmu = nullptr;
  int file = 0, save = 0, view = 0, sub = 0, end = 0;
  QStringList clicked;
};

TEST_F(PopupMenuTest, ItemsAreATreeFoundByKeyAndCountedFromOne) {
  EXPECT_EQ(pmu->Count(), 8);
  EXPECT_EQ(pmu->IndexOf(u"FileEnd"_s), end);
  EXPECT_EQ(pmu->IndexOf(u"Nothing"_s), 0);
  EXPECT_EQ(pmu->Parent(save), file);
  EXPECT_EQ(pmu->Parent(file), 0);
  EXPECT_EQ(pmu->Children(0), (QList<int>{file, view}));
  EXPECT_EQ(pmu->Children(file), (QList<int>{save, 3, end}));
  EXPECT_EQ(pmu->Caption(save), u"保存(&S)...\tCtrl+S"_s);
  EXPECT_EQ(pmu->Icon(save), 1);
  EXPECT_TRUE(pmu->Action(3)->isSeparator());
  EXPECT_NE(pmu->Menu(file), nullptr);
  EXPECT_EQ(pmu->Menu(save), nullptr);
  // The Qt menus follow the tree.
  EXPECT_EQ(pmu->Menu(file)->actions(),
            (QList<QAction*>{pmu->Action(save), pmu->Action(3), pmu->Action(end)}));
  EXPECT_EQ(pmu->Action(sub)->menu(), pmu->Menu(sub));
  EXPECT_THROW((void)pmu->Caption(9), vt::VbError);
  EXPECT_THROW(pmu->AddItem(u"x"_s, 42), vt::VbError);
}

TEST_F(PopupMenuTest, RemovingItemsTakesTheirItemsAlongAndRenumbersTheRest) {
  pmu->RemoveChildren(view);
  // Three items go, not one: sub and the two venues below it. End drops from 8 to 5.
  EXPECT_EQ(pmu->Count(), 5);
  EXPECT_EQ(pmu->IndexOf(u"Jyo01"_s), 0);
  EXPECT_EQ(pmu->IndexOf(u"FileEnd"_s), 5);
  EXPECT_TRUE(pmu->Children(view).isEmpty());
  EXPECT_TRUE(pmu->Menu(view)->actions().isEmpty());
  // The menu is rebuilt in place.
  const int again = pmu->AddItem(u"大村"_s, view, -1, u"Jyo24"_s);
  EXPECT_EQ(pmu->Parent(again), view);
  EXPECT_EQ(pmu->Menu(view)->actions(), QList<QAction*>{pmu->Action(again)});
  pmu->Clear();
  EXPECT_EQ(pmu->Count(), 0);
}

TEST_F(PopupMenuTest, AClickReportsTheItemAndLeavesTheCheckMarkToTheMenu) {
  pmu->SetChecked(end, true);
  EXPECT_TRUE(pmu->Action(end)->isChecked());
  // Qt flips a checkable action when it is triggered, so without a correction by the menu this one
  // would now be unchecked. An unmarked item is not checkable at all, which keeps Qt from setting
  // a mark on its click.
  pmu->Action(end)->trigger();
  EXPECT_EQ(clicked, QStringList{u"FileEnd"_s});
  // The click does not clear the mark: the handler decides.
  EXPECT_TRUE(pmu->Checked(end));
  EXPECT_TRUE(pmu->Action(end)->isChecked());
  pmu->SetChecked(end, false);
  pmu->Action(end)->trigger();
  EXPECT_FALSE(pmu->Action(end)->isChecked());
  EXPECT_FALSE(pmu->Action(end)->isCheckable());
}

TEST_F(PopupMenuTest, TheShortcutOfACaptionRunsTheItemWhileItIsEnabled) {
  window.show();
  window.activateWindow();
  // Qt delivers window shortcuts only in the active window, so the key presses must wait for
  // activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(pmu->Action(save)->shortcut(), QKeySequence(u"Ctrl+S"_s));
  QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(clicked, QStringList{u"FileSave"_s});
  pmu->SetEnabled(save, false);
  QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(clicked.size(), 1);
}

TEST_F(PopupMenuTest, OpeningAMenuLetsItsOwnerRebuildItFirst) {
  QObject::connect(pmu, &vt::PopupMenu::InitPopupMenu, [this](int i) {
    if (pmu->Key(i) != u"Jyo") return;
    pmu->RemoveChildren(i);
    // The new item joins the end of the list, behind FileEnd, so only the two removals shift
    // FileEnd: from 8 to 6.
    pmu->AddItem(u"徳山"_s, i, -1, u"Jyo18"_s);
  });
  window.show();
  // Popup returns while the menu is still open, so the following lines can inspect and trigger its
  // rebuilt content.
  pmu->Popup(sub, window.mapToGlobal(QPoint(10, 10)));
  QMenu* menu = pmu->Menu(sub);
  ASSERT_TRUE(menu->isVisible());
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), u"徳山"_s);
  menu->actions()[0]->trigger();
  EXPECT_EQ(clicked, QStringList{u"Jyo18"_s});
  menu->close();
  // Removing the two venues moved the later items up.
  EXPECT_EQ(pmu->IndexOf(u"FileEnd"_s), end - 2);
  // An item without items opens nothing.
  pmu->Popup(end - 2, QPoint(0, 0));
}

TEST_F(PopupMenuTest, TopLevelItemsAreTheMenusOfAMenuBarAndIconsComeFromTheList) {
  vt::ImageList icons;
  QPixmap red(16, 16);
  red.fill(Qt::red);
  icons.Add(red);
  icons.Add(red, u"SAVE"_s);
  auto* bar = new QMenuBar(&window);
  pmu->AttachMenuBar(bar);
  // Added after the bar was attached, yet it has to appear there: the bar keeps following the top
  // level.
  const int late = pmu->AddItem(u"ヘルプ(&H)"_s, 0, -1, u"Help"_s);
  EXPECT_EQ(bar->actions(), (QList<QAction*>{pmu->Action(file), pmu->Action(view), pmu->Action(late)}));
  EXPECT_TRUE(pmu->Action(save)->icon().isNull());
  // Save has asked for icon 1 since SetUp, but has nothing to show until a list is set. Pictures
  // count from 0, unlike menu items, so 1 is the second one; end has -1 and stays without an icon.
  pmu->SetImageList(&icons);
  EXPECT_FALSE(pmu->Action(save)->icon().isNull());
  EXPECT_TRUE(pmu->Action(end)->icon().isNull());
  EXPECT_EQ(icons.Find(u"SAVE"_s), 1);
  EXPECT_EQ(icons.Find(u""_s), -1);
}

}  // namespace

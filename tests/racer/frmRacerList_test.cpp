// The racer index offscreen under the main window: its first listing,
// opening at a racer in both views (and at an initial without a letter),
// node clicks and collapses, Enter on groups and racers, the filter, the
// mark notice, and the view and filter kept across openings.
#include "racer/frmRacerList.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "common/globals_db.h"
#include "common/viewopeners.h"
#include "platform/listview.h"
#include "platform/treeview.h"
#include "racer/racerlist.h"
#include "racerwindow.h"

namespace {

using namespace Qt::StringLiterals;
using racertest::RacerWindowTest;

// Fixture with four racers and one term row, set up so that each listing has a known content. The
// helpers look the window and its controls up afresh at each call, because a test may unload the
// index and open another. Index() gives null when no such window is open, and Tree(), List() and
// Senshu() dereference it unchecked, so they may be called only while the index is open.
class RacerListWindow : public RacerWindowTest {
 protected:
  void SetUp() override {
    RacerWindowTest::SetUp();
    testing_race::RaceRows rows(basData::RaceDatabase);
    // 4012 and 4013 share the letter ｱ and so fill one listing; 4150 and 3100 read ｶ and ｲ and
    // must stay out of it. Only 4012 carries an update year and term, which the filter test relies
    // on.
    rows.Racer(4012, u"青井"_s,
               {{u"フリガナ"_s, u"ｱｵｲ"_s}, {u"性別コード"_s, 2}, {u"更新年"_s, 2023}, {u"更新期"_s, 2}});
    rows.Racer(4013, u"秋山"_s, {{u"フリガナ"_s, u"ｱｷﾔﾏ"_s}, {u"性別コード"_s, 1}});
    rows.Racer(4150, u"加藤"_s, {{u"フリガナ"_s, u"ｶﾄｳ"_s}, {u"性別コード"_s, 1}});
    rows.Racer(3100, u"岩田"_s, {{u"フリガナ"_s, u"ｲﾜﾀ"_s}, {u"性別コード"_s, 1}});
    // Year 2023 and term 2 match the fields of 4012; changing one side alone would empty the
    // filtered listing.
    testing_race::AddRow(basData::RaceDatabase, u"Ｔ登録選手情報"_s,
                         {{u"年"_s, 2023}, {u"期"_s, 2}, {u"チェックコード"_s, 1}});
  }
  void TearDown() override {
    // One test registers a lambda that holds a local list by reference. The empty opener takes its
    // place, so nothing can call into that list after the test has ended.
    ViewOpeners::Register(ViewOpeners::kRacerData, {});
    RacerWindowTest::TearDown();
  }
  static frmRacerList* Index() {
    return dynamic_cast<frmRacerList*>(ChildForm::FindByTag(u"frmRacerList"_s));
  }
  static vt::TreeView& Tree() { return *Index()->findChild<vt::TreeView*>(u"tvwTree"_s); }
  static vt::ListView& List() { return *Index()->findChild<vt::ListView*>(u"lvwList"_s); }
  static QPushButton& Senshu() { return *Index()->findChild<QPushButton*>(u"cmdSenshu"_s); }
  static void Open(int id = 0, const QString& initial = {}) {
    frmRacerList::ShowForm(id, initial);
    QCoreApplication::processEvents();
  }
  static QStringList Keys() {
    QStringList out;
    for (int i = 1; i <= List().ItemCount(); ++i) out << List().ItemKey(i);
    return out;
  }
  // Rows count from 1 and 0 means that none is current, which comes out here as a null string.
  static QString Current() {
    const int i = List().SelectedItem();
    return i == 0 ? QString() : List().ItemKey(i);
  }
  static void Enter() {
    QTest::keyClick(&List(), Qt::Key_Return);
    QCoreApplication::processEvents();
  }
};

TEST_F(RacerListWindow, OpensOnTheRootWithTheTenKanaRows) {
  Open();
  ASSERT_NE(Index(), nullptr);
  EXPECT_EQ(Index()->windowTitle(), u"選手リスト"_s);
  EXPECT_EQ(Index()->findChild<QComboBox*>(u"cboViewMode"_s)->currentText(), u"五十音順"_s);
  EXPECT_EQ(Tree().Key(Tree().SelectedItem()), u"ROOT"_s);
  EXPECT_TRUE(Tree().Expanded(1));
  EXPECT_EQ(List().ColumnCount(), 1);
  EXPECT_EQ(List().ColumnText(1), u"分類"_s);
  EXPECT_EQ(List().ItemCount(), 10);
  EXPECT_EQ(List().ItemText(2), u"カ行"_s);
  // The button needs a current racer row, and the root lists only groups.
  EXPECT_FALSE(Senshu().isEnabled());
}

TEST_F(RacerListWindow, OpensAtARacerInEitherViewAndWithAnUnknownInitialKeepsItsListing) {
  Open(4012, u"ｱ"_s);
  EXPECT_EQ(Tree().Key(Tree().SelectedItem()), u"ｱ"_s);
  // Seven columns tell a racer listing from a group listing, which has one.
  EXPECT_EQ(List().ColumnCount(), 7);
  EXPECT_EQ(Keys(), (QStringList{u"4012#"_s, u"4013#"_s}));
  EXPECT_EQ(Current(), u"4012#"_s);
  EXPECT_TRUE(Senshu().isEnabled());
  EXPECT_EQ(List().ItemIcon(1), 5);  // a woman without a mark

  // An initial that names no letter: the listing stays, no row current, no
  // message, the window open.
  Open(4017, u"ﾝ"_s);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
  ASSERT_NE(Index(), nullptr);
  EXPECT_EQ(Keys(), (QStringList{u"4012#"_s, u"4013#"_s}));
  EXPECT_EQ(Current(), QString());
  EXPECT_FALSE(Senshu().isEnabled());

  Index()->findChild<QComboBox*>(u"cboViewMode"_s)->setCurrentIndex(1);
  EXPECT_EQ(List().ItemCount(), 9);  // blocks 0000～ .. 4000～
  Open(4012, u"ｱ"_s);
  // Inner groups end in one # and the outer blocks in two. 4150 lies in the same outer block
  // 4000## but outside 4000#, so it is missing from the keys below.
  EXPECT_EQ(Tree().Key(Tree().SelectedItem()), u"4000#"_s);
  EXPECT_EQ(Tree().Key(Tree().Parent(Tree().SelectedItem())), u"4000##"_s);
  EXPECT_EQ(Keys(), (QStringList{u"4012#"_s, u"4013#"_s}));
  EXPECT_EQ(Current(), u"4012#"_s);
  // Without a racer the window only comes forward.
  Open();
  EXPECT_EQ(Current(), u"4012#"_s);
}

TEST_F(RacerListWindow, TheRacerDataWindowsButtonOpensTheIndexAtItsRacer) {
  Show(4012);
  Child<QPushButton>(u"cmdSelect"_s)->click();
  QCoreApplication::processEvents();
  ASSERT_NE(Index(), nullptr);
  EXPECT_EQ(Current(), u"4012#"_s);
  // A reading in full-width letters has no letter in the tree: the index
  // stays open on what it lists, without a message.
  AddRacers();
  Show(4321);
  Child<QPushButton>(u"cmdSelect"_s)->click();
  QCoreApplication::processEvents();
  ASSERT_NE(Index(), nullptr);
  // The index is still open from the first click, so its ｱ rows remain and only the current row is
  // cleared.
  EXPECT_EQ(Current(), QString());
  EXPECT_EQ(Keys(), (QStringList{u"4012#"_s, u"4013#"_s}));
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
}

TEST_F(RacerListWindow, EnterDescendsIntoGroupsAndOpensRacers) {
  QList<ViewOpeners::OpenArgs> opened;
  // Collects the arguments in place of opening a racer window, so the test can count the openings
  // and read the number passed.
  ViewOpeners::Register(ViewOpeners::kRacerData, [&](const ViewOpeners::OpenArgs& a) { opened << a; });
  Open();
  List().SetSelectedItem(2);  // カ行
  Enter();
  // Node keys use half-width kana while the row texts are full-width, so カ行 is found under ｶ行.
  EXPECT_EQ(Tree().Key(Tree().SelectedItem()), u"ｶ行"_s);
  EXPECT_EQ(List().ItemText(1), u"カ"_s);
  List().SetSelectedItem(1);
  Enter();
  EXPECT_EQ(Keys(), QStringList{u"4150#"_s});
  List().SetSelectedItem(1);
  Enter();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].intSenshuID, 4150);
  EXPECT_FALSE(opened[0].datKikanFrom.hasValue());
  // The racer row is still current after Enter, so the button opens the same racer a second time.
  Senshu().click();
  EXPECT_EQ(opened.size(), 2);
}

TEST_F(RacerListWindow, ClicksListANodeOnceAndCollapsingTheListedRowListsIt) {
  Open();
  const int a = Tree().Find(u"ｱ"_s);
  Tree().SetSelectedItem(a);
  // The exact match keeps ア行 from being taken for ア, and the search must be recursive because
  // letters lie below their kana row.
  QTest::mouseClick(
      Tree().viewport(), Qt::LeftButton, {},
      Tree()
          .visualItemRect(Tree().findItems(u"ア"_s, Qt::MatchExactly | Qt::MatchRecursive).first())
          .center());
  EXPECT_EQ(Keys(), (QStringList{u"4012#"_s, u"4013#"_s}));
  // A racer added meanwhile shows only when the letter is listed anew.
  testing_race::RaceRows(basData::RaceDatabase).Racer(4014, u"阿部"_s, {{u"フリガナ"_s, u"ｱﾍﾞ"_s}});
  QTest::mouseClick(
      Tree().viewport(), Qt::LeftButton, {},
      Tree()
          .visualItemRect(Tree().findItems(u"ア"_s, Qt::MatchExactly | Qt::MatchRecursive).first())
          .center());
  // Still 2 and not 3: a click on the node already listed does not read the table again.
  EXPECT_EQ(List().ItemCount(), 2);
  // Collapsing the parent hides the selected letter, and the list changes from racers to the five
  // letters of the row.
  Tree().SetExpanded(Tree().Find(u"ｱ行"_s), false);
  EXPECT_EQ(List().ColumnCount(), 1);
  EXPECT_EQ(List().ItemText(1), u"ア"_s);
  EXPECT_EQ(List().ItemCount(), 5);
}

TEST_F(RacerListWindow, TheFilterKeepsTheNewestTermsRacers) {
  Open(4012, u"ｱ"_s);
  Index()->findChild<QCheckBox*>(u"chkFilter"_s)->click();
  // 4013 has no update year or term and drops out; 4012 matches the term row of 2023, term 2.
  EXPECT_EQ(Keys(), QStringList{u"4012#"_s});
  Index()->findChild<QCheckBox*>(u"chkFilter"_s)->click();
  EXPECT_EQ(Keys(), (QStringList{u"4012#"_s, u"4013#"_s}));
}

TEST_F(RacerListWindow, TheMarkNoticeChangesTheIconOfAListedRacerOnly) {
  Open(4012, u"ｱ"_s);
  ChildNotices::UpdateMarkRacer(4012, 3);
  EXPECT_EQ(List().ItemIcon(1), 11);
  // Setting a mark and then 0 must bring back the plain icon, 4 for this man, where 4012 had 5
  // before her mark.
  ChildNotices::UpdateMarkRacer(4013, 5);
  ChildNotices::UpdateMarkRacer(4013, 0);
  EXPECT_EQ(List().ItemIcon(2), 4);
  ChildNotices::UpdateMarkRacer(4150, 3);  // not listed
  EXPECT_EQ(List().ItemIcon(1), 11);
  // Group rows never change.
  Index()->findChild<QComboBox*>(u"cboViewMode"_s)->setCurrentIndex(1);
  Tree().SetSelectedItem(Tree().Find(u"3000##"_s));
  QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {},
                    Tree().visualItemRect(Tree().selectedItems().first()).center());
  EXPECT_EQ(Keys().first(), u"3000#"_s);
  ChildNotices::UpdateMarkRacer(3100, 3);
  // The inner group 3100# has the same key as racer 3100 would have in a racer listing. A lookup
  // by key alone would therefore hit this group row, whose icon must stay 1.
  EXPECT_EQ(List().ItemIcon(List().FindItem(u"3100#"_s)), 1);
}

TEST_F(RacerListWindow, TheViewAndTheFilterComeBackAtTheNextOpening) {
  Open();
  Index()->findChild<QComboBox*>(u"cboViewMode"_s)->setCurrentIndex(1);
  Index()->findChild<QCheckBox*>(u"chkFilter"_s)->click();
  Index()->Unload();
  Settle();
  // The stored view counts from 1 while the combo box counts from 0, so index 1 is kept as 2.
  EXPECT_EQ(racerlist::ReadListView(), 2);
  EXPECT_EQ(racerlist::ReadListFilter(), 1);
  Open();
  EXPECT_EQ(Index()->findChild<QComboBox*>(u"cboViewMode"_s)->currentIndex(), 1);
  EXPECT_TRUE(Index()->findChild<QCheckBox*>(u"chkFilter"_s)->isChecked());
  EXPECT_EQ(List().ItemText(1), u"0000～"_s);
}

TEST_F(RacerListWindow, AnEmptyTableStillHasTenBlocks) {
  basData::RaceDatabase.Execute(u"DELETE * FROM Ｔ選手情報"_s);
  // View 2 is the listing by number blocks and 0 leaves the filter off. This must come before Open
  // so that the window starts in that view.
  racerlist::WriteListSettings(2, 0);
  Open();
  // Blocks step by 500, so the tenth starts at 9 * 500 = 4500. With the fixture's racers there are
  // nine, as the highest number, 4150, falls in the block from 4000.
  EXPECT_EQ(List().ItemCount(), 10);
  EXPECT_EQ(List().ItemText(10), u"4500～"_s);
  EXPECT_EQ(Tree().Children(Tree().Find(u"4500##"_s)), 1);
}

}  // namespace

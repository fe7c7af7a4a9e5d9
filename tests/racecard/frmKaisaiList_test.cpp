// The meeting list window: opening it on a day, a venue or a race, the
// buttons the selection allows, opening the selected row, printing, the
// web menu, failures, and its size.

#include "racecard/frmKaisaiList.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/globals_db.h"
#include "platform/listview.h"
#include "platform/popupmenu.h"
#include "platform/ui.h"
#include "racecard/racecard_window_fixture.h"

namespace testing_racecard {
namespace {

using vt::Variant;

// The day of the clock, 2024-05-01: venue 1 (races 1..3, race 2 with
// results) on day 3 of its meeting, venue 12 on the meeting's last day
// (race 1). The day before: venue 5.
class KaisaiListWindow : public RaceCardWindowTest {
 protected:
  // Each Meeting call gives an id, a venue, the first day and the number of days. Venue 1 starts
  // two days before kCardDay and runs for 5, so kCardDay is its third day; venue 12 starts with it
  // but runs for 3, so the same day is its last. Venue 5 has a single day, the one before, and so
  // is missing from kCardDay's list.
  KaisaiListWindow() {
    rows_.Meeting(2001, 1, kCardDay - 2, 5, {{u"開催名"_s, u"桐生カップ"_s}});
    rows_.Meeting(2002, 12, kCardDay - 2, 3, {{u"開催名"_s, u"住之江周年"_s}});
    rows_.Meeting(2003, 5, kCardDay - 1, 1);
    for (int r = 1; r <= 3; ++r) {
      rows_.Race(kCardDay, 1, r, {{u"競走成績"_s, r == 2}, {u"進入固定"_s, false}});
    }
    rows_.Race(kCardDay, 12, 1);
    rows_.Race(kCardDay - 1, 5, 1);
    for (QStringView kind : {ViewOpeners::kShusohyo, ViewOpeners::kSeiseki, ViewOpeners::kMember,
                             ViewOpeners::kMarker, ViewOpeners::kPrintSelect}) {
      // The lambda keeps its own QString of the kind, because it runs long after the loop variable
      // is gone. Tests replace an opener by registering its kind again.
      ViewOpeners::Register(kind, [this, k = kind.toString()](const ViewOpeners::OpenArgs& a) {
        // One entry reads "kind id-or-day venue race". The race ID and the day share the second
        // place with nothing between them, so a call that gave both would show them run together
        // and fail the comparison.
        calls_ << k + u' ' + (a.lngRaceID != 0 ? QString::number(a.lngRaceID) : QString()) +
                      (a.datDate.hasValue() ? QString::number(a.datDate.value()) : QString()) + u' ' +
                      QString::number(a.intJyo) + u' ' + QString::number(a.intRNumber);
      });
    }
  }

  frmKaisaiList& List() {
    frmKaisaiList* f = frmKaisaiList::Instance();
    // Throwing makes a missing window fail the one test that asked for it, where a null
    // dereference would end the whole test program.
    if (f == nullptr) throw std::runtime_error("no meeting list is open");
    return *f;
  }
  template <class T>
  T* Part(const QString& name) {
    // findChild gives null when no child has both this name and this type. Lvw() and Tree()
    // dereference the result at once, so their names must match the form's.
    return List().findChild<T*>(name);
  }
  QPushButton* Button(const QString& name) { return Part<QPushButton>(name); }
  vt::ListView& Lvw() { return *Part<vt::ListView>(u"lvwList"_s); }
  QTreeWidget& Tree() { return *Part<QTreeWidget>(u"tvwTree"_s); }
  // The buttons that are enabled, in bar order.
  QStringList Enabled() {
    QStringList on;
    for (const QString& b : {u"cmdShusohyo"_s, u"cmdSeiseki"_s, u"cmdMember"_s, u"cmdMark"_s, u"cmdPrint"_s,
                             u"cmdWebPage"_s, u"cmdClose"_s}) {
      if (Button(b)->isEnabled()) on << b;
    }
    return on;
  }
  QStringList Rows(int column = 1) {
    QStringList rows;
    // Items and columns count from 1. Column 1 is the item's own text and the others are sub-items
    // numbered one lower, so Rows(4) reads SubItem(i, 3).
    for (int i = 1; i <= Lvw().ItemCount(); ++i)
      rows << (column == 1 ? Lvw().ItemText(i) : Lvw().SubItem(i, column - 1));
    return rows;
  }
  // The model counts rows from 0, so item 1 is row 0. The point is in viewport coordinates, which
  // is why the mouse events go to the viewport and not to the list itself.
  QPoint RowPoint(int item) { return Lvw().visualRect(Lvw().model()->index(item - 1, 0)).center(); }
  void ClickRow(int item) { QTest::mouseClick(Lvw().viewport(), Qt::LeftButton, {}, RowPoint(item)); }
  void ClickNode(QTreeWidgetItem* node) {
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, Tree().visualItemRect(node).center());
  }
  QTreeWidgetItem* Root() { return Tree().topLevelItem(0); }
  // A double click as the window system delivers it: press, release, the
  // double click in place of the second press, release.
  void DoubleClick(QPoint pos) {
    QWidget* w = Lvw().viewport();
    QTest::mousePress(w, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, pos, w->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                    {});
    // sendEvent delivers at once and does not take ownership, so the event may live on the stack.
    QApplication::sendEvent(w, &dbl);
    QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
  }

  // The race must be one of kCardDay; the text matches what the recording openers write for a race
  // ID.
  static QString Race(int jyo, int r) { return QString::number(basFunction::MakeRaceID(kCardDay, jyo, r)); }
  QStringList calls_;
};

TEST_F(KaisaiListWindow, OpensOnTodaysVenuesAndLaterChangesNothing) {
  frmKaisaiList::ShowForm();
  EXPECT_EQ(List().windowTitle(), u"開催リスト"_s);
  EXPECT_EQ(Part<QDateEdit>(u"dtpDate"_s)->text(), u"2024/05/01"_s);
  ASSERT_EQ(Root()->childCount(), 2);
  EXPECT_EQ(Root()->text(0), u"開催場"_s);
  EXPECT_EQ(Root()->child(1)->text(0), u"住之江"_s);
  EXPECT_EQ(Root()->child(1)->data(0, Qt::UserRole).toString(), u"12#"_s);
  EXPECT_EQ(Lvw().ColumnText(4), u"日次"_s);
  EXPECT_EQ(Rows(), (QStringList{u"桐生"_s, u"住之江"_s}));
  // The fourth column tells the day of the meeting: day 3 of 5 is shown by its number, day 3 of 3
  // as the last day.
  EXPECT_EQ(Rows(4), (QStringList{u"第3日"_s, u"最終日"_s}));
  EXPECT_EQ(Enabled(), (QStringList{u"cmdMark"_s, u"cmdWebPage"_s, u"cmdClose"_s}));

  // The user picks a venue; opening the list again leaves it there.
  ClickNode(Root()->child(0));
  EXPECT_EQ(Rows(), (QStringList{u"01R"_s, u"02R"_s, u"03R"_s}));
  // Without arguments ShowForm must not reset a window that is already open, neither its list nor
  // the node chosen in the tree.
  frmKaisaiList::ShowForm();
  EXPECT_EQ(Rows(), (QStringList{u"01R"_s, u"02R"_s, u"03R"_s}));
  EXPECT_EQ(Tree().currentItem(), Root()->child(0));
}

TEST_F(KaisaiListWindow, ADayWithoutMeetingsAllowsOnlyTheWebAndClosing) {
  // Ten days on, even the longest meeting is over: venue 1's ends on kCardDay + 2.
  frmKaisaiList::ShowForm(kCardDay + 10);
  EXPECT_EQ(Root()->childCount(), 0);
  EXPECT_EQ(Lvw().ItemCount(), 0);
  EXPECT_EQ(Enabled(), (QStringList{u"cmdWebPage"_s, u"cmdClose"_s}));
  EXPECT_EQ(List().focusWidget(), Part<QDateEdit>(u"dtpDate"_s));
}

TEST_F(KaisaiListWindow, OpensOnARaceOfAVenue) {
  frmKaisaiList::ShowForm(kCardDay, 1, 2);
  EXPECT_EQ(Lvw().ColumnText(1), u"レース"_s);
  // Each column at least as designed, and wide enough for its texts.
  const QAbstractItemView& view = Lvw();
  for (int c = 1; c <= 5; ++c) {
    EXPECT_GE(Lvw().header()->sectionSize(c - 1),
              vt::TwipsToPixels(kaisailist::kRaceColumns[static_cast<size_t>(c - 1)].width))
        << c;
    // The call goes through the QAbstractItemView reference because QTreeView makes
    // sizeHintForColumn protected.
    EXPECT_GE(Lvw().header()->sectionSize(c - 1), view.sizeHintForColumn(c - 1)) << c;
  }
  EXPECT_EQ(Lvw().SelectedItem(), 2);
  EXPECT_EQ(List().focusWidget(), &Lvw());
  EXPECT_EQ(Enabled(), (QStringList{u"cmdShusohyo"_s, u"cmdSeiseki"_s, u"cmdMember"_s, u"cmdMark"_s,
                                    u"cmdPrint"_s, u"cmdWebPage"_s, u"cmdClose"_s}));
  Button(u"cmdShusohyo"_s)->click();
  Button(u"cmdSeiseki"_s)->click();
  Button(u"cmdMember"_s)->click();
  Button(u"cmdMark"_s)->click();
  const QString day = QString::number(kCardDay);
  // The race card and the results get only the race ID, the members window the day and the venue,
  // and the marker window only the day.
  EXPECT_EQ(calls_, (QStringList{u"frmShusohyo "_s + Race(1, 2) + u" 0 0"_s,
                                 u"frmSeiseki "_s + Race(1, 2) + u" 0 0"_s, u"frmMember "_s + day + u" 1 0"_s,
                                 u"frmMarker "_s + day + u" 0 0"_s}));

  // Another race of the same venue only moves the selection; a race
  // without results allows no results window.
  frmKaisaiList::ShowForm(kCardDay, 1, 3);
  EXPECT_EQ(Lvw().SelectedItem(), 3);
  EXPECT_FALSE(Button(u"cmdSeiseki"_s)->isEnabled());
}

TEST_F(KaisaiListWindow, OpensOnAVenueRowOfTheDay) {
  frmKaisaiList::ShowForm(kCardDay, 12);
  EXPECT_EQ(Lvw().ColumnText(1), u"レース場"_s);
  // With no race given the list stays on the venues, and the row is found by its key: the venue
  // number followed by "#".
  EXPECT_EQ(Lvw().ItemKey(Lvw().SelectedItem()), u"12#"_s);
  EXPECT_EQ(List().focusWidget(), &Lvw());
  EXPECT_EQ(Enabled(),
            (QStringList{u"cmdMember"_s, u"cmdMark"_s, u"cmdPrint"_s, u"cmdWebPage"_s, u"cmdClose"_s}));
}

TEST_F(KaisaiListWindow, AVenueOrRaceThatTheDayDoesNotListIsReportedAndCloses) {
  // Venue 7 has no meeting that day; the second case below names a venue that is held but a race
  // beyond its three.
  frmKaisaiList::ShowForm(kCardDay, 7, 1);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].contains(u"35601"_s));
  EXPECT_EQ(frmKaisaiList::Instance(), nullptr);
  // The closed window is deleted through a posted event. Delivering it here removes the old window
  // before the next ShowForm, as no event loop runs in between.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  frmKaisaiList::ShowForm(kCardDay, 1, 9);
  EXPECT_EQ(messages_.size(), 2);
  EXPECT_EQ(frmKaisaiList::Instance(), nullptr);
}

TEST_F(KaisaiListWindow, EnterOpensTheSelectedRow) {
  frmKaisaiList::ShowForm(kCardDay, 1);
  // A venue row: its races.
  QTest::keyClick(&Lvw(), Qt::Key_Return);
  EXPECT_EQ(Rows(), (QStringList{u"01R"_s, u"02R"_s, u"03R"_s}));
  EXPECT_EQ(Tree().currentItem(), Root()->child(0));

  // A race with results: the results window; without: the race card.
  ClickRow(2);
  // Return and the keypad's Enter are different key codes, so each is used once.
  QTest::keyClick(&Lvw(), Qt::Key_Return);
  ClickRow(3);
  QTest::keyClick(&Lvw(), Qt::Key_Enter);
  EXPECT_EQ(calls_, (QStringList{u"frmSeiseki "_s + Race(1, 2) + u" 0 0"_s,
                                 u"frmShusohyo "_s + Race(1, 3) + u" 0 0"_s}));

  // Without a results window the race card opens for every race.
  ViewOpeners::Register(ViewOpeners::kSeiseki, {});
  ClickRow(2);
  QTest::keyClick(&Lvw(), Qt::Key_Return);
  EXPECT_EQ(calls_.back(), u"frmShusohyo "_s + Race(1, 2) + u" 0 0"_s);
}

TEST_F(KaisaiListWindow, ADoubleClickOpensOnlyARowItStartedOn) {
  frmKaisaiList::ShowForm(kCardDay, 1, 1);
  DoubleClick(RowPoint(1));
  EXPECT_EQ(calls_, QStringList{u"frmShusohyo "_s + Race(1, 1) + u" 0 0"_s});
  // Below the last row, with race 1 still selected: nothing.
  const QPoint empty(RowPoint(3).x(), Lvw().viewport()->height() - 5);
  // The point is 5 pixels above the viewport's bottom, which is empty only while the list is
  // taller than its three rows. Opening whatever is selected would add a second call for race 1.
  DoubleClick(empty);
  EXPECT_EQ(calls_.size(), 1);
}

TEST_F(KaisaiListWindow, PrintingProposesTheRaceUnlessTheTreeHadTheFocus) {
  frmKaisaiList::ShowForm(kCardDay, 1, 3);
  ClickRow(3);
  Button(u"cmdPrint"_s)->click();
  ClickNode(Root()->child(0));  // the venue shown: the list stays as it is
  // Race 3 is still selected, so the 0 in the second print call can only come from the focus
  // having moved to the tree.
  EXPECT_EQ(Lvw().SelectedItem(), 3);
  // click() does not move the focus to the button, so the tree still has it when the handler runs.
  Button(u"cmdPrint"_s)->click();
  const QString day = QString::number(kCardDay);
  EXPECT_EQ(calls_,
            (QStringList{u"frmPrintSelect "_s + day + u" 1 3"_s, u"frmPrintSelect "_s + day + u" 1 0"_s}));
}

TEST_F(KaisaiListWindow, ChangingTheDateReturnsToTheVenuesWithNothingSelected) {
  frmKaisaiList::ShowForm(kCardDay, 1, 2);
  Part<QDateEdit>(u"dtpDate"_s)->setDate(QDate(2024, 4, 30));
  EXPECT_EQ(Lvw().ColumnText(1), u"レース場"_s);
  // On 30 April venues 1 and 12 are on their second day and venue 5 on its only one, so three
  // venues are listed, in order of venue number.
  EXPECT_EQ(Rows(), (QStringList{u"桐生"_s, u"多摩川"_s, u"住之江"_s}));
  EXPECT_EQ(Lvw().SelectedItem(), 0);
  EXPECT_EQ(Enabled(), (QStringList{u"cmdMark"_s, u"cmdWebPage"_s, u"cmdClose"_s}));
}

TEST_F(KaisaiListWindow, ADatabaseFailureIsReportedAndTheWindowStays) {
  frmKaisaiList::ShowForm(kCardDay);
  // The handle is kept while an empty Database stands in for it, which makes the queries of both
  // actions below fail. It is put back before the checks so that whatever follows finds the
  // database again.
  const vt::Database db = basData::RaceDatabase;
  basData::RaceDatabase = vt::Database();
  ClickNode(Root()->child(0));
  Part<QDateEdit>(u"dtpDate"_s)->setDate(QDate(2024, 4, 30));
  basData::RaceDatabase = db;
  // One message for the click on the venue and one for the change of date.
  EXPECT_EQ(messages_.size(), 2);
  EXPECT_NE(frmKaisaiList::Instance(), nullptr);
  // A wait cursor set for loading has to be taken back on the failing path too, or it would stay
  // over the whole application.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(KaisaiListWindow, TheWebMenuOpensPagesOfTheOfficialSite) {
  frmKaisaiList::ShowForm();
  vt::PopupMenu& menu = *Part<vt::PopupMenu>(u"pmuPopupWeb"_s);
  const QList<int> items = menu.Children(menu.IndexOf(u"Web"_s));
  ASSERT_EQ(items.size(), 11);
  EXPECT_EQ(menu.Caption(items[0]), u"本日の開催・レース進行状況"_s);
  // The action is found by its key and triggered directly, without the menu being shown. Comparing
  // the whole list afterwards also proves that just one page was opened.
  menu.Action(menu.IndexOf(u"WebGrade3"_s))->trigger();
  EXPECT_EQ(opened_, QStringList{u"https://www.boatrace.jp/owpc/pc/race/gradesch?hcd=03"_s});
}

TEST_F(KaisaiListWindow, OnlyTheHeightChangesAndTheTreeAndListFollowIt) {
  frmKaisaiList::ShowForm();
  QMdiSubWindow* sub = List().SubWindow();
  const int width = List().width();
  EXPECT_EQ(width, vt::TwipsToPixels(9960));
  // Both directions are enlarged, so the unchanged width shows that the form refuses it while the
  // height is taken over.
  sub->resize(sub->width() + 80, sub->height() + 60);
  EXPECT_EQ(List().width(), width);
  // The tree leaves a fixed 1075 twips of the form's height to the other controls, however tall
  // the window becomes.
  EXPECT_EQ(Tree().height(), List().height() - vt::TwipsToPixels(1075));
  EXPECT_EQ(Lvw().height(), Tree().height());
}

}  // namespace
}  // namespace testing_racecard

// The window list, the commands that follow the active view, bringing views
// to the front, and the notices between views.
#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QToolBar>

#include "mainwindow_fixture.h"
#include "platform/popupmenu.h"

namespace {

using namespace Qt::StringLiterals;

struct OrderCase {
  const char* name;
  QList<std::pair<QString, QString>> opened;  // class, kind, in the order of opening
  // The expected captions in bar order, one for each entry of opened. In the cases below it
  // differs from the opening order, so a bar that merely appended its buttons would fail.
  QStringList bar;
};
// GoogleTest finds this overload through the argument's namespace and prints the case name in a
// failure, not the raw bytes of the struct.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class WindowOrderTest : public MainWindowTest, public testing::WithParamInterface<OrderCase> {};

TEST_P(WindowOrderTest, TheBarListsViewsInTheOrderOfTheirKinds) {
  OpenMain();
  // The order of these calls is the input of the test: the last view opened is the active one,
  // which the checks below rely on.
  for (const auto& [name, tag] : GetParam().opened) TestView::Open(name, tag);
  EXPECT_EQ(BarNames(), GetParam().bar);
  // The last one opened is active: its button alone is pressed.
  const QString active = GetParam().opened.last().second;
  EXPECT_TRUE(BarButton(active)->isChecked());
  for (const auto& [name, tag] : GetParam().opened) {
    // Compared by tag, not by class name: in the boat and motor case both entries have the class
    // frmMotorBoatData, and frmMotorData, opened last, is the pressed one.
    if (tag != active) {
      EXPECT_FALSE(BarButton(tag)->isChecked()) << tag.toStdString();
    }
  }
}

// The second case opens two views of one class, so only the tag can put motor before boat. The
// third opens its four views in exactly the reverse of the expected order.
INSTANTIATE_TEST_SUITE_P(Cases, WindowOrderTest,
                         testing::Values(OrderCase{"race card, meeting list, odds",
                                                   {{u"frmShusohyo"_s, u"frmShusohyo"_s},
                                                    {u"frmKaisaiList"_s, u"frmKaisaiList"_s},
                                                    {u"frmOdds"_s, u"frmOdds"_s}},
                                                   {u"開催リスト"_s, u"出走表"_s, u"オッズ"_s}},
                                         OrderCase{"boat data before motor data",
                                                   {{u"frmMotorBoatData"_s, u"frmBoatData"_s},
                                                    {u"frmMotorBoatData"_s, u"frmMotorData"_s}},
                                                   {u"モーター情報"_s, u"ボート情報"_s}},
                                         OrderCase{"memo list, analysis, racer list, series",
                                                   {{u"frmMemoList"_s, u"frmMemoList"_s},
                                                    {u"frmAnalyze"_s, u"frmAnalyze"_s},
                                                    {u"frmRacerList"_s, u"frmRacerList"_s},
                                                    {u"frmSetukan"_s, u"frmSetukan"_s}},
                                                   {u"節間成績"_s, u"選手リスト"_s, u"レースデータ分析"_s,
                                                    u"メモ設定リスト"_s}}));

TEST_F(MainWindowTest, ActivatingAListedViewAddsNoButtonAndItsTooltipFollowsTheCaption) {
  OpenMain();
  TestView& card = TestView::Open(u"frmShusohyo"_s, u"frmShusohyo"_s, u"出走表 1R"_s);
  TestView& list = TestView::Open(u"frmKaisaiList"_s, u"frmKaisaiList"_s);
  // The tooltip carries the view's own caption, while the bar names checked further down are the
  // fixed names of the kinds.
  EXPECT_EQ(BarButton(u"frmShusohyo"_s)->toolTip(), u"出走表 1R"_s);
  // Shown at the size it was made with, its caption on its child window.
  EXPECT_EQ(card.size(), QSize(240, 160));
  EXPECT_EQ(card.SubWindow()->windowTitle(), u"出走表 1R"_s);
  card.setWindowTitle(u"出走表 2R"_s);
  // The new title is expected in the tooltip once the view has been listed again, and relisting
  // must change the existing button, not add a second one.
  card.Relist();
  EXPECT_EQ(BarButton(u"frmShusohyo"_s)->toolTip(), u"出走表 2R"_s);
  // The same kind opened again is the view already open.
  EXPECT_EQ(&TestView::Open(u"frmShusohyo"_s, u"frmShusohyo"_s), &card);
  // Still two buttons after relisting one view and opening its kind again.
  EXPECT_EQ(BarNames(), (QStringList{u"開催リスト"_s, u"出走表"_s}));
  EXPECT_TRUE(BarButton(u"frmShusohyo"_s)->isChecked());
  EXPECT_FALSE(BarButton(u"frmKaisaiList"_s)->isChecked());
  EXPECT_EQ(ChildForm::ActiveForm(), &card);

  // A click on a view's button brings it to the front; a maximised view is
  // restored first.
  list.SubWindow()->showMaximized();
  // The race card is made active first, so the click on the other button really has to change the
  // active view.
  main_->MdiArea()->setActiveSubWindow(card.SubWindow());
  BarButton(u"frmKaisaiList"_s)->trigger();
  EXPECT_EQ(ChildForm::ActiveForm(), &list);
  EXPECT_FALSE(list.SubWindow()->isMaximized());
  EXPECT_TRUE(BarButton(u"frmKaisaiList"_s)->isChecked());
}

TEST_F(MainWindowTest, SavingFollowsTheClassOfTheActiveView) {
  OpenMain();
  // The index is looked up once and used again after more views have opened, so the entry must
  // keep its index in the meantime.
  const int save = main_->Menu().IndexOf(u"FileSave"_s);
  TestView& odds = TestView::Open(u"frmOdds"_s, u"frmOdds"_s);
  EXPECT_FALSE(main_->Menu().Enabled(save));
  EXPECT_FALSE(MainButton(u"FileSave"_s)->isEnabled());
  // Arranging and closing need just an open view, whereas saving depends on the class of the
  // active one, so these two are enabled while saving is not.
  EXPECT_TRUE(BarButton(u"WindowCascade"_s)->isEnabled());
  EXPECT_TRUE(BarButton(u"WindowClose"_s)->isEnabled());

  TestView& card = TestView::Open(u"frmShusohyo"_s, u"frmShusohyo"_s);
  EXPECT_TRUE(main_->Menu().Enabled(save));
  EXPECT_TRUE(MainButton(u"FileSave"_s)->isEnabled());
  // Executing a view's tag as a menu key brings that view forward. Saving goes off again although
  // the race card is still open.
  main_->ExecuteMenu(u"frmOdds"_s);
  EXPECT_FALSE(MainButton(u"FileSave"_s)->isEnabled());

  // Both instances of a motor/boat view save.
  TestView::Open(u"frmMotorBoatSenreki"_s, u"frmBoatSenreki"_s);
  EXPECT_TRUE(MainButton(u"FileSave"_s)->isEnabled());

  // Closing the last view leaves nothing pressed and nothing to save.
  main_->ExecuteMenu(u"WindowClose"_s);
  // Three views were open before this command, so it closes more than the active one.
  EXPECT_TRUE(BarNames().isEmpty());
  EXPECT_TRUE(ChildForm::Forms().isEmpty());
  EXPECT_FALSE(MainButton(u"FileSave"_s)->isEnabled());
  EXPECT_FALSE(BarButton(u"WindowCascade"_s)->isEnabled());
  EXPECT_FALSE(BarButton(u"WindowClose"_s)->isEnabled());
  (void)odds;
  (void)card;
}

TEST_F(MainWindowTest, CloseAllClosesLinkedViewsThatCloseEachOther) {
  OpenMain();
  OpenLinkedViews();
  TestView::Open(u"frmKaisaiList"_s, u"frmKaisaiList"_s);
  // Stops the test if the linked views did not open; otherwise the checks for emptiness below
  // could pass without having closed the whole group.
  ASSERT_EQ(ChildForm::Forms().size(), 6);
  // The toolbar's ✕, clicked as the user does: the views close from inside
  // the click's event, where a window closed by its leader is deleted at the
  // next pass of the events.
  auto* bar = main_->findChild<QToolBar*>(u"WindowBar"_s);
  // The action's own widget is clicked, not the action triggered, so that the closing runs inside
  // the delivery of a real mouse event.
  QTest::mouseClick(bar->widgetForAction(BarButton(u"WindowClose"_s)), Qt::LeftButton);
  // Checked before the deferred deletions are delivered: a closed view must leave both lists at
  // once, not when its object is destroyed.
  EXPECT_TRUE(ChildForm::Forms().isEmpty());
  EXPECT_TRUE(BarNames().isEmpty());
  // Deletions requested with deleteLater are delivered here explicitly, since no event loop is
  // running that would do it. The null receiver means the events of every object.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(main_->MdiArea()->subWindowList().isEmpty());
}

TEST_F(MainWindowTest, AViewClosedByItselfLeavesTheBarAndAWindowKeyOfItDoesNothing) {
  OpenMain();
  TestView::Open(u"frmShusohyo"_s, u"frmShusohyo"_s);
  // A QPointer turns null when its object is destroyed, so the test can tell a closed view from a
  // deleted one without touching freed memory.
  QPointer<TestView> odds = &TestView::Open(u"frmOdds"_s, u"frmOdds"_s);
  QPointer<QMdiSubWindow> sub = odds->SubWindow();
  // Closed as a widget: its child window goes with it.
  EXPECT_TRUE(odds->close());
  EXPECT_EQ(BarNames(), QStringList{u"出走表"_s});
  EXPECT_EQ(ChildForm::FindByTag(u"frmOdds"_s), nullptr);
  // The key now names a view that is gone. It must neither reopen the view nor change the bar.
  main_->ExecuteMenu(u"frmOdds"_s);
  EXPECT_EQ(BarNames(), QStringList{u"出走表"_s});
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Both objects are gone, the child window as well as the view inside it, and the race card is
  // the one window left.
  EXPECT_TRUE(sub.isNull());
  EXPECT_TRUE(odds.isNull());
  EXPECT_EQ(main_->MdiArea()->subWindowList().size(), 1);
  EXPECT_EQ(ChildForm::ActiveForm()->Tag(), u"frmShusohyo"_s);
  // The next opening builds the view afresh.
  TestView::Open(u"frmOdds"_s, u"frmOdds"_s);
  // The pointer to the first odds view was null before this opening, so the button belongs to a
  // new object, placed by kind after the race card.
  EXPECT_EQ(BarNames(), (QStringList{u"出走表"_s, u"オッズ"_s}));
}

TEST_F(MainWindowTest, TheWindowMenuListsTheOpenViewsNumberedInTheOrderOfKinds) {
  OpenMain();
  TestView::Open(u"frmOdds"_s, u"frmOdds"_s, u"オッズ 3R"_s);
  TestView::Open(u"frmKaisaiList"_s, u"frmKaisaiList"_s, u"開催リスト 2024年"_s);
  TestView::Open(u"frmShusohyo"_s, u"frmShusohyo"_s, u"出走表 3R"_s);
  // Makes the meeting list active, though it was opened second of the three, so that the check
  // mark can be told apart from the last one opened.
  main_->ExecuteMenu(u"frmKaisaiList"_s);
  vt::PopupMenu& pmu = main_->Menu();
  const int window = pmu.IndexOf(u"Window"_s);
  pmu.Popup(window, main_->mapToGlobal(QPoint(20, 20)));
  // The popup is closed again at once; its entries are read afterwards.
  pmu.Menu(window)->close();
  QStringList items;
  for (int i : pmu.Children(window)) {
    // Keeps the entries whose keys are view tags and leaves out the fixed commands, whose keys
    // begin with Window.
    if (pmu.Key(i).startsWith(u"frm")) {
      // Caption, key and check mark are joined into one string, for example "&2 出走表
      // 3R|frmShusohyo" for an unchecked entry. The ampersand makes the digit the entry's keyboard
      // shortcut.
      items << pmu.Caption(i) + u'|' + pmu.Key(i) + (pmu.Checked(i) ? u"|checked"_s : QString());
    }
  }
  EXPECT_EQ(items, (QStringList{u"&1 開催リスト 2024年|frmKaisaiList|checked"_s,
                                u"&2 出走表 3R|frmShusohyo"_s, u"&3 オッズ 3R|frmOdds"_s}));
  EXPECT_TRUE(pmu.Enabled(pmu.IndexOf(u"WindowCascade"_s)));
  EXPECT_TRUE(pmu.Visible(pmu.IndexOf(u"WindowMenu"_s)));

  // Choosing an item brings its view to the front.
  pmu.Action(pmu.IndexOf(u"frmOdds"_s))->trigger();
  EXPECT_EQ(ChildForm::ActiveForm()->Tag(), u"frmOdds"_s);
}

TEST_F(MainWindowTest, TheRightClickMenuIsTheWindowMenuWithoutItsSubMenus) {
  OpenMain();
  TestView& odds = TestView::Open(u"frmOdds"_s, u"frmOdds"_s);
  vt::PopupMenu& pmu = main_->Menu();
  const int window = pmu.IndexOf(u"Window"_s);
  // Over a view: nothing.
  QTest::mouseClick(&odds, Qt::RightButton, {}, QPoint(20, 20));
  EXPECT_FALSE(pmu.Menu(window)->isVisible());
  // A minimised view leaves the client area empty to click on.
  odds.SubWindow()->showMinimized();
  // Clicks on the empty part of an MDI area arrive at its viewport, so the event is sent there and
  // not to the area itself.
  QWidget* client = main_->MdiArea()->viewport();
  // Ten pixels from the top edge, because minimised child windows are placed along the bottom.
  QTest::mouseClick(client, Qt::RightButton, {}, QPoint(client->width() / 2, 10));
  EXPECT_TRUE(pmu.Menu(window)->isVisible());
  QStringList keys;
  for (int i : pmu.Children(window)) keys << pmu.Key(i);
  // The whole list is compared, so a leftover sub-menu would fail here. The minimised view is
  // still listed.
  EXPECT_EQ(keys, (QStringList{u"WindowCascade"_s, u"WindowArrange"_s, u"WindowClose"_s, u"WindowMenu"_s,
                               u"frmOdds"_s}));
  pmu.Menu(window)->close();
  EXPECT_TRUE(pmu.Tag().isEmpty());

  // From the menu bar it has them again.
  pmu.Popup(window, main_->mapToGlobal(QPoint(20, 20)));
  pmu.Menu(window)->close();
  // An index of 0 stands for a key that is not in the menu. The right-click must not have removed
  // the sub-menus for good.
  EXPECT_NE(pmu.IndexOf(u"WindowToolBar"_s), 0);
  EXPECT_NE(pmu.IndexOf(u"WindowChild"_s), 0);
}

// --- Notices ------------------------------------------------------------------

// Opens one test view per class (motor/boat classes twice), returns them by kind.
std::map<QString, TestView*> OpenAllKinds() {
  const QList<std::pair<QString, QString>> kinds = {{u"frmKaisaiList"_s, u"frmKaisaiList"_s},
                                                    {u"frmShusohyo"_s, u"frmShusohyo"_s},
                                                    {u"frmSetukan"_s, u"frmSetukan"_s},
                                                    {u"frmOdds"_s, u"frmOdds"_s},
                                                    {u"frmSeiseki"_s, u"frmSeiseki"_s},
                                                    {u"frmMember"_s, u"frmMember"_s},
                                                    {u"frmMarker"_s, u"frmMarker"_s},
                                                    {u"frmRacerList"_s, u"frmRacerList"_s},
                                                    {u"frmRacerData"_s, u"frmRacerData"_s},
                                                    {u"frmRacerSenreki"_s, u"frmRacerSenreki"_s},
                                                    {u"frmMotorBoatData"_s, u"frmMotorData"_s},
                                                    {u"frmMotorBoatSenreki"_s, u"frmMotorSenreki"_s},
                                                    {u"frmMotorBoatData"_s, u"frmBoatData"_s},
                                                    {u"frmMotorBoatSenreki"_s, u"frmBoatSenreki"_s},
                                                    {u"frmRacerRancking"_s, u"frmRacerRancking"_s},
                                                    {u"frmMotorBoatRancking"_s, u"frmMotorRancking"_s},
                                                    {u"frmMotorBoatRancking"_s, u"frmBoatRancking"_s},
                                                    {u"frmAnalyze"_s, u"frmAnalyze"_s},
                                                    {u"frmAccount"_s, u"frmAccount"_s},
                                                    {u"frmChoice"_s, u"frmChoice"_s},
                                                    {u"frmMarkList"_s, u"frmMarkList"_s},
                                                    {u"frmMemoList"_s, u"frmMemoList"_s}};
  // Keyed by tag because class names repeat: frmMotorBoatData appears twice, and a map by class
  // would lose one of the two. The pointers are valid while the views stay open.
  std::map<QString, TestView*> views;
  for (const auto& [name, tag] : kinds) views[tag] = &TestView::Open(name, tag);
  // Opening a view may already have recorded calls; emptying the records lets a test see just what
  // its own notice causes.
  for (auto& [tag, v] : views) v->calls.clear();
  return views;
}

// The kinds that received exactly `call` once, and no kind anything else.
QStringList Receivers(const std::map<QString, TestView*>& views, const QString& call) {
  QStringList out;
  for (const auto& [tag, v] : views) {
    if (v->calls.isEmpty()) continue;
    // Compared with a list of one entry, so a second identical call fails as well as a different
    // one. The view is still added to the result, and the loop goes on.
    EXPECT_EQ(v->calls, QStringList{call}) << tag.toStdString();
    out << tag;
  }
  // Sorted so that callers can compare with a fixed list, which they must give in sorted order
  // too.
  out.sort();
  return out;
}

TEST_F(MainWindowTest, AMethodChangeRefreshesEachPredictionViewExactlyOnce) {
  OpenMain();
  auto views = OpenAllKinds();
  // The combo box signals a change of index only if the index differs, so this relies on its not
  // starting at 1.
  main_->findChild<QComboBox*>(u"cboYosoMode"_s)->setCurrentIndex(1);
  EXPECT_EQ(Receivers(views, u"ShowRefresh"_s),
            (QStringList{u"frmOdds"_s, u"frmSeiseki"_s, u"frmShusohyo"_s}));
  // The series view is not among them; neither is anyone for the same choice.
  for (auto& [tag, v] : views) v->calls.clear();
  // Index 1 is already selected, so no change is signalled and the records just emptied must stay
  // empty.
  main_->findChild<QComboBox*>(u"cboYosoMode"_s)->setCurrentIndex(1);
  EXPECT_TRUE(Receivers(views, u"ShowRefresh"_s).isEmpty());
}

TEST_F(MainWindowTest, ThePredictionNoticesReachTheirClassesOnly) {
  OpenMain();
  auto views = OpenAllKinds();
  // Empties the records, sends one notice and compares who received it. The expected tags are
  // taken by value and sorted here, so the calls below may give them in any order.
  auto check = [&](const std::function<void()>& send, const QString& call, QStringList expected) {
    for (auto& [tag, v] : views) v->calls.clear();
    send();
    expected.sort();
    EXPECT_EQ(Receivers(views, call), expected) << call.toStdString();
  };
  check([] { ChildNotices::ClearPredictionResults(); }, u"Clear"_s, {u"frmAccount"_s, u"frmChoice"_s});
  check([] { ChildNotices::RefreshPredictionWindows(); }, u"ShowRefresh"_s,
        {u"frmShusohyo"_s, u"frmSeiseki"_s, u"frmOdds"_s});
}

TEST_F(MainWindowTest, AfterPreRaceInputTheSeriesViewRefreshesLast) {
  OpenMain();
  QStringList order;
  // Writes its name to a list shared by the three views and does not call the base method, since
  // the order across views matters here, not the record within one.
  struct Recorder : TestView {
    Recorder(const QString& n, QStringList* o) : TestView(n, n, n), order(o) {}
    void ShowRefresh() override { *order << Name(); }
    QStringList* order;
  };
  // The series view is opened first but expected last, so neither the opening order nor its
  // reverse would give the expected result.
  for (const QString& n : {u"frmSetukan"_s, u"frmOdds"_s, u"frmShusohyo"_s})
    (new Recorder(n, &order))->ShowChild();
  ChildNotices::RefreshAfterInput();
  // An exact comparison, so a view refreshed twice would fail too.
  EXPECT_EQ(order, (QStringList{u"frmOdds"_s, u"frmShusohyo"_s, u"frmSetukan"_s}));
}

TEST_F(MainWindowTest, AReceiverThatClosesAnotherViewDoesNotCallIntoIt) {
  OpenMain();
  struct Closer : TestView {
    Closer() : TestView(u"frmShusohyo"_s, u"frmShusohyo"_s, u"card"_s) {}
    void ShowRefresh() override {
      TestView::ShowRefresh();
      // Unloads the odds view in the middle of the notice, while the sender may still have it to
      // visit. On a later refresh the lookup finds nothing and this does nothing.
      if (ChildForm* odds = ChildForm::FindByTag(u"frmOdds"_s)) odds->Unload();
    }
  };
  (new Closer)->ShowChild();
  TestView& odds = TestView::Open(u"frmOdds"_s, u"frmOdds"_s);
  QPointer<TestView> watch = &odds;
  ChildNotices::RefreshPredictionWindows();
  // Must hold before the next line reads through the reference: the view is closed by now, but its
  // object has to exist still.
  ASSERT_FALSE(watch.isNull());  // deleted later
  // An empty record shows that the race card was refreshed before the odds view and that the
  // closed view was then passed over. The bar check below confirms that it was really closed.
  EXPECT_TRUE(odds.calls.isEmpty());
  EXPECT_EQ(BarNames(), QStringList{u"出走表"_s});
}

}  // namespace

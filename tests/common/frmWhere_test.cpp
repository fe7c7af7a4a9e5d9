// The condition dialog on the offscreen platform with a test owner: its
// pages by mode, ticking, the up-down controls, the checks of OK with their
// messages and focus, what OK writes into the owner's objects and grid,
// Cancel, クリア, and the conditions coming back when it opens again.

#include "common/frmWhere.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <ostream>

#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "platform/flexgrid.h"
#include "platform/updown.h"
#include "support/raised.h"
#include "support/windowwatch.h"

using namespace Qt::StringLiterals;

namespace {

// An owner with all four objects and a condition grid as the ranking and
// analysis windows set it up.
class TestOwner : public QWidget, public JokenOwner {
 public:
  // The grid starts with its header row alone, so Rows() == 1 on the grid means that no condition
  // is listed.
  TestOwner() {
    grid.SetCols(2);
    grid.SetRows(1);
    grid.SetTextMatrix(0, 0, u"指定項目"_s);
    grid.SetTextMatrix(0, 1, u"集計条件"_s);
  }
  QWidget* OwnerWindow() override { return this; }
  // Hands out the addresses of the members, so what OK writes can be read straight from the owner
  // after ShowForm has returned.
  Objects JokenObjects() override { return {&JokenSenshu, &JokenRace, &JokenData, &JokenYoso}; }
  vt::FlexGrid& grdJoken() override { return grid; }
  bool IsMotorBoatRancking() const override { return blnMotorBoat; }
  int FunakenListIndex() const override { return intFunaken; }

  // The grid's data rows, "caption|value" joined by ";".
  QString Rows() const {
    QStringList rows;
    for (int r = 1; r < grid.Rows(); ++r)
      rows.push_back(grid.TextMatrix(r, 0) + u'|' + grid.TextMatrix(r, 1));
    return rows.join(u';');
  }

  // The dialog's control numbers run on across the objects: from 1 for JokenSenshu, 11 for
  // JokenRace, 21 for JokenData and 31 for JokenYoso. So chkText13 belongs to JokenRace text 3 and
  // chkText43 to JokenYoso text 13. In JokenText the second index is 1 for "from" and 2 for "to";
  // in JokenList it is the item counted from 1, while Pick counts from 0.
  clsJokenSenshu JokenSenshu;
  clsJokenRace JokenRace;
  clsJokenData JokenData;
  clsJokenYoso JokenYoso;
  vt::FlexGrid grid;
  bool blnMotorBoat = false;
  int intFunaken = -1;
};

// Looks a control up by object name and records a failure with that name when it is missing. It
// uses EXPECT because GoogleTest's ASSERT macros cannot be used in a function that returns a
// value.
template <class T>
T* Find(QWidget* dlg, const QString& name) {
  T* w = dlg->findChild<T*>(name);
  EXPECT_NE(w, nullptr) << name.toStdString();
  return w;
}
QCheckBox* Chk(QWidget* d, const QString& name) { return Find<QCheckBox>(d, name); }
QLineEdit* Box(QWidget* d, const QString& name) { return Find<QLineEdit>(d, name); }
QListWidget* List(QWidget* d, const QString& name) { return Find<QListWidget>(d, name); }

// A click on item k (from 0) of a list, as the user toggles it.
void Pick(QListWidget* lst, int k) {
  // The item's rectangle is in viewport coordinates, so an item scrolled out of view has to be
  // brought in before its centre can be clicked.
  lst->scrollToItem(lst->item(k));
  QTest::mouseClick(lst->viewport(), Qt::LeftButton, {}, lst->visualItemRect(lst->item(k)).center());
}

// The titles from left to right, in the order that setCurrentIndex counts them.
QStringList Tabs(QWidget* d) {
  QTabBar* tab = Find<QTabBar>(d, u"tabJoken"_s);
  QStringList tabs;
  for (int i = 0; i < tab->count(); ++i) tabs.push_back(tab->tabText(i));
  return tabs;
}

void ClickOK(QWidget* d) { Find<QPushButton>(d, u"cmdOK"_s)->click(); }

struct Message {
  QString text;
  qint32 icon;
};

class WhereTest : public testing::Test {
 protected:
  // Every message the dialog raises is recorded and answered at once, so none of them blocks the
  // test. The mask 240 keeps the icon part of the code and drops the buttons: 49 becomes 48.
  void SetUp() override {
    frmMsgBox::SetHook([this](const QString& m, qint32 b, const QString&) {
      messages_.push_back({m, b & 240});
      return vbOK;
    });
  }
  void TearDown() override {
    // The hook holds a pointer to this fixture, so it must go before the fixture does.
    frmMsgBox::SetHook({});
    // strMarking is shared by all tests. Resetting it here also covers a test that stops early at
    // a failed assertion.
    basData::strMarking = {};
  }

  // Opens the dialog for the owner and runs `act` on it once it shows. A
  // dialog that `act` leaves open is cancelled.
  bool Run(qint16 intMode, const std::function<void(QWidget*)>& act) {
    // This has to be arranged before ShowForm, which returns only once the dialog has closed.
    testsupport::WhenShown(u"frmWhere"_s, [act](QWidget* d) {
      act(d);
      // When OK is refused the dialog stays up, and without this click ShowForm would never
      // return. Run then gives false, as for any Cancel.
      if (d->isVisible()) Find<QPushButton>(d, u"cmdCancel"_s)->click();
    });
    return frmWhere::ShowForm(owner_, intMode);
  }

  TestOwner owner_;
  std::vector<Message> messages_;
};

// ---- Pages by mode ----

struct ModeCase {
  qint16 mode;
  bool motorBoat;
  QStringList tabs;
};
void PrintTo(const ModeCase& c, std::ostream* os) {
  *os << "mode " << c.mode << (c.motorBoat ? " motor/boat" : "");
}

class WhereModeTest : public WhereTest, public testing::WithParamInterface<ModeCase> {};

// The action only reads, so each case ends through the Cancel in Run.
TEST_P(WhereModeTest, ShowsTheTabsOfTheMode) {
  owner_.blnMotorBoat = GetParam().motorBoat;
  QStringList tabs;
  int current = -1;
  QString caption;
  Run(GetParam().mode, [&](QWidget* d) {
    tabs = Tabs(d);
    current = Find<QTabBar>(d, u"tabJoken"_s)->currentIndex();
    caption = d->windowTitle();
  });
  EXPECT_EQ(tabs, GetParam().tabs);
  EXPECT_EQ(current, 0);
  EXPECT_EQ(caption, u"条件指定"_s);
}

// Mode 3 appears twice because its second tab also depends on the owner: 集計結果 for the motor and
// boat ranking, 分析データ otherwise.
INSTANTIATE_TEST_SUITE_P(Modes, WhereModeTest,
                         testing::Values(ModeCase{1, false, {u"選手"_s, u"開催・レース"_s, u"集計結果"_s}},
                                         ModeCase{2, false, {u"開催・レース"_s, u"予想"_s}},
                                         ModeCase{3, true, {u"開催・レース"_s, u"集計結果"_s}},
                                         ModeCase{3, false, {u"開催・レース"_s, u"分析データ"_s}},
                                         ModeCase{4, false, {u"選手"_s, u"集計結果"_s}},
                                         ModeCase{5, false, {u"開催・レース"_s}}));

TEST_F(WhereTest, SelectingATabShowsItsPage) {
  bool racerFirst = false, raceThen = false;
  Run(1, [&](QWidget* d) {
    // Both pages are checked each time, so a page that stays visible beside the selected one is
    // noticed too.
    racerFirst = Find<QWidget>(d, u"picContainer1"_s)->isVisible() &&
                 !Find<QWidget>(d, u"picContainer2"_s)->isVisible();
    Find<QTabBar>(d, u"tabJoken"_s)->setCurrentIndex(1);
    raceThen = Find<QWidget>(d, u"picContainer2"_s)->isVisible() &&
               !Find<QWidget>(d, u"picContainer1"_s)->isVisible();
  });
  EXPECT_TRUE(racerFirst);
  EXPECT_TRUE(raceThen);
}

// ---- Ticking and OK ----

TEST_F(WhereTest, TickingAgeFillsItsBoundsAndOkListsIt) {
  // The flags start out opposite to the values expected below, so the test fails if the action
  // never ran.
  QString from, to;
  bool enabledAfter = false, enabledBefore = true;
  QColor colour;
  const bool ok = Run(1, [&](QWidget* d) {
    enabledBefore = Box(d, u"txtFrom3"_s)->isEnabled();
    Chk(d, u"chkText3"_s)->click();
    from = Box(d, u"txtFrom3"_s)->text();
    to = Box(d, u"txtTo3"_s)->text();
    enabledAfter = Box(d, u"txtFrom3"_s)->isEnabled() && Box(d, u"txtTo3"_s)->isEnabled() &&
                   Find<vt::UpDown>(d, u"updFrom3"_s)->isEnabled();
    // The colour group is named because the palette's current group depends on whether the window
    // is active, which a test cannot count on.
    colour = Chk(d, u"chkText3"_s)->palette().color(QPalette::Active, QPalette::WindowText);
    ClickOK(d);
  });
  EXPECT_TRUE(ok);
  EXPECT_FALSE(enabledBefore);
  EXPECT_TRUE(enabledAfter);
  EXPECT_EQ(from, u"15"_s);
  EXPECT_EQ(to, u"75"_s);
  EXPECT_EQ(colour, QColor(0, 0, 192));
  EXPECT_EQ(owner_.Rows(), u"年齢|15 ～ 75才"_s);
  EXPECT_EQ(owner_.JokenSenshu.JokenText(3, 1), u"15"_s);
  EXPECT_EQ(owner_.JokenSenshu.JokenText(3, 2), u"75"_s);
  // Only the end is compared; the expression for the age in front of it is left open.
  EXPECT_TRUE(owner_.JokenSenshu.SQL.endsWith(u" Between 15 And 75)"_s))
      << owner_.JokenSenshu.SQL.toStdString();
  // The race page was on offer in this mode but nothing on it was ticked, so its condition stays
  // empty.
  EXPECT_EQ(owner_.JokenRace.SQL, u""_s);
  EXPECT_TRUE(messages_.empty());
}

// Every page's conditions written in the mode's order, each list with its
// items in list order, equal bounds as one value, typed numbers normalised.
TEST_F(WhereTest, OkWritesEveryPageAndListsTheRowsInOrder) {
  // This setting is shared with other tests. It is put back as soon as the dialog has closed,
  // before any result is compared.
  const int saved = basData::intAllWoman;
  basData::intAllWoman = 2;
  const bool ok = Run(1, [&](QWidget* d) {
    Chk(d, u"chkList5"_s)->click();
    // The items are picked from the bottom up, yet the row and the In list are expected in list
    // order: A1級 with code 1 first, then 登録削除 with code 0.
    Pick(List(d, u"lstList5"_s), 4);  // 登録削除
    Pick(List(d, u"lstList5"_s), 0);  // A1級
    Find<QTabBar>(d, u"tabJoken"_s)->setCurrentIndex(1);
    Chk(d, u"chkList11"_s)->click();
    Pick(List(d, u"lstList11"_s), 3);  // 平和島
    Pick(List(d, u"lstList11"_s), 0);  // 桐生
    Chk(d, u"chkList14"_s)->click();
    Pick(List(d, u"lstList14"_s), 0);  // オール女子
    Chk(d, u"chkText13"_s)->click();
    // "05" and "5" differ as text but are the same number. Both become 5, and the equal bounds
    // collapse to the row "5R" and the SQL "競走番号 = 5".
    Box(d, u"txtFrom13"_s)->setText(u"05"_s);
    Box(d, u"txtTo13"_s)->setText(u"5"_s);
    Chk(d, u"chkText17"_s)->click();
    Box(d, u"txtFrom17"_s)->setText(u"5"_s);
    Box(d, u"txtTo17"_s)->setText(u"12"_s);
    Find<QTabBar>(d, u"tabJoken"_s)->setCurrentIndex(2);
    Chk(d, u"chkText21"_s)->click();
    // Only the lower bound is typed. The 9999 in the row and the SQL is the upper bound that
    // ticking filled in.
    Box(d, u"txtFrom21"_s)->setText(u"10"_s);
    ClickOK(d);
  });
  basData::intAllWoman = saved;
  EXPECT_TRUE(ok);
  EXPECT_EQ(
      owner_.Rows(),
      u"最新級別|A1級, 登録削除;競艇場|桐生, 平和島;性別種別|オール女子;競走番号|5R;気温|5 ～ 12℃;出走回数|10 ～ 9999走"_s);
  EXPECT_EQ(owner_.JokenSenshu.SQL, u"(最新級コード In (1, 0))"_s);
  // The temperature is compared in tenths: the 5 and 12 entered become 50 and 120 here, while the
  // grid row shows them as entered.
  EXPECT_EQ(
      owner_.JokenRace.SQL,
      u"(Ｔレース.場コード In (1, 4)) And (Ｒ女子限定 = True) And (競走番号 = 5) And (気温 Between 50 And 120)"_s);
  EXPECT_EQ(owner_.JokenData.SQL, u"(出走回数 Between 10 And 9999)"_s);
  // Item 4 in the list box is index 5 here, as JokenList counts from 1.
  EXPECT_TRUE(owner_.JokenSenshu.JokenList(5, 5));
  EXPECT_FALSE(owner_.JokenSenshu.JokenList(5, 2));
  EXPECT_EQ(owner_.JokenRace.JokenText(3, 1), u"5"_s);
}

TEST_F(WhereTest, TheArrowsStepTheBoxAndFocusIt) {
  QString after;
  bool focused = false;
  Run(4, [&](QWidget* d) {
    Chk(d, u"chkText5"_s)->click();  // 体重 35..75
    QTest::mouseClick(Find<vt::UpDown>(d, u"updFrom5"_s)->findChild<QToolButton*>(u"up"_s), Qt::LeftButton);
    // The upper box already stands at its limit of 75, so this click must leave it there, while
    // the lower one goes from 35 to 36. The click still moves the focus, which is why txtTo5 is
    // expected to have it.
    QTest::mouseClick(Find<vt::UpDown>(d, u"updTo5"_s)->findChild<QToolButton*>(u"up"_s), Qt::LeftButton);
    after = Box(d, u"txtFrom5"_s)->text() + u'-' + Box(d, u"txtTo5"_s)->text();
    // Asks the dialog for its focus widget, since hasFocus() would also require the window to be
    // active.
    focused = d->focusWidget() == Box(d, u"txtTo5"_s);
  });
  EXPECT_EQ(after, u"36-75"_s);
  EXPECT_TRUE(focused);
}

// ---- Checks of OK ----

struct CheckCase {
  const char* label;
  qint16 mode;
  std::function<void(QWidget*)> enter;
  QString message;
  QString focus;  // the control focused with the failure
  int tab;        // the tab in front
};
// The label names the case in GoogleTest's failure output.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.label; }

class WhereCheckTest : public WhereTest, public testing::WithParamInterface<CheckCase> {};

TEST_P(WhereCheckTest, RefusesWithTheMessageAndFocus) {
  const CheckCase& c = GetParam();
  // Gives the owner a venue condition beforehand, so the check that nothing was written compares
  // against real content. It also makes the dialog open with 競艇場 ticked and one venue selected,
  // which the case without a venue relies on.
  owner_.JokenRace.SetJokenList(1, 2, true);
  owner_.JokenRace.MakeSQL();
  bool open = false;
  QString focus, selected;
  int tab = -1;
  const bool ok = Run(c.mode, [&](QWidget* d) {
    c.enter(d);
    ClickOK(d);
    // Read inside the action, because Run cancels the dialog as soon as the action returns.
    open = d->isVisible();
    focus = d->focusWidget() ? d->focusWidget()->objectName() : QString();
    // A refused box should have its text selected, so that typing replaces it. When the focus is
    // on a list, `selected` stays empty and is not checked.
    if (auto* box = qobject_cast<QLineEdit*>(d->focusWidget())) selected = box->selectedText();
    tab = Find<QTabBar>(d, u"tabJoken"_s)->currentIndex();
  });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(open);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, c.message);
  EXPECT_EQ(messages_[0].icon, vbExclamation);
  EXPECT_EQ(focus, c.focus);
  if (c.focus.startsWith(u"txt"_s)) {
    EXPECT_FALSE(selected.isEmpty());
  }
  EXPECT_EQ(tab, c.tab);
  // Nothing was written.
  EXPECT_EQ(owner_.JokenRace.SQL, u"(Ｔレース.場コード = 2)"_s);
  EXPECT_EQ(owner_.JokenSenshu.JokenText(3, 1), u""_s);
  EXPECT_EQ(owner_.grid.Rows(), 1);
}

// Ticks first, because ticking enables the boxes and fills in the default bounds, which would
// overwrite text set earlier. The click toggles, so the condition must be unticked when this is
// called.
void Range(QWidget* d, const QString& n, const QString& from, const QString& to) {
  Chk(d, u"chkText"_s + n)->click();
  Box(d, u"txtFrom"_s + n)->setText(from);
  Box(d, u"txtTo"_s + n)->setText(to);
}

// The last number is the position among the tabs of that mode, not a fixed page number: 出走回数 is at
// 1 in mode 4 but would be at 2 in mode 1. 40 to 30 fails on the order of its bounds, whereas 130
// to 185 is in order and fails on the range. In the 出走回数 case the left box is valid, so the focus
// must go to the right one.
INSTANTIATE_TEST_SUITE_P(
    Cases, WhereCheckTest,
    testing::Values(
        CheckCase{"年齢 40 to 30", 1, [](QWidget* d) { Range(d, u"3"_s, u"40"_s, u"30"_s); },
                  u"'年齢' の左ボックスに右の値より大きな値が入力されています。"_s, u"txtFrom3"_s, 0},
        CheckCase{"身長 from 130", 1, [](QWidget* d) { Range(d, u"4"_s, u"130"_s, u"185"_s); },
                  u"有効な値の範囲を超えています。"_s, u"txtFrom4"_s, 0},
        CheckCase{"a crafted 競走番号", 1, [](QWidget* d) { Range(d, u"13"_s, u"1) OR (1=1"_s, u"12"_s); },
                  u"数値が正しく入力されていません。"_s, u"txtFrom13"_s, 1},
        CheckCase{"競艇場 ticked without a venue", 1,
                  [](QWidget* d) {
                    Chk(d, u"chkText3"_s)->click();  // valid, on the page before
                    // Clearing the selection does not untick the check box, and that combination
                    // is what OK has to refuse.
                    List(d, u"lstList11"_s)->clearSelection();
                  },
                  u"'競艇場' の集計条件が選択されていません。"_s, u"lstList11"_s, 1},
        CheckCase{"出走回数 to no number", 4, [](QWidget* d) { Range(d, u"21"_s, u"1"_s, u"x"_s); },
                  u"数値が正しく入力されていません。"_s, u"txtTo21"_s, 1},
        CheckCase{"◎指数 from 0", 2, [](QWidget* d) { Range(d, u"31"_s, u"0"_s, u"100"_s); },
                  u"有効な値の範囲を超えています。"_s, u"txtFrom31"_s, 1}));

// ---- Cancel and the close box ----

struct LeaveCase {
  const char* label;
  void (*leave)(QWidget*);
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.label; }

class WhereLeaveTest : public WhereTest, public testing::WithParamInterface<LeaveCase> {};

TEST_P(WhereLeaveTest, ChangesNothing) {
  // The owner starts with conditions in two objects and a row in the grid, so leaving must
  // preserve existing content and not merely avoid adding some.
  owner_.JokenSenshu.SetJokenText(3, 1, u"20"_s);
  owner_.JokenSenshu.SetJokenText(3, 2, u"30"_s);
  owner_.JokenSenshu.MakeSQL();
  owner_.JokenRace.SetJokenList(1, 4, true);
  owner_.JokenRace.MakeSQL();
  // The tab separates the two columns of the new row.
  owner_.grid.AddItem(u"年齢\t20 ～ 30才"_s);
  const QString senshu = owner_.JokenSenshu.SQL;
  const QString race = owner_.JokenRace.SQL;
  const bool ok = Run(1, [&](QWidget* d) {
    Chk(d, u"chkText3"_s)->click();  // unticks 年齢
    Find<QTabBar>(d, u"tabJoken"_s)->setCurrentIndex(1);
    Pick(List(d, u"lstList11"_s), 0);
    // Together with the untick and the venue pick, this leaves changes pending on two pages, one
    // removing a condition and the others adding some. None of them may reach the owner.
    Range(d, u"13"_s, u"1"_s, u"6"_s);
    GetParam().leave(d);
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(owner_.JokenSenshu.SQL, senshu);
  EXPECT_EQ(owner_.JokenSenshu.JokenText(3, 1), u"20"_s);
  EXPECT_EQ(owner_.JokenRace.SQL, race);
  // Index 1 is the venue picked at position 0 in the dialog; only venue 4 was set before.
  EXPECT_FALSE(owner_.JokenRace.JokenList(1, 1));
  EXPECT_EQ(owner_.JokenRace.JokenText(3, 1), u""_s);
  EXPECT_EQ(owner_.Rows(), u"年齢|20 ～ 30才"_s);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WhereLeaveTest,
    testing::Values(LeaveCase{"キャンセル",
                              [](QWidget* d) { Find<QPushButton>(d, u"cmdCancel"_s)->click(); }},
                    LeaveCase{"Esc", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); }},
                    LeaveCase{"the close box", [](QWidget* d) { d->close(); }}));

// ---- Loading and クリア ----

TEST_F(WhereTest, TheOwnersConditionsComeBackAndClearEmptiesEveryPage) {
  owner_.JokenSenshu.SetJokenList(1, 3, true);
  owner_.JokenSenshu.SetJokenList(1, 19, true);
  owner_.JokenSenshu.SetJokenText(1, 1, u"4000"_s);
  owner_.JokenSenshu.SetJokenText(1, 2, u"4500"_s);
  owner_.JokenRace.SetJokenList(8, 6, true);
  // Such a half-filled range is loaded as unticked with both boxes empty, so it shows up below as
  // "11:off -".
  owner_.JokenRace.SetJokenText(1, 2, u"7"_s);  // only a "to": off
  owner_.JokenData.SetJokenText(1, 1, u"3"_s);
  owner_.JokenData.SetJokenText(1, 2, u"3"_s);
  owner_.JokenSenshu.MakeSQL();
  owner_.JokenRace.MakeSQL();
  owner_.JokenData.MakeSQL();
  owner_.grid.AddItem(u"支部\t東京, 不明"_s);

  QStringList loaded, cleared;
  const bool ok = Run(1, [&](QWidget* d) {
    // Describes three lists and three ranges as text, for example "1:on enabled 東京,不明" or "21:on
    // 3-3". The same function runs before and after クリア, so the two snapshots can be compared
    // entry by entry.
    const auto state = [d] {
      QStringList s;
      for (const QString& n : {u"1"_s, u"5"_s, u"18"_s}) {
        QListWidget* lst = List(d, u"lstList"_s + n);
        QStringList items;
        for (QListWidgetItem* it : lst->selectedItems()) items.push_back(it->text());
        s.push_back(n + u':' + (Chk(d, u"chkList"_s + n)->isChecked() ? u"on "_s : u"off "_s) +
                    (lst->isEnabled() ? u"enabled "_s : u"disabled "_s) + items.join(u','));
      }
      for (const QString& n : {u"1"_s, u"11"_s, u"21"_s}) {
        s.push_back(n + u':' + (Chk(d, u"chkText"_s + n)->isChecked() ? u"on "_s : u"off "_s) +
                    Box(d, u"txtFrom"_s + n)->text() + u'-' + Box(d, u"txtTo"_s + n)->text());
      }
      return s;
    };
    loaded = state();
    Find<QPushButton>(d, u"cmdClear"_s)->click();
    cleared = state();
    // OK with nothing ticked is accepted, and this is the step that carries the cleared pages over
    // to the owner.
    ClickOK(d);
  });
  EXPECT_EQ(loaded, (QStringList{u"1:on enabled 東京,不明"_s, u"5:off disabled "_s, u"18:on enabled その他"_s,
                                 u"1:on 4000-4500"_s, u"11:off -"_s, u"21:on 3-3"_s}));
  EXPECT_EQ(cleared, (QStringList{u"1:off disabled "_s, u"5:off disabled "_s, u"18:off disabled "_s,
                                  u"1:off -"_s, u"11:off -"_s, u"21:off -"_s}));
  EXPECT_TRUE(ok);
  EXPECT_EQ(owner_.JokenSenshu.SQL, u""_s);
  EXPECT_EQ(owner_.JokenRace.SQL, u""_s);
  EXPECT_EQ(owner_.JokenData.SQL, u""_s);
  EXPECT_FALSE(owner_.JokenSenshu.JokenList(1, 19));
  // The "to" value that was loaded as off must be gone from the object as well, not just hidden in
  // the dialog.
  EXPECT_EQ(owner_.JokenRace.JokenText(1, 2), u""_s);
  // The old row for 支部 is removed and the header row stays.
  EXPECT_EQ(owner_.grid.Rows(), 1);
  EXPECT_EQ(owner_.grid.TextMatrix(0, 1), u"集計条件"_s);
}

TEST_F(WhereTest, ConfirmedConditionsOpenAsTheyWereLeft) {
  Run(3, [](QWidget* d) {
    Chk(d, u"chkList16"_s)->click();
    Pick(List(d, u"lstList16"_s), 1);
    Range(d, u"12"_s, u"2"_s, u"4"_s);
    ClickOK(d);
  });
  QString again;
  // Opens the dialog a second time for the same owner. The conditions can be read back without
  // pressing OK; Run cancels afterwards.
  Run(3, [&](QWidget* d) {
    QStringList items;
    for (QListWidgetItem* it : List(d, u"lstList16"_s)->selectedItems()) items.push_back(it->text());
    // 天候 was not ticked the first time, so it shows that only the confirmed conditions return.
    again = items.join(u',') + u' ' + Box(d, u"txtFrom12"_s)->text() + u'-' + Box(d, u"txtTo12"_s)->text() +
            (Chk(d, u"chkList17"_s)->isChecked() ? u" 天候 on"_s : u" 天候 off"_s);
  });
  EXPECT_EQ(again, u"準優勝戦 2-4 天候 off"_s);
}

// ---- What the owner changes ----

TEST_F(WhereTest, TheMotorBoatRankingHasNoVenueCondition) {
  owner_.blnMotorBoat = true;
  bool venue = true;
  QString count;
  Run(3, [&](QWidget* d) {
    venue = Chk(d, u"chkList11"_s)->isEnabled();
    // The motor and boat ranking calls this count 出走回数, while the analysis in the next test lists
    // the same control as 集計数.
    count = Chk(d, u"chkText21"_s)->text();
  });
  EXPECT_FALSE(venue);
  EXPECT_EQ(count, u"出走回数"_s);
}

TEST_F(WhereTest, TheAnalysisCountsAsCollectedData) {
  Run(3, [&](QWidget* d) {
    EXPECT_TRUE(Chk(d, u"chkList11"_s)->isEnabled());
    Range(d, u"21"_s, u"100"_s, u"100"_s);
    ClickOK(d);
  });
  EXPECT_EQ(owner_.Rows(), u"集計数|100走"_s);
  // Only the caption differs for the analysis; the condition still uses the 出走回数 column. Equal
  // bounds of 100 give "=" in place of Between.
  EXPECT_EQ(owner_.JokenData.SQL, u"(出走回数 = 100)"_s);
}

TEST_F(WhereTest, ThePredictionPageCarriesTheMarksAndTheSearchsBetKind) {
  owner_.intFunaken = 1;  // ３連勝複式
  QStringList captions;
  QStringList enabled;
  Run(2, [&](QWidget* d) {
    // Goes through all sixteen conditions of the prediction page and joins each caption with its
    // unit label, so "◎指数" and "点" become "◎指数点". From 42 on they are the probabilities, one per
    // bet kind, and only these are checked for being enabled.
    for (int i = 31; i <= 46; ++i) {
      QCheckBox* chk = Chk(d, u"chkText"_s + QString::number(i));
      captions.push_back(chk->text() + Find<QLabel>(d, u"lblTani"_s + QString::number(i))->text());
      if (i >= 42 && chk->isEnabled()) enabled.push_back(chk->text());
    }
    Range(d, u"31"_s, u"60"_s, u"70"_s);
    // Condition 43 is the one probability that this bet kind leaves enabled.
    Range(d, u"43"_s, u"10"_s, u"30"_s);
    ClickOK(d);
  });
  EXPECT_EQ(captions,
            (QStringList{u"◎指数点"_s, u"○指数点"_s, u"△指数点"_s, u"×指数点"_s, u"５指数点"_s, u"６指数点"_s,
                         u"◎○点差点"_s, u"○△点差点"_s, u"◎艇番号艇"_s, u"◎コースコース"_s, u"予想艇数艇"_s,
                         u"３単確率%"_s, u"３複確率%"_s, u"２単確率%"_s, u"２複確率%"_s, u"拡複確率%"_s}));
  EXPECT_EQ(enabled, QStringList{u"３複確率"_s});
  EXPECT_EQ(owner_.Rows(), u"◎指数|60 ～ 70点;３複確率|10 ～ 30%"_s);
  EXPECT_TRUE(owner_.JokenYoso.JokenSetting());
  EXPECT_EQ(owner_.JokenYoso.JokenText(13, 2), u"30"_s);
  // Text 12 belongs to control 42, which was disabled, so nothing may be stored for it.
  EXPECT_EQ(owner_.JokenYoso.JokenText(12, 1), u""_s);
}

TEST_F(WhereTest, AnyOtherOwnerOfTheBackTestHasEveryProbability) {
  // The names set here take the place of the default marks: control 37 reads 本対点差 where the test
  // before expects ◎○点差.
  basData::strMarking = {u"本"_s, u"対"_s, u"穴"_s, u"押"_s, u"注"_s, u"消"_s};
  int enabled = 0;
  QString rank1;
  Run(2, [&](QWidget* d) {
    // The owner keeps its default intFunaken of -1, and with that none of the five probabilities
    // is disabled.
    for (int i = 42; i <= 46; ++i) enabled += Chk(d, u"chkText"_s + QString::number(i))->isEnabled() ? 1 : 0;
    rank1 = Chk(d, u"chkText37"_s)->text();
  });
  EXPECT_EQ(enabled, 5);
  EXPECT_EQ(rank1, u"本対点差"_s);
}

// ---- Preparing ----

TEST(WherePrepareTest, AModeOrAnObjectItCannotShowRaises) {
  // An owner that offers its race object and no other.
  struct RaceOnly : TestOwner {
    Objects JokenObjects() override { return {.JokenRace = &JokenRace}; }
  } owner;
  EXPECT_EQ(testsupport::Raised([&] { frmWhere::ShowForm(owner, 6); }).first, 5);
  // Mode 3 also has a page for JokenData, which this owner does not supply, so the error is 91.
  // Mode 6 fails with 5 as a mode that does not exist.
  EXPECT_EQ(testsupport::Raised([&] { frmWhere::ShowForm(owner, 3); }).first, 91);
  // Both errors must come before a window is shown. That is also why no action is arranged here to
  // close one.
  EXPECT_EQ(testsupport::FindShownWindow(u"frmWhere"_s), nullptr);
}

}  // namespace

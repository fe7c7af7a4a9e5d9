// The stake calculator window, offscreen: what the list shows, the inputs
// by the state of the list, typing stakes down the list, the list menu, and
// a close from outside while it is open.

#include "odds/frmBet.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "common/basData.h"
#include "common/frmMsgBox.h"
#include "odds/odds_fixture.h"
#include "data/oddstables.h"
#include "platform/flexgrid.h"
#include "platform/popupmenu.h"
#include "platform/updown.h"
#include "support/windowwatch.h"

namespace testing_odds {
namespace {

using basData::TohyoFunakenList;

// Fixture for the calculator tests. A test fills the shared TohyoFunakenList with Add, then Run
// opens the dialog and performs the test's steps on it while ShowForm is still running, so the
// expectations on widgets stand inside the callback. Message boxes are replaced by a hook that
// records their text, which lets a test go through a failure without a box waiting for an answer.
class BetWindow : public TicketListTest {
 protected:
  BetWindow() {
    frmMsgBox::SetHook([this](const QString& m, qint32, const QString&) {
      messages << m;
      if (onMessage) onMessage();
      return 1;
    });
  }
  // The hook captures this fixture, so it must be gone before the members it writes to are
  // destroyed.
  ~BetWindow() override { frmMsgBox::SetHook({}); }

  // A ticket with odds (0: none) and a stake (0: none).
  static void Add(int rensho, qint16 kumiban, bool target, double odds, double stake = 0) {
    odds::AddTohyoFunaken(rensho, kumiban, target ? 1 : 2);
    // The new ticket is looked up by kind and combination, because the list keeps its own order
    // and the ticket added last need not be at the end.
    for (basData::TohyoFunaken& t : TohyoFunakenList) {
      if (t.Rensho != rensho || t.Kumiban != kumiban) continue;
      if (odds > 0) t.Odds = odds;
      if (stake > 0) t.Tohyogaku = stake;
    }
  }

  // Opens the dialog and runs `act` on it once it is shown; returns when it
  // has closed.
  void Run(const std::function<void(QDialog&)>& act) {
    bool ran = false;
    // Registered before ShowForm, which returns only after the dialog has closed; a callback set
    // up later would come too late.
    testsupport::WhenShown(u"frmBet"_s, [&](QWidget* w) {
      auto& d = static_cast<QDialog&>(*w);
      act(d);
      ran = true;
      // The steps may have closed the dialog themselves through UnloadForm; it is rejected here
      // only while it is still the open instance.
      if (frmBet::Instance() != nullptr) d.reject();
    });
    // The callback stands in for the odds window: it counts each request for new odds, then lets
    // the test change the list as a fetch would.
    frmBet::ShowForm(1234567, false, [this] {
      ++oddsUpdates;
      if (update) update();
    });
    // Without this a callback that never ran would pass unnoticed, its expectations unchecked.
    EXPECT_TRUE(ran);
    EXPECT_EQ(frmBet::Instance(), nullptr);
  }

  // Uses EXPECT, as the ASSERT macros return void and cannot stand in a function with a result. A
  // wrong name is therefore reported by name, but the caller still gets the null pointer.
  template <class T>
  static T* Child(QDialog& d, const QString& name) {
    T* w = d.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  static vt::FlexGrid& Bet(QDialog& d) { return *Child<vt::FlexGrid>(d, u"grdBet"_s); }
  static vt::PopupMenu& Menu(QDialog& d) { return *d.findChild<vt::PopupMenu*>(); }
  // Triggers the action directly, without popping the menu up, so no menu has to be closed
  // afterwards.
  static void Choose(QDialog& d, const QString& key) { Menu(d).Action(Menu(d).IndexOf(key))->trigger(); }
  // Reads the format from the model instead of selecting the cell first, since a selection moves
  // the current row that the tests check.
  static vt::OleColor Back(vt::FlexGrid& g, int r, int c) { return g.Model()->CellFormat(r, c).backColor; }
  static vt::OleColor Fore(vt::FlexGrid& g, int r, int c) { return g.Model()->CellFormat(r, c).foreColor; }

  QStringList messages;
  // Runs inside the report of a message, while the dialog's handler is still waiting for the
  // answer.
  std::function<void()> onMessage;
  std::function<void()> update;
  int oddsUpdates = 0;
};

TEST_F(BetWindow, ListsTicketsWithBoatsStakesAndIfHitFigures) {
  // The tickets are added in another order than the list shows them, so the row numbers below also
  // check the sorting.
  Add(odds::kTansho, 3, true, 5.5, 400);       // pays 2,200 of 1,000
  Add(odds::kSanrentan, 123, true, 2.0, 100);  // 200
  Add(odds::kNirentan, 12, false, 2.0, 500);   // 1,000
  Add(odds::kNirenfuku, 12, true, 3.0);        // no stake
  Add(odds::kKakurenfuku, 12, false, 0, 0);    // no odds
  Run([&](QDialog& d) {
    // The first nine characters are the fixed part: six of caption and the three of " : ".
    EXPECT_EQ(d.windowTitle().left(9), u"投票配分計算 : "_s);
    vt::FlexGrid& g = Bet(d);
    EXPECT_EQ(g.TextMatrix(0, 0), u"項\r\n番"_s);
    EXPECT_EQ(g.TextMatrix(1, 1), u"配分\r\n対象"_s);
    EXPECT_EQ(g.TextMatrix(0, 7), u"投票舟券"_s);
    EXPECT_EQ(g.TextMatrix(1, 2), u"勝式"_s);
    EXPECT_EQ(g.TextMatrix(1, 4), u"組番"_s);
    EXPECT_EQ(g.TextMatrix(0, 10), u"的中計算"_s);
    EXPECT_EQ(g.Model()->MergedRange(0, 0), (vt::FlexCellRange{0, 0, 1, 0}));
    EXPECT_EQ(g.Model()->MergedRange(1, 3), (vt::FlexCellRange{1, 3, 1, 5}));
    // Two header rows and five tickets. The rows below are read by number, so a wrong count ends
    // the callback here; Run still closes the dialog.
    ASSERT_EQ(g.Rows(), 7);
    // Rows in list order: 2連単 12, 2連複 12, 拡連複 12, 3連単 123, 単勝 3.
    EXPECT_EQ(g.TextMatrix(2, 2), u"2連単"_s);
    // The kind and each boat of the combination have a cell of their own: 123 is spread over
    // columns 3 to 5, while a 単勝 ticket fills column 3 alone.
    EXPECT_EQ(g.TextMatrix(5, 2) + g.TextMatrix(5, 3) + g.TextMatrix(5, 4) + g.TextMatrix(5, 5),
              u"3連単123"_s);
    EXPECT_EQ(g.TextMatrix(6, 2), u"単勝"_s);
    EXPECT_EQ(g.TextMatrix(6, 3), u"3"_s);
    EXPECT_EQ(g.TextMatrix(6, 4), QString());
    EXPECT_EQ(Back(g, 6, 3), basData::GetTeibanColor(3));
    EXPECT_EQ(Fore(g, 6, 3), basData::GetTeibanForeColor(3));
    EXPECT_EQ(g.Model()->CellFormat(6, 3).bold, 1);
    EXPECT_EQ(Back(g, 6, 4), 0);

    // Profits over the total of 1,000.
    EXPECT_EQ(g.TextMatrix(6, 6), u"400円"_s);
    EXPECT_EQ(Fore(g, 6, 6), 0x007700);
    EXPECT_EQ(g.TextMatrix(6, 8), u"2,200円"_s);
    // The profit is the payout less the stakes of the whole list, not of this ticket: 5.5 × 400 =
    // 2,200, less 1,000. The rate is 2,200 / 1,000.
    EXPECT_EQ(g.TextMatrix(6, 9), u"+1,200円"_s);
    EXPECT_EQ(g.TextMatrix(6, 10), u"220.0%"_s);
    EXPECT_EQ(Fore(g, 6, 9), 0x010101);
    EXPECT_EQ(g.TextMatrix(5, 9), u"-800円"_s);
    EXPECT_EQ(g.TextMatrix(5, 10), u"20.0%"_s);
    EXPECT_EQ(Fore(g, 5, 9), 0x6600FF);
    EXPECT_EQ(Fore(g, 5, 10), 0x6600FF);
    // Break-even, 2.0 × 500 against 1,000, carries no plus sign.
    EXPECT_EQ(g.TextMatrix(2, 9), u"0円"_s);
    // No stake, no odds: no figures.
    EXPECT_EQ(g.TextMatrix(3, 7), u"3.0"_s);
    EXPECT_EQ(g.TextMatrix(3, 8), QString());
    EXPECT_EQ(g.TextMatrix(4, 7), QString());
    EXPECT_EQ(g.Model()->CellFormat(3, 1).checked, vt::flexChecked);
    EXPECT_EQ(Back(g, 3, 1), odds::kColorTarget);
    EXPECT_EQ(Back(g, 2, 1), odds::kColorNotTarget);
    EXPECT_EQ(Child<vt::FlexGrid>(d, u"grdSum"_s)->TextMatrix(1, 0), u"1,000円"_s);
    // The first row is current.
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(Back(g, 2, 0), 0xFF8080);
    EXPECT_EQ(Child<QLineEdit>(d, u"txtItem"_s)->text(), u"500"_s);
  });
}

TEST_F(BetWindow, AnEmptyListOffersOnlyTheOddsUpdate) {
  Add(odds::kTansho, 1, true, 2.0, 300);
  Run([&](QDialog& d) {
    auto* txtPack = Child<QLineEdit>(d, u"txtPack"_s);
    EXPECT_TRUE(txtPack->isEnabled());
    EXPECT_TRUE(Child<QCheckBox>(d, u"chkPack"_s)->isEnabled());
    Choose(d, u"MenuDelete"_s);
    EXPECT_TRUE(TohyoFunakenList.empty());
    EXPECT_EQ(basData::intTohyoFunakenCount, 0);
    EXPECT_EQ(Bet(d).Rows(), 2);
    for (const char* name : {"txtPack", "txtItem"}) {
      EXPECT_FALSE(Child<QLineEdit>(d, QString::fromLatin1(name))->isEnabled()) << name;
    }
    for (const char* name : {"cmdPack", "cmdItem"}) {
      EXPECT_FALSE(Child<QPushButton>(d, QString::fromLatin1(name))->isEnabled()) << name;
    }
    EXPECT_FALSE(Child<QRadioButton>(d, u"optPack1"_s)->isEnabled());
    EXPECT_FALSE(Child<QCheckBox>(d, u"chkPack"_s)->isEnabled());
    EXPECT_EQ(Child<vt::FlexGrid>(d, u"grdSum"_s)->TextMatrix(1, 0), u"0円"_s);
    EXPECT_EQ(Child<vt::FlexGrid>(d, u"grdOdds"_s)->TextMatrix(1, 1), QString());
    EXPECT_TRUE(Child<QPushButton>(d, u"cmdMenu"_s)->hasFocus());

    // Queued before the click, so that it runs from the event loop once the menu is up, even if
    // click() does not return until the menu closes.
    QTimer::singleShot(0, [&] {
      vt::PopupMenu& pmu = Menu(d);
      QStringList enabled;
      for (int i : pmu.Children(pmu.IndexOf(u"Menu"_s))) {
        if (pmu.Enabled(i) && pmu.Caption(i) != u"-"_s) enabled << pmu.Caption(i);
      }
      EXPECT_EQ(enabled, QStringList{u"オッズを更新"_s});
      if (QMenu* m = pmu.Menu(pmu.IndexOf(u"Menu"_s))) m->close();
    });
    Child<QPushButton>(d, u"cmdMenu"_s)->click();
    // Lets the queued check run while the locals it captured by reference still exist.
    QTest::qWait(50);
  });
}

TEST_F(BetWindow, StakesTypedDownTheList) {
  Add(odds::kTansho, 1, true, 2.0);
  Add(odds::kTansho, 2, true, 3.0);
  Run([&](QDialog& d) {
    vt::FlexGrid& g = Bet(d);
    auto* txtItem = Child<QLineEdit>(d, u"txtItem"_s);
    // Ticket rows start at 2, so row 3 is TohyoFunakenList[1].
    g.Select(3, 4);  // a cell outside the check column moves to it
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(Back(g, 3, 0), 0xFF8080);
    EXPECT_EQ(Back(g, 2, 0), 0);
    txtItem->setFocus();
    QTest::keyClicks(txtItem, u"2a5-0"_s);  // letters swallowed
    EXPECT_EQ(txtItem->text(), u"250"_s);
    QTest::keyClick(txtItem, Qt::Key_Return);
    // A stake is cut down to whole hundreds: 250 becomes 200. Enter then goes to the next row, and
    // from the last row back to the first, with the focus left in the box for the next amount.
    EXPECT_EQ(TohyoFunakenList[1].Tohyogaku.value(), 200);
    EXPECT_EQ(g.TextMatrix(3, 6), u"200円"_s);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(Back(g, 2, 0), 0xFF8080);
    EXPECT_TRUE(txtItem->hasFocus());
    EXPECT_TRUE(messages.isEmpty());

    // Enter in an empty box, and a pasted text that is no number.
    txtItem->clear();
    QTest::keyClick(txtItem, Qt::Key_Return);
    txtItem->setText(u"1万"_s);
    QTest::keyClick(txtItem, Qt::Key_Enter);
    EXPECT_EQ(messages,
              (QStringList{u"数値が正しく入力されていません。"_s, u"数値が正しく入力されていません。"_s}));
    // The refused text stays and is selected, so the next key typed replaces it; the row does not
    // advance and nothing is stored.
    EXPECT_EQ(txtItem->selectedText(), u"1万"_s);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_FALSE(TohyoFunakenList[0].Tohyogaku.hasValue());
  });
}

TEST_F(BetWindow, DistributesFromTheAmountBox) {
  Add(odds::kTansho, 1, true, 2.0);
  Add(odds::kTansho, 2, true, 4.0);
  Add(odds::kTansho, 3, true, 8.0);
  Add(odds::kTansho, 4, false, 5.0, 700);
  Run([&](QDialog& d) {
    auto* txtPack = Child<QLineEdit>(d, u"txtPack"_s);
    auto* opt2 = Child<QRadioButton>(d, u"optPack2"_s);
    opt2->click();
    EXPECT_FALSE(Child<QCheckBox>(d, u"chkPack"_s)->isEnabled());
    EXPECT_EQ(Child<QLabel>(d, u"lblPack"_s)->text(), u"目標利益額"_s);
    Child<QRadioButton>(d, u"optPack1"_s)->click();
    EXPECT_EQ(Child<QLabel>(d, u"lblPack"_s)->text(), u"総投票額"_s);
    txtPack->setFocus();
    QTest::keyClicks(txtPack, u"1099"_s);
    QTest::keyClick(txtPack, Qt::Key_Return);
    // 1099 is cut to 1000 before it is shared out.
    EXPECT_EQ(txtPack->text(), u"1000"_s);
    vt::FlexGrid& g = Bet(d);
    // Stakes go by the inverse of the odds: 1/2, 1/4 and 1/8 of 1,000 give about 571, 286 and 143,
    // which come out in hundreds as 600, 300 and 100. The ticket that is no target keeps its 700,
    // hence the sum of 1,700.
    EXPECT_EQ(g.TextMatrix(2, 6) + g.TextMatrix(3, 6) + g.TextMatrix(4, 6), u"600円300円100円"_s);
    EXPECT_EQ(Child<vt::FlexGrid>(d, u"grdSum"_s)->TextMatrix(1, 0), u"1,700円"_s);
    // The step buttons: 100 at a time, up to 9,999,900.
    auto* updPack = Child<vt::UpDown>(d, u"updPack"_s);
    updPack->StepBy(1);
    EXPECT_EQ(txtPack->text(), u"1100"_s);
    txtPack->setText(u"9999900"_s);
    updPack->StepBy(1);
    EXPECT_EQ(txtPack->text(), u"9999900"_s);
    // A failure is reported after the redraw: the target stakes stay cleared.
    txtPack->setText(u"200"_s);
    // 200 cannot give three targets 100 each.
    Child<QPushButton>(d, u"cmdPack"_s)->click();
    EXPECT_EQ(messages, QStringList{u"総投票額が少な過ぎるため配分できません。"_s});
    EXPECT_EQ(g.TextMatrix(2, 6), QString());
    EXPECT_EQ(g.TextMatrix(5, 6), u"700円"_s);
  });
}

TEST_F(BetWindow, ReverseSwapsColoursAndCompositeOdds) {
  Add(odds::kTansho, 1, true, 2.0);
  Add(odds::kTansho, 2, false, 4.0);
  Run([&](QDialog& d) {
    vt::FlexGrid& g = Bet(d);
    vt::FlexGrid& o = *Child<vt::FlexGrid>(d, u"grdOdds"_s);
    // Column 3 holds the composite odds of the targets, column 5 those of the other tickets.
    EXPECT_EQ(o.TextMatrix(1, 3) + u'|' + o.TextMatrix(1, 5), u"2.00|4.00"_s);
    // Column 1 is for all tickets together: 1 / (1/2 + 1/4) = 1.33. Reversing the targets leaves
    // it as it is and swaps the other two.
    EXPECT_EQ(o.TextMatrix(1, 1), u"1.33"_s);
    Choose(d, u"MenuReverse"_s);
    EXPECT_EQ(Back(g, 2, 1), odds::kColorNotTarget);
    EXPECT_EQ(Back(g, 3, 1), odds::kColorTarget);
    EXPECT_FALSE(TohyoFunakenList[0].HaibunTaisho);
    EXPECT_TRUE(TohyoFunakenList[1].HaibunTaisho);
    EXPECT_EQ(o.TextMatrix(1, 3) + u'|' + o.TextMatrix(1, 5), u"4.00|2.00"_s);
    Choose(d, u"MenuUnchecked"_s);
    // With no target left there is nothing to combine, so the cell is blank.
    EXPECT_EQ(o.TextMatrix(1, 3), QString());
  });
}

TEST_F(BetWindow, OddsUpdateAndClearsRedrawTheList) {
  Add(odds::kTansho, 1, true, 2.0, 300);
  Add(odds::kTansho, 2, true, 4.0, 500);
  update = [] { TohyoFunakenList[0].Odds = vt::null; };
  Run([&](QDialog& d) {
    vt::FlexGrid& g = Bet(d);
    Choose(d, u"MenuOdds"_s);
    EXPECT_EQ(oddsUpdates, 1);
    EXPECT_EQ(g.TextMatrix(2, 7), QString());
    EXPECT_EQ(g.TextMatrix(2, 8), QString());
    // The ticket that lost its odds drops out of the composite, which leaves the 4.0 of the
    // second.
    EXPECT_EQ(Child<vt::FlexGrid>(d, u"grdOdds"_s)->TextMatrix(1, 1), u"4.00"_s);
    Choose(d, u"MenuClear"_s);  // the current row: the first
    EXPECT_FALSE(TohyoFunakenList[0].Tohyogaku.hasValue());
    EXPECT_EQ(Child<vt::FlexGrid>(d, u"grdSum"_s)->TextMatrix(1, 0), u"500円"_s);
    Choose(d, u"MenuClearAll"_s);
    EXPECT_EQ(Child<vt::FlexGrid>(d, u"grdSum"_s)->TextMatrix(1, 0), u"0円"_s);
    Choose(d, u"MenuDeleteAll"_s);
    EXPECT_EQ(basData::intTohyoFunakenCount, 0);
  });
}

// A ticket left the list without the calculator being told (as a refresh of
// the odds window removes scratched tickets): the row that still shows it
// acts on no other ticket.
void ChooseItem(QDialog& d, const QString& key) {
  // Does what BetWindow::Choose does, as a free function: the case table below lies outside the
  // fixture and cannot reach its protected members.
  vt::PopupMenu& menu = *d.findChild<vt::PopupMenu*>();
  menu.Action(menu.IndexOf(key))->trigger();
}

struct StaleRowCase {
  const char* label;
  std::function<void(QDialog&)> act;
  // Makes GoogleTest print the label in place of the raw bytes of the struct.
  friend void PrintTo(const StaleRowCase& c, std::ostream* os) { *os << c.label; }
};

class BetStaleRow : public BetWindow, public testing::WithParamInterface<StaleRowCase> {};

TEST_P(BetStaleRow, ActsOnNoOtherTicket) {
  Add(odds::kNirentan, 12, true, 5.0, 300);
  Add(odds::kSanrentan, 456, true, 80.0, 700);
  Run([&](QDialog& d) {
    vt::FlexGrid& g = Bet(d);
    g.Select(2, 1);
    ASSERT_EQ(g.TextMatrix(2, 2), u"2連単"_s);
    // Removed behind the dialog's back: row 2 still shows 2連単 12, but index 0 of the list is now
    // 3連単 456. An action that went by the row number alone would change or delete that ticket.
    odds::RemoveTohyoFunaken(odds::kNirentan, 12);
    GetParam().act(d);
    ASSERT_EQ(TohyoFunakenList.size(), 1u);
    const basData::TohyoFunaken& t = TohyoFunakenList[0];
    EXPECT_EQ(t.Kumiban, 456);
    EXPECT_EQ(t.Tohyogaku.value(), 700);
    EXPECT_TRUE(t.HaibunTaisho);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Actions, BetStaleRow,
    testing::Values(StaleRowCase{"Stake",
                                 [](QDialog& d) {
                                   auto* txtItem = d.findChild<QLineEdit*>(u"txtItem"_s);
                                   txtItem->setText(u"500"_s);
                                   QTest::keyClick(txtItem, Qt::Key_Return);
                                 }},
                    StaleRowCase{"CheckBox",
                                 [](QDialog& d) {
                                   vt::FlexGrid& g = *d.findChild<vt::FlexGrid*>(u"grdBet"_s);
                                   g.Select(2, 1);
                                   // Acting on the wrong ticket would clear HaibunTaisho of 456,
                                   // which the test expects to stay set.
                                   g.SetCellChecked(vt::flexUnchecked);
                                 }},
                    StaleRowCase{"ClearStake", [](QDialog& d) { ChooseItem(d, u"MenuClear"_s); }},
                    StaleRowCase{"Delete", [](QDialog& d) { ChooseItem(d, u"MenuDelete"_s); }}),
    [](const testing::TestParamInfo<StaleRowCase>& i) { return std::string(i.param.label); });

// The odds window closes the dialog while it reports a failure: the dialog
// closes and its handler does nothing more.
TEST_F(BetWindow, ClosedFromOutsideDuringAReport) {
  Add(odds::kTansho, 1, true, 2.0);
  Add(odds::kTansho, 2, true, 3.0);
  // UnloadForm is called from within the report, so the Enter handler resumes in a dialog that has
  // already been closed.
  onMessage = [] { frmBet::UnloadForm(); };
  Run([&](QDialog& d) {
    vt::FlexGrid& g = Bet(d);
    g.Select(3, 1);
    auto* txtItem = Child<QLineEdit>(d, u"txtItem"_s);
    // 50 is a number but below the smallest stake of 100, so it draws the range message and not
    // the one for bad input.
    txtItem->setText(u"50"_s);
    QTest::keyClick(txtItem, Qt::Key_Return);
    EXPECT_EQ(messages, QStringList{u"有効な値の範囲を超えています。"_s});
    // The grid is read after the close, so the dialog object must outlive UnloadForm until its
    // handler has returned. An accepted stake would have moved the row from 3 to 2.
    EXPECT_EQ(g.Row(), 3);
    EXPECT_FALSE(d.isVisible());
  });
}

}  // namespace
}  // namespace testing_odds

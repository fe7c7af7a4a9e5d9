// The print selection dialog on the offscreen platform: the kind and the
// races it proposes, the kind change and the select buttons, the clicks on
// the race list, the printer box with the remembered printer, the caution
// about the prediction method, and what 印刷 and キャンセル leave behind.

#include "printing/frmPrintSelect.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

#include "common/basRegistry.h"
#include "common/frmMsgBox.h"
#include "platform/dayserial.h"
#include "platform/printer.h"
#include "prediction/YosoSettings.h"
#include "printfixture.h"
#include "support/testsession.h"
#include "support/windowwatch.h"

using namespace Qt::StringLiterals;

namespace {

// Each test stores a day, then lets Select run the dialog while a callback works its widgets.
// Expectations inside the callback see the live dialog; those after Select read dlg_, which keeps
// the outcome once the window has closed.
class PrintSelectTest : public PrintTest {
 protected:
  // SelectPrint with `act` on the shown dialog; the dialog is cancelled
  // when `act` leaves it open.
  bool Select(qint16 intRNumber, const std::function<void(QWidget*)>& act) {
    // The callback has to be registered before SelectPrint, because that call comes back only when
    // the dialog has been closed.
    testsupport::WhenShown(u"frmPrintSelect"_s, [act](QWidget* w) {
      act(w);
      // Without this click a callback that leaves the dialog open would keep SelectPrint from
      // returning. A failed ASSERT in the callback leaves only the callback, so the cancel still
      // runs.
      if (w->isVisible()) Click(w, u"cmdCancel"_s);
    });
    return dlg_.SelectPrint(kDay, kJyo, intRNumber, *testsupport::StoredSession());
  }
  static void Click(QWidget* w, const QString& name) {
    // Looking up QAbstractButton finds push buttons and radio buttons alike. An unknown name gives
    // null, so the name must be the widget's exact object name.
    QTest::mouseClick(w->findChild<QAbstractButton*>(name), Qt::LeftButton);
  }
  static QListWidget* List(QWidget* w) { return w->findChild<QListWidget*>(u"lstRace"_s); }
  // The race numbers of the checked lines.
  static std::vector<int> Checked(QWidget* w) {
    std::vector<int> races;
    QListWidget* list = List(w);
    for (int i = 0; i < list->count(); ++i) {
      // The race number comes from the line's user data, not from its row, so the result holds
      // race numbers in list order.
      if (list->item(i)->checkState() == Qt::Checked)
        races.push_back(list->item(i)->data(Qt::UserRole).toInt());
    }
    return races;
  }
  // Both ends are included: Races(1, 6) gives 1 to 6. A start above the end gives an empty list.
  static std::vector<int> Races(int from, int to) {
    std::vector<int> r;
    for (int i = from; i <= to; ++i) r.push_back(i);
    return r;
  }
  // Asks about all twelve numbers even when the day has fewer races, so a race wrongly reported
  // beyond the day's last one would show up in the comparison.
  std::vector<int> Chosen() const {
    std::vector<int> r;
    for (int i = 1; i <= 12; ++i) {
      if (dlg_.PrintRace(i)) r.push_back(i);
    }
    return r;
  }
  // The fallback "none" tells a value that was never written from a stored printer key.
  static QString RememberedPrinter() {
    return basRegistry::RegReadValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey, u"Printer"_s,
                                     u"none"_s)
        .toString();
  }

  // GoogleTest builds a new fixture for each test, so no choice carries over from one test's
  // dialog to the next.
  frmPrintSelect dlg_;
};

// Race number 0 stands for no particular race. The list sheet takes the whole day, so the list and
// both select buttons are disabled while all twelve lines are checked.
TEST_F(PrintSelectTest, WithoutARaceTheListSheetOfEveryRaceIsProposed) {
  AddDay(kDay, 12);
  const bool confirmed = Select(0, [](QWidget* w) {
    EXPECT_TRUE(w->findChild<QRadioButton*>(u"optMode1"_s)->isChecked());
    EXPECT_EQ(Checked(w), Races(1, 12));
    EXPECT_FALSE(List(w)->isEnabled());
    EXPECT_FALSE(w->findChild<QPushButton*>(u"cmdAllSet1"_s)->isEnabled());
    EXPECT_FALSE(w->findChild<QPushButton*>(u"cmdAllSet2"_s)->isEnabled());
    EXPECT_EQ(List(w)->item(0)->text(), u" 01R  予選"_s);
    EXPECT_EQ(w->findChild<QLabel*>(u"lblDate"_s)->text(), u"2014年05月10日"_s);
    EXPECT_EQ(w->findChild<QLabel*>(u"lblJyo"_s)->text(), u"平和島"_s);
    EXPECT_EQ(w->windowTitle(), u"印刷の選択"_s);
    Click(w, u"cmdPrint"_s);
  });
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(dlg_.PrintMode(), 1);
  EXPECT_EQ(dlg_.PrintDate(), kDay);
  EXPECT_EQ(dlg_.PrintJyo(), kJyo);
  EXPECT_EQ(Chosen(), Races(1, 12));
  EXPECT_EQ(dlg_.SelectPrinter(), vt::kPdfDeviceID);
  // Printing stores the printer as device, driver and port joined by commas, whereas SelectPrinter
  // gives the device alone.
  EXPECT_EQ(RememberedPrinter(), u"PDF ファイル,PDF,FILE:"_s);
}

TEST_F(PrintSelectTest, WithARaceTheRaceFormOfThatRaceIsProposed) {
  AddDay(kDay, 9);
  const bool confirmed = Select(5, [](QWidget* w) {
    EXPECT_TRUE(w->findChild<QRadioButton*>(u"optMode2"_s)->isChecked());
    EXPECT_EQ(Checked(w), std::vector<int>{5});
    EXPECT_TRUE(List(w)->isEnabled());
    EXPECT_EQ(List(w)->count(), 9);
    // Checking race 5 must not highlight its line: a click on a line's text toggles it only when
    // the highlight moves there, so a preset highlight would swallow the first click.
    EXPECT_EQ(List(w)->currentRow(), -1);
    Click(w, u"cmdPrint"_s);
  });
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(dlg_.PrintMode(), 2);
  EXPECT_EQ(Chosen(), std::vector<int>{5});
}

// Race 11 of a nine-race day has no line to check, so the dialog opens with an empty selection.
TEST_F(PrintSelectTest, ARaceTheDayLacksChecksNothingAndPrintingIsRefused) {
  AddDay(kDay, 9);
  const bool confirmed = Select(11, [this](QWidget* w) {
    EXPECT_TRUE(Checked(w).empty());
    Click(w, u"cmdPrint"_s);
    // The message is checked while the dialog is still open, since a refused print must not close
    // it. Select then cancels, which is why the result is false and the getters stay at zero.
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, u"印刷レースが選択されていません。"_s);
    EXPECT_EQ(messages_[0].buttons, vbExclamation);
    EXPECT_TRUE(w->isVisible());
  });
  EXPECT_FALSE(confirmed);
  EXPECT_EQ(dlg_.PrintMode(), 0);
  EXPECT_EQ(dlg_.PrintDate(), 0);
  EXPECT_EQ(dlg_.PrintJyo(), 0);
  EXPECT_TRUE(Chosen().empty());
  EXPECT_EQ(RememberedPrinter(), u"none"_s);
}

TEST_F(PrintSelectTest, ChangingTheKindChecksEveryRaceOrNone) {
  AddDay(kDay, 6);
  // Opening with race 5 starts on the second kind. Going to the first kind and back clears the
  // list instead of restoring race 5.
  Select(5, [](QWidget* w) {
    Click(w, u"optMode1"_s);
    EXPECT_EQ(Checked(w), Races(1, 6));
    EXPECT_FALSE(List(w)->isEnabled());
    Click(w, u"optMode2"_s);
    EXPECT_TRUE(Checked(w).empty());
    EXPECT_TRUE(List(w)->isEnabled());
    Click(w, u"cmdAllSet1"_s);
    EXPECT_EQ(Checked(w), Races(1, 6));
    Click(w, u"cmdAllSet2"_s);
    EXPECT_TRUE(Checked(w).empty());
  });
}

TEST_F(PrintSelectTest, AClickOnTheKindAlreadySelectedKeepsTheChosenRaces) {
  AddDay(kDay, 6);
  Select(5, [](QWidget* w) {
    Click(w, u"cmdAllSet1"_s);
    // Row 1 is race 2, so 1, 3, 4, 5 and 6 stay checked. This is neither every race nor none, so a
    // kind change run again by the next click would be noticed.
    List(w)->item(1)->setCheckState(Qt::Unchecked);
    Click(w, u"optMode2"_s);  // already the kind
    EXPECT_EQ(Checked(w), (std::vector<int>{1, 3, 4, 5, 6}));
    EXPECT_TRUE(List(w)->isEnabled());
    // The keyboard changes the kind as a click does.
    QRadioButton* one = w->findChild<QRadioButton*>(u"optMode1"_s);
    one->setFocus();
    QTest::keyClick(one, Qt::Key_Space);
    EXPECT_EQ(Checked(w), Races(1, 6));
    Click(w, u"optMode1"_s);
    EXPECT_EQ(Checked(w), Races(1, 6));
    EXPECT_FALSE(List(w)->isEnabled());
  });
}

TEST_F(PrintSelectTest, AClickOnTheTextOfALineTogglesItAsItsBoxDoes) {
  AddDay(kDay, 6);
  Select(5, [](QWidget* w) {
    QListWidget* list = List(w);
    QWidget* view = list->viewport();
    // The point lies 20 pixels right of the line's centre, to hit the text and not the check box
    // at its left.
    auto textOf = [list](int row) { return list->visualItemRect(list->item(row)).center() + QPoint(20, 0); };
    // The box's place depends on the widget style, so the style is asked for it. The option must
    // declare a check indicator, or the style has no box to place.
    auto boxOf = [list](int row) {
      QStyleOptionViewItem option;
      option.initFrom(list);
      option.rect = list->visualItemRect(list->item(row));
      option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
      return list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list).center();
    };
    QTest::mouseClick(view, Qt::LeftButton, {}, textOf(1));  // race 2, not highlighted
    EXPECT_EQ(Checked(w), (std::vector<int>{2, 5}));
    QTest::mouseClick(view, Qt::LeftButton, {}, textOf(1));  // already highlighted: no change
    EXPECT_EQ(Checked(w), (std::vector<int>{2, 5}));
    // This click both hits the box and moves the highlight. If each toggled the line, race 3 would
    // end unchecked again.
    QTest::mouseClick(view, Qt::LeftButton, {}, boxOf(2));  // race 3's box: toggled once
    EXPECT_EQ(Checked(w), (std::vector<int>{2, 3, 5}));
    QTest::mouseClick(view, Qt::LeftButton, {}, boxOf(4));  // race 5's box: unchecked
    EXPECT_EQ(Checked(w), (std::vector<int>{2, 3}));
    list->setFocus();
    // The last click was on row 4, so the first Down reaches row 5, the last of six, and the
    // second has nowhere further to go.
    QTest::keyClick(list, Qt::Key_Down);  // the keyboard moves the highlight only
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(Checked(w), (std::vector<int>{2, 3}));
    EXPECT_NE(list->currentRow(), 1);
  });
}

TEST_F(PrintSelectTest, CancelLeavesTheRememberedPrinterAndReportsThePrinterLastShown) {
  vt::SetPrinterListHook([] {
    return std::vector<vt::PrinterInfo>{{u"A"_s, u"da"_s, u"pa"_s, true}, {u"B"_s, u"db"_s, u"pb"_s, false}};
  });
  AddDay(kDay, 3);
  const bool confirmed = Select(0, [](QWidget* w) {
    auto* box = w->findChild<QComboBox*>(u"cboPrinter"_s);
    EXPECT_EQ(box->currentText(), u"A"_s);
    // Only the box changes here; Select then cancels. SelectPrinter still reports B, while the
    // mode stays 0 and nothing is written to the registry.
    box->setCurrentIndex(1);
  });
  EXPECT_FALSE(confirmed);
  EXPECT_EQ(dlg_.SelectPrinter(), u"B"_s);
  EXPECT_EQ(dlg_.PrintMode(), 0);
  EXPECT_EQ(RememberedPrinter(), u"none"_s);
}

// A remembered value has the form device,driver,port, and all three parts must match an installed
// printer for it to be proposed.
struct RememberCase {
  const char* name;
  const char16_t* remembered;  // null: none
  bool systemDefault;          // printer A is the system's default
  const char16_t* shown;
};
// GoogleTest calls this to show the parameter by its name in failure output instead of dumping its
// bytes.
void PrintTo(const RememberCase& c, std::ostream* os) { *os << c.name; }

class RememberedPrinterTest : public PrintSelectTest, public testing::WithParamInterface<RememberCase> {};

TEST_P(RememberedPrinterTest, TheRememberedPrinterBeatsTheDefaultOnlyOnItsWholeKey) {
  const RememberCase& c = GetParam();
  vt::SetPrinterListHook([&c] {
    return std::vector<vt::PrinterInfo>{{u"A"_s, u"da"_s, u"pa"_s, c.systemDefault},
                                        {u"B"_s, u"db"_s, u"pb"_s, false}};
  });
  // The value must be in the registry before the dialog opens, as the proposed printer depends on
  // it.
  if (c.remembered != nullptr) {
    basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey, u"Printer"_s,
                               basRegistry::REG_SZ, QString::fromUtf16(c.remembered));
  }
  AddDay(kDay, 3);
  const bool confirmed = Select(0, [](QWidget* w) { Click(w, u"cmdPrint"_s); });
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(dlg_.SelectPrinter(), QString::fromUtf16(c.shown));
  const std::vector<vt::PrinterInfo> printers = vt::InstalledPrinters();
  for (const vt::PrinterInfo& p : printers) {
    if (p.DeviceID == dlg_.SelectPrinter()) {
      // Confirming replaces a key that did not match: with "B,dx,pb" remembered, A is proposed and
      // "A,da,pa" is stored afterwards.
      EXPECT_EQ(RememberedPrinter(), p.DeviceID + u',' + p.DriverName + u',' + p.PortName);
    }
  }
}

// "B,dx,pb" names device B, but its driver is not db, so the system default A wins. With C
// remembered, no such printer and no default, the PDF entry is left.
INSTANTIATE_TEST_SUITE_P(Keys, RememberedPrinterTest,
                         testing::Values(RememberCase{"Remembered", u"B,db,pb", true, u"B"},
                                         RememberCase{"SameNameOtherDriver", u"B,dx,pb", true, u"A"},
                                         RememberCase{"SameNameOtherPort", u"B,db,px", true, u"A"},
                                         RememberCase{"NoneRemembered", nullptr, true, u"A"},
                                         RememberCase{"NoSystemDefault", u"C,dc,pc", false, u"PDF ファイル"}),
                         [](const testing::TestParamInfo<RememberCase>& p) {
                           // The name becomes part of the test's name, so it must be unique in the
                           // list and made of letters, digits or underscores.
                           return std::string(p.param.name);
                         });

struct CautionCase {
  const char* name;
  qint16 mode, defaultMode, theory;
  bool shown;
};
void PrintTo(const CautionCase& c, std::ostream* os) { *os << c.name; }

class CautionTest : public PrintSelectTest, public testing::WithParamInterface<CautionCase> {};

// The three settings are put in place before the dialog opens. The text is copied out in the
// callback because the label belongs to the dialog, and a case without caution expects an empty
// text.
TEST_P(CautionTest, TheCautionTellsWhenTheToolbarsMethodIsNotTheDefault) {
  const CautionCase& c = GetParam();
  basData::intYosoMode = c.mode;
  basData::intDefaultMode = c.defaultMode;
  basData::intYosoTheory = c.theory;
  AddDay(kDay, 1);
  QString caution;
  Select(0, [&caution](QWidget* w) { caution = w->findChild<QLabel*>(u"lblCaution"_s)->text(); });
  EXPECT_EQ(caution,
            c.shown ? u"レース予想にはツール バーで選択されている\n予想方法が使用されます。"_s : QString());
}

// The caution appears when mode and default differ. Mode 2 also needs theory 1 to count as the
// default: 2, 2, 3 shows it although the modes agree, while mode 3 with theory 0 does not.
INSTANTIATE_TEST_SUITE_P(Methods, CautionTest,
                         testing::Values(CautionCase{"SoftAsDefault", 1, 1, 1, false},
                                         CautionCase{"SoftNotDefault", 1, 2, 1, true},
                                         CautionCase{"UserAutomaticAsDefault", 2, 2, 1, false},
                                         CautionCase{"UserParticularTheory", 2, 2, 3, true},
                                         CautionCase{"UserNotDefault", 2, 1, 1, true},
                                         CautionCase{"LearnedAsDefault", 3, 3, 0, false},
                                         CautionCase{"LearnedNotDefault", 3, 1, 0, true}),
                         [](const testing::TestParamInfo<CautionCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace

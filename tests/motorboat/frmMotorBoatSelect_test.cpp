// The selection dialog on the offscreen platform: what the menu command and
// the data window preselect, the venue's use periods, the checks of the
// number, and what 選択 and キャンセル leave behind.

#include "motorboat/frmMotorBoatSelect.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <ostream>

#include "mbfixture.h"
#include "support/windowwatch.h"

namespace {

using namespace Qt::StringLiterals;
using namespace testing_mb;

// Runs the modal selection dialog with a scripted action and checks what it proposes, refuses and
// hands back. Select registers the action, calls ShowForm, which returns once the dialog closes,
// and gives back whether a choice was made. The result is then read from dlg_. That one dialog
// object lasts for the whole test, so the number chosen last and the kind set in MotorBoat carry
// over from one Select to the next.
class SelectTest : public MotorBoatTest {
 protected:
  // ShowForm with `act` on the shown dialog; cancelled when `act` leaves it
  // open.
  bool Select(const std::function<void(QWidget*)>& act, qint16 intJyo = 0, qint16 intNumber = 0,
              double datUse = 0) {
    // Registered before ShowForm, which blocks until the dialog closes. The action is captured by
    // copy. An action that ends with an accepted choice has hidden the dialog, so the cancel is
    // for those that leave it open; without it ShowForm would not return.
    testsupport::WhenShown(u"frmMotorBoatSelect"_s, [act](QWidget* w) {
      act(w);
      if (w->isVisible()) Click(w, u"cmdCancel"_s);
    });
    return dlg_.ShowForm(intJyo, intNumber, datUse);
  }
  static void Click(QWidget* w, const QString& name) {
    QTest::mouseClick(w->findChild<QPushButton*>(name), Qt::LeftButton);
  }
  static QListWidget* Periods(QWidget* w) { return w->findChild<QListWidget*>(u"lstUseKikan"_s); }
  static QLineEdit* Number(QWidget* w) { return w->findChild<QLineEdit*>(u"txtNumber"_s); }
  static QStringList Lines(QWidget* w) {
    QStringList out;
    for (int i = 0; i < Periods(w)->count(); ++i) out << Periods(w)->item(i)->text();
    return out;
  }
  // Boat renewals of venue 12.
  void BoatRenewals() {
    // Three renewals a year apart give three periods, each older one ending on 31 March before the
    // next start.
    for (int year : {2022, 2023, 2024}) Renewal(12, 2, vt::ToSerial(year, 4, 1));
  }

  frmMotorBoatSelect dlg_;
};

TEST_F(SelectTest, FromTheMenuTheFirstVenueNumberOneAndTheCurrentPeriodAreProposed) {
  // The zero defaults of Select stand for the menu command, which passes no venue, number or date.
  const bool accepted = Select([](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), u"モーター選択"_s);
    EXPECT_EQ(w->findChild<QComboBox*>(u"cboJyo"_s)->currentText(), u"桐生"_s);
    EXPECT_EQ(w->findChild<QComboBox*>(u"cboJyo"_s)->count(), 24);
    EXPECT_EQ(Number(w)->text(), u"1"_s);
    // A venue without renewals has the one period whose start is unknown.
    EXPECT_EQ(Lines(w), QStringList{u"不明       ～ "_s});
    EXPECT_EQ(Periods(w)->currentRow(), 0);
    Click(w, u"cmdSelect"_s);
  });
  EXPECT_TRUE(accepted);
  EXPECT_EQ(dlg_.Jyo(), 1);
  EXPECT_EQ(dlg_.Number(), 1);
  EXPECT_EQ(dlg_.UseStartDate(), vt::kSerialUnknownUseStart);
}

TEST_F(SelectTest, FromTheDataWindowItsBoatAndTheFirstPeriodStartingOnOrBeforeItsDateAreProposed) {
  BoatRenewals();
  // Set before ShowForm, since the title, the periods and the proposed number depend on it;
  // without it the dialog asks for a motor.
  dlg_.MotorBoat = 2;
  const bool accepted = Select(
      [](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), u"ボート選択"_s);
        EXPECT_EQ(w->findChild<QComboBox*>(u"cboJyo"_s)->currentIndex(), 11);
        EXPECT_EQ(Number(w)->text(), u"23"_s);
        EXPECT_EQ(Lines(w), (QStringList{u"2024/04/01 ～ "_s, u"2023/04/01 ～ 2024/03/31"_s,
                                         u"2022/04/01 ～ 2023/03/31"_s}));
        // 2023-09-01 is compared with the starts from the newest down: 2024-04-01 is too late,
        // 2023-04-01 fits, so row 1 is chosen.
        EXPECT_EQ(Periods(w)->currentRow(), 1);
        Click(w, u"cmdSelect"_s);
      },
      12, 23, vt::ToSerial(2023, 9, 1));
  EXPECT_TRUE(accepted);
  EXPECT_EQ(dlg_.Jyo(), 12);
  EXPECT_EQ(dlg_.Number(), 23);
  // What comes back is the start of the chosen period, not the date passed in.
  EXPECT_EQ(dlg_.UseStartDate(), vt::ToSerial(2023, 4, 1));
}

TEST_F(SelectTest, ADateBeforeEveryPeriodKeepsTheCurrentOneAndAnotherVenueListsItsOwn) {
  BoatRenewals();
  dlg_.MotorBoat = 2;
  Select(
      [](QWidget* w) {
        // The date 2020-01-01 is older than the oldest start, 2022-04-01, so no period matches and
        // the newest stays chosen.
        EXPECT_EQ(Periods(w)->currentRow(), 0);
        w->findChild<QComboBox*>(u"cboJyo"_s)->setCurrentIndex(3);
        EXPECT_EQ(Lines(w), QStringList{u"不明       ～ "_s});
        EXPECT_EQ(Periods(w)->currentRow(), 0);
      },
      12, 23, vt::ToSerial(2020, 1, 1));
}

// The number proposed is one the venue has in the chosen period, of the
// kind asked: its lowest, or the number chosen last where the venue has it.
TEST_F(SelectTest, AVenueProposesANumberItHasTheLastChosenFirst) {
  TheRaces();
  // A second motor and boat at the venue, so that the lowest number and the last chosen one can
  // differ.
  rows_.Entrant(race3, 4, 4012, {{u"モーター番号"_s, 15}, {u"ボート番号"_s, 41}});
  auto jyo = [](QWidget* w) { return w->findChild<QComboBox*>(u"cboJyo"_s); };
  ASSERT_TRUE(Select([&](QWidget* w) {
    jyo(w)->setCurrentIndex(kJyo - 1);
    EXPECT_EQ(Number(w)->text(), u"12"_s);
    // Accepting 15 makes it the last number chosen, which the next call builds on.
    Number(w)->setText(u"15"_s);
    Click(w, u"cmdSelect"_s);
  }));
  EXPECT_EQ(dlg_.Number(), 15);

  Select([&](QWidget* w) {
    jyo(w)->setCurrentIndex(kJyo - 1);
    EXPECT_EQ(Number(w)->text(), u"15"_s);
    // A venue without races leaves the box as it is.
    jyo(w)->setCurrentIndex(0);
    EXPECT_EQ(Number(w)->text(), u"15"_s);
  });

  dlg_.MotorBoat = 2;
  Select([&](QWidget* w) {
    jyo(w)->setCurrentIndex(kJyo - 1);
    // The last choice, 15, is a motor and no boat of this venue has that number, so the lowest
    // boat is proposed, 30 rather than 41.
    EXPECT_EQ(Number(w)->text(), u"30"_s);
  });
}

TEST_F(SelectTest, CancelAfterChangingEverythingChoosesNothing) {
  BoatRenewals();
  dlg_.MotorBoat = 2;
  const bool accepted = Select(
      [](QWidget* w) {
        w->findChild<QComboBox*>(u"cboJyo"_s)->setCurrentIndex(4);
        Number(w)->setText(u"55"_s);
        Click(w, u"cmdCancel"_s);
      },
      12, 23, vt::ToSerial(2023, 9, 1));
  EXPECT_FALSE(accepted);
  // The getters stay at zero although venue, number and period were preset and then changed: only
  // 選択 fills them.
  EXPECT_EQ(dlg_.Jyo(), 0);
  EXPECT_EQ(dlg_.Number(), 0);
  EXPECT_EQ(dlg_.UseStartDate(), 0);
}

// --- The number -----------------------------------------------------------

struct NumberCase {
  const char* typed;
  // The text doubles as the expected outcome, since the test takes an empty message to mean
  // accepted.
  const char* message;  // "" accepted
  const char* shown;    // the box afterwards
  int number;           // accepted number
};
// GoogleTest finds this by argument type and names a case by its typed text instead of dumping the
// struct's bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

// WithParamInterface adds only the parameter. TestWithParam would bring in testing::Test a second
// time, beside the one from SelectTest.
class NumberTest : public SelectTest, public testing::WithParamInterface<NumberCase> {};

TEST_P(NumberTest, OnlyAWholeNumberFromOneTo200IsAccepted) {
  const NumberCase& c = GetParam();
  // Filled inside the action, because focus and selection must be read while the dialog is still
  // open; Select cancels it right after.
  bool focused = false, selected = false;
  const bool accepted = Select([&](QWidget* w) {
    Number(w)->setText(QString::fromUtf8(c.typed));
    Click(w, u"cmdSelect"_s);
    EXPECT_EQ(Number(w)->text(), QString::fromUtf8(c.shown));
    focused = Number(w)->hasFocus();
    // For an empty box both sides are empty, so the comparison holds there too.
    selected = Number(w)->selectedText() == Number(w)->text();
  });
  const QString message = QString::fromUtf8(c.message);
  EXPECT_EQ(accepted, message.isEmpty());
  if (message.isEmpty()) {
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(dlg_.Number(), c.number);
  } else {
    EXPECT_EQ(messages, QStringList{message});
    EXPECT_EQ(icons, QList<qint32>{48});
    EXPECT_TRUE(focused);
    EXPECT_TRUE(selected);
    // A refused number leaves the dialog open, Select cancels it, and so nothing is chosen.
    EXPECT_EQ(dlg_.Number(), 0);
  }
}

// Both ends of the range are tried with their outside neighbours where it matters: 200 passes, 201
// and 0 are out of range. Empty text and letters get the other message, and "007" passes as 7.
// Refused text stays in the box as typed.
INSTANTIATE_TEST_SUITE_P(Cases, NumberTest,
                         testing::Values(NumberCase{"007", "", "7", 7}, NumberCase{"200", "", "200", 200},
                                         NumberCase{"0", "有効な値の範囲を超えています。", "0", 0},
                                         NumberCase{"201", "有効な値の範囲を超えています。", "201", 0},
                                         NumberCase{"", "数値が正しく入力されていません。", "", 0},
                                         NumberCase{"ab", "数値が正しく入力されていません。", "ab", 0}));

}  // namespace

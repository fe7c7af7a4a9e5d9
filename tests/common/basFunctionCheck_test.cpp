// The shared input checks of the dialogs: a whole number in a text box and
// a from-to pair of dates.

#include "common/basFunctionCheck.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <ostream>

#include "platform/vberror.h"

namespace {

using namespace Qt::StringLiterals;

// A dialog's page with two controls, active, the focus on the first.
class CheckPage : public testing::Test {
 protected:
  // The focus checks need an active window, so the page is shown and activated before the focus is
  // set, and the pending events are handled before a test begins.
  void SetUp() override {
    auto* layout = new QVBoxLayout(&page_);
    layout->addWidget(first_ = new QLineEdit(&page_));
    layout->addWidget(txt_ = new QLineEdit(&page_));
    layout->addWidget(dtpFrom_ = new QDateEdit(&page_));
    layout->addWidget(dtpTo_ = new QDateEdit(&page_));
    page_.show();
    QApplication::setActiveWindow(&page_);
    first_->setFocus();
    QApplication::processEvents();
  }

  // Parent of the controls below and so their owner; the pointers only refer to them.
  QWidget page_;
  QLineEdit* first_ = nullptr;
  QLineEdit* txt_ = nullptr;
  QDateEdit* dtpFrom_ = nullptr;
  QDateEdit* dtpTo_ = nullptr;
};

// One content of the box with its inclusive bounds. A float holds whole numbers exactly up to
// 16777216, so 9999900 keeps its last digit.
struct NumericCase {
  const char* text;
  float min, max;
  const char* rewritten;  // the box's text afterwards
  qint32 error;           // 0: passes
  const char* message;
};
void PrintTo(const NumericCase& c, std::ostream* os) {
  *os << '"' << c.text << "\" in " << c.min << ".." << c.max;
}

// Adds only the parameter interface, because TestWithParam would bring in testing::Test a second
// time beside the one from CheckPage.
class CheckNumericTextTest : public CheckPage, public testing::WithParamInterface<NumericCase> {};

TEST_P(CheckNumericTextTest, RewritesTheWholeNumberOrFails) {
  const NumericCase& c = GetParam();
  txt_->setText(QString::fromUtf8(c.text));
  qint32 error = 0;
  QString message;
  // The exception is turned into a number and a message, so that passing and failing cases run
  // through the same comparisons; a pass has to leave 0 and an empty message.
  try {
    basFunction::CheckNumericText(*txt_, c.min, c.max);
  } catch (const vt::VbError& e) {
    error = e.Number();
    message = e.Description();
  }
  EXPECT_EQ(error, c.error);
  EXPECT_EQ(message, QString::fromUtf8(c.message));
  EXPECT_EQ(txt_->text(), QString::fromUtf8(c.rewritten));
  // An overflow is not ErrInput: it takes the other branch, where the focus has to stay on the
  // first box.
  if (error == vt::ErrInput) {
    // The offending box has the focus with its whole text selected.
    EXPECT_EQ(QApplication::focusWidget(), txt_);
    EXPECT_EQ(txt_->selectedText(), txt_->text());
  } else {
    EXPECT_EQ(QApplication::focusWidget(), first_);
  }
}

const char kNotANumber[] = "数値が正しく入力されていません。";
const char kOutOfRange[] = "有効な値の範囲を超えています。";

// The order of the steps shows in the results. Text that is no number stays as typed; a number is
// rounded, written back and only then held against the bounds, so 12.6 becomes 13 and fails
// against 12. Halves go to the even neighbour: 12.5 gives 12, 13.5 gives 14. 3000000000 is beyond
// the 32-bit limit of 2147483647, so it overflows before anything is rewritten.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckNumericTextTest,
    testing::Values(
        NumericCase{"12.5", 1, 100, "12", 0, ""},  // halves to the even number
        NumericCase{"13.5", 1, 100, "14", 0, ""}, NumericCase{" 7 ", 1, 100, "7", 0, ""},
        NumericCase{"-2.5", -10, 10, "-2", 0, ""}, NumericCase{"1", 1, 12, "1", 0, ""},  // the bounds pass
        NumericCase{"12", 1, 12, "12", 0, ""}, NumericCase{"0", 1, 12, "0", vt::ErrInput, kOutOfRange},
        NumericCase{"12.6", 1, 12, "13", vt::ErrInput, kOutOfRange},  // rewritten, then refused
        NumericCase{"9999950", 100, 9999900, "9999950", vt::ErrInput, kOutOfRange},
        // Thousands separators of the locale, between groups of three.
        NumericCase{"1,000", 1, 100000, "1000", 0, ""}, NumericCase{"1000", 1, 100000, "1000", 0, ""},
        NumericCase{"1,000,000", 1, 9999900, "1000000", 0, ""},
        NumericCase{" -1,234.5 ", -10000, 0, "-1234", 0, ""},
        NumericCase{"1,0,0", 1, 100000, "1,0,0", vt::ErrInput, kNotANumber},
        NumericCase{"1,00", 1, 100000, "1,00", vt::ErrInput, kNotANumber},
        NumericCase{",100", 1, 100000, ",100", vt::ErrInput, kNotANumber},
        NumericCase{"abc", 1, 12, "abc", vt::ErrInput, kNotANumber},
        NumericCase{"", 1, 12, "", vt::ErrInput, kNotANumber},
        NumericCase{"１２", 1, 12, "１２", vt::ErrInput, kNotANumber},
        NumericCase{"5a", 1, 12, "5a", vt::ErrInput, kNotANumber},
        NumericCase{"3000000000", 1, 12, "3000000000", vt::ErrOverflow, "オーバーフローしました。"}));

TEST_F(CheckPage, DateRangeRefusesAnEndBeforeTheStart) {
  dtpFrom_->setDate(QDate(2024, 3, 2));
  dtpTo_->setDate(QDate(2024, 3, 2));
  EXPECT_NO_THROW(basFunction::CheckDateRange(*dtpFrom_, *dtpTo_));  // equal dates pass
  // A check that passes leaves the focus where it was.
  EXPECT_EQ(QApplication::focusWidget(), first_);

  dtpTo_->setDate(QDate(2024, 3, 1));
  try {
    basFunction::CheckDateRange(*dtpFrom_, *dtpTo_);
    FAIL() << "an end before the start passed";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrInput);
    EXPECT_EQ(e.Description(), u"期間終了日に開始日以前の日付が入力されています。"_s);
  }
  // The refusal moves the focus to the end date, not to the start date.
  EXPECT_TRUE(dtpTo_->hasFocus());
}

}  // namespace

/*
 * Tests a pair of arrows that steps the whole number in a buddy text box and keeps it within a
 * range. The box holds the number: each step reads its text, falls back on the last value if that
 * is no number, and writes the limited result back. The tests drive this through StepBy and
 * through real clicks on the child buttons named "up" and "down", which also move the focus and
 * emit Change.
 */
#include "platform/updown.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <ostream>

namespace {

using namespace Qt::StringLiterals;

class UpDownTest : public testing::Test {
 protected:
  // The boxes and the arrows are children of window_, which deletes them, so the fixture keeps
  // plain pointers. The second box gives the focus a place to start from.
  void SetUp() override {
    window_.resize(200, 60);
    box_ = new QLineEdit(&window_);
    box_->setGeometry(0, 0, 80, 22);
    other_ = new QLineEdit(&window_);
    other_->setGeometry(0, 30, 80, 22);
    upd_ = new vt::UpDown(&window_);
    upd_->setGeometry(82, 0, 16, 22);
    upd_->SetRange(0, 100);
    upd_->SetBuddy(box_);
  }

  QWidget window_;
  QLineEdit* box_ = nullptr;
  QLineEdit* other_ = nullptr;
  vt::UpDown* upd_ = nullptr;
};

TEST_F(UpDownTest, StepsTheTypedNumberWithinTheRange) {
  box_->setText(u"98"_s);
  // 98 + 1 is 99, then 99 + 5 = 104 stops at 100; below, 3 - 5 = -2 stops at 0.
  upd_->StepBy(1);
  EXPECT_EQ(box_->text(), u"99"_s);
  upd_->StepBy(5);
  EXPECT_EQ(box_->text(), u"100"_s);
  box_->setText(u"3"_s);
  upd_->StepBy(-5);
  EXPECT_EQ(box_->text(), u"0"_s);
  // A text that is no whole number steps from the value last set.
  box_->setText(u"abc"_s);
  upd_->StepBy(2);
  EXPECT_EQ(box_->text(), u"2"_s);
  // A number typed beyond the range comes back into it.
  box_->setText(u"250"_s);
  // 250 - 1 = 249 is still too high and becomes 100.
  upd_->StepBy(-1);
  EXPECT_EQ(box_->text(), u"100"_s);
}

TEST_F(UpDownTest, ClickingAnArrowStepsAndPutsTheFocusInTheBuddy) {
  window_.show();
  // The focus check needs a window that is really shown and active.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  window_.activateWindow();
  other_->setFocus();
  box_->setText(u"7"_s);
  auto* down = upd_->findChild<QToolButton*>(u"down"_s);
  ASSERT_NE(down, nullptr);
  QTest::mouseClick(down, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(box_->text(), u"6"_s);
  EXPECT_TRUE(box_->hasFocus());
}

struct StepCase {
  QString text;  // in the box before
  int steps;
  QString after;
};
void PrintTo(const StepCase& c, std::ostream* os) {
  *os << '"' << c.text.toStdString() << "\" " << (c.steps > 0 ? "+" : "") << c.steps;
}

class UpDownStepTest : public testing::TestWithParam<StepCase> {};

TEST_P(UpDownStepTest, StepsTheNumberInTheBoxWithinTheBounds) {
  QLineEdit box;
  vt::UpDown upd;
  upd.SetBuddy(&box);
  upd.SetRange(15, 75);
  box.setText(GetParam().text);
  const int n = GetParam().steps;
  // Single steps, so the limit applies after each one.
  for (int i = 0; i < std::abs(n); ++i) upd.StepBy(n > 0 ? 1 : -1);
  EXPECT_EQ(box.text(), GetParam().after);
}

// 200 + 1 = 201 is cut to 75, and 3 - 1 = 2 is raised to 15. The empty text and "abc" step from
// 15, the lower bound: up gives 16, down gives 14 and so 15 again.
INSTANTIATE_TEST_SUITE_P(Cases, UpDownStepTest,
                         testing::Values(StepCase{u"15"_s, 1, u"16"_s}, StepCase{u"40"_s, -3, u"37"_s},
                                         StepCase{u"75"_s, 1, u"75"_s}, StepCase{u"15"_s, -1, u"15"_s},
                                         StepCase{u"200"_s, 1, u"75"_s}, StepCase{u"3"_s, -1, u"15"_s},
                                         StepCase{u""_s, 1, u"16"_s}, StepCase{u"abc"_s, -1, u"15"_s}));

TEST(UpDownChangeTest, TheArrowsStepAndSaySo) {
  QWidget form;
  auto* box = new QLineEdit(u"20"_s, &form);
  auto* upd = new vt::UpDown(&form);
  upd->SetBuddy(box);
  upd->SetRange(0, 20);
  QSignalSpy changes(upd, &vt::UpDown::Change);
  form.show();
  QTest::mouseClick(upd->findChild<QToolButton*>(u"down"_s), Qt::LeftButton);
  EXPECT_EQ(box->text(), u"19"_s);
  QTest::mouseClick(upd->findChild<QToolButton*>(u"up"_s), Qt::LeftButton);
  QTest::mouseClick(upd->findChild<QToolButton*>(u"up"_s), Qt::LeftButton);
  EXPECT_EQ(box->text(), u"20"_s);
  // The third click finds the box at its limit of 20 and changes nothing, yet it counts as a
  // Change.
  EXPECT_EQ(changes.count(), 3);

  // Disabling the control disables its child buttons too, so the click neither steps nor signals.
  upd->setEnabled(false);
  QTest::mouseClick(upd->findChild<QToolButton*>(u"down"_s), Qt::LeftButton);
  EXPECT_EQ(box->text(), u"20"_s);
  EXPECT_EQ(changes.count(), 3);
}

}  // namespace

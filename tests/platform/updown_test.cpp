#include "platform/updown.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

using namespace Qt::StringLiterals;

class UpDownTest : public testing::Test {
 protected:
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
  upd_->StepBy(-1);
  EXPECT_EQ(box_->text(), u"100"_s);
}

TEST_F(UpDownTest, ClickingAnArrowStepsAndPutsTheFocusInTheBuddy) {
  window_.show();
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

}  // namespace

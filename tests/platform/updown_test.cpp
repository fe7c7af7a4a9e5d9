// The up-down control of a number box: its arrows step the number in the
// box within the bounds, from whatever the box holds.

#include "platform/updown.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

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
  for (int i = 0; i < std::abs(n); ++i) upd.StepBy(n > 0 ? 1 : -1);
  EXPECT_EQ(box.text(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpDownStepTest,
                         testing::Values(StepCase{u"15"_s, 1, u"16"_s}, StepCase{u"40"_s, -3, u"37"_s},
                                         StepCase{u"75"_s, 1, u"75"_s}, StepCase{u"15"_s, -1, u"15"_s},
                                         StepCase{u"200"_s, 1, u"75"_s}, StepCase{u"3"_s, -1, u"15"_s},
                                         StepCase{u""_s, 1, u"16"_s}, StepCase{u"abc"_s, -1, u"15"_s}));

TEST(UpDownTest, TheArrowsStepAndSaySo) {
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
  EXPECT_EQ(changes.count(), 3);

  upd->setEnabled(false);
  QTest::mouseClick(upd->findChild<QToolButton*>(u"down"_s), Qt::LeftButton);
  EXPECT_EQ(box->text(), u"20"_s);
  EXPECT_EQ(changes.count(), 3);
}

}  // namespace

// The progress dialog on the offscreen platform with a test owner whose job
// loops over races: the race and the count it shows, the controls the job
// drives, "中止", Esc and the close box during the loop, and a job that
// fails.

#include "common/frmProgress.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <ostream>

#include "common/basFunction.h"
#include "common/frmMsgBox.h"
#include "platform/dayserial.h"
#include "platform/ui.h"
#include "platform/vberror.h"
#include "support/windowwatch.h"

using namespace Qt::StringLiterals;

namespace {

// Race n of the loop: race 1..12 at 平和島 on 2024-05-01, then the next day.
qint32 RaceOf(int n) {
  return basFunction::MakeRaceID(vt::ToSerial(2024, 5, 1) + (n - 1) / 12, 4, (n - 1) % 12 + 1);
}

// An owner whose job selects its races, then counts them as the back-test
// does: the race reported, a hook that acts as the user during the race,
// pending events let run, Cancel read.
class TestOwner : public QWidget, public ProgressOwner {
 public:
  QWidget* OwnerWindow() override { return this; }
  QString ProgressCaption() const override { return u"集計実行中 . . ."_s; }
  void Execute(frmProgress& progress) override {
    onScreen = progress.isVisible();
    caption = progress.windowTitle();
    progress.ShowStep(u"集計レースの選択処理中 . . ."_s);
    if (duringStep) duringStep(progress);
    progress.ShowCounter();
    for (int n = 1; n <= intTotal; ++n) {
      progress.PrintProgress(RaceOf(n), n, intTotal);
      intRaces = n;
      if (duringRace) duringRace(progress, n);
      vt::DoEvents();
      if (progress.Cancel()) {
        stillShown = progress.isVisible();
        stopEnabled = progress.findChild<QPushButton*>(u"cmdStop"_s)->isEnabled();
        break;
      }
    }
    cancelled = progress.Cancel();
  }

  int intTotal = 10;
  std::function<void(frmProgress&)> duringStep;
  std::function<void(frmProgress&, int)> duringRace;
  bool onScreen = false;
  QString caption;
  int intRaces = 0;
  bool stillShown = false;
  bool stopEnabled = true;
  bool cancelled = false;
};

template <class T>
T* Child(QWidget& w, const QString& name) {
  return w.findChild<T*>(name);
}

class ProgressTest : public testing::Test {
 protected:
  void SetUp() override {
    frmMsgBox::SetHook([this](const QString& m, qint32 b, const QString&) {
      messages_.push_back(m);
      icons_.push_back(b & 240);
      shownWhileReported_ = testsupport::FindShownWindow(u"frmProgress"_s) != nullptr;
      return vbOK;
    });
  }
  void TearDown() override { frmMsgBox::SetHook({}); }

  TestOwner owner_;
  QStringList messages_;
  std::vector<qint32> icons_;
  bool shownWhileReported_ = false;
};

TEST_F(ProgressTest, RunsTheJobOnceOnScreenAndClosesWhenItReturns) {
  QString stepText;
  int stepTop = -1, countTop = -1;
  bool hiddenDuringStep = false, shownForCounting = false;
  owner_.duringStep = [&](frmProgress& p) {
    stepText = Child<QLabel>(p, u"lblCurrent"_s)->text();
    stepTop = Child<QLabel>(p, u"lblCurrent"_s)->y();
    hiddenDuringStep = Child<QProgressBar>(p, u"prgProgress"_s)->isHidden() &&
                       Child<QLabel>(p, u"lblPercent"_s)->isHidden() &&
                       Child<QPushButton>(p, u"cmdStop"_s)->isHidden();
  };
  owner_.duringRace = [&](frmProgress& p, int n) {
    if (n != 1) return;
    countTop = Child<QLabel>(p, u"lblCurrent"_s)->y();
    shownForCounting = !Child<QProgressBar>(p, u"prgProgress"_s)->isHidden() &&
                       !Child<QLabel>(p, u"lblPercent"_s)->isHidden() &&
                       !Child<QPushButton>(p, u"cmdStop"_s)->isHidden();
  };
  frmProgress::ShowForm(owner_);

  EXPECT_TRUE(owner_.onScreen);
  EXPECT_EQ(owner_.caption, u"集計実行中 . . ."_s);
  EXPECT_EQ(stepText, u"集計レースの選択処理中 . . ."_s);
  EXPECT_EQ(stepTop, vt::TwipsToPixels(540));
  EXPECT_TRUE(hiddenDuringStep);
  EXPECT_EQ(countTop, vt::TwipsToPixels(270));
  EXPECT_TRUE(shownForCounting);
  EXPECT_EQ(owner_.intRaces, 10);
  EXPECT_FALSE(owner_.cancelled);
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_EQ(testsupport::FindShownWindow(u"frmProgress"_s), nullptr);
}

struct ShownCase {
  int value;
  int total;
  QString count;
  int bar;
};
void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.value << "/" << c.total; }

class PrintProgressTest : public ProgressTest, public testing::WithParamInterface<ShownCase> {};

TEST_P(PrintProgressTest, ShowsTheRaceTheCountAndTheShare) {
  QString race, count;
  int bar = -1;
  owner_.intTotal = 0;
  owner_.duringStep = [&](frmProgress& p) {
    p.ShowCounter();
    p.PrintProgress(basFunction::MakeRaceID(vt::ToSerial(2024, 5, 1), 4, 12), GetParam().value,
                    GetParam().total);
    race = Child<QLabel>(p, u"lblCurrent"_s)->text();
    count = Child<QLabel>(p, u"lblPercent"_s)->text();
    bar = Child<QProgressBar>(p, u"prgProgress"_s)->value();
  };
  frmProgress::ShowForm(owner_);
  EXPECT_EQ(race, u"2024年05月01日 平和島 12R"_s);
  EXPECT_EQ(count, GetParam().count);
  EXPECT_EQ(bar, GetParam().bar);
}

INSTANTIATE_TEST_SUITE_P(Counts, PrintProgressTest,
                         testing::Values(ShownCase{12, 48, u"12/48　(25%)"_s, 25},
                                         ShownCase{1, 3, u"1/3　(33%)"_s, 33},
                                         ShownCase{48, 48, u"48/48　(100%)"_s, 100}));

// However fast the races come, the last one is shown with a full bar.
TEST_F(ProgressTest, TheLastRaceIsAlwaysShown) {
  QString race, count;
  owner_.intTotal = 200;
  owner_.duringRace = [&](frmProgress& p, int n) {
    if (n != 200) return;
    race = Child<QLabel>(p, u"lblCurrent"_s)->text();
    count = Child<QLabel>(p, u"lblPercent"_s)->text();
  };
  frmProgress::ShowForm(owner_);
  EXPECT_EQ(race, basFunction::FormatRaceID(RaceOf(200)));
  EXPECT_EQ(count, u"200/200　(100%)"_s);
}

struct StopCase {
  const char* label;
  void (*stop)(frmProgress&);
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.label; }

class StopTest : public ProgressTest, public testing::WithParamInterface<StopCase> {};

// The request comes while race 3 is examined and is seen when the job lets
// events run after it: race 3 is the last, the dialog shows until the job
// has returned, and "中止" cannot be pressed again.
TEST_P(StopTest, EndsTheLoopAfterTheRaceInHand) {
  owner_.duringRace = [this](frmProgress& p, int n) {
    if (n == 3) QTimer::singleShot(0, &p, [this, &p] { GetParam().stop(p); });
  };
  frmProgress::ShowForm(owner_);
  EXPECT_EQ(owner_.intRaces, 3);
  EXPECT_TRUE(owner_.cancelled);
  EXPECT_TRUE(owner_.stillShown);
  EXPECT_FALSE(owner_.stopEnabled);
  EXPECT_EQ(testsupport::FindShownWindow(u"frmProgress"_s), nullptr);
  EXPECT_TRUE(messages_.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, StopTest,
    testing::Values(StopCase{"中止", [](frmProgress& p) { Child<QPushButton>(p, u"cmdStop"_s)->click(); }},
                    StopCase{"Esc", [](frmProgress& p) { QTest::keyClick(&p, Qt::Key_Escape); }},
                    StopCase{"the close box", [](frmProgress& p) { p.close(); }}));

// While the job selects its races "中止" is not shown: Esc stops nothing.
TEST_F(ProgressTest, EscBeforeTheCountIsShownIsNoStop) {
  owner_.duringStep = [](frmProgress& p) {
    QTest::keyClick(&p, Qt::Key_Escape);
    vt::DoEvents();
  };
  frmProgress::ShowForm(owner_);
  EXPECT_FALSE(owner_.cancelled);
  EXPECT_EQ(owner_.intRaces, 10);
}

TEST_F(ProgressTest, AFailureIsReportedWhileTheDialogShowsAndEndsTheJob) {
  owner_.duringRace = [](frmProgress&, int n) {
    if (n == 2) vt::Raise(vt::ErrFailure, u"集計に失敗しました。"_s);
  };
  frmProgress::ShowForm(owner_);
  EXPECT_EQ(owner_.intRaces, 2);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(messages_[0], u"集計に失敗しました。"_s);
  EXPECT_EQ(icons_[0], vbCritical);
  EXPECT_TRUE(shownWhileReported_);
  EXPECT_EQ(testsupport::FindShownWindow(u"frmProgress"_s), nullptr);
}

}  // namespace

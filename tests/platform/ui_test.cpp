// Starting a window's job once the window is on screen.

#include "platform/ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

namespace {

void RunEventsFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(WhenOnScreen, RunsOnceTheWindowIsExposed) {
  QWidget w;
  w.resize(200, 100);
  w.show();
  int runs = 0;
  bool exposed = false;
  vt::WhenOnScreen(&w, [&] {
    ++runs;
    exposed = w.windowHandle() != nullptr && w.windowHandle()->isExposed();
  });
  EXPECT_EQ(runs, 0);  // never inside the call
  RunEventsFor(300);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(exposed);
}

TEST(WhenOnScreen, NothingRunsForAWindowThatWentFirst) {
  int runs = 0;
  {
    QWidget w;
    w.show();
    vt::WhenOnScreen(&w, [&] { ++runs; });
  }
  RunEventsFor(100);
  EXPECT_EQ(runs, 0);
}

TEST(WhenOnScreen, AHiddenWindowRunsAfterTheTimeOut) {
  QWidget w;
  int runs = 0;
  QElapsedTimer since;
  since.start();
  vt::WhenOnScreen(
      &w, [&] { ++runs; }, 300);
  RunEventsFor(20);
  // A loaded machine may have let the time-out pass already.
  if (since.elapsed() < 300) {
    EXPECT_EQ(runs, 0);
  }
  RunEventsFor(600);
  EXPECT_EQ(runs, 1);
}

}  // namespace

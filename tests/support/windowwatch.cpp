/*
 * Finds windows by object name and acts on them from 20 ms timers, which keep firing inside the
 * event loop of a modal window that holds up its caller. WhenShown serves one showing and frees
 * its own timer and clock; WindowAnswerer goes on until destroyed. JobStopWays supplies actions to
 * pass to either.
 */
#include "windowwatch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

namespace testsupport {

QWidget* FindShownWindow(const QString& objectName) {
  const auto tops = QApplication::topLevelWidgets();
  for (QWidget* w : tops) {
    if (w->objectName() == objectName && w->isVisible()) return w;
  }
  return nullptr;
}

void WhenShown(const QString& objectName, std::function<void(QWidget*)> act, int delayMs, int timeoutMs) {
  auto* timer = new QTimer;
  auto* clock = new QElapsedTimer;
  clock->start();
  QObject::connect(timer, &QTimer::timeout, [=] {
    QWidget* w = FindShownWindow(objectName);
    // Past the timeout the polling ends without `act` and without a failure, so the caller must
    // check that it ran.
    if (w == nullptr && clock->elapsed() < timeoutMs) return;
    timer->stop();
    timer->deleteLater();
    delete clock;
    if (w == nullptr) return;
    // The window may be destroyed during the delay: as context object it then cancels the call.
    QTimer::singleShot(delayMs, w, [act, p = QPointer<QWidget>(w)] {
      if (p) act(p);
    });
  });
  timer->start(20);
}

WindowAnswerer::WindowAnswerer(const QString& objectName, std::function<void(QWidget*)> act)
    : timer_(new QTimer) {
  // The window answered last, so that a showing is answered once.
  auto answered = std::make_shared<QPointer<QWidget>>();
  QObject::connect(timer_, &QTimer::timeout, [objectName, act, answered, count = count_] {
    QWidget* w = FindShownWindow(objectName);
    // The QPointer turns null when its window is destroyed, so a new window at the same address
    // still counts as another.
    if (w == nullptr || w == answered->data()) return;
    *answered = w;
    ++*count;
    act(w);
  });
  timer_->start(20);
}

WindowAnswerer::~WindowAnswerer() { delete timer_; }

const std::vector<JobStop>& JobStopWays() {
  static const std::vector<JobStop> ways = {
      {"the stop button",
       [](QWidget* w) {
         auto* stop = w->findChild<QPushButton*>(QStringLiteral("cmdStop"));
         ASSERT_NE(stop, nullptr);
         ASSERT_EQ(stop->text(), QStringLiteral("中止"));
         stop->click();
         EXPECT_FALSE(stop->isEnabled());
       }},
      {"Esc", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }},
      {"the close box", [](QWidget* w) { w->close(); }},
  };
  return ways;
}

}  // namespace testsupport

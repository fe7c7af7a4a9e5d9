#include "platform/ui.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace vt {

QFont DialogFont() {
  QFont f;
  f.setFamilies({QStringLiteral("Meiryo UI"), QStringLiteral("Noto Sans CJK JP"),
                 QStringLiteral("Noto Sans JP"), QStringLiteral("sans-serif")});
  f.setPointSize(9);
  return f;
}

void SetBusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

void RestoreCursor() {
  while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
}

BusyCursor::~BusyCursor() {
  if (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
}

void DoEvents() { QApplication::processEvents(QEventLoop::AllEvents); }

namespace {
std::function<void()>& BeepHook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

void Beep() {
  if (BeepHook()) {
    BeepHook()();
  } else {
    QApplication::beep();
  }
}

void SetBeepHook(std::function<void()> hook) { BeepHook() = std::move(hook); }

void WhenOnScreen(QWidget* w, std::function<void()> fn, int timeoutMs) {
  // The window system tells of the exposure through its event queue, after
  // the events already posted: look again until it has.
  auto* timer = new QTimer(w);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, w, [w, timer, clock, fn = std::move(fn), timeoutMs] {
    const QWindow* window = w->windowHandle();
    if (!(window != nullptr && window->isExposed()) && clock->elapsed() < timeoutMs) return;
    timer->stop();
    timer->deleteLater();
    fn();
  });
  timer->start(0);
}

int VbButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return vbLeftButton;
    case Qt::RightButton: return vbRightButton;
    case Qt::MiddleButton: return vbMiddleButton;
    default: return 0;
  }
}

int VbButtons(Qt::MouseButtons buttons) {
  return ((buttons & Qt::LeftButton) ? vbLeftButton : 0) | ((buttons & Qt::RightButton) ? vbRightButton : 0) |
         ((buttons & Qt::MiddleButton) ? vbMiddleButton : 0);
}

int VbShift(Qt::KeyboardModifiers modifiers) {
  return ((modifiers & Qt::ShiftModifier) ? vbShiftMask : 0) |
         ((modifiers & Qt::ControlModifier) ? vbCtrlMask : 0) |
         ((modifiers & Qt::AltModifier) ? vbAltMask : 0);
}

}  // namespace vt

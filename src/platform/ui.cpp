/*
 * Fits widgets to the font in use, drives the application's pointer, event queue and beep, and
 * turns Qt button and modifier flags into the vb constants. The geometry helpers read the current
 * sizes, so they run after the controls are placed, and they enlarge but do not shrink. The
 * pointer functions share QApplication's stack of override cursors; Beep and SetBeepHook share one
 * stored function.
 */
#include "platform/ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace vt {

QFont DialogFont() {
  QFont f;
  f.setFamilies({QStringLiteral("Meiryo UI"), QStringLiteral("Noto Sans CJK JP"),
                 QStringLiteral("Noto Sans JP"), QStringLiteral("sans-serif")});
  f.setPointSize(9);
  return f;
}

int WidenToText(QLabel* label) {
  const QFontMetrics fm(label->font());
  int need = 0;
  for (const QString& line : label->text().split(u'\n')) need = std::max(need, fm.horizontalAdvance(line));
  const QMargins m = label->contentsMargins();
  need += m.left() + m.right() + 2 * label->margin();
  const int extra = std::max(0, need - label->width());
  if (extra > 0) label->resize(need, label->height());
  return extra;
}

int WidenToText(QAbstractButton* button) {
  const int extra = std::max(0, button->sizeHint().width() - button->width());
  if (extra > 0) button->resize(button->width() + extra, button->height());
  return extra;
}

void KeepBelowTitle(QGroupBox* frame) {
  // Polishing applies the style and font first; contentsRect depends on both, so measuring earlier
  // could give the wrong title height.
  frame->ensurePolished();
  const QRect inside = frame->contentsRect();
  const QList<QWidget*> controls = frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  int top = inside.bottom(), bottom = inside.top();
  for (const QWidget* w : controls) {
    top = std::min(top, w->y());
    bottom = std::max(bottom, w->geometry().bottom());
  }
  // With the inside starting at 18 and the highest control at y 12, the shift is 6. Controls
  // already clear of the title give zero or less and stay put.
  const int shift = inside.top() - top;
  if (controls.isEmpty() || shift <= 0) return;
  for (QWidget* w : controls) w->move(w->x(), w->y() + shift);
  // bottom was taken before the move, hence the added shift: 95 + 6 against an inner bottom of 98
  // makes the box 3 px taller.
  const int over = bottom + shift - inside.bottom();
  if (over > 0) frame->resize(frame->width(), frame->height() + over);
}

void SetBusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

void RestoreCursor() {
  while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
}

// Pops a single cursor, so nested scopes keep the outer hourglass. The check covers a
// RestoreCursor during the scope, which has already emptied the stack.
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
  // w is both the timer's parent and the connection's context, so destroying it ends the polling
  // and the captured pointers are not used afterwards.
  QObject::connect(timer, &QTimer::timeout, w, [w, timer, clock, fn = std::move(fn), timeoutMs] {
    const QWindow* window = w->windowHandle();
    if (!(window != nullptr && window->isExposed()) && clock->elapsed() < timeoutMs) return;
    // Stopping comes before fn: if fn runs pending events, a live zero-interval timer would fire
    // again and start fn twice. The timer is still emitting here, so it is deleted later.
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

// Several buttons may be down at once: left and right together give 1 | 2 = 3.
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

#include "platform/ui.h"

#include <QApplication>
#include <QCursor>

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

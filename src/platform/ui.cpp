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

}  // namespace vt

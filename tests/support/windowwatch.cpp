#include "windowwatch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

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
    if (w == nullptr && clock->elapsed() < timeoutMs) return;
    timer->stop();
    timer->deleteLater();
    delete clock;
    if (w == nullptr) return;
    QTimer::singleShot(delayMs, w, [act, p = QPointer<QWidget>(w)] {
      if (p) act(p);
    });
  });
  timer->start(20);
}

}  // namespace testsupport

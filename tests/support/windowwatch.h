#pragma once
// Acting on a modal window that the code under test opens and waits on:
// WhenShown polls the top-level windows and, once one named `objectName` is
// visible, runs `act` on it (inside the modal window's own event loop).

#include <QString>
#include <QWidget>
#include <functional>

namespace testsupport {

// Polls every 20 ms for up to `timeoutMs`; `delayMs` waits after the window
// appeared before acting. Returns at once; `act` runs later.
void WhenShown(const QString& objectName, std::function<void(QWidget*)> act, int delayMs = 0,
               int timeoutMs = 10000);

// The visible top-level window named `objectName`, or null.
QWidget* FindShownWindow(const QString& objectName);

}  // namespace testsupport

#pragma once
// Acting on a modal window that the code under test opens and waits on:
// WhenShown polls the top-level windows and, once one named `objectName` is
// visible, runs `act` on it (inside the modal window's own event loop).

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

class QTimer;

namespace testsupport {

// Polls every 20 ms for up to `timeoutMs`; `delayMs` waits after the window
// appeared before acting. Returns at once; `act` runs later.
void WhenShown(const QString& objectName, std::function<void(QWidget*)> act, int delayMs = 0,
               int timeoutMs = 10000);

// Answers every showing of a modal window named `objectName` with `act`
// while it lives, and counts them: for windows that the code under test may
// open any number of times (or not at all).
class WindowAnswerer {
 public:
  WindowAnswerer(const QString& objectName, std::function<void(QWidget*)> act);
  ~WindowAnswerer();
  WindowAnswerer(const WindowAnswerer&) = delete;
  WindowAnswerer& operator=(const WindowAnswerer&) = delete;
  // The showings answered so far.
  int Count() const { return *count_; }

 private:
  std::shared_ptr<int> count_ = std::make_shared<int>(0);
  QTimer* timer_;
};

// The three ways a user stops a job window: its "中止" button (cmdStop),
// Esc and the close box. For a table of cases:
//   testing::ValuesIn(testsupport::JobStopWays())
struct JobStop {
  const char* label;
  void (*stop)(QWidget*);
};
inline void PrintTo(const JobStop& s, std::ostream* os) { *os << s.label; }
const std::vector<JobStop>& JobStopWays();

// The visible top-level window named `objectName`, or null.
QWidget* FindShownWindow(const QString& objectName);

}  // namespace testsupport

// vantorel-today: today's race schedule without a window (see
// raceday/dayruncommand.h and docs/man/vantorel-today.1): the programme, the
// pre-race pages, the live odds at the marks, the results and final odds,
// one request at a time, a line per change (--json: one object per line).
//
// Exit status: 0 the day (or the pass) done, 1 a database failure, 2 a usage
// error, 3 the day ended without its programme, 4 stopped by an interrupt.

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <climits>
#include <csignal>
#include <memory>

#include "common/toolcommandline.h"
#include "platform/dayserial.h"
#include "raceday/dayruncommand.h"

using namespace Qt::StringLiterals;

namespace {

volatile std::sig_atomic_t g_interrupted = 0;
// The interrupt wakes the wait through this pair: the handler writes a
// byte, the wait's event loop reads it.
int g_wake[2] = {-1, -1};

void OnInterrupt(int) {
  g_interrupted = 1;
  raceday::RequestTodayStop();
  if (g_wake[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_wake[1], &byte, 1);
  }
}

// Waits in the event loop until the clock reaches `untilMs`: one timer set
// for then (looked at again should the clock have been set meanwhile), cut
// short by an interrupt.
bool WaitUntil(raceday::Ms untilMs) {
  while (!g_interrupted) {
    const qint64 left = untilMs - vt::CurrentDateTime().toMSecsSinceEpoch();
    if (left <= 0) return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    std::unique_ptr<QSocketNotifier> wake;
    if (g_wake[0] >= 0) {
      wake = std::make_unique<QSocketNotifier>(g_wake[0], QSocketNotifier::Read);
      QObject::connect(wake.get(), &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    }
    timer.start(static_cast<int>(std::min<qint64>(left, INT_MAX)));
    if (!g_interrupted) loop.exec();
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(u"Vantorel"_s);
  QStringList args = QCoreApplication::arguments();
  args.removeFirst();
  QTextStream out(stdout);
  QTextStream err(stderr);
  if (toolcommandline::AnswerVersionOrHelp(args, u"vantorel-today"_s, raceday::TodayHelp(), out)) return 0;
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_wake) != 0) g_wake[0] = g_wake[1] = -1;
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  return raceday::RunTodayCommand(args, out, err, WaitUntil);
}

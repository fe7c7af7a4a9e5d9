// vantorel-today: today's race schedule without a window (see
// raceday/dayruncommand.h and docs/man/vantorel-today.1): the programme, the
// pre-race pages, the live odds at the marks, the results and final odds,
// one request at a time, a line per change (--json: one object per line).
//
// Exit status: 0 the day (or the pass) done, 1 a database failure, 2 a usage
// error, 3 the day ended without its programme, 4 stopped by an interrupt.

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>
#include <csignal>

#include "common/toolcommandline.h"
#include "platform/dayserial.h"
#include "raceday/dayruncommand.h"

using namespace Qt::StringLiterals;

namespace {

bool g_interrupted = false;

void OnInterrupt(int) {
  g_interrupted = true;
  raceday::RequestTodayStop();
}

// Waits in the event loop until the clock reaches `untilMs`, a second at a
// time so that an interrupt ends the wait.
bool WaitUntil(raceday::Ms untilMs) {
  while (!g_interrupted) {
    const qint64 left = untilMs - vt::CurrentDateTime().toMSecsSinceEpoch();
    if (left <= 0) return true;
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(std::min<qint64>(left, 1000)), &loop, &QEventLoop::quit);
    loop.exec();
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
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  return raceday::RunTodayCommand(args, out, err, WaitUntil);
}

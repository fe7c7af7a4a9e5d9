#pragma once
// vantorel-import run as a process while this thread serves its events (the
// local test server lives on it): its exit status and both streams, and a
// kill or an interrupt whenever `kill` says so (polled every 5 ms).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <QEventLoop>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <csignal>
#include <functional>

namespace testing_tool {

struct Outcome {
  int status = -1;  // -1: did not start, did not end or crashed
  QString out, err;
};

// How `kill` ends the program: killed at once, or interrupted as Ctrl+C
// does (SIGINT, once).
enum class Ending { Kill, Interrupt };

inline Outcome RunServingEvents(const QString& program, const QStringList& arguments,
                                const std::function<bool()>& kill = {}, Ending ending = Ending::Kill) {
  QProcess p;
  p.start(program, arguments);
  Outcome r;
  if (!p.waitForStarted()) {
    ADD_FAILURE() << program.toStdString() << " did not start: " << p.errorString().toStdString();
    return r;
  }
  QEventLoop loop;
  QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
  QTimer poll;
  bool interrupted = false;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (!kill || p.state() != QProcess::Running || interrupted || !kill()) return;
    if (ending == Ending::Kill) {
      p.kill();
    } else {
      ::kill(static_cast<pid_t>(p.processId()), SIGINT);
      interrupted = true;
    }
  });
  poll.start(5);
  QTimer::singleShot(120000, &loop, &QEventLoop::quit);
  if (p.state() == QProcess::Running) loop.exec();
  if (p.state() != QProcess::NotRunning) {
    ADD_FAILURE() << program.toStdString() << " did not end";
    p.kill();
    p.waitForFinished();
  }
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

}  // namespace testing_tool

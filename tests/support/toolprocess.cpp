/*
 * Starts a program and waits for its end in a local event loop, then hands back exit code and
 * output, or a failed test and status -1.
 */
#include "support/toolprocess.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace testsupport {

ToolOutcome RunTool(const QString& program, const QStringList& arguments, const QString& folder,
                    int timeoutMs) {
  QProcess p;
  if (!folder.isEmpty()) p.setWorkingDirectory(folder);
  QEventLoop loop;
  QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  p.start(program, arguments);
  ToolOutcome r;
  if (!p.waitForStarted()) {
    ADD_FAILURE() << program.toStdString() << " did not start: " << p.errorString().toStdString();
    return r;
  }
  // Were the program already over, its finished signal would have come before the loop ran, and
  // exec() would wait out the timeout.
  if (p.state() != QProcess::NotRunning) loop.exec();
  if (p.state() != QProcess::NotRunning) {
    ADD_FAILURE() << program.toStdString() << " did not end";
    p.kill();
    p.waitForFinished();
    return r;
  }
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

}  // namespace testsupport

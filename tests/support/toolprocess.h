#pragma once
// Runs one of the built command-line programs as a process of its own, for
// the tests of the programs as the user runs them. The test's thread keeps
// its events running meanwhile, so that a local test server on it answers
// the program's requests.
//
//   const testsupport::ToolOutcome r = testsupport::RunTool(VT_VANTOREL_TODAY, {u"--once"_s}, dir.path());
//   EXPECT_EQ(r.status, 0) << r.err.toStdString();

#include <QString>
#include <QStringList>

namespace testsupport {

struct ToolOutcome {
  int status = -1;  // the exit status; -1 when it did not start, crashed or did not end in time
  QString out, err;
};

// Runs `program` in `folder` (empty: the test's); a program that does not
// end within `timeoutMs` is killed and fails the test.
ToolOutcome RunTool(const QString& program, const QStringList& arguments, const QString& folder = QString(),
                    int timeoutMs = 120000);

}  // namespace testsupport

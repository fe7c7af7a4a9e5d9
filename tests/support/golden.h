#pragma once
// Files kept beside the tests (golden files of the exports), found from the
// test sources' folder whatever folder the test runs in. (A test's __FILE__
// may be relative to the build folder: the compiler cache rewrites paths.)

#include <QByteArray>
#include <QFile>
#include <QString>

namespace testsupport {

// The bytes of `relative` under the tests' folder ("support/golden/x.txt"),
// or a text naming the missing file.
inline QByteArray ReadTestFile(const QString& relative) {
  QFile f(QStringLiteral(QT_TESTCASE_SOURCEDIR "/") + relative);
  if (!f.open(QIODevice::ReadOnly)) return "missing test file " + relative.toUtf8();
  return f.readAll();
}

}  // namespace testsupport

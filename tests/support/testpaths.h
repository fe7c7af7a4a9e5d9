#pragma once
// Where the tests' own files are (golden files and the like).

#include <QString>

namespace testsupport {

// The tests' source folder with `relative` appended ("support/golden/x.txt").
// Only testpaths.cpp knows the folder, so that no other test file's compile
// command depends on where the clone lies (a compiler cache shared between
// clones then serves them all).
QString TestSourcePath(const QString& relative);

}  // namespace testsupport

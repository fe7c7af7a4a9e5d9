#pragma once
// Where the tests' own files are (golden files and the like).

#include <QString>

namespace testsupport {

// The tests' source folder with `relative` appended ("support/golden/x.txt").
// Only testpaths.cpp knows the folder, so that no other test file's compile
// command depends on where the clone lies (a compiler cache shared between
// clones then serves them all).
QString TestSourcePath(const QString& relative);

// `relative` in the folder "shared" beside the checkout (../shared), where
// the real data that is not part of the project lies; for a checkout made
// in a folder of its own (a work tree), beside the nearest folder above it
// that has one. The path beside the checkout when none has it: the tests
// that read such files skip, saying where they looked.
QString SharedPath(const QString& relative);

}  // namespace testsupport

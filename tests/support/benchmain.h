#pragma once
// The main() of a benchmark executable whose benchmarks make widgets: an
// offscreen application unless a platform is chosen, then the benchmarks
// the command line selects; a race database the benchmarks opened is closed
// before the application goes.
//
//   int main(int argc, char** argv) { return vtbench::RunWidgetBenchmarks(argc, argv); }

#include <benchmark/benchmark.h>

#include <QApplication>

#include "common/globals_db.h"

namespace vtbench {

inline int RunWidgetBenchmarks(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  basData::RaceDatabase.Close();
  return 0;
}

}  // namespace vtbench

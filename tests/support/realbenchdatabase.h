#pragma once
// The race database of the five real months (February to June 2024, see
// realmonths.h) for the views' benchmarks: the association's texts imported
// into a new normal race database through the program's public import
// (pubdata/publicimport.h), as a user gets it. Made once per process, on
// first use (some seconds), in a temporary folder removed when the process
// ends. With VANTOREL_REAL_BENCH_DATABASE naming a file, the database is
// copied from it, and made there first when it does not exist (remove it
// when the import changes):
//   VANTOREL_REAL_BENCH_DATABASE=/tmp/real.mdb build/bench/bench_realviews
//
// The months are not part of the project: without them `path` is empty and
// `missing` says why, and the benchmarks skip with that message.
//
//   const vtgen::RealBenchDatabase& real = vtgen::RealMonthsDatabase();
//   if (real.path.isEmpty()) { state.SkipWithError(real.missing.toStdString()); return; }

#include <QString>

namespace vtgen {

struct RealBenchDatabase {
  QString path;         // the database file; empty when it could not be made
  QString missing;      // why not
  double firstDay = 0;  // first and last race day
  double lastDay = 0;
};

const RealBenchDatabase& RealMonthsDatabase();

}  // namespace vtgen

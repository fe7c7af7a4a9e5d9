#pragma once
// The race database that the views' benchmarks share: five generated years
// of the vendor's data (vendordata.h, seed 1, 2019-01-01 .. 2023-12-31:
// every venue's meetings, racers and rookies, race cards, results and
// payouts) imported into a new normal race database through the program's
// own import (data/importDriver.h), so that its tables, indexes and saved
// queries are those of a user's database. Made once per process, on first
// use (about a minute), in a temporary folder that is removed when the
// process ends. With VANTOREL_BENCH_DATABASE naming a file, the database is
// copied from it, and made there first when it does not exist (remove it
// when the import or the generator changes):
//   VANTOREL_BENCH_DATABASE=/tmp/five.mdb build/bench/bench_racer
//
//   const vtgen::BenchDatabase& five = vtgen::FiveYearDatabase();
//   basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(five.path, true);

#include <QString>

namespace vtgen {

struct BenchDatabase {
  QString path;         // the database file
  double firstDay = 0;  // first and last race day
  double lastDay = 0;
};

const BenchDatabase& FiveYearDatabase();

}  // namespace vtgen

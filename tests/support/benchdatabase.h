#pragma once
// The race databases that the views' benchmarks share.
//
// Five years: the vendor's data generated for 2019-01-01 .. 2023-12-31
// (vendordata.h, seed 1: every venue's meetings, racers and rookies, race
// cards, results and payouts) imported into a new normal race database
// through the program's own import (data/importDriver.h), so that its
// tables, indexes and saved queries are those of a user's database. About
// 262,000 races, 1.6 million entrants, 2.6 million payouts; made in about a
// minute.
//
// Twenty years: the five years and three copies of them shifted back by
// 5, 10 and 15 years (1,826 days each: race ids, days, meeting ids, term
// and registration years), 2004-01-02 .. 2023-12-31, about 1.05 million
// races, 6.3 million entrants, 10.5 million payouts (2.3 GB). Made from the
// five years in one transaction of bulk copies, and the racers' totals
// (data/racertotals.h) made again over the twenty years. Meetings across
// the joins of the copies keep the meeting of the later copy (same id), so
// a few of their days' 日次 do not follow on; the racers are the same in
// every copy.
//
// One year: the vendor's data of 2023 alone, imported as the five years
// (the same seed gives the same data for the same days).
//
// All are made once and kept outside the repository, as "one-year-N.mdb",
// "five-years-N.mdb" and "twenty-years-N.mdb" in the folder named by VANTOREL_BENCH_DIR, or
// else in ~/.cache/vantorel-bench/ of the user's own home (whatever HOME a
// settings sandbox set). N is the version of their making
// (benchdatabase.cpp): a change of the import or the generator that changes
// the data raises it, or remove the files. Each process
// works on its own copy in a temporary folder removed when the process
// ends, with the saved queries brought up to date, so that a benchmark may
// write. VANTOREL_BENCH_DATABASE still names the five years' kept file.
//
//   const vtgen::BenchDatabase& twenty = vtgen::TwentyYearDatabase();
//   basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(twenty.path, true);

#include <QString>

namespace vtgen {

struct BenchDatabase {
  QString path;         // the database file
  double firstDay = 0;  // first and last race day
  double lastDay = 0;
};

// The folder of the kept databases (made when missing).
QString BenchFolder();

const BenchDatabase& OneYearDatabase();
const BenchDatabase& FiveYearDatabase();
const BenchDatabase& TwentyYearDatabase();
// OneYearDatabase() for 1, FiveYearDatabase() for 5, TwentyYearDatabase()
// for 20.
const BenchDatabase& YearsDatabase(int years);

}  // namespace vtgen

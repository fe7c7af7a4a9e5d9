#pragma once
// A generated race database of any span, written straight into the tables
// (not through the import), for benchmarks of the views that read races:
// some 1,600 racers (numbers 3001..4600) with their term statistics, about
// half of the 24 venues racing each day in meetings of six days, 12 races a
// day with six entrants each, results, start timings, techniques, payouts.
//
// A pure function of the seed and the span. Five years are some 1.6 million
// entrant rows.

#include "platform/dbengine.h"

namespace testing_race {

struct GeneratedRaces {
  int intFirstRacer = 3001;
  int intRacers = 1600;
  qint64 lngRaces = 0;
  qint64 lngEntrants = 0;
};

// Writes racers, terms, meetings, race days, races and entrants of the days
// from `datFirst` to `datLast` into an empty race database, in one
// transaction.
GeneratedRaces GenerateRaces(vt::Database& db, double datFirst, double datLast, quint32 seed = 1);

}  // namespace testing_race

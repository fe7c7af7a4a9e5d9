#pragma once
// The association's public files for the import benchmarks
// (publicimport_bench.cpp, raceimport_bench.cpp).

#include <QString>
#include <QStringList>

#include "pubdata/publicimport.h"

namespace benchpublic {

// The public files of the generated year 2024 (the calendar of the vendor
// year: its venue-days, racers and races, as B and K archives, with the
// two handbook terms in force), written once.
const QStringList& YearFiles();

// Imports `files` into the race database at `path` (opened and closed).
pubdata::ImportSummary Import(const QString& path, const QStringList& files);

}  // namespace benchpublic

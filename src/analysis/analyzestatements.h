#pragma once
// The statements each item of the race-data analysis reads in parts
// (analyzestate.h, PeriodPlan), by item number: the rows of their whole
// runs of days are kept under these statements, by the analyses' first
// run over a long period and ahead of it by an import (analyzekeep.h).
// The grid each item lays out and fills is the window's
// (analyzedispatch.h), over the same ranges of items.

#include <QString>
#include <array>
#include <span>

#include "analysis/analyzestate.h"

namespace analyze {

using StatementFn = QString (*)(AnalyzeQuery& query);

struct ItemStatements {
  qint16 First;
  qint16 Last;
  // Null after the last; none for an item that reads otherwise (the
  // market, analyzemarket.h).
  std::array<StatementFn, 3> Statements{};
};

std::span<const ItemStatements> StatementTable();
// The entry of an item, null for a number that no entry covers.
const ItemStatements* FindStatements(qint16 DataNumber);

}  // namespace analyze

/*
 * Turns the kept totals into text, so that two states compare as plain strings and a difference
 * shows both. KeptTotalsDiffer takes the list of totalled runs once, before Rebuild, so that both
 * readings cover the same runs. The rebuilt totals stay in the database afterwards.
 */
#include "support/racertotalscheck.h"

#include "data/basImport.h"
#include "data/racertotals.h"
#include "support/dbtesting.h"

namespace testing_totals {

using namespace Qt::StringLiterals;

namespace {

QString TotalsOf(vt::Database& db, const QString& runs) {
  QString columns;
  for (int i = 0; i < racertotals::kFigureCount; ++i) {
    columns += u", "_s + racertotals::CountColumn(i);
    if (racertotals::kFigures[i].total != racertotals::Total::Count)
      columns += u", "_s + racertotals::SumColumn(i);
  }
  return testing_db::Query(db, u"SELECT 区間, 登録番号"_s + columns + u" FROM "_s +
                                   racertotals::TotalsTable() + u" WHERE 区間 In ("_s + runs +
                                   u") ORDER BY 区間, 登録番号"_s);
}

// Replacing ; by , turns the rows' text into a list that fits between the brackets of In (...).
QString TotalledRuns(vt::Database& db) {
  return testing_db::Query(
             db, u"SELECT 区間 FROM "_s + racertotals::RunsTable() + u" WHERE 済 = True ORDER BY 区間"_s)
      .replace(u';', u',');
}

}  // namespace

QString Kept(vt::Database& db) {
  if (!racertotals::Kept(db)) return u"(no totals)"_s;
  const QString runs = TotalledRuns(db);
  return u"runs: "_s + runs + u"\n"_s + (runs.isEmpty() ? QString() : TotalsOf(db, runs));
}

QString KeptTotalsDiffer(vt::Database& db) {
  if (!racertotals::Kept(db)) return u"(no totals)"_s;
  const QString runs = TotalledRuns(db);
  // With no run totalled the In list would be empty, which is not valid SQL, and there is nothing
  // to compare.
  if (runs.isEmpty()) return {};
  const QString before = TotalsOf(db, runs);
  basImport::InTransaction(db, [&db] { racertotals::Rebuild(db); });
  const QString after = TotalsOf(db, runs);
  if (before == after) return {};
  return u"kept:\n"_s + before + u"\nfrom the entrants:\n"_s + after;
}

qint64 PendingRuns(vt::Database& db) {
  // Minus one tells a database without totals from one with no run pending, which gives 0.
  if (!racertotals::Kept(db)) return -1;
  return testing_db::Query(db, u"SELECT Count(*) FROM "_s + racertotals::RunsTable() + u" WHERE 済 = False"_s)
      .toLongLong();
}

}  // namespace testing_totals

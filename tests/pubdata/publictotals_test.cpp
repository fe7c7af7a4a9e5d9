// The racers' totals (data/racertotals.h) kept by the public import: after
// the programs alone, their results, a day again and the days in reverse
// order, the totals of every run are those its entrants give.

#include <gtest/gtest.h>

#include "data/racertotals.h"
#include "publicimport_fixture.h"
#include "support/racertotalscheck.h"

namespace {

using namespace Qt::StringLiterals;
using namespace testing_public;
using testing_totals::KeptTotalsDiffer;
using testing_totals::PendingRuns;

TEST_F(PublicImportTest, TheRacersTotalsFollowProgramsResultsAndDaysImportedAgain) {
  QStringList programs, results;
  for (size_t i = 0; i < Days().size(); ++i) {
    programs << Program(i);
    results << Results(i);
  }
  Import(Handbooks());
  EXPECT_FALSE(racertotals::Kept(db()));  // no races yet, nothing written
  ExpectAllImported(Import(programs));
  ASSERT_TRUE(racertotals::Kept(db()));
  EXPECT_EQ(PendingRuns(db()), 0);
  // Without results no start counts.
  EXPECT_EQ(Query(u"SELECT Count(*) FROM "_s + racertotals::TotalsTable()), u"0"_s);

  ExpectAllImported(Import(results));
  EXPECT_EQ(PendingRuns(db()), 0);
  EXPECT_NE(Query(u"SELECT Count(*) FROM "_s + racertotals::TotalsTable()), u"0"_s);
  const QString kept = testing_totals::Kept(db());
  EXPECT_EQ(KeptTotalsDiffer(db()), QString());

  // A day's results again, then the days again latest first.
  ExpectAllImported(Import({Results(1)}));
  EXPECT_EQ(PendingRuns(db()), 0);
  EXPECT_EQ(testing_totals::Kept(db()), kept);
  for (size_t i = Days().size(); i-- > 0;) ExpectAllImported(Import({Program(i), Results(i)}));
  EXPECT_EQ(PendingRuns(db()), 0);
  EXPECT_EQ(testing_totals::Kept(db()), kept);
  EXPECT_EQ(KeptTotalsDiffer(db()), QString());
}

}  // namespace

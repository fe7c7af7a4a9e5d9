// The racers' totals (data/racertotals.h) kept by the public import: after
// the programs alone, their results, a day again and the days in reverse
// order, the totals of every run are those its entrants give; and the kept
// results of the runs its meetings reach go.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "data/basImport.h"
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

// A day imported again writes its meetings, whose columns reach each of
// their days: the kept results of the runs of those days go, also of days
// in an earlier run than the day's, and those of other runs stay.
TEST_F(PublicImportTest, ADayForgetsTheKeptResultsOfTheRunsItsMeetingsReach) {
  ExpectAllImported(Import(AllFiles()));
  ASSERT_TRUE(racertotals::Kept(db()));
  const size_t last = Days().size() - 1;
  const double day = Days()[last].date;
  const std::vector<double> reached = racertotals::DaysOf(
      db(),
      u"SELECT DISTINCT 日付 FROM Ｔ開催日 WHERE 開催ＩＤ In (SELECT 開催ＩＤ FROM Ｔ開催日 WHERE 日付 = "_s +
          Date(day) + u")"_s);
  std::set<qint64> gone;
  for (const double d : reached) gone.insert(racertotals::RunOfDay(d));
  const qint64 first = *gone.begin() - 1, end = racertotals::RunOfDay(day) + 1;
  ASSERT_LT(*gone.begin(), racertotals::RunOfDay(day)) << "a meeting of the day began in an earlier run";
  std::map<qint64, QString> all;
  for (qint64 k = first; k <= end; ++k) all[k] = u"i"_s + QString::number(k) + u'\n';
  basImport::InTransaction(db(), [&] { racertotals::KeepResults(db(), u"SELECT 1"_s, all); });

  ExpectAllImported(Import({Results(last)}));
  std::map<qint64, QString> left = all;
  for (const qint64 k : gone) left.erase(k);
  EXPECT_EQ(racertotals::KeptResults(db(), u"SELECT 1"_s, first, end), left);
  EXPECT_EQ(left.size(), 2u);
}

}  // namespace

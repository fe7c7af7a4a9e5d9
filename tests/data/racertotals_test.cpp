// The racers' totals per run of days kept by every import and delete: after
// each, the totals of the runs marked as totalled are those the entrants
// give, and no run is left untotalled.

#include "data/racertotals.h"

#include <gtest/gtest.h>

#include <map>

#include "data/basImport.h"
#include "data/dbdelete.h"
#include "data/importDriver.h"
#include "platform/dayserial.h"
#include "support/importfixture.h"
#include "support/importhost.h"
#include "support/racertotalscheck.h"
#include "support/vendordata.h"

namespace {

using namespace Qt::StringLiterals;
using testing_totals::KeptTotalsDiffer;
using testing_totals::PendingRuns;

const double kMar20 = vt::ToSerial(2024, 3, 20);
const double kMay10 = vt::ToSerial(2024, 5, 10);

class RacerTotalsTest : public ImportTest {
 protected:
  // Writes the data set of the days into a folder of its own and imports it.
  void Import(double from, double to, const vtgen::DataSetOptions& opt = {}) {
    QTemporaryDir src;
    QStringList files = data_.WriteDataSet(src.path(), from, to, opt).All();
    basImport::SortImportFiles(files);
    basImport::ImportDriver(db(), work_.path(), 1, 1).ImportFiles(files, view_);
  }
  qint64 TotalRows() { return Query(u"SELECT Count(*) FROM "_s + racertotals::TotalsTable()).toLongLong(); }
  // The starts counted by the totals of the runs wholly inside the days,
  // and by the entrants of the races with results on those days.
  std::pair<qint64, qint64> Starts(double from, double to) {
    const qint64 first = racertotals::RunOfDay(from + racertotals::kRunDays - 1);
    const qint64 last = racertotals::RunOfDay(to + 1) - 1;
    const qint64 kept =
        Query(u"SELECT Sum(件数01) FROM "_s + racertotals::TotalsTable() + u" WHERE 区間 Between "_s +
              QString::number(first) + u" And "_s + QString::number(last))
            .toLongLong();
    const qint64 counted =
        Query(
            u"SELECT Count(選手着順点) FROM Ｔ出走選手 INNER JOIN Ｔレース ON Ｔ出走選手.レースＩＤ = "
            u"Ｔレース.レースＩＤ WHERE 競走成績 = True And Ｔレース.レースＩＤ Between "_s +
            QString::number(first * racertotals::kRunDays * 10000) + u" And "_s +
            QString::number((last + 1) * racertotals::kRunDays * 10000 - 1))
            .toLongLong();
    return {kept, counted};
  }

  const vtgen::VendorData data_{42};
  SilentImportView view_;
};

TEST_F(RacerTotalsTest, AnImportTotalsEveryRunOfItsDays) {
  Import(kMar20, kMay10);
  ASSERT_TRUE(racertotals::Kept(db()));
  EXPECT_EQ(PendingRuns(db()), 0);
  // Every run holding some of the days, the first and last in part.
  const qint64 first = racertotals::RunOfDay(kMar20), last = racertotals::RunOfDay(kMay10);
  ASSERT_EQ(last - first, 2);
  ASSERT_NE(first * racertotals::kRunDays, kMar20);
  EXPECT_EQ(Query(u"SELECT 区間 FROM "_s + racertotals::RunsTable() + u" ORDER BY 区間"_s),
            u"%1;%2;%3"_s.arg(first).arg(first + 1).arg(last));
  const auto [kept, counted] = Starts(kMar20, kMay10);
  EXPECT_GT(kept, 1000);
  EXPECT_EQ(kept, counted);
  EXPECT_EQ(KeptTotalsDiffer(db()), QString());
}

TEST_F(RacerTotalsTest, DaysImportedAgainWithTheirFullResultsAreTotalledAgain) {
  // The last ten days first with the results of their first four races only.
  vtgen::DataSetOptions early;
  early.day.競走成績内容 = 1;
  early.day.resultsUpToRace = 4;
  Import(kMar20, kMay10 - 10);
  Import(kMay10 - 9, kMay10, early);
  const QString before = testing_totals::Kept(db());
  EXPECT_EQ(PendingRuns(db()), 0);
  EXPECT_EQ(KeptTotalsDiffer(db()), QString());

  Import(kMay10 - 9, kMay10);
  EXPECT_EQ(PendingRuns(db()), 0);
  EXPECT_NE(testing_totals::Kept(db()), before);
  EXPECT_EQ(KeptTotalsDiffer(db()), QString());
}

TEST_F(RacerTotalsTest, DeletingOldRacesDropsTheirRunsAndTotalsTheRunTheyCut) {
  Import(kMar20, kMay10);
  dbdelete::Selection sel;
  sel.blnRace = true;
  sel.intRaceYear = 2024;
  sel.intRaceMonth = 4;  // up to 2024-04-30, inside the last run
  const qint64 cut = racertotals::RunOfDay(vt::ToSerial(2024, 4, 30));
  ASSERT_EQ(cut, racertotals::RunOfDay(kMay10));
  ASSERT_NE(cut * racertotals::kRunDays, vt::ToSerial(2024, 5, 1));
  dbdelete::DeleteOldData(db(), sel);
  EXPECT_EQ(PendingRuns(db()), 0);
  EXPECT_EQ(Query(u"SELECT 区間 FROM "_s + racertotals::RunsTable() + u" ORDER BY 区間"_s),
            QString::number(cut));
  EXPECT_NE(TotalRows(), 0);
  const auto [kept, counted] = Starts(kMar20, kMay10);
  EXPECT_EQ(kept, counted);
  EXPECT_EQ(KeptTotalsDiffer(db()), QString());
}

TEST_F(RacerTotalsTest, AWriteForgetsTheRunsOfItsDaysUntilTheyAreTotalledAgain) {
  Import(kMar20, kMay10);
  const QString whole = testing_totals::Kept(db());
  const qint64 rows = TotalRows();
  const double day = vt::ToSerial(2024, 4, 10);
  racertotals::Forget(db(), day, day + 1);
  EXPECT_EQ(PendingRuns(db()), 1);
  EXPECT_EQ(Query(u"SELECT Count(*) FROM "_s + racertotals::TotalsTable() + u" WHERE 区間 = "_s +
                  QString::number(racertotals::RunOfDay(day))),
            u"0"_s);
  EXPECT_LT(TotalRows(), rows);
  racertotals::Refresh(db());
  EXPECT_EQ(PendingRuns(db()), 0);
  EXPECT_EQ(testing_totals::Kept(db()), whole);
}

TEST_F(RacerTotalsTest, ADatabaseWithoutTheTotalsGetsThemWholeByItsNextImport) {
  Import(kMar20, kMay10 - 1);
  db().DeleteTable(racertotals::TotalsTable());
  db().DeleteTable(racertotals::RunsTable());
  racertotals::Forget(db(), kMar20, kMay10);  // nothing to forget
  EXPECT_FALSE(racertotals::Kept(db()));
  Import(kMay10, kMay10);
  ASSERT_TRUE(racertotals::Kept(db()));
  EXPECT_EQ(PendingRuns(db()), 0);
  const auto [kept, counted] = Starts(kMar20, kMay10);
  EXPECT_EQ(kept, counted);
  EXPECT_EQ(KeptTotalsDiffer(db()), QString());
}

TEST_F(RacerTotalsTest, KeptResultsGoWithTheRunsAWriteForgetsAndWithARebuild) {
  Import(kMar20, kMay10);
  const qint64 first = racertotals::RunOfDay(kMar20), last = racertotals::RunOfDay(kMay10);
  const QString key = u"SELECT 1"_s;
  basImport::InTransaction(db(), [&] {
    racertotals::KeepResults(db(), key, {{first, u"i1\n"_s}, {first + 1, u"i2\n"_s}, {last, u"i3\n"_s}});
    racertotals::KeepResults(db(), u"SELECT 2"_s, {{first, u"i4\n"_s}});
  });
  using Kept = std::map<qint64, QString>;
  EXPECT_EQ(racertotals::KeptResults(db(), key, first, last),
            (Kept{{first, u"i1\n"_s}, {first + 1, u"i2\n"_s}, {last, u"i3\n"_s}}));
  EXPECT_EQ(racertotals::KeptResults(db(), key, first + 1, first + 1), (Kept{{first + 1, u"i2\n"_s}}));
  // Kept again: replaced.
  basImport::InTransaction(db(), [&] { racertotals::KeepResults(db(), key, {{last, u"i5\n"_s}}); });
  EXPECT_EQ(racertotals::KeptResults(db(), key, last, last), (Kept{{last, u"i5\n"_s}}));

  racertotals::Forget(db(), (first + 1) * racertotals::kRunDays, (first + 1) * racertotals::kRunDays);
  EXPECT_EQ(racertotals::KeptResults(db(), key, first, last), (Kept{{first, u"i1\n"_s}, {last, u"i5\n"_s}}));
  racertotals::ForgetUpTo(db(), last * racertotals::kRunDays);
  EXPECT_EQ(racertotals::KeptResults(db(), key, first, last), Kept{});
  EXPECT_EQ(racertotals::KeptResults(db(), u"SELECT 2"_s, first, last), Kept{});

  basImport::InTransaction(db(), [&] { racertotals::KeepResults(db(), key, {{last, u"i6\n"_s}}); });
  basImport::InTransaction(db(), [&] { racertotals::Rebuild(db()); });
  EXPECT_FALSE(db().HasTable(racertotals::ResultsTable()));
  EXPECT_EQ(racertotals::KeptResults(db(), key, first, last), Kept{});
}

// A meeting row written reaches each of its days: the kept results of their
// runs go, those of other runs stay, the totals too.
TEST_F(RacerTotalsTest, AMeetingWrittenForgetsTheKeptResultsOfTheRunsOfItsDays) {
  Import(kMar20, kMay10);
  const qint64 first = racertotals::RunOfDay(kMar20), last = racertotals::RunOfDay(kMay10);
  std::map<qint64, QString> all;
  for (qint64 k = first; k <= last; ++k) all[k] = u"i"_s + QString::number(k) + u'\n';
  basImport::InTransaction(db(), [&] { racertotals::KeepResults(db(), u"SELECT 1"_s, all); });
  // The meeting held on the most days.
  const QStringList m =
      Query(
          u"SELECT TOP 1 開催ＩＤ, Min(日付), Max(日付) FROM Ｔ開催日 GROUP BY 開催ＩＤ ORDER BY Count(*) DESC, 開催ＩＤ"_s)
          .split(u'|');
  ASSERT_EQ(m.size(), 3);
  const qint64 from = racertotals::RunOfDay(m[1].toDouble()), to = racertotals::RunOfDay(m[2].toDouble());
  const qint64 totals = TotalRows();

  basImport::InTransaction(db(), [&] { racertotals::ForgetMeetings(db(), {m[0].toLongLong()}); });
  std::map<qint64, QString> left = all;
  for (qint64 k = from; k <= to; ++k) left.erase(k);
  ASSERT_LT(left.size(), all.size());
  EXPECT_EQ(racertotals::KeptResults(db(), u"SELECT 1"_s, first, last), left);
  EXPECT_EQ(TotalRows(), totals);
  EXPECT_EQ(PendingRuns(db()), 0);
  // No meeting, or one without days: nothing goes.
  basImport::InTransaction(db(), [&] { racertotals::ForgetMeetings(db(), {}); });
  basImport::InTransaction(db(), [&] { racertotals::ForgetMeetings(db(), {-7}); });
  EXPECT_EQ(racertotals::KeptResults(db(), u"SELECT 1"_s, first, last), left);
}

}  // namespace

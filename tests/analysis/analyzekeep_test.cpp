// What an import keeps ahead for the analyses: the whole runs of days it
// totalled before its newest race's run, then, with the next import, the
// run that one finished; a stop (a cancel in the import window) ends the
// keeping, which the next import goes on with.

#include "analysis/analyzekeep.h"

#include <gtest/gtest.h>

#include "analysis/analyzecatalog.h"
#include "analysis/analyzedata.h"
#include "analysis/analyzedispatch.h"
#include "analysis/analyzestate.h"
#include "common/clsJoken.h"
#include "common/globals_db.h"
#include "data/basImport.h"
#include "data/racertotals.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "support/dbtesting.h"
#include "support/importfixture.h"
#include "support/importhost.h"
#include "support/realbenchdatabase.h"
#include "support/vendordata.h"

namespace {

using namespace Qt::StringLiterals;

const double kMar20 = vt::ToSerial(2024, 3, 20);
const double kMay10 = vt::ToSerial(2024, 5, 10);
const double kJun20 = vt::ToSerial(2024, 6, 20);

class KeepAfterImportTest : public ImportTest {
 protected:
  // The imports keep ahead from the first run not kept (the program waits
  // for several: analyzeparts_test).
  KeepAfterImportTest() {
    racertotals::SetAfterTotals([](vt::Database& db, const std::function<bool()>& keepGoing) {
      analyze::KeepAnalysesOfRuns(db, keepGoing, 1);
    });
  }
  ~KeepAfterImportTest() override { racertotals::SetAfterTotals({}); }

  void Import(double from, double to, basImport::ImportView& view) {
    vtgen::ImportDataSet(db(), data_, from, to, view);
  }
  std::vector<qint64> MarkedRuns() {
    std::vector<qint64> runs;
    for (const auto& [run, text] : racertotals::KeptResults(db(), analyze::KeptRunsMark(), 0, 1 << 20)) {
      runs.push_back(run);
    }
    return runs;
  }
  static std::vector<qint64> Runs(qint64 first, qint64 last) {
    std::vector<qint64> runs;
    for (qint64 k = first; k <= last; ++k) runs.push_back(k);
    return runs;
  }

  const vtgen::VendorData data_{42};
  SilentImportView view_;
};

TEST_F(KeepAfterImportTest, AnImportKeepsTheRunsBeforeItsNewestAndTheNextTheRunItFinished) {
  Import(kMar20, kMay10, view_);
  const qint64 first = racertotals::RunOfDay(kMar20);
  EXPECT_EQ(MarkedRuns(), Runs(first, racertotals::RunOfDay(kMay10) - 1));
  // Every item's rows of those runs, under each of its keys.
  for (const qint16 item : {2, 101, 1, 13, 17, 175}) {
    for (const QString& key : analyze::ItemKeys(item)) {
      EXPECT_EQ(racertotals::KeptResults(db(), key, first, first + 1).size(), 2u) << item;
    }
  }

  Import(kMay10 + 1, kJun20, view_);
  EXPECT_EQ(MarkedRuns(), Runs(first, racertotals::RunOfDay(kJun20) - 1));
}

TEST_F(KeepAfterImportTest, AStopStopsTheKeepingAndTheNextImportGoesOnWithIt) {
  Import(kMar20, kMay10, view_);
  ASSERT_FALSE(MarkedRuns().empty());
  // Compaction makes the totals again and drops what was kept.
  basImport::InTransaction(db(), [this] { racertotals::Rebuild(db()); });
  ASSERT_TRUE(MarkedRuns().empty());
  racertotals::AfterTotals(db(), [] { return false; });
  EXPECT_TRUE(MarkedRuns().empty());
  analyze::KeepAnalysesAfterTotals(db(), {});
  EXPECT_TRUE(MarkedRuns().empty()) << "two runs: left to the analyses";
  racertotals::AfterTotals(db());
  EXPECT_EQ(MarkedRuns(), Runs(racertotals::RunOfDay(kMar20), racertotals::RunOfDay(kMay10) - 1));
}


// On the five real months (when they are beside the checkout): every data
// item's rows of every whole run, grouped from the one pass, are those its
// own statement gives.
TEST(KeepRealMonthsTest, TheDataItemsOfOnePassGiveWhatTheirOwnStatementsGive) {
  const vtgen::RealBenchDatabase& real = vtgen::RealMonthsDatabase();
  if (real.path.isEmpty()) GTEST_SKIP() << real.missing.toStdString();
  vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(real.path, true);
  const qint64 first = racertotals::RunOfDay(real.firstDay + racertotals::kRunDays - 1);
  const qint64 last = racertotals::RunOfDay(real.lastDay + 1) - 1;
  ASSERT_GE(last - first, 3);
  clsJokenRace race;
  clsJokenData data;
  analyze::AnalyzeQuery query{race, data};
  int groups = 0;
  for (qint64 run = first; run <= last; ++run) {
    const std::map<QString, QString> kept = analyze::DataItemRowsOfRun(db, run);
    for (const analyze::AnalyzeItem& item : analyze::AnalyzeItems()) {
      if (!analyze::IsDataItem(item.Number)) continue;
      query.DataNumber = item.Number;
      query.datFrom = static_cast<double>(run * racertotals::kRunDays);
      query.datTo = query.datFrom + racertotals::kRunDays - 1;
      std::vector<std::vector<vt::ScanValue>> rows;
      db.ScanParts({analyze::MakeDataSQL(query)}, [&](int, const vt::ScanRow& row) { rows.push_back(row.Keep()); });
      const QString key = analyze::ItemKeys(item.Number).at(0);
      ASSERT_TRUE(kept.contains(key)) << item.Number;
      EXPECT_EQ(kept.at(key), vt::ScanRowsToText(rows)) << "item " << item.Number << " run " << run;
      groups += static_cast<int>(rows.size());
    }
  }
  EXPECT_GT(groups, 2000);
  db.Close();
}


// On the five real months: once every item's rows are kept ahead, an item
// read from them shows what it shows read in one part, for an item of
// every kind.
TEST(KeepRealMonthsTest, EveryKindOfItemKeptAheadShowsWhatOnePartShows) {
  const vtgen::RealBenchDatabase& real = vtgen::RealMonthsDatabase();
  if (real.path.isEmpty()) GTEST_SKIP() << real.missing.toStdString();
  vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(real.path, true);
  const std::vector<qint64> kept = analyze::KeepAnalysesOfRuns(db, {}, 1);
  ASSERT_GE(kept.size(), 4u);
  basData::RaceDatabase = db;
  vt::FlexGrid grid;
  clsJokenRace race;
  clsJokenData data;
  analyze::AnalyzeState state{grid, race, data};
  state.datFrom = real.firstDay;
  state.datTo = real.lastDay;
  const auto shown = [&](qint16 item, int parts) {
    state.DataNumber = item;
    state.Parts = parts;
    state.KeepEveryRun = parts == 0;
    analyze::InitResultGrid(state);
    analyze::RunAnalysis(state);
    QStringList cells;
    for (int r = 0; r < grid.Rows(); ++r) {
      for (int c = 0; c < grid.Cols(); ++c) cells << grid.TextMatrix(r, c);
    }
    return cells;
  };
  const QString keptRows = u"SELECT Count(*) FROM "_s + racertotals::ResultsTable();
  for (const qint16 item : {1, 2, 7, 9, 13, 17, 20, 101, 167, 170, 175}) {
    SCOPED_TRACE(item);
    const QStringList whole = shown(item, 1);
    EXPECT_NE(whole.join(QString()).remove(u'0'), QString());
    const QString before = testing_db::Query(db, keptRows);
    EXPECT_EQ(shown(item, 0), whole);
    EXPECT_EQ(testing_db::Query(db, keptRows), before) << "every whole run was kept ahead";
  }
  basData::RaceDatabase = vt::Database();
  db.Close();
}

}  // namespace

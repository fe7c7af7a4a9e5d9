// The racers' totals per run of days kept by every import and delete: after
// each, the totals of the runs marked as totalled are those the entrants
// give, and no run is left untotalled.

#include "data/racertotals.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <set>

#include "data/basImport.h"
#include "data/dbdelete.h"
#include "data/importDriver.h"
#include "data/vtxFormat.h"
#include "platform/dayserial.h"
#include "support/importfixture.h"
#include "support/importhost.h"
#include "support/racertotalscheck.h"
#include "support/vendordata.h"
#include "support/vtxwriter.h"

namespace {

using namespace Qt::StringLiterals;
using testing_totals::KeptTotalsDiffer;
using testing_totals::PendingRuns;

const double kMar20 = vt::ToSerial(2024, 3, 20);
const double kMay10 = vt::ToSerial(2024, 5, 10);

class RacerTotalsTest : public ImportTest {
 protected:
  static void TearDownTestSuite() {
    delete imported_;
    imported_ = nullptr;
  }

  // Writes the data set of the days into a folder of its own and imports it.
  void Import(double from, double to, const vtgen::DataSetOptions& opt = {}) {
    vtgen::ImportDataSet(db(), data_, from, to, view_, opt);
  }
  // The same into the new database, for tests that go on from there: the
  // first test of the suite to ask for the days imports them and keeps a
  // copy of its database, the others start from a copy of that.
  void ImportedOnce(double from, double to) {
    if (imported_ == nullptr) imported_ = new QTemporaryDir;
    const QString kept = imported_->filePath(u"%1-%2.mdb"_s.arg(from).arg(to));
    const bool made = QFileInfo::exists(kept);
    if (!made) Import(from, to);
    // Closed, the database is whole in its file.
    db().Close();
    if (made) QFile::remove(tdb_.Path());
    ASSERT_TRUE(made ? QFile::copy(kept, tdb_.Path()) : QFile::copy(tdb_.Path(), kept));
    tdb_.Reopen();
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
  // The databases of ImportedOnce, by their days.
  static inline QTemporaryDir* imported_ = nullptr;
};

TEST_F(RacerTotalsTest, AnImportTotalsEveryRunOfItsDays) {
  ImportedOnce(kMar20, kMay10);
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
  ImportedOnce(kMar20, kMay10);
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
  ImportedOnce(kMar20, kMay10);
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

// The totals of many runs at once (those of an import of months) are added
// up apart from SQLite's grouping: for entrants without a racer's number
// and racers with no value of a figure, they are still the grouped ones.
TEST_F(RacerTotalsTest, ManyRunsTotalledAtOnceAreTheGroupedTotalsOfTheirEntrants) {
  ImportedOnce(kMar20, kMay10);
  // Some entrants of every run without a number, and half of the racers
  // without a popularity or a payout in any race.
  db().Execute(u"UPDATE Ｔ出走選手 SET 登録番号 = Null WHERE 艇番 = 6 And レースＩＤ Mod 100 <= 2;"_s);
  db().Execute(u"UPDATE Ｔ出走選手 SET 人気 = Null, 的中払戻金 = Null WHERE 登録番号 Mod 2 = 0;"_s);
  ASSERT_NE(Query(u"SELECT Count(*) FROM Ｔ出走選手 WHERE 登録番号 Is Null"_s), u"0"_s);
  racertotals::Forget(db(), kMar20, kMay10);
  ASSERT_EQ(PendingRuns(db()), 3);
  racertotals::RefreshAtOnce(db());
  EXPECT_EQ(PendingRuns(db()), 0);
  EXPECT_NE(Query(u"SELECT Count(*) FROM "_s + racertotals::TotalsTable() + u" WHERE 登録番号 = "_s +
                  QString::number(racertotals::kNoNumber)),
            u"0"_s);
  EXPECT_NE(Query(u"SELECT Count(*) FROM "_s + racertotals::TotalsTable() + u" WHERE "_s +
                  racertotals::SumColumn(racertotals::kFigureCount - 1) + u" Is Null"_s),
            u"0"_s);
  EXPECT_EQ(KeptTotalsDiffer(db()), QString());
}

// An import adds up the totals of the runs it fills from nothing as it
// writes their rows; a run that held rows before, or whose rows a later
// file of the same import writes again, is left to be read from the file.
TEST_F(RacerTotalsTest, RunsFilledFromNothingAreTotalledAsTheirRowsAreWritten) {
  Import(kMar20, kMar20 + 2);  // the first run holds rows before
  const qint64 first = racertotals::RunOfDay(kMar20);
  ASSERT_EQ(racertotals::RunOfDay(kMay10 - 9), first + 2);
  QTemporaryDir dir;
  vtgen::DataSetOptions bare;
  bare.packed = false;
  const vtgen::DataSetFiles full = data_.WriteDataSet(dir.filePath(u"full"_s), kMar20 + 3, kMay10, bare);
  // The last ten days also with the results of their first four races only.
  vtgen::DataSetOptions early = bare;
  early.day.競走成績内容 = 1;
  early.day.resultsUpToRace = 4;
  const vtgen::DataSetFiles part = data_.WriteDataSet(dir.filePath(u"early"_s), kMay10 - 9, kMay10, early);
  QStringList setup = full.rookie + full.racer + full.schedule;
  basImport::SortImportFiles(setup);
  QDir().mkpath(dir.filePath(u"work"_s));
  basImport::ImportDriver(db(), dir.filePath(u"work"_s), 1, 0).ImportFiles(setup, view_);

  racertotals::WrittenTotals written;
  {
    basImport::OpenRaceTables tables;
    tables.CountTotals(&written);
    RecordingImportHost host;
    auto write = [&](const QString& path) {
      basImport::ImportRaceRecords(db(), basImport::PrepareRaceFile(vtx::LoadRecordFile(path)), host, tables);
    };
    // The early results first, then every day with its full results: the
    // last ten days' races and entrants are written twice.
    for (const QString& f : part.race) write(f);
    for (const QString& f : full.race) write(f);
  }
  EXPECT_FALSE(written.Counting(first));
  EXPECT_TRUE(written.Counting(first + 1));
  EXPECT_FALSE(written.Counting(first + 2));
  std::vector<std::vector<vt::ScanValue>> rows;
  ASSERT_TRUE(written.Rows(first + 1, rows));
  EXPECT_GT(rows.size(), 100u);
  EXPECT_FALSE(written.Rows(first + 2, rows));

  ASSERT_EQ(PendingRuns(db()), 3);
  racertotals::RefreshAtOnce(db(), &written);
  EXPECT_EQ(PendingRuns(db()), 0);
  const auto [kept, counted] = Starts(kMar20, kMay10);
  EXPECT_EQ(kept, counted);
  EXPECT_EQ(KeptTotalsDiffer(db()), QString());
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
  ImportedOnce(kMar20, kMay10);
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
  ImportedOnce(kMar20, kMay10);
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

// The writers of the race tables forget the kept results of every run their
// write reaches, also runs other than those of the days they write, and no
// others. Each case writes into the data set of August to early October 2024
// (runs 1422, 1423 and 1424), whose every run keeps a result, and gives the
// runs whose results are to go.
const double kAug1 = vt::ToSerial(2024, 8, 1);
const double kAug31 = vt::ToSerial(2024, 8, 31);
const double kOct5 = vt::ToSerial(2024, 10, 5);

class KeptResultsWriteTest;
struct WriteCase {
  const char* name;
  std::function<std::set<qint64>(KeptResultsWriteTest&)> write;
};
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class KeptResultsWriteTest : public RacerTotalsTest, public testing::WithParamInterface<WriteCase> {
 public:
  using RacerTotalsTest::db;
  // A meeting raced in the data set on days of two runs; with `within`,
  // one with a race day on or before it and one after it.
  vtgen::Meeting TwoRunMeeting(double within = 0) {
    for (const vtgen::Meeting& m : data_.MeetingsRacing(kAug1, kOct5)) {
      const std::vector<double> days = m.RaceDays();
      if (days.front() < kAug1 || days.back() > kOct5) continue;
      if (racertotals::RunOfDay(days.front()) == racertotals::RunOfDay(days.back())) continue;
      if (within && !(days.front() <= within && days.back() > within)) continue;
      return m;
    }
    ADD_FAILURE() << "no meeting in two runs";
    return {};
  }
  // The runs of a meeting's days.
  static std::set<qint64> RunsOf(const vtgen::Meeting& m) {
    std::set<qint64> runs;
    for (const double day : m.RaceDays()) runs.insert(racertotals::RunOfDay(day));
    return runs;
  }
  // Imports the race file of `day` with the meeting's venue-day alone,
  // after `edit` changed it.
  void ImportRaceDay(double day, const vtgen::Meeting& m,
                     const std::function<void(vtx::KaisaibiRecord&)>& edit = {}) {
    vtx::RaceFile f = data_.RaceDayFile(day);
    std::erase_if(f.days, [&](const vtx::KaisaibiGroup& g) { return g.day.開催ＩＤ != m.開催ＩＤ; });
    ASSERT_EQ(f.days.size(), 1u);
    if (edit) edit(f.days.front().day);
    vtgen::SyncCounts(f);
    const QString name = vtgen::RaceFileName(day);
    RecordingImportHost host(name + u".vtd"_s);
    basImport::ImportRaceFile(db(), Deliver(name, vtgen::EncodeRaceFile(f)), host);
  }
};

TEST_P(KeptResultsWriteTest, TheWriteForgetsTheKeptResultsOfTheRunsItReachesAndNoOthers) {
  ImportedOnce(kAug1, kOct5);
  const qint64 first = racertotals::RunOfDay(kAug1), last = racertotals::RunOfDay(kOct5);
  ASSERT_EQ(last - first, 2);
  std::map<qint64, QString> all;
  for (qint64 k = first; k <= last; ++k) all[k] = u"i"_s + QString::number(k) + u'\n';
  basImport::InTransaction(db(), [&] { racertotals::KeepResults(db(), u"SELECT 1"_s, all); });

  const std::set<qint64> gone = GetParam().write(*this);
  ASSERT_FALSE(HasFatalFailure());
  std::map<qint64, QString> left = all;
  for (const qint64 k : gone) left.erase(k);
  ASSERT_FALSE(left.empty()) << "a run stays";
  EXPECT_EQ(racertotals::KeptResults(db(), u"SELECT 1"_s, first, last), left);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, KeptResultsWriteTest,
    testing::Values(
        // A race file that makes a meeting one with semi-finals changes
        // what its other days read as well.
        WriteCase{"a race file changing its meeting",
                  [](KeptResultsWriteTest& w) {
                    const vtgen::Meeting m = w.TwoRunMeeting();
                    if (m.semiFinal) {
                      // Its last day ends it a day early instead.
                      w.ImportRaceDay(m.RaceDays().back(), m, [](vtx::KaisaibiRecord& d) { --d.日次; });
                    } else {
                      w.ImportRaceDay(m.RaceDays().front(), m,
                                      [](vtx::KaisaibiRecord& d) { d.日次種別コード = 2; });
                    }
                    return KeptResultsWriteTest::RunsOf(m);
                  }},
        // The last day's file again changes nothing of its meeting: only
        // the run of the day written goes.
        WriteCase{"a meeting's last race file again",
                  [](KeptResultsWriteTest& w) {
                    const vtgen::Meeting m = w.TwoRunMeeting();
                    const double day = m.RaceDays().back();
                    w.ImportRaceDay(day, m);
                    return std::set<qint64>{racertotals::RunOfDay(day)};
                  }},
        // Races up to August go; a meeting whose stored period ends with
        // the month while it holds venue-days of September (the next run)
        // goes with them, and what the race conditions read on those days
        // changes.
        WriteCase{"the deletion of old races",
                  [](KeptResultsWriteTest& w) {
                    const vtgen::Meeting m = w.TwoRunMeeting(kAug31);
                    EXPECT_NE(racertotals::RunOfDay(kAug31), racertotals::RunOfDay(kAug31 + 1));
                    w.db().Execute(u"UPDATE Ｔ開催情報 SET 期間 = "_s +
                                   QString::number(kAug31 - m.firstDay + 1) + u" WHERE 開催ＩＤ = "_s +
                                   QString::number(m.開催ＩＤ));
                    dbdelete::Selection sel;
                    sel.blnRace = true;
                    sel.intRaceYear = 2024;
                    sel.intRaceMonth = 8;
                    dbdelete::DeleteOldData(w.db(), sel);
                    const qint64 cut = racertotals::RunOfDay(kAug31);
                    return std::set<qint64>{cut, cut + 1};
                  }}),
    [](const testing::TestParamInfo<WriteCase>& i) {
      std::string name = i.param.name;
      std::replace(name.begin(), name.end(), ' ', '_');
      std::erase(name, '\'');
      return name;
    });

}  // namespace

// Reading a database in parts on several threads (Database::ScanParts).

#include <gtest/gtest.h>
#include <sched.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <mutex>
#include <set>
#include <thread>

#include "platform/dbengine.h"
#include "platform/processors.h"
#include "platform/vberror.h"
#include "support/dbtesting.h"

namespace {

using testing_db::ErrorOf;
using vt::DbType;

// Ｔ数 with ＩＤ 1..rows and 値 = ＩＤ * 10 (Null for every seventh row).
void MakeNumbers(vt::Database& db, int rows) {
  vt::TableDef t;
  t.name = QStringLiteral("Ｔ数");
  t.fields = {{QStringLiteral("ＩＤ"), DbType::Long}, {QStringLiteral("値"), DbType::Long}};
  t.indexes = {{QStringLiteral("主キー"), {QStringLiteral("ＩＤ")}, true, true}};
  db.CreateTable(t);
  db.BeginTrans();
  for (int i = 1; i <= rows; ++i) {
    db.Execute(QStringLiteral("INSERT INTO Ｔ数 (ＩＤ, 値) VALUES (%1, %2)")
                   .arg(i)
                   .arg(i % 7 == 0 ? QStringLiteral("Null") : QString::number(i * 10)));
  }
  db.CommitTrans();
}

// One SELECT per part: ＩＤ in (k * size, (k + 1) * size].
std::vector<QString> Parts(int parts, int size) {
  std::vector<QString> texts;
  for (int k = 0; k < parts; ++k) {
    texts.push_back(QStringLiteral("SELECT ＩＤ, 値, 値 / 4 FROM Ｔ数 WHERE ＩＤ Between %1 And %2")
                        .arg(k * size + 1)
                        .arg((k + 1) * size));
  }
  return texts;
}

struct Seen {
  std::mutex lock;
  std::multiset<qint64> ids;
  std::set<std::thread::id> threads;
  qint64 sum = 0, nulls = 0;
  double quarters = 0;
  std::vector<int> partOfId;
};

void Scan(vt::Database& db, const std::vector<QString>& texts, int rows, Seen& seen) {
  seen.partOfId.assign(rows + 1, -1);
  db.ScanParts(texts, [&](int part, const vt::ScanRow& row) {
    const std::lock_guard<std::mutex> hold(seen.lock);
    const qint64 id = row.Int(0);
    seen.ids.insert(id);
    seen.partOfId[id] = part;
    seen.threads.insert(std::this_thread::get_id());
    if (row.IsNull(1)) {
      ++seen.nulls;
    } else {
      seen.sum += row.Int(1);
      seen.quarters += row.Double(2);
    }
  });
}

void ExpectEveryRowOnce(const Seen& seen, int rows, int size) {
  ASSERT_EQ(seen.ids.size(), static_cast<size_t>(rows));
  qint64 sum = 0, nulls = 0;
  double quarters = 0;
  for (int i = 1; i <= rows; ++i) {
    EXPECT_EQ(seen.ids.count(i), 1u) << i;
    EXPECT_EQ(seen.partOfId[i], (i - 1) / size) << i;
    if (i % 7 == 0) {
      ++nulls;
    } else {
      sum += i * 10;
      quarters += i * 10 / 4.0;
    }
  }
  EXPECT_EQ(seen.sum, sum);
  EXPECT_EQ(seen.nulls, nulls);
  EXPECT_DOUBLE_EQ(seen.quarters, quarters);
}

TEST(DbScanTest, PartsOfAnExclusiveDatabaseRunOnThreadsOfTheirOwn) {
  // The file name needs escaping in a file address; the rows were just
  // written and are still in the write-ahead log.
  testing_db::TempDatabase temp(QStringLiteral("レース #1?%.mdb"));
  MakeNumbers(temp.Db(), 4000);
  Seen seen;
  Scan(temp.Db(), Parts(4, 1000), 4000, seen);
  ExpectEveryRowOnce(seen, 4000, 1000);
  EXPECT_FALSE(seen.threads.contains(std::this_thread::get_id()));
  EXPECT_EQ(seen.threads.size(), 4u);
}

// More parts than the scan runs threads: the threads share them, each row
// still given once with its own part.
TEST(DbScanTest, MorePartsThanThreadsShareTheThreads) {
  testing_db::TempDatabase temp;
  MakeNumbers(temp.Db(), 2000);
  Seen seen;
  Scan(temp.Db(), Parts(20, 100), 2000, seen);
  ExpectEveryRowOnce(seen, 2000, 100);
  EXPECT_FALSE(seen.threads.contains(std::this_thread::get_id()));
  EXPECT_LE(seen.threads.size(), 8u);
}

// The exit code of a second process that reads the file with SQLite alone:
// 0 read, 3 refused by SQLite's lock.
int ReadInAnotherProcess(const QString& path) {
  QProcess p;
  p.start(QStringLiteral(VT_DBPROBE), {QStringLiteral("--read"), path});
  if (!p.waitForFinished(30000)) return -1;
  return p.exitCode();
}

TEST(DbScanTest, TheExclusiveLockOutlivesThePartsReaders) {
  testing_db::TempDatabase temp;
  MakeNumbers(temp.Db(), 2000);
  ASSERT_EQ(ReadInAnotherProcess(temp.Path()), 3);
  Seen seen;
  Scan(temp.Db(), Parts(2, 1000), 2000, seen);
  ASSERT_EQ(seen.threads.size(), 2u);
  EXPECT_EQ(ReadInAnotherProcess(temp.Path()), 3);
  temp.Db().Close();
  EXPECT_EQ(ReadInAnotherProcess(temp.Path()), 0);
}

int OpenFiles() { return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).count()); }

TEST(DbScanTest, RepeatedScansKeepNoMoreFilesOpenThanOneScanHasParts) {
  // The readers' files stay open while the database is locked (closing one
  // would drop the lock) and are taken again by the next scan's readers.
  testing_db::TempDatabase temp;
  MakeNumbers(temp.Db(), 400);
  const int before = OpenFiles();
  for (int i = 0; i < 100; ++i) temp.Db().ScanParts(Parts(4, 100), [](int, const vt::ScanRow&) {});
  EXPECT_LE(OpenFiles(), before + 4);
}

TEST(DbScanTest, WithinATransactionThePartsSeeItsChangesOnThisThread) {
  testing_db::TempDatabase temp;
  MakeNumbers(temp.Db(), 2000);
  temp.Db().BeginTrans();
  temp.Db().Execute(QStringLiteral("DELETE * FROM Ｔ数 WHERE ＩＤ > 1500"));
  Seen seen;
  Scan(temp.Db(), Parts(2, 1000), 1500, seen);
  temp.Db().Rollback();
  ASSERT_EQ(seen.ids.size(), 1500u);
  EXPECT_EQ(seen.ids.count(1501), 0u);
  EXPECT_EQ(seen.threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST(DbScanTest, ASharedOpeningRunsThePartsOnThisThread) {
  testing_db::TempDatabase temp;
  MakeNumbers(temp.Db(), 1000);
  temp.Db().Close();
  vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(temp.Path(), false);
  Seen seen;
  Scan(db, Parts(2, 500), 1000, seen);
  ExpectEveryRowOnce(seen, 1000, 500);
  EXPECT_EQ(seen.threads, std::set<std::thread::id>{std::this_thread::get_id()});
  db.Close();
}

TEST(DbScanTest, AFailingPartStopsTheScanWithItsError) {
  testing_db::TempDatabase temp;
  MakeNumbers(temp.Db(), 4000);
  for (const int failing : {0, 3}) {
    EXPECT_EQ(ErrorOf([&] {
                temp.Db().ScanParts(Parts(4, 1000), [&](int part, const vt::ScanRow&) {
                  if (part == failing) vt::Raise(vt::ErrFailure, QStringLiteral("stop"));
                });
              }),
              vt::ErrFailure)
        << failing;
  }
  // A failure of SQLite's side: an integer division by zero in the dialect.
  EXPECT_EQ(ErrorOf([&] {
              temp.Db().ScanParts(
                  {QStringLiteral("SELECT ＩＤ \\ 0 FROM Ｔ数"), QStringLiteral("SELECT ＩＤ FROM Ｔ数")},
                  [](int, const vt::ScanRow&) {});
            }),
            vt::ErrDivisionByZero);
}

TEST(DbScanTest, OnlySelectsWithoutParametersAreScanned) {
  testing_db::TempDatabase temp;
  MakeNumbers(temp.Db(), 10);
  const auto none = [](int, const vt::ScanRow&) {};
  EXPECT_EQ(ErrorOf([&] { temp.Db().ScanParts({QStringLiteral("DELETE * FROM Ｔ数")}, none); }),
            vt::ErrDbInvalidOperation);
  EXPECT_EQ(ErrorOf([&] {
              temp.Db().ScanParts({QStringLiteral("PARAMETERS n Long; SELECT ＩＤ FROM Ｔ数 WHERE ＩＤ = n")},
                                  none);
            }),
            vt::ErrDbTooFewParameters);
  EXPECT_EQ(testing_db::Query(temp.Db(), QStringLiteral("SELECT Count(*) FROM Ｔ数")), QStringLiteral("10"));
}

// A process pinned to some of the processors makes as many parts as it may
// run threads on, not as many as the machine has.
TEST(DbScanTest, PartsFollowTheProcessorsThisProcessMayUse) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
  std::vector<int> allowed;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &all)) allowed.push_back(cpu);
  }
  for (const size_t pinned : {size_t{1}, size_t{2}, allowed.size()}) {
    if (pinned > allowed.size()) continue;
    SCOPED_TRACE(pinned);
    cpu_set_t some;
    CPU_ZERO(&some);
    for (size_t i = 0; i < pinned; ++i) CPU_SET(allowed[i], &some);
    ASSERT_EQ(sched_setaffinity(0, sizeof(some), &some), 0);
    const int processors = vt::ProcessorCount(), parts = vt::ScanPartCount();
    ASSERT_EQ(sched_setaffinity(0, sizeof(all), &all), 0);
    EXPECT_EQ(processors, static_cast<int>(pinned));
    EXPECT_EQ(parts, std::min(static_cast<int>(pinned), 8));
  }
}

TEST(DbScanTest, KeptRowsReadAgainAsTheStatementGaveThem) {
  testing_db::TempDatabase tdb;
  vt::Database& db = tdb.Db();
  MakeNumbers(db, 30);
  const QString select = QStringLiteral(
      "SELECT ＩＤ, 値, 値 / 7, IIf(ＩＤ = 3, 1e300, IIf(ＩＤ = 4, -2.5e-300, 0.1 * ＩＤ)), ＩＤ * "
      "4000000000 "
      "FROM Ｔ数 ORDER BY ＩＤ");
  struct Read {
    std::vector<bool> nulls;
    std::vector<qint64> ints;
    std::vector<double> doubles;
    bool operator==(const Read&) const = default;
  };
  const auto read = [](const vt::ScanRow& row) {
    Read r;
    for (int c = 0; c < 5; ++c) {
      r.nulls.push_back(row.IsNull(c));
      r.ints.push_back(row.Int(c));
      r.doubles.push_back(row.Double(c));
    }
    return r;
  };
  std::vector<Read> direct;
  std::vector<std::vector<vt::ScanValue>> kept;
  db.ScanParts({select}, [&](int, const vt::ScanRow& row) {
    direct.push_back(read(row));
    kept.push_back(row.Keep());
  });
  ASSERT_EQ(direct.size(), 30u);
  std::vector<std::vector<vt::ScanValue>> back;
  ASSERT_TRUE(vt::ScanRowsFromText(vt::ScanRowsToText(kept), back));
  EXPECT_EQ(back, kept);
  for (size_t i = 0; i < back.size(); ++i) EXPECT_TRUE(read(vt::ScanRow(back[i])) == direct[i]) << i;
  EXPECT_TRUE(vt::ScanRowsFromText(QString(), back));
  EXPECT_TRUE(back.empty());
  EXPECT_FALSE(vt::ScanRowsFromText(QStringLiteral("i1 x2\n"), back));
  EXPECT_FALSE(vt::ScanRowsFromText(QStringLiteral("i1 i2"), back));
}

}  // namespace

namespace {

// The sum of 値 over Ｔ数 as `db` reads it, on the calling thread.
qint64 SumOfValues(vt::Database& db) {
  vt::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Sum(値) FROM Ｔ数"), vt::RecordsetType::ForwardOnly);
  return rs.Fields(0).Value().toInt64();
}

}  // namespace

TEST(DbReaderTest, AHandleOnAFileHeldAloneIsNothing) {
  testing_db::TempDatabase temp;
  MakeNumbers(temp.Db(), 10);
  EXPECT_TRUE(temp.Db().OpenReader().IsNothing());
}

// A shared opening's reader reads the file on another thread while the
// database reads on its own; it refuses writes, sees what is committed
// and not the transaction pending, and stays open once the database that
// made it is closed.
TEST(DbReaderTest, ASharedOpeningsReaderReadsTheCommittedFileOnAnotherThread) {
  testing_db::TempDatabase temp;
  MakeNumbers(temp.Db(), 3000);
  temp.Db().Close();
  vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(temp.Path(), false);
  vt::Database reader = db.OpenReader();
  ASSERT_FALSE(reader.IsNothing());
  const qint64 all = SumOfValues(db);
  qint64 readThere = 0;
  std::thread other([&] {
    vt::Recordset rs = reader.OpenRecordset(QStringLiteral("SELECT ＩＤ, 値 FROM Ｔ数 ORDER BY ＩＤ"),
                                            vt::RecordsetType::ForwardOnly);
    for (; !rs.Eof(); rs.MoveNext()) readThere += rs.Fields(1).Value().toInt64();
  });
  qint64 readHere = 0;
  for (int k = 0; k < 20; ++k) readHere = SumOfValues(db);
  other.join();
  EXPECT_EQ(readThere, all);
  EXPECT_EQ(readHere, all);
  EXPECT_EQ(ErrorOf([&] { reader.Execute(QStringLiteral("DELETE * FROM Ｔ数")); }), vt::ErrDbReadOnly);
  db.BeginTrans();
  db.Execute(QStringLiteral("DELETE * FROM Ｔ数 WHERE ＩＤ > 10"));
  EXPECT_EQ(SumOfValues(reader), all);
  db.CommitTrans();
  const qint64 kept = SumOfValues(db);
  EXPECT_LT(kept, all);
  EXPECT_EQ(SumOfValues(reader), kept);
  db.Close();
  EXPECT_EQ(SumOfValues(reader), kept);
  reader.Close();
}

// Opening, exclusive access, properties, saved queries, transactions and
// compaction of the database layer.

#include "platform/dbengine.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/vberror.h"
#include "support/dbtesting.h"

namespace {

using testing_db::Query;
using vt::DbType;
using vt::Variant;

using testing_db::ErrorOf;
vt::Workspace Ws() { return vt::DBEngine::Workspaces(0); }

// Fills Ｔ数 with rows 1 to the given count under a primary key on ＩＤ. Each text is 200 copies of
// one character picked by the row number, so a test can work out what a row must hold: row 1501
// has あ + 1, since 1501 % 50 is 1.
void MakeNumbers(vt::Database& db, int rows) {
  vt::TableDef t;
  t.name = QStringLiteral("Ｔ数");
  t.fields = {{QStringLiteral("ＩＤ"), DbType::Long}, {QStringLiteral("文"), DbType::Memo}};
  t.indexes = {{QStringLiteral("主キー"), {QStringLiteral("ＩＤ")}, true, true}};
  db.CreateTable(t);
  db.BeginTrans();
  vt::Recordset rs = db.OpenRecordset(QStringLiteral("Ｔ数"));
  for (int i = 1; i <= rows; ++i) {
    rs.AddNew();
    rs.Fields(QStringLiteral("ＩＤ")) = i;
    rs.Fields(QStringLiteral("文")) = QString(200, QChar(u'あ' + i % 50));
    rs.Update();
  }
  rs.Close();
  db.CommitTrans();
}

// ------------------------------------------------------------------ opening

// SQLite's own check of a (closed) database file.
std::string IntegrityCheck(const QString& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  // Without SQLITE_OPEN_CREATE a missing file is an error and is not made empty. The handle is
  // closed below in either case, since SQLite may hand one out even when the open fails.
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
    // The text belongs to the statement, so it is copied into the string before sqlite3_finalize
    // frees it. Only the first row is read: a sound file gives the single row "ok".
    if (sqlite3_step(s) == SQLITE_ROW) result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return result;
}

// The exit code of a second process that tries to open the file exclusively:
// 0 opened, 3 refused as in use.
int OpenInAnotherProcess(const QString& path) {
  QProcess p;
  p.start(QStringLiteral(VT_DBPROBE), {path});
  // A probe that does not start, or does not finish in 30 seconds, gives -1, which matches neither
  // expected code.
  if (!p.waitForFinished(30000)) return -1;
  return p.exitCode();
}

TEST(OpenTest, AnotherProcessIsRefusedWhileTheFileIsOpen) {
  testing_db::TempDatabase t;
  MakeNumbers(t.Db(), 3);
  EXPECT_EQ(OpenInAnotherProcess(t.Path()), 3);
  t.Db().Close();
  EXPECT_EQ(OpenInAnotherProcess(t.Path()), 0);
}

TEST(OpenTest, AProcessKilledWhileWritingLeavesAConsistentFile) {
  testing_db::TempDatabase t;
  MakeNumbers(t.Db(), 10);
  t.Db().Close();
  QProcess p;
  p.start(QStringLiteral(VT_DBPROBE), {QStringLiteral("--crash"), t.Path()});
  ASSERT_TRUE(p.waitForFinished(60000));
  // A probe that ended by itself would prove nothing, so the test goes on only if it crashed.
  ASSERT_EQ(p.exitStatus(), QProcess::CrashExit);
  // Every row written before the transaction is there, none of the
  // transaction's, and the file is whole.
  t.Reopen();
  // The first reopening lets the database layer deal with what the killed process left; it is
  // closed again because the check opens the file through SQLite directly.
  t.Db().Close();
  EXPECT_EQ(IntegrityCheck(t.Path()), "ok");
  t.Reopen();
  // The 110 rows are the 10 made here and 100 the probe committed before its transaction.
  EXPECT_EQ(Query(t.Db(), QStringLiteral("SELECT Count(*), Min(ＩＤ), Max(ＩＤ) FROM Ｔ数")),
            QStringLiteral("110|1|100100"));
}

TEST(OpenTest, TheSameProcessReopensAfterClosing) {
  testing_db::TempDatabase t;
  MakeNumbers(t.Db(), 3);
  // The exclusive hold also works within one process: a second opening is refused while the first
  // one stands.
  EXPECT_EQ(ErrorOf([&] { Ws().OpenDatabase(t.Path(), true); }), vt::ErrDbInUse);
  t.Reopen();
  EXPECT_EQ(Query(t.Db(), QStringLiteral("SELECT Count(*) FROM Ｔ数")), QStringLiteral("3"));
  // A closed database leaves no side files behind.
  t.Db().Close();
  EXPECT_EQ(QDir(t.Folder()).entryList(QDir::Files), QStringList{QStringLiteral("test.mdb")});
}

TEST(OpenTest, RefusesWhatIsNoDatabase) {
  QTemporaryDir dir;
  EXPECT_EQ(ErrorOf([&] { Ws().OpenDatabase(dir.filePath(QStringLiteral("none.mdb")), true); }),
            vt::ErrDbFileNotFound);
  QFile text(dir.filePath(QStringLiteral("text.mdb")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  // The content lacks the header that an SQLite file starts with, so the file exists but is not
  // recognised.
  text.write(QByteArray(4096, 'x'));
  text.close();
  EXPECT_EQ(ErrorOf([&] { Ws().OpenDatabase(text.fileName(), true); }), vt::ErrDbUnrecognizedFormat);
  // The refused file can be opened again by others: nothing stays locked.
  EXPECT_EQ(ErrorOf([&] { Ws().OpenDatabase(text.fileName(), true); }), vt::ErrDbUnrecognizedFormat);
  EXPECT_EQ(ErrorOf([&] { Ws().CreateDatabase(text.fileName()); }), vt::ErrDbDatabaseExists);
}

TEST(OpenTest, AReadOnlyOpeningRefusesWrites) {
  testing_db::TempDatabase t;
  MakeNumbers(t.Db(), 2);
  t.Db().Close();
  // The third argument opens read-only: queries run, while a write raises ErrDbReadOnly.
  vt::Database db = Ws().OpenDatabase(t.Path(), true, true);
  EXPECT_EQ(Query(db, QStringLiteral("SELECT Count(*) FROM Ｔ数")), QStringLiteral("2"));
  EXPECT_EQ(ErrorOf([&] { db.Execute(QStringLiteral("DELETE * FROM Ｔ数")); }), vt::ErrDbReadOnly);
  db.Close();
}

TEST(OpenTest, AFileWithoutWritePermissionIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  testing_db::TempDatabase t;
  t.Db().Close();
  QFile::setPermissions(t.Path(), QFileDevice::ReadOwner);
  EXPECT_EQ(ErrorOf([&] { Ws().OpenDatabase(t.Path(), true); }), vt::ErrDbCannotOpen);
}

// ------------------------------------------------------------------ properties

TEST(PropertyTest, KeepsTypedPropertiesInTheFile) {
  testing_db::TempDatabase t;
  vt::Database& db = t.Db();
  EXPECT_FALSE(db.HasProperty(QStringLiteral("UserVersion")));
  EXPECT_EQ(ErrorOf([&] { db.Property(QStringLiteral("UserVersion")); }), vt::ErrDbPropertyNotFound);
  db.CreateProperty(QStringLiteral("UserMode"), DbType::Integer, 2);
  db.CreateProperty(QStringLiteral("UserVersion"), DbType::Single, 2.2);
  // Names are compared without regard to case, so usermode clashes with UserMode; further down the
  // full-width Ｕ finds it too.
  EXPECT_EQ(ErrorOf([&] { db.CreateProperty(QStringLiteral("usermode"), DbType::Integer, 1); }),
            vt::ErrDbObjectExists);
  db.SetProperty(QStringLiteral("UserVersion"), 2.3);
  t.Reopen();
  EXPECT_EQ(t.Db().Property(QStringLiteral("ＵserMode")).toInt(), 2);
  EXPECT_EQ(t.Db().PropertyType(QStringLiteral("UserVersion")), DbType::Single);
  // A Single holds 2.3 only to float precision, so widened to double it differs from 2.3.
  // Comparing as float removes that difference.
  EXPECT_EQ(static_cast<float>(t.Db().Property(QStringLiteral("UserVersion")).toDouble()), 2.3f);
  EXPECT_EQ(t.Db().PropertyNames(), (QStringList{QStringLiteral("UserMode"), QStringLiteral("UserVersion")}));
  EXPECT_FALSE(t.Db().HasTable(QStringLiteral("vt_sys_properties")));
  EXPECT_TRUE(t.Db().TableNames().isEmpty());
}

// ------------------------------------------------------------------ saved queries

// The catalogue update of a program version: every query exists with the
// SQL of its tag; a query whose tag differs is replaced.
struct Catalogue {
  const char16_t* name;
  const char16_t* sql;
  float tag;
};

// Brings the saved queries in line with the list and returns how many it wrote. Only the tag
// decides: a query with an equal tag is skipped whatever its SQL, one with a different tag or none
// is deleted and made again, and queries outside the list are not touched.
int UpdateCatalogue(vt::Database& db, const std::vector<Catalogue>& queries) {
  int written = 0;
  for (const Catalogue& c : queries) {
    const QString name = QString::fromUtf16(c.name);
    if (db.HasQueryDef(name)) {
      vt::QueryDef old = db.QueryDefs(name);
      // Asked for first, so that a query saved without a tag is replaced and Property is not
      // called for a missing name.
      if (old.HasProperty(QStringLiteral("UserVersion")) &&
          static_cast<float>(old.Property(QStringLiteral("UserVersion")).toDouble()) == c.tag) {
        continue;
      }
      // Deleted first because CreateQueryDef refuses a name that exists.
      db.DeleteQueryDef(name);
    }
    db.CreateQueryDef(name, QString::fromUtf16(c.sql))
        .CreateProperty(QStringLiteral("UserVersion"), DbType::Single, c.tag);
    ++written;
  }
  return written;
}

TEST(QueryDefTest, ACatalogueReplacesOnlyQueriesWhoseTagDiffers) {
  testing_db::TempDatabase t;
  MakeNumbers(t.Db(), 5);
  const std::vector<Catalogue> v1 = {
      {u"Ｑ全部", u"SELECT ＩＤ FROM Ｔ数 ORDER BY ＩＤ;", 2.0f},
      {u"Ｑ範囲",
       u"PARAMETERS IDFrom Long, IDTo Long; SELECT ＩＤ FROM Ｔ数 WHERE ＩＤ Between [IDFrom] And [IDTo];",
       2.1f},
      {u"Ｑ削除", u"PARAMETERS Number Long; DELETE * FROM Ｔ数 WHERE ＩＤ = [Number];", 2.0f},
  };
  EXPECT_EQ(UpdateCatalogue(t.Db(), v1), 3);
  EXPECT_EQ(UpdateCatalogue(t.Db(), v1), 0);  // a second run changes nothing
  t.Db().CreateQueryDef(QStringLiteral("Ｑ他"), QStringLiteral("SELECT 文 FROM Ｔ数"));

  std::vector<Catalogue> v2 = v1;
  v2[1].sql =
      u"PARAMETERS IDFrom Long, IDTo Long; SELECT ＩＤ FROM Ｔ数 WHERE ＩＤ Between [IDFrom] And [IDTo] "
      u"ORDER BY ＩＤ DESC;";
  // The tag has to move with the SQL; with 2.1 left in place the new text would be skipped.
  v2[1].tag = 2.2f;
  t.Reopen();
  EXPECT_EQ(UpdateCatalogue(t.Db(), v2), 1);
  // The replaced query stands last, as it was deleted and made anew; Ｑ他, outside the list, is
  // still there.
  EXPECT_EQ(t.Db().QueryDefNames(), (QStringList{QStringLiteral("Ｑ全部"), QStringLiteral("Ｑ削除"),
                                                 QStringLiteral("Ｑ他"), QStringLiteral("Ｑ範囲")}));

  vt::QueryDef range = t.Db().QueryDefs(QStringLiteral("Ｑ範囲"));
  range.Parameters(QStringLiteral("IDFrom")) = 2;
  range.Parameters(QStringLiteral("IDTo")) = 4;
  EXPECT_EQ(testing_db::Rows(range.OpenRecordset()), QStringLiteral("4;3;2"));
  vt::QueryDef del = t.Db().QueryDefs(QStringLiteral("Q削除"));  // the half-width name finds it too
  del.Parameters(QStringLiteral("Number")) = 3;
  EXPECT_EQ(del.Execute(), 1);
  // The name of a saved query stands in for SQL here. Row 3 is gone through the delete above.
  EXPECT_EQ(Query(t.Db(), QStringLiteral("Ｑ全部")), QStringLiteral("1;2;4;5"));
  EXPECT_EQ(t.Db().QueryDefs(QStringLiteral("Ｑ他")).SQL(), QStringLiteral("SELECT 文 FROM Ｔ数"));
}

TEST(QueryDefTest, NamesAndFaults) {
  testing_db::TempDatabase t;
  MakeNumbers(t.Db(), 1);
  vt::Database& db = t.Db();
  db.CreateQueryDef(QStringLiteral("Ｑ一"), QStringLiteral("SELECT ＩＤ FROM Ｔ数"));
  EXPECT_EQ(ErrorOf([&] { db.CreateQueryDef(QStringLiteral("Q一"), QStringLiteral("SELECT 1")); }),
            vt::ErrDbObjectExists);
  EXPECT_EQ(ErrorOf([&] { db.QueryDefs(QStringLiteral("Ｑ二")); }), vt::ErrDbNotInCollection);
  EXPECT_EQ(ErrorOf([&] { db.DeleteQueryDef(QStringLiteral("Ｑ二")); }), vt::ErrDbNotInCollection);
  // SQL the engine refuses is refused when the query is made, and nothing is saved.
  EXPECT_EQ(
      ErrorOf([&] { db.CreateQueryDef(QStringLiteral("Ｑ悪"), QStringLiteral("SELECT 無い FROM Ｔ数")); }),
      vt::ErrDbUnknownName);
  EXPECT_FALSE(db.HasQueryDef(QStringLiteral("Ｑ悪")));
  vt::QueryDef q = db.QueryDefs(QStringLiteral("Ｑ一"));
  EXPECT_EQ(ErrorOf([&] { q.Parameters(QStringLiteral("x")); }), vt::ErrDbNotInCollection);
  q.SetSQL(QStringLiteral("PARAMETERS x Long; SELECT ＩＤ FROM Ｔ数 WHERE ＩＤ = x"));
  EXPECT_EQ(q.ParameterCount(), 1);
  // A definition fetched afresh has the new text, so SetSQL writes to the saved query and not just
  // to this object.
  EXPECT_EQ(db.QueryDefs(QStringLiteral("Ｑ一")).SQL(), q.SQL());
  db.DeleteQueryDef(QStringLiteral("Ｑ一"));
  EXPECT_TRUE(db.QueryDefNames().isEmpty());
}

// ------------------------------------------------------------------ transactions

TEST(TransactionTest, RollbackUndoesAndNestedLevelsCommitIntoTheOuter) {
  testing_db::TempDatabase t;
  MakeNumbers(t.Db(), 3);
  vt::Database& db = t.Db();
  EXPECT_EQ(ErrorOf([&] { db.CommitTrans(); }), vt::ErrDbNoTransaction);
  db.BeginTrans();
  db.Execute(QStringLiteral("DELETE * FROM Ｔ数 WHERE ＩＤ = 1"));
  db.BeginTrans();
  db.Execute(QStringLiteral("DELETE * FROM Ｔ数 WHERE ＩＤ = 2"));
  // Undoes the inner level only: row 2 returns, while row 1 stays deleted by the outer level.
  db.Rollback();
  EXPECT_EQ(Query(db, QStringLiteral("SELECT ＩＤ FROM Ｔ数 ORDER BY ＩＤ")), QStringLiteral("2;3"));
  db.BeginTrans();
  db.Execute(QStringLiteral("DELETE * FROM Ｔ数 WHERE ＩＤ = 3"));
  db.CommitTrans();
  // The inner commit of row 3's delete went into the outer level, so this rollback takes it back
  // along with row 1's, giving 1;2;3 again.
  db.Rollback();
  EXPECT_EQ(Query(db, QStringLiteral("SELECT ＩＤ FROM Ｔ数 ORDER BY ＩＤ")), QStringLiteral("1;2;3"));
  // A transaction still open at Close is rolled back.
  db.BeginTrans();
  db.Execute(QStringLiteral("DELETE * FROM Ｔ数"));
  t.Reopen();
  EXPECT_EQ(Query(t.Db(), QStringLiteral("SELECT Count(*) FROM Ｔ数")), QStringLiteral("3"));
}

// Many commits in a row: while the writer runs they go to the log; once it
// ends they are in the file itself, and later commits are written as usual.
TEST(BulkWriteTest, TheCommitsAreInTheFileOnceItEnds) {
  testing_db::TempDatabase t;
  MakeNumbers(t.Db(), 3);
  vt::Database& db = t.Db();
  const qint64 before = testing_db::RowsInFileAlone(t.Path(), QStringLiteral("Ｔ数"));
  {
    vt::BulkWrite bulk(db);
    for (int i = 1; i <= 20; ++i) {
      db.BeginTrans();
      db.Execute(QStringLiteral("INSERT INTO Ｔ数 (ＩＤ, 文) VALUES (%1, 'x')").arg(1000 + i));
      db.CommitTrans();
    }
    // The count read from the file alone has not moved after 20 commits, so they are still in the
    // log.
    EXPECT_EQ(testing_db::RowsInFileAlone(t.Path(), QStringLiteral("Ｔ数")), before);
    EXPECT_TRUE(bulk.End());
  }
  EXPECT_EQ(testing_db::RowsInFileAlone(t.Path(), QStringLiteral("Ｔ数")), 23);
  // A transaction left open holds the log back, and the end says so.
  {
    vt::BulkWrite bulk(db);
    db.BeginTrans();
    db.Execute(QStringLiteral("INSERT INTO Ｔ数 (ＩＤ, 文) VALUES (2000, 'x')"));
    EXPECT_FALSE(bulk.End());
    // Row 2000 is taken back before the guard goes out of scope, so no transaction is open by
    // then.
    db.Rollback();
  }
  db.Execute(QStringLiteral("DELETE * FROM Ｔ数 WHERE ＩＤ > 1000"));
  EXPECT_EQ(Query(db, QStringLiteral("SELECT Count(*) FROM Ｔ数")), QStringLiteral("3"));
  // A nested transaction rolled back inside a bulk write (a file of an
  // import in its group) takes back its own changes only.
  {
    vt::BulkWrite bulk(db);
    db.BeginTrans();
    db.Execute(QStringLiteral("INSERT INTO Ｔ数 (ＩＤ, 文) VALUES (3001, 'x')"));
    db.BeginTrans();
    db.Execute(QStringLiteral("INSERT INTO Ｔ数 (ＩＤ, 文) VALUES (3002, 'x')"));
    db.Execute(QStringLiteral("UPDATE Ｔ数 SET 文 = 'changed'"));
    db.Rollback();
    db.CommitTrans();
    EXPECT_TRUE(bulk.End());
  }
  // Either half of the condition would show a leak: row 3002 by its number, the undone update by
  // its text. Only 3001 with its own x is left.
  EXPECT_EQ(Query(db, QStringLiteral("SELECT ＩＤ, 文 FROM Ｔ数 WHERE ＩＤ > 3 OR 文 = 'changed'")),
            QStringLiteral("3001|x"));
  db.Execute(QStringLiteral("DELETE * FROM Ｔ数 WHERE ＩＤ > 1000"));
  // Ending on a database closed meanwhile does nothing.
  {
    const vt::BulkWrite bulk(db);
    db.Close();
  }
  t.Reopen();
  EXPECT_EQ(Query(t.Db(), QStringLiteral("SELECT Count(*) FROM Ｔ数")), QStringLiteral("3"));
}

// ------------------------------------------------------------------ cache

// The bytes the C library's heap has handed out, read from its own
// figures. A build with AddressSanitizer allocates through its own heap,
// which those figures do not see: there the amounts are not tested.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHeapFigures = false;
#else
constexpr bool kHeapFigures = true;
#endif
// Returned as double so that a difference of two readings can be negative; uordblks is unsigned in
// mallinfo2 and would wrap.
double HeapInUse() { return static_cast<double>(mallinfo2().uordblks); }

// The pages read go back (the table's, some megabytes, were in the cache);
// a record set open across the release reads on from the row it was at,
// and the database reads and writes as before.
TEST(CacheTest, ReleasedPagesAreReadAgainWhereARecordSetStands) {
  testing_db::TempDatabase t;
  MakeNumbers(t.Db(), 4000);
  vt::Database& db = t.Db();
  vt::Recordset rs =
      db.OpenRecordset(QStringLiteral("SELECT ＩＤ, 文 FROM Ｔ数 ORDER BY ＩＤ"), vt::RecordsetType::ForwardOnly);
  // The record set opens on its first row, so 1500 moves leave it on row 1501.
  for (int i = 1; i <= 1500; ++i) rs.MoveNext();
  // Reads the whole table, which brings its pages into the cache before the heap is measured; 4000
  // texts of 200 characters make 800000.
  EXPECT_EQ(Query(db, QStringLiteral("SELECT Count(*), Sum(Len(文)) FROM Ｔ数")), QStringLiteral("4000|800000"));
  const double before = HeapInUse();
  db.ReleaseCache();
  if (kHeapFigures) {
    EXPECT_LT(HeapInUse() + 1'000'000, before);
  }
  int next = 1501;
  for (; !rs.Eof(); rs.MoveNext(), ++next) {
    ASSERT_EQ(rs.Fields(0).Value().toInt(), next);
    ASSERT_EQ(rs.Fields(1).Value().toString(), QString(200, QChar(u'あ' + next % 50)));
  }
  // One past the last row: without this check a record set that ended early would pass the loop.
  EXPECT_EQ(next, 4001);
  rs.Close();
  db.Execute(QStringLiteral("DELETE * FROM Ｔ数 WHERE ＩＤ > 10"));
  db.ReleaseCache();
  EXPECT_EQ(Query(db, QStringLiteral("SELECT Count(*), Max(ＩＤ) FROM Ｔ数")), QStringLiteral("10|10"));
}

// Under a limit a read through the whole table keeps no more than the
// limit of its pages; the limit ends with the guard (a read then keeps its
// pages again), which gives back what was kept under it. A database
// closed meanwhile ends it quietly.
TEST(CacheTest, ALimitHoldsWhileItLivesAndTheUsualCacheComesBack) {
  testing_db::TempDatabase t;
  MakeNumbers(t.Db(), 4000);
  // The reopening starts with an empty cache. With the pages from MakeNumbers still in it, a read
  // would add little and the figures would say nothing.
  t.Reopen();
  vt::Database& db = t.Db();
  const QString whole = QStringLiteral("SELECT Count(*), Sum(Len(文)) FROM Ｔ数");
  // Gives the heap growth over one read through the whole table, which is what the cache kept of
  // it.
  const auto kept = [&] {
    const double before = HeapInUse();
    EXPECT_EQ(Query(db, whole), QStringLiteral("4000|800000"));
    return HeapInUse() - before;
  };
  {
    const vt::CacheLimit limit(db, 256);
    const double under = kept();
    if (kHeapFigures) {
      EXPECT_LT(under, 600'000);
    }
  }
  const double after = kept();
  if (kHeapFigures) {
    // The same read now keeps more than 1,000,000 bytes, against less than 600,000 under the
    // limit, so the end of the guard did restore the cache.
    EXPECT_GT(after, 1'000'000);
  }
  db.ReleaseCache();
  {
    const vt::CacheLimit limit(db, 256);
    db.Close();
  }
}

// ------------------------------------------------------------------ tables

TEST(TableDefTest, FieldsCanBeAddedAndTablesDropped) {
  testing_db::TempDatabase t;
  MakeNumbers(t.Db(), 2);
  vt::Database& db = t.Db();
  EXPECT_FALSE(db.HasField(QStringLiteral("Ｔ数"), QStringLiteral("版")));
  db.AppendField(QStringLiteral("Ｔ数"), {QStringLiteral("版"), DbType::Byte});
  db.AppendField(QStringLiteral("Ｔ数"), {QStringLiteral("済"), DbType::Boolean});
  EXPECT_EQ(ErrorOf([&] {
              db.AppendField(QStringLiteral("Ｔ数"), {QStringLiteral("版"), DbType::Byte});
            }),
            vt::ErrDbObjectExists);
  // Rows that were there before get null in the Byte field but 0 in the Boolean one.
  EXPECT_EQ(Query(db, QStringLiteral("SELECT ＩＤ, 版, 済 FROM Ｔ数 ORDER BY ＩＤ")),
            QStringLiteral("1|null|0;2|null|0"));
  const vt::TableDef def = db.TableDefs(QStringLiteral("T数"));
  // Has to hold before fields[2] is read; added fields follow the first two in the order they were
  // added.
  ASSERT_EQ(def.fields.size(), 4u);
  EXPECT_EQ(def.fields[2].type, DbType::Byte);
  db.DeleteTable(QStringLiteral("Ｔ数"));
  EXPECT_FALSE(db.HasTable(QStringLiteral("Ｔ数")));
  EXPECT_EQ(ErrorOf([&] { db.DeleteTable(QStringLiteral("Ｔ数")); }), vt::ErrDbNotInCollection);
}

TEST(TableDefTest, AnIndexAddedToATableWithRowsOrdersItsSeeks) {
  testing_db::TempDatabase t;
  vt::Database& db = t.Db();
  MakeNumbers(db, 3);
  // The texts differ from the key order: sorted by text the rows are 2, 3, 1, so the seek for b
  // below must land on row 3.
  db.Execute(QStringLiteral("UPDATE Ｔ数 SET 文 = 'c' WHERE ＩＤ = 1"));
  db.Execute(QStringLiteral("UPDATE Ｔ数 SET 文 = 'a' WHERE ＩＤ = 2"));
  db.Execute(QStringLiteral("UPDATE Ｔ数 SET 文 = 'b' WHERE ＩＤ = 3"));
  db.CreateIndex(QStringLiteral("Ｔ数"),
                 {QStringLiteral("文順"), {QStringLiteral("文"), QStringLiteral("ＩＤ")}});
  const vt::TableDef def = db.TableDefs(QStringLiteral("Ｔ数"));
  ASSERT_EQ(def.indexes.size(), 2u);
  EXPECT_EQ(def.indexes[1].name, QStringLiteral("文順"));
  vt::Recordset rs = db.OpenRecordset(QStringLiteral("Ｔ数"));
  rs.SetIndex(QStringLiteral("文順"));
  rs.Seek(u">=", {QStringLiteral("b")});
  EXPECT_EQ(rs.Fields(QStringLiteral("ＩＤ")).Value().toInt(), 3);
  rs.Close();
  // An index name can be used once per table, even when the second index would cover other fields.
  EXPECT_EQ(ErrorOf([&] {
              db.CreateIndex(QStringLiteral("Ｔ数"), {QStringLiteral("文順"), {QStringLiteral("ＩＤ")}});
            }),
            vt::ErrDbObjectExists);
  EXPECT_EQ(ErrorOf([&] {
              db.CreateIndex(QStringLiteral("Ｔ無"), {QStringLiteral("x"), {QStringLiteral("x")}});
            }),
            vt::ErrDbNotInCollection);
  // A unique index over duplicates is refused and leaves nothing behind.
  db.Execute(QStringLiteral("UPDATE Ｔ数 SET 文 = 'a'"));
  EXPECT_NE(
      ErrorOf([&] {
        db.CreateIndex(QStringLiteral("Ｔ数"), {QStringLiteral("文一"), {QStringLiteral("文")}, false, true});
      }),
      0);
  EXPECT_EQ(db.TableDefs(QStringLiteral("Ｔ数")).indexes.size(), 2u);
}

// ------------------------------------------------------------------ compaction

class CompactTest : public testing::Test {
 protected:
  // Makes a file that is mostly free space: 2000 rows go in and all but 10 are deleted. The
  // property is there to show that compaction carries more than the table's rows. The database is
  // closed at the end, as compaction refuses one in use.
  void SetUp() override {
    vt::Database db = Ws().CreateDatabase(Path());
    MakeNumbers(db, 2000);
    db.Execute(QStringLiteral("DELETE * FROM Ｔ数 WHERE ＩＤ > 10"));
    db.CreateProperty(QStringLiteral("UserMode"), DbType::Integer, 1);
    db.Close();
  }
  // The switch outlives the fixture, so it is reset after each test, also after a failed one; left
  // on, it would break the next compaction.
  void TearDown() override { vt::SetCompactFailBeforeRenameForTest(false); }
  QString Path() const { return dir_.filePath(QStringLiteral("DezaZavo.mdb")); }
  // In the same folder as the database, so that the finished copy can be renamed over it; a rename
  // cannot cross file systems.
  QString Work() const { return dir_.filePath(QStringLiteral("~Temp_##0.mdb")); }
  // Opens the file afresh and checks the rows (1 + ... + 10 = 55), the property and a write. It
  // deletes row 1, so it can pass just once per test, and it opens exclusively, so other handles
  // must be closed first.
  void ExpectIntactAndUsable() {
    vt::Database db = Ws().OpenDatabase(Path(), true);
    EXPECT_EQ(Query(db, QStringLiteral("SELECT Count(*), Sum(ＩＤ) FROM Ｔ数")), QStringLiteral("10|55"));
    EXPECT_EQ(db.Property(QStringLiteral("UserMode")).toInt(), 1);
    db.Execute(QStringLiteral("DELETE * FROM Ｔ数 WHERE ＩＤ = 1"));
    db.Close();
  }
  QTemporaryDir dir_;
};

TEST_F(CompactTest, ReplacesTheFileWithASmallerCopy) {
  const qint64 before = QFileInfo(Path()).size();
  // A work file left behind must not stop the compaction or end up in the result.
  QFile stale(Work());
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.write("left from an earlier run");
  stale.close();
  vt::CompactDatabaseInPlace(Path(), Work());
  EXPECT_LT(QFileInfo(Path()).size(), before / 4);
  EXPECT_FALSE(QFileInfo::exists(Work()));
  ExpectIntactAndUsable();
}

TEST_F(CompactTest, AFailureBeforeTheNewFileIsInPlaceLeavesTheOldOne) {
  // The lambda's QFile closes on return, so the test itself does not hold the file open during the
  // compaction.
  const QByteArray old = [&] {
    QFile f(Path());
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  vt::SetCompactFailBeforeRenameForTest(true);
  EXPECT_EQ(ErrorOf([&] { vt::CompactDatabaseInPlace(Path(), Work()); }), vt::ErrDbDiskFull);
  EXPECT_FALSE(QFileInfo::exists(Work()));
  QFile f(Path());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), old);
  f.close();
  ExpectIntactAndUsable();
}

TEST_F(CompactTest, ADatabaseInUseIsNotCompacted) {
  vt::Database db = Ws().OpenDatabase(Path(), true);
  EXPECT_EQ(ErrorOf([&] { vt::CompactDatabaseInPlace(Path(), Work()); }), vt::ErrDbInUse);
  db.Close();
  EXPECT_FALSE(QFileInfo::exists(Work()));
  ExpectIntactAndUsable();
}

TEST_F(CompactTest, CompactingIntoAnExistingFileIsRefused) {
  QFile other(dir_.filePath(QStringLiteral("other.mdb")));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.close();
  // Unlike the in-place call, this one takes a target that must not exist yet; the size of 0 below
  // shows that the refused target was not written.
  EXPECT_EQ(ErrorOf([&] { vt::DBEngine::CompactDatabase(Path(), other.fileName()); }),
            vt::ErrDbDatabaseExists);
  EXPECT_EQ(QFileInfo(other.fileName()).size(), 0);
}

}  // namespace

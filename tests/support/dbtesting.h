#pragma once
// Helpers for tests that work on databases of the database layer.

#include <QString>
#include <QTemporaryDir>
#include <functional>

#include "platform/dbengine.h"

namespace testing_db {

// The number of the vt::VbError that `fn` raises, 0 when it raises none.
qint32 ErrorOf(const std::function<void()>& fn);

// The rows of a record set from its current row to its end: fields joined
// by "|", rows by ";", Null written as "null", dates as their day serials.
QString Rows(vt::Recordset rs);

// The rows of a Jet SQL query on the database.
QString Query(vt::Database& db, const QString& sql);

// Every row of `table`, ordered by all its columns, each as Rows writes
// it, one a line after the line of the column names: for comparing whole
// tables of two databases.
QString TableContents(vt::Database& db, const QString& table);

// The rows of `table` that the database file at `path` holds by itself,
// without its write-ahead log (read from a copy of the file alone): what
// has been carried from the log into the file. -1 when it cannot be read.
qint64 RowsInFileAlone(const QString& path, const QString& table);

// A new empty database file in a temporary folder, opened exclusively.
class TempDatabase {
 public:
  explicit TempDatabase(const QString& fileName = QStringLiteral("test.mdb"));
  ~TempDatabase();
  QString Path() const { return path_; }
  QString Folder() const { return dir_.path(); }
  vt::Database& Db() { return db_; }
  // Closes and opens the file again (exclusively).
  void Reopen();

 private:
  QTemporaryDir dir_;
  QString path_;
  vt::Database db_;
};

}  // namespace testing_db

/*
 * Runs queries and turns their results into plain text that tests can compare, and manages a
 * throwaway database file. Query and TableContents read through the database layer, while
 * RowsInFileAlone goes to SQLite directly to see the file without its log.
 */
#include "dbtesting.h"

#include <sqlite3.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "platform/jetsql.h"
#include "platform/vberror.h"

namespace testing_db {

// Only vt::VbError is caught; another exception passes through to the caller.
qint32 ErrorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const vt::VbError& e) {
    return e.Number();
  }
  return 0;
}

qint64 RowsInFileAlone(const QString& path, const QString& table) {
  QTemporaryDir dir;
  // Only the main file is copied, so SQLite finds no log beside the copy and counts what the file
  // itself holds.
  const QString copy = dir.filePath(QStringLiteral("alone.mdb"));
  if (!QFile::copy(path, copy)) return -1;
  sqlite3* db = nullptr;
  qint64 n = -1;
  // Without the create flag a missing file is an error, not a new empty database. Any step that
  // fails leaves n at -1.
  if (sqlite3_open_v2(copy.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = "SELECT count(*) FROM \"" + vt::jetsql::CanonicalName(table).toUtf8() + '"';
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
      n = sqlite3_column_int64(s, 0);
    }
    // The statement goes before the connection, which sqlite3_close would otherwise refuse to
    // close. Both calls accept null.
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return n;
}

QString Rows(vt::Recordset rs) {
  QStringList rows;
  while (!rs.Eof()) {
    QStringList fields;
    for (int i = 0; i < rs.FieldCount(); ++i) {
      const vt::Variant v = rs.Fields(i).Value();
      fields << (v.isNull() ? QStringLiteral("null") : v.toString());
    }
    rows << fields.join(u'|');
    rs.MoveNext();
  }
  return rows.join(u';');
}

QString Query(vt::Database& db, const QString& sql) {
  vt::Recordset rs = db.OpenRecordset(sql, vt::RecordsetType::Snapshot);
  const QString out = Rows(rs);
  rs.Close();
  return out;
}

QString TableContents(vt::Database& db, const QString& table) {
  QStringList names;
  // Brackets let column names with spaces or reserved words pass. Ordering by all columns makes
  // the text independent of the stored order.
  for (const vt::FieldDef& f : db.TableDefs(table).fields) names << u'[' + f.name + u']';
  // Read a row at a time and written straight into the text: whole tables
  // of real months hold a hundred thousand rows and more. The text is that
  // of Rows with every ';' a line break.
  vt::Recordset rs =
      db.OpenRecordset(QStringLiteral("SELECT ") + names.join(u',') + QStringLiteral(" FROM ") + table +
                           QStringLiteral(" ORDER BY ") + names.join(u',') + u';',
                       vt::RecordsetType::ForwardOnly);
  QString out = names.join(u'|') + u'\n';
  const int columns = rs.FieldCount();
  for (bool first = true; !rs.Eof(); first = false) {
    if (!first) out += u'\n';
    for (int i = 0; i < columns; ++i) {
      if (i > 0) out += u'|';
      const vt::Variant v = rs.Fields(i).Value();
      if (v.isNull()) {
        out += u"null";
      } else {
        const qsizetype at = out.size();
        out += v.toString();
        // Only the value just added is scanned: "a;b" becomes two lines.
        for (qsizetype k = at; k < out.size(); ++k) {
          if (out[k] == u';') out[k] = u'\n';
        }
      }
    }
    rs.MoveNext();
  }
  rs.Close();
  return out;
}

// dir_ is declared before path_, so the folder exists when the path is formed from it.
TempDatabase::TempDatabase(const QString& fileName) : path_(dir_.filePath(fileName)) {
  db_ = vt::DBEngine::Workspaces(0).CreateDatabase(path_);
}

// Closed here, before the members go and dir_ removes the folder with the file.
TempDatabase::~TempDatabase() { db_.Close(); }

// The exclusive handle must be released before the file can be opened again.
void TempDatabase::Reopen() {
  db_.Close();
  db_ = vt::DBEngine::Workspaces(0).OpenDatabase(path_, true);
}

}  // namespace testing_db

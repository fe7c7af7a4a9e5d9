#include "dbtesting.h"

#include <QStringList>

#include "platform/vberror.h"

namespace testing_db {

qint32 ErrorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const vt::VbError& e) {
    return e.Number();
  }
  return 0;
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

TempDatabase::TempDatabase(const QString& fileName) : path_(dir_.filePath(fileName)) {
  db_ = vt::DBEngine::Workspaces(0).CreateDatabase(path_);
}

TempDatabase::~TempDatabase() { db_.Close(); }

void TempDatabase::Reopen() {
  db_.Close();
  db_ = vt::DBEngine::Workspaces(0).OpenDatabase(path_, true);
}

}  // namespace testing_db

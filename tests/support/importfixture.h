#pragma once
// ImportTest: a fixture for tests of the data-file imports: a new race
// database with its tables and saved queries, and the generator's files
// delivered as the import meets them (packed by the vendor, unpacked by the
// program's cabinet layer into a work folder).

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "data/vtxFormat.h"
#include "support/dbtesting.h"

class ImportTest : public testing::Test {
 protected:
  ImportTest();

  vt::Database& db() { return tdb_.Db(); }
  // The rows of a query: fields joined by "|", rows by ";", Null as "null".
  QString Query(const QString& sql) { return testing_db::Query(db(), sql); }
  // Packs `vtx` into the archive `baseName`.vtd and unpacks it into the work
  // folder; the path of the record file there.
  QString Deliver(const QString& baseName, const QByteArray& vtx);

  testing_db::TempDatabase tdb_;
  QTemporaryDir src_, work_;
};

// Every stored field of a record reads back from its column as the field
// says it is stored (`walk` lists the fields, e.g. R::ForEachField).
template <class R, class Walk>
void ExpectRow(vt::Database& db, const QString& table, const QString& where, const R& r, Walk walk) {
  vt::Recordset rs =
      db.OpenRecordset(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + where);
  ASSERT_FALSE(rs.Eof()) << where.toStdString();
  walk(r, [&](const vtx::FieldInfo& info, const auto& m) {
    if (info.stored == vtx::StoredAs::NotStored) return;
    EXPECT_EQ(rs.Fields(info.name.toString()).Value(), vtx::StoredValue(info, m))
        << info.name.toString().toStdString();
  });
}

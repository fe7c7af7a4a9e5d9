#pragma once
// ImportTest: a fixture for tests of the data-file imports: a new race
// database with its tables, and the generator's files delivered as the
// import meets them (packed by the vendor, unpacked by the program's
// cabinet layer into a work folder).

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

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

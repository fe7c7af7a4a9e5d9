#pragma once
// clsDBObject: the 41 saved queries of the race database and their version
// tags. Every opening of a database (after its data upgrade, see
// frmUpgradeDB) runs UpdateDBVersion, which makes sure that each query
// exists with the SQL of this program version: a query whose tag (its
// Single property `UserVersion`) equals the one listed here stands, any
// other (missing, another tag, no tag) is deleted and created anew. When
// every tag agrees nothing is written. Queries of other names are neither
// read nor changed.
//
// The queries are Jet SQL (see platform/jetsql.h); callers set their
// parameters by name and address result columns by their bare names
// (`Ｔ入力参照.体重` is read as `体重`):
//
//   vt::QueryDef q = basData::RaceDatabase.QueryDefs(u"Ｑ出走表"_s);
//   q.Parameters(u"RaceID"_s) = lngRaceID;
//   vt::Recordset rs = q.OpenRecordset();

#include <QString>
#include <span>

#include "platform/dbengine.h"

struct SavedQuery {
  const char16_t* name;
  float version;  // the query's `UserVersion`
  const char16_t* sql;
};

class clsDBObject {
 public:
  // On basData::RaceDatabase.
  clsDBObject();
  explicit clsDBObject(vt::Database db);

  // Brings every saved query to this program version. The changes are made
  // in one transaction: a failure (which is raised) leaves the queries as
  // they were.
  void UpdateDBVersion();

  // The 41 queries in creation order.
  static std::span<const SavedQuery> Queries();

  // The saved query `strName` (of the catalogue above) as one query over
  // every race that `strList` (a SELECT of レースＩＤ without ORDER BY)
  // selects: without its PARAMETERS declaration, its "X = [RaceID]" made
  // "X In (strList)", X added as its first column and its rows ordered by X.
  // Raises ErrFailure for a query that is not of that shape.
  static QString SetQuerySQL(const QString& strName, const QString& strList);

 private:
  // One query: stands when its tag agrees, else is (re)created; the first
  // change begins the transaction (`blnInTrans`).
  void CreateQuery(const QString& strName, const QString& strSQL, float sngVersion, bool& blnInTrans);

  vt::Database db_;
};

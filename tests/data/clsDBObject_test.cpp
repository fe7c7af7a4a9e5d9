// The saved queries of the race database: the catalogue of this program
// version and how UpdateDBVersion brings a database's queries to it.

#include "data/clsDBObject.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <ostream>

#include "data/raceschema.h"
#include "platform/vberror.h"
#include "support/dbtesting.h"

namespace {

using namespace Qt::StringLiterals;

// The queries of this program version with their tags, in creation order.
struct Tag {
  const char16_t* name;
  float tag;
};
const Tag kTags[] = {
    {u"Ｑ開催", 2.0f},
    {u"Ｑ開催＆レース", 2.1f},
    {u"Ｑ出走表", 2.1f},
    {u"Ｑ確定前出走表", 2.2f},
    {u"Ｑ出走表データ集計", 2.0f},
    {u"Ｑ競走成績", 2.0f},
    {u"Ｑ早見", 2.0f},
    {u"Ｑ出場選手", 2.2f},
    {u"Ｑ今節成績", 2.4f},
    {u"Ｑ選手戦歴", 2.2f},
    {u"Ｑモーター戦歴", 2.3f},
    {u"Ｑボート戦歴", 2.3f},
    {u"Ｑ選手成績", 2.1f},
    {u"Ｑモーター成績", 2.4f},
    {u"Ｑボート成績", 2.4f},
    {u"Ｑ予想紙用選手成績", 2.1f},
    {u"Ｑ予想紙用モーター成績", 2.0f},
    {u"Ｑ開催場リスト", 2.0f},
    {u"Ｑレースリスト", 2.0f},
    {u"Ｑマーク選手リスト", 2.1f},
    {u"Ｑマークモーターリスト", 2.0f},
    {u"Ｑマークボートリスト", 2.0f},
    {u"Ｑメモ選手リスト", 2.0f},
    {u"Ｑメモモーターリスト", 2.0f},
    {u"Ｑメモボートリスト", 2.0f},
    {u"Ｑ期別成績リスト", 2.0f},
    {u"Ｑ選手期別成績リスト", 2.0f},
    {u"Ｑ予想集計用出走表", 2.2f},
    {u"Ｑ確定前予想集計用出走表", 2.3f},
    {u"Ｑ直前データ入力", 2.0f},
    {u"Ｑ直前データ表示", 2.1f},
    {u"Ｑ前半成績入力", 2.2f},
    {u"Ｑ今節成績集計", 2.0f},
    {u"Ｑ最新レース情報", 2.1f},
    {u"Ｑ最新選手情報", 2.0f},
    {u"Ｑ最新開催情報", 2.0f},
    {u"Ｑ登録レース情報", 2.1f},
    {u"Ｑ登録開催情報", 2.0f},
    {u"Ｑ登録選手情報", 2.0f},
    {u"Ｑ払戻金削除", 2.0f},
    {u"Ｑ入力参照削除", 2.0f},
};

const QString kUserVersion = u"UserVersion"_s;

float TagOf(const vt::QueryDef& q) { return static_cast<float>(q.Property(kUserVersion).toDouble()); }

QString CatalogueSql(const QString& name) {
  for (const SavedQuery& q : clsDBObject::Queries()) {
    if (QString::fromUtf16(q.name) == name) return QString::fromUtf16(q.sql);
  }
  return QString();
}

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SavedQueryCatalogue, NewDatabaseHasEveryQueryWithItsTag) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"DezaZavo.mdb"_s);
  raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
  vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
  QStringList expected;
  for (const Tag& t : kTags) expected << QString::fromUtf16(t.name);
  ASSERT_EQ(db.QueryDefNames(), expected);
  for (const Tag& t : kTags) {
    const vt::QueryDef q = db.QueryDefs(QString::fromUtf16(t.name));
    EXPECT_EQ(q.PropertyType(kUserVersion), vt::DbType::Single) << q.Name().toStdString();
    EXPECT_EQ(TagOf(q), t.tag) << q.Name().toStdString();
    EXPECT_EQ(q.SQL(), CatalogueSql(q.Name()));
  }
  // The one text with double quotes: the empty text of the memo condition.
  EXPECT_TRUE(CatalogueSql(u"Ｑメモ選手リスト"_s).contains(u"WHERE メモ <> \"\" ORDER BY 登録番号;"_s));
  db.Close();
}

// A race database with its tables and the queries as UpdateDBVersion left
// them.
class UpdateDBVersionTest : public testing::Test {
 protected:
  void SetUp() override {
    raceschema::CreateTables(tdb_.Db());
    clsDBObject(tdb_.Db()).UpdateDBVersion();
  }
  vt::Database& db() { return tdb_.Db(); }

  testing_db::TempDatabase tdb_;
};

// With every tag in place nothing is written: the file stays byte for byte,
// and a query whose text was changed by other means keeps that text.
TEST_F(UpdateDBVersionTest, SecondRunWritesNothing) {
  const QString changed =
      u"PARAMETERS RaceID Long; SELECT 艇番 FROM Ｔ出走選手 WHERE レースＩＤ = [RaceID];"_s;
  db().QueryDefs(u"Ｑ出走表"_s).SetSQL(changed);
  db().Close();
  const QByteArray before = FileBytes(tdb_.Path());
  tdb_.Reopen();
  clsDBObject(db()).UpdateDBVersion();
  db().Close();
  EXPECT_EQ(FileBytes(tdb_.Path()), before);
  tdb_.Reopen();
  EXPECT_EQ(db().QueryDefs(u"Ｑ出走表"_s).SQL(), changed);
}

struct StaleQuery {
  const char* what;
  enum Kind { Missing, NoTag, Tagged } kind;
  float tag;
};
void PrintTo(const StaleQuery& s, std::ostream* os) { *os << s.what; }

class StaleQueryTest : public UpdateDBVersionTest, public testing::WithParamInterface<StaleQuery> {};

// A query that is missing, untagged or tagged otherwise (in either
// direction) is made anew; a query of another name stays as it is.
TEST_P(StaleQueryTest, IsMadeAnew) {
  const StaleQuery& s = GetParam();
  const QString name = u"Ｑ確定前出走表"_s;
  const QString old = u"SELECT 艇番 FROM Ｔ入力参照;"_s;
  db().DeleteQueryDef(name);
  if (s.kind != StaleQuery::Missing) {
    vt::QueryDef q = db().CreateQueryDef(name, old);
    if (s.kind == StaleQuery::Tagged) q.CreateProperty(kUserVersion, vt::DbType::Single, s.tag);
  }
  const QString mine = u"Ｑユーザー抽出"_s;
  db().CreateQueryDef(mine, old).CreateProperty(kUserVersion, vt::DbType::Single, 1.0f);

  clsDBObject(db()).UpdateDBVersion();

  const vt::QueryDef q = db().QueryDefs(name);
  EXPECT_EQ(q.SQL(), CatalogueSql(name));
  EXPECT_EQ(TagOf(q), 2.2f);
  EXPECT_EQ(q.PropertyNames(), QStringList{kUserVersion});
  const vt::QueryDef other = db().QueryDefs(mine);
  EXPECT_EQ(other.SQL(), old);
  EXPECT_EQ(TagOf(other), 1.0f);
  EXPECT_EQ(db().QueryDefNames().size(), 42);
}
INSTANTIATE_TEST_SUITE_P(Kinds, StaleQueryTest,
                         testing::Values(StaleQuery{"missing", StaleQuery::Missing, 0},
                                         StaleQuery{"without a tag", StaleQuery::NoTag, 0},
                                         StaleQuery{"tag 2.3", StaleQuery::Tagged, 2.3f},
                                         StaleQuery{"tag 1.0", StaleQuery::Tagged, 1.0f}));

// A database whose prediction queries are of the versions before (without
// the racer's class, the start exhibition's timing and the weight at the
// inspection, or without the weight alone) gets them anew, and their rows
// carry the three columns.
TEST_F(UpdateDBVersionTest, ThePredictionQueriesOfTheVersionsBeforeGainTheClassAndTheWeight) {
  struct Before {
    QString name;
    float tag;
    bool classToo;
  };
  for (const auto& [name, tag, classToo] :
       {Before{u"Ｑ予想集計用出走表"_s, 2.0f, true}, Before{u"Ｑ確定前予想集計用出走表"_s, 2.1f, true},
        Before{u"Ｑ予想集計用出走表"_s, 2.1f, false}, Before{u"Ｑ確定前予想集計用出走表"_s, 2.2f, false}}) {
    SCOPED_TRACE(name.toStdString() + " " + std::to_string(tag));
    QString before = CatalogueSql(name);
    before.replace(u"前検体重, "_s, QString());
    if (classToo) before.replace(u"級コード, "_s, QString()).replace(u"Ｓ展示Ｓタイミング, "_s, QString());
    ASSERT_NE(before, CatalogueSql(name));
    db().DeleteQueryDef(name);
    db().CreateQueryDef(name, before).CreateProperty(kUserVersion, vt::DbType::Single, tag);
    clsDBObject(db()).UpdateDBVersion();
    vt::QueryDef q = db().QueryDefs(name);
    EXPECT_GT(TagOf(q), tag);
    q.Parameters(u"RaceID"_s) = 1;
    vt::Recordset rs = q.OpenRecordset(vt::RecordsetType::Snapshot);
    EXPECT_GE(rs.FieldIndex(u"級コード"_s), 0);
    EXPECT_GE(rs.FieldIndex(u"Ｓ展示Ｓタイミング"_s), 0);
    EXPECT_GE(rs.FieldIndex(u"前検体重"_s), 0);
    rs.Close();
  }
}

// A query that the database refuses (here: its table is missing) stops the
// run with the engine's error, and the queries are left as they were.
TEST(UpdateDBVersionFailure, LeavesTheQueriesAsTheyWere) {
  testing_db::TempDatabase tdb;
  vt::Database& db = tdb.Db();
  raceschema::CreateTables(db);
  db.DeleteTable(u"Ｔ払戻金"_s);
  db.CreateQueryDef(u"Ｑ開催"_s, u"SELECT 日付 FROM Ｔ開催日;"_s)
      .CreateProperty(kUserVersion, vt::DbType::Single, 1.0f);

  EXPECT_EQ(testing_db::ErrorOf([&] { clsDBObject(db).UpdateDBVersion(); }), vt::ErrDbTableNotFound);
  EXPECT_EQ(db.QueryDefNames(), QStringList{u"Ｑ開催"_s});
  EXPECT_EQ(TagOf(db.QueryDefs(u"Ｑ開催"_s)), 1.0f);
}

}  // namespace

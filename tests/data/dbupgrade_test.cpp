// The data upgrade of databases written by earlier versions (2.0, 2.1, 2.2)
// to the layout 2.3, and its window.

#include "data/dbupgrade.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <ostream>

#include "common/frmMsgBox.h"
#include "common/globals_db.h"
#include "data/frmUpgradeDB.h"
#include "data/raceschema.h"
#include "platform/jetsql.h"
#include "platform/vberror.h"
#include "support/dbtesting.h"
#include "support/racefixture.h"
#include "support/windowwatch.h"

namespace {

using namespace Qt::StringLiterals;
using testing_db::Query;
using testing_race::Fields;
using vt::Variant;

// 2012-12-09 .. 2012-12-11 around the last day (12-10) whose races take
// their meeting's grade and get the women-only flag; 2013-10-30 and
// 2013-11-01, the first days of meetings before and from the change of the
// propeller codes.
constexpr double k1209 = 41252, k1210 = 41253, k1211 = 41254;
constexpr double k131030 = 41577, k131101 = 41579;

// A race database at `sngVersion` (0: a 2.0 file without the property) with
// races around both dates and import status rows of every old code.
void FillOldDatabase(vt::Database& db, float sngVersion) {
  testing_race::CreateOldRaceTables(db, sngVersion);
  db.BeginTrans();
  testing_race::RaceRows rows(db);
  rows.Meeting(10, 1, k1209, 3, {{u"グレードコード"_s, 2}});
  rows.Meeting(20, 2, k131101, 2, {{u"グレードコード"_s, 5}});
  rows.Meeting(21, 3, k131030, 3, {{u"グレードコード"_s, 4}});
  const auto entrants = [&](qint32 race, std::initializer_list<int> sexes) {
    int boat = 0;
    for (int sex : sexes) {
      ++boat;
      rows.Entrant(race, boat, 4000 + boat, {{u"性別コード"_s, sex}});
    }
  };
  entrants(rows.Race(k1210, 1, 1), {2, 2, 2, 2, 2, 2});
  entrants(rows.Race(k1210, 1, 2), {2, 2, 1, 2, 2, 2});
  entrants(rows.Race(k1210, 1, 3), {2, 2, 2, 2, 2});
  rows.Race(k1209, 1, 4);  // no entrants
  entrants(rows.Race(k1211, 1, 1), {2, 2, 2, 2, 2, 2});
  const auto propellers = [&](qint32 race, std::initializer_list<Variant> codes) {
    int boat = 0;
    for (const Variant& code : codes) {
      ++boat;
      rows.Entrant(race, boat, 4100 + boat, {{u"プロペラ"_s, code}});
    }
  };
  propellers(rows.Race(k131101, 2, 1), {4, 7, 1, 3, vt::null});
  propellers(rows.Race(k131101, 3, 1), {4, 7});

  for (const auto& [day, code] : {std::pair{40000, 1}, {40001, 2}, {40002, 3}, {40003, 4}, {40004, 0}}) {
    testing_race::AddRow(db, u"Ｔ登録レース情報"_s,
                         {{u"日付"_s, Variant::Date(day)}, {u"チェックコード"_s, code}});
  }
  for (const auto& [month, code] : {std::pair{11, 1}, {12, 2}, {1, 0}}) {
    testing_race::AddRow(
        db, u"Ｔ登録開催情報"_s,
        {{u"年"_s, month == 1 ? 2014 : 2013}, {u"月"_s, month}, {u"チェックコード"_s, code}});
  }
  testing_race::AddRow(db, u"Ｔ登録選手情報"_s, {{u"年"_s, 2013}, {u"期"_s, 2}, {u"チェックコード"_s, 1}});
  db.CommitTrans();
}

// What the upgrade is about, as text: the fields of the changed tables, the
// races' grades and flags, the propeller codes, the import status, the
// version and the compaction counter.
QString Dump(vt::Database& db) {
  QStringList out;
  for (const char16_t* t : {u"Ｔレース", u"Ｔ出走選手", u"Ｔ入力参照", u"Ｔ登録レース情報", u"Ｔ登録開催情報",
                            u"Ｔ登録選手情報"}) {
    QStringList fields;
    for (const vt::FieldDef& f : db.TableDefs(QString::fromUtf16(t)).fields) fields << f.name;
    fields.sort();
    out << QString::fromUtf16(t) + u": " + fields.join(u' ');
  }
  out << Query(db, u"SELECT レースＩＤ, Ｒグレードコード, Ｒ女子限定 FROM Ｔレース ORDER BY レースＩＤ"_s);
  out << Query(
      db,
      u"SELECT レースＩＤ, 艇番, プロペラ FROM Ｔ出走選手 WHERE 登録番号 > 4100 ORDER BY レースＩＤ, 艇番"_s);
  out << Query(
      db, u"SELECT 日付, チェックコード, 版, 番組表内容, 競走成績内容 FROM Ｔ登録レース情報 ORDER BY 日付"_s);
  out << Query(db, u"SELECT 年, 月, チェックコード, 版 FROM Ｔ登録開催情報 ORDER BY 年, 月"_s);
  out << Query(db, u"SELECT 年, 期, チェックコード, 版 FROM Ｔ登録選手情報"_s);
  out << Query(db, u"SELECT 設定名, 値 FROM Ｔシステム設定"_s);
  out << QString::number(dbupgrade::StoredVersion(db));
  out << db.TableNames().join(u' ');
  return out.join(u'\n');
}

// The current layout's fields of a table, sorted.
QString CurrentFields(const char16_t* table) {
  for (const vt::TableDef& t : raceschema::Tables()) {
    if (!vt::jetsql::SameName(t.name, QString::fromUtf16(table))) continue;
    QStringList fields;
    for (const vt::FieldDef& f : t.fields) fields << vt::jetsql::CanonicalName(f.name);
    fields.sort();
    return fields.join(u' ');
  }
  return QString();
}

// The stages shown, as "n/N" joined by blanks.
struct Stages {
  QStringList shown;
  dbupgrade::ProgressFn Fn() {
    return [this](int n, int total) { shown << QString::number(n) + u'/' + QString::number(total); };
  }
  QString Text() const { return shown.join(u' '); }
};

TEST(DbUpgrade, From20AddsEveryFieldAndConvertsTheData) {
  testing_db::TempDatabase tdb;
  vt::Database& db = tdb.Db();
  FillOldDatabase(db, 2.0f);
  ASSERT_TRUE(dbupgrade::NeedsUpgrade(db));
  Stages stages;
  dbupgrade::Upgrade(db, dbupgrade::StoredVersion(db), stages.Fn());
  EXPECT_EQ(stages.Text(), u"1/4 2/4 3/4 4/4 1/3 2/3 3/3 1/4 2/4 3/4 4/4"_s);

  for (const char16_t* t : {u"Ｔレース", u"Ｔ出走選手", u"Ｔ入力参照", u"Ｔ登録レース情報", u"Ｔ登録開催情報",
                            u"Ｔ登録選手情報"}) {
    QStringList fields;
    for (const vt::FieldDef& f : db.TableDefs(QString::fromUtf16(t)).fields) fields << f.name;
    fields.sort();
    EXPECT_EQ(fields.join(u' '), CurrentFields(t)) << QString::fromUtf16(t).toStdString();
  }
  // Up to 2012-12-10 the meeting's grade; women-only exactly with six
  // women. Races without entrants and later races get no grade, and their
  // flag is No, as a Yes/No field holds where nothing set it.
  EXPECT_EQ(Query(db, u"SELECT レースＩＤ, Ｒグレードコード, Ｒ女子限定 FROM Ｔレース ORDER BY レースＩＤ"_s),
            u"412520104|2|0;412530101|2|-1;412530102|2|0;412530103|2|0;412540101|null|0;"
            u"415790201|null|0;415790301|null|0"_s);
  // Propeller codes 4 and 7 of meetings from 2013-11-01 on become 0 and 2.
  EXPECT_EQ(Query(db, u"SELECT プロペラ FROM Ｔ出走選手 WHERE 登録番号 > 4100 ORDER BY レースＩＤ, 艇番"_s),
            u"0;2;1;3;null;4;7"_s);
  // Old codes 1, 2, 3, another code of 1 or more, and 0.
  EXPECT_EQ(
      Query(db, u"SELECT チェックコード, 版, 番組表内容, 競走成績内容 FROM Ｔ登録レース情報 ORDER BY 日付"_s),
      u"1|9|2|2;2|9|1|1;1|9|2|0;null|9|null|null;0|null|null|null"_s);
  EXPECT_EQ(Query(db, u"SELECT 月, 版 FROM Ｔ登録開催情報 ORDER BY 年, 月"_s), u"11|9;12|9;1|null"_s);
  EXPECT_EQ(Query(db, u"SELECT 版 FROM Ｔ登録選手情報"_s), u"9"_s);
  EXPECT_FALSE(db.HasTable(u"女子出走数"_s));

  EXPECT_EQ(db.PropertyType(u"UserVersion"_s), vt::DbType::Single);
  EXPECT_EQ(dbupgrade::StoredVersion(db), 2.3f);
  EXPECT_FALSE(dbupgrade::NeedsUpgrade(db));
  EXPECT_EQ(Query(db, u"SELECT 設定名, 値 FROM Ｔシステム設定"_s), u"最適化レース数|0"_s);
}

struct FromVersion {
  float version;  // 0: no UserVersion
  const char* stages;
  const char* grades;      // Ｒグレードコード of the races, by RaceID
  const char* propellers;  // of the meetings from 2013-11-01
};
void PrintTo(const FromVersion& f, std::ostream* os) { *os << "from " << f.version; }

class DbUpgradeFrom : public testing::TestWithParam<FromVersion> {};

// Each version runs the steps above it, and every layout ends at 2.3 with
// all fields.
TEST_P(DbUpgradeFrom, RunsTheStepsAboveItsVersion) {
  const FromVersion& p = GetParam();
  testing_db::TempDatabase tdb;
  vt::Database& db = tdb.Db();
  FillOldDatabase(db, p.version);
  testing_race::AddRow(db, u"Ｔシステム設定"_s, {{u"設定名"_s, u"最適化レース数"_s}, {u"値"_s, u"120000"_s}});
  Stages stages;
  dbupgrade::Upgrade(db, dbupgrade::StoredVersion(db), stages.Fn());
  EXPECT_EQ(stages.Text(), QString::fromUtf8(p.stages));
  EXPECT_EQ(Query(db, u"SELECT Ｒグレードコード FROM Ｔレース ORDER BY レースＩＤ"_s),
            QString::fromUtf8(p.grades));
  EXPECT_EQ(Query(db, u"SELECT プロペラ FROM Ｔ出走選手 WHERE レースＩＤ = 415790201 ORDER BY 艇番"_s),
            QString::fromUtf8(p.propellers));
  EXPECT_EQ(Query(db, u"SELECT 設定名, 値 FROM Ｔシステム設定"_s), u"最適化レース数|0"_s);
  EXPECT_EQ(db.PropertyType(u"UserVersion"_s), vt::DbType::Single);
  EXPECT_EQ(dbupgrade::StoredVersion(db), 2.3f);
  for (const char16_t* t : {u"Ｔレース", u"Ｔ出走選手", u"Ｔ入力参照", u"Ｔ登録レース情報"}) {
    QStringList fields;
    for (const vt::FieldDef& f : db.TableDefs(QString::fromUtf16(t)).fields) fields << f.name;
    fields.sort();
    EXPECT_EQ(fields.join(u' '), CurrentFields(t));
  }
}
INSTANTIATE_TEST_SUITE_P(Versions, DbUpgradeFrom,
                         testing::Values(FromVersion{0, "1/4 2/4 3/4 4/4 1/3 2/3 3/3 1/4 2/4 3/4 4/4",
                                                     "2;2;2;2;null;null;null", "0;2;1;3;null"},
                                         FromVersion{2.1f, "1/3 2/3 3/3 1/4 2/4 3/4 4/4",
                                                     "null;null;null;null;null;null;null", "0;2;1;3;null"},
                                         FromVersion{2.2f, "1/4 2/4 3/4 4/4",
                                                     "null;null;null;null;null;null;null", "4;7;1;3;null"},
                                         FromVersion{2.4f, "", "null;null;null;null;null;null;null",
                                                     "4;7;1;3;null"}));

struct BreakPoint {
  int stage;  // the stage shown (counted from 1 over the whole run) at which the run breaks off
  const char* where;
};
void PrintTo(const BreakPoint& b, std::ostream* os) { *os << b.where; }

class DbUpgradeBroken : public testing::TestWithParam<BreakPoint> {};

// An upgrade that breaks off keeps the old version; the next run completes
// it to exactly what an unbroken run gives, whatever the earlier run had
// already committed.
TEST_P(DbUpgradeBroken, KeepsTheOldVersionAndARerunCompletesIt) {
  testing_db::TempDatabase clean(u"clean.mdb"_s);
  FillOldDatabase(clean.Db(), 2.0f);
  dbupgrade::Upgrade(clean.Db(), 2.0f);

  testing_db::TempDatabase tdb;
  vt::Database& db = tdb.Db();
  FillOldDatabase(db, 2.0f);
  int shown = 0;
  const auto breakOff = [&](int, int) {
    if (++shown == GetParam().stage) vt::Raise(vt::ErrDbIo, u"ディスクまたはネットワーク エラーです。"_s);
  };
  EXPECT_EQ(testing_db::ErrorOf([&] { dbupgrade::Upgrade(db, 2.0f, breakOff); }), vt::ErrDbIo);
  tdb.Reopen();
  EXPECT_EQ(dbupgrade::StoredVersion(db), 2.0f);
  EXPECT_TRUE(dbupgrade::NeedsUpgrade(db));

  dbupgrade::Upgrade(db, dbupgrade::StoredVersion(db));
  EXPECT_EQ(Dump(db), Dump(clean.Db()));
}
INSTANTIATE_TEST_SUITE_P(Stages, DbUpgradeBroken,
                         testing::Values(BreakPoint{2, "after the race grades"},
                                         BreakPoint{6, "after the propeller codes"},
                                         BreakPoint{10, "after the import status was split"}));

// The conversions follow the stored version, not the fields: a 2.0 file in
// which an earlier program's upgrade broke off after adding the race grade
// (and left its work table) still gets grades and flags.
TEST(DbUpgrade, ConvertsA20FileThatAlreadyHasTheRaceGradeField) {
  testing_db::TempDatabase tdb;
  vt::Database& db = tdb.Db();
  FillOldDatabase(db, 2.0f);
  vt::FieldDef grade;
  grade.name = u"Ｒグレードコード"_s;
  grade.type = vt::DbType::Byte;
  db.AppendField(u"Ｔレース"_s, grade);
  db.Execute(u"SELECT レースＩＤ, 1 AS 出走数 INTO 女子出走数 FROM Ｔレース;"_s);
  dbupgrade::Upgrade(db, dbupgrade::StoredVersion(db));
  EXPECT_EQ(Query(db, u"SELECT Ｒグレードコード, Ｒ女子限定 FROM Ｔレース ORDER BY レースＩＤ"_s),
            u"2|0;2|-1;2|0;2|0;null|0;null|0;null|0"_s);
  EXPECT_FALSE(db.HasTable(u"女子出走数"_s));
}

// ---------------------------------------------------------------- the window

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the user sees of the window: its title, whether it has a close
// button, its text, and the progress texts as they were painted.
class WindowSpy : public QObject {
 public:
  WindowSpy() { qApp->installEventFilter(this); }
  ~WindowSpy() override { qApp->removeEventFilter(this); }
  int shows = 0;
  QString title, information;
  bool closeButton = true;
  QStringList percents;
  int lastBar = -1;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && o->objectName() == u"frmUpgradeDB"_s) {
      auto* w = static_cast<QWidget*>(o);
      ++shows;
      title = w->windowTitle();
      closeButton = w->windowFlags().testFlag(Qt::WindowCloseButtonHint);
      information = w->findChild<QLabel*>(u"lblInformation"_s)->text();
    }
    if (e->type() == QEvent::Paint && o->objectName() == u"lblPercent"_s) {
      const QString text = static_cast<QLabel*>(o)->text();
      if (!text.isEmpty() && (percents.isEmpty() || percents.back() != text)) percents << text;
      lastBar = o->parent()->findChild<QProgressBar*>(u"prgProgress"_s)->value();
    }
    return false;
  }
};

class frmUpgradeDBTest : public testing::Test {
 protected:
  void TearDown() override {
    frmMsgBox::SetHook({});
    basData::RaceDatabase = vt::Database();
  }
  testing_db::TempDatabase tdb_;
};

TEST_F(frmUpgradeDBTest, ShowsEachStageWhileItUpgrades) {
  FillOldDatabase(tdb_.Db(), 2.2f);
  basData::RaceDatabase = tdb_.Db();
  WindowSpy spy;
  EXPECT_TRUE(frmUpgradeDB::Upgrade());
  EXPECT_EQ(spy.shows, 1);
  EXPECT_EQ(spy.title, u"データベースの更新処理中 . . ."_s);
  EXPECT_FALSE(spy.closeButton);
  EXPECT_EQ(spy.information, u"更新処理には数分間かかる場合があります。\nしばらくお待ちください。"_s);
  EXPECT_EQ(spy.percents, (QStringList{u"1/4　(25%)"_s, u"2/4　(50%)"_s, u"3/4　(75%)"_s, u"4/4　(100%)"_s}));
  EXPECT_EQ(spy.lastBar, 100);
  EXPECT_EQ(dbupgrade::StoredVersion(tdb_.Db()), 2.3f);
  EXPECT_EQ(testing_db::ErrorOf([] { (void)frmUpgradeDB::Upgrade(); }), 0);
  EXPECT_EQ(spy.shows, 1);  // now at 2.3: no window
}

// A database at 2.3 opens without the window and without any write.
TEST_F(frmUpgradeDBTest, LeavesADatabaseAt23Alone) {
  FillOldDatabase(tdb_.Db(), 2.3f);
  tdb_.Db().Close();
  const QByteArray before = FileBytes(tdb_.Path());
  tdb_.Reopen();
  basData::RaceDatabase = tdb_.Db();
  WindowSpy spy;
  EXPECT_TRUE(frmUpgradeDB::Upgrade());
  EXPECT_EQ(spy.shows, 0);
  tdb_.Db().Close();
  EXPECT_EQ(FileBytes(tdb_.Path()), before);
}

// A failing statement is reported while the window shows, the window closes
// and the caller learns that the program must end; nothing of the failed
// step stays and the version is the old one.
TEST_F(frmUpgradeDBTest, ReportsAFailureAndKeepsTheOldVersion) {
  FillOldDatabase(tdb_.Db(), 2.0f);
  // A meeting table without its grade field: the first conversion fails.
  vt::TableDef meetings = tdb_.Db().TableDefs(u"Ｔ開催情報"_s);
  std::erase_if(meetings.fields, [](const vt::FieldDef& f) { return f.name == u"グレードコード"_s; });
  tdb_.Db().DeleteTable(u"Ｔ開催情報"_s);
  tdb_.Db().CreateTable(meetings);
  basData::RaceDatabase = tdb_.Db();

  QString message, percent;
  qint32 buttons = -1;
  bool windowShown = false;
  frmMsgBox::SetHook([&](const QString& strMessgage, qint32 lngButtons, const QString&) {
    message = strMessgage;
    buttons = lngButtons;
    if (QWidget* w = testsupport::FindShownWindow(u"frmUpgradeDB"_s)) {
      windowShown = true;
      percent = w->findChild<QLabel*>(u"lblPercent"_s)->text();
    }
    return vbOK;
  });
  EXPECT_FALSE(frmUpgradeDB::Upgrade());
  EXPECT_TRUE(windowShown);
  EXPECT_EQ(percent, u"1/4　(25%)"_s);
  EXPECT_TRUE(message.endsWith(u"\r\nエラー : "_s + QString::number(vt::ErrDbUnknownName)))
      << message.toStdString();
  EXPECT_EQ(buttons, vbCritical);
  EXPECT_EQ(testsupport::FindShownWindow(u"frmUpgradeDB"_s), nullptr);
  EXPECT_EQ(dbupgrade::StoredVersion(tdb_.Db()), 2.0f);
  EXPECT_FALSE(tdb_.Db().HasField(u"Ｔレース"_s, u"Ｒグレードコード"_s));
}

}  // namespace

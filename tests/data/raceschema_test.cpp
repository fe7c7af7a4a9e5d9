// The race database as a new installation gets it.

#include "data/raceschema.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/jetsql.h"
#include "platform/vberror.h"
#include "support/dbtesting.h"

namespace {

using testing_db::Query;
using vt::DbType;

// The tables as the race database's description gives them: the key, then
// every field with its type (B Byte, I Integer, L Long, D Date, Y Boolean,
// T Text).
struct ExpectedTable {
  // All three strings are UTF-8 and may use full-width letters, because the tests turn them into
  // the canonical spelling before they compare them.
  const char* name;
  const char* key;
  // Words are separated by blanks and each is a field name, a colon and one type letter. Their
  // order counts, since the test compares the whole list as one string.
  const char* fields;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the table's name for a
// parameter instead of its raw bytes.
void PrintTo(const ExpectedTable& t, std::ostream* os) { *os << t.name; }

// Adjacent literals are joined by the compiler, so each piece that is continued on the next line
// has to end in a blank. Without it two fields would merge into one word and the comparison would
// fail.
const ExpectedTable kTables[] = {
    {"Ｔ開催情報", "開催ＩＤ",
     "開催ＩＤ:L 場コード:B 初日:D グレードコード:B 分類コード:B 女子限定:Y Ｓ展示ルール:B 開催名:T 日数:L "
     "期間:B "
     "準優制:Y"},
    {"Ｔ開催日", "日付 場コード", "日付:D 場コード:B 開催ＩＤ:L 日次:B 日次種別コード:B"},
    {"Ｔレース", "レースＩＤ",
     "レースＩＤ:L 日付:D 場コード:B 競走番号:B Ｒグレードコード:B 電話投票締切時刻:D 競走名:T "
     "競走種別コード:B "
     "進入固定:Y Ｒ女子限定:Y ボート種別コード:B 距離:I 天候コード:B 風位コード:I 風向コード:B 風速:B 波高:B "
     "気温:I "
     "水温:I 有効艇数:B 完走艇数:B 単勝発売:B 複勝発売:B 二連単発売:B 二連複発売:B 拡連複発売:B 三連単発売:B "
     "三連複発売:B 競走成績:Y Ｓ展示入力:Y 競走成績WEB:Y R勝率:I R能力指数:I R一着率:I R二連率:I R三連率:I "
     "R回収率:I R平均Sタイミング:I R平均S順位:I R予想コース勝率:I RS展示コース勝率:I R当地勝率:I "
     "R当地二連率:I "
     "Rモーター勝率:I Rモーター二連率:I Rモーター評価ポイント:I Rボート勝率:I Rボート二連率:I R今節勝率:I "
     "R今節二連率:I R今節平均Sタイミング:I R今節平均S順位:I R今節平均展示順位:I R展示タイム:I"},
    {"Ｔ払戻金", "レースＩＤ 勝式コード 点目", "レースＩＤ:L 勝式コード:B 点目:I 的中舟券:I 払戻金:L 人気:B"},
    {"Ｔ出走選手", "レースＩＤ 艇番",
     "レースＩＤ:L 艇番:I 登録番号:I 性別コード:B 住所コード:B 級コード:B 前検体重:B 体重:I 体重調整:I "
     "開催参加日:B "
     "Ｆ回数:B Ｌ回数:B 事故点合計:B 事故点出走回数:B 今期出走回数:B 平均進入コース:I 平均展示順位:I 勝率:I "
     "一着率:I "
     "二連率:I 三連率:I 回収率:I 能力指数:B 近況出走回数:B 近況Ｓ回数:B 平均Ｓタイミング:B 平均Ｓ順位:I "
     "予想コース勝率:I Ｓ展示コース勝率:I 予想コース出走回数:B Ｓ展示コース出走回数:B 当地勝率:I "
     "当地二連率:I "
     "番組表モーター番号:B モーター番号:B 番組表ボート番号:B ボート番号:B モーター勝率:I モーター二連率:I "
     "モーター出走回数:I モーター評価ポイント:I ボート勝率:I ボート二連率:I ボート出走回数:I "
     "モーター評価回数:B "
     "今節勝率:I 今節二連率:I 今節平均Ｓ順位:I 今節平均展示順位:I 今節出走回数:B 今節平均Ｓタイミング:B "
     "今節Ｓ回数:B "
     "今節展示回数:B Ｓ展示コース:B Ｓ展示Ｓタイミング:I 展示タイム:I チルト:I プロペラ:B ピストンリング:B "
     "ピストン:B "
     "シリンダ:B クランクシャフト:B ギアケース:B キャブレター:B 電気一式:B キャリアボデー:B 着順:B "
     "着順詳細:B 違反:B "
     "進入コース:B Ｓタイミング:I Ｓ順位:B レースタイム:I 決まり手コード:B 選手着順点:B ＭＢ着順点:B "
     "事故点:B "
     "能力指数点:B 的中舟券数:B 的中払戻金:L 人気率:I 人気:B 進入指数:B 予想進入コース:B 予想進入位置:B "
     "欠場:Y "
     "勝率順位:I 能力指数順位:I 一着率順位:I 二連率順位:I 三連率順位:I 回収率順位:I 平均Ｓタイミング順位:I "
     "平均Ｓ順位順位:I 予想コース勝率順位:I Ｓ展示コース勝率順位:I 当地勝率順位:I 当地二連率順位:I "
     "モーター勝率順位:I モーター二連率順位:I モーター評価ポイント順位:I ボート勝率順位:I ボート二連率順位:I "
     "今節勝率順位:I 今節二連率順位:I 今節平均Ｓタイミング順位:I 今節平均Ｓ順位順位:I 今節平均展示順位順位:I "
     "展示タイム順位:I"},
    {"Ｔ入力参照", "レースＩＤ 艇番",
     "レースＩＤ:L 艇番:I 一コース勝率:I 二コース勝率:I 三コース勝率:I 四コース勝率:I 五コース勝率:I "
     "六コース勝率:I "
     "一コース出走回数:B 二コース出走回数:B 三コース出走回数:B 四コース出走回数:B 五コース出走回数:B "
     "六コース出走回数:B 一号艇平均進入コース:I 二号艇平均進入コース:I 三号艇平均進入コース:I "
     "四号艇平均進入コース:I "
     "五号艇平均進入コース:I 六号艇平均進入コース:I 体重:I 体重調整:I 展示タイム:I 展示タイム順位:I チルト:I "
     "プロペラ:B ピストンリング:B ピストン:B シリンダ:B クランクシャフト:B ギアケース:B キャブレター:B "
     "電気一式:B "
     "キャリアボデー:B 着順:B 欠場:Y"},
    {"Ｔ選手情報", "登録番号",
     "登録番号:I 名前:T フリガナ:T 養成期:B 住所コード:B 支部コード:B 生年月日:D 性別コード:B 身長:B 体重:B "
     "血液型コード:B 最新級コード:B 更新年:I 更新期:B マーク:I マーク設定日:D メモ:T メモ設定日:D"},
    {"Ｔ期別成績", "年 期 登録番号",
     "年:I 期:B 登録番号:I 級コード:B 勝率:I 平均進入コース:I 平均Ｓ順位:I 平均展示タイム順位:I "
     "平均人気順位:I 回収率:I "
     "能力指数:B 平均Ｓタイミング:B 事故点合計:B 事故点出走回数:B 出走回数:B 一着回数:B 二着回数:B "
     "三着回数:B "
     "四着回数:B 五着回数:B 六着回数:B S0回数:B S1回数:B S2回数:B Ｆ回数:B L0回数:B L1回数:B K0回数:B "
     "K1回数:B "
     "優勝回数:B 優出回数:B 記念優勝回数:B 記念優出回数:B 逃げ回数:B 捲り回数:B 捲り差し回数:B 差し回数:B "
     "抜き回数:B "
     "恵まれ回数:B つけまい回数:B 決まり手不明回数:B "
     "一コース勝率:I 一コース平均Sタイミング:B 一コース平均S順位:I 一コース進入回数:B 一コース出走回数:B "
     "一コース一着回数:B 一コース二着回数:B 一コース三着回数:B "
     "二コース勝率:I 二コース平均Sタイミング:B 二コース平均S順位:I 二コース進入回数:B 二コース出走回数:B "
     "二コース一着回数:B 二コース二着回数:B 二コース三着回数:B "
     "三コース勝率:I 三コース平均Sタイミング:B 三コース平均S順位:I 三コース進入回数:B 三コース出走回数:B "
     "三コース一着回数:B 三コース二着回数:B 三コース三着回数:B "
     "四コース勝率:I 四コース平均Sタイミング:B 四コース平均S順位:I 四コース進入回数:B 四コース出走回数:B "
     "四コース一着回数:B 四コース二着回数:B 四コース三着回数:B "
     "五コース勝率:I 五コース平均Sタイミング:B 五コース平均S順位:I 五コース進入回数:B 五コース出走回数:B "
     "五コース一着回数:B 五コース二着回数:B 五コース三着回数:B "
     "六コース勝率:I 六コース平均Sタイミング:B 六コース平均S順位:I 六コース進入回数:B 六コース出走回数:B "
     "六コース一着回数:B 六コース二着回数:B 六コース三着回数:B"},
    {"Ｔモーターボート変更日", "場コード ＭＢコード 日付", "場コード:B ＭＢコード:L 日付:D"},
    {"Ｔモーターボートマーク", "場コード ＭＢコード 日付 番号",
     "場コード:B ＭＢコード:L 日付:D 番号:B マーク:I マーク設定日:D"},
    {"Ｔモーターボートメモ", "場コード ＭＢコード 日付 番号",
     "場コード:B ＭＢコード:L 日付:D 番号:B メモ:T メモ設定日:D"},
    {"Ｔ登録レース情報", "日付", "日付:D チェックコード:L 版:B 番組表内容:B 競走成績内容:B"},
    {"Ｔ登録開催情報", "年 月", "年:I 月:B チェックコード:L 版:B"},
    {"Ｔ登録選手情報", "年 期", "年:I 期:B チェックコード:L 版:B"},
    {"Ｔシステム設定", "設定名", "設定名:T 値:T"},
};

// A type outside the six gives "?", which no expected list contains, so a field of an unforeseen
// type fails the comparison and shows up in its output.
QString TypeLetter(DbType t) {
  switch (t) {
    case DbType::Byte: return QStringLiteral("B");
    case DbType::Integer: return QStringLiteral("I");
    case DbType::Long: return QStringLiteral("L");
    case DbType::Date: return QStringLiteral("D");
    case DbType::Boolean: return QStringLiteral("Y");
    case DbType::Text: return QStringLiteral("T");
    default: return QStringLiteral("?");
  }
}

// Names in the canonical form, as the database stores them.
QString Canonical(const char* spaced) {
  QStringList out;
  // For field lists the word still carries its ":L" or similar suffix when it is converted. The
  // comparison therefore relies on the conversion leaving the colon and the type letter as they
  // are.
  for (const QString& w : QString::fromUtf8(spaced).split(u' ', Qt::SkipEmptyParts)) {
    out << vt::jetsql::CanonicalName(w);
  }
  return out.join(u' ');
}

// The tests of one suite share a single database file, while each test opens and closes its own
// connection. A test that writes must do so in a transaction and roll it back, or the next one no
// longer sees a new database.
class NewRaceDatabase : public testing::Test {
 protected:
  // This runs once for the plain fixture's suite and once more for the parameterised suite derived
  // from it, so each of the two gets a fresh file in its own directory.
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    raceschema::CreateRaceDatabase(dir_->filePath(QStringLiteral("DezaZavoSub.mdb")), raceschema::kModeEve);
  }
  static void TearDownTestSuite() {
    // Deleting the object also removes the directory with the database in it. By then the last
    // test's TearDown has closed its connection.
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    db_ = vt::DBEngine::Workspaces(0).OpenDatabase(dir_->filePath(QStringLiteral("DezaZavoSub.mdb")), true);
  }
  void TearDown() override { db_.Close(); }

  static QTemporaryDir* dir_;
  vt::Database db_;
};
QTemporaryDir* NewRaceDatabase::dir_ = nullptr;

class RaceTableTest : public NewRaceDatabase, public testing::WithParamInterface<ExpectedTable> {};

// One run checks one table: that it exists, its canonical name, its fields in order with their
// types, and its primary key.
TEST_P(RaceTableTest, HasTheFieldsTypesAndKey) {
  const ExpectedTable& expected = GetParam();
  const QString name = QString::fromUtf8(expected.name);
  ASSERT_TRUE(db_.HasTable(name));
  const vt::TableDef def = db_.TableDefs(name);
  EXPECT_EQ(def.name, vt::jetsql::CanonicalName(name));
  QStringList fields;
  for (const vt::FieldDef& f : def.fields) fields << f.name + u':' + TypeLetter(f.type);
  EXPECT_EQ(fields.join(u' '), Canonical(expected.fields));
  // The pointer refers into def.indexes, so def has to stay alive and unchanged while key is used.
  // It stays null if no index is primary.
  const vt::IndexDef* key = nullptr;
  for (const vt::IndexDef& ix : def.indexes) {
    if (ix.primary) key = &ix;
  }
  // This must be an ASSERT, as the lines below dereference the pointer.
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->name, QStringLiteral("主キー"));
  EXPECT_EQ(key->fields.join(u' '), Canonical(expected.key));
  // Only the fields of the key are checked here; whether other fields are required is left open.
  for (const vt::FieldDef& f : def.fields) {
    if (key->fields.contains(f.name)) {
      EXPECT_TRUE(f.required) << f.name.toStdString();
    }
  }
}
INSTANTIATE_TEST_SUITE_P(Tables, RaceTableTest, testing::ValuesIn(kTables));

TEST_F(NewRaceDatabase, HasTheFifteenTablesAndTheProperties) {
  EXPECT_EQ(db_.TableNames().size(), 15);
  // The fixture creates the file with kModeEve, which is stored as 2. The last test in this file
  // finds 1 for kModeNormal.
  EXPECT_EQ(db_.Property(QStringLiteral("UserMode")).toInt(), 2);
  EXPECT_EQ(db_.PropertyType(QStringLiteral("UserVersion")), DbType::Single);
  // A Single widened to double is not equal to the double 2.3, so the value is narrowed to float
  // again and compared with 2.3f.
  EXPECT_EQ(static_cast<float>(db_.Property(QStringLiteral("UserVersion")).toDouble()), 2.3f);
  EXPECT_EQ(db_.QueryDefNames().size(), 41);
  const vt::TableDef racers = db_.TableDefs(QStringLiteral("Ｔ選手情報"));
  // The size is asserted first because the following lines read the second index directly.
  ASSERT_EQ(racers.indexes.size(), 2u);
  EXPECT_EQ(racers.indexes[1].name, QStringLiteral("フリガナ"));
  EXPECT_EQ(racers.indexes[1].fields, QStringList{QStringLiteral("フリガナ")});
  EXPECT_FALSE(racers.indexes[1].unique);
}

TEST_F(NewRaceDatabase, FieldNamesMatchWithoutRegardToWidth) {
  db_.BeginTrans();
  db_.Execute(QStringLiteral("INSERT INTO Ｔレース (レースＩＤ, 競走名) VALUES (452930101, 'ＩＤ戦')"));
  // The three queries spell field and table names in full width and half width by turns, and each
  // has to find the same row.
  EXPECT_EQ(Query(db_, QStringLiteral("SELECT [レースＩＤ] FROM Ｔレース")), QStringLiteral("452930101"));
  EXPECT_EQ(Query(db_, QStringLiteral("SELECT レースID FROM Ｔレース")), QStringLiteral("452930101"));
  EXPECT_EQ(Query(db_, QStringLiteral("SELECT 競走名 FROM Tレース WHERE 競走名 = 'ＩＤ戦'")),
            QStringLiteral("ＩＤ戦"));
  // Only names are matched without regard to width. The stored text has full-width letters, so the
  // half-width literal finds no row.
  EXPECT_EQ(Query(db_, QStringLiteral("SELECT 競走名 FROM Ｔレース WHERE 競走名 = 'ID戦'")), QString());
  vt::Recordset rs = db_.OpenRecordset(QStringLiteral("Ｔ出走選手"));
  EXPECT_EQ(rs.FieldIndex(QStringLiteral("平均Ｓタイミング順位")),
            rs.FieldIndex(QStringLiteral("平均Sタイミング順位")));
  rs.Close();
  db_.Rollback();
}

TEST_F(NewRaceDatabase, NewRowsHoldNoResultNoMarkAndNoMemo) {
  db_.BeginTrans();
  vt::Recordset race = db_.OpenRecordset(QStringLiteral("Ｔレース"));
  race.AddNew();
  race.Fields(QStringLiteral("レースＩＤ")) = 452930101;
  race.Update();
  vt::Recordset racer = db_.OpenRecordset(QStringLiteral("Ｔ選手情報"));
  // Seek further down works on the index chosen here, so this has to come before it.
  racer.SetIndex(QStringLiteral("主キー"));
  racer.AddNew();
  racer.Fields(QStringLiteral("登録番号")) = 4444;
  racer.Fields(QStringLiteral("名前")) = QStringLiteral("山田太郎");
  racer.Update();
  // The new row is looked up by its key, so the values read below are the stored ones, defaults
  // included.
  racer.Seek(u"=", {4444});
  EXPECT_EQ(racer.Fields(QStringLiteral("マーク")).Value().toInt(), 0);
  EXPECT_TRUE(racer.Fields(QStringLiteral("マーク設定日")).Value().isNull());
  // The type is checked besides the text, so that a Null converted to an empty string cannot pass
  // for an empty memo.
  const vt::Variant memo = racer.Fields(QStringLiteral("メモ")).Value();
  EXPECT_EQ(memo.type(), vt::Variant::Type::String);
  EXPECT_EQ(memo.toString(), QString());
  EXPECT_TRUE(racer.Fields(QStringLiteral("養成期")).Value().isNull());
  // The two Boolean fields default to false and read as 0, while the distance has no default and
  // stays Null.
  EXPECT_EQ(Query(db_, QStringLiteral("SELECT 競走成績, 進入固定, 距離 FROM Ｔレース")),
            QStringLiteral("0|0|null"));
  // A comparison with Null is never true in SQL, so the row is found only if both defaults were
  // really stored.
  EXPECT_EQ(Query(db_, QStringLiteral("SELECT 登録番号 FROM Ｔ選手情報 WHERE マーク = 0 And メモ = \"\"")),
            QStringLiteral("4444"));
  race.Close();
  racer.Close();
  db_.Rollback();
}

TEST(CreateRaceDatabase, NeverOverwritesAndLeavesNoPartialFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("DezaZavo.mdb"));
  raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
  // The time is taken between the two calls; a rewrite of the file by the second one would
  // normally change it.
  const QDateTime written = QFileInfo(path).lastModified();
  try {
    raceschema::CreateRaceDatabase(path, raceschema::kModeEve);
    // Reached only if the second call returns normally. FAIL records the failure and leaves the
    // test.
    FAIL() << "overwrote the database";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrDbDatabaseExists);
  }
  EXPECT_EQ(QFileInfo(path).lastModified(), written);
  // The directory must hold nothing but the database, so a temporary file left behind by either
  // call would be noticed.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("DezaZavo.mdb")});
  vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
  // The second call asked for the other mode, so a 1 here shows that the content is still that of
  // the first call.
  EXPECT_EQ(db.Property(QStringLiteral("UserMode")).toInt(), 1);
  db.Close();
}

}  // namespace

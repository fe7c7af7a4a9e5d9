/*
 * Builds the table definitions of the race database, creates them in a database file, and reads
 * and writes one settings row. MakeTables describes each table through the chained calls of Table,
 * Tables keeps the result for the whole run, and CreateTables passes it to the engine inside one
 * transaction. CreateRaceDatabase does this on a temporary file, adds the properties, runs
 * clsDBObject, closes the file and renames it as the last step. The two compaction count functions
 * work on a database that is already open and share one seek on the settings table.
 */
#include "data/raceschema.h"

#include <QFile>
#include <QFileInfo>

#include "data/clsDBObject.h"
#include "platform/jetsql.h"
#include "platform/vbconvert.h"
#include "platform/vberror.h"

namespace raceschema {

namespace {

using vt::DbType;

// Collects one table definition. The adding calls return the object itself, so a definition reads
// as one expression ending in Def. Fields and indexes are kept in the order of the calls, which
// makes the call order the column order.
class Table {
 public:
  explicit Table(const char16_t* name) { t_.name = QString::fromUtf16(name); }

  // Adds the names in list order, all with the same type and size. The definitions below pass a
  // size for Text fields only; the other types keep 0.
  Table& Add(DbType type, std::initializer_list<const char16_t*> names, int size = 0) {
    for (const char16_t* n : names) Add(type, QString::fromUtf16(n), size);
    return *this;
  }
  Table& Add(DbType type, const QString& name, int size = 0) {
    vt::FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    t_.fields.push_back(f);
    return *this;
  }
  // Searches the fields added so far, so it has to follow the Add of its field. A name that
  // matches none of them changes nothing and raises no error.
  Table& Default(const char16_t* name, const vt::Variant& value) {
    for (vt::FieldDef& f : t_.fields) {
      if (vt::jetsql::SameName(f.name, QString::fromUtf16(name))) f.defaultValue = value;
    }
    return *this;
  }
  // Gives the primary index the same name in each table. SeekCompactRaceCount and the change date
  // lookups select it by that name, so a new name here has to be carried over there.
  Table& Key(std::initializer_list<const char16_t*> names) { return Index(u"主キー", names, true); }
  // The order of the names matters: rows are sorted by the first field, then by the second within
  // it, so a lookup has to know the leading fields.
  Table& Index(const char16_t* name, std::initializer_list<const char16_t*> names, bool primary = false) {
    vt::IndexDef ix;
    ix.name = QString::fromUtf16(name);
    // Only a primary index is marked unique. The secondary indexes below stay open to duplicates,
    // which they need, as many rows share one value.
    ix.primary = ix.unique = primary;
    for (const char16_t* n : names) ix.fields << QString::fromUtf16(n);
    t_.indexes.push_back(ix);
    return *this;
  }
  // Returns a copy, so the definition outlives the temporary builder at the end of each chain
  // below.
  vt::TableDef Def() const { return t_; }

 private:
  vt::TableDef t_;
};

// Numerals that begin the names of the fields repeated per course or per boat. The loops below
// follow this order, so it also fixes the order of those columns.
const char16_t* const kCourse[] = {u"一", u"二", u"三", u"四", u"五", u"六"};

// An Add ends wherever the type changes, which is why one type comes up several times in a chain.
// Merging the groups of one type would keep the fields but reorder the columns.
std::vector<vt::TableDef> MakeTables() {
  std::vector<vt::TableDef> tables;

  // 開催ＩＤ has the same type here as in Ｔ開催日, so days can be matched to their meeting by equal
  // values. No relation between the tables is declared in these definitions, so the engine gets
  // none from here to enforce.
  tables.push_back(Table(u"Ｔ開催情報")
                       .Add(DbType::Long, {u"開催ＩＤ"})
                       .Add(DbType::Byte, {u"場コード"})
                       .Add(DbType::Date, {u"初日"})
                       .Add(DbType::Byte, {u"グレードコード", u"分類コード"})
                       .Add(DbType::Boolean, {u"女子限定"})
                       .Add(DbType::Byte, {u"Ｓ展示ルール"})
                       .Add(DbType::Text, {u"開催名"}, 60)
                       .Add(DbType::Long, {u"日数"})
                       .Add(DbType::Byte, {u"期間"})
                       .Add(DbType::Boolean, {u"準優制"})
                       .Key({u"開催ＩＤ"})
                       .Def());

  // The key allows one row per venue and date. A meeting of six days takes six rows with the same
  // 開催ＩＤ, so the second index cannot be unique.
  tables.push_back(Table(u"Ｔ開催日")
                       .Add(DbType::Date, {u"日付"})
                       .Add(DbType::Byte, {u"場コード"})
                       .Add(DbType::Long, {u"開催ＩＤ"})
                       .Add(DbType::Byte, {u"日次", u"日次種別コード"})
                       .Key({u"日付", u"場コード"})
                       // The days of a meeting (the kept analyses of their runs go when the
                       // meeting changes): a few steps, not a walk over every year held.
                       .Index(u"開催ＩＤ", {u"開催ＩＤ"})
                       .Def());

  // レースＩＤ alone is the key; date and venue are held as separate fields so that the second index
  // can use them. Twelve races at one venue on one day give twelve entries with the same index
  // value.
  tables.push_back(Table(u"Ｔレース")
                       .Add(DbType::Long, {u"レースＩＤ"})
                       .Add(DbType::Date, {u"日付"})
                       .Add(DbType::Byte, {u"場コード", u"競走番号", u"Ｒグレードコード"})
                       .Add(DbType::Date, {u"電話投票締切時刻"})
                       .Add(DbType::Text, {u"競走名"}, 12)
                       .Add(DbType::Byte, {u"競走種別コード"})
                       .Add(DbType::Boolean, {u"進入固定", u"Ｒ女子限定"})
                       .Add(DbType::Byte, {u"ボート種別コード"})
                       .Add(DbType::Integer, {u"距離"})
                       .Add(DbType::Byte, {u"天候コード"})
                       .Add(DbType::Integer, {u"風位コード"})
                       .Add(DbType::Byte, {u"風向コード", u"風速", u"波高"})
                       .Add(DbType::Integer, {u"気温", u"水温"})
                       .Add(DbType::Byte, {u"有効艇数", u"完走艇数", u"単勝発売", u"複勝発売", u"二連単発売",
                                           u"二連複発売", u"拡連複発売", u"三連単発売", u"三連複発売"})
                       .Add(DbType::Boolean, {u"競走成績", u"Ｓ展示入力", u"競走成績WEB"})
                       .Add(DbType::Integer, {u"R勝率",
                                              u"R能力指数",
                                              u"R一着率",
                                              u"R二連率",
                                              u"R三連率",
                                              u"R回収率",
                                              u"R平均Sタイミング",
                                              u"R平均S順位",
                                              u"R予想コース勝率",
                                              u"RS展示コース勝率",
                                              u"R当地勝率",
                                              u"R当地二連率",
                                              u"Rモーター勝率",
                                              u"Rモーター二連率",
                                              u"Rモーター評価ポイント",
                                              u"Rボート勝率",
                                              u"Rボート二連率",
                                              u"R今節勝率",
                                              u"R今節二連率",
                                              u"R今節平均Sタイミング",
                                              u"R今節平均S順位",
                                              u"R今節平均展示順位",
                                              u"R展示タイム"})
                       .Key({u"レースＩＤ"})
                       // The races of a venue-day (the meeting entrants).
                       .Index(u"日付", {u"日付", u"場コード"})
                       .Def());

  // 点目 is part of the key so that one race can hold several payouts of the same 勝式コード: rows
  // numbered 1 and 2 can stand side by side, while a second row numbered 2 is refused. The amount
  // is a Long because an Integer ends at 32,767.
  tables.push_back(Table(u"Ｔ払戻金")
                       .Add(DbType::Long, {u"レースＩＤ"})
                       .Add(DbType::Byte, {u"勝式コード"})
                       .Add(DbType::Integer, {u"点目", u"的中舟券"})
                       .Add(DbType::Long, {u"払戻金"})
                       .Add(DbType::Byte, {u"人気"})
                       .Key({u"レースＩＤ", u"勝式コード", u"点目"})
                       .Def());

  // One row per race and boat. The type groups also set the range of a field: a Byte holds 0 to
  // 255 without a sign, so a field that needs a negative or larger value has to sit in an Integer
  // group. Some names have a full-width Ｓ (平均Ｓ順位) and others a half-width S (平均S順位順位); these are
  // different characters, so copy a name exactly as it is written here.
  tables.push_back(
      Table(u"Ｔ出走選手")
          .Add(DbType::Long, {u"レースＩＤ"})
          .Add(DbType::Integer, {u"艇番", u"登録番号"})
          .Add(DbType::Byte, {u"性別コード", u"住所コード", u"級コード", u"前検体重"})
          .Add(DbType::Integer, {u"体重", u"体重調整"})
          .Add(DbType::Byte,
               {u"開催参加日", u"Ｆ回数", u"Ｌ回数", u"事故点合計", u"事故点出走回数", u"今期出走回数"})
          .Add(DbType::Integer,
               {u"平均進入コース", u"平均展示順位", u"勝率", u"一着率", u"二連率", u"三連率", u"回収率"})
          .Add(DbType::Byte, {u"能力指数", u"近況出走回数", u"近況Ｓ回数", u"平均Ｓタイミング"})
          .Add(DbType::Integer, {u"平均Ｓ順位", u"予想コース勝率", u"Ｓ展示コース勝率"})
          .Add(DbType::Byte, {u"予想コース出走回数", u"Ｓ展示コース出走回数"})
          .Add(DbType::Integer, {u"当地勝率", u"当地二連率"})
          .Add(DbType::Byte, {u"番組表モーター番号", u"モーター番号", u"番組表ボート番号", u"ボート番号"})
          .Add(DbType::Integer, {u"モーター勝率", u"モーター二連率", u"モーター出走回数",
                                 u"モーター評価ポイント", u"ボート勝率", u"ボート二連率", u"ボート出走回数"})
          .Add(DbType::Byte, {u"モーター評価回数"})
          .Add(DbType::Integer, {u"今節勝率", u"今節二連率", u"今節平均Ｓ順位", u"今節平均展示順位"})
          .Add(DbType::Byte,
               {u"今節出走回数", u"今節平均Ｓタイミング", u"今節Ｓ回数", u"今節展示回数", u"Ｓ展示コース"})
          .Add(DbType::Integer, {u"Ｓ展示Ｓタイミング", u"展示タイム", u"チルト"})
          .Add(DbType::Byte, {u"プロペラ", u"ピストンリング", u"ピストン", u"シリンダ", u"クランクシャフト",
                              u"ギアケース", u"キャブレター", u"電気一式", u"キャリアボデー", u"着順",
                              u"着順詳細", u"違反", u"進入コース"})
          .Add(DbType::Integer, {u"Ｓタイミング"})
          .Add(DbType::Byte, {u"Ｓ順位"})
          .Add(DbType::Integer, {u"レースタイム"})
          .Add(DbType::Byte,
               {u"決まり手コード", u"選手着順点", u"ＭＢ着順点", u"事故点", u"能力指数点", u"的中舟券数"})
          .Add(DbType::Long, {u"的中払戻金"})
          .Add(DbType::Integer, {u"人気率"})
          .Add(DbType::Byte, {u"人気", u"進入指数", u"予想進入コース", u"予想進入位置"})
          .Add(DbType::Boolean, {u"欠場"})
          .Add(DbType::Integer, {u"勝率順位",
                                 u"能力指数順位",
                                 u"一着率順位",
                                 u"二連率順位",
                                 u"三連率順位",
                                 u"回収率順位",
                                 u"平均Sタイミング順位",
                                 u"平均S順位順位",
                                 u"予想コース勝率順位",
                                 u"S展示コース勝率順位",
                                 u"当地勝率順位",
                                 u"当地二連率順位",
                                 u"モーター勝率順位",
                                 u"モーター二連率順位",
                                 u"モーター評価ポイント順位",
                                 u"ボート勝率順位",
                                 u"ボート二連率順位",
                                 u"今節勝率順位",
                                 u"今節二連率順位",
                                 u"今節平均Sタイミング順位",
                                 u"今節平均S順位順位",
                                 u"今節平均展示順位順位",
                                 u"展示タイム順位"})
          .Key({u"レースＩＤ", u"艇番"})
          // A racer's races in a period (the racer views).
          .Index(u"登録番号", {u"登録番号", u"レースＩＤ"})
          .Def());

  {
    // A named variable instead of a single chain, because loops add eighteen of the fields. The
    // key is the same pair as in Ｔ出走選手, so a row here belongs to the entrant with the same race
    // and boat.
    Table t(u"Ｔ入力参照");
    t.Add(DbType::Long, {u"レースＩＤ"}).Add(DbType::Integer, {u"艇番"});
    // Gives 一コース勝率 to 六コース勝率. Each loop finishes its six fields before the next begins, so these
    // columns are grouped by value and not by course.
    for (const char16_t* k : kCourse)
      t.Add(DbType::Integer, QString::fromUtf16(k) + QStringLiteral("コース勝率"));
    for (const char16_t* k : kCourse)
      t.Add(DbType::Byte, QString::fromUtf16(k) + QStringLiteral("コース出走回数"));
    // Here the numeral counts boats, not courses: the first name is 一号艇平均進入コース.
    for (const char16_t* k : kCourse) {
      t.Add(DbType::Integer, QString::fromUtf16(k) + QStringLiteral("号艇平均進入コース"));
    }
    t.Add(DbType::Integer, {u"体重", u"体重調整", u"展示タイム", u"展示タイム順位", u"チルト"})
        .Add(DbType::Byte, {u"プロペラ", u"ピストンリング", u"ピストン", u"シリンダ", u"クランクシャフト",
                            u"ギアケース", u"キャブレター", u"電気一式", u"キャリアボデー", u"着順"})
        .Add(DbType::Boolean, {u"欠場"})
        .Key({u"レースＩＤ", u"艇番"});
    tables.push_back(t.Def());
  }

  // マーク and メモ start with a value in a new row, while their two date fields have no default. The
  // index on フリガナ is not unique, so racers with the same reading can both be stored.
  tables.push_back(Table(u"Ｔ選手情報")
                       .Add(DbType::Integer, {u"登録番号"})
                       .Add(DbType::Text, {u"名前"}, 18)
                       .Add(DbType::Text, {u"フリガナ"}, 15)
                       .Add(DbType::Byte, {u"養成期", u"住所コード", u"支部コード"})
                       .Add(DbType::Date, {u"生年月日"})
                       .Add(DbType::Byte, {u"性別コード", u"身長", u"体重", u"血液型コード", u"最新級コード"})
                       .Add(DbType::Integer, {u"更新年"})
                       .Add(DbType::Byte, {u"更新期"})
                       .Add(DbType::Integer, {u"マーク"})
                       .Add(DbType::Date, {u"マーク設定日"})
                       .Add(DbType::Text, {u"メモ"}, 50)
                       .Add(DbType::Date, {u"メモ設定日"})
                       .Default(u"マーク", vt::Variant(0))
                       .Default(u"メモ", vt::Variant(QString()))
                       .Key({u"登録番号"})
                       .Index(u"フリガナ", {u"フリガナ"})
                       .Def());

  {
    // One row per racer and term. A named variable again, since the course fields come from a
    // loop.
    Table t(u"Ｔ期別成績");
    t.Add(DbType::Integer, {u"年"})
        .Add(DbType::Byte, {u"期"})
        .Add(DbType::Integer, {u"登録番号"})
        .Add(DbType::Byte, {u"級コード"})
        .Add(DbType::Integer,
             {u"勝率", u"平均進入コース", u"平均Ｓ順位", u"平均展示タイム順位", u"平均人気順位", u"回収率"})
        .Add(DbType::Byte, {u"能力指数", u"平均Ｓタイミング", u"事故点合計"})
        .Add(DbType::Byte,
             {u"事故点出走回数", u"出走回数",     u"一着回数",        u"二着回数",     u"三着回数",
              u"四着回数",       u"五着回数",     u"六着回数",        u"S0回数",       u"S1回数",
              u"S2回数",         u"Ｆ回数",       u"L0回数",          u"L1回数",       u"K0回数",
              u"K1回数",         u"優勝回数",     u"優出回数",        u"記念優勝回数", u"記念優出回数",
              u"逃げ回数",       u"捲り回数",     u"捲り差し回数",    u"差し回数",     u"抜き回数",
              u"恵まれ回数",     u"つけまい回数", u"決まり手不明回数"});
    // Adds eight fields per course, three values and five counts, so 48 in all. Unlike Ｔ入力参照, all
    // the fields of one course stand together before the next course begins.
    for (const char16_t* k : kCourse) {
      const QString c = QString::fromUtf16(k) + QStringLiteral("コース");
      t.Add(DbType::Integer, c + QStringLiteral("勝率"))
          .Add(DbType::Byte, c + QStringLiteral("平均Sタイミング"))
          .Add(DbType::Integer, c + QStringLiteral("平均S順位"));
      // These are narrow literals, unlike the u"" names elsewhere, and are decoded as UTF-8. The
      // compiler therefore has to store narrow strings as UTF-8, or the field names come out
      // garbled.
      for (const char* base : {"進入回数", "出走回数", "一着回数", "二着回数", "三着回数"}) {
        t.Add(DbType::Byte, c + QString::fromUtf8(base));
      }
    }
    t.Key({u"年", u"期", u"登録番号"});
    // A racer's terms, latest first (the racer window): the key leads with
    // the term, so without this every racer's terms would be read.
    t.Index(u"登録番号", {u"登録番号", u"年", u"期"});
    tables.push_back(t.Def());
  }

  // The date comes last in the key, so the dates of one venue and ＭＢコード lie together in ascending
  // order. GetMBChangeDate and GetUseKikanEnd depend on this to find the nearest date before or
  // after a given day with a single seek.
  tables.push_back(Table(u"Ｔモーターボート変更日")
                       .Add(DbType::Byte, {u"場コード"})
                       .Add(DbType::Long, {u"ＭＢコード"})
                       .Add(DbType::Date, {u"日付"})
                       .Key({u"場コード", u"ＭＢコード", u"日付"})
                       .Def());

  // The key is that of the change dates plus 番号, so a mark belongs to one number within one date.
  // The same number under a later date is a different row and starts without this mark.
  tables.push_back(Table(u"Ｔモーターボートマーク")
                       .Add(DbType::Byte, {u"場コード"})
                       .Add(DbType::Long, {u"ＭＢコード"})
                       .Add(DbType::Date, {u"日付"})
                       .Add(DbType::Byte, {u"番号"})
                       .Add(DbType::Integer, {u"マーク"})
                       .Add(DbType::Date, {u"マーク設定日"})
                       .Key({u"場コード", u"ＭＢコード", u"日付", u"番号"})
                       .Def());

  // Keyed like the marks but stored apart, so a memo can exist without a mark and a mark without a
  // memo.
  tables.push_back(Table(u"Ｔモーターボートメモ")
                       .Add(DbType::Byte, {u"場コード"})
                       .Add(DbType::Long, {u"ＭＢコード"})
                       .Add(DbType::Date, {u"日付"})
                       .Add(DbType::Byte, {u"番号"})
                       .Add(DbType::Text, {u"メモ"}, 50)
                       .Add(DbType::Date, {u"メモ設定日"})
                       .Key({u"場コード", u"ＭＢコード", u"日付", u"番号"})
                       .Def());

  // The three status tables from here on all hold チェックコード and 版 and differ in the period that
  // forms the key: here a day, then a month, then a racer term.
  tables.push_back(Table(u"Ｔ登録レース情報")
                       .Add(DbType::Date, {u"日付"})
                       .Add(DbType::Long, {u"チェックコード"})
                       .Add(DbType::Byte, {u"版", u"番組表内容", u"競走成績内容"})
                       .Key({u"日付"})
                       .Def());

  tables.push_back(Table(u"Ｔ登録開催情報")
                       .Add(DbType::Integer, {u"年"})
                       .Add(DbType::Byte, {u"月"})
                       .Add(DbType::Long, {u"チェックコード"})
                       .Add(DbType::Byte, {u"版"})
                       .Key({u"年", u"月"})
                       .Def());

  tables.push_back(Table(u"Ｔ登録選手情報")
                       .Add(DbType::Integer, {u"年"})
                       .Add(DbType::Byte, {u"期"})
                       .Add(DbType::Long, {u"チェックコード"})
                       .Add(DbType::Byte, {u"版"})
                       .Key({u"年", u"期"})
                       .Def());

  // Pairs of name and text. A number is stored as its digits, as WriteCompactRaceCount does, and
  // converted back when read.
  tables.push_back(Table(u"Ｔシステム設定")
                       .Add(DbType::Text, {u"設定名"}, 50)
                       .Add(DbType::Text, {u"値"}, 255)
                       .Key({u"設定名"})
                       .Def());

  return tables;
}

}  // namespace

// Built on the first call and then shared. The language runs this initialisation once even with
// several threads, and the reference stays valid until the program ends.
const std::vector<vt::TableDef>& Tables() {
  static const std::vector<vt::TableDef> tables = MakeTables();
  return tables;
}

// Either all the tables are made or none: if the tenth fails, the nine before it are rolled back.
// The commit is inside the try block as well, so a failing commit also leads to the rollback.
void CreateTables(vt::Database& db) {
  db.BeginTrans();
  try {
    for (const vt::TableDef& t : Tables()) db.CreateTable(t);
    db.CommitTrans();
  } catch (...) {
    db.Rollback();
    // Passed on so that the caller learns of the failure; CreateRaceDatabase then deletes its
    // unfinished file.
    throw;
  }
}

// For a target "race.mdb" the work is done in "race.mdb.part". The part name depends on the path
// alone, so two calls for the same path must not run at the same time. The user mode is stored as
// given, without a range check.
void CreateRaceDatabase(const QString& strPath, int intUserMode) {
  // Stands before the try block, so raising here touches no file at all.
  if (QFileInfo::exists(strPath)) {
    vt::Raise(vt::ErrDbDatabaseExists, QStringLiteral("データベース '%1' は既に存在します。").arg(strPath));
  }
  // Made under a temporary name beside the target and renamed when complete.
  const QString part = strPath + QStringLiteral(".part");
  // Clears what an interrupted run may have left under this name. Usually there is nothing to
  // remove, so the result is ignored.
  QFile::remove(part);
  try {
    // Declared inside the try block, so on a failure the database object is destroyed before the
    // handler below deletes the file.
    vt::Database db = vt::DBEngine::Workspaces(0).CreateDatabase(part);
    CreateTables(db);
    db.CreateProperty(QStringLiteral("UserMode"), vt::DbType::Integer, intUserMode);
    db.CreateProperty(QStringLiteral("UserVersion"), vt::DbType::Single, kUserVersion);
    clsDBObject(db).UpdateDBVersion();
    // Has to come before the rename, since Windows can refuse to rename a file that is still open.
    db.Close();
    // QFile::rename does not replace an existing file but returns false. A target that has
    // appeared since the check at the top is therefore kept, and the call ends in the error.
    if (!QFile::rename(part, strPath)) {
      vt::Raise(vt::ErrDbCannotOpen, QStringLiteral("ファイル '%1' を作成できません。").arg(strPath));
    }
  } catch (...) {
    // Also reached when the rename fails. Only the part file is deleted here, not the target.
    QFile::remove(part);
    throw;
  }
}

namespace {

// The key value of the row. Reader and writer both search for this text, so changing it would
// leave the counts in existing databases unfound.
const QString kCompactRaceCount = QStringLiteral("最適化レース数");

// The settings table on its key, positioned on the row of the compaction
// count (NoMatch when there is none).
vt::Recordset SeekCompactRaceCount(vt::Database& db) {
  // Seek needs a table-type recordset with a current index, so the open type and SetIndex both
  // have to come before it. The recordset is returned open, and the caller closes it.
  vt::Recordset rs = db.OpenRecordset(QStringLiteral("Ｔシステム設定"), vt::RecordsetType::Table);
  rs.SetIndex(QStringLiteral("主キー"));
  rs.Seek(u"=", {kCompactRaceCount});
  return rs;
}

}  // namespace

qint64 ReadCompactRaceCount(vt::Database& db) {
  vt::Recordset rs = SeekCompactRaceCount(db);
  qint64 count = 0;
  if (!rs.NoMatch()) {
    const vt::Variant v = rs.Fields(QStringLiteral("値")).Value();
    // The blank test works on a trimmed copy, but CLng receives the text as stored. Null is tested
    // first, so it gives 0 like a blank text.
    if (!v.isNull() && !v.toString().trimmed().isEmpty()) count = vt::CLng(v.toString());
  }
  rs.Close();
  return count;
}

// Updates the row or adds it, so the count can be written whether or not the database already
// holds one.
void WriteCompactRaceCount(vt::Database& db, qint64 lngCount) {
  vt::Recordset rs = SeekCompactRaceCount(db);
  if (rs.NoMatch()) {
    rs.AddNew();
    // Only a new row needs its key set; an existing row was found by it.
    rs.Fields(QStringLiteral("設定名")) = kCompactRaceCount;
  } else {
    rs.Edit();
  }
  rs.Fields(QStringLiteral("値")) = QString::number(lngCount);
  // AddNew and Edit only fill a buffer. Without Update before the close, the new value would be
  // lost.
  rs.Update();
  rs.Close();
}

}  // namespace raceschema

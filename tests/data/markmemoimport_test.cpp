// The import of marks and memos: each method and item from a database file
// and from a backup file, the checks that refuse a source before anything
// changes, and the dialog on the offscreen platform.
#include "data/markmemoimport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "common/clsCommonDlg.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/frmToolImport.h"
#include "data/markmemofile.h"
#include "data/opendatabase.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/inifile.h"
#include "platform/vbformat.h"
#include "support/dbtesting.h"
#include "support/mutations.h"
#include "support/racefixture.h"
#include "support/raised.h"

using namespace Qt::StringLiterals;

namespace {

using markmemoimport::Method;
using markmemoimport::SourceKind;
using testing_race::AddRow;
using testing_race::Fields;

// The rows store dates as serials, so the date goes through ToSerial before it is wrapped as a
// Date variant.
vt::Variant D(int y, int m, int d) { return vt::Variant::Date(vt::ToSerial(y, m, d)); }

// A memo with a comma and quotes: the backup must bring it back whole.
const QString kCommaMemo = u"S1,a \"b\""_s;

// Writes one row into the mark or the memo table. The flag picks the table and also the names of
// its last two columns, so the value has to be a number for a mark and text for a memo.
void AddMB(vt::Database& db, bool mark, int jyo, int code, const vt::Variant& use, int number,
           const vt::Variant& value, const vt::Variant& set) {
  AddRow(db, mark ? u"Ｔモーターボートマーク"_s : u"Ｔモーターボートメモ"_s,
         {{u"場コード"_s, jyo},
          {u"ＭＢコード"_s, code},
          {u"日付"_s, use},
          {u"番号"_s, number},
          {mark ? u"マーク"_s : u"メモ"_s, value},
          {mark ? u"マーク設定日"_s : u"メモ設定日"_s, set}});
}

// Racers 4001..4004 with the marks and memos of this database, and of the
// source: see the expectations below.
void FillTarget(vt::Database& db) {
  // The racers cover the ways the two databases can meet. 4001 is set in both, 4002 only in the
  // source, 4003 only here, and 4004 in neither. 4002 and 4004 get no mark or memo fields and
  // later read as mark 0, an empty memo and no date.
  testing_race::RaceRows rows(db);
  rows.Racer(4001, u"A"_s,
             {{u"マーク"_s, 3},
              {u"マーク設定日"_s, D(2024, 1, 1)},
              {u"メモ"_s, u"T1"_s},
              {u"メモ設定日"_s, D(2024, 1, 1)}});
  rows.Racer(4002, u"B"_s);
  rows.Racer(4003, u"C"_s,
             {{u"マーク"_s, 7},
              {u"マーク設定日"_s, D(2024, 1, 2)},
              {u"メモ"_s, u"T3"_s},
              {u"メモ設定日"_s, D(2024, 1, 2)}});
  rows.Racer(4004, u"D"_s);
  // Mark row 1-1-11 also exists in the source with another value, while 1-2-22 exists only here.
  // The memo row exists only here, so replacing has to drop it and the other two methods have to
  // keep it.
  AddMB(db, true, 1, 1, D(2023, 4, 1), 11, 2, D(2024, 1, 3));
  AddMB(db, true, 1, 2, D(2023, 4, 1), 22, 4, D(2024, 1, 3));
  AddMB(db, false, 1, 1, D(2023, 4, 1), 11, u"TM"_s, D(2024, 1, 3));
}

// 4004 is left out on purpose: the source may hold fewer racers than this database. The opposite
// case, a source racer unknown here, refuses the import and has its own test.
void FillSource(vt::Database& db) {
  testing_race::RaceRows rows(db);
  rows.Racer(4001, u"A"_s,
             {{u"マーク"_s, 5},
              {u"マーク設定日"_s, D(2024, 5, 1)},
              {u"メモ"_s, kCommaMemo},
              {u"メモ設定日"_s, D(2024, 5, 1)}});
  rows.Racer(4002, u"B"_s,
             {{u"マーク"_s, 6},
              {u"マーク設定日"_s, D(2024, 5, 2)},
              {u"メモ"_s, u"S2"_s},
              {u"メモ設定日"_s, D(2024, 5, 2)}});
  rows.Racer(4003, u"C"_s);
  // The first mark row shares venue, code, use-start date and number with a row of the target, so
  // only its value and set date can differ. The other mark row and the memo row have no
  // counterpart there and must arrive as new rows.
  AddMB(db, true, 1, 1, D(2023, 4, 1), 11, 9, D(2024, 5, 3));
  AddMB(db, true, 2, 1, D(2023, 5, 1), 33, 1, D(2024, 5, 3));
  AddMB(db, false, 2, 2, D(2023, 5, 1), 44, u"SB"_s, D(2024, 5, 3));
}

// A null date becomes an empty string, so an entry that was never set ends in a bare "@", as in
// "4002=0@".
QString Date(const vt::Variant& v) {
  return v.isNull() ? QString() : vt::FormatDate(v.toDateSerial(), u"yyyy/mm/dd"_s);
}

// "4001=3@2024/01/01;..." of every racer, and "1-1-2023/04/01-11=2@2024/01/03;..."
// of every motor/boat row.
QString Racers(vt::Database& db, const QString& field, const QString& date) {
  QStringList out;
  // The fixed sort order makes the joined text comparable as one string, whatever order the import
  // wrote the rows in.
  vt::Recordset rs = db.OpenRecordset(u"SELECT 登録番号, "_s + field + u", "_s + date +
                                      u" FROM Ｔ選手情報 ORDER BY 登録番号"_s);
  for (; !rs.Eof(); rs.MoveNext()) {
    out << rs.Fields(0).Value().toString() + u'=' + rs.Fields(1).Value().toString() + u'@' +
               Date(rs.Fields(2).Value());
  }
  return out.join(u';');
}
// The four sorted columns identify a row, and the value and its set date follow them. A row that
// was added, deleted or redated therefore changes the text just as a changed value does.
QString MotorBoats(vt::Database& db, const QString& table, const QString& field, const QString& date) {
  QStringList out;
  vt::Recordset rs =
      db.OpenRecordset(u"SELECT 場コード, ＭＢコード, 日付, 番号, "_s + field + u", "_s + date + u" FROM "_s +
                       table + u" ORDER BY 場コード, ＭＢコード, 日付, 番号"_s);
  for (; !rs.Eof(); rs.MoveNext()) {
    out << rs.Fields(0).Value().toString() + u'-' + rs.Fields(1).Value().toString() + u'-' +
               Date(rs.Fields(2).Value()) + u'-' + rs.Fields(3).Value().toString() + u'=' +
               rs.Fields(4).Value().toString() + u'@' + Date(rs.Fields(5).Value());
  }
  return out.join(u';');
}
// A snapshot of all marks of racers, motors and boats in one string. Comparing it with an expected
// text also catches changes to rows the import had no business touching.
QString Marks(vt::Database& db) {
  return Racers(db, u"マーク"_s, u"マーク設定日"_s) + u" | "_s +
         MotorBoats(db, u"Ｔモーターボートマーク"_s, u"マーク"_s, u"マーク設定日"_s);
}
QString Memos(vt::Database& db) {
  return Racers(db, u"メモ"_s, u"メモ設定日"_s) + u" | "_s +
         MotorBoats(db, u"Ｔモーターボートメモ"_s, u"メモ"_s, u"メモ設定日"_s);
}

// State right after FillTarget, and the expected result wherever an import is refused, cancelled
// or limited to memos.
const QString kMarksBefore =
    u"4001=3@2024/01/01;4002=0@;4003=7@2024/01/02;4004=0@ | 1-1-2023/04/01-11=2@2024/01/03;1-2-2023/04/01-22=4@2024/01/03"_s;
const QString kMemosBefore =
    u"4001=T1@2024/01/01;4002=@;4003=T3@2024/01/02;4004=@ | 1-1-2023/04/01-11=TM@2024/01/03"_s;

// By method: 置き換え, 追加と更新, 追加.
const QString kMarksAfter[3] = {
    u"4001=5@2024/05/01;4002=6@2024/05/02;4003=0@;4004=0@ | 1-1-2023/04/01-11=9@2024/05/03;2-1-2023/05/01-33=1@2024/05/03"_s,
    u"4001=5@2024/05/01;4002=6@2024/05/02;4003=7@2024/01/02;4004=0@ | "
    u"1-1-2023/04/01-11=9@2024/05/03;1-2-2023/04/01-22=4@2024/01/03;2-1-2023/05/01-33=1@2024/05/03"_s,
    u"4001=3@2024/01/01;4002=6@2024/05/02;4003=7@2024/01/02;4004=0@ | "
    u"1-1-2023/04/01-11=2@2024/01/03;1-2-2023/04/01-22=4@2024/01/03;2-1-2023/05/01-33=1@2024/05/03"_s,
};
// The index is the numeric value of Method, so the order here must follow the enum. Racer 4001
// shows the difference: methods 0 and 1 take the source's memo, method 2 keeps T1. Racer 4003 is
// emptied by method 0 alone, because the source has no memo for that racer.
const QString kMemosAfter[3] = {
    u"4001="_s + kCommaMemo +
        u"@2024/05/01;4002=S2@2024/05/02;4003=@;4004=@ | 2-2-2023/05/01-44=SB@2024/05/03"_s,
    u"4001="_s + kCommaMemo +
        u"@2024/05/01;4002=S2@2024/05/02;4003=T3@2024/01/02;4004=@ | "
        u"1-1-2023/04/01-11=TM@2024/01/03;2-2-2023/05/01-44=SB@2024/05/03"_s,
    u"4001=T1@2024/01/01;4002=S2@2024/05/02;4003=T3@2024/01/02;4004=@ | "
    u"1-1-2023/04/01-11=TM@2024/01/03;2-2-2023/05/01-44=SB@2024/05/03"_s,
};

// The database in use (DezaZavo.mdb), another database of the program
// (Other.mdb) and that database's backup (Other.mmb, written as the
// program writes backups).
class MarkMemoImportTest : public testing::Test {
 protected:
  // Order matters: the source database and its backup are made first, while the program's globals
  // point at the source. Then the globals move to the target, which stays open for the test.
  void SetUp() override {
    basData::strFolderData = dir_.path() + u'/';
    basData::strDatabase = dir_.filePath(u"DezaZavo.mdb"_s);
    basData::strDatabaseSub.clear();
    basData::lngUseDatabase = 1;
    raceschema::CreateRaceDatabase(source_, raceschema::kModeNormal);
    {
      vt::Database src = vt::DBEngine::Workspaces(0).OpenDatabase(source_, true);
      FillSource(src);
      // The backup of the source as the program writes it.
      basData::strDatabase = source_;
      // SaveMarkMemoFile takes no arguments and works from the globals, so both the open database
      // and its path have to name the source for Other.mmb to be written from it.
      basData::RaceDatabase = src;
      basModule::SaveMarkMemoFile();
      src.Close();
      // Put back before the target is created; otherwise the create and open calls below would be
      // given the source's path.
      basData::strDatabase = dir_.filePath(u"DezaZavo.mdb"_s);
    }
    raceschema::CreateRaceDatabase(basData::strDatabase, raceschema::kModeNormal);
    // From here on db() is the target: opening it sets basData::RaceDatabase. A failed open ends
    // SetUp before FillTarget can use the handle.
    ASSERT_TRUE(basModule::OpenDatabase(basData::strDatabase));
    FillTarget(db());
  }
  // Closes the database while its folder still exists, since dir_ is removed only when the fixture
  // is destroyed. The empty object then keeps the closed handle from reaching the next test
  // through the global.
  void TearDown() override {
    basData::RaceDatabase.Close();
    basData::RaceDatabase = vt::Database();
  }
  vt::Database& db() { return basData::RaceDatabase; }
  QString Path(const QString& name) const { return dir_.filePath(name); }
  // Reads, checks and imports as the dialog does.
  void Import(const QString& path, SourceKind kind, int item, Method method) {
    // Turns the dialog's item index into two flags: 0 gives marks and memos, 1 marks only, 2 memos
    // only.
    const markmemoimport::Source src = markmemoimport::ReadSource(path, kind, item != 2, item != 1);
    // The racer check raises before the first write, so a source with an unknown racer never gets
    // as far as ImportSource here.
    markmemoimport::CheckRacers(db(), src);
    markmemoimport::ImportSource(db(), src, method);
  }
  // Writes a backup by hand with the given keys in a single section, for shapes that the program's
  // own writer would not produce, such as gaps in the numbering or bad values.
  void WriteBackup(const QString& name, const std::vector<std::pair<QString, QString>>& values,
                   const QString& section = u"Mark"_s) {
    vt::IniDocument ini;
    ini.SetValue(u"Version"_s, u"Version"_s, u"2.00"_s);
    for (const auto& [key, value] : values) ini.SetValue(section, key, value);
    ini.Save(Path(name));
  }
  static QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // Must stay the first of the three: members are initialised in declaration order, and both paths
  // below are built from this folder.
  QTemporaryDir dir_;
  QString source_ = dir_.filePath(u"Other.mdb"_s);
  QString backup_ = dir_.filePath(u"Other.mmb"_s);
};

// --- Each method and item ---------------------------------------------------------

struct MethodCase {
  Method method;
  int item;  // 0 marks and memos, 1 marks, 2 memos
  SourceKind kind;
};
// Found by GoogleTest through argument-dependent lookup, so a failing case is shown in words
// instead of raw bytes. Both name tables are indexed by the numbers of the case.
void PrintTo(const MethodCase& c, std::ostream* os) {
  static const char* methods[] = {"置き換え", "追加と更新", "追加"};
  static const char* items[] = {"marks and memos", "marks", "memos"};
  *os << methods[c.method] << ", " << items[c.item] << ", from a "
      << (c.kind == SourceKind::Database ? "database" : "backup");
}

class MethodTest : public MarkMemoImportTest, public testing::WithParamInterface<MethodCase> {};

// Each item is checked together with the one that was not chosen. With item 1 and method 2, for
// example, the marks must equal kMarksAfter[2] while the memos still equal kMemosBefore.
TEST_P(MethodTest, FollowsTheMethodsRulesAndLeavesTheOtherItem) {
  const MethodCase& c = GetParam();
  const QString path = c.kind == SourceKind::Database ? source_ : backup_;
  // Taken before the import, so that the last check compares the source file byte for byte with
  // its earlier state.
  const QByteArray sourceBytes = Bytes(path);
  Import(path, c.kind, c.item, c.method);
  EXPECT_EQ(Marks(db()), c.item == 2 ? kMarksBefore : kMarksAfter[c.method]);
  EXPECT_EQ(Memos(db()), c.item == 1 ? kMemosBefore : kMemosAfter[c.method]);
  EXPECT_EQ(Bytes(path), sourceBytes);  // the source is only read
}

// Builds every combination: 2 source kinds, 3 methods and 3 items make 18 cases. ValuesIn copies
// the vector, so it may be a local of the lambda.
INSTANTIATE_TEST_SUITE_P(Cases, MethodTest, [] {
  std::vector<MethodCase> cases;
  for (SourceKind kind : {SourceKind::Database, SourceKind::Backup}) {
    for (int method = 0; method < 3; ++method) {
      for (int item = 0; item < 3; ++item) cases.push_back({static_cast<Method>(method), item, kind});
    }
  }
  return testing::ValuesIn(cases);
}());

// --- Sources of other shapes -------------------------------------------------------

TEST_F(MarkMemoImportTest, ABackupIsReadUpToItsFirstGap) {
  // Racer0002 is absent, so reading ends after Racer0001 and the entry for 4004 is not taken,
  // although its value is well formed.
  WriteBackup(u"Gap.mmb"_s,
              {{u"Racer0001"_s, u"4002,8,2024/06/01"_s}, {u"Racer0003"_s, u"4004,9,2024/06/01"_s}});
  const markmemoimport::Source src =
      markmemoimport::ReadSource(Path(u"Gap.mmb"_s), SourceKind::Backup, true, false);
  ASSERT_TRUE(src.marks.has_value());
  // An item that was not asked for stays without a value. That differs from an item that was asked
  // for and came back empty, as the motors and boats do here.
  EXPECT_FALSE(src.memos.has_value());
  ASSERT_EQ(src.marks->racers.size(), 1u);
  EXPECT_EQ(src.marks->racers[0].intSenshuID, 4002);
  EXPECT_TRUE(src.marks->motorBoats.empty());
}

TEST_F(MarkMemoImportTest, ReplacingFromABackupWithoutMotorsOrBoatsLeavesNoMotorOrBoatMark) {
  // The value ends in a comma, which leaves the set date empty. This is allowed, and the mark
  // arrives as "4002=8@".
  WriteBackup(u"Racers.mmb"_s, {{u"Racer0001"_s, u"4002,8,"_s}});
  Import(Path(u"Racers.mmb"_s), SourceKind::Backup, 1, markmemoimport::kReplace);
  // A backup with no motor or boat keys counts as having none set, so replacing clears both rows
  // of this database. A source database that lacks the table is treated differently, as the next
  // test shows.
  EXPECT_EQ(Marks(db()), u"4001=0@;4002=8@;4003=0@;4004=0@ | "_s);
  EXPECT_EQ(Memos(db()), kMemosBefore);
}

TEST_F(MarkMemoImportTest, ADatabaseWithoutTheMotorAndBoatPartKeepsThoseOfThisDatabase) {
  {
    vt::Database src = vt::DBEngine::Workspaces(0).OpenDatabase(source_, true);
    // Only the mark table is dropped; the source's memo table still holds its row 2-2-44.
    src.DeleteTable(u"Ｔモーターボートマーク"_s);
    src.Close();
  }
  // The upper-case ending also shows that CheckSourcePath recognises a database whatever the case
  // of its extension.
  const QString upper = Path(u"OTHER.MDB"_s);
  ASSERT_TRUE(QFile::rename(source_, upper));
  Import(upper, markmemoimport::CheckSourcePath(upper, basData::strDatabase), 0, markmemoimport::kReplace);
  // The racers are replaced as usual, yet both motor and boat marks stay, because the source has
  // no table to replace them from.
  EXPECT_EQ(Marks(db()),
            u"4001=5@2024/05/01;4002=6@2024/05/02;4003=0@;4004=0@ | "
            u"1-1-2023/04/01-11=2@2024/01/03;1-2-2023/04/01-22=4@2024/01/03"_s);
  // The memo of row 1-1-11 stays as well and the source's SB does not arrive. One absent table is
  // enough to leave both the marks and the memos of motors and boats alone.
  EXPECT_EQ(Memos(db()),
            u"4001="_s + kCommaMemo +
                u"@2024/05/01;4002=S2@2024/05/02;4003=@;4004=@ | 1-1-2023/04/01-11=TM@2024/01/03"_s);
}

TEST_F(MarkMemoImportTest, TheBackupOfTheDatabaseInUseCanBeTheSource) {
  // SetUp writes only the source's backup, so this one has to be made first.
  basModule::SaveMarkMemoFile();
  const QString own = Path(u"DezaZavo.mmb"_s);
  // The path check refuses the database in use, but not the backup beside it.
  EXPECT_EQ(markmemoimport::CheckSourcePath(own, basData::strDatabase), SourceKind::Backup);
  // Replacing removes the present settings before the backup's are written, so unchanged snapshots
  // prove that the backup carries every mark, memo and date.
  Import(own, SourceKind::Backup, 0, markmemoimport::kReplace);
  EXPECT_EQ(Marks(db()), kMarksBefore);
  EXPECT_EQ(Memos(db()), kMemosBefore);
}

// --- Refusals before anything changes ------------------------------------------------

TEST_F(MarkMemoImportTest, ASourceRacerMissingHereRefusesTheWholeImport) {
  {
    vt::Database src = vt::DBEngine::Workspaces(0).OpenDatabase(source_, true);
    // Racer 4999 exists only in the source. The mark makes the racer part of what would be
    // imported.
    testing_race::RaceRows(src).Racer(4999, u"Z"_s, {{u"マーク"_s, 1}});
    src.Close();
  }
  // Reading succeeds, since it looks at the source alone. Whether the racers exist here is decided
  // by CheckRacers, which also gets the target.
  const markmemoimport::Source src = markmemoimport::ReadSource(source_, SourceKind::Database, true, true);
  const auto [number, text] = testsupport::Raised([&] { markmemoimport::CheckRacers(db(), src); });
  EXPECT_EQ(number, vt::ErrFailure);
  EXPECT_EQ(text,
            u"[ファイル] メニューの [データ ファイルのダウンロード] で、\r\n"
            u"登録されている全ての [選手情報] をインポートしてから、\r\n"
            u"[マーク・メモ設定のインポート] を実行してください。"_s);
  // The writer refuses it too, and takes back what it had written.
  EXPECT_EQ(
      testsupport::Raised([&] { markmemoimport::ImportSource(db(), src, markmemoimport::kReplace); }).first,
      vt::ErrFailure);
  EXPECT_EQ(Marks(db()), kMarksBefore);
  EXPECT_EQ(Memos(db()), kMemosBefore);
}

TEST_F(MarkMemoImportTest, AnUnreadableBackupValueRefusesTheWholeImport) {
  // The first entry is sound and the second has month 13. One bad value refuses the file as a
  // whole, so the caller never gets a source holding just the entries before it.
  WriteBackup(u"Bad.mmb"_s,
              {{u"Racer0001"_s, u"4002,8,2024/06/01"_s}, {u"Racer0002"_s, u"4003,9,2024/13/01"_s}});
  const auto [number, text] = testsupport::Raised(
      [&] { markmemoimport::ReadSource(Path(u"Bad.mmb"_s), SourceKind::Backup, true, true); });
  EXPECT_EQ(number, vt::ErrFailure);
  // The message ends with the section, the key and the raw value, which lets the user find the
  // entry in the backup.
  EXPECT_TRUE(text.endsWith(u"[Mark] Racer0002=4003,9,2024/13/01"_s)) << text.toStdString();
}

// Each variant of a sound backup is read, every date within the years the
// record files hold and every mark 1..12, or refused with the backup's own
// errors; nothing is imported by reading.
TEST_F(MarkMemoImportTest, MutatedBackupsReadOrAreRefused) {
  // The starting document has racers, motors and a boat, marks and memos, and set dates both given
  // and left empty, so the variants reach each kind of entry. Venue 24 and mark 12 sit at the
  // upper limits.
  vt::IniDocument ini;
  ini.SetValue(u"Version"_s, u"Version"_s, u"2.00"_s);
  ini.SetValue(u"Mark"_s, u"Racer0001"_s, u"4002,8,2024/06/01"_s);
  ini.SetValue(u"Mark"_s, u"Racer0002"_s, u"4003,12,"_s);
  ini.SetValue(u"Mark"_s, u"Motor0001"_s, u"1,2023/04/01,11,3,2024/05/01"_s);
  ini.SetValue(u"Mark"_s, u"Boat0001"_s, u"24,2023/04/01,99,1,"_s);
  ini.SetValue(u"Memo"_s, u"Racer0001"_s, u"4002,メモ,2024/06/01"_s);
  ini.SetValue(u"Memo"_s, u"Motor0001"_s, u"2,2023/04/01,12,よい,2024/05/02"_s);
  // Pieces aimed at the parser: whole entries with short years, separators that shift the fields,
  // section headers that move keys elsewhere, and numbers in odd notations.
  const QList<QByteArray> tokens = {"Racer0003=4005,3,99/1/1\r\n", "Motor0002=3,1/4/1,5,2,\r\n",
                                    "Memo0001=", ",", "/", "=", "\r\n", "[Mark]", "[Memo]", "0099", "1e99"};
  const QString path = Path(u"Mutated.mmb"_s);
  int read = 0, refused = 0;
  for (const QByteArray& variant : testsupport::Mutations(ini.ToBytes(), 2000, 19, tokens)) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(variant);
    // Closed before reading, so that the variant is flushed to disk when ReadSource opens the same
    // path.
    f.close();
    markmemoimport::Source src;
    const auto [number, text] =
        testsupport::Raised([&] { src = markmemoimport::ReadSource(path, SourceKind::Backup, true, true); });
    // Raised gives 0 when nothing was thrown. Otherwise just two numbers are accepted: ErrFailure,
    // as for a bad value, and ErrInput, as for a file that is no backup.
    if (number != 0) {
      ASSERT_TRUE(number == vt::ErrFailure || number == vt::ErrInput) << number << text.toStdString();
      ++refused;
      continue;
    }
    ++read;
    // An absent date passes, because a set date may be empty. A given one has to lie between
    // kSerialMin and one day past kSerialMax, both ends included.
    const auto inYears = [](const vt::Variant& d) {
      return d.isNull() || (d.toDateSerial() >= vt::kSerialMin && d.toDateSerial() <= vt::kSerialMax + 1);
    };
    for (const auto& set : {src.marks, src.memos}) {
      if (!set) continue;
      for (const auto& r : set->racers) ASSERT_TRUE(inYears(r.datSet)) << variant.toStdString();
      for (const auto& m : set->motorBoats) {
        ASSERT_TRUE(inYears(m.datSet) && inYears(vt::Variant::Date(m.datUse))) << variant.toStdString();
      }
    }
    // Only marks have a numeric range to check; the value of a memo is text.
    if (src.marks) {
      for (const auto& r : src.marks->racers) ASSERT_TRUE(r.value.toInt64() >= 1 && r.value.toInt64() <= 12);
    }
  }
  // Both counts must be above zero. Without this the test would also pass if every variant were
  // refused, or if none were.
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
  EXPECT_EQ(Marks(db()), kMarksBefore);
}

struct ValueCase {
  const char* name;
  const char* section;
  const char* key;
  const char* value;
};
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class BadValueTest : public MarkMemoImportTest, public testing::WithParamInterface<ValueCase> {};

TEST_P(BadValueTest, IsRefusedNamingItsKey) {
  const ValueCase& c = GetParam();
  // The file holds this one entry besides its version, so a refusal can come from no other entry.
  WriteBackup(u"Bad.mmb"_s, {{QString::fromUtf8(c.key), QString::fromUtf8(c.value)}},
              QString::fromUtf8(c.section));
  const auto [number, text] = testsupport::Raised(
      [&] { markmemoimport::ReadSource(Path(u"Bad.mmb"_s), SourceKind::Backup, true, true); });
  EXPECT_EQ(number, vt::ErrFailure);
  // The key has to appear in the message, but the wording around it is left open.
  EXPECT_NE(text.indexOf(QString::fromUtf8(c.key)), -1) << text.toStdString();
}

// The cases sit just outside the limits: marks 0 and 13 around 1..12, venue 25 after 24, number
// 256 after the largest byte 255. A set date may be empty but a use-start date may not, and a year
// written as 99 is refused instead of being read as 1999.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadValueTest,
    testing::Values(ValueCase{"racer number no number", "Mark", "Racer0001", "x,3,2024/05/01"},
                    ValueCase{"mark above 12", "Mark", "Racer0001", "4001,13,2024/05/01"},
                    ValueCase{"mark 0", "Mark", "Racer0001", "4001,0,2024/05/01"},
                    ValueCase{"empty memo", "Memo", "Racer0001", "4001,,2024/05/01"},
                    ValueCase{"venue 25", "Mark", "Motor0001", "25,2023/04/01,11,3,2024/05/01"},
                    ValueCase{"no use-start date", "Memo", "Boat0001", "1,,11,x,2024/05/01"},
                    ValueCase{"number above a byte", "Mark", "Boat0001", "1,2023/04/01,256,3,2024/05/01"},
                    ValueCase{"a mark set in the year 99", "Mark", "Racer0001", "4001,3,0099/12/31"},
                    ValueCase{"a memo set in the year 1", "Memo", "Racer0001", "4001,x,1/01/01"},
                    ValueCase{"a use-start in the year 50", "Mark", "Motor0001", "1,50/04/01,11,3,2024/05/01"},
                    ValueCase{"a boat's mark set in the year 99", "Mark", "Boat0001", "1,2023/04/01,11,3,99/1/1"}));

struct PathCase {
  const char* name;
  const char* path;  // in the test's folder ("" empty)
  const char* text;
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class SourcePathTest : public MarkMemoImportTest, public testing::WithParamInterface<PathCase> {
 protected:
  // The base has to run first, since the links need the path and the file of the database in use.
  void SetUp() override {
    MarkMemoImportTest::SetUp();
    QDir(dir_.path()).mkdir(u"sub"_s);
    // A folder with a database's ending: the name alone must not make it pass as a file.
    QDir(dir_.path()).mkdir(u"folder.mdb"_s);
    QFile::link(basData::strDatabase, Path(u"link.mdb"_s));
    // Has the ending of a backup but leads to the database in use, so the check must follow the
    // link before it goes by the ending.
    QFile::link(basData::strDatabase, Path(u"link.mmb"_s));
    // Must exist, otherwise the path would be refused as not found and the check of the ending
    // would not be reached. Opening for writing creates it, and the destructor closes it.
    QFile f(Path(u"notes.txt"_s));
    f.open(QIODevice::WriteOnly);
  }
};

TEST_P(SourcePathTest, IsRefusedAsAnInputError) {
  const PathCase& c = GetParam();
  // An empty path is passed on as it is; through Path() it would turn into the path of the test's
  // folder and no longer be empty.
  const QString path = *c.path == 0 ? QString() : Path(QString::fromUtf8(c.path));
  const auto [number, text] =
      testsupport::Raised([&] { markmemoimport::CheckSourcePath(path, basData::strDatabase); });
  EXPECT_EQ(number, vt::ErrInput);
  EXPECT_EQ(text, QString::fromUtf8(c.text));
}

const char kInUse[] = "現在使用されているデータベース ファイルが\r\nインポート元ファイルに指定されています。";
// The last two cases spell the same file in another way, so comparing the two paths as plain text
// would miss them. They need the folder "sub" that SetUp makes.
INSTANTIATE_TEST_SUITE_P(
    Cases, SourcePathTest,
    testing::Values(PathCase{"empty", "", "インポート元ファイルが指定されていません。"},
                    PathCase{"missing", "Nothing.mdb", "指定されたファイルが存在しません。"},
                    PathCase{"a folder", "folder.mdb", "指定されたファイルが存在しません。"},
                    PathCase{"another ending", "notes.txt",
                             "インポート元ファイルには、Vantorel のデータベース ファイル (*.mdb) か\r\n"
                             "マーク・メモ設定のバックアップ ファイル (*.mmb) を指定してください。"},
                    PathCase{"the database in use", "DezaZavo.mdb", kInUse},
                    PathCase{"through a link", "link.mdb", kInUse},
                    PathCase{"through a link named as a backup", "link.mmb", kInUse},
                    PathCase{"through a detour", "sub/../DezaZavo.mdb", kInUse},
                    PathCase{"through a doubled slash", "sub//..//DezaZavo.mdb", kInUse}));

TEST_F(MarkMemoImportTest, FilesThatAreNotTheProgramsAreInputErrors) {
  using Raised = std::pair<qint32, QString>;
  QFile f(Path(u"Empty.mmb"_s));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // A well-formed ini file with none of a backup's sections. It is an input error that names the
  // file, unlike the bad values above, which raise ErrFailure.
  f.write("[Other]\r\nx=1\r\n");
  f.close();
  const Raised backup = testsupport::Raised(
      [&] { markmemoimport::ReadSource(Path(u"Empty.mmb"_s), SourceKind::Backup, true, true); });
  EXPECT_EQ(backup, Raised(vt::ErrInput,
                           u'\'' + Path(u"Empty.mmb"_s) +
                               u"' は 、\r\nマーク・メモ設定のバックアップ ファイルではありません。"_s));
  {
    vt::Database other = vt::DBEngine::Workspaces(0).CreateDatabase(Path(u"Foreign.mdb"_s));
    // The table carries the name the program uses but has a single column, so finding a table of
    // that name is not enough to accept the database.
    other.CreateTable({u"Ｔ選手情報"_s, {{u"登録番号"_s, vt::DbType::Integer}}, {}});
    other.Close();
  }
  const Raised database = testsupport::Raised(
      [&] { markmemoimport::ReadSource(Path(u"Foreign.mdb"_s), SourceKind::Database, true, true); });
  EXPECT_EQ(database, Raised(vt::ErrInput, u'\'' + Path(u"Foreign.mdb"_s) +
                                               u"' は 、\r\nVantorel のデータベースではありません。"_s));
}

// --- The dialog -----------------------------------------------------------------------

class ToolImportWindowTest : public MarkMemoImportTest {
 protected:
  void SetUp() override {
    MarkMemoImportTest::SetUp();
    // Takes the place of the message boxes, which would otherwise wait for a user. Text and
    // buttons are appended together, so one index fits both lists, and every box gets the current
    // answer_.
    frmMsgBox::SetHook([this](const QString& m, qint32 b, const QString&) {
      messages_ << m;
      buttons_ << b;
      return answer_;
    });
    dlg_ = std::make_unique<frmToolImport>(nullptr);
    dlg_->show();
  }
  void TearDown() override {
    // The hooks are static and this one captures the fixture, so they are cleared before the
    // fixture goes away.
    frmMsgBox::SetHook({});
    clsCommonDlg::SetHook({});
    MarkMemoImportTest::TearDown();
  }
  // Fills in the dialog as a user would. The list positions are the item and Method numbers, and
  // click() runs the handler before it returns, so results can be checked right after.
  void Run(const QString& path, int item, int method) {
    dlg_->findChild<QLineEdit*>(u"txtFile"_s)->setText(path);
    dlg_->findChild<QComboBox*>(u"cboItem"_s)->setCurrentIndex(item);
    dlg_->findChild<QComboBox*>(u"cboMethod"_s)->setCurrentIndex(method);
    dlg_->findChild<QPushButton*>(u"cmdExecute"_s)->click();
  }
  bool ButtonsEnabled() const {
    return dlg_->findChild<QPushButton*>(u"cmdExecute"_s)->isEnabled() &&
           dlg_->findChild<QPushButton*>(u"cmdCancel"_s)->isEnabled();
  }
  QString OwnBackup() const { return Path(u"DezaZavo.mmb"_s); }

  std::unique_ptr<frmToolImport> dlg_;
  QStringList messages_;
  QList<qint32> buttons_;
  // OK by default, which confirms the question asked before an import. Tests of a cancel change it
  // before Run.
  qint32 answer_ = vbOK;
};

TEST_F(ToolImportWindowTest, ImportsRewritesTheBackupAndCloses) {
  Run(backup_, 1, markmemoimport::kAdd);
  // Message 0 is the question and message 1 the report of completion.
  ASSERT_EQ(messages_.size(), 2);
  EXPECT_EQ(messages_[1], u"マーク設定のインポートが完了しました。"_s);
  EXPECT_EQ(buttons_[1], vbInformation);
  EXPECT_EQ(dlg_->result(), QDialog::Accepted);
  EXPECT_EQ(Marks(db()), kMarksAfter[markmemoimport::kAdd]);
  // The backup of the database in use holds what the database now holds.
  const vt::IniDocument ini = vt::IniDocument::Load(OwnBackup());
  // Keys are numbered by position among the racers that have a mark: 4001 comes first, so 4002
  // gets Racer0002 with its new mark 6.
  EXPECT_EQ(ini.Value(u"Mark"_s, u"Racer0002"_s), u"4002,6,2024/05/02"_s);
  // Motors are numbered apart from boats. Row 1-1-11 is Motor0001 and the imported row 2-1-33 is
  // Motor0002, while row 1-2-22, with the other code, takes no number in this series.
  EXPECT_EQ(ini.Value(u"Mark"_s, u"Motor0002"_s), u"2,2023/05/01,33,1,2024/05/03"_s);
}

struct QuestionCase {
  Method method;
  int item;
  const char* text;
};
void PrintTo(const QuestionCase& c, std::ostream* os) { *os << c.method << "/" << c.item; }

class QuestionTest : public ToolImportWindowTest, public testing::WithParamInterface<QuestionCase> {};

TEST_P(QuestionTest, AsksByMethodAndItemAndACancelChangesNothing) {
  answer_ = vbCancel;
  Run(source_, GetParam().item, GetParam().method);
  // Exactly one message: after a cancel there is neither a report nor an error, and the dialog
  // stays open and usable.
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(messages_[0], QString::fromUtf8(GetParam().text) + u"\r\n実行してもよろしいですか？"_s);
  EXPECT_EQ(buttons_[0], vbOKCancel | vbExclamation);
  EXPECT_TRUE(dlg_->isVisible());
  EXPECT_TRUE(ButtonsEnabled());
  EXPECT_EQ(Marks(db()) + Memos(db()), kMarksBefore + kMemosBefore);
}

// Three of the nine combinations, picked so that each method and each item occurs once.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuestionTest,
    testing::Values(QuestionCase{markmemoimport::kReplace, 0,
                                 "このデータベースのマーク設定とメモ設定を全て置き換えます。\r\n"
                                 "（このデータベースの設定は削除されます。）"},
                    QuestionCase{markmemoimport::kAddUpdate, 1,
                                 "インポート元のマーク設定を、このデータベースに追加します。\r\n"
                                 "（このデータベースで設定されている場合は更新されます。)"},
                    QuestionCase{markmemoimport::kAdd, 2,
                                 "インポート元のメモ設定を、このデータベースに追加します。\r\n"
                                 "（このデータベースで設定されている場合は更新されません。）"}));

TEST_F(ToolImportWindowTest, TheDatabaseInUseAsSourceKeepsTheDialogOpenWithThePathSelected) {
  QFile::link(basData::strDatabase, Path(u"link.mdb"_s));
  Run(Path(u"link.mdb"_s), 0, markmemoimport::kReplace);
  // The question comes first and the refusal second, so the path is judged only after the user has
  // confirmed.
  ASSERT_EQ(messages_.size(), 2);
  EXPECT_EQ(messages_[1], QString::fromUtf8(kInUse));
  // An input error is shown as an exclamation and leaves the dialog open with the path selected,
  // ready to be typed over.
  EXPECT_EQ(buttons_[1], vbExclamation);
  EXPECT_TRUE(dlg_->isVisible());
  EXPECT_TRUE(ButtonsEnabled());
  EXPECT_EQ(dlg_->findChild<QLineEdit*>(u"txtFile"_s)->selectedText(), Path(u"link.mdb"_s));
  EXPECT_EQ(Marks(db()), kMarksBefore);
}

TEST_F(ToolImportWindowTest, AMissingRacerIsReportedChangesNothingAndCloses) {
  // The first racer exists here and could be imported, the second does not. Neither may be
  // written.
  WriteBackup(u"Stranger.mmb"_s,
              {{u"Racer0001"_s, u"4002,8,2024/06/01"_s}, {u"Racer0002"_s, u"4999,9,2024/06/01"_s}});
  Run(Path(u"Stranger.mmb"_s), 0, markmemoimport::kReplace);
  ASSERT_EQ(messages_.size(), 2);
  EXPECT_EQ(buttons_[1], vbCritical);
  // Unlike a wrong path, this cannot be put right in the dialog, so it closes as rejected after a
  // critical message.
  EXPECT_EQ(dlg_->result(), QDialog::Rejected);
  EXPECT_EQ(Marks(db()) + Memos(db()), kMarksBefore + kMemosBefore);
  // The backup of the database in use is rewritten only after an import that succeeded; SetUp
  // leaves none, so the file must still be absent.
  EXPECT_FALSE(QFile::exists(OwnBackup()));
}

TEST_F(ToolImportWindowTest, BrowseOffersDatabasesAndBackupsInTheDataFolder) {
  QString title, directory;
  QStringList filters;
  // Runs in place of showing the file dialog: it notes what the dialog was set up with, then picks
  // a file and accepts.
  clsCommonDlg::SetHook([&](QFileDialog& d) {
    title = d.windowTitle();
    directory = d.directory().absolutePath();
    filters = d.nameFilters();
    d.selectFile(backup_);
    // accept() is protected in QFileDialog but public in QDialog. The call through the base class
    // compiles and, being virtual, still runs the file dialog's own version.
    static_cast<QDialog&>(d).accept();
  });
  dlg_->findChild<QPushButton*>(u"cmdBrowse"_s)->click();
  EXPECT_EQ(title, u"インポート元ファイルの指定"_s);
  EXPECT_EQ(directory, QDir(dir_.path()).absolutePath());
  EXPECT_EQ(filters, (QStringList{u"Vantorel データベース (*.mdb) (*.mdb)"_s,
                                  u"マーク・メモ設定バックアップ (*.mmb) (*.mmb)"_s}));
  EXPECT_EQ(dlg_->findChild<QLineEdit*>(u"txtFile"_s)->text(), backup_);
}

}  // namespace

// The marks-and-memos backup file: its name, the values' form (quoted memos
// and the plain form of earlier files) and the whole file written from a
// race database.
#include "data/markmemofile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/globals.h"
#include "common/globals_db.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/inifile.h"
#include "support/racefixture.h"

namespace {

using markmemofile::kMotorBoatFields;
using markmemofile::kMotorBoatTextField;
using markmemofile::kRacerFields;
using markmemofile::kRacerTextField;

// Checks the text form of marks and memos and the backup file made from them. JoinValue turns
// fields into one comma-separated value and SplitValue turns it back; both are told where the free
// text stands. The round trip passes their values through a saved INI file. The last group fills a
// race database held in the basData globals, calls SaveMarkMemoFile and reads the file back. Its
// SetUp sets those globals anew for each test, since one test changes the edition in use.
TEST(MarkMemoFileName, ReplacesTheExtensionOfTheDatabase) {
  EXPECT_EQ(basModule::GetMarkMemoFileName(QStringLiteral("/d/Data/DezaZavo.mdb")),
            QStringLiteral("/d/Data/DezaZavo.mmb"));
  EXPECT_EQ(basModule::GetMarkMemoFileName(QStringLiteral("/d/Data/DezaZavoSub.mdb")),
            QStringLiteral("/d/Data/DezaZavoSub.mmb"));
  EXPECT_EQ(basModule::GetMarkMemoFileName(QStringLiteral("/d/Data/Races")),
            QStringLiteral("/d/Data/Races.mmb"));
  EXPECT_EQ(basModule::GetMarkMemoFileName(QStringLiteral("/d/Data.old/Races")),
            QStringLiteral("/d/Data.old/Races.mmb"));
}

struct ValueCase {
  const char* name;
  const char* value;  // as it stands in the file
  // Selects the field count and the text position: three fields with the text second, or five with
  // the text fourth.
  bool racer;
  QStringList fields;
};
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name << ": " << c.value; }

class SplitValueTest : public testing::TestWithParam<ValueCase> {};

TEST_P(SplitValueTest, GivesTheFieldsByPosition) {
  const ValueCase& c = GetParam();
  EXPECT_EQ(markmemofile::SplitValue(QString::fromUtf8(c.value), c.racer ? kRacerFields : kMotorBoatFields,
                                     c.racer ? kRacerTextField : kMotorBoatTextField),
            c.fields);
}

// A plain text may itself hold commas, so surplus parts go to the text field: 4012,a,b,2024/05/01
// has four parts for three fields, the first and last keep their places and a,b is the memo. A
// leading quote makes a quoted text only if the closing quote ends the field, so "fast" motor
// keeps its quotes. Fields missing at the end come back empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitValueTest,
    testing::Values(
        ValueCase{"plain racer memo",
                  "4012,出足良し,2024/05/01",
                  true,
                  {QStringLiteral("4012"), QStringLiteral("出足良し"), QStringLiteral("2024/05/01")}},
        ValueCase{"racer mark",
                  "4012,3,2024/05/01",
                  true,
                  {QStringLiteral("4012"), QStringLiteral("3"), QStringLiteral("2024/05/01")}},
        ValueCase{"quoted memo",
                  "4012,\"a,b \"\"c\"\"\",2024/05/01",
                  true,
                  {QStringLiteral("4012"), QStringLiteral("a,b \"c\""), QStringLiteral("2024/05/01")}},
        ValueCase{"plain memo with commas of an earlier file",
                  "4012,a,b,2024/05/01",
                  true,
                  {QStringLiteral("4012"), QStringLiteral("a,b"), QStringLiteral("2024/05/01")}},
        ValueCase{"plain memo with a quote of an earlier file",
                  "4012,\"fast\" motor,2024/05/01",
                  true,
                  {QStringLiteral("4012"), QStringLiteral("\"fast\" motor"), QStringLiteral("2024/05/01")}},
        ValueCase{"empty memo",
                  "4012,,2024/05/01",
                  true,
                  {QStringLiteral("4012"), QString(), QStringLiteral("2024/05/01")}},
        ValueCase{"too few fields", "4012,3", true, {QStringLiteral("4012"), QStringLiteral("3"), QString()}},
        ValueCase{"motor memo",
                  "12,2024/04/01,33,伸び型,2024/05/02",
                  false,
                  {QStringLiteral("12"), QStringLiteral("2024/04/01"), QStringLiteral("33"),
                   QStringLiteral("伸び型"), QStringLiteral("2024/05/02")}},
        ValueCase{"quoted boat memo",
                  "24,2024/04/01,7,\"x,y\",2024/05/02",
                  false,
                  {QStringLiteral("24"), QStringLiteral("2024/04/01"), QStringLiteral("7"),
                   QStringLiteral("x,y"), QStringLiteral("2024/05/02")}}));

class MemoRoundTripTest : public testing::TestWithParam<QString> {};

// Through the INI file as it is written and read: Shift-JIS, one line a value.
TEST_P(MemoRoundTripTest, MemoComesBackWhole) {
  const QString memo = GetParam();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("DezaZavo.mmb"));
  vt::IniDocument out;
  // The memo is written twice because its place differs: second of three fields for a racer,
  // fourth of five for a motor.
  out.SetValue(
      QStringLiteral("Memo"), QStringLiteral("Racer0001"),
      markmemofile::JoinValue({QStringLiteral("4012"), memo, QStringLiteral("2024/05/01")}, kRacerTextField));
  out.SetValue(QStringLiteral("Memo"), QStringLiteral("Motor0001"),
               markmemofile::JoinValue({QStringLiteral("12"), QStringLiteral("2024/04/01"),
                                        QStringLiteral("33"), memo, QStringLiteral("2024/05/02")},
                                       kMotorBoatTextField));
  out.Save(file);
  const vt::IniDocument in = vt::IniDocument::Load(file);
  EXPECT_EQ(markmemofile::SplitValue(in.Value(QStringLiteral("Memo"), QStringLiteral("Racer0001")),
                                     kRacerFields, kRacerTextField),
            (QStringList{QStringLiteral("4012"), memo, QStringLiteral("2024/05/01")}));
  // value() gives an empty string for an index out of range, so a list that came back too short
  // fails the comparison instead of stopping the run.
  EXPECT_EQ(markmemofile::SplitValue(in.Value(QStringLiteral("Memo"), QStringLiteral("Motor0001")),
                                     kMotorBoatFields, kMotorBoatTextField)
                .value(kMotorBoatTextField),
            memo);
}

// Texts that could be misread if written plainly: "x" and "" look like quoted fields and would
// lose their quotes, and a lone comma looks like a separator. The Japanese one needs the file's
// encoding to carry its symbols.
INSTANTIATE_TEST_SUITE_P(Memos, MemoRoundTripTest,
                         testing::Values(QStringLiteral("a,b \"c\""), QStringLiteral("\"x\""),
                                         QStringLiteral("a\"\"b"), QStringLiteral(","),
                                         QStringLiteral("\"\""), QStringLiteral("出足◎、伸び△"),
                                         QStringLiteral("plain")));

// A line break would end the INI entry early, so CR LF becomes one blank, not two. That text is
// written in quotes even though it holds no comma or quote.
TEST(MarkMemoValue, PlainMemosStayPlainAndALineBreakBecomesABlank) {
  EXPECT_EQ(markmemofile::JoinValue(
                {QStringLiteral("4012"), QStringLiteral("出足良し"), QStringLiteral("2024/05/01")},
                kRacerTextField),
            QStringLiteral("4012,出足良し,2024/05/01"));
  EXPECT_EQ(markmemofile::JoinValue(
                {QStringLiteral("4012"), QStringLiteral("a,b \"c\""), QStringLiteral("2024/05/01")},
                kRacerTextField),
            QStringLiteral("4012,\"a,b \"\"c\"\"\",2024/05/01"));
  EXPECT_EQ(
      markmemofile::JoinValue(
          {QStringLiteral("4012"), QStringLiteral("a\r\nb"), QStringLiteral("2024/05/01")}, kRacerTextField),
      QStringLiteral("4012,\"a b\",2024/05/01"));
}

}  // namespace

namespace {

// A race database in use with the given marks and memos.
class SaveMarkMemoFileTest : public testing::Test {
 protected:
  // Edition 1 uses strDatabase. The second database is named but not created here, and
  // RaceDatabase is opened on the first one.
  void SetUp() override {
    basData::strDatabase = dir_.filePath(QStringLiteral("DezaZavo.mdb"));
    basData::strDatabaseSub = dir_.filePath(QStringLiteral("DezaZavoSub.mdb"));
    basData::lngUseDatabase = 1;
    raceschema::CreateRaceDatabase(basData::strDatabase, raceschema::kModeNormal);
    basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(basData::strDatabase, true);
  }
  // Closes the database before dir_ is destroyed and removes the folder with the file in it. The
  // empty handle then keeps the next test from meeting a closed one.
  void TearDown() override {
    basData::RaceDatabase.Close();
    basData::RaceDatabase = vt::Database();
  }
  void Racer(int id, int mark, double markDate, const QString& memo, double memoDate) {
    testing_race::RaceRows(basData::RaceDatabase)
        .Racer(id, QStringLiteral("選手"),
               {{QStringLiteral("マーク"), mark},
                {QStringLiteral("マーク設定日"), vt::Variant::Date(markDate)},
                {QStringLiteral("メモ"), memo},
                {QStringLiteral("メモ設定日"), vt::Variant::Date(memoDate)}});
  }
  // The end of the table name decides which pair of columns is filled, so value must be a number
  // for a mark table and text for a memo table. In the rows below, mb 1 comes out as a Motor key
  // and mb 2 as a Boat key.
  void MotorBoat(const char* table, int jyo, int mb, double use, int number, const vt::Variant& value,
                 double set) {
    const bool mark = QString::fromUtf8(table).endsWith(u"マーク");
    testing_race::AddRow(
        basData::RaceDatabase, QString::fromUtf8(table),
        {{QStringLiteral("場コード"), jyo},
         {QStringLiteral("ＭＢコード"), mb},
         {QStringLiteral("日付"), vt::Variant::Date(use)},
         {QStringLiteral("番号"), number},
         {mark ? QStringLiteral("マーク") : QStringLiteral("メモ"), value},
         {mark ? QStringLiteral("マーク設定日") : QStringLiteral("メモ設定日"), vt::Variant::Date(set)}});
  }
  QString BackupFile() const { return dir_.filePath(QStringLiteral("DezaZavo.mmb")); }

  QTemporaryDir dir_;
};

TEST_F(SaveMarkMemoFileTest, WritesEveryKindNumberedFromOneAndKeepsOtherSections) {
  const double d1 = vt::ToSerial(2024, 5, 1), d2 = vt::ToSerial(2024, 5, 2), use = vt::ToSerial(2024, 4, 1);
  // Mark and memo get different dates, so a swap of the two date columns would show in the file.
  Racer(4012, 3, d1, QStringLiteral("a,b \"c\""), d2);
  Racer(4020, 12, d2, QString(), d2);
  Racer(4100, 1, d1, QStringLiteral("出足良し"), d1);
  Racer(4200, 0, d1, QString(), d1);  // neither mark nor memo
  // Venue 12 is added before venue 4, so the expected order in the file cannot come from the order
  // of adding.
  MotorBoat("Ｔモーターボートマーク", 12, 2, use, 33, 5, d2);
  MotorBoat("Ｔモーターボートマーク", 4, 2, use, 7, 2, d1);
  MotorBoat("Ｔモーターボートメモ", 12, 1, use, 33, QStringLiteral("伸び型"), d2);
  // An earlier file: its marks go, a section of its own stays.
  {
    vt::IniDocument old;
    // The new file gets three racer marks, so a key Racer0009 would survive if the old section
    // were merged with the new one instead of replaced.
    old.SetValue(QStringLiteral("Mark"), QStringLiteral("Racer0009"), QStringLiteral("1,1,2000/01/01"));
    old.SetValue(QStringLiteral("Other"), QStringLiteral("Key"), QStringLiteral("kept"));
    old.Save(BackupFile());
    // The earlier file is left read-only, so saving has to get past that as well.
    QFile::setPermissions(BackupFile(), QFileDevice::ReadOwner);
  }

  basModule::SaveMarkMemoFile();
  const vt::IniDocument ini = vt::IniDocument::Load(BackupFile());
  EXPECT_EQ(ini.Value(QStringLiteral("Version"), QStringLiteral("Version")), QStringLiteral("2.00"));
  // The list is compared in order. Racer 4200 is left out for its mark 0, and the numbers start
  // again at 0001 for the boats.
  EXPECT_EQ(
      ini.Keys(QStringLiteral("Mark")),
      (QStringList{QStringLiteral("Racer0001"), QStringLiteral("Racer0002"), QStringLiteral("Racer0003"),
                   QStringLiteral("Boat0001"), QStringLiteral("Boat0002")}));
  EXPECT_EQ(ini.Value(QStringLiteral("Mark"), QStringLiteral("Racer0001")),
            QStringLiteral("4012,3,2024/05/01"));
  EXPECT_EQ(ini.Value(QStringLiteral("Mark"), QStringLiteral("Racer0002")),
            QStringLiteral("4020,12,2024/05/02"));
  // By venue, use-start date and number.
  EXPECT_EQ(ini.Value(QStringLiteral("Mark"), QStringLiteral("Boat0001")),
            QStringLiteral("4,2024/04/01,7,2,2024/05/01"));
  // Memos are numbered apart from marks: 4020 has no memo, so 4100 is Racer0003 among the marks
  // but Racer0002 here.
  EXPECT_EQ(
      ini.Keys(QStringLiteral("Memo")),
      (QStringList{QStringLiteral("Racer0001"), QStringLiteral("Racer0002"), QStringLiteral("Motor0001")}));
  // Split before comparing, since this memo is stored in quotes with its inner quotes doubled.
  EXPECT_EQ(markmemofile::SplitValue(ini.Value(QStringLiteral("Memo"), QStringLiteral("Racer0001")),
                                     kRacerFields, kRacerTextField),
            (QStringList{QStringLiteral("4012"), QStringLiteral("a,b \"c\""), QStringLiteral("2024/05/02")}));
  EXPECT_EQ(ini.Value(QStringLiteral("Memo"), QStringLiteral("Racer0002")),
            QStringLiteral("4100,出足良し,2024/05/01"));
  EXPECT_EQ(ini.Value(QStringLiteral("Memo"), QStringLiteral("Motor0001")),
            QStringLiteral("12,2024/04/01,33,伸び型,2024/05/02"));
  EXPECT_EQ(ini.Value(QStringLiteral("Other"), QStringLiteral("Key")), QStringLiteral("kept"));
}

TEST_F(SaveMarkMemoFileTest, NoMarksAndNoMemosLeaveOnlyTheVersion) {
  basModule::SaveMarkMemoFile();
  // A section without entries is left out of the file altogether, not written as an empty heading.
  EXPECT_EQ(vt::IniDocument::Load(BackupFile()).Sections(), QStringList{QStringLiteral("Version")});
}

TEST_F(SaveMarkMemoFileTest, TheEveEditionInUseHasItsOwnFile) {
  // The file name follows this setting and not the database that is open, which is still the first
  // one.
  basData::lngUseDatabase = 2;
  basModule::SaveMarkMemoFile();
  EXPECT_TRUE(QFileInfo::exists(dir_.filePath(QStringLiteral("DezaZavoSub.mmb"))));
  EXPECT_FALSE(QFileInfo::exists(BackupFile()));
}

}  // namespace

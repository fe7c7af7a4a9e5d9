// The import driver on a real race database with the generator's files: the
// order of the files, the record file by the database in use, archives that
// are refused, files picked unpacked, deleting after the import, cancels,
// and the compaction advice.

#include "data/importDriver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/dayserial.h"
#include "platform/inputlimits.h"
#include "platform/vberror.h"
#include "support/importfixture.h"
#include "support/importhost.h"
#include "support/vendordata.h"
#include "support/vtxwriter.h"

using namespace Qt::StringLiterals;

namespace {

QStringList Names(const QStringList& paths) {
  QStringList names;
  for (const QString& p : paths) names << QFileInfo(p).fileName();
  return names;
}

TEST(SortImportFilesTest, RookiesRacersMeetingsThenRaceDaysByDate) {
  QStringList files;
  for (const char16_t* n :
       {u"N2024A.vtd", u"R20240502.vtd", u"K202405.vtd", u"S2024A.vtd", u"R20240501.vtd"}) {
    files << u"/data/Download/"_s + QString::fromUtf16(n);
  }
  basImport::SortImportFiles(files);
  EXPECT_EQ(Names(files), QStringList({u"N2024A.vtd"_s, u"S2024A.vtd"_s, u"K202405.vtd"_s, u"R20240501.vtd"_s,
                                       u"R20240502.vtd"_s}));
  EXPECT_EQ(files.first(), u"/data/Download/N2024A.vtd"_s);

  // Terms by year then period, months and days by date; the first letter in
  // either case; both race kinds by date.
  QStringList more = {u"b20240430.vtd"_s, u"S2024B.vtd"_s, u"k202312.vtd"_s, u"R20240429.vtd"_s,
                      u"s2023B.vtd"_s,    u"S2024A.vtd"_s, u"K202401.vtd"_s, u"N2023B.vtd"_s};
  basImport::SortImportFiles(more);
  EXPECT_EQ(more, QStringList({u"N2023B.vtd"_s, u"s2023B.vtd"_s, u"S2024A.vtd"_s, u"S2024B.vtd"_s,
                               u"k202312.vtd"_s, u"K202401.vtd"_s, u"R20240429.vtd"_s, u"b20240430.vtd"_s}));
}

struct SplitCase {
  const char* label;
  const char16_t* selection;  // '|' stands for NUL
  std::vector<const char16_t*> files;
};
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.label; }

class SplitSelFilesTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitSelFilesTest, GivesFullPathsInTheOrderGiven) {
  QStringList expected;
  for (const char16_t* f : GetParam().files) expected << QString::fromUtf16(f);
  EXPECT_EQ(basImport::SplitSelFiles(QString::fromUtf16(GetParam().selection).replace(u'|', QChar(0))),
            expected);
}

INSTANTIATE_TEST_SUITE_P(
    Selections, SplitSelFilesTest,
    testing::Values(
        SplitCase{"one full path", u"/home/u/Download/R20240501.vtd", {u"/home/u/Download/R20240501.vtd"}},
        SplitCase{"folder and names",
                  u"/home/u/Download|R20240502.vtd|K202405.vtd",
                  {u"/home/u/Download/R20240502.vtd", u"/home/u/Download/K202405.vtd"}},
        SplitCase{"folder ending in a slash", u"/home/u/|S2024A.vtd", {u"/home/u/S2024A.vtd"}}));

class DriverTest : public ImportTest {
 protected:
  // Writes the data set of 1..`days` May 2024 into the source folder.
  vtgen::DataSetFiles DataSet(int days = 2, const vtgen::DataSetOptions& opt = {}) {
    return data_.WriteDataSet(src_.path(), vt::ToSerial(2024, 5, 1), vt::ToSerial(2024, 5, days), opt);
  }
  // Imports `files` sorted; the error number, 0 when none.
  qint32 Run(QStringList files, qint32 useDatabase = 1, int afterImport = 2) {
    basImport::SortImportFiles(files);
    basImport::ImportDriver driver(db(), work_.path(), useDatabase, afterImport);
    try {
      driver.ImportFiles(files, view_);
    } catch (const vt::VbError& e) {
      error_ = e.Description();
      return e.Number();
    }
    return 0;
  }
  // The names shown in row 1, in order.
  QStringList Shown() const {
    QStringList names;
    for (const auto& p : view_.progress) {
      if (p.row == 1) names << p.text;
    }
    return names;
  }
  QString RaceStatus() { return Query(u"SELECT 日付, チェックコード FROM Ｔ登録レース情報 ORDER BY 日付"_s); }
  static QString Day(int d) { return QString::number(vt::ToSerial(2024, 5, d)); }
  QStringList WorkFiles() const { return QDir(work_.path()).entryList(QDir::Files); }

  const vtgen::VendorData data_{42};
  RecordingImportHost view_;
  QString error_;
};

TEST_F(DriverTest, ImportsADataSetInItsOrderAndLeavesNoRecordFile) {
  const vtgen::DataSetFiles set = DataSet();
  QStringList given = set.All();
  std::reverse(given.begin(), given.end());
  ASSERT_EQ(Run(given), 0) << error_.toStdString();

  EXPECT_EQ(Shown(), Names(set.All()));
  EXPECT_EQ(view_.progress.front().max, set.All().size());
  EXPECT_EQ(RaceStatus(), Day(1) + u"|1;"_s + Day(2) + u"|1"_s);
  EXPECT_EQ(Query(u"SELECT DISTINCT チェックコード FROM Ｔ登録開催情報"_s), u"1"_s);
  EXPECT_EQ(Query(u"SELECT 年, 期, チェックコード FROM Ｔ登録選手情報"_s), u"2023|2|1"_s);
  EXPECT_NE(Query(u"SELECT COUNT(*) FROM Ｔレース"_s), u"0"_s);
  EXPECT_TRUE(WorkFiles().isEmpty()) << WorkFiles().join(u' ').toStdString();
  EXPECT_EQ(QDir(src_.path()).entryList(QDir::Files).size(), set.All().size());  // all kept
  // The import's commits have gone from the log into the file.
  EXPECT_EQ(testing_db::RowsInFileAlone(tdb_.Path(), u"Ｔ出走選手"_s),
            Query(u"SELECT COUNT(*) FROM Ｔ出走選手"_s).toLongLong());
}

// The race tables stay open from one race file to the next: a day that
// comes again in the same import is found and written over, and leaves the
// rows that an import of it alone leaves.
TEST_F(DriverTest, ADayImportedTwiceInOneImportLeavesTheRowsOfOne) {
  const vtgen::DataSetFiles set = DataSet(3);
  QStringList twice = set.All();
  twice << set.race;  // each day again, right after its first time
  ASSERT_EQ(Run(twice), 0) << error_.toStdString();
  const QString rows =
      u"SELECT (SELECT COUNT(*) FROM Ｔレース) & '|' & (SELECT COUNT(*) FROM Ｔ出走選手) & '|' & "
      u"(SELECT COUNT(*) FROM Ｔ払戻金) & '|' & (SELECT COUNT(*) FROM Ｔ開催日) & '|' & "
      u"(SELECT SUM(体重) FROM Ｔ出走選手) & '|' & (SELECT SUM(払戻金) FROM Ｔ払戻金)"_s;
  const QString afterTwice = Query(rows);
  EXPECT_EQ(RaceStatus(), Day(1) + u"|1;"_s + Day(2) + u"|1;"_s + Day(3) + u"|1"_s);

  ASSERT_EQ(Run(set.race), 0) << error_.toStdString();
  EXPECT_EQ(Query(rows), afterTwice);
  EXPECT_NE(Query(u"SELECT COUNT(*) FROM Ｔ出走選手"_s), u"0"_s);
}

// Race files of the other database's kind are unpacked and passed over
// without a word; the next file follows.
class DatabaseKindTest : public DriverTest, public testing::WithParamInterface<int> {};

TEST_P(DatabaseKindTest, OnlyRaceFilesOfTheDatabaseInUseAreImported) {
  const int useDatabase = GetParam();
  vtgen::DataSetOptions eve;
  eve.day.kind = u'B';
  const vtgen::DataSetFiles normal = DataSet(1);
  const vtgen::DataSetFiles sub =
      data_.WriteDataSet(src_.path(), vt::ToSerial(2024, 5, 2), vt::ToSerial(2024, 5, 2), eve);
  ASSERT_EQ(Run(normal.All() + sub.race, useDatabase), 0) << error_.toStdString();
  EXPECT_EQ(Shown().last(), u"B20240502.vtd"_s);
  EXPECT_EQ(RaceStatus(), useDatabase == 2 ? Day(2) + u"|1"_s : Day(1) + u"|1"_s);
  EXPECT_EQ(Query(u"SELECT DISTINCT 日付 FROM Ｔレース"_s), useDatabase == 2 ? Day(2) : Day(1));
}

INSTANTIATE_TEST_SUITE_P(Databases, DatabaseKindTest, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& i) {
                           return i.param == 2 ? "EveEdition" : "Normal";
                         });

struct BadArchive {
  const char* label;
  QByteArray (*make)(const QByteArray& vtx);
};
void PrintTo(const BadArchive& c, std::ostream* os) { *os << c.label; }

class RefusedArchiveTest : public DriverTest, public testing::WithParamInterface<BadArchive> {};

// The import stops at the archive: the files before it stay imported,
// nothing of it nor of the files after it is written, and nothing lands
// outside the work folder.
TEST_P(RefusedArchiveTest, StopsTheImportWithTheUnpackMessage) {
  const vtgen::DataSetFiles set = DataSet(2);
  const QString bad = set.race.first();
  const QByteArray vtx = vtgen::EncodeRaceFile(data_.RaceDayFile(vt::ToSerial(2024, 5, 1)));
  vtgen::WriteFile(bad, GetParam().make(vtx));

  EXPECT_EQ(Run(set.All()), vt::ErrFailure);
  EXPECT_EQ(error_, u"データ ファイルの解凍に失敗しました。"_s);
  EXPECT_EQ(Shown().last(), u"R20240501.vtd"_s);
  EXPECT_EQ(Query(u"SELECT DISTINCT チェックコード FROM Ｔ登録開催情報"_s), u"1"_s);
  EXPECT_EQ(Query(u"SELECT チェックコード FROM Ｔ登録選手情報"_s), u"1"_s);
  EXPECT_EQ(RaceStatus(), QString());
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Ｔレース"_s), u"0"_s);
  EXPECT_TRUE(WorkFiles().isEmpty()) << WorkFiles().join(u' ').toStdString();
  EXPECT_FALSE(QFile::exists(QDir(work_.path()).filePath(u"../R20240501.vtx"_s)));
  // What was imported has gone from the log into the file.
  EXPECT_EQ(testing_db::RowsInFileAlone(tdb_.Path(), u"Ｔ登録開催情報"_s),
            Query(u"SELECT COUNT(*) FROM Ｔ登録開催情報"_s).toLongLong());
}

INSTANTIATE_TEST_SUITE_P(
    Archives, RefusedArchiveTest,
    testing::Values(BadArchive{"corrupt",
                               [](const QByteArray& vtx) {
                                 QByteArray b = vtgen::MakeCab({{u"R20240501.vtx"_s, vtx}});
                                 for (qsizetype i = b.size() / 2; i < b.size() / 2 + 16; ++i) b[i] = ~b[i];
                                 return b;
                               }},
                    BadArchive{"cut short",
                               [](const QByteArray& vtx) {
                                 const QByteArray b = vtgen::MakeCab({{u"R20240501.vtx"_s, vtx}});
                                 return b.left(b.size() * 2 / 3);
                               }},
                    BadArchive{
                        "a member name with a path",
                        [](const QByteArray& vtx) {
                          return vtgen::MakeCab({{u"R20240501.vtx"_s, vtx}, {u"../R20240501.vtx"_s, vtx}});
                        }},
                    BadArchive{"an absolute member name",
                               [](const QByteArray& vtx) {
                                 return vtgen::MakeCab({{u"/tmp/R20240501.vtx"_s, vtx}});
                               }},
                    BadArchive{"more members than a real archive holds", [](const QByteArray& vtx) {
                                 std::vector<vtgen::CabMember> m{{u"R20240501.vtx"_s, vtx}};
                                 for (int i = 0; i < vt::limits::kArchiveMembers; ++i)
                                   m.push_back({u"note"_s + QString::number(i) + u".txt"_s, "x"});
                                 return vtgen::MakeCab(m);
                               }},
                    // Sound checksums; the data make the unpacking copy
                    // bytes it never wrote.
                    BadArchive{"data reaching back before their folder",
                               [](const QByteArray&) { return vtgen::CabReachingBeforeItsFolder(); }}));

// A race file is read ahead while the day before is written; damaged, it
// stops the import in its own turn: the day before stays imported and
// nothing of the damaged day is stored.
TEST_F(DriverTest, ADamagedRaceFileReadAheadStopsTheImportInItsTurn) {
  const vtgen::DataSetFiles set = DataSet(2);
  vtx::RaceFile day2 = data_.RaceDayFile(vt::ToSerial(2024, 5, 2));
  day2.days[0].races[0].payouts.back().勝式コード = 3;
  vtgen::WriteFile(set.race.last(), vtgen::MakeCab({{u"R20240502.vtx"_s, vtgen::EncodeRaceFile(day2)}}));

  EXPECT_EQ(Run(set.All()), vt::ErrFailure);
  EXPECT_EQ(error_, vtx::DamagedFileMessage());
  EXPECT_EQ(view_.current[1], u"[ レース情報 ]  R20240502.vtd"_s);
  EXPECT_EQ(RaceStatus(), Day(1) + u"|1"_s);
  EXPECT_EQ(Query(u"SELECT DISTINCT 日付 FROM Ｔレース"_s), Day(1));
}

// A browser saves a second download under another name: the archive's
// record file is found by its own name, not by the archive's.
TEST_F(DriverTest, ARenamedArchiveImportsItsRecordFile) {
  const vtgen::DataSetFiles set = DataSet(1);
  const QString renamed = QDir(src_.path()).filePath(u"R20240501 (1).vtd"_s);
  ASSERT_TRUE(QFile::rename(set.race.first(), renamed));

  ASSERT_EQ(Run(set.rookie + set.racer + set.schedule + QStringList{renamed}), 0) << error_.toStdString();
  EXPECT_EQ(Shown().last(), u"R20240501 (1).vtd"_s);
  EXPECT_EQ(RaceStatus(), Day(1) + u"|1"_s);
  EXPECT_NE(Query(u"SELECT COUNT(*) FROM Ｔレース"_s), u"0"_s);
  EXPECT_TRUE(WorkFiles().isEmpty()) << WorkFiles().join(u' ').toStdString();
}

// A record file of no known name is unpacked and passed over: the
// archive is sound, there is just nothing of the database's kinds in it.
TEST_F(DriverTest, ARecordFileOfAnotherNameIsUnpackedAndPassedOver) {
  const vtgen::DataSetFiles set = DataSet(1);
  const QByteArray vtx = vtgen::EncodeRaceFile(data_.RaceDayFile(vt::ToSerial(2024, 5, 1)));
  vtgen::WriteFile(set.race.first(), vtgen::MakeCab({{u"data.vtx"_s, vtx}}));

  ASSERT_EQ(Run(set.All()), 0) << error_.toStdString();
  EXPECT_EQ(Shown().last(), u"R20240501.vtd"_s);
  EXPECT_EQ(RaceStatus(), QString());
  EXPECT_TRUE(WorkFiles().isEmpty()) << WorkFiles().join(u' ').toStdString();
}

// Record files picked as they are go through a copy in the work folder;
// files of other kinds are passed over.
TEST_F(DriverTest, RecordFilesPickedDirectlyAreImportedAndOtherFilesSkipped) {
  vtgen::DataSetOptions bare;
  bare.packed = false;
  const vtgen::DataSetFiles set = DataSet(1, bare);
  const QString notes = src_.filePath(u"notes.txt"_s);
  vtgen::WriteFile(notes, "R20240501");
  ASSERT_EQ(Run(set.All() << notes), 0) << error_.toStdString();
  EXPECT_EQ(RaceStatus(), Day(1) + u"|1"_s);
  EXPECT_TRUE(QFile::exists(set.race.first()));
  EXPECT_TRUE(WorkFiles().isEmpty());
}

TEST_F(DriverTest, DeletesImportedFilesButRookieFilesWhenAsked) {
  const vtgen::DataSetFiles set = DataSet(1);
  ASSERT_EQ(Run(set.All(), 1, 1), 0) << error_.toStdString();
  EXPECT_EQ(QDir(src_.path()).entryList(QDir::Files), Names(set.rookie));
  for (const QString& f : set.racer + set.schedule + set.race)
    EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
}

// Sources are deleted only once their rows are on the disk: while the
// caller still holds a transaction open around the import they stay.
TEST_F(DriverTest, SourcesStayWhileTheirRowsAreNotOnTheDisk) {
  const vtgen::DataSetFiles set = DataSet(1);
  db().BeginTrans();
  ASSERT_EQ(Run(set.All(), 1, 1), 0) << error_.toStdString();
  EXPECT_EQ(RaceStatus(), Day(1) + u"|1"_s);
  for (const QString& f : set.All()) EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
  db().CommitTrans();
}

// A read-only source file is imported but not deleted, and stops the files
// after it.
TEST_F(DriverTest, AReadOnlySourceFileStopsTheImportAfterItsImport) {
  const vtgen::DataSetFiles set = DataSet(2);
  const QString first = set.race.first();
  QFile::setPermissions(first, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
  EXPECT_EQ(Run(set.All(), 1, 1), vt::ErrFailure);
  EXPECT_EQ(error_, u'\'' + first + u"' は、\r\n読み取り専用に設定されています。"_s);
  EXPECT_EQ(RaceStatus(), Day(1) + u"|1"_s);
  EXPECT_TRUE(QFile::exists(first));
  EXPECT_TRUE(QFile::exists(set.race.last()));
  EXPECT_TRUE(WorkFiles().isEmpty());
}

// "中止" while the second day is imported: the first day stays imported,
// the second is rolled back and left at 2, the third is not touched.
TEST_F(DriverTest, ACancelStopsAtTheDayBeingImported) {
  class CancellingView : public RecordingImportHost {
   public:
    bool ProcessEventsAndCheckCancel() override {
      RecordingImportHost::ProcessEventsAndCheckCancel();
      return current[1].endsWith(u"R20240502.vtd"_s) && current[2].endsWith(u"5R"_s);
    }
  } view;
  const vtgen::DataSetFiles set = DataSet(3);
  QStringList files = set.All();
  basImport::SortImportFiles(files);
  basImport::ImportDriver driver(db(), work_.path(), 1, 1);
  try {
    driver.ImportFiles(files, view);
    FAIL() << "not cancelled";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrCancel);
    EXPECT_EQ(e.Description(),
              u"ファイルのインポート処理が中止されました。\r\n完了するには再実行してください。"_s);
  }
  EXPECT_EQ(RaceStatus(), Day(1) + u"|1;"_s + Day(2) + u"|2"_s);
  EXPECT_EQ(Query(u"SELECT DISTINCT 日付 FROM Ｔレース"_s), Day(1));
  EXPECT_FALSE(QFile::exists(set.race[0]));
  EXPECT_TRUE(QFile::exists(set.race[1]));
  EXPECT_TRUE(QFile::exists(set.race[2]));
  EXPECT_TRUE(WorkFiles().isEmpty());
}

struct AdviceCase {
  const char* label;
  int races;             // rows of Ｔレース
  const char16_t* last;  // "最適化レース数", or null: no row
  bool advice;
};
void PrintTo(const AdviceCase& c, std::ostream* os) { *os << c.label; }

class CompactAdviceTest : public ImportTest, public testing::WithParamInterface<AdviceCase> {};

TEST_P(CompactAdviceTest, ComesOnce8500RacesWereAdded) {
  const AdviceCase& c = GetParam();
  db().BeginTrans();
  vt::Recordset rs = db().OpenRecordset(u"Ｔレース"_s);
  for (int i = 0; i < c.races; ++i) {
    rs.AddNew();
    rs.Fields(u"レースＩＤ"_s) = 450000000 + i;
    rs.Update();
  }
  rs.Close();
  if (c.last) {
    db().Execute(u"INSERT INTO Ｔシステム設定 (設定名, 値) VALUES ('最適化レース数', '"_s +
                 QString::fromUtf16(c.last) + u"')"_s);
  }
  db().CommitTrans();
  EXPECT_EQ(basImport::NeedCompactAdvice(db()), c.advice);
}

INSTANTIATE_TEST_SUITE_P(Cases, CompactAdviceTest,
                         testing::Values(AdviceCase{"no races", 0, u"-9000", false},
                                         AdviceCase{"8500 since 0", 8500, u"0", true},
                                         AdviceCase{"8499 since 0", 8499, u"0", false},
                                         AdviceCase{"8500 since 120", 8620, u"120", true},
                                         AdviceCase{"8499 since 120", 8619, u"120", false},
                                         AdviceCase{"no row counts as 0", 8500, nullptr, true}));

}  // namespace

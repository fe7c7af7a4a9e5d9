// The racer and rookie imports, on a real race database, from archives of
// the test-data generator.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "data/basImport.h"
#include "platform/vberror.h"
#include "support/importfixture.h"
#include "support/importhost.h"
#include "support/vendordata.h"
#include "support/vtxwriter.h"

using namespace Qt::StringLiterals;

namespace {

// Encodes generated racer and rookie records as vendor archives, runs them through basImport and
// reads the tables back with SQL. ImportRacers and ImportRookies put a fresh recording host in
// host_ before the import, so its counts belong to the latest import alone. Rows stay between the
// imports of one test, which the period and overwrite tests build on. Marks and memos are set by
// SQL between two imports, once the row exists, and read again afterwards as one text.
class SenshuImportTest : public ImportTest {
 protected:
  // The name comes from the header, so a changed year or period also changes the name the archive
  // is delivered under. An exception from the import passes on to the caller.
  void ImportRacers(const vtx::SenshuFile& f) {
    const QString name = vtgen::RacerFileName(f.header.年, f.header.期);
    host_ = RecordingImportHost(name + u".vtd"_s);
    basImport::ImportSenshuFile(db(), Deliver(name, vtgen::EncodeSenshuFile(f)), host_);
  }
  void ImportRookies(const vtx::ShinjinFile& f, int year, int ki) {
    const QString name = vtgen::RookieFileName(year, ki);
    host_ = RecordingImportHost(name + u".vtd"_s);
    basImport::ImportRookieFile(db(), Deliver(name, vtgen::EncodeShinjinFile(f)), host_);
  }
  // A racer file of a few racers.
  vtx::SenshuFile Racers(int year, int ki, int count) {
    // Truncating the records does not change the count in the header, so the two are set together
    // to keep the encoded file consistent.
    vtx::SenshuFile f = data_.RacerFile(year, ki);
    f.records.resize(count);
    f.header.RecordCount = static_cast<qint16>(count);
    return f;
  }
  // An UPDATE that matches no row changes nothing, so the racer must have been imported before.
  // The date literals are month first: #5/1/2024# is 1 May, which MarkAndMemo gives back as day
  // serial 45413.
  void SetMarkAndMemo(int id) {
    db().Execute(
        u"UPDATE Ｔ選手情報 SET マーク = 3, マーク設定日 = #5/1/2024#, メモ = '好調', "
        u"メモ設定日 = #5/2/2024# WHERE 登録番号 = "_s +
        QString::number(id));
  }
  QString MarkAndMemo(int id) {
    return Query(u"SELECT マーク, マーク設定日, メモ, メモ設定日 FROM Ｔ選手情報 WHERE 登録番号 = "_s +
                 QString::number(id));
  }

  const vtgen::VendorData data_{42};
  RecordingImportHost host_;
};

TEST_F(SenshuImportTest, RacerFileFillsProfilesTermStatisticsAndStatus) {
  const vtx::SenshuFile f = data_.RacerFile(2024, 1);
  ImportRacers(f);

  const QString count = QString::number(f.records.size());
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Ｔ選手情報"_s), count);
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Ｔ期別成績 WHERE 年 = 2024 AND 期 = 1"_s), count);
  EXPECT_EQ(Query(u"SELECT チェックコード, 版 FROM Ｔ登録選手情報"_s), u"1|1"_s);
  EXPECT_EQ(host_.deletes, 1);
  EXPECT_EQ(host_.current[1], u"[ 選手情報 ]  S2024A.vtd"_s);
  EXPECT_EQ(host_.progress.back().text, u"登録番号 "_s + QString::number(f.records.back().登録番号));
  EXPECT_EQ(host_.progress.back().count, f.header.RecordCount);
  // A poll comes at record 1 and then every 21 records, so the number is the record count divided
  // by 21, rounded up: 42 records give 62 / 21 = 2 polls, 43 give 63 / 21 = 3.
  EXPECT_EQ(host_.polls, (f.header.RecordCount + 20) / 21);

  // Index 777 needs a generated file of at least 778 racers. One record feeds two tables, so its
  // profile fields and its term fields are compared separately.
  for (const vtx::SenshuRecord& r : {f.records.front(), f.records[777], f.records.back()}) {
    const QString id = QString::number(r.登録番号);
    ExpectRow(db(), u"Ｔ選手情報"_s, u"登録番号 = "_s + id, r,
              [](auto& x, auto&& v) { vtx::SenshuRecord::ForEachProfileField(x, v); });
    ExpectRow(db(), u"Ｔ期別成績"_s, u"年 = 2024 AND 期 = 1 AND 登録番号 = "_s + id, r,
              [](auto& x, auto&& v) { vtx::SenshuRecord::ForEachTermField(x, v); });
    EXPECT_EQ(Query(u"SELECT 最新級コード FROM Ｔ選手情報 WHERE 登録番号 = "_s + id),
              QString::number(r.級コード));
  }
}

// The same 255 becomes null in 身長, 養成期 and the course timing but stays a number in 出走回数, so one
// rule for all fields would fail here. Index 2 of コース is the column of 三コース, as the array counts
// from 0.
TEST_F(SenshuImportTest, MissingCodesBecomeNullOnlyWhereTheFieldSaysSo) {
  vtx::SenshuFile f = Racers(2024, 1, 2);
  f.records[0].身長 = 255;
  f.records[0].出走回数 = 255;
  f.records[0].養成期 = 255;
  f.records[0].勝率 = -1;
  f.records[0].コース[2].平均Sタイミング = 255;
  f.records[1].出走回数 = 0;
  ImportRacers(f);

  const QString a = QString::number(f.records[0].登録番号), b = QString::number(f.records[1].登録番号);
  EXPECT_EQ(Query(u"SELECT 身長, 養成期 FROM Ｔ選手情報 WHERE 登録番号 = "_s + a), u"null|null"_s);
  EXPECT_EQ(Query(u"SELECT 出走回数, 勝率, 三コース平均Sタイミング FROM Ｔ期別成績 WHERE 登録番号 = "_s + a),
            u"255|null|null"_s);
  EXPECT_EQ(Query(u"SELECT 出走回数 FROM Ｔ期別成績 WHERE 登録番号 = "_s + b), u"0"_s);
}

// A later period's profile stays; the earlier file's term statistics are
// still added; a newer file overwrites; marks and memos survive it all.
TEST_F(SenshuImportTest, ProfileFollowsTheNewestDataPeriod) {
  vtx::SenshuFile b2024 = Racers(2024, 2, 3);
  ImportRacers(b2024);
  // Relies on the generator putting the same racer at index 1 in all three periods; otherwise the
  // later imports would add another racer instead of meeting this row.
  const int id = b2024.records[1].登録番号;
  const QString where = u" FROM Ｔ選手情報 WHERE 登録番号 = "_s + QString::number(id);
  SetMarkAndMemo(id);
  const QString marks = MarkAndMemo(id);
  ASSERT_EQ(marks, u"3|45413|好調|45414"_s);

  vtx::SenshuFile a2024 = Racers(2024, 1, 3);
  // A wrong overwrite would show in this name. The class 4 set next must reach the term row of
  // period 1 while the profile keeps the class of period 2.
  a2024.records[1].名前 = u"旧姓　太郎"_s;
  a2024.records[1].級コード = 4;
  ImportRacers(a2024);
  EXPECT_EQ(Query(u"SELECT 名前, 更新年, 更新期, 最新級コード"_s + where),
            b2024.records[1].名前 + u"|2024|2|"_s + QString::number(b2024.records[1].級コード));
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Ｔ期別成績 WHERE 登録番号 = "_s + QString::number(id)), u"2"_s);
  EXPECT_EQ(Query(u"SELECT 級コード FROM Ｔ期別成績 WHERE 年 = 2024 AND 期 = 1 AND 登録番号 = "_s +
                  QString::number(id)),
            u"4"_s);
  EXPECT_EQ(MarkAndMemo(id), marks);

  vtx::SenshuFile a2025 = Racers(2025, 1, 3);
  a2025.records[1].名前 = u"新姓　太郎"_s;
  ImportRacers(a2025);
  EXPECT_EQ(Query(u"SELECT 名前, 更新年, 更新期"_s + where), u"新姓　太郎|2025|1"_s);
  EXPECT_EQ(MarkAndMemo(id), marks);
}

TEST_F(SenshuImportTest, ARowWithoutDataPeriodIsOverwritten) {
  vtx::SenshuFile f = Racers(2024, 1, 1);
  // 更新年 and 更新期 are left out of the insert, so the row has no period to compare with. The query
  // below needs no WHERE, as the file's single racer has the number of this row.
  db().Execute(u"INSERT INTO Ｔ選手情報 (登録番号, 名前, マーク, メモ) VALUES ("_s +
               QString::number(f.records[0].登録番号) + u", '仮', 5, 'メモ')"_s);
  ImportRacers(f);
  EXPECT_EQ(Query(u"SELECT 名前, 更新年, マーク, メモ FROM Ｔ選手情報"_s),
            f.records[0].名前 + u"|2024|5|メモ"_s);
}

TEST_F(SenshuImportTest, OtherFormatVersionWritesNothing) {
  vtx::SenshuFile f = Racers(2024, 1, 5);
  f.header.FormatVersion = 22;
  try {
    ImportRacers(f);
    FAIL() << "imported";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrFailure);
    EXPECT_EQ(e.Description(),
              u"現在使用中のバージョンでは、このファイルをインポートすることができません。\r\n"
              u"ソフトウェアの更新を行ってください。"_s);
  }
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Ｔ選手情報"_s), u"0"_s);
  // No status row either: the refusal comes before the term is recorded, unlike a cancel, which
  // leaves a row behind.
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Ｔ登録選手情報"_s), u"0"_s);
  EXPECT_EQ(host_.deletes, 0);
}

TEST_F(SenshuImportTest, CancelLeavesNoRowsAndTheTermAtImporting) {
  const vtx::SenshuFile f = Racers(2024, 1, 100);
  const QString name = vtgen::RacerFileName(2024, 1);
  const QString file = Deliver(name, vtgen::EncodeSenshuFile(f));
  // The import is called directly, since ImportRacers would put a new host in place and lose the
  // cancel set here.
  RecordingImportHost host(name + u".vtd"_s);
  host.CancelAtPoll(3);  // at record 43
  try {
    basImport::ImportSenshuFile(db(), file, host);
    FAIL() << "not cancelled";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrCancel);
  }
  EXPECT_EQ(host.progress.back().count, 43);
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Ｔ選手情報"_s), u"0"_s);
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Ｔ期別成績"_s), u"0"_s);
  // The racer rows are undone but the status row outlives them: 2 marks a term whose import did
  // not finish, 1 a finished one.
  EXPECT_EQ(Query(u"SELECT 年, 期, チェックコード FROM Ｔ登録選手情報"_s), u"2024|1|2"_s);
  EXPECT_EQ(host.deletes, 0);

  // Imported again, whole.
  basImport::ImportSenshuFile(db(), file, host = RecordingImportHost());
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Ｔ期別成績"_s), u"100"_s);
  EXPECT_EQ(Query(u"SELECT チェックコード FROM Ｔ登録選手情報"_s), u"1"_s);
}

// ------------------------------------------------------------ rookies

TEST_F(SenshuImportTest, RookiesAreNewRacersOfClassB2WithoutStatus) {
  vtx::ShinjinFile f = data_.RookieFile(2024, 1);
  // The racer import turns 255 in this field into null, but the rookie import stores it as 255.
  // The birth date of -1 does become null.
  f.records[0].養成期 = 255;
  f.records[1].生年月日 = {-1};
  ImportRookies(f, 2024, 1);

  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Ｔ選手情報 WHERE 最新級コード = 4"_s),
            QString::number(f.records.size()));
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Ｔ登録選手情報"_s), u"0"_s);
  EXPECT_EQ(host_.deletes, 0);
  EXPECT_EQ(host_.current[1], u"[ 新人情報 ]  N2024A.vtd"_s);
  EXPECT_EQ(
      Query(u"SELECT 養成期 FROM Ｔ選手情報 WHERE 登録番号 = "_s + QString::number(f.records[0].登録番号)),
      u"255"_s);
  EXPECT_EQ(
      Query(u"SELECT 生年月日 FROM Ｔ選手情報 WHERE 登録番号 = "_s + QString::number(f.records[1].登録番号)),
      u"null"_s);
  ExpectRow(db(), u"Ｔ選手情報"_s, u"登録番号 = "_s + QString::number(f.records[5].登録番号), f.records[5],
            [](auto& x, auto&& v) { vtx::ShinjinRecord::ForEachField(x, v); });
}

// How a rookie record meets a racer row already there.
struct RookieCase {
  const char* label;
  const char* storedBy;  // "racer" (a racer file of that period) or "rookie"
  int storedYear, storedKi;
  bool overwritten;
};
void PrintTo(const RookieCase& c, std::ostream* os) { *os << c.label; }

// Takes the parameter through WithParamInterface, as SenshuImportTest already brings the test base
// class and TestWithParam would bring a second one.
class RookieRuleTest : public SenshuImportTest, public testing::WithParamInterface<RookieCase> {};

TEST_P(RookieRuleTest, RookieRecordOfPeriod2024_1) {
  const RookieCase& c = GetParam();
  vtx::ShinjinFile rookies = data_.RookieFile(2024, 1);
  rookies.records.resize(1);
  rookies.header.RecordCount = 1;
  const vtx::ShinjinRecord rookie = rookies.records[0];
  ASSERT_EQ(rookie.更新年 * 10 + rookie.更新期, 20241);

  if (QByteArray(c.storedBy) == "racer") {
    vtx::SenshuFile racers = Racers(c.storedYear, c.storedKi, 1);
    // Copies just the rookie part of the racer record, so both files speak of the same 登録番号. The
    // copy also brings the rookie's name and period, so the lines that set them must follow it.
    static_cast<vtx::ShinjinRecord&>(racers.records[0]) = rookie;
    racers.records[0].名前 = u"選手　記録"_s;
    racers.records[0].更新年 = static_cast<qint16>(c.storedYear);
    racers.records[0].更新期 = static_cast<quint8>(c.storedKi);
    racers.records[0].級コード = 3;
    ImportRacers(racers);
  } else {
    vtx::ShinjinFile earlier = rookies;
    earlier.records[0].名前 = u"選手　記録"_s;
    earlier.records[0].更新年 = static_cast<qint16>(c.storedYear);
    earlier.records[0].更新期 = static_cast<quint8>(c.storedKi);
    ImportRookies(earlier, c.storedYear, c.storedKi);
  }
  SetMarkAndMemo(rookie.登録番号);

  ImportRookies(rookies, 2024, 1);
  const QString row =
      Query(u"SELECT 名前 FROM Ｔ選手情報 WHERE 登録番号 = "_s + QString::number(rookie.登録番号));
  EXPECT_EQ(row, c.overwritten ? rookie.名前 : u"選手　記録"_s);
  EXPECT_EQ(MarkAndMemo(rookie.登録番号), u"3|45413|好調|45414"_s);
}

// A tie depends on what stored the row: at 20241 against 20241 a racer file's row is kept and a
// rookie file's row is replaced. Otherwise the later period wins: a stored 20242 is kept from
// either source, and a racer row of 20232 gives way.
INSTANTIATE_TEST_SUITE_P(
    StoredRows, RookieRuleTest,
    testing::Values(RookieCase{"racer file of the same period: kept", "racer", 2024, 1, false},
                    RookieCase{"racer file of a later period: kept", "racer", 2024, 2, false},
                    RookieCase{"racer file of an earlier period: overwritten", "racer", 2023, 2, true},
                    RookieCase{"rookie file of the same period: overwritten", "rookie", 2024, 1, true},
                    RookieCase{"rookie file of a later period: kept", "rookie", 2024, 2, false}));

}  // namespace

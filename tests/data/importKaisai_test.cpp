// The meeting import and the race import's checks of meetings and racer
// terms, on a real race database, from archives of the test-data generator.

#include <gtest/gtest.h>

#include "data/basImport.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "support/importfixture.h"
#include "support/importhost.h"
#include "support/vendordata.h"
#include "support/vtxwriter.h"

using namespace Qt::StringLiterals;

namespace {

// Each test edits a generated schedule and hands it to Import, which encodes it, delivers it as a
// file and runs the real import on the test's database; the results are then read back with plain
// SQL. Import can be called several times in one test, and the database keeps the rows between the
// calls, which is how the re-import rules are checked. The fixtures for the race import's checks
// derive from this one to start from an imported schedule.
class KaisaiImportTest : public ImportTest {
 protected:
  // The file name comes from the header's year and month, so a test that edits those also renames
  // the file. host_ is replaced before the import runs, so its counters cover the latest call
  // alone and can still be read when the import throws.
  void Import(const vtx::KaisaiFile& f) {
    const QString name = vtgen::ScheduleFileName(f.header.年, f.header.月);
    const QString vtx = Deliver(name, vtgen::EncodeKaisaiFile(f));
    host_ = RecordingImportHost(name + u".vtd"_s);
    basImport::ImportKaisaiFile(db(), vtx, host_);
  }
  // Starts with a space because it is appended directly to a SELECT that ends in a table name.
  static QString Where(const vtx::KaisaiRecord& m) {
    return u" WHERE 開催ＩＤ = "_s + QString::number(m.開催ＩＤ);
  }

  const vtgen::VendorData data_{42};
  RecordingImportHost host_;
};

TEST_F(KaisaiImportTest, ImportedTwiceGivesOneRowPerMeetingAndStatusOne) {
  const vtx::KaisaiFile f = data_.ScheduleFile(2024, 5);
  Import(f);
  Import(f);

  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Ｔ開催情報"_s), QString::number(f.records.size()));
  EXPECT_EQ(Query(u"SELECT 年, 月, チェックコード, 版 FROM Ｔ登録開催情報"_s), u"2024|5|1|1"_s);
  // One, although two imports ran: the second call started with a new host.
  EXPECT_EQ(host_.deletes, 1);
  EXPECT_EQ(host_.current[1], u"[ 開催情報 ]  K202405.vtd"_s);
  // The division rounds up: the host is polled at record 1 and then at each sixth record after it.
  // 13 records give (13 + 5) / 6 = 3 polls, at records 1, 7 and 13.
  EXPECT_EQ(host_.polls, (f.header.RecordCount + 5) / 6);

  const vtx::KaisaiRecord& m = f.records.at(3);
  // Yes/No columns read back as -1 and 0, so the expected text has to spell the booleans that way.
  EXPECT_EQ(
      Query(u"SELECT 場コード, 初日, 日数, 期間, グレードコード, 分類コード, 女子限定, 準優制, Ｓ展示ルール, "
            u"開催名 FROM Ｔ開催情報"_s +
            Where(m)),
      QStringList({QString::number(m.場コード), QString::number(m.初日.serial), QString::number(m.日数),
                   QString::number(m.期間), QString::number(m.グレードコード), QString::number(m.分類コード),
                   m.女子限定 ? u"-1"_s : u"0"_s, m.準優制 ? u"-1"_s : u"0"_s,
                   QString::number(m.Ｓ展示ルール), m.開催名})
          .join(u'|'));
}

// The end date shown is the first day plus 期間 less one: 1 May with a period of 6 ends on 6 May.
TEST_F(KaisaiImportTest, ShowsEachMeetingWithItsVenueAndDays) {
  vtx::KaisaiFile f = data_.ScheduleFile(2024, 5);
  f.records.resize(1);
  f.records[0].場コード = 1;
  f.records[0].初日 = {vt::ToSerial(2024, 5, 1)};
  f.records[0].期間 = 6;
  // Set by hand to match the shortened list; it is also the maximum that the progress display
  // reports.
  f.header.RecordCount = 1;
  Import(f);
  ASSERT_EQ(host_.progress.size(), 1u);
  EXPECT_EQ(host_.progress[0].text, u"桐生 2024/05/01～2024/05/06"_s);
  EXPECT_EQ(host_.progress[0].count, 1);
  EXPECT_EQ(host_.progress[0].max, 1);
}

// The meeting's length, once set, is the race import's: a schedule file
// imported again keeps it and refreshes the rest.
TEST_F(KaisaiImportTest, AgainKeepsTheLengthTheRaceImportWidened) {
  vtx::KaisaiFile f = data_.ScheduleFile(2024, 5);
  // A reference into f, so the edits further down change the file that the second import delivers.
  vtx::KaisaiRecord& m = f.records.at(0);
  m.日数 = 6.0;
  m.期間 = 6;
  m.準優制 = true;
  Import(f);
  EXPECT_EQ(Query(u"SELECT 日数, 期間 FROM Ｔ開催情報"_s + Where(m)), u"6|6"_s);
  // Plays the part of the race import: the stored period is now 7, a value that neither schedule
  // file holds.
  db().Execute(u"UPDATE Ｔ開催情報 SET 期間 = 7"_s + Where(m));

  m.期間 = 5;
  m.日数 = 5;
  m.準優制 = false;
  m.開催名 = u"新しい名前"_s;
  m.グレードコード = 2;
  Import(f);
  // From the second file come the name and the grade 2. Its 日数 5, 期間 5 and false 準優制 are ignored
  // in favour of the stored 6, 7 and -1.
  EXPECT_EQ(Query(u"SELECT 日数, 期間, 準優制, 開催名, グレードコード FROM Ｔ開催情報"_s + Where(m)),
            u"6|7|-1|新しい名前|2"_s);
}

// The missing status row shows that the version is checked before the month is marked as
// importing. A cancel, by contrast, leaves that mark behind.
TEST_F(KaisaiImportTest, OtherFormatVersionWritesNothing) {
  vtx::KaisaiFile f = data_.ScheduleFile(2024, 5);
  f.header.FormatVersion = 22;
  EXPECT_THROW(Import(f), vt::VbError);
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Ｔ開催情報"_s), u"0"_s);
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Ｔ登録開催情報"_s), u"0"_s);
}

TEST_F(KaisaiImportTest, CancelLeavesNoMeetingsAndTheMonthAtImporting) {
  const vtx::KaisaiFile f = data_.ScheduleFile(2024, 5);
  // The second poll comes at record 7, so the file needs more records than that for the cancel to
  // fall in the middle of it.
  ASSERT_GT(f.records.size(), 7u);
  const QString name = vtgen::ScheduleFileName(2024, 5);
  const QString vtx = Deliver(name, vtgen::EncodeKaisaiFile(f));
  // A host of its own, because Import would replace host_ and lose the cancel set on it.
  RecordingImportHost host;
  host.CancelAtPoll(2);  // at record 7
  EXPECT_THROW(basImport::ImportKaisaiFile(db(), vtx, host), vt::VbError);
  EXPECT_EQ(host.progress.back().count, 7);
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Ｔ開催情報"_s), u"0"_s);
  // The status row outlives the rollback of the meetings: 2 marks a month whose import began and
  // did not finish, where 1 marks a complete one.
  EXPECT_EQ(Query(u"SELECT チェックコード FROM Ｔ登録開催情報"_s), u"2"_s);
}

// ------------------------------------------------------------ checks of the race import

struct KiStatusCase {
  const char* label;
  int statusYear, statusKi, checkCode;  // the status row there is (year 0: none)
  int raceY, raceM, raceD;
  const char* missing;  // the term the message names, or "" when the check passes
};
// GoogleTest finds this overload by argument type and prints the label for a failing case instead
// of the struct's raw bytes.
void PrintTo(const KiStatusCase& c, std::ostream* os) { *os << c.label; }

class CheckSenshuKiTest : public KaisaiImportTest, public testing::WithParamInterface<KiStatusCase> {};

TEST_P(CheckSenshuKiTest, NeedsTheTermInForceImportedCompletely) {
  const KiStatusCase& c = GetParam();
  if (c.statusYear) {
    // Writes the status row directly instead of importing a racer file, since the check depends on
    // the term's row and its check code. Year 0 leaves the table empty.
    basImport::SetImportStatus(db(), u"Ｔ登録選手情報"_s, {c.statusYear, c.statusKi}, {u"年"_s, u"期"_s},
                               c.checkCode, {{u"版"_s, 1}});
  }
  const double day = vt::ToSerial(c.raceY, c.raceM, c.raceD);
  if (QByteArray(c.missing).isEmpty()) {
    EXPECT_NO_THROW(basImport::CheckSenshuKi(db(), day));
    return;
  }
  try {
    basImport::CheckSenshuKi(db(), day);
    // FAIL records the failure and returns; it throws nothing, so the handler below does not
    // swallow it.
    FAIL() << "passed";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrFailure);
    EXPECT_EQ(e.Description(), u'\'' + QString::fromUtf8(c.missing) +
                                   u"' の選手情報が見つかりません。選手情報ファイルを\r\n"
                                   u"先にインポートしてから、レース情報ファイルをインポートしてください。"_s);
  }
}

// The term changes between 30 June and 1 July. The name in the message runs ahead of the key for
// period 2: 2023/2 reads "2024年前期用", while 2024/1 reads "2024年後期用".
INSTANTIATE_TEST_SUITE_P(
    Terms, CheckSenshuKiTest,
    testing::Values(KiStatusCase{"30 June needs 2023/2: there", 2023, 2, 1, 2024, 6, 30, ""},
                    KiStatusCase{"30 June needs 2023/2: missing", 2024, 1, 1, 2024, 6, 30, "2024年前期用"},
                    KiStatusCase{"1 July needs 2024/1: missing", 2023, 2, 1, 2024, 7, 1, "2024年後期用"},
                    KiStatusCase{"1 July needs 2024/1: there", 2024, 1, 1, 2024, 7, 1, ""},
                    KiStatusCase{"an interrupted term does not count", 2024, 1, 2, 2024, 7, 1,
                                 "2024年後期用"},
                    KiStatusCase{"no term at all", 0, 0, 0, 2024, 7, 1, "2024年後期用"}));

// Holds one meeting of 10 to 15 May 2024, six days long and without the semi-final system, and an
// open recordset on its table. The tests pass single venue-days to LoadKaisaiInfo and look at the
// record it fills, its return value and the stored row.
class LoadKaisaiInfoTest : public KaisaiImportTest {
 protected:
  LoadKaisaiInfoTest() {
    vtx::KaisaiFile f = data_.ScheduleFile(2024, 5);
    f.records.resize(1);
    f.header.RecordCount = 1;
    meeting_ = f.records[0];
    meeting_.初日 = {vt::ToSerial(2024, 5, 10)};
    meeting_.日数 = 6;
    meeting_.期間 = 6;
    meeting_.準優制 = false;
    // The edited copy goes back into the file, so that meeting_ equals what is stored and can be
    // compared as a whole.
    f.records[0] = meeting_;
    Import(f);
    // Opened after the import, so that the meeting is already in the table, and with the index set
    // before LoadKaisaiInfo receives it.
    rs_ = db().OpenRecordset(u"Ｔ開催情報"_s);
    rs_.SetIndex(u"主キー"_s);
  }
  // Loads the meeting for a venue-day on `day` of May 2024.
  vtx::KaisaiRecord Load(int day, quint8 nichiji, quint8 shubetu, qint32 id = 0) {
    // An id of 0 means the fixture's own meeting; another value asks for one that is not there.
    vtx::KaisaibiRecord d{meeting_.場コード, id ? id : meeting_.開催ＩＤ, nichiji, shubetu, 12};
    vtx::KaisaiRecord info;
    basImport::LoadKaisaiInfo(rs_, d, vt::ToSerial(2024, 5, day), info);
    return info;
  }
  QString Row() { return Query(u"SELECT 日数, 期間, 準優制 FROM Ｔ開催情報"_s); }

  vtx::KaisaiRecord meeting_;
  vt::Recordset rs_;
};

TEST_F(LoadKaisaiInfoTest, AnOrdinaryDayLeavesTheMeetingAsItIs) {
  EXPECT_EQ(Load(12, 3, 0), meeting_);  // every column as the schedule file gave it
  EXPECT_EQ(Row(), u"6|6|0"_s);
}

TEST_F(LoadKaisaiInfoTest, TheLastDaySetsTheNumberOfDaysAndASemiFinalDayTheSystem) {
  Load(13, 4, 2);
  EXPECT_EQ(Row(), u"6|6|-1"_s);
  // Kind 1 marks the last day, so day 5 lowers 日数 from 6 to 5. 期間 stays 6 because 14 May lies
  // within it, and the -1 set by the semi-final day before is kept.
  const vtx::KaisaiRecord info = Load(14, 5, 1);  // the meeting ended a day early
  EXPECT_EQ(info.日数, 5);
  EXPECT_EQ(Row(), u"5|6|-1"_s);
}

// Whether the row changed: the writer of the race file forgets what the
// meeting's other days kept on it alone.
TEST_F(LoadKaisaiInfoTest, ADayChangesTheRowOnceAndTheSameDayAgainLeavesIt) {
  // Returns what LoadKaisaiInfo reports, which Load drops.
  const auto changes = [this](int day, quint8 nichiji, quint8 shubetu) {
    vtx::KaisaibiRecord d{meeting_.場コード, meeting_.開催ＩＤ, nichiji, shubetu, 12};
    vtx::KaisaiRecord info;
    return basImport::LoadKaisaiInfo(rs_, d, vt::ToSerial(2024, 5, day), info);
  };
  EXPECT_FALSE(changes(12, 3, 0));
  EXPECT_TRUE(changes(14, 5, 2));
  EXPECT_FALSE(changes(14, 5, 2));
  // Day 6 as the last day equals the stored 日数 of 6, so there is nothing to write.
  EXPECT_FALSE(changes(15, 6, 1));  // the last day as scheduled
  EXPECT_TRUE(changes(14, 5, 1));   // ended a day early
  EXPECT_FALSE(changes(14, 5, 1));
  // 10 to 16 May is 7 days, so 期間 grows from 6. The kind is 0, so 日数 stays 5 although this is day
  // 6.
  EXPECT_TRUE(changes(16, 6, 0));  // postponed a day
  EXPECT_FALSE(changes(16, 6, 0));
  EXPECT_EQ(Row(), u"5|7|-1"_s);
}

TEST_F(LoadKaisaiInfoTest, ARaceDayAfterTheLastDayWidensThePeriod) {
  const vtx::KaisaiRecord info = Load(16, 6, 1);  // postponed a day: 10th..16th
  EXPECT_EQ(info.期間, 7);
  EXPECT_EQ(Row(), u"6|7|0"_s);
}

TEST_F(LoadKaisaiInfoTest, APeriodBeyondItsByteIsAnOverflowAndChangesNothing) {
  // 2024-05-10 to 2025-01-19 is 255 days; a day later no longer fits.
  vtx::KaisaibiRecord d{meeting_.場コード, meeting_.開催ＩＤ, 6, 0, 12};
  vtx::KaisaiRecord info;
  basImport::LoadKaisaiInfo(rs_, d, vt::ToSerial(2025, 1, 19), info);
  EXPECT_EQ(info.期間, 255);
  try {
    basImport::LoadKaisaiInfo(rs_, d, vt::ToSerial(2025, 1, 20), info);
    FAIL() << "widened";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrOverflow);
  }
  // The refused call left the 255 of the call before it in place.
  EXPECT_EQ(Row(), u"6|255|0"_s);
}

// The month in the message is taken from the race day, as there is no meeting row to take it from.
TEST_F(LoadKaisaiInfoTest, AMissingMeetingNamesTheRaceDaysMonth) {
  try {
    Load(12, 3, 0, 999);
    FAIL() << "found";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrFailure);
    EXPECT_EQ(e.Description(),
              u"'2024年05月' の開催データが見つかりません。開催情報ファイルを先に\r\n"
              u"インポートしてから、レース情報ファイルをインポートしてください。"_s);
  }
}

}  // namespace

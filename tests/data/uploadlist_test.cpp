// The data-status list "/data/upload.txt" read into the shared globals.
#include <gtest/gtest.h>

#include "common/globals.h"
#include "data/basContact.h"
#include "data/uploadstatus.h"
#include "platform/dayserial.h"

using namespace Qt::StringLiterals;

namespace {

using basData::UploadEntry;

// The first four lines are ranges as oldest, newest, version: race days for the normal database,
// race days for database 2, months as year * 100 + month, and terms as year * 10 + period. From
// the fifth line on each entry is kind, value, version. Five entries count: the line without a
// comma is passed over and the last one lacks its line feed.
const char kUpload[] =
    "2024/01/01,2024/03/31,5\n"
    "2024/01/02,2024/03/30,6\n"
    "202312,202404,3\n"
    "20232,20241,2\n"
    "1,2024/02/10,7\n"
    "2,202402,4\n"
    "3,20232,1\n"
    "4,20241,2\n"
    "9,whatever,1\n"
    "a line without a comma\n"
    "1,2024/02/11,8";  // no LF: not read

// Values that show whether the parser touched the globals.
void SetMarkers() {
  // No marker is zero, and the list's single entry matches its count, so a global left alone, one
  // reset and one filled can all be told apart.
  basData::datUploadRace = {11, 12};
  basData::intUploadRaceVersion = 13;
  basData::lngUploadKaisai = {14, 15};
  basData::intUploadKaisaiVersion = 16;
  basData::lngUploadSenshu = {17, 18};
  basData::intUploadSenshuVersion = 19;
  basData::UploadList = {UploadEntry{2, vt::Variant(qint32{202001}), 1, false}};
  basData::intUploadCount = 1;
}

// The list and its count are separate globals that have to agree, so both are checked.
void ExpectAllZero() {
  EXPECT_EQ(basData::datUploadRace, (std::array<double, 2>{0, 0}));
  EXPECT_EQ(basData::intUploadRaceVersion, 0);
  EXPECT_EQ(basData::lngUploadKaisai, (std::array<qint32, 2>{0, 0}));
  EXPECT_EQ(basData::intUploadKaisaiVersion, 0);
  EXPECT_EQ(basData::lngUploadSenshu, (std::array<qint32, 2>{0, 0}));
  EXPECT_EQ(basData::intUploadSenshuVersion, 0);
  EXPECT_TRUE(basData::UploadList.isEmpty());
  EXPECT_EQ(basData::intUploadCount, 0);
}

// The parser writes to globals that outlive a test, so SetUp puts the markers back before each
// one. Only lngUseDatabase is restored afterwards; the upload globals keep what the last test left
// in them, and a test outside this fixture has to set them itself.
class UploadListTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = basData::lngUseDatabase;
    // With 1 the race days come from the first line of the list; a test that wants the second line
    // overrides this in its own body.
    basData::lngUseDatabase = 1;
    SetMarkers();
  }
  void TearDown() override { basData::lngUseDatabase = saved_; }
  qint32 saved_ = 1;
};

TEST_F(UploadListTest, FillsRangesVersionsAndList) {
  basContact::ParseUploadList(QString::fromLatin1(kUpload));
  // Comparing doubles with == is sound here because the dates are whole day numbers, which a
  // double holds exactly.
  EXPECT_EQ(basData::datUploadRace,
            (std::array<double, 2>{vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 3, 31)}));
  EXPECT_EQ(basData::intUploadRaceVersion, 5);
  EXPECT_EQ(basData::lngUploadKaisai, (std::array<qint32, 2>{202312, 202404}));
  EXPECT_EQ(basData::intUploadKaisaiVersion, 3);
  EXPECT_EQ(basData::lngUploadSenshu, (std::array<qint32, 2>{20232, 20241}));
  EXPECT_EQ(basData::intUploadSenshuVersion, 2);

  // These two stop the test on a wrong size, since the lines below index entries 0 to 4.
  ASSERT_EQ(basData::intUploadCount, 5);
  ASSERT_EQ(basData::UploadList.size(), 5);
  const auto& l = basData::UploadList;
  EXPECT_EQ(l[0].Kind, 1);
  // The kind decides the type of the value: kind 1 is converted to a date, while kinds 2, 3 and 4
  // stay integers in the form they have in the list.
  EXPECT_EQ(l[0].Value.type(), vt::Variant::Type::Date);
  EXPECT_EQ(l[0].Value.toDateSerial(), vt::ToSerial(2024, 2, 10));
  EXPECT_EQ(l[0].Version, 7);
  EXPECT_EQ(l[1].Kind, 2);
  EXPECT_EQ(l[1].Value.type(), vt::Variant::Type::Integer);
  EXPECT_EQ(l[1].Value.toInt(), 202402);
  EXPECT_EQ(l[2].Value.type(), vt::Variant::Type::Integer);
  EXPECT_EQ(l[2].Value.toInt(), 20232);
  EXPECT_EQ(l[3].Kind, 4);
  EXPECT_EQ(l[3].Value.type(), vt::Variant::Type::Integer);
  EXPECT_EQ(l[3].Value.toInt(), 20241);
  EXPECT_EQ(l[3].Version, 2);
  // Another kind stays in the list without a value.
  EXPECT_EQ(l[4].Kind, 9);
  EXPECT_TRUE(l[4].Value.isEmpty());
  for (const auto& e : l) EXPECT_FALSE(e.Updated);
}

TEST_F(UploadListTest, EveEditionDatabaseTakesTheSecondLine) {
  basData::lngUseDatabase = 2;
  basContact::ParseUploadList(QString::fromLatin1(kUpload));
  EXPECT_EQ(basData::datUploadRace,
            (std::array<double, 2>{vt::ToSerial(2024, 1, 2), vt::ToSerial(2024, 3, 30)}));
  EXPECT_EQ(basData::intUploadRaceVersion, 6);
  // The other lines read as for the normal database.
  EXPECT_EQ(basData::lngUploadKaisai, (std::array<qint32, 2>{202312, 202404}));
  EXPECT_EQ(basData::intUploadCount, 5);
}

TEST_F(UploadListTest, CarriageReturnsBeforeTheLineFeedsDoNoHarm) {
  QString text = QString::fromLatin1(kUpload);
  // The carriage return ends up behind the last field of a line, so the version arrives as "5\r"
  // and must still read as 5.
  text.replace(u'\n', QStringLiteral("\r\n"));
  basContact::ParseUploadList(text);
  EXPECT_EQ(basData::intUploadRaceVersion, 5);
  EXPECT_EQ(basData::lngUploadSenshu, (std::array<qint32, 2>{20232, 20241}));
  ASSERT_EQ(basData::intUploadCount, 5);
  EXPECT_EQ(basData::UploadList[0].Version, 7);
}

TEST_F(UploadListTest, EmptyTextChangesNothing) {
  // No text at all is not the same as a list that cannot be read: here the markers survive, while
  // an unreadable list sets everything to zero.
  basContact::ParseUploadList(QString());
  EXPECT_EQ(basData::datUploadRace, (std::array<double, 2>{11, 12}));
  EXPECT_EQ(basData::intUploadSenshuVersion, 19);
  EXPECT_EQ(basData::intUploadCount, 1);
}

struct BadListCase {
  const char* name;
  const char* text;
};
void PrintTo(const BadListCase& c, std::ostream* os) { *os << c.name; }

// SetUp of the base runs for each case too, so the zeros expected here can only come from the
// parser and not from a state that was zero before.
class UnreadableListTest : public UploadListTest, public testing::WithParamInterface<BadListCase> {};

TEST_P(UnreadableListTest, ResetsEverythingToZero) {
  // Reading is all or nothing. A bad entry in the fifth line also throws away the four range lines
  // that were read without trouble before it.
  basContact::ParseUploadList(QString::fromLatin1(GetParam().text));
  ExpectAllZero();
}

// Apart from the HTML page, each text departs from a readable list in one place. "2,202402" has a
// comma and so counts as an entry, which fails for want of a version, unlike a line with no comma,
// which is passed over. The two century cases are one step too long: 192404 to 202404 is 100 * 12
// + 1 = 1201 months, and 19241 to 20241 is 100 * 2 + 1 = 201 terms.
INSTANTIATE_TEST_SUITE_P(
    Lists, UnreadableListTest,
    testing::Values(
        BadListCase{"only three lines",
                    "2024/01/01,2024/03/31,5\n2024/01/02,2024/03/30,6\n202312,202404,3\n"},
        BadListCase{"fourth line without LF",
                    "2024/01/01,2024/03/31,5\n2024/01/02,2024/03/30,6\n202312,202404,3\n20232,20241,2"},
        BadListCase{"missing field",
                    "2024/01/01,2024/03/31,5\n2024/01/02,2024/03/30,6\n202312,202404\n20232,20241,2\n"},
        BadListCase{"date that does not convert",
                    "2024/13/01,2024/03/31,5\n2024/01/02,2024/03/30,6\n202312,202404,3\n20232,20241,2\n"},
        BadListCase{"version that is no number",
                    "2024/01/01,2024/03/31,x\n2024/01/02,2024/03/30,6\n202312,202404,3\n20232,20241,2\n"},
        BadListCase{"entry version above a byte",
                    "2024/01/01,2024/03/31,5\n2024/01/02,2024/03/"
                    "30,6\n202312,202404,3\n20232,20241,2\n2,202402,256\n"},
        BadListCase{
            "entry with a bad date",
            "2024/01/01,2024/03/31,5\n2024/01/02,2024/03/30,6\n202312,202404,3\n20232,20241,2\n1,soon,1\n"},
        BadListCase{
            "entry with a missing field",
            "2024/01/01,2024/03/31,5\n2024/01/02,2024/03/30,6\n202312,202404,3\n20232,20241,2\n2,202402\n"},
        BadListCase{"an HTML page", "<html><body>\nmaintenance\n</body>\n</html>\n"},
        // Months and terms that are not real ones, or more of them than a
        // list may offer: the download dialog would list every one.
        BadListCase{"months 1 to 2147483647",
                    "2024/01/01,2024/03/31,5\n2024/01/02,2024/03/30,6\n1,2147483647,3\n20232,20241,2\n"},
        BadListCase{"terms 1 to 2147483647",
                    "2024/01/01,2024/03/31,5\n2024/01/02,2024/03/30,6\n202312,202404,3\n1,2147483647,2\n"},
        BadListCase{
            "oldest month -2147483648",
            "2024/01/01,2024/03/31,5\n2024/01/02,2024/03/30,6\n-2147483648,202404,3\n20232,20241,2\n"},
        BadListCase{
            "oldest term -2147483648",
            "2024/01/01,2024/03/31,5\n2024/01/02,2024/03/30,6\n202312,202404,3\n-2147483648,20241,2\n"},
        BadListCase{"month 13",
                    "2024/01/01,2024/03/31,5\n2024/01/02,2024/03/30,6\n202312,202413,3\n20232,20241,2\n"},
        BadListCase{"month 0",
                    "2024/01/01,2024/03/31,5\n2024/01/02,2024/03/30,6\n202300,202404,3\n20232,20241,2\n"},
        BadListCase{"period 3",
                    "2024/01/01,2024/03/31,5\n2024/01/02,2024/03/30,6\n202312,202404,3\n20232,20243,2\n"},
        BadListCase{"year 10000",
                    "2024/01/01,2024/03/31,5\n2024/01/02,2024/03/30,6\n202312,1000001,3\n20232,20241,2\n"},
        // Period 2 of a year is the data for the next year's first half:
        // "10000年前期用".
        BadListCase{"period 2 of the last year of dates",
                    "2024/01/01,2024/03/31,5\n2024/01/02,2024/03/30,6\n202312,202404,3\n99991,99992,2\n"},
        BadListCase{"the oldest month 0 alone",
                    "2024/01/01,2024/03/31,5\n2024/01/02,2024/03/30,6\n0,202404,3\n20232,20241,2\n"},
        BadListCase{"the newest term before the oldest",
                    "2024/01/01,2024/03/31,5\n2024/01/02,2024/03/30,6\n202312,202404,3\n20241,20232,2\n"},
        BadListCase{"a century and a month",
                    "2024/01/01,2024/03/31,5\n2024/01/02,2024/03/30,6\n192404,202404,3\n20232,20241,2\n"},
        BadListCase{"a century and a term",
                    "2024/01/01,2024/03/31,5\n2024/01/02,2024/03/30,6\n202312,202404,3\n19241,20241,2\n"}),
    [](const testing::TestParamInfo<BadListCase>& p) {
      // GoogleTest takes only letters, digits and underscores in a test's name, so the blanks and
      // signs of the description are replaced. "month 13" becomes "month_13". Two descriptions
      // that differ only in such characters would give the same name, which is not allowed.
      std::string s = p.param.name;
      for (char& ch : s) {
        // The cast matters because std::isalnum is undefined for negative values, which a plain
        // char may hold.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return s;
    });

// The ranges a list may offer, up to a century of months and of terms, and
// a kind that it offers nothing of.
struct RangeCase {
  const char* name;
  const char* kaisai;  // line 3
  const char* senshu;  // line 4
  // Both are pairs of oldest and newest, as the globals hold them.
  std::array<qint32, 2> kaisaiRange, senshuRange;
};
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class ReadableRangeTest : public UploadListTest, public testing::WithParamInterface<RangeCase> {};

TEST_P(ReadableRangeTest, IsRead) {
  const RangeCase& c = GetParam();
  basContact::ParseUploadList(u"2024/01/01,2024/03/31,5\n2024/01/02,2024/03/30,6\n"_s +
                              QString::fromLatin1(c.kaisai) + u",3\n"_s + QString::fromLatin1(c.senshu) +
                              u",2\n"_s);
  EXPECT_EQ(basData::lngUploadKaisai, c.kaisaiRange);
  EXPECT_EQ(basData::lngUploadSenshu, c.senshuRange);
  // The race version comes from the fixed first line; 5 shows that the list as a whole was
  // accepted.
  EXPECT_EQ(basData::intUploadRaceVersion, 5);
}

// These sit just inside the limits that the unreadable lists overstep. 192405 to 202404 is exactly
// 1200 months and 19242 to 20241 exactly 200 terms. 99991 is the last term, since 99992 would be
// labelled with the year 10000. A pair of zeros means nothing is offered, but a zero as the oldest
// month alone is refused.
INSTANTIATE_TEST_SUITE_P(
    Ranges, ReadableRangeTest,
    testing::Values(
        RangeCase{"a century of months and of terms",
                  "192405,202404",
                  "19242,20241",
                  {192405, 202404},
                  {19242, 20241}},
        RangeCase{"one month and one term", "202404,202404", "20241,20241", {202404, 202404}, {20241, 20241}},
        RangeCase{"the first and the last years of dates",
                  "999912,999912",
                  "1001,1002",
                  {999912, 999912},
                  {1001, 1002}},
        RangeCase{"the last terms whose labels are years of dates",
                  "202404,202404",
                  "99982,99991",
                  {202404, 202404},
                  {99982, 99991}},
        RangeCase{"no months and no terms", "0,0", "0,0", {0, 0}, {0, 0}}));

// The list holds as many announced files as its count, a 16-bit number,
// holds: one more and the list cannot be read.
TEST_F(UploadListTest, AnnouncesAtMostTheFilesItsCountHolds) {
  const QString ranges =
      u"2024/01/01,2024/03/31,5\n2024/01/02,2024/03/30,6\n202312,202404,3\n20232,20241,2\n"_s;
  QString entries;
  // 32767 is the largest signed 16-bit number. The entries are all alike, so the count also shows
  // that repeated ones are kept.
  for (int i = 0; i < 32767; ++i) entries += u"4,20241,1\n"_s;
  basContact::ParseUploadList(ranges + entries);
  EXPECT_EQ(basData::intUploadCount, 32767);
  EXPECT_EQ(basData::UploadList.size(), 32767);

  // The call before left a full list behind, so the zeros show that a failed read also clears the
  // result of an earlier good one.
  basContact::ParseUploadList(ranges + entries + u"4,20241,1\n"_s);
  ExpectAllZero();
}

// This runs without the fixture, so it sets the markers itself. The reset covers the ranges and
// versions only; the count keeps its marker of 1.
TEST(UploadStatusTest, StartUpResetClearsRangesAndVersionsButNotTheList) {
  SetMarkers();
  basData::ClearUploadRanges();
  EXPECT_EQ(basData::datUploadRace, (std::array<double, 2>{0, 0}));
  EXPECT_EQ(basData::lngUploadKaisai, (std::array<qint32, 2>{0, 0}));
  EXPECT_EQ(basData::lngUploadSenshu, (std::array<qint32, 2>{0, 0}));
  EXPECT_EQ(basData::intUploadRaceVersion + basData::intUploadKaisaiVersion + basData::intUploadSenshuVersion,
            0);
  EXPECT_EQ(basData::intUploadCount, 1);
}

}  // namespace

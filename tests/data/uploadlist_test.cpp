// The data-status list "/data/upload.txt" read into the shared globals.
#include <gtest/gtest.h>

#include "common/globals.h"
#include "data/basContact.h"
#include "data/uploadstatus.h"
#include "platform/dayserial.h"

namespace {

using basData::UploadEntry;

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
  basData::datUploadRace = {11, 12};
  basData::intUploadRaceVersion = 13;
  basData::lngUploadKaisai = {14, 15};
  basData::intUploadKaisaiVersion = 16;
  basData::lngUploadSenshu = {17, 18};
  basData::intUploadSenshuVersion = 19;
  basData::UploadList = {UploadEntry{2, vt::Variant(qint32{202001}), 1, false}};
  basData::intUploadCount = 1;
}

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

class UploadListTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = basData::lngUseDatabase;
    basData::lngUseDatabase = 1;
    SetMarkers();
  }
  void TearDown() override { basData::lngUseDatabase = saved_; }
  qint32 saved_ = 1;
};

TEST_F(UploadListTest, FillsRangesVersionsAndList) {
  basContact::ParseUploadList(QString::fromLatin1(kUpload));
  EXPECT_EQ(basData::datUploadRace,
            (std::array<double, 2>{vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 3, 31)}));
  EXPECT_EQ(basData::intUploadRaceVersion, 5);
  EXPECT_EQ(basData::lngUploadKaisai, (std::array<qint32, 2>{202312, 202404}));
  EXPECT_EQ(basData::intUploadKaisaiVersion, 3);
  EXPECT_EQ(basData::lngUploadSenshu, (std::array<qint32, 2>{20232, 20241}));
  EXPECT_EQ(basData::intUploadSenshuVersion, 2);

  ASSERT_EQ(basData::intUploadCount, 5);
  ASSERT_EQ(basData::UploadList.size(), 5);
  const auto& l = basData::UploadList;
  EXPECT_EQ(l[0].Kind, 1);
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
  text.replace(u'\n', QStringLiteral("\r\n"));
  basContact::ParseUploadList(text);
  EXPECT_EQ(basData::intUploadRaceVersion, 5);
  EXPECT_EQ(basData::lngUploadSenshu, (std::array<qint32, 2>{20232, 20241}));
  ASSERT_EQ(basData::intUploadCount, 5);
  EXPECT_EQ(basData::UploadList[0].Version, 7);
}

TEST_F(UploadListTest, EmptyTextChangesNothing) {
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

class UnreadableListTest : public UploadListTest, public testing::WithParamInterface<BadListCase> {};

TEST_P(UnreadableListTest, ResetsEverythingToZero) {
  basContact::ParseUploadList(QString::fromLatin1(GetParam().text));
  ExpectAllZero();
}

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
        BadListCase{"an HTML page", "<html><body>\nmaintenance\n</body>\n</html>\n"}),
    [](const testing::TestParamInfo<BadListCase>& p) {
      std::string s = p.param.name;
      for (char& ch : s) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return s;
    });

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

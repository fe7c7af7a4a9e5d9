// The names, paths and counts of the downloads, the server's file time and
// the rows of the download report.
#include "data/downloadfiles.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <ostream>

#include "platform/dayserial.h"

using namespace Qt::StringLiterals;

namespace {

using basDownload::DownloadRanges;

// --- What a choice fetches ------------------------------------------------------

struct CountCase {
  const char* name;
  // First and last day, month and term, in that order; 0 stands for an end that is not chosen.
  DownloadRanges ranges;
  qint64 count;
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }
class CountDownloadFilesTest : public testing::TestWithParam<CountCase> {};

// Both ends count. From 202212 to 202401 there are 1 + 12 + 1 = 14 months, where subtracting the
// numbers would give 189. Terms 20221 to 20242 are three years of two terms, so 6. A kind with
// either end 0 adds nothing, even if the other end is set.
TEST_P(CountDownloadFilesTest, CountsEveryDayMonthAndTermOnce) {
  EXPECT_EQ(basDownload::CountDownloadFiles(GetParam().ranges), GetParam().count);
}

const double kDec30 = vt::ToSerial(2023, 12, 30);
const double kJan2 = vt::ToSerial(2024, 1, 2);

INSTANTIATE_TEST_SUITE_P(
    Ranges, CountDownloadFilesTest,
    testing::Values(CountCase{"days over the new year", {kDec30, kJan2, 0, 0, 0, 0}, 4},
                    CountCase{"one day", {kJan2, kJan2, 0, 0, 0, 0}, 1},
                    CountCase{"months November to February", {0, 0, 202311, 202402, 0, 0}, 4},
                    CountCase{"months over two new years", {0, 0, 202212, 202401, 0, 0}, 14},
                    CountCase{"terms 2023B to 2024A", {0, 0, 0, 0, 20232, 20241}, 2},
                    CountCase{"terms 2022A to 2024B", {0, 0, 0, 0, 20221, 20242}, 6},
                    CountCase{"all three kinds", {kDec30, kJan2, 202311, 202402, 20232, 20241}, 10},
                    CountCase{"a kind with one end 0 counts nothing", {kDec30, 0, 202311, 0, 0, 20241}, 0},
                    CountCase{"nothing chosen", {}, 0}));

// Months and terms are written as one number, so plain adding or subtracting fails at the turn of
// the year: 202312 + 1 would be 202313, and 20232 + 1 would be 20233. Stepping forward and then
// back must return to the same number.
TEST(DownloadSteps, MonthsAndTermsStepOverTheYearBothWays) {
  EXPECT_EQ(basDownload::NextMonth(202311), 202312);
  EXPECT_EQ(basDownload::NextMonth(202312), 202401);
  EXPECT_EQ(basDownload::PreviousMonth(202401), 202312);
  EXPECT_EQ(basDownload::PreviousMonth(202402), 202401);
  EXPECT_EQ(basDownload::NextTerm(20232), 20241);
  EXPECT_EQ(basDownload::NextTerm(20241), 20242);
  EXPECT_EQ(basDownload::PreviousTerm(20241), 20232);
  EXPECT_EQ(basDownload::PreviousTerm(20242), 20241);
}

// --- Names and paths on the server -------------------------------------------------

struct PathCase {
  const char* name;
  // Computed while the list of cases is built, so the test itself only has to compare two strings.
  QString path;
  QString expected;
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }
class ServerPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(ServerPathTest, IsTheVendorsPath) { EXPECT_EQ(GetParam().path, GetParam().expected); }

// The year folder follows the day itself, so January 2, 2024 lies under 2024. The last digit of a
// term becomes a letter, 1 for A and 2 for B. Database 2 changes both the folder and the first
// letter of a race file. Photo numbers are padded to four digits.
INSTANTIATE_TEST_SUITE_P(
    Files, ServerPathTest,
    testing::Values(
        PathCase{"race day, normal", basDownload::RaceFilePath(vt::ToSerial(2023, 12, 30), 1),
                 u"/data/race/2023/R20231230.vtd"_s},
        PathCase{"race day in the next year", basDownload::RaceFilePath(vt::ToSerial(2024, 1, 2), 1),
                 u"/data/race/2024/R20240102.vtd"_s},
        PathCase{"race day, eve edition", basDownload::RaceFilePath(vt::ToSerial(2024, 5, 1), 2),
                 u"/data/sub/2024/B20240501.vtd"_s},
        PathCase{"meeting month", basDownload::KaisaiFilePath(202405), u"/data/schedule/K202405.vtd"_s},
        PathCase{"racer term 1", basDownload::SenshuFilePath(20241), u"/data/racer/S2024A.vtd"_s},
        PathCase{"racer term 2", basDownload::SenshuFilePath(20232), u"/data/racer/S2023B.vtd"_s},
        PathCase{"rookie term", basDownload::RookieFilePath(20241), u"/data/racer/N2024A.vtd"_s},
        PathCase{"photo", basDownload::PhotoFilePath(123), u"/racerphoto/0123.jpg"_s},
        PathCase{"photo, four digits", basDownload::PhotoFilePath(4567), u"/racerphoto/4567.jpg"_s}));

// --- The server's Last-Modified ------------------------------------------------------

struct ModifiedCase {
  const char* name;
  QString header;
  bool ok;
  // Ignored where the header is to be refused, since the test then looks at the return value
  // alone.
  double serial;
};
void PrintTo(const ModifiedCase& c, std::ostream* os) { *os << c.name; }
class LastModifiedTest : public testing::TestWithParam<ModifiedCase> {};

// The result is the clock time as written in the header; it is not converted to local time.
TEST_P(LastModifiedTest, ReadsTheDateAndTimeWithoutZone) {
  double t = -1;
  EXPECT_EQ(basDownload::ParseLastModified(GetParam().header, &t), GetParam().ok);
  if (GetParam().ok) {
    // Compared with a tolerance of a few rounding steps, because most times of day have no exact
    // value as a fraction.
    EXPECT_DOUBLE_EQ(t, GetParam().serial);
  }
}

// 9:30 is 34200 seconds, and 34200 / 86400 is about 0.3958 of a day.
const double kMay1At0930 = vt::ToSerial(2024, 5, 1) + (9 * 3600 + 30 * 60) / 86400.0;

// A day of one digit is accepted, but the zone must be present even though it does not alter the
// result. An unknown month or hour 25 refuses the whole header, so there is no partly read time.
INSTANTIATE_TEST_SUITE_P(
    Headers, LastModifiedTest,
    testing::Values(
        ModifiedCase{"RFC 1123", u"Wed, 01 May 2024 09:30:00 GMT"_s, true, kMay1At0930},
        ModifiedCase{"day without leading zero", u"Wed, 1 May 2024 09:30:00 GMT"_s, true, kMay1At0930},
        ModifiedCase{"midnight", u"Sun, 31 Dec 2023 00:00:00 GMT"_s, true, vt::ToSerial(2023, 12, 31)},
        ModifiedCase{"empty", QString(), false, 0},
        ModifiedCase{"no zone", u"Wed, 01 May 2024 09:30:00"_s, false, 0},
        ModifiedCase{"not a month", u"Wed, 01 Foo 2024 09:30:00 GMT"_s, false, 0},
        ModifiedCase{"not a time", u"Wed, 01 May 2024 25:30:00 GMT"_s, false, 0}));

// --- Rows of the report ---------------------------------------------------------------

struct RowCase {
  QString name;
  QString kind;
  QString data;
};
// The file name doubles as the case's name, and being a QString it must be converted before it can
// be printed.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name.toStdString(); }
class ReportRowTest : public testing::TestWithParam<RowCase> {};

// The row is worked out from the file name alone; no such file has to exist.
TEST_P(ReportRowTest, SaysWhatTheFileHolds) {
  const basDownload::ReportRow row = basDownload::GetReportRow(GetParam().name);
  EXPECT_EQ(row.kind, GetParam().kind);
  EXPECT_EQ(row.data, GetParam().data);
}

// The first letter gives the kind, in either case, and both R and B are race files. A racer term
// is labelled by the half-year it is used for: A of 2024 is the second half of 2024, while B moves
// on to the first half of 2025. An unknown term letter such as C keeps the kind and leaves the
// data empty.
INSTANTIATE_TEST_SUITE_P(Names, ReportRowTest,
                         testing::Values(RowCase{u"R20240501.vtd"_s, u"レース情報"_s, u"2024年05月01日"_s},
                                         RowCase{u"b20240501.vtd"_s, u"レース情報"_s, u"2024年05月01日"_s},
                                         RowCase{u"K202405.vtd"_s, u"開催情報"_s, u"2024年05月"_s},
                                         RowCase{u"S2024A.vtd"_s, u"選手情報"_s, u"2024年後期用"_s},
                                         RowCase{u"S2024B.vtd"_s, u"選手情報"_s, u"2025年前期用"_s},
                                         RowCase{u"S2024C.vtd"_s, u"選手情報"_s, QString()},
                                         RowCase{u"N2024A.vtd"_s, u"選手情報"_s, u"2024年後期用(新人)"_s},
                                         RowCase{u"0123.jpg"_s, u"選手画像"_s, u"登録番号0123"_s}));

}  // namespace

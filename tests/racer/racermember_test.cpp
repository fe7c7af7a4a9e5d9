// The meeting entrants' data and grids: the meeting header, the racers with
// their cells, the motor and boat marks, the sort, the links with their
// periods, the Web menu's items and addresses, and the exports.
#include "racer/racermember.h"

#include <gtest/gtest.h>

#include <QFile>
#include <ostream>

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/basMenu.h"
#include "common/basRegistry.h"
#include "common/globals_db.h"
#include "platform/cp932.h"
#include "platform/flexgrid.h"
#include "platform/vberror.h"
#include "racerfixture.h"
#include "support/settings_sandbox.h"
#include "support/testpaths.h"

namespace {

using namespace Qt::StringLiterals;
using racermember::MemberRow;

// The first day of the meeting in the test data. Periods that end before the meeting therefore end
// on 2014/04/30.
const double kDay = vt::ToSerial(2014, 5, 1);

// Prepares the meeting's rows and both grids: kaisai for the one-line header and g for the racers.
// Tests call Load() first, since the set-up only lays the grids out and prints nothing.
class MemberDbTest : public racertest::RacerDbTest {
 protected:
  void SetUp() override {
    RacerDbTest::SetUp();
    AddMemberRows();
    racermember::InitKaisaiGrid(kaisai);
    racermember::InitGrid(g);
  }
  // Follows the order of reading and printing: header, racers, then the count, which goes into the
  // header grid but is known only after the racers have been read. The records are returned for
  // checks on what the grid does not show.
  std::vector<MemberRow> Load() {
    racermember::PrintKaisai(kaisai, racermember::ReadKaisai(basData::RaceDatabase, kDay, 1));
    const std::vector<MemberRow> rows = racermember::ReadMember(basData::RaceDatabase, kDay, 1);
    racermember::PrintMember(g, rows, kDay);
    racermember::PrintCount(kaisai, static_cast<int>(rows.size()));
    return rows;
  }
  // Rows 0 and 1 are headers, so the search starts at row 2. It gives -1 for an unknown racer,
  // which a caller has to rule out before reading a cell.
  int RowOf(int id) const {
    for (int r = 2; r < g.Rows(); ++r) {
      if (g.TextMatrix(r, 1) == QString::number(id)) return r;
    }
    return -1;
  }
  QStringList Row(int r) const {
    QStringList out;
    for (int c = 0; c < g.Cols(); ++c) out << g.TextMatrix(r, c);
    return out;
  }
  // The registration numbers from top to bottom, which is how the tests check the order after a
  // sort.
  QStringList Ids() const {
    QStringList out;
    for (int r = 2; r < g.Rows(); ++r) out << g.TextMatrix(r, 1);
    return out;
  }
  // Selects the cell first, because the colour is read from the current cell; the grid's selection
  // changes with each call.
  vt::OleColor Fore(int r, int c) {
    g.Select(r, c);
    return g.CellForeColor();
  }
  vt::OleColor Back(int r, int c) {
    g.Select(r, c);
    return g.CellBackColor();
  }
  // Writes the current state of both grids and returns the raw bytes, not decoded text, so that
  // encoding and line ends are compared too. The path is the same each time, so a later call
  // replaces the file of an earlier one.
  QByteArray Written(int type) {
    const QString path = Folder() + u"member.txt"_s;
    racermember::WriteMember(path, type, racermember::FormatCaption(kDay, 1), kaisai, g);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }
  vt::FlexGrid kaisai, g;
};

TEST_F(MemberDbTest, TheHeaderNamesTheMeetingItsPeriodTheDayAndTheEntrants) {
  Load();
  EXPECT_EQ(racermember::FormatCaption(kDay, 1), u"出場選手 : 2014年05月01日 桐生"_s);
  QStringList cells;
  for (int c = 0; c < 5; ++c) cells << kaisai.TextMatrix(0, c);
  EXPECT_EQ(cells,
            (QStringList{u"ＧⅡ"_s, u"桐生ＧⅡ記念"_s, u"05月01日 ～ 05月06日"_s, u"第1日"_s, u"出場5名"_s}));
  // Venue 2 has no meeting on this day. Reading it must throw with a message that names day and
  // venue, and must not return an empty header.
  try {
    racermember::ReadKaisai(basData::RaceDatabase, kDay, 2);
    FAIL() << "no error";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrFailure);
    EXPECT_EQ(e.Description(), u"2014年05月01日 戸田 の開催データがありません。"_s);
  }
}

TEST_F(MemberDbTest, EachRacerIsOneRowWithTheFiguresAndTheRacesOfTheDay) {
  const std::vector<MemberRow> rows = Load();
  ASSERT_EQ(rows.size(), 5u);
  ASSERT_EQ(g.Rows(), 7);
  // Numbers are padded with blanks to a fixed width, which keeps their order when a column is
  // compared as text.
  EXPECT_EQ(Row(2), (QStringList{u"山本一"_s, u"4101"_s, u" 90"_s, u"28"_s, u"群馬"_s, u"A1"_s, u"25.0%"_s,
                                 u"45.0%"_s, u"60.0%"_s, u" 6.55"_s, u" 12"_s, u"38.0%"_s, u" 6.20"_s,
                                 u"+1.25"_s, u" 34"_s, u"30.0%"_s, u" 1R"_s, u" 7R"_s}));
  // The row data is the number of the record counted from 1, so rows[0] belongs to 1. It stays
  // with the row when the grid is sorted.
  EXPECT_EQ(g.RowData(2), 1);
  EXPECT_EQ(Fore(2, 16), 0u);
  EXPECT_EQ(Fore(2, 17), 0x0000CCu);  // a women's race
  g.Select(2, 9);
  EXPECT_TRUE(g.CellFontBold());
  EXPECT_EQ(rows[0].rec.Shusso[0].RaceID, basFunction::MakeRaceID(kDay, 1, 1));
  // The flag tells whether a race has results: race 1 has them and race 7 does not. The links use
  // it to choose the view to open.
  EXPECT_TRUE(rows[0].rec.Shusso[0].Seiseki);
  EXPECT_FALSE(rows[0].rec.Shusso[1].Seiseki);
  // Motor number first, boat number second; the marks are returned in the same order.
  EXPECT_EQ(rows[0].rec.Bango, (std::array<int, 2>{12, 34}));
  // A woman with a mark.
  EXPECT_EQ(Back(3, 0), basData::GetMarkColor(3));
  EXPECT_EQ(Fore(3, 0), 0x0000CCu);
  EXPECT_EQ(Fore(2, 0), 0x660000u);
  // One race: no second race cell.
  EXPECT_EQ(g.TextMatrix(3, 17), QString());
  // A race ID of 0 stands for no race, and such a cell has no link.
  EXPECT_EQ(rows[1].rec.Shusso[1].RaceID, 0);
  // Not in Ｔ選手情報: no name, term or age, and no racer to link.
  EXPECT_EQ(g.TextMatrix(5, 0), QString());
  EXPECT_EQ(g.TextMatrix(5, 2), QString());
  EXPECT_EQ(g.TextMatrix(5, 1), u"4104"_s);
  // The number in the grid comes from the entry and is shown anyway. The racer ID of 0 keeps the
  // name cell from becoming a link to a racer that does not exist.
  EXPECT_EQ(rows[3].rec.SenshuID, 0);
  EXPECT_EQ(Back(5, 0), 0u);
}

struct PointCase {
  int id;
  QString text;
  vt::OleColor fore;
};
void PrintTo(const PointCase& c, std::ostream* os) { *os << c.id; }

class MotorPointTest : public MemberDbTest, public testing::WithParamInterface<PointCase> {};

// Positive points carry a plus sign and zero a blank in its place, so the digits line up. Points
// that are missing give an empty cell, not a zero.
TEST_P(MotorPointTest, ShowsTheSignedPointsInTheirColour) {
  Load();
  const int r = RowOf(GetParam().id);
  // Stops here if the racer was not found, since RowOf would then give -1 as a row.
  ASSERT_GE(r, 2);
  EXPECT_EQ(g.TextMatrix(r, 13), GetParam().text);
  EXPECT_EQ(Fore(r, 13), GetParam().fore);
}

INSTANTIATE_TEST_SUITE_P(Cases, MotorPointTest,
                         testing::Values(PointCase{4101, u"+1.25"_s, 0x660000},
                                         PointCase{4102, u"-0.50"_s, 0x0000CC},
                                         PointCase{4103, u" 0.00"_s, 0}, PointCase{4104, QString(), 0}));

struct CaptionCase {
  QDate day;
  QString caption;
};
void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.day.toString(u"yyyy-MM-dd"_s).toStdString(); }

class JushoCaptionTest : public testing::TestWithParam<CaptionCase> {};

// The caption depends on the day given to PrintMember and not on the racers, so an empty list is
// enough. Both header rows get the same text, which lets them merge.
TEST_P(JushoCaptionTest, NamesTheBranchFromApril2014) {
  vt::FlexGrid g;
  racermember::InitGrid(g);
  racermember::PrintMember(g, {}, vt::ToSerial(GetParam().day));
  EXPECT_EQ(g.TextMatrix(0, 4), GetParam().caption);
  EXPECT_EQ(g.TextMatrix(1, 4), GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(Cases, JushoCaptionTest,
                         testing::Values(CaptionCase{{2014, 3, 31}, u"住所"_s},
                                         CaptionCase{{2014, 4, 1}, u"支部"_s}));

TEST_F(MemberDbTest, MarksOfTheCurrentMotorsAndBoatsAreSoughtOneByOne) {
  const std::vector<MemberRow> rows = Load();
  // The marks come back by position, one pair per record, so the records are passed in the order
  // of the rows.
  std::vector<racermember::MemberSenshu> records;
  for (const MemberRow& r : rows) records.push_back(r.rec);
  const racermember::MarkMB m = racermember::ReadMarkMB(basData::RaceDatabase, 1, kDay, records);
  // The days on which the current motors and boats came into use. A mark counts only if it belongs
  // to the use period that starts there.
  EXPECT_EQ(m.datMotorChange, vt::ToSerial(2014, 1, 10));
  EXPECT_EQ(m.datBoatChange, vt::ToSerial(2013, 12, 1));
  // 4101's motor 12 (mark 4); 4102's boat 40 (mark 6); 4102's motor 15 was
  // marked in the use period before.
  EXPECT_EQ(m.marks, (std::vector<std::array<int, 2>>{{4, 0}, {0, 6}, {0, 0}, {0, 0}, {0, 0}}));
  // The record is given by its number from 1, and the 1 after it picks the boat, 0 being the
  // motor. Record 2 stands in row 3, below the two header rows.
  racermember::ColourMB(g, 2, 1, 6);
  EXPECT_EQ(Back(3, racermember::kBoatCol), basData::GetMarkColor(6));
}

// Descending order is not the reverse of ascending order: 4102 and 4105 have equal values and keep
// this order both ways.
TEST_F(MemberDbTest, SortingPutsEqualValuesInRegistrationOrderBothWays) {
  Load();
  racermember::SortGrid(g, 9, 2);  // 勝率, descending
  // 4104 has no value and counts as the lowest, so it comes last here and first in the ascending
  // order below.
  EXPECT_EQ(Ids(), (QStringList{u"4103"_s, u"4101"_s, u"4102"_s, u"4105"_s, u"4104"_s}));
  racermember::SortGrid(g, 9, 1);
  EXPECT_EQ(Ids(), (QStringList{u"4104"_s, u"4102"_s, u"4105"_s, u"4101"_s, u"4103"_s}));
  racermember::SortGrid(g, 0, 0);       // names as text, any order but 1 descending
  EXPECT_EQ(Ids().first(), u"4103"_s);  // 森 after 林, 山, 川
  EXPECT_EQ(Ids().last(), u"4104"_s);   // no name
  // The rows keep their records.
  EXPECT_EQ(g.RowData(g.Rows() - 1), 4);
  // Takes the record number, not the row. Record 4 has moved to the last row, and the colour has
  // to follow it there.
  racermember::ColourName(g, 4, 5);
  EXPECT_EQ(Back(g.Rows() - 1, 0), basData::GetMarkColor(5));
}

// The column decides what a cell opens: the name opens the racer, the motor and boat columns their
// data and the last two columns the races. An empty kind means that the cell is no link.
TEST_F(MemberDbTest, LinksOpenTheRacerBeforeTheMeetingTheMotorsPeriodAndTheRaces) {
  const std::vector<MemberRow> rows = Load();
  const racermember::MemberSenshu& m = rows[0].rec;
  EXPECT_EQ(racermember::LinkKind(m, 0), ViewOpeners::kRacerData);
  EXPECT_EQ(racermember::LinkKind(m, 1), QStringView());
  EXPECT_EQ(racermember::LinkKind(m, 13), ViewOpeners::kMotorBoatData);
  EXPECT_EQ(racermember::LinkKind(m, 15), ViewOpeners::kMotorBoatData);
  // Both columns hold races. Race 1 has results and opens these, while race 7 has none yet and
  // opens its race card.
  EXPECT_EQ(racermember::LinkKind(m, 16), ViewOpeners::kSeiseki);
  EXPECT_EQ(racermember::LinkKind(m, 17), ViewOpeners::kShusohyo);
  EXPECT_EQ(racermember::LinkKind(rows[1].rec, 17), QStringView());
  EXPECT_EQ(racermember::LinkKind(rows[3].rec, 0), QStringView());  // not in Ｔ選手情報

  const ViewOpeners::OpenArgs racer = racermember::LinkArgs(m, 0, 1, kDay);
  EXPECT_EQ(racer.intSenshuID, 4101);
  EXPECT_EQ(racer.datKikanFrom.value(), vt::ToSerial(2013, 12, 1));
  // The period ends on the day before the meeting, so the figures are those known when it began.
  EXPECT_EQ(racer.datKikanTo.value(), vt::ToSerial(2014, 4, 30));
  const ViewOpeners::OpenArgs motor = racermember::LinkArgs(m, 11, 1, kDay);
  EXPECT_EQ(motor.intMotorBoat, 1);
  EXPECT_EQ(motor.intJyo, 1);
  EXPECT_EQ(motor.intNumber, 12);
  // The change day identifies which motor is meant, as numbers are given out again. It is also the
  // start of the period, since earlier races belong to another motor with this number.
  EXPECT_EQ(motor.datChange.value(), vt::ToSerial(2014, 1, 10));
  EXPECT_EQ(motor.datKikanFrom.value(), vt::ToSerial(2014, 1, 10));
  EXPECT_EQ(motor.datKikanTo.value(), vt::ToSerial(2014, 4, 30));
  const ViewOpeners::OpenArgs boat = racermember::LinkArgs(m, 14, 1, kDay);
  EXPECT_EQ(boat.intMotorBoat, 2);
  EXPECT_EQ(boat.intNumber, 34);
  EXPECT_EQ(boat.datChange.value(), vt::ToSerial(2013, 12, 1));
  // The race number in the ID is that of the race in the cell, 7, and not the position of the
  // column.
  EXPECT_EQ(racermember::LinkArgs(m, 17, 1, kDay).lngRaceID, basFunction::MakeRaceID(kDay, 1, 7));
}

// --- Web menu -------------------------------------------------------------------------

struct WebCase {
  // One menu item on one day. A lower grade number is a higher grade: 3 still has a points page
  // and 4 does not.
  const char16_t* key;
  QDate day;
  int grade;
  bool enabled;
};
void PrintTo(const WebCase& c, std::ostream* os) {
  *os << QString::fromUtf16(c.key).toStdString() << ' ' << c.day.toString(u"yyyy-MM-dd"_s).toStdString()
      << " grade " << c.grade;
}

class WebItemTest : public testing::TestWithParam<WebCase> {};

// The day limit applies to the items that open official pages. The venue's own site and the
// broadcast item stay enabled on the day before it, too.
TEST_P(WebItemTest, OfficialPagesExistFromJuly2003AndPointsOnlyForHighGrades) {
  const WebCase& c = GetParam();
  EXPECT_EQ(racermember::WebItemEnabled(QString::fromUtf16(c.key), vt::ToSerial(c.day), c.grade), c.enabled);
}

// The cases stand on both sides of each limit: 21 and 22 July 2003 for the day, grades 3 and 4 for
// the points page. The lower-case key with grade 5 must be disabled as well.
INSTANTIATE_TEST_SUITE_P(Cases, WebItemTest,
                         testing::Values(WebCase{u"WebMember", {2003, 7, 21}, 1, false},
                                         WebCase{u"WebZenken", {2003, 7, 21}, 1, false},
                                         WebCase{u"WebMember", {2003, 7, 22}, 5, true},
                                         WebCase{u"WebHaito", {2003, 7, 22}, 5, true},
                                         WebCase{u"WebTokuten", {2003, 7, 22}, 3, true},
                                         WebCase{u"WebTokuten", {2014, 5, 1}, 4, false},
                                         WebCase{u"webtokuten", {2014, 5, 1}, 5, false},
                                         WebCase{u"WebHP", {2003, 7, 21}, 5, true},
                                         WebCase{u"WebCAST", {2003, 7, 21}, 5, true}));

// The result is either a full address or the key of a venue link, and linkKey tells which. A
// caller has to look at it before opening anything. Venue numbers have two digits in both forms,
// so venue 1 gives jcd=01 and LinkHP01.
TEST(MemberWeb, ItemsOpenTheVenueDaysPagesAndTheVenuesLinks) {
  // Starts as true, so that the false expected after the first call proves that the function sets
  // it.
  bool linkKey = true;
  EXPECT_EQ(
      racermember::WebItemTarget(u"WebMember", 1, kDay, &linkKey),
      basMenu::GetSiteAddress(basMenu::kSiteOfficial) + u"/owpc/pc/race/raceindex?jcd=01&hd=20140501"_s);
  EXPECT_FALSE(linkKey);
  EXPECT_EQ(
      racermember::WebItemTarget(u"WebTokuten", 12, kDay, &linkKey),
      basMenu::GetSiteAddress(basMenu::kSiteOfficial) + u"/owpc/pc/race/pointrank?jcd=12&hd=20140501"_s);
  EXPECT_FALSE(linkKey);
  EXPECT_EQ(racermember::WebItemTarget(u"WebHP", 1, kDay, &linkKey), u"LinkHP01"_s);
  EXPECT_TRUE(linkKey);
  EXPECT_EQ(racermember::WebItemTarget(u"WebLive", 24, kDay, &linkKey), u"LinkLive24"_s);
  EXPECT_TRUE(linkKey);
  // An unknown key gives an empty target and no error.
  EXPECT_EQ(racermember::WebItemTarget(u"Web", 24, kDay, &linkKey), QString());
}

TEST(MemberWeb, TheBroadcastItemOpensTheOfficialVenuePageWhileItsSiteIsUnset) {
  // Has to exist before the first setting is read or written, since the test depends on the
  // broadcast site being unset at the start.
  SettingsSandbox sandbox;
  bool linkKey = true;
  // Like the venue links: the broadcast site's race page is not one the
  // official site has.
  EXPECT_EQ(racermember::WebItemTarget(u"WebCAST", 3, kDay, &linkKey), basMenu::GetLinkUrl(u"LinkHP03"_s));
  EXPECT_EQ(racermember::WebItemTarget(u"WebCAST", 3, kDay, &linkKey),
            basMenu::GetSiteAddress(basMenu::kSiteOfficial) + u"/owpc/pc/race/raceindex?jcd=03"_s);
  // The venue link has already been turned into its address, so the caller must not look it up
  // again as a key.
  EXPECT_FALSE(linkKey);
  // From here on the configured site is used. The value ends with a slash and the page is appended
  // directly to it.
  basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kAppKey + u"\\Option"_s,
                             basMenu::kSiteCast, basRegistry::REG_SZ, u"https://cast.example.jp/"_s);
  EXPECT_EQ(racermember::WebItemTarget(u"WebCAST", 3, kDay, &linkKey),
            u"https://cast.example.jp/race/index.html?jo=03"_s);
}

// --- Export ---------------------------------------------------------------------------

TEST_F(MemberDbTest, TheTextExportIsTheGoldenFileAndTheCsvTheList) {
  Load();
  // The export writes the rows in the order of the grid, so the expected file depends on this
  // sort.
  racermember::SortGrid(g, 9, 2);
  const QByteArray text = Written(1);
  QFile golden(testsupport::TestSourcePath(QStringLiteral("racer/golden/member.txt")));
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  // Compared as bytes; the decoded text is added only to make a failure readable.
  EXPECT_EQ(text, golden.readAll()) << vt::cp932::Decode(text).toStdString();
  const QStringList csv = vt::cp932::Decode(Written(2)).split(u"\r\n"_s);
  EXPECT_EQ(csv[0],
            u"選手名,登録番号,期,年齢,支部,級別,１着率,２連率,３連率,勝率,No.,２連率,勝率,評価Ｐ,No.,"
            u"２連率,１,２"_s);
  EXPECT_EQ(csv[2], u"山本一,4101,90,28,群馬,A1,25.0%,45.0%,60.0%,6.55,12,38.0%,6.20,+1.25,34,30.0%,1R,7R"_s);
  // Type 3 writes no content. Because the path is shared, this also shows that the list written
  // just before is no longer in the file.
  EXPECT_TRUE(Written(3).isEmpty());
}

}  // namespace

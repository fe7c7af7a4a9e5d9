// The race card's grids as a load fills them: the header rows and labels,
// the entrant grid, the racers' other races, the four tab grids and the
// motor and boat marks and memos.

#include "racecard/shusohyogrids.h"

#include <gtest/gtest.h>

#include <ostream>

#include "common/basData.h"
#include "common/basDataSave.h"
#include "common/basFunction.h"
#include "platform/cp932.h"
#include "platform/textfilewriter.h"
#include "racecard/racecard_fixture.h"

namespace testing_racecard {
namespace {

using vt::Variant;

// Columns of grdMotorBoat that hold the motor number and the boat number. The mark's back colour
// and the memo's icon are looked for in these same two cells.
constexpr int kMotorCol = 1, kBoatCol = 6;

// ---------------------------------------------------------------- header

TEST_F(RaceCardTest, HeaderShowsTheMeetingAndTheRace) {
  Meeting(1001, kJyo, kDay, {{u"グレードコード"_s, 4}, {u"女子限定"_s, true}, {u"開催名"_s, u"今節杯"_s}});
  // The race lies two days after the meeting's first day, so it must read as day 3: (kDay + 2) -
  // kDay + 1. The closing time is a date serial whose fraction is the time of day: 15.5 / 24 is
  // 15:30.
  const qint32 race = rows_.Race(kDay + 2, kJyo, 5,
                                 {{u"Ｒグレードコード"_s, 4},
                                  {u"競走名"_s, u"準優勝戦"_s},
                                  {u"競走種別コード"_s, 2},
                                  {u"進入固定"_s, true},
                                  {u"距離"_s, 1800},
                                  {u"電話投票締切時刻"_s, Variant::Date(kDay + 2 + 15.5 / 24)}});
  rows_.Entrant(race, 1, 4001);

  Load(race);
  EXPECT_EQ(labels_.lblDate, u"2024/05/12"_s);
  EXPECT_EQ(labels_.lblJyo, u"平和島"_s);
  EXPECT_EQ(labels_.lblRNumber, u"5R"_s);
  vt::FlexGrid& k = grids_.grdKaisai;
  EXPECT_EQ(Look(k, 0, 0).text, u"ＧⅢ"_s);
  // Colours are OLE values in blue, green, red order, so 0x0000CC is a red, not a blue.
  EXPECT_EQ(Look(k, 0, 0).fore, 0x0000CCu);  // women only
  EXPECT_EQ(k.TextMatrix(0, 1), u"今節杯"_s);
  EXPECT_EQ(k.TextMatrix(0, 2), u"3日間"_s);
  EXPECT_EQ(k.TextMatrix(0, 3), u"第3日"_s);
  vt::FlexGrid& r = grids_.grdRace;
  EXPECT_EQ(Look(r, 0, 0).text, u"準優勝戦"_s);
  EXPECT_EQ(Look(r, 0, 0).fore, basData::GetShubetuColor(2));
  EXPECT_EQ(Look(r, 0, 1).text, u"進入固定"_s);
  EXPECT_EQ(Look(r, 0, 1).fore, 0x0000CCu);
  EXPECT_EQ(r.TextMatrix(0, 2), u"1800m"_s);
  EXPECT_EQ(r.TextMatrix(0, 3), u"15時30分"_s);
  // The load also leaves the meeting's figures in the state, as values rather than as the text
  // shown in the grids.
  EXPECT_EQ(state_.datShonichi, kDay);
  EXPECT_EQ(state_.intGradeCode, 4);
  EXPECT_EQ(state_.intNichiji, 3);
}

// ---------------------------------------------------------------- entrant grid

struct DateCase {
  const char* what;
  double date;
  QString header;
};
// GoogleTest finds PrintTo through the namespace of its argument, so it has to stand beside the
// type. With it a failing case is reported by its name instead of a dump of its bytes.
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.what; }

class BranchHeader : public RaceCardTest, public testing::WithParamInterface<DateCase> {};

// The meeting and its race share one date, and that date alone picks the heading. The heading
// fills two header rows, 0 and 1, and both must carry it; the boats follow from row 2, so boat b
// is in row b + 1. The cell under the heading does not depend on the date: code 13 reads 東京 in
// both cases.
TEST_P(BranchHeader, NamesTheAddressBeforeApril2014) {
  Meeting(1001, kJyo, GetParam().date);
  const qint32 race = rows_.Race(GetParam().date, kJyo, 1);
  rows_.Entrant(race, 1, 4001, {{u"住所コード"_s, 13}});

  Load(race);
  EXPECT_EQ(grids_.grdShusohyo.TextMatrix(0, 7), GetParam().header);
  EXPECT_EQ(grids_.grdShusohyo.TextMatrix(1, 7), GetParam().header);
  EXPECT_EQ(grids_.grdShusohyo.TextMatrix(2, 7), u"東京"_s);
}

// The last day of the old heading and the first day of the new one, so a limit wrong by a single
// day fails one of the two.
INSTANTIATE_TEST_SUITE_P(Cases, BranchHeader,
                         testing::Values(DateCase{"2014-03-31", vt::ToSerial(2014, 3, 31), u"住所"_s},
                                         DateCase{"2014-04-01", vt::ToSerial(2014, 4, 1), u"支部"_s}));

struct JikoCase {
  const char* what;
  double date;
  // Variants rather than integers, so that a case can put a null into the database.
  Variant points, starts;
  QString text;
  vt::OleColor fore;
};
void PrintTo(const JikoCase& c, std::ostream* os) { *os << c.what; }

class AccidentRate : public RaceCardTest, public testing::WithParamInterface<JikoCase> {};

// The rate is the points divided by the starts, with two decimals and padded to five characters: 3
// / 20 gives " 0.15", 12 / 1 gives "12.00". Zero starts must give " 0.00" and not a division by
// zero, while null starts leave the cell empty. The grey depends on the date alone, so even the
// empty cell has it.
TEST_P(AccidentRate, IsPointsPerStartGreyFromMay2005) {
  const JikoCase& c = GetParam();
  Meeting(1001, kJyo, c.date);
  const qint32 race = rows_.Race(c.date, kJyo, 1);
  rows_.Entrant(race, 1, 4001, {{u"事故点合計"_s, c.points}, {u"今期出走回数"_s, c.starts}});

  Load(race);
  const CellLook cell = Look(grids_.grdShusohyo, 2, 13);
  EXPECT_EQ(cell.text, c.text);
  EXPECT_EQ(cell.fore, c.fore);
}

// Date serials count days, so subtracting 1 gives 2005-04-30, the last day that keeps the default
// colour.
const double k20050501 = vt::ToSerial(2005, 5, 1);
INSTANTIATE_TEST_SUITE_P(
    Cases, AccidentRate,
    testing::Values(JikoCase{"3 points over 20 starts", k20050501, 3, 20, u" 0.15"_s, 0x999999},
                    JikoCase{"no starts", k20050501, 5, 0, u" 0.00"_s, 0x999999},
                    JikoCase{"two digits", k20050501, 12, 1, u"12.00"_s, 0x999999},
                    JikoCase{"the day before grey", k20050501 - 1, 3, 20, u" 0.15"_s, 0},
                    JikoCase{"starts null", k20050501, 3, vt::null, QString(), 0x999999}));

// Boat 1: a registered woman with a mark and a memo; boat 2: a racer
// without a Ｔ選手情報 row; boat 4: no entrant row.
class EntrantGrid : public RaceCardTest {
 protected:
  // The rows must be in the database before Load reads them, so a test that needs other rows has
  // to add them and load again.
  void SetUp() override {
    race_ = TheRace();
    rows_.Racer(4001, u"山田花子"_s,
                {{u"養成期"_s, 95},
                 {u"生年月日"_s, Variant::Date(vt::ToSerial(1990, 5, 12))},
                 {u"性別コード"_s, 2},
                 {u"マーク"_s, 3},
                 {u"メモ"_s, u"まくり巧者"_s}});
    // Both boats get the same figures, so whatever differs between their rows comes from the
    // racer's own record. Rates are stored as integers: 一着率 in tenths of a percent (234 is 23.4%),
    // 勝率 in hundredths (645 is 6.45). The null 三連率 is there to test a missing rate.
    const Fields figures = {{u"住所コード"_s, 27}, {u"前検体重"_s, 47},     {u"級コード"_s, 1},
                            {u"能力指数"_s, 55},   {u"Ｆ回数"_s, 2},        {u"Ｌ回数"_s, 0},
                            {u"一着率"_s, 234},    {u"二連率"_s, 456},      {u"三連率"_s, vt::null},
                            {u"勝率"_s, 645},      {u"モーター番号"_s, 11}, {u"ボート番号"_s, 40},
                            {u"開催参加日"_s, 1}};
    rows_.Entrant(race_, 1, 4001, figures);
    rows_.Entrant(race_, 2, 4002, figures);
    Load(race_);
  }
  qint32 race_ = 0;
};

// Name, term, age, mark and memo come from the racer's record, the remaining columns from the
// entrant row. The term is padded to three characters, hence " 95".
TEST_F(EntrantGrid, ShowsTheRegisteredRacer) {
  vt::FlexGrid& g = grids_.grdShusohyo;
  const CellLook name = Look(g, 2, 3);
  EXPECT_EQ(name.text, u"山田花子"_s);
  EXPECT_EQ(name.back, basData::GetMarkColor(3));
  EXPECT_EQ(name.fore, basData::GetSeibetuColor(2));
  EXPECT_TRUE(name.picture);  // the memo icon
  EXPECT_EQ(g.TextMatrix(2, 4), u"4001"_s);
  EXPECT_EQ(g.TextMatrix(2, 5), u" 95"_s);
  EXPECT_EQ(g.TextMatrix(2, 6), u"34"_s);  // on 2024-05-12, born 1990-05-12
  EXPECT_EQ(g.TextMatrix(2, 7), u"大阪"_s);
  EXPECT_EQ(g.TextMatrix(2, 8), u"47"_s);
  EXPECT_EQ(g.TextMatrix(2, 9), u"A1"_s);
  EXPECT_EQ(g.TextMatrix(2, 10), u"55"_s);
  EXPECT_EQ(state_.strSenshuName[0], u"山田花子"_s);
  EXPECT_EQ(state_.SenshuInfo[0].SenshuID, 4001);
}

// A count of 0 is left empty, not written as "0". A rate's bar is as long as its whole percent, so
// 23.4% gives 23, and a null rate has neither text nor bar.
TEST_F(EntrantGrid, ShowsCountsRatesAndBars) {
  vt::FlexGrid& g = grids_.grdShusohyo;
  const CellLook f = Look(g, 2, 11);
  EXPECT_EQ(f.text, u"2"_s);
  EXPECT_TRUE(f.bold);
  EXPECT_EQ(g.TextMatrix(2, 12), QString());  // L回数 0
  const CellLook first = Look(g, 2, 14);
  EXPECT_EQ(first.text, u"23.4%"_s);
  EXPECT_EQ(first.flood, 23);
  EXPECT_EQ(first.floodColor, 0x66CCFFu);
  EXPECT_EQ(Look(g, 2, 15).floodColor, 0xFFCCCCu);
  const CellLook third = Look(g, 2, 16);  // null
  EXPECT_EQ(third.text, QString());
  EXPECT_EQ(third.flood, 0);
  const CellLook rate = Look(g, 2, 17);
  EXPECT_EQ(rate.text, u" 6.45"_s);
  EXPECT_TRUE(rate.bold);
}

TEST_F(EntrantGrid, AnUnregisteredRacerHasNoNameTermAgeOrMark) {
  vt::FlexGrid& g = grids_.grdShusohyo;
  const CellLook name = Look(g, 3, 3);
  EXPECT_EQ(name.text, QString());
  EXPECT_EQ(name.back, 0u);
  EXPECT_FALSE(name.picture);
  EXPECT_EQ(g.TextMatrix(3, 5), QString());
  EXPECT_EQ(g.TextMatrix(3, 6), QString());
  EXPECT_EQ(g.TextMatrix(3, 4), u"4002"_s);
  EXPECT_EQ(g.TextMatrix(3, 7), u"大阪"_s);
  EXPECT_EQ(g.TextMatrix(3, 17), u" 6.45"_s);
  // The two state arrays differ here on purpose: SenshuInfo holds an ID only for a racer with a
  // record, while intTeibanSenshuID keeps the number from the entrant row. Code that needs the
  // number of an unregistered racer has to take the second.
  EXPECT_EQ(state_.SenshuInfo[1].SenshuID, 0);
  EXPECT_EQ(state_.intTeibanSenshuID[1], 4002);
  EXPECT_EQ(state_.strSenshuName[1], QString());
}

// Boat 4 is in row 5 of the grids and at index 3 of the state's arrays. Column 0 keeps the boat
// number, so the check for empty cells starts at column 1. The five grids must agree, or a boat's
// row would shift from one tab to the next.
TEST_F(EntrantGrid, ABoatWithoutAnEntrantShowsOnlyItsNumber) {
  for (vt::FlexGrid* g : {&grids_.grdShusohyo, &grids_.grdSeiseki, &grids_.grdCourse, &grids_.grdMotorBoat,
                          &grids_.grdInputData}) {
    EXPECT_EQ(g->TextMatrix(5, 0), u"4"_s);
    for (int c = 1; c < g->Cols(); ++c) EXPECT_EQ(g->TextMatrix(5, c), QString()) << c;
  }
  EXPECT_EQ(state_.intTeibanSenshuID[3], 0);
}

TEST_F(RaceCardTest, OtherRacesOfTheDayShowTheirNumbers) {
  const qint32 race = TheRace();
  rows_.Entrant(race, 1, 4001);
  rows_.Entrant(race, 2, 4002);
  rows_.Entrant(race, 3, 4003);
  // Race IDs can be reckoned with: adding 1 moves to the next race of the day, adding 100 to the
  // next venue. TheRace is race 5, so + 4 is race 9. The racer starts there from another boat,
  // which shows that the match goes by racer and not by boat.
  rows_.Entrant(race + 4, 6, 4001);                     // race 9, same venue and day
  rows_.Entrant(race + 7, 2, 4002);                     // race 12
  rows_.Entrant(race - 100 * kJyo + 100 * 5, 1, 4003);  // race 5 at venue 5: another venue

  Load(race);
  vt::FlexGrid& g = grids_.grdShusohyo;
  EXPECT_EQ(g.TextMatrix(2, 18), u" 9R"_s);
  EXPECT_EQ(g.TextMatrix(3, 18), u"12R"_s);
  EXPECT_EQ(g.TextMatrix(4, 18), QString());
  EXPECT_EQ(state_.SenshuInfo[0].HayamiRaceID, race + 4);
  EXPECT_EQ(state_.SenshuInfo[1].HayamiRaceID, race + 7);
  // The race at venue 5 has the same day and racer but must not be found, so the ID stays 0, the
  // value for no other race.
  EXPECT_EQ(state_.SenshuInfo[2].HayamiRaceID, 0);
}

// ---------------------------------------------------------------- tab grids

TEST_F(RaceCardTest, RecentResultsOfARacerWithoutRaces) {
  // The racer's only entrant row is the one in this race, and the counts are still 0: the race on
  // the card is not among its own past results. The averages and rates are taken from the entrant
  // row as stored, so they show even without past races: 16 reads ".16", 325 reads "3.25", 855
  // reads "85.5%".
  const qint32 race = TheRace();
  rows_.Entrant(race, 1, 4001,
                {{u"平均Ｓタイミング"_s, 16},
                 {u"平均Ｓ順位"_s, 325},
                 {u"平均展示順位"_s, vt::null},
                 {u"回収率"_s, 855},
                 {u"当地二連率"_s, 333},
                 {u"当地勝率"_s, 712}});

  Load(race);
  vt::FlexGrid& g = grids_.grdSeiseki;
  EXPECT_EQ(g.TextMatrix(2, 1), u"  0"_s);
  EXPECT_EQ(g.TextMatrix(2, 2), u"0 - 0 - 0 - 0"_s);
  EXPECT_EQ(g.TextMatrix(2, 3), u".16"_s);
  EXPECT_EQ(g.TextMatrix(2, 4), u"3.25"_s);
  EXPECT_EQ(g.TextMatrix(2, 5), QString());
  const CellLook recovery = Look(g, 2, 6);
  EXPECT_EQ(recovery.text, u"85.5%"_s);
  EXPECT_EQ(recovery.fore, 0x6600FFu);
  EXPECT_EQ(Look(g, 2, 7).text, u"33.3%"_s);
  EXPECT_EQ(Look(g, 2, 7).floodColor, 0xFFCCCCu);
  EXPECT_TRUE(Look(g, 2, 8).bold);
  EXPECT_EQ(g.TextMatrix(2, 8), u" 7.12"_s);
  // Unlike the F and L counts of the entrant grid, a zero is written out here.
  for (int c = 1; c <= 12; ++c) EXPECT_EQ(grids_.grdCourse.TextMatrix(2, c), u"0"_s) << c;
}

// 300 is more than the 255 a byte can hold, so a count kept in a byte would wrap to 44.
TEST_F(RaceCardTest, MoreThan255StartsAreCounted) {
  const qint32 race = TheRace();
  rows_.Entrant(race, 3, 4001);
  // One transaction around the loop spares a commit for each of the 300 rows. It must be committed
  // before the load.
  db().BeginTrans();
  // i / 3 is the day and 1 + i % 3 the race, so the 300 IDs are distinct and cover 100 days,
  // 2023-12-01 to 2024-03-09, before the race on the card. i % 4 == 0 holds for 75 of them, which
  // gives 75 wins and 225 fourth places.
  for (int i = 0; i < 300; ++i) {
    // Three races a day at venue 5 from the period's first day, boat 3,
    // course 3, every fourth a win.
    rows_.Entrant(basFunction::MakeRaceID(vt::ToSerial(2023, 12, 1) + i / 3, 5, 1 + i % 3), 3, 4001,
                  {{u"着順"_s, i % 4 == 0 ? 1 : 4}, {u"選手着順点"_s, 5}, {u"進入コース"_s, 3}});
  }
  db().CommitTrans();

  Load(race);
  EXPECT_EQ(grids_.grdSeiseki.TextMatrix(4, 1), u"300"_s);
  EXPECT_EQ(grids_.grdSeiseki.TextMatrix(4, 2), u"75 - 0 - 0 - 225"_s);
  // Boat 3 is in row 4. As both boat and course are 3 in every past race, columns 3 and 9 both
  // hold the full count.
  EXPECT_EQ(grids_.grdCourse.TextMatrix(4, 3), u"300"_s);
  EXPECT_EQ(grids_.grdCourse.TextMatrix(4, 9), u"300"_s);
}

// The entrant row holds both rates, and the setting chooses between them at load time. The first
// load runs with the setting as the fixture leaves it; the second goes into the same grids and so
// must also overwrite the old value.
TEST_F(RaceCardTest, CourseRateFollowsTheStartExhibitionView) {
  const qint32 race = TheRace({{u"Ｓ展示入力"_s, true}});
  rows_.Entrant(race, 1, 4001, {{u"予想コース勝率"_s, 512}, {u"Ｓ展示コース勝率"_s, 634}});

  Load(race);
  EXPECT_EQ(Look(grids_.grdCourse, 2, 13).text, u" 6.34"_s);
  EXPECT_TRUE(Look(grids_.grdCourse, 2, 13).bold);
  basData::intStartExhibition = 0;
  Load(race);
  EXPECT_EQ(grids_.grdCourse.TextMatrix(2, 13), u" 5.12"_s);
}

struct PreRaceCase {
  const char* what;
  Fields fields;
  int col;
  QString text;
  // The defaults stand for a plain cell, so a case names a colour or bold only where it expects
  // one.
  vt::OleColor fore = 0;
  bool bold = false;
};
void PrintTo(const PreRaceCase& c, std::ostream* os) { *os << c.what; }

class PreRaceCell : public RaceCardTest, public testing::WithParamInterface<PreRaceCase> {};

// The entrant row gets only the fields of the case, so the others are missing and must not disturb
// the cell under test.
TEST_P(PreRaceCell, Shows) {
  const PreRaceCase& c = GetParam();
  const qint32 race = TheRace();
  rows_.Entrant(race, 1, 4001, c.fields);

  Load(race);
  const CellLook cell = Look(grids_.grdInputData, 2, c.col);
  EXPECT_EQ(cell.text, c.text);
  EXPECT_EQ(cell.fore, c.fore);
  EXPECT_EQ(cell.bold, c.bold);
}

// Zero means different things by column: a course or exhibition time of 0 is empty, a timing of 0
// reads " .00" and a tilt of 0 reads " 0.0". A negative timing is a flying start, -5 giving
// "F.05", and -32768, the lowest 16-bit value, is a flying start without a time. A missing rank
// leaves a full-width space, so the times stay aligned with those that have a circled number. A
// weight turns red when its adjustment is not 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreRaceCell,
    testing::Values(
        PreRaceCase{"course", {{u"Ｓ展示コース"_s, 2}}, 1, u"2"_s},
        PreRaceCase{"course 0", {{u"Ｓ展示コース"_s, 0}}, 1, QString()},
        PreRaceCase{"flying -5", {{u"Ｓ展示Ｓタイミング"_s, -5}}, 2, u"F.05"_s},
        PreRaceCase{"timing 0", {{u"Ｓ展示Ｓタイミング"_s, 0}}, 2, u" .00"_s},
        PreRaceCase{"timing 12", {{u"Ｓ展示Ｓタイミング"_s, 12}}, 2, u" .12"_s},
        PreRaceCase{"flying, no time", {{u"Ｓ展示Ｓタイミング"_s, -32768}}, 2, u"F   "_s},
        PreRaceCase{"timing null", {}, 2, QString()},
        PreRaceCase{
            "exhibition 678, rank 1", {{u"展示タイム"_s, 678}, {u"展示タイム順位"_s, 1}}, 3, u"6.78 ①"_s},
        PreRaceCase{"exhibition without rank", {{u"展示タイム"_s, 678}}, 3, u"6.78 　"_s},
        PreRaceCase{"exhibition 0", {{u"展示タイム"_s, 0}, {u"展示タイム順位"_s, 1}}, 3, QString()},
        PreRaceCase{"exhibition null", {{u"展示タイム順位"_s, 1}}, 3, QString()},
        PreRaceCase{"weight adjusted", {{u"体重"_s, 505}, {u"体重調整"_s, 10}}, 4, u"50.5"_s, 0xCC},
        PreRaceCase{"weight", {{u"体重"_s, 505}, {u"体重調整"_s, 0}}, 4, u"50.5"_s},
        PreRaceCase{"tilt", {{u"チルト"_s, -5}}, 5, u"-0.5"_s},
        PreRaceCase{"tilt 0", {{u"チルト"_s, 0}}, 5, u" 0.0"_s},
        PreRaceCase{"propeller 7", {{u"プロペラ"_s, 7}}, 6, u"Y"_s, 0xCC, true},
        PreRaceCase{"propeller 2", {{u"プロペラ"_s, 2}}, 6, u"新"_s},
        PreRaceCase{"piston rings", {{u"ピストンリング"_s, 2}}, 7, u"2"_s},
        PreRaceCase{"no piston", {{u"ピストン"_s, 0}}, 8, QString()},
        PreRaceCase{"gear case", {{u"ギアケース"_s, 1}}, 11, u"○"_s},
        PreRaceCase{"carrier body", {{u"キャリアボデー"_s, 1}}, 14, u"○"_s}));

struct PointCase {
  Variant point;
  QString text;
  vt::OleColor fore;
};
// These cases have no name of their own, so the expected text identifies them; the null case
// prints as an empty string.
void PrintTo(const PointCase& c, std::ostream* os) { *os << c.text.toStdString(); }

class MotorPoint : public RaceCardTest, public testing::WithParamInterface<PointCase> {};

// The point is stored in hundredths, 125 reading "+1.25". Plus and minus have their own colours,
// zero has a blank in place of the sign and the default colour, and null leaves the cell empty.
TEST_P(MotorPoint, IsSignedInItsColour) {
  const qint32 race = TheRace();
  rows_.Entrant(race, 1, 4001, {{u"モーター評価ポイント"_s, GetParam().point}});

  Load(race);
  const CellLook cell = Look(grids_.grdMotorBoat, 2, 5);
  EXPECT_EQ(cell.text, GetParam().text);
  EXPECT_EQ(cell.fore, GetParam().fore);
}

INSTANTIATE_TEST_SUITE_P(Cases, MotorPoint,
                         testing::Values(PointCase{125, u"+1.25"_s, 0x660000},
                                         PointCase{-30, u"-0.30"_s, 0xCC}, PointCase{0, u" 0.00"_s, 0},
                                         PointCase{vt::null, QString(), 0}));

// The motor and boat figures, also as the text export writes them (the
// headers centred over their columns, every column in its export width).
TEST_F(RaceCardTest, MotorAndBoatFigures) {
  // The two motor numbers (7 and 8) and the two boat numbers (40 and 41) differ so that the cell
  // shows which field it was read from. The normal database uses the first of each pair.
  const qint32 race = TheRace();
  rows_.Entrant(race, 1, 4001,
                {{u"モーター番号"_s, 7},
                 {u"番組表モーター番号"_s, 8},
                 {u"モーター出走回数"_s, 123},
                 {u"モーター二連率"_s, 415},
                 {u"モーター勝率"_s, 598},
                 {u"モーター評価ポイント"_s, 125},
                 {u"ボート番号"_s, 40},
                 {u"番組表ボート番号"_s, 41},
                 {u"ボート出走回数"_s, 8},
                 {u"ボート二連率"_s, 250},
                 {u"ボート勝率"_s, 1050},
                 {u"展示タイム"_s, 678}});

  Load(race);
  vt::FlexGrid& g = grids_.grdMotorBoat;
  EXPECT_EQ(g.TextMatrix(2, 1), u"  7"_s);
  EXPECT_EQ(g.TextMatrix(2, 2), u"123"_s);
  EXPECT_EQ(Look(g, 2, 3).text, u"41.5%"_s);
  EXPECT_EQ(Look(g, 2, 4).text, u" 5.98"_s);
  EXPECT_TRUE(Look(g, 2, 4).bold);
  EXPECT_EQ(g.TextMatrix(2, 6), u" 40"_s);
  EXPECT_EQ(g.TextMatrix(2, 7), u"  8"_s);
  EXPECT_EQ(Look(g, 2, 8).flood, 25);
  EXPECT_EQ(g.TextMatrix(2, 9), u"10.50"_s);
  EXPECT_EQ(grids_.grdInputData.TextMatrix(2, 3), u"6.78 　"_s);

  // The text is read back from memory through Bytes(), so the name given here does not matter. It
  // is decoded from CP932, where a full-width character takes two bytes, and the columns are lined
  // up by that width.
  vt::TextFileWriter file(u"unused"_s);
  // Ten entries, one for each of the grid's columns 0 to 9.
  basDataSave::WriteGridText(file, g, std::vector<int>(10, 1));
  const QStringList lines = vt::cp932::Decode(file.Bytes()).split(u"\r\n"_s);
  ASSERT_GE(lines.size(), 4);
  EXPECT_EQ(lines[0], u" 艇         モーター成績               ボート成績     "_s);
  EXPECT_EQ(lines[1], u" 番 No. 出走 ２連率  勝率 評価Ｐ No. 出走 ２連率  勝率"_s);
  EXPECT_EQ(lines[3], u"  1   7  123  41.5%  5.98  +1.25  40    8  25.0% 10.50"_s);

  // The eve-edition database: the programme's numbers, no pre-race data.
  basData::lngUseDatabase = 2;
  // Fresh grids, so an empty cell here cannot be confused with one left from the first load. The
  // exhibition time 678 is still in the database and showed in column 3 before, yet this load must
  // leave it out.
  RaceCardGrids eve;
  LoadRace(race, eve, state_);
  EXPECT_EQ(eve.grdMotorBoat.TextMatrix(2, 1), u"  8"_s);
  EXPECT_EQ(eve.grdMotorBoat.TextMatrix(2, 6), u" 41"_s);
  for (int c = 1; c < eve.grdInputData.Cols(); ++c) EXPECT_EQ(eve.grdInputData.TextMatrix(2, c), QString());
}

// ---------------------------------------------------------------- marks and memos

TEST_F(RaceCardTest, MotorAndBoatMarksAndMemosOfTheRacesUsePeriod) {
  // Boats 1 and 2 have different motors and boats, so a mark or memo put in the wrong row or
  // column shows up below.
  const qint32 race = TheRace();
  rows_.Entrant(race, 1, 4001, {{u"モーター番号"_s, 11}, {u"ボート番号"_s, 40}});
  rows_.Entrant(race, 2, 4002, {{u"モーター番号"_s, 12}, {u"ボート番号"_s, 41}});
  const double motorRenewal = vt::ToSerial(2024, 3, 1), boatRenewal = vt::ToSerial(2023, 6, 1);
  // ＭＢコード is 1 for motors and 2 for boats. The two have separate renewal dates, and the date is
  // part of the key of a mark or memo.
  for (const auto& [mb, date] : {std::pair{1, motorRenewal}, std::pair{2, boatRenewal}}) {
    testing_race::AddRow(db(), u"Ｔモーターボート変更日"_s,
                         {{u"場コード"_s, kJyo}, {u"ＭＢコード"_s, mb}, {u"日付"_s, Variant::Date(date)}});
  }
  // Adds a mark or a memo, whose tables share the key of venue, code, renewal date and number;
  // value adds the field that differs.
  const auto mbRow = [&](const QString& table, int mb, double date, int number, const Fields& value) {
    Fields f = {
        {u"場コード"_s, kJyo}, {u"ＭＢコード"_s, mb}, {u"日付"_s, Variant::Date(date)}, {u"番号"_s, number}};
    f.insert(f.end(), value.begin(), value.end());
    testing_race::AddRow(db(), table, f);
  };
  mbRow(u"Ｔモーターボートマーク"_s, 1, motorRenewal, 11, {{u"マーク"_s, 5}});
  mbRow(u"Ｔモーターボートマーク"_s, 1, motorRenewal - 365, 12, {{u"マーク"_s, 6}});  // an earlier period
  mbRow(u"Ｔモーターボートマーク"_s, 2, boatRenewal, 41, {{u"マーク"_s, 7}});
  mbRow(u"Ｔモーターボートメモ"_s, 2, boatRenewal, 40, {{u"メモ"_s, u"伸び型"_s}});

  Load(race);
  // The venue and both renewal dates stay in the state after the load; together they name the
  // period whose marks and memos are shown.
  EXPECT_EQ(state_.RaceJyo, kJyo);
  EXPECT_EQ(state_.ChangeMotor, motorRenewal);
  EXPECT_EQ(state_.ChangeBoat, boatRenewal);
  vt::FlexGrid& g = grids_.grdMotorBoat;
  EXPECT_EQ(Look(g, 2, kMotorCol).back, basData::GetMarkColor(5));
  // Motor 12 does have a mark, but under a renewal date 365 days earlier. A number is given out
  // anew at a renewal, so the old mark must not colour the present motor.
  EXPECT_EQ(Look(g, 3, kMotorCol).back, 0u);
  EXPECT_EQ(Look(g, 2, kBoatCol).back, 0u);
  EXPECT_EQ(Look(g, 3, kBoatCol).back, basData::GetMarkColor(7));
  // Boat 40 has a memo without a mark and boat 41 a mark without a memo: the icon and the colour
  // must appear independently of each other.
  EXPECT_TRUE(Look(g, 2, kBoatCol).picture);
  EXPECT_FALSE(Look(g, 3, kBoatCol).picture);
  EXPECT_FALSE(Look(g, 2, kMotorCol).picture);
}

}  // namespace
}  // namespace testing_racecard

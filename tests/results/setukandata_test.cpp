// Loading of the series window: the entrants, the slots of the earlier
// races and the tallies.

#include "results/setukandata.h"

#include <gtest/gtest.h>

#include <ostream>

#include "results/setukan_fixture.h"
#include "support/dbtesting.h"
#include "support/storedodds.h"

namespace testing_results {
namespace {

using setukan::SetukanState;

// Checks how the load turns stored race rows into a SetukanState: which slot an earlier race takes
// and which starts enter a boat's tallies. Each table case writes a meeting through the fixture,
// loads the shown race by its id and checks the state that comes back; the single tests after the
// table cover entrants, copied fields, popularity and raised errors. Rows have to be written
// before the load, because the state is read from them. The class is declared ahead because
// LoadCase refers to it while the class itself is parameterised by LoadCase.
class SetukanLoad;

// One meeting's earlier races of boat 1 and what the load makes of them.
struct LoadCase {
  const char* name;
  // Writes the meeting and the starts; returns the shown race.
  std::function<qint32(SetukanLoad&)> build;
  // Handed to Load unchanged: 2 leaves out the races of the shown day itself, as the eve edition
  // case expects; the other cases use 1.
  qint32 lngUseDatabase;
  std::function<void(const SetukanState&)> check;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure;
// without it the struct would be dumped as raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface is used rather than TestWithParam because the fixture already brings in
// testing::Test, which must not be inherited twice. The using-declarations make the helpers
// public, since the lambdas of the table are not members of the class.
class SetukanLoad : public SetukanDataTest, public testing::WithParamInterface<LoadCase> {
 public:
  // Test access for the case builders.
  using SetukanDataTest::Day;
  using SetukanDataTest::Days;
  using SetukanDataTest::db;
  using SetukanDataTest::Shown;
  using SetukanDataTest::Start;
};

// Builds the id from day serial, venue and race number, with two decimal digits each for the last
// two. The cast drops any fraction before multiplying; a serial of 45000 gives 450,000,000, which
// still fits a qint32.
qint32 RaceIDOf(double datDate, int intRNumber) {
  return static_cast<qint32>(datDate) * 10000 + kJyo * 100 + intRNumber;
}
// Slots count from 1, two to a day: day d starts at (d - 1) * 2 + 1, so day 2 has slots 3 and 4. A
// result of 0 means that the slot is empty.
int RNumber(const SetukanState& s, int slot) { return s.RaceOf(1, slot).RNumber; }

const LoadCase kLoadCases[] = {
    {"TwoRacesOfADayTakeItsTwoSlotsInRaceOrder",
     [](SetukanLoad& x) {
       x.Days(3);
       // Race 9 is written before race 3 on purpose: the slots must follow the race number, not
       // the order of insertion.
       x.Start(kDay + 1, 9, 1);
       x.Start(kDay + 1, 3, 1);
       return x.Shown(3);
     },
     1,
     [](const SetukanState& s) {
       EXPECT_EQ(s.Nitiji, 3);
       EXPECT_EQ(RNumber(s, 3), 3);
       EXPECT_EQ(RNumber(s, 4), 9);
       EXPECT_EQ(s.SeisekiRaceIDOf(1, 3), RaceIDOf(kDay + 1, 3));
       EXPECT_EQ(s.SeisekiRaceIDOf(1, 4), RaceIDOf(kDay + 1, 9));
       EXPECT_EQ(RNumber(s, 1), 0);
     }},
    {"AThirdRaceOfADayIsOverwrittenButTallied",
     [](SetukanLoad& x) {
       x.Days(3);
       x.Start(kDay + 1, 2, 1, {{u"着順"_s, 1}});
       x.Start(kDay + 1, 5, 1, {{u"着順"_s, 2}});
       // Slots 3 and 4 are already taken by races 2 and 5, so race 8 shows only in the tallies:
       // three starts, and one each of first, second and third place.
       x.Start(kDay + 1, 8, 1, {{u"着順"_s, 3}});
       return x.Shown(3);
     },
     1,
     [](const SetukanState& s) {
       EXPECT_EQ(RNumber(s, 3), 2);
       EXPECT_EQ(RNumber(s, 4), 5);
       EXPECT_EQ(s.SenshuOf(1).ShussoKaisu, 3);
       EXPECT_EQ(s.SenshuOf(1).ChakuKaisu, (std::array<qint16, 4>{1, 1, 1, 0}));
       // No start here sets 選手着順点, so the 30 is the sum of the fixture's default points over all
       // three starts, the unplaced one included.
       EXPECT_EQ(s.SenshuOf(1).ChakujunTenGokei, 30);
     }},
    {"AnEarlierDaysRaceWithoutResultsIsSkipped",
     [](SetukanLoad& x) {
       x.Days(3);
       // The empty braces keep the default entrant fields; only the race's 競走成績 flag is turned
       // off. As the race is on day 1 and day 3 is shown, it must leave slot 1 empty and every
       // checked tally at 0.
       x.Start(kDay, 4, 1, {}, {{u"競走成績"_s, false}});
       return x.Shown(3);
     },
     1,
     [](const SetukanState& s) {
       EXPECT_EQ(RNumber(s, 1), 0);
       EXPECT_EQ(s.SenshuOf(1).ShussoKaisu, 0);
       EXPECT_EQ(s.SenshuOf(1).ChakuKaisu[3], 0);
     }},
    {"ASameDayRaceWithoutResultsIsPlacedButNotCounted",
     [](SetukanLoad& x) {
       x.Days(3);
       // Same flag as in the case before, but on the shown day: the race takes slot 5, (3 - 1) * 2
       // + 1, without a result id. Its exhibition rank is counted, while its null finish must not
       // fall into the last finish bucket.
       x.Start(kDay + 2, 4, 1,
               {{u"着順"_s, vt::null},
                {u"選手着順点"_s, vt::null},
                {u"展示タイム"_s, 678},
                {u"展示タイム順位"_s, 2}},
               {{u"競走成績"_s, false}});
       return x.Shown(3);
     },
     1,
     [](const SetukanState& s) {
       EXPECT_EQ(RNumber(s, 5), 4);
       EXPECT_EQ(s.SeisekiRaceIDOf(1, 5), 0);
       EXPECT_EQ(s.SenshuOf(1).ShussoKaisu, 0);
       EXPECT_EQ(s.SenshuOf(1).ChakuKaisu[3], 0);
       EXPECT_EQ(s.SenshuOf(1).TenjiJuniKaisu, 1);
     }},
    {"TheEveEditionLeavesOutTheRaceDay",
     [](SetukanLoad& x) {
       x.Days(3);
       x.Start(kDay + 1, 4, 1);
       // This start would take slot 5 and add an exhibition rank in the other edition. Here both
       // stay at 0, and only the start of the day before is counted.
       x.Start(kDay + 2, 4, 1, {{u"展示タイム順位"_s, 2}}, {{u"競走成績"_s, false}});
       return x.Shown(3);
     },
     2,
     [](const SetukanState& s) {
       EXPECT_EQ(RNumber(s, 5), 0);
       EXPECT_EQ(RNumber(s, 3), 4);
       EXPECT_EQ(s.SenshuOf(1).ShussoKaisu, 1);
       EXPECT_EQ(s.SenshuOf(1).TenjiJuniKaisu, 0);
     }},
    {"ADayHeldAgainUnderItsNumberKeepsTheLaterDate",
     [](SetukanLoad& x) {
       // The days are written one by one because two dates have to share number 2. Shown(4) is
       // then the fourth date but day number 3, which is why Nitiji is 3.
       x.Day(kDay, 1);
       x.Day(kDay + 1, 2);
       x.Day(kDay + 2, 2);
       x.Day(kDay + 3, 3);
       testing_race::AddRow(x.db(), u"Ｔ開催情報"_s,
                            {{u"開催ＩＤ"_s, 1001},
                             {u"場コード"_s, kJyo},
                             {u"初日"_s, vt::Variant::Date(kDay)},
                             {u"日数"_s, 4},
                             {u"期間"_s, 4},
                             {u"Ｓ展示ルール"_s, 1}});
       x.Start(kDay + 1, 1, 1);
       // Race 6 is on the later of the two dates numbered 2, so it takes slot 3. Race 1 of the
       // earlier date is neither placed in slot 4 nor counted as a start.
       x.Start(kDay + 2, 6, 1);
       return x.Shown(4);
     },
     1,
     [](const SetukanState& s) {
       EXPECT_EQ(s.Nitiji, 3);
       EXPECT_EQ(RNumber(s, 3), 6);
       EXPECT_EQ(RNumber(s, 4), 0);
       EXPECT_EQ(s.SenshuOf(1).ShussoKaisu, 1);
     }},
    {"AFlyingStartIsPlacedButLeftOutOfTheStartAverage",
     [](SetukanLoad& x) {
       x.Days(3);
       x.Start(kDay, 2, 1, {{u"Ｓタイミング"_s, -3}, {u"着順"_s, 13}, {u"選手着順点"_s, vt::null}});
       x.Start(kDay + 1, 2, 1, {{u"Ｓタイミング"_s, 15}});
       // Of the timings -3, 15 and 20 only the 15 may reach the average, giving a count of 1 and a
       // sum of 15: the flying start and the start with 着順 15 both stay out.
       x.Start(kDay + 1, 7, 1, {{u"Ｓタイミング"_s, 20}, {u"着順"_s, 15}});
       return x.Shown(3);
     },
     1,
     [](const SetukanState& s) {
       EXPECT_EQ(s.RaceOf(1, 1).ST.toInt(), -3);
       EXPECT_EQ(s.SenshuOf(1).STKaisu, 1);
       EXPECT_EQ(s.SenshuOf(1).STGokei, 15);
       EXPECT_EQ(s.SenshuOf(1).ShussoKaisu, 2);
       EXPECT_EQ(s.SenshuOf(1).ChakuKaisu[3], 1);
     }},
    {"OnlyAnEighteenHundredMetreTimeAbove1000IsABestTime",
     [](SetukanLoad& x) {
       x.Days(4);
       x.Start(kDay, 2, 1, {{u"レースタイム"_s, 1000}});
       x.Start(kDay + 1, 2, 1, {{u"レースタイム"_s, 1001}});
       x.Start(kDay + 2, 2, 1, {{u"レースタイム"_s, 990}}, {{u"距離"_s, 1200}});
       x.Start(kDay + 2, 5, 1, {{u"レースタイム"_s, 1085}});
       // 1001 remains as the best: 1000 is not above the limit, which is exclusive, and the later
       // 1085 is slower and must not replace it.
       return x.Shown(4);
     },
     1, [](const SetukanState& s) { EXPECT_EQ(s.SenshuOf(1).BestTime, 1001); }},
    {"ATenthDayAndASecondRaceOfDayNineAreTalliedInNoSlot",
     [](SetukanLoad& x) {
       x.Days(10);
       x.Start(kDay + 8, 3, 1);
       x.Start(kDay + 8, 9, 1);
       x.Start(kDay + 9, 1, 1);
       return x.Shown(10);
     },
     1,
     [](const SetukanState& s) {
       EXPECT_EQ(s.Nitiji, 10);
       // Day 9 starts at slot 17, (9 - 1) * 2 + 1, which goes to the lower race number. The day's
       // second race and the start on day 10 are still counted, hence three starts.
       EXPECT_EQ(RNumber(s, 17), 3);
       EXPECT_EQ(s.SenshuOf(1).ShussoKaisu, 3);
     }},
};

TEST_P(SetukanLoad, PlacesAndTallies) {
  // The build runs first and returns the id that the load needs; the check then sees only the
  // loaded state, not the database.
  const qint32 id = GetParam().build(*this);
  GetParam().check(Load(id, GetParam().lngUseDatabase));
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Cases, SetukanLoad, testing::ValuesIn(kLoadCases),
                         [](const testing::TestParamInfo<LoadCase>& p) { return std::string(p.param.name); });

TEST_F(SetukanDataTest, ReadsTheEntrantsAndTheirRacers) {
  Days(2);
  const qint32 id = rows_.Race(kDay + 1, kJyo, 12);
  rows_.Entrant(id, 1, 4001, {{u"モーター番号"_s, 12}, {u"ボート番号"_s, 12}, {u"開催参加日"_s, 2}});
  rows_.Racer(4001, u"山田太郎"_s, {{u"性別コード"_s, 2}, {u"マーク"_s, 3}});
  rows_.Entrant(id, 3, 4003);  // no profile row
  // Gives boat 3 an earlier race on day 1, to show that a missing profile does not keep the races
  // from loading.
  Start(kDay, 5, 3);
  const SetukanState s = Load(id);
  // The plain arrays count boats from 0 while the accessors count from 1: SenshuName[0] and
  // ShussoOf(1) are the same boat.
  EXPECT_EQ(s.SenshuName[0], u"山田太郎"_s);
  EXPECT_EQ(s.ShussoOf(1).SenshuID, 4001);
  EXPECT_EQ(s.ShussoOf(1).MotorNumber, 12);
  EXPECT_EQ(s.ShussoOf(1).BoatNumber, 12);
  EXPECT_EQ(s.ShussoOf(1).SankaBi, 2);
  EXPECT_EQ(s.Mark[0].toInt(), 3);
  EXPECT_EQ(s.Seibetu[0].toInt(), 2);
  // A racer without a profile: the number as name, no link, races loaded.
  EXPECT_EQ(s.SenshuName[2], u"4003"_s);
  EXPECT_EQ(s.ShussoOf(3).SenshuID, 0);
  EXPECT_TRUE(s.Mark[2].isNull());
  EXPECT_EQ(s.RaceOf(3, 1).RNumber, 5);
  // A missing boat: no number, no name, no races.
  EXPECT_EQ(s.TorokuBango[1], 0);
  EXPECT_TRUE(s.SenshuName[1].isEmpty());
  EXPECT_EQ(s.RaceOf(2, 1).RNumber, 0);
  // A boat without times holds the kNoBestTime marker, so code that shows or compares best times
  // has to test for it.
  EXPECT_EQ(s.SenshuOf(2).BestTime, setukan::kNoBestTime);
  EXPECT_EQ(s.Shonichi, kDay);
}

TEST_F(SetukanDataTest, CopiesTheFieldsOfARace) {
  Days(3, {{u"Ｓ展示ルール"_s, 2}});
  Start(kDay + 1, 7, 1,
        {{u"進入コース"_s, 2},
         {u"予想進入位置"_s, 1},
         {u"チルト"_s, -5},
         {u"プロペラ"_s, vt::null},
         {u"ピストンリング"_s, 2},
         {u"シリンダ"_s, 1},
         {u"着順詳細"_s, 21}},
        {{u"競走名"_s, u"予選"_s}, {u"競走種別コード"_s, 1}, {u"進入固定"_s, true}, {u"Ｓ展示入力"_s, true}});
  const SetukanState s = Load(Shown(3));
  const setukan::SetukanRace& r = s.RaceOf(1, 3);
  EXPECT_EQ(r.KyosoName, u"予選"_s);
  EXPECT_EQ(r.KyosoShubetu, 1);
  EXPECT_TRUE(r.ShinnyuKotei);
  EXPECT_EQ(r.YosoIchi.toInt(), 1);
  EXPECT_EQ(r.Tilt.toInt(), -5);
  // A null propeller becomes 0 because the field is a plain number, whereas the Variant fields,
  // such as Kimarite below, keep their null.
  EXPECT_EQ(r.Propeller, 0);
  // The part columns fill fixed positions: ピストンリング is the first and シリンダ the third. Parts without
  // a value are 0.
  EXPECT_EQ(r.Buhin, (std::array<quint8, 8>{2, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(r.ChakujunShosai.toInt(), 21);
  EXPECT_TRUE(r.Kimarite.isNull());
  EXPECT_EQ(s.SenshuOf(1).CourseKaisu, 1);
}

// A start whose row holds no 人気 takes the rank of the boat's final 単勝
// odds (equal odds sharing it), in its slot and in the average; a row's
// own 人気 stays, and a start without stored 単勝 odds has none.
TEST_F(SetukanDataTest, StartsWithoutTheirPopularityTakeTheRankOfTheirWinOdds) {
  Days(4);
  odds::OddsTables t;
  odds::InitOddsTable(t);
  // Boat 2 has the lowest odds and ranks first; boats 1 and 3 share 3.0 and therefore rank 2.
  testsupport::FillKind(t, odds::kTansho, {{1, 3.0}, {2, 1.5}, {3, 3.0}, {4, 8.0}, {5, 20.0}, {6, 50.0}}, 0);
  testsupport::StoreOdds(db(), Start(kDay, 2, 1), t, {odds::kTansho});
  testsupport::StoreOdds(db(), Start(kDay + 1, 4, 1, {{u"人気"_s, 5}}), t, {odds::kTansho});
  Start(kDay + 2, 6, 1);
  const SetukanState s = Load(Shown(4));
  EXPECT_EQ(s.RaceOf(1, 1).Ninki.toInt(), 2);
  EXPECT_EQ(s.RaceOf(1, 3).Ninki.toInt(), 5);
  EXPECT_TRUE(s.RaceOf(1, 5).Ninki.isNull());
  EXPECT_EQ(s.SenshuOf(1).NinkiKaisu, 2);
  // The derived rank 2 and the stored 5 make 7 over two starts; the start without odds adds to
  // neither figure.
  EXPECT_EQ(s.SenshuOf(1).NinkiGokei, 7);
}

// The race has its Ｓ展示入力 flag set, but the meeting keeps the fixture's default rule instead of 2,
// so the stored position must come back as null.
TEST_F(SetukanDataTest, ThePredictedPositionNeedsTheMeetingsRule) {
  Days(3);
  Start(kDay + 1, 7, 1, {{u"予想進入位置"_s, 1}}, {{u"Ｓ展示入力"_s, true}});
  EXPECT_TRUE(Load(Shown(3)).RaceOf(1, 3).YosoIchi.isNull());
}

// The race is written directly, without the day and meeting rows that Days would add. ErrorOf
// gives the number of the raised error, so anything but 0 passes.
TEST_F(SetukanDataTest, ARaceDayWithoutItsMeetingRowRaises) {
  const qint32 id = rows_.Race(kDay, kJyo, 1);
  EXPECT_NE(testing_db::ErrorOf([&] { Load(id); }), 0);
}

// Each time of 30000 fits in 16 bits, but their sum of 60000 does not. The load has to raise the
// overflow error rather than wrap round to -5536.
TEST_F(SetukanDataTest, ATallyBeyond32767Overflows) {
  Days(3);
  Start(kDay, 1, 1, {{u"展示タイム"_s, 30000}, {u"展示タイム順位"_s, 1}});
  Start(kDay + 1, 1, 1, {{u"展示タイム"_s, 30000}, {u"展示タイム順位"_s, 1}});
  EXPECT_EQ(testing_db::ErrorOf([&] { Load(Shown(3)); }), vt::ErrOverflow);
}

}  // namespace
}  // namespace testing_results

// The race form's data of one race, without the printer: the two small
// formatters, the rating terms, the racers' and motors' history walks on a
// fixture database, the prediction by sale and starters, and the entrant
// query of the day.

#include "printing/sinbundata.h"

#include <gtest/gtest.h>

#include "common/basFunction.h"
#include "common/globals.h"
#include "platform/dayserial.h"
#include "printfixture.h"
#include "support/testsession.h"

using namespace Qt::StringLiterals;
using testing_race::Fields;

namespace {

// total is the number of starts and counts holds three finish counts; the rest is derived from
// them.
struct ChakuCountCase {
  const char* name;
  qint32 total;
  std::array<qint32, 3> counts;
  int width;
  const char* expected;
};
void PrintTo(const ChakuCountCase& c, std::ostream* os) { *os << c.name; }

class ChakuCountTest : public testing::TestWithParam<ChakuCountCase> {};

TEST_P(ChakuCountTest, CountsAndTheRestRightAligned) {
  const ChakuCountCase& c = GetParam();
  // The rest is the total less the three counts. The four numbers are set to the width and joined
  // by hyphens.
  EXPECT_EQ(sinbun::FormatChakuCount(c.total, c.counts, c.width), QString::fromLatin1(c.expected));
}

// Rest: 10 - (3 + 2 + 1) = 4. NegativeRest: 3 - 5 = -2, printed with its sign and not raised to 0.
// TooWideKeepsItsLastDigits: 1234 in three places becomes 234, cut on the left so that the columns
// stay in line. WidthTwo: 300 - 18 = 282 becomes 82.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChakuCountTest,
    testing::Values(ChakuCountCase{"Rest", 10, {3, 2, 1}, 3, "  3-  2-  1-  4"},
                    ChakuCountCase{"NegativeRest", 3, {5, 0, 0}, 3, "  5-  0-  0- -2"},
                    ChakuCountCase{"Nothing", 0, {0, 0, 0}, 3, "  0-  0-  0-  0"},
                    ChakuCountCase{"TooWideKeepsItsLastDigits", 1234, {0, 0, 0}, 3, "  0-  0-  0-234"},
                    ChakuCountCase{"WidthTwo", 300, {12, 5, 1}, 2, "12- 5- 1-82"}),
    [](const testing::TestParamInfo<ChakuCountCase>& p) { return std::string(p.param.name); });

TEST(KimariteNameTest, TwoCharactersForTheCodesAndNothingElse) {
  const QStringList names = {u"不明"_s, u"逃げ"_s, u"まく"_s, u"ま差"_s,
                             u"差し"_s, u"抜き"_s, u"恵れ"_s, u"つけ"_s};
  // The list index is the code itself.
  for (int code = 0; code <= 7; ++code) EXPECT_EQ(sinbun::GetKimariteName(code), names[code]) << code;
  // Codes on both sides of 0 to 7 and a null give an empty name. Null is thus kept apart from code
  // 0, which has the name 不明.
  EXPECT_EQ(sinbun::GetKimariteName(8), QString());
  EXPECT_EQ(sinbun::GetKimariteName(-1), QString());
  EXPECT_EQ(sinbun::GetKimariteName(vt::Variant(vt::null)), QString());
}

// race is the day of the race and first the first day of its meeting. The terms run from the
// oldest to the newest, written as the year followed by 1 or 2. count says which of the four is in
// force, counted from 1.
struct TermCase {
  const char* name;
  double race, first;
  std::array<qint16, 4> terms;
  qint16 count;
};
void PrintTo(const TermCase& c, std::ostream* os) { *os << c.name; }

class KibetsuTermsTest : public testing::TestWithParam<TermCase> {};

TEST_P(KibetsuTermsTest, FourTermsAndTheOneInForce) {
  const TermCase& c = GetParam();
  sinbun::RaceData data;
  // The race day is passed inside the race id, the meeting's first day as a date of its own; the
  // two can fall on different sides of a boundary.
  sinbun::SetKibetsuTerms(data, basFunction::MakeRaceID(c.race, 4, 1), c.first);
  EXPECT_EQ(data.KibetsuKi, c.terms);
  EXPECT_EQ(data.KibetsuCount, c.count);
}

// JuneMeeting and JulyMeeting share the list that ends with 20241. The meeting begun on 5 June
// still has the third term, 20232, in force; the one begun on 1 July has the fourth, 20241. For
// March the list ends one term earlier, with 20232, and that last one is in force.
INSTANTIATE_TEST_SUITE_P(Days, KibetsuTermsTest,
                         testing::Values(TermCase{"March",
                                                  vt::ToSerial(2024, 3, 15),
                                                  vt::ToSerial(2024, 3, 13),
                                                  {20221, 20222, 20231, 20232},
                                                  4},
                                         TermCase{"JuneMeeting",
                                                  vt::ToSerial(2024, 6, 10),
                                                  vt::ToSerial(2024, 6, 5),
                                                  {20222, 20231, 20232, 20241},
                                                  3},
                                         TermCase{"JulyMeeting",
                                                  vt::ToSerial(2024, 7, 2),
                                                  vt::ToSerial(2024, 7, 1),
                                                  {20222, 20231, 20232, 20241},
                                                  4},
                                         TermCase{"DecemberMeeting",
                                                  vt::ToSerial(2023, 12, 3),
                                                  vt::ToSerial(2023, 11, 30),
                                                  {20221, 20222, 20231, 20232},
                                                  3},
                                         TermCase{"OctoberMeetingInNovember",
                                                  vt::ToSerial(2023, 11, 1),
                                                  vt::ToSerial(2023, 10, 30),
                                                  {20221, 20222, 20231, 20232},
                                                  4},
                                         // The boundaries are taken in the race day's year.
                                         TermCase{"DecemberMeetingInJanuary",
                                                  vt::ToSerial(2024, 1, 2),
                                                  vt::ToSerial(2023, 12, 29),
                                                  {20221, 20222, 20231, 20232},
                                                  4}),
                         [](const testing::TestParamInfo<TermCase>& p) { return std::string(p.param.name); });

// The race printed: race 5 of kDay (2014-05-10), racer 5001 on boat 1 and
// motor 31. The rating term began 2014-05-01; the recent period of a
// meeting that begins on the race day begins 2013-12-01.
constexpr int kRacer = 5001;
constexpr int kMotor = 31;

// Tests write the printed race and its histories first and then call Load, which opens the form
// data for kDay, reads one race and returns its result. Lane 1 carries the racer and the motor
// under test; the other lanes serve as lanes without a history.
class RaceDataTest : public PrintTest {
 protected:
  // The printed race in a meeting of `days` days whose day `nichiji` is kDay.
  qint32 AddPrintedRace(int nichiji = 1, int days = 1, const Fields& race = {}, Fields boat1 = {}) {
    // AddMeeting counts back from kDay: with nichiji 3 the meeting begins on 8 May.
    AddMeeting(kDay, 2, {}, nichiji, days);
    std::array<Fields, 6> boats;
    // Both motor number fields get the same motor, so it does not matter which of them is read.
    // boat1 is added afterwards and can replace either.
    boats[0] = {{u"登録番号"_s, kRacer}, {u"モーター番号"_s, kMotor}, {u"番組表モーター番号"_s, kMotor}};
    boats[0].insert(boats[0].end(), boat1.begin(), boat1.end());
    // Motors 42 to 46, so no other lane picks up the history of motor 31.
    for (int b = 2; b <= 6; ++b) boats[static_cast<size_t>(b - 1)] = {{u"モーター番号"_s, 40 + b}};
    return AddRace(kDay, 5, race, boats);
  }
  // The result is a reference to data_.Race, so a later Load in the same test changes what it
  // shows. Before loading again, call data_.Close().
  const sinbun::RaceData& Load(qint32 lngRaceID) {
    data_.Open(kDay);
    data_.Load(lngRaceID, *testsupport::StoredSession()->PredictorOf());
    return data_.Race;
  }
  void TearDown() override {
    // The form data is closed while the database is still open; the base closes the database.
    data_.Close();
    PrintTest::TearDown();
  }

  sinbun::RaceFormData data_;
};

TEST_F(RaceDataTest, ATsukemaiWinCountsAsMakuriAndTechniqueZeroNowhere) {
  const qint32 id = AddPrintedRace();
  rows_.Meeting(1, 2, vt::ToSerial(2014, 3, 1), 3);
  const double d = vt::ToSerial(2014, 3, 1);
  // Code 7 is counted under code 2.
  AddHistory(d, 2, 1, kRacer, {{u"着順"_s, 1}, {u"決まり手コード"_s, 7}, {u"選手着順点"_s, 10}});
  AddHistory(d + 1, 2, 1, kRacer, {{u"着順"_s, 1}, {u"決まり手コード"_s, 0}, {u"選手着順点"_s, 10}});
  AddHistory(d + 2, 2, 1, kRacer, {{u"着順"_s, 1}, {u"決まり手コード"_s, 4}, {u"選手着順点"_s, 10}});
  // A second place: its technique belongs to the winner and must not be counted for this racer.
  AddHistory(d + 2, 2, 2, kRacer, {{u"着順"_s, 2}, {u"決まり手コード"_s, 1}, {u"選手着順点"_s, 8}});
  const sinbun::KinkyoSeiseki& k = Load(id).Kinkyo[0];
  // Index is code - 1: the win with code 7 is at index 1 and the win with code 4 at index 3. The
  // win with code 0 is nowhere, so three wins give only two techniques.
  EXPECT_EQ(k.Kimarite, (std::array<qint32, 6>{0, 1, 0, 1, 0, 0}));
  EXPECT_EQ(k.Chaku, (std::array<qint32, 3>{3, 1, 0}));
  EXPECT_EQ(k.Shusso, 4);
  // 10 + 10 + 10 + 8: the win without a technique still brings its points.
  EXPECT_EQ(k.Tensu, 38);
}

TEST_F(RaceDataTest, AFlyingStartCountsOnlyWithFinishPoints) {
  const qint32 id = AddPrintedRace();
  // In this term: F with points, F without, L1 with points, a final won.
  rows_.Meeting(1, 2, vt::ToSerial(2014, 5, 2), 4);
  const double d = vt::ToSerial(2014, 5, 2);
  // Finish 13 is the F of this test and 15 the L1. Points of 0 are points; the next row leaves the
  // field out altogether.
  AddHistory(d, 2, 1, kRacer, {{u"着順"_s, 13}, {u"選手着順点"_s, 0}, {u"事故点"_s, 20}});
  AddHistory(d + 1, 2, 1, kRacer, {{u"着順"_s, 13}, {u"事故点"_s, 20}});
  AddHistory(d + 2, 2, 1, kRacer, {{u"着順"_s, 15}, {u"選手着順点"_s, 0}, {u"事故点"_s, 10}});
  AddHistory(d + 3, 2, 12, kRacer, {{u"着順"_s, 1}, {u"選手着順点"_s, 10}}, {{u"競走種別コード"_s, 1}});
  // Before the term: counted in the recent period only.
  rows_.Meeting(2, 3, vt::ToSerial(2014, 4, 20), 1);
  AddHistory(vt::ToSerial(2014, 4, 20), 3, 1, kRacer, {{u"着順"_s, 13}, {u"選手着順点"_s, 0}});

  const sinbun::RaceData& data = Load(id);
  const sinbun::KonkiSeiseki& k = data.Konki[0];
  // Of the two F rows in the term only the one with points counts.
  EXPECT_EQ(k.FKaisu, 1);
  EXPECT_EQ(k.LKaisu, 1);
  // F with points, L1 with points and the final; the F without points is not a start.
  EXPECT_EQ(k.Shusso, 3);
  // 20 + 20 + 10: accident points are added even for the F that counts neither as a start nor as
  // an F.
  EXPECT_EQ(k.JikoTen, 50);
  // Race kind 1 marks the final, so the row counts as a final reached and, with first place, as a
  // final won.
  EXPECT_EQ(k.Yushutu, 1);
  EXPECT_EQ(k.Yusho, 1);
  // The three starts of the term and the one of 20 April; the recent period reaches back over the
  // start of the term.
  EXPECT_EQ(data.Kinkyo[0].Shusso, 4);
}

TEST_F(RaceDataTest, TheWindowsOfThePreviousMeetingsAndTheRecentPeriod) {
  const qint32 id = AddPrintedRace();
  // Four earlier meetings, newest last; the one of February is an SG.
  const double days[] = {vt::ToSerial(2014, 1, 10), vt::ToSerial(2014, 2, 10), vt::ToSerial(2014, 3, 10),
                         vt::ToSerial(2014, 4, 10)};
  // Meeting m is at venue 10 + m, so the venue number alone tells which meeting a slot holds. In
  // each the racer is second in an ordinary race and wins the final on the next day.
  for (int m = 0; m < 4; ++m) {
    const int jyo = 10 + m;
    rows_.Meeting(m + 1, jyo, days[m], 2);
    const Fields race = {{u"Ｒグレードコード"_s, m == 1 ? 1 : 5}};
    AddHistory(days[m], jyo, 3, kRacer, {{u"着順"_s, 2}, {u"選手着順点"_s, 8}}, race);
    AddHistory(days[m] + 1, jyo, 12, kRacer, {{u"着順"_s, 1}, {u"選手着順点"_s, 10}},
               {{u"Ｒグレードコード"_s, m == 1 ? 1 : 5}, {u"競走種別コード"_s, 1}});
  }
  // Before the recent period: not read at all.
  rows_.Meeting(9, 20, vt::ToSerial(2013, 11, 20), 1);
  AddHistory(vt::ToSerial(2013, 11, 20), 20, 1, kRacer, {{u"着順"_s, 1}, {u"選手着順点"_s, 10}});

  const sinbun::RaceData& data = Load(id);
  const auto& z = data.Zenkai[0];
  // The slots run from the newest meeting to the oldest: venues 13, 12, 11.
  EXPECT_EQ(z[0].Jyo, 13);
  EXPECT_EQ(z[1].Jyo, 12);
  EXPECT_EQ(z[2].Jyo, 11);
  EXPECT_EQ(z[2].Grade, 1);
  EXPECT_EQ(z[0].Shonichi, days[3]);
  // Oldest race first.
  EXPECT_EQ(z[0].Race[0].Shubetu, 3);
  EXPECT_EQ(z[0].Race[0].Chakujun, 2);
  EXPECT_EQ(z[0].Race[1].Shubetu, 1);
  EXPECT_EQ(z[0].Race[1].Chakujun, 1);
  // A slot without a race stays 0.
  EXPECT_EQ(z[0].Race[2].Chakujun, 0);

  const sinbun::KinkyoSeiseki& k = data.Kinkyo[0];
  // Four meetings of two races. The win of 20 November 2013 lies before the period that begins on
  // 1 December, or this would be 9.
  EXPECT_EQ(k.Shusso, 8);
  // The first category takes the two races of the SG meeting, a second place and a win.
  EXPECT_EQ(k.ShussoA, 2);
  EXPECT_EQ(k.ChakuA, (std::array<qint32, 3>{1, 1, 0}));
  EXPECT_EQ(k.ShussoB, 6);
  // Three other meetings of 8 + 10 points.
  EXPECT_EQ(k.TensuB, 54);
  // The racers of the other lanes have no history.
  EXPECT_EQ(data.Kinkyo[1].Shusso, 0);
  EXPECT_EQ(data.Zenkai[1][0].Jyo, 0);
  // The rating term began 2014-05-01: nothing in it yet.
  EXPECT_EQ(data.Konki[0].Shusso, 0);
}

// A women-only race sorts the rows by the meeting's or the race's women
// flag, as the option says.
TEST_F(RaceDataTest, AWomenOnlyRaceCountsWomensRacesAsTheFirstCategory) {
  // In a women-only race the first category follows a women flag instead of the grade. The two
  // earlier rows carry the flag in different places and differ in the finish, so ChakuA shows
  // which row was taken.
  const qint32 id = AddPrintedRace(1, 1, {{u"Ｒ女子限定"_s, true}});
  rows_.Meeting(1, 2, vt::ToSerial(2014, 3, 1), 1, {{u"女子限定"_s, true}});
  AddHistory(vt::ToSerial(2014, 3, 1), 2, 1, kRacer, {{u"着順"_s, 1}, {u"選手着順点"_s, 10}});
  rows_.Meeting(2, 3, vt::ToSerial(2014, 4, 1), 1, {{u"女子限定"_s, false}});
  // Grade 1 would put this row into the first category by grade, yet with option 1 only the other
  // row is there.
  AddHistory(vt::ToSerial(2014, 4, 1), 3, 1, kRacer, {{u"着順"_s, 2}, {u"選手着順点"_s, 8}},
             {{u"Ｒ女子限定"_s, true}, {u"Ｒグレードコード"_s, 1}});

  // Option 1 goes by the meeting's flag and takes the win in March.
  basData::intAllWoman = 1;
  EXPECT_EQ(Load(id).Kinkyo[0].ShussoA, 1);
  EXPECT_EQ(data_.Race.Kinkyo[0].ChakuA[0], 1);
  data_.Close();
  // Option 2 goes by the race's flag and takes the second place in April.
  basData::intAllWoman = 2;
  EXPECT_EQ(Load(id).Kinkyo[0].ShussoA, 1);
  EXPECT_EQ(data_.Race.Kinkyo[0].ChakuA[1], 1);
}

TEST_F(RaceDataTest, ADayHeldOnTwoDatesCountsOnceForTheLaterDate) {
  // Day 2 of the meeting was held on 05-08 and again on 05-09; the race is
  // on day 3, 05-10.
  const qint32 id = AddPrintedRace(4, 4);
  db_.Execute(u"UPDATE Ｔ開催日 SET 日次 = 日次 - 1 WHERE 日付 >= #2014/05/09#"_s);
  AddHistory(kDay - 3, kJyo, 2, kRacer, {{u"艇番"_s, 2}, {u"着順"_s, 3}, {u"選手着順点"_s, 6}});
  AddHistory(kDay - 2, kJyo, 4, kRacer, {{u"艇番"_s, 4}, {u"着順"_s, 5}, {u"選手着順点"_s, 2}});
  AddHistory(kDay - 1, kJyo, 6, kRacer, {{u"艇番"_s, 6}, {u"着順"_s, 1}, {u"選手着順点"_s, 10}});

  const sinbun::SetukanSeiseki& s = Load(id).Setukan[0];
  // 7 May and 9 May count; the race of 8 May, boat 4 with 2 points, gives way to the later date of
  // day 2.
  EXPECT_EQ(s.Kaisu, 2);
  // Boats 2 + 6; the points below are 6 + 10.
  EXPECT_EQ(s.TeibanGoukei, 8);
  EXPECT_EQ(s.Tensu, 16);
  EXPECT_EQ(s.Race[0].Nichiji, 1);
  EXPECT_EQ(s.Race[0].Teiban, 2);
  EXPECT_EQ(s.Race[1].Nichiji, 2);
  EXPECT_EQ(s.Race[1].Teiban, 6);
  // No third race was added, so the slot is empty.
  EXPECT_EQ(s.Race[2].Nichiji, 0);
}

TEST_F(RaceDataTest, OnlyRacesOver1800MetresGiveBestTimes) {
  const qint32 id = AddPrintedRace(3, 3);
  AddHistory(kDay - 2, kJyo, 1, kRacer, {{u"着順"_s, 1}, {u"レースタイム"_s, 1101}});
  AddHistory(kDay - 1, kJyo, 1, kRacer, {{u"着順"_s, 1}, {u"レースタイム"_s, 1089}});
  // The smallest time of the three, but over 1200 m; it would win if the distance were not looked
  // at.
  AddHistory(kDay - 1, kJyo, 2, kRacer, {{u"着順"_s, 1}, {u"レースタイム"_s, 700}}, {{u"距離"_s, 1200}});
  // The motor's earlier meeting at the venue: one race over 1200 m only.
  rows_.Meeting(1, kJyo, vt::ToSerial(2014, 4, 1), 1);
  AddHistory(vt::ToSerial(2014, 4, 1), kJyo, 1, 6001, {{u"モーター番号"_s, kMotor}, {u"レースタイム"_s, 690}},
             {{u"距離"_s, 1200}});

  const sinbun::RaceData& data = Load(id);
  // The smaller of 1101 and 1089.
  EXPECT_EQ(data.Setukan[0].BestTime, 1089);
  EXPECT_EQ(data.Motor[0].BestTime, sinbun::kNoBestTime);
  EXPECT_EQ(data.Motor[0].Shusso, 0);  // no motor points in that row
  // The rider of the meeting is recorded even though the row gives no start and no time.
  EXPECT_EQ(data.MotorKaisai[0][0].SenshuID, 6001);
  EXPECT_EQ(data.Setukan[1].BestTime, sinbun::kNoBestTime);
}

TEST_F(RaceDataTest, AMotorWithTwoRidersInAMeetingHasSeveralRiders) {
  const qint32 id = AddPrintedRace();
  const Fields motor = {{u"モーター番号"_s, kMotor}};
  // Makes the row of one ride on the motor: finish, points for racer and motor alike, class and
  // winning rate. The exhibition rank and the payout are the same for the rides, so their totals
  // show how many rows were counted.
  auto ride = [&motor](int chaku, int points, int kyu, int shoritsu) {
    Fields f = motor;
    f.insert(f.end(), {{u"着順"_s, chaku},
                       {u"選手着順点"_s, points},
                       {u"ＭＢ着順点"_s, points},
                       {u"級コード"_s, kyu},
                       {u"勝率"_s, shoritsu},
                       {u"展示タイム順位"_s, 2},
                       {u"的中払戻金"_s, 1500}});
    return f;
  };
  rows_.Meeting(1, kJyo, vt::ToSerial(2014, 4, 20), 2);
  AddHistory(vt::ToSerial(2014, 4, 20), kJyo, 1, 6001, ride(1, 10, 1, 650));
  // Same meeting, other rider, and a final that ends in second place.
  AddHistory(vt::ToSerial(2014, 4, 21), kJyo, 1, 6002, ride(2, 8, 2, 520), {{u"競走種別コード"_s, 1}});
  rows_.Meeting(2, kJyo, vt::ToSerial(2014, 4, 1), 1);
  AddHistory(vt::ToSerial(2014, 4, 1), kJyo, 1, 6003, ride(4, 5, 3, 480));
  // Another venue's motor 31 and a race without results do not count.
  rows_.Meeting(3, 2, vt::ToSerial(2014, 4, 5), 1);
  AddHistory(vt::ToSerial(2014, 4, 5), 2, 1, 6004, ride(1, 10, 1, 700));
  AddHistory(vt::ToSerial(2014, 4, 1), kJyo, 2, 6005, ride(1, 10, 1, 700), {{u"競走成績"_s, false}});

  const sinbun::RaceData& data = Load(id);
  const sinbun::MotorZenkai& latest = data.MotorKaisai[0][0];
  // -1 stands for several riders, and the class is then 0; slot 2 below shows that 0 means no
  // meeting.
  EXPECT_EQ(latest.SenshuID, -1);
  EXPECT_EQ(latest.Kyu, 0);
  EXPECT_EQ(latest.Kaisu, 2);
  // Points 10 + 8 and rates 650 + 520 are still summed over both riders.
  EXPECT_EQ(latest.Tensu, 18);
  EXPECT_EQ(latest.ShoritsuGoukei, 1170);
  EXPECT_EQ(latest.Race[0].Chakujun, 1);
  EXPECT_EQ(latest.Race[1].Shubetu, 1);
  const sinbun::MotorZenkai& before = data.MotorKaisai[0][1];
  EXPECT_EQ(before.SenshuID, 6003);
  EXPECT_EQ(before.Kyu, 3);
  EXPECT_EQ(data.MotorKaisai[0][2].SenshuID, 0);

  const sinbun::MotorSeiseki& m = data.Motor[0];
  // Two rides of the later meeting and one of the earlier; the other venue and the race without
  // results would make it 5.
  EXPECT_EQ(m.Shusso, 3);
  // 10 + 8 + 5.
  EXPECT_EQ(m.MBTensu, 23);
  // The fourth place of 1 April is a start but has no place among the three counts.
  EXPECT_EQ(m.Chaku, (std::array<qint32, 3>{1, 1, 0}));
  EXPECT_EQ(m.Yushutu, 1);
  EXPECT_EQ(m.Yusho, 0);
  EXPECT_EQ(m.TenjiKaisu, 3);
  // 5 for each of the three races; the payouts are 3 times 1500.
  EXPECT_EQ(m.Kounyu, 15);
  EXPECT_EQ(m.Haraimodoshi, 4500);
  EXPECT_EQ(m.ShoritsuKaisu, 3);
}

// The motor's tallies end with the day before the printed race's meeting,
// and the riders' points and rates come from its latest six meetings only.
TEST_F(RaceDataTest, TheMotorCountsUpToTheMeetingBeforeAndRatesItsLatestSixMeetings) {
  const qint32 id = AddPrintedRace(2, 2);
  auto ride = [](int points, int shoritsu) -> Fields {
    return {{u"モーター番号"_s, kMotor},
            {u"着順"_s, 3},
            {u"選手着順点"_s, points},
            {u"ＭＢ着順点"_s, points},
            {u"勝率"_s, shoritsu}};
  };
  // Seven earlier meetings, newest first: 8 points and a rate of 6.00 in
  // each of the newest six, 1 point and 1.00 in the oldest.
  for (int k = 0; k < 7; ++k) {
    // Days three apart, from 28 April for k = 0 back to 10 April for k = 6.
    const double day = vt::ToSerial(2014, 4, 28) - 3 * k;
    rows_.Meeting(101 + k, kJyo, day, 1);
    // The oldest meeting has other figures, so including it in the wrong sum changes the result.
    AddHistory(day, kJyo, 1, 6000 + k, k < 6 ? ride(8, 600) : ride(1, 100));
  }
  // The first day of the printed race's own meeting lies past the window.
  AddHistory(kDay - 1, kJyo, 1, 6100, ride(10, 700));

  const sinbun::MotorSeiseki& m = Load(id).Motor[0];
  // The tallies take in the seven meetings, with 48 + 1 motor points; the three sums after them
  // leave out the oldest.
  EXPECT_EQ(m.Shusso, 7);
  EXPECT_EQ(m.MBTensu, 6 * 8 + 1);
  EXPECT_EQ(m.ShoritsuKaisu, 6);
  EXPECT_EQ(m.Tensu, 6 * 8);
  EXPECT_EQ(m.ShoritsuGoukei, 6 * 600);
}

struct DatabaseCase {
  const char* name;
  qint32 useDatabase;
  int motor;       // the motor of the lane
  qint32 setukan;  // races of the meeting taken
};
void PrintTo(const DatabaseCase& c, std::ostream* os) { *os << c.name; }

class DatabaseInUseTest : public RaceDataTest, public testing::WithParamInterface<DatabaseCase> {};

// The eve edition takes the published motor numbers and leaves the racer's
// earlier race of the race day out of the meeting's record.
TEST_P(DatabaseInUseTest, TheMotorNumberAndTheRaceDay) {
  // Set before Load, which reads the rows according to it.
  basData::lngUseDatabase = GetParam().useDatabase;
  // The two motor number fields differ here, so the loaded number shows which one was read.
  const qint32 id = AddPrintedRace(2, 2, {}, {{u"モーター番号"_s, 11}, {u"番組表モーター番号"_s, 22}});
  AddHistory(kDay - 1, kJyo, 3, kRacer, {{u"着順"_s, 2}, {u"選手着順点"_s, 8}});
  // Race 1 of the race day, before the printed race 5 and still without a result. It makes the
  // difference between the two counts expected for the meeting.
  AddHistory(kDay, kJyo, 1, kRacer, {{u"艇番"_s, 3}}, {{u"競走成績"_s, false}});

  const sinbun::RaceData& data = Load(id);
  EXPECT_EQ(data.MotorNumber[0], GetParam().motor);
  EXPECT_EQ(data.Setukan[0].Kaisu, GetParam().setukan);
}

INSTANTIATE_TEST_SUITE_P(Databases, DatabaseInUseTest,
                         testing::Values(DatabaseCase{"Normal", 1, 11, 2},
                                         DatabaseCase{"EveEdition", 2, 22, 1}),
                         [](const testing::TestParamInfo<DatabaseCase>& p) {
                           return std::string(p.param.name);
                         });

TEST_F(RaceDataTest, ThreeHundredEarlierStartsAreCounted) {
  const qint32 id = AddPrintedRace();
  // The many inserts go through in one transaction, which is committed before Load reads them.
  db_.BeginTrans();
  const double first = vt::ToSerial(2014, 1, 1);
  rows_.Meeting(1, 2, first, 100);
  for (int i = 0; i < 300; ++i) {
    // Integer division puts three races on a day: i = 299 is race 3 of day 100, 10 April, still
    // inside the meeting of 100 days and before the race day.
    AddHistory(first + i / 3, 2, 1 + i % 3, kRacer,
               {{u"着順"_s, 4},
                {u"選手着順点"_s, 5},
                {u"進入コース"_s, 1},
                {u"Ｓタイミング"_s, 15},
                {u"Ｓ順位"_s, 2}});
  }
  db_.CommitTrans();
  const sinbun::KinkyoSeiseki& k = Load(id).Kinkyo[0];
  EXPECT_EQ(k.Shusso, 300);
  // 300 starts of 5 points; the start timings below are 300 times 15.
  EXPECT_EQ(k.Tensu, 1500);
  EXPECT_EQ(k.STKaisu, 300);
  EXPECT_EQ(k.Course[0].Shinnyu, 300);
  EXPECT_EQ(k.Course[0].STGoukei, 4500);
}

// The sale flags of the two ordered bets, the number of boats that start, and whether two-boat and
// three-boat tickets are expected.
struct SaleCase {
  const char* name;
  int nirentan, sanrentan;
  int starters;
  bool niren, sanren;  // tickets built
};
void PrintTo(const SaleCase& c, std::ostream* os) { *os << c.name; }

class PredictionTest : public RaceDataTest, public testing::WithParamInterface<SaleCase> {};

TEST_P(PredictionTest, TheTicketsOfTheSaleAndTheStarters) {
  const SaleCase& c = GetParam();
  AddMeeting(kDay);
  std::array<Fields, 6> boats;
  // Marks the boats after the last starter absent: with 2 starters these are boats 3 to 6.
  for (int b = c.starters + 1; b <= 6; ++b) boats[static_cast<size_t>(b - 1)] = {{u"欠場"_s, true}};
  const qint32 id = AddRace(kDay, 1, {{u"二連単発売"_s, c.nirentan}, {u"三連単発売"_s, c.sanrentan}}, boats);
  const sinbun::RaceData& data = Load(id);
  // A ticket number of 0 means that no ticket was built. The probability at index 0 goes with the
  // two-boat tickets, the one at index 1 with the three-boat tickets.
  EXPECT_EQ(data.YosoNiren[0].Kumiban != 0, c.niren);
  EXPECT_EQ(data.YosoKakuritsu[0].hasValue(), c.niren);
  EXPECT_EQ(data.YosoSanren[0].Kumiban != 0, c.sanren);
  EXPECT_EQ(data.YosoKakuritsu[1].hasValue(), c.sanren);
  if (c.niren && c.nirentan == 0) {
    // ２連複: the boats in ascending order.
    for (const auto& f : data.YosoNiren) {
      // Slots left at 0 hold no ticket and are skipped.
      if (f.Kumiban != 0) {
        // The tens digit is one boat and the units digit the other: 12 passes, 21 does not.
        EXPECT_LT(f.Kumiban / 10, f.Kumiban % 10) << f.Kumiban;
      }
    }
  }
}

// Two starters cannot fill a three-boat ticket. With the exacta unsold the two-boat tickets turn
// into unordered ones, but with only two starters these are not built either.
INSTANTIATE_TEST_SUITE_P(Sales, PredictionTest,
                         testing::Values(SaleCase{"AllSold", 1, 1, 6, true, true},
                                         SaleCase{"ExactaSoldTwoStarters", 1, 1, 2, true, false},
                                         SaleCase{"ExactaUnsold", 0, 0, 6, true, false},
                                         SaleCase{"ExactaUnsoldTwoStarters", 0, 0, 2, false, false}),
                         [](const testing::TestParamInfo<SaleCase>& p) { return std::string(p.param.name); });

class RaceFormEntrantQueryTest : public RaceDataTest, public testing::WithParamInterface<StatusCase> {};

// The pre-race reference says boat 3 is absent; only the query of a day
// without complete results reads it. A day without an import-status row
// loads like a day whose results are not complete.
TEST_P(RaceFormEntrantQueryTest, TheDaysResultStatusChoosesTheEntrantQuery) {
  AddMeeting(kDay, GetParam().seiseki);
  const qint32 id = AddRace(kDay, 1);
  // AddRace wrote the references with nobody absent; this sets the flag for boat 3 in the
  // reference table only and leaves the entrant rows alone.
  db_.Execute(u"UPDATE Ｔ入力参照 SET 欠場 = True WHERE 艇番 = 3"_s);
  const sinbun::RaceData& data = Load(id);
  EXPECT_EQ(data_.EntrantQuery(), QString::fromUtf16(GetParam().query));
  // Only status 2, complete results, leaves boat 3 a starter; 1 and 0 both make it absent.
  EXPECT_EQ(data.Yoso[2].Ketsujo, GetParam().seiseki != 2);
  // 4000 + 10 * 1 + 3: the absent boat is still loaded with its racer.
  EXPECT_EQ(data.SenshuID[2], 4013);
}

INSTANTIATE_TEST_SUITE_P(Days, RaceFormEntrantQueryTest, testing::ValuesIn(kStatusCases), StatusCaseName);

}  // namespace

/*
 * Checks the loading and saving of a race's pre-race input against a database. A test builds a
 * meeting, the race and earlier races, loads them into an InputData, changes the cells of the six
 * boats and saves, then reads back the tables or the records in memory. A save reaches beyond the
 * race itself: a finish entered for a racer goes to that racer's earlier race of the day, and the
 * term and meeting figures are worked out from it. The figures come out right because the stored
 * finish's share is taken out before the new one is added, and because the earlier race is written
 * before the meeting is summed up.
 */
#include "prerace/inputdata.h"

#include <sqlite3.h>

#include <map>
#include <ostream>
#include <vector>

#include "common/basData.h"
#include "data/racertotals.h"
#include "platform/vberror.h"
#include "prerace/prerace_fixture.h"

namespace {

using namespace testing_prerace;
using prerace::InputCells;
using prerace::InputData;
using CellArray = std::array<InputCells, 6>;

// ------------------------------------------------------------------ loading

class InputLoad : public PreRaceTest {};

TEST_F(InputLoad, FillsTheRowsAndTheRecordsOfTheEntrants) {
  Meeting();
  // The second list holds the fields of boats 1 to 6 in order; empty Fields leave a boat as the
  // fixture makes it.
  const qint32 id =
      TheRace({}, {Fields{{u"体重"_s, 520}, {u"Ｆ回数"_s, 1}, {u"チルト"_s, -5}}, Fields{},
                   Fields{{u"登録番号"_s, 4999}}, Fields{}, Fields{}, Fields{{u"予想進入位置"_s, 2}}});
  db().Execute(u"UPDATE Ｔ選手情報 SET マーク = 3 WHERE 登録番号 = 4002"_s);
  db().Execute(u"UPDATE Ｔ入力参照 SET 欠場 = True WHERE 艇番 = 4"_s);
  db().Execute(u"UPDATE Ｔ出走選手 SET Ｓ展示コース = 2 WHERE 艇番 = 1"_s);
  // The weight differs from the 520 in Ｔ出走選手, so the 515 expected below shows which table it is
  // taken from.
  db().Execute(u"UPDATE Ｔ入力参照 SET 体重 = 515, 展示タイム = 678 WHERE 艇番 = 1"_s);
  Earlier(3, 5, 4001, {{u"着順"_s, 13}, {u"違反"_s, 1}});
  Earlier(4, 1, 4002);  // no finish yet

  InputData data;
  Load(data, id);
  EXPECT_FALSE(data.ReadOnly());
  EXPECT_EQ(data.Race().STenjiRule, 3);

  const prerace::InputRow& r1 = data.Row(1);
  EXPECT_EQ(r1.strName, u"選手1"_s);
  EXPECT_EQ(r1.lngNameBack, basData::GetMarkColor(0));
  EXPECT_EQ(r1.lngNameFore, basData::GetSeibetuColor(1));
  EXPECT_EQ(r1.cells.STenjiCourse, 2);
  EXPECT_EQ(r1.strTenjiTime, u"6.78"_s);
  EXPECT_TRUE(r1.blnZenhan);
  EXPECT_EQ(r1.cells.Zenhan, 13);
  EXPECT_EQ(data.Row(2).lngNameBack, basData::GetMarkColor(3));
  EXPECT_EQ(data.Row(2).lngNameFore, basData::GetSeibetuColor(2));
  // An earlier race without a finish still opens the 前半 cell; its value is then 0.
  EXPECT_TRUE(data.Row(2).blnZenhan);
  EXPECT_EQ(data.Row(2).cells.Zenhan, 0);
  // A racer without Ｔ選手情報: the number in plain digits, no colours.
  EXPECT_EQ(data.Row(3).strName, u"4999"_s);
  EXPECT_EQ(data.Row(3).lngNameBack, 0u);
  EXPECT_TRUE(data.Row(4).cells.Ketsujo);
  EXPECT_FALSE(data.Row(5).blnZenhan);
  EXPECT_EQ(data.Row(5).strTenjiTime, QString());
  EXPECT_EQ(data.YosoIchi(6), 2);

  // The weights and pre-race fields come from Ｔ入力参照, the term
  // figures from Ｔ出走選手.
  EXPECT_EQ(data.Senshu(1).Taiju, 515);
  EXPECT_EQ(data.Senshu(1).FKaisu, 1);
  EXPECT_EQ(data.Senshu(1).JikoTenGokei, 40);
  EXPECT_EQ(data.Senshu(1).KonkiShusso, 20);
  const prerace::InputZenhan& z = data.Zenhan(1);
  EXPECT_EQ(z.RaceID, basFunction::MakeRaceID(kDay, kJyo, 3));
  EXPECT_EQ(z.Teiban, 5);
  EXPECT_EQ(z.Chakujun, 13);
  EXPECT_EQ(z.Ihan, 1);
  // RaceID 0 stands for a racer without an earlier race that day.
  EXPECT_EQ(data.Zenhan(3).RaceID, 0);
}

TEST_F(InputLoad, TheEarlierRaceIsOfTheSameVenueAndDayBeforeThisRace) {
  Meeting();
  const qint32 id = TheRace();
  // Three races that must not count, at another venue, on the day before and later the same day,
  // stand against race 6, which comes before race 7 and does count. The entrants of the first two
  // get an F count and an absence because a null there would stop the load if the wrong race were
  // picked.
  rows_.Race(kDay, kJyo + 1, 2);
  rows_.Entrant(basFunction::MakeRaceID(kDay, kJyo + 1, 2), 1, 4001, {{u"Ｆ回数"_s, 0}, {u"欠場"_s, false}});
  rows_.Race(kDay - 1, kJyo, 2);
  rows_.Entrant(basFunction::MakeRaceID(kDay - 1, kJyo, 2), 1, 4002, {{u"Ｆ回数"_s, 0}, {u"欠場"_s, false}});
  Earlier(9, 1, 4003);  // later that day
  Earlier(6, 1, 4004);
  InputData data;
  Load(data, id);
  EXPECT_FALSE(data.Row(1).blnZenhan);
  EXPECT_FALSE(data.Row(2).blnZenhan);
  EXPECT_FALSE(data.Row(3).blnZenhan);
  EXPECT_TRUE(data.Row(4).blnZenhan);
}

TEST_F(InputLoad, ARaceDayWithoutStatusIsNotComplete) {
  // The second argument is the state of the race day, here left without a value. Such a day stays
  // open for input, as state 1 does; state 2 makes it complete.
  Meeting(3, vt::Variant());
  const qint32 id = TheRace();
  InputData data;
  Load(data, id);
  EXPECT_FALSE(data.ReadOnly());
  EXPECT_EQ(data.Row(6).strName, u"選手6"_s);
}

TEST_F(InputLoad, ARaceWithResultsOrACompleteDayIsReadOnly) {
  Meeting(3, 2);
  const qint32 complete = TheRace();
  InputData data;
  Load(data, complete);
  EXPECT_TRUE(data.ReadOnly());
  EXPECT_EQ(data.Row(1).strName, u"選手1"_s);
  data.CloseInputData();

  // With the day open again, the results of race 8 are the reason left for its read-only state.
  // Loading the first race once more shows that the state is worked out anew by a load and not
  // carried over.
  db().Execute(u"UPDATE Ｔ登録レース情報 SET 競走成績内容 = 1"_s);
  const qint32 finished = TheRace({{u"競走成績"_s, true}}, {}, 8);
  Load(data, finished);
  EXPECT_TRUE(data.ReadOnly());
  Load(data, complete);
  EXPECT_FALSE(data.ReadOnly());
}

// 前半 in the table field is a marker and not a table: it sends the null to the earlier race's row
// in Ｔ出走選手.
struct NullCase {
  const char* name;
  const char16_t* table;  // where the null is
  const char16_t* field;
};
void PrintTo(const NullCase& c, std::ostream* os) { *os << c.name; }

class InputLoadNull : public PreRaceTest, public testing::WithParamInterface<NullCase> {};

TEST_P(InputLoadNull, StopsTheLoadingAsAnInvalidUseOfNull) {
  Meeting();
  const qint32 id = TheRace();
  // Racer 4003 has boat 3 in both races, so the one condition 艇番 = 3 finds the right row in
  // either.
  const qint32 earlier = Earlier(2, 3, 4003);
  const QString table = QString::fromUtf16(GetParam().table);
  const qint32 where = table == u"前半"_s ? earlier : id;
  db().Execute(u"UPDATE "_s + (table == u"前半"_s ? u"Ｔ出走選手"_s : table) + u" SET "_s +
               QString::fromUtf16(GetParam().field) + u" = Null WHERE レースＩＤ = "_s +
               QString::number(where) + u" And 艇番 = 3"_s);
  InputData data;
  EXPECT_EQ(testing_db::ErrorOf([&] { Load(data, id); }), vt::ErrInvalidUseOfNull);
}

INSTANTIATE_TEST_SUITE_P(Fields, InputLoadNull,
                         testing::Values(NullCase{"F count", u"Ｔ出走選手", u"Ｆ回数"},
                                         NullCase{"L count", u"Ｔ出走選手", u"Ｌ回数"},
                                         NullCase{"accident starts", u"Ｔ出走選手", u"事故点出走回数"},
                                         NullCase{"term starts", u"Ｔ出走選手", u"今期出走回数"},
                                         NullCase{"absence", u"Ｔ入力参照", u"欠場"},
                                         NullCase{"earlier race's F count", u"前半", u"Ｆ回数"},
                                         NullCase{"earlier race's absence", u"前半", u"欠場"}),
                         [](const testing::TestParamInfo<NullCase>& p) {
                           return "Case" + std::to_string(p.index);
                         });

// ------------------------------------------------------------------ term figures

class TermFigures : public PreRaceTest {
 protected:
  // Race 7 of a ＧⅠ race day; racer 4001 (boat 1) rode boat 2 in race 3.
  void SetUp() override {
    Meeting();
    id_ = TheRace({{u"Ｒグレードコード"_s, 2}});
    earlier_ = Earlier(3, 2, 4001);
  }
  // Enters a finish code for boat 1's earlier race and saves. A second call meets what the first
  // one stored, so calls in a row test that old figures are taken back.
  void SaveZenhan(int code) {
    SaveWith(id_, [code](CellArray& cells) { cells[0].Zenhan = code; });
  }
  // Term and Points return the stored columns joined with |; an empty column reads null, and -1 in
  // 欠場 is True.
  QString Term() { return Shusso(u"Ｆ回数, Ｌ回数, 事故点合計, 事故点出走回数, 今期出走回数"_s, id_, 1); }
  QString Points() {
    return Shusso(u"着順, 選手着順点, ＭＢ着順点, 事故点, 能力指数点, 欠場"_s, earlier_, 2);
  }

  qint32 id_ = 0;
  qint32 earlier_ = 0;
};

// Third place adds one start to both counts. Changing it to F, code 13, keeps them at 21, because
// the old start is taken out as the new one goes in, but it brings 20 accident points, 40 + 20 =
// 60, and one F. Changing back to third removes both again.
TEST_F(TermFigures, ThirdThenFThenThirdMoveTheAccidentPointsAndTheFCount) {
  // F, L, accident points, accident starts, term starts.
  ASSERT_EQ(Term(), u"0|0|40|20|20"_s);
  SaveZenhan(3);
  EXPECT_EQ(Points(), u"3|7|6|0|77|0"_s);
  EXPECT_EQ(Term(), u"0|0|40|21|21"_s);
  SaveZenhan(13);
  EXPECT_EQ(Points(), u"13|0|0|20|0|0"_s);
  EXPECT_EQ(Term(), u"1|0|60|21|21"_s);
  SaveZenhan(3);
  EXPECT_EQ(Term(), u"0|0|40|21|21"_s);
}

// Code 0 empties the finish: its points become null, and the start that the first place had added
// goes out of the accident and the term count, 21 back to 20.
TEST_F(TermFigures, ClearingASavedFirstTakesTheRaceOutOfBothCounts) {
  SaveZenhan(1);
  EXPECT_EQ(Term(), u"0|0|40|21|21"_s);
  SaveZenhan(0);
  EXPECT_EQ(Points(), u"null|null|null|null|null|0"_s);
  EXPECT_EQ(Term(), u"0|0|40|20|20"_s);
}

// Both codes mark the earlier race as an absence, -1. Code 16 leaves the points null and adds no
// start, while 17 brings 10 accident points, 40 + 10 = 50, and one start in both counts.
TEST_F(TermFigures, KZeroMarksTheEarlierRaceAbsentAndKOneCounts) {
  SaveZenhan(16);
  EXPECT_EQ(Points(), u"16|null|null|null|null|-1"_s);
  EXPECT_EQ(Term(), u"0|0|40|20|20"_s);
  SaveZenhan(17);
  EXPECT_EQ(Points(), u"17|0|0|10|0|-1"_s);
  EXPECT_EQ(Term(), u"0|0|50|21|21"_s);
}

TEST_F(TermFigures, AFinishDetailFromThePagesKeepsTheAbsence) {
  // With a finish detail present, the save leaves 欠場 alone, so code 16, which sets it to -1 in the
  // test above, finds it still 0 afterwards.
  db().Execute(u"UPDATE Ｔ出走選手 SET 着順詳細 = 1 WHERE レースＩＤ = "_s + QString::number(earlier_));
  SaveZenhan(16);
  EXPECT_TRUE(Points().endsWith(u"|0"_s));
}

struct ResaveCase {
  const char* name;
  int code;
};
void PrintTo(const ResaveCase& c, std::ostream* os) { *os << c.name; }

class TermFiguresResave : public TermFigures, public testing::WithParamInterface<ResaveCase> {};

TEST_P(TermFiguresResave, SavingTheSameInputAgainWithAViolationChangesNothing) {
  db().Execute(u"UPDATE Ｔ出走選手 SET 違反 = 1 WHERE レースＩＤ = "_s + QString::number(earlier_));
  SaveZenhan(GetParam().code);
  const QString term = Term();
  const QString points = Points();
  // The empty change saves the cells as they were loaded. What is taken out and what is added must
  // balance exactly, also with the violation, or the totals would drift with repeated saves.
  SaveWith(id_, [](CellArray&) {});
  EXPECT_EQ(Term(), term);
  EXPECT_EQ(Points(), points);
  SaveWith(id_, [](CellArray&) {});
  EXPECT_EQ(Term(), term);
}

INSTANTIATE_TEST_SUITE_P(Codes, TermFiguresResave,
                         testing::Values(ResaveCase{"third", 3}, ResaveCase{"F", 13}, ResaveCase{"L1", 15},
                                         ResaveCase{"K0", 16}, ResaveCase{"K1", 17}, ResaveCase{"S0", 10},
                                         ResaveCase{"none", 0}),
                         [](const testing::TestParamInfo<ResaveCase>& p) {
                           return "Case" + std::to_string(p.index);
                         });

TEST_F(TermFigures, ARowSavedWithoutAccidentPointsGivesBackWhatItsFinishGives) {
  // An earlier race whose stored result has a finish but no accident
  // points: the finish's points (without the violation) come out.
  db().Execute(u"UPDATE Ｔ出走選手 SET 着順 = 13, 選手着順点 = 0, 違反 = 1 WHERE レースＩＤ = "_s +
               QString::number(earlier_));
  db().Execute(u"UPDATE Ｔ出走選手 SET 事故点合計 = 60, Ｆ回数 = 1 WHERE レースＩＤ = "_s +
               QString::number(id_) + u" And 艇番 = 1"_s);
  SaveZenhan(3);
  // The F's 20 points go out of the 60 and third place adds none, which leaves 40, and the F count
  // falls to 0. The accident starts rise to 21, as a row without accident points had no start
  // there to take out. The term starts stay at 20: with finish points of 0 the race was already
  // counted in them.
  EXPECT_EQ(Term(), u"0|0|40|21|20"_s);
}

// ------------------------------------------------------------------ meeting figures

class MeetingFigures : public PreRaceTest {};

TEST_F(MeetingFigures, EqualTimesShareARankAndTimesBelowFiveEightyHaveNone) {
  Meeting();
  const qint32 id = TheRace();
  SaveWith(id, [](CellArray& cells) {
    // 6.70 occurs three times and shares rank 1, so 6.72 gets rank 4 and not 2. 5.79 is saved but
    // has no rank and is not counted as an exhibition run; 0 stands for no time and is saved as
    // null.
    const double times[] = {6.70, 6.70, 6.72, 6.70, 5.79, 0};
    for (int b = 0; b < 6; ++b) cells[static_cast<size_t>(b)].TenjiTime = times[b];
  });
  // Time and rank of this race, then the meeting's average rank, stored times 100, its exhibition
  // runs, its starts and its rate. Rank 4 over one run is 400. No earlier race exists, so there
  // are 0 starts and no rate.
  const char16_t* const expected[] = {u"670|1|100|1|0|null",     u"670|1|100|1|0|null",
                                      u"672|4|400|1|0|null",     u"670|1|100|1|0|null",
                                      u"579|null|null|0|0|null", u"null|null|null|0|0|null"};
  for (int b = 1; b <= 6; ++b) {
    EXPECT_EQ(Input(u"展示タイム, 展示タイム順位"_s, id, b) + u'|' +
                  Shusso(u"今節平均展示順位, 今節展示回数, 今節出走回数, 今節勝率"_s, id, b),
              QString::fromUtf16(expected[b - 1]))
        << "boat " << b;
  }
}

TEST_F(MeetingFigures, AnAbsentBoatHasNoRankAndPushesNobodyDown) {
  Meeting();
  const qint32 id = TheRace();
  SaveWith(id, [](CellArray& cells) {
    const double times[] = {6.60, 6.70, 6.80, 6.90, 7.00, 7.10};
    for (int b = 0; b < 6; ++b) cells[static_cast<size_t>(b)].TenjiTime = times[b];
    // The fastest boat is the absent one, so boat 2 takes rank 1 and the slowest gets 5 instead of
    // 6.
    cells[0].Ketsujo = true;
  });
  EXPECT_EQ(Input(u"展示タイム順位"_s, id, 1), u"null"_s);
  EXPECT_EQ(Input(u"展示タイム順位"_s, id, 2), u"1"_s);
  EXPECT_EQ(Input(u"展示タイム順位"_s, id, 6), u"5"_s);
}

TEST_F(MeetingFigures, TheMeetingsRacesCountTheEarlierRaceJustWritten) {
  // A meeting from the day before; the day before that is another
  // meeting's.
  Meeting(3, 1, kDay - 1);
  const qint32 id = TheRace();
  // Adds a race with one entrant. F count and absence are given because loading does not accept a
  // null in them.
  const auto entrant = [this](double day, int jyo, int r, int b, int senshu, const Fields& more) {
    rows_.Race(day, jyo, r);
    rows_.Entrant(basFunction::MakeRaceID(day, jyo, r), b, senshu,
                  Join({{u"Ｆ回数"_s, 0}, {u"欠場"_s, false}}, more));
  };
  // Racer 4001: 2nd the day before (counted), 1st at another venue and
  // the day before the meeting (not counted), and race 4 of today, the
  // earlier race now entered as 1st.
  entrant(kDay - 1, kJyo, 5, 3, 4001,
          {{u"着順"_s, 2},
           {u"選手着順点"_s, 8},
           {u"Ｓタイミング"_s, 12},
           {u"Ｓ順位"_s, 2},
           {u"展示タイム順位"_s, 3}});
  entrant(kDay - 1, kJyo + 1, 5, 1, 4001, {{u"着順"_s, 1}, {u"選手着順点"_s, 10}, {u"展示タイム順位"_s, 6}});
  entrant(kDay - 2, kJyo, 5, 1, 4001, {{u"着順"_s, 1}, {u"選手着順点"_s, 10}, {u"展示タイム順位"_s, 6}});
  Earlier(4, 1, 4001, {{u"Ｓタイミング"_s, 17}, {u"Ｓ順位"_s, 1}, {u"展示タイム順位"_s, 1}});
  // Racer 4002 flew in race 1: 0 points that count, no start timing.
  Earlier(1, 2, 4002, {{u"着順"_s, 13}, {u"選手着順点"_s, 0}, {u"Ｓタイミング"_s, -3}, {u"Ｓ順位"_s, 1}});
  // Racer 4003 finished race 2 L0: no points, the race does not count.
  Earlier(2, 4, 4003, {{u"着順"_s, 14}});

  // The first place entered here earns its 10 points in race 4 before the meeting is summed up;
  // summed up first, the rate would be 800 over one race instead of 900 over two. Rate and average
  // ranks are stored times 100, so the exhibition ranks give (3 + 1 + 1) / 3 = 1.67, stored as
  // 167.
  SaveWith(id, [](CellArray& cells) {
    cells[0].Zenhan = 1;
    cells[0].TenjiTime = 6.50;
  });
  // Over the day before and race 4: rate (8 + 10) / 2, both in the top
  // two; start timing (12 + 17) / 2 rounded up; start rank (2 + 1) / 2;
  // exhibition ranks 3, 1 and this race's 1.
  EXPECT_EQ(Shusso(u"今節勝率, 今節二連率, 今節出走回数, 今節平均Ｓタイミング, 今節平均Ｓ順位, 今節Ｓ回数, "
                   u"今節平均展示順位, 今節展示回数"_s,
                   id, 1),
            u"900|1000|2|15|150|2|167|3"_s);
  // The F's start timing of -3 is left out of the average, which is therefore null, yet the start
  // itself counts: 今節Ｓ回数 is 1.
  EXPECT_EQ(Shusso(u"今節勝率, 今節二連率, 今節出走回数, 今節平均Ｓタイミング, 今節Ｓ回数"_s, id, 2),
            u"0|0|1|null|1"_s);
  EXPECT_EQ(Shusso(u"今節勝率, 今節二連率, 今節出走回数, 今節平均展示順位, 今節展示回数"_s, id, 3),
            u"null|null|0|null|0"_s);
}

TEST_F(MeetingFigures, TheTopTwoShareIsRoundedPerMille) {
  Meeting();
  const qint32 id = TheRace();
  // Three earlier races of the day: racer 4001 in the top two once (1 of 3:
  // 333.3...), racer 4002 twice (2 of 3: 666.6...).
  const int finish1[] = {1, 3, 4}, finish2[] = {2, 1, 5};
  // Points by finish, from 10 for the first to 4 for the fifth; index 0 is a filler so that the
  // finish can be the index.
  const int points[] = {0, 10, 8, 6, 5, 4};
  for (int r = 1; r <= 3; ++r) {
    const int a = finish1[r - 1], b = finish2[r - 1];
    Earlier(r, 1, 4001, {{u"着順"_s, a}, {u"選手着順点"_s, points[a]}});
    Earlier(r, 2, 4002, {{u"着順"_s, b}, {u"選手着順点"_s, points[b]}});
  }
  // Nothing is entered here: a save of unchanged cells is enough to work out the meeting figures
  // from the earlier races.
  SaveWith(id, [](CellArray&) {});
  EXPECT_EQ(Shusso(u"今節二連率, 今節出走回数"_s, id, 1), u"333|3"_s);
  EXPECT_EQ(Shusso(u"今節二連率, 今節出走回数"_s, id, 2), u"667|3"_s);
}

// ------------------------------------------------------------------ course entry inputs

class CourseInputs : public PreRaceTest {};

TEST_F(CourseInputs, FramesAreCountedAmongTheBoatsThatTakePart) {
  Meeting();
  const qint32 id = TheRace();
  InputData data;
  Load(data, id);
  // Save is called on this InputData instead of through SaveWith, because the entry inputs are
  // read from the object afterwards.
  CellArray cells = Cells(data);
  cells[0].Ketsujo = true;
  data.Save(cells);
  // Frame averages are 100 x frame + boat.
  EXPECT_TRUE(data.ShinnyuSenshu()[0].WakuShinnyu.isNull());
  // Boat 1 is absent, so the frames are counted from boat 2: it has frame 1, 100 x 1 + 2 = 102,
  // and boat 6 has frame 5, 506.
  EXPECT_EQ(data.ShinnyuSenshu()[1].WakuShinnyu, 102);
  EXPECT_EQ(data.ShinnyuSenshu()[2].WakuShinnyu, 203);
  EXPECT_EQ(data.ShinnyuSenshu()[5].WakuShinnyu, 506);
}

TEST_F(CourseInputs, AfterAStartExhibitionABoatWithoutCourseHasNoFrame) {
  Meeting();
  const qint32 id = TheRace();
  InputData data;
  Load(data, id);
  CellArray cells = Cells(data);
  // Boat 4 takes part but has no course, so boat 5 is counted as frame 4, 100 x 4 + 5 = 405. Boat
  // 1 on course 2 gets that course's rate, 1000 x 2 + 1 = 2001.
  const int courses[] = {2, 1, 3, 0, 4, 5};
  for (int b = 0; b < 6; ++b) cells[static_cast<size_t>(b)].STenjiCourse = courses[b];
  data.Save(cells);
  EXPECT_TRUE(data.ShinnyuSenshu()[3].WakuShinnyu.isNull());
  EXPECT_EQ(data.ShinnyuSenshu()[4].WakuShinnyu, 405);
  // The start exhibition decides the entry, and the course statistics
  // follow the courses: course c's rate is 1000 x c + boat.
  EXPECT_EQ(Shusso(u"Ｓ展示コース, Ｓ展示コース勝率, Ｓ展示コース出走回数"_s, id, 1), u"2|2001|21"_s);
  EXPECT_EQ(Shusso(u"Ｓ展示コース, Ｓ展示コース勝率, Ｓ展示コース出走回数"_s, id, 4), u"null|null|null"_s);
  // -1 is True: the race itself is marked as having its start exhibition entered.
  EXPECT_EQ(
      testing_db::Query(db(), u"SELECT Ｓ展示入力 FROM Ｔレース WHERE レースＩＤ = "_s + QString::number(id)),
      u"-1"_s);
}

// ------------------------------------------------------------------ the save

class InputSave : public PreRaceTest {};

TEST_F(InputSave, WritesTheEntrantsTheRaceAndTheEarlierRacesOnly) {
  Meeting();
  const qint32 id = TheRace();
  Earlier(2, 4, 4002);
  // Nothing is entered for racer 4005, but the loaded finish 4 is written again, now with its
  // points, so this row is among the changed ones too.
  Earlier(5, 1, 4005, {{u"着順"_s, 4}});
  TheRace({}, {}, 9);  // a later race of the same racers
  // A rank that six boats cannot reach. The save replaces it with 1 for boat 1 and with null for
  // the boats without a time, so all six input rows show up as changed.
  db().Execute(u"UPDATE Ｔ入力参照 SET 展示タイム順位 = 9"_s);
  const QStringList before = Dump();

  SaveWith(id, [](CellArray& cells) {
    cells[0].TenjiTime = 6.78;
    cells[1].Zenhan = 2;
  });
  const QStringList after = Dump();
  ASSERT_EQ(before.size(), after.size());
  QStringList changed;
  for (qsizetype i = 0; i < before.size(); ++i) {
    // Keeps the table name and the first two fields, which identify the row, so the lists compare
    // which rows changed and not how.
    if (before[i] != after[i]) changed << after[i].section(u'|', 0, 1);
  }
  const QString race = QString::number(id);
  QStringList expected;
  for (int b = 1; b <= 6; ++b) expected << u"Ｔ出走選手: "_s + race + u'|' + QString::number(b);
  const QString earlier2 = QString::number(basFunction::MakeRaceID(kDay, kJyo, 2));
  const QString earlier5 = QString::number(basFunction::MakeRaceID(kDay, kJyo, 5));
  // The earlier races have lower numbers than the tested one and come before it in the dump, so
  // they go in front. Race 9 is missing from the expected rows because later races must stay as
  // they are.
  expected.insert(0, u"Ｔ出走選手: "_s + earlier2 + u"|4"_s);
  expected.insert(1, u"Ｔ出走選手: "_s + earlier5 + u"|1"_s);
  for (int b = 1; b <= 6; ++b) expected << u"Ｔ入力参照: "_s + race + u'|' + QString::number(b);
  expected << u"Ｔレース: "_s + race + u'|' + QString::number(kDay);
  EXPECT_EQ(changed, expected);
  EXPECT_EQ(Input(u"展示タイム"_s, id, 1), u"678"_s);
  EXPECT_EQ(Input(u"展示タイム"_s, id, 2), u"null"_s);
  EXPECT_EQ(Shusso(u"着順, 選手着順点"_s, basFunction::MakeRaceID(kDay, kJyo, 2), 4), u"2|8"_s);
}

TEST_F(InputSave, TheFirstRaceOfTheDayHasNoEarlierRace) {
  Meeting();
  const qint32 id = TheRace({}, {}, 1);
  TheRace({}, {}, 5);
  InputData data;
  Load(data, id);
  for (int b = 1; b <= 6; ++b) EXPECT_FALSE(data.Row(b).blnZenhan) << b;
  const QStringList before = Dump();
  CellArray cells = Cells(data);
  for (InputCells& c : cells) c.Zenhan = 1;  // ignored: no earlier race
  data.Save(cells);
  const QStringList after = Dump();
  for (qsizetype i = 0; i < before.size(); ++i) {
    // Rows that contain the race's number may change; the rest, those of race 5 among them, must
    // be as before.
    if (!after[i].contains(QString::number(id))) {
      EXPECT_EQ(after[i], before[i]);
    }
  }
  // A finish accepted by mistake would have raised the term starts to 21.
  EXPECT_EQ(Shusso(u"今期出走回数"_s, id, 1), u"20"_s);
}

// The save writes the race and the earlier races of its day: the racers'
// totals and the kept results of that day's run go (the next import makes
// them again), those of the other runs stay.
TEST_F(InputSave, ForgetsTheTotalsAndKeptResultsOfItsDaysRun) {
  Meeting();
  const qint32 id = TheRace();
  Earlier(3, 2, 4002, {{u"着順"_s, 4}});
  const qint64 run = racertotals::RunOfDay(kDay);
  // One whole run earlier, so that there is a neighbouring run whose totals have to survive the
  // save.
  rows_.Race(kDay - racertotals::kRunDays, kJyo, 1);  // a race of the run before
  db().BeginTrans();
  racertotals::Refresh(db());
  std::map<qint64, QString> all;
  // Results are kept for three runs, while totals exist for two: run + 1 has no races. The kept
  // results can thus be checked on both sides of the saved run.
  for (qint64 k = run - 1; k <= run + 1; ++k) all[k] = u"i"_s + QString::number(k) + u'\n';
  racertotals::KeepResults(db(), u"SELECT 1"_s, all);
  db().CommitTrans();
  ASSERT_EQ(racertotals::TotalledRuns(db(), run - 1, run + 1), (std::vector<qint64>{run - 1, run}));

  SaveWith(id, [](CellArray& cells) {
    cells[0].TenjiTime = 6.78;
    cells[1].Zenhan = 2;
  });
  ASSERT_EQ(Shusso(u"着順"_s, basFunction::MakeRaceID(kDay, kJyo, 3), 2), u"2"_s)
      << "the earlier race written";
  // The saved day's run has lost its totals and the run before still has them.
  EXPECT_EQ(racertotals::TotalledRuns(db(), run - 1, run + 1), std::vector<qint64>{run - 1});
  all.erase(run);
  EXPECT_EQ(racertotals::KeptResults(db(), u"SELECT 1"_s, run - 1, run + 1), all);
}

// A failure in the middle of the save leaves every table and record as it was.
struct FailureCase {
  const char* name;
  // 0 accepts whatever number is raised; the test still requires an error.
  qint32 error;
  // Prepares the failure on race `id`, whose boat 2 has an earlier race.
  std::function<void(PreRaceTest&, qint32 id)> prepare;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// The failures are prepared by functions outside the class, so the members they need are made
// public here.
class InputSaveFailure : public PreRaceTest, public testing::WithParamInterface<FailureCase> {
 public:
  using PreRaceTest::db;
  using PreRaceTest::tdb_;
};

TEST_P(InputSaveFailure, RollsEverythingBack) {
  Meeting();
  const qint32 id = TheRace();
  Earlier(3, 1, 4002);
  GetParam().prepare(*this, id);
  InputData data;
  Load(data, id);
  // Taken after the preparation, so the prepared change belongs to the state that the rollback has
  // to restore.
  const QStringList before = Dump();
  // A copy, because Save works on the record in memory. The record has to be back as well as the
  // tables, or another save from the same object would start from wrong counts.
  const prerace::InputSenshu senshu = data.Senshu(2);
  CellArray cells = Cells(data);
  // Boat 2's racer has the earlier race, so this finish adds one to that racer's term starts,
  // which is what overflows in the case with 255.
  cells[1].Zenhan = 3;
  cells[0].TenjiTime = 6.78;
  qint32 error = 0;
  try {
    data.Save(cells);
  } catch (const vt::VbError& e) {
    error = e.Number();
  }
  if (GetParam().error != 0) {
    EXPECT_EQ(error, GetParam().error);
  }
  EXPECT_NE(error, 0);
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(data.Senshu(2).KonkiShusso, senshu.KonkiShusso);
  EXPECT_EQ(data.Zenhan(2).Chakujun.isNull(), true);
}

// A trigger that refuses the update of boat 4's entrant row.
void FailFourthEntrant(PreRaceTest& t, qint32 id) {
  // The cast holds because the test passes itself, an InputSaveFailure, to `prepare`.
  auto& self = static_cast<InputSaveFailure&>(t);
  // The trigger is created over a separate SQLite connection, so the test's own is closed first
  // and reopened afterwards. basData::RaceDatabase then has to be set again to the reopened
  // database.
  self.db().Close();
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open_v2(self.tdb_.Path().toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
  // This text goes straight to SQLite and names the table T出走選手 and the column レースID with
  // half-width letters, unlike the statements passed to Execute.
  const QByteArray sql = (u"CREATE TRIGGER fail_fourth BEFORE UPDATE ON \"T出走選手\" WHEN NEW.\"艇番\" = 4 "
                          u"AND NEW.\"レースID\" = "_s +
                          QString::number(id) + u" BEGIN SELECT RAISE(ABORT, 'forced'); END;"_s)
                             .toUtf8();
  EXPECT_EQ(sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
  sqlite3_close(h);
  self.tdb_.Reopen();
  basData::RaceDatabase = self.db();
}

// The term count holds at most 255, so 255 + 1 for the new finish overflows. The grade selects a
// table of points: null cannot select one, and 9 is outside the tables and raises a subscript
// error.
INSTANTIATE_TEST_SUITE_P(
    Failures, InputSaveFailure,
    testing::Values(FailureCase{"the fourth entrant row's write", 0, FailFourthEntrant},
                    FailureCase{"a term count above 255", vt::ErrOverflow,
                                [](PreRaceTest& test, qint32 id) {
                                  static_cast<InputSaveFailure&>(test).db().Execute(
                                      u"UPDATE Ｔ出走選手 SET 今期出走回数 = 255 WHERE レースＩＤ = "_s +
                                      QString::number(id) + u" And 艇番 = 2"_s);
                                }},
                    FailureCase{"a null race grade", vt::ErrInvalidUseOfNull,
                                [](PreRaceTest& test, qint32 id) {
                                  static_cast<InputSaveFailure&>(test).db().Execute(
                                      u"UPDATE Ｔレース SET Ｒグレードコード = Null WHERE レースＩＤ = "_s +
                                      QString::number(id));
                                }},
                    FailureCase{"a grade without table", vt::ErrSubscript,
                                [](PreRaceTest& test, qint32 id) {
                                  static_cast<InputSaveFailure&>(test).db().Execute(
                                      u"UPDATE Ｔレース SET Ｒグレードコード = 9 WHERE レースＩＤ = "_s +
                                      QString::number(id));
                                }}),
    [](const testing::TestParamInfo<FailureCase>& p) { return "Case" + std::to_string(p.index); });

}  // namespace

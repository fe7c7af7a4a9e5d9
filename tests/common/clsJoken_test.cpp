// The search-condition objects: the SQL fragments of the racer, race and
// count conditions, the joins the race conditions need, the refusal of range
// texts that are no whole numbers, and the test of a predicted race against
// the prediction conditions. The fragments are also run on a race database,
// where a fault of the dialect (the age, a join, a null branch) shows.

#include "common/clsJoken.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <tuple>

#include "common/globals.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "support/dbtesting.h"
#include "support/racefixture.h"
#include "support/raised.h"

using namespace Qt::StringLiterals;

namespace {

// The women-only option for one test.
class AllWoman {
 public:
  // Sets the global option for the lifetime of the object. saved_ is initialised before this body
  // runs, so it holds the earlier value, and the destructor puts it back even when an assertion
  // leaves the test early. It has to be a named object; a temporary would restore the option at
  // once.
  explicit AllWoman(int intValue) { basData::intAllWoman = intValue; }
  ~AllWoman() { basData::intAllWoman = saved_; }

 private:
  int saved_ = basData::intAllWoman;
};

// ---- MakeSQL ----

struct SenshuCase {
  // One case: set fills a fresh condition object, and sql is the exact fragment MakeSQL must then
  // leave in SQL.
  const char* label;
  std::function<void(clsJokenSenshu&)> set;
  QString sql;
};
void PrintTo(const SenshuCase& c, std::ostream* os) { *os << c.label; }

class SenshuSqlTest : public testing::TestWithParam<SenshuCase> {};

TEST_P(SenshuSqlTest, BuildsTheFragment) {
  clsJokenSenshu joken;
  GetParam().set(joken);
  joken.MakeSQL();
  EXPECT_EQ(joken.SQL, GetParam().sql);
}

// The age in full years: the difference of the years, less one while this year's birthday is still
// to come. Month and day are compared as "mm/dd" text. For a birth on 1994-06-16 and today
// 2024-06-15, "06/16" is greater than "06/15", which gives 30 - 1 = 29.
const QString kAge =
    u"IIf(Right$(Format$(生年月日, \"yyyy/mm/dd\"), 5) > Right$(Format$(Now(), \"yyyy/mm/dd\"), 5), "
    u"DateDiff(\"yyyy\", 生年月日, Now()) - 1, DateDiff(\"yyyy\", 生年月日, Now()))"_s;

// SetJokenList takes a list, a position and a flag, and a position is not always the code: in list
// 1 position 3 stands for code 13 and position 18 for 42. One code gives "=", several give "In". A
// fragment that holds several conditions joins them with And, each in its own brackets.
INSTANTIATE_TEST_SUITE_P(
    Cases, SenshuSqlTest,
    testing::Values(
        SenshuCase{"nothing set", [](clsJokenSenshu&) {}, u""_s},
        SenshuCase{"registration deleted alone", [](clsJokenSenshu& j) { j.SetJokenList(5, 5, true); },
                   u"(最新級コード = 0)"_s},
        SenshuCase{"A1 and registration deleted",
                   [](clsJokenSenshu& j) {
                     j.SetJokenList(5, 1, true);
                     j.SetJokenList(5, 5, true);
                   },
                   u"(最新級コード In (1, 0))"_s},
        SenshuCase{"branch 東京 and 不明",
                   [](clsJokenSenshu& j) {
                     // Position 19 asks for a missing branch code. Null matches neither "=" nor
                     // "In", so it needs its own Is Null test, joined with Or. The outer brackets
                     // keep that Or together when other conditions follow with And.
                     j.SetJokenList(1, 3, true);
                     j.SetJokenList(1, 19, true);
                   },
                   u"((Ｔ選手情報.支部コード = 13) Or (Ｔ選手情報.支部コード Is Null))"_s},
        SenshuCase{"branch 不明 alone", [](clsJokenSenshu& j) { j.SetJokenList(1, 19, true); },
                   u"(Ｔ選手情報.支部コード Is Null)"_s},
        SenshuCase{"branches 群馬 and 長崎",
                   [](clsJokenSenshu& j) {
                     j.SetJokenList(1, 1, true);
                     j.SetJokenList(1, 18, true);
                   },
                   u"(Ｔ選手情報.支部コード In (10, 42))"_s},
        SenshuCase{"home 東京 and 不明",
                   [](clsJokenSenshu& j) {
                     // In list 2 the home code counts only together with a branch code above 0,
                     // while position 48 asks for racers whose branch code is null. The two parts
                     // therefore exclude each other.
                     j.SetJokenList(2, 13, true);
                     j.SetJokenList(2, 48, true);
                   },
                   u"(((Ｔ選手情報.住所コード = 13) And (支部コード > 0)) Or (支部コード Is Null))"_s},
        SenshuCase{"homes 北海道 and 沖縄",
                   [](clsJokenSenshu& j) {
                     j.SetJokenList(2, 1, true);
                     j.SetJokenList(2, 47, true);
                   },
                   u"((Ｔ選手情報.住所コード In (1, 47)) And (支部コード > 0))"_s},
        SenshuCase{"home 不明 alone", [](clsJokenSenshu& j) { j.SetJokenList(2, 48, true); },
                   u"(支部コード Is Null)"_s},
        SenshuCase{"mark A and no mark",
                   [](clsJokenSenshu& j) {
                     j.SetJokenList(6, 13, true);
                     j.SetJokenList(6, 1, true);
                   },
                   u"(マーク In (1, 0))"_s},
        SenshuCase{"a position beyond the list's items is no code",
                   [](clsJokenSenshu& j) { j.SetJokenList(3, 30, true); }, u""_s},
        SenshuCase{"lists, then ranges, in index order",
                   [](clsJokenSenshu& j) {
                     // The calls are made out of order on purpose of the check: range 2 before
                     // range 1, and the list last. The fragment still starts with the list and
                     // goes on with ranges 1 and 2. Equal ends, 4000 and 4000, become "=", while
                     // 90 and 100 become Between.
                     j.SetJokenText(2, 1, u"90"_s);
                     j.SetJokenText(2, 2, u"100"_s);
                     j.SetJokenText(1, 1, u"4000"_s);
                     j.SetJokenText(1, 2, u"4000"_s);
                     j.SetJokenList(3, 2, true);
                   },
                   u"(性別コード = 2) And (Ｔ選手情報.登録番号 = 4000) And (養成期 Between 90 And 100)"_s},
        SenshuCase{"age",
                   [](clsJokenSenshu& j) {
                     j.SetJokenText(3, 1, u"15"_s);
                     j.SetJokenText(3, 2, u"75"_s);
                   },
                   u"("_s + kAge + u" Between 15 And 75)"_s},
        SenshuCase{"only a \"to\" text", [](clsJokenSenshu& j) { j.SetJokenText(4, 2, u"170"_s); }, u""_s}));

// intAllWoman is part of the case because it decides which column list 4 tests: 女子限定 with 1, Ｒ女子限定
// with 2.
struct RaceCase {
  const char* label;
  int intAllWoman;
  std::function<void(clsJokenRace&)> set;
  QString sql;
};
void PrintTo(const RaceCase& c, std::ostream* os) {
  *os << c.label << " (intAllWoman " << c.intAllWoman << ")";
}

class RaceSqlTest : public testing::TestWithParam<RaceCase> {};

TEST_P(RaceSqlTest, BuildsTheFragment) {
  // Stands before MakeSQL so that the fragment is built under the case's option, and lives to the
  // end of the test body.
  const AllWoman option(GetParam().intAllWoman);
  clsJokenRace joken;
  GetParam().set(joken);
  joken.MakeSQL();
  EXPECT_EQ(joken.SQL, GetParam().sql);
}

// Fills both ends of range i; the second index is 1 for "from" and 2 for "to". A range without a
// "from" text is switched off, whatever its "to" text says.
void Range(clsJokenRace& j, int i, const QString& from, const QString& to) {
  j.SetJokenText(i, 1, from);
  j.SetJokenText(i, 2, to);
}

// Ranges 7 and 8 are typed in whole degrees but compared in tenths, so 5 to 12 becomes 50 to 120.
// The other ranges go into the fragment as typed: a wind speed of 0 to 3 stays 0 to 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, RaceSqlTest,
    testing::Values(
        RaceCase{"nothing set", 1, [](clsJokenRace&) {}, u""_s},
        RaceCase{"気温 5 to 12 in tenths", 1, [](clsJokenRace& j) { Range(j, 7, u"5"_s, u"12"_s); },
                 u"(気温 Between 50 And 120)"_s},
        RaceCase{"気温 5 to 5", 1, [](clsJokenRace& j) { Range(j, 7, u"5"_s, u"5"_s); }, u"(気温 = 50)"_s},
        RaceCase{"水温 0 to 40", 1, [](clsJokenRace& j) { Range(j, 8, u"0"_s, u"40"_s); },
                 u"(水温 Between 0 And 400)"_s},
        RaceCase{"race 3 to 3", 1, [](clsJokenRace& j) { Range(j, 3, u"3"_s, u"3"_s); }, u"(競走番号 = 3)"_s},
        RaceCase{"race 3 to 5", 1, [](clsJokenRace& j) { Range(j, 3, u"3"_s, u"5"_s); },
                 u"(競走番号 Between 3 And 5)"_s},
        RaceCase{"an empty \"from\" is off whatever \"to\" holds", 1,
                 [](clsJokenRace& j) { Range(j, 1, u""_s, u"7"_s); }, u""_s},
        RaceCase{"venues 1, 5, 12", 1,
                 [](clsJokenRace& j) {
                   // The positions are set as 12, 1, 5 but written as 1, 5, 12: the fragment
                   // follows the list, not the order of the calls.
                   for (int k : {12, 1, 5}) j.SetJokenList(1, k, true);
                 },
                 u"(Ｔレース.場コード In (1, 5, 12))"_s},
        RaceCase{"women-only both, meetings", 1,
                 [](clsJokenRace& j) {
                   // Choosing both answers is kept as a condition on True and False rather than
                   // dropped, so it still counts as set when the joins are worked out.
                   j.SetJokenList(4, 1, true);
                   j.SetJokenList(4, 2, true);
                 },
                 u"(女子限定 In (True, False))"_s},
        RaceCase{"women-only both, races", 2,
                 [](clsJokenRace& j) {
                   j.SetJokenList(4, 1, true);
                   j.SetJokenList(4, 2, true);
                 },
                 u"(Ｒ女子限定 In (True, False))"_s},
        RaceCase{"women-only races", 2, [](clsJokenRace& j) { j.SetJokenList(4, 1, true); },
                 u"(Ｒ女子限定 = True)"_s},
        RaceCase{"entry free", 1, [](clsJokenRace& j) { j.SetJokenList(5, 2, true); },
                 u"(進入固定 = False)"_s},
        RaceCase{"series others, weather others, wind 向い風", 1,
                 [](clsJokenRace& j) {
                   // The "others" positions, 4 in list 3 and 6 in list 7, stand for code 0. Code 0
                   // is a real condition here and must not be taken for "not set".
                   j.SetJokenList(3, 4, true);
                   j.SetJokenList(7, 6, true);
                   j.SetJokenList(8, 5, true);
                 },
                 u"(分類コード = 0) And (天候コード = 0) And (風向コード = 5)"_s},
        RaceCase{
            "grade, kind, days, day, boats, wind speed, waves", 1,
            [](clsJokenRace& j) {
              j.SetJokenList(2, 1, true);
              j.SetJokenList(6, 1, true);
              j.SetJokenList(6, 2, true);
              Range(j, 1, u"3"_s, u"7"_s);
              Range(j, 2, u"1"_s, u"1"_s);
              Range(j, 4, u"6"_s, u"6"_s);
              Range(j, 5, u"0"_s, u"3"_s);
              Range(j, 6, u"5"_s, u"10"_s);
            },
            u"(Ｒグレードコード = 1) And (競走種別コード In (1, 2)) And (日数 Between 3 And 7) And (日次 = 1)"
            u" And (有効艇数 = 6) And (風速 Between 0 And 3) And (波高 Between 5 And 10)"_s}));

TEST(JokenDataTest, BuildsTheCountFragment) {
  clsJokenData joken;
  joken.MakeSQL();
  EXPECT_EQ(joken.SQL, u""_s);
  joken.SetJokenText(1, 1, u"10"_s);
  // With both ends at 10 the fragment is an equality. Raising only the "to" text to 9999
  // afterwards turns it into a Between, once MakeSQL has run again.
  joken.SetJokenText(1, 2, u"10"_s);
  joken.MakeSQL();
  EXPECT_EQ(joken.SQL, u"(出走回数 = 10)"_s);
  joken.SetJokenText(1, 2, u"9999"_s);
  joken.MakeSQL();
  EXPECT_EQ(joken.SQL, u"(出走回数 Between 10 And 9999)"_s);
  // The same range on another count column.
  EXPECT_EQ(joken.CountSQL(u"近況Ｓ回数"_s), u"(近況Ｓ回数 Between 10 And 9999)"_s);
  // Clear empties SQL at once, without a call to MakeSQL, and CountSQL finds no range any more
  // because the texts are gone too.
  joken.Clear();
  EXPECT_EQ(joken.CountSQL(u"近況Ｓ回数"_s), u""_s);
  EXPECT_EQ(joken.SQL, u""_s);
  EXPECT_EQ(joken.JokenText(1, 1), u""_s);
}

TEST(JokenClearTest, ClearsEveryFlagTextAndTheSql) {
  clsJokenRace race;
  // Uses the last position of a list and the last range, so that a Clear which stops short of the
  // end of a table would be noticed.
  race.SetJokenList(1, 24, true);
  race.SetJokenText(8, 1, u"10"_s);
  race.SetJokenText(8, 2, u"20"_s);
  race.MakeSQL();
  ASSERT_FALSE(race.SQL.isEmpty());
  race.Clear();
  EXPECT_EQ(race.SQL, u""_s);
  EXPECT_FALSE(race.JokenList(1, 24));
  EXPECT_EQ(race.JokenText(8, 2), u""_s);
  // Building again shows that the flags and texts themselves were cleared. Emptying SQL alone
  // would have passed the check before this.
  race.MakeSQL();
  EXPECT_EQ(race.SQL, u""_s);

  clsJokenSenshu senshu;
  senshu.SetJokenList(2, 48, true);
  senshu.SetJokenText(5, 1, u"50"_s);
  senshu.MakeSQL();
  senshu.Clear();
  EXPECT_EQ(senshu.SQL, u""_s);
  senshu.MakeSQL();
  EXPECT_EQ(senshu.SQL, u""_s);
}

// The tables count from 1. The racer conditions have 6 lists of 48 positions and 5 ranges, the
// race conditions 8 lists of 24 positions. The lambdas step just past an end or use index 0, and
// the two calls at the bottom use the last valid pair. An index inside the table that has no item,
// such as position 30 of racer list 3, raises nothing and adds no condition.
TEST(JokenIndexTest, AnIndexOutsideATableRaises) {
  clsJokenSenshu senshu;
  clsJokenRace race;
  clsJokenData data;
  clsJokenYoso yoso;
  for (const auto& fn : std::vector<std::function<void()>>{
           [&] { senshu.JokenList(7, 1); },
           [&] { senshu.SetJokenList(1, 49, true); },
           [&] { senshu.JokenText(6, 1); },
           [&] { race.JokenList(8, 25); },
           [&] { race.SetJokenText(0, 1, u"1"_s); },
           [&] { data.JokenText(1, 3); },
           [&] { yoso.SetJokenText(17, 1, u"1"_s); },
       }) {
    EXPECT_EQ(testsupport::Raised(fn).first, vt::ErrSubscript);
  }
  EXPECT_NO_THROW(senshu.SetJokenList(6, 48, true));
  EXPECT_NO_THROW(race.SetJokenList(8, 24, true));
}

// ---- Range texts are whole numbers ----

struct TextCase {
  // For a refused text stored is left empty and is not looked at; the earlier text is expected to
  // remain instead.
  QString typed;
  QString stored;  // empty with refused: the text is refused
  bool refused;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << '"' << c.typed.toStdString() << '"'; }

class RangeTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(RangeTextTest, StoresWholeNumbersOnly) {
  clsJokenRace joken;
  joken.SetJokenText(3, 1, u"2"_s);
  joken.SetJokenText(3, 2, u"4"_s);
  // The range 2 to 4 is in place before this call, and only its "to" end is replaced. After a
  // refusal the old 4 must still be stored and the fragment must still read 2 to 4.
  const auto [number, text] = testsupport::Raised([&] { joken.SetJokenText(3, 2, GetParam().typed); });
  joken.MakeSQL();
  if (GetParam().refused) {
    EXPECT_EQ(number, vt::ErrInput);
    EXPECT_EQ(text, u"数値が正しく入力されていません。"_s);
    EXPECT_EQ(joken.JokenText(3, 2), u"4"_s);
    EXPECT_EQ(joken.SQL, u"(競走番号 Between 2 And 4)"_s);
  } else {
    EXPECT_EQ(number, 0);
    // An accepted text is kept in its plain number form, so "05" comes back as "5". An empty text
    // is accepted too and clears that end of the range.
    EXPECT_EQ(joken.JokenText(3, 2), GetParam().stored);
  }
}

// The refused texts cover a trailing space, a decimal point, full-width digits and a number of
// eleven digits, which is beyond the 32-bit range. A leading minus sign is accepted.
INSTANTIATE_TEST_SUITE_P(Texts, RangeTextTest,
                         testing::Values(TextCase{u"1) OR (1=1"_s, {}, true},
                                         TextCase{u"3 Or 1=1"_s, {}, true}, TextCase{u"5 "_s, {}, true},
                                         TextCase{u"1.5"_s, {}, true}, TextCase{u"１２"_s, {}, true},
                                         TextCase{u"12345678901"_s, {}, true},
                                         TextCase{u"12"_s, u"12"_s, false}, TextCase{u"05"_s, u"5"_s, false},
                                         TextCase{u"-3"_s, u"-3"_s, false}, TextCase{u""_s, u""_s, false}));

TEST(RangeTextTest, ACraftedTextNeverReachesTheSql) {
  clsJokenSenshu senshu;
  clsJokenData data;
  clsJokenYoso yoso;
  const QString crafted = u"1) OR (1=1"_s;
  EXPECT_EQ(testsupport::Raised([&] { senshu.SetJokenText(1, 1, crafted); }).first, vt::ErrInput);
  EXPECT_EQ(testsupport::Raised([&] { data.SetJokenText(1, 1, crafted); }).first, vt::ErrInput);
  EXPECT_EQ(testsupport::Raised([&] { yoso.SetJokenText(1, 1, crafted); }).first, vt::ErrInput);
  // The refused texts were not stored, so the ranges are still empty and no fragment is built. The
  // prediction conditions are checked through JokenSetting, which stays false.
  senshu.MakeSQL();
  data.MakeSQL();
  EXPECT_EQ(senshu.SQL, u""_s);
  EXPECT_EQ(data.SQL, u""_s);
  EXPECT_FALSE(yoso.JokenSetting());
}

// ---- AddSQLTable ----

const QString kSelect = u"SELECT レースＩＤ FROM Ｔレース"_s;
// A day is identified by its date and venue together; with the date alone, a race would also match
// days of other venues.
const QString kJoinDay =
    u"INNER JOIN Ｔ開催日 ON (Ｔレース.日付 = Ｔ開催日.日付) AND (Ｔレース.場コード = Ｔ開催日.場コード)"_s;
// The meeting is reached through the day table, which holds the meeting id, so this join needs the
// one above in front of it.
const QString kJoinMeeting = u"INNER JOIN Ｔ開催情報 ON Ｔ開催日.開催ＩＤ = Ｔ開催情報.開催ＩＤ"_s;
// Every further join puts brackets around all of the FROM part so far, which is why the race table
// stands in two pairs here and in one pair when only the day is joined.
const QString kBothJoins = u"SELECT レースＩＤ FROM ((Ｔレース) "_s + kJoinDay + u") "_s + kJoinMeeting;

struct TableCase {
  const char* label;
  int intAllWoman;
  std::function<void(clsJokenRace&)> set;
  QString from;  // the statement passed in
  QString sql;   // the statement afterwards
};
void PrintTo(const TableCase& c, std::ostream* os) {
  *os << c.label << " (intAllWoman " << c.intAllWoman << ")";
}

class AddSqlTableTest : public testing::TestWithParam<TableCase> {};

TEST_P(AddSqlTableTest, AddsTheJoinsTheConditionsNeed) {
  const AllWoman option(GetParam().intAllWoman);
  clsJokenRace joken;
  GetParam().set(joken);
  QString strSQL = GetParam().from;
  // The statement is changed in place and also returned with one space added, so a caller can
  // append WHERE directly. MakeSQL has not been called: the joins follow from the flags and texts,
  // not from SQL.
  const QString result = joken.AddSQLTable(strSQL);
  EXPECT_EQ(strSQL, GetParam().sql);
  EXPECT_EQ(result, GetParam().sql + u' ');
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddSqlTableTest,
    testing::Values(
        TableCase{"no condition", 1, [](clsJokenRace&) {}, kSelect, kSelect},
        TableCase{"race conditions only", 1,
                  [](clsJokenRace& j) {
                    // Venue and air temperature are columns of the race table, so the statement
                    // stays as it was. The day of the meeting needs the day join; the number of
                    // days, the series and women-only meetings need both joins.
                    j.SetJokenList(1, 4, true);
                    Range(j, 7, u"5"_s, u"12"_s);
                  },
                  kSelect, kSelect},
        TableCase{"the day of the meeting", 1, [](clsJokenRace& j) { Range(j, 2, u"2"_s, u"3"_s); }, kSelect,
                  u"SELECT レースＩＤ FROM (Ｔレース) "_s + kJoinDay},
        TableCase{"the days of the meeting", 1, [](clsJokenRace& j) { Range(j, 1, u"6"_s, u"6"_s); }, kSelect,
                  kBothJoins},
        TableCase{"the series", 1, [](clsJokenRace& j) { j.SetJokenList(3, 4, true); }, kSelect, kBothJoins},
        TableCase{"women-only meetings", 1, [](clsJokenRace& j) { j.SetJokenList(4, 2, true); }, kSelect,
                  kBothJoins},
        TableCase{"women-only races", 2, [](clsJokenRace& j) { j.SetJokenList(4, 1, true); }, kSelect,
                  kSelect},
        TableCase{
            "a join already in the FROM part, written in lower case", 1,
            [](clsJokenRace& j) { Range(j, 2, u"1"_s, u"1"_s); },
            u"select 払戻金 from Ｔ払戻金 INNER JOIN Ｔレース ON Ｔ払戻金.レースＩＤ = Ｔレース.レースＩＤ"_s,
            u"select 払戻金 from (Ｔ払戻金 INNER JOIN Ｔレース ON Ｔ払戻金.レースＩＤ = Ｔレース.レースＩＤ) "_s +
                kJoinDay}));

// The whole text: statements holding it are keys of rows kept in the
// race database, which a text written otherwise no longer finds.
TEST(ChosenRacesSqlTest, TheRacesOfTheConditionsWithTheirJoinsAfterTheGivenCondition) {
  const AllWoman option(1);
  const QString period = u"(Ｔレース.レースＩＤ Between 453930000 And 453939999)"_s;
  clsJokenRace venue;
  venue.SetJokenList(1, 4, true);
  EXPECT_EQ(venue.ChosenRacesSQL(period),
            u"SELECT Ｔレース.レースＩＤ FROM Ｔレース WHERE "_s + period + u" And (Ｔレース.場コード = 4)"_s);
  // No MakeSQL call came before: ChosenRacesSQL builds the fragment itself and leaves it in SQL.
  EXPECT_EQ(venue.SQL, u"(Ｔレース.場コード = 4)"_s) << "made anew";
  clsJokenRace series;
  series.SetJokenList(3, 2, true);
  Range(series, 2, u"1"_s, u"2"_s);
  // The given condition comes first in the WHERE part and the object's own fragment follows with
  // And. The joins here come from the series condition, which needs the meeting table.
  EXPECT_EQ(series.ChosenRacesSQL(u"(競走成績 = True) And "_s + period),
            u"SELECT Ｔレース.レースＩＤ FROM ((Ｔレース) "_s + kJoinDay + u") "_s + kJoinMeeting +
                u" WHERE (競走成績 = True) And "_s + period + u" And (分類コード = 2) And (日次 Between 1 And 2)"_s);
}

// ---- On a race database ----

class JokenDatabaseTest : public testing::Test {
 protected:
  void SetUp() override { raceschema::CreateTables(db()); }
  // The clock is shared by the whole program, so a test that fixes it must not pass it on to the
  // next one.
  void TearDown() override { vt::SetClock({}); }
  vt::Database& db() { return tdb_.Db(); }
  QString Query(const QString& sql) { return testing_db::Query(db(), sql); }

  testing_db::TempDatabase tdb_;
  // Has to be declared after tdb_: members are initialised in the order of their declaration, and
  // this one takes the database from tdb_.
  testing_race::RaceRows rows_{tdb_.Db()};
};

// Meeting 1 at venue 4: women only, 3 days from 2024-05-01; meeting 2 at
// venue 5: a rookie series of 5 days from the same day. Race 1 on each day;
// the air temperature in tenths.
TEST_F(JokenDatabaseTest, RaceConditionsSelectTheirRacesThroughTheJoins) {
  const AllWoman option(1);
  const double first = vt::ToSerial(2024, 5, 1);
  rows_.Meeting(1, 4, first, 3, {{u"女子限定"_s, true}, {u"分類コード"_s, 2}});
  rows_.Meeting(2, 5, first, 5, {{u"女子限定"_s, false}, {u"分類コード"_s, 1}});
  std::map<qint32, QString> names;
  // Venue 4 has races on the first three days with temperatures of 40, 60 and 80 tenths; venue 5
  // has five races that fall from 130 by 20 a day to 50. The map turns the race ids into short
  // names for the expected lists.
  for (int d = 0; d < 5; ++d) {
    if (d < 3)
      names[rows_.Race(first + d, 4, 1, {{u"気温"_s, 40 + 20 * d}})] = u"W"_s + QString::number(d + 1);
    names[rows_.Race(first + d, 5, 1, {{u"気温"_s, 130 - 20 * d}})] = u"R"_s + QString::number(d + 1);
  }
  // The condition object must have its SQL made beforehand, since run only reads it. WHERE follows
  // without a space of its own because AddSQLTable's result ends with one.
  const auto run = [&](const clsJokenRace& j) {
    QString strSQL = kSelect;
    const QString sql = j.AddSQLTable(strSQL) + u"WHERE "_s + j.SQL + u" ORDER BY レースＩＤ"_s;
    QStringList found;
    for (const QString& id : Query(sql).split(u';', Qt::SkipEmptyParts)) found.push_back(names[id.toInt()]);
    return found.join(u' ');
  };

  clsJokenRace women;
  women.SetJokenList(4, 1, true);
  women.MakeSQL();
  EXPECT_EQ(run(women), u"W1 W2 W3"_s);

  clsJokenRace secondDays;
  Range(secondDays, 2, u"2"_s, u"2"_s);
  secondDays.MakeSQL();
  EXPECT_EQ(run(secondDays), u"W2 R2"_s);

  clsJokenRace rookieFive;
  rookieFive.SetJokenList(3, 1, true);
  Range(rookieFive, 1, u"5"_s, u"7"_s);
  // 5 to 10 degrees is 50 to 100 in tenths. That keeps R3, R4 and R5 with 90, 70 and 50. W2 and W3
  // are in the range as well but drop out by series and by their meeting's three days.
  Range(rookieFive, 7, u"5"_s, u"10"_s);  // 5.0 to 10.0 degrees
  rookieFive.MakeSQL();
  EXPECT_EQ(run(rookieFive), u"R3 R4 R5"_s);
}

// Racers with and without a branch, born around today's month and day.
TEST_F(JokenDatabaseTest, RacerConditionsOnBranchHomeAndAge) {
  // Fixes today at 2024-06-15, so the ages in the expected lists do not depend on the day the test
  // runs.
  vt::SetClock([] { return QDateTime(QDate(2024, 6, 15), QTime(10, 0)); });
  const auto born = [](int y, int m, int d) { return vt::Variant::Date(vt::ToSerial(y, m, d)); };
  rows_.Racer(4001, u"東京一"_s,
              {{u"支部コード"_s, 13}, {u"住所コード"_s, 13}, {u"生年月日"_s, born(1994, 6, 15)}});
  rows_.Racer(4002, u"東京二"_s,
              {{u"支部コード"_s, 13}, {u"住所コード"_s, 1}, {u"生年月日"_s, born(1994, 6, 16)}});
  // No branch code is given, so it stays null, whereas the next racer has a branch code of 0. The
  // branch and home conditions have to treat these two differently.
  rows_.Racer(4003, u"不明一"_s, {{u"住所コード"_s, 13}, {u"生年月日"_s, born(1994, 6, 14)}});
  rows_.Racer(4004, u"支部零"_s,
              {{u"支部コード"_s, 0}, {u"住所コード"_s, 13}, {u"生年月日"_s, born(1993, 12, 31)}});
  rows_.Racer(4005, u"福岡一"_s,
              {{u"支部コード"_s, 40}, {u"住所コード"_s, 40}, {u"生年月日"_s, born(1995, 1, 1)}});
  // Makes the SQL on each run, so a condition object can be given another flag and be run again,
  // as homeTokyo is below.
  const auto run = [&](clsJokenSenshu& j) {
    j.MakeSQL();
    return Query(u"SELECT Ｔ選手情報.登録番号 FROM Ｔ選手情報 WHERE "_s + j.SQL +
                 u" ORDER BY Ｔ選手情報.登録番号"_s);
  };

  clsJokenSenshu tokyoOrNone;
  tokyoOrNone.SetJokenList(1, 3, true);
  tokyoOrNone.SetJokenList(1, 19, true);
  // 4001 and 4002 have branch 13 and 4003 has none. 4004 is left out because its 0 is neither 13
  // nor null.
  EXPECT_EQ(run(tokyoOrNone), u"4001;4002;4003"_s);

  // Home 東京 counts racers with a branch only; 不明 is a racer without one.
  clsJokenSenshu homeTokyo;
  homeTokyo.SetJokenList(2, 13, true);
  // 4001, 4003 and 4004 all live in 13, but the test for a branch above 0 removes 4003, whose
  // branch is null, and 4004, whose branch is 0. With position 48 added, 4003 comes back and 4004
  // does not.
  EXPECT_EQ(run(homeTokyo), u"4001"_s);
  homeTokyo.SetJokenList(2, 48, true);
  EXPECT_EQ(run(homeTokyo), u"4001;4003"_s);

  // 30 on the birthday, still 29 the day before it.
  clsJokenSenshu thirty;
  thirty.SetJokenText(3, 1, u"30"_s);
  thirty.SetJokenText(3, 2, u"30"_s);
  // 4004, born on 1993-12-31, is 31 by the years alone and 30 after the correction, as "12/31" is
  // later than "06/15". 4002 has the birthday tomorrow and is still 29.
  EXPECT_EQ(run(thirty), u"4001;4003;4004"_s);
  clsJokenSenshu twenties;
  twenties.SetJokenText(3, 1, u"15"_s);
  twenties.SetJokenText(3, 2, u"29"_s);
  EXPECT_EQ(run(twenties), u"4002;4005"_s);
}

// ---- Prediction conditions ----

JokenYosoValues RankOneIndex(double sngShisu) {
  JokenYosoValues v;
  // Everything starts as null, meaning no value, so a case states only the values it needs. Slot 0
  // belongs to condition 1.
  v.fill(vt::null);
  v[0] = sngShisu;
  return v;
}

struct YosoCase {
  const char* label;
  // Conditions count from 1 to 16 as in SetJokenText. A range left out of the case is never set on
  // the object and so cannot fail the race.
  std::vector<std::tuple<int, QString, QString>> ranges;  // condition, from, to
  JokenYosoValues values;
  bool pass;
};
void PrintTo(const YosoCase& c, std::ostream* os) { *os << c.label; }

class JokenYosoTest : public testing::TestWithParam<YosoCase> {};

TEST_P(JokenYosoTest, KeepsTheRaceWhenEverySetConditionHolds) {
  clsJokenYoso joken;
  for (const auto& [i, from, to] : GetParam().ranges) {
    joken.SetJokenText(i, 1, from);
    joken.SetJokenText(i, 2, to);
  }
  EXPECT_EQ(joken.CheckJokenYoso(GetParam().values), GetParam().pass);
}

JokenYosoValues Values(std::initializer_list<std::pair<int, vt::Nullable<double>>> set) {
  JokenYosoValues v;
  v.fill(vt::null);
  // The cases number the values like the conditions, from 1, while the array counts from 0: value
  // 12 goes into slot 11.
  for (const auto& [i, value] : set) v[static_cast<size_t>(i - 1)] = value;
  return v;
}

// Both ends belong to the range, so 62 passes 62 to 62. The value is compared without rounding:
// 62.5 fails 60 to 62. A null fails any condition that is set, even 0 to 100, but does no harm
// where only a "to" text is given.
INSTANTIATE_TEST_SUITE_P(
    Cases, JokenYosoTest,
    testing::Values(
        YosoCase{"62 in 60..70", {{1, u"60"_s, u"70"_s}}, RankOneIndex(62), true},
        YosoCase{"62 below 63..70", {{1, u"63"_s, u"70"_s}}, RankOneIndex(62), false},
        YosoCase{"62 at both ends of 62..62", {{1, u"62"_s, u"62"_s}}, RankOneIndex(62), true},
        YosoCase{"62.5 above 60..62", {{1, u"60"_s, u"62"_s}}, RankOneIndex(62.5), false},
        YosoCase{"no condition set", {}, RankOneIndex(62), true},
        YosoCase{"a null value fails", {{2, u"0"_s, u"100"_s}}, RankOneIndex(62), false},
        YosoCase{"only a \"to\" text is no condition", {{2, u""_s, u"10"_s}}, RankOneIndex(62), true},
        YosoCase{"the second of two fails",
                 {{1, u"60"_s, u"70"_s}, {12, u"10"_s, u"20"_s}},
                 Values({{1, 62.0}, {12, 25.0}}),
                 false},
        YosoCase{"every set condition holds",
                 {{7, u"5"_s, u"100"_s}, {9, u"1"_s, u"1"_s}, {11, u"6"_s, u"6"_s}, {16, u"0"_s, u"30"_s}},
                 Values({{7, 12.0}, {9, 1.0}, {11, 6.0}, {16, 0.0}}),
                 true}));

TEST(JokenYosoSettingTest, SetOnlyByAFromText) {
  clsJokenYoso joken;
  EXPECT_FALSE(joken.JokenSetting());
  // Fills the "to" end of all sixteen conditions, which still counts as nothing set.
  for (int i = 1; i <= 16; ++i) joken.SetJokenText(i, 2, u"50"_s);
  EXPECT_FALSE(joken.JokenSetting());
  // "0" is a set "from" text like any other, so the check has to look at whether there is a text,
  // not at its value. Emptying it switches the condition off again.
  joken.SetJokenText(16, 1, u"0"_s);
  EXPECT_TRUE(joken.JokenSetting());
  joken.SetJokenText(16, 1, u""_s);
  EXPECT_FALSE(joken.JokenSetting());
}

}  // namespace

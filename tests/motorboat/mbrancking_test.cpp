// The ranking's query and sort without a window: the SQL with and without
// conditions, the rows it gives, the mark colours, and the order and ranks
// of every kind of column.

#include "motorboat/mbrancking.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/basData.h"
#include "common/clsJoken.h"
#include "mbfixture.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"
#include "support/dbtesting.h"

namespace {

using namespace Qt::StringLiterals;
using namespace testing_mb;

const double kMay31 = vt::ToSerial(2024, 5, 31);

TEST(RanckingSqlTest, TheQueryGroupsTheVenuesEntriesByNumberInThePeriod) {
  clsJokenRace race;
  clsJokenData data;
  const QString sql = mbrancking::MakeRanckingSQL(1, 3, vt::ToSerial(2024, 5, 1), kMay31, race, data);
  EXPECT_TRUE(
      sql.startsWith(u"SELECT モーター番号 AS 番号, Count(ＭＢ着順点) AS 出走回数, "
                     u"Count(IIf(着順 = 1, True, Null)) AS 一着回数, "_s))
      << sql.toStdString();
  EXPECT_TRUE(
      sql.endsWith(u"FROM Ｔ出走選手 INNER JOIN Ｔレース ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ + 0 "
                   u"WHERE (競走成績 = True) And Ｔレース.場コード = 3 And (Ｔレース.レースＩＤ Between "
                   u"454130000 And 454439999) GROUP BY モーター番号;"_s))
      << sql.toStdString();
  EXPECT_TRUE(mbrancking::MakeRanckingSQL(2, 24, 0, 0, race, data).endsWith(u" GROUP BY ボート番号;"_s));
}

// The whole statement, piece by piece as the ranking's figures need it.
TEST(RanckingSqlTest, TheWholeStatementOfEachKind) {
  clsJokenRace race;
  clsJokenData data;
  for (const auto& [kind, name] : {std::pair{1, u"モーター"_s}, std::pair{2, u"ボート"_s}}) {
    const QString expected =
        u"SELECT "_s + name + u"番号 AS 番号, Count(ＭＢ着順点) AS 出走回数, "_s +
        u"Count(IIf(着順 = 1, True, Null)) AS 一着回数, Count(IIf(着順 = 2, True, Null)) AS 二着回数, "
        u"Count(IIf(着順 = 3, True, Null)) AS 三着回数, "
        u"Count(iif(競走種別コード = 1 And 着順 = 1, True, Null)) AS 優勝回数, "
        u"Count(iif(競走種別コード = 1, True, Null)) AS 優出回数, "
        u"Avg(ＭＢ着順点) AS 集計勝率, Min(IIf(距離 = 1800, レースタイム, Null)) AS 最高タイム, "
        u"Avg(展示タイム) AS 平均展示タイム, Avg(展示タイム順位) AS 平均展示タイム順位, Avg(人気) AS "
        u"平均人気順位, Count(人気) AS 人気回数, "
        u"Count(iif(選手着順点 >= 0 And 勝率 >= 0, True, Null)) AS ポイント回数, "
        u"Sum(iif(選手着順点 >= 0 And 勝率 >= 0, 選手着順点, Null)) AS ポイント着順点合計, "
        u"Sum(iif(選手着順点 >= 0 And 勝率 >= 0, 勝率, Null)) AS ポイント勝率合計, "
        u"Sum(IIf(的中払戻金 >= 0, 有効艇数 - 1, 0)) AS 舟券有効数, Sum(的中払戻金) AS 払戻金合計 "
        u"FROM Ｔ出走選手 INNER JOIN Ｔレース ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ + 0 "
        u"WHERE (競走成績 = True) And Ｔレース.場コード = 3 And "
        u"(Ｔレース.レースＩＤ Between 454130000 And 454439999) GROUP BY "_s +
        name + u"番号;"_s;
    EXPECT_EQ(mbrancking::MakeRanckingSQL(static_cast<qint16>(kind), 3, vt::ToSerial(2024, 5, 1), kMay31, race, data),
              expected)
        << kind;
  }
}

TEST(RanckingSqlTest, ConditionsJoinTheirTablesNarrowTheRacesAndRangeTheStarts) {
  clsJokenRace race;
  race.SetJokenText(2, 1, u"1"_s);  // 日次 1 .. 2
  race.SetJokenText(2, 2, u"2"_s);
  race.MakeSQL();
  clsJokenData data;
  data.SetJokenText(1, 1, u"10"_s);
  data.SetJokenText(1, 2, u"20"_s);
  data.MakeSQL();
  const QString sql = mbrancking::MakeRanckingSQL(1, 3, vt::ToSerial(2024, 5, 1), kMay31, race, data);
  EXPECT_TRUE(sql.contains(u"INNER JOIN Ｔ開催日 ON"_s)) << sql.toStdString();
  EXPECT_TRUE(sql.contains(u"454439999) And "_s + race.SQL + u" GROUP BY"_s)) << sql.toStdString();
  EXPECT_TRUE(sql.endsWith(u" GROUP BY モーター番号 HAVING (Count(ＭＢ着順点) Between 10 And 20);"_s))
      << sql.toStdString();
}

class RanckingQueryTest : public MotorBoatTest {
 protected:
  RanckingQueryTest() { mbrancking::InitRanckingGrid(grd, 1); }
  qint64 Run(int intItem = 8, int intOrder = 1) {
    return mbrancking::ShowRancking(grd, mbrancking::MakeRanckingSQL(1, kJyo, kUseStart, kMay31, race, data),
                                    1, {kJyo, 1, kUseStart}, intItem, intOrder);
  }
  int RowOf(int number) { return mbrancking::FindNumber(grd, number); }
  vt::FlexGrid grd;
  clsJokenRace race;
  clsJokenData data;
};

TEST_F(RanckingQueryTest, ARowPerNumberWithTheQuerysOwnFigures) {
  TheRaces();
  // Motor 7: a first place without a motor point (no start) and an
  // exhibition time without a rank, both in the figures of the query.
  Entrant(race1, 2, 3200,
          {{u"モーター番号"_s, 7},
           {u"着順"_s, 1},
           {u"展示タイム"_s, 690},
           {u"選手着順点"_s, 6},
           {u"勝率"_s, 600}});
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(RowTexts(grd, RowOf(12)),
            (QStringList{u"1"_s, u" 12号機"_s, u"   3"_s, u"   2"_s, u"   0"_s, u"   0"_s, u"66.7%"_s,
                         u"66.7%"_s, u"66.7%"_s, u" 8.33"_s, u"+2.26"_s, u" 1"_s, u" 1"_s, u"1:48.5"_s,
                         u"6.78"_s, u"2.00"_s, u"2.00"_s, u"112.0%"_s}));
  EXPECT_EQ(RowTexts(grd, RowOf(7)),
            (QStringList{QString(), u"  7号機"_s, u"   0"_s, QString(), QString(), QString(), QString(),
                         QString(), QString(), QString(), u"0.00"_s, QString(), QString(), QString(),
                         u"6.90"_s, QString(), QString(), QString()}));
  EXPECT_TRUE(Look(grd, RowOf(12), 0).bold);
  EXPECT_TRUE(Look(grd, RowOf(12), 9).bold);
  EXPECT_EQ(Look(grd, RowOf(12), 17).fore, 0x010101u);
}

// 人気 is known of the starts whose odds are stored: when fewer than all of
// a number's starts have it, its average says over how many, by one query
// and read in parts alike; a number whose every start has it, or none, says
// no count.
TEST_F(RanckingQueryTest, TheAveragePopularitySaysOverHowManyStartsWhenFewerThanAllHaveIt) {
  TheRaces();  // motor 12: three starts, each with its popularity (2, 1, 3)
  const qint32 race4 = Race(kMeetingB, 5);
  // Motor 12 starts a fourth time without a popularity.
  Entrant(race4, 1, 3300, {{u"着順"_s, 2}, {u"ＭＢ着順点"_s, 8}});
  // Motor 7: two starts, both with one; motor 8: a start without.
  Entrant(race4, 2, 3400, {{u"モーター番号"_s, 7}, {u"着順"_s, 3}, {u"ＭＢ着順点"_s, 6}, {u"人気"_s, 5}});
  Entrant(race1, 2, 3500, {{u"モーター番号"_s, 7}, {u"着順"_s, 2}, {u"ＭＢ着順点"_s, 8}, {u"人気"_s, 4}});
  Entrant(race1, 3, 3600, {{u"モーター番号"_s, 8}, {u"着順"_s, 3}, {u"ＭＢ着順点"_s, 6}});
  EXPECT_EQ(Run(), 3);
  const int col = mbrancking::kNinkiColumn;
  EXPECT_EQ(grd.TextMatrix(RowOf(12), 2), u"   4"_s);
  EXPECT_EQ(grd.TextMatrix(RowOf(12), col), u"2.00(3走)"_s);
  EXPECT_EQ(grd.TextMatrix(RowOf(7), col), u"4.50"_s);
  EXPECT_EQ(grd.TextMatrix(RowOf(8), col), QString());
  // Read in parts, the same.
  vt::FlexGrid parted;
  mbrancking::InitRanckingGrid(parted, 1);
  EXPECT_EQ(mbrancking::ShowPeriodRancking(parted, 1, kJyo, kUseStart, kMay31, race, data,
                                           {kJyo, 1, kUseStart}, col - 1, 0, 3),
            3);
  for (const int number : {12, 7, 8}) {
    EXPECT_EQ(parted.TextMatrix(mbrancking::FindNumber(parted, number), col),
              grd.TextMatrix(RowOf(number), col))
        << number;
  }
  // Its column has room for the widest it gets.
  EXPECT_GE(vt::TwipsToPixels(grd.ColWidth(col)), grd.fontMetrics().horizontalAdvance(u"5.50(250走)"_s) + 4);
}

TEST_F(RanckingQueryTest, NumbersAreColouredByTheirMarkInTheUsePeriod) {
  TheRaces();
  testing_race::AddRow(db(), u"Ｔモーターボートマーク"_s,
                       {{u"場コード"_s, kJyo},
                        {u"ＭＢコード"_s, 1},
                        {u"日付"_s, vt::Variant::Date(kUseStart)},
                        {u"番号"_s, kNumber},
                        {u"マーク"_s, 6}});
  Run();
  EXPECT_EQ(Look(grd, RowOf(12), 1).back, basData::GetMarkColor(6));
  mbrancking::UpdateMark(grd, 12, 0);
  EXPECT_EQ(Look(grd, RowOf(12), 1).back, 0u);
  mbrancking::UpdateMark(grd, 99, 3);  // not listed: nothing
}

TEST_F(RanckingQueryTest, TheRangeOfStartsKeepsOnlyTheNumbersWithinIt) {
  TheRaces();
  Entrant(race1, 2, 3200, {{u"モーター番号"_s, 7}, {u"ＭＢ着順点"_s, 6}});
  data.SetJokenText(1, 1, u"2"_s);
  data.SetJokenText(1, 2, u"5"_s);
  data.MakeSQL();
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(grd.RowData(1), 12);
  // Nothing in the period: no row.
  data.SetJokenText(1, 1, u"10"_s);
  data.SetJokenText(1, 2, u"20"_s);
  data.MakeSQL();
  grd.SetRows(1);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(grd.Rows(), 1);
}

// --- Sorting --------------------------------------------------------------

struct SortCase {
  const char* what;
  int item, order;
  std::vector<std::pair<int, const char*>> rows;  // number and the text of the item's column
  std::vector<int> numbers;                       // the numbers in sorted order
  std::vector<const char*> ranks;
};
void PrintTo(const SortCase& c, std::ostream* os) { *os << c.what; }

class SortTest : public testing::TestWithParam<SortCase> {};

TEST_P(SortTest, RowsGoByTheItemWithCompetitionRanks) {
  const SortCase& c = GetParam();
  vt::FlexGrid grd;
  mbrancking::InitRanckingGrid(grd, 1);
  grd.SetRows(static_cast<int>(c.rows.size()) + 1);
  for (size_t i = 0; i < c.rows.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    grd.SetRowData(row, c.rows[i].first);
    grd.SetTextMatrix(row, 1, QString::number(c.rows[i].first).rightJustified(3) + u"号機"_s);
    if (c.item != 0) grd.SetTextMatrix(row, c.item + 1, QString::fromUtf8(c.rows[i].second));
  }
  mbrancking::SortGrid(grd, c.item, c.order);
  std::vector<int> numbers;
  std::vector<QString> ranks;
  for (int row = 1; row < grd.Rows(); ++row) {
    numbers.push_back(static_cast<int>(grd.RowData(row)));
    ranks.push_back(grd.TextMatrix(row, 0));
  }
  EXPECT_EQ(numbers, c.numbers);
  std::vector<QString> expected;
  for (const char* r : c.ranks) expected.push_back(QString::fromUtf8(r));
  EXPECT_EQ(ranks, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SortTest,
    testing::Values(
        SortCase{"equal win rates, descending",
                 8,
                 1,
                 {{5, " 6.50"}, {8, " 5.00"}, {3, " 6.50"}},
                 {3, 5, 8},
                 {"1", "1", "3"}},
        SortCase{"equal win rates, ascending",
                 8,
                 0,
                 {{5, " 6.50"}, {8, " 5.00"}, {3, " 6.50"}},
                 {8, 3, 5},
                 {"1", "2", "2"}},
        SortCase{"no exhibition, ascending",
                 13,
                 0,
                 {{1, ""}, {2, "6.80"}, {3, "6.75"}},
                 {3, 2, 1},
                 {"1", "2", ""}},
        SortCase{"no exhibition, descending",
                 13,
                 1,
                 {{1, ""}, {2, "6.80"}, {3, "6.75"}},
                 {2, 3, 1},
                 {"1", "2", ""}},
        SortCase{"numbers by value", 0, 0, {{10, ""}, {2, ""}, {33, ""}}, {2, 10, 33}, {"1", "2", "3"}},
        SortCase{"percentages by value",
                 5,
                 1,
                 {{1, "9.5%"}, {2, "10.0%"}, {3, "100.0%"}},
                 {3, 2, 1},
                 {"1", "2", "3"}},
        SortCase{
            "signed points", 9, 0, {{1, "+1.00"}, {2, "-0.50"}, {3, "0.00"}}, {2, 3, 1}, {"1", "2", "3"}},
        // The average popularity by its figure, whatever count of starts it
        // says: equal figures share a rank and go by number.
        SortCase{"popularity with and without its count",
                 15,
                 0,
                 {{3, "3.20"}, {2, "2.50(8走)"}, {1, "3.20(10走)"}, {4, ""}},
                 {2, 1, 3, 4},
                 {"1", "2", "2", ""}},
        SortCase{
            "times as text", 12, 0, {{1, "1:50.2"}, {2, ""}, {3, "1:48.5"}}, {3, 1, 2}, {"1", "2", ""}}));

TEST(SortGridTest, AnEmptyGridStaysAsItIsAndTwoOrderChangesGiveTheSameRows) {
  vt::FlexGrid grd;
  mbrancking::InitRanckingGrid(grd, 1);
  mbrancking::SortGrid(grd, 8, 1);
  EXPECT_EQ(grd.Rows(), 1);

  grd.SetRows(4);
  const char* rates[] = {" 6.50", " 7.00", " 6.50"};
  for (int row = 1; row <= 3; ++row) {
    grd.SetRowData(row, row);
    grd.SetTextMatrix(row, 9, QString::fromUtf8(rates[row - 1]));
  }
  mbrancking::SortGrid(grd, 8, 1);
  const QStringList first = {RowTexts(grd, 1).join(u'|'), RowTexts(grd, 2).join(u'|'),
                             RowTexts(grd, 3).join(u'|')};
  mbrancking::SortGrid(grd, 8, 0);
  mbrancking::SortGrid(grd, 8, 1);
  EXPECT_EQ(
      (QStringList{RowTexts(grd, 1).join(u'|'), RowTexts(grd, 2).join(u'|'), RowTexts(grd, 3).join(u'|')}),
      first);
}

// Read in parts, the ranking shows what its one query shows: whatever the
// parts, the conditions, numbers without a value in some part, a number
// that is Null, and another venue's races.
TEST_F(RanckingQueryTest, ReadInPartsTheRankingShowsWhatTheQueryShows) {
  TheRaces();
  Entrant(race1, 2, 3200,
          {{u"モーター番号"_s, 7},
           {u"着順"_s, 1},
           {u"展示タイム"_s, 690},
           {u"選手着順点"_s, 6},
           {u"勝率"_s, 600}});
  const qint32 race4 = Race(kMeetingB, 5, {{u"距離"_s, 1200}});
  Entrant(race4, 1, 3300,
          {{u"モーター番号"_s, 7},
           {u"着順"_s, 2},
           {u"ＭＢ着順点"_s, 8},
           {u"選手着順点"_s, 8},
           {u"勝率"_s, 480},
           {u"レースタイム"_s, 700},
           {u"人気"_s, 4},
           {u"的中払戻金"_s, 0}});
  Entrant(race4, 2, 3400,
          {{u"着順"_s, 3},
           {u"ＭＢ着順点"_s, 6},
           {u"選手着順点"_s, 6},
           {u"勝率"_s, -1},
           {u"レースタイム"_s, 1079},
           {u"展示タイム順位"_s, 6},
           {u"的中払戻金"_s, -1}});
  Entrant(race4, 3, 3500, {{u"モーター番号"_s, vt::null}, {u"着順"_s, 1}, {u"ＭＢ着順点"_s, 10}});
  const qint32 elsewhere = rows_.Race(kMeetingB, kJyo + 1, 1, {{u"競走成績"_s, true}, {u"有効艇数"_s, 6}});
  rows_.Entrant(elsewhere, 1, 3600, {{u"モーター番号"_s, kNumber}, {u"着順"_s, 1}, {u"ＭＢ着順点"_s, 10}});

  struct Conditions {
    const char* name;
    std::function<void(clsJokenRace&, clsJokenData&)> set;
  };
  const Conditions cases[] = {
      {"none", [](auto&, auto&) {}},
      {"starts 2 to 9",
       [](auto&, clsJokenData& d) {
         d.SetJokenText(1, 1, u"2"_s);
         d.SetJokenText(1, 2, u"9"_s);
       }},
      {"starts from 1 only", [](auto&, clsJokenData& d) { d.SetJokenText(1, 1, u"1"_s); }},
      {"first days",
       [](clsJokenRace& r, auto&) {
         r.SetJokenText(2, 1, u"1"_s);
         r.SetJokenText(2, 2, u"1"_s);
       }},
  };
  // The whole use period, and periods whose ends are past noon, which the
  // race ids take to the nearest day: the first from the day after the
  // first race's, the second from the day before it to the day before the
  // last race's.
  const std::pair<double, double> periods[] = {
      {kUseStart, kMay31}, {kMeetingA + 0.6, kMeetingB + 2.6}, {kMeetingA - 0.4, kMeetingB + 1.6}};
  for (const auto& [from, to] : periods) {
    for (const Conditions& c : cases) {
      for (const int kind : {1, 2}) {
        clsJokenRace joken;
        clsJokenData count;
        c.set(joken, count);
        joken.MakeSQL();
        count.MakeSQL();
        vt::FlexGrid one, parted;
        mbrancking::InitRanckingGrid(one, static_cast<qint16>(kind));
        mbrancking::InitRanckingGrid(parted, static_cast<qint16>(kind));
        const mbrancking::MarkKey key{kJyo, static_cast<qint16>(kind), kUseStart};
        qint64 n = 0;
        const int error = testing_db::ErrorOf([&] {
          n = mbrancking::ShowRancking(
              one, mbrancking::MakeRanckingSQL(static_cast<qint16>(kind), kJyo, from, to, joken, count),
              static_cast<qint16>(kind), key, 8, 1);
        });
        if (error != 0) {
          // Not a range the parts can apply: the query runs, with its error.
          EXPECT_EQ(testing_db::ErrorOf([&] {
                      mbrancking::ShowPeriodRancking(parted, static_cast<qint16>(kind), kJyo, from, to, joken,
                                                     count, key, 8, 1, 3);
                    }),
                    error)
              << c.name;
          continue;
        }
        // Motors 12, 7 and the one without a number (only 12 starts twice or
        // more); boat 30.
        if (from == kUseStart) {
          EXPECT_EQ(n, kind == 1 && std::string(c.name) != "starts 2 to 9" ? 3 : 1) << c.name << " " << kind;
        }
        std::vector<QStringList> expected;
        for (int r = 1; r < one.Rows(); ++r) expected.push_back(RowTexts(one, r));
        for (const int parts : {2, 3, 7, 31}) {
          SCOPED_TRACE(std::string(c.name) + ", kind " + std::to_string(kind) + ", " + std::to_string(parts) +
                       " parts, from " + std::to_string(from) + " to " + std::to_string(to));
          parted.SetRows(1);
          EXPECT_EQ(mbrancking::ShowPeriodRancking(parted, static_cast<qint16>(kind), kJyo, from, to, joken,
                                                   count, key, 8, 1, parts),
                    n);
          std::vector<QStringList> shown;
          for (int r = 1; r < parted.Rows(); ++r) shown.push_back(RowTexts(parted, r));
          EXPECT_EQ(shown, expected);
        }
      }
    }
  }
}

}  // namespace

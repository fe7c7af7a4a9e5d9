// The racer rankings' data and grid: the query texts with and without
// conditions, the figures of a period and of a term on a fixture, the sort
// with its ranks, the search and the exports.
#include "racer/racerrancking.h"

#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/basImport.h"
#include "data/racertotals.h"
#include "platform/cp932.h"
#include "platform/dbscan.h"
#include "platform/flexgrid.h"
#include "racerfixture.h"
#include "support/dbtesting.h"
#include "support/racertotalscheck.h"

namespace {

using namespace Qt::StringLiterals;
using racerrancking::RanckingRow;
using testing_race::Fields;

const double kMay1 = vt::ToSerial(2024, 5, 1);
const double kMay31 = vt::ToSerial(2024, 5, 31);

// --- Query texts ---------------------------------------------------------------------

TEST(RanckingSQL, WithoutConditionsIsTheGroupedQueryOfThePeriod) {
  clsJokenSenshu senshu;
  clsJokenRace race;
  clsJokenData data;
  EXPECT_EQ(racerrancking::MakeRanckingSQL(kMay1, kMay31, senshu, race, data),
            u"SELECT Ｔ出走選手.登録番号, Count(選手着順点) AS 出走回数, "
            u"Count(IIf(着順 = 1, True, Null)) AS 一着回数, Count(IIf(着順 = 2, True, Null)) AS 二着回数, "
            u"Count(IIf(着順 = 3, True, Null)) AS 三着回数, "
            u"Count(iif(競走種別コード = 1 And 着順 = 1, True, Null)) AS 優勝回数, "
            u"Count(iif(競走種別コード = 1, True, Null)) AS 優出回数, "
            u"Avg(IIf(着順 <= 12, Ｓタイミング, Null)) AS 平均Ｓタイミング, Avg(Ｓ順位) AS 平均Ｓ順位, "
            u"Avg(展示タイム順位) AS 平均展示順位, Avg(人気) AS 平均人気順位, Avg(選手着順点) AS 勝率, "
            u"Avg(能力指数点) AS 能力指数, "
            u"Sum(IIf(的中払戻金 >= 0, 有効艇数 - 1, 0)) AS 舟券有効数, Sum(的中払戻金) AS 払戻金合計 "
            u"FROM Ｔ出走選手 INNER JOIN Ｔレース ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ "
            u"WHERE (競走成績 = True) And (Ｔレース.レースＩＤ Between 454130000 And 454439999) "
            u"GROUP BY Ｔ出走選手.登録番号;"_s);
}

struct SqlCase {
  const char* name;
  std::function<void(clsJokenSenshu&, clsJokenRace&, clsJokenData&)> set;
  QString from;   // the FROM part, from "FROM " up to " WHERE"
  QString end;    // the text after "GROUP BY Ｔ出走選手.登録番号"
  QString where;  // a condition after the period
};
void PrintTo(const SqlCase& c, std::ostream* os) { *os << c.name; }

class RanckingSqlTest : public testing::TestWithParam<SqlCase> {
 protected:
  void SetUp() override { basData::intAllWoman = 1; }
};

TEST_P(RanckingSqlTest, ConditionsJoinTheirTablesAndNarrowTheRows) {
  clsJokenSenshu senshu;
  clsJokenRace race;
  clsJokenData data;
  GetParam().set(senshu, race, data);
  senshu.MakeSQL();
  race.MakeSQL();
  data.MakeSQL();
  const QString sql = racerrancking::MakeRanckingSQL(kMay1, kMay31, senshu, race, data);
  const qsizetype from = sql.indexOf(u"FROM "_s), where = sql.indexOf(u" WHERE "_s);
  EXPECT_EQ(sql.mid(from, where - from), GetParam().from);
  EXPECT_TRUE(sql.endsWith(u"GROUP BY Ｔ出走選手.登録番号"_s + GetParam().end + u';')) << sql.toStdString();
  EXPECT_TRUE(sql.contains(u"(Ｔレース.レースＩＤ Between 454130000 And 454439999)"_s + GetParam().where +
                           u" GROUP BY"_s))
      << sql.toStdString();
}

const QString kEntrantRace =
    u"Ｔ出走選手 INNER JOIN Ｔレース ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ"_s;
const QString kDayJoin =
    u"INNER JOIN Ｔ開催日 ON (Ｔレース.日付 = Ｔ開催日.日付) AND (Ｔレース.場コード = Ｔ開催日.場コード)"_s;

INSTANTIATE_TEST_SUITE_P(
    Cases, RanckingSqlTest,
    testing::Values(
        SqlCase{"starts",
                [](auto&, auto&, clsJokenData& d) {
                  d.SetJokenText(1, 1, u"10"_s);
                  d.SetJokenText(1, 2, u"20"_s);
                },
                u"FROM "_s + kEntrantRace, u" HAVING (Count(選手着順点) Between 10 And 20)"_s, QString()},
        SqlCase{"day of the meeting",
                [](auto&, clsJokenRace& r, auto&) {
                  r.SetJokenText(2, 1, u"1"_s);
                  r.SetJokenText(2, 2, u"3"_s);
                },
                u"FROM ("_s + kEntrantRace + u") "_s + kDayJoin, QString(), u" And (日次 Between 1 And 3)"_s},
        SqlCase{"classification", [](auto&, clsJokenRace& r, auto&) { r.SetJokenList(3, 2, true); },
                u"FROM (("_s + kEntrantRace + u") "_s + kDayJoin +
                    u") INNER JOIN Ｔ開催情報 ON Ｔ開催日.開催ＩＤ = Ｔ開催情報.開催ＩＤ"_s,
                QString(), u" And (分類コード = 2)"_s},
        SqlCase{
            "racer", [](clsJokenSenshu& s, auto&, auto&) { s.SetJokenList(3, 2, true); },
            u"FROM "_s + kEntrantRace, QString(),
            u" And (Ｔ出走選手.登録番号 IN (SELECT 登録番号 FROM Ｔ選手情報 WHERE (性別コード = 2)))"_s}));

// Short periods, and any under a racer condition, are read by the one
// grouped query; long ones in a part per processor.
TEST(RanckingSQL, TheWayOfReadingFollowsThePeriodAndTheRacerCondition) {
  clsJokenSenshu none, women;
  women.SetJokenList(3, 2, true);
  women.MakeSQL();
  const int inParts = vt::ScanPartCount() > 1 ? vt::ScanPartCount() : racerrancking::kOneQuery;
  const struct {
    double days;
    const clsJokenSenshu& senshu;
    int parts;
  } cases[] = {{31, none, racerrancking::kOneQuery},
               {179, none, racerrancking::kOneQuery},
               {180, none, inParts},
               {1826, none, inParts},
               {31, women, racerrancking::kOneQuery},
               {729, women, racerrancking::kOneQuery},
               {730, women, inParts},
               {1826, women, inParts}};
  for (const auto& c : cases) {
    EXPECT_EQ(racerrancking::PeriodRanckingParts(kMay1, kMay1 + c.days - 1, c.senshu), c.parts)
        << c.days << (&c.senshu == &women ? " women" : "");
  }
}

TEST(RanckingSQL, TheTermQueryTakesTheRacerAndStartConditionsAsTheyStand) {
  clsJokenSenshu senshu;
  clsJokenData data;
  EXPECT_EQ(racerrancking::MakeKibetsuRanckingSQL(20231, senshu, data),
            u"SELECT Ｔ期別成績.登録番号, 勝率, 能力指数, 平均Ｓタイミング, 平均Ｓ順位, 平均展示タイム順位, "
            u"平均人気順位, 回収率, 出走回数, 一着回数, 二着回数, 三着回数, 優勝回数, 優出回数, "
            u"名前, 性別コード, マーク "
            u"FROM Ｔ期別成績 INNER JOIN Ｔ選手情報 ON Ｔ期別成績.登録番号 = Ｔ選手情報.登録番号 "
            u"WHERE (Ｔ期別成績.年 = 2023) And (Ｔ期別成績.期 = 1);"_s);
  senshu.SetJokenList(3, 1, true);
  senshu.MakeSQL();
  data.SetJokenText(1, 1, u"10"_s);
  data.SetJokenText(1, 2, u"20"_s);
  data.MakeSQL();
  EXPECT_TRUE(racerrancking::MakeKibetsuRanckingSQL(20231, senshu, data)
                  .endsWith(u"(Ｔ期別成績.期 = 1) And (性別コード = 1) And (出走回数 Between 10 And 20);"_s));
}

// --- Figures on a fixture ------------------------------------------------------------

class RanckingDbTest : public racertest::RacerDbTest {
 protected:
  void SetUp() override {
    RacerDbTest::SetUp();
    AddRanckingRows();
    racerrancking::InitGrid(g);
  }
  std::vector<RanckingRow> Period(clsJokenSenshu senshu = {}, clsJokenRace race = {},
                                  clsJokenData data = {}) {
    senshu.MakeSQL();
    race.MakeSQL();
    data.MakeSQL();
    return racerrancking::ReadPeriodRancking(basData::RaceDatabase, kMay1, kMay31, senshu, race, data);
  }
  QStringList Row(int r) const {
    QStringList out;
    for (int c = 0; c < g.Cols(); ++c) out << g.TextMatrix(r, c);
    return out;
  }
  QStringList Column(int c) const {
    QStringList out;
    for (int r = 1; r < g.Rows(); ++r) out << g.TextMatrix(r, c);
    return out;
  }
  QString Written(const QString& name, int type) {
    const QString path = Folder() + name;
    racerrancking::WriteRancking(path, type, {u"選手成績順位"_s, kMay1, kMay31, u"勝率"_s, u"降順"_s}, joken,
                                 g);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return vt::cp932::Decode(f.readAll());
  }
  vt::FlexGrid g, joken;
};

TEST_F(RanckingDbTest, APeriodGivesEveryRacersFiguresAndStartTimingsOfTimedFinishesOnly) {
  racerrancking::PrintRancking(g, Period());
  ASSERT_EQ(g.Rows(), 7);
  // In the query's order: by registration number.
  EXPECT_EQ(Row(1),
            (QStringList{QString(), u"青木一郎"_s, u"4001"_s, u"   1"_s, u"   1"_s, u"   0"_s, u"   0"_s,
                         u"100.0%"_s, u"100.0%"_s, u"100.0%"_s, u"10.00"_s, u"60"_s, u"  1"_s, u"  1"_s,
                         u".10"_s, u"1.00"_s, u"2.00"_s, u"1.00"_s, u"100.0%"_s}));
  EXPECT_EQ(g.RowData(1), 4001);
  g.Select(1, 1);
  EXPECT_EQ(g.CellBackColor(), basData::GetMarkColor(2));
  EXPECT_EQ(g.CellForeColor(), 0x660000u);
  g.Select(3, 1);
  EXPECT_EQ(g.CellForeColor(), 0x0000CCu);
  g.Select(1, 10);
  EXPECT_TRUE(g.CellFontBold());
  g.Select(1, 0);
  EXPECT_TRUE(g.CellFontBold());
  // A final ridden but not won; a payout of 0 counts, the race without
  // results does not.
  EXPECT_EQ(g.TextMatrix(2, 12), u"  0"_s);
  EXPECT_EQ(g.TextMatrix(2, 13), u"  1"_s);
  EXPECT_EQ(g.TextMatrix(2, 18), u"0.0%"_s);
  EXPECT_EQ(g.TextMatrix(2, 3), u"   1"_s);
  // Not in Ｔ選手情報: no name, no row data, its figures.
  EXPECT_EQ(g.TextMatrix(5, 1), QString());
  EXPECT_EQ(g.RowData(5), 0);
  EXPECT_EQ(g.TextMatrix(5, 2), u"4005"_s);
  EXPECT_EQ(g.TextMatrix(5, 10), u" 4.00"_s);
  // No finish points: no starts, the counted figures empty, the others shown.
  EXPECT_EQ(Row(6), (QStringList{QString(), u"小野六郎"_s, u"4006"_s, u"   0"_s, QString(), QString(),
                                 QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                                 QString(), QString(), QString(), u"3.00"_s, QString(), QString()}));
}

TEST_F(RanckingDbTest, ConditionsRunOnTheDatabase) {
  clsJokenRace day;
  day.SetJokenText(2, 1, u"2"_s);
  day.SetJokenText(2, 2, u"2"_s);
  EXPECT_EQ(Period({}, day).size(), 5u);  // race A was on the first day
  clsJokenRace kind;
  kind.SetJokenList(3, 1, true);
  EXPECT_EQ(Period({}, kind).size(), 6u);
  clsJokenSenshu woman;
  woman.SetJokenList(3, 2, true);
  const std::vector<RanckingRow> women = Period(woman);
  ASSERT_EQ(women.size(), 1u);
  EXPECT_EQ(women[0].intSenshuID, 4003);
  clsJokenData one;
  one.SetJokenText(1, 1, u"1"_s);
  one.SetJokenText(1, 2, u"1"_s);
  EXPECT_EQ(Period({}, {}, one).size(), 5u);  // 4006 has no start
}

// What a row holds, field by field, values with their types.
std::string Dump(const std::vector<RanckingRow>& rows) {
  std::string out;
  const auto put = [&out](const vt::Variant& v) {
    out += v.isNull() ? std::string("null") : v.toString().toStdString();
    out += v.type() == vt::Variant::Type::Double ? "d " : v.type() == vt::Variant::Type::Integer ? "i " : " ";
  };
  for (const RanckingRow& r : rows) {
    out += std::to_string(r.intSenshuID) + (r.blnFound ? "+" : "-") + r.strName.toStdString() + ' ' +
           std::to_string(r.intMark) + ' ' + std::to_string(r.intSeibetu) + ' ' +
           std::to_string(r.lngShusso) + ": ";
    for (const vt::Variant* v :
         {&r.vntChaku1, &r.vntChaku2, &r.vntChaku3, &r.vntShoritu, &r.vntNouryoku, &r.vntYusho, &r.vntYushutu,
          &r.vntSTiming, &r.vntSJuni, &r.vntTenjiJuni, &r.vntNinki, &r.vntKaishu, &r.vntKaishuBase})
      put(*v);
    out += '\n';
  }
  return out;
}

TEST_F(RanckingDbTest, ReadInPartsTheFiguresAreThoseOfTheGroupedQuery) {
  // One more meeting day with a start of 4001 and one of an entrant
  // without a registration number, on the last day of the period.
  testing_race::RaceRows more(basData::RaceDatabase);
  const double jun30 = vt::ToSerial(2024, 6, 30);
  more.Meeting(43, 5, jun30, 1);
  const qint32 lastRace =
      more.Race(jun30, 5, 3, {{u"競走成績"_s, true}, {u"競走種別コード"_s, 1}, {u"有効艇数"_s, 5}});
  more.Entrant(
      lastRace, 1, 4001,
      {{u"着順"_s, 2}, {u"選手着順点"_s, 8}, {u"Ｓタイミング"_s, 15}, {u"人気"_s, 3}, {u"的中払戻金"_s, -1}});
  more.Entrant(lastRace, 2, 4007, {{u"着順"_s, 1}, {u"選手着順点"_s, 10}, {u"的中払戻金"_s, 1200}});
  // And on a day of a run of days wholly inside the period (2024-05-28 ..
  // 06-28), which the racers' totals can give.
  const double jun10 = vt::ToSerial(2024, 6, 10);
  more.Meeting(44, 6, jun10, 1);
  const qint32 midRace =
      more.Race(jun10, 6, 1, {{u"競走成績"_s, true}, {u"競走種別コード"_s, 2}, {u"有効艇数"_s, 6}});
  more.Entrant(midRace, 1, 4002,
               {{u"着順"_s, 3},
                {u"選手着順点"_s, 7},
                {u"Ｓタイミング"_s, 11},
                {u"人気"_s, 2},
                {u"展示タイム順位"_s, 4},
                {u"能力指数点"_s, 50},
                {u"的中払戻金"_s, 340}});
  more.Entrant(midRace, 2, 4007, {{u"着順"_s, 1}, {u"選手着順点"_s, 10}, {u"的中払戻金"_s, 980}});
  // And on the first day of that run and the first day after it, which a
  // period ending past noon takes in or leaves out as the race ids round
  // its ends: to the nearest day.
  const double may28 = vt::ToSerial(2024, 5, 28), jun28 = vt::ToSerial(2024, 6, 28);
  ASSERT_EQ(racertotals::RunOfDay(may28) * racertotals::kRunDays, static_cast<qint64>(may28));
  for (const auto& [id, day] : {std::pair{45, may28}, std::pair{46, jun28 + 1}}) {
    more.Meeting(id, 7, day, 1);
    const qint32 race =
        more.Race(day, 7, 2, {{u"競走成績"_s, true}, {u"競走種別コード"_s, 2}, {u"有効艇数"_s, 6}});
    more.Entrant(race, 1, 4003, {{u"着順"_s, 1}, {u"選手着順点"_s, 10}, {u"Ｓタイミング"_s, 9}});
    more.Entrant(race, 2, 4001, {{u"着順"_s, 4}, {u"選手着順点"_s, 4}, {u"的中払戻金"_s, 0}});
  }
  basData::RaceDatabase.Execute(u"UPDATE Ｔ出走選手 SET 登録番号 = Null WHERE 登録番号 = 4007"_s);

  struct Conditions {
    const char* name;
    std::function<void(clsJokenSenshu&, clsJokenRace&, clsJokenData&)> set;
  };
  const auto starts = [](const char* from, const char* to) {
    return [=](clsJokenSenshu&, clsJokenRace&, clsJokenData& d) {
      d.SetJokenText(1, 1, QString::fromLatin1(from));
      d.SetJokenText(1, 2, QString::fromLatin1(to));
    };
  };
  const Conditions cases[] = {
      {"none", [](auto&, auto&, auto&) {}},
      {"starts 1 to 1", starts("1", "1")},
      {"starts 0 to 2", starts("0", "2")},
      {"starts 2 to 1", starts("2", "1")},
      {"starts from 1 only", starts("1", "")},
      {"first day",
       [](auto&, clsJokenRace& r, auto&) {
         r.SetJokenText(2, 1, u"1"_s);
         r.SetJokenText(2, 2, u"1"_s);
       }},
      {"classification", [](auto&, clsJokenRace& r, auto&) { r.SetJokenList(3, 1, true); }},
      {"women", [](clsJokenSenshu& s, auto&, auto&) { s.SetJokenList(3, 2, true); }},
  };
  // Without the racers' totals, with them (the parts read the runs inside
  // the period from them), and with a run of them forgotten by a write.
  const auto expectGrouped = [&](const char* totals) {
    SCOPED_TRACE(totals);
    for (const Conditions& c : cases) {
      clsJokenSenshu senshu;
      clsJokenRace race;
      clsJokenData data;
      c.set(senshu, race, data);
      senshu.MakeSQL();
      race.MakeSQL();
      data.MakeSQL();
      for (const auto& [from, to] :
           {std::pair{kMay1, jun30}, std::pair{kMay1, kMay1}, std::pair{jun30, kMay1},
            std::pair{vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 12, 31)}, std::pair{may28 + 0.6, jun30},
            std::pair{kMay1, jun28 + 0.6}, std::pair{may28 - 0.4, jun28 + 1.4}}) {
        std::optional<std::string> grouped;
        if (c.name != std::string("starts from 1 only")) {
          grouped = Dump(racerrancking::ReadRancking(
              basData::RaceDatabase, racerrancking::MakeRanckingSQL(from, to, senshu, race, data), false));
        }
        for (const int parts : {racerrancking::kOneQuery, racerrancking::kChooseParts, 1, 2, 3, 7, 61, 100}) {
          SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(parts) + " parts");
          if (!grouped) {
            // Not a range the parts can apply: the grouped query runs, with its error.
            EXPECT_NE(testing_db::ErrorOf([&] {
                        racerrancking::ReadPeriodRancking(basData::RaceDatabase, from, to, senshu, race, data,
                                                          parts);
                      }),
                      0);
            continue;
          }
          EXPECT_EQ(Dump(racerrancking::ReadPeriodRancking(basData::RaceDatabase, from, to, senshu, race,
                                                           data, parts)),
                    *grouped);
        }
      }
    }
  };
  expectGrouped("no totals");
  basImport::InTransaction(basData::RaceDatabase, [] { racertotals::Rebuild(basData::RaceDatabase); });
  ASSERT_EQ(testing_totals::PendingRuns(basData::RaceDatabase), 0);
  expectGrouped("totals");
  racertotals::Forget(basData::RaceDatabase, jun10, jun10);
  ASSERT_EQ(testing_totals::PendingRuns(basData::RaceDatabase), 1);
  expectGrouped("a run forgotten");
}

// --- Totals kept per run under a race condition --------------------------------------

// Races from November 2023 to February 2025 on every other day (fifteen
// whole runs of 32 days), races 1, 4 and 8 of each day (a few without results),
// six entrants drawn from ten racers (one start a day without a
// registration number), their figures drawn from a fixed sequence;
// meetings of six days of the four classes in turn; in a database that
// keeps the racers' totals.
class RanckingKeptTest : public racertest::RacerDbTest, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    RacerDbTest::SetUp();
    testing_race::RaceRows rows(basData::RaceDatabase);
    quint32 seed = 7;
    const auto next = [&seed](int n) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 16) % static_cast<quint32>(n));
    };
    for (int k = 0; kFirst + 6 * k <= kLast; ++k)
      rows.Meeting(kMeeting + k, kJyo, kFirst + 6 * k, 6, {{u"分類コード"_s, k % 4}});
    for (int id = 4001; id <= 4010; ++id)
      rows.Racer(id, u"選手"_s + QString::number(id), {{u"性別コード"_s, id % 2 + 1}});
    for (double day = kFirst; day <= kLast; day += 2) {
      for (const int number : {1, 4, 8}) {
        const int boats = next(3) == 0 ? 5 : 6;
        const qint32 race = rows.Race(day, kJyo, number,
                                      {{u"競走成績"_s, next(20) != 0},
                                       {u"競走種別コード"_s, next(4) == 0 ? 1 : 2},
                                       {u"有効艇数"_s, boats}});
        for (int boat = 1; boat <= 6; ++boat) {
          const int place = boat <= boats ? (boat + next(6)) % 6 + 1 : 13 + next(3);
          Fields f = {{u"着順"_s, place},
                      {u"Ｓタイミング"_s, 1 + next(30)},
                      {u"Ｓ順位"_s, boat},
                      {u"人気"_s, 1 + next(6)},
                      {u"的中払戻金"_s, place == 1     ? 100 + 10 * next(5000)
                                        : next(5) == 0 ? -1
                                                       : 0}};
          if (place <= 6) f.push_back({u"選手着順点"_s, 11 - place});
          if (next(4) != 0) f.push_back({u"展示タイム順位"_s, 1 + next(6)});
          if (next(3) != 0) f.push_back({u"能力指数点"_s, 40 + next(30)});
          rows.Entrant(race, boat, 4001 + (number + boat + next(4)) % 10, f);
        }
      }
      basData::RaceDatabase.Execute(u"UPDATE Ｔ出走選手 SET 登録番号 = Null WHERE レースＩＤ = "_s +
                                    QString::number(basFunction::MakeRaceID(day, kJyo, 4)) +
                                    u" And 艇番 = 6"_s);
    }
    basImport::InTransaction(basData::RaceDatabase, [] { racertotals::Rebuild(basData::RaceDatabase); });
    if (GetParam() == 1) {
      race_.SetJokenList(3, 2, true);  // the meeting's class 2
    } else {
      race_.SetJokenText(3, 1, u"1"_s);  // races 1 to 6
      race_.SetJokenText(3, 2, u"6"_s);
    }
    race_.MakeSQL();
  }
  // The ranking as the window reads it, and as the one grouped query gives it.
  std::string Read(double from, double to, int parts = racerrancking::kChooseParts, clsJokenData data = {}) {
    data.MakeSQL();
    return Dump(
        racerrancking::ReadPeriodRancking(basData::RaceDatabase, from, to, senshu_, race_, data, parts));
  }
  std::string Grouped(double from, double to, clsJokenData data = {}) {
    data.MakeSQL();
    return Dump(racerrancking::ReadRancking(
        basData::RaceDatabase, racerrancking::MakeRanckingSQL(from, to, senshu_, race_, data), false));
  }
  qint64 Kept(const QString& where = {}) {
    if (!basData::RaceDatabase.HasTable(racertotals::ResultsTable())) return 0;
    return testing_db::Query(basData::RaceDatabase,
                             u"SELECT Count(*) FROM "_s + racertotals::ResultsTable() + where)
        .toLongLong();
  }
  static constexpr int kJyo = 4;
  static constexpr qint32 kMeeting = 6000;
  const double kFirst = vt::ToSerial(2023, 11, 1);
  const double kLast = vt::ToSerial(2025, 2, 28);
  clsJokenSenshu senshu_;
  clsJokenRace race_;
};

TEST_P(RanckingKeptTest, TheKeptRunsGiveTheGroupedQuerysFiguresTillAWriteForgetsARun) {
  const std::string whole = Grouped(kFirst, kLast);
  ASSERT_NE(whole.find("4010"), std::string::npos);
  EXPECT_EQ(Read(kFirst, kLast), whole) << "read and kept";
  const qint64 kept = Kept();
  EXPECT_GE(kept, 9);
  EXPECT_EQ(Read(kFirst, kLast), whole) << "from the kept runs";
  EXPECT_EQ(Kept(), kept);
  // Other ends, other parts and a start-count condition take the same runs.
  const double from = vt::ToSerial(2023, 11, 20), to = vt::ToSerial(2025, 1, 10);
  for (const int parts : {racerrancking::kChooseParts, 1, 2, 7}) {
    SCOPED_TRACE(parts);
    EXPECT_EQ(Read(from, to, parts), Grouped(from, to));
    clsJokenData starts;
    starts.SetJokenText(1, 1, u"5"_s);
    starts.SetJokenText(1, 2, u"9"_s);
    EXPECT_EQ(Read(from, to, parts, starts), Grouped(from, to, starts));
  }
  EXPECT_EQ(Kept(), kept);

  // A write to one day: its run alone is read again.
  const double day = vt::ToSerial(2024, 4, 15);  // a race day
  const QString run = u" WHERE 区間 = "_s + QString::number(racertotals::RunOfDay(day));
  ASSERT_EQ(Kept(run), 1);
  if (GetParam() == 1) {
    // The day's meeting enters or leaves class 2.
    const int k = static_cast<int>(day - kFirst) / 6;
    basData::RaceDatabase.Execute(u"UPDATE Ｔ開催情報 SET 分類コード = "_s + (k % 4 == 2 ? u"0"_s : u"2"_s) +
                                  u" WHERE 開催ＩＤ = "_s + QString::number(kMeeting + k));
    racertotals::ForgetMeetings(basData::RaceDatabase, {kMeeting + k});
  } else {
    basData::RaceDatabase.Execute(
        u"UPDATE Ｔ出走選手 SET 着順 = 1, 選手着順点 = 10, 的中払戻金 = 98760 "
        u"WHERE 艇番 = 3 And レースＩＤ = "_s +
        QString::number(basFunction::MakeRaceID(day, kJyo, 1)));
    racertotals::Forget(basData::RaceDatabase, day, day);
  }
  EXPECT_EQ(Kept(run), 0);
  const std::string changed = Grouped(kFirst, kLast);
  EXPECT_NE(changed, whole);
  EXPECT_EQ(Read(kFirst, kLast), changed) << "the run read again";
  EXPECT_EQ(Kept(run), 1);
  EXPECT_EQ(Read(kFirst, kLast), changed) << "from the kept runs again";
}

TEST_P(RanckingKeptTest, EndsPastNoonTakeTheDaysTheRaceIdsTakeAndKeepWholeRuns) {
  // Races on the first days of two runs (the fixture's race days are not),
  // in meetings of class 2.
  const double first = static_cast<double>((racertotals::RunOfDay(kFirst) + 1) * racertotals::kRunDays);
  const double twelfth = first + 12 * racertotals::kRunDays;
  testing_race::RaceRows rows(basData::RaceDatabase);
  for (const double day : {first, twelfth}) {
    ASSERT_EQ(static_cast<int>(day - kFirst) / 6 % 4, 2);
    const qint32 race = rows.Race(day, kJyo, 2, {{u"競走成績"_s, true}, {u"有効艇数"_s, 6}});
    rows.Entrant(race, 1, 4003, {{u"着順"_s, 1}, {u"選手着順点"_s, 10}, {u"的中払戻金"_s, 450}});
    rows.Entrant(race, 2, 4004, {{u"着順"_s, 2}, {u"選手着順点"_s, 8}});
  }
  // A period from the first run's first day past noon leaves that day out,
  // one to the eve of the twelfth run's first day past noon takes that day
  // in; each long enough for its runs to be kept (and read again from there).
  const std::pair<double, double> ends[] = {
      {first + 0.6, kLast}, {first - 32 - 0.4, twelfth - 1 + 0.6}, {first + 0.6, kLast}, {kFirst, kLast}};
  for (const auto& [from, to] : ends) {
    SCOPED_TRACE(std::to_string(from) + " .. " + std::to_string(to));
    EXPECT_EQ(Read(from, to), Grouped(from, to));
  }
  EXPECT_GE(Kept(), 13);
}

TEST_P(RanckingKeptTest, AKeptRunNotInItsFormIsReadAgain) {
  const std::string whole = Grouped(kFirst, kLast);
  ASSERT_EQ(Read(kFirst, kLast), whole);
  const QString run = QString::number(racertotals::RunOfDay(vt::ToSerial(2024, 3, 10)));
  const QString text =
      testing_db::Query(basData::RaceDatabase,
                        u"SELECT 結果 FROM "_s + racertotals::ResultsTable() + u" WHERE 区間 = "_s + run);
  ASSERT_FALSE(text.isEmpty());
  // Another reader's rows, a line cut short, a number too many, a letter.
  const QString firstLine = text.left(text.indexOf(u'\n'));
  const QStringList damagedTexts = {u"i4001 i3 n r1.5\n"_s, firstLine,
                                    QString(text.left(text.lastIndexOf(u' ')) + u'\n'), firstLine + u" 1\n"_s,
                                    QString(text).replace(text.indexOf(u' '), 1, u" x"_s)};
  for (const QString& damaged : damagedTexts) {
    SCOPED_TRACE(damaged.left(40).toStdString());
    basData::RaceDatabase.Execute(u"UPDATE "_s + racertotals::ResultsTable() + u" SET 結果 = '"_s + damaged +
                                  u"' WHERE 区間 = "_s + run);
    EXPECT_EQ(Read(kFirst, kLast), whole);
    EXPECT_EQ(testing_db::Query(basData::RaceDatabase, u"SELECT 結果 FROM "_s + racertotals::ResultsTable() +
                                                           u" WHERE 区間 = "_s + run),
              text)
        << "kept again";
  }
}

TEST_P(RanckingKeptTest, ShortPeriodsAndRacerConditionsAreReadFromTheEntrants) {
  // A year read in parts: eleven whole runs.
  const double from = vt::ToSerial(2024, 2, 1), to = vt::ToSerial(2025, 1, 31);
  ASSERT_NE(racerrancking::PeriodRanckingParts(from, to, senshu_), racerrancking::kOneQuery);
  EXPECT_EQ(Read(from, to), Grouped(from, to));
  EXPECT_EQ(Kept(), 0);
  senshu_.SetJokenList(3, 2, true);
  senshu_.MakeSQL();
  EXPECT_EQ(Read(kFirst, kLast), Grouped(kFirst, kLast));
  EXPECT_EQ(Kept(), 0) << "the racers' table is written without forgetting kept runs";
}

INSTANTIATE_TEST_SUITE_P(Conditions, RanckingKeptTest, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& i) {
                           return i.param == 1 ? std::string("meetingClass") : std::string("raceNumbers");
                         });

TEST_F(RanckingDbTest, ATermGivesItsStoredFiguresScaled) {
  AddTerm(4001, 20231,
          {{u"出走回数"_s, 20},
           {u"一着回数"_s, 5},
           {u"二着回数"_s, 3},
           {u"三着回数"_s, 2},
           {u"勝率"_s, 655},
           {u"能力指数"_s, 58},
           {u"平均Sタイミング"_s, 16},
           {u"平均S順位"_s, 325},
           {u"平均展示タイム順位"_s, 310},
           {u"平均人気順位"_s, 290},
           {u"回収率"_s, 853},
           {u"優勝回数"_s, 1},
           {u"優出回数"_s, 2}});
  AddTerm(4005, 20231);  // not in Ｔ選手情報: not listed
  clsJokenSenshu senshu;
  clsJokenData data;
  racerrancking::PrintRancking(
      g, racerrancking::ReadRancking(basData::RaceDatabase,
                                     racerrancking::MakeKibetsuRanckingSQL(20231, senshu, data), true));
  ASSERT_EQ(g.Rows(), 2);
  EXPECT_EQ(Row(1), (QStringList{QString(), u"青木一郎"_s, u"4001"_s, u"  20"_s, u"   5"_s, u"   3"_s,
                                 u"   2"_s, u"25.0%"_s, u"40.0%"_s, u"50.0%"_s, u" 6.55"_s, u"58"_s, u"  1"_s,
                                 u"  2"_s, u".16"_s, u"3.25"_s, u"3.10"_s, u"2.90"_s, u"85.3%"_s}));
  g.Select(1, 18);
  EXPECT_EQ(g.CellForeColor(), 0x6600FFu);
}

// --- Sort and ranks ------------------------------------------------------------------

TEST_F(RanckingDbTest, EqualRatesShareTheirRankInRegistrationOrderAndEmptyCellsGoLast) {
  racerrancking::PrintRancking(g, Period());
  racerrancking::SortGrid(g, 10, 2);  // 勝率, descending
  EXPECT_EQ(Column(2), (QStringList{u"4001"_s, u"4002"_s, u"4003"_s, u"4004"_s, u"4005"_s, u"4006"_s}));
  EXPECT_EQ(Column(0), (QStringList{u"1"_s, u"1"_s, u"1"_s, u"4"_s, u"5"_s, QString()}));
  racerrancking::SortGrid(g, 10, 1);
  EXPECT_EQ(Column(2), (QStringList{u"4005"_s, u"4004"_s, u"4001"_s, u"4002"_s, u"4003"_s, u"4006"_s}));
  EXPECT_EQ(Column(0), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"3"_s, u"3"_s, QString()}));
  // The row data moves with its row.
  EXPECT_EQ(g.RowData(3), 4001);
  // By the first places' rate: the racer without starts last in both orders.
  for (int order : {1, 2}) {
    racerrancking::SortGrid(g, 7, order);
    EXPECT_EQ(g.TextMatrix(6, 2), u"4006"_s);
    EXPECT_EQ(g.TextMatrix(6, 0), QString());
  }
  // By name: the racer without one last, without a rank.
  racerrancking::SortGrid(g, 1, 1);
  EXPECT_EQ(Column(2).last(), u"4005"_s);
  EXPECT_EQ(Column(0).last(), QString());
  EXPECT_EQ(Column(0).first(), u"1"_s);
}

// By a rate the window ranks the racers of enough starts: one start won is
// no 勝率 of 10.00 to stand first on. Counts rank everyone.
TEST_F(RanckingDbTest, ARateRanksTheRacersOfEnoughStartsOnly) {
  const auto racer = [](int id, qint64 starts, double shoritu) {
    RanckingRow r;
    r.intSenshuID = id;
    r.blnFound = true;
    r.strName = u"選手"_s + QString::number(id);
    r.lngShusso = starts;
    r.vntChaku1 = vt::Variant(starts / 2);
    r.vntShoritu = vt::Variant(shoritu);
    return r;
  };
  // 4101 won its one start; 4102 and 4103 ran ten and thirty.
  racerrancking::PrintRancking(g, {racer(4101, 1, 10.0), racer(4102, 10, 6.5), racer(4103, 30, 7.2)});
  racerrancking::SortGrid(g, 10, 2, racerrancking::kMinStartsForRates);  // 勝率, descending
  EXPECT_EQ(Column(2), (QStringList{u"4103"_s, u"4102"_s, u"4101"_s}));
  EXPECT_EQ(Column(0), (QStringList{u"1"_s, u"2"_s, QString()}));
  // Ascending the same: the racer of one start after the ranked ones.
  racerrancking::SortGrid(g, 10, 1, racerrancking::kMinStartsForRates);
  EXPECT_EQ(Column(2), (QStringList{u"4102"_s, u"4103"_s, u"4101"_s}));
  EXPECT_EQ(Column(0), (QStringList{u"1"_s, u"2"_s, QString()}));
  // By the count of starts, everyone has a rank.
  racerrancking::SortGrid(g, 3, 2, racerrancking::kMinStartsForRates);
  EXPECT_EQ(Column(2), (QStringList{u"4103"_s, u"4102"_s, u"4101"_s}));
  EXPECT_EQ(Column(0), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
}

// --- Search --------------------------------------------------------------------------

struct SearchCase {
  QString text;
  std::optional<int> number;
};
void PrintTo(const SearchCase& c, std::ostream* os) { *os << '"' << c.text.toStdString() << '"'; }

class SearchNumberTest : public testing::TestWithParam<SearchCase> {};

TEST_P(SearchNumberTest, TakesSixteenBitWholeNumbersOnly) {
  EXPECT_EQ(racerrancking::SearchNumber(GetParam().text), GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchNumberTest,
                         testing::Values(SearchCase{u"0123"_s, 123}, SearchCase{u"4001"_s, 4001},
                                         SearchCase{u"12a"_s, std::nullopt},
                                         SearchCase{u"1E10"_s, std::nullopt},
                                         SearchCase{QString(), std::nullopt}));

TEST_F(RanckingDbTest, TheSearchFindsTheRowShowingTheNumber) {
  racerrancking::PrintRancking(g, Period());
  racerrancking::SortGrid(g, 10, 2);
  EXPECT_EQ(racerrancking::FindSenshuRow(g, 4004), 4);
  EXPECT_EQ(racerrancking::FindSenshuRow(g, 123), -1);
}

TEST_F(RanckingDbTest, StartsWithoutARegistrationNumberShowNoNumberSortLastAndAreNotFoundAsZero) {
  // A start whose entrant carries no registration number makes a row of
  // its own; its number cell is empty, not "   0".
  testing_race::RaceRows more(basData::RaceDatabase);
  const qint32 race = more.Race(kMay1 + 1, 4, 9, {{u"競走成績"_s, true}, {u"競走種別コード"_s, 1}});
  more.Entrant(race, 1, 4008, {{u"着順"_s, 1}, {u"選手着順点"_s, 10}});
  basData::RaceDatabase.Execute(u"UPDATE Ｔ出走選手 SET 登録番号 = Null WHERE 登録番号 = 4008"_s);
  racerrancking::PrintRancking(g, Period());
  ASSERT_EQ(g.Rows(), 8);
  const int empty = static_cast<int>(Column(2).indexOf(QString()));
  ASSERT_GE(empty, 0) << Column(2).join(u'|').toStdString();
  EXPECT_EQ(g.TextMatrix(empty + 1, 3), u"   1"_s);
  // Sorted by registration number it comes last in both orders, with no rank.
  for (int order : {1, 2}) {
    racerrancking::SortGrid(g, 2, order);
    EXPECT_EQ(g.TextMatrix(7, 2), QString()) << order;
    EXPECT_EQ(g.TextMatrix(7, 0), QString()) << order;
  }
  // A search for "0" finds no row.
  EXPECT_EQ(racerrancking::FindSenshuRow(g, *racerrancking::SearchNumber(u"0"_s)), -1);
}

// --- Export --------------------------------------------------------------------------

TEST_F(RanckingDbTest, TheExportsWriteTheConditionsTheChoiceAndTheGrid) {
  racerrancking::InitJokenGrid(joken);
  joken.AddItem(u"性別\t女子"_s);
  racerrancking::PrintRancking(g, Period());
  racerrancking::SortGrid(g, 10, 2);
  const QStringList csv = Written(u"r.csv"_s, 2).split(u"\r\n"_s);
  EXPECT_EQ(csv[0],
            u"順位,選手名,登録番号,出走回数,１着回数,２着回数,３着回数,１着率,２連率,３連率,勝率,能力,"
            u"優勝,優出,平均ＳＴ,平均Ｓ順,平均展順,平均人気,回収率"_s);
  EXPECT_EQ(csv[1], u"1,青木一郎,4001,1,1,0,0,100.0%,100.0%,100.0%,10.00,60,1,1,.10,1.00,2.00,1.00,100.0%"_s);
  const QStringList text = Written(u"r.txt"_s, 1).split(u"\r\n"_s);
  ASSERT_GE(text.size(), 14);
  EXPECT_EQ(text.mid(0, 11),
            (QStringList{u"【 選手成績順位 】"_s, QString(), u"□ 集計条件 □"_s,
                         u"期間     : 2024/05/01 ～ 2024/05/31"_s, u"性別     : 女子"_s, QString(),
                         u"□ 順位データ □"_s, u"勝率（降順）"_s, QString(), u"□ 集計結果 □"_s, text[10]}));
  EXPECT_TRUE(text[10].contains(u"登録"_s));
  EXPECT_TRUE(text[11].contains(u"選手名"_s));
  EXPECT_TRUE(text[12].startsWith(u"-----"_s));
  EXPECT_TRUE(text[13].startsWith(u"  1  青木一郎"_s)) << text[13].toStdString();
}

}  // namespace

// Reading an analysis period in parts: the day ranges of the parts, the
// same cells from one part as from many for every kind of analysis that
// reads in parts (data buckets, combinations, popularity ranks, the cross
// table and the payout bands), and a failure in several parts that ends
// the run once.

#include <algorithm>
#include <ostream>

#include "analysis/analyzecatalog.h"
#include "analysis/analyzedata.h"
#include "analysis/analyzekeep.h"
#include "analysis/analyzemarket.h"
#include "analysis/analyzestate.h"
#include "analyze_fixture.h"
#include "common/basFunction.h"
#include "common/globals_db.h"
#include "data/basImport.h"
#include "data/finalodds.h"
#include "data/racertotals.h"
#include "support/dbtesting.h"
#include "support/importhost.h"
#include "support/raised.h"
#include "support/storedodds.h"
#include "support/vtxwriter.h"

namespace {

using namespace testing_analyze;

using Ranges = std::vector<std::pair<double, double>>;

// ---- Day ranges ----

struct PeriodCase {
  const char* name;
  double from, to;
  int parts;
  Ranges ranges;
};
void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.name; }

double Jan(int day) { return vt::ToSerial(2024, 1, day); }

class PeriodPartsTest : public AnalyzeTest, public testing::WithParamInterface<PeriodCase> {};

TEST_P(PeriodPartsTest, CutsThePeriodIntoConsecutiveDayRanges) {
  const PeriodCase& c = GetParam();
  state_.datFrom = c.from;
  state_.datTo = c.to;
  state_.Parts = c.parts;
  EXPECT_EQ(analyze::PeriodParts(state_), c.ranges);
}

INSTANTIATE_TEST_SUITE_P(
    Periods, PeriodPartsTest,
    testing::Values(
        PeriodCase{"a month in four", Jan(1), Jan(31), 4,
                   Ranges{{Jan(1), Jan(7)}, {Jan(8), Jan(15)}, {Jan(16), Jan(23)}, {Jan(24), Jan(31)}}},
        PeriodCase{"fewer days than parts", Jan(1), Jan(3), 8,
                   Ranges{{Jan(1), Jan(1)}, {Jan(2), Jan(2)}, {Jan(3), Jan(3)}}},
        PeriodCase{"one part", Jan(1), Jan(31), 1, Ranges{{Jan(1), Jan(31)}}},
        PeriodCase{"one day", Jan(5), Jan(5), 8, Ranges{{Jan(5), Jan(5)}}},
        PeriodCase{"last day before the first", Jan(9), Jan(2), 4, Ranges{{Jan(9), Jan(2)}}}));

TEST_F(AnalyzeTest, WithoutACountThePeriodTakesAPartPerThreadOfTheMachine) {
  state_.datFrom = vt::ToSerial(2020, 1, 1);
  state_.datTo = vt::ToSerial(2024, 12, 31);
  const Ranges ranges = analyze::PeriodParts(state_);
  ASSERT_EQ(ranges.size(), static_cast<size_t>(vt::ScanPartCount()));
  EXPECT_EQ(ranges.front().first, state_.datFrom);
  EXPECT_EQ(ranges.back().second, state_.datTo);
  for (size_t k = 1; k < ranges.size(); ++k) EXPECT_EQ(ranges[k].first, ranges[k - 1].second + 1) << k;
}

// ---- One part or many ----

// A race on every day of January 2024 (so on the first and last day of
// every part, whatever their number), two a day, in fields of 6, 5 and 4
// valid boats, with the entrants' values, wheels and the payouts of every
// combination kind, drawn from a fixed sequence.
class PartedRunTest : public AnalyzeTest {
 protected:
  PartedRunTest() {
    std::vector<double> days;
    for (int day = 1; day <= 31; ++day) days.push_back(Jan(day));
    AddRaces(days);
  }

  void AddRaces(const std::vector<double>& days) {
    auto next = [this](int n) {
      seed_ = seed_ * 1103515245u + 12345u;
      return static_cast<int>((seed_ >> 16) % static_cast<quint32>(n));
    };
    for (const double date : days) {
      const int day = vt::Day(date);
      for (int number = 1; number <= 2; ++number) {
        const int n = (day + number) % 3 == 0 ? 5 : (day + number) % 7 == 0 ? 4 : 6;
        // Boats 1..6 in a drawn finishing order; those beyond the field are out (13).
        std::vector<int> order = {1, 2, 3, 4, 5, 6};
        for (int i = 5; i > 0; --i)
          std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(next(i + 1))]);
        std::vector<int> place(7, 13);
        int finished = 0;
        for (int boat : order) {
          if (boat <= n) place[static_cast<size_t>(boat)] = ++finished;
        }
        const int sale = day == 17 && number == 2 ? 2 : 1;  // one race without a plain sale
        const qint32 id = rows_.Race(date, kJyo, number,
                                     {{u"競走成績"_s, true},
                                      {u"進入固定"_s, false},
                                      {u"有効艇数"_s, n},
                                      {u"Ｒ勝率"_s, 500 + next(200)},
                                      {u"二連単発売"_s, sale},
                                      {u"二連複発売"_s, sale},
                                      {u"拡連複発売"_s, sale},
                                      {u"三連単発売"_s, sale},
                                      {u"三連複発売"_s, sale}});
        for (int boat = 1; boat <= 6; ++boat) {
          const int p = place[static_cast<size_t>(boat)];
          Fields entrant = {{u"着順"_s, p},
                            {u"進入コース"_s, (boat + day) % 6 + 1},
                            {u"予想進入コース"_s, boat},
                            {u"Ｓ展示コース"_s, (boat + day + (number == 1 ? 0 : boat % 2)) % 6 + 1},
                            {u"勝率"_s, 100 + next(900)},
                            {u"展示タイム"_s, 570 + next(140)},
                            {u"今期出走回数"_s, next(20)},
                            {u"事故点合計"_s, next(30)}};
          if (p == 1) {
            entrant.push_back({u"的中舟券数"_s, 1});
            // Now and then a wheel whose payout is not counted.
            entrant.push_back({u"的中払戻金"_s, next(5) == 0 ? -1 : 100 + next(5000)});
          } else if (p <= 12) {
            entrant.push_back({u"的中舟券数"_s, 0});
            entrant.push_back({u"的中払戻金"_s, 0});
          }
          rows_.Entrant(id, boat, 4000 + boat, entrant);
        }
        std::vector<int> top;
        for (int boat : order) {
          if (boat <= n) top.push_back(boat);
        }
        const int first = top[0], second = top[1], third = top[2];
        const auto lo = [](int x, int y) { return std::min(x, y) * 10 + std::max(x, y); };
        std::vector<int> trio = {first, second, third};
        std::sort(trio.begin(), trio.end());
        Win(id, 21, 1, first * 10 + second, 200 + next(3000), 1 + next(20));
        Win(id, 22, 1, lo(first, second), 150 + next(2000), 1 + next(10));
        Win(id, 23, 1, lo(first, second), 110 + next(500), 1 + next(10));
        Win(id, 23, 2, lo(first, third), 110 + next(900), 1 + next(10));
        Win(id, 23, 3, lo(second, third), 110 + next(1500), 1 + next(10));
        Win(id, 31, 1, first * 100 + second * 10 + third, 500 + next(90000), 1 + next(60));
        Win(id, 32, 1, trio[0] * 100 + trio[1] * 10 + trio[2], 200 + next(9000), 1 + next(10));
      }
    }
  }

  // Everything the grid shows: per cell its text, bar and colours, per row
  // whether it is hidden.
  QStringList Shown() {
    QStringList shown;
    for (int r = 0; r < grid_.Rows(); ++r) {
      shown << (grid_.RowHidden(r) ? u"hidden"_s : u"shown"_s);
      for (int c = 0; c < grid_.Cols(); ++c) {
        const CellLook look = Look(grid_, r, c);
        shown << u"%1|%2|%3|%4|%5"_s.arg(look.text)
                     .arg(look.flood)
                     .arg(look.floodColor)
                     .arg(grid_.CellForeColor())
                     .arg(grid_.CellFontBold());
      }
    }
    return shown;
  }

  QStringList RunInParts(qint16 item, int parts) {
    state_.Parts = parts;
    Run(item);
    return Shown();
  }

  quint32 seed_ = 12345;
};

class PartedItemTest : public PartedRunTest, public testing::WithParamInterface<qint16> {};

TEST_P(PartedItemTest, ManyPartsShowWhatOnePartShows) {
  const qint16 item = GetParam();
  const QStringList whole = RunInParts(item, 1);
  // Something was counted in every figure column of some row.
  bool counted = false;
  for (int r = 1; r < grid_.Rows() && !counted; ++r) {
    counted = grid_.TextMatrix(r, 1) != u"0"_s && grid_.TextMatrix(r, 2) != u"0"_s &&
              !grid_.TextMatrix(r, 2).isEmpty();
  }
  EXPECT_TRUE(counted);
  for (const int parts : {2, 3, 8, 31}) {
    EXPECT_EQ(RunInParts(item, parts), whole) << parts << " parts";
  }
}

// Data items (a plain value, a signed difference, the exhibition time with
// its Null, the accident rate, the course with its hidden row), the
// combinations of two boats (拡連複 with three hits a race) and three,
// popularity, the cross table, the payout bands and the entry courses
// foreseen.
INSTANTIATE_TEST_SUITE_P(Items, PartedItemTest,
                         testing::Values(2, 101, 103, 167, 170, 15, 17, 18, 20, 23, 1, 13, 175, 176),
                         [](const testing::TestParamInfo<qint16>& i) {
                           return "item" + std::to_string(i.param);
                         });

TEST_F(PartedRunTest, AWinningCombinationWithoutARowInSeveralPartsEndsTheRunOnce) {
  // ２連複 stores its boats ascending: 21 has no row. On the first and the
  // last day, so in the first and the last part.
  for (int day : {1, 31}) {
    Win(basFunction::MakeRaceID(Jan(day), kJyo, 1), 22, 2, 21, 380, 1);
  }
  state_.DataNumber = 16;
  state_.Parts = 4;
  analyze::InitResultGrid(state_);
  const auto [number, text] = testsupport::Raised([&] { analyze::RunAnalysis(state_); });
  EXPECT_EQ(number, vt::ErrFailure);
  EXPECT_EQ(text, u"２連複の的中舟券 21 は集計表にないため、集計できません。"_s);
  for (int r = 1; r < grid_.Rows(); ++r) EXPECT_EQ(grid_.TextMatrix(r, 1), QString()) << r;
}

// ---- Whole runs of days kept ----

// Races from November 2023 to August 2024 (every third day after January),
// so that a period holds nine whole runs of 32 days, in a database that
// keeps the racers' totals.
class KeptRuns : public PartedRunTest {
 protected:
  KeptRuns() {
    std::vector<double> days;
    for (double d = vt::ToSerial(2023, 11, 1); d <= vt::ToSerial(2024, 8, 31); d += 3) {
      if (d < Jan(1) || d > Jan(31)) days.push_back(d);
    }
    AddRaces(days);
    // Meetings of six days one after the other, of the four classes in turn.
    for (int k = 0; kFirst + 6 * k <= vt::ToSerial(2024, 8, 31); ++k) {
      rows_.Meeting(kMeeting + k, kJyo, kFirst + 6 * k, 6,
                    {{u"分類コード"_s, k % 4}, {u"グレードコード"_s, 5}, {u"開催名"_s, u"一般戦"_s}});
    }
    basImport::InTransaction(basData::RaceDatabase, [] { racertotals::Rebuild(basData::RaceDatabase); });
    state_.datFrom = vt::ToSerial(2023, 11, 1);
    state_.datTo = vt::ToSerial(2024, 8, 31);
  }
  static constexpr qint32 kMeeting = 5000;
  const double kFirst = vt::ToSerial(2023, 11, 1);

  qint64 KeptRows() {
    if (!basData::RaceDatabase.HasTable(racertotals::ResultsTable())) return 0;
    return testing_db::Query(basData::RaceDatabase, u"SELECT Count(*) FROM "_s + racertotals::ResultsTable())
        .toLongLong();
  }
};

class KeptRunTest : public KeptRuns, public testing::WithParamInterface<qint16> {};

TEST_P(KeptRunTest, TheKeptRowsOfWholeRunsShowWhatOnePartShowsTillAWriteForgetsThem) {
  const qint16 item = GetParam();
  const QStringList whole = RunInParts(item, 1);
  EXPECT_EQ(KeptRows(), 0);
  state_.Parts = 0;
  EXPECT_TRUE(analyze::PeriodPlan(state_).KeepsRuns());
  EXPECT_EQ(RunInParts(item, 0), whole) << "read and kept";
  const qint64 kept = KeptRows();
  EXPECT_GE(kept, 9);
  EXPECT_EQ(RunInParts(item, 0), whole) << "from the kept rows";
  EXPECT_EQ(KeptRows(), kept);

  // A race's results change as a write changes them: its run is forgotten.
  const double day = vt::ToSerial(2023, 11, 1) + 180;  // a race day in late April
  const qint32 race = basFunction::MakeRaceID(day, kJyo, 1);
  basData::RaceDatabase.Execute(
      u"UPDATE Ｔ出走選手 SET 着順 = 7 - 着順, 進入コース = 7 - 進入コース, 勝率 = 勝率 + 150, 的中払戻金 = "
      u"0 "
      u"WHERE レースＩＤ = "_s +
      QString::number(race) + u" And 着順 <= 6"_s);
  basData::RaceDatabase.Execute(u"UPDATE Ｔ払戻金 SET 払戻金 = 払戻金 + 990 WHERE レースＩＤ = "_s +
                                QString::number(race));
  racertotals::Forget(basData::RaceDatabase, day, day);
  const QString run = QString::number(racertotals::RunOfDay(day));
  EXPECT_EQ(
      testing_db::Query(basData::RaceDatabase,
                        u"SELECT Count(*) FROM "_s + racertotals::ResultsTable() + u" WHERE 区間 = "_s + run),
      u"0"_s);
  const QStringList changed = RunInParts(item, 1);
  EXPECT_NE(changed, whole);
  EXPECT_EQ(RunInParts(item, 0), changed) << "the run read again";
  EXPECT_EQ(RunInParts(item, 0), changed) << "from the kept rows again";
}

TEST_F(KeptRunTest, ShortPeriodsAndChosenPartsAreReadFromTheTables) {
  state_.Parts = 0;
  EXPECT_TRUE(analyze::PeriodPlan(state_).KeepsRuns());
  state_.Parts = 4;
  EXPECT_FALSE(analyze::PeriodPlan(state_).KeepsRuns());
  state_.Parts = 0;
  state_.datFrom = vt::ToSerial(2024, 3, 1);
  state_.datTo = vt::ToSerial(2024, 7, 31);  // four whole runs
  EXPECT_FALSE(analyze::PeriodPlan(state_).KeepsRuns());
  state_.datFrom = vt::ToSerial(2023, 11, 1);
  race_.SetJokenList(3, 1, true);
  race_.MakeSQL();
  EXPECT_TRUE(analyze::PeriodPlan(state_).KeepsRuns()) << "race conditions are kept too";
}

// ---- Whole runs kept under race conditions ----

// A race condition: on the meeting (its class), on the venue-day (日次) or
// on the race alone (its number).
enum class Condition { Class, DayOfMeeting, RaceNumber };

std::string ConditionName(Condition c) {
  switch (c) {
    case Condition::Class: return "class";
    case Condition::DayOfMeeting: return "dayOfMeeting";
    case Condition::RaceNumber: return "raceNumber";
  }
  return {};
}

class KeptConditionTest : public KeptRuns, public testing::WithParamInterface<std::tuple<qint16, Condition>> {
 protected:
  void SetCondition(Condition c) {
    switch (c) {
      case Condition::Class: race_.SetJokenList(3, 2, true); break;  // 分類コード 2
      case Condition::DayOfMeeting:
        race_.SetJokenText(2, 1, u"2"_s);
        race_.SetJokenText(2, 2, u"4"_s);
        break;
      case Condition::RaceNumber:
        race_.SetJokenText(3, 1, u"2"_s);
        race_.SetJokenText(3, 2, u"2"_s);
        break;
    }
    race_.MakeSQL();
  }
  // A schedule file of the meeting k's month that gives it class `bunrui`,
  // the rest as the meeting has it.
  void ImportSchedule(int k, int bunrui) {
    const double first = kFirst + 6 * k;
    vtx::KaisaiFile f;
    f.header.年 = static_cast<qint16>(vt::Year(first));
    f.header.月 = static_cast<quint8>(vt::Month(first));
    f.header.版 = 1;
    vtx::KaisaiRecord& m = f.records.emplace_back();
    m.開催ＩＤ = kMeeting + k;
    m.場コード = kJyo;
    m.初日 = {first};
    m.日数 = 6;
    m.期間 = 6;
    m.グレードコード = 5;
    m.分類コード = static_cast<quint8>(bunrui);
    m.開催名 = u"一般戦"_s;
    f.header.RecordCount = 1;
    RecordingImportHost host(u"K.vtd"_s);
    basImport::ImportKaisaiRecords(basData::RaceDatabase, vtgen::EncodeKaisaiFile(f), host);
  }
};

TEST_P(KeptConditionTest, TheKeptRowsShowWhatOnePartShows) {
  const auto [item, condition] = GetParam();
  SetCondition(condition);
  const QStringList whole = RunInParts(item, 1);
  state_.Parts = 0;
  ASSERT_TRUE(analyze::PeriodPlan(state_).KeepsRuns());
  EXPECT_EQ(RunInParts(item, 0), whole) << "read and kept";
  const qint64 kept = KeptRows();
  EXPECT_GE(kept, 9);
  EXPECT_EQ(RunInParts(item, 0), whole) << "from the kept rows";
  EXPECT_EQ(KeptRows(), kept);

  // Without the condition the statement is another: its own rows.
  race_.Clear();
  const QStringList plain = RunInParts(item, 1);
  EXPECT_EQ(RunInParts(item, 0), plain);
  EXPECT_GT(KeptRows(), kept);
  SetCondition(condition);
  EXPECT_EQ(RunInParts(item, 0), whole) << "the condition's rows again";
}

// Under a condition an item shows what it shows without it on the races the
// condition chooses alone (the others deleted), chosen here from the
// fixture's own plan: meetings of six days from kFirst of the classes 0 to
// 3 in turn, and races 1 and 2 a day.
TEST_P(KeptConditionTest, AConditionCountsTheRacesItChoosesAndNoOthers) {
  const auto [item, condition] = GetParam();
  const auto chosen = [&, condition = condition](double date, int number) {
    const int offset = static_cast<int>(date - kFirst);
    switch (condition) {
      case Condition::Class: return (offset / 6) % 4 == 2;
      case Condition::DayOfMeeting: return offset % 6 + 1 >= 2 && offset % 6 + 1 <= 4;
      case Condition::RaceNumber: return number == 2;
    }
    return false;
  };
  SetCondition(condition);
  const QStringList under = RunInParts(item, 0);
  QStringList others;
  int kept = 0;
  vt::Recordset rs = basData::RaceDatabase.OpenRecordset(u"SELECT レースＩＤ, 日付, 競走番号 FROM Ｔレース"_s,
                                                         vt::RecordsetType::ForwardOnly);
  for (; !rs.Eof(); rs.MoveNext()) {
    if (chosen(rs.Fields(1).Value().toDateSerial(), rs.Fields(2).Value().toInt())) {
      ++kept;
    } else {
      others << rs.Fields(0).Value().toString();
    }
  }
  rs.Close();
  ASSERT_GT(kept, 10);
  ASSERT_GT(others.size(), 10);
  for (const QString& table : {u"Ｔ出走選手"_s, u"Ｔ払戻金"_s, u"Ｔレース"_s}) {
    basData::RaceDatabase.Execute(u"DELETE FROM "_s + table + u" WHERE レースＩＤ In ("_s + others.join(u", "_s) +
                                  u")"_s);
  }
  race_.Clear();
  EXPECT_EQ(RunInParts(item, 1), under);
}

// A data item's rows read before grouping and grouped here are, part by
// part, the rows of its grouped statement: the same buckets in the same
// order (Null first), counts and sums of the same kinds, with and without
// race and count conditions.
class GroupedDataTest : public KeptConditionTest {};

TEST_P(GroupedDataTest, TheDataRowsGroupedHereAreThoseOfTheGroupedStatement) {
  const auto [item, condition] = GetParam();
  auto rowsOf = [this](const analyze::GroupedRows* grouped) {
    analyze::PeriodPlan plan(state_);
    std::vector<std::vector<std::vector<vt::ScanValue>>> rows(plan.size());
    plan.Scan(
        analyze::MakeDataSQL,
        [&rows](int part, const vt::ScanRow& r) { rows[static_cast<size_t>(part)].push_back(r.Keep()); }, grouped);
    QStringList texts;
    for (const auto& part : rows) texts << vt::ScanRowsToText(part);
    return texts;
  };
  state_.DataNumber = item;
  state_.Parts = 5;
  for (const bool conditioned : {false, true}) {
    race_.Clear();
    if (conditioned) SetCondition(condition);
    // The fixture gives the starts of the term (今期出走回数, item 170's
    // count) alone.
    for (const bool count : item == 170 ? std::vector<bool>{false, true} : std::vector<bool>{false}) {
      SCOPED_TRACE(std::string(conditioned ? "condition" : "none") + (count ? ", starts 5 to 15" : ""));
      data_ = clsJokenData();
      if (count) {
        data_.SetJokenText(1, 1, u"5"_s);
        data_.SetJokenText(1, 2, u"15"_s);
        data_.MakeSQL();
      }
      const QStringList statement = rowsOf(nullptr);
      EXPECT_EQ(rowsOf(&analyze::DataGroupedRows()), statement);
      EXPECT_GT(statement.join(QString()).count(u'\n'), 5);
    }
  }
}

class KeptScheduleTest : public KeptConditionTest {};

// A meeting whose race days lie in two runs enters or leaves class 2 by
// the schedule import: the runs of its days are read again, the others
// are kept.
TEST_P(KeptScheduleTest, AMeetingsClassChangedByTheScheduleImportIsReadAgain) {
  const qint16 item = std::get<0>(GetParam());
  SetCondition(Condition::Class);
  int k = 0;  // after January, a race on its first and fourth day, in two runs
  while (kFirst + 6 * k < vt::ToSerial(2024, 8, 1) &&
         !(kFirst + 6 * k > vt::ToSerial(2024, 2, 1) &&
           racertotals::RunOfDay(kFirst + 6 * k) != racertotals::RunOfDay(kFirst + 6 * k + 3))) {
    ++k;
  }
  ASSERT_LT(kFirst + 6 * k, vt::ToSerial(2024, 8, 1));
  const QStringList before = RunInParts(item, 0);
  const qint64 kept = KeptRows();
  const QString itsRuns = u"SELECT Count(*) FROM "_s + racertotals::ResultsTable() + u" WHERE 区間 In ("_s +
                          QString::number(racertotals::RunOfDay(kFirst + 6 * k)) + u", "_s +
                          QString::number(racertotals::RunOfDay(kFirst + 6 * k + 3)) + u")"_s;
  ASSERT_NE(testing_db::Query(basData::RaceDatabase, itsRuns), u"0"_s);

  ImportSchedule(k, k % 4 == 2 ? 0 : 2);
  EXPECT_EQ(testing_db::Query(basData::RaceDatabase, itsRuns), u"0"_s) << "the two runs of its days go";
  EXPECT_GT(KeptRows(), 0);
  EXPECT_LT(KeptRows(), kept);
  const QStringList whole = RunInParts(item, 1);
  EXPECT_NE(whole, before);
  EXPECT_EQ(RunInParts(item, 0), whole) << "the runs read again";
  EXPECT_EQ(RunInParts(item, 0), whole) << "and kept";
}

INSTANTIATE_TEST_SUITE_P(Items, KeptScheduleTest,
                         testing::Combine(testing::Values(2, 101, 167, 17, 13),
                                          testing::Values(Condition::Class)),
                         [](const testing::TestParamInfo<std::tuple<qint16, Condition>>& i) {
                           return "item" + std::to_string(std::get<0>(i.param));
                         });

INSTANTIATE_TEST_SUITE_P(Items, GroupedDataTest,
                         testing::Combine(testing::Values(2, 101, 103, 167, 170, 172, 174),
                                          testing::Values(Condition::Class, Condition::DayOfMeeting,
                                                          Condition::RaceNumber)),
                         [](const testing::TestParamInfo<std::tuple<qint16, Condition>>& i) {
                           return "item" + std::to_string(std::get<0>(i.param)) + "_" +
                                  ConditionName(std::get<1>(i.param));
                         });

INSTANTIATE_TEST_SUITE_P(Items, KeptConditionTest,
                         testing::Combine(testing::Values(2, 101, 167, 170, 17, 13, 1, 7, 20, 175),
                                          testing::Values(Condition::Class, Condition::DayOfMeeting,
                                                          Condition::RaceNumber)),
                         [](const testing::TestParamInfo<std::tuple<qint16, Condition>>& i) {
                           return "item" + std::to_string(std::get<0>(i.param)) + "_" +
                                  ConditionName(std::get<1>(i.param));
                         });

INSTANTIATE_TEST_SUITE_P(Items, KeptRunTest,
                         testing::Values(2, 101, 103, 167, 170, 15, 17, 18, 20, 23, 1, 13, 175, 176),
                         [](const testing::TestParamInfo<qint16>& i) {
                           return "item" + std::to_string(i.param);
                         });


// ---- Every item's rows kept ahead, as an import keeps them ----

class KeptAheadTest : public KeptRuns {
 protected:
  // Final odds of the 3連単 and 単勝 of every race, drawn per race.
  KeptAheadTest() {
    std::vector<qint32> ids;
    vt::Recordset rs =
        basData::RaceDatabase.OpenRecordset(u"SELECT レースＩＤ FROM Ｔレース"_s, vt::RecordsetType::ForwardOnly);
    for (; !rs.Eof(); rs.MoveNext()) ids.push_back(static_cast<qint32>(rs.Fields(0).Value().toInt64()));
    rs.Close();
    for (const qint32 id : ids) StoreDrawnOdds(id, 0);
  }
  void StoreDrawnOdds(qint32 id, int shift) {
    odds::OddsTables t;
    odds::InitOddsTable(t);
    const int a = (id + shift) % 6 + 1, b = (id / 7 + shift) % 6 + 1;
    testsupport::FillKind(t, odds::kSanrentan, {{a * 100 + (a % 6 + 1) * 10 + ((a + 1) % 6 + 1), 4.5}}, 80.0);
    testsupport::FillKind(t, odds::kTansho, {{a, 1.8}, {b == a ? b % 6 + 1 : b, 3.5}}, 12.0);
    testsupport::StoreOdds(basData::RaceDatabase, id, t, {odds::kSanrentan, odds::kTansho});
  }
  // The runs before the newest race's.
  qint64 NewestRun() { return racertotals::RunOfDay(vt::ToSerial(2024, 8, 31)); }
  qint64 RowsBefore(qint64 run) {
    return testing_db::Query(basData::RaceDatabase, u"SELECT Count(*) FROM "_s + racertotals::ResultsTable() +
                                                        u" WHERE 区間 < "_s + QString::number(run))
        .toLongLong();
  }
  // The rows a statement gives over run k, as they are kept.
  QString StatementRows(const QString& statementOverRun) {
    std::vector<std::vector<vt::ScanValue>> rows;
    basData::RaceDatabase.ScanParts({statementOverRun},
                                    [&](int, const vt::ScanRow& row) { rows.push_back(row.Keep()); });
    return vt::ScanRowsToText(rows);
  }
};

// Every data item's rows of every run, grouped from the one pass, are the
// rows its own statement gives: the same groups in the same order (Null
// first), the same counts and sums of the same kinds.
TEST_F(KeptAheadTest, TheDataItemsOfOnePassGiveWhatTheirOwnStatementsGive) {
  int items = 0, groups = 0;
  for (qint64 run = racertotals::RunOfDay(kFirst); run <= NewestRun(); ++run) {
    const std::map<QString, QString> kept = analyze::DataItemRowsOfRun(basData::RaceDatabase, run);
    for (const analyze::AnalyzeItem& item : analyze::AnalyzeItems()) {
      if (!analyze::IsDataItem(item.Number)) continue;
      state_.DataNumber = item.Number;
      state_.datFrom = static_cast<double>(run * racertotals::kRunDays);
      state_.datTo = state_.datFrom + racertotals::kRunDays - 1;
      const std::vector<QString> keys = analyze::ItemKeys(item.Number);
      ASSERT_EQ(keys.size(), 1u);
      ASSERT_TRUE(kept.contains(keys[0])) << item.Number;
      const QString expected = StatementRows(analyze::MakeDataSQL(state_));
      EXPECT_EQ(kept.at(keys[0]), expected) << "item " << item.Number << " run " << run;
      ++items;
      groups += static_cast<int>(expected.count(u'\n'));
    }
  }
  EXPECT_GT(items, 70 * 9);
  EXPECT_GT(groups, items * 3) << "items with several buckets";
}

// After the rows are kept ahead, the first run of any item over the period
// reads every whole run before the newest from them and shows what one
// part shows; the newest run is left to the runs.
TEST_F(KeptAheadTest, TheFirstRunOfEveryItemReadsTheRowsKeptAhead) {
  const std::vector<qint64> kept = analyze::KeepAnalysesOfRuns(basData::RaceDatabase);
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(kept.front(), racertotals::RunOfDay(kFirst));
  EXPECT_EQ(kept.back(), NewestRun() - 1);
  EXPECT_EQ(static_cast<qint64>(kept.size()), NewestRun() - racertotals::RunOfDay(kFirst));
  EXPECT_TRUE(analyze::KeepAnalysesOfRuns(basData::RaceDatabase).empty()) << "nothing left to keep";
  const qint64 before = RowsBefore(NewestRun());
  for (const analyze::AnalyzeItem& item : analyze::AnalyzeItems()) {
    if (analyze::ItemKeys(item.Number).empty()) continue;
    const QStringList whole = RunInParts(item.Number, 1);
    EXPECT_EQ(RunInParts(item.Number, 0), whole) << item.Number;
    EXPECT_EQ(RowsBefore(NewestRun()), before) << "item " << item.Number << " read a run that was not kept";
  }
}

// The statements each item is listed with are those its run reads: a run
// over the period keeps rows under those keys and no others.
TEST_F(KeptAheadTest, EachItemKeepsUnderTheKeysItIsListedWith) {
  for (const analyze::AnalyzeItem& item : analyze::AnalyzeItems()) {
    if (basData::RaceDatabase.HasTable(racertotals::ResultsTable())) {
      basData::RaceDatabase.DeleteTable(racertotals::ResultsTable());
    }
    RunInParts(item.Number, 0);
    QStringList keys;
    if (basData::RaceDatabase.HasTable(racertotals::ResultsTable())) {
      vt::Recordset rs = basData::RaceDatabase.OpenRecordset(
          u"SELECT DISTINCT 文 FROM "_s + racertotals::ResultsTable(), vt::RecordsetType::ForwardOnly);
      for (; !rs.Eof(); rs.MoveNext()) keys << rs.Fields(0).Value().toString();
      rs.Close();
    }
    QStringList listed;
    for (const QString& key : analyze::ItemKeys(item.Number)) listed << key;
    std::sort(keys.begin(), keys.end());
    std::sort(listed.begin(), listed.end());
    listed.removeDuplicates();
    EXPECT_EQ(keys, listed) << item.Number;
  }
}

// A write to a kept run forgets it with its mark: the next keeping reads
// that run alone, and the figures follow the write.
TEST_F(KeptAheadTest, ARunWrittenAgainIsKeptAgainAlone) {
  analyze::KeepAnalysesOfRuns(basData::RaceDatabase);
  const double day = vt::ToSerial(2023, 11, 1) + 180;
  const qint32 race = basFunction::MakeRaceID(day, kJyo, 1);
  basData::RaceDatabase.Execute(u"UPDATE Ｔ出走選手 SET 着順 = 7 - 着順, 勝率 = 勝率 + 150 WHERE レースＩＤ = "_s +
                                QString::number(race) + u" And 着順 <= 6"_s);
  basImport::InTransaction(basData::RaceDatabase, [day] {
    racertotals::Forget(basData::RaceDatabase, day, day);
    racertotals::Refresh(basData::RaceDatabase);
  });
  EXPECT_EQ(analyze::KeepAnalysesOfRuns(basData::RaceDatabase), std::vector<qint64>{racertotals::RunOfDay(day)});
  for (const qint16 item : {2, 101, 1, 17}) {
    const QStringList whole = RunInParts(item, 1);
    EXPECT_EQ(RunInParts(item, 0), whole) << item;
  }
}

// A database without the racers' totals keeps nothing ahead; a stop asked
// before the first few runs keeps nothing either.
TEST_F(KeptAheadTest, NothingIsKeptWithoutTheTotalsOrWhenStopped) {
  EXPECT_TRUE(analyze::KeepAnalysesOfRuns(basData::RaceDatabase, [] { return false; }).empty());
  EXPECT_EQ(KeptRows(), 0);
  basData::RaceDatabase.DeleteTable(racertotals::RunsTable());
  EXPECT_TRUE(analyze::KeepAnalysesOfRuns(basData::RaceDatabase).empty());
  EXPECT_EQ(KeptRows(), 0);
}


// A database opened read only keeps nothing: the imports' keeping and the
// first runs of a data item, another item and the market raise nothing and
// show what one part shows.
TEST_F(KeptAheadTest, ADatabaseThatCannotKeepShowsTheFiguresOfItsTables) {
  std::map<qint16, QStringList> whole;
  for (const qint16 item : {qint16{101}, qint16{1}, analyze::kMarketItem}) whole[item] = RunInParts(item, 1);
  tdb_.Db().Close();
  basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(tdb_.Path(), false, true);
  EXPECT_NO_THROW(analyze::KeepAnalysesAfterTotals(basData::RaceDatabase, {}));
  for (const auto& [item, shown] : whole) {
    state_.Parts = 0;
    ASSERT_TRUE(analyze::PeriodPlan(state_).KeepsRuns());
    EXPECT_NO_THROW(EXPECT_EQ(RunInParts(item, 0), shown) << item);
  }
  EXPECT_EQ(KeptRows(), 0);
}

// The imports keep ahead once six runs or more are not kept: a run written
// again is left to the analyses' first runs (which read it and keep it
// themselves) until five more join it.
TEST_F(KeptAheadTest, TheImportsKeepAheadOnlyFromSixRunsNotKept) {
  auto marked = [] {
    return racertotals::KeptResults(basData::RaceDatabase, analyze::KeptRunsMark(), 0, 1 << 20).size();
  };
  auto rewrite = [](double day) {
    basData::RaceDatabase.Execute(u"UPDATE Ｔ出走選手 SET 勝率 = 勝率 + 10 WHERE レースＩＤ = "_s +
                                  QString::number(basFunction::MakeRaceID(day, kJyo, 1)));
    basImport::InTransaction(basData::RaceDatabase, [day] {
      racertotals::Forget(basData::RaceDatabase, day, day);
      racertotals::Refresh(basData::RaceDatabase);
    });
  };
  analyze::KeepAnalysesAfterTotals(basData::RaceDatabase, {});
  const size_t all = marked();
  ASSERT_GE(all, 8u);
  rewrite(kFirst + 90);
  analyze::KeepAnalysesAfterTotals(basData::RaceDatabase, {});
  EXPECT_EQ(marked(), all - 1);
  const QStringList whole = RunInParts(101, 1);
  EXPECT_EQ(RunInParts(101, 0), whole);
  for (int k = 1; k <= 5; ++k) rewrite(kFirst + 90 + 32 * k);
  analyze::KeepAnalysesAfterTotals(basData::RaceDatabase, {});
  EXPECT_EQ(marked(), all);
  EXPECT_EQ(RunInParts(101, 0), RunInParts(101, 1));
}


// The market's counts of whole runs are kept too, under a key that a write
// of final odds forgets for its race's run alone: the counts then follow
// the odds.
TEST_F(KeptAheadTest, TheMarketsKeptRunsFollowTheStoredOdds) {
  const QStringList whole = RunInParts(analyze::kMarketItem, 1);
  EXPECT_NE(grid_.TextMatrix(1, 2), u"0"_s) << "races with odds";
  EXPECT_EQ(RunInParts(analyze::kMarketItem, 0), whole) << "read and kept";
  const QString key = analyze::ItemKeys(analyze::kMarketItem).at(0);
  const qint64 first = racertotals::RunOfDay(kFirst + racertotals::kRunDays - 1);
  const size_t runs = racertotals::KeptResults(basData::RaceDatabase, key, first, NewestRun()).size();
  EXPECT_GE(runs, 9u);
  EXPECT_EQ(RunInParts(analyze::kMarketItem, 0), whole) << "from the kept runs";

  // The site says one race had no odds after all: its run's market counts
  // go, the other items' rows of the run and the other runs stay.
  const double day = kFirst + 180;  // a race day in late April
  const qint32 race = basFunction::MakeRaceID(day, kJyo, 1);
  RunInParts(2, 0);
  const qint64 run = racertotals::RunOfDay(day);
  ASSERT_EQ(racertotals::KeptResults(basData::RaceDatabase, key, run, run).size(), 1u);
  finalodds::StoreNoOdds(basData::RaceDatabase, race);
  EXPECT_TRUE(racertotals::KeptResults(basData::RaceDatabase, key, run, run).empty());
  EXPECT_EQ(racertotals::KeptResults(basData::RaceDatabase, key, first, NewestRun()).size(), runs - 1);
  EXPECT_EQ(racertotals::KeptResults(basData::RaceDatabase, analyze::ItemKeys(2).at(0), run, run).size(), 1u);
  const QStringList changed = RunInParts(analyze::kMarketItem, 1);
  EXPECT_NE(changed, whole);
  EXPECT_EQ(RunInParts(analyze::kMarketItem, 0), changed) << "the run read again";
  // Odds stored again: the run is read again. The same odds once more
  // change nothing and forget nothing.
  StoreDrawnOdds(race, 0);
  EXPECT_TRUE(racertotals::KeptResults(basData::RaceDatabase, key, run, run).empty());
  EXPECT_EQ(RunInParts(analyze::kMarketItem, 0), whole);
  StoreDrawnOdds(race, 0);
  EXPECT_EQ(racertotals::KeptResults(basData::RaceDatabase, key, first, NewestRun()).size(), runs);
  EXPECT_EQ(RunInParts(analyze::kMarketItem, 0), whole);
}

}  // namespace

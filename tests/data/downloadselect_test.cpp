// What the data download proposes from the import status and the server's
// ranges, the limits of a choice and the warnings on opening.
#include "data/downloadselect.h"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/dayserial.h"
#include "support/importfixture.h"
#include "support/racefixture.h"

using namespace Qt::StringLiterals;

namespace {

using testing_race::AddRow;

double D(int y, int m, int d) { return vt::ToSerial(y, m, d); }

// One row of an import-status table.
struct Status {
  // A row given just its day takes the defaults below and counts as complete; the gap cases rely
  // on this when they write {D(2024, 5, 1)}.
  double day;  // Ｔ登録レース情報: the day
  // 1 stands for an import that ran to its end; the cases use 2 for a day that does not count as
  // complete.
  int check = 1;
  int version = 1;
  // The day is complete at 2. With 1 or 0 it is incomplete even when the check code is 1, as the
  // cases "first day incomplete" and "the last two incomplete" show.
  int results = 2;  // 競走成績内容
};

class DownloadSelectTest : public ImportTest {
 protected:
  void RaceStatus(const std::vector<Status>& rows) {
    for (const Status& s : rows) {
      // 番組表内容 is fixed at 2, so in these tests the check code, the version and 競走成績内容 alone decide
      // how a day is judged.
      AddRow(db(), u"Ｔ登録レース情報"_s,
             {{u"日付"_s, vt::Variant::Date(s.day)},
              {u"チェックコード"_s, s.check},
              {u"版"_s, s.version},
              {u"番組表内容"_s, 2},
              {u"競走成績内容"_s, s.results}});
    }
  }
  // Meeting months (year * 100 + month) or racer terms (year * 10 + period).
  void ListStatus(basDownload::ListKind kind, qint32 value, int check, int version) {
    // The two kinds differ in how a value is packed: 202402 splits by 100 into year 2024 and month
    // 2, 20241 by 10 into year 2024 and period 1. Mixing up the divisors would write rows that
    // match no list entry.
    const bool kaisai = kind == basDownload::ListKind::Kaisai;
    AddRow(db(), kaisai ? u"Ｔ登録開催情報"_s : u"Ｔ登録選手情報"_s,
           {{u"年"_s, kaisai ? value / 100 : value / 10},
            {kaisai ? u"月"_s : u"期"_s, kaisai ? value % 100 : value % 10},
            {u"チェックコード"_s, check},
            {u"版"_s, version}});
  }
};

// --- Race days ------------------------------------------------------------------

struct RaceCase {
  const char* name;
  std::vector<Status> rows;
  // The last race day the server offers and, below, its data version; 0 in both stands for no list
  // received.
  double uploadTo;
  int version;
  double from, to;
  bool due;
};
// googletest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of the
// case type. It makes a failure print the case's name instead of the bytes of the struct.
void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.name; }
class RaceDefaultsTest : public DownloadSelectTest, public testing::WithParamInterface<RaceCase> {};

TEST_P(RaceDefaultsTest, ProposesTheDaysAfterTheNewestCompleteDay) {
  const RaceCase& c = GetParam();
  RaceStatus(c.rows);
  // Today is fixed at 2024-05-20, one day after the server's last day in the cases with a list, so
  // a range that ends on the 19th follows the server and one that ends on the 20th follows the
  // clock.
  const basDownload::RaceDefaults d =
      basDownload::GetRaceDefaults(db(), D(2024, 5, 20), c.uploadTo, c.version);
  EXPECT_EQ(d.datFrom, c.from);
  EXPECT_EQ(d.datTo, c.to);
  EXPECT_EQ(d.blnDue, c.due);
}

// The start is the day after the newest complete day, held back to the server's last day: complete
// up to the 10th gives the 11th, complete up to the 19th gives the 19th and not the 20th. With no
// complete day it is the first of the month 18 months before today, May 2024 giving 2022-11-01.
// Due also depends on the version: a complete last day in version 4 against the server's 5 is
// still due.
INSTANTIATE_TEST_SUITE_P(
    Cases, RaceDefaultsTest,
    testing::Values(
        RaceCase{
            "no complete day: 18 months back", {}, D(2024, 5, 19), 5, D(2022, 11, 1), D(2024, 5, 19), true},
        RaceCase{"incomplete days only: 18 months back, still due",
                 {{D(2024, 5, 1), 1, 5, 1}},
                 D(2024, 5, 19),
                 5,
                 D(2022, 11, 1),
                 D(2024, 5, 19),
                 true},
        RaceCase{"behind the server",
                 {{D(2024, 5, 10), 1, 5}},
                 D(2024, 5, 19),
                 5,
                 D(2024, 5, 11),
                 D(2024, 5, 19),
                 true},
        RaceCase{"up to date in the server's version",
                 {{D(2024, 5, 18), 1, 5}, {D(2024, 5, 19), 1, 5}},
                 D(2024, 5, 19),
                 5,
                 D(2024, 5, 19),
                 D(2024, 5, 19),
                 false},
        RaceCase{"up to date in an older version",
                 {{D(2024, 5, 19), 1, 4}},
                 D(2024, 5, 19),
                 5,
                 D(2024, 5, 19),
                 D(2024, 5, 19),
                 true},
        RaceCase{"the newest day's import broken off",
                 {{D(2024, 5, 18), 1, 5}, {D(2024, 5, 19), 2, 5}},
                 D(2024, 5, 19),
                 5,
                 D(2024, 5, 19),
                 D(2024, 5, 19),
                 true},
        RaceCase{"ahead of the server",
                 {{D(2024, 5, 20), 1, 5}},
                 D(2024, 5, 19),
                 5,
                 D(2024, 5, 19),
                 D(2024, 5, 19),
                 false},
        // Nothing announced, nothing due: the days after the newest complete
        // one up to today, to choose by hand.
        RaceCase{"no list received", {{D(2024, 5, 10), 1, 5}}, 0, 0, D(2024, 5, 11), D(2024, 5, 20), false},
        RaceCase{"no list received, no complete day", {}, 0, 0, D(2022, 11, 1), D(2024, 5, 20), false}));

// --- Months and terms -------------------------------------------------------------

TEST(DownloadLists, MonthsAndTermsNewestFirstWithTheirTexts) {
  QStringList texts;
  QList<qint32> values;
  for (const auto& e : basDownload::MakeKaisaiList(202311, 202402)) {
    texts << e.text;
    values << e.value;
  }
  EXPECT_EQ(texts, (QStringList{u"2024年 2月"_s, u"2024年 1月"_s, u"2023年12月"_s, u"2023年11月"_s}));
  EXPECT_EQ(values, (QList<qint32>{202402, 202401, 202312, 202311}));

  texts.clear();
  values.clear();
  for (const auto& e : basDownload::MakeSenshuList(20232, 20242)) {
    texts << e.text;
    values << e.value;
  }
  // The text of a term names the half-year after its value: 20232 reads 2024年前期用, 20241 reads
  // 2024年後期用 and 20242 moves on to 2025年前期用.
  EXPECT_EQ(texts, (QStringList{u"2025年前期用"_s, u"2024年後期用"_s, u"2024年前期用"_s}));
  EXPECT_EQ(values, (QList<qint32>{20242, 20241, 20232}));

  // No list received: no month and no term to offer.
  EXPECT_TRUE(basDownload::MakeKaisaiList(0, 0).isEmpty());
  EXPECT_TRUE(basDownload::MakeSenshuList(0, 0).isEmpty());
}

// Every month or term of a range is an entry of the dialog: ranges that no
// status list may offer (unreal months or terms, more than a century of
// them) list nothing.
struct ListSizeCase {
  const char* name;
  basDownload::ListKind kind;
  qint32 from, to;
  qsizetype size;
};
void PrintTo(const ListSizeCase& c, std::ostream* os) { *os << c.name; }
class ListSizeTest : public testing::TestWithParam<ListSizeCase> {};

TEST_P(ListSizeTest, ListsOnlyWhatAStatusListMayOffer) {
  const ListSizeCase& c = GetParam();
  const auto list = c.kind == basDownload::ListKind::Kaisai ? basDownload::MakeKaisaiList(c.from, c.to)
                                                            : basDownload::MakeSenshuList(c.from, c.to);
  EXPECT_EQ(list.size(), c.size);
}

// Both ends count: 192405 to 202404 is exactly 100 years of 12 months, 1200 entries, and starting
// one month earlier makes 1201 and empties the list. Terms run alike, 19242 to 20241 giving 200.
// An end that is no real month or period empties the list too, rather than being trimmed. 99991 is
// the last term, because the text of 99992 would name year 10000.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListSizeTest,
    testing::Values(ListSizeCase{"a century of months", basDownload::ListKind::Kaisai, 192405, 202404, 1200},
                    ListSizeCase{"a century and a month", basDownload::ListKind::Kaisai, 192404, 202404, 0},
                    ListSizeCase{"every month of the years of dates", basDownload::ListKind::Kaisai, 10001,
                                 999912, 0},
                    ListSizeCase{"months from 1", basDownload::ListKind::Kaisai, 1, 202404, 0},
                    ListSizeCase{"up to month 13", basDownload::ListKind::Kaisai, 202301, 202413, 0},
                    ListSizeCase{"a century of terms", basDownload::ListKind::Senshu, 19242, 20241, 200},
                    ListSizeCase{"a century and a term", basDownload::ListKind::Senshu, 19241, 20241, 0},
                    ListSizeCase{"terms from 1", basDownload::ListKind::Senshu, 1, 20241, 0},
                    ListSizeCase{"up to period 5", basDownload::ListKind::Senshu, 20231, 20245, 0},
                    ListSizeCase{"up to the last term of dates", basDownload::ListKind::Senshu, 99982, 99991, 2},
                    ListSizeCase{"up to a term for year 10000", basDownload::ListKind::Senshu, 99991, 99992, 0}));

struct ListCase {
  const char* name;
  basDownload::ListKind kind;
  qint32 from, to;           // the server's range
  std::vector<qint32> done;  // imported values (check 1, version 3)
  // Positions count from the newest entry, 0, so the start has the larger index; -1 means there is
  // no entry to select.
  int from_index, to_index;  // proposed positions
  bool due;
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }
class ListDefaultsTest : public DownloadSelectTest, public testing::WithParamInterface<ListCase> {};

TEST_P(ListDefaultsTest, ProposesTheEntryAfterTheNewestImported) {
  const ListCase& c = GetParam();
  for (qint32 v : c.done) ListStatus(c.kind, v, 1, 3);
  const auto list = c.kind == basDownload::ListKind::Kaisai ? basDownload::MakeKaisaiList(c.from, c.to)
                                                            : basDownload::MakeSenshuList(c.from, c.to);
  const basDownload::ListDefaults d = basDownload::GetListDefaults(db(), c.kind, list, c.to, 3);
  EXPECT_EQ(d.intFrom, c.from_index);
  EXPECT_EQ(d.intTo, c.to_index);
  EXPECT_EQ(d.blnDue, c.due);
}

using basDownload::ListKind;
// 202311 to 202402 lists 202402, 202401, 202312, 202311 at 0 to 3. With 202312 imported, at 2, the
// start is 1, the next newer month. An imported month older than the list, such as 202305, has no
// position, and just the newest entry is proposed, not the whole list.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListDefaultsTest,
    testing::Values(
        ListCase{"nothing imported: the oldest", ListKind::Kaisai, 202311, 202402, {}, 3, 0, true},
        ListCase{"imported up to the middle", ListKind::Kaisai, 202311, 202402, {202312}, 1, 0, true},
        ListCase{"the newest imported: done", ListKind::Kaisai, 202311, 202402, {202402}, 0, 0, false},
        ListCase{
            "imported before the list: the newest", ListKind::Kaisai, 202311, 202402, {202305}, 0, 0, true},
        ListCase{"imported after the list: done", ListKind::Kaisai, 202311, 202402, {202403}, 0, 0, false},
        ListCase{"terms imported up to the middle", ListKind::Senshu, 20222, 20241, {20231}, 1, 0, true},
        ListCase{"terms up to date", ListKind::Senshu, 20222, 20241, {20232, 20241}, 0, 0, false},
        ListCase{"no list received: nothing", ListKind::Kaisai, 0, 0, {}, -1, -1, false},
        ListCase{"no list received, terms imported: nothing", ListKind::Senshu, 0, 0, {20241}, -1, -1, false}));

TEST_F(DownloadSelectTest, AMonthImportedInAnOlderVersionOrBrokenOffStaysDue) {
  const auto list = basDownload::MakeKaisaiList(202311, 202402);
  // The newest month is there, but in version 2 against the server's 3, so it must be fetched
  // again.
  ListStatus(ListKind::Kaisai, 202402, 1, 2);
  EXPECT_TRUE(basDownload::GetListDefaults(db(), ListKind::Kaisai, list, 202402, 3).blnDue);
  // A newer month whose import broke off.
  ListStatus(ListKind::Kaisai, 202401, 1, 3);
  EXPECT_TRUE(basDownload::GetListDefaults(db(), ListKind::Kaisai, list, 202402, 3).blnDue);
}

// --- Warnings on opening ------------------------------------------------------------

struct GapCase {
  const char* name;
  std::vector<Status> rows;
  basDownload::RaceCheck check;
};
void PrintTo(const GapCase& c, std::ostream* os) { *os << c.name; }
class RaceGapTest : public DownloadSelectTest, public testing::WithParamInterface<GapCase> {};

TEST_P(RaceGapTest, WarnsOfGapsAndAge) {
  RaceStatus(GetParam().rows);
  EXPECT_EQ(basDownload::CheckRaceGaps(db()), GetParam().check);
}

using basDownload::RaceCheck;
// In these cases a gap counts once two days follow it: the 1st, 3rd and 4th warn, the 1st and 9th
// do not. An incomplete day is treated like a missing one, but an incomplete first day warns at
// once. The age is the difference of the calendar years, 2024 - 2007 = 17, whatever the dates;
// both year cases also have a long hole before the newest day, which by the same rule is no gap.
INSTANTIATE_TEST_SUITE_P(
    Cases, RaceGapTest,
    testing::Values(
        GapCase{"empty", {}, RaceCheck::None},
        GapCase{"complete run", {{D(2024, 5, 1)}, {D(2024, 5, 2)}, {D(2024, 5, 3)}}, RaceCheck::None},
        GapCase{"first day incomplete", {{D(2024, 5, 1), 1, 1, 1}, {D(2024, 5, 2)}}, RaceCheck::Gap},
        GapCase{"only day incomplete", {{D(2024, 5, 1), 2}}, RaceCheck::Gap},
        GapCase{"a missing day", {{D(2024, 5, 1)}, {D(2024, 5, 3)}, {D(2024, 5, 4)}}, RaceCheck::Gap},
        GapCase{"an incomplete day in the middle",
                {{D(2024, 5, 1)}, {D(2024, 5, 2), 2}, {D(2024, 5, 3)}, {D(2024, 5, 4)}},
                RaceCheck::Gap},
        GapCase{"the last two incomplete",
                {{D(2024, 5, 1)}, {D(2024, 5, 2), 1, 1, 1}, {D(2024, 5, 3), 1, 1, 0}},
                RaceCheck::None},
        GapCase{"a gap before the newest day alone", {{D(2024, 5, 1)}, {D(2024, 5, 9)}}, RaceCheck::None},
        GapCase{"17 calendar years", {{D(2007, 12, 31)}, {D(2024, 1, 1)}}, RaceCheck::TooManyYears},
        GapCase{"16 calendar years", {{D(2008, 1, 1)}, {D(2024, 12, 31)}}, RaceCheck::None}));

// The question before a download counts calendar years from the first day
// asked for to today: 15 asks, 14 does not, whatever the days of the year.
struct YearsCase {
  const char* name;
  double from, today;
  bool asks;
};
void PrintTo(const YearsCase& c, std::ostream* os) { *os << c.name; }
class YearsQuestionTest : public testing::TestWithParam<YearsCase> {};

TEST_P(YearsQuestionTest, AsksFromFifteenCalendarYears) {
  EXPECT_EQ(basDownload::NeedYearsQuestion(GetParam().from, GetParam().today), GetParam().asks);
}

// The year numbers alone are subtracted: 2009-12-31 to 2024-01-01 is 14 years and a day but counts
// 2024 - 2009 = 15 and asks, while nearly 15 full years from 2010-01-01 to 2024-12-31 count 14 and
// do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, YearsQuestionTest,
    testing::Values(YearsCase{"14 years, first to last day", D(2010, 1, 1), D(2024, 12, 31), false},
                    YearsCase{"14 years to the day", D(2010, 5, 20), D(2024, 5, 20), false},
                    YearsCase{"15 calendar years, a day apart", D(2009, 12, 31), D(2024, 1, 1), true},
                    YearsCase{"16 years", D(2008, 5, 20), D(2024, 5, 20), true}));

// --- Limits ----------------------------------------------------------------------------

struct LimitCase {
  const char* name;
  double uploadFrom;
  // Chooses the first day when the server's is unknown (0): 1998-05-01 for 1, 2004-11-01 for 2.
  qint32 database;
  QTime time;
  double first, last;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }
class RaceLimitsTest : public testing::TestWithParam<LimitCase> {};

TEST_P(RaceLimitsTest, RunFromTheServersFirstDayToTodayOrTomorrow) {
  const LimitCase& c = GetParam();
  const basDownload::RaceLimits l =
      basDownload::GetRaceLimits(c.uploadFrom, c.database, QDateTime(QDate(2024, 5, 20), c.time));
  EXPECT_EQ(l.datFirst, c.first);
  EXPECT_EQ(l.datLast, c.last);
}

// The last day moves from today to tomorrow at 17:20:00 exactly; one second earlier it is still
// today.
INSTANTIATE_TEST_SUITE_P(
    Cases, RaceLimitsTest,
    testing::Values(LimitCase{"17:19:59", D(2024, 1, 1), 1, QTime(17, 19, 59), D(2024, 1, 1), D(2024, 5, 20)},
                    LimitCase{"17:20:00", D(2024, 1, 1), 1, QTime(17, 20, 0), D(2024, 1, 1), D(2024, 5, 21)},
                    LimitCase{"no list, normal", 0, 1, QTime(9, 0), D(1998, 5, 1), D(2024, 5, 20)},
                    LimitCase{"no list, eve edition", 0, 2, QTime(23, 59), D(2004, 11, 1), D(2024, 5, 21)}));

// The range is handed over ready-made, so this checks the text alone: the clock is cut to minutes,
// 17:19:30 showing as 17:19, and lines end in carriage return and line feed.
TEST(RaceLimitMessage, NamesTheClockAndTheRange) {
  const QDateTime now(QDate(2024, 5, 20), QTime(17, 19, 30));
  EXPECT_EQ(basDownload::RaceLimitMessage({D(1998, 5, 1), D(2024, 5, 20)}, now),
            u"コンピューターの日時 : 2024/05/20 17:19\r\n\r\n"
            u"[レース情報] のダウンロードに指定可能な期間は、\r\n"
            u"'1998/05/01 ～ 2024/05/20' です。"_s);
}

}  // namespace

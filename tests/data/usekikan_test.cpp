// Motor and boat use periods: the renewal that starts the period of a day,
// the end of a period and the list of a venue's periods.

#include "data/usekikan.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <ostream>

#include "common/globals_db.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "support/dbtesting.h"
#include "support/racefixture.h"

namespace {

using namespace Qt::StringLiterals;

// Serials count days, so adding 1 is the next day and a fraction is a time of day. 2024-03-01 is
// 45352, the number the list items below carry as their data.
double D(int y, int m, int d) { return vt::ToSerial(y, m, d); }

// Renewals: motors of venue 4 on 2023-03-01 and 2024-03-01, its boats on
// 2023-06-01, and the neighbours in key order, venue 3 and venue 5.
class UseKikan : public testing::Test {
 protected:
  // The motor renewals of venue 4 go in newest first, so a result that relied on the order of
  // insertion would be wrong. The code under test reads the database through the global
  // RaceDatabase, which is why the temporary one is put there.
  void SetUp() override {
    raceschema::CreateTables(tdb_.Db());
    const auto renewal = [&](int jyo, int mb, double date) {
      testing_race::AddRow(
          tdb_.Db(), u"Ｔモーターボート変更日"_s,
          {{u"場コード"_s, jyo}, {u"ＭＢコード"_s, mb}, {u"日付"_s, vt::Variant::Date(date)}});
    };
    renewal(4, 1, D(2024, 3, 1));
    renewal(4, 1, D(2023, 3, 1));
    renewal(4, 2, D(2023, 6, 1));
    renewal(3, 1, D(2024, 1, 10));
    renewal(5, 1, D(2022, 5, 1));
    basData::RaceDatabase = tdb_.Db();
  }
  // tdb_ is destroyed only after TearDown, so the global lets go of the database first.
  void TearDown() override { basData::RaceDatabase = vt::Database(); }

  testing_db::TempDatabase tdb_;
};

struct ChangeCase {
  const char* what;
  int jyo, mb;
  double date;
  // This is kUnknown where the venue and kind have no renewal on or before the day.
  double start;  // GetMBChangeDate
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.what; }

class MBChangeDate : public UseKikan, public testing::WithParamInterface<ChangeCase> {};

TEST_P(MBChangeDate, IsTheLastRenewalOnOrBeforeTheDay) {
  const ChangeCase& c = GetParam();
  EXPECT_EQ(basFunction::GetMBChangeDate(static_cast<qint16>(c.jyo), c.mb, c.date), c.start);
}

// The start given to days before any recorded renewal. In the list it is shown as 不明 and carried
// as 32874.
const double kUnknown = vt::kSerialUnknownUseStart;
// The cases without a start tempt a search to take a neighbour's row. For venue 6 the nearest
// earlier key belongs to venue 5, and for the boats on 2023-05-31 it is a motor row of the same
// venue. The afternoon case adds 0.6 of a day, which must not carry over into the start.
INSTANTIATE_TEST_SUITE_P(
    Days, MBChangeDate,
    testing::Values(ChangeCase{"on a renewal day", 4, 1, D(2024, 3, 1), D(2024, 3, 1)},
                    ChangeCase{"the day before", 4, 1, D(2024, 2, 29), D(2023, 3, 1)},
                    ChangeCase{"in the afternoon", 4, 1, D(2024, 3, 1) + 0.6, D(2024, 3, 1)},
                    ChangeCase{"long after", 4, 1, D(2030, 1, 1), D(2024, 3, 1)},
                    ChangeCase{"before the first renewal", 4, 1, D(2023, 2, 28), kUnknown},
                    ChangeCase{"boats", 4, 2, D(2024, 3, 5), D(2023, 6, 1)},
                    ChangeCase{"boats before theirs, after the motors'", 4, 2, D(2023, 5, 31), kUnknown},
                    ChangeCase{"a venue without renewals", 6, 1, D(2024, 3, 5), kUnknown},
                    ChangeCase{"before every row", 1, 1, D(2024, 3, 5), kUnknown}));

// The end is the next renewal of the same venue and kind less one day: 2024-03-01 gives
// 2024-02-29. The unknown start works the same way and ends the day before the first renewal.
// Without a later renewal the end is null, as the period is still running.
TEST_F(UseKikan, PeriodEndsTheDayBeforeTheNextRenewal) {
  EXPECT_EQ(basFunction::GetUseKikanEnd(4, 1, D(2023, 3, 1)), vt::Nullable<double>(D(2024, 2, 29)));
  EXPECT_EQ(basFunction::GetUseKikanEnd(4, 1, kUnknown), vt::Nullable<double>(D(2023, 2, 28)));
  EXPECT_TRUE(basFunction::GetUseKikanEnd(4, 1, D(2024, 3, 1)).isNull());  // the newest
  EXPECT_TRUE(basFunction::GetUseKikanEnd(4, 2, D(2023, 6, 1)).isNull());  // the next row is venue 5's
  EXPECT_TRUE(basFunction::GetUseKikanEnd(6, 1, kUnknown).isNull());
}

// The items of a list: text and data.
QStringList Items(const QListWidget& list) {
  QStringList out;
  for (int i = 0; i < list.count(); ++i) {
    // Text and data are joined so that one comparison checks both what is shown and the start
    // serial behind it.
    out << list.item(i)->text() + u'=' + list.item(i)->data(Qt::UserRole).toString();
  }
  return out;
}

TEST_F(UseKikan, ListShowsThePeriodsNewestFirst) {
  QListWidget lstUseKikan;
  lstUseKikan.resize(200, 100);  // 3000 twips: with the ends
  // An item from an earlier fill must be gone afterwards, as the list is replaced and not added
  // to.
  lstUseKikan.addItem(u"前の一覧"_s);
  basFunction::FillUseKikanList(lstUseKikan, 4, 1);
  EXPECT_EQ(Items(lstUseKikan),
            (QStringList{u"2024/03/01 ～ =45352"_s, u"2023/03/01 ～ 2024/02/29=44986"_s}));

  // A pixel counts as 15 twips, so 200 pixels make 3000 and 133 make 1995. In the narrow list only
  // the end is left out; the periods and their data stay the same.
  lstUseKikan.resize(133, 100);  // 1995 twips: without
  basFunction::FillUseKikanList(lstUseKikan, 4, 1);
  EXPECT_EQ(Items(lstUseKikan), (QStringList{u"2024/03/01 ～ =45352"_s, u"2023/03/01 ～ =44986"_s}));

  basFunction::FillUseKikanList(lstUseKikan, 4, 2);
  EXPECT_EQ(Items(lstUseKikan), QStringList{u"2023/06/01 ～ =45078"_s});

  lstUseKikan.resize(200, 100);
  // A venue without renewals still gets one item, with the unknown start and no end, so the list
  // is not left empty.
  basFunction::FillUseKikanList(lstUseKikan, 6, 2);
  EXPECT_EQ(Items(lstUseKikan), QStringList{u"不明       ～ =32874"_s});
}

// The period before the first renewal recorded holds the venue's earlier
// races (the data begin within it): it is listed last, with its end, as
// long as the venue and kind hold a race in it.
struct FirstPeriodCase {
  const char* what;
  // raceJyo and raceDay place the one race that is added, while jyo and mb choose the list that is
  // filled, so a race of another venue can be tried.
  int raceJyo;
  double raceDay;
  int jyo, mb;
  bool wide;
  QStringList items;
};
void PrintTo(const FirstPeriodCase& c, std::ostream* os) { *os << c.what; }

class FirstPeriod : public UseKikan, public testing::WithParamInterface<FirstPeriodCase> {};

TEST_P(FirstPeriod, IsListedWhenItHoldsRaces) {
  const FirstPeriodCase& c = GetParam();
  // The renewals alone do not bring up the first period, as the test above shows, so its item here
  // is owed to this race.
  testing_race::RaceRows(tdb_.Db()).Race(c.raceDay, c.raceJyo, 1);
  QListWidget lstUseKikan;
  lstUseKikan.resize(c.wide ? 200 : 133, 100);
  basFunction::FillUseKikanList(lstUseKikan, static_cast<qint16>(c.jyo), c.mb);
  EXPECT_EQ(Items(lstUseKikan), c.items);
  // Its start is the one its days are given.
  if (Items(lstUseKikan).constLast().startsWith(u"不明"_s)) {
    // The list and GetMBChangeDate must agree on the start, or a race day looked up by its own
    // period would not match the item chosen in the list.
    EXPECT_EQ(basFunction::GetMBChangeDate(static_cast<qint16>(c.jyo), c.mb, c.raceDay), kUnknown);
  }
}

// The limit is the first renewal of the kind asked for. A race on 2023-02-28 is still before the
// motors' renewal, and one on 2023-03-01 is not. On 2023-04-01 the boats are still in their first
// period, because theirs were renewed only on 2023-06-01.
INSTANTIATE_TEST_SUITE_P(
    Races, FirstPeriod,
    testing::Values(FirstPeriodCase{"motors raced before the first renewal",
                                    4,
                                    D(2022, 8, 3),
                                    4,
                                    1,
                                    true,
                                    {u"2024/03/01 ～ =45352"_s, u"2023/03/01 ～ 2024/02/29=44986"_s,
                                     u"不明       ～ 2023/02/28=32874"_s}},
                    FirstPeriodCase{
                        "the day before it, in a narrow list",
                        4,
                        D(2023, 2, 28),
                        4,
                        1,
                        false,
                        {u"2024/03/01 ～ =45352"_s, u"2023/03/01 ～ =44986"_s, u"不明       ～ =32874"_s}},
                    FirstPeriodCase{"boats, whose first renewal is later",
                                    4,
                                    D(2023, 4, 1),
                                    4,
                                    2,
                                    true,
                                    {u"2023/06/01 ～ =45078"_s, u"不明       ～ 2023/05/31=32874"_s}},
                    FirstPeriodCase{"a race on the renewal day belongs to it",
                                    4,
                                    D(2023, 3, 1),
                                    4,
                                    1,
                                    true,
                                    {u"2024/03/01 ～ =45352"_s, u"2023/03/01 ～ 2024/02/29=44986"_s}},
                    FirstPeriodCase{"another venue's earlier race",
                                    5,
                                    D(2021, 1, 5),
                                    4,
                                    1,
                                    true,
                                    {u"2024/03/01 ～ =45352"_s, u"2023/03/01 ～ 2024/02/29=44986"_s}}));

}  // namespace

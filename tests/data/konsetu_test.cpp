// The meeting tally: what it gives for a racer, venue and first race is
// what Ｑ今節成績集計 gives over the rows added, and it lets go of the rows
// of meetings over.
#include "data/konsetu.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/basFunction.h"
#include "platform/dayserial.h"

namespace {

using konsetu::KonsetuEntry;
using konsetu::KonsetuRow;
using konsetu::KonsetuTally;
using konsetu::NullInt;

qint32 Id(int day, int jyo, int race) {
  return basFunction::MakeRaceID(vt::ToSerial(2024, 3, day), jyo, race);
}

KonsetuEntry Entry(qint32 id, qint32 toban, NullInt chakujun, NullInt ten, NullInt st, NullInt sJuni,
                   NullInt tenji) {
  return KonsetuEntry{id, toban, chakujun, ten, st, sJuni, tenji};
}

TEST(KonsetuTallyTest, SumsAsTheMeetingQueryAndLetsGoOfMeetingsOver) {
  const NullInt none(vt::null);
  KonsetuTally t;
  // Venue 4: a meeting of 1-2 March, then one from 3 March.
  t.Add(Entry(Id(1, 4, 1), 4001, 1, 10, 12, 1, 2));
  t.Add(Entry(Id(1, 4, 5), 4001, 13, 0, 3, none, 1));        // a flying start: its timing is not averaged
  t.Add(Entry(Id(1, 5, 2), 4001, 2, 8, 20, 2, 3));           // another venue
  t.Add(Entry(Id(2, 4, 3), 4001, none, none, 15, 4, none));  // no finish: neither
  t.Add(Entry(Id(2, 4, 3), 4002, 2, 8, 16, 3, 4));
  KonsetuRow row;
  ASSERT_TRUE(t.Row(4, 4001, Id(1, 0, 0), row));
  EXPECT_EQ(row.Niren, 1);
  EXPECT_EQ(row.Shusso, 2);
  EXPECT_DOUBLE_EQ(row.Shoritsu.value(), 5.0);
  EXPECT_DOUBLE_EQ(row.ST.value(), 12.0);
  EXPECT_EQ(row.SKaisu, 2);
  EXPECT_DOUBLE_EQ(row.SJuni.value(), 2.5);
  EXPECT_EQ(row.TenjiKaisu, 2);
  EXPECT_DOUBLE_EQ(row.TenjiSum.value(), 3.0);
  // From the second day on: the first day's rows of the racer at the venue
  // are let go (a later race of the venue never reads them).
  ASSERT_TRUE(t.Row(4, 4001, Id(2, 0, 0), row));
  EXPECT_EQ(row.Shusso, 0);
  EXPECT_TRUE(row.Shoritsu.isNull());
  EXPECT_TRUE(row.ST.isNull());
  EXPECT_EQ(row.SKaisu, 1);
  EXPECT_TRUE(row.TenjiSum.isNull());
  EXPECT_EQ(row.TenjiKaisu, 0);
  // The next meeting: none of it, and the venue's rows of the racer gone.
  EXPECT_EQ(t.Held(), 3u);
  EXPECT_FALSE(t.Row(4, 4001, Id(3, 0, 0), row));
  EXPECT_EQ(t.Held(), 2u);
  EXPECT_FALSE(t.Row(4, 4003, Id(1, 0, 0), row));
  ASSERT_TRUE(t.Row(5, 4001, Id(1, 0, 0), row));
  EXPECT_EQ(row.Niren, 1);
  // Every racer's rows before a race, whichever venue.
  t.LetGoBefore(Id(2, 0, 0));
  EXPECT_EQ(t.Held(), 1u);
  EXPECT_FALSE(t.Row(5, 4001, Id(1, 0, 0), row));
  ASSERT_TRUE(t.Row(4, 4002, Id(1, 0, 0), row));
  EXPECT_EQ(row.Niren, 1);
}

// Letting go of the rows before a race leaves the same rows whether they
// came in race order (only the racers with rows before it are visited) or
// racer by racer (every racer is), called race by race or seldom.
TEST(KonsetuTallyTest, LetsGoOfTheSameRowsInAnyOrderOfAdding) {
  struct Racer {
    int jyo;
    qint32 toban;
  };
  const std::vector<Racer> racers = {{4, 4001}, {4, 4002}, {5, 4001}, {6, 4003}};
  // Racer k races on the days d with (d + k) % 3 != 0, race d + k.
  const auto races = [](size_t k, int day) { return (day + static_cast<int>(k)) % 3 != 0; };
  KonsetuTally inOrder, byRacer, seldom;
  for (int day = 1; day <= 9; ++day) {
    for (size_t k = 0; k < racers.size(); ++k) {
      if (!races(k, day)) continue;
      const KonsetuEntry e =
          Entry(Id(day, racers[k].jyo, day + static_cast<int>(k)), racers[k].toban, 1, 10, 12, 1, 2);
      inOrder.Add(e);
      seldom.Add(e);
    }
    if (day == 4) seldom.LetGoBefore(Id(2, 0, 0));  // the first day's rows, mid-way
  }
  for (size_t k = 0; k < racers.size(); ++k) {
    for (int day = 1; day <= 9; ++day) {
      if (races(k, day))
        byRacer.Add(
            Entry(Id(day, racers[k].jyo, day + static_cast<int>(k)), racers[k].toban, 1, 10, 12, 1, 2));
    }
  }
  const auto heldFrom = [&](int from) {
    size_t n = 0;
    for (size_t k = 0; k < racers.size(); ++k) {
      for (int day = from; day <= 9; ++day) n += races(k, day) ? 1 : 0;
    }
    return n;
  };
  for (const int from : {2, 3, 3, 6, 10}) {
    SCOPED_TRACE(from);
    for (KonsetuTally* t : {&inOrder, &byRacer, &seldom}) {
      t->LetGoBefore(Id(from, 0, 0));
      EXPECT_EQ(t->Held(), heldFrom(from));
    }
  }
  // Every racer let go of: a racer's rows added again are summed anew.
  const KonsetuEntry again = Entry(Id(12, 4, 1), 4001, 2, 8, 16, 3, 4);
  for (KonsetuTally* t : {&inOrder, &byRacer, &seldom}) {
    t->Add(again);
    KonsetuRow row;
    ASSERT_TRUE(t->Row(4, 4001, Id(12, 0, 0), row));
    EXPECT_EQ(row.Niren, 1);
    EXPECT_EQ(row.Shusso, 1);
    EXPECT_EQ(t->Held(), 1u);
  }
}

}  // namespace

// The racer's statistics over a period: the rules that decide which row
// counts in which tally.
#include "racer/racershukei.h"

#include <gtest/gtest.h>

#include <ostream>

#include "common/globals_db.h"
#include "racerfixture.h"

namespace {

using namespace Qt::StringLiterals;

class ShukeiTest : public racertest::RacerDbTest {
 protected:
  racershukei::SeisekiShukei April(int intAllWoman = 1) {
    return racershukei::ShukeiSeiseki(basData::RaceDatabase, 4321, vt::ToSerial(2005, 4, 1),
                                      vt::ToSerial(2005, 4, 30), intAllWoman);
  }
};

TEST_F(ShukeiTest, EachRowCountsInTheTalliesWhoseRulesItMeets) {
  AddRacers();
  AddPeriodRows();
  const racershukei::SeisekiShukei s = April();
  const racershukei::SeisekiTotal& t = s.total;
  // Seven starts: the row without finish points is none.
  EXPECT_EQ(t.lngShusso, 7);
  EXPECT_EQ(t.lngPoint, 44);
  EXPECT_EQ(t.lngChaku, (std::array<qint32, 6>{3, 1, 1, 1, 0, 1}));
  EXPECT_EQ(t.lngJiko, (std::array<qint32, 8>{0, 0, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(t.lngYushutu, 2);
  EXPECT_EQ(t.lngYusho, 2);
  EXPECT_EQ(t.lngKinenYushutu, 1);
  EXPECT_EQ(t.lngKinenYusho, 1);
  EXPECT_EQ(t.lngJikoten, 20);
  // Neither the flying start nor the F row enters the start averages; the
  // win without a start rank enters the timing only.
  EXPECT_EQ(t.sTiming.lngSum, 15 + 20 + 10 + 18 + 12 + 16);
  EXPECT_EQ(t.sTiming.lngCount, 6);
  EXPECT_EQ(t.sJuni.lngSum, 1 + 2 + 3 + 1 + 4);
  EXPECT_EQ(t.sJuni.lngCount, 5);
  // The paid row without 有効艇数 is out of the return.
  EXPECT_EQ(t.lngKaishu, 1700);
  EXPECT_EQ(t.lngKaishuBase, 5 + 5 + 5 + 4 + 5 + 5);
  EXPECT_EQ(t.nouryoku.lngSum, 330);
  EXPECT_EQ(t.nouryoku.lngCount, 6);
  EXPECT_EQ(t.course.lngCount, 8);
  EXPECT_EQ(t.ninki.lngCount, 7);

  // Wins by technique: 0 and null both unknown.
  const racershukei::SeisekiKimarite all = racershukei::KimariteOf(s.kimarite, 0);
  EXPECT_EQ(all.lngWin, 3);
  EXPECT_EQ(all.lngKimarite[0], 1);
  EXPECT_EQ(all.lngKimarite[7], 2);
  EXPECT_EQ(racershukei::KimariteOf(s.kimarite, 2).lngWin, 1);
  EXPECT_EQ(racershukei::KimariteOf(s.kimarite, 2).lngKimarite[7], 1);

  // Per course, boat, grade and venue.
  EXPECT_EQ(s.course[0].lngShinnyu, 2);
  EXPECT_EQ(s.course[0].lngShusso, 1);
  EXPECT_EQ(s.course[0].lngChaku, (std::array<qint32, 3>{1, 0, 1}));
  EXPECT_EQ(s.teiban[0].lngShusso, 1);
  EXPECT_EQ(s.teiban[0].lngCourse, (std::array<qint32, 6>{2, 0, 0, 0, 0, 0}));
  EXPECT_EQ(s.grade[1].lngShusso, 1);
  EXPECT_EQ(s.grade[3].lngShusso, 4);
  EXPECT_EQ(s.grade[4].lngShusso, 2);
  EXPECT_EQ(s.jyo[3].lngShusso, 3);
  EXPECT_EQ(s.jyo[11].lngShusso, 4);
}

struct WomanCase {
  int allWoman;
  qint32 starts;
};
void PrintTo(const WomanCase& c, std::ostream* os) { *os << "intAllWoman " << c.allWoman; }

class WomenRowTest : public ShukeiTest, public testing::WithParamInterface<WomanCase> {};

TEST_P(WomenRowTest, TheOptionChoosesTheFlagOfAWomensRace) {
  AddRacers();
  AddPeriodRows();
  EXPECT_EQ(April(GetParam().allWoman).grade[5].lngShusso, GetParam().starts);
}

INSTANTIATE_TEST_SUITE_P(Options, WomenRowTest,
                         testing::Values(WomanCase{1, 4}, WomanCase{2, 2}, WomanCase{3, 0}, WomanCase{0, 0}));

TEST_F(ShukeiTest, RowsOutsideTheRangesAreLeftOutOfThatTallyOnly) {
  AddRacers();
  const double d = vt::ToSerial(2005, 4, 2);
  AddRace(4321, d, 25, 1, {{u"Ｒグレードコード"_s, 7}},
          {{u"艇番"_s, 7}, {u"着順"_s, 1}, {u"進入コース"_s, 9}, {u"選手着順点"_s, 10}});
  const racershukei::SeisekiShukei s = April();
  EXPECT_EQ(s.total.lngShusso, 1);
  EXPECT_EQ(s.total.lngChaku[0], 1);
  EXPECT_EQ(racershukei::KimariteOf(s.kimarite, 0).lngWin, 0);
  for (const auto& f : s.course) EXPECT_EQ(f.lngShinnyu, 0);
  for (const auto& f : s.teiban) EXPECT_EQ(f.lngShusso, 0);
  for (const auto& f : s.grade) EXPECT_EQ(f.lngShusso, 0);
  for (const auto& f : s.jyo) EXPECT_EQ(f.lngShusso, 0);
}

}  // namespace

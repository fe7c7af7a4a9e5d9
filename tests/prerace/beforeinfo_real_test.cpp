// The pre-race pages as the official site served them (beside the checkout
// in ../shared/official-pages/real/, not part of the project: the tests
// skip, saying why, when they are not there), read value by value against
// what each page shows, written down here from the pages themselves: every
// boat's weight and its adjustment, exhibition time, tilt, propeller and
// parts, the start exhibition's courses and timings, the weather, and the
// same boats read as a racer's earlier race.

#include <gtest/gtest.h>

#include <QDate>
#include <array>
#include <ostream>

#include "data/racepage.h"
#include "data/sitepage.h"
#include "prerace/racepages.h"
#include "support/realpages.h"

using namespace Qt::StringLiterals;

namespace {

using prerace::NullInt;

constexpr int kBlank = -99999;  // a value the page does not show

// One boat as the page shows it (figures in the database's units).
struct ShownBoat {
  int taiju, chosei, tenji, tilt;  // kBlank: blank
  std::array<int, 8> parts;        // by 部品コード - 1
  int course, timing;              // the start exhibition; course 0 and kBlank timing: no row
};

struct ShownPage {
  const char* file;
  int year, month, day, jyo, race;
  bool blnComplete;  // more than two exhibition times
  bool blnChushi;    // the exhibition cancelled
  std::array<ShownBoat, 6> boats;
  int tenko, kion, fusoku, fui, suion, hako;  // kBlank: not shown
  std::array<int, 6> tenjiJuni;               // the exhibition time's rank, kBlank without one
};
void PrintTo(const ShownPage& p, std::ostream* os) { *os << p.file; }

constexpr std::array<int, 8> kNoParts{};

const ShownPage kRealPages[] = {
    // Rain, wind 1m from the west (is-wind13); boat 4 changed its piston
    // (ピストン×１, the count in full-width digits); boat 5 did not enter
    // the start exhibition's course, the sixth course's row is empty.
    {"beforeinfo-20170625-06-10-parts.html",
     2017,
     6,
     25,
     6,
     10,
     true,
     false,
     {{{500, 10, 666, -5, kNoParts, 1, 2},
       {510, 0, 676, -5, kNoParts, 2, 32},
       {510, 0, 671, -5, kNoParts, 3, 5},
       {505, 5, 677, -5, {0, 1, 0, 0, 0, 0, 0, 0}, 4, 19},
       {523, 0, 673, -5, kNoParts, 0, kBlank},
       {544, 0, 673, -5, kNoParts, 5, 16}}},
     3,
     210,
     1,
     5,
     230,
     1,
     {1, 5, 2, 6, 3, 3}},
    // Fine, the figures not posted (blank), no wind picture; two flying
    // starts in the start exhibition.
    {"beforeinfo-20171030-03-01.html",
     2017,
     10,
     30,
     3,
     1,
     true,
     false,
     {{{510, 0, 684, 5, kNoParts, 1, -4},
       {575, 0, 684, 0, kNoParts, 2, 3},
       {500, 10, 687, 0, kNoParts, 3, 6},
       {558, 0, 681, 5, kNoParts, 4, 1},
       {538, 0, 685, 5, kNoParts, 5, 3},
       {505, 5, 693, 5, kNoParts, 6, -8}}},
     1,
     kBlank,
     kBlank,
     kBlank,
     kBlank,
     kBlank,
     {2, 2, 5, 1, 4, 6}},
    // Before the exhibition: weights only, the start exhibition's rows
    // empty.
    {"beforeinfo-20200630-12-12.html",
     2020,
     6,
     30,
     12,
     12,
     false,
     false,
     {{{515, 0, kBlank, kBlank, kNoParts, 0, kBlank},
       {510, 0, kBlank, kBlank, kNoParts, 0, kBlank},
       {514, 0, kBlank, kBlank, kNoParts, 0, kBlank},
       {510, 0, kBlank, kBlank, kNoParts, 0, kBlank},
       {511, 0, kBlank, kBlank, kNoParts, 0, kBlank},
       {521, 0, kBlank, kBlank, kNoParts, 0, kBlank}}},
     3,
     kBlank,
     kBlank,
     kBlank,
     kBlank,
     kBlank,
     {kBlank, kBlank, kBlank, kBlank, kBlank, kBlank}},
    // The exhibition cancelled: tilts, boat 4's ring (リング×１) and the
    // start exhibition (four boats late, "L"), no exhibition time; fine,
    // 9m from the south-southwest (is-wind10), waves 35cm.
    {"beforeinfo-20240322-03-08-exhibition-cancelled.html",
     2024,
     3,
     22,
     3,
     8,
     false,
     true,
     {{{515, 5, kBlank, -5, kNoParts, 1, 26},
       {551, 0, kBlank, 5, kNoParts, 2, kBlank},
       {539, 0, kBlank, 10, kNoParts, 3, 68},
       {539, 0, kBlank, 15, {1, 0, 0, 0, 0, 0, 0, 0}, 4, kBlank},
       {532, 0, kBlank, 5, kNoParts, 5, kBlank},
       {534, 0, kBlank, 0, kNoParts, 6, kBlank}}},
     1,
     120,
     9,
     445,
     120,
     35,
     {kBlank, kBlank, kBlank, kBlank, kBlank, kBlank}},
};

int Value(const NullInt& n) { return n.hasValue() ? n.value() : kBlank; }

class RealBeforeInfo : public testing::TestWithParam<ShownPage> {
 protected:
  void SetUp() override {
    QString why;
    page_ = testsupport::RealSitePage(u"real/"_s + QString::fromLatin1(GetParam().file), &why);
    if (page_.IsEmpty()) GTEST_SKIP() << why.toStdString();
  }
  qint32 Race() const {
    const ShownPage& p = GetParam();
    return static_cast<qint32>(QDate(1899, 12, 30).daysTo(QDate(p.year, p.month, p.day))) * 10000 +
           p.jyo * 100 + p.race;
  }
  sitepage::Page page_;
};

TEST_P(RealBeforeInfo, ReadsEveryValueThePageShows) {
  const ShownPage& p = GetParam();
  EXPECT_EQ(racepage::PageOtherRace(page_, Race()), QString());
  EXPECT_FALSE(racepage::RaceCancelled(page_));
  prerace::BeforeInfoTable t;
  EXPECT_EQ(prerace::ReadBeforeInfo(page_, 2, t), p.blnComplete);
  EXPECT_EQ(t.blnTenjiChushi, p.blnChushi);
  for (int b = 1; b <= 6; ++b) {
    SCOPED_TRACE(b);
    const ShownBoat& want = p.boats[static_cast<size_t>(b - 1)];
    const prerace::BeforeBoat& boat = t.boats[static_cast<size_t>(b - 1)];
    EXPECT_FALSE(boat.blnKetsujo);
    EXPECT_EQ(Value(boat.Taiju), want.taiju);
    EXPECT_EQ(Value(boat.TaijuChosei), want.chosei);
    EXPECT_EQ(Value(boat.TenjiTime), want.tenji);
    EXPECT_EQ(boat.strTenji, want.tenji == kBlank ? QString() : QString::number(want.tenji / 100.0, 'f', 2));
    EXPECT_EQ(Value(boat.Tilt), want.tilt);
    EXPECT_EQ(Value(boat.Propeller), 0);
    for (size_t k = 0; k < 8; ++k) EXPECT_EQ(Value(boat.Parts[k]), want.parts[k]) << "part " << k + 1;
    EXPECT_EQ(boat.intSTenjiCourse, want.course);
    EXPECT_EQ(Value(boat.STenjiST), want.timing);
  }
  const prerace::RaceConditions& c = t.conditions;
  EXPECT_EQ(Value(c.Tenko), p.tenko);
  EXPECT_EQ(Value(c.Kion), p.kion);
  EXPECT_EQ(Value(c.Fusoku), p.fusoku);
  EXPECT_EQ(Value(c.Fui), p.fui);
  EXPECT_EQ(Value(c.Suion), p.suion);
  EXPECT_EQ(Value(c.Hako), p.hako);
}

// The start exhibition is not read under rule 1; the boats' figures are.
TEST_P(RealBeforeInfo, RuleOneLeavesTheStartExhibition) {
  prerace::BeforeInfoTable t;
  EXPECT_EQ(prerace::ReadBeforeInfo(page_, 1, t), GetParam().blnComplete);
  for (const prerace::BeforeBoat& boat : t.boats) {
    EXPECT_EQ(boat.intSTenjiCourse, 0);
    EXPECT_FALSE(boat.STenjiST.hasValue());
  }
  EXPECT_EQ(Value(t.boats[0].Taiju), GetParam().boats[0].taiju);
}

// Each boat read as a racer's earlier race: its figures and the rank of its
// exhibition time among the six.
TEST_P(RealBeforeInfo, EachBoatAsAnEarlierRace) {
  const ShownPage& p = GetParam();
  for (int b = 1; b <= 6; ++b) {
    SCOPED_TRACE(b);
    const ShownBoat& want = p.boats[static_cast<size_t>(b - 1)];
    prerace::InputZenhan z;
    z.Teiban = b;
    EXPECT_EQ(prerace::ReadZenhanBeforeInfo(page_, z), p.blnComplete);
    EXPECT_EQ(Value(z.Taiju), want.taiju);
    EXPECT_EQ(Value(z.TaijuChosei), want.chosei);
    EXPECT_EQ(Value(z.TenjiTime), want.tenji);
    EXPECT_EQ(Value(z.TenjiJuni), p.tenjiJuni[static_cast<size_t>(b - 1)]);
    EXPECT_EQ(Value(z.Tilt), want.tilt);
    EXPECT_EQ(Value(z.Propeller), 0);
    for (size_t k = 0; k < 8; ++k) EXPECT_EQ(Value(z.Parts[k]), want.parts[k]) << "part " << k + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, RealBeforeInfo, testing::ValuesIn(kRealPages));

}  // namespace

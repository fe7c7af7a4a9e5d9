// The six real result pages of the official site (beside the checkout in
// ../shared/official-pages/real/, not part of the project: the tests skip,
// saying why, when they are not there), read value by value against what
// each page shows: every boat's finish (着順 and 着順詳細 as the site writes
// them, full-width), course (進入コース, the start table's order), start
// timing, start rank, race time and technique; every payout kind by kind
// with its combinations, yen and 人気, the sale flags (不成立), the boats
// refunded; whether the page is the race's own, cancelled, or has no data.
// The tables below were written from the pages by eye, not by the reader.
#include <gtest/gtest.h>

#include <climits>

#include "common/basFunction.h"
#include "data/oddstables.h"
#include "data/payoutrule.h"
#include "data/racepage.h"
#include "data/sitepage.h"
#include "platform/dayserial.h"
#include "prerace/racepages.h"
#include "support/realpages.h"

using namespace Qt::StringLiterals;

namespace {

using prerace::InputZenhan;
using prerace::NullInt;

constexpr int kNotShown = INT_MIN;  // a figure the page does not show (null)

// One boat as the page shows it.
struct RealBoat {
  int chakujun;  // ChakujunCode: the place, 13 flying, 0 none
  int shosai;    // ChakujunShosaiCode: the place, 11 Ｆ, 12 Ｌ, 21 欠
  int course, st, sjuni, raceTime, kimarite;
};

struct RealPage {
  const char* file;
  int year, month, day, jcd, race;
  bool cancelled;
  bool finish;                    // the page has the finish
  std::array<RealBoat, 6> boats;  // by boat - 1
  bool payouts;                   // the page has the payout table
  std::array<int, 7> hatubai;  // by RenshoCode - 1: 2連単 2連複 拡連複 3連単 3連複 単勝 複勝
  QStringList lines;           // "勝式コード:組番:円:人気" in the order of 勝式コード
  QString henkan;              // the boats refunded
};
void PrintTo(const RealPage& c, std::ostream* os) { *os << c.file; }

const std::array<int, 7> kAllSold{1, 1, 1, 1, 1, 1, 1};

const RealPage kPages[] = {
    // 津 7R: boat 2 late (Ｌ) and out of the start table, boat 4 wins 差し
    // from course 4.
    {"raceresult-20151116-09-07.html",
     2015,
     11,
     16,
     9,
     7,
     false,
     true,
     {{{2, 2, 1, 6, 1, 1109, kNotShown},
       {0, 12, kNotShown, kNotShown, kNotShown, kNotShown, kNotShown},
       {3, 3, 3, 22, 4, 1125, kNotShown},
       {1, 1, 4, 21, 3, 1099, 4},
       {4, 4, 5, 23, 5, 1135, kNotShown},
       {5, 5, 2, 10, 2, kNotShown, kNotShown}}},
     true,
     kAllSold,
     {u"1:4:330:-"_s, u"2:4:100:-"_s, u"2:1:100:-"_s, u"21:41:320:2"_s, u"22:14:150:1"_s, u"23:14:100:1"_s,
      u"23:34:100:2"_s, u"23:13:110:3"_s, u"31:413:660:3"_s, u"32:134:140:1"_s},
     u"2"_s},
    // 戸田 2R: boats 3 to 6 flew (F.01), two boats home: 3連単, 3連複, 2連複,
    // 拡連複 and 複勝 不成立, 2連単 and 単勝 paid.
    {"raceresult-20151114-02-02-fuseiritsu.html",
     2015,
     11,
     14,
     2,
     2,
     false,
     true,
     {{{2, 2, 1, 35, 2, 1127, kNotShown},
       {1, 1, 2, 11, 1, 1118, 6},
       {13, 11, 3, -1, kNotShown, kNotShown, kNotShown},
       {13, 11, 4, -1, kNotShown, kNotShown, kNotShown},
       {13, 11, 5, -1, kNotShown, kNotShown, kNotShown},
       {13, 11, 6, -1, kNotShown, kNotShown, kNotShown}}},
     true,
     {1, 2, 2, 2, 2, 1, 2},
     {u"1:2:100:-"_s, u"21:21:140:1"_s},
     u"3456"_s},
    // 児島 5R: boat 3 late (Ｌ) but in the start table at course 3 with no
    // timing; boat 1 wins 逃げ.
    {"raceresult-20231204-16-05.html",
     2023,
     12,
     4,
     16,
     5,
     false,
     true,
     {{{1, 1, 1, 8, 3, 1081, 1},
       {3, 3, 2, 6, 1, 1126, kNotShown},
       {0, 12, 3, kNotShown, kNotShown, kNotShown, kNotShown},
       {4, 4, 4, 7, 2, 1136, kNotShown},
       {2, 2, 5, 10, 4, 1104, kNotShown},
       {5, 5, 6, 11, 5, kNotShown, kNotShown}}},
     true,
     kAllSold,
     {u"1:1:110:-"_s, u"2:1:100:-"_s, u"2:5:120:-"_s, u"21:15:300:1"_s, u"22:15:200:1"_s, u"23:15:100:1"_s,
      u"23:12:120:2"_s, u"23:25:180:4"_s, u"31:152:600:1"_s, u"32:125:230:1"_s},
     u"3"_s},
    // 江戸川 11R, cancelled: its own part says レース中止.
    {"raceresult-20180103-03-11-cancelled.html", 2018, 1, 3, 3, 11, true, false, {}, false, {}, {}, {}},
    // 桐生 1R: ※ データはありません。 — no result, not a cancellation.
    {"raceresult-20220815-01-01-no-data.html", 2022, 8, 15, 1, 1, false, false, {}, false, {}, {}, {}},
    // 津 3R: the payouts posted before the finish: no finish yet.
    {"raceresult-20260601-09-03-payouts-before-finish.html",
     2026,
     6,
     1,
     9,
     3,
     false,
     false,
     {},
     true,
     kAllSold,
     {u"1:1:130:-"_s, u"2:1:110:-"_s, u"2:3:130:-"_s, u"21:13:250:1"_s, u"22:13:240:1"_s, u"23:13:160:1"_s,
      u"23:14:660:11"_s, u"23:34:450:9"_s, u"31:134:1940:7"_s, u"32:134:1090:4"_s},
     QString()},
};

int Shown(const NullInt& n) { return n.hasValue() ? n.value() : kNotShown; }

class RealResultPage : public testing::TestWithParam<RealPage> {
 protected:
  void SetUp() override {
    QString why;
    page_ = testsupport::RealSitePage(u"real/"_s + QString::fromLatin1(GetParam().file), &why);
    if (page_.IsEmpty()) GTEST_SKIP() << why.toStdString();
    const RealPage& c = GetParam();
    id_ = basFunction::MakeRaceID(vt::ToSerial(c.year, c.month, c.day), c.jcd, c.race);
  }
  sitepage::Page page_;
  qint32 id_ = 0;
};

TEST_P(RealResultPage, IsTheRacesOwnAndSaysWhetherItIsCancelled) {
  EXPECT_EQ(racepage::PageOtherRace(page_, id_), QString());
  EXPECT_NE(racepage::PageOtherRace(page_, id_ + 1), QString()) << "another race";
  EXPECT_NE(racepage::PageOtherRace(page_, id_ + 10000), QString()) << "another day";
  EXPECT_EQ(racepage::RaceCancelled(page_), GetParam().cancelled);
}

TEST_P(RealResultPage, EveryBoatAsThePageShowsIt) {
  const RealPage& c = GetParam();
  std::array<InputZenhan, 6> boats;
  std::array<int, 6> chakujun{};
  chakujun.fill(-1);
  ASSERT_EQ(prerace::ReadRaceResults(page_, boats, chakujun), c.finish);
  if (!c.finish) {
    EXPECT_EQ(chakujun, (std::array<int, 6>{-1, -1, -1, -1, -1, -1})) << "nothing written";
    return;
  }
  for (size_t b = 0; b < 6; ++b) {
    SCOPED_TRACE(b + 1);
    const RealBoat& e = c.boats[b];
    const InputZenhan& z = boats[b];
    EXPECT_EQ(chakujun[b], e.chakujun);
    EXPECT_EQ(Shown(z.ChakujunShosai), e.shosai);
    EXPECT_EQ(Shown(z.ShinnyuCourse), e.course);
    EXPECT_EQ(Shown(z.STiming), e.st);
    EXPECT_EQ(Shown(z.SJuni), e.sjuni);
    EXPECT_EQ(Shown(z.RaceTime), e.raceTime);
    EXPECT_EQ(Shown(z.Kimarite), e.kimarite);
    EXPECT_FALSE(z.Ketsujo);
    // The earlier race's result of the pre-race input reads the same.
    InputZenhan one;
    one.Teiban = static_cast<int>(b + 1);
    int finish = -1;
    ASSERT_TRUE(prerace::ReadRaceResult(page_, one, finish));
    EXPECT_EQ(finish, e.chakujun);
    EXPECT_EQ(Shown(one.STiming), e.st);
    EXPECT_EQ(Shown(one.ShinnyuCourse), e.course);
  }
}

TEST_P(RealResultPage, EveryPayoutAsThePageShowsIt) {
  const RealPage& c = GetParam();
  prerace::RacePayouts p;
  ASSERT_EQ(prerace::ReadRacePayouts(page_, p), c.payouts);
  if (!c.payouts) return;
  QStringList lines;
  for (const prerace::PagePayout& x : p.payouts)
    lines << u"%1:%2:%3:%4"_s.arg(x.intShoshiki)
                 .arg(x.intKumiban)
                 .arg(x.lngPayout)
                 .arg(x.Ninki.hasValue() ? QString::number(x.Ninki.value()) : u"-"_s);
  EXPECT_EQ(lines, c.lines);
  EXPECT_EQ(p.intHatubai, c.hatubai);
  QString henkan;
  for (size_t b = 0; b < 6; ++b)
    if (p.blnHenkan[b]) henkan += QString::number(b + 1);
  EXPECT_EQ(henkan, c.henkan);
  if (!c.finish) return;
  // The payouts agree with the finish and the refunds, kind by kind.
  payoutrule::Finish finish;
  for (size_t b = 0; b < 6; ++b) {
    const int place = c.boats[b].chakujun;
    finish.place[b] = place >= 1 && place <= 6 ? place : 0;
    finish.refunded[b] = p.blnHenkan[b];
  }
  for (const odds::BetKind& kind : odds::BetKinds()) {
    std::vector<int> rows;
    for (const prerace::PagePayout& x : p.payouts)
      if (x.intShoshiki == kind.shoshiki) rows.push_back(x.intKumiban);
    EXPECT_EQ(payoutrule::CheckKind(finish, kind, p.intHatubai[static_cast<size_t>(kind.rensho - 1)], rows),
              QString());
  }
}

INSTANTIATE_TEST_SUITE_P(Real, RealResultPage, testing::ValuesIn(kPages));

}  // namespace

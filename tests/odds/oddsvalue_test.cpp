// The value of the tickets: the prediction's chance times the odds, the
// tickets that reach the threshold, their taking into the ticket list, the
// threshold setting, and the value view's cells.

#include "odds/oddsvalue.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "common/globals.h"
#include "data/oddspage.h"
#include "odds/odds_fixture.h"
#include "odds/oddscalc.h"
#include "odds/oddslayouts.h"
#include "odds/oddsviews.h"
#include "platform/flexgrid.h"
#include "platform/vbformat.h"
#include "prediction/basYosoDefault.h"
#include "prediction/raceprediction.h"
#include "support/yoso_race.h"

namespace testing_odds {
namespace {

odds::OddsData& Entry(odds::OddsTables& t, int k, qint16 kumiban) {
  for (odds::OddsData& d : t.Table(k))
    if (d.Kumiban == kumiban) return d;
  throw std::runtime_error("no such combination");
}

// A prediction of three finishing orders: 1-2-3 at 0.5, 3-1-5 at 0.3 and
// 6-5-4 at 0.2. Its chances: ３連単 123 0.5; ２連単 31 0.3; 単勝 1 0.5, 6
// 0.2; 複勝 1 0.8, 2 0.5; 拡連複 13 0.8, 12 0.5.
market::Chances ThreeOrders() {
  basYosoDefault::SanrentanTable s;
  basYosoDefault::NirentanTable n;
  for (auto& t : s)
    for (auto& row : t) row.fill(vt::null);
  for (auto& row : n) row.fill(vt::null);
  const auto put = [&](int a, int b, int c, double p) {
    s[static_cast<size_t>(a - 1)][static_cast<size_t>(b - 1)][static_cast<size_t>(c - 1)] = p;
    n[static_cast<size_t>(a - 1)][static_cast<size_t>(b - 1)] = p;
  };
  put(1, 2, 3, 0.5);
  put(3, 1, 5, 0.3);
  put(6, 5, 4, 0.2);
  market::Chances c;
  market::ChancesFromOrders(s, n, c);
  return c;
}

// Every combination at 50.0 (ranges 50.0 - 60.0), then the cases.
odds::OddsTables ValueOdds() {
  odds::OddsTables t;
  odds::InitOddsTable(t);
  for (int k = 1; k <= 7; ++k) {
    for (odds::OddsData& d : t.Table(k)) {
      d.Odds = 50.0;
      if (k == odds::kKakurenfuku || k == odds::kFukusho) d.OddsMax = 60.0;
    }
  }
  Entry(t, odds::kSanrentan, 123).Odds = 2.0;        // 0.5 × 2.0 = 1.00 exactly
  Entry(t, odds::kNirentan, 31).Odds = 3.33;         // 0.999 shows 1.00
  Entry(t, odds::kTansho, 1).Odds = 1.99;            // 0.995 shows 1.00 (rounded half up)
  Entry(t, odds::kTansho, 6).Odds = 4.97;            // 0.994 shows 0.99
  Entry(t, odds::kFukusho, 1).Odds = 1.2;            // 0.96 ..
  Entry(t, odds::kFukusho, 1).OddsMax = 1.5;         // .. 1.20: the lower bound counts
  Entry(t, odds::kFukusho, 2).Odds = 2.0;            // 1.00
  Entry(t, odds::kKakurenfuku, 13).Odds = vt::null;  // scratched: 0.8 × nothing
  Entry(t, odds::kKakurenfuku, 12).Odds = 0.0;       // not on sale
  return t;
}

QStringList Texts(const std::vector<odds::ValueTicket>& tickets) {
  QStringList out;
  for (const odds::ValueTicket& t : tickets)
    out << u"%1:%2 %3"_s.arg(t.intRensho).arg(t.intKumiban).arg(vt::Format(t.dblValue, u"0.000"_s));
  return out;
}

TEST(ValueTickets, ReachTheThresholdAsTheValueShows) {
  const market::Chances c = ThreeOrders();
  odds::OddsTables t = ValueOdds();
  // Tables sorted by popularity give the same list, by kind and combination.
  odds::SetNinkiAll(t);
  for (int k = 1; k <= 7; ++k) odds::SortOddsByNinki(t.Table(k));

  // Every other combination with a chance pays 50 times it: 3-1-5 and
  // 6-5-4, 1-2 and 6-5 and so on are far above 1.
  const QStringList all = Texts(odds::ValueTickets(c, t, 1.0));
  EXPECT_EQ(all, (QStringList{u"1:12 25.000"_s,  u"1:31 0.999"_s,   u"1:65 10.000"_s,  u"2:12 25.000"_s,
                              u"2:13 15.000"_s,  u"2:56 10.000"_s,  u"3:15 15.000"_s,  u"3:23 25.000"_s,
                              u"3:35 15.000"_s,  u"3:45 10.000"_s,  u"3:46 10.000"_s,  u"3:56 10.000"_s,
                              u"4:123 1.000"_s,  u"4:315 15.000"_s, u"4:654 10.000"_s, u"5:123 25.000"_s,
                              u"5:135 15.000"_s, u"5:456 10.000"_s, u"6:1 0.995"_s,    u"6:3 15.000"_s,
                              u"7:2 1.000"_s,    u"7:3 15.000"_s,   u"7:5 10.000"_s,   u"7:6 10.000"_s}));

  // A higher threshold: only what shows at least 12.5.
  EXPECT_EQ(Texts(odds::ValueTickets(c, t, 12.5)),
            (QStringList{u"1:12 25.000"_s, u"2:12 25.000"_s, u"2:13 15.000"_s, u"3:15 15.000"_s,
                         u"3:23 25.000"_s, u"3:35 15.000"_s, u"4:315 15.000"_s, u"5:123 25.000"_s,
                         u"5:135 15.000"_s, u"6:3 15.000"_s, u"7:3 15.000"_s}));

  // A prediction that knows nothing lists nothing.
  EXPECT_TRUE(odds::ValueTickets(market::Chances{}, t, 0.01).empty());
}

TEST(ValueTickets, RangesHaveTheValueOfBothBounds) {
  const market::Chances c = ThreeOrders();
  const odds::OddsTables t = ValueOdds();
  const odds::TicketValue f1 =
      odds::ValueOf(c, odds::kFukusho, Entry(const_cast<odds::OddsTables&>(t), 7, 1));
  EXPECT_NEAR(f1.value.value(), 0.96, 1e-12);
  EXPECT_NEAR(f1.high.value(), 1.2, 1e-12);
  const odds::TicketValue t3 = odds::ValueOf(c, odds::kSanrentan, t.Odds3Tan[0]);
  EXPECT_NEAR(t3.value.value(), 1.0, 1e-12);
  EXPECT_TRUE(t3.high.isNull());
  EXPECT_TRUE(
      odds::ValueOf(c, odds::kKakurenfuku, Entry(const_cast<odds::OddsTables&>(t), 3, 13)).value.isNull());
  EXPECT_TRUE(
      odds::ValueOf(c, odds::kKakurenfuku, Entry(const_cast<odds::OddsTables&>(t), 3, 12)).value.isNull());
}

class ValueSelection : public TicketListTest {};

TEST_F(ValueSelection, AddsTheTicketsThatAreNotListedAsTargets) {
  odds::AddTohyoFunaken(odds::kSanrentan, 315, 2);  // listed, not a target: stays so
  odds::AddTohyoFunaken(odds::kTansho, 4, 1);       // not in the value list: stays
  const std::vector<odds::ValueTicket> tickets = odds::ValueTickets(ThreeOrders(), ValueOdds(), 12.5);
  EXPECT_EQ(odds::SelectValueTickets(tickets), 10);
  EXPECT_EQ(Listed(), (QStringList{u"1:12*"_s, u"2:12*"_s, u"2:13*"_s, u"3:15*"_s, u"3:23*"_s, u"3:35*"_s,
                                   u"4:315"_s, u"5:123*"_s, u"5:135*"_s, u"6:3*"_s, u"6:4*"_s, u"7:3*"_s}));
  EXPECT_EQ(basData::intTohyoFunakenCount, 12);
  // Again: nothing more.
  EXPECT_EQ(odds::SelectValueTickets(tickets), 0);
  EXPECT_EQ(basData::intTohyoFunakenCount, 12);
}

TEST(ValueThreshold, TheOptionInHundredthsOrOne) {
  const int saved = basData::intOddsValue;
  const std::pair<int, double> cases[] = {{100, 1.0}, {125, 1.25}, {80, 0.8}, {0, 1.0}, {-5, 1.0}};
  for (const auto& [option, threshold] : cases) {
    basData::intOddsValue = option;
    EXPECT_EQ(odds::ValueThreshold(), threshold) << option;
  }
  basData::intOddsValue = saved;
}

// The value view on the window's grids.
class ValueView : public TicketListTest {
 protected:
  ValueView() {
    for (vt::FlexGrid** g :
         {&grids.grdTime, &grids.grd3Rentan, &grids.grd3Renfuku, &grids.grd2Rentan, &grids.grd2Renfuku,
          &grids.grdWide, &grids.grdTanFuku, &grids.grdTeiban, &grids.grdAnalyze1, &grids.grdAnalyze2}) {
      owned.push_back(std::make_unique<vt::FlexGrid>());
      *g = owned.back().get();
      odds::InitOddsGridLook(**g);
    }
    odds::ResetTohyoSums(ritsu);
    tables = ValueOdds();
    odds::SetNinkiAll(tables);
    chances = ThreeOrders();
  }
  void Print(int view, double threshold = 1.0) {
    odds::OddsView v{grids,    maps,     tables, facts, ritsu, names, card, odds::kHighlightNone,
                     &chances, threshold};
    odds::PrintOdds(v, view, 1);
  }
  static vt::OleColor Fore(vt::FlexGrid& g, int r, int c) {
    g.Select(r, c);
    return g.CellForeColor();
  }

  std::vector<std::unique_ptr<vt::FlexGrid>> owned;
  odds::OddsGrids grids;
  odds::OddsCellMaps maps;
  odds::OddsTables tables;
  odds::OddsPageFacts facts;
  odds::TohyoRitsu ritsu;
  std::array<QString, 6> names;
  FakeRaceCard card;
  market::Chances chances;
};

TEST_F(ValueView, EveryOddsCellShowsItsValueColouredFromTheThreshold) {
  Print(1);  // the popularity view sorted the tables: the value view sorts them back
  Print(odds::kViewValue);
  vt::FlexGrid& t3 = *grids.grd3Rentan;
  EXPECT_EQ(t3.TextMatrix(1, 2), u"1.00"_s);  // 1-2-3
  EXPECT_EQ(Fore(t3, 1, 2), odds::kColorHighlight);
  EXPECT_EQ(t3.TextMatrix(2, 2), u"0.00"_s);  // 1-2-4: odds, no chance
  EXPECT_EQ(Fore(t3, 2, 2), vt::OleColor{0});
  EXPECT_EQ(maps.intKumiban3Rentan.At(1, 2), 123);  // a click still picks the ticket
  vt::FlexGrid& t2 = *grids.grd2Rentan;
  EXPECT_EQ(t2.TextMatrix(2, 5), u"1.00"_s);  // 3-1 at 0.999
  EXPECT_EQ(Fore(t2, 2, 5), odds::kColorHighlight);
  vt::FlexGrid& w = *grids.grdWide;
  EXPECT_EQ(w.TextMatrix(3, 3), u"25.00 -30.00"_s);  // 2=3: 0.5 × 50 - 60
  EXPECT_EQ(Fore(w, 3, 3), odds::kColorHighlight);
  EXPECT_EQ(w.TextMatrix(2, 1), u" "_s);  // 1=2 not on sale
  EXPECT_EQ(w.TextMatrix(3, 1), u" "_s);  // 1=3 scratched
  EXPECT_EQ(maps.intKumibanWide.At(3, 1), 0);
  vt::FlexGrid& tf = *grids.grdTanFuku;
  EXPECT_EQ(tf.TextMatrix(1, 1), u"1.00"_s);  // 0.995
  EXPECT_EQ(tf.TextMatrix(6, 1), u"0.99"_s);  // 0.994
  EXPECT_EQ(Fore(tf, 6, 1), vt::OleColor{0});
  EXPECT_EQ(tf.TextMatrix(1, 2), u" 0.96 - 1.20"_s);
  EXPECT_EQ(Fore(tf, 1, 2), vt::OleColor{0});  // by the lower bound
  EXPECT_EQ(tf.TextMatrix(4, 1), u"0.00"_s);

  // Another threshold moves the colours only.
  Print(odds::kViewValue, 1.01);
  EXPECT_EQ(t3.TextMatrix(1, 2), u"1.00"_s);
  EXPECT_EQ(Fore(t3, 1, 2), vt::OleColor{0});
  // Without a prediction the cells are blank.
  chances = market::Chances{};
  Print(odds::kViewValue);
  EXPECT_EQ(t3.TextMatrix(1, 2), u" "_s);
  EXPECT_EQ(maps.intKumiban3Rentan.At(1, 2), 123);
}

// A generated race scored by the soft method: the value of every ３連単
// cell is its entry of the trifecta table times its odds.
TEST_F(ValueView, AScoredRaceGivesTheValueOfItsFinishingOrders) {
  yosotest::UseDefaultSoftSettings();
  std::mt19937 rng(69);
  yosotest::GeneratedRace race = yosotest::GenerateRace(rng);
  basYosoDefault::CalcYosoDefault(race.senshu, race.Facts(), basYosoDefault::GetRaceLevel(race.senshu));
  basYosoDefault::NirentanTable nirentan;
  basYosoDefault::SanrentanTable sanrentan;
  basYosoDefault::CalcFunakenRate(race.senshu, nirentan, sanrentan);
  chances = prediction::FromScored(race.senshu, nirentan, sanrentan).orders->chances;
  ASSERT_TRUE(chances.blnKnown.has(odds::kSanrentan));
  // Odds 10.0, 10.1, .. in table order.
  for (size_t i = 0; i < tables.Odds3Tan.size(); ++i)
    tables.Odds3Tan[i].Odds = 10.0 + 0.1 * static_cast<double>(i);
  Print(odds::kViewValue);
  vt::FlexGrid& t3 = *grids.grd3Rentan;
  int checked = 0, blank = 0;
  for (int d = 1; d <= 6; ++d) {
    for (int r = 1; r <= 20; ++r) {
      const size_t i = static_cast<size_t>(20 * (d - 1) + r - 1);
      int n = 0;
      const std::array<int, 3> b = odds::KumibanBoats(tables.Odds3Tan[i].Kumiban, &n);
      const vt::Nullable<double> p = sanrentan[static_cast<size_t>(b[0] - 1)][static_cast<size_t>(b[1] - 1)]
                                              [static_cast<size_t>(b[2] - 1)];
      // An order with an absent or unscored boat has no chance, and no value.
      const QString expected =
          p.hasValue() ? vt::Format(p.value() * (10.0 + 0.1 * static_cast<double>(i)), u"0.00"_s) : u"0.00"_s;
      EXPECT_EQ(t3.TextMatrix(r, 3 * d - 1), expected) << tables.Odds3Tan[i].Kumiban;
      ++checked;
      blank += p.isNull();
    }
  }
  EXPECT_EQ(checked, 120);
  EXPECT_LT(blank, 120);
}

}  // namespace
}  // namespace testing_odds

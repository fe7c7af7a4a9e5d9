// The prediction and the market combined: the orders read from chances,
// the combination, the fit on generated races and the months walked
// forward.

#include "prediction/combined.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/dayserial.h"
#include "prediction/basYosoDefault.h"
#include "prediction/scoringsettings.h"
#include "support/seededrandom.h"

namespace {

using combined::FitRace;
using combined::Orders;
using combined::Weights;

// The orders of a Plackett–Luce race with these strengths (0: the boat does
// not start).
Orders PlackettLuce(const std::array<double, 6>& strength) {
  Orders o;
  o.known = {true, true, true};
  double total = 0;
  for (size_t i = 0; i < 6; ++i) {
    o.starts[i] = strength[i] > 0;
    total += strength[i];
  }
  for (size_t i = 0; i < 6; ++i) {
    if (!o.starts[i]) continue;
    o.first[i] = strength[i] / total;
    for (size_t j = 0; j < 6; ++j) {
      if (j == i || !o.starts[j]) continue;
      o.second[i][j] = strength[j] / (total - strength[i]);
      for (size_t k = 0; k < 6; ++k) {
        if (k == i || k == j || !o.starts[k]) continue;
        o.third[i][j][k] = strength[k] / (total - strength[i] - strength[j]);
      }
    }
  }
  return o;
}

void ExpectSameOrders(const Orders& a, const Orders& b) {
  EXPECT_EQ(a.starts, b.starts);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_NEAR(a.first[i], b.first[i], 1e-12) << i;
    for (size_t j = 0; j < 6; ++j) {
      if (!a.starts[i] || !a.starts[j] || i == j) continue;
      EXPECT_NEAR(a.second[i][j], b.second[i][j], 1e-12) << i << j;
      for (size_t k = 0; k < 6; ++k) {
        if (!a.starts[k] || k == i || k == j) continue;
        EXPECT_NEAR(a.third[i][j][k], b.third[i][j][k], 1e-12) << i << j << k;
      }
    }
  }
}

TEST(CombinedOrders, ChancesOfOrdersReadBackByBothSides) {
  // A scratched boat 4: the tables' entries hold the right boats.
  const Orders o = PlackettLuce({5, 3, 2, 0, 1, 0.5});
  market::Chances c;
  combined::OrderChances(o, c);
  double sum = 0;
  for (double x : c.Sanrentan) sum += x;
  EXPECT_NEAR(sum, 1, 1e-12);
  Orders p, q;
  ASSERT_TRUE(combined::PredictionOrders(c, p));
  ExpectSameOrders(o, p);
  // The market reads 単勝, 2連単 and 3連単 as they stand.
  combined::MarketOrders(c, q);
  EXPECT_EQ(q.known, (std::array<bool, 3>{true, true, true}));
  ExpectSameOrders(o, q);
}

TEST(CombinedOrders, MarketWithoutTanshoKnowsNoWinnerButItsStarters) {
  market::Chances c;
  combined::OrderChances(PlackettLuce({1, 1, 1, 1, 0, 1}), c);
  c.blnKnown.set(odds::kTansho, false);
  Orders q;
  combined::MarketOrders(c, q);
  EXPECT_EQ(q.known, (std::array<bool, 3>{false, true, true}));
  EXPECT_EQ(q.starts, (std::array<bool, 6>{true, true, true, true, false, true}));
}

TEST(CombinedOrders, WeightsOfThePredictionAloneGiveThePredictionAndFillTheTables) {
  const Orders p = PlackettLuce({4, 3, 2, 1, 1, 1});
  const Orders q = PlackettLuce({1, 1, 1, 1, 1, 6});
  Orders both;
  combined::Combine(Weights{}, p, q, both);
  ExpectSameOrders(p, both);
  // Equal weights on both: each stage's chance ∝ sqrt(p q).
  Weights half;
  for (combined::StageWeights& s : half.stage) s = {0.5, 0.5};
  combined::Combine(half, p, q, both);
  double z = 0;
  for (size_t i = 0; i < 6; ++i) z += std::sqrt(p.first[i] * q.first[i]);
  EXPECT_NEAR(both.first[5], std::sqrt(p.first[5] * q.first[5]) / z, 1e-12);

  basYosoCommon::YosoSenshuArray senshu{};
  basYosoDefault::NirentanTable nirentan;
  basYosoDefault::SanrentanTable sanrentan;
  combined::FillTables(both, senshu, nirentan, sanrentan, prediction::IndicatorInForce());
  double sum = 0, win = 0;
  for (size_t j = 0; j < 6; ++j) {
    for (size_t k = 0; k < 6; ++k) {
      if (j != 0 && k != 0 && j != k) win += sanrentan[0][j][k].valueOr(0);
    }
  }
  for (size_t i = 0; i < 6; ++i) sum += senshu[i].Kakuritsu1.valueOr(0);
  EXPECT_NEAR(sum, 1, 1e-12);
  EXPECT_NEAR(win, both.first[0], 1e-12);
  EXPECT_NEAR(senshu[0].Rentai3.valueOr(0) + senshu[1].Rentai3.valueOr(0) + senshu[2].Rentai3.valueOr(0) +
                  senshu[3].Rentai3.valueOr(0) + senshu[4].Rentai3.valueOr(0) + senshu[5].Rentai3.valueOr(0),
              3, 1e-9);
}

// Generated races: the prediction and the market each a Plackett–Luce race
// of random strengths, the truth the known mixture of the two
// (log truth = a log prediction + b log market, normalised), the finish
// drawn from the truth; a boat scratched now and then.
struct Generated {
  std::vector<FitRace> races;
};
Generated Generate(int n, double a, double b, quint64 seed, double firstDay = 46000) {
  vtgen::Rng rng(seed);
  Generated g;
  for (int r = 0; r < n; ++r) {
    std::array<double, 6> sp{}, sq{}, truth{};
    const int scratched = rng.Chance(0.1) ? rng.Uniform(0, 5) : -1;
    for (size_t i = 0; i < 6; ++i) {
      if (static_cast<int>(i) == scratched) continue;
      // Boat 1 strongest, as on the water.
      sp[i] = std::exp(1.2 * rng.Real() * 2 - 0.3 * static_cast<double>(i));
      sq[i] = std::exp(1.2 * rng.Real() * 2 - 0.3 * static_cast<double>(i));
    }
    const Orders p = PlackettLuce(sp), q = PlackettLuce(sq);
    for (size_t i = 0; i < 6; ++i)
      truth[i] = sp[i] > 0 ? std::exp(a * std::log(p.first[i]) + b * std::log(q.first[i])) : 0;
    std::array<int, 3> place{-1, -1, -1};
    std::array<double, 6> left = truth;
    for (size_t s = 0; s < 3; ++s) {
      double total = 0;
      for (double x : left) total += x;
      double u = rng.Real() * total;
      size_t pick = 0;
      for (size_t i = 0; i < 6; ++i) {
        if (left[i] <= 0) continue;
        pick = i;
        if ((u -= left[i]) < 0) break;
      }
      place[s] = static_cast<int>(pick);
      left[pick] = 0;
    }
    g.races.push_back(combined::MakeFitRace(firstDay + r / 150, p, q, place));
  }
  return g;
}

std::vector<const FitRace*> Pointers(const std::vector<FitRace>& races) {
  std::vector<const FitRace*> out;
  for (const FitRace& r : races) out.push_back(&r);
  return out;
}

TEST(CombinedFit, RecoversTheKnownWeightsOfEveryStage) {
  const Generated g = Generate(20000, 0.6, 0.9, 71);
  int fitted = 0;
  const Weights w = combined::Fit(Pointers(g.races), &fitted);
  EXPECT_EQ(fitted, 20000);
  // Under Plackett–Luce every stage has the same weights.
  for (size_t s = 0; s < 3; ++s) {
    EXPECT_NEAR(w.stage[s].prediction, 0.6, 0.08) << s;
    EXPECT_NEAR(w.stage[s].market, 0.9, 0.08) << s;
  }
}

TEST(CombinedFit, BeatsBothInputsOnRacesItWasNotFittedOn) {
  const Generated fit = Generate(5000, 0.6, 0.9, 1);
  const Generated held = Generate(5000, 0.6, 0.9, 2);
  const Weights w = combined::Fit(Pointers(fit.races));
  Weights prediction, market;
  for (combined::StageWeights& s : market.stage) s = {0, 1};
  const std::vector<const FitRace*> h = Pointers(held.races);
  for (int s = 0; s < 3; ++s) {
    const double both = combined::MeanLogLikelihood(w, h, s);
    EXPECT_GT(both, combined::MeanLogLikelihood(prediction, h, s) + 0.01) << s;
    EXPECT_GT(both, combined::MeanLogLikelihood(market, h, s) + 0.01) << s;
  }
}

TEST(CombinedFit, AMonthIsNeverFittedOnItsOwnRaces) {
  // Three months of races from 2026-01-01, 150 a day.
  const double jan = vt::DateSerial(2026, 1, 1);
  Generated g = Generate(150 * 90, 0.6, 0.9, 5, jan);
  const std::vector<combined::Month> months =
      combined::FitMonths(vt::DateSerial(2026, 2, 1), vt::DateSerial(2026, 3, 31), 1, g.races);
  ASSERT_EQ(months.size(), 2u);
  EXPECT_EQ(months[0].fitFrom, jan);
  EXPECT_EQ(months[0].fitTo, vt::DateSerial(2026, 1, 31));
  EXPECT_EQ(months[0].races, 150 * 31);
  EXPECT_EQ(months[1].races, 150 * 28);
  ASSERT_TRUE(months[0].weights && months[1].weights);

  // February's races turned upside down (each won by the boat both sides
  // like least) change March's weights but not February's.
  for (FitRace& r : g.races) {
    if (r.date < vt::DateSerial(2026, 2, 1) || r.date > vt::DateSerial(2026, 2, 28)) continue;
    int worst = -1;
    for (size_t c = 0; c < 6; ++c) {
      if (r.in[0][c] &&
          (worst < 0 || r.logP[0][c] + r.logQ[0][c] <
                            r.logP[0][static_cast<size_t>(worst)] + r.logQ[0][static_cast<size_t>(worst)]))
        worst = static_cast<int>(c);
    }
    r.place = {worst, -1, -1};
  }
  const std::vector<combined::Month> again =
      combined::FitMonths(vt::DateSerial(2026, 2, 1), vt::DateSerial(2026, 3, 31), 1, g.races);
  EXPECT_EQ(*again[0].weights, *months[0].weights);
  EXPECT_LT(again[1].weights->stage[0].market, 0);
  EXPECT_EQ(combined::MonthOf(again, vt::DateSerial(2026, 3, 5)), &again[1]);
  EXPECT_EQ(combined::MonthOf(again, vt::DateSerial(2026, 4, 1)), nullptr);

  // Too few races: no weights.
  EXPECT_FALSE(
      combined::FitMonths(vt::DateSerial(2026, 2, 1), vt::DateSerial(2026, 2, 28), 1, g.races, 5000)[0]
          .weights);
}

}  // namespace

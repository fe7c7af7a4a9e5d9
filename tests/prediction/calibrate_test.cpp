// The calibration of the learned prediction's chances (learn/calibrate.h) on
// races drawn from known chances: a model too sure or not sure enough is
// mapped back to them at every place of the chain, a calibrated one is left
// near as it is, few races move it little, and every map rises within its
// bounds.
#include "prediction/learn/calibrate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using basYosoLearn::CalibrationRace;
using basYosoLearn::ChanceCalibration;
using basYosoLearn::RaceProbabilities;

// The chain of places of six boats of strengths `w` (each place among the
// boats left, by their strengths).
RaceProbabilities Chain(const std::array<double, 6>& w) {
  RaceProbabilities p;
  p.starters = 6;
  double all = 0;
  for (const double v : w) all += v;
  for (size_t i = 0; i < 6; ++i) {
    p.first[i] = w[i] / all;
    for (size_t j = 0; j < 6; ++j) {
      if (j == i) continue;
      p.second[i][j] = p.first[i] * w[j] / (all - w[i]);
      for (size_t k = 0; k < 6; ++k) {
        if (k == i || k == j) continue;
        p.third[i][j][k] = p.second[i][j] * w[k] / (all - w[i] - w[j]);
      }
    }
  }
  return p;
}

// Races whose boats' strengths are drawn at random, their places drawn by
// those, and a model whose chances are those of the strengths to the power
// `sureness` (above 1 too sure of its favourites, below 1 not sure enough).
struct Drawn {
  std::vector<CalibrationRace> races;
  std::vector<RaceProbabilities> truth, model;
};
Drawn Draw(int count, double sureness, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> strength(0.0, 1.0);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  Drawn d;
  for (int r = 0; r < count; ++r) {
    std::array<double, 6> w{}, m{};
    for (size_t i = 0; i < 6; ++i) {
      w[i] = std::exp(1.1 * strength(rng) + (i == 0 ? 1.0 : 0.0));
      m[i] = std::pow(w[i], sureness);
    }
    std::array<int, 3> place{-1, -1, -1};
    std::array<double, 6> left = w;
    for (size_t at = 0; at < 3; ++at) {
      double sum = 0;
      for (const double v : left) sum += v;
      double x = u(rng) * sum;
      size_t pick = 0;
      while (pick < 5 && (left[pick] == 0 || x >= left[pick])) {
        x -= left[pick];
        ++pick;
      }
      place[at] = static_cast<int>(pick);
      left[pick] = 0;
    }
    d.truth.push_back(Chain(w));
    d.model.push_back(Chain(m));
    d.races.push_back(basYosoLearn::CalibrationRaceOf(d.model.back(), place, false));
  }
  return d;
}

// The mean distance of the chances to win and of the second's given the
// first from the true ones.
struct Errors {
  double first = 0, second = 0;
};
Errors ErrorsOf(const std::vector<RaceProbabilities>& p, const std::vector<RaceProbabilities>& truth) {
  Errors e;
  for (size_t r = 0; r < p.size(); ++r) {
    for (size_t i = 0; i < 6; ++i) {
      e.first += std::abs(p[r].first[i] - truth[r].first[i]) / 6;
      for (size_t j = 0; j < 6; ++j) {
        if (j == i) continue;
        e.second +=
            std::abs(p[r].second[i][j] / p[r].first[i] - truth[r].second[i][j] / truth[r].first[i]) / 30;
      }
    }
  }
  e.first /= static_cast<double>(p.size());
  e.second /= static_cast<double>(p.size());
  return e;
}

// The largest distance of a slope from 1 over the first model's places.
double FromIdentity(const ChanceCalibration& c) {
  double most = 0;
  for (const basYosoLearn::PlaceCalibration& place : c.pre)
    for (const double s : place.slopes) most = std::max(most, std::abs(s - 1));
  return most;
}

class CalibrateSurenessTest : public testing::TestWithParam<double> {};

// Fitted on races of one draw, the calibration brings a model's chances on
// the races of another near the true ones, at the first place and the
// second, and the chain still adds up.
TEST_P(CalibrateSurenessTest, BringsTheChancesBackToTheTrueOnes) {
  const Drawn fit = Draw(20000, GetParam(), 1), test = Draw(4000, GetParam(), 2);
  const ChanceCalibration c = basYosoLearn::FitCalibration(fit.races);
  ASSERT_TRUE(c.Fitted());
  EXPECT_EQ(c.races, 20000);
  std::vector<RaceProbabilities> calibrated = test.model;
  for (RaceProbabilities& p : calibrated) basYosoLearn::Calibrate(c, false, p);
  const Errors before = ErrorsOf(test.model, test.truth), after = ErrorsOf(calibrated, test.truth);
  EXPECT_GT(before.first, 0.02);
  EXPECT_LT(after.first, 0.25 * before.first);
  EXPECT_LT(after.second, 0.3 * before.second);
  for (const RaceProbabilities& p : calibrated) {
    double first = 0;
    for (size_t i = 0; i < 6; ++i) {
      first += p.first[i];
      double second = 0;
      for (size_t j = 0; j < 6; ++j) {
        second += p.second[i][j];
        double third = 0;
        for (size_t k = 0; k < 6; ++k) third += p.third[i][j][k];
        if (j != i) {
          ASSERT_NEAR(third, p.second[i][j], 1e-12);
        }
      }
      ASSERT_NEAR(second, p.first[i], 1e-12);
    }
    ASSERT_NEAR(first, 1, 1e-12);
  }
  // Its figures on the races of the fit, each half by the other's: the
  // winner's and the order's log-likelihood gain.
  double winner[2] = {0, 0}, order[2] = {0, 0};
  const std::vector<basYosoLearn::CalibratedRace> cross = basYosoLearn::CrossCalibrated(fit.races);
  for (size_t r = 0; r < fit.races.size(); ++r) {
    const basYosoLearn::CalibratedRace plain = basYosoLearn::Calibrated(fit.races[r], nullptr);
    winner[0] += plain.winnerLog;
    winner[1] += cross[r].winnerLog;
    order[0] += plain.orderLog;
    order[1] += cross[r].orderLog;
  }
  EXPECT_GT(winner[1], winner[0] + 0.005 * static_cast<double>(fit.races.size()));
  EXPECT_GT(order[1], order[0] + 0.01 * static_cast<double>(fit.races.size()));
}

INSTANTIATE_TEST_SUITE_P(TooSureAndNotSureEnough, CalibrateSurenessTest, testing::Values(1.6, 0.6));

// A model whose chances are the true ones keeps them, near enough; few
// races move a map less than many; a map never falls, its slopes within
// their bounds, however far the model is off.
TEST(CalibrateTest, StaysNearTheIdentityUnlessTheRacesSayOtherwise) {
  EXPECT_LT(FromIdentity(basYosoLearn::FitCalibration(Draw(20000, 1.0, 3).races)), 0.12);
  const double few = FromIdentity(basYosoLearn::FitCalibration(Draw(40, 0.6, 4).races));
  const double many = FromIdentity(basYosoLearn::FitCalibration(Draw(20000, 0.6, 4).races));
  EXPECT_GT(many, 0.4);
  EXPECT_LT(few, 0.5 * many);

  const ChanceCalibration far = basYosoLearn::FitCalibration(Draw(20000, 0.1, 5).races);
  bool atBound = false;
  for (const auto* places : {&far.pre, &far.tenji}) {
    for (const basYosoLearn::PlaceCalibration& place : *places) {
      for (const double s : place.slopes) {
        EXPECT_GE(s, basYosoLearn::kMinCalibrationSlope);
        EXPECT_LE(s, basYosoLearn::kMaxCalibrationSlope);
        atBound = atBound || s == basYosoLearn::kMaxCalibrationSlope;
      }
      double last = -1e300;
      for (double x = std::log(1e-9); x <= 0; x += 0.05) {
        const double f = place.Map(x);
        EXPECT_GT(f, last) << x;
        last = f;
      }
    }
  }
  EXPECT_TRUE(atBound);
  // No race of the with-exhibition model: its maps are the identity.
  for (const basYosoLearn::PlaceCalibration& place : far.tenji) EXPECT_TRUE(place.Identity());
}

// Without a calibration fitted the chances stay as the engine gave them, to
// the bit; the races it is fitted on count only those with a winner.
TEST(CalibrateTest, NotFittedLeavesTheChancesAsTheyAre) {
  const Drawn d = Draw(50, 1.3, 6);
  RaceProbabilities p = d.model[7];
  basYosoLearn::Calibrate(ChanceCalibration{}, false, p);
  EXPECT_EQ(p.first, d.model[7].first);
  EXPECT_EQ(p.second, d.model[7].second);
  EXPECT_EQ(p.third, d.model[7].third);
  EXPECT_FALSE(basYosoLearn::FitCalibration({}).Fitted());
  std::vector<CalibrationRace> unplaced = d.races;
  for (CalibrationRace& r : unplaced) r.place = {-1, -1, -1};
  EXPECT_FALSE(basYosoLearn::FitCalibration(unplaced).Fitted());
}

}  // namespace

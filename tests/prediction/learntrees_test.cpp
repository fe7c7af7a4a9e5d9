#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>

#include "prediction/learn/features.h"
#include "prediction/learn/treestages.h"
#include "support/learnmodels.h"
#include "support/raised.h"
#include "support/yoso_race.h"

namespace {

using namespace Qt::StringLiterals;
using basYosoLearn::FitRace;
using basYosoLearn::RaceFeatures;
using basYosoLearn::RaceProbabilities;
using learntrees::TreeStage;

// Generated races of six boats, each in the course of its number. The
// features as the learned prediction lays them out where it matters here:
// the courses 2..6 (columns 0..4), "course not known" (10), and two more: a
// strength (11) and noise (12). The winner is drawn from a softmax of
// 1.2 for course 1 plus the strength; second place goes to the boat of
// course 2 far more often when course 1 won (the inner boat that keeps its
// line), else by strength; third by strength. With `open` the later places
// are drawn at the temperature 1 + open * ln(1 / (6 p)) after a winner of
// true chance p below one in six: an outsider's win leaves the race open.
constexpr int kFeatures = 13;

double Softmax(const std::vector<double>& u, int at) {
  double z = 0;
  for (double v : u) z += std::exp(v);
  return std::exp(u[size_t(at)]) / z;
}

int Draw(const std::vector<double>& u, const std::vector<int>& from, std::mt19937& rng) {
  std::vector<double> w;
  for (int r : from) w.push_back(std::exp(u[size_t(r)]));
  std::discrete_distribution<int> d(w.begin(), w.end());
  return from[size_t(d(rng))];
}

std::vector<double> Scaled(std::vector<double> u, double by) {
  for (double& v : u) v /= by;
  return u;
}

std::vector<FitRace> MakeRaces(int count, unsigned seed, double open = 0) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> z;
  std::vector<FitRace> out;
  for (int k = 0; k < count; ++k) {
    FitRace race;
    race.date = 45000 + k / 100;
    RaceFeatures& f = race.features;
    f.starters = 6;
    f.x.assign(6 * kFeatures, 0.f);
    std::vector<double> strength(6);
    for (int r = 0; r < 6; ++r) {
      f.boat[size_t(r)] = r;
      if (r >= 1) f.x[size_t(r * kFeatures + r - 1)] = 1;
      strength[size_t(r)] = z(rng);
      f.x[size_t(r * kFeatures + 11)] = float(strength[size_t(r)]);
      f.x[size_t(r * kFeatures + 12)] = z(rng);
    }
    std::vector<double> u(6);
    for (int r = 0; r < 6; ++r) u[size_t(r)] = strength[size_t(r)] + (r == 0 ? 1.2 : 0);
    std::vector<int> left{0, 1, 2, 3, 4, 5};
    const int first = Draw(u, left, rng);
    const double later = 1 + open * std::max(0.0, -std::log(6 * Softmax(u, first)));
    left.erase(std::find(left.begin(), left.end(), first));
    std::vector<double> u2 = strength;
    if (first == 0) u2[1] += 2.0;
    const int second = Draw(Scaled(u2, later), left, rng);
    left.erase(std::find(left.begin(), left.end(), second));
    const int third = Draw(Scaled(strength, later), left, rng);
    race.place = {first, second, third};
    out.push_back(std::move(race));
  }
  return out;
}

std::vector<const FitRace*> Pointers(const std::vector<FitRace>& races) {
  std::vector<const FitRace*> p;
  for (const FitRace& r : races) p.push_back(&r);
  return p;
}

struct Fitted {
  TreeStage stages[3];
};

// The three places' trees grown on `grow`, `rounds` rounds each.
void GrowPlaces(const std::vector<FitRace>& grow, int rounds, Fitted& f) {
  learntrees::TreeSettings s;
  s.rounds = rounds;
  for (int st = 0; st < 3; ++st) {
    EXPECT_TRUE(learntrees::FitStage(
        Pointers(grow), st, learntrees::Layout{kFeatures}, s, 1, [](int) { return true; }, f.stages[st]))
        << "place " << st;
  }
}

// The three places fitted once for the tests that read them; let go before
// the process ends, while the library can still free its models.
class LearnTreesTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::vector<FitRace> grow = MakeRaces(4000, 1), hold = MakeRaces(1500, 2);
    fitted_ = std::make_unique<Fitted>();
    GrowPlaces(grow, 150, *fitted_);
    learntrees::FitTemperatures(fitted_->stages, Pointers(hold));
  }
  static void TearDownTestSuite() { fitted_.reset(); }
  static const Fitted& Model() { return *fitted_; }
  // The model with later places that grow hotter after an outsider's win.
  static Fitted Surprised() {
    Fitted f = *fitted_;
    f.stages[1].surprise = 0.7;
    f.stages[2].surprise = 0.4;
    return f;
  }
  static std::unique_ptr<Fitted> fitted_;
};
std::unique_ptr<Fitted> LearnTreesTest::fitted_;

TEST_F(LearnTreesTest, ReadsTheWinnerOfRacesItWasNotFittedOnNearlyAsTheTrueModelDoes) {
  const std::vector<FitRace> test = MakeRaces(2000, 3);
  double model = 0, truth = 0;
  for (const FitRace& race : test) {
    RaceProbabilities p;
    learntrees::ChainProbabilities(Model().stages, race.features, p);
    model += std::log(p.first[size_t(race.place[0])]);
    std::vector<double> u(6);
    for (int r = 0; r < 6; ++r)
      u[size_t(r)] = race.features.x[size_t(r * kFeatures + 11)] + (r == 0 ? 1.2 : 0);
    truth += std::log(Softmax(u, race.place[0]));
  }
  model /= double(test.size());
  truth /= double(test.size());
  EXPECT_GT(model, std::log(1.0 / 6) + 0.3);
  EXPECT_GT(model, truth - 0.04) << "truth " << truth;
}

TEST_F(LearnTreesTest, SecondPlaceLearnsWhatFollowsTheWinnersCourse) {
  // The same boats, course 1 winning or course 3 winning: course 2 comes
  // second far more often after course 1.
  const FitRace race = MakeRaces(1, 9)[0];
  RaceProbabilities p;
  learntrees::ChainProbabilities(Model().stages, race.features, p);
  const double afterInner = p.second[0][1] / p.first[0];
  const double afterThree = p.second[2][1] / p.first[2];
  EXPECT_GT(afterInner, afterThree + 0.2) << afterInner << " " << afterThree;
}

TEST_F(LearnTreesTest, ChancesAreTheLibrarysScoresThroughTheSoftmaxAndAddUp) {
  const Fitted f = Surprised();
  const TreeStage(&stages)[3] = f.stages;
  for (const FitRace& race : MakeRaces(20, 4)) {
    RaceProbabilities p;
    learntrees::ChainProbabilities(stages, race.features, p);
    // The first place as the library scores the six rows itself.
    const TreeStage& win = stages[0];
    const vt::trees::Table rows{6, kFeatures, race.features.x};
    const std::vector<float> s = win.booster->Scores(rows);
    std::vector<double> u;
    for (float v : s) u.push_back(v / win.temperature);
    double total = 0, trifecta = 0;
    for (int i = 0; i < 6; ++i) {
      EXPECT_NEAR(p.first[size_t(i)], Softmax(u, i), 1e-9);
      total += p.first[size_t(i)];
      double seconds = 0;
      for (int j = 0; j < 6; ++j) {
        seconds += p.second[size_t(i)][size_t(j)];
        for (int k = 0; k < 6; ++k) trifecta += p.third[size_t(i)][size_t(j)][size_t(k)];
      }
      EXPECT_NEAR(seconds, p.first[size_t(i)], 1e-9);
      EXPECT_EQ(p.second[size_t(i)][size_t(i)], 0);
    }
    EXPECT_NEAR(total, 1, 1e-9);
    EXPECT_NEAR(trifecta, 1, 1e-9);
    // Second place given each winner, as the library scores the five rows
    // left with the winner's course, at the temperature grown by how far the
    // winner's chance was below one in six.
    const TreeStage& second = stages[1];
    for (int i = 0; i < 6; ++i) {
      std::vector<float> left;
      for (int r = 0; r < 6; ++r) {
        if (r == i) continue;
        left.insert(left.end(), race.features.x.begin() + r * kFeatures,
                    race.features.x.begin() + (r + 1) * kFeatures);
        left.push_back(float(i + 1));
      }
      const std::vector<float> s2 = second.booster->Scores(vt::trees::Table{5, kFeatures + 1, left});
      const double t = second.temperature * (1 + 0.7 * std::max(0.0, -std::log(6 * p.first[size_t(i)])));
      std::vector<double> u2;
      for (float v : s2) u2.push_back(v / t);
      for (int j = 0, at = 0; j < 6; ++j) {
        if (j == i) continue;
        EXPECT_NEAR(p.second[size_t(i)][size_t(j)] / p.first[size_t(i)], Softmax(u2, at++), 1e-9)
            << "winner " << i << " second " << j;
      }
    }
  }
}

// The chances of a place as the library's own scores of its rows give them
// (the rows of the starters left, each with the placed boats' courses).
std::vector<double> LibraryChances(const TreeStage& stage, const RaceFeatures& race,
                                   const std::vector<int>& placed, std::vector<int>& who,
                                   double winnerChance = 1) {
  std::vector<float> values;
  who.clear();
  for (int r = 0; r < race.starters; ++r) {
    if (std::find(placed.begin(), placed.end(), r) != placed.end()) continue;
    values.insert(values.end(), race.x.begin() + r * kFeatures, race.x.begin() + (r + 1) * kFeatures);
    for (int s : placed) {
      const int c = learntrees::CourseOf(race, s);
      values.push_back(c == 0 ? std::nanf("") : float(c));
    }
    who.push_back(r);
  }
  return yosotest::LibrarySoftmax(
      stage, vt::trees::Table{int(who.size()), kFeatures + int(placed.size()), values}, winnerChance);
}

// Every order's chance of the race by the chain is the one the library's
// own scores of each place give, to the bit.
void ExpectTheLibrarysChain(const TreeStage (&stages)[3], const RaceFeatures& race) {
  ASSERT_NE(stages[1].booster->Trees(), nullptr);
  RaceProbabilities p;
  learntrees::ChainProbabilities(stages, race, p);
  std::vector<int> who;
  const std::vector<double> first = LibraryChances(stages[0], race, {}, who);
  for (size_t a = 0; a < who.size(); ++a) {
    const int i = who[a];
    ASSERT_EQ(p.first[size_t(i)], first[a]) << "winner " << i;
    std::vector<int> who2;
    const std::vector<double> second = LibraryChances(stages[1], race, {i}, who2, first[a]);
    for (size_t b = 0; b < who2.size(); ++b) {
      const int j = who2[b];
      ASSERT_EQ(p.second[size_t(i)][size_t(j)], first[a] * second[b]) << i << "-" << j;
      if (race.starters < 3) continue;
      std::vector<int> who3;
      const std::vector<double> third = LibraryChances(stages[2], race, {i, j}, who3, first[a]);
      for (size_t c = 0; c < who3.size(); ++c) {
        const int k = who3[c];
        ASSERT_EQ(p.third[size_t(i)][size_t(j)][size_t(k)], first[a] * second[b] * third[c])
            << i << "-" << j << "-" << k;
      }
    }
  }
}

TEST_F(LearnTreesTest, EveryOrderIsTheChainOfTheLibrarysOwnScoresToTheBit) {
  // The chances come from the trees as arrays of this process, each tree of
  // a later place walked once for the rows that give it the same values;
  // every order's chance is still the one the library's scores give. Some
  // races with a boat whose course is not known (in the features the
  // column "course not known"). The later places grow hotter after an
  // outsider's win.
  std::vector<FitRace> races = MakeRaces(40, 14);
  for (size_t n = 0; n < races.size(); n += 3) races[n].features.x[size_t((n % 6) * kFeatures + 10)] = 1;
  const Fitted f = Surprised();
  for (const FitRace& race : races) ExpectTheLibrarysChain(f.stages, race.features);
}

TEST_F(LearnTreesTest, ARaceOfFewerBoatsIsTheLibrarysChainWithNoOrderOfABoatNotThere) {
  // Races of two to five starters (the last boats' rows cut off): each
  // place has as many groups of rows as there are orders before it, and a
  // starter that is not there takes no place.
  const Fitted f = Surprised();
  const std::vector<FitRace> races = MakeRaces(4, 21);
  for (int n = 2; n <= 5; ++n) {
    RaceFeatures race = races[size_t(n - 2)].features;
    race.starters = n;
    race.x.resize(size_t(n * kFeatures));
    ExpectTheLibrarysChain(f.stages, race);
    RaceProbabilities p;
    learntrees::ChainProbabilities(f.stages, race, p);
    double orders = 0;
    for (int i = 0; i < 6; ++i) {
      for (int j = 0; j < 6; ++j) {
        const double pair = p.second[size_t(i)][size_t(j)];
        if (i >= n || j >= n) {
          EXPECT_EQ(pair, 0) << n << ": " << i << "-" << j;
        }
        if (n == 2) orders += pair;
        for (int k = 0; k < 6 && n >= 3; ++k) {
          const double order = p.third[size_t(i)][size_t(j)][size_t(k)];
          if (i >= n || j >= n || k >= n) {
            EXPECT_EQ(order, 0) << n << ": " << i << "-" << j << "-" << k;
          }
          orders += order;
        }
      }
    }
    EXPECT_NEAR(orders, 1, 1e-12) << n << " starters";
  }
}

TEST_F(LearnTreesTest, ContributionsAddUpToTheScoreWhoseSoftmaxIsTheChance) {
  const FitRace race = MakeRaces(1, 5)[0];
  RaceProbabilities p;
  learntrees::ChainProbabilities(Model().stages, race.features, p);
  const std::vector<float> c = learntrees::WinContributions(Model().stages[0], race.features);
  ASSERT_EQ(c.size(), size_t(6 * (kFeatures + 1)));
  std::vector<double> u(6);
  for (int r = 0; r < 6; ++r)
    for (int k = 0; k <= kFeatures; ++k) u[size_t(r)] += c[size_t(r * (kFeatures + 1) + k)];
  for (int r = 0; r < 6; ++r) EXPECT_NEAR(Softmax(u, r), p.first[size_t(r)], 1e-5);
  // The noise moves the scores less than the course and the strength do.
  double noise = 0, signal = 0;
  for (int r = 0; r < 6; ++r) {
    noise += std::abs(c[size_t(r * (kFeatures + 1) + 12)]);
    signal += std::abs(c[size_t(r * (kFeatures + 1) + 11)]);
  }
  EXPECT_LT(noise, signal);
}

// Each race's boats' strengths, taken out of their column 11 (which then
// holds 0) so that trees do not read them: by the race's features.
using Strengths = std::map<const RaceFeatures*, std::array<double, 6>>;
void HideStrengths(std::vector<FitRace>& races, Strengths& out) {
  for (FitRace& race : races) {
    for (int r = 0; r < 6; ++r) {
      float& x = race.features.x[size_t(r * kFeatures + 11)];
      out[&race.features][size_t(r)] = x;
      x = 0;
    }
  }
}

// A model's chances that know each boat's strength but neither course 1's
// start nor the boat of course 2 that keeps its line behind course 1's
// winner: the winner, second and third by the softmax of the strengths
// over the boats left.
void StrengthChances(const Strengths& strengths, const RaceFeatures& race, RaceProbabilities& p) {
  const std::array<double, 6>& strength = strengths.at(&race);
  p = RaceProbabilities{};
  p.starters = race.starters;
  const int n = race.starters;
  const auto chances = [&](unsigned taken, std::array<double, 6>& out) {
    double z = 0;
    for (int r = 0; r < n; ++r) {
      out[size_t(r)] = (taken & (1u << r)) ? 0 : std::exp(strength[size_t(r)]);
      z += out[size_t(r)];
    }
    for (double& v : out) v /= z;
  };
  chances(0, p.first);
  std::array<double, 6> s2{}, s3{};
  for (int i = 0; i < n; ++i) {
    chances(1u << i, s2);
    for (int j = 0; j < n; ++j) {
      if (j == i) continue;
      p.second[size_t(i)][size_t(j)] = p.first[size_t(i)] * s2[size_t(j)];
      chances(1u << i | 1u << j, s3);
      for (int k = 0; k < n; ++k) {
        if (k != i && k != j)
          p.third[size_t(i)][size_t(j)][size_t(k)] = p.second[size_t(i)][size_t(j)] * s3[size_t(k)];
      }
    }
  }
}

// The mean log-likelihood of the races' first three by `chances`.
double MeanOrderLikelihood(const std::vector<FitRace>& races,
                           const std::function<void(const RaceFeatures&, RaceProbabilities&)>& chances) {
  double sum = 0;
  for (const FitRace& race : races) {
    RaceProbabilities p;
    chances(race.features, p);
    sum += std::log(p.third[size_t(race.place[0])][size_t(race.place[1])][size_t(race.place[2])]);
  }
  return sum / double(races.size());
}

// Trees grown on another model's chances learn what it leaves out and keep
// what it knows: on races they were not grown on, trees that cannot read
// the strength grown on chances that know it (and not the courses) read
// the first three far better than either alone (by 0.22 and 0.80 a race)
// and nearly as the races were drawn (0.05 short); the chances of every
// order still add up to one.
TEST(LearnTreesFitTest, TreesOnAModelsChancesKeepWhatItKnowsAndLearnWhatItLeavesOut) {
  std::vector<FitRace> grow = MakeRaces(4000, 1), hold = MakeRaces(1500, 2), test = MakeRaces(2000, 3);
  Strengths strengths;
  for (std::vector<FitRace>* races : {&grow, &hold, &test}) HideStrengths(*races, strengths);
  const auto chances = [&](const RaceFeatures& r, RaceProbabilities& p) { StrengthChances(strengths, r, p); };
  // Asked along an order, it gives every order's chances: as allowed.
  const learntrees::BaseChances known = [&](const RaceFeatures& r, int, int, RaceProbabilities& p) {
    chances(r, p);
  };
  learntrees::TreeSettings settings;
  settings.rounds = 40;
  settings.maxDepth = 3;
  const learntrees::Layout courses{kFeatures};
  Fitted alone, on;
  const std::array<std::vector<float>, 3> baseScores = learntrees::BaseRowScores(Pointers(grow), known);
  for (int st = 0; st < 3; ++st) {
    ASSERT_TRUE(learntrees::FitStage(
        Pointers(grow), st, courses, settings, 1, [](int) { return true; }, alone.stages[st]));
    ASSERT_TRUE(learntrees::FitStage(
        Pointers(grow), st, courses, settings, 1, [](int) { return true; }, on.stages[st],
        baseScores[size_t(st)]));
  }
  learntrees::FitTemperatures(alone.stages, Pointers(hold));
  learntrees::FitTemperatures(
      on.stages, Pointers(hold), [] { return true; }, known);
  const double base = MeanOrderLikelihood(test, chances);
  const double trees = MeanOrderLikelihood(test, [&](const RaceFeatures& r, RaceProbabilities& p) {
    learntrees::ChainProbabilities(alone.stages, r, p);
  });
  const double both = MeanOrderLikelihood(test, [&](const RaceFeatures& r, RaceProbabilities& p) {
    RaceProbabilities b;
    chances(r, b);
    learntrees::ChainProbabilities(on.stages, r, p, &b);
  });
  // As the races were drawn: course 1's start and course 2 behind its win.
  const double truth = MeanOrderLikelihood(test, [&](const RaceFeatures& r, RaceProbabilities& p) {
    RaceProbabilities b;
    chances(r, b);
    p = b;
    std::vector<double> u(6), u2(6);
    for (int k = 0; k < 6; ++k) u[size_t(k)] = strengths.at(&r)[size_t(k)] + (k == 0 ? 1.2 : 0);
    for (int i = 0; i < 6; ++i) {
      p.first[size_t(i)] = Softmax(u, i);
      double z = 0;
      for (int j = 0; j < 6; ++j) {
        u2[size_t(j)] = j == i ? -1e9 : strengths.at(&r)[size_t(j)] + (i == 0 && j == 1 ? 2.0 : 0);
        z += std::exp(u2[size_t(j)]);
      }
      for (int j = 0; j < 6; ++j) {
        if (j == i) continue;
        const double scale =
            p.first[size_t(i)] * std::exp(u2[size_t(j)]) / z / b.second[size_t(i)][size_t(j)];
        p.second[size_t(i)][size_t(j)] *= scale;
        for (int k = 0; k < 6; ++k) p.third[size_t(i)][size_t(j)][size_t(k)] *= scale;
      }
    }
  });
  EXPECT_GT(both, base + 0.1) << "base " << base;
  EXPECT_GT(both, trees + 0.3) << "trees " << trees;
  EXPECT_GT(both, truth - 0.08) << "truth " << truth;
  RaceProbabilities b, p;
  chances(test[0].features, b);
  learntrees::ChainProbabilities(on.stages, test[0].features, p, &b);
  double sum = 0;
  for (const auto& second : p.third) {
    for (const auto& third : second) {
      for (const double v : third) sum += v;
    }
  }
  EXPECT_NEAR(sum, 1, 1e-9);
}

TEST(LearnTreesFitTest, TheTemperatureCoolsTreesGrownTooFar) {
  // Deep trees grown long on few races are sure of themselves beyond what
  // races they never saw bear out: the held-out temperature tempers them.
  const std::vector<FitRace> grow = MakeRaces(600, 6), hold = MakeRaces(1500, 7);
  learntrees::TreeSettings s;
  s.rounds = 200;
  s.maxDepth = 6;
  s.learningRate = 0.3;
  s.minChildWeight = 0.1;
  s.lambda = 0.1;
  TreeStage st;
  ASSERT_TRUE(learntrees::FitStage(
      Pointers(grow), 0, learntrees::Layout{kFeatures}, s, 1, [](int) { return true; }, st));
  const double t = learntrees::FitTemperature(st, Pointers(hold), 0);
  EXPECT_GT(t, 1.5);
  const auto mean = [&](double temperature) {
    st.temperature = temperature;
    double sum = 0;
    for (const FitRace& race : hold) {
      std::array<double, 6> q;
      learntrees::StageChances(st, race.features, {}, q, 1);
      sum += std::log(q[size_t(race.place[0])]);
    }
    return sum / double(hold.size());
  };
  EXPECT_GT(mean(t), mean(1.0) + 0.05);
}

TEST(LearnTreesFitTest, TheLaterPlacesGrowHotterAfterAnOutsidersWinWhereRacesBearItOut) {
  // Races whose later places are open after an outsider's win, and races
  // whose are not: the surprise fitted on held-out races of the first kind
  // reads their later places better on races of that kind it never saw; on
  // the second kind it stays near none.
  const auto fit = [](double open) {
    const std::vector<FitRace> grow = MakeRaces(3000, 21, open), hold = MakeRaces(3000, 22, open);
    Fitted f;
    GrowPlaces(grow, 100, f);
    learntrees::FitTemperatures(f.stages, Pointers(hold));
    return f;
  };
  const Fitted open = fit(1.0), closed = fit(0);
  EXPECT_EQ(open.stages[0].surprise, 0);
  EXPECT_GT(open.stages[1].surprise, 0.4);
  EXPECT_GT(open.stages[2].surprise, 0.4);
  EXPECT_LT(closed.stages[1].surprise, 0.15);
  EXPECT_LT(closed.stages[2].surprise, 0.15);
  // The later places of unseen open races, with and without the surprise.
  const std::vector<FitRace> test = MakeRaces(3000, 23, 1.0);
  const auto later = [&](const TreeStage* stages) {
    double sum = 0;
    for (const FitRace& race : test) {
      std::array<double, 6> q1, q2, q3;
      learntrees::StageChances(stages[0], race.features, {}, q1, 1);
      const double p = q1[size_t(race.place[0])];
      learntrees::StageChances(stages[1], race.features, {race.place[0]}, q2, p);
      learntrees::StageChances(stages[2], race.features, {race.place[0], race.place[1]}, q3, p);
      sum += std::log(q2[size_t(race.place[1])]) + std::log(q3[size_t(race.place[2])]);
    }
    return sum / double(test.size());
  };
  Fitted plain = open;
  plain.stages[1].surprise = plain.stages[2].surprise = 0;
  EXPECT_GT(later(open.stages), later(plain.stages) + 0.005);
}

TEST(LearnTreesFitTest, EachPlacesTemperatureAndSurpriseReadTheHeldRacesBest) {
  // The temperatures fitted together are those of each place fitted alone,
  // and a later place's surprise is where its chances, after the winner's
  // chance by the first place's trees at their temperature, give the held
  // races their highest likelihood: a step either way reads them worse.
  const std::vector<FitRace> grow = MakeRaces(2000, 31, 1.0), hold = MakeRaces(2000, 32, 1.0);
  Fitted f;
  GrowPlaces(grow, 80, f);
  ASSERT_TRUE(learntrees::FitTemperatures(f.stages, Pointers(hold)));
  for (int st = 0; st < 3; ++st)
    EXPECT_EQ(f.stages[st].temperature, learntrees::FitTemperature(f.stages[st], Pointers(hold), st)) << st;
  const auto likelihood = [&](int st, double surprise) {
    TreeStage stage = f.stages[st];
    stage.surprise = surprise;
    double sum = 0;
    std::array<double, 6> first, q;
    for (const FitRace& race : hold) {
      learntrees::StageChances(f.stages[0], race.features, {}, first, 1);
      std::vector<int> placed(race.place.begin(), race.place.begin() + st);
      learntrees::StageChances(stage, race.features, placed, q, first[size_t(race.place[0])]);
      sum += std::log(q[size_t(race.place[size_t(st)])]);
    }
    return sum;
  };
  for (int st = 1; st < 3; ++st) {
    const double at = f.stages[st].surprise;
    ASSERT_GT(at, 0.2) << st;
    const double best = likelihood(st, at);
    EXPECT_GT(best, likelihood(st, at - 0.02)) << st;
    EXPECT_GT(best, likelihood(st, at + 0.02)) << st;
  }
}

TEST(LearnTreesFitTest, TheTreesSplitAColumnOnlyBetweenItsBins) {
  // Rows alike but for the strength, over its whole range: the score steps
  // only where a tree splits the strength, at most once a bin but the last.
  const std::vector<FitRace> grow = MakeRaces(1500, 9);
  vt::trees::Table rows{0, kFeatures, {}};
  for (int k = 0; k <= 400; ++k) {
    std::vector<float> row(kFeatures, 0.f);
    row[11] = -4.f + 0.02f * float(k);
    rows.values.insert(rows.values.end(), row.begin(), row.end());
    ++rows.rows;
  }
  const auto levels = [&](int bins) {
    learntrees::TreeSettings s;
    s.rounds = 40;
    s.maxBins = bins;
    TreeStage st;
    EXPECT_TRUE(learntrees::FitStage(
        Pointers(grow), 0, learntrees::Layout{kFeatures}, s, 1, [](int) { return true; }, st));
    std::vector<float> scores = st.booster->Trees()->Scores(rows);
    std::sort(scores.begin(), scores.end());
    return std::unique(scores.begin(), scores.end()) - scores.begin();
  };
  EXPECT_LE(levels(4), 4);
  EXPECT_GT(levels(256), 20);
}

TEST(LearnTreesFitTest, AStepThatSaysStopStopsTheFit) {
  const std::vector<FitRace> grow = MakeRaces(300, 8);
  TreeStage st;
  int rounds = 0;
  EXPECT_FALSE(learntrees::FitStage(
      Pointers(grow), 0, learntrees::Layout{kFeatures}, learntrees::TreeSettings{}, 1,
      [&](int r) { return (rounds = r) < 3; }, st));
  EXPECT_EQ(rounds, 3);
  EXPECT_EQ(st.booster, nullptr);
}

// ---- The trees' own columns ----

// A race of five starters (boat 5 absent): boat 4's course not known, boat
// 2's motor without races (its motor figures not known), the classes A1,
// A2, B1, B2, none and A1; the courses are the boats' numbers.
basYosoCommon::YosoSenshuArray ColumnsRace() {
  basYosoCommon::YosoSenshuArray senshu = yosotest::MakeSampleRace();
  const std::array<int, 6> kyu{1, 2, 3, 4, 0, 1};
  for (size_t b = 0; b < 6; ++b) {
    if (kyu[b] > 0) {
      senshu[b].Kyu = kyu[b];
    } else {
      senshu[b].Kyu = vt::null;
    }
  }
  senshu[3].Course = vt::null;
  senshu[1].MotorShusso = 0;
  senshu[4].Ketsujo = true;
  // The racers' weights, 50 kg to 55 kg; the motors' showing at the venue,
  // that of boat 3's motor of too few races to be known; the racers'
  // recent form, boat 2's racer without recent races.
  for (size_t b = 0; b < 6; ++b) {
    senshu[b].FormRaces = b == 1 ? 0 : 10;
    senshu[b].FormTenSum = static_cast<int>(50 + 5 * b);
    senshu[b].ZenkenTaiju = static_cast<int>(50 + b);
    senshu[b].CourseRead = true;
    senshu[b].MotorTenjiRaces = b == 2 ? 3 : 8;
    senshu[b].MotorTenjiSum = static_cast<int>(8 * b + 12);
    senshu[b].MotorTenRaces = 10;
    senshu[b].MotorTenSum = static_cast<int>(70 - 5 * b);
  }
  return senshu;
}

struct ColumnsCase {
  const char* name;
  bool rowsTenji;   // the race's features are the second model's
  bool modelTenji;  // the columns of the second model
  bool kotei;       // a fixed-entry race
  int venue;        // 0 not known
};
void PrintTo(const ColumnsCase& c, std::ostream* os) { *os << c.name; }

class OwnColumnsTest : public testing::TestWithParam<ColumnsCase> {};

// Each value is one column, read the same for every boat of the race where
// it is the race's; an unknown value is NaN, whatever the features' marker
// columns held.
TEST_P(OwnColumnsTest, HoldEachValueInOneColumnAndNaNWhereItIsNotKnown) {
  const ColumnsCase& c = GetParam();
  const basYosoCommon::YosoSenshuArray senshu = ColumnsRace();
  RaceFeatures race;
  basYosoLearn::MakeFeatures(senshu, c.kotei, c.rowsTenji, race, c.venue);
  ASSERT_EQ(race.starters, 5);
  const std::vector<QString>& names = learntrees::ColumnNames(c.modelTenji);
  const auto column = [&](const QString& name) {
    const auto at = std::find(names.begin(), names.end(), name);
    EXPECT_NE(at, names.end()) << name.toStdString();
    return static_cast<size_t>(at - names.begin());
  };
  // The mean of the known figures of the starters, of boats 1, 2, 3, 4, 6.
  const std::array<size_t, 5> boats{0, 1, 2, 3, 5};
  double winRate = 0, motor = 0;
  for (size_t b : boats) winRate += senshu[b].Shoritsu.value() / 100.0 / 5;
  for (size_t b : boats) motor += b == 1 ? 0 : senshu[b].MotorShoritsu.value() / 100.0 / 4;
  double tenjiTime = 0;
  for (size_t b : boats) tenjiTime += senshu[b].TenjiTime.value() / 10.0 / 5;
  // The motors' mean exhibition ranks: boat 1's 1.5, one more a boat.
  double showing = 0;
  for (size_t b : boats) showing += b == 2 ? 0 : (b + 1.5) / 4;
  for (int r = 0; r < race.starters; ++r) {
    const size_t b = static_cast<size_t>(race.boat[static_cast<size_t>(r)]);
    SCOPED_TRACE(testing::Message() << "boat " << b + 1);
    std::vector<float> row;
    learntrees::AppendColumns(race, r, c.modelTenji, row);
    ASSERT_EQ(row.size(), names.size());
    const auto is = [&](const char16_t* name, double want) {
      const float v = row[column(QString::fromUtf16(name))];
      if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(v)) << QString::fromUtf16(name).toStdString() << " " << v;
      } else {
        EXPECT_NEAR(v, want, 1e-5) << QString::fromUtf16(name).toStdString();
      }
    };
    is(u"コース", b == 3 ? NAN : static_cast<double>(b + 1));
    is(u"進入固定", c.kotei ? 1 : 0);
    is(u"級", b == 4 ? NAN : senshu[b].Kyu.value());
    is(u"場", c.venue == 0 ? NAN : c.venue);
    is(u"他艇のA級の数", b == 0 || b == 1 || b == 5 ? 2 : 3);
    is(u"勝率", senshu[b].Shoritsu.value() / 100.0 - winRate);
    is(u"モーター勝率", b == 1 ? NAN : senshu[b].MotorShoritsu.value() / 100.0 - motor);
    if (c.modelTenji) is(u"展示タイム", senshu[b].TenjiTime.value() / 10.0 - tenjiTime);
    is(u"体重", (static_cast<double>(b) - 2.2) / 5);
    is(u"体重超過", b >= 3 ? (static_cast<double>(b) - 2) / 5 : 0);
    is(u"モーター展示順位", b == 2 ? NAN : b + 1.5 - showing);
    is(u"モーター近況着順点", -0.5 * static_cast<double>(b) + 1.1);
    is(u"近況勝率", b == 1 ? NAN : 0.5 * static_cast<double>(b) - 1.25);
    is(u"枠番より外のコース", 0);
  }
  // No column of a course's own figure, nor a marker, nor the exhibition
  // in the first model's.
  for (const QString& name : names) {
    EXPECT_FALSE(name.contains(u"コース×"_s) || name.endsWith(u"不明"_s)) << name.toStdString();
    if (!c.modelTenji) {
      EXPECT_NE(name, u"展示タイム"_s);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OwnColumnsTest,
    testing::Values(ColumnsCase{"first model", false, false, false, 4},
                    ColumnsCase{"first model of a race with the exhibition", true, false, true, 24},
                    ColumnsCase{"second model", true, true, false, 0},
                    ColumnsCase{"second model, fixed entry", true, true, true, 1}),
    [](const testing::TestParamInfo<ColumnsCase>& i) { return std::to_string(i.index); });

// The second model's columns need the exhibition's features.
TEST(OwnColumnsRefusedTest, ForARaceWithoutTheExhibitionFromTheSecondModel) {
  RaceFeatures race;
  basYosoLearn::MakeFeatures(ColumnsRace(), false, false, race, 4);
  std::vector<float> row;
  const auto [number, text] = testsupport::Raised([&] { learntrees::AppendColumns(race, 0, true, row); });
  EXPECT_EQ(number, vt::ErrFailure);
  EXPECT_TRUE(text.contains(u"特徴量の数"_s)) << text.toStdString();
}

// ---- The later places' relations to the placed boats and the boats left ----

struct RelationsCase {
  const char* name;
  bool tenji;               // the second model's columns, of a race with the exhibition
  std::vector<int> placed;  // rows (boats 1, 2, 3, 4, 6) placed before, in order
};
void PrintTo(const RelationsCase& c, std::ostream* os) { *os << c.name; }

class StageRelationsTest : public testing::TestWithParam<RelationsCase> {};

// Each relation of every candidate left, from the racers' own figures:
// boat 4's course is not known, boat 2's motor has no races, the win rates
// and the motors' and exhibition's figures are in no order of the boats.
TEST_P(StageRelationsTest, ReadTheCandidateBesideThePlacedBoatsAndTheBoatsLeft) {
  const RelationsCase& c = GetParam();
  basYosoCommon::YosoSenshuArray senshu = ColumnsRace();
  const std::array<int, 6> rate{600, 720, 540, 650, 500, 500}, motor{330, 0, 420, 300, 350, 360},
      tenji{680, 672, 690, 675, 670, 671};
  for (size_t b = 0; b < 6; ++b) {
    senshu[b].Shoritsu = rate[b];
    senshu[b].MotorNirenritsu = motor[b];
    senshu[b].TenjiTime = tenji[b];
  }
  RaceFeatures race;
  basYosoLearn::MakeFeatures(senshu, false, c.tenji, race, 4);
  ASSERT_EQ(race.starters, 5);
  const int stage = static_cast<int>(c.placed.size());
  learntrees::Layout layout = learntrees::OwnLayout(c.tenji);
  const std::vector<QString>& names = learntrees::RelationNames();
  layout.relations = (1u << names.size()) - 1;
  std::vector<float> rows;
  const std::vector<int> who = learntrees::AppendStageRows(race, c.placed, layout, rows);
  const int width = learntrees::Columns(layout.features, stage, layout.relations);
  ASSERT_EQ(rows.size(), who.size() * static_cast<size_t>(width));
  ASSERT_EQ(who.size(), static_cast<size_t>(5 - stage));
  const auto boat = [&](int r) { return static_cast<size_t>(race.boat[static_cast<size_t>(r)]); };
  const auto course = [&](int r) { return boat(r) == 3 ? NAN : static_cast<double>(boat(r) + 1); };
  const auto left = [&](int r) { return std::find(c.placed.begin(), c.placed.end(), r) == c.placed.end(); };
  // 1 and one for each other boat left better by a figure known (NaN:
  // his own is not); his figure minus the best of theirs.
  const auto rank = [&](int k, const auto& value, bool less) {
    if (std::isnan(value(k))) return double(NAN);
    double out = 1;
    for (int r = 0; r < 5; ++r)
      out += r != k && left(r) && (less ? value(r) < value(k) : value(r) > value(k));
    return out;
  };
  const auto fromBest = [&](int k, const auto& value, bool less) {
    double best = NAN;
    for (int r = 0; r < 5; ++r) {
      if (r == k || !left(r) || std::isnan(value(r))) continue;
      if (std::isnan(best) || (less ? value(r) < best : value(r) > best)) best = value(r);
    }
    return value(k) - best;
  };
  const auto winRate = [&](int r) { return rate[boat(r)] / 100.0; };
  const auto motorRate = [&](int r) { return boat(r) == 1 ? NAN : motor[boat(r)] / 100.0; };
  const auto tenjiTime = [&](int r) { return c.tenji ? tenji[boat(r)] / 10.0 : NAN; };
  for (size_t a = 0; a < who.size(); ++a) {
    const int k = who[a];
    SCOPED_TRACE(testing::Message() << "boat " << boat(k) + 1);
    double inside = 0;
    for (int r = 0; r < 5; ++r) inside += r != k && left(r) && course(r) < course(k);
    const double placedCourse[2] = {course(c.placed[0]), stage > 1 ? course(c.placed[1]) : NAN};
    const std::map<QString, double> want{
        {u"1着とのコース差"_s, course(k) - placedCourse[0]},
        {u"2着とのコース差"_s, course(k) - placedCourse[1]},
        {u"内側の残り艇数"_s, std::isnan(course(k)) ? NAN : inside},
        {u"残りの中の勝率順位"_s, rank(k, winRate, false)},
        {u"残りの中の二連率順位"_s,
         rank(
             k, [&](int r) { return senshu[boat(r)].Nirenritsu.value() / 100.0; }, false)},
        {u"残りの中のモーター二連率順位"_s, rank(k, motorRate, false)},
        {u"残りの中の展示タイム順位"_s, rank(k, tenjiTime, true)},
        {u"1着との勝率差"_s, winRate(k) - winRate(c.placed[0])},
        {u"2着との勝率差"_s, stage > 1 ? winRate(k) - winRate(c.placed[1]) : NAN},
        {u"残りの最高との勝率差"_s, fromBest(k, winRate, false)},
        {u"残りの最高との二連率差"_s,
         fromBest(
             k, [&](int r) { return senshu[boat(r)].Nirenritsu.value() / 100.0; }, false)},
        {u"残りの最速との平均Sタイミング差"_s,
         fromBest(
             k, [&](int r) { return senshu[boat(r)].HeikinST.value() / 10.0; }, true)},
        {u"残りの最速との展示タイム差"_s, fromBest(k, tenjiTime, true)},
    };
    const float* row = rows.data() + a * static_cast<size_t>(width);
    // The placed boats' courses, then the relations the place reads.
    for (int m = 0; m < stage; ++m) {
      const float v = row[layout.features + m];
      EXPECT_TRUE(std::isnan(placedCourse[m]) ? std::isnan(v) : v == placedCourse[m]) << m;
    }
    int at = layout.features + stage;
    for (size_t n = 0; n < names.size(); ++n) {
      if ((learntrees::StageRelations(layout.relations, stage) & 1u << n) == 0) continue;
      const double w = want.at(names[n]);
      const float v = row[at++];
      SCOPED_TRACE(names[n].toStdString());
      if (std::isnan(w)) {
        EXPECT_TRUE(std::isnan(v)) << v;
      } else {
        EXPECT_NEAR(v, w, 1e-4);
      }
    }
    EXPECT_EQ(at, width);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StageRelationsTest,
    testing::Values(RelationsCase{"second place after boat 1, before the exhibition", false, {0}},
                    RelationsCase{"second place after boat 3, with the exhibition", true, {2}},
                    RelationsCase{"second place after boat 4 of no course known", true, {3}},
                    RelationsCase{"third place after boats 6 and 2", false, {4, 1}},
                    RelationsCase{"third place after boats 1 and 3, with the exhibition", true, {0, 2}}),
    [](const testing::TestParamInfo<RelationsCase>& i) { return std::to_string(i.index); });

// A relation is known to the file by its name alone; second place reads
// none of those to the second.
TEST(StageRelationsNamesTest, AreFoundByNameAndTheSecondPlaceLeavesOutThoseToTheSecond) {
  const std::vector<QString>& names = learntrees::RelationNames();
  unsigned all = 0;
  for (const QString& n : names) {
    const unsigned bit = learntrees::RelationBit(n);
    EXPECT_NE(bit, 0u) << n.toStdString();
    EXPECT_EQ(all & bit, 0u) << n.toStdString();
    all |= bit;
  }
  EXPECT_EQ(learntrees::RelationBit(u"勝率"_s), 0u);
  EXPECT_EQ(learntrees::StageRelations(all, 0), 0u);
  EXPECT_EQ(learntrees::StageRelations(all, 2), all);
  const int toSecond = learntrees::RelationColumns(all, 2) - learntrees::RelationColumns(all, 1);
  EXPECT_EQ(toSecond, 2);
  for (const char16_t* n : {u"2着とのコース差", u"2着との勝率差"})
    EXPECT_EQ(learntrees::StageRelations(all, 1) & learntrees::RelationBit(QString::fromUtf16(n)), 0u);
  EXPECT_EQ(learntrees::Columns(40, 2, all), 40 + 2 + static_cast<int>(names.size()));
}

}  // namespace

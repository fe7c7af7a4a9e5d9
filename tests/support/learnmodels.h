#pragma once
// Learned models made for the tests' races, whatever a fit would find.

#include <QString>
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <variant>
#include <vector>

#include "platform/boostedtrees.h"
#include "platform/dayserial.h"
#include "prediction/learn/blend.h"
#include "prediction/learn/engines.h"
#include "prediction/learn/features.h"
#include "prediction/learn/fit.h"
#include "prediction/learn/linear.h"
#include "prediction/learn/model.h"
#include "prediction/learn/stages.h"
#include "prediction/learn/trees.h"

namespace yosotest {

// The linear engine's stages of a model: a linear model's, or a blend's
// linear part; and the trees of a tree model or a blend. A model of another
// engine throws.
inline basYosoLearn::LinearStages& LinearOf(basYosoLearn::LearnModel& m) {
  if (auto* b = m.stages.get_if<basYosoLearn::BlendStages>()) return b->linear;
  return m.stages.get<basYosoLearn::LinearStages>();
}
inline const basYosoLearn::LinearStages& LinearOf(const basYosoLearn::LearnModel& m) {
  return LinearOf(const_cast<basYosoLearn::LearnModel&>(m));
}
inline basYosoLearn::TreeStages& TreesOf(basYosoLearn::LearnModel& m) {
  if (auto* b = m.stages.get_if<basYosoLearn::BlendStages>()) return b->trees;
  return m.stages.get<basYosoLearn::TreeStages>();
}
inline const basYosoLearn::TreeStages& TreesOf(const basYosoLearn::LearnModel& m) {
  return TreesOf(const_cast<basYosoLearn::LearnModel&>(m));
}
inline basYosoLearn::BlendStages& BlendOf(basYosoLearn::LearnModel& m) {
  return m.stages.get<basYosoLearn::BlendStages>();
}
inline const basYosoLearn::BlendStages& BlendOf(const basYosoLearn::LearnModel& m) {
  return m.stages.get<basYosoLearn::BlendStages>();
}

// `m` made a model of `engine` where only the engine in force matters: a
// linear model's stages kept as a blend's linear part, no trees fitted.
inline void SetEngine(basYosoLearn::LearnModel& m, basYosoLearn::Engine engine) {
  if (engine == basYosoLearn::Engine::Trees) {
    m.stages = basYosoLearn::TreeStages{};
  } else if (engine == basYosoLearn::Engine::Blend) {
    m.stages = basYosoLearn::BlendStages{LinearOf(m), {}, {}, {}};
  }
}

// A fit's progress that tells nothing and is never stopped.
struct QuietFit final : basYosoLearn::FitProgress {
  void Step(int, int) override {}
  bool Cancelled() override { return false; }
};

// The chances of the rows of a place by the library's own scores of them
// (`st.booster`'s), through the softmax over the temperature as the
// prediction takes it: for a later place after a winner of chance
// `winnerChance`, the temperature grown by the stage's surprise times how
// far (in log) that chance was below one in six.
inline std::vector<double> LibrarySoftmax(const basYosoLearn::TreeStage& st, const vt::trees::Table& rows,
                                          double winnerChance = 1) {
  const double t = st.temperature * (1 + st.surprise * std::max(0.0, -std::log(6 * winnerChance)));
  const std::vector<float> s = st.booster->Scores(rows);
  double top = -INFINITY, sum = 0;
  for (float v : s) top = std::max(top, v / t);
  std::vector<double> p;
  for (float v : s) sum += p.emplace_back(std::exp(v / t - top));
  for (double& v : p) v /= sum;
  return p;
}

// A model whose every stage, before and with the exhibition, weighs one
// feature by `dblWeight` and nothing else. On the racer's national win
// rate ("勝率") a negative weight makes the weakest racer of a race its
// likeliest winner: the reverse of the soft prediction of the sample field
// (boat 1 the strongest).
inline std::shared_ptr<const basYosoLearn::LearnModel> OneFeatureModel(const QString& strFeature,
                                                                       double dblWeight) {
  auto model = std::make_shared<basYosoLearn::LearnModel>();
  model->tenjiRaces = basYosoLearn::kMinFitRaces;  // the with-exhibition model counts as fitted
  for (const bool tenji : {false, true}) {
    const std::vector<QString>& names = basYosoLearn::FeatureNames(tenji);
    const auto at = std::find(names.begin(), names.end(), strFeature);
    for (basYosoLearn::LearnStage& stage : tenji ? LinearOf(*model).tenji : LinearOf(*model).pre) {
      stage.coef.assign(names.size(), 0.0);
      if (at != names.end()) stage.coef[static_cast<size_t>(at - names.begin())] = dblWeight;
    }
  }
  return model;
}

// A model whose every coefficient is drawn at random, its with-exhibition
// model fitted, with figures of a fit in every field.
inline basYosoLearn::LearnModel RandomModel(unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> normal(0.0, 0.3);
  basYosoLearn::LearnModel m;
  for (int st = 0; st < 3; ++st) {
    for (double& c : LinearOf(m).pre[st].coef = std::vector<double>(basYosoLearn::FeatureNames(false).size()))
      c = normal(rng);
    for (double& c :
         LinearOf(m).tenji[st].coef = std::vector<double>(basYosoLearn::FeatureNames(true).size()))
      c = normal(rng);
  }
  m.datFrom = vt::ToSerial(2024, 2, 1);
  m.datTo = vt::ToSerial(2024, 4, 30);
  m.races = 12345;
  m.tenjiRaces = 6789;
  m.penalty = 1;
  m.holdoutRaces = 4000;
  m.holdoutWinHit = 0.56;
  m.holdoutFirstTrifectaHit = 0.093;
  m.holdoutLogLikelihood = -1.21;
  m.softWinHit = 0.5;
  m.softFirstTrifectaHit = 0.076;
  m.softLogLikelihood = -1.3;
  return m;
}

// RandomModel(seed) whose second and third places also read the placed
// boats' courses (learn/stages.h), with random weights on them; with
// `relations`, and the candidate's relations to the placed boats, as a fit
// of this version makes them (else as an earlier version's did).
inline basYosoLearn::LearnModel PlacedModel(unsigned seed, bool relations = false) {
  basYosoLearn::LearnModel m = RandomModel(seed);
  std::mt19937 rng(seed + 1000);
  std::normal_distribution<double> normal(0.0, 0.5);
  for (int st = 1; st < 3; ++st) {
    for (basYosoLearn::LearnStage* stage : {&LinearOf(m).pre[st], &LinearOf(m).tenji[st]}) {
      stage->placed = relations ? basYosoLearn::PlacedColumns(st) : basYosoLearn::PlacedCourseColumns(st);
      for (int k = 0; k < stage->placed; ++k) stage->coef.push_back(normal(rng));
    }
  }
  return m;
}

}  // namespace yosotest

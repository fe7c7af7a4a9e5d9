#pragma once
// Learned models made for the tests' races, whatever a fit would find.

#include <QString>
#include <algorithm>
#include <memory>

#include "prediction/basYosoLearn.h"

namespace yosotest {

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
    for (basYosoLearn::LearnStage& stage : tenji ? model->tenji : model->pre) {
      stage.coef.assign(names.size(), 0.0);
      if (at != names.end()) stage.coef[static_cast<size_t>(at - names.begin())] = dblWeight;
    }
  }
  return model;
}

}  // namespace yosotest

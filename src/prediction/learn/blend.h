#pragma once
// The learned prediction's blend of the linear engine and the tree engine:
// at each place a boat's chance is the product of the two engines'
// chances, each to a power of its own (BlendWeights), over the boats left.
// The trees are the tree engine's, grown on the linear engine's chances
// (their score at a place is the linear part's log-chance plus their own,
// over their temperature); a blend read from a file of version 6 holds
// trees of their own columns alone and predicts as it did. Its engine is
// BlendLearnEngine (learn/engine.h).
//
// Its fit: the powers at each place (the linear engine's w, the trees'
// 1 - w) are fitted on each of the last three months of the period apart,
// each month's races predicted by the two engines fitted only on races
// before it (the last month's by the linear model fitted without it and
// the trees grown on that model's chances, the two before by one linear
// model and trees grown on its chances, fitted before the earliest of them;
// the trees tempered on the month itself, as the trees kept are on the last
// month), and the median of the months' powers is kept (their mean when two
// months come with 3000 races or more before them, the one month when only
// the last does). Each month's w maximises the likelihood of its places
// less 100 / 2 x (w - 0.5)^2, a pull towards equal weights worth some three
// thousand races, and stays within [0.2, 0.8]: neither engine is
// ever dropped nor left almost alone on one month's evidence. Why: fitted on
// the last month alone, a month whose results were wrong swung the powers
// from 0.78 / 0.22 to 0.03 / 0.97 and the blend read the next month worse
// than either engine; with the median one such month moves the powers no
// further than the other months' powers reach. A model file keeps the
// powers as they were fitted, whatever the bounds of the fit that wrote it
// (docs/learning.md).

#include <array>

#include "prediction/learn/features.h"
#include "prediction/learn/linear.h"
#include "prediction/learn/model.h"
#include "prediction/learn/trees.h"

namespace basYosoLearn {

// The powers of a blend's two engines' chances at each place (first,
// second, third), fitted on a month neither engine was fitted on: a
// conditional logit whose two features are the engines' log-chances.
struct BlendWeights {
  std::array<double, 3> linear{1, 1, 1};
  std::array<double, 3> trees{0, 0, 0};
};

// A blend's: both engines' stages, and their powers before the exhibition
// and with it. The trees' base, when they have one, holds `linear` itself
// (they grew on the linear part's chances): the blend reads the trees on
// the linear part's chain.
struct BlendStages {
  LinearStages linear;
  TreeStages trees;
  BlendWeights pre, tenji;
};
// The finishing orders of a blend of two chains of the same race: at each
// place, a candidate's chance given the places before is the product of
// `linear`'s to the power weights.linear[place] and `trees`' to the power
// weights.trees[place], over the candidates left.
void BlendChains(const RaceProbabilities& linear, const RaceProbabilities& trees, const BlendWeights& weights,
                 RaceProbabilities& p);

// The two parts of a blend, each as a model of that engine alone (the same
// period, races and figures) that predicts every race as the blend's part
// does: without a with-exhibition model when the blend has none, though that
// engine fitted one. A model of another engine raises.
LearnModel BlendLinearPart(const LearnModel& blend);
LearnModel BlendTreesPart(const LearnModel& blend);

}  // namespace basYosoLearn

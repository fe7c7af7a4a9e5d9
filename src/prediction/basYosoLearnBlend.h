#pragma once
// The learned prediction's blend of the linear engine and the trees: at
// each place a boat's chance is the product of the two engines' chances,
// each to a power of its own (BlendWeights), over the boats left. Its engine
// is BlendLearnEngine (learnengine.h).

#include "prediction/basYosoLearn.h"

namespace basYosoLearn {

// The two parts of a blend, each as a model of that engine alone (the same
// period, races and figures) that predicts every race as the blend's part
// does: without a with-exhibition model when the blend has none, though that
// engine fitted one. A model of another engine raises.
LearnModel BlendLinearPart(const LearnModel& blend);
LearnModel BlendTreesPart(const LearnModel& blend);

}  // namespace basYosoLearn

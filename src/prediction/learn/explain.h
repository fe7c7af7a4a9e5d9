#pragma once
// Why the learned prediction rates a boat as it does: per boat of a race,
// what moved its score to win, summed into five themes a bettor knows
// (course and venue, the racer's form, start and exhibition, motor and
// boat, the race's conditions).
//
// The linear model's score of a boat is Σ coef × feature; what moved it
// from the race's mean score is Σ coef × (feature − the race's mean of it),
// each term counted in the theme of its feature. The trees give each
// feature's contribution to a boat's score themselves
// (learntrees::WinContributions), counted so, and a bias. Either way, a
// boat's `base` plus its themes is its score, whose softmax over the
// starters is its chance of winning:
//
//   const learnexplain::RaceExplanation e =
//       learnexplain::ExplainRace(model, senshu, blnShinnyuKotei, intJyo);
//   e.pre.boats[0].themes[learnexplain::kStartTenji]   // boat 1, before the exhibition
//   e.tenji.known                                     // the with-exhibition model predicts the race
//
// Before and after the exhibition are the model's two (model.h): the
// first, which never reads the exhibition, and the second, once the race's
// exhibition is known and the model has it fitted.

#include <QString>
#include <array>
#include <vector>

#include "prediction/YosoRecords.h"
#include "prediction/learn/features.h"

// Of the model and its engines' stages, only their names: the windows that
// show an explanation see no engine.
namespace basYosoLearn {
struct LearnModel;
struct LearnStage;
}  // namespace basYosoLearn
namespace learntrees {
struct TreeStage;
}  // namespace learntrees

namespace learnexplain {

enum Theme { kCourseVenue = 0, kRacerForm, kStartTenji, kMotorBoat, kConditions };
inline constexpr int kThemeCount = 5;

// The theme's caption as the windows show it ("コース・場", "選手の調子",
// "スタート・展示", "モーター・ボート", "条件").
QString ThemeCaption(int intTheme);

// The theme of a feature of the learned model by its name
// (basYosoLearn::FeatureNames), -1 for a name without one.
int ThemeOf(const QString& strFeature);
// The themes of FeatureNames(blnTenji), in its order; raises vt::VbError
// naming a feature without a theme.
const std::vector<int>& FeatureThemes(bool blnTenji);
// The themes of the tree engine's own columns (learntrees::ColumnNames),
// in their order.
const std::vector<int>& ColumnThemes(bool blnTenji);

// One boat's score and what moved it.
struct BoatExplanation {
  bool starter = false;
  double score = 0;   // the model's score to win
  double chance = 0;  // the softmax of the scores over the starters
  // The linear model: the race's mean score; the trees: their bias; a blend:
  // the two by their weights to win.
  double base = 0;
  std::array<double, kThemeCount> themes{};
};

// A race's boats by boat number - 1; not known when the model used cannot
// explain it (not fitted, or no starter).
struct Explanation {
  bool known = false;
  bool tenji = false;  // the with-exhibition model's
  std::array<BoatExplanation, 6> boats;
};

// The linear stage to win over the race's features, each feature's term
// in the theme `themes` gives it (of the length of the stage's
// coefficients, which the features' rows have).
Explanation ExplainLinear(const basYosoLearn::LearnStage& stage, const basYosoLearn::RaceFeatures& race,
                          const std::vector<int>& themes);
// The trees to win over the race's features: each column's contribution
// in its theme (`themes`: one per column of the stage before the placed
// boats' courses), the bias as base.
Explanation ExplainTrees(const learntrees::TreeStage& stage, const basYosoLearn::RaceFeatures& race,
                         const std::vector<int>& themes);

// A blend's explanation: the two engines' explanations (each engine's file
// explains its stages: ExplainLinearStages, linear.h; ExplainTreeStages,
// trees.h) by their powers to win (`wl`, `wt`), known when both are.
Explanation Blended(const Explanation& linear, const Explanation& trees, double wl, double wt);

// The model's explanation of a race (the records as the learned prediction
// reads them; `blnShinnyuKotei`: a fixed-entry race; `intJyo`: its venue, 0
// not known; `details`: its wind and waves and its kind) by its first
// model (before the exhibition) or its second (`blnTenji`). Not known for
// the second when it is not fitted or the exhibition is not known.
Explanation Explain(const basYosoLearn::LearnModel& model, const basYosoCommon::YosoSenshuArray& senshu,
                    bool blnShinnyuKotei, bool blnTenji, int intJyo,
                    const basYosoLearn::RaceDetails& details = {});

struct RaceExplanation {
  Explanation pre, tenji;
  // The race's exhibition is known (basYosoLearn::TenjiKnown): without it the
  // second is not known because the race has not had its exhibition yet.
  bool exhibition = false;
};
RaceExplanation ExplainRace(const basYosoLearn::LearnModel& model,
                            const basYosoCommon::YosoSenshuArray& senshu, bool blnShinnyuKotei, int intJyo,
                            const basYosoLearn::RaceDetails& details = {});

}  // namespace learnexplain

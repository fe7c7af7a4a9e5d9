// The learned prediction's blend of the linear engine and the trees: at
// each place a boat's chance is the product of the two engines' chances,
// each to a power of its own (BlendWeights), over the boats left.
#include "prediction/basYosoLearn.h"
#include "prediction/learnengine.h"

using namespace Qt::StringLiterals;

namespace basYosoLearn {

namespace {

class BlendEngine final : public LearnEngine {
 public:
  QString Name() const override { return u"blend"_s; }
  QString Caption() const override { return u"線形＋決定木"_s; }

  // Its with-exhibition model predicts only when both engines fitted theirs.
  bool TenjiFitted(const LearnModel& model) const override {
    return LinearTenjiFitted(model) && TreesTenjiFitted(model);
  }

  void Probabilities(const LearnModel& model, const RaceFeatures& race, bool tenji,
                     RaceProbabilities& p) const override {
    RaceProbabilities linear, trees;
    LinearLearnEngine().Probabilities(model, race, tenji, linear);
    TreesLearnEngine().Probabilities(model, race, tenji, trees);
    BlendChains(linear, trees, tenji ? model.blendTenji : model.blendPre, p);
  }

  // The linear engine's terms times its weight, then the trees'
  // contributions and bias times theirs: the blend's score to win, up to
  // what is the same for every starter.
  WinTerms WinContributions(const LearnModel& model, const RaceFeatures& race) const override {
    const WinTerms linear = basYosoLearn::WinContributions(EnginePart(model, Engine::Linear), race);
    const WinTerms trees = basYosoLearn::WinContributions(EnginePart(model, Engine::Trees), race);
    const BlendWeights& w = linear.tenji ? model.blendTenji : model.blendPre;
    WinTerms out;
    out.tenji = linear.tenji;
    out.features = linear.features + trees.features;
    const auto lw = static_cast<size_t>(linear.features) + 1, tw = static_cast<size_t>(trees.features) + 1;
    for (size_t r = 0; r < static_cast<size_t>(race.starters); ++r) {
      for (size_t k = 0; k + 1 < lw; ++k) out.terms.push_back(w.linear[0] * linear.terms[r * lw + k]);
      for (size_t k = 0; k < tw; ++k) out.terms.push_back(w.trees[0] * trees.terms[r * tw + k]);
    }
    return out;
  }

  // Its trees may split on any feature.
  bool WeighsCourseFigures(const LearnModel&) const override { return true; }

  // Version 6: the engines' powers at the three places, "blend<TAB>pre|tenji"
  // then the linear engine's at first, second and third place and the
  // trees' (tenji when the with-exhibition model was fitted), then the
  // linear engine's lines as version 4 and the trees' as version 5.
  int FileVersion(const LearnModel&) const override { return kBlendModelVersion; }
  bool NamedInFile(const LearnModel&) const override { return true; }
  QByteArray StageLines(const LearnModel& m) const override {
    QString t;
    for (int tenji = 0; tenji < (m.tenjiRaces > 0 ? 2 : 1); ++tenji) {
      const BlendWeights& w = tenji ? m.blendTenji : m.blendPre;
      t += u"blend\t"_s + (tenji ? u"tenji"_s : u"pre"_s);
      for (const double v : w.linear) t += u'\t' + ModelNumber(v);
      for (const double v : w.trees) t += u'\t' + ModelNumber(v);
      t += u'\n';
    }
    t += LinearStageLines(m);
    return t.toUtf8() + TreeStageLines(m);
  }
};

}  // namespace

const LearnEngine& BlendLearnEngine() {
  static const BlendEngine engine;
  return engine;
}

}  // namespace basYosoLearn

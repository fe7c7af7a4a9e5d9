// The learned prediction's tree engine: gradient-boosted trees per place
// (learntrees.h) over columns of their own.
#include "platform/boostedtrees.h"
#include "platform/vberror.h"
#include "prediction/basYosoLearn.h"
#include "prediction/learnengine.h"
#include "prediction/learntrees.h"

using namespace Qt::StringLiterals;

namespace basYosoLearn {

namespace {

class TreesEngine final : public LearnEngine {
 public:
  QString Name() const override { return u"trees"_s; }
  QString Caption() const override { return u"決定木"_s; }

  bool TenjiFitted(const LearnModel& model) const override { return TreesTenjiFitted(model); }

  void Probabilities(const LearnModel& model, const RaceFeatures& race, bool tenji,
                     RaceProbabilities& p) const override {
    learntrees::ChainProbabilities(tenji ? model.treeTenji : model.treePre, race, p);
  }

  WinTerms WinContributions(const LearnModel& model, const RaceFeatures& race) const override {
    WinTerms out;
    out.tenji = race.tenji && TenjiFitted(model);
    // Trees fitted before the last features were added read the first ones.
    const TreeStage& stage = out.tenji ? model.treeTenji[0] : model.treePre[0];
    out.features = stage.features;
    const std::vector<float> c = learntrees::WinContributions(stage, race);
    out.terms.assign(c.begin(), c.end());
    return out;
  }

  // Trees may split on any feature.
  bool WeighsCourseFigures(const LearnModel&) const override { return true; }

  // 5 for trees of their own columns, 3 for trees over the linear model's
  // features (a model read from such a file is written as it was read). The
  // six places' trees read the same kind.
  int FileVersion(const LearnModel& m) const override {
    int own = 0, linear = 0;
    for (int tenji = 0; tenji < 2; ++tenji) {
      for (const TreeStage& s : tenji ? m.treeTenji : m.treePre) {
        if (s.booster) ++(s.own ? own : linear);
      }
    }
    if (own > 0 && linear > 0) vt::Raise(vt::ErrFailure, u"学習予想の決定木の列が段によって違います。"_s);
    return linear > 0 ? kLinearRowsTreeModelVersion : kTreeModelVersion;
  }
  bool NamedInFile(const LearnModel&) const override { return true; }
  QByteArray StageLines(const LearnModel& model) const override { return TreeStageLines(model); }
};

}  // namespace

const LearnEngine& TreesLearnEngine() {
  static const TreesEngine engine;
  return engine;
}

bool TreesTenjiFitted(const LearnModel& model) {
  for (const TreeStage& st : model.treeTenji) {
    if (!st.booster) return false;
  }
  return model.tenjiRaces >= kMinFitRaces;
}

QByteArray TreeStageLines(const LearnModel& m) {
  QByteArray out;
  for (int tenji = 0; tenji < 2; ++tenji) {
    for (int st = 0; st < 3; ++st) {
      const TreeStage& s = tenji ? m.treeTenji[st] : m.treePre[st];
      if (!s.booster) continue;
      out += ((tenji ? u"trees.tenji."_s : u"trees.pre."_s) + QString::number(st + 1) + u'\t' +
              ModelNumber(s.temperature) + u'\t' + QString::number(s.features) + u'\t')
                 .toUtf8();
      out += s.booster->Save().toBase64();
      if (st > 0 && s.own && s.surprise != 0) out += (u'\t' + ModelNumber(s.surprise)).toUtf8();
      out += '\n';
    }
  }
  return out;
}

}  // namespace basYosoLearn

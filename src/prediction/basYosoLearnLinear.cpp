// The learned prediction's linear engine: a conditional logit per place
// (basYosoLearnStages.h) over the race's features.
#include <algorithm>

#include "prediction/basYosoLearn.h"
#include "prediction/basYosoLearnStages.h"
#include "prediction/learnengine.h"

using namespace Qt::StringLiterals;

namespace basYosoLearn {

namespace {

// Holds no data of its own: each call works from the model it is given, choosing between the stage
// sets `pre` and `tenji`. In a stage, the feature coefficients come first, in the order of
// FeatureNames, and the `placed` ones follow; the loops below rely on that order.
class LinearEngine final : public LearnEngine {
 public:
  QString Name() const override { return u"linear"_s; }
  QString Caption() const override { return u"線形"_s; }

  bool TenjiFitted(const LearnModel& model) const override { return LinearTenjiFitted(model); }

  void Probabilities(const LearnModel& model, const RaceFeatures& race, bool tenji,
                     RaceProbabilities& p) const override {
    ChainProbabilities(tenji ? model.tenji : model.pre, race, p);
  }

  // Explains the first stage only. Each starter has a row of `width` terms, whose last one stays 0
  // as the bias: with 3 features the width is 4, so starter 1 fills 4 to 6 and 7 stays 0.
  WinTerms WinContributions(const LearnModel& model, const RaceFeatures& race) const override {
    WinTerms out;
    out.tenji = race.tenji && TenjiFitted(model);
    out.features = static_cast<int>(FeatureNames(out.tenji).size());
    const size_t width = static_cast<size_t>(out.features) + 1;
    // A race known with the exhibition, read by the first model: its
    // features through PreColumns().
    const int q = race.starters > 0 ? static_cast<int>(race.x.size()) / race.starters : out.features;
    const std::vector<double>& coef = (out.tenji ? model.tenji : model.pre)[0].coef;
    out.terms.assign(static_cast<size_t>(race.starters) * width, 0.0);
    for (int r = 0; r < race.starters; ++r) {
      const float* x = race.x.data() + static_cast<size_t>(r) * static_cast<size_t>(q);
      // A feature beyond the stored coefficients keeps the 0 from `assign`.
      for (int k = 0; k < out.features && static_cast<size_t>(k) < coef.size(); ++k) {
        const int c = q == out.features ? k : PreColumns()[static_cast<size_t>(k)];
        out.terms[static_cast<size_t>(r) * width + static_cast<size_t>(k)] =
            x[c] * coef[static_cast<size_t>(k)];
      }
    }
    return out;
  }

  bool WeighsCourseFigures(const LearnModel& model) const override {
    const std::vector<QString>& course = CourseFigureNames();
    for (int tenji = 0; tenji < 2; ++tenji) {
      const std::vector<QString>& names = FeatureNames(tenji != 0);
      for (const LearnStage& st : tenji ? model.tenji : model.pre) {
        // Stopping at the names leaves out the placed coefficients at the end of a stage, so they
        // don't count here.
        for (size_t k = 0; k < names.size() && k < st.coef.size(); ++k) {
          if (st.coef[k] != 0 && std::find(course.begin(), course.end(), names[k]) != course.end())
            return true;
        }
      }
    }
    return false;
  }

  // A linear model whose later places read the placed boats' courses is
  // version 4; one without them version 2, which earlier programs read.
  int FileVersion(const LearnModel& model) const override {
    return Placed(model) ? kLinearPlacedModelVersion : kLinearModelVersion;
  }
  bool NamedInFile(const LearnModel& model) const override { return Placed(model); }
  QByteArray StageLines(const LearnModel& model) const override { return LinearStageLines(model).toUtf8(); }

 private:
  static bool Placed(const LearnModel& m) {
    bool placed = false;
    // Starts at the second stage, as no boat is placed before the winner.
    for (int st = 1; st < 3; ++st) placed = placed || m.pre[st].placed > 0 || m.tenji[st].placed > 0;
    return placed;
  }
};

}  // namespace

const LearnEngine& LinearLearnEngine() {
  static const LinearEngine engine;
  return engine;
}

bool LinearTenjiFitted(const LearnModel& model) {
  const size_t p = FeatureNames(true).size();
  // An unfitted stage fails here, its coefficients being empty; with 20 features and `placed` 2,
  // exactly 22 are needed.
  for (const LearnStage& st : model.tenji) {
    if (st.coef.size() != p + static_cast<size_t>(st.placed)) return false;
  }
  return model.tenjiRaces >= kMinFitRaces;
}

QString LinearStageLines(const LearnModel& m) {
  QString t;
  for (int tenji = 0; tenji < 2; ++tenji) {
    const std::vector<QString>& names = FeatureNames(tenji != 0);
    t += u"features\t%1\t%2\n"_s.arg(tenji ? u"tenji"_s : u"pre"_s).arg(names.size());
    for (int st = 0; st < 3; ++st) {
      const LearnStage& s = tenji ? m.tenji[st] : m.pre[st];
      const QString key = (tenji ? u"tenji."_s : u"pre."_s) + QString::number(st + 1);
      // Where the placed coefficients begin: 22 with `placed` 2 give 20. The subtraction is
      // unsigned, so `placed` must not exceed the number of coefficients.
      const size_t base = s.coef.size() - static_cast<size_t>(s.placed);
      if (s.placed > 0) t += u"placed\t"_s + key + u'\t' + QString::number(s.placed) + u'\n';
      // Every feature gets a line, even in an unfitted stage, where `base` is 0 and each is
      // written as 0.
      for (size_t k = 0; k < names.size(); ++k)
        t += key + u'\t' + names[k] + u'\t' + ModelNumber(k < base ? s.coef[k] : 0.0) + u'\n';
      const std::vector<QString>& later = PlacedCourseNames(st);
      for (size_t k = 0; k < static_cast<size_t>(s.placed) && k < later.size(); ++k)
        t += key + u'\t' + later[k] + u'\t' + ModelNumber(s.coef[base + k]) + u'\n';
    }
  }
  return t;
}

}  // namespace basYosoLearn

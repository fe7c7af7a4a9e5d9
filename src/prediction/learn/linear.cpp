// The learned prediction's linear engine: a conditional logit per place
// (learn/stages.h) over the race's features; its lines of the model
// file and its fit.
#include "prediction/learn/linear.h"

#include <algorithm>
#include <iterator>

#include "platform/vberror.h"
#include "prediction/learn/explain.h"
#include "prediction/learn/fitting.h"
#include "prediction/learn/stages.h"
#include "prediction/learn/stagesreader.h"

using namespace Qt::StringLiterals;

namespace basYosoLearn {

using namespace fitting;

namespace {

const LinearStages& Stages(const LearnModel& model) { return model.stages.get<LinearStages>(); }

// Whether the later places read the placed boats' courses.
bool Placed(const LinearStages& s) {
  bool placed = false;
  for (int st = 1; st < 3; ++st) placed = placed || s.pre[st].placed > 0 || s.tenji[st].placed > 0;
  return placed;
}

class LinearEngine final : public LearnEngine {
 public:
  const void* StagesTag() const override { return basYosoLearn::StagesTag<LinearStages>(); }

  bool TenjiFitted(const LearnModel& model) const override {
    return LinearTenjiFitted(Stages(model), model.tenjiRaces);
  }

  void Probabilities(const LearnModel& model, const RaceFeatures& race, bool tenji,
                     RaceProbabilities& p) const override {
    ChainProbabilities(tenji ? Stages(model).tenji : Stages(model).pre, race, p);
  }

  WinTerms WinContributions(const LearnModel& model, const RaceFeatures& race) const override {
    return LinearWinTerms(Stages(model), race, race.tenji && TenjiFitted(model));
  }

  learnexplain::Explanation Explain(const LearnModel& model, const RaceFeatures& race,
                                    bool tenji) const override {
    return learnexplain::ExplainLinearStages(Stages(model), race, tenji);
  }

  bool WeighsCourseFigures(const LearnModel& model) const override {
    const std::vector<QString>& course = CourseFigureNames();
    for (int tenji = 0; tenji < 2; ++tenji) {
      const std::vector<QString>& names = FeatureNames(tenji != 0);
      if (WeighsMakuriShare(tenji ? Stages(model).tenji : Stages(model).pre)) return true;
      for (const LearnStage& st : tenji ? Stages(model).tenji : Stages(model).pre) {
        for (size_t k = 0; k < names.size() && k < st.coef.size(); ++k) {
          if (st.coef[k] != 0 && std::find(course.begin(), course.end(), names[k]) != course.end())
            return true;
        }
      }
    }
    return false;
  }

  LearnModel Fit(const FitData& data, FitProgress& progress, FitReport& report,
                 SharedFits& shared) const override {
    const LinearFit& fit = SharedLinearFit(data, progress, shared);
    report = fit.report;
    return fit.model;
  }
  int FitCost() const override { return 6; }
  bool FitMonth(const std::vector<const FitRace*>& races, int threads, const MonthControl& control,
                LearnModel& m) const override {
    return FitStages(
        races, TenjiRaces(races), threads, control.step, [] {}, m);
  }
  int MonthSteps() const override { return kMaxIterations; }

  // A linear model whose later places read the placed boats' courses is
  // version 4; one without them version 2, which earlier programs read.
  int FileVersion(const LearnModel& model) const override {
    return Placed(Stages(model)) ? kLinearPlacedModelVersion : kLinearModelVersion;
  }
  bool NamedInFile(const LearnModel& model) const override { return Placed(Stages(model)); }
  bool InVersion(int version) const override { return version <= kLinearPlacedModelVersion; }
  QByteArray StageLines(const LearnModel& model) const override {
    return LinearStageLines(Stages(model)).toUtf8();
  }
  std::unique_ptr<StagesReader> Reader(int version) const override {
    return std::make_unique<LinesStagesReader<LinearStagesReader>>(version);
  }
};

}  // namespace

// A model's stages, nothing fitted, are the default engine's.
EngineStages::EngineStages() : EngineStages(LinearStages{}) {}

const LearnEngine& LinearLearnEngine() {
  static const LinearEngine engine;
  return engine;
}

bool LinearTenjiFitted(const LinearStages& stages, int tenjiRaces) {
  const size_t p = FeatureNames(true).size();
  for (const LearnStage& st : stages.tenji) {
    if (st.coef.size() != p + static_cast<size_t>(st.placed)) return false;
  }
  return tenjiRaces >= kMinFitRaces;
}

WinTerms LinearWinTerms(const LinearStages& stages, const RaceFeatures& race, bool tenji) {
  WinTerms out;
  out.tenji = tenji;
  out.features = static_cast<int>(FeatureNames(out.tenji).size());
  const size_t width = static_cast<size_t>(out.features) + 1;
  // A race known with the exhibition, read by the first model: its
  // features through PreColumns().
  const int q = race.starters > 0 ? static_cast<int>(race.x.size()) / race.starters : out.features;
  const std::vector<double>& coef = (out.tenji ? stages.tenji : stages.pre)[0].coef;
  out.terms.assign(static_cast<size_t>(race.starters) * width, 0.0);
  for (int r = 0; r < race.starters; ++r) {
    const float* x = race.x.data() + static_cast<size_t>(r) * static_cast<size_t>(q);
    for (int k = 0; k < out.features && static_cast<size_t>(k) < coef.size(); ++k) {
      const int c = q == out.features ? k : PreColumns()[static_cast<size_t>(k)];
      out.terms[static_cast<size_t>(r) * width + static_cast<size_t>(k)] =
          x[c] * coef[static_cast<size_t>(k)];
    }
  }
  return out;
}

QString LinearStageLines(const LinearStages& m) {
  QString t;
  for (int tenji = 0; tenji < 2; ++tenji) {
    const std::vector<QString>& names = FeatureNames(tenji != 0);
    // A model that weighs the last features (the racer's strength for the
    // places, the motor's rating, the racer's rating, the kind of race,
    // the rates from the course, the motor's showing, the weight, the wind and
    // waves, then the course outside the boat's number) in none of its
    // stages, as one read from a file written before they were added, is
    // written without them, as that file was.
    const LearnStage(&stages)[3] = tenji ? m.tenji : m.pre;
    const auto weighed = [&stages](size_t from, size_t to) {
      return std::any_of(std::begin(stages), std::end(stages), [from, to](const LearnStage& s) {
        for (size_t k = from; k < to && k < s.coef.size() - static_cast<size_t>(s.placed); ++k) {
          if (s.coef[k] != 0) return true;
        }
        return false;
      });
    };
    // The groups of the last features, the last added first.
    const int groups[] = {
        kPlacingFeatures,    kMotorRatingFeatures, kRatingFeatures, kRaceKindFeatures,
        kCourseRateFeatures, kMotorFeatures,       kWeightFeatures, WeatherFeatureCount(tenji != 0),
        kEntryFeatures};
    size_t shown = names.size();
    for (const int group : groups) {
      const size_t before = shown - static_cast<size_t>(group);
      if (weighed(before, shown)) break;
      shown = before;
    }
    t += u"features\t%1\t%2\n"_s.arg(tenji ? u"tenji"_s : u"pre"_s).arg(shown);
    for (int st = 0; st < 3; ++st) {
      const LearnStage& s = stages[st];
      const QString key = (tenji ? u"tenji."_s : u"pre."_s) + QString::number(st + 1);
      const size_t base = s.coef.size() - static_cast<size_t>(s.placed);
      if (s.placed > 0) t += u"placed\t"_s + key + u'\t' + QString::number(s.placed) + u'\n';
      for (size_t k = 0; k < shown; ++k)
        t += key + u'\t' + names[k] + u'\t' + ModelNumber(k < base ? s.coef[k] : 0.0) + u'\n';
      const std::vector<QString>& later = PlacedNames(st, s.placed);
      for (size_t k = 0; k < static_cast<size_t>(s.placed) && k < later.size(); ++k)
        t += key + u'\t' + later[k] + u'\t' + ModelNumber(s.coef[base + k]) + u'\n';
    }
  }
  return t;
}

// ---- Reading its lines ----

LinearStagesReader::LinearStagesReader(int /*version*/, bool blend) : blend_(blend) {
  for (int tenji = 0; tenji < 2; ++tenji) {
    for (int st = 0; st < 3; ++st) {
      (tenji ? stages_.tenji[st] : stages_.pre[st]).coef.assign(FeatureNames(tenji != 0).size(), 0.0);
    }
  }
  for (int i = 0; i < 6; ++i) seen_[static_cast<size_t>(i)].assign(FeatureNames(i >= 3).size(), false);
}

bool LinearStagesReader::Read(const QStringList& f, const ModelLines& file) {
  const QString& key = f[0];
  if (!blend_ && file.Version() >= 3 &&
      (key.startsWith(u"trees.pre."_s) || key.startsWith(u"trees.tenji."_s))) {
    trees_ = true;
  } else if (key == u"features"_s) {
    file.Need(f, 3);
    const bool tenji = f[1] == u"tenji"_s;
    if (!tenji && f[1] != u"pre"_s) ModelLines::Refuse(u"%1 行目の形が違います"_s.arg(file.LineNo()));
    declared_[tenji ? 1 : 0] = static_cast<qsizetype>(file.Num(f[2], 0, kMaxModelCount, true));
  } else if (key == u"placed"_s && file.Version() >= 4) {
    ReadPlaced(f, file);
  } else if (key.startsWith(u"pre."_s) || key.startsWith(u"tenji."_s)) {
    ReadCoefficient(f, file);
  } else {
    return false;
  }
  return true;
}

// "pre.N" / "tenji.N": a feature's coefficient. A model fitted before some
// of today's features were added names only its own: its coefficients are
// matched by name, and a feature it does not name weighs 0, so it predicts
// as it did. Each stage must hold every feature its file declares, once.
void LinearStagesReader::ReadCoefficient(const QStringList& f, const ModelLines& file) {
  file.Need(f, 3);
  const bool tenji = f[0].startsWith(u"tenji."_s);
  const int st = file.StageOf(f[0].mid(f[0].indexOf(u'.') + 1));
  LearnStage& stage = tenji ? stages_.tenji[st] : stages_.pre[st];
  const std::vector<QString>& names = FeatureNames(tenji);
  size_t k = static_cast<size_t>(std::find(names.begin(), names.end(), f[1]) - names.begin());
  if (k == names.size() && stage.placed > 0) {
    // A column of the placed boats' courses or of the relations to them,
    // after the features, among the columns the stage declared.
    const std::vector<QString>& later = PlacedNames(st, stage.placed);
    const auto end = later.begin() + std::min<qsizetype>(stage.placed, static_cast<qsizetype>(later.size()));
    const auto at = std::find(later.begin(), end, f[1]);
    k = at == end ? SIZE_MAX : names.size() + static_cast<size_t>(at - later.begin());
  } else if (k == names.size()) {
    k = SIZE_MAX;
  }
  if (k == SIZE_MAX)
    ModelLines::Refuse(u"%1 行目: 知らない特徴量 '%2'"_s.arg(file.LineNo()).arg(f[1].left(40)));
  std::vector<bool>& seen = seen_[static_cast<size_t>((tenji ? 3 : 0) + st)];
  if (seen[k])
    ModelLines::Refuse(u"%1 行目: 特徴量 '%2' の係数が二度あります"_s.arg(file.LineNo()).arg(f[1].left(40)));
  stage.coef[k] = file.Num(f[2], -kMaxModelCoefficient, kMaxModelCoefficient);
  seen[k] = true;
}

// "placed" <model>.<stage> <columns>: the stage reads the placed boats'
// courses in that many columns after its features (second and third place,
// the columns this version makes); given once, before the stage's
// coefficients of those columns.
void LinearStagesReader::ReadPlaced(const QStringList& f, const ModelLines& file) {
  file.Need(f, 3);
  const bool tenji = f[1].startsWith(u"tenji."_s);
  if (!tenji && !f[1].startsWith(u"pre."_s))
    ModelLines::Refuse(u"%1 行目の形が違います"_s.arg(file.LineNo()));
  const int st = file.StageOf(f[1].mid(f[1].indexOf(u'.') + 1));
  const size_t at = static_cast<size_t>((tenji ? 3 : 0) + st);
  if (placedSeen_[at])
    ModelLines::Refuse(u"%1 行目: 同じ段の着順のコース列が二度あります"_s.arg(file.LineNo()));
  placedSeen_[at] = true;
  const int columns = static_cast<int>(file.Num(f[2], 0, kMaxModelCount, true));
  // The courses alone (a model of an earlier version), or with the
  // relations to the placed boats.
  if (!PlacedColumnsKnown(st, columns))
    ModelLines::Refuse(u"%1 行目: 着順のコース列の数 %2 がこの版（%3）と違います"_s.arg(file.LineNo())
                           .arg(columns)
                           .arg(PlacedColumns(st)));
  LearnStage& stage = tenji ? stages_.tenji[st] : stages_.pre[st];
  stage.placed = columns;
  stage.coef.resize(FeatureNames(tenji).size() + static_cast<size_t>(columns), 0.0);
  seen_[at].resize(stage.coef.size(), false);
}

void LinearStagesReader::Check(const ModelLines& file, LearnModel& m) {
  if (trees_) ModelLines::Refuse(u"線形のモデルに決定木があります"_s);
  for (int i = 0; i < 6; ++i) {
    const std::vector<bool>& s = seen_[static_cast<size_t>(i)];
    const qsizetype want = declared_[i >= 3 ? 1 : 0];
    if (want < 0) ModelLines::Refuse(u"特徴量の数がありません"_s);
    // Version 4: second and third place read the placed boats' courses.
    const bool later = i % 3 != 0;
    if (file.Version() >= 4 && later != placedSeen_[static_cast<size_t>(i)])
      ModelLines::Refuse(u"着順のコース列がありません"_s);
    const LearnStage& st = i >= 3 ? stages_.tenji[i % 3] : stages_.pre[i % 3];
    if (std::count(s.begin(), s.end(), true) != want + st.placed) ModelLines::Refuse(u"係数が欠けています"_s);
  }
  if (file.Version() >= 2 && !file.tenjiSeen) ModelLines::Refuse(u"展示ありのレース数がありません"_s);
  if (file.Version() == 1) {
    // Version 1 fitted the with-exhibition model on whatever races it had,
    // none giving zeros: it counts as fitted when it learned anything.
    bool any = false;
    for (const LearnStage& st : stages_.tenji) {
      for (double c : st.coef) any = any || c != 0;
    }
    m.tenjiRaces = any ? std::max(m.races, kMinFitRaces) : 0;
  }
}

// ---- Its fit ----

LearnModel FitLinearModel(const FitData& fitData, FitProgress& progress, FitReport& report,
                          LearnModel* heldOut) {
  report = FitReport{};
  const Loaded& data = fitData.loaded;
  std::vector<const FitRace*> fit;
  std::vector<size_t> holdout;
  SplitHoldout(fitData, fit, holdout);
  NeedFitRaces(fitData, fit.size());
  const int threads = FitThreads(fitData.spec.threads);
  int base = 20;
  // Fits the six stages on `races` into `m`: the first model on every race
  // (through PreColumns() for a race whose exhibition is known), the second
  // on the races whose exhibition is known, when they are enough.
  const auto fitAll = [&](const std::vector<const FitRace*>& races, LearnModel& m) {
    const auto step = [&](int it) {
      progress.Step(base + it, kFitSteps);
      return !progress.Cancelled();
    };
    const auto staged = [&] { base += kMaxIterations; };
    if (!FitStages(races, TenjiRaces(races), threads, step, staged, m)) Cancelled();
  };
  LearnModel m = PeriodModel(fitData);
  fitAll(fit, m);
  MeasureHoldout(
      fitData, holdout, [&](size_t) -> const LearnModel& { return m; }, report);
  if (heldOut != nullptr) *heldOut = m;
  // The model kept is fitted again on every race of the period, the month
  // kept out included.
  if (!holdout.empty()) {
    std::vector<const FitRace*> all;
    for (const FitRace& r : data.races) all.push_back(&r);
    fitAll(all, m);
  }
  FinishFit(fitData, report, progress, m);
  return m;
}

const LinearFit& SharedLinearFit(const FitData& data, FitProgress& progress, SharedFits& shared) {
  return shared.Part<LinearFit>([&] {
    LinearFit fit;
    fit.model = FitLinearModel(data, progress, fit.report, &fit.heldOut);
    return fit;
  });
}

}  // namespace basYosoLearn

namespace learnexplain {

Explanation ExplainLinearStages(const basYosoLearn::LinearStages& stages,
                                const basYosoLearn::RaceFeatures& race, bool blnTenji) {
  const basYosoLearn::LearnStage& stage = blnTenji ? stages.tenji[0] : stages.pre[0];
  if (stage.coef.size() != basYosoLearn::FeatureNames(blnTenji).size()) return {};
  return ExplainLinear(stage, race, FeatureThemes(blnTenji));
}

}  // namespace learnexplain

// The learned prediction's tree engine: gradient-boosted trees per place
// (learn/treestages.h) over columns of their own; its lines of the model file and
// its fit.
#include "prediction/learn/trees.h"

#include <algorithm>

#include "platform/boostedtrees.h"
#include "platform/vberror.h"
#include "prediction/learn/explain.h"
#include "prediction/learn/fitting.h"
#include "prediction/learn/linear.h"
#include "prediction/learn/stagesreader.h"
#include "prediction/learn/treestages.h"

using namespace Qt::StringLiterals;

namespace basYosoLearn {

using namespace fitting;

namespace {

const TreeStages& Stages(const LearnModel& model) { return model.stages.get<TreeStages>(); }

// The file of trees grown on a linear model's chances: that model's lines
// (as a blend holds them) and the trees'; both are required.
class BaseTreesReader final : public StagesReader {
 public:
  explicit BaseTreesReader(int version) : linear_(version, true), trees_(version, true) {}
  bool Read(const QStringList& f, const ModelLines& file) override {
    return trees_.Read(f, file) || linear_.Read(f, file);
  }
  void Finish(const ModelLines& file, LearnModel& m) override {
    trees_.Check(file, m);
    linear_.Check(file, m);
    TreeStages t = std::move(trees_.Stages());
    t.base = std::make_shared<const LinearStages>(std::move(linear_.Stages()));
    m.stages = std::move(t);
  }

 private:
  LinearStagesReader linear_;
  TreeStagesReader trees_;
};

class TreesEngine final : public LearnEngine {
 public:
  const void* StagesTag() const override { return basYosoLearn::StagesTag<TreeStages>(); }

  // Trees grown on a linear model's chances predict with its second model
  // only when it has one.
  bool TenjiFitted(const LearnModel& model) const override {
    const TreeStages& t = Stages(model);
    return TreesTenjiFitted(t, model.tenjiRaces) && (!t.base || LinearTenjiFitted(*t.base, model.tenjiRaces));
  }

  void Probabilities(const LearnModel& model, const RaceFeatures& race, bool tenji,
                     RaceProbabilities& p) const override {
    const TreeStages& t = Stages(model);
    if (!t.base) {
      learntrees::ChainProbabilities(tenji ? t.tenji : t.pre, race, p);
      return;
    }
    RaceProbabilities base;
    ChainProbabilities(tenji ? t.base->tenji : t.base->pre, race, base);
    learntrees::ChainProbabilities(tenji ? t.tenji : t.pre, race, p, &base);
  }

  // On a linear model's chances: its terms and the trees' contributions,
  // both divided by the trees' temperature to win (the trees' are already).
  WinTerms WinContributions(const LearnModel& model, const RaceFeatures& race) const override {
    const TreeStages& t = Stages(model);
    const bool tenji = race.tenji && TenjiFitted(model);
    const WinTerms trees = TreesWinTerms(t, race, tenji);
    if (!t.base) return trees;
    const WinTerms linear = LinearWinTerms(*t.base, race, tenji);
    const double w = 1 / (tenji ? t.tenji : t.pre)[0].temperature;
    WinTerms out;
    out.tenji = tenji;
    out.features = linear.features + trees.features;
    const auto lw = static_cast<size_t>(linear.features) + 1, tw = static_cast<size_t>(trees.features) + 1;
    for (size_t r = 0; r < static_cast<size_t>(race.starters); ++r) {
      for (size_t k = 0; k + 1 < lw; ++k) out.terms.push_back(w * linear.terms[r * lw + k]);
      for (size_t k = 0; k < tw; ++k) out.terms.push_back(trees.terms[r * tw + k]);
    }
    return out;
  }

  // On a linear model's chances: its explanation divided by the trees'
  // temperature to win, and the trees' (divided already).
  learnexplain::Explanation Explain(const LearnModel& model, const RaceFeatures& race,
                                    bool tenji) const override {
    const TreeStages& t = Stages(model);
    const learnexplain::Explanation trees = learnexplain::ExplainTreeStages(t, race, tenji);
    if (!t.base) return trees;
    return learnexplain::Blended(learnexplain::ExplainLinearStages(*t.base, race, tenji), trees,
                                 1 / (tenji ? t.tenji : t.pre)[0].temperature, 1);
  }

  // Trees may split on any feature.
  bool WeighsCourseFigures(const LearnModel&) const override { return true; }

  // The linear model's fit (with and without the month kept out), then the
  // trees on its chances.
  LearnModel Fit(const FitData& data, FitProgress& progress, FitReport& report,
                 SharedFits& shared) const override {
    const LinearFit* linear = nullptr;
    {
      PartProgress part(progress, 0, kLinearShare, kShares);
      linear = &SharedLinearFit(data, part, shared);
    }
    PartProgress part(progress, kLinearShare, kShares - kLinearShare, kShares);
    const TreesFit& trees = SharedTreesFit(data, part, shared, *linear);
    report = trees.report;
    return trees.model;
  }
  // After the linear engine: the trees on its chances.
  int FitCost() const override { return 3; }
  bool FitMonth(const std::vector<const FitRace*>& races, int threads, const MonthControl& control,
                LearnModel& m) const override {
    return FitTreeMonth(races, threads, control, m);
  }
  // The two linear models, then the trees.
  int MonthSteps() const override { return 2 * kMaxIterations + BaseTreeSettings().rounds; }

  // 7 for trees grown on a linear model's chances, 5 for trees of their own
  // columns, 3 for trees over the linear model's features (a model read
  // from such a file is written as it was read). The six places' trees read
  // the same kind.
  int FileVersion(const LearnModel& model) const override {
    if (Stages(model).base) return kBaseTreeModelVersion;
    int own = 0, linear = 0;
    for (int tenji = 0; tenji < 2; ++tenji) {
      for (const TreeStage& s : tenji ? Stages(model).tenji : Stages(model).pre) {
        if (s.booster) ++(s.own ? own : linear);
      }
    }
    if (own > 0 && linear > 0) vt::Raise(vt::ErrFailure, u"学習予想の決定木の列が段によって違います。"_s);
    return linear > 0 ? kLinearRowsTreeModelVersion : kTreeModelVersion;
  }
  bool NamedInFile(const LearnModel&) const override { return true; }
  bool InVersion(int version) const override {
    return version < kBlendModelVersion || version == kBaseTreeModelVersion;
  }
  // On a linear model's chances: its lines, then the trees'.
  QByteArray StageLines(const LearnModel& model) const override {
    const TreeStages& t = Stages(model);
    QByteArray out;
    if (t.base) out = LinearStageLines(*t.base).toUtf8();
    return out + TreeStageLines(t);
  }
  std::unique_ptr<StagesReader> Reader(int version) const override {
    if (version == kBaseTreeModelVersion) return std::make_unique<BaseTreesReader>(version);
    return std::make_unique<LinesStagesReader<TreeStagesReader>>(version);
  }

 private:
  // Its fit in tenths: the linear model's, then the trees'.
  static constexpr int kShares = 10, kLinearShare = 4;
};

}  // namespace

const LearnEngine& TreesLearnEngine() {
  static const TreesEngine engine;
  return engine;
}

bool TreesTenjiFitted(const TreeStages& stages, int tenjiRaces) {
  for (const TreeStage& st : stages.tenji) {
    if (!st.booster) return false;
  }
  return tenjiRaces >= kMinFitRaces;
}

WinTerms TreesWinTerms(const TreeStages& stages, const RaceFeatures& race, bool tenji) {
  WinTerms out;
  out.tenji = tenji;
  // Trees fitted before the last features were added read the first ones.
  const TreeStage& stage = out.tenji ? stages.tenji[0] : stages.pre[0];
  out.features = stage.features;
  const std::vector<float> c = learntrees::WinContributions(stage, race);
  out.terms.assign(c.begin(), c.end());
  return out;
}

QByteArray TreeStageLines(const TreeStages& m) {
  QByteArray out;
  // The relations the later places read, by their names, before their trees.
  unsigned relations = 0;
  bool first = true;
  for (int tenji = 0; tenji < 2; ++tenji) {
    for (int st = 1; st < 3; ++st) {
      const TreeStage& s = tenji ? m.tenji[st] : m.pre[st];
      if (!s.booster) continue;
      if (!first && s.relations != relations)
        vt::Raise(vt::ErrFailure, u"学習予想の決定木の列が段によって違います。"_s);
      relations = s.relations;
      first = false;
    }
  }
  if (relations != 0) {
    QString line = u"trees.placed"_s;
    const std::vector<QString>& names = learntrees::RelationNames();
    for (size_t k = 0; k < names.size(); ++k) {
      if ((relations & 1u << k) != 0) line += u'\t' + names[k];
    }
    out += (line + u'\n').toUtf8();
  }
  for (int tenji = 0; tenji < 2; ++tenji) {
    for (int st = 0; st < 3; ++st) {
      const TreeStage& s = tenji ? m.tenji[st] : m.pre[st];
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

// ---- Reading its lines ----

bool TreeStagesReader::Read(const QStringList& f, const ModelLines& file) {
  const QString& key = f[0];
  if (key == u"trees.placed"_s && version_ >= kTreeModelVersion) {
    ReadRelations(f, file);
    return true;
  }
  if ((key.startsWith(u"trees.pre."_s) || key.startsWith(u"trees.tenji."_s)) && file.Version() >= 3) {
    ReadTrees(f, file);
    return true;
  }
  // A linear model's lines: refused once the file is read.
  if (!blend_ && (key == u"features"_s || (key == u"placed"_s && file.Version() >= 4) ||
                  key.startsWith(u"pre."_s) || key.startsWith(u"tenji."_s))) {
    coefficients_ = true;
    return true;
  }
  return false;
}

// "trees.placed" then the names of the relations the later places' trees
// read after the placed boats' courses (learntrees::RelationNames), in
// their order; before the trees of those places.
void TreeStagesReader::ReadRelations(const QStringList& f, const ModelLines& file) {
  if (relationsSeen_) ModelLines::Refuse(u"%1 行目: 決定木の列が二度あります"_s.arg(file.LineNo()));
  if (seen_[1] || seen_[2] || seen_[4] || seen_[5])
    ModelLines::Refuse(u"%1 行目: 決定木の列が木の後にあります"_s.arg(file.LineNo()));
  relationsSeen_ = true;
  unsigned last = 0;
  for (qsizetype k = 1; k < f.size(); ++k) {
    const unsigned bit = learntrees::RelationBit(f[k]);
    if (bit == 0) ModelLines::Refuse(u"%1 行目: 知らない列「%2」"_s.arg(file.LineNo()).arg(f[k].left(40)));
    if (bit <= last) ModelLines::Refuse(u"%1 行目: 列「%2」の順が違います"_s.arg(file.LineNo()).arg(f[k]));
    relations_ |= bit;
    last = bit;
  }
}

// "trees.pre.N" / "trees.tenji.N": temperature, features, the trees, and in
// version 5 a later place's surprise when it has one.
void TreeStagesReader::ReadTrees(const QStringList& f, const ModelLines& file) {
  const bool tenji = f[0].startsWith(u"trees.tenji."_s);
  const int st = file.StageOf(f[0].mid(f[0].lastIndexOf(u'.') + 1));
  file.Need(f, f.size() == 5 && st > 0 && version_ >= kTreeModelVersion ? 5 : 4);
  const size_t at = static_cast<size_t>((tenji ? 3 : 0) + st);
  if (seen_[at]) ModelLines::Refuse(u"%1 行目: 同じ段の決定木が二度あります"_s.arg(file.LineNo()));
  seen_[at] = true;
  TreeStage& t = tenji ? stages_.tenji[st] : stages_.pre[st];
  t.temperature = file.Num(f[1], 1e-6, 1000);
  t.surprise = f.size() == 5 ? file.Num(f[4], 0, 1000) : 0;
  t.features = static_cast<int>(file.Num(f[2], 0, kMaxModelCount, true));
  // Version 5: the trees' own columns; before, the linear model's features.
  t.own = version_ >= kTreeModelVersion;
  t.relations = st >= 1 && t.own ? relations_ : 0;
  const int want =
      static_cast<int>(t.own ? learntrees::ColumnNames(tenji).size() : FeatureNames(tenji).size());
  if (t.features != want &&
      (t.own ? !learntrees::EarlierColumns(t.features, tenji) : !EarlierFeatures(t.features, tenji)))
    ModelLines::Refuse(
        u"%1 行目: 特徴量の数 %2 がこの版（%3）と違います"_s.arg(file.LineNo()).arg(t.features).arg(want));
  const auto bytes = QByteArray::fromBase64Encoding(f[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!bytes) ModelLines::Refuse(u"%1 行目: 決定木の符号化が壊れています"_s.arg(file.LineNo()));
  try {
    t.booster = std::make_shared<const vt::trees::Booster>(
        vt::trees::Booster::Load(*bytes, learntrees::Columns(t.features, st, t.relations)));
  } catch (const vt::VbError& e) {
    ModelLines::Refuse(u"%1 行目: %2"_s.arg(file.LineNo()).arg(e.Description().simplified()));
  }
}

void TreeStagesReader::Check(const ModelLines& file, const LearnModel& m) const {
  if (coefficients_) ModelLines::Refuse(u"決定木のモデルに係数があります"_s);
  if (!file.tenjiSeen) ModelLines::Refuse(u"展示ありのレース数がありません"_s);
  for (int i = 0; i < 6; ++i) {
    const bool want = i < 3 || m.tenjiRaces > 0;
    if (seen_[static_cast<size_t>(i)] != want)
      ModelLines::Refuse(want ? u"決定木が欠けています"_s : u"学習していない決定木があります"_s);
  }
}

// ---- Its fit ----

namespace {

// Trees grown on a linear model's chances are tempered on the month they
// did not grow on, whose results may be wrong: with July's fit window's
// last month (June) read with every first and second swapped, the winner's
// temperature went from 1.01 to 2.8 and July read worse than the market
// (docs/learning.md). Each place's temperature and surprise are kept within
// those the trees take on each of the last kGrownMonths months they grew
// on, widened by margins: a month they grew on asks for a little less
// flattening than one kept out (on the real months up to 0.09; more on a
// few hundred races a month), and one wrong month among them only widens
// the range.
constexpr int kGrownMonths = 3;
constexpr double kGrownTemperatureMargin = 0.2, kGrownSurpriseMargin = 0.1;

// The temperatures and surprises of `grown` (trees grown on `grow`, the
// races of datFrom.. before `held`) tempered on each of the last
// kGrownMonths months of `grow`. False when `going` said no.
bool GrownMonthsTemperatures(const std::vector<const FitRace*>& grow, double datFrom, double held,
                             const LearnModel& grown, const std::function<bool()>& going, int threads,
                             TemperatureSpread& out) {
  double end = held;
  for (int k = 0; k < kGrownMonths && end > datFrom; ++k) {
    const double from = TemperatureFrom(datFrom, end - 1);
    std::vector<const FitRace*> month;
    for (const FitRace* r : grow) {
      if (r->date >= from && r->date < end) month.push_back(r);
    }
    end = from;
    if (month.empty()) continue;
    LearnModel tempered = grown;
    if (!FitTemperatures(month, tempered, going, threads)) return false;
    AddTemperatures(tempered, out);
  }
  return true;
}

// Fits the temperatures of `m`'s trees on `races`, each then kept within
// `grown` (when given) by the margins. False when `going` said no.
bool TemperWithin(const std::vector<const FitRace*>& races, LearnModel& m, const TemperatureSpread* grown,
                  const std::function<bool()>& going, int threads) {
  if (!FitTemperatures(races, m, going, threads)) return false;
  if (grown)
    BoundTemperatures(*grown, kGrownTemperatureMargin, kGrownSurpriseMargin, m.stages.get<TreeStages>());
  return true;
}

// The trees of a period's fit by `settings`: grown on the races before the
// month kept out, on the chances of `grownOn` (none: the trees alone); the
// month measured with the temperatures each half of its races fitted on
// the other half (those two models into `halves`); kept on the chances of
// `keptOn`, tempered on the whole month (the trees are not grown again on
// it: the temperatures belong to them). Trees grown on a linear model's
// chances keep every temperature fitted on the month within the bounds of
// their own months (GrownMonthsTemperatures).
LearnModel FitPeriodTrees(const FitData& fitData, FitProgress& progress, FitReport& report,
                          LearnModel* halves, const learntrees::TreeSettings& settings,
                          std::shared_ptr<const LinearStages> grownOn,
                          std::shared_ptr<const LinearStages> keptOn) {
  report = FitReport{};
  const Loaded& data = fitData.loaded;
  std::vector<const FitRace*> fit;
  std::vector<size_t> holdout;
  SplitHoldout(fitData, fit, holdout);
  NeedFitRaces(fitData, fit.size());
  const int threads = FitThreads(fitData.spec.threads);
  constexpr int base = 20;
  LearnModel m = PeriodModel(fitData);
  m.penalty = 0;
  const auto poll = [&](int done, int total) {
    progress.Step(
        base + static_cast<int>((kFitSteps - base) * static_cast<double>(done) / std::max(1, total)),
        kFitSteps);
    return !progress.Cancelled();
  };
  const bool bounded = grownOn != nullptr;
  if (!GrowTrees(fit, threads, poll, settings, m, std::move(grownOn))) Cancelled();
  std::vector<const FitRace*> half[2], held;
  for (size_t k = 0; k < holdout.size(); ++k) {
    half[k % 2].push_back(&data.races[holdout[k]]);
    held.push_back(&data.races[holdout[k]]);
  }
  const auto going = [&] { return !progress.Cancelled(); };
  TemperatureSpread grown;
  if (bounded && !GrownMonthsTemperatures(fit, m.datFrom, fitData.datHoldout, m, going, threads, grown))
    Cancelled();
  const auto temper = [&](const std::vector<const FitRace*>& on, LearnModel& model) {
    if (!TemperWithin(on, model, bounded ? &grown : nullptr, going, threads)) Cancelled();
  };
  for (int h = 0; h < 2; ++h) {
    halves[h] = m;
    temper(half[1 - h], halves[h]);
  }
  MeasureHoldout(
      fitData, holdout, [&](size_t h) -> const LearnModel& { return halves[h % 2]; }, report);
  m.stages.get<TreeStages>().base = std::move(keptOn);
  temper(held, m);
  FinishFit(fitData, report, progress, m);
  return m;
}

std::shared_ptr<const LinearStages> StagesOf(const LearnModel& linear) {
  return std::make_shared<const LinearStages>(linear.stages.get<LinearStages>());
}

}  // namespace

const TreesFit& SharedTreesFit(const FitData& data, FitProgress& progress, SharedFits& shared,
                               const LinearFit& linear) {
  return shared.Part<TreesFit>([&] {
    TreesFit fit;
    fit.model = FitPeriodTrees(data, progress, fit.report, fit.halves.data(), BaseTreeSettings(),
                               StagesOf(linear.heldOut), StagesOf(linear.model));
    return fit;
  });
}

bool FitTreeMonth(const std::vector<const FitRace*>& races, int threads, const MonthControl& control,
                  LearnModel& m) {
  const double held = TemperatureFrom(m.datFrom, m.datTo);
  std::vector<const FitRace*> grow, temper;
  for (const FitRace* r : races) (r->date < held ? grow : temper).push_back(r);
  // The linear model without the last month, whose chances the trees grow
  // on; then on every race (from where it stands), whose chances the trees
  // are tempered and predict on.
  LearnModel linear = m;
  linear.penalty = kPenalty;
  const auto staged = [] {};
  if (!FitStages(grow, TenjiRaces(grow), threads, control.step, staged, linear)) return false;
  const LearnModel heldLinear = linear;
  if (!FitStages(races, TenjiRaces(races), threads, control.step, staged, linear)) return false;
  return FitTreesOnLinear(grow, temper, heldLinear, linear, threads, control, m);
}

bool FitTreesOnLinear(const std::vector<const FitRace*>& grow, const std::vector<const FitRace*>& temper,
                      const LearnModel& heldLinear, const LearnModel& linear, int threads,
                      const MonthControl& control, LearnModel& m) {
  m.penalty = 0;
  if (!GrowTrees(grow, threads, control.poll, BaseTreeSettings(), m, StagesOf(heldLinear))) return false;
  TemperatureSpread grown;
  const double held = TemperatureFrom(m.datFrom, m.datTo);
  if (!GrownMonthsTemperatures(grow, m.datFrom, held, m, control.going, threads, grown)) return false;
  m.stages.get<TreeStages>().base = StagesOf(linear);
  return TemperWithin(temper, m, &grown, control.going, threads);
}

}  // namespace basYosoLearn

namespace learnexplain {

Explanation ExplainTreeStages(const basYosoLearn::TreeStages& stages, const basYosoLearn::RaceFeatures& race,
                              bool blnTenji) {
  const learntrees::TreeStage& stage = blnTenji ? stages.tenji[0] : stages.pre[0];
  const std::vector<int>& themes = stage.own ? ColumnThemes(blnTenji) : FeatureThemes(blnTenji);
  if (!stage.booster || stage.features > static_cast<int>(themes.size())) return {};
  // Trees fitted before the last features were added read the first ones.
  return ExplainTrees(stage, race, std::vector<int>(themes.begin(), themes.begin() + stage.features));
}

}  // namespace learnexplain

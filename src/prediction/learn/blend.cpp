// The learned prediction's blend of the linear engine and the tree engine:
// at each place a boat's chance is the product of the two engines'
// chances, each to a power of its own (BlendWeights), over the boats left;
// its lines of the model file, and its fit (both engines' on one reading,
// shared with the other engines', then the powers).
#include "prediction/learn/blend.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <thread>

#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "prediction/learn/engine.h"
#include "prediction/learn/explain.h"
#include "prediction/learn/fitting.h"
#include "prediction/learn/linear.h"
#include "prediction/learn/stages.h"
#include "prediction/learn/trees.h"
#include "prediction/learn/treestages.h"

using namespace Qt::StringLiterals;

namespace basYosoLearn {

using namespace fitting;

namespace {

const BlendStages& Stages(const LearnModel& model) { return model.stages.get<BlendStages>(); }

// The weight of the linear engine's scores in the blend's score to win:
// its power, and when the trees grew on its chances (their scores the
// linear part's plus their own, over their temperature) the trees' power
// over that temperature too.
double LinearWeightToWin(const BlendStages& b, bool tenji) {
  const BlendWeights& w = tenji ? b.tenji : b.pre;
  if (!b.trees.base) return w.linear[0];
  return w.linear[0] + w.trees[0] / (tenji ? b.trees.tenji : b.trees.pre)[0].temperature;
}

// The largest power of an engine's chances in a blend.
constexpr double kMaxBlendWeight = 10;

// Its part of the file: the powers, then the linear engine's lines as
// version 4 and the trees' as version 5.
class BlendReader final : public StagesReader {
 public:
  explicit BlendReader(int version) : version_(version), linear_(version, true), trees_(version, true) {}
  bool Read(const QStringList& f, const ModelLines& file) override {
    if (f[0] == u"blend"_s && version_ >= kBlendModelVersion) {
      ReadBlend(f, file);
      return true;
    }
    return trees_.Read(f, file) || linear_.Read(f, file);
  }
  void Finish(const ModelLines& file, LearnModel& m) override {
    trees_.Check(file, m);
    linear_.Check(file, m);
    for (int tenji = 0; tenji < 2; ++tenji) {
      if (seen_[static_cast<size_t>(tenji)] != (tenji == 0 || m.tenjiRaces > 0))
        ModelLines::Refuse(seen_[static_cast<size_t>(tenji)] ? u"学習していない組み合わせの重みがあります"_s
                                                             : u"組み合わせの重みがありません"_s);
    }
    BlendStages b{std::move(linear_.Stages()), std::move(trees_.Stages()), pre_, tenji_};
    // From version 9 the trees grew on the linear part's chances.
    if (version_ >= kBlendOnLinearModelVersion) b.trees.base = std::make_shared<const LinearStages>(b.linear);
    m.stages = std::move(b);
  }

 private:
  // "blend" pre|tenji: the linear engine's powers at the three places, then
  // the trees'.
  void ReadBlend(const QStringList& f, const ModelLines& file) {
    file.Need(f, 8);
    const bool tenji = f[1] == u"tenji"_s;
    if (!tenji && f[1] != u"pre"_s) ModelLines::Refuse(u"%1 行目の形が違います"_s.arg(file.LineNo()));
    if (seen_[tenji ? 1 : 0])
      ModelLines::Refuse(u"%1 行目: 組み合わせの重みが二度あります"_s.arg(file.LineNo()));
    seen_[tenji ? 1 : 0] = true;
    BlendWeights& w = tenji ? tenji_ : pre_;
    for (size_t k = 0; k < 3; ++k) {
      w.linear[k] = file.Num(f[static_cast<qsizetype>(k) + 2], 0, kMaxBlendWeight);
      w.trees[k] = file.Num(f[static_cast<qsizetype>(k) + 5], 0, kMaxBlendWeight);
    }
  }

  const int version_;
  LinearStagesReader linear_;
  TreeStagesReader trees_;
  BlendWeights pre_, tenji_;
  std::array<bool, 2> seen_{};
};

bool FitBlendMonth(const std::vector<const FitRace*>& races, int threads, const MonthControl& control,
                   LearnModel& m);
LearnModel FitBlendModel(const FitData& fitData, FitProgress& progress, FitReport& report,
                         SharedFits& shared);

class BlendEngine final : public LearnEngine {
 public:
  const void* StagesTag() const override { return basYosoLearn::StagesTag<BlendStages>(); }

  // Its with-exhibition model predicts only when both engines fitted theirs.
  bool TenjiFitted(const LearnModel& model) const override {
    return LinearTenjiFitted(Stages(model).linear, model.tenjiRaces) &&
           TreesTenjiFitted(Stages(model).trees, model.tenjiRaces);
  }

  void Probabilities(const LearnModel& model, const RaceFeatures& race, bool tenji,
                     RaceProbabilities& p) const override {
    const BlendStages& b = Stages(model);
    RaceProbabilities linear, trees;
    ChainProbabilities(tenji ? b.linear.tenji : b.linear.pre, race, linear);
    // Trees grown on the linear part's chances add their scores to its.
    learntrees::ChainProbabilities(tenji ? b.trees.tenji : b.trees.pre, race, trees,
                                   b.trees.base ? &linear : nullptr);
    BlendChains(linear, trees, tenji ? b.tenji : b.pre, p);
  }

  // The linear engine's terms times its weight, then the trees'
  // contributions and bias times theirs: the blend's score to win, up to
  // what is the same for every starter. Trees grown on the linear part's
  // chances add its terms over their temperature to theirs.
  WinTerms WinContributions(const LearnModel& model, const RaceFeatures& race) const override {
    const BlendStages& b = Stages(model);
    const bool tenji = race.tenji && TenjiFitted(model);
    const WinTerms linear = LinearWinTerms(b.linear, race, tenji);
    const WinTerms trees = TreesWinTerms(b.trees, race, tenji);
    const BlendWeights& w = linear.tenji ? b.tenji : b.pre;
    const double wl = LinearWeightToWin(b, linear.tenji);
    WinTerms out;
    out.tenji = linear.tenji;
    out.features = linear.features + trees.features;
    const auto lw = static_cast<size_t>(linear.features) + 1, tw = static_cast<size_t>(trees.features) + 1;
    for (size_t r = 0; r < static_cast<size_t>(race.starters); ++r) {
      for (size_t k = 0; k + 1 < lw; ++k) out.terms.push_back(wl * linear.terms[r * lw + k]);
      for (size_t k = 0; k < tw; ++k) out.terms.push_back(w.trees[0] * trees.terms[r * tw + k]);
    }
    return out;
  }

  // Each engine's explanation times its power to win: the blend's score is
  // the sum of the two engines' scores so weighted.
  learnexplain::Explanation Explain(const LearnModel& model, const RaceFeatures& race,
                                    bool tenji) const override {
    const BlendStages& b = Stages(model);
    const BlendWeights& w = tenji ? b.tenji : b.pre;
    return learnexplain::Blended(learnexplain::ExplainLinearStages(b.linear, race, tenji),
                                 learnexplain::ExplainTreeStages(b.trees, race, tenji),
                                 LinearWeightToWin(b, tenji), w.trees[0]);
  }

  // Its trees may split on any feature.
  bool WeighsCourseFigures(const LearnModel&) const override { return true; }

  LearnModel Fit(const FitData& data, FitProgress& progress, FitReport& report,
                 SharedFits& shared) const override {
    return FitBlendModel(data, progress, report, shared);
  }
  // After the linear engine and the tree engine: the earlier months and
  // the powers.
  int FitCost() const override;
  bool FitMonth(const std::vector<const FitRace*>& races, int threads, const MonthControl& control,
                LearnModel& m) const override {
    return FitBlendMonth(races, threads, control, m);
  }
  int MonthSteps() const override;

  // Version 6: the engines' powers at the three places, "blend<TAB>pre|tenji"
  // then the linear engine's at first, second and third place and the
  // trees' (tenji when the with-exhibition model was fitted), then the
  // linear engine's lines as version 4 and the trees' as version 5.
  // Version 9 the same lines, its trees grown on the linear part's chances.
  int FileVersion(const LearnModel& m) const override {
    return Stages(m).trees.base ? kBlendOnLinearModelVersion : kBlendModelVersion;
  }
  bool NamedInFile(const LearnModel&) const override { return true; }
  bool InVersion(int version) const override {
    return version == kBlendModelVersion || version == kBlendOnLinearModelVersion;
  }
  QByteArray StageLines(const LearnModel& m) const override {
    const BlendStages& b = Stages(m);
    QString t;
    for (int tenji = 0; tenji < (m.tenjiRaces > 0 ? 2 : 1); ++tenji) {
      const BlendWeights& w = tenji ? b.tenji : b.pre;
      t += u"blend\t"_s + (tenji ? u"tenji"_s : u"pre"_s);
      for (const double v : w.linear) t += u'\t' + ModelNumber(v);
      for (const double v : w.trees) t += u'\t' + ModelNumber(v);
      t += u'\n';
    }
    t += LinearStageLines(b.linear);
    return t.toUtf8() + TreeStageLines(b.trees);
  }
  std::unique_ptr<StagesReader> Reader(int version) const override {
    return std::make_unique<BlendReader>(version);
  }
};

// A blend's power of the linear engine (the trees' is 1 minus it) at each
// place is fitted on each of the last kBlendMonths months of the period
// apart, each month's races predicted by engines fitted only on races
// before it (the last month's by the engines' own fits without it, the
// months before by one pair of engines fitted before the earliest); the
// power kept is the median of the months' (their mean when
// two). Each month's power is drawn towards equal weights by kBlendPenalty
// on the log-likelihood of its places (worth some three thousand races) and
// kept within [kBlendLow, kBlendHigh]. One month whose results are wrong
// (its first and second swapped) then moves the power no further than the
// other months' powers reach (the median lies between them), and never out
// of the bounds: fitted on the last month alone, such a month swung the
// power from 0.78 to 0.03 and the blend read the next month worse than
// either engine (docs/learning.md).
constexpr int kBlendMonths = 3;
constexpr double kBlendPenalty = 100;
constexpr double kBlendPrior = 0.5;
constexpr double kBlendLow = 0.2, kBlendHigh = 0.8;
// The earlier months' pair of engines is fitted on the races of at most
// this many months before the earliest of them: the pair the blend's powers
// were chosen with, walked forward on six months (docs/learning.md), was
// fitted on three; a longer fit's would grow on all its months before
// them (nine of twelve), at three times the cost, for powers that are a
// median with the last month's and drawn towards equal weights.
constexpr int kEarlierFitMonths = 3;
// The most the trees' temperature and surprise of each place, tempered on
// the last month, may lie beyond those of the earlier months' trees: a
// month whose results are wrong sent them to their bounds (a temperature
// of 8), and the blend read the next month worse than its linear engine
// alone. Walked forward on the real months only a later place's surprise
// met its margin now and then, the winner's chances the same to the bit
// (docs/learning.md).
constexpr double kTemperatureMargin = 0.15, kSurpriseMargin = 0.1;

// One place of the races a blend's weight is fitted on: the log-chances of
// the candidates left by each engine, and which came in.
struct BlendPlace {
  std::array<double, 6> linear{}, trees{};
  unsigned candidates = 0;  // bit per starter
  int came = -1;
};

// The penalised log-likelihood of the places at the linear engine's power
// `w` (the trees' 1 - w), with its first and second derivatives: the
// places are a conditional logit whose one feature is the linear engine's
// log-chance less the trees'.
double BlendLikelihood(const std::vector<BlendPlace>& places, double w, double& d1, double& d2) {
  double sum = -kBlendPenalty / 2 * (w - kBlendPrior) * (w - kBlendPrior);
  d1 = -kBlendPenalty * (w - kBlendPrior);
  d2 = -kBlendPenalty;
  for (const BlendPlace& b : places) {
    double top = -1e300;
    std::array<double, 6> v{};
    for (size_t k = 0; k < 6; ++k) {
      if (!(b.candidates & (1u << k))) continue;
      v[k] = w * b.linear[k] + (1 - w) * b.trees[k];
      top = std::max(top, v[k]);
    }
    double z = 0, mean = 0, second = 0;
    for (size_t k = 0; k < 6; ++k) {
      if (!(b.candidates & (1u << k))) continue;
      const double e = std::exp(v[k] - top), x = b.linear[k] - b.trees[k];
      z += e;
      mean += e * x;
      second += e * x * x;
    }
    mean /= z;
    second /= z;
    const auto came = static_cast<size_t>(b.came);
    sum += v[came] - top - std::log(z);
    d1 += b.linear[came] - b.trees[came] - mean;
    d2 -= second - mean * mean;
  }
  return sum;
}

// The places of a race, first, second and third, as far as they are known.
struct BlendRace {
  std::array<BlendPlace, 3> place;
  int known = 0;
};

// The places of race `r` by the two engines' chains (the with-exhibition
// model's when `tenji`), read along its order alone: each place's chances
// given the places before it as it came, the same entries as the whole
// chains' (the trees' scored by the stages' own reading of the rows of
// those places rather than the chain's of every order). Trees grown on a
// linear model's chances read them on `linear`'s, the model they grew on.
void ReadBlendPlaces(const LearnModel& linear, const LearnModel& trees, const FitRace& r, bool tenji,
                     BlendRace& out) {
  constexpr double kTiny = 1e-300;
  const LinearStages& ls = linear.stages.get<LinearStages>();
  const TreeStages& ts = trees.stages.get<TreeStages>();
  const TreeStage(&tt)[3] = tenji ? ts.tenji : ts.pre;
  const int n = r.features.starters;
  const auto a = static_cast<size_t>(std::max(0, r.place[0]));
  const auto s2 = static_cast<size_t>(std::max(0, r.place[1]));
  RaceProbabilities pl;
  ChainAlong(tenji ? ls.tenji : ls.pre, r.features, r.place[0], r.place[1], pl);
  // The trees' chances of the places as the chain makes them: a later
  // place's the chance of the order before it times the stage's.
  std::array<double, 6> first{}, second{};
  std::vector<int> placed;
  unsigned taken = 0;
  for (int st = 0; st < 3; ++st) {
    const int came = r.place[static_cast<size_t>(st)];
    if (came < 0 || came >= n) break;
    std::array<double, 6> q{};
    learntrees::StageChances(tt[st], r.features, placed, q, first[a], ts.base ? &pl : nullptr);
    BlendPlace b;
    b.came = came;
    for (int k = 0; k < n; ++k) {
      if (taken & (1u << k)) continue;
      const auto c = static_cast<size_t>(k);
      double t = q[c];
      if (st == 0) first[c] = t;
      if (st == 1) t = second[c] = first[a] * q[c];
      if (st == 2) t = second[s2] * q[c];
      const double l = st == 0 ? pl.first[c] : st == 1 ? pl.second[a][c] : pl.third[a][s2][c];
      b.linear[c] = std::log(std::max(l, kTiny));
      b.trees[c] = std::log(std::max(t, kTiny));
      b.candidates |= 1u << k;
    }
    out.place[static_cast<size_t>(st)] = b;
    out.known = st + 1;
    taken |= 1u << came;
    placed.push_back(came);
  }
}

// A month a blend's powers are fitted on: its races, and the two engines'
// models that predict them, fitted only on races before them (the trees'
// temperatures on the month itself, as the trees in force have theirs).
struct BlendMonth {
  const LearnModel* linear = nullptr;
  const LearnModel* trees = nullptr;
  std::vector<const FitRace*> races;
};

// The powers of the linear engine that months gave at the three places, a
// power per month whose places were read, for the first model and the
// second.
struct MonthPowers {
  std::array<std::vector<double>, 3> pre, tenji;
  // The temperatures and surprises of the trees that read each month,
  // tempered on it.
  TemperatureSpread temperatures;
};

// The power of the linear engine that gives `places` the highest penalised
// likelihood within the bounds, by Newton's method from the prior.
double FitPower(const std::vector<BlendPlace>& places) {
  // The likelihood is concave in the power: each step halved until it does
  // not fall, kept within the bounds.
  double w = kBlendPrior, d1 = 0, d2 = 0;
  double f = BlendLikelihood(places, w, d1, d2);
  for (int it = 0; it < 50 && d2 < 0; ++it) {
    const double step = -d1 / d2;
    double next = w, nf = f, n1 = 0, n2 = 0;
    for (double t = 1; t > 1e-9; t /= 2) {
      next = std::clamp(w + t * step, kBlendLow, kBlendHigh);
      nf = BlendLikelihood(places, next, n1, n2);
      if (nf >= f) break;
    }
    if (nf < f) break;
    const bool done = std::abs(next - w) < 1e-7;
    w = next, f = nf, d1 = n1, d2 = n2;
    if (done) break;
  }
  return w;
}

// The places of a month's races (those whose exhibition is known when
// `tenji`) by its engines, read on `threads` threads, by place; taken in
// race order whatever the threads.
std::array<std::vector<BlendPlace>, 3> MonthPlaces(const BlendMonth& month, bool tenji, int threads) {
  std::vector<const FitRace*> read;
  for (const FitRace* r : month.races) {
    if (!tenji || r->features.tenji) read.push_back(r);
  }
  const size_t parts = static_cast<size_t>(std::max(1, threads));
  std::vector<BlendRace> each(read.size());
  // A failure on any thread is raised on the calling one, once all ended.
  std::vector<std::exception_ptr> errors(parts);
  const auto work = [&](size_t part) {
    try {
      for (size_t k = part; k < read.size(); k += parts)
        ReadBlendPlaces(*month.linear, *month.trees, *read[k], tenji, each[k]);
    } catch (...) {
      errors[part] = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> workers;
    for (size_t part = 1; part < parts; ++part) workers.emplace_back(work, part);
    work(0);
  }
  for (const std::exception_ptr& e : errors) {
    if (e) std::rethrow_exception(e);
  }
  std::array<std::vector<BlendPlace>, 3> places;
  for (const BlendRace& r : each) {
    for (int st = 0; st < r.known; ++st)
      places[static_cast<size_t>(st)].push_back(r.place[static_cast<size_t>(st)]);
  }
  return places;
}

// Adds to `powers` the powers of the linear engine that `month`'s places
// give at the three places, for the first model or the second (`tenji`:
// the races whose exhibition is known, only when the month's engines both
// fitted their with-exhibition model).
void AddMonthPowers(const BlendMonth& month, bool tenji, int threads,
                    std::array<std::vector<double>, 3>& powers) {
  if (tenji && (!TenjiFitted(*month.linear) || !TenjiFitted(*month.trees))) return;
  const std::array<std::vector<BlendPlace>, 3> places = MonthPlaces(month, tenji, threads);
  for (size_t st = 0; st < 3; ++st) {
    if (!places[st].empty()) powers[st].push_back(FitPower(places[st]));
  }
}

// The engines' powers at the three places: the median of the months'
// powers at each.
BlendWeights MedianPowers(std::array<std::vector<double>, 3> powers) {
  BlendWeights out;
  for (size_t st = 0; st < 3; ++st) {
    std::vector<double>& p = powers[st];
    std::sort(p.begin(), p.end());
    const size_t n = p.size();
    const double w = n == 0 ? kBlendPrior : n % 2 == 1 ? p[n / 2] : (p[n / 2 - 1] + p[n / 2]) / 2;
    out.linear[st] = w;
    out.trees[st] = 1 - w;
  }
  return out;
}

// The blend of a linear model and trees (fitted on the same period) with the
// powers fitted on `races` (a month neither was fitted on) by `heldLinear`,
// the linear model without that month, and `trees`, and the `earlier`
// months' powers, each fitted by that month's own engines. The trees'
// temperatures and surprises, tempered on `races`, are kept within a
// margin of the earlier months' trees' (the powers are fitted at those).
// The with-exhibition model is the blend's only when both engines fitted
// it.
LearnModel Join(const LearnModel& linear, const LearnModel& heldLinear, const LearnModel& trees,
                const std::vector<const FitRace*>& races, const MonthPowers& earlier, int threads) {
  LearnModel m = linear;
  m.calibration = {};  // the blend's chances are calibrated on their own
  BlendStages b{linear.stages.get<LinearStages>(), trees.stages.get<TreeStages>(), {}, {}};
  if (!TenjiFitted(linear) || !TenjiFitted(trees) || !TenjiFitted(heldLinear)) {
    m.tenjiRaces = 0;
    for (TreeStage& st : b.trees.tenji) st.booster = nullptr;
  }
  BoundTemperatures(earlier.temperatures, kTemperatureMargin, kSurpriseMargin, b.trees);
  LearnModel tempered = trees;
  tempered.stages = b.trees;
  // The trees read the month on the chances of the linear model they grew
  // on, which was not fitted on it either.
  TreeStages& readBy = tempered.stages.get<TreeStages>();
  if (readBy.base) readBy.base = std::make_shared<const LinearStages>(heldLinear.stages.get<LinearStages>());
  const BlendMonth last{&heldLinear, &tempered, races};
  MonthPowers powers = earlier;
  AddMonthPowers(last, false, threads, powers.pre);
  b.pre = MedianPowers(powers.pre);
  m.stages = std::move(b);
  if (TenjiFitted(m)) {
    AddMonthPowers(last, true, threads, powers.tenji);
    m.stages.get<BlendStages>().tenji = MedianPowers(powers.tenji);
  }
  return m;
}

// The powers of the months before `before` (the first day of the last month
// a blend's powers are fitted on) that they are also fitted on, up to
// kBlendMonths - 1 of them, the latest first: each month read by one linear
// model and the trees grown on its chances (as the tree engine's, by its
// settings), fitted on the races of `races` before the
// earliest of them within the period from `datFrom`, those of its last
// kEarlierFitMonths months when they are kMinFitRaces or more (the trees tempered on
// each month apart, as the trees for the last month are on it, their
// temperatures and surprises kept beside the powers). The months reach back
// as far as kMinFitRaces races or more come before the earliest. The
// engines are dropped once their powers are read. The linear model's fit
// starts from `nearer` (the linear model fitted on the races before
// `before`: its optimum lies near, and Newton's method reaches the same
// one in fewer steps). `control` stops the fits (false when stopped);
// `told(k, of)`, when given, that k of the `of` fits have ended (the
// linear model, then the trees).
bool FitEarlierMonths(const std::vector<const FitRace*>& races, double datFrom, double before, int threads,
                      const LearnModel& nearer, const MonthControl& control, MonthPowers& out,
                      const std::function<void(int, int)>& told = {}) {
  out = MonthPowers{};
  // The first day of each month, latest first, and of the one before the
  // earliest taken.
  std::vector<double> starts{before};
  for (int k = 1; k < kBlendMonths; ++k) {
    const double from = TemperatureFrom(datFrom, starts.back() - 1);
    if (from <= datFrom) break;
    starts.push_back(from);
  }
  std::vector<const FitRace*> prior;
  while (starts.size() > 1) {
    prior.clear();
    for (const FitRace* r : races) {
      if (r->date < starts.back()) prior.push_back(r);
    }
    if (static_cast<int>(prior.size()) >= kMinFitRaces) break;
    starts.pop_back();
  }
  if (starts.size() < 2) return true;
  // The last kEarlierFitMonths months of them, when those are enough.
  const double priorFrom = std::max(datFrom, vt::AddMonths(starts.back(), -kEarlierFitMonths));
  std::vector<const FitRace*> recent;
  for (const FitRace* r : prior) {
    if (r->date >= priorFrom) recent.push_back(r);
  }
  if (static_cast<int>(recent.size()) >= kMinFitRaces) {
    prior = std::move(recent);
    datFrom = priorFrom;
  }
  const auto tell = [&](int k) {
    if (told) told(k, 2);
  };
  LearnModel linear, grown;
  linear.datFrom = grown.datFrom = datFrom;
  linear.datTo = grown.datTo = starts.back() - 1;
  linear.penalty = kPenalty;
  if (nearer.stages.holds<LinearStages>()) linear.stages = nearer.stages.get<LinearStages>();
  const auto staged = [] {};
  if (!FitStages(prior, TenjiRaces(prior), threads, control.step, staged, linear)) return false;
  tell(1);
  // Two places side by side, as the tree engine's trees, which grew before
  // (only their models held, the fit's peak of memory the larger growth's).
  // The trees are the same on any number of threads.
  if (!GrowTrees(prior, threads, control.poll, BaseTreeSettings(), grown,
                 std::make_shared<const LinearStages>(linear.stages.get<LinearStages>())))
    return false;
  prior = {};
  tell(2);
  for (size_t k = 1; k < starts.size(); ++k) {
    std::vector<const FitRace*> month;
    for (const FitRace* r : races) {
      if (r->date >= starts[k] && r->date < starts[k - 1]) month.push_back(r);
    }
    if (month.empty()) continue;
    LearnModel trees = grown;
    trees.datTo = starts[k - 1] - 1;
    if (!FitTemperatures(month, trees, control.going, threads)) return false;
    AddTemperatures(trees, out.temperatures);
    const BlendMonth read{&linear, &trees, std::move(month)};
    AddMonthPowers(read, false, threads, out.pre);
    AddMonthPowers(read, true, threads, out.tenji);
  }
  return true;
}

// The blend's fit in twelfths: the linear engine's fit and the tree
// engine's (none when another engine's fit on the same reading made them),
// the engines of the earlier months the blend's powers are fitted on, then
// the powers (three readings of the month kept out).
constexpr int kBlendShares = 12, kLinearShare = 6, kTreesShare = 3, kEarlierShare = 2, kBlendReadings = 3;

int BlendEngine::FitCost() const { return kBlendShares - kLinearShare - kTreesShare; }

// The blend of a month walked forward: the linear model and the trees on
// its chances as the tree engine's (FitTreeMonth); the powers on the last
// month of the period, by the linear model of the months before it, and on
// the months before that by their own engines.
bool FitBlendMonth(const std::vector<const FitRace*>& races, int threads, const MonthControl& control,
                   LearnModel& m) {
  const double held = TemperatureFrom(m.datFrom, m.datTo);
  std::vector<const FitRace*> grow, temper;
  for (const FitRace* r : races) (r->date < held ? grow : temper).push_back(r);
  // The linear model without the last month; the linear model kept, from
  // where the first stands; the trees grown on the first's chances and
  // kept on the second's; then the earlier months' engines (the smaller
  // growth in the memory the larger freed), dropped once read.
  LearnModel heldLinear = m;
  const auto staged = [] {};
  if (!FitStages(grow, TenjiRaces(grow), threads, control.step, staged, heldLinear)) return false;
  m.stages = heldLinear.stages;
  if (!FitStages(races, TenjiRaces(races), threads, control.step, staged, m)) return false;
  LearnModel trees = m;
  if (!FitTreesOnLinear(grow, temper, heldLinear, m, threads, control, trees)) return false;
  MonthPowers earlier;
  if (!FitEarlierMonths(grow, m.datFrom, held, threads, heldLinear, control, earlier)) return false;
  m = Join(m, heldLinear, trees, temper, earlier, threads);
  return true;
}

// The two linear models and the trees of the last month, then the
// earlier months' pair.
int BlendEngine::MonthSteps() const { return 2 * BaseTreeSettings().rounds + 3 * kMaxIterations; }

}  // namespace

namespace {

// The least chance a blend reads of either engine (a chance that came out
// as 0 still has a logarithm).
constexpr double kTinyChance = 1e-300;
}  // namespace

void BlendChains(const RaceProbabilities& linear, const RaceProbabilities& trees, const BlendWeights& weights,
                 RaceProbabilities& p) {
  p = RaceProbabilities{};
  const int n = linear.starters;
  p.starters = n;
  // A place's chances given the places before: the two chains' chances of
  // the orders so far differ from their chances at the place by a factor
  // the same for every candidate, which the normalising takes out.
  const auto place = [n, &weights](int at, unsigned taken, const auto& a, const auto& b,
                                   std::array<double, 6>& out) {
    const double wl = weights.linear[static_cast<size_t>(at)], wt = weights.trees[static_cast<size_t>(at)];
    std::array<double, 6> v{};
    double top = -1e300;
    for (int k = 0; k < n; ++k) {
      const auto i = static_cast<size_t>(k);
      if (taken & (1u << k)) continue;
      v[i] = wl * std::log(std::max(a(i), kTinyChance)) + wt * std::log(std::max(b(i), kTinyChance));
      top = std::max(top, v[i]);
    }
    double sum = 0;
    for (int k = 0; k < n; ++k) {
      const auto i = static_cast<size_t>(k);
      out[i] = (taken & (1u << k)) ? 0 : std::exp(v[i] - top);
      sum += out[i];
    }
    for (double& x : out) x = sum > 0 ? x / sum : 0;
  };
  if (n == 0) return;
  place(
      0, 0, [&](size_t i) { return linear.first[i]; }, [&](size_t i) { return trees.first[i]; }, p.first);
  std::array<double, 6> s2{}, s3{};
  for (int i = 0; i < n && n >= 2; ++i) {
    const auto a = static_cast<size_t>(i);
    place(
        1, 1u << i, [&](size_t j) { return linear.second[a][j]; },
        [&](size_t j) { return trees.second[a][j]; }, s2);
    for (int j = 0; j < n; ++j) {
      if (j == i) continue;
      const auto b = static_cast<size_t>(j);
      p.second[a][b] = p.first[a] * s2[b];
      if (n < 3) continue;
      place(
          2, (1u << i) | (1u << j), [&](size_t k) { return linear.third[a][b][k]; },
          [&](size_t k) { return trees.third[a][b][k]; }, s3);
      for (int k = 0; k < n; ++k) {
        if (k != i && k != j)
          p.third[a][b][static_cast<size_t>(k)] = p.second[a][b] * s3[static_cast<size_t>(k)];
      }
    }
  }
}

const LearnEngine& BlendLearnEngine() {
  static const BlendEngine engine;
  return engine;
}

LearnModel BlendLinearPart(const LearnModel& blend) {
  LearnModel m = blend;
  m.stages = Stages(blend).linear;
  // A blend predicts a race known with the exhibition by its first models
  // unless both engines fitted their second: so does its part of either.
  if (!BlendLearnEngine().TenjiFitted(blend)) m.tenjiRaces = 0;
  return m;
}

LearnModel BlendTreesPart(const LearnModel& blend) {
  LearnModel m = blend;
  m.stages = Stages(blend).trees;
  if (!BlendLearnEngine().TenjiFitted(blend)) m.tenjiRaces = 0;
  return m;
}

namespace {

// The blend's model of the fit's period: the linear engine's and the tree
// engine's (shared with the other engines fitted on the same reading), the
// earlier months' powers (their engines grown after the tree engine's, the
// smaller growth in the memory the larger freed, and dropped once read),
// then the powers on the month kept out.
LearnModel FitBlendModel(const FitData& fitData, FitProgress& progress, FitReport& out, SharedFits& shared) {
  const LinearFit* linear = nullptr;
  {
    PartProgress part(progress, 0, kLinearShare, kBlendShares);
    linear = &SharedLinearFit(fitData, part, shared);
  }
  const LearnModel& heldLinear = linear->heldOut;
  // The blend's weights on the month kept out and the months before it,
  // each half of the month kept out measured by the weights fitted on the
  // other half and those months, as the trees' temperatures.
  std::vector<const FitRace*> fit, half[2], held;
  std::vector<size_t> holdout;
  SplitHoldout(fitData, fit, holdout);
  for (size_t k = 0; k < holdout.size(); ++k) {
    half[k % 2].push_back(&fitData.loaded.races[holdout[k]]);
    held.push_back(&fitData.loaded.races[holdout[k]]);
  }
  const int threads = FitThreads(fitData.spec.threads);
  const TreesFit* trees = nullptr;
  {
    PartProgress part(progress, kLinearShare, kTreesShare, kBlendShares);
    trees = &SharedTreesFit(fitData, part, shared, *linear);
  }
  MonthPowers earlier;
  {
    PartProgress part(progress, kLinearShare + kTreesShare, kEarlierShare, kBlendShares);
    const MonthControl control{[&](int) { return !part.Cancelled(); },
                               [&](int, int) { return !part.Cancelled(); },
                               [&] { return !part.Cancelled(); }};
    if (!FitEarlierMonths(fit, fitData.spec.datFrom, fitData.datHoldout, threads, heldLinear, control,
                          earlier, [&](int done, int of) { part.Step(done, of); }))
      Cancelled();
  }
  // Each reading of the month's races for the weights is a step of the
  // blend's share of the bar; a stop asked for meanwhile ends the fit
  // before the next.
  constexpr int kWeightsFrom = kLinearShare + kTreesShare + kEarlierShare;
  PartProgress part(progress, kWeightsFrom, kBlendShares - kWeightsFrom, kBlendShares);
  int read = 0;
  const auto next = [&] {
    if (read > 0) part.Step(read, kBlendReadings);
    ++read;
    if (part.Cancelled()) Cancelled();
  };
  LearnModel halves[2];
  for (int h = 0; h < 2; ++h) {
    next();
    halves[h] =
        Join(heldLinear, heldLinear, trees->halves[static_cast<size_t>(h)], half[1 - h], earlier, threads);
  }
  FitReport& report = out;
  report = FitReport{};
  MeasureHoldout(
      fitData, holdout, [&](size_t h) -> const LearnModel& { return halves[h % 2]; }, report);
  next();
  LearnModel m = Join(linear->model, heldLinear, trees->model, held, earlier, threads);
  report.races = m.races;
  KeepFigures(report, m);
  progress.Step(1, 1);
  return m;
}

}  // namespace

}  // namespace basYosoLearn

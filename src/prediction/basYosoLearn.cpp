/*
 * Turns a fitted model and a race into probabilities for the finishing orders, and writes them
 * into the racers' records and the exacta and trifecta tables. Work that depends on the kind of
 * model goes through EngineOf, which picks the engine from the stages the model holds; the chain
 * and blend functions here do the arithmetic over places. CalcYosoLearn makes the features, asks
 * ModelProbabilities for the chances, sums them per place and maps feature rows back to boats. The
 * model in force sits in one shared slot, read and replaced atomically, while the prediction
 * functions take their model as an argument. The rest picks a race's marked starter, reads race
 * rows and compares fitted engines.
 */
#include "prediction/basYosoLearn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <atomic>
#include <cmath>
#include <optional>
#include <span>

#include "common/basModule.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "platform/atomicfile.h"
#include "platform/boostedtrees.h"
#include "platform/inputlimits.h"
#include "platform/processors.h"
#include "platform/vbconvert.h"
#include "platform/vberror.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoFactors.h"
#include "prediction/basYosoLearnCourse.h"
#include "prediction/basYosoLearnStages.h"
#include "prediction/learnengine.h"
#include "prediction/learntrees.h"

using namespace Qt::StringLiterals;

namespace basYosoLearn {

namespace {

using basYosoCommon::NullDouble;
using basYosoCommon::NullInt;
using basYosoCommon::YosoSenshu;

// Never destroyed: a model in force at exit may hold trees the library grew,
// which it can no longer free once its own statics are gone (the process
// aborted at exit after a fit was put in force).
std::shared_ptr<const LearnModel>& ModelSlot() {
  // The pointer is created on first use and is null until InstallModel stores a model. Go through
  // CurrentModel and InstallModel, whose atomic operations let one thread replace the model while
  // others read it.
  static auto* slot = new std::shared_ptr<const LearnModel>;
  return *slot;
}

// Softmax of the stage over the starters not in `taken`. A stage of the
// first model reads the features of a race known with the exhibition
// through PreColumns().
void Softmax(const LearnStage& st, const RaceFeatures& race, unsigned taken, std::array<double, 6>& out) {
  const std::array<double, 6> u = FeatureScores(st, race);
  // The highest score is subtracted before exponentiating, so the largest exponent is 0 and large
  // scores cannot overflow. Scores 800 and 799 become 1 and 0.368, which normalise to 0.731 and
  // 0.269.
  double top = -1e300;
  for (int r = 0; r < race.starters; ++r) {
    if (!(taken & (1u << r))) top = std::max(top, u[static_cast<size_t>(r)]);
  }
  double sum = 0;
  for (int r = 0; r < 6; ++r) {
    // Bits of `taken` are feature rows, not boat numbers. Rows past the starters and rows already
    // placed get 0 and so add nothing to the sum.
    const bool in = r < race.starters && !(taken & (1u << r));
    out[static_cast<size_t>(r)] = in ? std::exp(u[static_cast<size_t>(r)] - top) : 0;
    sum += out[static_cast<size_t>(r)];
  }
  // The sum is 0 when no candidate is left; the output then stays all zeros instead of dividing by
  // zero.
  if (sum > 0) {
    for (double& v : out) v /= sum;
  }
}

}  // namespace

bool WeighsCourseFigures(const LearnModel& model) { return EngineOf(model).WeighsCourseFigures(model); }

bool TenjiFitted(const LearnModel& model) { return EngineOf(model).TenjiFitted(model); }

bool UsesTenjiModel(const LearnModel& model, const YosoSenshuArray& senshu) {
  return TenjiKnown(senshu) && TenjiFitted(model);
}

void ChainProbabilities(const LearnStage (&stages)[3], const RaceFeatures& race, RaceProbabilities& p) {
  ChainAlong(stages, race, -1, -1, p);
}

void ChainAlong(const LearnStage (&stages)[3], const RaceFeatures& race, int first, int second,
                RaceProbabilities& p) {
  p = RaceProbabilities{};
  p.starters = race.starters;
  const int n = race.starters;
  if (n == 0) return;
  Softmax(stages[0], race, 0, p.first);
  // Stages that read the courses of placed boats are worked out by LaterPlaces, which is handed
  // `p` with the winner's chances already in it.
  if (HasPlacedStages(stages)) {
    LaterPlaces(stages, race, p, first, second);
    return;
  }
  std::array<double, 6> s2{}, s3{};
  for (int i = 0; i < n; ++i) {
    // A lone starter has a chance to win but no second place to fill.
    if (n < 2) break;
    if (first >= 0 && i != first) continue;
    Softmax(stages[1], race, 1u << i, s2);
    for (int j = 0; j < n; ++j) {
      if (j == i) continue;
      // The tables hold joint chances, not conditional ones. If i wins with 0.5, j follows with
      // 0.4 and k then with 0.25, second holds 0.2 and third holds 0.05.
      const double pij = p.first[static_cast<size_t>(i)] * s2[static_cast<size_t>(j)];
      p.second[static_cast<size_t>(i)][static_cast<size_t>(j)] = pij;
      // The filter on `second` comes after the pair is stored, so the row of second places after
      // `first` is complete even when third places are wanted for one pair.
      if (n < 3 || (first >= 0 && second >= 0 && j != second)) continue;
      Softmax(stages[2], race, (1u << i) | (1u << j), s3);
      for (int k = 0; k < n; ++k) {
        if (k == i || k == j) continue;
        p.third[static_cast<size_t>(i)][static_cast<size_t>(j)][static_cast<size_t>(k)] =
            pij * s3[static_cast<size_t>(k)];
      }
    }
  }
}

namespace {
// The least chance a blend reads of either engine (a chance that came out
// as 0 still has a logarithm).
constexpr double kTinyChance = 1e-300;
}  // namespace

void BlendChains(const RaceProbabilities& linear, const RaceProbabilities& trees, const BlendWeights& weights,
                 RaceProbabilities& p) {
  // The result is cleared before the inputs are read, so `p` must not be the same object as
  // `linear` or `trees`.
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
      // A weighted sum of logarithms is the logarithm of the product of powers. With both weights
      // 1, chances 0.8 and 0.2 from one engine and 0.5 and 0.5 from the other give products 0.4
      // and 0.1, normalised to 0.8 and 0.2.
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
      // The second place is stored as a joint chance before the third is worked out, because the
      // third is multiplied onto it below.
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

void ModelProbabilities(const LearnModel& model, const RaceFeatures& race, RaceProbabilities& p) {
  const LearnEngine& engine = EngineOf(model);
  engine.Probabilities(model, race, race.tenji && engine.TenjiFitted(model), p);
}

WinTerms WinContributions(const LearnModel& model, const RaceFeatures& race) {
  return EngineOf(model).WinContributions(model, race);
}

const LearnEngine& EngineOf(const LearnModel& model) { return EngineOf(model.EngineKind()); }

const LearnEngine& EngineOf(Engine engine) {
  switch (engine) {
    case Engine::Trees: return TreesLearnEngine();
    case Engine::Blend: return BlendLearnEngine();
    // Linear is also the fallback for a value outside the enum, so a reference can be returned on
    // every path.
    default: return LinearLearnEngine();
  }
}

QString EngineName(Engine engine) { return EngineOf(engine).Name(); }

QString EngineCaption(Engine engine) { return EngineOf(engine).Caption(); }

bool EngineFromName(const QString& name, Engine& engine) {
  for (const Engine e : kEngines) {
    if (EngineOf(e).Name() == name) {
      engine = e;
      return true;
    }
  }
  // On an unknown name `engine` keeps the value the caller gave it.
  return false;
}

// The returned pointer shares ownership, so the model stays alive for its holder even if another
// is installed meanwhile.
std::shared_ptr<const LearnModel> CurrentModel() { return std::atomic_load(&ModelSlot()); }

bool FittedWithin(const LearnModel& model, double datFrom, double datTo) {
  // Both ends are inclusive. A model fitted on days 100 to 200 overlaps a test of 200 to 230
  // through day 200, but not one of 201 to 230.
  return model.datFrom <= datTo && datFrom <= model.datTo;
}

int MarkedStarter(const RaceProbabilities& p) {
  const int n = p.starters;
  int best = -1;
  double bestShisu = 0;
  for (int i = 0; i < n; ++i) {
    const auto a = static_cast<size_t>(i);
    double k2 = 0, k3 = 0;
    for (int j = 0; j < n; ++j) {
      // As the entries are joint chances, summing over the boats placed before gives this
      // starter's chance of coming exactly second, and below exactly third. Entries that repeat a
      // starter are 0 and do no harm.
      k2 += p.second[static_cast<size_t>(j)][a];
      for (int k = 0; k < n; ++k) k3 += p.third[static_cast<size_t>(j)][static_cast<size_t>(k)][a];
    }
    double v = 0;
    switch (basData::intYosoIndicator) {
      case 1: v = p.first[a]; break;
      case 2: v = p.first[a] + k2; break;
      case 3: v = p.first[a] + k2 + k3; break;
      default: return -1;
    }
    // The strict comparison keeps the earlier row on a tie; the test on `best` lets the first row
    // in whatever its value.
    if (best < 0 || v > bestShisu) {
      best = i;
      bestShisu = v;
    }
  }
  return best;
}

bool HasModel() { return CurrentModel() != nullptr; }

void InstallModel(std::shared_ptr<const LearnModel> model) {
  std::atomic_store(&ModelSlot(), std::move(model));
}

void CalcYosoLearn(const LearnModel& model, YosoSenshuArray& senshu, bool blnShinnyuKotei, int intJyo,
                   qint16 intIndicator) {
  basYosoCommon::NirentanTable nirentan;
  basYosoCommon::SanrentanTable sanrentan;
  CalcYosoLearn(model, senshu, blnShinnyuKotei, nirentan, sanrentan, intJyo, intIndicator);
}

void CalcYosoLearn(const LearnModel& model, YosoSenshuArray& senshu, bool blnShinnyuKotei,
                   basYosoCommon::NirentanTable& nirentan, basYosoCommon::SanrentanTable& sanrentan,
                   int intJyo, qint16 intIndicator) {
  CalcYosoLearn(model, senshu, blnShinnyuKotei, nirentan, sanrentan, intJyo, RaceDetails{}, intIndicator);
}

void CalcYosoLearn(const LearnModel& model, YosoSenshuArray& senshu, bool blnShinnyuKotei,
                   basYosoCommon::NirentanTable& nirentan, basYosoCommon::SanrentanTable& sanrentan,
                   int intJyo, const RaceDetails& details, qint16 intIndicator) {
  // Settled before the features are made, since MakeFeatures takes the choice as an argument.
  const bool tenji = UsesTenjiModel(model, senshu);
  RaceFeatures race;
  MakeFeatures(senshu, blnShinnyuKotei, tenji, race, intJyo, details);
  RaceProbabilities p;
  ModelProbabilities(model, race, p);
  const int n = race.starters;
  std::array<double, 6> k1{}, k2{}, k3{};
  for (int i = 0; i < n; ++i) {
    k1[static_cast<size_t>(i)] = p.first[static_cast<size_t>(i)];
    for (int j = 0; j < n; ++j) {
      k2[static_cast<size_t>(j)] += p.second[static_cast<size_t>(i)][static_cast<size_t>(j)];
      for (int k = 0; k < n; ++k)
        k3[static_cast<size_t>(k)] +=
            p.third[static_cast<size_t>(i)][static_cast<size_t>(j)][static_cast<size_t>(k)];
    }
  }
  // Everything is set to null first because the loop below visits starters alone; without this, a
  // boat that does not start would keep figures from an earlier calculation.
  for (YosoSenshu& s : senshu) {
    s.Kakuritsu1 = s.Kakuritsu2 = s.Kakuritsu3 = s.Rentai2 = s.Rentai3 = s.YosoShisu = vt::null;
  }
  for (auto& row : nirentan) row.fill(vt::null);
  for (auto& table : sanrentan) {
    for (auto& row : table) row.fill(vt::null);
  }
  for (int r = 0; r < n; ++r) {
    // Probabilities are indexed by feature row and records by boat; race.boat converts one to the
    // other, here and for the order tables.
    YosoSenshu& s = senshu[static_cast<size_t>(race.boat[static_cast<size_t>(r)])];
    const auto i = static_cast<size_t>(r);
    s.Kakuritsu1 = k1[i];
    s.Kakuritsu2 = k2[i];
    s.Kakuritsu3 = k3[i];
    s.Rentai2 = k1[i] + k2[i];
    s.Rentai3 = k1[i] + k2[i] + k3[i];
    switch (intIndicator) {
      case 1: s.YosoShisu = s.Kakuritsu1; break;
      case 2: s.YosoShisu = s.Rentai2; break;
      case 3: s.YosoShisu = s.Rentai3; break;
      default: s.YosoShisu = vt::null; break;
    }
    for (int c = 0; c < n; ++c) {
      if (c == r) continue;
      const auto b = static_cast<size_t>(race.boat[static_cast<size_t>(c)]);
      const auto a = static_cast<size_t>(race.boat[i]);
      nirentan[a][b] = p.second[i][static_cast<size_t>(c)];
      for (int d = 0; d < n; ++d) {
        if (d == r || d == c) continue;
        sanrentan[a][b][static_cast<size_t>(race.boat[static_cast<size_t>(d)])] =
            p.third[i][static_cast<size_t>(c)][static_cast<size_t>(d)];
      }
    }
  }
  // Ranking runs before the index is multiplied by 100 and passed through LimitShisu, so it sees
  // the plain probabilities.
  basYosoCommon::RankYosoShisu(senshu);
  for (YosoSenshu& s : senshu) {
    if (!s.YosoShisu.isNull()) s.YosoShisu = basYosoCommon::LimitShisu(100 * s.YosoShisu.value());
  }
}

int Venue(const YosoRows& rsKaisaiRace) {
  const vt::Variant v = rsKaisaiRace.Value(u"場コード"_s);
  return v.isNull() ? 0 : vt::CInt(v);
}

RaceDetails RaceDetailsOf(const YosoRows& rsKaisaiRace) {
  const auto value = [&rsKaisaiRace](const QString& column) -> std::optional<int> {
    // A query without the column gives an unknown value here, the same as a null, so a missing
    // wind is never taken for a wind of 0.
    const int at = rsKaisaiRace.FindColumn(column);
    if (at < 0) return std::nullopt;
    const vt::Variant v = rsKaisaiRace.Value(at);
    if (v.isNull()) return std::nullopt;
    return vt::CInt(v);
  };
  return {value(u"風速"_s), value(u"波高"_s), value(u"競走種別コード"_s)};
}

bool ShinnyuKotei(const YosoRows& rsKaisaiRace) {
  const vt::Variant v = rsKaisaiRace.Value(u"進入固定"_s);
  return !v.isNull() && vt::CBool(v);
}

void CalcYosoLearn(const LearnModel& model, YosoSenshuArray& senshu, const YosoRows& rsKaisaiRace,
                   basYosoCommon::NirentanTable& nirentan, basYosoCommon::SanrentanTable& sanrentan,
                   qint16 intIndicator) {
  const bool kotei = ShinnyuKotei(rsKaisaiRace);
  const int jyo = Venue(rsKaisaiRace);
  const RaceDetails details = RaceDetailsOf(rsKaisaiRace);
  vt::ClearUpperVectorState();
  CalcYosoLearn(model, senshu, kotei, nirentan, sanrentan, jyo, details, intIndicator);
}

size_t ProposedEngine(const std::array<FitReport, 3>& reports, size_t current) {
  size_t best = current;
  for (size_t e = 0; e < reports.size(); ++e) {
    // An engine without measured races has a default log-likelihood of 0, which would beat real,
    // negative ones. Hence the count is checked first, and an unmeasured `current` gives way to
    // the first measured engine.
    if (reports[e].learned.races > 0 &&
        (reports[best].learned.races == 0 ||
         reports[e].learned.logLikelihood > reports[best].learned.logLikelihood))
      best = e;
  }
  // With no figures for the current engine there is no lead to measure, so the margin is skipped;
  // if no engine was measured, `best` is still `current`. Otherwise, against a current -1.200, a
  // best of -1.196 leads by 0.004 and changes nothing, while -1.194 leads by 0.006 and is
  // proposed.
  if (reports[current].learned.races == 0) return best;
  return reports[best].learned.logLikelihood > reports[current].learned.logLikelihood + kProposeMargin
             ? best
             : current;
}

}  // namespace basYosoLearn

#include "prediction/learntrees.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/processors.h"
#include "platform/vberror.h"

namespace learntrees {

namespace {

using vt::trees::Table;

// The columns of the features that are the courses 2..6 and "course not
// known" (the first columns of either model's features).
constexpr int kCourseColumns = 5;
constexpr int kCourseUnknownColumn = 10;
// The least curvature a row's loss gives the trees.
constexpr float kMinHessian = 1e-6f;

// The feature row of starter `r` as a model of `features` columns reads it:
// a race known with the exhibition holds the second model's features, which
// the first model reads through PreColumns. A model fitted before the last
// features were added (basYosoLearn::EarlierFeatures) reads the first
// ones of its list.
void AppendFeatures(const RaceFeatures& race, int r, int features, std::vector<float>& out) {
  const int q = race.starters > 0 ? static_cast<int>(race.x.size()) / race.starters : features;
  const float* x = race.x.data() + static_cast<size_t>(r) * static_cast<size_t>(q);
  const bool first = features == static_cast<int>(basYosoLearn::FeatureNames(false).size()) ||
                     basYosoLearn::EarlierFeatures(features, false);
  const bool second = features == static_cast<int>(basYosoLearn::FeatureNames(true).size()) ||
                      basYosoLearn::EarlierFeatures(features, true);
  if (q == features || (race.tenji ? second : (first && features < q))) {
    out.insert(out.end(), x, x + features);
    return;
  }
  const std::vector<int>& columns = basYosoLearn::PreColumns();
  if (!race.tenji || !first || features > static_cast<int>(columns.size()))
    vt::Raise(vt::ErrFailure, QStringLiteral("学習予想の特徴量の数が合いません。"));
  for (size_t k = 0; k < static_cast<size_t>(features); ++k) out.push_back(x[columns[k]]);
}

float CourseValue(const RaceFeatures& race, int starter) {
  const int c = CourseOf(race, starter);
  return c == 0 ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(c);
}

// The rows of one race at a stage: a row per starter not in `placed`, its
// features then the placed boats' courses. Returns the starters in row order.
std::vector<int> AppendRows(const RaceFeatures& race, const std::vector<int>& placed, int features,
                            std::vector<float>& out) {
  std::vector<int> who;
  for (int r = 0; r < race.starters; ++r) {
    if (std::find(placed.begin(), placed.end(), r) != placed.end()) continue;
    AppendFeatures(race, r, features, out);
    for (int s : placed) out.push_back(CourseValue(race, s));
    who.push_back(r);
  }
  return who;
}

// The places before `stage` when they and the stage's own are known and two
// boats at least are left to choose from.
bool Placed(const FitRace& race, int stage, std::vector<int>& placed) {
  placed.clear();
  for (int s = 0; s <= stage; ++s) {
    if (race.place[static_cast<size_t>(s)] < 0) return false;
    if (s < stage) placed.push_back(race.place[static_cast<size_t>(s)]);
  }
  return race.features.starters - stage >= 2;
}

// The rows of a stage over many races: the races that take part, where
// each race's rows begin (one more entry at the end), the row that took the
// place, and (when asked for) the table of the rows.
struct StageRows {
  std::vector<const FitRace*> races;
  Table table;
  std::vector<int> begin{0};
  std::vector<int> chosen;
};

StageRows MakeRows(const std::vector<const FitRace*>& races, int stage, int features, bool values) {
  StageRows rows;
  rows.table.cols = Columns(features, stage);
  std::vector<int> placed;
  std::vector<float> dropped;
  for (const FitRace* race : races) {
    if (!Placed(*race, stage, placed)) continue;
    dropped.clear();
    const std::vector<int> who =
        AppendRows(race->features, placed, features, values ? rows.table.values : dropped);
    const auto at = std::find(who.begin(), who.end(), race->place[static_cast<size_t>(stage)]);
    if (at == who.end()) vt::Raise(vt::ErrFailure, QStringLiteral("学習予想の着順が出走艇と合いません。"));
    rows.races.push_back(race);
    rows.chosen.push_back(rows.begin.back() + static_cast<int>(at - who.begin()));
    rows.begin.push_back(rows.begin.back() + static_cast<int>(who.size()));
  }
  rows.table.rows = rows.begin.back();
  return rows;
}

// The races whose rows go to the library in one batch: a year's rows as
// floats would stand beside the library's bins of them (four times their
// size) while it reads them.
constexpr size_t kBatchRaces = 2048;

// The rows of `rows` (made without their table) a batch of races at a time,
// into `batch`; `next` is the next race.
vt::trees::RowBatches Batches(const StageRows& rows, int stage, int features, Table& batch, size_t& next) {
  return vt::trees::RowBatches{rows.table.cols, [&next] { next = 0; },
                               [&rows, stage, features, &batch, &next]() -> const Table* {
                                 if (next >= rows.races.size()) return nullptr;
                                 const size_t end = std::min(rows.races.size(), next + kBatchRaces);
                                 batch.cols = rows.table.cols;
                                 batch.values.clear();
                                 std::vector<int> placed;
                                 for (; next < end; ++next) {
                                   Placed(*rows.races[next], stage, placed);
                                   AppendRows(rows.races[next]->features, placed, features, batch.values);
                                 }
                                 batch.rows =
                                     static_cast<int>(batch.values.size() / static_cast<size_t>(batch.cols));
                                 return &batch;
                               }};
}

// Softmax of scores[begin, end) / temperature into out[0, end - begin).
void Softmax(const float* scores, int n, double temperature, double* out) {
  double top = -std::numeric_limits<double>::infinity();
  for (int i = 0; i < n; ++i) top = std::max(top, scores[i] / temperature);
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += out[i] = std::exp(scores[i] / temperature - top);
  for (int i = 0; i < n; ++i) out[i] /= sum;
}

// The scores of the rows: by the trees as arrays of this process when the
// model has them (the library's own scores, to the bit), else by the library.
std::vector<float> Scores(const TreeStage& stage, const Table& rows) {
  if (!stage.booster) return std::vector<float>(static_cast<size_t>(rows.rows), 0.f);
  if (const vt::trees::Forest* forest = stage.booster->Trees()) return forest->Scores(rows);
  return stage.booster->Scores(rows);
}

// The scores of the rows of place `s` of a race, in ChainProbabilities'
// order (for each winner i, and at third place each second j, the starters
// left in their order), by the trees as arrays of this process. Most trees
// of the later places split on none of the placed boats' courses, or only
// on the winner's: such a tree is walked once for each starter (or each
// starter after each winner) and its leaf taken for every row that gives it
// the same values. Each row still adds its leaves in the trees' order, so
// that its score is the library's own, to the bit.
std::vector<float> ForestScores(const vt::trees::Forest& f, int s, int features, const RaceFeatures& race) {
  const int n = race.starters, width = Columns(features, s);
  // The rows (their starter, winner and second) and their values.
  struct Row {
    int k, i, j;
  };
  std::vector<Row> who;
  for (int i = 0; i < (s >= 1 ? n : 1); ++i) {
    for (int j = 0; j < (s == 2 ? n : 1); ++j) {
      if (s == 2 && j == i) continue;
      for (int k = 0; k < n; ++k) {
        if ((s >= 1 && k == i) || (s == 2 && k == j)) continue;
        who.push_back({k, i, j});
      }
    }
  }
  std::vector<float> values;
  values.reserve(who.size() * static_cast<size_t>(width));
  std::array<std::vector<float>, 6> own;
  for (int k = 0; k < n; ++k) AppendFeatures(race, k, features, own[static_cast<size_t>(k)]);
  for (const Row& r : who) {
    const std::vector<float>& x = own[static_cast<size_t>(r.k)];
    values.insert(values.end(), x.begin(), x.end());
    if (s >= 1) values.push_back(CourseValue(race, r.i));
    if (s == 2) values.push_back(CourseValue(race, r.j));
  }
  // Each row's starter (a key 0..5) and its winner and starter (6..41);
  // the keys there are of each kind, and the first row of each key, which
  // stands for every row of it.
  std::vector<int> byStarter(who.size()), byWinner(who.size());
  std::vector<int> starters, winners;
  std::array<int, 42> first;
  first.fill(-1);
  for (size_t r = 0; r < who.size(); ++r) {
    byStarter[r] = who[r].k;
    byWinner[r] = 6 + who[r].i * 6 + who[r].k;
    for (const int key : {byStarter[r], byWinner[r]}) {
      if (first[static_cast<size_t>(key)] >= 0) continue;
      first[static_cast<size_t>(key)] = static_cast<int>(r);
      (key < 6 ? starters : winners).push_back(key);
    }
  }
  std::vector<float> out(who.size(), 0.f);
  std::array<float, 42> leaf{};
  const auto row = [&](size_t r) { return values.data() + r * static_cast<size_t>(width); };
  for (int t = 0; t < f.Trees(); ++t) {
    // The placed boats' courses the tree reads: none, the winner's or all.
    const int reads = std::max(0, f.LastFeature(t) - features + 1);
    if (reads == s) {
      for (size_t r = 0; r < who.size(); ++r) out[r] += f.Leaf(t, row(r));
      continue;
    }
    const std::vector<int>& keys = reads == 0 ? starters : winners;
    const std::vector<int>& of = reads == 0 ? byStarter : byWinner;
    for (const int key : keys)
      leaf[static_cast<size_t>(key)] = f.Leaf(t, row(static_cast<size_t>(first[static_cast<size_t>(key)])));
    for (size_t r = 0; r < who.size(); ++r) out[r] += leaf[static_cast<size_t>(of[r])];
  }
  return out;
}

// The mean log-likelihood of the chosen rows under a temperature.
double MeanLogLikelihood(const StageRows& rows, const std::vector<float>& scores, double temperature) {
  double sum = 0;
  const size_t races = rows.chosen.size();
  for (size_t k = 0; k < races; ++k) {
    const int b = rows.begin[k], n = rows.begin[k + 1] - b;
    double top = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i) top = std::max(top, scores[static_cast<size_t>(b + i)] / temperature);
    double z = 0;
    for (int i = 0; i < n; ++i) z += std::exp(scores[static_cast<size_t>(b + i)] / temperature - top);
    sum += scores[static_cast<size_t>(rows.chosen[k])] / temperature - top - std::log(z);
  }
  return races == 0 ? 0 : sum / static_cast<double>(races);
}

}  // namespace

int Columns(int features, int stage) { return features + stage; }

int CourseOf(const RaceFeatures& race, int starter) {
  if (starter < 0 || starter >= race.starters || race.x.empty()) return 0;
  const size_t q = race.x.size() / static_cast<size_t>(race.starters);
  const float* x = race.x.data() + static_cast<size_t>(starter) * q;
  if (x[kCourseUnknownColumn] != 0) return 0;
  for (int j = 0; j < kCourseColumns; ++j) {
    if (x[j] != 0) return j + 2;
  }
  return 1;
}

bool FitStage(const std::vector<const FitRace*>& races, int stage, int features, const TreeSettings& settings,
              int threads, const std::function<bool(int)>& step, TreeStage& out) {
  const StageRows rows = MakeRows(races, stage, features, false);
  out = TreeStage{};
  out.features = features;
  if (rows.chosen.empty()) return true;
  vt::trees::Settings s;
  s.maxDepth = settings.maxDepth;
  s.learningRate = settings.learningRate;
  s.lambda = settings.lambda;
  s.minChildWeight = settings.minChildWeight;
  s.subsample = settings.subsample;
  s.colsample = settings.colsample;
  s.threads = std::max(1, threads);
  s.seed = settings.seed;
  Table batch;
  size_t next = 0;
  auto booster = std::make_shared<vt::trees::Booster>(Batches(rows, stage, features, batch, next), s);
  std::vector<float>().swap(batch.values);
  const int columns = rows.table.cols;
  const size_t n = static_cast<size_t>(rows.table.rows);
  std::vector<float> gradient(n), hessian(n);
  std::vector<float> scores(n, 0.f);
  std::array<double, 6> p{};
  for (int round = 0; round < settings.rounds; ++round) {
    if (!step(round)) return false;
    vt::ClearUpperVectorState();
    for (size_t k = 0; k < rows.chosen.size(); ++k) {
      const int b = rows.begin[k], m = rows.begin[k + 1] - b;
      Softmax(scores.data() + b, m, 1.0, p.data());
      for (int i = 0; i < m; ++i) {
        const size_t at = static_cast<size_t>(b + i);
        const double y = b + i == rows.chosen[k] ? 1.0 : 0.0;
        gradient[at] = static_cast<float>(p[static_cast<size_t>(i)] - y);
        hessian[at] = std::max(
            kMinHessian, static_cast<float>(p[static_cast<size_t>(i)] * (1 - p[static_cast<size_t>(i)])));
      }
    }
    booster->Round(gradient, hessian);
    scores = booster->TrainScores();
  }
  // The model kept is read back from its bytes: the booster grown holds the
  // library's copy of every row it grew on, which a model that only
  // predicts does without.
  out.booster =
      std::make_shared<const vt::trees::Booster>(vt::trees::Booster::Load(booster->Save(), columns));
  return true;
}

double FitTemperature(const TreeStage& stage, const std::vector<const FitRace*>& races, int place) {
  if (!stage.booster) return 1;
  const StageRows rows = MakeRows(races, place, stage.features, true);
  if (rows.chosen.empty()) return 1;
  const std::vector<float> scores = Scores(stage, rows.table);
  // Golden-section search on the log of the temperature, over 1/8 .. 8.
  const double g = (std::sqrt(5.0) - 1) / 2;
  double lo = std::log(0.125), hi = std::log(8.0);
  double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
  double fa = MeanLogLikelihood(rows, scores, std::exp(a)), fb = MeanLogLikelihood(rows, scores, std::exp(b));
  for (int it = 0; it < 60 && hi - lo > 1e-6; ++it) {
    if (fa < fb) {
      lo = a;
      a = b;
      fa = fb;
      b = lo + g * (hi - lo);
      fb = MeanLogLikelihood(rows, scores, std::exp(b));
    } else {
      hi = b;
      b = a;
      fb = fa;
      a = hi - g * (hi - lo);
      fa = MeanLogLikelihood(rows, scores, std::exp(a));
    }
  }
  return std::exp((lo + hi) / 2);
}

void StageChances(const TreeStage& stage, const RaceFeatures& race, const std::vector<int>& placed,
                  std::array<double, 6>& out) {
  out.fill(0);
  Table rows{0, Columns(stage.features, static_cast<int>(placed.size())), {}};
  const std::vector<int> who = AppendRows(race, placed, stage.features, rows.values);
  rows.rows = static_cast<int>(who.size());
  if (who.empty()) return;
  const std::vector<float> scores = Scores(stage, rows);
  std::array<double, 6> p{};
  Softmax(scores.data(), rows.rows, stage.temperature, p.data());
  for (size_t i = 0; i < who.size(); ++i) out[static_cast<size_t>(who[i])] = p[i];
}

void ChainProbabilities(const TreeStage (&stages)[3], const RaceFeatures& race, RaceProbabilities& p) {
  p = RaceProbabilities{};
  p.starters = race.starters;
  const int n = race.starters;
  if (n == 0) return;
  // All the rows of a stage in one table: the first place's, the second's
  // for each winner, the third's for each winner and second.
  // (The trees as arrays of this process make their rows themselves.)
  std::array<Table, 3> tables;
  std::array<std::vector<std::vector<int>>, 3> who, placedOf;
  std::array<const vt::trees::Forest*, 3> forests{};
  std::vector<float> unused;
  for (int s = 0; s < 3; ++s) {
    tables[static_cast<size_t>(s)] = Table{0, Columns(stages[s].features, s), {}};
    if (stages[s].booster) forests[static_cast<size_t>(s)] = stages[s].booster->Trees();
  }
  const auto add = [&](int s, const std::vector<int>& placed) {
    auto& t = tables[static_cast<size_t>(s)];
    unused.clear();
    who[static_cast<size_t>(s)].push_back(
        AppendRows(race, placed, stages[s].features, forests[static_cast<size_t>(s)] ? unused : t.values));
    placedOf[static_cast<size_t>(s)].push_back(placed);
    t.rows += static_cast<int>(who[static_cast<size_t>(s)].back().size());
  };
  add(0, {});
  for (int i = 0; i < n && n >= 2; ++i) {
    add(1, {i});
    for (int j = 0; j < n && n >= 3; ++j) {
      if (j != i) add(2, {i, j});
    }
  }
  std::array<std::vector<float>, 3> scores;
  for (int s = 0; s < 3; ++s) {
    const vt::trees::Forest* forest = forests[static_cast<size_t>(s)];
    scores[static_cast<size_t>(s)] = forest ? ForestScores(*forest, s, stages[s].features, race)
                                            : Scores(stages[s], tables[static_cast<size_t>(s)]);
  }
  std::array<double, 6> q{};
  for (int s = 0; s < 3; ++s) {
    int at = 0;
    for (size_t g = 0; g < who[static_cast<size_t>(s)].size(); ++g) {
      const std::vector<int>& w = who[static_cast<size_t>(s)][g];
      const std::vector<int>& placed = placedOf[static_cast<size_t>(s)][g];
      const int m = static_cast<int>(w.size());
      Softmax(scores[static_cast<size_t>(s)].data() + at, m, stages[s].temperature, q.data());
      at += m;
      for (int k = 0; k < m; ++k) {
        const size_t c = static_cast<size_t>(w[static_cast<size_t>(k)]);
        if (s == 0) {
          p.first[c] = q[static_cast<size_t>(k)];
        } else if (s == 1) {
          const size_t i = static_cast<size_t>(placed[0]);
          p.second[i][c] = p.first[i] * q[static_cast<size_t>(k)];
        } else {
          const size_t i = static_cast<size_t>(placed[0]), j = static_cast<size_t>(placed[1]);
          p.third[i][j][c] = p.second[i][j] * q[static_cast<size_t>(k)];
        }
      }
    }
  }
}

std::vector<float> WinContributions(const TreeStage& stage, const RaceFeatures& race) {
  Table rows{0, Columns(stage.features, 0), {}};
  rows.rows = static_cast<int>(AppendRows(race, {}, stage.features, rows.values).size());
  if (!stage.booster || rows.rows == 0)
    return std::vector<float>(static_cast<size_t>(rows.rows) * (rows.cols + 1), 0.f);
  std::vector<float> c = stage.booster->Contributions(rows);
  for (float& v : c) v = static_cast<float>(v / stage.temperature);
  return c;
}

}  // namespace learntrees

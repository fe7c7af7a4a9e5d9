// The learned prediction's tree engine's fit: its trees grown and
// tempered.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

#include "prediction/learn/features.h"
#include "prediction/learn/fitting.h"
#include "prediction/learn/stages.h"
#include "prediction/learn/trees.h"
#include "prediction/learn/treestages.h"

namespace basYosoLearn {

namespace fitting {

// The trees' settings: those that read the months walked forward best
// (docs/learning.md); half the rows and half the features a round read them
// as well as more did, in less than half the time, and 64 bins a column as
// well as 256, in a little less.
learntrees::TreeSettings TreeSettingsInUse() {
  learntrees::TreeSettings s;
  s.rounds = 150;
  s.maxDepth = 3;
  s.learningRate = 0.05;
  s.lambda = 5;
  s.minChildWeight = 5;
  s.subsample = 0.5;
  s.colsample = 0.5;
  s.maxBins = 64;
  return s;
}

// The trees grown on the linear model's chances: fewer rounds, since they
// learn only what it leaves out; walked forward, 40 rounds read the months
// as well as 75 or 150 (docs/learning.md), and 25 at a rate as much higher
// (the same sum of their steps) read the real months kept out as well as
// 40 did (within the spread of the draws' seeds), in five eighths of the
// rounds' time. Their bins cut from the rows of every 23rd race of a year
// read them as well as from every race, the library's pass over every row
// left out.
learntrees::TreeSettings BaseTreeSettings() {
  learntrees::TreeSettings s = TreeSettingsInUse();
  s.rounds = 25;
  s.learningRate = TreeSettingsInUse().learningRate * 40 / 25;
  s.cutRaces = 2048;
  return s;
}

learntrees::BaseChances BaseChancesOf(const TreeStages& stages, bool tenji) {
  if (!stages.base) return {};
  return [base = stages.base, tenji](const RaceFeatures& race, int first, int second, RaceProbabilities& p) {
    ChainAlong(tenji ? base->tenji : base->pre, race, first, second, p);
  };
}

// The places whose trees grow at once: each holds the library's bins of its
// rows and the buffers of its rounds (some 75 MB for a year of races).
constexpr int kMaxTreeStagesAtOnce = 2;

// Grows the trees of `m`'s six places (temperatures 1): the first model on
// every race of `grow`, the second on those whose exhibition is known when
// they are kMinFitRaces or more. The places grow side by side, one thread
// each, on `threads` threads; `poll(rounds grown, rounds in all)` is called
// on the calling thread every few milliseconds and stops the fit when it
// returns false. False when stopped. A place's trees are the same whichever
// thread grows them, and so on any number of threads.
bool GrowTrees(const std::vector<const FitRace*>& grow, int threads,
               const std::function<bool(int, int)>& poll, const learntrees::TreeSettings& settings,
               LearnModel& m, std::shared_ptr<const LinearStages> base) {
  const std::vector<const FitRace*> tenji = TenjiRaces(grow);
  TreeStages& stages = m.stages.emplace<TreeStages>();
  stages.base = std::move(base);
  m.tenjiRaces = static_cast<int>(tenji.size()) >= kMinFitRaces ? static_cast<int>(tenji.size()) : 0;
  // The linear model's scores of the places' rows, each race's chances read
  // once for its three places (none for the trees alone).
  // The two models' on two threads when there are two.
  std::array<std::array<std::vector<float>, 3>, 2> baseScores;
  const auto scoresOf = [&](int model) {
    baseScores[static_cast<size_t>(model)] =
        learntrees::BaseRowScores(model == 0 ? grow : tenji, BaseChancesOf(stages, model == 1));
  };
  if (stages.base && m.tenjiRaces > 0 && threads >= 2) {
    std::exception_ptr error;
    {
      const std::jthread side([&] {
        try {
          scoresOf(1);
        } catch (...) {
          error = std::current_exception();
        }
      });
      scoresOf(0);  // raises after the side thread ended (its jthread joins it)
    }
    if (error) std::rethrow_exception(error);
  } else if (stages.base) {
    scoresOf(0);
    if (m.tenjiRaces > 0) scoresOf(1);
  }
  struct Job {
    const std::vector<const FitRace*>* races;
    int stage;
    learntrees::Layout layout;
    TreeStage* out;
    const std::vector<float>* base;
  };
  std::vector<Job> jobs;
  for (int model = 0; model < 2; ++model) {
    for (int st = 0; st < 3; ++st) {
      TreeStage& out = model == 0 ? stages.pre[st] : stages.tenji[st];
      learntrees::Layout layout = learntrees::OwnLayout(model == 1);
      layout.relations = st >= 1 ? learntrees::FittedRelations() : 0;
      out = TreeStage{};
      out.features = layout.features;
      out.own = layout.own;
      out.relations = layout.relations;
      if (model == 1 && m.tenjiRaces == 0) continue;
      jobs.push_back({model == 0 ? &grow : &tenji, st, layout, &out,
                      &baseScores[static_cast<size_t>(model)][static_cast<size_t>(st)]});
    }
  }
  // The largest places first (their rows times their columns), so that the
  // last to finish are small ones and no thread waits long for another.
  const auto size = [](const Job& j) {
    return static_cast<double>(j.races->size()) * (6 - j.stage) *
           learntrees::Columns(j.layout.features, j.stage, j.layout.relations);
  };
  std::stable_sort(jobs.begin(), jobs.end(), [&](const Job& a, const Job& b) { return size(a) > size(b); });
  const int total = static_cast<int>(jobs.size()) * settings.rounds;
  std::atomic<int> next{0}, rounds{0}, finished{0};
  std::atomic<bool> stop{false};
  std::vector<std::exception_ptr> errors(jobs.size());
  const auto work = [&] {
    for (size_t k; (k = static_cast<size_t>(next++)) < jobs.size() && !stop;) {
      try {
        const Job& job = jobs[k];
        const auto step = [&](int) {
          ++rounds;
          return !stop.load();
        };
        if (!learntrees::FitStage(*job.races, job.stage, job.layout, settings, 1, step, *job.out, *job.base))
          stop = true;
      } catch (...) {
        errors[k] = std::current_exception();
        stop = true;
      }
      ++finished;
    }
  };
  {
    std::vector<std::jthread> workers;
    const int count =
        std::clamp(std::min(threads, kMaxTreeStagesAtOnce), 1, std::max(1, static_cast<int>(jobs.size())));
    for (int k = 0; k < count; ++k) workers.emplace_back(work);
    while (finished < static_cast<int>(jobs.size()) && !stop) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (!poll(rounds, total)) stop = true;
    }
  }
  for (const std::exception_ptr& e : errors) {
    if (e) std::rethrow_exception(e);
  }
  return !stop;
}

// Fits the temperatures of `m`'s trees on `races` (not those they grew on);
// false when `going` said no before the end.
bool FitTemperatures(const std::vector<const FitRace*>& races, LearnModel& m,
                     const std::function<bool()>& going, int threads) {
  const std::vector<const FitRace*> tenji = TenjiRaces(races);
  TreeStages& stages = m.stages.get<TreeStages>();
  if (threads < 2 || tenji.empty() || !stages.tenji[0].booster) {
    return learntrees::FitTemperatures(stages.pre, races, going, BaseChancesOf(stages, false)) &&
           learntrees::FitTemperatures(stages.tenji, tenji, going, BaseChancesOf(stages, true));
  }
  // The places of the two models share nothing they write: the second's on
  // a thread of its own, stopped when the calling thread is told to stop.
  std::atomic<bool> stop{false};
  bool tenjiDone = false;
  std::exception_ptr tenjiError;
  bool preDone = false;
  {
    const std::jthread side([&] {
      try {
        tenjiDone = learntrees::FitTemperatures(
            stages.tenji, tenji, [&] { return !stop.load(); }, BaseChancesOf(stages, true));
      } catch (...) {
        tenjiError = std::current_exception();
      }
    });
    try {
      preDone = learntrees::FitTemperatures(stages.pre, races, going, BaseChancesOf(stages, false));
    } catch (...) {
      stop = true;
      throw;  // after the side thread ended (its jthread joins it)
    }
    if (!preDone) stop = true;
  }
  if (tenjiError) std::rethrow_exception(tenjiError);
  return preDone && tenjiDone;
}

void AddTemperatures(const LearnModel& trees, TemperatureSpread& out) {
  const TreeStages& t = trees.stages.get<TreeStages>();
  const bool tenji = TenjiFitted(trees);
  for (size_t st = 0; st < 3; ++st) {
    if (t.pre[st].booster) {
      out.preTemperature[st].push_back(t.pre[st].temperature);
      out.preSurprise[st].push_back(t.pre[st].surprise);
    }
    if (tenji && t.tenji[st].booster) {
      out.tenjiTemperature[st].push_back(t.tenji[st].temperature);
      out.tenjiSurprise[st].push_back(t.tenji[st].surprise);
    }
  }
}

void BoundTemperatures(const TemperatureSpread& by, double temperatureMargin, double surpriseMargin,
                       TreeStages& trees) {
  const auto bound = [](double& v, const std::vector<double>& range, double margin) {
    if (range.empty()) return;
    const auto [lo, hi] = std::minmax_element(range.begin(), range.end());
    v = std::clamp(v, *lo - margin, *hi + margin);
  };
  for (int tenji = 0; tenji < 2; ++tenji) {
    for (size_t st = 0; st < 3; ++st) {
      TreeStage& s = tenji ? trees.tenji[st] : trees.pre[st];
      if (!s.booster) continue;
      bound(s.temperature, tenji ? by.tenjiTemperature[st] : by.preTemperature[st], temperatureMargin);
      bound(s.surprise, tenji ? by.tenjiSurprise[st] : by.preSurprise[st], surpriseMargin);
    }
  }
}

}  // namespace fitting

}  // namespace basYosoLearn

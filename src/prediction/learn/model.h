#pragma once
// A fitted model of the learned prediction ("学習予想"), a model fitted on
// the races held in the user's own database: what every model holds (its
// engine, period, races, database and the fit's figures) and its engine's
// stages, whose types only the engine's own file knows (linear.h, trees.h,
// blend.h).
//
// Per race a conditional logit over the boats that start gives the winner;
// two more, fitted apart, give second place over the boats left and third
// over the boats left after that (a Plackett–Luce chain), and also read the
// courses of the boats placed before (learn/stages.h). Their product is
// the probability of every finishing order, from which the records get the
// probabilities the soft method writes, and the exacta and trifecta tables
// of basYosoDefault get filled, so that the soft method's ticket builders
// serve the learned mode unchanged (predict.h). Other engines score the
// boats otherwise (engines.h).
//
// The features are what is known before the race, read from the entrant
// rows LoadYosoSenshu reads, and the racer's figures in his predicted
// course from his earlier races and the term statistics
// (learn/course.h). A second set of models, used once the race's
// exhibition is known (an exhibition time for every starter), also reads
// the exhibition figures; the first never does.

#include <QString>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "prediction/learn/calibrate.h"
#include "prediction/learn/engines.h"

namespace basYosoLearn {

// The newest version of the model file this program reads and writes
// (modelfile.h).
inline constexpr int kModelVersion = 9;

// The fewest races with results a fit takes, and the fewest with the
// exhibition known that the with-exhibition model is fitted on (else races
// whose exhibition is known are predicted by the first model).
inline constexpr int kMinFitRaces = 3000;

// The address that stands for a type of stages.
template <class S>
inline constexpr char kStagesTag = 0;
template <class S>
const void* StagesTag() {
  return &kStagesTag<S>;
}

// The stages of a model's engine, whichever it is: the engine's own type
// (LinearStages, TreeStages, BlendStages, or an added engine's), held by
// value and copied with the model, as a std::variant of them would be; the
// engine held is the table's engine of that type (EngineOfStages).
class EngineStages {
 public:
  // The default engine's (the linear one's), nothing fitted.
  EngineStages();
  template <class S>
  requires(!std::is_same_v<std::decay_t<S>, EngineStages>)
      EngineStages(S stages)  // NOLINT(google-explicit-constructor): as a variant's alternative
      : held_(std::make_unique<Held<S>>(std::move(stages))), engine_(EngineOfStages(StagesTag<S>())) {}
  EngineStages(const EngineStages& other) : held_(other.held_->Clone()), engine_(other.engine_) {}
  EngineStages(EngineStages&&) noexcept = default;
  EngineStages& operator=(const EngineStages& other) {
    if (this != &other) *this = EngineStages(other);
    return *this;
  }
  EngineStages& operator=(EngineStages&&) noexcept = default;
  ~EngineStages() = default;

  Engine engine() const { return engine_; }
  template <class S>
  bool holds() const {
    return held_->tag == StagesTag<S>();
  }
  // The stages held when of type S, else null.
  template <class S>
  const S* get_if() const {
    return holds<S>() ? &static_cast<const Held<S>&>(*held_).value : nullptr;
  }
  template <class S>
  S* get_if() {
    return holds<S>() ? &static_cast<Held<S>&>(*held_).value : nullptr;
  }
  // The stages held, of type S (else throws std::logic_error: a model of
  // another engine asked for this one's stages).
  template <class S>
  const S& get() const {
    if (const S* s = get_if<S>()) return *s;
    throw std::logic_error("learned model: stages of another engine");
  }
  template <class S>
  S& get() {
    if (S* s = get_if<S>()) return *s;
    throw std::logic_error("learned model: stages of another engine");
  }
  // Puts empty stages of type S in place of those held.
  template <class S>
  S& emplace() {
    *this = EngineStages(S{});
    return get<S>();
  }

 private:
  struct Base {
    explicit Base(const void* t) : tag(t) {}
    virtual ~Base() = default;
    virtual std::unique_ptr<Base> Clone() const = 0;
    const void* tag;
  };
  template <class S>
  struct Held final : Base {
    explicit Held(S s) : Base(StagesTag<S>()), value(std::move(s)) {}
    std::unique_ptr<Base> Clone() const override { return std::make_unique<Held>(value); }
    S value;
  };
  std::unique_ptr<Base> held_;
  Engine engine_ = kDefaultEngine;
};

// A fitted model: what every model holds (its period, races, database and
// the fit's figures, each in the head of its file), and its engine's stages.
struct LearnModel {
  int version = kModelVersion;
  double datFrom = 0;  // the period fitted (day serials, inclusive)
  double datTo = 0;
  int races = 0;       // races fitted
  double penalty = 0;  // L2 weight per race
  int tenjiRaces = 0;  // races the with-exhibition model was fitted on
  QString database;    // the file name of the race database fitted on ("": not known)
  // The fit's figures, as the dialog showed them (kept in the file).
  int holdoutRaces = 0;
  double holdoutWinHit = 0, holdoutFirstTrifectaHit = 0, holdoutLogLikelihood = 0;
  double softWinHit = 0, softFirstTrifectaHit = 0, softLogLikelihood = 0;
  EngineStages stages;  // the engine's own part (a linear model's by default)
  // The last step of its chances, fitted on races its stages were not
  // fitted on (calibrate.h; not fitted: the chances as the stages give them).
  ChanceCalibration calibration;

  Engine EngineKind() const { return stages.engine(); }
};

// Whether the with-exhibition model was fitted (on kMinFitRaces races or
// more), so that it predicts the races whose exhibition is known.
bool TenjiFitted(const LearnModel& model);

}  // namespace basYosoLearn

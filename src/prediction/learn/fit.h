#pragma once
// The learned prediction's fit: the races with results of a period read from
// the race database in use, and a model of an engine fitted on them (each
// engine's own fit is in its file: linear.h, trees.h, blend.h), or every
// engine's the learning dialog offers.

#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "prediction/learn/engines.h"
#include "prediction/learn/features.h"
#include "prediction/learn/model.h"
#include "prediction/marketrace.h"

namespace basYosoLearn {

struct FitSpec {
  double datFrom = 0;  // day serials, inclusive
  double datTo = 0;
  Engine engine = kDefaultEngine;
  // The threads the fit runs on; 0: one a processor, at most four. The
  // model and its figures are the same, to the last bit, on any number.
  int threads = 0;
};
struct HoldoutFigures {
  int races = 0;
  double winHit = 0;            // share of races whose ◎ won
  double firstTrifectaHit = 0;  // share whose most probable 3連単 came in
  double logLikelihood = 0;     // mean log-probability given to the winner
  // The later places: the mean log-probability of the actual second and
  // third given the actual winner, over the races with three places known.
  int laterRaces = 0;
  double laterLogLikelihood = 0;
  // Beside the market, each pair on the same races of the month
  // (prediction/marketrace.h; sums, not means): the log-likelihood of the
  // winner, of the ２連単 and of the ３連単 order that came in (the soft
  // prediction: the winner's alone), and the first ３連単 ticket's hits
  // beside the market favourite's.
  market::LikelihoodPair marketWin, marketNirentan, marketSanrentan;
  market::HitPair marketFirstTrifecta;
};
struct CalibrationRow {
  double predicted = 0;  // mean predicted win probability of the tenth
  double observed = 0;   // share of its boats that won
  int races = 0;         // boats in the tenth
};
// The calibration of the chances (calibrate.h) fitted on the month kept
// out, and what it does there: the tenths of the chance to win and the
// mean log-chances of the winner and of the order of the first three,
// before it and after (each race calibrated by the calibration fitted on
// the other half of the month's races, so that no figure is read on races
// it was fitted on).
struct CalibrationFigures {
  std::vector<CalibrationRow> after;  // ten rows, as FitReport::calibration
  double winnerBefore = 0, winnerAfter = 0;
  double orderBefore = 0, orderAfter = 0;
  int races = 0, orderRaces = 0;
};
struct FitReport {
  int races = 0;  // races the model returned was fitted on
  HoldoutFigures learned, soft;
  std::vector<CalibrationRow> calibration;  // ten rows, lowest tenth first
  ChanceCalibration chances;                // fitted on the month kept out, kept in the model
  CalibrationFigures calibrated;
};
// The calibration's figures on `races` (CalibrationFigures).
CalibrationFigures CalibrationFiguresOf(const std::vector<CalibrationRace>& races);
class FitProgress {
 public:
  virtual ~FitProgress() = default;
  virtual void Step(int done, int total) = 0;
  virtual bool Cancelled() = 0;
};

// The most races with results a fit takes at once (about ten years): what
// the fit holds grows with them (some 2.2 kB a race). A longer period is
// refused with the reason.
inline constexpr int kMaxFitRaces = 600000;

// Fits on the races with results of the period in the race database in use:
// first without the last month of the period, on which the hold-out figures
// (and the soft prediction's, when its theories are built) and the
// calibration are measured, then again on every race of the period for the
// model returned. The with-exhibition model is fitted only on kMinFitRaces
// races with the exhibition known or more. Raises with the reason when too
// few races (under kMinFitRaces with results before the last month), too
// many (over kMaxFitRaces) or when cancelled.
// Returns the fitted model without putting it in force.
//
// The tree engine (spec.engine) grows its trees on the races before the last
// month and fits their temperatures on that month; the model returned is
// that one (its trees are not grown again on the whole period: the
// temperatures belong to them). Its figures of the last month are measured
// with the temperatures each half of the month's races fitted on the other
// half, so that no figure is read on races a part of the model was fitted on.
LearnModel FitModel(const FitSpec& spec, FitProgress& progress, FitReport& report);

// The first day of the races a tree model's temperatures are fitted on when
// it is fitted on [datFrom, datTo]: the last month of a period longer than a
// month, else its last week.
double TemperatureFrom(double datFrom, double datTo);

// The same in two steps, so that a window reads the races on its own thread
// (the race database is not to be used from two threads at once) and fits
// them on a worker: ReadFitData reads the races of the period from the race
// database in use (the first steps of the progress); FitModel fits what it
// read and reads nothing more.
struct FitData;
std::shared_ptr<const FitData> ReadFitData(const FitSpec& spec, FitProgress& progress);
LearnModel FitModel(const FitData& data, FitProgress& progress, FitReport& report);
// The same by `engine` rather than the engine of the data's spec (a window
// fits both engines on one reading).
LearnModel FitModel(const FitData& data, Engine engine, FitProgress& progress, FitReport& report);

// What the engines fitted on one reading share: a part of one engine's fit
// that another's reuses (the linear model the trees are grown on, and the
// one fitted without the month kept out), kept by its type the first time
// it is fitted and taken from here after that. The part's type is the
// engine file's own.
class SharedFits {
  template <class T>
  static constexpr char kPartTag = 0;

 public:
  // The part of type T, made by `make()` the first time it is asked for.
  template <class T, class Make>
  const T& Part(Make&& make) {
    const void* key = &kPartTag<T>;
    for (const auto& [k, part] : parts_) {
      if (k == key) return *static_cast<const T*>(part.get());
    }
    auto made = std::make_shared<const T>(make());
    const T& out = *made;
    parts_.emplace_back(key, std::move(made));
    return out;
  }

 private:
  std::vector<std::pair<const void*, std::shared_ptr<const void>>> parts_;
};
// The engines the learning dialog offers (OfferedEngines) fitted on one
// reading, each as FitModel fits it alone, in the table's order, what one
// engine's fit shares with another's (the linear model that the trees and
// the blend read) fitted once; the progress counts them all.
struct EngineFits {
  std::vector<Engine> engines;  // OfferedEngines()
  std::vector<LearnModel> models;
  std::vector<FitReport> reports;
};
void FitEngines(const FitData& data, FitProgress& progress, EngineFits& out);
// The engine to propose after FitEngines, as an index of its engines: the one
// whose winner's log-likelihood on the month kept out is the highest, when
// it leads `current`'s (the engine in force) by more than kProposeMargin
// nats a race; else `current`. On the real months walked forward the blend
// led the linear engine by 0.0004 to 0.0019 a month and the trees by 0.007
// to 0.008: the margin leaves the engine in force for a lead of the first
// size, which one month cannot tell from chance, and proposes leaving the
// trees (docs/learning.md).
inline constexpr double kProposeMargin = 0.005;
size_t ProposedEngine(const std::vector<FitReport>& reports, size_t current);
// The races a fit's data holds (with results, in the order read).
const std::vector<FitRace>& FitRaces(const FitData& data);
// The races with results of the period among those of `strRaceWhere` (a
// condition on レースＩＤ of Ｔレース, "" for every race), read as a fit
// reads them, without the soft prediction's figures. Raises as FitModel
// when there are too many or when cancelled.
std::vector<FitRace> ReadFitRaces(const FitSpec& spec, const QString& strRaceWhere, FitProgress& progress);
// A fit's data of races at hand rather than read (their `date` decides the
// month kept out; no soft figures).
std::shared_ptr<const FitData> MakeFitData(const FitSpec& spec, std::vector<FitRace> races);

}  // namespace basYosoLearn

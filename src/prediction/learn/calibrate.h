#pragma once
// The last step of the learned prediction: the chances an engine gives,
// calibrated. An engine fitted on months of races gives chances that, on the
// months after, come in more or less often than it says (boats it gives 10
// to 20 % win more often); a calibration fitted on races the model was not
// fitted on maps them back.
//
// Each place of the chain (the winner, the second given the winner, the
// third given the first two) has a map of its own, one for the races the
// first model predicts and one for those the with-exhibition model does: a
// boat's chance becomes exp(f(log chance)), renormalised over the boats the
// place is between, f piecewise linear on the log of the chance between
// fixed knots (kCalibrationKnots), rising (each segment's slope within
// [kMinCalibrationSlope, kMaxCalibrationSlope]). f is fitted by maximum
// likelihood as a conditional logit, each slope's distance from 1 and from
// its neighbours' weighed by a penalty, so that a map the races say little
// about stays near the identity and bends only where many boats show it.
// A race's chances calibrated still sum to 1, and every order's is the
// product of its places'.
//
//   ChanceCalibration c = FitCalibration(races);   // races held out
//   Calibrate(c, tenji, p);                        // p: RaceProbabilities

#include <QString>
#include <array>
#include <vector>

#include "prediction/learn/features.h"

namespace basYosoLearn {

// The knots of the maps: the log of these chances.
inline constexpr std::array<double, 8> kCalibrationKnots = {0.02, 0.05, 0.1, 0.15, 0.2, 0.3, 0.45, 0.65};
// A map's segments: below the first knot, between each two, above the last.
inline constexpr int kCalibrationSegments = static_cast<int>(kCalibrationKnots.size()) + 1;
// The bounds of a segment's slope.
inline constexpr double kMinCalibrationSlope = 0.25, kMaxCalibrationSlope = 4.0;
// The penalties on a slope's distance from 1 and on its difference from
// the next segment's (in the units of the races' summed log-likelihood):
// the first keeps a map the races say little about near the identity, the
// second keeps a segment few boats fall into near its neighbours.
inline constexpr double kCalibrationPenalty = 30.0, kCalibrationBendPenalty = 300.0;

// A place's map: the slope of f in each segment (empty: the identity).
struct PlaceCalibration {
  std::vector<double> slopes;
  bool Identity() const { return slopes.empty(); }
  // f(logChance), up to a constant (which the renormalisation cancels).
  double Map(double logChance) const;
  bool operator==(const PlaceCalibration&) const = default;
};

// The maps of the first model's three places and of the with-exhibition
// model's, and the races they were fitted on (0: none, the chances left as
// the engine gives them).
struct ChanceCalibration {
  int races = 0;
  std::array<PlaceCalibration, 3> pre, tenji;
  bool Fitted() const { return races > 0; }
  bool operator==(const ChanceCalibration&) const = default;
};

// Calibrates a race's chances `p` by the maps of the model that predicted
// it (`tenji`: the with-exhibition one); an unfitted calibration leaves
// them as they are.
void Calibrate(const ChanceCalibration& c, bool tenji, RaceProbabilities& p);
// The shift of each starter's score to win that the calibration adds (0
// for each when not fitted): the softmax of the scores plus these gives the
// calibrated chances.
std::array<double, 6> WinScoreShift(const ChanceCalibration& c, bool tenji, const RaceProbabilities& p);

// A race predicted by a model not fitted on it, as the calibration is
// fitted on: the places that came in (starters' indices, -1 unknown) and
// the chances given at each place: every starter's to win, the others'
// to come second given the actual winner, the rest's to come third given
// the actual first two (0 for a starter not in the running).
struct CalibrationRace {
  bool tenji = false;
  int starters = 0;
  std::array<int, 3> place{-1, -1, -1};
  std::array<double, 6> first{}, second{}, third{};
};
CalibrationRace CalibrationRaceOf(const RaceProbabilities& p, const std::array<int, 3>& place, bool tenji);

// Fits the maps on `races` (none: not fitted).
ChanceCalibration FitCalibration(const std::vector<CalibrationRace>& races);

// A race's chances to win after a calibration, and the log-chances of its
// winner and of its order of the first three (0 without them).
struct CalibratedRace {
  std::array<double, 6> first{};
  double winnerLog = 0, orderLog = 0;
  bool order = false;  // the first three are known
};
// By `c` (null: as given).
CalibratedRace Calibrated(const CalibrationRace& r, const ChanceCalibration* c);
// Every race by the calibration fitted on the other half of `races` (those
// at even places by the one fitted on the odd, and back): the calibration's
// figures on races it was not fitted on.
std::vector<CalibratedRace> CrossCalibrated(const std::vector<CalibrationRace>& races);

// The maps as a line of the model file ("calibration" lines, modelfile.cpp):
// the place's key ("pre.1" ... "tenji.3") and its slopes.
QString PlaceKey(bool tenji, int place);

}  // namespace basYosoLearn

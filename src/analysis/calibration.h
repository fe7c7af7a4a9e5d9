#pragma once
// How well a back-test's chances are calibrated: of the races tested, the
// boats grouped by their predicted chance of winning (tenths of it), and
// every finishing order of the three first places (all 120 of a race of six
// starters) grouped by its predicted chance on a log scale, each group with
// the chances it was given and what came in.
//
//   account::CalibrationTally calibration;
//   ... for every tested race (yosorun.h) of a mode with chances:
//   calibration.TallyRace(race);
//   calibration.Win[k].Actual() ...       // k: 0 the chances below 10 %
//
// A race counts for the win when a starter finished first (a dead heat: each
// winner won); for the trifecta when its first three places are held by one
// starter each (a dead heat for a place leaves the race out). Only the
// starters the prediction scored count, each order of three of them once.

#include <QtGlobal>
#include <array>
#include <vector>

#include "platform/nullable.h"
#include "prediction/basYosoDefault.h"

namespace yosorun {
struct YosoRace;
}

namespace account {

// The boats of one tenth of the predicted chance of winning.
struct WinCalibrationRow {
  double PredictedSum = 0;  // the chances they were given, added up
  qint64 Wins = 0;
  qint64 Boats = 0;
  // The mean chance and the share that won; null without boats.
  vt::Nullable<double> Predicted() const;
  vt::Nullable<double> Actual() const;
  bool operator==(const WinCalibrationRow&) const = default;
};

// The orders whose predicted chance is from `From` up to below `To` (the
// last group takes `To` too).
struct TrifectaCalibrationRow {
  double From = 0, To = 0;
  qint64 Orders = 0;
  double PredictedHits = 0;  // the chances added up: the hits expected
  double Variance = 0;       // of the number of hits: the sum of p (1 - p)
  qint64 Hits = 0;
  // Whether the hits lie within the 95 % interval of those expected
  // (PredictedHits ± 1.96 standard deviations; no orders: true).
  bool Within95() const;
  bool operator==(const TrifectaCalibrationRow&) const = default;
};

// The bounds of the trifecta's groups, ascending from 0 to 1: a 1-2-5 log
// scale from 0.1 %, the first group the orders below it.
const std::vector<double>& TrifectaBounds();

class CalibrationTally {
 public:
  CalibrationTally();

  // A race's chances of winning by boat (null: not a starter scored) and
  // the boats that won.
  void TallyWin(const std::array<vt::Nullable<double>, 6>& win, const std::array<bool, 6>& won);
  // A race's 3連単 chances [first][second][third] (null: not scored) and
  // the boats (0..5) that finished first, second and third.
  void TallyTrifecta(const basYosoDefault::SanrentanTable& chances, int first, int second, int third);
  // A tested race: its prediction's chances against its places.
  void TallyRace(const yosorun::YosoRace& race);

  // The mean log-chance the trifecta's races gave the order that came in
  // (a chance below 1e-12 counts as 1e-12); null without races.
  vt::Nullable<double> TrifectaLogLikelihood() const;

  std::array<WinCalibrationRow, 10> Win;
  std::vector<TrifectaCalibrationRow> Trifecta;
  qint64 WinRaces = 0, TrifectaRaces = 0;
  double TrifectaLogSum = 0;  // the log-chances of the orders that came in, added up
};

}  // namespace account

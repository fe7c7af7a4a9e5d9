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
//
// Each group is also tested as a calibrated model would pass it. A race
// brings a group one hit at most (one boat wins, one order comes in; a dead
// heat aside), with the chance the race gave the group's boats or orders
// added up; the races are independent, so a calibrated model's count of
// hits in a group follows the distribution of a sum of such chances
// (Poisson-binomial), which `HitDistribution` computes exactly. Its 95 %
// interval and the chance that the count falls outside it (at most 5 %,
// less where the count is small and the interval's ends are whole numbers)
// come from that distribution, not from a normal approximation: the tenths
// and bands at the ends hold a few hits only. Treating the boats (or
// orders) as independent instead, as a binomial on the boats would,
// overstates the spread: within a race they exclude each other.
//
//   account::CalibrationVerdict v = calibration.WinVerdict();
//   v.Outside, v.OutsideByChance, v.Passes(), v.Failing ...

#include <QtGlobal>
#include <array>
#include <utility>
#include <vector>

#include "platform/nullable.h"
#include "prediction/basYosoDefault.h"

namespace yosorun {
struct YosoRace;
}

namespace account {

// The distribution of a number of hits, each race adding one hit with its
// own chance, independently of the others. Counts whose chance is below
// about 1e-20 are left out (they change no interval).
class HitDistribution {
 public:
  explicit HitDistribution(const std::vector<double>& chances);
  double Mean() const { return mean_; }
  double Variance() const { return variance_; }
  // The chance of fewer than `k` hits, and of more than `k`.
  double Below(qint64 k) const;
  double Above(qint64 k) const;
  // The counts from `first` to `second` (inclusive) that hold all but at
  // most `alpha` of the chance, at most alpha / 2 on either side.
  std::pair<qint64, qint64> Interval(double alpha) const;
  // The least count `k` with a chance of at most `alpha` of more than `k`.
  qint64 UpperBound(double alpha) const;

 private:
  qint64 first_ = 0;         // the count of pmf_[0]
  std::vector<double> pmf_;  // the chance of each count from first_ on
  double mean_ = 0, variance_ = 0;
};

// A group's hits against a calibrated model's.
struct GroupCheck {
  qint64 Hits = 0;
  double Expected = 0;       // the chances added up
  double Sd = 0;             // of the number of hits, race by race
  qint64 Low = 0, High = 0;  // the 95 % interval on the number of hits
  double OutsideChance = 0;  // a calibrated model's chance to fall outside it
  bool Within() const { return Hits >= Low && Hits <= High; }
  // Standard deviations from the hits expected; null when the count cannot vary.
  vt::Nullable<double> Z() const;
};

// A group's hits and the chances the races gave it (one per race that gave
// it any), tested as above.
GroupCheck CheckGroup(const std::vector<double>& raceChances, qint64 hits);

// The test of calibration over the groups of one kind (the tenths of the
// win, or the bands of 3連単). A calibrated model passes it at least 95
// times in 100: it fails when more groups lie outside their 95 % interval
// than a calibrated model leaves outside 97.5 times in 100 (from the
// groups' own chances of falling outside, taken as independent: a race
// adds to several groups, but its one hit to one of them only), or when a
// group lies outside its interval at 2.5 % shared among the groups (so
// that one group far off is not excused by the others).
struct CalibrationVerdict {
  int Groups = 0;               // the groups with any race
  int Outside = 0;              // outside their 95 % interval
  double OutsideByChance = 0;   // the number a calibrated model leaves outside on average
  qint64 OutsideAllowed = 0;    // the most it leaves outside 97.5 times in 100
  std::vector<size_t> Failing;  // the groups that fail the test (by index); empty: passed
  bool Passes() const { return Failing.empty(); }
};
CalibrationVerdict Verdict(const std::vector<std::vector<double>>& raceChances,
                           const std::vector<qint64>& hits);

// Every group's check (CheckGroup, a group without races too) and the test
// over them (Verdict), the same, from one distribution per group: a year's
// groups hold tens of thousands of races each.
struct GroupTests {
  std::vector<GroupCheck> Checks;
  CalibrationVerdict Overall;
};
GroupTests TestGroups(const std::vector<std::vector<double>>& raceChances, const std::vector<qint64>& hits);

// The boats of one tenth of the predicted chance of winning.
struct WinCalibrationRow {
  double PredictedSum = 0;  // the chances they were given, added up
  qint64 Wins = 0;
  qint64 Boats = 0;
  std::vector<double> RaceChances;  // each race's boats' chances added up
  // The mean chance and the share that won; null without boats.
  vt::Nullable<double> Predicted() const;
  vt::Nullable<double> Actual() const;
  GroupCheck Check() const { return CheckGroup(RaceChances, Wins); }
  bool operator==(const WinCalibrationRow&) const = default;
};

// The orders whose predicted chance is from `From` up to below `To` (the
// last group takes `To` too).
struct TrifectaCalibrationRow {
  double From = 0, To = 0;
  qint64 Orders = 0;
  double PredictedHits = 0;  // the chances added up: the hits expected
  double Variance = 0;       // the sum of p (1 - p), the orders taken apart
  qint64 Hits = 0;
  std::vector<double> RaceChances;  // each race's orders' chances added up
  // Whether the hits lie within PredictedHits ± 1.96 x sqrt(Variance), a
  // normal approximation that takes the orders apart (no orders: true);
  // Check() tests the group exactly, race by race.
  bool Within95() const;
  GroupCheck Check() const { return CheckGroup(RaceChances, Hits); }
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

  // The test of calibration of the win's tenths and of the trifecta's bands.
  CalibrationVerdict WinVerdict() const;
  CalibrationVerdict TrifectaVerdict() const;
  // The same with each group's check (Win[k].Check(), Trifecta[k].Check()).
  GroupTests WinTests() const;
  GroupTests TrifectaTests() const;

  std::array<WinCalibrationRow, 10> Win;
  std::vector<TrifectaCalibrationRow> Trifecta;
  qint64 WinRaces = 0, TrifectaRaces = 0;
  double TrifectaLogSum = 0;  // the log-chances of the orders that came in, added up
};

}  // namespace account

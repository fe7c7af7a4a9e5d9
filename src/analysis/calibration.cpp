/*
 * Groups predicted chances by size, counts what came in, and tests each group's hits against the
 * exact distribution a calibrated model would give. A race enters through TallyRace, which works
 * out the places and hands them to TallyWin and TallyTrifecta; these update the rows and append
 * one summed chance per race to the groups concerned. A verdict passes the rows' RaceChances and
 * hit counts to TestGroups, which builds one distribution per group, checks it, and lets VerdictOn
 * judge the groups with races together. Nothing is cached, so every verdict rebuilds the
 * distributions from the rows as they stand.
 */
#include "analysis/calibration.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <tuple>

#include "analysis/yosorun.h"

namespace account {

namespace {
// The chance below which a count is left out of a distribution: in the
// tails it falls off faster than geometrically, so what is left out of a
// sum over tens of thousands of races stays far below any level tested.
constexpr double kNegligible = 1e-20;
}  // namespace

// Convolves the races one at a time, starting from a certain count of 0. Chances 0.5 and 0.2 turn
// {1} into {0.5, 0.5} and then {0.4, 0.5, 0.1}, with mean 0.7 and variance 0.25 + 0.16 = 0.41.
HitDistribution::HitDistribution(const std::vector<double>& chances) : pmf_{1.0} {
  for (const double c : chances) {
    // A race's chances added up can pass 1 by rounding; 1 - q would then be negative and so would
    // some of the counts' chances.
    const double q = std::clamp(c, 0.0, 1.0);
    mean_ += q;
    variance_ += q * (1 - q);
    if (q == 0) continue;
    // One more race: each count stays with 1 - q or moves up one with q.
    pmf_.push_back(0);
    // Runs downwards so that pmf_[k - 1] still holds its value from before this race; upwards, the
    // race would be counted more than once.
    for (size_t k = pmf_.size() - 1; k > 0; --k) pmf_[k] = pmf_[k] * (1 - q) + pmf_[k - 1] * q;
    pmf_[0] *= 1 - q;
    while (pmf_.size() > 1 && pmf_.back() < kNegligible) pmf_.pop_back();
    // Both trims leave at least one entry, which UpperBound needs for its size() - 1.
    size_t low = 0;
    while (low + 1 < pmf_.size() && pmf_[low] < kNegligible) ++low;
    // first_ moves along with the cut so that pmf_[i] stays the chance of first_ + i. A single
    // chance of 1 gives {0, 1}, trimmed to {1} with first_ at 1.
    if (low > 0) {
      pmf_.erase(pmf_.begin(), pmf_.begin() + static_cast<std::ptrdiff_t>(low));
      first_ += static_cast<qint64>(low);
    }
  }
}

double HitDistribution::Below(qint64 k) const {
  double below = 0;
  for (qint64 i = 0; i < static_cast<qint64>(pmf_.size()) && first_ + i < k; ++i)
    below += pmf_[static_cast<size_t>(i)];
  return below;
}

double HitDistribution::Above(qint64 k) const {
  double above = 0;
  // Starts at the highest count so that the tiny tail terms are added before larger ones can
  // swallow their digits.
  for (qint64 i = static_cast<qint64>(pmf_.size()) - 1; i >= 0 && first_ + i > k; --i)
    above += pmf_[static_cast<size_t>(i)];
  return above;
}

qint64 HitDistribution::UpperBound(double alpha) const {
  double above = 0;
  size_t i = pmf_.size() - 1;
  while (i > 0 && above + pmf_[i] <= alpha) above += pmf_[i--];
  return first_ + static_cast<qint64>(i);
}

std::pair<qint64, qint64> HitDistribution::Interval(double alpha) const {
  double below = 0;
  size_t i = 0;
  while (i + 1 < pmf_.size() && below + pmf_[i] <= alpha / 2) below += pmf_[i++];
  return {first_ + static_cast<qint64>(i), UpperBound(alpha / 2)};
}

vt::Nullable<double> GroupCheck::Z() const {
  // Without races, or with chances of 0 and 1 only, the spread is 0 and the division has no
  // meaning.
  if (Sd <= 0) return vt::Nullable<double>::Null();
  return (static_cast<double>(Hits) - Expected) / Sd;
}

namespace {
GroupCheck CheckOn(const HitDistribution& d, qint64 hits) {
  GroupCheck c{.Hits = hits, .Expected = d.Mean(), .Sd = std::sqrt(d.Variance())};
  std::tie(c.Low, c.High) = d.Interval(0.05);
  // Measured from the ends just set, since whole counts seldom use up the full 5 %.
  c.OutsideChance = d.Below(c.Low) + d.Above(c.High);
  return c;
}
}  // namespace

GroupCheck CheckGroup(const std::vector<double>& raceChances, qint64 hits) {
  return CheckOn(HitDistribution(raceChances), hits);
}

namespace {
// The test over the groups with any race (`index` of each, its distribution
// and its check).
CalibrationVerdict VerdictOn(const std::vector<const HitDistribution*>& groups,
                             const std::vector<GroupCheck>& checks, const std::vector<size_t>& index) {
  // The three lists run in step, and index turns a position back into the caller's group number,
  // which is what Failing holds.
  CalibrationVerdict v;
  v.Groups = static_cast<int>(groups.size());
  std::vector<double> outsideChances;
  std::vector<size_t> outside;
  for (size_t i = 0; i < groups.size(); ++i) {
    const GroupCheck& c = checks[i];
    const qint64 h = c.Hits;
    // Being outside is itself a hit with a known chance, so the number of groups outside follows
    // the same kind of distribution.
    outsideChances.push_back(c.OutsideChance);
    v.OutsideByChance += c.OutsideChance;
    if (!c.Within()) outside.push_back(index[i]);
    // The interval at 2.5 % shared among the groups.
    const auto [low, high] = groups[i]->Interval(0.025 / static_cast<double>(groups.size()));
    // With ten groups each is held to 0.0025, that is 0.00125 on either side.
    if (h < low || h > high) v.Failing.push_back(index[i]);
  }
  v.Outside = static_cast<int>(outside.size());
  // The groups outside are as many as their chances allow 97.5 times in 100.
  v.OutsideAllowed = HitDistribution(outsideChances).UpperBound(0.025);
  // Ten groups at 0.05 each allow 2 outside: more than 1 has a chance of about 0.086, more than 2
  // about 0.012. A third makes all three fail.
  if (v.Outside > v.OutsideAllowed) {
    v.Failing.insert(v.Failing.end(), outside.begin(), outside.end());
    // A group may have failed both tests, and unique only drops neighbours, hence the sort first.
    std::sort(v.Failing.begin(), v.Failing.end());
    v.Failing.erase(std::unique(v.Failing.begin(), v.Failing.end()), v.Failing.end());
  }
  return v;
}
}  // namespace

CalibrationVerdict Verdict(const std::vector<std::vector<double>>& raceChances,
                           const std::vector<qint64>& hits) {
  return TestGroups(raceChances, hits).Overall;
}

// `hits` needs an entry for every group in raceChances; the sizes are not compared.
GroupTests TestGroups(const std::vector<std::vector<double>>& raceChances, const std::vector<qint64>& hits) {
  GroupTests t;
  std::vector<HitDistribution> groups;
  groups.reserve(raceChances.size());
  for (size_t g = 0; g < raceChances.size(); ++g) {
    groups.emplace_back(raceChances[g]);
    t.Checks.push_back(CheckOn(groups[g], hits[g]));
  }
  // Pointers into groups are taken only once it is complete, as growing it could move its
  // elements.
  std::vector<const HitDistribution*> of;
  std::vector<GroupCheck> checks;
  std::vector<size_t> index;
  for (size_t g = 0; g < raceChances.size(); ++g) {
    // An empty group keeps its check but must not count here, where it would narrow the share of
    // 2.5 % left to the others.
    if (raceChances[g].empty()) continue;
    of.push_back(&groups[g]);
    checks.push_back(t.Checks[g]);
    index.push_back(g);
  }
  t.Overall = VerdictOn(of, checks, index);
  return t;
}

vt::Nullable<double> WinCalibrationRow::Predicted() const {
  if (Boats <= 0) return vt::Nullable<double>::Null();
  return PredictedSum / static_cast<double>(Boats);
}

vt::Nullable<double> WinCalibrationRow::Actual() const {
  if (Boats <= 0) return vt::Nullable<double>::Null();
  return static_cast<double>(Wins) / static_cast<double>(Boats);
}

bool TrifectaCalibrationRow::Within95() const {
  // The small slack absorbs rounding in the sums when the variance is 0 or nearly so.
  return std::abs(static_cast<double>(Hits) - PredictedHits) <= 1.96 * std::sqrt(Variance) + 1e-9;
}

const std::vector<double>& TrifectaBounds() {
  static const std::vector<double> bounds = {0, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1};
  return bounds;
}

CalibrationTally::CalibrationTally() {
  const std::vector<double>& b = TrifectaBounds();
  // Eleven bounds make ten rows, in the order in which TallyTrifecta numbers its groups.
  for (size_t i = 0; i + 1 < b.size(); ++i) Trifecta.push_back({.From = b[i], .To = b[i + 1]});
}

void CalibrationTally::TallyWin(const std::array<vt::Nullable<double>, 6>& win,
                                const std::array<bool, 6>& won) {
  ++WinRaces;
  std::array<vt::Nullable<double>, 10> race;  // the race's chances in each tenth
  for (size_t i = 0; i < 6; ++i) {
    if (!win[i].hasValue()) continue;
    const double p = win[i].value();
    // 0.37 falls in tenth 3; a chance of exactly 1 would give 10 and is held to 9.
    const auto tenth = static_cast<size_t>(std::clamp(static_cast<int>(std::floor(p * 10)), 0, 9));
    WinCalibrationRow& row = Win[tenth];
    row.PredictedSum += p;
    ++row.Boats;
    if (won[i]) ++row.Wins;
    // Two boats at 0.12 and 0.15 give tenth 1 a single entry of 0.27 for this race, though Boats
    // rises by two.
    race[tenth] = race[tenth].value() + p;
  }
  for (size_t t = 0; t < race.size(); ++t)
    if (race[t].hasValue()) Win[t].RaceChances.push_back(race[t].value());
}

// The three places index the table unchecked, so each must be 0 to 5; TallyRace calls this only
// when all three are set.
void CalibrationTally::TallyTrifecta(const basYosoDefault::SanrentanTable& chances, int first, int second,
                                     int third) {
  ++TrifectaRaces;
  const basYosoCommon::NullDouble& came =
      chances[static_cast<size_t>(first)][static_cast<size_t>(second)][static_cast<size_t>(third)];
  // The floor keeps one order given no chance from making the whole sum minus infinity; it costs
  // about -27.6 instead.
  TrifectaLogSum += std::log(std::max(1e-12, came.hasValue() ? came.value() : 0.0));
  const std::vector<double>& bounds = TrifectaBounds();
  std::vector<vt::Nullable<double>> race(Trifecta.size());  // the race's chances in each group
  for (size_t i = 0; i < 6; ++i) {
    for (size_t j = 0; j < 6; ++j) {
      for (size_t k = 0; k < 6; ++k) {
        if (i == j || j == k || i == k || !chances[i][j][k].hasValue()) continue;
        const double p = std::clamp(chances[i][j][k].value(), 0.0, 1.0);
        // The group whose upper bound is the first above p (the last takes 1).
        const auto up = std::upper_bound(bounds.begin() + 1, bounds.end() - 1, p);
        // 0.003 stops at the bound 0.005 and gets group 2, from 0.002 to 0.005. A chance equal to
        // a bound goes to the group that starts there.
        const auto group = static_cast<size_t>(up - (bounds.begin() + 1));
        TrifectaCalibrationRow& row = Trifecta[group];
        race[group] = race[group].value() + p;
        ++row.Orders;
        row.PredictedHits += p;
        row.Variance += p * (1 - p);
        if (static_cast<int>(i) == first && static_cast<int>(j) == second && static_cast<int>(k) == third)
          ++row.Hits;
      }
    }
  }
  for (size_t g = 0; g < race.size(); ++g)
    if (race[g].hasValue()) Trifecta[g].RaceChances.push_back(race[g].value());
}

CalibrationVerdict CalibrationTally::WinVerdict() const { return WinTests().Overall; }

CalibrationVerdict CalibrationTally::TrifectaVerdict() const { return TrifectaTests().Overall; }

// Rows are passed in order, empty ones too, so Checks and Failing can be used as indices into Win.
GroupTests CalibrationTally::WinTests() const {
  std::vector<std::vector<double>> chances;
  std::vector<qint64> hits;
  for (const WinCalibrationRow& r : Win) {
    chances.push_back(r.RaceChances);
    hits.push_back(r.Wins);
  }
  return TestGroups(chances, hits);
}

GroupTests CalibrationTally::TrifectaTests() const {
  std::vector<std::vector<double>> chances;
  std::vector<qint64> hits;
  for (const TrifectaCalibrationRow& r : Trifecta) {
    chances.push_back(r.RaceChances);
    hits.push_back(r.Hits);
  }
  return TestGroups(chances, hits);
}

vt::Nullable<double> CalibrationTally::TrifectaLogLikelihood() const {
  if (TrifectaRaces <= 0) return vt::Nullable<double>::Null();
  return TrifectaLogSum / static_cast<double>(TrifectaRaces);
}

void CalibrationTally::TallyRace(const yosorun::YosoRace& race) {
  const prediction::RacePrediction& p = race.Prediction;
  if (!p.orders) return;
  std::array<bool, 6> won{};
  std::array<int, 3> place{-1, -1, -1};
  std::array<int, 3> count{};
  for (size_t i = 0; i < 6; ++i) {
    const basYosoCommon::YosoSenshu& s = race.Senshu[i];
    const int chakujun = s.Chakujun.hasValue() ? s.Chakujun.value() : 0;
    // Boat i has the same index in the prediction and in Senshu. A missing finish counts as 0 and
    // drops out here with places below third.
    if (!p.starters[i] || s.Ketsujo || chakujun < 1 || chakujun > 3) continue;
    const auto c = static_cast<size_t>(chakujun - 1);
    // In a dead heat the later boat overwrites the earlier, so place is only meaningful where
    // count is 1.
    place[c] = static_cast<int>(i);
    ++count[c];
    won[i] = c == 0;
  }
  // Without a scored winner the race is left out of both tallies, or the chances given would have
  // no possible hit.
  if (count[0] == 0) return;
  TallyWin(p.orders->win, won);
  // A dead heat for second gives {1, 2, 0}: the win has been tallied above, the trifecta is
  // skipped.
  if (count == std::array<int, 3>{1, 1, 1}) TallyTrifecta(p.orders->trifecta, place[0], place[1], place[2]);
}

}  // namespace account

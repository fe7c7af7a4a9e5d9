#include "analysis/calibration.h"

#include <algorithm>
#include <cmath>

#include "analysis/yosorun.h"

namespace account {

vt::Nullable<double> WinCalibrationRow::Predicted() const {
  if (Boats <= 0) return vt::Nullable<double>::Null();
  return PredictedSum / static_cast<double>(Boats);
}

vt::Nullable<double> WinCalibrationRow::Actual() const {
  if (Boats <= 0) return vt::Nullable<double>::Null();
  return static_cast<double>(Wins) / static_cast<double>(Boats);
}

bool TrifectaCalibrationRow::Within95() const {
  return std::abs(static_cast<double>(Hits) - PredictedHits) <= 1.96 * std::sqrt(Variance) + 1e-9;
}

const std::vector<double>& TrifectaBounds() {
  static const std::vector<double> bounds = {0, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1};
  return bounds;
}

CalibrationTally::CalibrationTally() {
  const std::vector<double>& b = TrifectaBounds();
  for (size_t i = 0; i + 1 < b.size(); ++i) Trifecta.push_back({.From = b[i], .To = b[i + 1]});
}

void CalibrationTally::TallyWin(const std::array<vt::Nullable<double>, 6>& win,
                                const std::array<bool, 6>& won) {
  ++WinRaces;
  for (size_t i = 0; i < 6; ++i) {
    if (!win[i].hasValue()) continue;
    const double p = win[i].value();
    WinCalibrationRow& row = Win[static_cast<size_t>(std::clamp(static_cast<int>(std::floor(p * 10)), 0, 9))];
    row.PredictedSum += p;
    ++row.Boats;
    if (won[i]) ++row.Wins;
  }
}

void CalibrationTally::TallyTrifecta(const basYosoDefault::SanrentanTable& chances, int first, int second,
                                     int third) {
  ++TrifectaRaces;
  const basYosoCommon::NullDouble& came =
      chances[static_cast<size_t>(first)][static_cast<size_t>(second)][static_cast<size_t>(third)];
  TrifectaLogSum += std::log(std::max(1e-12, came.hasValue() ? came.value() : 0.0));
  const std::vector<double>& bounds = TrifectaBounds();
  for (size_t i = 0; i < 6; ++i) {
    for (size_t j = 0; j < 6; ++j) {
      for (size_t k = 0; k < 6; ++k) {
        if (i == j || j == k || i == k || !chances[i][j][k].hasValue()) continue;
        const double p = std::clamp(chances[i][j][k].value(), 0.0, 1.0);
        // The group whose upper bound is the first above p (the last takes 1).
        const auto up = std::upper_bound(bounds.begin() + 1, bounds.end() - 1, p);
        TrifectaCalibrationRow& row = Trifecta[static_cast<size_t>(up - (bounds.begin() + 1))];
        ++row.Orders;
        row.PredictedHits += p;
        row.Variance += p * (1 - p);
        if (static_cast<int>(i) == first && static_cast<int>(j) == second && static_cast<int>(k) == third)
          ++row.Hits;
      }
    }
  }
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
    if (!p.starters[i] || s.Ketsujo || chakujun < 1 || chakujun > 3) continue;
    const auto c = static_cast<size_t>(chakujun - 1);
    place[c] = static_cast<int>(i);
    ++count[c];
    won[i] = c == 0;
  }
  if (count[0] == 0) return;
  TallyWin(p.orders->win, won);
  if (count == std::array<int, 3>{1, 1, 1}) TallyTrifecta(p.orders->trifecta, place[0], place[1], place[2]);
}

}  // namespace account

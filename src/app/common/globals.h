#pragma once
// The program-wide state of the module basData, filled at start-up.

#include <QString>
#include <array>

namespace basData {

// Prediction marks of the ranks 1..6 (index 0..5), from the prediction-
// settings file's key `Marking`.
extern std::array<QString, 6> strMarking;

}  // namespace basData

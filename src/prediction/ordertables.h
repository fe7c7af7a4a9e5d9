#pragma once
// The order tables of one race: the probability of each finishing order,
// the exacta (２連単) and trifecta (３連単) tables every method that predicts
// with probabilities fills (the soft method, the learned engines, the
// market's chances) and the ticket builders read. They sit below every
// predictor, so that a predictor needs no other method's header for them.

#include <array>

#include "prediction/YosoRecords.h"

namespace basYosoCommon {

// Probability of each finishing order of one race, indexed by boat number
// - 1: nirentan[first][second] and sanrentan[first][second][third]. Entries
// with a repeated boat are never written nor read; an entry with an absent
// or unscored boat is null.
using NirentanTable = std::array<std::array<NullDouble, 6>, 6>;
using SanrentanTable = std::array<NirentanTable, 6>;

// The order tables of one race as the ticket builders read them.
struct OrderRates {
  const NirentanTable& Nirentan;
  const SanrentanTable& Sanrentan;
};

}  // namespace basYosoCommon

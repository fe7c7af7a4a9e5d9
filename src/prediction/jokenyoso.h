#pragma once
// The values of a predicted race that the prediction conditions
// (clsJokenYoso, common/clsJoken.h) test: the back-test and the prediction
// search call this after predicting each race, then
// JokenYoso.CheckJokenYoso on the result.

#include <array>

#include "common/clsJoken.h"
#include "prediction/YosoRecords.h"

namespace basYosoCommon {

// From the six scored records and the race hit probability of each bet kind
// (index RenshoCode - 1, as RaceFunaken::Kakuritsu holds them): the index
// of the boats of predicted ranks 1..6 (the boats whose YosoJuni is 1 or
// more; null for a rank no boat holds), the differences of ranks 1 and 2
// and of ranks 2 and 3, the boat number and the course of rank 1, the
// number of boats with an index, and the probabilities of ３連単, ３連複,
// ２連単, ２連複 and 拡連複. Condition i at index i - 1.
JokenYosoValues GetJokenYosoValues(const YosoSenshuArray& senshu,
                                   const std::array<NullDouble, 5>& raceKakuritsu);

}  // namespace basYosoCommon

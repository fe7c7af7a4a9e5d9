/*
 * Holds the program's one ticket list and its count, both empty at start.
 */
#include "common/tohyofunaken.h"

namespace basData {

std::vector<TohyoFunaken> TohyoFunakenList;
int intTohyoFunakenCount = 0;

}  // namespace basData

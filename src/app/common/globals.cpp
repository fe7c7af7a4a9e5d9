/*
 * Defines the shared marks; each is empty until assigned.
 */
#include "app/common/globals.h"

namespace basData {

std::array<QString, 6> strMarking;

}  // namespace basData

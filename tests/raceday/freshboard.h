#pragma once
// The board of a day read on its own: its races predicted by an owner of
// predictions of their own, as a board without the day's run holds them.

#include "raceday/board.h"
#include "raceday/dayprediction.h"
#include "support/testsession.h"

namespace boardtest {

inline board::Board LoadBoard(double datDay, double datNow, double dblThreshold) {
  raceday::DayPredictions predictions(datDay, testsupport::StoredSession);
  return board::LoadBoard(datDay, datNow, dblThreshold, predictions);
}

inline board::Board LoadSettled(double datDay, double datNow, double dblThreshold) {
  raceday::DayPredictions predictions(datDay, testsupport::StoredSession);
  return board::LoadSettled(datDay, datNow, dblThreshold, predictions);
}

}  // namespace boardtest

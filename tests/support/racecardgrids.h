#pragma once
// The race card's grids without a window, for tests and benchmarks: the
// seven grids laid out as the window lays them out, and one load of a race
// into them in the order of the window's load chain (without the
// prediction steps), on basData::RaceDatabase.

#include "platform/flexgrid.h"
#include "racecard/shusohyogrids.h"

namespace testing_racecard {

struct RaceCardGrids {
  RaceCardGrids();
  vt::FlexGrid grdKaisai, grdRace, grdShusohyo, grdSeiseki, grdCourse, grdMotorBoat, grdInputData;
};

// Loads race `lngRaceID` into `grids` and a new `state`: opens the record
// sets, runs the header, entrant, other-race, course-statistics, tab and
// motor/boat mark and memo steps, and closes the record sets (also when a
// step raises, which is raised on). The captions of the header labels.
shusohyo::KaisaiRaceLabels LoadRace(qint32 lngRaceID, RaceCardGrids& grids, shusohyo::ShusohyoState& state);

}  // namespace testing_racecard

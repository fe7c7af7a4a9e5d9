/*
 * Lays out the seven race card grids at construction, then fills them for one race: a single data
 * object is opened, passed with a shared state through the display steps in a fixed order, and
 * closed.
 */
#include "support/racecardgrids.h"

namespace testing_racecard {

RaceCardGrids::RaceCardGrids() {
  shusohyo::InitKaisaiRaceGrid(grdKaisai, grdRace);
  shusohyo::InitShusohyoGrid(grdShusohyo);
  shusohyo::InitSeisekiGrid(grdSeiseki);
  shusohyo::InitCourseGrid(grdCourse);
  shusohyo::InitMotorBoatGrid(grdMotorBoat);
  shusohyo::InitInputDataGrid(grdInputData);
}

shusohyo::KaisaiRaceLabels LoadRace(qint32 lngRaceID, RaceCardGrids& g, shusohyo::ShusohyoState& state) {
  // Clears what an earlier load left in the state; it has to precede setting the race ID, which it
  // would otherwise wipe.
  state = shusohyo::ShusohyoState();
  state.lngCurrentRaceID = lngRaceID;
  shusohyo::ShusohyoData data;
  data.OpenRaceData(lngRaceID);
  const shusohyo::KaisaiRaceLabels labels = shusohyo::ShowKaisaiRace(g.grdKaisai, g.grdRace, data, state);
  shusohyo::ShowSenshu(g.grdShusohyo, data, state);
  shusohyo::ShowHayami(g.grdShusohyo, data, state);
  data.CalcCourseData(state);
  shusohyo::ShowDataGrids(g.grdSeiseki, g.grdCourse, g.grdMotorBoat, g.grdInputData, data, state);
  shusohyo::SetChangeDates(state);
  shusohyo::ShowMarkMB(g.grdMotorBoat, data, state);
  shusohyo::ShowMemoMB(g.grdMotorBoat, data, state);
  data.CloseRaceData();
  return labels;
}

}  // namespace testing_racecard

#pragma once
// Deleting old data from the database in use (frmDBDelete): meetings and
// races up to the end of a month, racer statistics up to a racer term. The
// racer profiles, the motor and boat renewal dates, the marks and the memos
// stay.

#include "platform/dbengine.h"

namespace dbdelete {

struct Selection {
  // Meetings, race days, races, payouts, entrants, pre-race references,
  // the races' final odds and their import status up to the last day of
  // this month.
  bool blnRace = false;
  int intRaceYear = 0;
  int intRaceMonth = 0;
  // Racer term statistics and their import status up to this term (period
  // 1 前期成績, 2 後期成績).
  bool blnSenshu = false;
  int intSenshuYear = 0;
  int intSenshuKi = 0;
};

// Runs the deleting statements of the selection, the races' before the
// racers', in one transaction: a failure of any of them leaves the database
// as it was and is raised.
void DeleteOldData(vt::Database& db, const Selection& sel);

}  // namespace dbdelete

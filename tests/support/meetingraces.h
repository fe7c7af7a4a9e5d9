#pragma once
// A generated meeting for the tests of the meeting figures (今節勝率 ..) the
// learned prediction reads: at venue 4 a meeting of 1-3 March 2024 (four
// races a day), an earlier one there of 26-28 February and one at venue 5
// of 1-3 March (two races a day), their racers drawn from the same twelve,
// so that a racer races twice on a day, at both venues and in both meetings
// of venue 4. Racer 4001 races 2 March's first and third races at venue 4.
// Every race has its results (its courses taken too); the entrant rows'
// stored meeting figures hold figures of no meeting (as rows imported
// otherwise would).

#include <QString>
#include <vector>

#include "platform/dbengine.h"
#include "prediction/YosoRecords.h"

namespace meetingtest {

inline constexpr qint32 kTwiceRacer = 4001;

// Writes the races into `db` (a race database of the normal edition);
// returns their RaceIDs in RaceID order.
std::vector<qint32> WriteMeetings(vt::Database& db, unsigned seed);

// The RaceID of race `intRNumber` of venue `intJyo` on March `intDay` 2024.
qint32 MarchRace(int intDay, int intJyo, int intRNumber);

// The meeting figures of race `lngRaceID`'s boats as the pre-race input
// makes them: through the saved query Ｑ今節成績集計 (RaceIDFrom the first
// race of the meeting's first day, RaceIDTo the race before), with the
// exhibition ranks of the times in `senshu`, put into `senshu`.
void QueryMeetingFigures(vt::Database& db, qint32 lngRaceID, basYosoCommon::YosoSenshuArray& senshu);

}  // namespace meetingtest

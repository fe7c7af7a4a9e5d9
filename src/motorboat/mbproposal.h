#pragma once
// What the motor and boat selection proposes for a race: the race's venue,
// the motor (or boat) of its first boat that has one, and the start of the
// venue's use period on the race day.

#include <QtGlobal>

namespace mbproposal {

struct Proposal {
  qint16 intJyo = 0;     // 0: no race
  qint16 intNumber = 0;  // 0: no entrant with a number
  double datUse = 0;     // start of the use period, 0 with no race
};

// The proposal for race `lngRaceID` (0: none) of the kind `intMotorBoat`
// (1 motor, 2 boat), read from the race database in use.
Proposal OfRace(qint32 lngRaceID, qint16 intMotorBoat);

}  // namespace mbproposal

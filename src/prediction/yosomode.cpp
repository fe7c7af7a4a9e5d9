/*
 * Translates between stored mode numbers and Mode values, so that callers compare modes and not
 * numbers.
 */
#include "prediction/yosomode.h"

#include "prediction/YosoSettings.h"

namespace prediction {

Mode ModeOf(qint16 intMode) {
  switch (intMode) {
    case static_cast<qint16>(Mode::Soft): return Mode::Soft;
    case static_cast<qint16>(Mode::Learned): return Mode::Learned;
    default: return Mode::User;
  }
}

qint16 ModeNumber(Mode mode) { return static_cast<qint16>(mode); }

Mode ChosenMode() { return ModeOf(basData::intYosoMode); }

void KeepChosenMode(Mode mode) { basData::intYosoMode = ModeNumber(mode); }

Mode DefaultMode() { return ModeOf(basData::intDefaultMode); }

bool OtherThanDefault(Mode mode, qint16 intTheory) {
  // With User as the default mode, theory 1 gives false and theory 2 true; in the other modes
  // intTheory does not count.
  return mode != DefaultMode() || (mode == Mode::User && intTheory >= 2);
}

bool GivesChances(Mode mode) { return mode != Mode::User; }

}  // namespace prediction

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

Mode ModeInForce() { return ModeOf(basData::intYosoMode); }

Mode DefaultMode() { return ModeOf(basData::intDefaultMode); }

bool ChosenOtherThanDefault() {
  return basData::intYosoMode != basData::intDefaultMode ||
         (ModeInForce() == Mode::User && basData::intYosoTheory >= 2);
}

bool GivesChances(Mode mode) { return mode != Mode::User; }

}  // namespace prediction

#pragma once
// The prediction's modes, as the main window's selector and the settings
// file number them (basData::intYosoMode, basData::intDefaultMode). Code
// decides by the mode, never by its number: the numbers are read and
// written here alone.

#include <QtGlobal>

namespace prediction {

enum class Mode : qint16 {
  Soft = 1,     // ソフト予想: the built-in probability method
  User = 2,     // ユーザー予想: the user's theories (indices and ranks, no chances)
  Learned = 3,  // 学習予想: the learned model (the soft method while none is in force)
};

// The mode a stored number stands for: 1 soft, 3 learned, any other the
// user's theories (as the settings file has always read it).
Mode ModeOf(qint16 intMode);
// The number the settings file and the selector keep for a mode.
qint16 ModeNumber(Mode mode);
// The mode the user last chose in the program's selector, as the settings
// keep it (basData::intYosoMode). The shell and a tool make their session of it: no
// other code reads it.
Mode ChosenMode();
// Keeps `mode` as the one the user chose.
void KeepChosenMode(Mode mode);
// The mode the program starts in (basData::intDefaultMode).
Mode DefaultMode();

// Whether a session of `mode` with the user's theory `intTheory` predicts
// by another method than the one the program starts in: another mode, or
// in the user mode a theory chosen by hand (not the automatic choice).
bool OtherThanDefault(Mode mode, qint16 intTheory);

// Whether a prediction in `mode` gives chances (finishing orders, the
// chances of tickets, hit probabilities): the soft and the learned mode
// (the latter by the soft method while it has no model); not the user's
// theories.
bool GivesChances(Mode mode);

}  // namespace prediction

#pragma once
// basPrint: printing as the meeting list's button "印刷" starts it. The
// meeting list reaches SelectAndPrint through ViewOpeners::OpenPrintSelect
// (the shell registers it), so that it does not include this folder.

#include <QtGlobal>

namespace basPrint {

// The print selection for the venue-day (proposing the race form of race
// intRNumber, or with 0 the prediction list of every race) and, when the
// user confirmed it, the printout on the chosen printer. Reports its
// failures; never raises.
void SelectAndPrint(double datDate, qint16 intJyo, qint16 intRNumber);

}  // namespace basPrint

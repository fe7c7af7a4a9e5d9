#pragma once
// basPrint: printing as the meeting list's button "印刷" starts it. The
// meeting list reaches SelectAndPrint through ViewOpeners::OpenPrintSelect
// (the shell registers it), so that it does not include this folder.

#include <QtGlobal>
#include <memory>

namespace prediction {
class Session;
}

namespace basPrint {

// The print selection for the venue-day (proposing the race form of race
// intRNumber, or with 0 the prediction list of every race) and, when the
// user confirmed it, the printout on the chosen printer, predicted by
// `session` (the shell's). Reports its failures; never raises.
void SelectAndPrint(double datDate, qint16 intJyo, qint16 intRNumber,
                    const std::shared_ptr<const prediction::Session>& session);

}  // namespace basPrint

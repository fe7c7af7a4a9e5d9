#include "analysis/yosorun.h"

// A run's progress in the progress window (the program's side of
// yosorun::RunProgress).

#include "common/frmProgress.h"
#include "platform/ui.h"

namespace yosorun {

void DialogProgress::ShowStep(const QString& strText) { dlg_.ShowStep(strText); }
void DialogProgress::ShowCounter() { dlg_.ShowCounter(); }
void DialogProgress::PrintProgress(qint32 lngRaceID, qint32 lngValue, qint32 lngTotal) {
  dlg_.PrintProgress(lngRaceID, lngValue, lngTotal);
}
void DialogProgress::DoEvents() { vt::DoEvents(); }
bool DialogProgress::Cancel() const { return dlg_.Cancel(); }

}  // namespace yosorun

/*
 * Shows a centred window without buttons, runs the derived class's Execute from RunJob and ends
 * the dialog with its outcome.
 */
#include "common/jobwindow.h"

#include <QScreen>

#include "common/basModule.h"
#include "platform/ui.h"

JobWindow::JobWindow(QWidget* parent) : vt::JobDialog(parent) {
  // A title bar without close, minimise and maximise buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
}

void JobWindow::showEvent(QShowEvent* event) {
  vt::JobDialog::showEvent(event);
  if (const QScreen* screen = this->screen()) {
    // The frame's rectangle, title bar included, is centred within the area the desktop leaves
    // free.
    QRect r = frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
  }
}

void JobWindow::RunJob() {
  try {
    Execute();
    // Reached only when Execute returns, so a raised failure leaves it false and the dialog ends
    // as Rejected.
    blnSucceeded_ = true;
  } catch (...) {
    basModule::ShowErrorMessage();
  }
  EndJob(blnSucceeded_ ? QDialog::Accepted : QDialog::Rejected);
}

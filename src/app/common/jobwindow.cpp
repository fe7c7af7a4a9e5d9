/*
 * A dialog that runs one job, Execute, when it first appears and then closes itself. Until the job
 * ends, Esc and close requests are refused; the dialog result tells whether it finished without an
 * exception.
 */
#include "app/common/jobwindow.h"

#include <QCloseEvent>
#include <QScreen>

#include "app/common/basModule.h"
#include "platform/ui.h"

JobWindow::JobWindow(QWidget* parent) : QDialog(parent) {
  // A title bar without close, minimise and maximise buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
}

void JobWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (const QScreen* screen = this->screen()) {
    QRect r = frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
  }
  // A second show may queue another call before the first has run; Form_Activate checks the flag
  // again.
  if (blnFirstActivate_) vt::WhenOnScreen(this, [this] { Form_Activate(); });
}

void JobWindow::Form_Activate() {
  if (!blnFirstActivate_) return;
  // Cleared before the job, so that a repeated activation during Execute cannot start it twice.
  blnFirstActivate_ = false;
  try {
    Execute();
    blnSucceeded_ = true;
  } catch (...) {
    basModule::ShowErrorMessage();
  }
  // Set after failure too, otherwise the window would go on refusing to close.
  blnUnload_ = true;
  done(blnSucceeded_ ? QDialog::Accepted : QDialog::Rejected);
}

void JobWindow::reject() {
  // Esc does not close the window.
  if (blnUnload_) QDialog::reject();
}

void JobWindow::closeEvent(QCloseEvent* event) {
  if (blnUnload_) {
    QDialog::closeEvent(event);
  } else {
    event->ignore();
  }
}

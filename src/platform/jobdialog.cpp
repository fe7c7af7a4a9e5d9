/*
 * Two flags carry the job's state across events: started_ lets one show event schedule RunJob(),
 * and ended_ decides whether a close request passes to QDialog or becomes StopRequested().
 */
#include "platform/jobdialog.h"

#include <QCloseEvent>

#include "platform/ui.h"

namespace vt {

JobDialog::JobDialog(QWidget* parent) : QDialog(parent) {}

void JobDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Showing the window again after a hide must not run the job twice.
  if (started_) return;
  started_ = true;
  WhenOnScreen(this, [this] { RunJob(); });
}

void JobDialog::EndJob(int result) {
  // Set before done(), since reject() and closeEvent() refuse to close while it is false.
  ended_ = true;
  done(result);
}

void JobDialog::reject() {
  if (ended_) {
    QDialog::reject();
  } else {
    StopRequested();
  }
}

void JobDialog::closeEvent(QCloseEvent* event) {
  if (ended_) {
    QDialog::closeEvent(event);
    return;
  }
  // Close events arrive accepted, so without this the window would close mid-job.
  event->ignore();
  StopRequested();
}

}  // namespace vt

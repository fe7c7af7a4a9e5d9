#pragma once
// JobWindow: a modal window that runs one job that cannot be cancelled (the
// database upgrade, the data-folder move). Centred on the screen, with a
// title bar but no close, minimise or maximise button; Esc and the close box
// do nothing. The job starts once the window is on screen; when it ends the
// window closes itself (vt::JobDialog). A failure of the job is reported
// (basModule::ShowErrorMessage) while the window still shows.
//
//   class frmUpgrade : public JobWindow {
//     void Execute() override { ... }   // raises on failure
//   };
//   frmUpgrade dlg(parent);
//   dlg.exec();
//   if (!dlg.Succeeded()) ...

#include "platform/jobdialog.h"

class JobWindow : public vt::JobDialog {
  Q_OBJECT

 public:
  // Whether the job ran to its end.
  bool Succeeded() const { return blnSucceeded_; }

 protected:
  explicit JobWindow(QWidget* parent);
  // The job; raises its failure.
  virtual void Execute() = 0;

  void showEvent(QShowEvent* event) override;

 private:
  void RunJob() override;

  bool blnSucceeded_ = false;
};

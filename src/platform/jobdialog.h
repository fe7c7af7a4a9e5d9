#pragma once
// JobDialog: the modal progress window of one long job (an import, a
// download, the contact with the server, the data upgrade). The job starts
// once, on the window's first activation, as soon as the window is on
// screen (WhenOnScreen), and the window closes itself when the job has
// ended (EndJob). Until then Esc and the close box never close it: they ask
// the job to stop (StopRequested), which a job that cannot be stopped
// ignores.

#include <QDialog>

namespace vt {

class JobDialog : public QDialog {
  Q_OBJECT

 protected:
  explicit JobDialog(QWidget* parent);

  // Runs the job; called once, when the window is first on screen.
  virtual void RunJob() = 0;
  // Esc or the close box while the job runs; nothing by default.
  virtual void StopRequested() {}
  // The job has ended: closes the window with `result`.
  void EndJob(int result);

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  bool started_ = false;
  bool ended_ = false;
};

}  // namespace vt

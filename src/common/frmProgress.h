#pragma once
// frmProgress: the modal progress dialog in which the back-test and the
// prediction search run their loop over races. The owner window shows it
// with ShowForm; once the dialog is on screen it runs the owner's Execute,
// and it closes itself when Execute returns (finished, stopped or failed).
// "中止" (and Esc while the button shows) and the close box ask the job to
// stop: they set Cancel, and the dialog never closes before the job has
// returned. A failure raised out of Execute is reported here, in the
// program's message box, while the dialog still shows; Cancel is then set.
//
// An owner implements ProgressOwner:
//
//   class frmAccount : public ChildForm, public ProgressOwner {
//     QWidget* OwnerWindow() override { return this; }
//     QString ProgressCaption() const override { return u"集計実行中 . . ."_s; }
//     void Execute(frmProgress& progress) override {
//       progress.ShowStep(u"集計レースの選択処理中 . . ."_s);
//       ... select the races (raises on failure) ...
//       progress.ShowCounter();
//       for (qint32 n = 1; n <= lngTotal; ++n) {
//         progress.PrintProgress(lngRaceID, n, lngTotal);
//         ... predict and count the race ...
//         vt::DoEvents();                  // "中止" and the close box are seen here
//         if (progress.Cancel()) break;    // so the race in hand is always finished
//       }
//       if (progress.Cancel()) ... discard what was counted ...
//     }
//     void cmdExecute_Click() {
//       ...
//       frmProgress::ShowForm(*this);      // returns when Execute has returned
//     }
//   };

#include <QElapsedTimer>
#include <QString>

#include "platform/jobdialog.h"

class QLabel;
class QProgressBar;
class QPushButton;
class frmProgress;

// The window whose job runs in the progress dialog.
class ProgressOwner {
 public:
  virtual ~ProgressOwner() = default;
  // The window the dialog is centred on.
  virtual QWidget* OwnerWindow() = 0;
  // The dialog's caption while the job runs.
  virtual QString ProgressCaption() const = 0;
  // The job: reports each race through PrintProgress and reads Cancel after
  // each race, letting pending window events run before. Raises its
  // failure.
  virtual void Execute(frmProgress& progress) = 0;
};

class frmProgress : public vt::JobDialog {
  Q_OBJECT

 public:
  // Shows the dialog modally and runs `frmOwner.Execute` in it; returns
  // when the dialog has closed. Never raises: a failure of the job is
  // reported inside.
  static void ShowForm(ProgressOwner& frmOwner);

  // True once the user asked to stop or the job failed; false when the job
  // starts.
  bool Cancel() const { return blnCancel_; }

  // The race as basFunction::FormatRaceID writes it, "n/N　(p%)" and the
  // bar at n of N (`lngTotal` at least 1). A fast job does not spend its
  // time painting: a call less than a moment after the last one shown only
  // shows when it is the last race.
  void PrintProgress(qint32 lngRaceID, qint32 lngValue, qint32 lngTotal);

  // While the job prepares: `strText` in the upper line, lower down.
  void ShowStep(const QString& strText);
  // Before the first race: the upper line emptied and moved back up; the
  // bar, the count and "中止" shown.
  void ShowCounter();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  frmProgress(QWidget* parent, ProgressOwner& frmOwner);
  void RunJob() override;
  void StopRequested() override;
  void cmdStop_Click();

  ProgressOwner& owner_;
  QLabel* imgImage_ = nullptr;
  QLabel* lblCurrent_ = nullptr;
  QProgressBar* prgProgress_ = nullptr;
  QLabel* lblPercent_ = nullptr;
  QPushButton* cmdStop_ = nullptr;
  bool blnCancel_ = false;
  QElapsedTimer shown_;  // since PrintProgress last showed
};

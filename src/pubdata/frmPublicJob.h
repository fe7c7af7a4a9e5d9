#pragma once
// frmPublicJob: what the progress windows of the public data share (the
// import's frmPublicImport and the download's frmPublicDownload): a picture,
// the current step, the bar with "n/N　(p%)" and "中止"; Esc and the close box
// ask to stop as "中止" does. Also the refusal of the eve-edition database
// and the picture and text that head the public data's dialogs.

#include <QElapsedTimer>
#include <QStyle>

#include "platform/jobdialog.h"

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;

class frmPublicJob : public vt::JobDialog {
  Q_OBJECT

 public:
  // The eve-edition database in use takes no public files: tells the user;
  // true when it is in use.
  static bool RefuseEveEdition();
  // The information picture and, right of it, the text `strText` (as wide
  // as the program's font draws it) of a dialog; the label.
  static QLabel* AddInformation(QDialog* dialog, const QString& strText, int intHeightTwips);

 protected:
  // `intHeightTwips`: the window's height; "中止" keeps to its bottom. The
  // window is `strName`, titled `strTitle`, showing `strFirstStep` until
  // the first step.
  frmPublicJob(QWidget* parent, const QString& strName, const QString& strTitle,
               QStyle::StandardPixmap picture, const QString& strFirstStep, int intHeightTwips);

  // Shows a step and lets pending window events run.
  void ShowStep(const QString& strText, int intDone, int intTotal);
  // Lets pending window events run (at most every few milliseconds); true
  // once the user asked to stop.
  bool StopAsked();
  // "中止" was clicked (or Esc, or the close box): after the flag is set.
  virtual void Stopping() {}

  QLabel* lblCurrent_ = nullptr;
  QProgressBar* prgProgress_ = nullptr;
  QLabel* lblPercent_ = nullptr;
  QPushButton* cmdStop_ = nullptr;

 private:
  void StopRequested() override;
  void cmdStop_Click();

  bool blnCancel_ = false;
  QElapsedTimer events_;  // since pending window events last ran
};

#pragma once
// frmUpgrade: the modal window "旧バージョンからの更新処理中 . . ." that moves
// the data folder of a version before 3.00 into the user's data folder once
// (datafoldermove.h) and shows the file being moved. It has no buttons and no
// close box: the move cannot be cancelled.

#include "common/jobwindow.h"

class QLabel;

class frmUpgrade : public JobWindow {
  Q_OBJECT

 public:
  // Runs the move with the hourglass pointer and points the settings at the
  // new folder. Returns true when done; a failure is reported here and
  // false returned: the caller then ends the program (the files moved so
  // far stay moved, and the next start moves the rest).
  [[nodiscard]] static bool Upgrade();

 private:
  frmUpgrade(QWidget* parent, const QString& strOld, const QString& strNew);
  void Execute() override;

  QLabel* lblInformation_ = nullptr;
  QLabel* lblFolderOld_ = nullptr;
  QLabel* lblFolderNew_ = nullptr;
  QLabel* lblMoveFile_ = nullptr;
  QString strOld_, strNew_;
};

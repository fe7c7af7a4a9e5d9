#pragma once
// frmUpgradeDB: the modal window "データベースの更新処理中 . . ." that brings
// the open race database (basData::RaceDatabase) to data version 2.3
// (dbupgrade.h) and shows the progress of each step. It has no buttons and
// no close box: the upgrade cannot be cancelled.

#include "common/jobwindow.h"

class QLabel;
class QProgressBar;

class frmUpgradeDB : public JobWindow {
  Q_OBJECT

 public:
  // Reads `UserVersion` of basData::RaceDatabase; at 2.3 returns true at
  // once with nothing shown or written. Otherwise runs the upgrade in the
  // window with the hourglass pointer and returns true when the database is
  // at 2.3. A failure is reported (basModule::ShowErrorMessage) while the
  // window still shows; the version stays as it was, and the function
  // returns false: the caller then closes its windows and ends the program,
  // whose next opening of the database repeats the upgrade.
  [[nodiscard]] static bool Upgrade();

 private:
  frmUpgradeDB(QWidget* parent, float sngVersion);
  void Execute() override;
  void PrintProgress(int intStage, int intStages);

  QLabel* lblInformation_ = nullptr;
  QProgressBar* prgProgress_ = nullptr;
  QLabel* lblPercent_ = nullptr;
  float sngVersion_ = 0;
};

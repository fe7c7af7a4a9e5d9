#pragma once
// frmAccount: the child window "予想結果分析" (kind "frmAccount", at most
// one), the prediction back-test. It replays the prediction with the method
// selected on the main window's toolbar over the finished races of a period
// that meet the race conditions (and, when set, the prediction conditions),
// and tallies how the boats of each predicted rank and index finished and
// how the recommended tickets of the five bet kinds paid (accounttally.h,
// accountgrids.h).
//
//   集計実行   asks first when the toolbar's method is not the default one,
//              checks the period, clears the results and runs in the
//              progress dialog (yosorun.h)
//   集計条件   the condition dialog frmWhere in mode 2; changed conditions
//              clear the results
//   閉じる     (and Esc) closes the window
//
// Tab "レース予想" shows the boat tallies by rank or index (cboSenshu) under
// the line lblWinHit (how often the likeliest winner and the ◎ of the
// setting 予想指数 won, account::WinHitText), tab
// "舟券予想" the tickets of one bet kind (cboFunaken): the summary, the
// breakdown chosen in cboKenGroup and the payout bands.
//
// In the learned mode, "ウォークフォワード" (with the months fitted)
// predicts each month of the period by a model fitted on the months just
// before it (walkforward.h); without it the model in force predicts. The
// line lblLearn above the tabs says which, in red when the figures are
// in-sample (the model's period overlaps the period tested) or months had
// too few races to fit; tab "学習の内訳" has a row per month (or the model in
// force). The view boxes
// redraw from the kept tallies without a new run. A change of either date,
// and Clear (the prediction settings changed), clear the results.
// "データをファイルに保存" writes the text report.
//
// Tab "期待値買い" holds the value strategy's settings (chkValue: tally it
// with the run; the kinds, the least expected value, a flat stake or a
// fraction of the Kelly stake, the caps of a race and a day, the bankroll;
// the day's cap a tenth of the bankroll and following it until the user
// sets it)
// and chkCombined, which combines the prediction with the final odds, each
// month on the months before it (valuebet.h: the run the command line
// shares), and shows the figures, the figures per odds band and the months'
// weights (valuegrids.h): the figures on the left, the bands, the months of
// the threshold and those of the combination on pages beside them. A change
// of a setting clears the results.
//
// The window grows as the user makes it larger or maximises it (never below
// its size at load): the tabs, their tables and charts and the conditions
// take its width, the tabs its height.

#include <QDateEdit>
#include <array>
#include <optional>

#include "analysis/accountgrids.h"
#include "analysis/valuebet.h"
#include "analysis/yosowindow.h"
#include "common/childform.h"
#include "common/clsJoken.h"
#include "common/frmProgress.h"
#include "common/frmWhere.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class QLabel;
class QPushButton;
class QTabBar;

namespace yosorun {
class RunProgress;
}

namespace bankrollchart {
class BankrollChart;
}

class frmAccount : public ChildForm, public JokenOwner, public ProgressOwner {
  Q_OBJECT

 public:
  ~frmAccount() override;

  // The command ShukeiYoso: the window, made when it is not open, shown in
  // the normal state and active.
  static void ShowForm();

  void Clear() override;
  // The text report; `intSaveType` is not used. Errors go to the save
  // command.
  void SaveFile(const QString& strFileName, int intSaveType) override;

  // The run, reporting to `progress` (the progress dialog's Execute comes
  // here).
  void Execute(yosorun::RunProgress& progress);

  bool ResultValid() const { return state_.ResultValid; }
  const account::Tally& Tallies() const { return state_.tally; }
  // The value strategy's (and the combination's) result of the last run;
  // null when the run did not take them or the results were cleared.
  const valuebet::Result* ValueResult() const { return value_ ? &*value_ : nullptr; }
  // The settings of tab "期待値買い".
  valuebet::Settings ValueSettings() const;

  clsJokenRace JokenRace;
  clsJokenYoso JokenYoso;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  frmAccount();

  QWidget* OwnerWindow() override { return this; }
  Objects JokenObjects() override { return {.JokenRace = &JokenRace, .JokenYoso = &JokenYoso}; }
  vt::FlexGrid& grdJoken() override { return *grdJoken_; }
  QString ProgressCaption() const override;
  void Execute(frmProgress& progress) override;

  void ClearResult();
  void cmdExecute_Click();
  void cmdJoken_Click();
  void cboSenshu_Click();
  void cboFunaken_Click();
  void cboKenGroup_Click();
  void tabResult_Click();
  // lblLearn and grdLearn after a run (`plan`: walked forward).
  void ShowLearn(const walkforward::Plan* plan, double datFrom, double datTo);
  // Tab "期待値買い"'s controls and grids.
  void MakeValueTab();
  // The kinds the value strategy may bet: those with final odds stored; a
  // kind without is unticked and disabled, and ticked again once it has.
  void OfferStoredKinds();

  QPushButton* cmdExecute_ = nullptr;
  QPushButton* cmdJoken_ = nullptr;
  QPushButton* cmdClose_ = nullptr;
  QDateEdit* dtpKikan1_ = nullptr;
  QDateEdit* dtpKikan2_ = nullptr;
  vt::FlexGrid* grdJoken_ = nullptr;
  QTabBar* tabResult_ = nullptr;
  QWidget* picContainer1_ = nullptr;
  QWidget* picContainer2_ = nullptr;
  QWidget* picContainer3_ = nullptr;
  yosowindow::WalkForwardChoice walk_;
  QLabel* lblLearn_ = nullptr;
  QLabel* lblWinHit_ = nullptr;  // the winner against the prediction (account::WinHitText)
  vt::FlexGrid* grdLearn_ = nullptr;
  QComboBox* cboSenshu_ = nullptr;
  QComboBox* cboFunaken_ = nullptr;
  QComboBox* cboKenGroup_ = nullptr;
  vt::FlexGrid* grdSenshu_ = nullptr;
  vt::FlexGrid* grdKenTotal_ = nullptr;
  vt::FlexGrid* grdKenGroup_ = nullptr;
  vt::FlexGrid* grdKenHaito_ = nullptr;
  account::AccountState state_;

  QWidget* picContainer4_ = nullptr;
  QWidget* picContainer5_ = nullptr;  // the picture of the value run
  bankrollchart::BankrollChart* chtValue_ = nullptr;
  QCheckBox* chkValue_ = nullptr;
  std::array<QCheckBox*, odds::kBetKindCount> chkKinds_{};  // RenshoCode 1..odds::kBetKindCount
  odds::BetKindSet blnKindHeldBack_;                        // unticked for want of odds
  QDoubleSpinBox* spnMinEV_ = nullptr;
  QComboBox* cboStake_ = nullptr;  // 0 定額, 1 ケリー
  QSpinBox* spnStake_ = nullptr;
  QDoubleSpinBox* spnKelly_ = nullptr;
  QSpinBox* spnRaceCap_ = nullptr;
  QSpinBox* spnDayCap_ = nullptr;
  QSpinBox* spnBankroll_ = nullptr;
  bool dayCapFollows_ = true;  // the day's cap is the bankroll's default share
  QCheckBox* chkCombined_ = nullptr;
  QSpinBox* spnCombinedMonths_ = nullptr;
  vt::FlexGrid* grdValue_ = nullptr;
  vt::FlexGrid* grdValueBand_ = nullptr;
  vt::FlexGrid* grdValueMonth_ = nullptr;
  vt::FlexGrid* grdValueThreshold_ = nullptr;
  QLabel* lblValueNote_ = nullptr;  // the 回収率 are at final odds
  std::optional<valuebet::Result> value_;
};

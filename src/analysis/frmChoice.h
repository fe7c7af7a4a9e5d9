#pragma once
// frmChoice: the child window "予想検索" (kind "frmChoice", at most one), the
// prediction search. For one race date and one bet kind it predicts every
// race of the date that meets the race conditions with the method selected
// on the main window's toolbar, keeps those on which the kind is sold and
// that meet the prediction conditions, and lists them (choicelist.h).
//
//   検索実行   asks first when the toolbar's method is not the default one,
//              empties the list, runs in the progress dialog (yosorun.h) and
//              says so when nothing was found
//   検索条件   the condition dialog frmWhere in mode 2, with the race
//              probability of the chosen kind only; changed conditions
//              empty the list
//   閉じる     (and Esc) closes the window
//
// Another date empties the list; another bet kind too, and drops a race
// probability condition of the kind before. The sort boxes reorder the
// list, the tabs show the race or the ticket columns. A click on a race's
// number, name or hit probability opens its results when it has them, else
// its race card. "データをファイルに保存" writes the text report, CSV or the
// ticket list.
//
// In the learned mode, "ウォークフォワード" (with the months fitted)
// predicts the date's races by a model fitted on the months just before the
// date's month (walkforward.h); without it the model in force predicts. The
// line lblLearn above the tabs says which, in red when the model in force
// was fitted on the date (in-sample) or the months had too few races.

#include <QDateEdit>

#include "analysis/choicelist.h"
#include "analysis/yosowindow.h"
#include "common/childform.h"
#include "common/clsJoken.h"
#include "common/frmProgress.h"
#include "common/frmWhere.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTabBar;

class frmChoice : public ChildForm, public JokenOwner, public ProgressOwner {
  Q_OBJECT

 public:
  ~frmChoice() override;

  // The command ShukeiChoice: the window, made when it is not open, shown
  // in the normal state and active.
  static void ShowForm();

  void Clear() override;
  // 1 text, 2 CSV, 3 the ticket list; errors go to the save command.
  void SaveFile(const QString& strFileName, int intSaveType) override;

  // The search, reporting to `progress` (the progress dialog's Execute
  // comes here).
  void Execute(yosorun::RunProgress& progress);

  const std::vector<choice::ChoiceRace>& List() const { return state_.List; }

  clsJokenRace JokenRace;
  clsJokenYoso JokenYoso;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  frmChoice();

  QWidget* OwnerWindow() override { return this; }
  Objects JokenObjects() override { return {.JokenRace = &JokenRace, .JokenYoso = &JokenYoso}; }
  vt::FlexGrid& grdJoken() override { return *grdJoken_; }
  int FunakenListIndex() const override;
  QString ProgressCaption() const override;
  void Execute(frmProgress& progress) override;

  void ClearChoiceList();
  void cmdExecute_Click();
  void cmdJoken_Click();
  void cboFunaken_Click();
  void cboSort_Click();
  void tabChoice_Click();
  void grdChoice_MouseMove();
  void grdChoice_Click();

  QPushButton* cmdExecute_ = nullptr;
  QPushButton* cmdJoken_ = nullptr;
  QPushButton* cmdClose_ = nullptr;
  QDateEdit* dtpDate_ = nullptr;
  QComboBox* cboFunaken_ = nullptr;
  QComboBox* cboSortData_ = nullptr;
  QComboBox* cboSortOrder_ = nullptr;
  vt::FlexGrid* grdJoken_ = nullptr;
  QTabBar* tabChoice_ = nullptr;
  QWidget* picContainer_ = nullptr;
  vt::FlexGrid* grdChoice_ = nullptr;
  yosowindow::WalkForwardChoice walk_;
  QLabel* lblLearn_ = nullptr;
  choice::ChoiceState state_;
  qint16 intPrevRensho_ = 0;  // the kind chosen before
  bool loaded_ = false;       // changes of the boxes before this only set the kind
};

#pragma once
// frmAnalyze: the child window "レースデータ分析" (kind "frmAnalyze", at most
// one). It runs one analysis of the catalogue (analyzecatalog.h) at a time
// over the finished races of a period that meet the user's conditions and
// shows it in its result grid, which "データをファイルに保存" writes as text or
// CSV.
//
//   集計実行   checks the period and runs the current item (analyzedispatch.h)
//   分析データ  the chooser frmAnalyzeSelect; another item lays the result grid
//              out afresh (and drops a count condition the item does not take)
//   集計条件   the condition dialog frmWhere: mode 3 with the count page for
//              the items that take it, mode 5 without; conditions whose SQL
//              changed clear the result
//   閉じる     (and Esc) closes the window
//
// A change of either date clears the result too. The window keeps its width;
// the result grid follows its height. Failures of a run are reported once in
// the program's message box; the window stays open.

#include <QDateEdit>

#include "analysis/analyzestate.h"
#include "common/childform.h"
#include "common/clsJoken.h"
#include "common/frmWhere.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vt {
class FlexGrid;
}

class frmAnalyze : public ChildForm, public JokenOwner {
  Q_OBJECT

 public:
  ~frmAnalyze() override;

  // The command ShukeiData: the window, made when it is not open, shown in
  // the normal state and active.
  static void ShowForm();

  // 1 text, 2 CSV; errors go to the save command.
  void SaveFile(const QString& strFileName, int intSaveType) override;

  qint16 DataNumber() const { return state_.DataNumber; }

  clsJokenRace JokenRace;
  clsJokenData JokenData;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  frmAnalyze();

  QWidget* OwnerWindow() override { return this; }
  Objects JokenObjects() override { return {.JokenRace = &JokenRace, .JokenData = &JokenData}; }
  vt::FlexGrid& grdJoken() override { return *grdJoken_; }

  void InitJokenGrid();
  void ClearResult();
  void cmdShukei_Click();
  void cmdDataSelect_Click();
  void cmdJoken_Click();

  QWidget* picCommandBar_ = nullptr;
  QPushButton* cmdShukei_ = nullptr;
  QPushButton* cmdDataSelect_ = nullptr;
  QPushButton* cmdJoken_ = nullptr;
  QPushButton* cmdClose_ = nullptr;
  QLabel* lblDataName_ = nullptr;
  QLineEdit* txtDataName_ = nullptr;
  QDateEdit* dtpKikan1_ = nullptr;
  QDateEdit* dtpKikan2_ = nullptr;
  vt::FlexGrid* grdJoken_ = nullptr;
  vt::FlexGrid* grdResult_ = nullptr;
  analyze::AnalyzeState state_;
};

#pragma once
// frmRacerRancking: "選手成績順位", the racers ranked by one of 18 figures,
// either aggregated over a period of days from the race results ("期間指定")
// or read for an official term, narrowed by the racer, race and start-count
// conditions of the condition dialog ("集計条件"), computed by "集計実行".
// The ranks are shared by equal figures; a registration number can be
// searched ("検索実行"); a racer's name opens the racer data window; the
// "FileSave" command exports the ranking as text or CSV.
//
// The main window's command ShukeiSenshu opens it (ShowForm); there is one.

#include <QString>
#include <array>

#include "common/childform.h"
#include "common/clsJoken.h"
#include "common/frmWhere.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolBar;

namespace vt {
class FlexGrid;
class UpDown;
}  // namespace vt

class frmRacerRancking : public ChildForm, public JokenOwner {
  Q_OBJECT

 public:
  // Shows the window (made on first use), restored when minimised, focused.
  static void ShowForm();

  void SaveFile(const QString& strFileName, int intSaveType) override;
  void UpdateMarkRacer(int intSenshuID, int intMark) override;
  // Sorts by the chosen item and order, ranks, and highlights the racer
  // searched for again.
  void SortGrid();

  // The conditions, which the condition dialog fills.
  clsJokenSenshu JokenSenshu;
  clsJokenRace JokenRace;
  clsJokenData JokenData;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  frmRacerRancking();
  void BuildWindow();
  void ListShukeiKikan();

  // JokenOwner
  QWidget* OwnerWindow() override { return this; }
  Objects JokenObjects() override;
  vt::FlexGrid& grdJoken() override { return *grdJoken_; }

  bool KibetsuMode() const { return intKikanIndex_ > 0; }
  int ShukeiRancking();
  void ClearGrid();
  void SearchSenshu();
  void ClearSearch();

  // Events.
  void lstShukeiKikan_Click();
  void cmdShukei_Click();
  void cmdJoken_Click();
  void cmdSearch_Click();
  void cboRancking_Click();
  void grdRancking_MouseMove();
  void grdRancking_Click();

  int intKikanIndex_ = -1;
  bool blnSearchHit_ = false;

  QToolBar* rbrRebar_ = nullptr;
  QListWidget* lstShukeiKikan_ = nullptr;
  std::array<QDateEdit*, 2> dtpKikan_{};
  vt::FlexGrid* grdJoken_ = nullptr;
  QComboBox* cboRanckingData_ = nullptr;
  QComboBox* cboRanckingOrder_ = nullptr;
  QLineEdit* txtSearch_ = nullptr;
  vt::UpDown* updSearch_ = nullptr;
  QPushButton* cmdSearch_ = nullptr;
  vt::FlexGrid* grdRancking_ = nullptr;
};

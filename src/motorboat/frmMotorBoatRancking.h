#pragma once
// frmMotorBoatRancking: the ranking of every motor (or boat) of one venue
// over a period inside one use period, by a statistic the user picks
// (mbrancking.h), narrowed by race conditions and a range of starts (the
// condition dialog frmWhere in mode 3), with a number search, links to the
// data windows and text and CSV exports.
//
// Two kinds: frmMotorRancking (MotorBoat 1) and frmBoatRancking (2);
// closing one and opening it again starts afresh (first venue, newest use
// period, 勝率 descending, no conditions).

#include "common/childform.h"
#include "common/clsJoken.h"
#include "common/frmWhere.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vt {
class FlexGrid;
}

class frmMotorBoatRancking : public ChildForm, public JokenOwner {
  Q_OBJECT

 public:
  // Shows the instance of the kind (made on first use), restored and
  // focused.
  static frmMotorBoatRancking& ShowForm(qint16 intMotorBoat);
  // The loaded instance of the kind, null when there is none.
  static frmMotorBoatRancking* Find(qint16 intMotorBoat);

  qint16 MotorBoat() const { return intMotorBoat_; }

  // The conditions that the condition dialog edits.
  clsJokenRace JokenRace;
  clsJokenData JokenData;

  // 1 the text report, 2 CSV; any other type leaves the file empty.
  void SaveFile(const QString& strFileName, int intSaveType) override;
  void UpdateMarkMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange, int intMark) override;

  // Sorts the rows by the chosen item and order, ranks them, and highlights
  // the searched number again.
  void SortGrid();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  explicit frmMotorBoatRancking(qint16 intMotorBoat);

  // JokenOwner
  QWidget* OwnerWindow() override { return this; }
  Objects JokenObjects() override { return {.JokenRace = &JokenRace, .JokenData = &JokenData}; }
  vt::FlexGrid& grdJoken() override { return *grdJoken_; }
  bool IsMotorBoatRancking() const override { return true; }

  void InitJokenGrid();
  void ClearGrid();
  // Highlights the searched number; false when none is highlighted.
  bool SearchNumber();
  void ClearSearch();
  void cboJyo_Click(int index);
  void lstUseKikan_Click(int index);
  void cmdShukei_Click();
  void cmdJoken_Click();
  void cmdSearch_Click();
  void grdRancking_MouseMove();
  void grdRancking_Click();

  qint16 intMotorBoat_;
  int intLastJyo_ = -1;
  int intLastUseKikan_ = -1;
  double datUseStart_ = 0;
  double datUseEnd_ = 0;
  bool blnSearch_ = false;

  QWidget* picCommandBar_ = nullptr;
  QPushButton* cmdShukei_ = nullptr;
  QPushButton* cmdJoken_ = nullptr;
  QPushButton* cmdClose_ = nullptr;
  QComboBox* cboJyo_ = nullptr;
  QGroupBox* fraKikan_ = nullptr;
  QListWidget* lstUseKikan_ = nullptr;
  QDateEdit* dtpKikan1_ = nullptr;
  QDateEdit* dtpKikan2_ = nullptr;
  vt::FlexGrid* grdJoken_ = nullptr;
  QComboBox* cboRanckingData_ = nullptr;
  QComboBox* cboRanckingOrder_ = nullptr;
  QLineEdit* txtSearch_ = nullptr;
  QPushButton* cmdSearch_ = nullptr;
  vt::FlexGrid* grdRancking_ = nullptr;
};

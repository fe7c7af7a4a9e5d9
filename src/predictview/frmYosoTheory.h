#pragma once
// frmYosoTheory: the modal dialog "予想セオリーの設定" that edits one theory
// of the user prediction: its name and up to sixteen factors, each with a
// whole-number weight 0..9999, shown with its share of the total weight
// (重視率) while the user types. The slots are two blocks of eight rows in
// the grid: number, factor (a drop-down list), weight (typed in a text box
// over the cell, with an up-down), share.
//
// It edits the theory list it is given (the prediction-settings dialog's
// working copy): OK stores the name, codes and weights into an existing
// entry or appends a new one; the ratios are left to the confirmation of
// the settings. The built-in theories (positions 1..intBuiltinTheoryCount)
// can be looked at but not changed.

#include <QDialog>
#include <QString>

#include "prediction/YosoRecords.h"

class QLabel;
class QLineEdit;
class QPushButton;
namespace vt {
class FlexGrid;
class UpDown;
}  // namespace vt

class frmYosoTheory : public QDialog {
  Q_OBJECT

 public:
  // A new theory: with `intNumber` 0 every slot empty, with n > 0 the
  // factors and weights of theory n; the name box empty. Returns true when
  // OK appended the theory to `list`.
  static bool ShowAdd(basYosoCommon::TheoryList& list, int intNumber, QWidget* parent = nullptr);
  // Theory n with its name; a built-in theory is shown read-only. Returns
  // true when OK stored it in place.
  static bool ShowSetting(basYosoCommon::TheoryList& list, int intNumber, QWidget* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  frmYosoTheory(QWidget* parent, basYosoCommon::TheoryList& list);
  void InitFactorGrid();
  // The codes and weights of theory n (0: all empty) into the slots.
  void FillSlots(int intNumber);
  void PrintShare();
  // The program is filling the grid: its event handlers stand aside.
  bool Filling() const;
  void ShowEditor();

  void grdFactor_BeforeRowColChange(int intNewRow, int intNewCol, bool* blnCancel);
  void grdFactor_AfterRowColChange();
  void grdFactor_ChangeEdit();
  void grdFactor_KeyDown(int* intKeyCode);
  void grdFactor_GotFocus();
  bool txtEdit_KeyDown(int intKey, const QString& strText);
  void txtEdit_Change();
  void txtYosoTheory_Edited(const QString& strText);
  void cmdOK_Click();

  basYosoCommon::TheoryList& list_;
  int intNumber_ = 0;      // the theory being changed; 0 while adding
  bool blnCancel_ = true;  // until OK has stored the theory
  QString strName_;        // the name box's text without a comma

  QLineEdit* txtYosoTheory_ = nullptr;
  vt::FlexGrid* grdFactor_ = nullptr;
  QLineEdit* txtEdit_ = nullptr;
  vt::UpDown* updUpDown_ = nullptr;
  QLabel* lblInputInfo_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
};

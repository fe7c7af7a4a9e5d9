#pragma once
// frmMotorBoatSelect: the modal dialog in which the user picks one motor or
// boat: its venue, its number (1 to 200) and one of its use periods. The
// motor and boat commands open it preselected with the open race card's
// venue, motor (or boat) and race day, else without a preselection; the
// data window preselected with what it shows.
//
//   frmMotorBoatSelect dlg(mdiMain);
//   dlg.MotorBoat = 1;
//   if (dlg.ShowForm()) frmMotorBoatData::GetInstance(1).ShowForm(dlg.Jyo(), dlg.Number(),
//                                                                  dlg.UseStartDate());

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmMotorBoatSelect : public QDialog {
  Q_OBJECT

 public:
  explicit frmMotorBoatSelect(QWidget* parent = nullptr);

  // The kind to pick: 1 motor, 2 boat; set before ShowForm.
  qint16 MotorBoat = 1;

  // Shows the dialog, preselecting the venue, the number and the first use
  // period that starts on or before `datSelUseDate` when a venue is given
  // (with number 0, a number the venue has in that period: see
  // ProposeNumber; with no venue, venue 1, its current period and a number
  // it has), and waits. True when the user accepted; Jyo, Number and
  // UseStartDate then hold the choice (else 0). A failure while preparing is
  // reported and gives false.
  bool ShowForm(qint16 intSelJyo = 0, qint16 intSelNumber = 0, double datSelUseDate = 0);

  qint16 Jyo() const { return intJyo_; }
  qint16 Number() const { return intNumber_; }
  double UseStartDate() const { return datUseStartDate_; }

 private:
  // Selects the venue at list position `index` and fills its use periods,
  // the current one selected; raises the database's errors.
  void SelectJyo(int index);
  void FillPeriods(int index);
  // Puts in the number box a number the chosen venue has in the chosen
  // period: the number last chosen for the kind where the venue has it,
  // else its lowest; the box stays as it is when the venue has none.
  void ProposeNumber();
  void cboJyo_Click(int index);
  void cmdSelect_Click();

  QComboBox* cboJyo_ = nullptr;
  QLineEdit* txtNumber_ = nullptr;
  QListWidget* lstUseKikan_ = nullptr;
  QPushButton* cmdSelect_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;

  qint16 intJyo_ = 0;
  qint16 intNumber_ = 0;
  double datUseStartDate_ = 0;
  bool blnResult_ = false;
};

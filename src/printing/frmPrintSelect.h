#pragma once
// frmPrintSelect: the modal dialog "印刷の選択" in which the user chooses,
// for one venue on one race day, what to print (the prediction list of all
// races on one page, or the race form of each checked race on a page of its
// own), which races and on which printer. It prints nothing itself; its only
// lasting effect is the remembered printer (`Option` `Printer`: the
// printer's device name, driver and port joined by commas). The choice stays
// readable after the dialog has closed:
//
//   frmPrintSelect dlg(parent);
//   if (dlg.SelectPrint(datDate, intJyo, intRNumber, session)) {
//     ... dlg.SelectPrinter(), dlg.PrintMode(), dlg.PrintDate(), dlg.PrintJyo(),
//         dlg.PrintRace(1) .. dlg.PrintRace(12)
//   }

#include <QDialog>
#include <QStringList>
#include <array>

class QButtonGroup;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
namespace prediction {
class Session;
}

class frmPrintSelect : public QDialog {
  Q_OBJECT

 public:
  explicit frmPrintSelect(QWidget* parent = nullptr);

  // Fills and shows the dialog modally: kind 1 with every race checked when
  // intRNumber is 0, else kind 2 with that race checked. True when 印刷 was
  // pressed and the choice stored; false after キャンセル, the close box or a
  // failure (reported here).
  // The caution names the method of `session`, the one the print predicts by.
  bool SelectPrint(double datDate, qint16 intJyo, qint16 intRNumber, const prediction::Session& session);

  // The device name of the printer last shown in the printer box (also after
  // a cancel).
  QString SelectPrinter() const { return strSelectPrinter_; }
  // The confirmed choice; 0, the zero date and false before confirmation.
  qint16 PrintMode() const { return blnConfirm_ ? intPrintMode_ : 0; }
  double PrintDate() const { return blnConfirm_ ? datDate_ : 0; }
  qint16 PrintJyo() const { return blnConfirm_ ? intJyo_ : 0; }
  bool PrintRace(int intRNumber) const;

 private:
  void SetPrintRaceList();
  void SetPrinterList();
  void optMode_Click(int intIndex);
  void cmdAllSet_Click(int intIndex);
  void cmdPrint_Click();
  void lstRace_ItemCheck();
  void lstRace_Highlight(int intRow);
  void SavePrinter();
  bool eventFilter(QObject* watched, QEvent* event) override;

  QLabel* lblDate_ = nullptr;
  QLabel* lblJyo_ = nullptr;
  std::array<QRadioButton*, 2> optMode_{};
  QComboBox* cboPrinter_ = nullptr;
  QLabel* lblCaution_ = nullptr;
  QListWidget* lstRace_ = nullptr;
  std::array<QPushButton*, 2> cmdAllSet_{};
  QPushButton* cmdPrint_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;

  double datDate_ = 0;
  qint16 intJyo_ = 0;
  qint16 intRNumber_ = 0;
  qint16 intPrintMode_ = 1;
  std::array<bool, 12> blnPrintRace_{};
  QString strSelectPrinter_;
  QStringList strPrinterKey_;
  bool blnConfirm_ = false;
  // The race list's click state.
  bool blnMouseDown_ = false;
  int intLastRow_ = -1;
};

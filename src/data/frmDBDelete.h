#pragma once
// frmDBDelete: the modal dialog "不用データの削除": the user picks the last
// month of meetings and races and/or the last racer term to delete; "実行"
// asks once, closes every view and deletes them (dbdelete.h), then advises
// compacting the database.

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class frmDBDelete : public QDialog {
  Q_OBJECT

 public:
  // Shows the dialog modally, owned by `parent`. Failures are reported
  // here; never raises.
  static void ShowForm(QWidget* parent);

  explicit frmDBDelete(QWidget* parent);

 private:
  // Ticking or clearing box 0 (races) or 1 (racers).
  void chkDelete_Click(int intIndex);
  void cmdExecute_Click();

  QLabel* lblInformation_ = nullptr;
  std::array<QCheckBox*, 2> chkDelete_{};
  std::array<QLabel*, 2> lblKara_{};
  std::array<QComboBox*, 2> cboYear_{};
  QComboBox* cboMonth_ = nullptr;
  QComboBox* cboKi_ = nullptr;
  QPushButton* cmdExecute_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
};

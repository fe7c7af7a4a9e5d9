#pragma once
// frmDBCompact: the modal dialog "データベースの最適化": "実行" asks once,
// closes every view and compacts the database in use (dbcompact.h).

#include <QDialog>
#include <array>

class QLabel;
class QPushButton;

class frmDBCompact : public QDialog {
  Q_OBJECT

 public:
  // Shows the dialog modally, owned by `parent`. Failures are reported
  // here; never raises.
  static void ShowForm(QWidget* parent);

  explicit frmDBCompact(QWidget* parent);

 private:
  void cmdExecute_Click();

  std::array<QLabel*, 2> lblInformation_{};
  QPushButton* cmdExecute_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
};

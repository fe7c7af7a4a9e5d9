#pragma once
// frmToolImport: the modal dialog "マーク・メモ設定のインポート": marks, memos
// or both from another database file of the program or from a backup file
// into the database in use, by one of three methods (markmemoimport.h).
// "実行" asks once, checks the whole source, closes every view, imports in
// one transaction and rewrites the backup file of the database in use.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class frmToolImport : public QDialog {
  Q_OBJECT

 public:
  // Shows the dialog modally, owned by `parent`. Failures are reported
  // here; never raises.
  static void ShowForm(QWidget* parent);

  explicit frmToolImport(QWidget* parent);

 private:
  void cmdBrowse_Click();
  void cmdExecute_Click();
  // The item's name in the messages, for cboItem's choice.
  QString ItemName() const;
  void EnableButtons(bool on);

  QLineEdit* txtFile_ = nullptr;
  QPushButton* cmdBrowse_ = nullptr;
  QComboBox* cboItem_ = nullptr;
  QComboBox* cboMethod_ = nullptr;
  QPushButton* cmdExecute_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
};

#pragma once
// frmPublicImportSelect: the modal dialog "公式データの取り込み" where the user
// says what to import of the association's public files: some files
// (programs, results, handbooks as archives or texts) picked in the file
// dialog, or a folder, searched with its subfolders, picked in the folder
// dialog (both the program's common dialogs, clsCommonDlg). Cancelling the
// common dialog leaves this one open for another choice.

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;

class frmPublicImportSelect : public QDialog {
  Q_OBJECT

 public:
  explicit frmPublicImportSelect(QWidget* parent);

  // Shows the dialog modally: the files chosen (full paths) or the folder
  // chosen (one path); none when the user cancelled. A failure of a common
  // dialog (too many files for its buffer) is reported and the dialog stays.
  static QStringList SelectPaths(QWidget* parent);

  const QStringList& Paths() const { return paths_; }

 private:
  void cmdFiles_Click();
  void cmdFolder_Click();
  // Where the common dialogs open: the user's download folder, else home.
  static QString StartFolder();

  QLabel* lblInformation_ = nullptr;
  QPushButton* cmdFiles_ = nullptr;
  QPushButton* cmdFolder_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
  QStringList paths_;
};

#pragma once
// frmDownloadReport: the modal dialog "ダウンロード報告" that lists the files
// the server did not have after a data or photo download: one row per name,
// with its kind and what it holds in words. It only informs.

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
namespace vt {
class ListView;
}

class frmDownloadReport : public QDialog {
  Q_OBJECT

 public:
  explicit frmDownloadReport(QWidget* parent = nullptr);

  // The names of the missing files in the order they were requested,
  // joined by NUL characters. Set before the dialog is shown.
  void SetNotFoundFiles(const QString& strNames) { strNotFoundFiles_ = strNames; }
  const QString& NotFoundFiles() const { return strNotFoundFiles_; }
  // The help topic of the download: 23 data files, 24 photos.
  void SetHelpContextID(int intTopic) { intHelpContextID_ = intTopic; }
  int HelpContextID() const { return intHelpContextID_; }

  // Shows the report of `strNames` modally.
  static void ShowForm(QWidget* parent, const QString& strNames, int intHelpContextID);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The list, built once, on the first activation.
  void FillList();

  QLabel* lblInformation_ = nullptr;
  vt::ListView* lvwList_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
  QString strNotFoundFiles_;
  int intHelpContextID_ = 0;
  bool blnFirst_ = true;
};

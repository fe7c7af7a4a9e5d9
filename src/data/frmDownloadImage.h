#pragma once
// frmDownloadImage: the modal dialog "選手画像のダウンロード": the range of
// registration numbers whose photographs are fetched from the official site,
// and whether only photos added or changed there are fetched. It fetches
// nothing itself: the caller hands the choice to frmDownload.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace vt {
class UpDown;
}

class frmDownloadImage : public QDialog {
  Q_OBJECT

 public:
  explicit frmDownloadImage(QWidget* parent = nullptr);

  // Presets the range (1 to the highest registration number on file) and
  // shows the dialog; true when the user confirmed with "実行". With no
  // racer on file the user is told to import racer data first, and false is
  // returned. Failures are reported here; never raises.
  bool SelectFiles();

  int ImageFrom() const { return intImageFrom_; }
  int ImageTo() const { return intImageTo_; }
  bool UpdateOnly() const { return blnUpdateOnly_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void cmdExecute_Click();

  QLineEdit* txtFrom_ = nullptr;
  QLineEdit* txtTo_ = nullptr;
  vt::UpDown* updFrom_ = nullptr;
  vt::UpDown* updTo_ = nullptr;
  QCheckBox* chkUpdateOnly_ = nullptr;
  QPushButton* cmdExecute_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;

  int intImageFrom_ = 0;
  int intImageTo_ = 0;
  bool blnUpdateOnly_ = false;
  bool blnResult_ = false;
};

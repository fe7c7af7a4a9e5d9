#pragma once
// frmContact: the modal progress window "アクセス実行中 . . ." of the contact
// with the vendor's server. On its first activation it fetches the
// data-status list and/or the notices (basContact::ContactJob), then closes
// itself. "中止", Esc and the close box stop the request.

#include "data/basContact.h"
#include "platform/jobdialog.h"

class QLabel;
class QPushButton;

class frmContact : public vt::JobDialog {
  Q_OBJECT

 public:
  // Asks the server with the hourglass pointer: the data-status list when
  // `blnData` (filling the globals of uploadstatus.h), the notices when
  // `blnInfo`, which are then shown by frmInformation whether or not the
  // contact succeeded. Failures are reported here, unless `strFailure` is
  // given: the failure's text is then put there instead (left as it is when
  // the contact succeeds). Never raises.
  static void Contact(bool blnData, bool blnInfo, QString* strFailure = nullptr);

 private:
  frmContact(QWidget* parent, bool blnData, bool blnInfo, QString* strFailure);
  void RunJob() override;
  // "中止", Esc and the close box.
  void StopRequested() override;
  void cmdStop_Click();

  basContact::ContactJob job_;
  QLabel* lblTask_ = nullptr;
  QPushButton* cmdStop_ = nullptr;
  QString* strFailure_;
};

namespace basModule {

// Start-up's contact: clears the ranges the server announced, then, when
// the option `CheckServer` is 1 (off by default: the data server is the
// vendor's, which the public files do not need), runs
// frmContact::Contact(true, true). Start-up says only what the server
// announces (new data offered, notices); a contact that fails says
// nothing: no network at start is common, and the failure is no news about
// the data. The same contact started from the menu ("データ ファイルのダウンロード")
// reports its failure.
void StartupContact();

}  // namespace basModule

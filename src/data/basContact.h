#pragma once
// The contact with the vendor's server: its address, the transfer settings
// of a job, the data-status list "/data/upload.txt" and the notices
// "/info.txt". Widget-free: the window frmContact runs ContactJob and shows
// its task text; the downloader uses the same requests.

#include <QString>
#include <QUrl>
#include <functional>

#include "platform/inettransfer.h"

namespace basContact {

// The vendor's server: scheme and host (and port), the registry value
// `Option` `ServerAddress`; the paths below are appended to it.
inline const QString kServerAddressValue = QStringLiteral("ServerAddress");
inline const QString kServerAddressDefault = QStringLiteral("https://www.vantorel.jp");
QString GetServerAddress();
// The address of a path on the vendor's server ("/data/upload.txt").
QUrl GetServerUrl(const QString& strPath);

// The settings of a transfer job: RequestTimeout from the `Option` value
// `strTimeoutValue` (seconds, `intDefault` when missing) and the named
// proxy `Option` `Proxy` (none when empty).
void SetTransferOptions(vt::InetTransfer& inet, const QString& strTimeoutValue, int intDefault);

// The reply's body decoded from Shift-JIS when its status line reports
// success, else the empty text.
QString GetSiteText(const vt::InetResponse& response);
// One request cycle each: GET of "/data/upload.txt" or "/info.txt"; the
// text of GetSiteText. Raise the request cycle's errors.
QString RequestUploadList(vt::InetTransfer& inet, const bool& blnCancel);
QString RequestInfoText(vt::InetTransfer& inet, const bool& blnCancel);

// Reads the data-status list into the globals of uploadstatus.h: lines 1 to
// 4 the ranges (line 2's race days when the eve-edition database is in
// use), every further LF-ended line with a comma an entry of UploadList.
// An empty text changes nothing; a list that cannot be read resets every
// range, version and the list to 0 / empty. Never raises. A list whose
// months or terms are not real ones, or span more than a status list may
// offer (IsUploadMonthRange, IsUploadTermRange), or that announces more
// files than vt::limits::kStatusListFiles, cannot be read.
void ParseUploadList(const QString& text);

// The job of the contact window: the status list when `blnData`, the
// notices when `blnInfo`, each as one request on its own transfer.
class ContactJob {
 public:
  ContactJob(bool blnData, bool blnInfo) : blnData_(blnData), blnInfo_(blnInfo) {}

  // Runs the job; `showTask` shows the task text of each stage. Raises the
  // error that ended it: a stop as ErrCancel "サイトへのアクセスが中止されました。",
  // a failure of the status list with "データ更新状況を確認中にエラーが発生しました。"
  // and two line breaks before the cause, any other failure as it was raised.
  void RunContact(const std::function<void(const QString&)>& showTask);
  // The stop button: sets the cancel flag and aborts the request.
  void Stop();

  bool Cancelled() const { return blnCancel_; }
  // The notice file as fetched (empty when not fetched or not "200 OK").
  const QString& InfoText() const { return strInfo_; }
  vt::InetTransfer& Transfer() { return itcInet_; }

 private:
  enum class Stage { None, UploadList, Info };
  bool blnData_;
  bool blnInfo_;
  bool blnCancel_ = false;
  Stage stage_ = Stage::None;
  QString strInfo_;
  vt::InetTransfer itcInet_;
};

}  // namespace basContact

#pragma once
// The downloads: the vendor's data archives of a choice (and the files the
// data-status list announces as republished) into the download folder, and
// the racers' photographs from the official site into the photo folder.
// Widget-free: the progress window frmDownload runs a DownloadJob and shows
// what it reports through DownloadView.
//
// Every file is received into "<name>.part" beside its place (the body
// streamed to disk, bounded by vt::limits), stamped with the server's
// Last-Modified time, an archive tested in full (its checksums), and only
// then renamed into place. A stop, a failed transfer or an archive that
// fails its test leaves nothing of it behind, and an earlier copy of the
// file as it was. A reply without "200 OK" is no error: the file counts as
// not found.

#include <QList>
#include <QString>
#include <QUrl>

#include "data/downloadfiles.h"
#include "data/uploadstatus.h"
#include "platform/dbengine.h"
#include "platform/inettransfer.h"
#include "platform/vberror.h"

namespace basDownload {

// Marks (Updated) the entries of the status list that lie outside the
// chosen ranges and whose file the database holds in an older version than
// announced; a rookie term is marked when no racer's data is of that term.
// Entries whose status row is missing are not marked. Returns the number
// marked.
int MarkUpdatedFiles(vt::Database& db, const DownloadRanges& ranges, QList<basData::UploadEntry>& list);

// The highest registration number of Ｔ選手情報; 0 when it holds no racer.
int LastSenshuID(vt::Database& db);

// The registration numbers from `intFrom` to `intTo` of the racers whose
// data is of the first term of 2005 or later, in order.
QList<int> MakeImageList(vt::Database& db, int intFrom, int intTo);

// The errors of a job as the user reads them: a stop "ファイルのダウンロードが
// 中止されました。", any other failure after "ファイルのダウンロード中にエラーが
// 発生しました。" and two line breaks.
vt::VbError DownloadError(const vt::VbError& err);

// What a job shows and asks while it runs.
class DownloadView {
 public:
  virtual ~DownloadView() = default;
  // The folder the files go to.
  virtual void ShowSaveFolder(const QString& strFolder) = 0;
  // The file about to be requested ("[ レース情報 ]  R20240501.vtd"), the
  // number of it and the total.
  virtual void ShowImportProgress(const QString& strText, int intDone, int intTotal) = 0;
  // The vendor's notices before a data download (empty when none came);
  // false stops the download.
  virtual bool ShowInformation(const QString& strText) = 0;
  // A photo's request failed with `err` (already in the user's words): the
  // view reports it and answers whether to request the photo again.
  virtual bool RetryAfterError(const vt::VbError& err) = 0;
};

class DownloadJob {
 public:
  enum Mode { kData = 1, kImage = 2 };

  // The data job: the notices (once a run), then every day, month and term
  // of `ranges`, then the republished files of basData::UploadList (which
  // is emptied at the end) as the import status of `db` shows them, into
  // `strFolder`, race files of the database `lngUseDatabase`. Raises the
  // error that ended it (DownloadError).
  void RunDataDownload(DownloadView& view, const DownloadRanges& ranges, const QString& strFolder,
                       qint32 lngUseDatabase, vt::Database& db);
  // The photo job: every photo of `list` into `strFolder`, with
  // `blnUpdateOnly` only those the site holds newer than the local copy (a
  // HEAD first). A failed request is offered again (RetryAfterError);
  // returns false when the user declined, the error having been reported.
  // Raises a stop (DownloadError).
  bool RunImageDownload(DownloadView& view, const QList<int>& list, const QString& strFolder,
                        bool blnUpdateOnly);

  // The stop button: sets the cancel flag and aborts the request.
  void Stop();
  bool Cancelled() const { return blnCancel_; }
  void SetCancelled(bool blnCancel) { blnCancel_ = blnCancel; }
  // The notices were stopped: nothing was fetched.
  bool NoticesStopped() const { return blnNoticesStopped_; }

  int SavedCount() const { return intSaved_; }
  int NotFoundCount() const { return intNotFound_; }
  // The names of the files the server did not have, joined by NUL.
  const QString& NotFoundFiles() const { return strNotFound_; }
  // The saved data files: the folder, then a NUL and each name; empty when
  // none was saved.
  const QString& DownloadFiles() const { return strDownloadFiles_; }

  vt::InetTransfer& Transfer() { return itcInet_; }

 private:
  void Start(Mode mode);
  // Requests one data file under its path on the vendor's server.
  void GetDataFile(const QString& strLabel, const QString& strServerPath);
  void DownloadRaceFiles(double datFrom, double datTo);
  void DownloadKaisaiFiles(qint32 lngFrom, qint32 lngTo);
  void DownloadSenshuFiles(qint32 lngFrom, qint32 lngTo);
  void DownloadUpdatedFiles();
  // GET of `url` into `strPath` (see above); counts it saved or not found.
  void HttpGetFile(const QUrl& url, const QString& strPath);
  // Whether the site holds the photo newer than the file at `strPath` (no
  // file: true without a request).
  bool HttpIsNewer(const QUrl& url, const QString& strPath);
  QString Headers() const;

  vt::InetTransfer itcInet_;
  Mode mode_ = kData;
  bool blnCancel_ = false;
  bool blnNoticesStopped_ = false;
  DownloadView* view_ = nullptr;
  vt::Database* db_ = nullptr;
  DownloadRanges ranges_;
  QString strFolder_;
  qint32 lngUseDatabase_ = 1;
  int intDone_ = 0;
  int intTotal_ = 0;
  int intSaved_ = 0;
  int intNotFound_ = 0;
  QString strNotFound_;
  QString strDownloadFiles_;
};

}  // namespace basDownload

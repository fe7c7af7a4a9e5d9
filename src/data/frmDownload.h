#pragma once
// frmDownload: the modal progress window "ダウンロード実行中 . . ." of the
// downloads (basDownload::DownloadJob): the vendor's data archives of a
// choice into the download folder, or the racers' photographs into the
// photo folder. It shows the folder, the file being fetched, "n/N　(p%)"
// with a bar and the download animation; "中止", Esc and the close box stop
// the request. Files the server did not have are listed afterwards in the
// download report.

#include <QList>
#include <memory>

#include "data/basDownload.h"
#include "platform/jobdialog.h"

class QLabel;
class QProgressBar;
class QPushButton;
class clsAnimControl;

class frmDownload : public vt::JobDialog, private basDownload::DownloadView {
  Q_OBJECT

 public:
  explicit frmDownload(QWidget* parent = nullptr);
  ~frmDownload() override;

  // Fetches the archives of `ranges` (and the republished files of the
  // data-status list) into basData::strFolderDownload. False when the user
  // stopped (the notices included), an error was reported, or files were
  // missing on the server and none was saved; true otherwise, also when
  // nothing was to be fetched. Failures are reported here; never raises.
  bool DownloadData(const basDownload::DownloadRanges& ranges);
  // The saved archives as the import takes them: the folder, then a NUL and
  // each name; empty when none was saved.
  const QString& DownloadFiles() const { return job_.DownloadFiles(); }

  // Fetches the photographs of the racers `intImageFrom` .. `intImageTo`
  // whose data is of 2005 or later into basData::strPhotoFolder; with
  // `blnUpdateOnly` only those the site holds newer than the local copy.
  // Nothing is shown when no racer is in the range. The result says what
  // DownloadData's says.
  bool DownloadImage(int intImageFrom, int intImageTo, bool blnUpdateOnly);

 private:
  void RunJob() override;
  // Esc and the close box.
  void StopRequested() override;
  void cmdStop_Click();
  void StartAnimation();
  void StopAnimation();

  // basDownload::DownloadView
  void ShowSaveFolder(const QString& strFolder) override;
  void ShowImportProgress(const QString& strText, int intDone, int intTotal) override;
  bool ShowInformation(const QString& strText) override;
  bool RetryAfterError(const vt::VbError& err) override;

  QLabel* lblSaveFolder_ = nullptr;
  QLabel* lblDataName_ = nullptr;
  QLabel* lblPercent_ = nullptr;
  QProgressBar* prgProgress_ = nullptr;
  QWidget* picAnime_ = nullptr;
  QPushButton* cmdStop_ = nullptr;
  std::unique_ptr<clsAnimControl> anim_;

  basDownload::DownloadJob job_;
  basDownload::DownloadJob::Mode mode_ = basDownload::DownloadJob::kData;
  basDownload::DownloadRanges ranges_;
  QList<int> images_;
  bool blnUpdateOnly_ = false;
  // The job ran to its end (not stopped, failed or declined).
  bool blnCompleted_ = false;
};

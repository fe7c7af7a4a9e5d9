#pragma once
// frmPublicDownload: the download of the association's public files from
// the main window's File menu ("公式データのダウンロード..."), its modal
// progress window "公式データのダウンロード中 . . .", and the offer of it when
// the program starts on a race database that holds no race.
//
// The command asks for the days and kinds (frmPublicDownloadSelect), closes
// every view as the import does, and downloads and imports the files
// (pubdata::PublicDownloader) into the database in use. The progress window
// starts on its first activation and shows the current file, the files done
// of their total as "n/N　(p%)", those left and the time left; "中止", Esc
// and the close box stop it (what came stays, and a later download goes on
// from there), and the window never closes before the download has ended.
// Afterwards the user sees what came: a message box when every file came and
// went in, else the report (frmPublicImportReport) with each file missing,
// refused or left out and why; then the compaction advice. A failure that
// stops the download is reported once, in the window.
//
// With the final odds chosen, the command first says how many pages it asks
// for and how long that takes at the interval (of the races held before the
// files come), and goes on only when the user agrees; the odds of the days
// are taken after the files (pubdata::OddsDownloader) in the same window,
// and the message or the report tells their counts and each page refused.

#include <optional>

#include "pubdata/frmPublicJob.h"
#include "pubdata/oddsdownload.h"
#include "pubdata/pubdownload.h"

class frmPublicDownload : public frmPublicJob, private pubdata::DownloadProgress {
  Q_OBJECT

 public:
  // The menu command (owned by `owner`). The eve-edition database in use
  // takes no public files: the user is told and nothing happens. Failures
  // are reported here; never raises.
  static void DownloadCommand(QWidget* owner);
  // Downloads the days from..to of `kinds` into the database in use with the
  // progress window, then tells the user what came. Never raises.
  static void ShowForm(double from, double to, const pubdata::DownloadKinds& kinds,
                       const std::optional<pubdata::OddsKinds>& odds = std::nullopt);
  // After start-up: when the normal database in use holds no race and the
  // user has not declined for good (`Option` `PublicOffer` 0), asks whether
  // to download; "いいえ" then asks whether to ask again at the next start.
  // Never raises.
  static void OfferAtStart(QWidget* owner);

 private:
  frmPublicDownload(QWidget* parent, double from, double to, pubdata::DownloadKinds kinds,
                    std::optional<pubdata::OddsKinds> odds);
  void RunJob() override;
  // The request under way is given up at once.
  void Stopping() override;

  // pubdata::DownloadProgress
  void ShowDownload(const QString& strText, int intDone, int intTotal, int intSecondsLeft) override;
  bool CancelRequested() override { return StopAsked(); }

  double from_, to_;
  pubdata::DownloadKinds kinds_;
  std::optional<pubdata::OddsKinds> odds_;
  QLabel* lblLeft_ = nullptr;
  pubdata::PublicDownloader* running_ = nullptr;
  pubdata::OddsDownloader* runningOdds_ = nullptr;
  QString unit_ = QStringLiteral("ファイル");  // what the steps count
  // What the download and its import did; none after a failure.
  std::optional<pubdata::DownloadSummary> download_;
  std::optional<pubdata::ImportSummary> import_;
  std::optional<pubdata::OddsSummary> oddsSummary_;
};

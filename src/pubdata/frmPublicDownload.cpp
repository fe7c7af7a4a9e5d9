/*
 * Runs the download from the question to the result. DownloadCommand collects the choices and
 * ShowForm opens the modal window, whose RunJob fetches the files first and the odds second, since
 * the odds are taken for races the files may just have brought. The summaries are left in members,
 * which ShowForm moves out after exec() to choose between a message and the report. A stop reaches
 * the downloader at work through running_ or runningOdds_.
 */
#include "pubdata/frmPublicDownload.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include "common/basFunctionDisplay.h"
#include "common/basModule.h"
#include "common/basRegistry.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/frmImport.h"
#include "platform/dayserial.h"
#include "platform/ui.h"
#include "pubdata/frmPublicDownloadSelect.h"
#include "pubdata/frmPublicImportReport.h"

using namespace Qt::StringLiterals;

namespace {

using vt::Px;

// "あと約 1 時間 5 分", "あと約 3 分 20 秒", "あと約 40 秒".
QString TimeLeft(int seconds) {
  // A negative number means that the time left is not known, and gives no text.
  if (seconds < 0) return {};
  // The seconds are dropped once there is a full hour: 3900 gives h = 1, m = 65 % 60 = 5 and shows
  // 1 hour 5 minutes.
  const int h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
  if (h > 0) return u"あと約 "_s + QString::number(h) + u" 時間 "_s + QString::number(m) + u" 分"_s;
  if (m > 0) return u"あと約 "_s + QString::number(m) + u" 分 "_s + QString::number(s) + u" 秒"_s;
  return u"あと約 "_s + QString::number(s) + u" 秒"_s;
}

}  // namespace

frmPublicDownload::frmPublicDownload(QWidget* parent, double from, double to, pubdata::DownloadKinds kinds,
                                     std::optional<pubdata::OddsKinds> odds)
    : frmPublicJob(parent, u"frmPublicDownload"_s, u"公式データのダウンロード中 . . ."_s,
                   QStyle::SP_DriveNetIcon,
                   // Until the first file: the cache and the database are looked at.
                   u"ダウンロードするファイルを確認しています . . ."_s, 2160),
      from_(from),
      to_(to),
      kinds_(kinds),
      odds_(odds) {
  lblLeft_ = new QLabel(this);
  lblLeft_->setObjectName(u"lblLeft"_s);
  lblLeft_->setTextFormat(Qt::PlainText);
  lblLeft_->setGeometry(Px(960), Px(900), Px(5160), Px(300));
}

void frmPublicDownload::DownloadCommand(QWidget* owner) {
  try {
    if (RefuseEveEdition()) return;
    // Read once, so that the default range, the last day of the pickers and the odds plan agree
    // even when midnight passes while the dialog is open.
    const double today = vt::Today();
    frmPublicDownloadSelect selection(owner, pubdata::DefaultDownloadRange(basData::RaceDatabase, today),
                                      today);
    if (selection.exec() != QDialog::Accepted) return;
    const std::optional<pubdata::OddsKinds> odds = selection.Odds();
    if (odds) {
      // How much the odds ask, before anything is asked.
      const std::vector<pubdata::PlannedOddsRace> plan =
          pubdata::PlanOddsDownload(basData::RaceDatabase, selection.From(), selection.To(), *odds, today);
      QString text = pubdata::OddsPlanText(plan, pubdata::ReadDownloadSettings().intervalMs);
      // Only odds, and none to get: said, and nothing to ask.
      if (!selection.Kinds().any() && pubdata::OddsPlanRaces(plan) == 0) {
        frmMsgBox::ShowForm(text, vbOKOnly | vbInformation);
        return;
      }
      if (selection.Kinds().any()) text += u"\r\n(今回取り込むレースの分は、これに加わります。)"_s;
      if (frmMsgBox::ShowForm(text + u"\r\nダウンロードしますか？"_s, vbOKCancel | vbInformation) != vbOK)
        return;
    }
    // The views show what the import changes: they close first.
    basModule::CloseChildForms();
    ShowForm(selection.From(), selection.To(), selection.Kinds(), odds);
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmPublicDownload::ShowForm(double from, double to, const pubdata::DownloadKinds& kinds,
                                 const std::optional<pubdata::OddsKinds>& odds) {
  // Taken before the job adds anything, as the advice at the end needs the count from before the
  // import.
  const qint64 racesBefore = frmImport::RacesBeforeImport();
  vt::SetBusyCursor();
  std::optional<pubdata::DownloadSummary> download;
  std::optional<pubdata::ImportSummary> import;
  std::optional<pubdata::OddsSummary> oddsSummary;
  try {
    frmPublicDownload dlg(QApplication::activeWindow(), from, to, kinds, odds);
    dlg.exec();
    // The window is destroyed at the end of this block, so its results are moved out first.
    download = std::move(dlg.download_);
    import = std::move(dlg.import_);
    oddsSummary = std::move(dlg.oddsSummary_);
  } catch (...) {
    basModule::ShowErrorMessage();
  }
  vt::RestoreCursor();
  // Both are unset when RunJob failed; it has already shown the error, so no second message
  // follows.
  if (download && import) {
    // Whole means not cancelled, not stopped early and with no row to report for a file, in the
    // download and in the import alike. Days cut from the range do not count against it; they are
    // only told in the message.
    bool whole = !download->cancelled && !import->cancelled && pubdata::DownloadRows(*download).empty() &&
                 download->stopped.isEmpty() && pubdata::SummaryRows(*import).empty();
    if (odds) {
      // With odds chosen, their part must have ended cleanly too, without a page to report.
      whole = whole && oddsSummary && !oddsSummary->cancelled && oddsSummary->stopped.isEmpty() &&
              oddsSummary->pages.empty();
    }
    if (whole) {
      QString text = kinds.any() ? u"公式データをダウンロードして取り込みました。\r\n"_s
                                 : u"最終オッズをダウンロードして保存しました。\r\n"_s;
      for (const QString& line : download->cut) text += line + u"\r\n"_s;
      if (kinds.any())
        text += pubdata::DownloadCounts(*download) + u"\r\n"_s + pubdata::SummaryCounts(*import);
      // The summary is set here: with odds chosen, `whole` is true only when it exists.
      if (odds) text += (kinds.any() ? u"\r\n"_s : QString()) + pubdata::OddsCounts(*oddsSummary);
      frmMsgBox::ShowForm(text, vbOKOnly | vbInformation);
    } else {
      frmPublicImportReport::ShowForm(QApplication::activeWindow(), *download, *import,
                                      odds && oddsSummary ? &*oddsSummary : nullptr);
    }
  }
  // Also after a failed or stopped download: what was imported counts.
  frmImport::AdviseCompaction(racesBefore);
}

void frmPublicDownload::OfferAtStart(QWidget* owner) {
  try {
    if (basData::lngUseDatabase == 2 || basData::RaceDatabase.IsNothing()) return;
    // A value not stored reads as 1, so the offer is made until the user declines it.
    if (basRegistry::RegReadValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey,
                                  pubdata::kOfferValue, 1)
            .toInt64() == 0) {
      return;
    }
    if (!pubdata::HoldsNoRace(basData::RaceDatabase)) return;
    const qint32 answer = frmMsgBox::ShowForm(
        u"データベースにレースのデータがありません。\r\n"
        u"公式サイトで公開されている番組表、競走成績、期別成績をダウンロードして取り込みますか？"_s,
        vbYesNo | vbInformation);
    if (answer == vbYes) {
      DownloadCommand(owner);
      return;
    }
    // Asked only after the download was declined. Only a clear "no" stores the 0 that ends this
    // method early at the next start; any other answer leaves the setting as it is.
    if (frmMsgBox::ShowForm(u"次回の起動時にも、公式データのダウンロードを確認しますか？"_s,
                            vbYesNo | vbInformation) == vbNo) {
      basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey,
                                 pubdata::kOfferValue, basRegistry::REG_DWORD, 0);
    }
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmPublicDownload::RunJob() {
  try {
    const pubdata::DownloadSettings settings = pubdata::ReadDownloadSettings();
    pubdata::DownloadSummary download;
    pubdata::ImportSummary import;
    if (kinds_.any()) {
      pubdata::PublicDownloader downloader(basData::RaceDatabase, settings, pubdata::DefaultCacheFolder(),
                                           *this);
      running_ = &downloader;
      // Clears the pointer when the block is left, by an exception too, so that Stopping never
      // calls a downloader that is gone. It is declared after the downloader and therefore
      // destroyed before it.
      struct Forget {
        pubdata::PublicDownloader*& p;
        ~Forget() { p = nullptr; }
      } forget{running_};
      // A stop asked before running_ was set found no downloader to call, so it is passed on here
      // before the run.
      if (StopAsked()) downloader.Stop();
      downloader.Run(from_, to_, kinds_);
      download = downloader.Summary();
      import = downloader.Imported();
    } else {
      // With odds alone no file is asked for and both summaries stay empty, but they are still
      // handed over below, since ShowForm tells nothing without them. The lines on days cut from
      // the range are filled in here because no PublicDownloader does it.
      download.cut = pubdata::RangeCutLines(from_, to_, vt::Today());
    }
    if (odds_) {
      // The odds of the races held now, those the files brought included.
      unit_ = u"レース"_s;
      pubdata::OddsDownloader downloader(basData::RaceDatabase, settings, pubdata::DefaultCacheFolder(),
                                         *this);
      runningOdds_ = &downloader;
      struct Forget {
        pubdata::OddsDownloader*& p;
        ~Forget() { p = nullptr; }
      } forget{runningOdds_};
      if (StopAsked()) downloader.Stop();
      downloader.Run(from_, to_, *odds_);
      oddsSummary_ = downloader.Summary();
    }
    // Handed over last, so a failure in either part, the odds included, leaves both unset.
    download_ = std::move(download);
    import_ = std::move(import);
  } catch (...) {
    basModule::ShowErrorMessage();
  }
  // Reached after a failure as well, so that the modal window ends and ShowForm goes on.
  EndJob(QDialog::Accepted);
}

// At most one of the pointers is set, as the block of the files ends before that of the odds
// begins. With neither set, the StopAsked() checks in RunJob pick the stop up.
void frmPublicDownload::Stopping() {
  if (running_ != nullptr) running_->Stop();
  if (runningOdds_ != nullptr) runningOdds_->Stop();
}

void frmPublicDownload::ShowDownload(const QString& strText, int intDone, int intTotal, int intSecondsLeft) {
  const int left = std::max(0, intTotal - intDone);
  QString text = u"残り "_s + QString::number(left) + u' ' + unit_;
  if (left > 0 && intSecondsLeft >= 0) text += u"　"_s + TimeLeft(intSecondsLeft);
  lblLeft_->setText(text);
  ShowStep(strText, intDone, intTotal);
}

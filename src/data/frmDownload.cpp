/*
 * Runs a download job behind a modal progress window and turns its outcome into one bool.
 * DownloadData and DownloadImage store the request in members, reset the state and call exec();
 * RunJob then picks the kind from mode_ and hands itself to job_ as the view, through which the
 * job reports progress and asks its questions. job_ holds the cancel flag and the counts, while
 * blnCompleted_ says whether the job ran through. After exec() both entry points use these to
 * decide on the report of missing files and on the result.
 */
#include "data/frmDownload.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "common/basFunctionDisplay.h"
#include "common/basModule.h"
#include "common/clsAnimControl.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/frmDownloadReport.h"
#include "data/frmInformation.h"
#include "platform/ui.h"

using namespace Qt::StringLiterals;

namespace {

using vt::Px;

// The download animation among the program's resources.
constexpr qint32 kAnimationResource = 101;

// The help topics of the report.
constexpr int kHelpData = 23;
constexpr int kHelpImage = 24;

}  // namespace

frmDownload::frmDownload(QWidget* parent) : vt::JobDialog(parent) {
  setObjectName(u"frmDownload"_s);
  setWindowTitle(u"ダウンロード実行中 . . ."_s);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
  setFixedSize(Px(6360), Px(3120));

  picAnime_ = new QWidget(this);
  picAnime_->setObjectName(u"picAnime"_s);
  picAnime_->setFocusPolicy(Qt::NoFocus);
  picAnime_->setGeometry(Px(240), Px(180), Px(3900), Px(600));

  auto caption = [this](const QString& text, int top) {
    auto* label = new QLabel(text, this);
    label->setGeometry(Px(240), top, Px(1200), Px(300));
  };
  caption(u"保存フォルダ"_s, Px(960));
  lblSaveFolder_ = new QLabel(this);
  lblSaveFolder_->setObjectName(u"lblSaveFolder"_s);
  lblSaveFolder_->setTextFormat(Qt::PlainText);
  lblSaveFolder_->setGeometry(Px(1440), Px(960), Px(4680), Px(300));

  caption(u"ダウンロード"_s, Px(1380));
  lblDataName_ = new QLabel(this);
  lblDataName_->setObjectName(u"lblDataName"_s);
  lblDataName_->setTextFormat(Qt::PlainText);
  lblDataName_->setGeometry(Px(1440), Px(1380), Px(4680), Px(300));

  prgProgress_ = new QProgressBar(this);
  prgProgress_->setObjectName(u"prgProgress"_s);
  prgProgress_->setRange(0, 100);
  prgProgress_->setValue(0);
  prgProgress_->setTextVisible(false);
  prgProgress_->setGeometry(Px(1440), Px(1830), Px(3000), Px(255));
  lblPercent_ = new QLabel(this);
  lblPercent_->setObjectName(u"lblPercent"_s);
  lblPercent_->setTextFormat(Qt::PlainText);
  lblPercent_->setGeometry(Px(4560), Px(1800), Px(1560), Px(300));

  cmdStop_ = new QPushButton(u"中止"_s, this);
  cmdStop_->setObjectName(u"cmdStop"_s);
  cmdStop_->setAutoDefault(false);
  cmdStop_->setGeometry(Px(4905), Px(2460), Px(1215), Px(375));
  connect(cmdStop_, &QPushButton::clicked, this, &frmDownload::cmdStop_Click);
}

frmDownload::~frmDownload() = default;

// The arguments go into members because RunJob takes none. The cancel and completion flags are
// reset before exec(), so an earlier run on the same object cannot colour this result.
bool frmDownload::DownloadData(const basDownload::DownloadRanges& ranges) {
  vt::SetBusyCursor();
  mode_ = basDownload::DownloadJob::kData;
  ranges_ = ranges;
  blnCompleted_ = false;
  job_.SetCancelled(false);
  try {
    basModule::CheckFolderExists(basData::strFolderDownload, u"ダウンロード保存"_s);
    exec();
    // A stopped or failed run leaves blnCompleted_ false and so gets no report, even if files had
    // already been found missing.
    if (blnCompleted_ && job_.NotFoundCount() > 0) {
      vt::RestoreCursor();
      frmDownloadReport::ShowForm(parentWidget(), job_.NotFoundFiles(), kHelpData);
      // The return value comes from the cancel flag alone, so a run that brought nothing is marked
      // as cancelled. With 3 files missing and 0 saved the result is false; with 3 missing and 2
      // saved the report appears and the result is true.
      if (job_.SavedCount() == 0) job_.SetCancelled(true);
    }
  } catch (...) {
    // An error travels by the same flag, which makes the return below yield false.
    job_.SetCancelled(true);
    basModule::ShowErrorMessage();
  }
  vt::RestoreCursor();
  return !job_.Cancelled();
}

bool frmDownload::DownloadImage(int intImageFrom, int intImageTo, bool blnUpdateOnly) {
  vt::SetBusyCursor();
  mode_ = basDownload::DownloadJob::kImage;
  blnUpdateOnly_ = blnUpdateOnly;
  blnCompleted_ = false;
  job_.SetCancelled(false);
  try {
    basModule::CheckFolderExists(basData::strPhotoFolder, u"選手画像の保存"_s);
    images_ = basDownload::MakeImageList(basData::RaceDatabase, intImageFrom, intImageTo);
    // With no racer in the range the window is never opened; the cancel flag is still false, so
    // the result is true.
    if (!images_.isEmpty()) {
      exec();
      if (blnCompleted_ && job_.NotFoundCount() > 0) {
        vt::RestoreCursor();
        frmDownloadReport::ShowForm(parentWidget(), job_.NotFoundFiles(), kHelpImage);
        if (job_.SavedCount() == 0) job_.SetCancelled(true);
      }
    }
  } catch (...) {
    job_.SetCancelled(true);
    basModule::ShowErrorMessage();
  }
  images_.clear();
  vt::RestoreCursor();
  return !job_.Cancelled();
}

void frmDownload::RunJob() {
  try {
    StartAnimation();
    if (mode_ == basDownload::DownloadJob::kData) {
      job_.RunDataDownload(*this, ranges_, basData::strFolderDownload, basData::lngUseDatabase,
                           basData::RaceDatabase);
      // The data job's outcome is read from the cancel flag, whereas the image job's comes from
      // its return value.
      blnCompleted_ = !job_.Cancelled();
    } else if (job_.RunImageDownload(*this, images_, basData::strPhotoFolder, blnUpdateOnly_)) {
      blnCompleted_ = true;
      if (blnUpdateOnly_) {
        // The count is reported from here, while exec() is still running, so the animation, the
        // window and the busy cursor are put away first. A count of 0 is reported too.
        StopAnimation();
        hide();
        vt::RestoreCursor();
        frmMsgBox::ShowForm(u"更新された '"_s + QString::number(job_.SavedCount()) +
                                u"' 個のファイルをダウンロードしました。"_s,
                            vbOKOnly | vbInformation);
      }
    }
  } catch (...) {
    job_.SetCancelled(true);
    StopAnimation();
    basModule::ShowErrorMessage();
  }
  // Reached after success, stop and error alike, so the window does not stay open. The dialog code
  // is Accepted in each case and says nothing about the outcome; callers must use the flags.
  EndJob(QDialog::Accepted);
}

void frmDownload::StartAnimation() {
  // The control is created at the first start and kept; a later start, as in RetryAfterError, just
  // plays it again.
  if (!anim_) {
    anim_ = std::make_unique<clsAnimControl>();
    anim_->SetAutoPlay(true);
    anim_->SetCentre(true);
    anim_->SetTransparent(true);
    anim_->SetResourceId(kAnimationResource);
    anim_->SetOwner(picAnime_);
  } else {
    anim_->StartPlay(0, -1, -1);
  }
  repaint();
}

void frmDownload::StopAnimation() {
  // The control may not exist yet, for instance if creating it is what failed in RunJob.
  if (anim_) anim_->StopPlay();
}

// Only asks the job to stop; the window closes later, when RunJob gets to EndJob. Disabling the
// button also marks the request as made, which StopRequested checks so that Esc or the close box
// does not repeat it.
void frmDownload::cmdStop_Click() {
  StopAnimation();
  cmdStop_->setEnabled(false);
  job_.Stop();
}

void frmDownload::StopRequested() {
  if (cmdStop_->isEnabled()) cmdStop_Click();
}

void frmDownload::ShowSaveFolder(const QString& strFolder) {
  QString folder = strFolder;
  // The length test keeps the slash of a bare root: "C:/" has 3 characters and stays, while
  // "C:/a/" has 5 and becomes "C:/a".
  if (folder.endsWith(u'/') && folder.size() >= 5) folder.chop(1);
  const QFontMetrics metrics(lblSaveFolder_->font());
  if (metrics.horizontalAdvance(u":   "_s + folder) >= lblSaveFolder_->width() - Px(10)) {
    // The first and the last part of the path.
    const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
    // "C:/Data/Race/Files" becomes "C:/ . . /Files", and a leading slash is put back because split
    // drops it. A path with a single part has nothing to leave out and is shown whole.
    if (parts.size() >= 2) {
      folder = (folder.startsWith(u'/') ? u"/"_s : QString()) + parts.first() + u"/ . . /"_s + parts.last();
    }
  }
  lblSaveFolder_->setText(u":   "_s + folder);
  lblSaveFolder_->repaint();
}

void frmDownload::ShowImportProgress(const QString& strText, int intDone, int intTotal) {
  lblDataName_->setText(u":   "_s + strText);
  lblDataName_->repaint();
  basFunction::ShowProgress(*lblPercent_, *prgProgress_, intDone, intTotal);
}

bool frmDownload::ShowInformation(const QString& strText) {
  return frmInformation::ShowForm(strText, true, this);
}

// False tells the job not to go on. The animation rests while the two messages are open, and it
// and the busy cursor are brought back only if the user continues.
bool frmDownload::RetryAfterError(const vt::VbError& err) {
  StopAnimation();
  basModule::ShowErrorMessage(err);
  if (frmMsgBox::ShowForm(u"選手画像のダウンロードを続行しますか？"_s, vbOKCancel | vbInformation) != vbOK) {
    return false;
  }
  StartAnimation();
  vt::SetBusyCursor();
  return true;
}

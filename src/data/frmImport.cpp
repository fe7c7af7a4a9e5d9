/*
 * Runs an import from inside a modal progress window. ShowForm counts the races, sorts the files
 * and opens the dialog, whose RunJob passes the window itself to ImportDriver as its view. The
 * driver reports progress through that interface and polls ProcessEventsAndCheckCancel, which lets
 * clicks through and returns the cancel flag. Once the dialog has ended, the earlier race count
 * goes to AdviseCompaction.
 */
#include "data/frmImport.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include "common/basAPI.h"
#include "common/basFunctionDisplay.h"
#include "common/basModule.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/importDriver.h"
#include "platform/ui.h"

using namespace Qt::StringLiterals;

namespace {

using vt::Px;

// Pending window events run at most this often while the import works: the
// window stays responsive and "中止" is seen within a moment, without the
// import spending its time repainting.
constexpr int kEventIntervalMs = 20;

}  // namespace

frmImport::frmImport(QWidget* parent, QStringList files, QString strWorkFolder)
    : vt::JobDialog(parent), files_(std::move(files)), work_(std::move(strWorkFolder)) {
  setObjectName(u"frmImport"_s);
  setWindowTitle(u"インポート実行中 . . ."_s);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
  setFixedSize(Px(6360), Px(2760));

  auto* picture = new QLabel(this);
  picture->setObjectName(u"picImport"_s);
  picture->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(32, 32));
  picture->setGeometry(Px(240), Px(240), Px(480), Px(480));

  // The rows start at 240 and 1140 twips. Object names end in 1 and 2, like the row numbers the
  // driver passes, while the arrays count from 0.
  for (int i = 0; i < 2; ++i) {
    const int top = Px(240 + i * 900);
    const QString n = QString::number(i + 1);
    QLabel* current = new QLabel(this);
    current->setObjectName(u"lblCurrent"_s + n);
    current->setTextFormat(Qt::PlainText);
    current->setGeometry(Px(960), top, Px(5160), Px(300));
    QProgressBar* bar = new QProgressBar(this);
    bar->setObjectName(u"prgProgress"_s + n);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setGeometry(Px(960), top + Px(330), Px(3480), Px(255));
    QLabel* percent = new QLabel(this);
    percent->setObjectName(u"lblPercent"_s + n);
    percent->setTextFormat(Qt::PlainText);
    percent->setGeometry(Px(4560), top + Px(300), Px(1560), Px(300));
    lblCurrent_[static_cast<size_t>(i)] = current;
    prgProgress_[static_cast<size_t>(i)] = bar;
    lblPercent_[static_cast<size_t>(i)] = percent;
  }

  cmdStop_ = new QPushButton(u"中止"_s, this);
  cmdStop_->setObjectName(u"cmdStop"_s);
  // Buttons in a QDialog are auto-default unless told otherwise, so Enter could stop the import by
  // accident.
  cmdStop_->setAutoDefault(false);
  cmdStop_->setGeometry(Px(4905), Px(2160), Px(1215), Px(375));
  connect(cmdStop_, &QPushButton::clicked, this, &frmImport::cmdStop_Click);
}

void frmImport::RunJob() {
  try {
    basImport::ImportDriver driver(basData::RaceDatabase, work_, basData::lngUseDatabase,
                                   basData::intAfterImport);
    driver.ImportFiles(files_, *this);
  } catch (...) {
    basModule::ShowErrorMessage();
  }
  // Placed after the catch so that the window also ends when the import failed. ShowForm ignores
  // the result code.
  EndJob(QDialog::Accepted);
}

void frmImport::cmdStop_Click() {
  // Only sets a flag: the import goes on until its next poll reads it.
  blnCancel_ = true;
  cmdStop_->setEnabled(false);
}

void frmImport::StopRequested() {
  // The disabled button also marks that a stop was already requested, so repeated requests do
  // nothing.
  if (cmdStop_->isEnabled()) cmdStop_Click();
}

void frmImport::ShowImportProgress(int intIndex, const QString& strText, int intCount, int intMax) {
  // Row numbers 1 and 2 become 0 and 1. An intIndex of 0 would wrap to a huge value, and at()
  // throws on it before progress_ is touched.
  const size_t r = static_cast<size_t>(intIndex - 1);
  lblCurrent_.at(r)->setText(strText);
  progress_[r] = {intCount, intMax};
  // Row 2 changes with every record and is repainted when window events
  // run. Row 1 changes once a file: the window then shows both rows as they
  // stand and lets the window events run.
  if (r == 0) {
    PaintRow(0);
    PaintRow(1);
    vt::DoEvents();
    // Restarts the interval, so a poll right after a file change does not run the events again.
    events_.start();
  }
}

void frmImport::SetCurrentText(int intIndex, const QString& strText) {
  const size_t r = static_cast<size_t>(intIndex - 1);
  lblCurrent_.at(r)->setText(strText);
  // The import keeps the event loop waiting, so row 1 is painted at once. Row 2 waits for the next
  // PaintRow(1).
  if (r == 0) lblCurrent_[r]->repaint();
}

void frmImport::PaintRow(size_t r) {
  lblCurrent_[r]->repaint();
  basFunction::ShowProgress(*lblPercent_[r], *prgProgress_[r], progress_[r].count, progress_[r].max);
}

bool frmImport::ProcessEventsAndCheckCancel() {
  // The timer is invalid until first started, so the first poll always runs events. After that, a
  // poll at 5 ms is skipped and one at 20 ms runs. Since the flag is read after DoEvents, a click
  // handled here is returned by this same call.
  if (!events_.isValid() || events_.elapsed() >= kEventIntervalMs) {
    PaintRow(1);
    vt::DoEvents();
    events_.start();
  }
  return blnCancel_;
}

void frmImport::ShowForm(const QString& strSelFiles) { ShowForm(basImport::SplitSelFiles(strSelFiles)); }

void frmImport::ShowForm(const QStringList& files) {
  // Must be taken before the import, since the count afterwards no longer tells whether the
  // database was empty.
  const qint64 racesBefore = RacesBeforeImport();
  vt::SetBusyCursor();
  try {
    // SortImportFiles works in place, so the caller's list is copied first.
    QStringList sorted = files;
    basImport::SortImportFiles(sorted);
    frmImport dlg(QApplication::activeWindow(), sorted, basAPI::GetTempFolder());
    dlg.exec();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
  vt::RestoreCursor();
  // Also after a failed or cancelled import: what was imported counts.
  AdviseCompaction(racesBefore);
}

qint64 frmImport::RacesBeforeImport() {
  try {
    // The result -1 keeps "not counted" apart from 0, a database that was counted and held no
    // races.
    if (basData::RaceDatabase.IsNothing()) return -1;
    return basImport::RaceCount(basData::RaceDatabase);
  } catch (...) {
    return -1;
  }
}

void frmImport::AdviseCompaction(qint64 lngRacesBefore) {
  try {
    // Must precede NeedCompactAdvice, so that a database filled from empty is noted before the
    // advice is decided.
    basImport::NoteWrittenFromEmpty(basData::RaceDatabase, lngRacesBefore);
    if (basImport::NeedCompactAdvice(basData::RaceDatabase)) {
      frmMsgBox::ShowForm(basImport::CompactAdviceMessage(), vbOKOnly + vbInformation);
    }
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

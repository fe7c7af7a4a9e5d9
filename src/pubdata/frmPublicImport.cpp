#include "pubdata/frmPublicImport.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include "common/basFunctionDisplay.h"
#include "common/basModule.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/frmImport.h"
#include "platform/ui.h"
#include "pubdata/frmPublicImportReport.h"
#include "pubdata/frmPublicImportSelect.h"

using namespace Qt::StringLiterals;

namespace {

int Px(int twips) { return vt::TwipsToPixels(twips); }

// Pending window events run at most this often while the import works (the
// race writer asks for a cancel with every race).
constexpr int kEventIntervalMs = 20;

}  // namespace

frmPublicImport::frmPublicImport(QWidget* parent, QStringList files)
    : vt::JobDialog(parent), files_(std::move(files)) {
  setObjectName(u"frmPublicImport"_s);
  setWindowTitle(u"公式データの取り込み中 . . ."_s);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
  setFixedSize(Px(6360), Px(1860));

  auto* picture = new QLabel(this);
  picture->setObjectName(u"picImport"_s);
  picture->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(32, 32));
  picture->setGeometry(Px(240), Px(240), Px(480), Px(480));
  // Until the first step: the files are looked at and the races held read.
  lblCurrent_ = new QLabel(u"公式データのファイルを確認しています . . ."_s, this);
  lblCurrent_->setObjectName(u"lblCurrent"_s);
  lblCurrent_->setTextFormat(Qt::PlainText);
  lblCurrent_->setGeometry(Px(960), Px(240), Px(5160), Px(300));
  prgProgress_ = new QProgressBar(this);
  prgProgress_->setObjectName(u"prgProgress"_s);
  prgProgress_->setRange(0, 100);
  prgProgress_->setValue(0);
  prgProgress_->setTextVisible(false);
  prgProgress_->setGeometry(Px(960), Px(570), Px(3480), Px(255));
  lblPercent_ = new QLabel(this);
  lblPercent_->setObjectName(u"lblPercent"_s);
  lblPercent_->setTextFormat(Qt::PlainText);
  lblPercent_->setGeometry(Px(4560), Px(540), Px(1560), Px(300));

  cmdStop_ = new QPushButton(u"中止"_s, this);
  cmdStop_->setObjectName(u"cmdStop"_s);
  cmdStop_->setAutoDefault(false);
  cmdStop_->setGeometry(Px(4905), Px(1260), Px(1215), Px(375));
  connect(cmdStop_, &QPushButton::clicked, this, &frmPublicImport::cmdStop_Click);
}

void frmPublicImport::ImportCommand(QWidget* owner) {
  try {
    if (basData::lngUseDatabase == 2) {
      frmMsgBox::ShowForm(
          u"'前夜版データベース' の使用中は、公式データを取り込めません。\r\n"
          u"'通常データベース' に切り換えてから実行してください。"_s,
          vbOKOnly | vbExclamation);
      return;
    }
    const QStringList paths = frmPublicImportSelect::SelectPaths(owner);
    if (paths.isEmpty()) return;
    const QStringList files = pubdata::FindPublicFiles(paths);
    if (files.isEmpty()) {
      frmMsgBox::ShowForm(
          u"'"_s + paths.first() + u"' には、\r\n公式データのファイル (.lzh, .txt) がありません。"_s,
          vbOKOnly | vbExclamation);
      return;
    }
    // The views show what the import changes: they close first, as for the
    // vendor's files.
    basModule::CloseChildForms();
    ShowForm(files);
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmPublicImport::ShowForm(const QStringList& files) {
  vt::SetBusyCursor();
  std::optional<pubdata::ImportSummary> summary;
  try {
    frmPublicImport dlg(QApplication::activeWindow(), files);
    dlg.exec();
    summary = std::move(dlg.summary_);
  } catch (...) {
    basModule::ShowErrorMessage();
  }
  vt::RestoreCursor();
  if (summary) {
    const bool whole = !summary->cancelled && pubdata::SummaryRows(*summary).empty();
    if (whole) {
      frmMsgBox::ShowForm(u"公式データを取り込みました。\r\n"_s + pubdata::SummaryCounts(*summary),
                          vbOKOnly | vbInformation);
    } else {
      frmPublicImportReport::ShowForm(QApplication::activeWindow(), *summary);
    }
  }
  // Also after a failed or cancelled import: what was imported counts.
  frmImport::AdviseCompaction();
}

void frmPublicImport::RunJob() {
  try {
    pubdata::PublicImporter importer(basData::RaceDatabase, *this);
    importer.Import(files_);
    summary_ = importer.Summary();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
  EndJob(QDialog::Accepted);
}

void frmPublicImport::cmdStop_Click() {
  blnCancel_ = true;
  cmdStop_->setEnabled(false);
}

void frmPublicImport::StopRequested() {
  if (cmdStop_->isEnabled()) cmdStop_Click();
}

void frmPublicImport::ShowProgress(const QString& strText, int intDone, int intTotal) {
  lblCurrent_->setText(strText);
  lblCurrent_->repaint();
  basFunction::ShowProgress(*lblPercent_, *prgProgress_, intDone, intTotal);
  vt::DoEvents();
  events_.start();
}

bool frmPublicImport::CancelRequested() {
  if (!events_.isValid() || events_.elapsed() >= kEventIntervalMs) {
    vt::DoEvents();
    events_.start();
  }
  return blnCancel_;
}

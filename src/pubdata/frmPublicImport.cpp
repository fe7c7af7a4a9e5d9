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

frmPublicImport::frmPublicImport(QWidget* parent, QStringList files)
    : frmPublicJob(parent, u"frmPublicImport"_s, u"公式データの取り込み中 . . ."_s, QStyle::SP_DriveHDIcon,
                   // Until the first step: the files are looked at and the races held read.
                   u"公式データのファイルを確認しています . . ."_s, 1860),
      files_(std::move(files)) {}

void frmPublicImport::ImportCommand(QWidget* owner) {
  try {
    if (RefuseEveEdition()) return;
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
  const qint64 racesBefore = frmImport::RacesBeforeImport();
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
  // Whole or not, the report tells what each file gave.
  if (summary) frmPublicImportReport::ShowForm(QApplication::activeWindow(), *summary);
  // Also after a failed or cancelled import: what was imported counts.
  frmImport::AdviseCompaction(racesBefore);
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

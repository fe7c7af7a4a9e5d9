#pragma once
// frmPublicImport: the import of the association's public files from the
// main window's File menu ("公式データの取り込み..."), and its modal
// progress window "公式データの取り込み中 . . .".
//
// The command asks for files or a folder (frmPublicImportSelect), closes
// every view as the import of the vendor's files does, and imports the
// public files found (pubdata::PublicImporter) into the database in use. The
// progress window starts the import on its first activation and shows each
// step (a handbook, a race day) as "n/N　(p%)"; "中止", Esc and the close
// box ask it to stop between days, and the window never closes before the
// import has ended. Afterwards the user sees what went in: the report
// (frmPublicImportReport) with each file skipped or refused and why, and
// what each file that went in gave; then the compaction advice. A
// failure that stops the import is reported once, in the window.

#include <QStringList>
#include <optional>

#include "pubdata/frmPublicJob.h"
#include "pubdata/publicimport.h"

class frmPublicImport : public frmPublicJob, private pubdata::ImportProgress {
  Q_OBJECT

 public:
  // The menu command (owned by `owner`). The eve-edition database in use
  // takes no public files: the user is told and nothing happens. Failures
  // are reported here; never raises.
  static void ImportCommand(QWidget* owner);
  // Imports `files` (full paths) into the database in use with the progress
  // window, then tells the user what went in. Failures are reported here;
  // never raises.
  static void ShowForm(const QStringList& files);

 private:
  frmPublicImport(QWidget* parent, QStringList files);
  // Runs the import (on the first activation).
  void RunJob() override;

  // pubdata::ImportProgress
  void ShowProgress(const QString& strText, int intDone, int intTotal) override {
    ShowStep(strText, intDone, intTotal);
  }
  bool CancelRequested() override { return StopAsked(); }

  QStringList files_;
  // The summary of an import that ended (cancelled or not); none after a
  // failure.
  std::optional<pubdata::ImportSummary> summary_;
};

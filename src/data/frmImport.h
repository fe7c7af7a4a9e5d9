#pragma once
// frmImport: the modal progress window "インポート実行中 . . ." of the import
// of data files into the database in use (basData::RaceDatabase). Row 1
// counts the files, row 2 the records of the current file. On its first
// activation it runs the import (basImport::ImportDriver), reports a failure
// or a cancel, and closes itself. "中止", Esc and the close box ask the
// import to stop at its next polling point; the window never closes before
// the import has ended.

#include <QElapsedTimer>
#include <QStringList>
#include <array>

#include "data/basImport.h"
#include "platform/jobdialog.h"

class QLabel;
class QProgressBar;
class QPushButton;

class frmImport : public vt::JobDialog, private basImport::ImportView {
  Q_OBJECT

 public:
  // Imports the files of `strSelFiles` (one full path, or a folder followed
  // by file names, the parts separated by NUL characters) in the order
  // rookies, racers, meetings, race days; then advises compacting the
  // database when it has grown by 8500 races since the last compaction
  // (also after a failed or cancelled import). Failures are reported here;
  // never raises.
  static void ShowForm(const QString& strSelFiles);
  // The same for a list of full paths (as the file dialog gives them).
  static void ShowForm(const QStringList& files);
  // The advice to compact the database in use when it has grown by 8500
  // races since the last compaction (basImport::NeedCompactAdvice), for the
  // imports of other files too. `lngRacesBefore` is RacesBeforeImport()
  // taken before the import: a database that held no races needs no
  // compaction after it (basImport::NoteWrittenFromEmpty). Failures are
  // reported here; never raises.
  static void AdviseCompaction(qint64 lngRacesBefore);
  // The races the database in use holds, -1 when they cannot be counted.
  // Never raises.
  static qint64 RacesBeforeImport();

 private:
  frmImport(QWidget* parent, QStringList files, QString strWorkFolder);
  // Runs the import (on the first activation).
  void RunJob() override;
  // "中止", Esc and the close box.
  void StopRequested() override;
  void cmdStop_Click();
  // Shows the progress of row `r` (0 or 1) as last reported.
  void PaintRow(size_t r);

  // basImport::ImportView
  void ShowImportProgress(int intIndex, const QString& strText, int intCount, int intMax) override;
  void SetCurrentText(int intIndex, const QString& strText) override;
  bool ProcessEventsAndCheckCancel() override;

  QStringList files_;
  QString work_;
  std::array<QLabel*, 2> lblCurrent_{};
  std::array<QProgressBar*, 2> prgProgress_{};
  std::array<QLabel*, 2> lblPercent_{};
  QPushButton* cmdStop_ = nullptr;
  bool blnCancel_ = false;
  QElapsedTimer events_;  // since pending window events last ran
  // The progress of each row as last reported; row 2 changes with every
  // race and is shown when window events run.
  struct Progress {
    int count = 0, max = 0;
  };
  std::array<Progress, 2> progress_{};
};

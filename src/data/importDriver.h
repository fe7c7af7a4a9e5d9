#pragma once
// The import of a list of the vendor's data files into the database in use,
// without its window (frmImport shows it): the files are put in the order
// rookies, racers by term, meetings by month, race days by date; each
// archive (.vtd) is unpacked into memory, a record file (.vtx) picked
// directly is read, and the record file of each kind goes to the reader of
// that kind (nothing is written to disk on the way); the imported files are
// deleted when the options say so. The first failure (or the user's cancel)
// stops the import: the files before it stay imported, the failed one is
// rolled back with its status left at 2, and the files after it are not
// touched.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "data/basImport.h"
#include "platform/cab.h"
#include "platform/dbengine.h"

namespace basImport {

// The files of a selection as the file dialog and the downloader give them:
// one full path, or a folder followed by file names, the parts separated by
// NUL characters. The full paths, in the order given.
QStringList SplitSelFiles(const QString& strSelFiles);

// The sort key of a file name: "1" and the whole name for rookie files (and
// any other first letter), "2" for racer files (S), "3" for meeting files
// (K) and "4" for race files (R and B), each followed by the year (letters
// 2 to 5) and the rest of its date or term.
QString ImportSortKey(const QString& strName);
// Puts the files (full paths) in the order of their names' keys.
void SortImportFiles(QStringList& files);

// The record files of one source, read ahead of their import.
struct SourceRecords {
  std::vector<vt::RecordFileBytes> files;  // in the order of their names
  std::optional<PreparedRaceFile> race;    // the race file the database imports
};

class ImportDriver final : public ImportHost {
 public:
  // `db`: the database in use; `lngUseDatabase` 2 (the eve-edition
  // database) imports race files of kind B, any other value those of kind
  // R; `intAfterImport` 1 deletes each imported file (rookie files are
  // kept); `strWorkFolder`: the program's private folder where earlier
  // versions unpacked the record files (those left there are removed).
  ImportDriver(vt::Database db, QString strWorkFolder, qint32 lngUseDatabase, int intAfterImport);

  // Imports `files` (full paths, imported in this order) with the progress
  // and the cancel flag of `view`. Raises the first failure; a cancel is
  // ErrCancel "ファイルのインポート処理が中止されました。…". The work
  // folder holds no record file afterwards, whatever happened.
  void ImportFiles(const QStringList& files, ImportView& view);

  // ImportHost (for the readers).
  void ShowImportProgress(int intIndex, const QString& strText, int intCount, int intMax) override;
  void SetCurrentText(int intIndex, const QString& strText) override;
  bool ProcessEventsAndCheckCancel() override;
  QString CurrentFileName() const override;
  // When the option says so, checks that the source file is not read-only
  // (ErrFailure) and deletes it.
  void DeleteAfterImport() override;

 private:
  // The record files of the current source (read into memory: nothing is
  // written on the way), each by the reader of its kind.
  void ImportRecordFiles(const SourceRecords& source);
  void DeleteRecordFiles() const;
  // Commits the open group of files; their sources wait to be deleted.
  void CommitGroup();
  // Deletes the sources of the committed groups when `onDisk` says that
  // their rows are on the disk; else keeps them.
  void DeleteCommittedSources(bool onDisk);

  vt::Database db_;
  OpenRaceTables raceTables_;  // from the first race file to the end of the import
  QString work_;
  qint32 lngUseDatabase_;
  int intAfterImport_;
  ImportView* view_ = nullptr;
  QString current_;        // the source file being imported
  QStringList imported_;   // sources of the open group, to delete once it is committed
  QStringList committed_;  // sources of committed groups, to delete once on the disk
};

// The files imported in one transaction. Each file's rows still go in (or
// are rolled back) as a whole; committing a group at once writes the pages
// that many days share (the racers' index of the entrants above all) once
// per group instead of once per day. A crash of the program loses at most
// the open group; a power loss at most the groups not yet on the disk. No
// source file is deleted before the import ends with its rows carried into
// the file and synced.
inline constexpr int kFilesPerCommit = 64;

// The race count after which the import advises compacting the database.
inline constexpr qint64 kCompactAdviceRaces = 8500;

// True when `Ｔレース` holds rows and at least 8500 more than the count
// stored at the last compaction (`Ｔシステム設定` "最適化レース数"; no row or
// an empty value counts as 0).
bool NeedCompactAdvice(vt::Database& db);
// The rows of `Ｔレース`.
qint64 RaceCount(vt::Database& db);
// After an import into a database that held no races before it
// (`lngRacesBefore` 0): the file was written in one go and has nothing to
// gain from a compaction, so its races become the count of the last
// compaction. Other counts change nothing.
void NoteWrittenFromEmpty(vt::Database& db, qint64 lngRacesBefore);
// The advice.
QString CompactAdviceMessage();

}  // namespace basImport

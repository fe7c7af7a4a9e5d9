#pragma once
// The import of the racing association's public files (programs, results
// and racer handbooks; see publicfiles.h) into the race database in use,
// without a window: the dialog frmPublicImport and the command-line program
// vantorel-import drive it.
//
//   pubdata::PublicImporter importer(basData::RaceDatabase, progress);
//   importer.Import(pubdata::FindPublicFiles({folder}));
//   for (const QString& line : pubdata::SummaryLines(importer.Summary())) ...
//
// Archives (.lzh) are unpacked into memory, texts (.txt) read as they are;
// letters of names compare without case. The handbooks go in first, then the
// race days in date order, whatever order the files come in; a day's program
// and results go in together. Each day is written in one transaction (whole
// or not at all); a file that cannot be read, or a line of it that does not
// parse, or a program or results whose race day neither its name nor its
// text tells, is refused whole with its reason and changes nothing (a day
// whose files were all refused stays as it was), and the other files still
// go in.
// The user may cancel between days: what went in stays.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/dbengine.h"

namespace pubdata {

// What became of one file.
struct FileOutcome {
  enum class Result {
    Imported,  // its data went in (or were already held and are unchanged)
    Skipped,   // not a public file, or nothing of it could be used (e.g. a day held from the
               // vendor's data, or a file of placeholders only)
    Refused,   // unreadable: a damaged archive, a line that does not parse
  };
  QString path;
  Result result = Result::Imported;
  QString text;  // what went in ("2026/08/06 番組表 10場 120レース"), or why not
};

// What an import did, for its report.
struct ImportSummary {
  int days = 0;          // race days written
  qint64 races = 0;      // races written (rewritten ones included)
  qint64 entrants = 0;
  qint64 payouts = 0;
  int racers = 0;        // racer rows stored: a handbook's, and those the days' files made (each racer once)
  bool cancelled = false;
  std::vector<FileOutcome> files;  // in the order given
  // True when some file was refused.
  bool AnyRefused() const;
};

// What the import shows the user and asks of them.
class ImportProgress {
 public:
  virtual ~ImportProgress() = default;
  // The current step ("2026/08/06 大村 …"), with the count of steps done and
  // their total (days and handbooks).
  virtual void ShowProgress(const QString& strText, int intDone, int intTotal) = 0;
  // Lets pending window messages run; true when the user asked to stop.
  virtual bool CancelRequested() = 0;
};

// The public files of `paths`: each path is a file, or a folder searched
// (with its subfolders) for files ending in ".lzh" or ".txt" (any case).
// Files named directly are kept whatever their extension (the import
// reports what it cannot use). Sorted by name within each folder.
QStringList FindPublicFiles(const QStringList& paths);

class PublicImporter {
 public:
  PublicImporter(vt::Database db, ImportProgress& progress);
  ~PublicImporter();
  PublicImporter(const PublicImporter&) = delete;
  PublicImporter& operator=(const PublicImporter&) = delete;

  // Imports `files` (full paths). May be called again with more files (as a
  // download brings them); the summary adds up. Raises only what keeps the
  // database from being written at all (its errors, as vt::VbError): a file
  // that cannot be used is reported in its outcome instead.
  void Import(const QStringList& files);
  // The same, with the texts of some of the files at hand, by path (an
  // archive that a download has just unpacked to check it): those are not
  // read again.
  void Import(const QStringList& files, const QHash<QString, QByteArray>& texts);

  const ImportSummary& Summary() const;

  // For a session that imports many small groups of files in a row (a
  // download, day by day): the log of their commits goes into the database
  // file once every 64 days written and at Finish (or when the session
  // ends), not at the end of every Import. Every day is still committed
  // whole as it is written.
  void KeepWriting(bool blnKeep);
  // Ends the writing kept open: the log into the file, synced, and the
  // racers' totals of the days written refreshed; then runs the hook after
  // the totals (racertotals::AfterTotals), which the user may cancel.
  void Finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// The summary as lines of text: the counts, then each file skipped or
// refused with its reason (for the command line's output and the dialog's
// report).
QStringList SummaryLines(const ImportSummary& summary);

// The parts of those lines, for a report that shows them in columns: the
// counts ("取り込み: 日数 3, レース 36, ..."), and per file skipped or
// refused its name, what became of it ("取り込めません" refused,
// "取り込みません" skipped) and why, on one line.
QString SummaryCounts(const ImportSummary& summary);
struct SummaryRow {
  QString file;
  QString result;
  QString reason;
};
std::vector<SummaryRow> SummaryRows(const ImportSummary& summary);
// Per file that went in: its name, "取り込みました" and what it gave
// ("2026/08/06 番組表 10場 120レース").
std::vector<SummaryRow> ImportedRows(const ImportSummary& summary);

}  // namespace pubdata

#pragma once
// The command-line program vantorel-import: the association's public files
// into a race database, without a window, from disk or downloaded from the
// association's sites (pubdata/pubdownload.h).
//
//   vantorel-import [--db FILE] PATH...
//   vantorel-import [--db FILE] --download FROM TO [--kinds B,K,fan] [--cache DIR]
//                   [--site URL] [--interval MS]
//   vantorel-import [--db FILE] --update [--kinds ...] [--cache DIR] [--site URL] [--interval MS]
//                   [--odds [--odds-kinds LIST]]
//   vantorel-import [--db FILE] --download-odds FROM TO [--odds-kinds 3連単,3連複,2連単,2連複,拡連複,単勝,複勝]
//                   [--cache DIR] [--site URL] [--interval MS]
//
// Each PATH is a file (.lzh or .txt, any case) or a folder searched with
// its subfolders (FindPublicFiles). The database is FILE, else the one the
// program opens (the settings' `Database`, else DezaZavo.mdb in the default
// data folder); a missing file is created empty. The progress goes to the
// error stream, a step a line; the summary (SummaryLines) to the output.
// --download fetches the files of the days FROM..TO (YYYY-MM-DD), --update
// those from the day after the newest complete day held through today (a
// daily job), and imports them as they come; the summary has the download's
// lines first. A file the site does not have (404) is listed, and alone
// changes nothing of the exit status. The days of --download before the
// first public day or after today are told on the error stream (what and
// why); a range with no day left is a usage error. The paths given (--db,
// --cache) are checked before anything is made, and a failure names them
// as given.
// --download-odds stores the final odds of the races of the days FROM..TO
// whose results are held (pubdata/oddsdownload.h), of the kinds of
// --odds-kinds (all seven by default); --update --odds does so after the
// update for its days (from the newest day of stored odds within the last
// 30). Before the first request the error stream says how many pages and
// how long at the interval; the summary counts the races stored, those
// without sales and the pages refused, a line per page refused. A page not
// final yet is listed, and alone changes nothing of the exit status.
// Exit status: 0 every file went in (or was skipped); 1 some file was
// refused (the others went in), a download was refused or stopped, or the
// database could not be opened or written; 2 a usage error.

#include <QString>
#include <QStringList>

#include "pubdata/oddsdownload.h"
#include "pubdata/pubdownload.h"

class QTextStream;

namespace pubdata {

// The exit statuses.
inline constexpr int kToolOk = 0;
inline constexpr int kToolFailed = 1;
inline constexpr int kToolUsage = 2;

// What the command line asks for. Another mode (a download of the files
// before their import, say) is another value of Mode with the option that
// selects it in the parser's table of options.
struct ImportToolArguments {
  enum class Mode {
    Import,    // import the files of `paths`
    Download,  // download the days from..to and import them
    Update,    // download from the newest complete day held through today
    DownloadOdds,  // download the final odds of the days from..to
    Help,      // print the usage
  };
  Mode mode = Mode::Import;
  QString database;  // --db; empty: the program's normal database
  QStringList paths;
  // The download's: the days (--download), the kinds (--kinds), the cache
  // folder (--cache; empty: the data folder's), the sites' server (--site;
  // empty: the settings'), the interval (--interval; -1: the settings').
  double from = 0, to = 0;
  DownloadKinds kinds;
  QString cache;
  QString site;
  int intervalMs = -1;
  // The final odds: --update's --odds, and the kinds (--odds-kinds).
  bool odds = false;
  OddsKinds oddsKinds;
};

// The arguments read, or the usage error that stops the program.
struct ParsedImportArguments {
  ImportToolArguments args;
  QString error;  // empty when the arguments are usable
};

// Reads the arguments (without the program's name). Options may come
// anywhere among the paths, "--db FILE" or "--db=FILE" ("--download FROM
// TO" takes two values); "--" ends the options (a path that begins with "-"
// follows it). Errors: an unknown option, an option's value missing, empty
// or not of its form, an option given twice, no PATH in import mode, a PATH
// with --download or --update, both of them, a download's option without
// either.
ParsedImportArguments ParseImportArguments(const QStringList& arguments);

// The usage text, ending in a newline.
QString ImportToolUsage();

// Asks an import or a download under way to stop as its dialog's stop
// button does (the program's interrupt handler calls it; safe in a signal
// handler): an import ends between two days, a download after the request
// under way; the summary is printed and the status is 1.
// ResetImportToolStop clears the request (tests).
void RequestImportToolStop();
void ResetImportToolStop();

// The whole program: reads `arguments` (without the program's name),
// imports, writes to `out` and `err`, and returns the exit status.
int RunImportTool(const QStringList& arguments, QTextStream& out, QTextStream& err);

}  // namespace pubdata

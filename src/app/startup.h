#pragma once
// Start-up: the program's entry (basModule::Main) and its steps. Main runs
// once per process: one copy per user, the engine check, the splash window,
// the move of a data folder of a version before 3.00, the settings, the
// prediction-settings file named on the command line, the database checked
// and opened, the main window, the prediction method, the server contact;
// then, when no download of the vendor's data was offered, the download of
// the association's public files is offered to a database without races
// (after start-up, from the event loop). Any failure on the way is reported
// once and ends the process. A new user's data folder first receives the
// empty databases an installed copy ships. "--version" and "--help" are
// answered on the standard output before anything else.

#include <QString>
#include <QStringList>

class QTranslator;

namespace basModule {

// The whole program: once the main window has closed and its closing
// sequence has written everything, ends the process with its exit code
// (returns it only when the program owns the clipboard, which the desktop
// takes over in the teardown of a normal return); returns 0 at once when
// another copy runs (nothing shown, read or written), 1 when start-up
// failed (after its report).
int Main(int argc, char** argv);

// Before the process ends without Qt's teardown: gives up the X selection
// the program owns (text the user selected in one of its windows), which
// would otherwise keep the teardown; true unless the program owns the
// clipboard, which the desktop's clipboard manager takes over only in the
// teardown.
bool ReleaseSelectionForQuit();

// Loads into `translator` the Japanese catalogue of Qt's own texts (the file
// and folder dialogs Qt draws itself) from Qt's translations folder; false
// when it is not installed (the dialogs then speak English).
bool LoadQtTranslation(QTranslator& translator);

// The start-up sequence after the single-copy test, in a running
// QApplication; `args` are the command-line arguments after the program's
// name. True: the main window is up (mdiMain::Instance()). False: start-up
// failed, was reported, and every window of start-up is closed again.
bool Startup(const QStringList& args);

// Raises ErrEngine when the SQLite library the program runs on is older than
// the database layer needs; the message names both versions.
void CheckJetVersion();
void CheckJetVersion(int intVersion, const QString& strVersion);

// The first argument that is an option the program does not know: a word of
// more than one character that starts with "-" and is none of the options
// QApplication takes for itself (-platform offscreen, -style=fusion, ...);
// empty when there is none. "--" ends the options: the words after it are
// none.
QString UnknownOption(const QStringList& args);

// The words of the command line that are the program's own operands (the
// theory file): the arguments without the "--" that ends the options.
QStringList OperandWords(QStringList args);

// The arguments as one command line: each one holding a blank (or empty)
// between double quotes, joined by blanks.
QString CommandLineText(const QStringList& args);
// Sets basData::strTheoryFile from the command line: the first argument as it
// stands (of a command line as one text: the first word, or the text between
// a leading quote and the next); a name without "/" lies in the
// data folder; ".ini" is appended when missing. An empty command line gives
// "Theory.ini" in the data folder; otherwise the file must exist, else
// ErrFailure "コマンド ラインで指定されている [予想のカスタマイズ] 設定ファイ
// ルを使用できません。".
void ReadCommandLine(const QStringList& args);
void ReadCommandLine(const QString& strCommand);

// Deletes the pre-race pages cached in the program's temporary folder on an
// earlier day: files named by 13 characters and ".htm" whose characters 2 to
// 9 are not today's date as yyyymmdd. Other files stay.
void CleanTempHtml();

// Whether the data folder of a version before 3.00 is still to be moved: the
// machine-wide `Version` lies from 200 to 299 and no per-user `Version` is
// stored.
bool NeedUpgradeFromV2();

// The user guide's table of contents: "help/index.html" in the shipped
// files' folder (common/installpaths.h).
QString HelpFile();

// A daily update that is on runs this program's import on the database in
// use: its service, written by another copy of the program or for a
// database since changed (chosen at this start), is written again. What
// fails is reported; start-up goes on.
void FollowDailyUpdate();

}  // namespace basModule

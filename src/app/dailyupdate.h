#pragma once
// The daily update of the race database from the association's public
// files: a systemd user service that runs "vantorel-import --db DATABASE
// --update" and its timer, every day at 22:30 local time (after the day's
// last races), caught up at the next log-in when the computer was off. The
// options' "毎日自動で更新する" writes the two units into the user's unit
// folder and enables the timer, or disables it and removes them. Without
// widgets: the options window calls it and shows what it answers.

#include <QString>
#include <QStringList>
#include <functional>

namespace dailyupdate {

inline constexpr char16_t kServiceName[] = u"vantorel-update.service";
inline constexpr char16_t kTimerName[] = u"vantorel-update.timer";

// The user's unit folder, "${XDG_CONFIG_HOME:-~/.config}/systemd/user/"
// (with its slash), unless a test set another (an empty text restores it).
QString UnitFolder();
void SetUnitFolder(const QString& strFolder);

// What a run of a command gave: whether it started at all (systemctl may
// be missing), its exit code and what it said on its outputs.
struct CommandResult {
  bool started = false;
  int exitCode = 0;
  QString output;
};
using CommandRunner = std::function<CommandResult(const QString& program, const QStringList& args)>;
// The runner of systemctl: a process of its own, unless a test set another
// (an empty function restores it).
void SetCommandRunner(CommandRunner runner);

// The command-line import beside the program ("vantorel-import" in the
// program's folder).
QString ImportProgram();

// Whether the user's timer is there (the options show it ticked).
bool IsEnabled();
// Whether the service written runs `strProgram` on `strDatabase` (else the
// database in use or the program's place changed since it was written).
bool IsWrittenFor(const QString& strProgram, const QString& strDatabase);

// The two units' texts: the service runs `strProgram` on `strDatabase`.
QString ServiceText(const QString& strProgram, const QString& strDatabase);
QString TimerText();

// Writes the service and the timer whole (the folder made when missing),
// then has systemd read them and start the timer. Raises when a file cannot
// be written. Returns what went wrong with systemctl, else the empty text:
// the files stay written either way.
QString Enable(const QString& strProgram, const QString& strDatabase);
// The user's message when systemctl did not do its part of Enable
// (`blnEnabling`) or Disable: what was done with the files, their folder and
// `strProblems`.
QString ProblemsText(bool blnEnabling, const QString& strProblems);
// Stops and disables the timer, removes both files and has systemd forget
// them. Raises when a file cannot be removed. Returns what went wrong with
// systemctl, else the empty text: the files are removed either way.
QString Disable();

}  // namespace dailyupdate

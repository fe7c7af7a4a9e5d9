#pragma once
// What every command-line program of Vantorel answers the same way:
// "--version" prints "<program> <major>.<minor>.<revision>" on the standard
// output and ends with status 0, "--help" (or "-h") prints the program's
// usage, options and exit statuses there and ends with 0; a usage error is
// said on the error output and ends with kExitUsage.

#include <QString>
#include <QStringList>

class QTextStream;

namespace toolcommandline {

inline constexpr int kExitUsage = 2;

// "vantorel-import 3.0.0".
QString VersionLine(const QString& strProgram);

// Whether the arguments (without the program's name) ask for the version,
// or for the help.
bool AsksVersion(const QStringList& args);
bool AsksHelp(const QStringList& args);

// Answers --version (first) or --help on `out`; true when it did, and the
// program then ends with status 0.
bool AnswerVersionOrHelp(const QStringList& args, const QString& strProgram, const QString& strHelp,
                         QTextStream& out);

// A message on one line, as the programs write a failure on the error
// output: its line breaks become spaces.
QString OneLine(const QString& strText);

// For a program that takes exactly one argument (a file or a folder), given
// all its arguments with its name first: answers --version and --help on the
// standard output (0), or says the usage (the first line of `strHelp`) on
// the error output (kExitUsage). Returns the status the program then ends
// with, else -1: its argument is args[1].
int CheckSingleArgument(const QStringList& args, const QString& strProgram, const QString& strHelp);

}  // namespace toolcommandline

/*
 * Answers the version and help options for the command-line tools and checks the tools that take a
 * single argument. CheckSingleArgument builds on AnswerVersionOrHelp, which writes to whatever
 * stream it is given.
 */
#include "common/toolcommandline.h"

#include <QTextStream>

#include "common/appversion.h"

using namespace Qt::StringLiterals;

namespace toolcommandline {

QString VersionLine(const QString& strProgram) {
  return strProgram + QStringLiteral(" %1.%2.%3").arg(App::Major).arg(App::Minor).arg(App::Revision);
}

bool AsksVersion(const QStringList& args) { return args.contains(QStringLiteral("--version")); }

bool AsksHelp(const QStringList& args) {
  return args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));
}

bool AnswerVersionOrHelp(const QStringList& args, const QString& strProgram, const QString& strHelp,
                         QTextStream& out) {
  if (AsksVersion(args)) {
    out << VersionLine(strProgram) << u'\n' << Qt::flush;
    return true;
  }
  if (AsksHelp(args)) {
    out << strHelp << Qt::flush;
    return true;
  }
  return false;
}

QString OneLine(const QString& strText) {
  // The pair goes first: replacing "\n" alone before it would leave the "\r" behind. "a\r\nb"
  // becomes "a b", with one space.
  return QString(strText).replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ');
}

int CheckSingleArgument(const QStringList& args, const QString& strProgram, const QString& strHelp) {
  QTextStream out(stdout);
  // The program's name is cut off before the search. An option is answered wherever it stands,
  // even among too many arguments.
  if (AnswerVersionOrHelp(args.mid(1), strProgram, strHelp, out)) return 0;
  // Two entries are the name and the one argument.
  if (args.size() == 2) return -1;
  QTextStream err(stderr);
  err << strHelp.section(u'\n', 0, 0) << u'\n' << Qt::flush;
  return kExitUsage;
}

}  // namespace toolcommandline

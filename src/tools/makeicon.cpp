// vantorel-makeicon FOLDER: writes the program's icon for the desktop's icon
// theme, FOLDER/<n>x<n>/apps/vantorel.png in the theme's sizes, from the
// picture the program draws for its windows (common/imagelists.h).

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <cstdio>

#include "common/imagelists.h"
#include "common/toolcommandline.h"

namespace {

const char kHelp[] =
    "usage: vantorel-makeicon FOLDER\n"
    "Writes the program's icon as FOLDER/<n>x<n>/apps/vantorel.png for n = 16, 22,\n"
    "24, 32, 48, 64, 128 and 256 (the layout of an icon theme).\n"
    "  --version   prints the version\n"
    "  -h, --help  prints this help\n"
    "Exit status: 0 written; 1 a file could not be written; 2 a usage error.\n";

}  // namespace

int main(int argc, char** argv) {
  // Pictures need the window system's painting, not a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (const int end = toolcommandline::CheckSingleArgument(args, QStringLiteral("vantorel-makeicon"),
                                                           QString::fromUtf8(kHelp));
      end >= 0) {
    return end;
  }
  for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString folder = args[1] + QStringLiteral("/%1x%1/apps").arg(side);
    const QString file = folder + QStringLiteral("/vantorel.png");
    if (!QDir().mkpath(folder) || !appimages::ProgramPicture(side).save(file, "PNG")) {
      std::fprintf(stderr, "vantorel-makeicon: %s: cannot write\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}

#pragma once
// The user guide: HTML pages in the folder "help" of the shipped files
// (installpaths.h: <prefix>/share/vantorel/help of an installed copy, beside
// the program in the build folder, where the build copies docs/help), shown
// in the program's own help window (frmHelp), which needs no browser and
// offers the desktop's browser as a choice.
// The help key (F1) opens the page of the active window where the guide has
// one, the menu's "ユーザー マニュアル" the table of contents.

#include <QObject>
#include <QString>
#include <utility>
#include <vector>

#include "app/helpfolder.h"

namespace helpguide {

// The page of each window that has one, by the window's class name
// (ChildForm::Name of a view, the class of a dialog).
const std::vector<std::pair<QString, QString>>& WindowPages();

// The page of a window: its own, else the table of contents.
QString PageOf(const QString& strWindow);

// Shows the page of a window in the help window (the table of contents for
// an empty name or a window without one). A page that is not there (the guide not installed)
// is said in a message instead. Never raises.
void OpenHelp(const QString& strWindow = QString());

// Lets the help key open the page of the modal dialog in front, where the
// main window's key cannot reach: filters the application's key presses
// while `owner` lives.
void WatchDialogHelpKey(QObject* owner);

}  // namespace helpguide

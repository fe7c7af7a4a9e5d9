#pragma once
// Where the user guide's pages are (see helpguide.h): the folder that both
// the guide's opener and the help window (frmHelp) read.

#include <QString>

namespace helpguide {

// The guide's table of contents.
inline constexpr char16_t kIndexPage[] = u"index.html";

// The folder of the pages: "help" in the shipped files' folder, unless a test
// set another (an empty text restores it).
QString HelpFolder();
void SetHelpFolder(const QString& strFolder);

// The path of a page in the help folder.
QString PagePath(const QString& strPage);

}  // namespace helpguide

#pragma once
// basAPI: the few places of the system the program asks for: the user's data
// and documents folders and the program's own temporary folder. Folder paths
// always end with "/".

#include <QString>

namespace basAPI {

// The user's data folder ($XDG_DATA_HOME, else ~/.local/share), created when
// missing.
QString GetLocalAppDataFolder();
// The machine-wide data folder: the first folder of $XDG_DATA_DIRS (else
// /usr/local/share), where installations before 3.00 kept the data. Not
// created: it belongs to the system.
QString GetCommonAppDataFolder();
// The user's documents folder (the XDG documents folder, else ~/Documents),
// created when missing.
QString GetMyDocumentsFolder();
// The program's private temporary folder: "Vantorel-<uid>" in the system's
// temporary folder ($TMPDIR, else /tmp), created with mode 0700 when missing.
// The import unpacks archives there and the pre-race fetch caches pages, so a
// folder that is a link, belongs to another user or that others may write is
// refused (ErrFailure) rather than used; one only readable by others is
// closed to them. A folder that cannot be created raises ErrPathFileAccess.
QString GetTempFolder();

// Qt draws the windows in the style of the desktop already: there is no
// visual-styles switch to turn on.
inline void EnableVisualStyles() {}

}  // namespace basAPI

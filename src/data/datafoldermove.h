#pragma once
// The one-time move of a data folder of a version before 3.00 (the
// machine-wide data folder & "Vantorel/") into the user's data folder, and
// the settings that follow the move. frmUpgrade runs it in its window; this
// part has no window.
//
// A file is copied to a temporary name beside its new place, written to
// disk, compared with the original byte for byte and then renamed into
// place; only then is the original deleted. A file whose copy in the new
// folder was changed later than the original is not replaced: the original
// stays in the old folder and is listed for the user.

#include <QString>
#include <QStringList>
#include <functional>

namespace datafoldermove {

// The old data folder (not created).
QString OldDataFolder();

// Told ":  " and the name of each file before it moves, and ":  " alone
// after each subfolder.
using ShowFileFn = std::function<void(const QString& strText)>;

// Moves "Download/", then "Image/", then the files of the folder itself
// (the workgroup file "Security.mdw" first, whose failures are ignored) from
// `strOld` to `strNew` (both ending in "/"), then removes the old folders
// that are left empty. Ordinary files only: hidden files, links and
// subfolders other than those two stay. Raises the first failure; the files
// moved before it stay moved. Old files kept because of a newer file in the
// new folder are appended to `kept`. A new folder that is the old one under
// another name (a link) keeps every file where it is.
void MoveDataFolder(const QString& strOld, const QString& strNew, const ShowFileFn& showFile,
                    QStringList* kept);

// Reads the settings, points the data folder, the two databases and the
// photo folder that lay in `strOld` at the same names in `strNew`, turns on
// the server contact and writes the settings back (per-user `Version` 300,
// so the move does not run again).
void UpdateSettings(const QString& strOld, const QString& strNew);

}  // namespace datafoldermove

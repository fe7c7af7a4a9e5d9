#pragma once
// The folders the program keeps inside its data folder, made at start-up
// and when the options name another data folder.

#include <QString>

namespace basModule {

// Creates the folder's "Download/" and "Image/" when missing (one level: the
// folder itself must exist). Raises the failure.
void MakeDataFolders(const QString& strFolder);

}  // namespace basModule

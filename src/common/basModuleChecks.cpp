#include "common/basModule.h"

// The checks of folders and files, without a window.

#include <QFileInfo>

namespace basModule {

void CheckFolderExists(const QString& strPath, const QString& strLabel) {
  const QFileInfo fi(strPath);
  if (strPath.isEmpty() || !fi.exists() || !fi.isDir()) {
    vt::Raise(vt::ErrFailure,
              strLabel + QStringLiteral("フォルダーが見つかりません。\r\n"
                                        "[ツール] - [オプション] で設定を確認してください。"));
  }
}

void CheckReadOnly(const QString& strPath) {
  // The read-only attribute is the file's missing write permission for its
  // owner (not whether this process may write it: root may write anything).
  const QFileInfo fi(strPath);
  if (fi.exists() && !(fi.permissions() & QFileDevice::WriteOwner)) {
    vt::Raise(vt::ErrFailure, u'\'' + strPath + QStringLiteral("' は、\r\n読み取り専用に設定されています。"));
  }
}

}  // namespace basModule

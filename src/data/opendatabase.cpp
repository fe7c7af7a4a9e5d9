/*
 * Opens, checks and switches the race database that the program shares through
 * basData::RaceDatabase. A switch and a reopening both go through OpenDatabase, which puts the new
 * handle in place before the upgrade runs. A switch can therefore fail after the former file is
 * closed, and SwitchDatabase then opens that file again. When this fails too, DatabaseLost carries
 * both errors to EndWithoutDatabase, which closes the main window.
 */
#include "data/opendatabase.h"

#include <QFileInfo>
#include <optional>

#include "common/basModule.h"
#include "common/childform.h"
#include "common/clsCommonDlg.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/clsDBObject.h"
#include "data/databasefile.h"
#include "data/dbupgrade.h"
#include "data/frmUpgradeDB.h"
#include "platform/atomicfile.h"
#include "platform/vberror.h"

namespace basModule {

bool OpenDatabase(const QString& strPath) {
  // A file is opened only once: reopening the file in use closes it first.
  if (IsDatabaseInUse(strPath)) basData::RaceDatabase.Close();
  vt::Database db = RaceWorkspace().OpenDatabase(strPath, true, false);
  vt::Database old = basData::RaceDatabase;
  // An opening that raises never gets here, so a different file in use before stays open.
  basData::RaceDatabase = db;
  if (!old.IsNothing()) old.Close();

  if (!frmUpgradeDB::Upgrade()) {
    basData::RaceDatabase.Close();
    basData::RaceDatabase = vt::Database();
    return false;
  }
  // An error from here on leaves the new file in RaceDatabase; the next OpenDatabase closes it as
  // the old one.
  dbupgrade::AddMissingIndexes(basData::RaceDatabase);
  clsDBObject().UpdateDBVersion();
  return true;
}

DatabaseLost::DatabaseLost(std::optional<vt::VbError> failure, const vt::VbError& reopening)
    : vt::VbError(reopening), failure_(std::move(failure)) {}

void EndWithoutDatabase(const DatabaseLost& lost) {
  if (const vt::VbError* failure = lost.Failure()) ShowErrorMessage(*failure);
  ShowErrorMessage(lost);
  if (ChildFormHost* host = ChildFormHost::Instance()) host->MainWindow()->close();
}

bool SwitchDatabase(const QString& strPath) {
  // Read before the opening, which replaces or closes the database the name comes from.
  const QString previous = OpenDatabaseName();
  std::optional<vt::VbError> failure;
  try {
    if (OpenDatabase(strPath)) return true;
  } catch (...) {
    failure = vt::CurrentError();
  }
  // The new file failed (a failed data upgrade was reported already).
  if (!previous.isEmpty()) {
    try {
      ReopenDatabase(previous);
    } catch (...) {
      throw DatabaseLost(failure, vt::CurrentError());
    }
  }
  // Raised only now, so that the caller gets the error with the former file open again, if there
  // was one.
  if (failure) throw *failure;
  return false;
}

void ReopenDatabase(const QString& strPath) {
  if (!OpenDatabase(strPath)) {
    vt::Raise(vt::ErrFailure,
              u'\'' + strPath + QStringLiteral("'\r\nデータベース ファイルを開くことができません。"));
  }
}

void OpenMainDatabaseOrAsk(QWidget* frmOwner) {
  for (;;) {
    try {
      CheckDatabaseFile(basData::strDatabase, 1);
      return;
    } catch (...) {
      ShowErrorMessage();
    }
    const QString path =
        ShowOpenFile(frmOwner, QStringLiteral("データベース ファイルの指定"), basData::strFolderData,
                     QStringLiteral("Vantorel データベース (*.mdb)|*.mdb"));
    if (path.isEmpty()) vt::Raise(vt::ErrFailure, QStringLiteral("Vantorel を終了します。"));
    // The chosen file is not taken on trust: the next pass checks it like the first.
    basData::strDatabase = path;
  }
}

void CheckSubDatabase() {
  using basData::lngUseDatabase;
  using basData::strDatabaseSub;
  auto fallBack = [] {
    if (lngUseDatabase == 2) {
      frmMsgBox::ShowForm(
          QStringLiteral("前夜版のデータベースを開くことができないので、通常のデータベースを開きます。"),
          vbExclamation);
      lngUseDatabase = 1;
    }
  };
  if (strDatabaseSub.isEmpty()) {
    // The eve edition in use without a file would end every start.
    fallBack();
    return;
  }
  try {
    if (!QFileInfo(strDatabaseSub).isFile()) {
      vt::Raise(vt::ErrFailure, u'\'' + strDatabaseSub +
                                    QStringLiteral("'\r\n前夜版用のデータベース ファイルが存在しません。"));
    }
    CheckDatabaseFile(strDatabaseSub, 2);
  } catch (...) {
    ShowErrorMessage();
    // Emptied whichever edition is in use, while fallBack speaks up only for edition 2.
    strDatabaseSub.clear();
    fallBack();
  }
}

}  // namespace basModule

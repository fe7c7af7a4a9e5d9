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
#include "data/dbupgrade.h"
#include "data/frmUpgradeDB.h"
#include "platform/atomicfile.h"
#include "platform/vberror.h"

namespace basModule {

namespace {

// The program's one workspace; start-up takes it, a caller before that
// (a tool, a test) gets it here.
vt::Workspace& Workspace() {
  if (basData::RaceWorkspace.IsNothing()) basData::RaceWorkspace = vt::DBEngine::Workspaces(0);
  return basData::RaceWorkspace;
}

[[noreturn]] void Refuse(const QString& strPath, const QString& strReason) {
  vt::Raise(vt::ErrFailure, u'\'' + strPath + QStringLiteral("' は、\r\n") + strReason);
}

// The path of the database in use; empty while none is open.
QString OpenDatabaseName() {
  if (basData::RaceDatabase.IsNothing()) return QString();
  try {
    return basData::RaceDatabase.Name();
  } catch (const vt::VbError&) {
    return QString();  // closed
  }
}

}  // namespace

void CheckDatabaseFile(const QString& strPath, int intMode) {
  if (!QFileInfo(strPath).isFile()) {
    vt::Raise(vt::ErrFailure, u'\'' + strPath + QStringLiteral("'\r\nデータベース ファイルが存在しません。"));
  }
  CheckReadOnly(strPath);

  // The file the program holds open (exclusively) is checked through its
  // open handle; any other file is opened for the check and closed again.
  const bool inUse = IsDatabaseInUse(strPath);
  vt::Database db = inUse ? basData::RaceDatabase : Workspace().OpenDatabase(strPath, true, false);
  auto close = [&] {
    if (!inUse) db.Close();
  };
  try {
    if (!db.HasTable(QStringLiteral("Ｔ登録レース情報"))) {
      vt::Raise(vt::ErrFailure,
                u'\'' + strPath + QStringLiteral("' は 、\r\nVantorel のデータベースではありません。"));
    }
    if (db.Property(QStringLiteral("UserMode")).toInt64() != intMode) {
      Refuse(strPath, intMode == 1 ? QStringLiteral("前夜版用データベースのため使用できません。")
                                   : QStringLiteral("前夜版用データベースではないため使用できません。"));
    }
    // A Single property: compared as the Single it is.
    if (static_cast<float>(db.Property(QStringLiteral("UserVersion")).toDouble()) < 2.0f) {
      Refuse(strPath, QStringLiteral("旧バージョン用データベースのため使用できません。"));
    }
  } catch (...) {
    close();
    throw;
  }
  close();
}

bool IsDatabaseInUse(const QString& strPath) {
  const QString open = OpenDatabaseName();
  return !open.isEmpty() && vt::IsSameFile(open, strPath);
}

bool OpenDatabase(const QString& strPath) {
  // A file is opened only once: reopening the file in use closes it first.
  if (IsDatabaseInUse(strPath)) basData::RaceDatabase.Close();
  vt::Database db = Workspace().OpenDatabase(strPath, true, false);
  vt::Database old = basData::RaceDatabase;
  basData::RaceDatabase = db;
  if (!old.IsNothing()) old.Close();

  if (!frmUpgradeDB::Upgrade()) {
    basData::RaceDatabase.Close();
    basData::RaceDatabase = vt::Database();
    return false;
  }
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
  if (failure) throw *failure;
  return false;
}

void ReopenDatabase(const QString& strPath) {
  if (!OpenDatabase(strPath)) {
    vt::Raise(vt::ErrFailure, u'\'' + strPath + QStringLiteral("'\r\nデータベース ファイルを開くことができません。"));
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
    const QString path = ShowOpenFile(frmOwner, QStringLiteral("データベース ファイルの指定"),
                                      basData::strFolderData, QStringLiteral("Vantorel データベース (*.mdb)|*.mdb"));
    if (path.isEmpty()) vt::Raise(vt::ErrFailure, QStringLiteral("Vantorel を終了します。"));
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
    strDatabaseSub.clear();
    fallBack();
  }
}

}  // namespace basModule

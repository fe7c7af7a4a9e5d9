#include "data/databasefile.h"

// The checks of a race database file, without a window: the command-line
// tools check their database as the program does.

#include <QDir>
#include <QFileInfo>

#include "common/basModule.h"
#include "common/globals_db.h"
#include "common/installpaths.h"
#include "data/raceschema.h"
#include "platform/atomicfile.h"
#include "platform/vberror.h"

namespace basModule {

namespace {

[[noreturn]] void Refuse(const QString& strPath, const QString& strReason) {
  vt::Raise(vt::ErrFailure, u'\'' + strPath + QStringLiteral("' は、\r\n") + strReason);
}

}  // namespace

vt::Workspace& RaceWorkspace() {
  if (basData::RaceWorkspace.IsNothing()) basData::RaceWorkspace = vt::DBEngine::Workspaces(0);
  return basData::RaceWorkspace;
}

QString OpenDatabaseName() {
  if (basData::RaceDatabase.IsNothing()) return QString();
  try {
    return basData::RaceDatabase.Name();
  } catch (const vt::VbError&) {
    return QString();  // closed
  }
}

void CheckDatabaseFile(const QString& strPath, int intMode) {
  if (!QFileInfo(strPath).isFile()) {
    vt::Raise(vt::ErrFailure, u'\'' + strPath + QStringLiteral("'\r\nデータベース ファイルが存在しません。"));
  }
  CheckReadOnly(strPath);

  // The file the program holds open (exclusively) is checked through its
  // open handle; any other file is opened for the check and closed again.
  const bool inUse = IsDatabaseInUse(strPath);
  vt::Database db = inUse ? basData::RaceDatabase : RaceWorkspace().OpenDatabase(strPath, true, false);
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

int ProvideNewDataFolder(const QString& strShared, const QString& strDataFolder) {
  if (!QDir().mkpath(strDataFolder)) vt::RaisePathFileAccess(strDataFolder);
  const QDir data(strDataFolder);
  if (!data.entryList({QStringLiteral("*.mdb")}, QDir::Files | QDir::Hidden).isEmpty()) return 0;
  int given = installpaths::CopyShippedDatabases(strShared, strDataFolder);
  const struct {
    const char16_t* name;
    int mode;
  } databases[] = {{installpaths::kDatabaseNormal, raceschema::kModeNormal},
                   {installpaths::kDatabaseEve, raceschema::kModeEve}};
  for (const auto& d : databases) {
    const QString path = data.filePath(QString::fromUtf16(d.name));
    if (QFileInfo::exists(path)) continue;
    raceschema::CreateRaceDatabase(path, d.mode);
    ++given;
  }
  return given;
}

}  // namespace basModule

#pragma once
// What the racer benchmarks share: the five-year database in use
// (support/benchdatabase.h), the first 50 racers of its data, the clock on
// its last day, and a home for the main window. Made once per process.

#include <QDateTime>
#include <QDir>
#include <QString>
#include <vector>

#include "common/globals.h"
#include "common/globals_db.h"
#include "platform/dayserial.h"
#include "support/benchdatabase.h"
#include "support/settings_sandbox.h"

namespace racerbench {

struct Setup {
  SettingsSandbox sandbox;
  std::vector<int> racers;
  Setup() {
    const vtgen::BenchDatabase& five = vtgen::FiveYearDatabase();
    basData::strDatabase = five.path;
    basData::lngUseDatabase = 1;
    basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(five.path, true);
    vt::Recordset rs = basData::RaceDatabase.OpenRecordset(
        QStringLiteral("SELECT TOP 50 登録番号 FROM Ｔ選手情報 ORDER BY 登録番号"),
        vt::RecordsetType::ForwardOnly);
    for (; !rs.Eof(); rs.MoveNext()) racers.push_back(rs.Fields(0).Value().toInt());
    rs.Close();
    const double last = five.lastDay;
    vt::SetClock([last] { return QDateTime(vt::SerialToDate(last), QTime(12, 0)); });
    const QString folder = sandbox.Path(QStringLiteral("data/"));
    QDir().mkpath(folder);
    basData::strFolderData = folder;
    basData::strTheoryFile = folder + QStringLiteral("Theory.ini");
    basData::strPhotoFolder.clear();
  }
};

inline Setup& TheSetup() {
  static Setup setup;
  return setup;
}

}  // namespace racerbench

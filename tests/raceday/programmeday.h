#pragma once
// A race day whose programme the race database does not hold yet: the first
// day of the generated public files, 8:00 by the program's clock (the test
// moves `now`), its race database in use and the public site on 127.0.0.1
// without the day's files (a test publishes them on `site`); the run's
// settings ask that site, without waits between requests.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>

#include "common/globals.h"
#include "common/globals_db.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "prediction/YosoSettings.h"
#include "prediction/yosomode.h"
#include "raceday/dayrun.h"
#include "support/httptestserver.h"
#include "support/publicimportfixture.h"
#include "support/publicsite.h"
#include "support/settings_sandbox.h"
#include "support/testsession.h"
#include "support/yoso_race.h"

namespace testing_raceday {

class ProgrammeDay : public testing::Test {
 protected:
  // `blnExclusive`: the database held alone, as the program holds it; else
  // shared, so that another program may open it too.
  explicit ProgrammeDay(bool blnExclusive) : blnExclusive_(blnExclusive) {
    yosotest::UseDefaultSoftSettings();
    basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Soft);
    path = dir.filePath(QStringLiteral("Race.mdb"));
    raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
    Open();
    day = vtgen::SmallPublicDays().front();
    now = QDateTime(vt::SerialToDate(day.date), QTime(8, 0));
    vt::SetClock([this] { return now; });
    settings.download.intervalMs = 0;
    pubdata::ReplaceSites(settings.download, server.baseUrl());
    settings.cacheFolder = dir.filePath(QStringLiteral("Public"));
  }
  ~ProgrammeDay() override {
    vt::SetClock({});
    basData::RaceDatabase = vt::Database();
    db.Close();
    basData::intYosoMode = 0;
  }

  // Opens the database again (after a command that opened it itself).
  void Open() {
    db = vt::DBEngine::Workspaces(0).OpenDatabase(path, blnExclusive_);
    basData::RaceDatabase = db;
  }

  SettingsSandbox sandbox;
  QTemporaryDir dir;
  QString path;
  vt::Database db;
  vtgen::PublicDay day;
  QDateTime now;
  testsupport::HttpTestServer server;
  testsupport::PublicSite site{server};
  // The day predicted by the session of the settings as the test leaves them.
  raceday::DayRunSettings settings = [] {
    raceday::DayRunSettings s;
    s.session = testsupport::StoredSession;
    return s;
  }();

 private:
  bool blnExclusive_;
};

}  // namespace testing_raceday

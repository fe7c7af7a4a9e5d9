#pragma once
// The views' work that several benchmarks time, one way each: the race
// database in use with the clock on its last day, the motor of its last
// race, the racer ranking and one motor's statistics from the read to the
// filled grid, and the race-data analysis window driven as the user does.
//
//   vtbench::UseRaceDatabase(sandbox, db.path, db.lastDay);
//   vtbench::RacerRanking(state, db.firstDay, db.lastDay);

#include <benchmark/benchmark.h>

#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QPushButton>
#include <QTabBar>
#include <QTime>
#include <functional>
#include <vector>

#include "analysis/analyzedata.h"
#include "analysis/frmAnalyze.h"
#include "common/basFunction.h"
#include "common/clsJoken.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/usekikan.h"
#include "motorboat/mbgrids.h"
#include "motorboat/mbrancking.h"
#include "motorboat/mbstatistics.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "platform/flexgrid.h"
#include "racer/racerrancking.h"
#include "support/dbtesting.h"
#include "support/settings_sandbox.h"
#include "support/windowwatch.h"

namespace vtbench {

// The race database at `path` opened as the one in use, the clock at noon
// of `lastDay`, and the data folder (its Theory.ini, no photos) in the
// sandbox.
inline void UseRaceDatabase(SettingsSandbox& sandbox, const QString& path, double lastDay) {
  using namespace Qt::StringLiterals;
  basData::strDatabase = path;
  basData::lngUseDatabase = 1;
  basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
  vt::SetClock([lastDay] { return QDateTime(vt::SerialToDate(lastDay), QTime(12, 0)); });
  const QString folder = sandbox.Path(u"data/"_s);
  QDir().mkpath(folder);
  basData::strFolderData = folder;
  basData::strTheoryFile = folder + u"Theory.ini"_s;
  basData::strPhotoFolder.clear();
}

// The venue and motor of the first boat of the database's last race with
// results, and the start of that motor's use period before `lastDay`.
struct LastRaceMotor {
  qint16 jyo = 0, number = 0;
  double useStart = 0;
};
inline LastRaceMotor MotorOfLastRace(double lastDay) {
  using namespace Qt::StringLiterals;
  LastRaceMotor m;
  const qint32 race = testing_db::Query(basData::RaceDatabase,
                                        u"SELECT Max(レースＩＤ) FROM Ｔレース WHERE 競走成績 = True"_s)
                          .toInt();
  m.jyo = static_cast<qint16>(basFunction::RaceIDJyo(race));
  m.number = static_cast<qint16>(
      testing_db::Query(basData::RaceDatabase,
                        u"SELECT モーター番号 FROM Ｔ出走選手 WHERE レースＩＤ = %1 AND 艇番 = 1"_s.arg(race))
          .toInt());
  m.useStart = basFunction::GetMBChangeDate(m.jyo, 1, lastDay);
  return m;
}

// The racer ranking of from..to under the race conditions `race` (none by
// default), per iteration: `before` (untimed work it pauses the timing
// for), then read, filled and sorted; counter "racers".
inline void RacerRanking(benchmark::State& state, double from, double to, clsJokenRace race = {},
                         const std::function<void()>& before = {}) {
  clsJokenSenshu senshu;
  clsJokenData data;
  vt::FlexGrid grid;
  racerrancking::InitGrid(grid);
  size_t racers = 0;
  for (auto _ : state) {
    if (before) before();
    const std::vector<racerrancking::RanckingRow> rows =
        racerrancking::ReadPeriodRancking(basData::RaceDatabase, from, to, senshu, race, data);
    grid.SetRedraw(false);
    racerrancking::PrintRancking(grid, rows);
    racerrancking::SortGrid(grid, 10, 2);
    grid.SetRedraw(true);
    racers = rows.size();
  }
  state.counters["racers"] = static_cast<double>(racers);
}

// The motor ranking of venue `jyo` over from..to (motors, in the motor
// period from `useStart`), per iteration, read as the window reads it: in
// as many parts as the period is worth; counter "numbers".
inline void MotorRanking(benchmark::State& state, qint16 jyo, double from, double to, double useStart) {
  vt::FlexGrid grd;
  mbrancking::InitRanckingGrid(grd, 1);
  clsJokenRace race;
  clsJokenData data;
  qint64 numbers = 0;
  for (auto _ : state) {
    grd.SetRows(1);
    numbers = mbrancking::ShowPeriodRancking(grd, 1, jyo, from, to, race, data, {jyo, 1, useStart}, 8, 1);
  }
  state.counters["numbers"] = static_cast<double>(numbers);
}

// One motor's statistics of from..to, per iteration: read, totalled and
// filled into the total and meeting grids; counter "starts". Returns the
// meeting grid's data rows.
inline int MotorStatistics(benchmark::State& state, qint16 jyo, qint16 number, double from, double to) {
  vt::FlexGrid grdTotal, grdKaisai;
  mbgrids::InitTotalGrid(grdTotal);
  mbgrids::InitKaisaiGrid(grdKaisai);
  std::vector<mbdata::KaisaiLink> links;
  qint64 starts = 0;
  for (auto _ : state) {
    mbgrids::ClearGrids(grdTotal, grdKaisai);
    const auto records = mbdata::ReadMBSeiseki(1, jyo, number, from, to);
    const mbdata::MBSeiseki m = mbdata::CalcMBSeiseki(records);
    mbgrids::ShowTotal(grdTotal, m);
    mbgrids::ShowKaisai(grdKaisai, m, links);
    starts = m.Total.Shusso;
  }
  state.counters["starts"] = static_cast<double>(starts);
  return grdKaisai.Rows() - 1;
}

// The analysis window, made once (hidden: no main window).
inline frmAnalyze& AnalyzeWindow() {
  static frmAnalyze* f = [] {
    frmAnalyze::ShowForm();
    return dynamic_cast<frmAnalyze*>(ChildForm::FindByTag(QStringLiteral("frmAnalyze")));
  }();
  return *f;
}

// The item chosen in the chooser, as the user picks it.
inline void ChooseAnalyzeItem(frmAnalyze& f, qint16 item) {
  using namespace Qt::StringLiterals;
  if (f.DataNumber() == item) return;
  testsupport::WhenShown(u"frmAnalyzeSelect"_s, [item](QWidget* d) {
    const int k = item > 100 ? 1 : 0;
    d->findChild<QTabBar*>(u"tabData"_s)->setCurrentIndex(k);
    auto* grd = d->findChild<vt::FlexGrid*>(u"grdList"_s + QString::number(k + 1));
    // The list marks a row when its current row changes: move away first.
    const int row = item > 100 ? item - 100 : item;
    grd->Select(row == 1 ? 2 : 1, 0);
    grd->Select(row, 0);
    d->findChild<QPushButton*>(u"cmdSelect"_s)->click();
  });
  f.findChild<QPushButton*>(u"cmdDataSelect"_s)->click();
}

// The window's period: the last `months` months up to lastDay, or from
// firstDay when 0.
inline void ChooseAnalyzePeriod(frmAnalyze& f, double firstDay, double lastDay, int months) {
  using namespace Qt::StringLiterals;
  const double from = months == 0 ? firstDay : vt::AddMonths(lastDay, -months) + 1;
  f.findChild<QDateEdit*>(u"dtpKikan1"_s)->setDate(vt::SerialToDate(from));
  f.findChild<QDateEdit*>(u"dtpKikan2"_s)->setDate(vt::SerialToDate(lastDay));
}

// The count of the result's total row's first cell (of the data items,
// which have no total row, the starts of all rows), to show a run was real.
inline double AnalyzeCounted(frmAnalyze& f, qint16 item) {
  using namespace Qt::StringLiterals;
  const vt::FlexGrid& grd = *f.findChild<vt::FlexGrid*>(u"grdResult"_s);
  double counted = grd.ValueMatrix(grd.Rows() - 1, 1);
  if (analyze::IsDataItem(item)) {
    for (int r = 1; r < grd.Rows() - 1; ++r) counted += grd.ValueMatrix(r, 1);
  }
  return counted;
}

}  // namespace vtbench

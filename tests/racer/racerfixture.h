#pragma once
// A race database in use (basData::RaceDatabase) in a sandboxed home, with
// the racers the racer data tests share:
//  - 4321 山田　太郎: male, no 支部コード (old data), 住所コード 13, born
//    1989-06-16, 165 cm, 52 kg, blood A, training class 100, last
//    registered 2023 term 2; terms 2008前期 (A1, 70), 2007後期 (A2, 65) and
//    2007前期 (B1, 55, before the racer started: not listed);
//  - 4322 佐藤花子: female, no terms, no training class;
//  - races of 4321 in April 2005 (PeriodRows), and term rows by hand.
// The clock stands at 2024-06-15 12:00.

#include <gtest/gtest.h>

#include <QString>

#include "platform/dayserial.h"
#include "support/racefixture.h"
#include "support/settings_sandbox.h"

namespace racertest {

using testing_race::Fields;

class RacerDbTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The racers above (4321 with its terms).
  void AddRacers();
  // 4321's eight races with results in April 2005 at venues 4 and 12 (the
  // second meeting women-only), one race without results and one in May.
  void AddPeriodRows();
  // A term row of Ｔ期別成績 with every count 0 unless `more` sets it.
  void AddTerm(int intSenshuID, int intKiCode, const Fields& more = {});
  // Racers 4001 .. 4006 in May 2024 at 平和島 (meeting 41 of 2 days,
  // 分類コード 1): race A (a final, 05-01) with 4001 first and 4002 second;
  // race B (05-02) with 4001 flying, 4003, 4004, 4005 (no row in Ｔ選手情報)
  // and 4006 (no finish points); race C without results; a race of 4003 in
  // June.
  void AddRanckingRows();
  // The meeting of 桐生 (1) from 2014-05-01, six days, grade 3 "桐生ＧⅡ記念"
  // (meeting 51), and its entrants on the first day: 4101 (R1 with results,
  // R7 without, a women's race; motor 12 evaluated 125, boat 34), 4102 (a
  // woman with mark 3; motor 15 at -50, boat 40), 4103 (motor 17 at 0),
  // 4104 (no row in Ｔ選手情報, no evaluation) and 4105 (the win rate of
  // 4102). The venue's motors run from 2014-01-10 and its boats from
  // 2013-12-01; motor 12 carries mark 4 and boat 40 mark 6 (and motor 15 a
  // mark of the use period before).
  void AddMemberRows();
  // A race with results of the racer on a day.
  void AddRace(int intSenshuID, double datDate, int intJyo, int intRNumber, const Fields& race,
               const Fields& entrant);

  QString Folder() const { return folder_; }
  QString BackupFile() const;
  static double Today() { return vt::ToSerial(2024, 6, 15); }

  SettingsSandbox sandbox_;
  QString folder_;
  int meetings_ = 0;
};

}  // namespace racertest

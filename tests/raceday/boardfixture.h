#pragma once
// A small race day for the board's tests, counted by hand: on 10 May 2024
// venue 4 (一般戦) and venue 12 (ＳＧ) race two races each, every field the
// sample field of six (boat 1 the strongest):
//
//   race                 close  state
//   kEarly  venue 4 R1   10:15  results in (1-2-3), no odds stored
//   kSettled venue 12 R1 10:30  results in (1-2-3), live odds at 10:28, final odds at 10:31, payouts
//   kLive   venue 4 R2   10:45  live odds stored at 10:38
//   kLate   venue 12 R2  11:00  exhibition in, nothing else
//
// The live and final odds of kSettled: 単勝 1 at 10.0 and 2 at 1.0, 2連単 2-1
// at 500, everything else without odds; it paid 単勝 1 1,000 yen and 2連単
// 1-2 800 yen. At the threshold 1.00 the board lists 2連単 2-1 (missed) and
// 単勝 1 (paid) at the live odds: a stake of 200 yen returning 1,000.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "common/basFunction.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/finalodds.h"
#include "data/oddstables.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/variant.h"
#include "prediction/yosomode.h"
#include "support/racefixture.h"
#include "support/storedodds.h"
#include "support/yoso_race.h"

namespace boardtest {

inline const double kDay = vt::ToSerial(2024, 5, 10);
inline double At(int h, int m, int s = 0) { return kDay + (h * 3600 + m * 60 + s) / 86400.0; }

inline const qint32 kEarly = basFunction::MakeRaceID(kDay, 4, 1);
inline const qint32 kSettled = basFunction::MakeRaceID(kDay, 12, 1);
inline const qint32 kLive = basFunction::MakeRaceID(kDay, 4, 2);
inline const qint32 kLate = basFunction::MakeRaceID(kDay, 12, 2);

// A race of the day: the sample field, with its finish 1-6 when `results`.
inline void WriteRace(testing_race::RaceRows& rows, int jyo, int number, double close, bool results,
                      bool exhibition) {
  const qint32 id = rows.Race(kDay, jyo, number,
                              {{QStringLiteral("電話投票締切時刻"), vt::Variant::Date(close)},
                               {QStringLiteral("Ｒグレードコード"), jyo == 12 ? 1 : 5},
                               {QStringLiteral("競走成績"), results},
                               {QStringLiteral("Ｓ展示入力"), exhibition},
                               {QStringLiteral("競走種別コード"), 0},
                               {QStringLiteral("進入固定"), false},
                               {QStringLiteral("単勝発売"), 1},
                               {QStringLiteral("二連単発売"), 1},
                               {QStringLiteral("三連単発売"), 1}});
  const basYosoCommon::YosoSenshuArray field = yosotest::MakeSampleRace();
  for (int i = 0; i < 6; ++i) {
    testing_race::Fields f = yosotest::EntrantFields(field[static_cast<size_t>(i)]);
    if (results) {
      bool set = false;
      for (auto& [name, value] : f) {
        if (name == QStringLiteral("着順")) {
          value = i + 1;
          set = true;
        }
      }
      if (!set) f.push_back({QStringLiteral("着順"), i + 1});
    }
    rows.Entrant(id, i + 1, 4001 + i, f);
    // The day's results are not complete: the race card reads the
    // entrants with their pre-race rows.
    rows.InputReference(id, i + 1);
  }
}

inline void WritePayout(vt::Database& db, qint32 id, int shoshiki, int kumiban, qint64 yen) {
  testing_race::AddRow(db, QStringLiteral("Ｔ払戻金"),
                       {{QStringLiteral("レースＩＤ"), id},
                        {QStringLiteral("勝式コード"), shoshiki},
                        {QStringLiteral("点目"), 1},
                        {QStringLiteral("的中舟券"), kumiban},
                        {QStringLiteral("払戻金"), yen}});
}

// The live odds kept of kLive.
inline odds::OddsTables LiveOdds() {
  odds::OddsTables live;
  odds::InitOddsTable(live);
  testsupport::FillKind(live, odds::kTansho, {{1, 1.1}, {2, 3.0}, {3, 6.0}}, 40.0);
  testsupport::FillKind(live, odds::kSanrentan, {{123, 8.0}, {132, 15.0}}, 300.0);
  return live;
}

// Writes the day into a race database of the normal edition.
inline void WriteBoardDay(vt::Database& db) {
  testing_race::RaceRows rows(db);
  rows.Meeting(1, 4, kDay, 1, {{QStringLiteral("グレードコード"), 5}});
  rows.Meeting(2, 12, kDay, 1, {{QStringLiteral("グレードコード"), 1}});
  WriteRace(rows, 4, 1, At(10, 15), true, false);
  WriteRace(rows, 12, 1, At(10, 30), true, false);
  WriteRace(rows, 4, 2, At(10, 45), false, false);
  WriteRace(rows, 12, 2, At(11, 0), false, true);

  odds::OddsTables final;
  odds::InitOddsTable(final);
  testsupport::FillKind(final, odds::kTansho, {{1, 10.0}, {2, 1.0}}, 0);
  testsupport::FillKind(final, odds::kNirentan, {{21, 500.0}}, 0);
  db.BeginTrans();
  finalodds::StoreRace(db, kSettled, final, odds::BetKindSet::Of({odds::kNirentan, odds::kTansho}),
                       At(10, 31));
  finalodds::StoreLiveRace(db, kSettled, final, odds::BetKindSet::Of({odds::kNirentan, odds::kTansho}),
                           At(10, 28));
  finalodds::StoreLiveRace(db, kLive, LiveOdds(), odds::BetKindSet::Of({odds::kSanrentan, odds::kTansho}),
                           At(10, 38));
  db.CommitTrans();
  WritePayout(db, kSettled, 1, 1, 1000);
  WritePayout(db, kSettled, 21, 12, 800);
}

// The day in a database of its own, in use, predicted by the soft method.
class BoardDay : public testing::Test {
 protected:
  void SetUp() override {
    const QString path = dir_.filePath(QStringLiteral("Race.mdb"));
    raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
    yosotest::UseRaceDatabase(path);
    basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Soft);
    WriteBoardDay(basData::RaceDatabase);
  }
  void TearDown() override {
    yosotest::CloseRaceDatabase();
    basData::intYosoMode = savedMode_;
  }

  QTemporaryDir dir_;
  qint16 savedMode_ = basData::intYosoMode;
};

}  // namespace boardtest

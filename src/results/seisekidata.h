#pragma once
// The results window's data, without widgets: the state of the race shown
// (plain structs that the window keeps and the load steps fill), the record
// sets that one load reads, and the prediction run of the race.
//
// One load of race `lngRaceID`, as the window runs it (the grid, picture
// and payout steps are in seisekigrids.h, seisekistart.h and
// seisekihaito.h; none of them needs a window):
//
//   seiseki::SeisekiState state = seiseki::NewState(lngRaceID);
//   seiseki::SeisekiData data;          // on basData::RaceDatabase
//   data.OpenRaceData(lngRaceID);
//   ShowKaisaiRace(grdKaisai, grdRace, grdCondition, data, state);
//   ShowSenshu(grdSeiseki, data, state);
//   ShowHayami(grdSeiseki, data, state);
//   seiseki::SetChangeDates(state);
//   ShowMarkMB(grdSeiseki, data, state);
//   ShowMemoMB(grdSeiseki, data, state);
//   seiseki::CalcYoso(data, state, *PredictionSession()->PredictorOf());
//   ShowYosoMark(grdSeiseki, state);
//   ... the start picture, the payouts
//   data.CloseRaceData();               // the destructor does it too
//
// Every step raises the database's errors (vt::VbError) and reports
// nothing: the load chain that started the work reports once. The result
// rows follow the finishing order: row record k (1..6) is element [k - 1]
// and grid row k + 1. Arrays of the prediction are indexed by boat number
// - 1, of the bet kinds by RenshoCode - 1.

#include <array>

#include "data/oddstables.h"
#include "platform/dbengine.h"
#include "prediction/YosoRecords.h"
#include "racecard/shusohyodata.h"
#include "racecard/shusohyogrids.h"

namespace prediction {
class Predictor;
}

namespace seiseki {

// The racer, motor, boat and other race behind one result row.
struct SeisekiShusso {
  qint16 SenshuID = 0;      // 登録番号; 0 when the racer has no Ｔ選手情報 row
  quint8 MotorNumber = 0;   // モーター番号 in this race
  quint8 BoatNumber = 0;    // ボート番号 in this race
  qint32 HayamiRaceID = 0;  // the racer's other race on the same venue-day; 0 none
  quint8 SankaBi = 0;       // 開催参加日: the meeting day on which the racer joined it
};

// The state of the race shown. Value-initialised it is the erased state of
// a window that has loaded nothing.
struct SeisekiState {
  qint32 lngRaceID = 0;  // the race shown; 0 before the first load
  double datRace = 0;    // its date
  qint16 intJyo = 0;     // its venue

  // From the race's row (ShowKaisaiRace): 初日, グレードコード and
  // 電話投票締切時刻.
  shusohyo::KaisaiRaceFacts kaisai;
  // The first days of the venue's motor and boat use periods on the race
  // day (SetChangeDates).
  double ChangeMotor = 0;
  double ChangeBoat = 0;

  // The winner's 決まり手コード, as the start picture draws the winner;
  // Null while no winner was drawn.
  vt::Variant vntKimarite{vt::null};

  std::array<SeisekiShusso, 6> Shusso{};

  // The prediction of the race (CalcYoso): the six boats' records and the
  // eight recommended tickets of ２連単, ２連複, 拡連複, ３連単, ３連複.
  basYosoCommon::YosoSenshuArray YosoSenshuList{};
  std::array<basYosoCommon::YosoFunakenArray, 5> Funaken{};
};

// The erased state of a load of race `lngRaceID`: its date and venue set,
// everything else empty (the winning technique included).
SeisekiState NewState(qint32 lngRaceID);

// The race's stored final odds (締切時オッズ), each kind's table in
// ascending order of combination with the popularity of every combination
// among the kind's (odds::SetNinki).
struct SeisekiOdds {
  odds::BetKindSet blnHeld;  // the kinds whose odds are stored
  odds::OddsTables tables;
};

// The stored final odds of race `lngRaceID` (finalodds::LoadRace); no kind
// held when nothing is stored or the database has no table of them.
SeisekiOdds ReadFinalOdds(vt::Database& db, qint32 lngRaceID);

// The record sets and queries of one load, on basData::RaceDatabase, from
// OpenRaceData to CloseRaceData (the destructor closes what is still open):
//  - race.rsKaisaiRace: the race's row of Ｑ開催＆レース;
//  - race.rsShusohyo: the entrant rows of Ｑ競走成績 in finishing order
//    (着順, then 艇番; a null 着順 first);
//  - race.qdfHayami: Ｑ早見 for the other races;
//  - race.rsRace: Ｔレース on its primary key, positioned on the race;
//  - race.rsMarkMB, race.rsMemoMB: the motor/boat marks and memos on their
//    primary keys;
//  - rsHaito: Ｔ払戻金 on its primary key;
//  - odds: the race's stored final odds (ReadFinalOdds).
class SeisekiData {
 public:
  SeisekiData() = default;
  ~SeisekiData();
  SeisekiData(const SeisekiData&) = delete;
  SeisekiData& operator=(const SeisekiData&) = delete;

  // A failure closes what was opened and raises.
  void OpenRaceData(qint32 lngRaceID);
  void CloseRaceData();

  // Whether the race has entrant rows.
  bool HasEntrants() const;

  shusohyo::ShusohyoData race;
  vt::Recordset rsHaito;
  SeisekiOdds odds;
};

// Sets ChangeMotor and ChangeBoat: the starts of the venue's motor and boat
// use periods on the race day (basFunction::GetMBChangeDate).
void SetChangeDates(SeisekiState& state);

// The prediction of the race from its entrant rows (with the race's
// Ｓ展示入力), by `predictor` (the session's the window was handed), and the tickets of
// every kind on sale, built with the race's own sale flag (a kind whose sale
// failed comes out refunded). A kind not on sale keeps eight empty tickets.
// A race without entrant rows gets no prediction.
void CalcYoso(SeisekiData& data, SeisekiState& state, const prediction::Predictor& predictor);

}  // namespace seiseki

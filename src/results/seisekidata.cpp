/*
 * Builds the state of one race and holds the record sets its load reads. NewState derives date and
 * venue from the race id alone, OpenRaceData opens the sets and reads the stored odds, and
 * SetChangeDates and CalcYoso then add to the state. CalcYoso reads the open sets, so it must run
 * before CloseRaceData.
 */
#include "results/seisekidata.h"

#include "common/basFunction.h"
#include "common/globals_db.h"
#include "data/finalodds.h"
#include "data/usekikan.h"
#include "platform/vbconvert.h"
#include "prediction/basYosoCommon.h"
#include "prediction/raceprediction.h"
#include "prediction/session.h"

namespace seiseki {

namespace {

using namespace Qt::StringLiterals;

}  // namespace

SeisekiState NewState(qint32 lngRaceID) {
  SeisekiState state;
  state.lngRaceID = lngRaceID;
  state.datRace = basFunction::RaceIDDate(lngRaceID);
  state.intJyo = static_cast<qint16>(basFunction::RaceIDJyo(lngRaceID));
  return state;
}

SeisekiOdds ReadFinalOdds(vt::Database& db, qint32 lngRaceID) {
  SeisekiOdds out;
  // Done first so that the early returns below hand back initialised tables.
  odds::InitOddsTable(out.tables);
  if (!finalodds::HasTable(db)) return out;
  finalodds::StoredOdds stored;
  if (!finalodds::LoadRace(db, lngRaceID, stored) || stored.blnNoOdds) return out;
  // The store gives each kind held in combination order with its ranks.
  out.blnHeld = stored.blnHeld;
  out.tables = stored.tables;
  return out;
}

SeisekiData::~SeisekiData() {
  // An exception leaving the destructor would end the program.
  try {
    CloseRaceData();
  } catch (...) {  // closing on the way out never raises further
  }
}

void SeisekiData::OpenRaceData(qint32 lngRaceID) {
  // Lets one object load several races in turn.
  CloseRaceData();
  try {
    race.OpenRaceData(lngRaceID, u"Ｑ競走成績"_s);
    rsHaito = basData::RaceDatabase.OpenRecordset(u"Ｔ払戻金"_s, vt::RecordsetType::Table);
    rsHaito.SetIndex(u"主キー"_s);
    odds = ReadFinalOdds(basData::RaceDatabase, lngRaceID);
  } catch (...) {
    try {
      CloseRaceData();
    } catch (...) {  // the first failure is the one reported
    }
    throw;
  }
}

void SeisekiData::CloseRaceData() {
  odds = SeisekiOdds();
  race.CloseRaceData();
  if (!rsHaito.IsNothing()) {
    // The member is emptied before Close, so if Close raises, a second call does not try to close
    // the same set again.
    vt::Recordset closing = rsHaito;
    rsHaito = vt::Recordset();
    closing.Close();
  }
}

bool SeisekiData::HasEntrants() const {
  // Only a set without rows is before its first and after its last row.
  const vt::Recordset& rs = race.rsShusohyo;
  return !(rs.Bof() && rs.Eof());
}

void SetChangeDates(SeisekiState& state) {
  state.ChangeMotor = basFunction::GetMBChangeDate(state.intJyo, 1, state.datRace);
  state.ChangeBoat = basFunction::GetMBChangeDate(state.intJyo, 2, state.datRace);
}

void CalcYoso(SeisekiData& data, SeisekiState& state, const prediction::Predictor& method) {
  // The state stays untouched here, so one fresh from NewState keeps its empty tickets.
  if (!data.HasEntrants()) return;
  vt::Recordset& rsKaisaiRace = data.race.rsKaisaiRace;
  vt::Recordset& rs = data.race.rsShusohyo;
  rs.MoveFirst();
  const bool blnSTenjiInput = vt::CBool(rsKaisaiRace.Fields(u"Ｓ展示入力"_s).Value());
  const prediction::Predictor* predictor = &method;
  // Fills the boats' records that both the prediction and the ticket calculation read, so it comes
  // first; its result n is passed on to CalcRaceFunaken.
  const qint16 n =
      basYosoCommon::LoadYosoSenshu(state.YosoSenshuList, rs, blnSTenjiInput, predictor->ScoresSoft());
  const prediction::RacePrediction predicted =
      prediction::PredictBy(*predictor, state.YosoSenshuList, rsKaisaiRace);
  basYosoCommon::RaceFunaken funaken;
  basYosoCommon::CalcRaceFunaken(funaken, state.YosoSenshuList, predicted, rsKaisaiRace, n,
                                 basYosoCommon::FunakenCaller::AfterRace);
  // Only the tickets are kept; the rest of the local funaken is dropped.
  state.Funaken = funaken.Funaken;
}

}  // namespace seiseki

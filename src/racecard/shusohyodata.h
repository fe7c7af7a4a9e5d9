#pragma once
// The race card's data, without widgets: the state of the race shown (plain
// structs that the window keeps and the load steps fill) and ShusohyoData,
// which opens the record sets one load reads, computes the course
// statistics and closes everything again.
//
// One load of race `lngRaceID`, as the window runs it (the grid steps are
// in shusohyogrids.h; none of them needs a window):
//
//   shusohyo::ShusohyoState state;     // a new state is an erased one
//   state.lngCurrentRaceID = lngRaceID;
//   shusohyo::ShusohyoData data;       // on basData::RaceDatabase
//   data.OpenRaceData(lngRaceID);
//   ShowKaisaiRace(grdKaisai, grdRace, data, state);
//   ShowSenshu(grdShusohyo, data, state);
//   ShowHayami(grdShusohyo, data, state);
//   data.CalcCourseData(state);
//   ShowDataGrids(grdSeiseki, grdCourse, grdMotorBoat, grdInputData, data, state);
//   shusohyo::SetChangeDates(state);   // RaceJyo, ChangeMotor, ChangeBoat
//   ShowMarkMB(grdMotorBoat, data, state);
//   ShowMemoMB(grdMotorBoat, data, state);
//   data.CloseRaceData();              // the destructor does it too
//
// Every step raises the database's errors (vt::VbError) and reports
// nothing: the load chain that started the work reports once. Arrays of six
// are indexed by boat number - 1 (boat n is [n - 1]); grid rows are boat
// number + 1.

#include <QString>
#include <array>
#include <optional>

#include "platform/dbengine.h"
#include "prediction/YosoRecords.h"
#include "prediction/learn/explain.h"
#include "prediction/market.h"
#include "prediction/raceprediction.h"

namespace shusohyo {

// One boat's racer, motor, boat, other race and entry day.
struct ShusohyoSenshu {
  qint16 SenshuID = 0;      // registration number; 0 when the racer has no Ｔ選手情報 row
  quint8 MotorNumber = 0;   // モーター番号 (0 for a boat without an entrant row)
  quint8 BoatNumber = 0;    // ボート番号
  qint32 HayamiRaceID = 0;  // RaceID of the racer's other race that day at this venue; 0 none
  quint8 EntryDay = 0;      // 開催参加日: the racer's first race day of the meeting
};

// Course statistics of one boat's racer over the statistics period. The
// counts are 32-bit: a busy racer can have more than 255 starts in it.
struct CourseShukeiData {
  qint32 ShussoKaisu = 0;  // starts with a finish point
  qint32 Chaku1Kaisu = 0;
  qint32 Chaku2Kaisu = 0;
  qint32 Chaku3Kaisu = 0;
  std::array<qint32, 6> CourseKaisu{};        // entries into course c + 1 from any boat number
  std::array<qint32, 6> TeibanCourseKaisu{};  // the same from this boat's number only
};

// The state of the race shown. Value-initialised it is the erased state of
// a window that has loaded nothing.
struct ShusohyoState {
  // Written by the load chain; read by the series window.
  qint16 RaceJyo = 0;      // venue code of the race shown
  double ChangeMotor = 0;  // start of the venue's motor use period on the race day
  double ChangeBoat = 0;   // the same for boats

  qint32 lngCurrentRaceID = 0;  // the race shown; 0 before the first load

  // Filled by ShowSenshu / ShowHayami (shusohyogrids.h).
  std::array<qint16, 6> intTeibanSenshuID{};  // registration number per boat, 0 for an empty boat
  std::array<ShusohyoSenshu, 6> SenshuInfo{};
  std::array<QString, 6> strSenshuName;  // "" for a boat without a registered racer

  // Filled by ShusohyoData::CalcCourseData.
  std::array<CourseShukeiData, 6> CourseShukei{};

  // The race's final 単勝 odds per boat (FinalTanshoOdds); null where none
  // are stored.
  std::array<vt::Nullable<double>, 6> TanshoOdds{vt::null, vt::null, vt::null, vt::null, vt::null, vt::null};

  // Filled by ShowKaisaiRace.
  double datShonichi = 0;  // the meeting's first day
  qint16 intGradeCode = 0;
  qint16 intNichiji = 0;    // day of the meeting
  double datShimekiri = 0;  // closing time of telephone betting, as stored

  // Filled by the prediction steps: the six boats' prediction records, the
  // recommended tickets of ２連単, ２連複, 拡連複, ３連単, ３連複, the race hit
  // probability per bet kind 1..5 ([k - 1]), the kinds 1..7 on sale
  // ([k - 1]) and the kind shown in the ticket grid.
  basYosoCommon::YosoSenshuArray YosoSenshuList{};
  basYosoCommon::YosoFunakenArray FunakenNirentan{};
  basYosoCommon::YosoFunakenArray FunakenNirenfuku{};
  basYosoCommon::YosoFunakenArray FunakenKakurenfuku{};
  basYosoCommon::YosoFunakenArray FunakenSanrentan{};
  basYosoCommon::YosoFunakenArray FunakenSanrenfuku{};
  std::array<basYosoCommon::NullDouble, 5> FunakenKakuritsu{};
  odds::BetKindSet blnHatubai;
  qint16 intFunakenRensho = 0;
  // The heading over the prediction's columns: the method that predicted
  // the race (prediction::MethodName); "予想" before the race is predicted.
  QString strYosoMethod;
  // What made the prediction shown, and whether it gives chances.
  prediction::PredictionMethod YosoMethod;
  bool blnYosoChances = false;
  // The prediction's chance of every ticket (prediction::RacePrediction).
  market::Chances YosoChances;
  // Why the learned model rates the boats as it does; none in another mode
  // or without a model (prediction::Predictor::Explain).
  std::optional<learnexplain::RaceExplanation> Explanation;
};

// The record sets and queries of one load of the race card, on
// basData::RaceDatabase. They exist from OpenRaceData to CloseRaceData;
// the destructor closes whatever is still open, so no path leaves one open.
class ShusohyoData {
 public:
  ShusohyoData() = default;
  ~ShusohyoData();
  ShusohyoData(const ShusohyoData&) = delete;
  ShusohyoData& operator=(const ShusohyoData&) = delete;

  // Opens the record sets of race `lngCurrentRaceID`:
  //  - rsShusohyo: the entrant rows by boat number, from Ｑ出走表 when the
  //    day's 競走成績内容 in Ｔ登録レース情報 is 2 (results complete), else
  //    from Ｑ確定前出走表, which gives only the entrants that have a
  //    Ｔ入力参照 row. A day without a status row counts as not complete;
  //  - rsKaisaiRace: the race's row of Ｑ開催＆レース (no row for a RaceID
  //    without a Ｔレース row: its first field read raises);
  //  - qdfHayami: the query Ｑ早見, not opened (ShowHayami runs it);
  //  - rsRace: Ｔレース on its primary key, positioned on the race;
  //  - rsMarkMB, rsMemoMB: Ｔモーターボートマーク / Ｔモーターボートメモ on
  //    their primary keys.
  // A failure closes what was opened and raises.
  void OpenRaceData(qint32 lngCurrentRaceID);
  // The same with the entrant rows of the saved query `strShussoQuery`
  // (parameter RaceID): the results window reads them from Ｑ競走成績.
  void OpenRaceData(qint32 lngCurrentRaceID, const QString& strShussoQuery);
  // Closes every record set and query and drops the references.
  void CloseRaceData();
  // Whether a load's record sets are open.
  bool IsOpen() const { return !rsKaisaiRace.IsNothing(); }

  // The course statistics of the six racers (state.intTeibanSenshuID) from
  // Ｑ出走表データ集計 into state.CourseShukei: their starts from the first
  // day of the month five months before the meeting's first day up to the
  // day before the race day, leaving out the races at this venue from the
  // meeting's first day on. Each grouped row is added to the boat whose
  // racer it names, in whatever order the rows come. Needs rsKaisaiRace.
  void CalcCourseData(ShusohyoState& state);

  // The racer's other race at the venue-day of race `lngRaceID` (Ｑ早見 run
  // into rsHayami, which stays open for the next call): the RaceID of the
  // first row found, 0 when there is none.
  qint32 FindHayami(const vt::Variant& vntSenshuID, qint32 lngRaceID);

  vt::Recordset rsKaisaiRace;
  vt::QueryDef qdfKaisaiRace;
  vt::Recordset rsShusohyo;
  vt::QueryDef qdfShusohyo;
  vt::Recordset rsHayami;  // opened and closed by ShowHayami
  vt::QueryDef qdfHayami;
  vt::Recordset rsRace;
  vt::Recordset rsMarkMB;
  vt::Recordset rsMemoMB;
};

// The number of another race of the day as the other-race columns show it:
// " 5R", "12R".
QString HayamiText(qint32 lngHayamiRaceID);

// The entrant query of a race day: "Ｑ出走表" when Ｔ登録レース情報 says the
// day's results are complete (競走成績内容 2), otherwise (another value,
// null, or no row for the day) "Ｑ確定前出走表".
QString ShusohyoQueryName(vt::Database& db, double datRace);

// The final 単勝 odds of each boat of race `lngRaceID` as stored
// (finalodds.h): null for every boat when the race's 単勝 odds are not
// stored (or the database has no table of them), and for a boat without
// odds (scratched).
std::array<vt::Nullable<double>, 6> FinalTanshoOdds(vt::Database& db, qint32 lngRaceID);

// Sets state.RaceJyo from state.lngCurrentRaceID and ChangeMotor /
// ChangeBoat to the starts of the venue's motor and boat use periods on the
// race day (basFunction::GetMBChangeDate).
void SetChangeDates(ShusohyoState& state);

}  // namespace shusohyo

#pragma once
// InputData: the data side of the pre-race input of one race (frmInput),
// without widgets. It opens the race's record sets, loads the entrants and
// their racers' earlier races of the day into the records of inputrecords.h,
// and saves what the user entered:
//
//   prerace::InputData data;                 // on basData::RaceDatabase
//   data.OpenInputData(lngRaceID);
//   data.LoadInputData();                    // Rows(), Senshu(b), Zenhan(b)
//   ... the user edits; the web input fills Senshu(b) and Zenhan(b) ...
//   data.Save(cells);                        // the six boats' InputCells
//   data.CloseInputData();                   // the destructor does it too
//
// The save computes, in this order, the earlier races' points and the term
// figures (CalcZenhanData), writes the earlier races (SaveZenhanData),
// computes the meeting figures from the database as it now stands
// (CalcKonsetuData), the inputs of the predicted course entry
// (SetShinnyuData), the prediction itself (basYosoCourse::YosoCourse), the
// course statistics (SetCourseSeiseki), the derived data (SetCalcData,
// basCalcData) and writes the race row (SaveRaceInput, with the race's
// conditions the web input read) and the entrant rows
// (SaveSenshuInput). All of it is one transaction: a failure anywhere rolls
// every write back and leaves the records as they were before the save.
//
// The term figures change by what the earlier race contributes: a save
// takes out what the earlier race's row says was added before (its stored
// 事故点, 選手着順点 and finish code) and adds the new finish's points, so
// saving the same input again changes nothing.
//
// Every step raises the database's errors (vt::VbError) and reports
// nothing. A null Ｆ回数, Ｌ回数, 事故点出走回数, 今期出走回数 or 欠場 of an
// entrant row (Ｆ回数 or 欠場 of an earlier-race row) stops the loading with
// ErrInvalidUseOfNull; a counter leaving 0..255 stops the save with
// ErrOverflow; a null race grade stops it (ErrInvalidUseOfNull) at the first
// boat with an earlier race, a grade outside 1..5 (ErrSubscript) at the
// first such boat whose new finish is a place.

#include <QString>
#include <array>

#include "data/basCalcData.h"
#include "platform/dbengine.h"
#include "prediction/YosoRecords.h"
#include "prerace/inputrecords.h"

namespace prerace {

// The race's facts, from its row of Ｑ開催＆レース.
struct InputRace {
  double Hizuke = 0;          // 日付
  quint8 Jyo = 0;             // 場コード
  double Shonichi = 0;        // 初日 of the meeting
  qint16 STenjiRule = 0;      // Ｓ展示ルール of the meeting
  vt::Variant Grade;          // Ｒグレードコード (GradeCode; may be null)
  bool ShinnyuKotei = false;  // 進入固定
  bool Seiseki = false;       // 競走成績: the race has results
  bool Kakutei = false;       // the race day's results are complete
};

// The exhibition-time rule of the grid's column "展示": an empty text
// passes; otherwise the text must be a number whose value in single
// precision is 0 or lies within 5.8 .. 9.99.
bool IsTenjiTimeText(const QString& strText);

class InputData {
 public:
  explicit InputData(vt::Database db = {});
  ~InputData();
  InputData(const InputData&) = delete;
  InputData& operator=(const InputData&) = delete;

  // Opens the record sets of race `lngRaceID` and reads its facts: the
  // race row of Ｑ開催＆レース and the entrant rows of Ｑ直前データ入力, or of
  // Ｑ直前データ表示 when the day's results are complete (a day without a
  // Ｔ登録レース情報 row is not complete). A failure closes what was opened
  // and raises.
  void OpenInputData(qint32 lngRaceID);
  // Loads the entrants: the grid's rows, the records and each boat's
  // predicted entry position (vntYosoIchi). A racer's earlier race is the
  // first row of Ｑ前半成績入力 over race numbers 0 .. this one - 1 of the
  // venue-day.
  void LoadInputData();
  // Closes every record set.
  void CloseInputData();

  qint32 RaceID() const { return lngRaceID_; }
  const InputRace& Race() const { return race_; }
  // Whether nothing may be saved: the race has results or its day's
  // results are complete.
  bool ReadOnly() const { return race_.Seiseki || race_.Kakutei; }

  // Boat b (1..6); another number raises ErrSubscript.
  const InputRow& Row(int intTeiban) const;
  InputSenshu& Senshu(int intTeiban);
  InputZenhan& Zenhan(int intTeiban);
  qint16 SenshuID(int intTeiban) const;
  const vt::Nullable<int>& YosoIchi(int intTeiban) const;

  // The race's conditions the web input read; the save writes those not
  // null into the race row (the others stay as stored).
  RaceConditions& Conditions() { return conditions_; }

  // Clears what the web input fills (before it fills it anew): of each
  // boat's InputSenshu the weights, the start timing, the tilt, the
  // propeller and the parts; of InputZenhan everything the pages give
  // (weights, exhibition, tilt, finish details, course, start, time,
  // technique, propeller, parts), 欠場 false; and the race's conditions.
  void ClearFetchedData();

  // The save of the entered cells (Courses, times, absences, earlier
  // finishes of the six boats), in one transaction (see above).
  void Save(const std::array<InputCells, 6>& cells);

  // What the last save computed (for the tests and the benchmark).
  const basYosoCourse::ShinnyuSenshuArray& ShinnyuSenshu() const { return shinnyu_; }
  const std::array<basCalcData::CalcDataSenshu, 6>& CalcDataSenshu() const { return calc_; }

 private:
  // The entrant row's figures that the save reads (not shown).
  struct Figures {
    NullInt HeikinShinnyu;                    // 平均進入コース
    NullInt NoryokuShisu;                     // 能力指数
    std::array<NullInt, 6> WakuShinnyu{};     // 一号艇 .. 六号艇平均進入コース
    std::array<NullInt, 6> CourseShoritsu{};  // 一コース .. 六コース勝率
    std::array<NullInt, 6> CourseShusso{};    // 一コース .. 六コース出走回数
    std::array<NullInt, basCalcData::kIndicatorCount> Indicator{};  // the row's indicator values
  };
  struct Boat {
    InputRow row;
    InputSenshu senshu;
    InputZenhan zenhan;
    qint16 SenshuID = 0;
    vt::Nullable<int> YosoIchi;
    Figures figures;
  };
  Boat& At(int intTeiban);
  const Boat& At(int intTeiban) const;

  static void LoadSenshuInput(Boat& boat, const vt::Recordset& rs);
  static void LoadZenhanData(InputZenhan& z, const vt::Recordset& rs);
  static void LoadFigures(Figures& f, const vt::Recordset& rs);
  vt::Recordset OpenZenhan(qint16 intSenshuID);

  void CalcZenhanData(const std::array<InputCells, 6>& cells);
  void SaveZenhanData();
  void CalcKonsetuData();
  void SetShinnyuData();
  void SetCourseSeiseki();
  void SetCalcData();
  void SaveRaceInput();
  void SaveSenshuInput();

  vt::Database db_;
  qint32 lngRaceID_ = 0;
  InputRace race_;
  vt::Recordset rsRace_;
  vt::QueryDef qdfRace_;
  vt::Recordset rsSenshu_;
  vt::QueryDef qdfSenshu_;
  vt::QueryDef qdfZenhan_;
  std::array<Boat, 6> boats_{};
  bool blnSTenjiInput_ = false;  // a start-exhibition course was entered
  RaceConditions conditions_;
  basYosoCourse::ShinnyuSenshuArray shinnyu_{};
  basYosoCourse::ShinnyuRace shinnyuRace_;
  std::array<basCalcData::CalcDataSenshu, 6> calc_{};
  basCalcData::CalcDataRace calcRace_;
};

}  // namespace prerace

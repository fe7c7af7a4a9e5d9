#pragma once
// The prediction search (frmChoice) without the window: the races of a day
// to predict, the races kept (ChoiceRace), their order under the eight sort
// keys, the result grid of 42 columns with its two tabs, and the three
// exports.
//
//   choice::ChoiceState state{grdChoice};
//   choice::InitChoiceGrid(state.grdChoice);
//   state.intRensho = 4;                               // ３連単
//   ... a run (yosorun.h) over MakeChoiceSQL with what SearchSpec describes;
//   ... each race on sale that passes the conditions: state.List.push_back(MakeChoiceRace(race, 4));
//   choice::SortChoiceList(state);
//   choice::ShowChoiceList(state);
//
// Values a race row does not hold (a race name, a deadline, a race type or
// flag that is null) stay null: an empty cell, and a null deadline sorts
// before every other.

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "analysis/yosorun.h"
#include "common/clsJoken.h"
#include "platform/nullable.h"
#include "prediction/YosoRecords.h"

namespace vt {
class FlexGrid;
class TextFileWriter;
}  // namespace vt

namespace choice {

using basYosoCommon::NullDouble;
using basYosoCommon::NullInt;

// One race kept by the search.
struct ChoiceRace {
  qint32 RaceID = 0;
  NullInt Jyo;                              // 場コード
  NullInt RNumber;                          // 競走番号
  NullDouble Shimekiri;                     // 電話投票締切時刻 (a day serial with the time)
  QString RaceName;                         // 競走名 (empty when null)
  NullInt Shubetu;                          // 競走種別コード
  vt::Nullable<bool> Woman;                 // Ｒ女子限定
  vt::Nullable<bool> Seiseki;               // 競走成績: the race has results
  std::array<NullInt, 6> Teiban;            // boat of predicted rank 1..6
  std::array<NullInt, 6> Course;            // its course
  std::array<NullDouble, 6> Shisu;          // its prediction index
  NullDouble Kakuritsu1, Rentai2, Rentai3;  // of the rank-1 boat, 0..1
  NullDouble RaceKakuritsu;                 // of the chosen kind, percent
  basYosoCommon::YosoFunakenArray Funaken;
};

// The sort keys of cboSortData (position 0..7) and the orders of
// cboSortOrder.
QStringList SortDataItems();
QStringList SortOrderItems();

struct ChoiceState {
  vt::FlexGrid& grdChoice;
  qint16 intRensho = 0;  // the chosen kind, RenshoCode 1..5; 0 none
  std::vector<ChoiceRace> List;
  // Whether the method of the run that made the list predicted with
  // probabilities (the soft and the learned method): its ticket
  // probabilities are drawn by it, whatever the toolbar says later.
  bool blnListKakuritsu = true;
  int intSortData = 0;
  bool blnDescending = false;
  int intTab = 0;  // 0 "レース予想", 1 "舟券予想"
};

// The races of the day that meet the race conditions, finished or not, in
// RaceID order.
QString MakeChoiceSQL(clsJokenRace& JokenRace, double datDate);
// The run of a search for kind `intRensho` on `datDate`: the entrant query
// by the day's import state, tickets of that kind built before the race.
yosorun::RunSpec SearchSpec(clsJokenRace& JokenRace, double datDate, qint16 intRensho);
// Kind `intRensho` is sold in the race and has enough starters for it.
bool OnSale(const yosorun::YosoRace& race, int intRensho);
ChoiceRace MakeChoiceRace(yosorun::YosoRace& race, int intRensho);

// The list in the order of the state's key and direction (equal keys by
// RaceID in the same direction).
void SortChoiceList(ChoiceState& state);

// The fixed layout of the result grid: 42 columns, two header rows.
void InitChoiceGrid(vt::FlexGrid& grdChoice);
// The grid with the list's rows.
void ShowChoiceList(ChoiceState& state);
// The grid cut to its header rows and the list emptied.
void ClearChoiceList(ChoiceState& state);
// The columns of tab 0 or 1.
void ShowTab(ChoiceState& state, int intTab);
// The record of a grid cell that opens its race (columns 1, 2 and 41 of a
// data row); -1 for any other cell.
int LinkRecord(const ChoiceState& state, int intRow, int intCol);

// The exports: 1 the text report, 2 CSV of the grid, 3 the ticket list;
// another type writes an empty file.
void SaveChoiceFile(const QString& strFileName, int intSaveType, const QString& strCaption, double datDate,
                    const QString& strFunaken, const vt::FlexGrid& grdJoken, const ChoiceState& state);

}  // namespace choice

#pragma once
// The racer rankings' data and grid: the query texts of a period (grouped
// over the entrants and races, under the racer, race and start-count
// conditions) and of an official term, the racers' figures they give, the
// ranking grid's layout and fill, the sort by any of its 18 items with
// shared ranks, the search by registration number, and the export.
//
//   const std::vector<racerrancking::RanckingRow> rows = racerrancking::ReadPeriodRancking(
//       basData::RaceDatabase, datFrom, datTo, JokenSenshu, JokenRace, JokenData);
//   racerrancking::PrintRancking(*grdRancking, rows);
//   racerrancking::SortGrid(*grdRancking, lngSortCol, intSortOrder);
//
// The grid has one header row; data rows from row 1. A row's row data is
// its racer's registration number when the racer's name is known.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "common/clsJoken.h"
#include "platform/dbengine.h"
#include "platform/olecolor.h"
#include "platform/variant.h"
#include "racer/racerdata.h"

namespace vt {
class FlexGrid;
class TextFileWriter;
}  // namespace vt

namespace racerrancking {

inline constexpr int kCols = 19;
inline constexpr vt::OleColor kSearchColor = 0x66FFFF;

// The sort items, in the order of the sort list: item i sorts column i + 1.
const QStringList& SortItems();

// The imported terms, newest first (Ｑ期別成績リスト), that follow "期間指定"
// in the period list.
std::vector<racerdata::KikanItem> ListShukeiKikan(vt::Database& db);

// The period query: the racers' figures over the races with results from
// `datFrom` to `datTo`, restricted by the conditions that are set (the race
// conditions' SQL is rebuilt from their choices).
QString MakeRanckingSQL(double datFrom, double datTo, const clsJokenSenshu& JokenSenshu,
                        clsJokenRace& JokenRace, const clsJokenData& JokenData);
// The term query: the racers' figures of the term (year * 10 + period).
QString MakeKibetsuRanckingSQL(int intKiCode, const clsJokenSenshu& JokenSenshu,
                               const clsJokenData& JokenData);

// One racer of the ranking, in the units the grid shows.
struct RanckingRow {
  int intSenshuID = 0;
  bool blnNoNumber = false;  // the starts carry no registration number (intSenshuID 0)
  bool blnFound = false;  // the racer's name, mark and sex are known
  QString strName;
  int intMark = 0;
  int intSeibetu = 1;
  qint64 lngShusso = 0;
  vt::Variant vntChaku1, vntChaku2, vntChaku3;
  vt::Variant vntShoritu;   // average finish points
  vt::Variant vntNouryoku;  // ability index
  vt::Variant vntYusho, vntYushutu;
  vt::Variant vntSTiming;  // hundredths of a second
  vt::Variant vntSJuni, vntTenjiJuni, vntNinki;
  vt::Variant vntKaishu, vntKaishuBase;  // return: value over base, in percent
};

// The rows of a query made above. A period query's racers take their names
// from Ｔ選手情報 by one seek each (a racer missing there keeps no name);
// a term query's rows carry them.
std::vector<RanckingRow> ReadRancking(vt::Database& db, const QString& strSQL, bool blnKibetsu);
// How ReadPeriodRancking reads: the one grouped query, or the parts the
// period's length makes worth it on this machine.
inline constexpr int kOneQuery = 0;
inline constexpr int kChooseParts = -1;
// The shortest period, in days, read in parts under a racer condition.
inline constexpr qint64 kRacerConditionPartsFromDays = 730;
// The parts worth reading a period from `datFrom` to `datTo` in
// (basFunction::PeriodPartCount); kOneQuery where that is one, and under a
// racer condition (`JokenSenshu`) for periods shorter than
// kRacerConditionPartsFromDays, whose racers' starts the grouped query finds
// by their index faster than parts do.
int PeriodRanckingParts(double datFrom, double datTo, const clsJokenSenshu& JokenSenshu);
// The fewest runs of days (data/racertotals.h) wholly inside a period read
// in parts under a race condition for their totals to be kept: more than a
// year holds, so that a year's first reading pays nothing for keeping.
inline constexpr qint64 kKeptFromRuns = 13;
// The rows of the period query (MakeRanckingSQL) with the same figures:
// with kOneQuery that query itself; else the period is cut into `intParts`
// runs of days that are read at once (Database::ScanParts) and added up
// per racer; kChooseParts takes PeriodRanckingParts. The runs wholly
// inside the period come from the racers' kept totals without a race
// condition; under one (and no racer condition) from the totals this
// reading keeps per run for the condition, once a first reading of at least
// kKeptFromRuns runs has kept them (racertotals::KeepResults; a write of a
// run's days forgets them, and a database that cannot keep them is read
// from its entrants each time).
std::vector<RanckingRow> ReadPeriodRancking(vt::Database& db, double datFrom, double datTo,
                                            const clsJokenSenshu& JokenSenshu, clsJokenRace& JokenRace,
                                            const clsJokenData& JokenData, int intParts = kChooseParts);

// ------------------------------------------------------------------ grid

void InitGrid(vt::FlexGrid& grdRancking);
// The condition grid: "指定項目" and "集計条件".
void InitJokenGrid(vt::FlexGrid& grdJoken);
// Back to the header row.
void ClearGrid(vt::FlexGrid& grdRancking);
// The rows after the header; the rank column bold.
void PrintRancking(vt::FlexGrid& grdRancking, const std::vector<RanckingRow>& rows);

// Sorts the data rows by column `lngSortCol` (1..18; the name as text, the
// others by the numbers they show), ascending for order 1 and descending
// otherwise, empty cells last and equal values by registration number; then
// ranks them: equal texts share the rank of the first, the next text takes
// its row's place (1, 1, 1, 4), an empty cell has no rank. By a rate or an
// average (IsRateColumn), a racer with fewer than `intMinStarts` starts is
// not ranked: such rows follow the ranked ones, in the same order, without
// a rank (one start won is no 勝率 of 10.00 to stand first on).
void SortGrid(vt::FlexGrid& grdRancking, int lngSortCol, int intSortOrder, int intMinStarts = 0);

// The fewest starts of a racer ranked by a rate or an average in the
// window (its label says so).
inline constexpr int kMinStartsForRates = 10;
// Whether the column (1..18) holds a rate or an average (１着率 to 勝率,
// 能力指数, the average timing and places, 回収率), not a count or a name.
bool IsRateColumn(int lngSortCol);

// The registration number that a search text asks for: the text as a 16-bit
// whole number ("0123" asks for 123); none for a text that is no number, or
// a number beyond 16 bits ("1E10").
std::optional<int> SearchNumber(const QString& strText);
// The data row whose registration number cell shows the number, -1 none.
int FindSenshuRow(const vt::FlexGrid& grdRancking, int intSenshuID);

// ------------------------------------------------------------------ export

// What the text export states besides the grids.
struct RanckingText {
  QString strCaption;
  double datFrom = 0, datTo = 0;
  QString strSortItem, strSortOrder;  // "勝率", "降順"
};
// Type 1 a text report, type 2 the ranking grid as CSV; the file is created
// or replaced.
void WriteRancking(const QString& strFileName, int intSaveType, const RanckingText& t,
                   const vt::FlexGrid& grdJoken, const vt::FlexGrid& grdRancking);

}  // namespace racerrancking

#pragma once
// The computation of the motor/boat ranking window, without a window: one
// grouped query over every race entry of a venue's motors (or boats) in a
// period, one grid row per number with seventeen statistics, the numbers'
// mark colours, and the sort by any statistic with competition ranks
// (1, 1, 3). The statistics are the query's own: a start is an entry with
// a motor/boat point, the places count every entry, the exhibition average
// takes every recorded time.
//
//   const QString sql = mbrancking::MakeRanckingSQL(intMotorBoat, intJyo, datFrom, datTo,
//                                                   JokenRace, JokenData);
//   const qint64 n = mbrancking::ShowRancking(grdRancking, sql, key, item, order);
//
// Grid grdRancking: header row 0, 18 columns: 0 the rank, 1 the number
// ("  7号機"), 2..17 the statistics; each data row keeps its number as row
// data.

#include <QString>
#include <QStringList>

class clsJokenData;
class clsJokenRace;

namespace vt {
class FlexGrid;
}

namespace mbrancking {

// Columns of the grid; the ranking item at list position p sorts column
// p + 1.
inline constexpr int kCols = 18;
inline constexpr int kTimeColumn = 13;  // the fastest time: sorted by its text
// The average popularity, with the count of starts it is over when fewer
// than all starts have a popularity ("3.20(10走)").
inline constexpr int kNinkiColumn = 16;

// The 17 ranking items in grid column order (the first names the kind).
QStringList RanckingItems(qint16 intMotorBoat);

// The grid's layout: header row of 630 twips, widths, export widths,
// alignments, header texts.
void InitRanckingGrid(vt::FlexGrid& grdRancking, qint16 intMotorBoat);

// The ranking query of venue `intJyo` from `datFrom` to `datTo` (day
// serials), narrowed by the race conditions and by the range of starts.
// Only numbers and the conditions' fixed codes reach the text.
QString MakeRanckingSQL(qint16 intMotorBoat, qint16 intJyo, double datFrom, double datTo,
                        clsJokenRace& JokenRace, const clsJokenData& JokenData);

// What a number's mark is sought by: the venue, the kind and the use start.
struct MarkKey {
  qint16 Jyo = 0;
  qint16 MotorBoat = 0;
  double UseStart = 0;
};

// Runs the query, appends one row per number to the grid (emptied to its
// header row by the caller), colours the numbers by their marks, sorts by
// the ranking item (list position 0..16) and order (0 ascending, 1
// descending) and returns the count of numbers. Raises the database's
// errors.
qint64 ShowRancking(vt::FlexGrid& grdRancking, const QString& strSQL, qint16 intMotorBoat, const MarkKey& key,
                    int intItem, int intOrder);

// The same for the ranking of venue `intJyo` from `datFrom` to `datTo`
// under the conditions, with the figures of MakeRanckingSQL's query: read
// by that query for a short period, else in `intParts` runs of days at once
// (kChooseParts: as many as basFunction::PeriodPartCount makes worth it)
// whose starts are added up per number.
inline constexpr int kChooseParts = -1;
qint64 ShowPeriodRancking(vt::FlexGrid& grdRancking, qint16 intMotorBoat, qint16 intJyo, double datFrom,
                          double datTo, clsJokenRace& JokenRace, const clsJokenData& JokenData,
                          const MarkKey& key, int intItem, int intOrder, int intParts = kChooseParts);

// Sorts the data rows by the item and order and writes the ranks (equal
// texts share a rank, the average popularity's without its count of
// starts; an empty value has none and goes last either way; ties go by
// number, smaller first). Nothing happens to a grid without data rows.
void SortGrid(vt::FlexGrid& grdRancking, int intItem, int intOrder);

// The first data row of the number, -1 when it is not listed.
int FindNumber(const vt::FlexGrid& grdRancking, int intNumber);

// The mark colour in the number cell of the number's row (nothing when it is
// not listed).
void UpdateMark(vt::FlexGrid& grdRancking, int intNumber, int intMark);

}  // namespace mbrancking

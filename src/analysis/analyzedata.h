#pragma once
// The data-item analyses (items 2, 3, 4, 25 and 101 to 174 of the analysis
// catalogue): every finished entry of the period (one boat in one race,
// 着順 1 to 12) that meets the conditions goes into a bucket by one value of
// its entrant row (勝率), its rank among the race's boats (勝率順位) or its
// difference from the race's average (勝率 - Ｒ勝率), or by a plain code
// (course, boat number, popularity). Per bucket the grid shows the starts,
// the first, second and third places with their rates, and what buying
// each boat as a total wheel (有効艇数 - 1 tickets) returned.
//
// One grouped query counts the buckets (run over the period in parts whose
// counts add up): a stored value v falls into bucket
// offset - Int(v / divisor) (the code itself for the code items); a bucket
// beyond the table goes to its first or last bucket row, a Null value to
// the last grid row "不定値". That row starts hidden for the items 2, 3, 4,
// 170, 171 and 172 and is shown once a run puts starts into it.
//
// A wheel whose 的中払戻金 is Null or negative is not counted: neither its
// tickets nor its hits nor its payout enter the tallies.

#include <QString>
#include <vector>

#include "analysis/analyzestate.h"

namespace analyze {

// The bucket table of an item.
struct DataKubun {
  qint16 Rows;   // bucket rows
  double First;  // label value of row 1
  double Step;   // added from one row to the next
  qint16 Width;  // characters in which the label's number stands right-aligned
  const char16_t* Format;
  const char16_t* Suffix;
  bool RangeWords;  // row 1 "以上", the last "未満", the others " ～ "
  qint16 Divisor;   // 1: none
  qint16 Offset;    // 0: none
};

// The tally of one grid row.
struct DataShukei {
  qint32 Starts = 0;   // 出走有効数
  qint32 First = 0;    // 一着回数
  qint32 Second = 0;   // 二着回数
  qint32 Third = 0;    // 三着回数
  qint32 Tickets = 0;  // 舟券有効数
  qint32 Hits = 0;     // 舟券的中数
  qint64 Payout = 0;   // 払戻金合計, yen per 100-yen ticket

  DataShukei& operator+=(const DataShukei& o) {
    Starts += o.Starts;
    First += o.First;
    Second += o.Second;
    Third += o.Third;
    Tickets += o.Tickets;
    Hits += o.Hits;
    Payout += o.Payout;
    return *this;
  }
};

// Whether the item is a data item.
bool IsDataItem(qint16 DataNumber);
// The bucket table of a data item; another number raises ErrSubscript.
const DataKubun& GetDataKubun(qint16 DataNumber);
// The label of bucket row `intRow` (1..Rows): the label value (the row
// before's in the last row of a table with range words) in the table's
// format, right-aligned in its width, the suffix and the range word.
QString DataLabel(const DataKubun& kubun, int intRow);
// The item's value expression, and the count column of its starts
// condition (empty when the item takes none).
QString DataField(qint16 DataNumber);
QString DataCountField(qint16 DataNumber);

// The expression of the item's bucket (its row of the bucket table).
QString DataBucket(qint16 DataNumber);
// What every data item counts per bucket, in the order of its select list
// after the bucket: counts of the values that are not Null, then sums.
struct DataMeasure {
  const char16_t* Name;
  bool Sum;  // else a count
  QString Expr;
};
const std::vector<DataMeasure>& DataMeasures();
// SELECT .. FROM without the columns: the tables every data item reads.
QString DataFrom();
// The WHERE of every data item before the period.
QString DataWhere();
QString MakeDataSQL(AnalyzeQuery& state);
// The same rows read before grouping (analyzestate.h).
const GroupedRows& DataGroupedRows();
// The rows before grouping of several items at once: each item's bucket in
// turn (データ0, データ1, ..), then every measure's value, under the
// conditions of `state` (the count condition of state.DataNumber's).
QString MakeDataRowsSQL(AnalyzeQuery& state, const std::vector<qint16>& items);
// The tallies of the item's rows over the period, read in parts: index 1
// to Rows its bucket rows, Rows + 1 the "不定値" row (index 0 unused).
std::vector<DataShukei> TallyData(AnalyzeQuery& state);

}  // namespace analyze

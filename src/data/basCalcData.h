#pragma once
// basCalcData: the derived data of a race over 23 indicators: each boat's
// rank among the boats of the race (the entrant row's ..順位 columns) and the
// race's average over the boats that take part (the race row's R.. columns).
// Used by the race import for every race it writes and by the pre-race input
// each time it saves a race.
//
// Calling order for one race: fill the six boats' values and absent flags;
// CalcRaceData; CalcRankData; SaveRaceData on the race row; SaveRankData on
// each entrant row, followed by the caller's own write of 展示タイム順位
// (the rank of indicator 23).

#include <QStringView>
#include <array>
#include <functional>

#include "platform/dbrecordset.h"
#include "platform/nullable.h"
#include "platform/variant.h"

namespace basCalcData {

inline constexpr int kIndicatorCount = 23;
// Indicator 23, the exhibition time: only times of 580 (5.80 s) or more count.
inline constexpr int kTenjiTime = 23;
inline constexpr qint32 kMinTenjiTime = 580;

// One indicator in its fixed place (1..23).
struct Indicator {
  QStringView name;           // the entrant's figure of this name
  QStringView rankColumn;     // in `Ｔ出走選手`
  QStringView averageColumn;  // in `Ｔレース`
  bool higherIsBetter;
};
// Indicator k (1..23).
const Indicator& GetIndicator(int k);

struct CalcDataItem {
  vt::Nullable<qint32> Value;
  vt::Nullable<qint16> Juni;
};

// One boat: indicator k's value and rank in Item[k - 1] (use At(k)).
struct CalcDataSenshu {
  std::array<CalcDataItem, kIndicatorCount> Item{};
  bool Ketsujo = false;  // the boat does not take part
  CalcDataItem& At(int k) { return Item.at(k - 1); }
  const CalcDataItem& At(int k) const { return Item.at(k - 1); }
};

// One race: indicator k's average in Average[k - 1].
struct CalcDataRace {
  std::array<vt::Nullable<qint32>, kIndicatorCount> Average{};
  const vt::Nullable<qint32>& At(int k) const { return Average.at(k - 1); }
};

// Averages over the boats that take part: a boat's value counts unless it is
// null (an exhibition time only from 580 up); sum over count rounded half up;
// null when nothing counts.
void CalcRaceData(CalcDataRace& race, const std::array<CalcDataSenshu, 6>& boats);

// Competition ranks: a boat's rank is 1 + the number of other present boats
// strictly better than it (tied boats share the better rank and the next
// number is skipped). Absent boats get null ranks and push nobody down; a
// boat without a value (exhibition time: below 580) gets a null rank. Writes
// only the Juni members.
void CalcRankData(std::array<CalcDataSenshu, 6>& boats);

// Writes one column of the row the caller holds open for editing.
using FieldSetter = std::function<void(QStringView column, const vt::Variant& value)>;

// The 23 averages into the race row's average columns.
void SaveRaceData(const FieldSetter& rs, const CalcDataRace& race);
// Ranks 1..22 into the entrant row's rank columns; the caller writes the
// rank of indicator 23 into 展示タイム順位 itself.
void SaveRankData(const FieldSetter& rs, const CalcDataSenshu& boat);
// The same into the current row of a record set in edit mode.
void SaveRaceData(vt::Recordset& rs, const CalcDataRace& race);
void SaveRankData(vt::Recordset& rs, const CalcDataSenshu& boat);

// The columns that SaveRaceData (the averages) or SaveRankData (the ranks)
// writes, found once in a record set for a writer of many rows; a column the
// set lacks raises ErrDbNotInCollection here.
class IndicatorColumns {
 public:
  enum class Kind { Average, Rank };
  IndicatorColumns(const vt::Recordset& rs, Kind kind);
  // The field index of indicator k's column (1..23; -1 for the rank of 23,
  // which SaveRankData leaves to the caller).
  int Index(int k) const { return index_.at(static_cast<std::size_t>(k - 1)); }
  // Whether every column's type takes every rank (a 16-bit number).
  bool HoldRanks() const { return holdRanks_; }

 private:
  std::array<int, kIndicatorCount> index_{};
  bool holdRanks_ = true;
};
// SaveRaceData and SaveRankData by the columns found before.
void SaveRaceData(vt::Recordset& rs, const IndicatorColumns& columns, const CalcDataRace& race);
void SaveRankData(vt::Recordset& rs, const IndicatorColumns& columns, const CalcDataSenshu& boat);

}  // namespace basCalcData

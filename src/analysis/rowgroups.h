#pragma once
// Rows grouped as SQLite's GROUP BY of one key groups them, with counts
// (Count: the values that are not Null) and sums (Sum: whole while every
// value is, Null without values), for statements whose sorting would cost
// more than reading: the statement's rows before grouping are read and
// grouped here, giving the rows the grouped statement gives, in its order
// (Null first, then by value; a whole number and a real of the same value
// are one group).
//
//   RowGroups groups;
//   ... groups.Find(row.Value(0)).Add(values) with the row's measures ...
//   rows = groups.Rows({false, false, true});   // Count, Count, Sum

#include <array>
#include <map>
#include <span>
#include <vector>

#include "platform/dbscan.h"

namespace analyze {

struct RowGroupKeyLess {
  bool operator()(const vt::ScanValue& a, const vt::ScanValue& b) const;
};

// Count(x) and Sum(x) of one measure of a group.
struct RowMeasure {
  qint64 count = 0;
  qint64 whole = 0;
  double real = 0;
  bool anyReal = false;
  void Add(const vt::ScanValue& v);
  vt::ScanValue Count() const { return {vt::ScanValue::Int, count, 0}; }
  vt::ScanValue Sum() const;
};

inline constexpr size_t kMaxRowMeasures = 8;

struct RowGroup {
  vt::ScanValue key;
  std::array<RowMeasure, kMaxRowMeasures> measures{};
  // A row's values of the measures, in order.
  void Add(std::span<const vt::ScanValue> values) {
    for (size_t m = 0; m < values.size(); ++m) measures[m].Add(values[m]);
  }
};

class RowGroups {
 public:
  RowGroup& Find(const vt::ScanValue& key);
  // The rows as the grouped statement gives them: the key, then per
  // measure its sum where `sums` says so, else its count.
  std::vector<std::vector<vt::ScanValue>> Rows(const std::vector<bool>& sums) const;

 private:
  static constexpr qint64 kLow = -256, kHigh = 1024;
  int null_ = -1;
  std::vector<int> bySmall_ = std::vector<int>(static_cast<size_t>(kHigh - kLow), -1);
  std::map<vt::ScanValue, int, RowGroupKeyLess> byKey_;
  std::vector<RowGroup> groups_;
};

}  // namespace analyze

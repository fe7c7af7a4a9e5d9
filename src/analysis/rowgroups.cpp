/*
 * Each row's key is turned into an index into groups_, which holds the groups in order of first
 * appearance; the caller adds the row's measures to the group returned. The lookups store indices
 * rather than pointers because groups_ moves its elements as it grows, so a reference from Find
 * holds only until a later Find adds a group. Sorting waits until Rows.
 */
#include "analysis/rowgroups.h"

#include <algorithm>
#include <cmath>

namespace analyze {

bool RowGroupKeyLess::operator()(const vt::ScanValue& a, const vt::ScanValue& b) const {
  if (a.kind == vt::ScanValue::Null || b.kind == vt::ScanValue::Null) {
    return a.kind == vt::ScanValue::Null && b.kind != vt::ScanValue::Null;
  }
  // Compared as integers, since doubles would merge neighbouring whole numbers above 2^53.
  if (a.kind == vt::ScanValue::Int && b.kind == vt::ScanValue::Int) return a.i < b.i;
  const double x = a.kind == vt::ScanValue::Int ? static_cast<double>(a.i) : a.d;
  const double y = b.kind == vt::ScanValue::Int ? static_cast<double>(b.i) : b.d;
  return x < y;
}

void RowMeasure::Add(const vt::ScanValue& v) {
  if (v.kind == vt::ScanValue::Null) return;
  ++count;
  if (v.kind == vt::ScanValue::Int) {
    whole += v.i;
    // Whole values go into both sums, so a real arriving later finds the earlier ones counted: 1,
    // 2, then 0.5 leaves whole 3 and real 3.5, and Sum gives 3.5.
    real += static_cast<double>(v.i);
  } else {
    anyReal = true;
    real += v.d;
  }
}

vt::ScanValue RowMeasure::Sum() const {
  if (count == 0) return {};
  if (anyReal) return {vt::ScanValue::Real, 0, real};
  return {vt::ScanValue::Int, whole, 0};
}

RowGroup& RowGroups::Find(const vt::ScanValue& key) {
  // A whole value in a small range (a whole number or a real without a
  // fraction: one group) finds its group by index, the rest by the map.
  int* slot = nullptr;
  if (key.kind == vt::ScanValue::Null) {
    slot = &null_;
  } else {
    const double x = key.kind == vt::ScanValue::Int ? static_cast<double>(key.i) : key.d;
    // The range test comes before the cast, which keeps the index inside bySmall_: 3 and 3.0 both
    // take slot 259, while 2.5 goes to the map.
    if (x >= kLow && x < kHigh && x == std::floor(x)) slot = &bySmall_[static_cast<size_t>(x - kLow)];
  }
  if (slot == nullptr) {
    const auto [it, added] = byKey_.try_emplace(key, static_cast<int>(groups_.size()));
    if (added) groups_.push_back(RowGroup{key, {}});
    return groups_[static_cast<size_t>(it->second)];
  }
  if (*slot < 0) {
    *slot = static_cast<int>(groups_.size());
    groups_.push_back(RowGroup{key, {}});
  }
  return groups_[static_cast<size_t>(*slot)];
}

std::vector<std::vector<vt::ScanValue>> RowGroups::Rows(const std::vector<bool>& sums) const {
  std::vector<const RowGroup*> order;
  order.reserve(groups_.size());
  for (const RowGroup& g : groups_) order.push_back(&g);
  // Pointers are sorted, leaving groups_ in place so the stored indices stay right.
  std::stable_sort(order.begin(), order.end(),
                   [](const RowGroup* a, const RowGroup* b) { return RowGroupKeyLess()(a->key, b->key); });
  std::vector<std::vector<vt::ScanValue>> rows;
  rows.reserve(order.size());
  for (const RowGroup* g : order) {
    std::vector<vt::ScanValue>& row = rows.emplace_back();
    row.reserve(sums.size() + 1);
    row.push_back(g->key);
    // `sums` sets the number of columns and may have at most kMaxRowMeasures entries.
    for (size_t m = 0; m < sums.size(); ++m) row.push_back(sums[m] ? g->measures[m].Sum() : g->measures[m].Count());
  }
  return rows;
}

}  // namespace analyze

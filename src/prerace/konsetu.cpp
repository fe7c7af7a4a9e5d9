/*
 * Turns a racer's meeting totals and this race's exhibition rank into the whole numbers the input
 * record stores. TenjiRanks yields the ranks that SetKonsetuStart and SetKonsetuFigures take;
 * those two overwrite the same fields, so one call replaces the other's result. Missing averages
 * become null, while counts become 0.
 */
#include "prerace/konsetu.h"

#include "common/basFunction.h"
#include "data/basCalcData.h"
#include "platform/vbconvert.h"

namespace prerace {

namespace {

NullInt Whole(const vt::Nullable<double>& value) {
  const vt::Nullable<double> r = basFunction::RoundOff(value);
  if (r.isNull()) return vt::null;
  return static_cast<qint32>(r.value());
}

}  // namespace

std::array<NullInt, 6> TenjiRanks(const std::array<NullInt, 6>& times, const std::array<bool, 6>& absent) {
  std::array<NullInt, 6> rank{};
  auto ranks = [&](size_t i) { return !absent[i] && times[i] >= basCalcData::kMinTenjiTime; };
  for (size_t i = 0; i < 6; ++i) {
    rank[i] = vt::null;
    if (!ranks(i)) continue;
    // Counting strictly faster boats lets ties share a rank: 670, 675, 675, 680 give 1, 2, 2, 4.
    int r = 1;
    for (size_t j = 0; j < 6; ++j) {
      if (ranks(j) && times[j] < times[i]) ++r;
    }
    rank[i] = r;
  }
  return rank;
}

void SetKonsetuStart(InputSenshu& s, const NullInt& rank) {
  s.KonsetuShoritsu = vt::null;
  s.KonsetuNirenritsu = vt::null;
  s.KonsetuST = vt::null;
  s.KonsetuSJuni = vt::null;
  s.KonsetuShusso = 0;
  s.KonsetuSKaisu = 0;
  s.KonsetuTenjiJuni = rank.isNull() ? NullInt(vt::null) : rank * 100;
  s.KonsetuTenjiKaisu = rank.isNull() ? 0 : 1;
}

void SetKonsetuFigures(InputSenshu& s, const KonsetuRow& row, const NullInt& rank) {
  vt::Nullable<double> sum = row.TenjiSum;
  qint64 n = row.TenjiKaisu;
  // A null sum counts as 0, so without earlier exhibitions rank 4 gives 4 / 1 * 100 = 400, as in
  // SetKonsetuStart.
  if (!rank.isNull()) {
    sum = sum.valueOr(0) + rank.value();
    ++n;
  }
  s.KonsetuShoritsu = Whole(row.Shoritsu * 100);
  // In tenths of a percent: 1 of 3 gives 333; no starts gives null, avoiding a division by zero.
  s.KonsetuNirenritsu =
      row.Shusso == 0 ? NullInt(vt::null) : Whole(1000.0 * static_cast<double>(row.Niren) / row.Shusso);
  s.KonsetuShusso = vt::CByte(vt::Variant(row.Shusso));
  s.KonsetuST = Whole(row.ST);
  s.KonsetuSJuni = Whole(row.SJuni * 100);
  s.KonsetuSKaisu = vt::CByte(vt::Variant(row.SKaisu));
  s.KonsetuTenjiJuni = n == 0 ? NullInt(vt::null) : Whole(sum / static_cast<double>(n) * 100);
  s.KonsetuTenjiKaisu = vt::CByte(vt::Variant(n));
}

}  // namespace prerace

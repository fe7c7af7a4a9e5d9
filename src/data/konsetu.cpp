/*
 * Keeps running sums of race entries for each venue and racer, and turns them into averages and
 * rates from a chosen race onward. Add stores each entry with the racer's totals as they stood
 * before it, so Row gets a span's sums by one subtraction instead of a new pass. KonsetuOf scales
 * such a row to whole numbers and counts in one more exhibition rank, while KonsetuStart builds
 * the figures from that rank alone. Row and LetGoBefore both discard older entries, so start races
 * should be asked for in rising order.
 */
#include "data/konsetu.h"

#include "common/basFunction.h"
#include "data/basCalcData.h"
#include "platform/vbconvert.h"

namespace konsetu {

namespace {

// The cast alone would cut off the fraction, so the value is rounded first.
NullInt Whole(const vt::Nullable<double>& value) {
  const vt::Nullable<double> r = basFunction::RoundOff(value);
  if (r.isNull()) return vt::null;
  return static_cast<qint32>(r.value());
}

// Venue in the upper 32 bits, racer in the lower; the unsigned cast keeps a negative number from
// spreading into the venue half.
qint64 Key(int intJyo, qint32 lngToban) {
  return static_cast<qint64>(intJyo) << 32 | static_cast<quint32>(lngToban);
}

}  // namespace

// A rank is one plus the number of faster ranked boats, so ties share it: two equal best times
// both get 1, the next gets 3. Absent boats and times below the minimum get Null and push nobody
// down.
std::array<NullInt, 6> TenjiRanks(const std::array<NullInt, 6>& times, const std::array<bool, 6>& absent) {
  std::array<NullInt, 6> rank{};
  auto ranks = [&](size_t i) { return !absent[i] && times[i] >= basCalcData::kMinTenjiTime; };
  for (size_t i = 0; i < 6; ++i) {
    rank[i] = vt::null;
    if (!ranks(i)) continue;
    int r = 1;
    for (size_t j = 0; j < 6; ++j) {
      if (ranks(j) && times[j] < times[i]) ++r;
    }
    rank[i] = r;
  }
  return rank;
}

KonsetuFigures KonsetuStart(const NullInt& rank) {
  KonsetuFigures f;
  f.Shoritsu = vt::null;
  f.Nirenritsu = vt::null;
  f.ST = vt::null;
  f.SJuni = vt::null;
  // Same scale as the mean in KonsetuOf: rank 3 gives 300.
  f.TenjiJuni = rank.isNull() ? NullInt(vt::null) : rank * 100;
  f.TenjiKaisu = rank.isNull() ? 0 : 1;
  return f;
}

KonsetuFigures KonsetuOf(const KonsetuRow& row, const NullInt& rank) {
  vt::Nullable<double> sum = row.TenjiSum;
  qint64 n = row.TenjiKaisu;
  if (!rank.isNull()) {
    // The sum is Null when no rank was counted before, so it starts from 0. A sum of 7 over 3
    // ranks plus a rank of 2 gives 9 / 4 * 100 = 225.
    sum = sum.valueOr(0) + rank.value();
    ++n;
  }
  KonsetuFigures f;
  f.Shoritsu = Whole(row.Shoritsu * 100);
  // In tenths of a percent: 2 of 4 gives 500.
  f.Nirenritsu =
      row.Shusso == 0 ? NullInt(vt::null) : Whole(1000.0 * static_cast<double>(row.Niren) / row.Shusso);
  f.Shusso = vt::CByte(vt::Variant(row.Shusso));
  f.ST = Whole(row.ST);
  f.SJuni = Whole(row.SJuni * 100);
  f.SKaisu = vt::CByte(vt::Variant(row.SKaisu));
  f.TenjiJuni = n == 0 ? NullInt(vt::null) : Whole(sum / static_cast<double>(n) * 100);
  f.TenjiKaisu = vt::CByte(vt::Variant(n));
  return f;
}

void KonsetuTally::Add(const KonsetuEntry& e) {
  const qint64 key = Key(basFunction::RaceIDJyo(e.RaceID), e.Toban);
  // Equal race IDs still count as in order. The first lower one ends the log of notes, and
  // LetGoBefore then walks all racers.
  if (inOrder_ && !added_.empty() && e.RaceID < added_.back().first) {
    inOrder_ = false;
    added_.clear();
  }
  if (inOrder_) added_.emplace_back(e.RaceID, key);
  Racer& r = racers_[key];
  // Must come before the sums change: the stored totals exclude this entry, so subtracting them
  // later leaves it in. Points 10, 8, 6 store 0, 10, 18; from the second entry on, 24 - 10 = 14.
  r.rows.emplace_back(e.RaceID, r.total);
  Sums& t = r.total;
  const bool placed = e.Chakujun.hasValue();
  if (placed && (e.Chakujun.value() == 1 || e.Chakujun.value() == 2)) ++t.niren;
  if (e.ChakuTen.hasValue()) {
    t.points += e.ChakuTen.value();
    ++t.pointCount;
  }
  // Avg(IIf(着順 <= 12, Ｓタイミング, Null)): a finish not known counts as none.
  if (placed && e.Chakujun.value() <= 12 && e.STiming.hasValue()) {
    t.st += e.STiming.value();
    ++t.stCount;
  }
  if (e.SJuni.hasValue()) {
    t.sJuni += e.SJuni.value();
    ++t.sJuniCount;
  }
  if (e.TenjiJuni.hasValue()) {
    t.tenji += e.TenjiJuni.value();
    ++t.tenjiCount;
  }
}

// Covers everything added from the given race on. Returns false, with `row` untouched, when
// nothing is left.
bool KonsetuTally::Row(int intJyo, qint32 lngToban, qint32 lngRaceIDFrom, KonsetuRow& row) {
  const auto found = racers_.find(Key(intJyo, lngToban));
  if (found == racers_.end()) return false;
  Racer& r = *found;
  while (!r.rows.empty() && r.rows.front().first < lngRaceIDFrom) r.rows.pop_front();
  if (r.rows.empty()) {
    racers_.erase(found);
    return false;
  }
  const Sums& b = r.rows.front().second;
  const Sums& t = r.total;
  const auto mean = [](qint64 sum, qint64 count) -> vt::Nullable<double> {
    if (count == 0) return vt::null;
    return static_cast<double>(sum) / static_cast<double>(count);
  };
  row = KonsetuRow{};
  row.Niren = t.niren - b.niren;
  // Counts the entries that have points, not all entries held.
  row.Shusso = t.pointCount - b.pointCount;
  row.Shoritsu = mean(t.points - b.points, row.Shusso);
  row.ST = mean(t.st - b.st, t.stCount - b.stCount);
  row.SKaisu = t.sJuniCount - b.sJuniCount;
  row.SJuni = mean(t.sJuni - b.sJuni, row.SKaisu);
  row.TenjiKaisu = t.tenjiCount - b.tenjiCount;
  // Handed on as a sum, not a mean, so that KonsetuOf can add a rank before dividing.
  if (row.TenjiKaisu > 0)
    row.TenjiSum = static_cast<double>(t.tenji - b.tenji);
  else
    row.TenjiSum = vt::null;
  return true;
}

void KonsetuTally::LetGoBefore(qint32 lngRaceIDFrom) {
  if (inOrder_) {
    // Every row held from before the race still has its note (a note goes
    // with its racer's rows before an earlier call's race), and the notes
    // are in race order.
    while (!added_.empty() && added_.front().first < lngRaceIDFrom) {
      const auto found = racers_.find(added_.front().second);
      added_.pop_front();
      // Row or an earlier note may already have removed the racer.
      if (found == racers_.end()) continue;
      std::deque<std::pair<qint32, Sums>>& rows = found->rows;
      while (!rows.empty() && rows.front().first < lngRaceIDFrom) rows.pop_front();
      if (rows.empty()) racers_.erase(found);
    }
    return;
  }
  for (auto it = racers_.begin(); it != racers_.end();) {
    std::deque<std::pair<qint32, Sums>>& rows = it->rows;
    while (!rows.empty() && rows.front().first < lngRaceIDFrom) rows.pop_front();
    it = rows.empty() ? racers_.erase(it) : std::next(it);
  }
}

size_t KonsetuTally::Held() const {
  size_t n = 0;
  for (const Racer& r : racers_) n += r.rows.size();
  return n;
}

}  // namespace konsetu

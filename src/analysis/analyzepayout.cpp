/*
 * Sorts the payouts of one bet kind into bands of fixed width and captions those bands. The table
 * kKinds drives both: its SQL expression gives a payout's band in the query, and its step and
 * offset give the same band's bounds in the caption. The database does the grouping, and
 * TallyHaraimodoshi adds up the groups over the parts of the period.
 */
#include "analysis/analyzepayout.h"

#include <algorithm>

#include "platform/vberror.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace analyze {

namespace {

struct Kind {
  qint16 item;
  int shoshiki;          // 勝式コード
  // Must agree with step and offset, or captions and counts drift apart.
  const char16_t* band;  // the band of a row's 払戻金
  int step;
  int offset;  // the first band begins at offset * step (but never below 100 yen)
  int bands;
};

constexpr Kind kKinds[] = {
    {10, 21, u"払戻金 \\ 500 + 1", 500, 0, 21}, {11, 22, u"払戻金 \\ 500 + 1", 500, 0, 11},
    {12, 23, u"払戻金 \\ 100", 100, 1, 15},     {13, 31, u"払戻金 \\ 1000 + 1", 1000, 0, 51},
    {14, 32, u"払戻金 \\ 500 + 1", 500, 0, 11},
};

const Kind* KindOf(qint16 item) {
  const auto* it =
      std::find_if(std::begin(kKinds), std::end(kKinds), [item](const Kind& k) { return k.item == item; });
  return it == std::end(kKinds) ? nullptr : it;
}

// For callers that cannot go on without a kind: an unknown item raises the subscript error, where
// HaraimodoshiBands answers 0.
const Kind& RequireKind(qint16 item) {
  const Kind* kind = KindOf(item);
  if (kind == nullptr) vt::RaiseSubscript();
  return *kind;
}

// A bound right-aligned in 6 characters.
QString Bound(qint64 yen) { return vt::Format(yen, u"     #,##0"_s).right(6); }

}  // namespace

int HaraimodoshiBands(qint16 DataNumber) {
  const Kind* kind = KindOf(DataNumber);
  return kind == nullptr ? 0 : kind->bands;
}

QString HaraimodoshiLabel(qint16 DataNumber, int intBand) {
  const Kind& k = RequireKind(DataNumber);
  // Item 12, band 2: (2 - 1 + 1) × 100 = 200 up to (2 + 1) × 100 - 10 = 290. Item 10, band 2: 500
  // up to 990.
  const qint64 lower = intBand == 1 ? 100 : static_cast<qint64>(intBand - 1 + k.offset) * k.step;
  const QString upper =
      intBand == k.bands ? u"      "_s : Bound(static_cast<qint64>(intBand + k.offset) * k.step - 10);
  return Bound(lower) + u"～"_s + upper + u"円"_s;
}

QString MakeHaraimodoshiSQL(AnalyzeQuery& state) {
  const Kind& k = RequireKind(state.DataNumber);
  const QString band = QString::fromUtf16(k.band);
  return MakeAnalyzeSQL(
      state,
      u"SELECT "_s + band + u" AS 払戻金区分, Count(払戻金) AS 回数, Sum(払戻金) AS 払戻金合計 "_s +
          u"FROM Ｔ払戻金 INNER JOIN Ｔレース ON Ｔ払戻金.レースＩＤ = Ｔレース.レースＩＤ"_s,
      u"WHERE "_s, u" And (勝式コード = "_s + QString::number(k.shoshiki) + u") "_s,
      u"GROUP BY "_s + band + u';');
}

std::vector<HaraimodoshiShukei> TallyHaraimodoshi(AnalyzeQuery& state) {
  const int bands = RequireKind(state.DataNumber).bands;
  PartTallies<std::vector<HaraimodoshiShukei>> parts(
      state, std::vector<HaraimodoshiShukei>(static_cast<size_t>(bands) + 1));
  // 払戻金区分, 回数, 払戻金合計
  parts.Scan(MakeHaraimodoshiSQL, [bands](std::vector<HaraimodoshiShukei>& tally, const vt::ScanRow& row) {
    if (row.IsNull(0)) return;  // payouts without an amount
    // Above the last band: the last; below the first (拡連複 under 100 yen): the first.
    const auto b = static_cast<size_t>(std::clamp<qint64>(WholeOf(row, 0), 1, bands));
    // Added rather than assigned, as several groups can share a band: for item 10 a payout of
    // 12,340 has group 25 and joins band 21.
    tally[b].Count += FieldInt(row, 1);
    tally[b].Sum += WholeOf(row, 2);  // Null adds nothing
  });
  return parts.Total();
}

}  // namespace analyze

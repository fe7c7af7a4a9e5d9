/*
 * Counts races, tickets, hits and payouts per bet kind and popularity band. TallyMarket cuts the
 * period into pieces, TallyDays cuts those into chunks, and TallyPart reads a chunk three times
 * (races, payouts, stored odds) and joins the readings in memory by race id. The scan of the odds
 * drives the join, looking up the other two in sorted vectors. TallyPart fills the bands and the
 * races of each kind's total; the rest of the total is summed once, after the last piece.
 */
#include "analysis/analyzemarket.h"

#include <QStringList>
#include <algorithm>
#include <map>
#include <vector>

#include "common/basFunction.h"
#include "common/globals_db.h"
#include "data/finalodds.h"
#include "data/oddstables.h"
#include "data/racertotals.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace analyze {

namespace {

// The kinds in the order of the table's sections, each with its bands of
// popularity; what else is known of a kind is odds::BetKindOf's.
struct Kind {
  int Rensho;  // RenshoCode of the odds
  int Bands;
};

// The position here is shared by the sale columns of RaceSQL, the bits of SaleRow::sale, the rows
// of MarketTable and the numbers of a kept text. The kept text names no kind, so after a
// reordering old texts would be added to the wrong kinds.
constexpr Kind kKinds[odds::kBetKindCount] = {
    {odds::kSanrentan, 7},   {odds::kSanrenfuku, 5}, {odds::kNirentan, 6}, {odds::kNirenfuku, 5},
    {odds::kKakurenfuku, 5}, {odds::kTansho, 3},     {odds::kFukusho, 3},
};

// The first rank of each band, and one past the last band's.
constexpr int kBandFrom[kNinkiBands] = {1, 2, 4, 7, 11, 21, 51};

// The longest period one round of reading takes.
constexpr int kChunkDays = 92;

struct SaleRow {
  qint32 lngRaceID;
  // Seven kinds take bits 0 to 6; more than eight kinds would need a wider type.
  quint8 sale;  // bit i: kind i of kKinds on sale (flag 1)
};

struct PayoutRow {
  qint32 lngRaceID;
  int intShoshiki;
  int intKumiban;
  qint64 lngPayout;
};

QString RaceSQL(AnalyzeQuery& state) {
  QString select = u"SELECT Ｔレース.レースＩＤ"_s;
  for (const Kind& k : kKinds) select += u", "_s + QString::fromUtf16(odds::BetKindOf(k.Rensho).saleColumn);
  return MakeAnalyzeSQL(state, select + u" FROM Ｔレース"_s, u"WHERE (競走成績 = True) And "_s, u" "_s,
                        u";"_s);
}

// Takes the payouts of every kind in one query; TallyPart picks the kind by 勝式コード and reads the
// columns by position.
QString PayoutSQL(AnalyzeQuery& state) {
  return MakeAnalyzeSQL(state,
                        u"SELECT Ｔ払戻金.レースＩＤ, 勝式コード, 的中舟券, 払戻金 "
                        u"FROM Ｔ払戻金 INNER JOIN Ｔレース ON Ｔ払戻金.レースＩＤ = Ｔレース.レースＩＤ"_s,
                        u"WHERE (競走成績 = True) And "_s, u" "_s, u";"_s);
}

// Whether final odds of some race between the ids are stored.
bool AnyOdds(qint32 lngRaceIDFrom, qint32 lngRaceIDTo) {
  return finalodds::AnyRaceStored(basData::RaceDatabase, lngRaceIDFrom, lngRaceIDTo);
}

// Counts the races of one part of the period.
void TallyPart(AnalyzeQuery& part, MarketTable& table) {
  // Spares both queries for a chunk without stored odds, which could count nothing.
  if (!AnyOdds(basFunction::GetRaceIDFrom(part.datFrom), basFunction::GetRaceIDTo(part.datTo))) return;
  std::vector<SaleRow> races;
  ScanAnalyzeParts({RaceSQL(part)}, [&races](int, const vt::ScanRow& rs) {
    SaleRow r{static_cast<qint32>(rs.Int(0)), 0};
    for (int i = 0; i < odds::kBetKindCount; ++i) {
      // Column 0 is the race id, so kind i stands in column i + 1. A Null flag leaves the bit
      // clear, as not on sale.
      if (!rs.IsNull(i + 1) && rs.Int(i + 1) == 1) r.sale |= static_cast<quint8>(1u << i);
    }
    races.push_back(r);
  });
  if (races.empty()) return;
  // The binary search in the odds scan needs this order.
  std::sort(races.begin(), races.end(),
            [](const SaleRow& a, const SaleRow& b) { return a.lngRaceID < b.lngRaceID; });

  std::vector<PayoutRow> payouts;
  ScanAnalyzeParts({PayoutSQL(part)}, [&payouts](int, const vt::ScanRow& rs) {
    if (rs.IsNull(2) || rs.IsNull(3)) return;
    payouts.push_back({static_cast<qint32>(rs.Int(0)), static_cast<int>(rs.Int(1)),
                       static_cast<int>(rs.Int(2)), WholeOf(rs, 3)});
  });
  // Sorting puts a race's payouts side by side: the search finds the first, and the hit loop walks
  // on until the id changes.
  std::stable_sort(payouts.begin(), payouts.end(),
                   [](const PayoutRow& a, const PayoutRow& b) { return a.lngRaceID < b.lngRaceID; });

  finalodds::ScanRaces(
      basData::RaceDatabase, basFunction::GetRaceIDFrom(part.datFrom), basFunction::GetRaceIDTo(part.datTo),
      [&](const finalodds::StoredOdds& stored) {
        if (stored.blnNoOdds) return;
        const auto race = std::lower_bound(races.begin(), races.end(), stored.lngRaceID,
                                           [](const SaleRow& r, qint32 id) { return r.lngRaceID < id; });
        // Stored odds are scanned by id range alone, so a race that fails the conditions is
        // dropped here.
        if (race == races.end() || race->lngRaceID != stored.lngRaceID) return;
        const auto first = std::lower_bound(payouts.begin(), payouts.end(), stored.lngRaceID,
                                            [](const PayoutRow& p, qint32 id) { return p.lngRaceID < id; });
        for (size_t i = 0; i < odds::kBetKindCount; ++i) {
          const Kind& kind = kKinds[i];
          if (!stored.blnHeld.has(kind.Rensho) || (race->sale & (1u << i)) == 0) continue;
          // In combination order, ranked by the store (odds::SetNinki).
          const std::span<const odds::OddsData> t = stored.tables.Table(kind.Rensho);
          std::array<MarketShukei, kNinkiBands + 1>& row = table[i];
          // Turns several tickets of a band into one race: ranks 2 and 3 both fall in band 1 and
          // give it two tickets but one race.
          std::array<bool, kNinkiBands> seen{};
          for (const odds::OddsData& d : t) {
            const int band = d.Ninki.hasValue() ? NinkiBand(d.Ninki.value()) : -1;
            if (band < 0) continue;
            ++row[static_cast<size_t>(band)].Tickets;
            seen[static_cast<size_t>(band)] = true;
          }
          for (int b = 0; b < kNinkiBands; ++b) {
            if (seen[static_cast<size_t>(b)]) ++row[static_cast<size_t>(b)].Races;
          }
          // Counted directly, since one race is usually in several bands and summing their Races
          // would count it repeatedly.
          ++row[kNinkiBands].Races;
          for (auto p = first; p != payouts.end() && p->lngRaceID == stored.lngRaceID; ++p) {
            if (p->intShoshiki != odds::BetKindOf(kind.Rensho).shoshiki) continue;
            // The winner's own rank decides the band that gets the hit, so each winning
            // combination is looked up among the race's odds.
            const auto hit = std::find_if(
                t.begin(), t.end(), [p](const odds::OddsData& d) { return d.Kumiban == p->intKumiban; });
            if (hit == t.end() || !hit->Ninki.hasValue()) continue;  // no odds: bought by no band
            const int band = NinkiBand(hit->Ninki.value());
            if (band < 0) continue;
            ++row[static_cast<size_t>(band)].Hits;
            row[static_cast<size_t>(band)].Payout += p->lngPayout;
          }
        }
      });
}

}  // namespace

// Climbs while the next band's first rank is reached. Rank 5 passes 2 and 4 but not 7, giving band
// 2 (4～6). The bound on band keeps the lookup inside kBandFrom, so rank 60 stops at band 6.
int NinkiBand(int intNinki) {
  if (intNinki < 1) return -1;
  int band = 0;
  while (band + 1 < kNinkiBands && intNinki >= kBandFrom[band + 1]) ++band;
  return band;
}

// A band ends one rank before the next begins: band 2 runs from 4 to 7 - 1 = 6, and band 0 from 1
// to 2 - 1 = 1, shown as a single rank. The last band has no successor and is answered first.
QString NinkiBandLabel(int intBand) {
  if (intBand < 0 || intBand >= kNinkiBands) return QString();
  const int from = kBandFrom[intBand];
  if (intBand == kNinkiBands - 1) return QString::number(from) + u"人気～"_s;
  const int to = kBandFrom[intBand + 1] - 1;
  if (to == from) return QString::number(from) + u"人気"_s;
  return QString::number(from) + u'～' + QString::number(to) + u"人気"_s;
}

// These three index kKinds unchecked, so intKind must be 0 to 6.
int MarketKindRensho(int intKind) { return kKinds[intKind].Rensho; }
QString MarketKindName(int intKind) { return odds::BetKindWideName(kKinds[intKind].Rensho); }
int MarketKindBands(int intKind) { return kKinds[intKind].Bands; }

namespace {

// The days first .. last counted a quarter at most at a time.
void TallyDays(AnalyzeQuery& state, qint64 first, qint64 last, MarketTable& table) {
  // The chunk's dates are set on a local query, leaving the caller's period as it was.
  AnalyzeQuery part = state;
  // With first 0 and last 199 the chunks are 0-91, 92-183 and 184-199. When first is after last
  // nothing is counted, so TallyMarket can pass an empty head or tail.
  for (qint64 day = first; day <= last; day += kChunkDays) {
    part.datFrom = static_cast<double>(day);
    part.datTo = static_cast<double>(std::min(last, day + kChunkDays - 1));
    TallyPart(part, table);
  }
}

// A run's counts as kept: every number of the table, blank-separated.
QString TableText(const MarketTable& table) {
  QStringList numbers;
  for (const auto& kind : table) {
    for (const MarketShukei& s : kind) {
      numbers << QString::number(s.Races) << QString::number(s.Tickets) << QString::number(s.Hits)
              << QString::number(s.Payout);
    }
  }
  return numbers.join(u' ');
}

// Adds a kept text to `table`; false (nothing added) for a text TableText
// did not write.
bool AddTableText(const QString& text, MarketTable& table) {
  const QStringList numbers = text.split(u' ');
  // 7 kinds × 8 entries (7 bands and the total) × 4 numbers = 224. A text of another length is
  // refused before any number is read.
  if (numbers.size() != static_cast<qsizetype>(7 * (kNinkiBands + 1) * 4)) return false;
  // Parsed into a separate table first, so a bad number halfway leaves `table` untouched.
  MarketTable read{};
  qsizetype i = 0;
  for (auto& kind : read) {
    for (MarketShukei& s : kind) {
      for (qint64* v : {&s.Races, &s.Tickets, &s.Hits, &s.Payout}) {
        bool ok = false;
        *v = numbers[i++].toLongLong(&ok);
        if (!ok) return false;
      }
    }
  }
  for (size_t k = 0; k < table.size(); ++k) {
    for (size_t b = 0; b < table[k].size(); ++b) table[k][b] += read[k][b];
  }
  return true;
}

}  // namespace

QString MarketKeptKey(AnalyzeQuery& state) { return racertotals::OddsKeyStart() + KeptKey(state, RaceSQL); }

MarketTable TallyMarket(AnalyzeQuery& state) {
  MarketTable table{};
  if (!finalodds::HasTable(basData::RaceDatabase)) return table;
  // A long period's whole runs of days are counted once and kept (under
  // the races' statement, which holds the conditions); a write of final
  // odds forgets its race's run.
  const PeriodRuns runs(state);
  const qint64 first = runs.first, last = runs.last, firstRun = runs.firstRun, lastRun = runs.lastRun;
  using racertotals::kRunDays;
  if (!runs.keep) {
    TallyDays(state, first, last, table);
  } else {
    const QString key = MarketKeptKey(state);
    const std::map<qint64, QString> kept =
        racertotals::KeptResults(basData::RaceDatabase, key, firstRun, lastRun);
    // The days before the first whole run; run k covers the days k * kRunDays to k * kRunDays +
    // kRunDays - 1.
    TallyDays(state, first, firstRun * kRunDays - 1, table);
    std::map<qint64, QString> fresh;
    for (qint64 k = firstRun; k <= lastRun; ++k) {
      const auto found = kept.find(k);
      // A kept text that cannot be read falls through and its run is counted again, replacing the
      // text in `fresh`.
      if (found != kept.end() && AddTableText(found->second, table)) continue;
      // Counted into a table of its own, because the kept text must hold this run alone and not
      // the sum so far.
      MarketTable run{};
      TallyDays(state, k * kRunDays, k * kRunDays + kRunDays - 1, run);
      fresh[k] = TableText(run);
      AddTableText(fresh[k], table);
    }
    TallyDays(state, (lastRun + 1) * kRunDays, last, table);
    // Holds just the runs counted now; those read from kept texts are not written again.
    KeepRunRows(key, fresh);
  }
  // Each kind's total over its bands.
  for (std::array<MarketShukei, kNinkiBands + 1>& row : table) {
    // Done once after all pieces are added; totals made per piece would be added again here. Races
    // is left out because TallyPart has already counted it.
    for (int b = 0; b < kNinkiBands; ++b) {
      row[kNinkiBands].Tickets += row[static_cast<size_t>(b)].Tickets;
      row[kNinkiBands].Hits += row[static_cast<size_t>(b)].Hits;
      row[kNinkiBands].Payout += row[static_cast<size_t>(b)].Payout;
    }
  }
  return table;
}

}  // namespace analyze

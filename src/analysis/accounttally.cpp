/*
 * Adds up, race by race, how the boats and tickets of a prediction fared. TallyRace is the entry
 * for a whole race: it reads the entrant rows, then passes the boats, the winner and the tickets
 * of each kind on sale to three methods that add to the counters. A table with one row per bet
 * kind turns probabilities and payouts into band numbers, and the row labels are made from the
 * same table, so labels and counts stay in step. Clear zeroes the counters between runs.
 */
#include "analysis/accounttally.h"

#include <algorithm>
#include <cmath>

#include "analysis/markettally.h"
#include "analysis/paidwheel.h"
#include "analysis/yosorun.h"
#include "common/basFunction.h"
#include "common/globals.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "prediction/YosoSettings.h"

using namespace Qt::StringLiterals;

namespace account {

namespace {

// The figures in a row depend on each other: ticketDivisor is ten times ticketStep, and a
// probability offset is first / step + 1, so kind 4 has 15.0 / 0.5 + 1 = 31. Probability rows may
// not exceed kBandRows, nor payout rows kPayoutRows, as these size the tally arrays.
constexpr BandTable kBands[5] = {
    {21, 10, 31, 27, 30.0, 1.0, 81, 52, 80.0, 500, 0, 21},
    {22, 10, 51, 42, 50.0, 1.0, 81, 52, 80.0, 200, 0, 21},
    {23, 10, 81, 52, 80.0, 1.0, 96, 47, 95.0, 50, 2, 19},
    {31, 5, 31, 29, 15.0, 0.5, 71, 52, 70.0, 1000, 0, 21},
    {32, 10, 51, 45, 50.0, 1.0, 81, 52, 80.0, 200, 0, 21},
};

// Percent with one decimal in tenths, halves to even.
double Tenths(double dblKakuritsu) { return std::nearbyint(dblKakuritsu * 10); }

// Values beyond the table go to its end rows: kind 1 at 45.0% gives 31 - 45 = -14 and counts in
// band 1.
int Clip(int band, int rows) { return std::clamp(band, 1, rows); }

void AddHit(FunakenShukei& s, qint64 lngPayout) {
  ++s.HitTicketCount;
  s.Payout += lngPayout;
}

// d is the number of tickets in the boat's wheel. Finishes 4 to 12 add a start but no place. The
// early return keeps an unpaid wheel out of the ticket count, so it does not lower the recovery
// rate.
void AddBoat(SenshuShukei& s, int h, int d, const EntrantResult& e) {
  ++s.StartCount;
  if (h == 1) ++s.FirstCount;
  if (h == 2) ++s.SecondCount;
  if (h == 3) ++s.ThirdCount;
  if (!paidwheel::IsPaid(e.lngHitPayout)) return;
  s.WheelCount += d;
  if (e.intHitCount.valueOr(0) > 0) {
    s.HitCount += e.intHitCount.value();
    s.Payout += e.lngHitPayout.valueOr(0);
  }
}

}  // namespace

const BandTable& Bands(int intRensho) {
  if (intRensho < 1 || intRensho > 5) vt::RaiseSubscript();
  return kBands[intRensho - 1];
}

// Kind 1 at 12.3% gives 123 tenths, floor(123 / 10) = 12 and band 31 - 12 = 19, the row labelled
// from 12.0%. Rounding to tenths first puts 29.97% into the 30.0% band.
int TicketBand(int intRensho, double dblKakuritsu) {
  const BandTable& b = Bands(intRensho);
  const auto band = b.ticketOffset - static_cast<int>(std::floor(Tenths(dblKakuritsu) / b.ticketDivisor));
  return Clip(band, b.ticketRows);
}

int RaceBand(int intRensho, double dblKakuritsu) {
  const BandTable& b = Bands(intRensho);
  return Clip(b.raceOffset - static_cast<int>(std::floor(Tenths(dblKakuritsu) / 10)), b.raceRows);
}

// Takes the first band whose upper limit lies above the payout; the last one is open-ended. For
// kind 4, 12,340 yen is not below 12,000 but is below 13,000, so it falls in band 13.
int PayoutBand(int intRensho, qint64 lngPayout) {
  const BandTable& b = Bands(intRensho);
  for (int band = 1; band < b.payoutRows; ++band) {
    if (lngPayout < static_cast<qint64>(b.payoutOffset + band) * b.payoutStep) return band;
  }
  return b.payoutRows;
}

QString PayoutLabel(int intRensho, int intBand) {
  const BandTable& b = Bands(intRensho);
  const auto yen = [](qint64 v) { return vt::Format(static_cast<double>(v), u"     #,##0"_s).right(6); };
  QString label =
      intBand == 1 ? u"   100"_s : yen(static_cast<qint64>(b.payoutStep) * (b.payoutOffset + intBand - 1));
  label += u'～';
  // The upper bound is inclusive, hence 10 yen less than the next band's start: kind 1, band 2
  // reads 500 to 990.
  label += intBand == b.payoutRows ? QString(6, u' ')
                                   : yen(static_cast<qint64>(b.payoutStep) * (b.payoutOffset + intBand) - 10);
  return label + u'円';
}

QString ProbabilityLabel(double dblFirst, double dblStep, int intRows, int intRow) {
  // Rows n - 1 and n carry the same value.
  const double v = dblFirst - dblStep * std::min(intRow - 1, intRows - 2);
  const QString suffix = intRow == 1 ? u"以上"_s : intRow == intRows ? u"未満"_s : u" ～ "_s;
  return vt::Format(v, u" 0.0"_s).right(4) + u'%' + suffix;
}

void Tally::Clear() {
  KindShukei.fill({});
  for (auto& k : SlotShukei) k.fill({});
  for (auto& k : TicketBandShukei) k.fill({});
  for (auto& k : RaceBandShukei) k.fill({});
  for (auto& k : PayoutBandCount) k.fill(0);
  RankShukei.fill({});
  ShisuShukei.fill({});
  Win = {};
}

void Tally::TallyWinner(const basYosoCommon::YosoSenshuArray& senshu, int intWinner) {
  if (intWinner < 0 || intWinner > 5) return;
  ++Win.Races;
  if (LikeliestWinner(senshu) == intWinner) ++Win.LikeliestHits;
  if (senshu[static_cast<size_t>(intWinner)].YosoJuni == 1) ++Win.MarkHits;
}

void Tally::TallySenshu(const basYosoCommon::YosoSenshuArray& senshu,
                        const std::vector<EntrantResult>& entrants, vt::Nullable<int> intYukoTeisu,
                        qint16 intHatubai) {
  // Six valid boats make 5 tickets; a missing count gives 0, not a negative number.
  const int d = intHatubai == 1 ? std::max(0, intYukoTeisu.valueOr(0) - 1) : 0;
  for (const EntrantResult& e : entrants) {
    if (e.intTeiban < 1 || e.intTeiban > 6) vt::RaiseSubscript();
    const basYosoCommon::YosoSenshu& s = senshu[static_cast<size_t>(e.intTeiban - 1)];
    if (!s.YosoShisu.hasValue() || !s.YosoJuni.hasValue()) continue;
    const int h = e.intChakujun.valueOr(0);
    if (h < 1 || h > 12) continue;
    const int r = s.YosoJuni.value();
    const int m = 101 - static_cast<int>(s.YosoShisu.value());
    // Both positions are checked before either table is touched, so a bad value cannot leave the
    // boat counted in only one of them.
    if (r < 1 || r > 6 || m < 1 || m > 100) vt::RaiseSubscript();
    AddBoat(RankShukei[static_cast<size_t>(r - 1)], h, d, e);
    AddBoat(ShisuShukei[static_cast<size_t>(m - 1)], h, d, e);
  }
}

// Three tickets, one refunded and the others paying 600 and 400 yen, add 3 predicted tickets, 2
// valid ones, 2 hits and 1,000 yen to the kind, but only one hit race.
void Tally::TallyFunaken(const basYosoCommon::YosoFunakenArray& funaken, int intRensho,
                         const basYosoCommon::NullDouble& dblRaceKakuritsu, const PayoutLookup& lookup) {
  const BandTable& b = Bands(intRensho);
  const auto k = static_cast<size_t>(intRensho - 1);
  const bool soft = blnChances;
  FunakenShukei& kind = KindShukei[k];
  ++kind.RaceCount;

  FunakenShukei* raceBand = nullptr;
  if (soft) {
    // The race is already in RaceCount, but without a probability it has no band, and its tickets
    // are not tallied at all.
    if (!dblRaceKakuritsu.hasValue()) return;
    raceBand = &RaceBandShukei[k][static_cast<size_t>(RaceBand(intRensho, dblRaceKakuritsu.value()) - 1)];
    ++raceBand->RaceCount;
  }
  bool valid = false;
  bool hit = false;
  for (size_t s = 0; s < funaken.size(); ++s) {
    const basYosoCommon::YosoFunakenData& t = funaken[s];
    // An empty slot is skipped without ending the loop, so filled slots after a gap still count.
    if (t.Kumiban == 0) continue;
    FunakenShukei* ticketBand = nullptr;
    if (soft) {
      ticketBand = &TicketBandShukei[k][static_cast<size_t>(TicketBand(intRensho, t.Kakuritsu) - 1)];
      ++ticketBand->TicketCount;
    }
    FunakenShukei& slot = SlotShukei[k][s];
    ++kind.TicketCount;
    ++slot.TicketCount;
    // A refunded ticket counts as predicted only; it is no stake and does not make the race valid.
    if (t.Henkan) continue;

    valid = true;
    ++kind.ValidTicketCount;
    ++slot.ValidTicketCount;
    if (soft) {
      ++ticketBand->ValidTicketCount;
      ++raceBand->ValidTicketCount;
    }
    qint64 p = 0;
    if (!lookup(b.intShoshiki, t.Kumiban, p)) continue;
    AddHit(kind, p);
    AddHit(slot, p);
    if (!hit) {
      hit = true;
      ++kind.HitRaceCount;
      if (soft) ++raceBand->HitRaceCount;
    }
    if (soft) {
      AddHit(*ticketBand, p);
      AddHit(*raceBand, p);
    }
    ++PayoutBandCount[k][static_cast<size_t>(PayoutBand(intRensho, p) - 1)];
  }
  if (valid) {
    ++kind.ValidRaceCount;
    if (soft) ++raceBand->ValidRaceCount;
  }
}

void Tally::TallyRace(yosorun::YosoRace& race) {
  basYosoCommon::YosoRows& rows = race.Shusso;
  std::vector<EntrantResult> entrants;
  const int teiban = rows.RequireColumn(u"艇番"_s);
  const int chakujun = rows.RequireColumn(u"着順"_s);
  const int hits = rows.RequireColumn(u"的中舟券数"_s);
  const int payout = rows.RequireColumn(u"的中払戻金"_s);
  for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
    entrants.push_back({rows.Value(teiban).toInt(), rows.Value(chakujun).toNullableInt(),
                        rows.Value(hits).toNullableInt(), rows.Value(payout).toNullableInt64()});
  }
  const basYosoCommon::RaceFunaken& f = race.Funaken;
  // Has to precede the TallyFunaken calls, which read it to decide whether the probability bands
  // are filled.
  blnChances = race.Prediction.GivesChances();
  const qint16 hatubai = basYosoCommon::GetHatubai(race.Race, f.Hatubai[0] ? 1 : 2);
  TallySenshu(race.Senshu, entrants, race.Race.Value(u"有効艇数"_s).toNullableInt(), hatubai);
  TallyWinner(race.Senshu, WinnerIndex(race));

  const PayoutLookup lookup = [&race](int intShoshiki, int intKumiban, qint64& lngPayout) {
    return race.FindPayout(intShoshiki, intKumiban, lngPayout);
  };
  for (int k = 1; k <= 5; ++k) {
    const auto i = static_cast<size_t>(k - 1);
    if (f.Hatubai[i]) TallyFunaken(f.Funaken[i], k, f.Kakuritsu[i], lookup);
  }
}

QString MakeResultSQL(clsJokenRace& JokenRace, double datFrom, double datTo) {
  return yosorun::RaceListSQL(JokenRace,
                              u"(競走成績 = True) And "_s + basFunction::MakeRaceIDWhere(datFrom, datTo));
}

}  // namespace account

#include "analysis/valuebet.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <tuple>
#include <unordered_map>

#include "analysis/accounttally.h"
#include "analysis/markettally.h"
#include "analysis/walkforward.h"
#include "analysis/yosorun.h"
#include "common/basFunction.h"
#include "common/clsJoken.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/finalodds.h"
#include "data/oddstables.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "prediction/YosoSettings.h"
#include "prediction/combinedwalk.h"
#include "prediction/learn/features.h"
#include "prediction/learn/model.h"
#include "prediction/learn/walkforward.h"
#include "prediction/raceprediction.h"
#include "prediction/session.h"

using namespace Qt::StringLiterals;

namespace valuebet {

namespace {

size_t U(int i) { return static_cast<size_t>(i); }

// Whole 100-yen tickets of an amount, rounded down.
qint64 Tickets(qint64 yen) { return yen > 0 ? yen / 100 * 100 : 0; }

int BandOf(double odds) {
  int band = 0;
  for (size_t b = 0; b < kBandFloors.size(); ++b) {
    if (odds >= kBandFloors[b]) band = static_cast<int>(b);
  }
  return band;
}

// The entries of a kind in combination order (the tables of the store
// come so; others are sorted on a copy).
const odds::OddsTables& Template() {
  static const odds::OddsTables t = [] {
    odds::OddsTables x;
    odds::InitOddsTable(x);
    return x;
  }();
  return t;
}

}  // namespace

void CheckSettings(const Settings& s) {
  const auto belowTicket = [](qint64 cap) { return cap > 0 && cap < 100; };
  if (belowTicket(s.lngRaceCap) || belowTicket(s.lngDayCap))
    vt::Raise(vt::ErrInput, u"1レース上限と1日上限は100円以上（0は上限なし）で指定してください。"_s);
  if (s.lngBankroll < 100) vt::Raise(vt::ErrInput, u"初期資金は100円以上で指定してください。"_s);
  if (s.lngBankroll > kMaxBankroll)
    vt::Raise(vt::ErrInput, u"初期資金は%1円以下で指定してください。"_s.arg(kMaxBankroll));
  if (!s.blnKelly && s.lngFlatStake < 100) vt::Raise(vt::ErrInput, u"定額は100円以上で指定してください。"_s);
  if (!std::isfinite(s.dblMinEV)) vt::Raise(vt::ErrInput, u"期待値の基準は数値で指定してください。"_s);
  if (s.blnKelly && !(s.dblKellyFraction > 0 && s.dblKellyFraction <= 1))
    vt::Raise(vt::ErrInput, u"ケリーの割合は0より大きく1以下で指定してください。"_s);
}

int ShoshikiOf(int intRensho) {
  const odds::BetKind* kind = odds::FindBetKind(intRensho);
  return kind != nullptr ? kind->shoshiki : 0;
}

QString KindName(int intRensho) { return odds::BetKindName(intRensho); }

// ---- The strategy ----

Bettor::Bettor(const Settings& settings) : s_(settings) {
  bankroll_ = peak_ = s_.lngBankroll;
  for (size_t b = 0; b < kBandFloors.size(); ++b) {
    BandRow row;
    row.lo = kBandFloors[b];
    row.hi = b + 1 < kBandFloors.size() ? kBandFloors[b + 1] : 0;
    row.label = row.hi > 0 ? u"%1～%2倍"_s.arg(row.lo).arg(row.hi) : u"%1倍～"_s.arg(row.lo);
    f_.bands.push_back(row);
  }
}

void Bettor::StartDay(double datDay) {
  if (!f_.days.empty() && f_.days.back().datDay == datDay) return;
  f_.days.push_back({datDay, 0, 0, bankroll_, 0, 0});
  dayStaked_ = 0;
}

std::optional<double> BandRow::Return() const {
  if (stake <= 0) return std::nullopt;
  return static_cast<double>(payout) / static_cast<double>(stake);
}

Offer MakeOffer(qint32 lngRaceID, unsigned intKinds, double dblMinEV, const market::Chances& chances,
                const odds::OddsTables& tables, const std::array<bool, 6>& refunded,
                const PayoutLookup& payout) {
  Offer offer;
  offer.dblMinEV = dblMinEV;
  std::vector<Bet>& offered = offer.bets;
  std::vector<bool> back;
  for (int k = 1; k <= odds::kBetKindCount; ++k) {
    if ((intKinds & (1u << (k - 1))) == 0 || !chances.blnKnown.has(k)) continue;
    for (const odds::OddsData& d : tables.Table(k)) {
      if (!d.Odds.hasValue() || !(d.Odds.value() > 0)) continue;
      offer.looked = true;
      const vt::Nullable<double> value = market::Value(chances, k, d);
      if (!market::ReachesThreshold(value, dblMinEV)) continue;
      offered.push_back({lngRaceID, k, d.Kumiban, value.value() / d.Odds.value(), d.Odds.value(),
                         value.value(), 0, 0, false});
      int count = 0;
      const std::array<int, 3> boats = odds::KumibanBoats(d.Kumiban, &count);
      for (int b = 0; b < count; ++b)
        offered.back().refund = offered.back().refund || refunded[U(boats[U(b)] - 1)];
    }
  }
  if (!offer.looked) return offer;
  std::stable_sort(offered.begin(), offered.end(), [](const Bet& a, const Bet& b) {
    if (a.ev != b.ev) return a.ev > b.ev;
    if (a.intRensho != b.intRensho) return a.intRensho < b.intRensho;
    return a.intKumiban < b.intKumiban;
  });
  offer.perTicket.reserve(offered.size());
  offer.hit.reserve(offered.size());
  for (const Bet& bet : offered) {
    qint64 perTicket = 0;
    const bool hit = !bet.refund && payout(ShoshikiOf(bet.intRensho), bet.intKumiban, perTicket);
    offer.hit.push_back(hit);
    offer.perTicket.push_back(bet.refund ? 100 : hit ? perTicket : 0);
  }
  return offer;
}

std::vector<Bet> Bettor::Race(double datDay, qint32 lngRaceID, const market::Chances& chances,
                              const odds::OddsTables& tables, const std::array<bool, 6>& refunded,
                              const PayoutLookup& payout) {
  return Race(datDay, MakeOffer(lngRaceID, s_.intKinds, s_.dblMinEV, chances, tables, refunded, payout));
}

std::vector<Bet> Bettor::Stakes(const Offer& offer) const {
  // The head of the offer this bettor's threshold takes.
  size_t n = 0;
  while (n < offer.bets.size() && market::ReachesThreshold(offer.bets[n].ev, s_.dblMinEV)) ++n;
  // Kelly: each ticket's share of the bankroll, the race's shares scaled
  // down together when they sum above the whole.
  std::vector<double> share(n, 0.0);
  double shares = 0;
  if (s_.blnKelly) {
    for (size_t i = 0; i < n; ++i) {
      const Bet& bet = offer.bets[i];
      if (bet.odds > 1) share[i] = std::max(0.0, (bet.ev - 1) / (bet.odds - 1));
      shares += share[i];
    }
  }
  const double scale = shares > 1 ? 1 / shares : 1.0;
  constexpr qint64 kNoCap = std::numeric_limits<qint64>::max();
  qint64 raceStaked = 0;
  std::vector<Bet> bets;
  for (size_t i = 0; i < n; ++i) {
    qint64 stake = Tickets(s_.lngFlatStake);
    if (s_.blnKelly) {
      // Bounded before it becomes a whole number: a share of a bankroll
      // grown far past the start is no stake a race may take.
      stake = Tickets(static_cast<qint64>(std::floor(std::min(
          s_.dblKellyFraction * share[i] * scale * static_cast<double>(bankroll_), double(kMaxBankroll)))));
    }
    const qint64 raceLeft = std::min(s_.lngRaceCap > 0 ? Tickets(s_.lngRaceCap - raceStaked) : kNoCap,
                                     Tickets(kMaxBankroll - raceStaked));
    const qint64 dayLeft = s_.lngDayCap > 0 ? Tickets(s_.lngDayCap - dayStaked_ - raceStaked) : kNoCap;
    stake = std::min({stake, raceLeft, dayLeft, Tickets(bankroll_ - raceStaked)});
    if (stake <= 0) continue;
    Bet bet = offer.bets[i];
    bet.stake = stake;
    raceStaked += stake;
    bets.push_back(bet);
  }
  return bets;
}

void Bettor::Settle(Bet& bet, const Offer& offer, size_t i) {
  const bool hit = offer.hit[i];
  bet.payout = offer.perTicket[i] * (bet.stake / 100);
  DayRow& day = f_.days.back();
  ++f_.bets;
  ++day.bets;
  f_.stake += bet.stake;
  f_.payout += bet.payout;
  day.stake += bet.stake;
  day.payout += bet.payout;
  dayStaked_ += bet.stake;
  BandRow& band = f_.bands[U(BandOf(bet.odds))];
  ++band.bets;
  band.stake += bet.stake;
  band.payout += bet.payout;
  if (bet.refund) {
    ++f_.refunds;
  } else if (hit) {
    ++f_.hits;
    ++day.hits;
    ++band.hits;
    losing_ = 0;
  } else {
    f_.longestLosingRun = std::max(f_.longestLosingRun, ++losing_);
  }
}

std::vector<Bet> Bettor::Race(double datDay, const Offer& offer) {
  if (!offer.looked || f_.datBroke) return {};
  StartDay(datDay);
  ++f_.races;
  std::vector<Bet> bets = Stakes(offer);
  // Settled once every stake is set: the offer's tickets are matched by
  // position (the stakes keep the offer's order).
  size_t at = 0;
  for (Bet& bet : bets) {
    while (offer.bets[at].intRensho != bet.intRensho || offer.bets[at].intKumiban != bet.intKumiban) ++at;
    Settle(bet, offer, at);
    bankroll_ += bet.payout - bet.stake;
  }
  if (!bets.empty()) ++f_.betRaces;
  f_.days.back().bankroll = bankroll_;
  peak_ = std::max(peak_, bankroll_);
  f_.maxDrawdown = std::max(f_.maxDrawdown, peak_ - bankroll_);
  if (bankroll_ < 100) f_.datBroke = datDay;
  return bets;
}

Figures Bettor::Finish() const {
  Figures f = f_;
  if (f.stake > 0) f.ret = static_cast<double>(f.payout) / static_cast<double>(f.stake);
  if (const auto ci = BootstrapReturn(f.days, s_.intDraws, s_.lngSeed)) {
    f.ciLo = ci->first;
    f.ciHi = ci->second;
  }
  f.finalBankroll = bankroll_;
  return f;
}

std::optional<std::pair<double, double>> BootstrapReturn(const std::vector<DayRow>& days, int draws,
                                                         quint64 seed) {
  std::vector<const DayRow*> bet;
  for (const DayRow& d : days) {
    if (d.stake > 0) bet.push_back(&d);
  }
  if (bet.empty() || draws <= 0) return std::nullopt;
  // mt19937_64's sequence is fixed by the language for a seed; the index is
  // taken from its top bits so that no library's distribution comes in.
  std::mt19937_64 random(seed);
  const auto n = static_cast<quint64>(bet.size());
  std::vector<double> returns;
  returns.reserve(static_cast<size_t>(draws));
  for (int d = 0; d < draws; ++d) {
    qint64 stake = 0, payout = 0;
    for (quint64 i = 0; i < n; ++i) {
      const DayRow& day = *bet[static_cast<size_t>((random() >> 11) % n)];
      stake += day.stake;
      payout += day.payout;
    }
    returns.push_back(static_cast<double>(payout) / static_cast<double>(stake));
  }
  std::sort(returns.begin(), returns.end());
  const auto at = [&returns, draws](double q) {
    const auto rank = static_cast<qint64>(std::ceil(q * draws));
    return returns[static_cast<size_t>(std::clamp<qint64>(rank - 1, 0, draws - 1))];
  };
  return std::make_pair(at(0.025), at(0.975));
}

// ---- The threshold chosen walk-forward ----

std::vector<double> ThresholdCandidates(double dblUser) {
  std::vector<double> c;
  for (int t = 10; t <= 20; ++t) c.push_back(t / 10.0);
  if (std::none_of(c.begin(), c.end(), [dblUser](double x) { return std::abs(x - dblUser) < 1e-9; }))
    c.push_back(dblUser);
  std::sort(c.begin(), c.end());
  return c;
}

ThresholdWalk::ThresholdWalk(const Settings& settings, std::vector<double> candidates)
    : candidates_(std::move(candidates)) {
  std::sort(candidates_.begin(), candidates_.end());
  bettors_.reserve(candidates_.size());
  for (double t : candidates_) {
    Settings s = settings;
    s.dblMinEV = t;
    bettors_.emplace_back(s);
  }
}

double ThresholdWalk::LowestThreshold() const {
  return candidates_.empty() ? std::numeric_limits<double>::infinity() : candidates_.front();
}

void ThresholdWalk::Race(double datDay, const Offer& offer) {
  if (!offer.looked || candidates_.empty()) return;
  const double first = vt::DateSerial(vt::Year(datDay), vt::Month(datDay), 1);
  if (months_.empty() || months_.back() != first) {
    months_.push_back(first);
    tally_.emplace_back(candidates_.size());
  }
  std::vector<Tally>& month = tally_.back();
  // The candidates ascend and the offer's best ticket comes first: from the
  // first candidate it falls short of, none bets this race (and what a race
  // without bets leaves in a Bettor, its day begun, the drawdown, is not
  // read here).
  const double top = offer.bets.empty() ? -1.0 : offer.bets.front().ev;
  for (size_t c = 0; c < bettors_.size() && market::ReachesThreshold(top, candidates_[c]); ++c) {
    for (const Bet& bet : bettors_[c].Race(datDay, offer)) {
      ++month[c].bets;
      if (bet.payout > 0 && !bet.refund) ++month[c].hits;  // a refund is paid back, not a hit
      month[c].stake += bet.stake;
      month[c].payout += bet.payout;
    }
  }
}

ThresholdFigures ThresholdWalk::Finish() const {
  ThresholdFigures f;
  f.candidates = candidates_;
  // The best 回収率 of the sums so far (among candidates that bet); a tie
  // to the lower threshold, the first met.
  const auto best = [this](const std::vector<Tally>& sums) -> std::optional<size_t> {
    std::optional<size_t> at;
    double top = 0;
    for (size_t c = 0; c < candidates_.size(); ++c) {
      if (sums[c].stake <= 0) continue;
      const double r = static_cast<double>(sums[c].payout) / static_cast<double>(sums[c].stake);
      if (!at || r > top) {
        at = c;
        top = r;
      }
    }
    return at;
  };
  std::vector<Tally> before(candidates_.size());
  for (size_t m = 0; m < months_.size(); ++m) {
    ThresholdMonth row;
    row.datFrom = months_[m];
    if (const std::optional<size_t> c = best(before)) {
      const Tally& t = tally_[m][*c];
      row.threshold = candidates_[*c];
      row.bets = t.bets;
      row.hits = t.hits;
      row.stake = t.stake;
      row.payout = t.payout;
      f.bets += t.bets;
      f.hits += t.hits;
      f.stake += t.stake;
      f.payout += t.payout;
    }
    f.months.push_back(row);
    for (size_t c = 0; c < candidates_.size(); ++c) {
      before[c].stake += tally_[m][c].stake;
      before[c].payout += tally_[m][c].payout;
    }
  }
  if (const std::optional<size_t> c = best(before)) {
    f.bestThreshold = candidates_[*c];
    f.bestReturn = static_cast<double>(before[*c].payout) / static_cast<double>(before[*c].stake);
  }
  return f;
}

// ---- The days bet in closing order ----

ValueBook::ValueBook(const Settings& settings, std::function<void(const Bet&)> onBet)
    : bettor_(settings), walk_(settings, ThresholdCandidates(settings.dblMinEV)), onBet_(std::move(onBet)) {}

double ValueBook::LowestThreshold() const {
  return std::min(bettor_.settings().dblMinEV, walk_.LowestThreshold());
}

void ValueBook::Race(double datDay, Offer offer) {
  if (!offers_.empty() && datDay != day_) BetDay();
  day_ = datDay;
  offers_.push_back(std::move(offer));
}

void ValueBook::Finish() { BetDay(); }

void ValueBook::BetDay() {
  std::stable_sort(offers_.begin(), offers_.end(),
                   [](const Offer& a, const Offer& b) { return a.datClosing < b.datClosing; });
  for (const Offer& offer : offers_) {
    for (const Bet& bet : bettor_.Race(day_, offer)) onBet_(bet);
    walk_.Race(day_, offer);
  }
  offers_.clear();
}

ThresholdFigures ValueBook::thresholds() const { return walk_.Finish(); }

// ---- The run ----

namespace {

// A race's final odds kept small: the lower odds of every combination of
// every kind in combination order (0: none), the kinds held.
struct PackedOdds {
  std::array<float, 212> odds{};
  quint8 held = 0;
};
constexpr std::array<size_t, 8> kOffsets = {0, 30, 45, 60, 180, 200, 206, 212};

PackedOdds Pack(const finalodds::StoredOdds& s) {
  PackedOdds p;
  for (int k = 1; k <= odds::kBetKindCount; ++k) {
    if (!s.blnHeld.has(k)) continue;
    p.held |= static_cast<quint8>(1u << (k - 1));
    const std::span<const odds::OddsData> t = s.tables.Table(k);
    for (size_t i = 0; i < t.size(); ++i) {
      const odds::OddsData& d = t[i];
      p.odds[kOffsets[U(k - 1)] + i] =
          d.Odds.hasValue() && d.Odds.value() > 0 ? static_cast<float>(d.Odds.value()) : 0.0f;
    }
  }
  return p;
}

void Unpack(const PackedOdds& p, odds::OddsTables& out) {
  out = Template();
  for (int k = 1; k <= odds::kBetKindCount; ++k) {
    if ((p.held & (1u << (k - 1))) == 0) continue;
    const std::span<odds::OddsData> t = out.Table(k);
    for (size_t i = 0; i < t.size(); ++i) {
      const float o = p.odds[kOffsets[U(k - 1)] + i];
      if (o > 0)
        t[i].Odds = static_cast<double>(o);
      else
        t[i].Odds = vt::null;
    }
  }
}

using OddsMap = std::unordered_map<qint32, PackedOdds>;

OddsMap ReadOdds(double datFrom, double datTo) {
  OddsMap map;
  vt::Database& db = basData::RaceDatabase;
  if (!finalodds::HasTable(db)) return map;
  finalodds::ScanRaces(db, basFunction::GetRaceIDFrom(datFrom), basFunction::GetRaceIDTo(datTo),
                       [&map](const finalodds::StoredOdds& s) {
                         if (!s.blnNoOdds) map.emplace(s.lngRaceID, Pack(s));
                       });
  return map;
}

// The boats that finished first, second and third (index, -1 unknown), and
// those refunded.
std::array<int, 3> Places(const basYosoCommon::YosoSenshuArray& senshu) {
  std::array<int, 3> place{-1, -1, -1};
  for (size_t i = 0; i < 6; ++i) {
    if (senshu[i].Ketsujo) continue;
    const int c = senshu[i].Chakujun.valueOr(0);
    if (c >= 1 && c <= 3) place[U(c - 1)] = static_cast<int>(i);
  }
  return place;
}
std::array<bool, 6> Refunded(const basYosoCommon::YosoSenshuArray& senshu) {
  return account::RefundedBoats(senshu);
}

// What the predicting thread leaves of a race for the calling thread.
struct Scored {
  bool hasOdds = false;
  odds::OddsTables tables;
  market::Chances chances;  // what the race is bet by
  bool orders = false;      // p and q hold the prediction's and the market's orders
  combined::Orders p, q;
  combined::FitRace fit;
  // Combined on the predicting thread (its month's weights were fitted
  // before): `combined` when they were (its tables, records, tickets and
  // chances the combination's), with the combination's chance of each winner.
  bool decided = false, combined = false;
  std::array<double, 6> combinedFirst{};
};

// Handed over by pointer: a race's tables and orders are some 15 kB.
class ScoredRaces {
 public:
  void Put(qint32 id, std::unique_ptr<Scored> s) {
    const std::lock_guard lock(mutex_);
    races_[id] = std::move(s);
  }
  // The race's, or null.
  std::unique_ptr<Scored> Take(qint32 id) {
    const std::lock_guard lock(mutex_);
    auto it = races_.find(id);
    if (it == races_.end()) return nullptr;
    std::unique_ptr<Scored> out = std::move(it->second);
    races_.erase(it);
    return out;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<qint32, std::unique_ptr<Scored>> races_;
};

double LogChance(double p) { return std::log(std::max(p, 1e-12)); }

// When betting on a race closes (電話投票締切時刻 of its row), +inf when
// not stored.
double ClosingTime(yosorun::YosoRace& r) {
  const int column = r.Race.FindColumn(u"電話投票締切時刻"_s);
  if (column < 0) return std::numeric_limits<double>::infinity();
  r.Race.MoveFirst();
  if (r.Race.Eof()) return std::numeric_limits<double>::infinity();
  const vt::Variant v = r.Race.Value(column);
  return v.isNull() || v.isEmpty() ? std::numeric_limits<double>::infinity() : v.toDouble();
}

// The months' weights of the learned prediction (combined::FitWalk); false
// when the user stopped the fit.
bool WalkMonths(const Request& request, yosorun::RunProgress& progress,
                std::vector<combined::Month>& months) {
  walkforward::FitSteps steps(progress, u"予想＋市場の学習中 . . . %1%"_s);
  try {
    const std::shared_ptr<const combined::WalkData> data = combined::ReadWalk(
        request.datFrom, request.datTo, request.intCombinedMonths, request.intModelMonths, steps);
    months =
        combined::FitWalk(*data, request.engine, steps, combined::kMinFitRaces, request.intModelMinRaces);
  } catch (...) {
    if (progress.Cancel()) return false;
    throw;
  }
  return true;
}

}  // namespace

double FitFrom(const Request& request) {
  if (!request.blnCombined) return request.datFrom;
  return vt::AddMonths(request.datFrom - vt::Day(request.datFrom) + 1, -request.intCombinedMonths);
}

double FirstFitDay(const Request& request) {
  const double from = FitFrom(request);
  const double before = request.datFrom - vt::Day(request.datFrom);  // the day before the first month
  vt::Database& db = basData::RaceDatabase;
  if (!request.blnCombined || before < from || !finalodds::HasTable(db)) return request.datFrom;
  for (const auto& [id, kinds] :
       finalodds::HeldKinds(db, basFunction::GetRaceIDFrom(from), basFunction::GetRaceIDTo(before))) {
    if ((kinds & finalodds::kHeldKindsBits) == 0) continue;  // a race recorded without odds
    const double day = basFunction::RaceIDDate(id);
    return day - vt::Day(day) + 1;
  }
  return request.datFrom;
}

Result Run(const Request& request, yosorun::RunProgress& progress) {
  return Run(request, progress, [](yosorun::YosoRace&) {});
}

namespace {

// Predicts the races the combination is fitted on before the period (those
// with final odds of the months before it, without tickets) and adds them
// to `fitRaces`; false when the run was stopped.
bool PredictFitRaces(const Request& request, yosorun::RunProgress& progress, const OddsMap& oddsMap,
                     yosorun::RunSpec spec, std::vector<combined::FitRace>& fitRaces) {
  const double fitFrom = FitFrom(request);
  const double fitTo = request.datFrom - vt::Day(request.datFrom);  // the day before the first month
  if (fitTo >= fitFrom && finalodds::HasTable(basData::RaceDatabase)) {
    spec.strStep = u"予想＋市場の学習用レースの予想中 . . ."_s;
    spec.intKinds = 0;  // no tickets: the fit reads the chances only
    spec.strListSQL = u"SELECT レースＩＤ FROM Ｔレース WHERE (競走成績 = True) And "_s +
                      basFunction::MakeRaceIDWhere(fitFrom, fitTo) + u" And レースＩＤ In ("_s +
                      finalodds::RacesWithOddsSQL() + u") ORDER BY レースＩＤ;"_s;
    ScoredRaces scored;
    spec.afterYoso = [&](yosorun::YosoRace& r) {
      const auto it = oddsMap.find(r.lngRaceID);
      if (it == oddsMap.end() || !r.Prediction.orders) return;
      auto owned = std::make_unique<Scored>();
      Scored& s = *owned;
      combined::Orders p, q;
      odds::OddsTables t;
      Unpack(it->second, t);
      if (!combined::SidesOf(r.Prediction.orders->chances, t, p, q)) return;
      s.fit = combined::MakeFitRace(basFunction::RaceIDDate(r.lngRaceID), p, q, Places(r.Senshu));
      scored.Put(r.lngRaceID, std::move(owned));
    };
    const bool done = yosorun::RunRaces(spec, progress, [&](yosorun::YosoRace& r) {
      const std::unique_ptr<Scored> s = scored.Take(r.lngRaceID);
      if (s && s->fit.place[0] >= 0) fitRaces.push_back(s->fit);
    });
    if (!done) return false;
  }
  return true;
}

}  // namespace

namespace {

// The months of a combined run and their weights, each fitted once, on the
// first race of its month, on the races of fit known by then. Only the
// calling thread fits, between the blocks the predicting threads read
// `Fitted` in.
class MonthWeights {
 public:
  MonthWeights(std::vector<combined::Month>& months, const std::vector<combined::FitRace>& fitRaces,
               bool blnFitted)
      : months_(months), fitRaces_(fitRaces), fitted_(months.size(), blnFitted ? 1 : 0) {}

  int MonthOf(double day) const {
    for (size_t i = 0; i < months_.size(); ++i) {
      if (day >= months_[i].datFrom && day <= months_[i].datTo) return static_cast<int>(i);
    }
    return -1;
  }
  // Whether the weights of the month of `day` are fitted already; on any
  // thread.
  bool Fitted(double day) const {
    const int i = MonthOf(day);
    return i >= 0 && fitted_[U(i)] != 0;
  }
  // The month's weights as they stand (null: none, or no month of `day`).
  const combined::Weights* FittedWeights(double day) const {
    const int i = MonthOf(day);
    if (i < 0) return nullptr;
    const std::optional<combined::Weights>& w = months_[U(i)].weights;
    return w ? &*w : nullptr;
  }
  // The weights of the month of `day`, fitted now when they are not yet;
  // the calling thread only.
  const combined::Weights* Of(double day) {
    const int i = MonthOf(day);
    if (i < 0) return nullptr;
    if (!fitted_[U(i)]) {
      fitted_[U(i)] = 1;
      combined::FitMonth(months_[U(i)], fitRaces_);
    }
    return FittedWeights(day);
  }

 private:
  std::vector<combined::Month>& months_;
  const std::vector<combined::FitRace>& fitRaces_;
  std::vector<char> fitted_;
};

// Combines race `r` by weights `w` with its final odds, as the market
// combination combines every prediction (prediction::CombineWithMarket):
// its records and prediction, which the tickets are built from, and the
// chances it is bet by.
void CombineRace(yosorun::YosoRace& r, Scored& s, const combined::Weights& w) {
  if (!prediction::CombineWithMarket(r.Prediction, r.Senshu, {w, s.tables, 0})) return;
  s.chances = r.Prediction.orders->chances;
  s.combined = true;
  for (size_t i = 0; i < 6; ++i) s.combinedFirst[i] = r.Prediction.orders->win[i].valueOr(0.0);
}

// A tested race's chances and final odds, on the predicting thread; with
// the market's orders for a combined run, and combined already when its
// month's weights are fitted (every race of a block after the month's
// first), so that the tickets are built from the combination next. The
// others are combined on the calling thread, which fits a month on its
// first race.
std::unique_ptr<Scored> ScoreTested(yosorun::YosoRace& r, const OddsMap& oddsMap, bool blnCombined,
                                    const MonthWeights& weights) {
  auto s = std::make_unique<Scored>();
  s->chances = r.Prediction.TicketChances();
  const auto it = oddsMap.find(r.lngRaceID);
  if (it == oddsMap.end()) return s;
  s->hasOdds = true;
  Unpack(it->second, s->tables);
  if (!blnCombined || !combined::SidesOf(s->chances, s->tables, s->p, s->q)) return s;
  s->orders = true;
  const double day = basFunction::RaceIDDate(r.lngRaceID);
  s->fit = combined::MakeFitRace(day, s->p, s->q, Places(r.Senshu));
  if (weights.Fitted(day)) {
    s->decided = true;
    if (const combined::Weights* w = weights.FittedWeights(day)) CombineRace(r, *s, *w);
  }
  return s;
}

// The log-likelihoods of the winners summed over the races combined.
struct WinnerSums {
  double prediction = 0, market = 0, combined = 0;
};

// A tested race with orders on the calling thread: combined now when its
// month's weights were fitted by it (its tickets built again from the
// combination), its winner's chances summed, and the race kept for the fits
// of the months after it.
void CombineOnCaller(yosorun::YosoRace& r, Scored& s, MonthWeights& weights, const yosorun::RunSpec& spec,
                     Result& result, WinnerSums& sums, std::vector<combined::FitRace>& fitRaces) {
  if (!s.decided) {
    if (const combined::Weights* w = weights.Of(basFunction::RaceIDDate(r.lngRaceID)); w != nullptr) {
      CombineRace(r, s, *w);
      basYosoCommon::CalcRaceFunaken(r.Funaken, r.Senshu, r.Prediction, r.Race, r.intStarters, spec.caller,
                                     spec.intKinds);
    }
  }
  const int winner = Places(r.Senshu)[0];
  if (s.combined && winner >= 0 && s.q.known[0]) {
    ++result.likelihood.races;
    sums.prediction += LogChance(s.p.first[U(winner)]);
    sums.market += LogChance(s.q.first[U(winner)]);
    sums.combined += LogChance(s.combinedFirst[U(winner)]);
  }
  if (s.fit.place[0] >= 0) fitRaces.push_back(s.fit);
}

// The combination's months, and its races of fit before the period: the
// learned prediction's weights fitted first, as the odds window fits them,
// on races each predicted by a model not fitted on it; the soft
// prediction's races of fit predicted now (without tickets), its months
// fitted as their first races come. False when the run was stopped.
bool PrepareMonths(const Request& request, yosorun::RunProgress& progress, const OddsMap& oddsMap,
                   const yosorun::RunSpec& spec, bool blnWalk, Result& result,
                   std::vector<combined::FitRace>& fitRaces) {
  if (blnWalk) return WalkMonths(request, progress, result.months);
  if (!request.blnCombined) return true;
  if (!PredictFitRaces(request, progress, oddsMap, spec, fitRaces)) return false;
  for (const basYosoLearn::WalkMonth& m :
       basYosoLearn::WalkForwardMonths(request.datFrom, request.datTo, request.intCombinedMonths))
    result.months.push_back({m.datFrom, m.datTo, m.fitFrom, m.fitTo, 0, std::nullopt});
  return true;
}

yosorun::RunSpec BaseSpec(const Request& request) {
  yosorun::RunSpec spec;
  spec.strEntrantQuery = u"Ｑ予想集計用出走表"_s;
  spec.caller = basYosoCommon::FunakenCaller::AfterRace;
  spec.intThreads = request.intThreads;
  spec.modelOf = request.modelOf;
  spec.blnExplain = request.blnExplain;
  spec.predictor = request.predictor;
  return spec;
}

// The races tested, with their payouts.
yosorun::RunSpec TestSpec(const Request& request) {
  yosorun::RunSpec spec = BaseSpec(request);
  spec.strStep = u"期待値買いのレースの予想中 . . ."_s;
  spec.blnPayouts = true;
  if (request.strListSQL.isEmpty()) {
    clsJokenRace JokenRace;
    spec.strListSQL = account::MakeResultSQL(JokenRace, request.datFrom, request.datTo);
  } else {
    spec.strListSQL = request.strListSQL;
  }
  return spec;
}

}  // namespace

Result Run(const Request& request, yosorun::RunProgress& progress,
           const std::function<void(yosorun::YosoRace&)>& each) {
  const std::shared_ptr<const prediction::Predictor>& predictor = request.predictor;
  if (!predictor) vt::Raise(vt::ErrFailure, u"予想方法が指定されていません。"_s);
  if (!predictor->GivesChances()) {
    vt::Raise(vt::ErrFailure, u"期待値買いには確率で予想する予想方法（ソフト予想、学習予想）が必要です。"_s);
  }
  CheckSettings(request.settings);
  Result result;
  progress.ShowStep(u"最終オッズの読み込み中 . . ."_s);
  const OddsMap oddsMap = ReadOdds(FitFrom(request), request.datTo);

  // The combination's races of fit: those with odds of the months fitted
  // before the period, then the races tested as they come, so that a
  // month's weights, fitted when its first race comes, read every race with
  // odds before it and none of its own.
  std::vector<combined::FitRace> fitRaces;
  const bool walk = request.blnCombined && predictor->PredictsIn() == prediction::Mode::Learned;
  if (!PrepareMonths(request, progress, oddsMap, BaseSpec(request), walk, result, fitRaces)) {
    result.stopped = true;
    return result;
  }
  MonthWeights weights(result.months, fitRaces, walk);

  yosorun::RunSpec spec = TestSpec(request);
  spec.predictor = predictor;
  ScoredRaces scored;
  spec.afterYoso = [&](yosorun::YosoRace& r) {
    scored.Put(r.lngRaceID, ScoreTested(r, oddsMap, request.blnCombined, weights));
  };
  // What the bets would have been paid at the last live odds kept.
  account::LiveOddsTally live;
  live.LoadOdds(basData::RaceDatabase, basFunction::GetRaceIDFrom(request.datFrom),
                basFunction::GetRaceIDTo(request.datTo));
  ValueBook book(request.settings, [&live](const Bet& bet) {
    live.AddBet({bet.lngRaceID, bet.intRensho, bet.intKumiban, bet.stake, bet.refund,
                 bet.refund ? 0 : bet.payout * 100 / bet.stake});
  });
  WinnerSums sums;
  const bool done = yosorun::RunRaces(spec, progress, [&](yosorun::YosoRace& r) {
    ++result.racesTested;
    std::unique_ptr<Scored> taken = scored.Take(r.lngRaceID);
    if (!taken) taken = std::make_unique<Scored>();
    Scored& s = *taken;
    if (s.hasOdds && s.orders) CombineOnCaller(r, s, weights, spec, result, sums, fitRaces);
    if (s.hasOdds && (!request.takes || request.takes(r))) {
      ++result.racesWithOdds;
      // One offer, at the lowest threshold, for the user's and every
      // candidate's; bet when its day ends, in closing order.
      Offer offer =
          MakeOffer(r.lngRaceID, request.settings.intKinds, book.LowestThreshold(), s.chances, s.tables,
                    Refunded(r.Senshu), [&r](int intShoshiki, int intKumiban, qint64& lngPayout) {
                      return r.FindPayout(intShoshiki, intKumiban, lngPayout);
                    });
      offer.datClosing = ClosingTime(r);
      book.Race(basFunction::RaceIDDate(r.lngRaceID), std::move(offer));
    }
    each(r);
  });
  result.stopped = !done;
  // Months without a race tested: fitted all the same, for the record.
  for (const combined::Month& m : result.months) weights.Of(m.datFrom);
  if (result.likelihood.races > 0) {
    const double n = result.likelihood.races;
    result.likelihood.prediction = sums.prediction / n;
    result.likelihood.market = sums.market / n;
    result.likelihood.combined = sums.combined / n;
  }
  book.Finish();
  result.figures = book.figures();
  result.thresholds = book.thresholds();
  result.live = live.Result();
  return result;
}

}  // namespace valuebet

/*
 * Gives races already in a database made-up final odds and, on request, matching payouts, and
 * turns strengths into ticket chances. WriteMarket first reads the finishes, then draws a strength
 * for each starter of a race, prices three bet kinds from the strengths and stores them. The
 * payouts are taken from the same odds table, so stake and return agree.
 */
#include "support/valueodds.h"

#include <array>
#include <cmath>
#include <map>

#include "common/basFunction.h"
#include "data/finalodds.h"
#include "data/oddstables.h"
#include "support/racefixture.h"
#include "support/seededrandom.h"

using namespace Qt::StringLiterals;

namespace valuetest {

namespace {

// Box-Muller transform of two uniform draws. The floor under u keeps the logarithm finite when a
// draw is 0.
double Normal(vtgen::Rng& rng) {
  const double u = std::max(rng.Real(), 1e-12), v = rng.Real();
  return std::sqrt(-2 * std::log(u)) * std::cos(6.283185307179586 * v);
}

// The odds the market pays back 75 % of a chance at, to the tenth, within
// what the site shows and the store keeps.
double OddsOf(double chance) {
  // A chance of 0.2 gives 3.75, cut down to 3.7; a chance of 0.9 gives 0.8, raised to 1.0.
  return std::min(odds::kMaxSiteOdds, std::max(1.0, std::floor(0.75 / chance * 10) / 10));
}

}  // namespace

int WriteMarket(vt::Database& db, double datFrom, double datTo, const MarketSpec& spec) {
  // A new entry starts as six zeros, so a boat without a row or with a null finish counts as not
  // starting.
  std::map<qint32, std::array<int, 6>> finishes;
  {
    vt::Recordset rs =
        db.OpenRecordset(u"SELECT レースＩＤ, 艇番, 着順 FROM Ｔ出走選手 WHERE レースＩＤ Between %1 And %2"_s
                                 .arg(basFunction::GetRaceIDFrom(datFrom))
                                 .arg(basFunction::GetRaceIDTo(datTo)) +
                             u" ORDER BY レースＩＤ, 艇番"_s,
                         vt::RecordsetType::ForwardOnly);
    for (; !rs.Eof(); rs.MoveNext()) {
      const int boat = rs.Fields(1).Value().toInt();
      if (boat < 1 || boat > 6) continue;
      finishes[rs.Fields(0).Value().toInt()][static_cast<size_t>(boat - 1)] =
          rs.Fields(2).Value().toNullableInt().valueOr(0);
    }
    rs.Close();
  }
  finalodds::EnsureTable(db);
  const odds::BetKindSet kinds = odds::BetKindSet::Of({odds::kNirentan, odds::kSanrentan, odds::kTansho});
  db.BeginTrans();
  int written = 0;
  for (const auto& [id, finish] : finishes) {
    // Seeded by race ID, so a race gets the same odds whatever range of days it is written with.
    vtgen::Rng rng(vtgen::Hash(spec.seed, {id}));
    std::array<double, 6> s{};
    std::array<int, 3> placed{-1, -1, -1};
    for (size_t i = 0; i < 6; ++i) {
      const int f = finish[i];
      if (f < 1 || f > 6) continue;
      if (f <= 3) placed[static_cast<size_t>(f - 1)] = static_cast<int>(i);
      // First, second and third give 1, 2/3 and 1/3, the rest 0. Each frame further out also
      // lowers the log strength by 0.25.
      const double z = f <= 3 ? (4.0 - f) / 3 : 0.0;
      s[i] = std::exp(spec.skill * z + spec.noise * Normal(rng) - 0.25 * static_cast<double>(i));
    }
    double total = 0;
    for (double x : s) total += x;
    // Without a starter there is nothing to price; the race is neither stored nor counted.
    if (!(total > 0)) continue;
    odds::OddsTables t;
    odds::InitOddsTable(t);
    for (size_t i = 0; i < 6; ++i) {
      if (s[i] > 0) t.OddsTansho[i].Odds = OddsOf(s[i] / total);
    }
    for (odds::OddsData& d : t.Odds2Tan) {
      // The digits of Kumiban are the boats in order: 31 gives a = 2 and b = 0. Once the winner is
      // out, the second boat's chance is its share of the remaining strength.
      const size_t a = static_cast<size_t>(d.Kumiban / 10 - 1), b = static_cast<size_t>(d.Kumiban % 10 - 1);
      if (s[a] > 0 && s[b] > 0) d.Odds = OddsOf(s[a] / total * s[b] / (total - s[a]));
    }
    for (odds::OddsData& d : t.Odds3Tan) {
      const size_t a = static_cast<size_t>(d.Kumiban / 100 - 1),
                   b = static_cast<size_t>(d.Kumiban / 10 % 10 - 1),
                   c = static_cast<size_t>(d.Kumiban % 10 - 1);
      if (s[a] > 0 && s[b] > 0 && s[c] > 0)
        d.Odds = OddsOf(s[a] / total * s[b] / (total - s[a]) * s[c] / (total - s[a] - s[b]));
    }
    finalodds::StoreRace(db, id, t, kinds, vt::null);
    ++written;
    // Payouts need all three first places filled; the odds above are stored either way.
    if (!spec.payouts || placed[0] < 0 || placed[1] < 0 || placed[2] < 0) continue;
    const auto pay = [&](int shoshiki, int kumiban, const vt::Nullable<double>& o) {
      testing_race::AddRow(db, u"Ｔ払戻金"_s,
                           {{u"レースＩＤ"_s, id},
                            {u"勝式コード"_s, shoshiki},
                            {u"点目"_s, 1},
                            {u"的中舟券"_s, kumiban},
                            {u"払戻金"_s, static_cast<qint64>(std::llround(o.valueOr(0) * 100))}});
    };
    // Back from indexes to boat numbers, to find the winning tickets. Odds of 3.7 pay 370.
    const int w = placed[0] + 1, x = placed[1] + 1, y = placed[2] + 1;
    pay(1, w, t.OddsTansho[static_cast<size_t>(w - 1)].Odds);
    for (const odds::OddsData& d : t.Odds2Tan) {
      if (d.Kumiban == w * 10 + x) pay(21, d.Kumiban, d.Odds);
    }
    for (const odds::OddsData& d : t.Odds3Tan) {
      if (d.Kumiban == w * 100 + x * 10 + y) pay(31, d.Kumiban, d.Odds);
    }
  }
  db.CommitTrans();
  return written;
}

// Needs at least three strengths above 0: with only two, the last division would be 0 by 0. Cells
// that repeat a boat stay null.
void PlackettLuceChances(const std::array<double, 6>& strengths, market::Chances& out) {
  const std::array<double, 6>& w = strengths;
  double total = 0;
  for (double x : w) total += x;
  basYosoDefault::SanrentanTable s;
  basYosoDefault::NirentanTable n;
  for (auto& t : s)
    for (auto& row : t) row.fill(vt::null);
  for (auto& row : n) row.fill(vt::null);
  for (size_t a = 0; a < 6; ++a)
    for (size_t b = 0; b < 6; ++b)
      for (size_t c = 0; c < 6; ++c) {
        if (a == b || a == c || b == c) continue;
        const double pa = w[a] / total, pb = w[b] / (total - w[a]), pc = w[c] / (total - w[a] - w[b]);
        s[a][b][c] = pa * pb * pc;
        n[a][b] = pa * pb;
      }
  market::ChancesFromOrders(s, n, out);
}

}  // namespace valuetest

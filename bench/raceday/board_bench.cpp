// One pass of the race day's board over a generated day of 200 races (20
// venues of 10 races, fields from the prediction tests' generator, half of
// them with their exhibition in): every race predicted by the soft method
// and its tickets valued at the last live odds kept of every kind (a market
// of Plackett–Luce strengths after a take of 25 %), the first 50 races
// settled with final odds and payouts. BM_BoardPass is the reading of the
// board (board::LoadBoard); BM_BoardReloadCombined a reading with the
// market combined with every race's odds; BM_BoardWindowRefresh the
// window's reading and fill of its grid. The target is under 1 s on two processors:
//
//   taskset -c 0,1 build/bench/bench_raceday

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <ctime>
#include <optional>
#include <random>

#include "common/basFunction.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/finalodds.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "prediction/combined.h"
#include "raceday/board.h"
#include "raceday/dayprediction.h"
#include "raceday/frmToday.h"
#include "support/benchmain.h"
#include "support/racefixture.h"
#include "support/storedodds.h"
#include "support/testsession.h"
#include "support/valueodds.h"
#include "support/viewhost.h"
#include "support/yoso_race.h"

namespace {

using namespace Qt::StringLiterals;

const double kDay = vt::ToSerial(2024, 5, 10);
constexpr int kVenues = 20;
constexpr int kRacesPerVenue = 10;
constexpr int kSettled = 50;  // the first races by their close

// The market's odds of every kind for a field of strengths: 0.75 / chance,
// to the tenth; 拡連複 and 複勝 a range of half as much again above.
odds::OddsTables MarketOdds(const std::array<double, 6>& strengths) {
  market::Chances chances;
  valuetest::PlackettLuceChances(strengths, chances);
  odds::OddsTables t;
  odds::InitOddsTable(t);
  for (int k = odds::kNirentan; k <= odds::kFukusho; ++k) {
    const std::span<const double> c = chances.Table(k);
    std::span<odds::OddsData> table = t.Table(k);
    const double scale = market::WinningCombinations(k);
    for (size_t i = 0; i < table.size(); ++i) {
      const double o = std::max(1.0, std::round(7.5 * scale / std::max(c[i], 1e-4)) / 10.0);
      table[i].Odds = std::min(o, 9999.0);
      if (odds::BetKindOf(k).range) table[i].OddsMax = std::min(o * 1.5, 9999.0);
    }
  }
  return t;
}

// The day in a new race database, in use.
const QString& DayDatabase() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString file = dir.filePath(u"Race.mdb"_s);
    raceschema::CreateRaceDatabase(file, raceschema::kModeNormal);
    vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(file, true);
    testing_race::RaceRows rows(db);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> strength(0.3, 3.0);
    db.BeginTrans();
    const odds::BetKindSet all = odds::BetKindSet::All();
    for (int v = 1; v <= kVenues; ++v) {
      const int jyo = (v - 1) % 24 + 1;
      rows.Meeting(v, jyo, kDay, 1, {{u"グレードコード"_s, v % 5 + 1}});
      for (int r = 1; r <= kRacesPerVenue; ++r) {
        // Closes every 30 minutes from 10:00, the venues 1 minute apart.
        const double close = kDay + (600 + (r - 1) * 30 + v) / 1440.0;
        const bool settled = (r - 1) * kVenues + v <= kSettled;
        const yosotest::GeneratedRace race = yosotest::GenerateRace(rng);
        const qint32 id = rows.Race(kDay, jyo, r,
                                    {{u"電話投票締切時刻"_s, vt::Variant::Date(close)},
                                     {u"Ｒグレードコード"_s, v % 5 + 1},
                                     {u"競走成績"_s, settled},
                                     {u"Ｓ展示入力"_s, (v + r) % 2 == 0},
                                     {u"単勝発売"_s, 1},
                                     {u"複勝発売"_s, 1},
                                     {u"二連単発売"_s, 1},
                                     {u"二連複発売"_s, 1},
                                     {u"拡連複発売"_s, 1},
                                     {u"三連単発売"_s, 1},
                                     {u"三連複発売"_s, 1}});
        for (int b = 0; b < 6; ++b) {
          testing_race::Fields f = yosotest::EntrantFields(race.senshu[static_cast<size_t>(b)]);
          if (settled) {
            for (auto& [name, value] : f) {
              if (name == u"着順"_s) value = b + 1;
            }
          }
          rows.Entrant(id, b + 1, 4001 + (v * 6 + b) % 1500, f);
          rows.InputReference(id, b + 1);
        }
        std::array<double, 6> w{};
        for (double& x : w) x = strength(rng);
        const odds::OddsTables market = MarketOdds(w);
        finalodds::StoreLiveRace(db, id, market, all, close - 2 / 1440.0);
        if (settled) {
          finalodds::StoreRace(db, id, market, all, close + 1 / 1440.0);
          testing_race::AddRow(db, u"Ｔ払戻金"_s,
                               {{u"レースＩＤ"_s, id},
                                {u"勝式コード"_s, 1},
                                {u"点目"_s, 1},
                                {u"的中舟券"_s, 1},
                                {u"払戻金"_s, static_cast<qint64>(market.OddsTansho[0].Odds.value() * 100)}});
        }
      }
    }
    db.CommitTrans();
    db.Close();
    return file;
  }();
  return path;
}

void UseDay() {
  if (!basData::RaceDatabase.IsNothing()) basData::RaceDatabase.Close();
  yosotest::UseRaceDatabase(DayDatabase());
  basData::intYosoMode = 1;
}

void BM_BoardPass(benchmark::State& state) {
  UseDay();
  board::Board b;
  double cpu = 0;
  for (auto _ : state) {
    const std::clock_t start = std::clock();
    // A board opened afresh, every race of the day predicted (not taken
    // from the predictions the last pass kept in the database).
    raceday::DayPredictions predictions(kDay, testsupport::StoredSession);
    predictions.Forget();
    b = board::LoadBoard(kDay, kDay + 0.55, 1.0, predictions);
    cpu += static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    benchmark::DoNotOptimize(b.tally.curReturn);
  }
  size_t tickets = 0;
  for (const board::BoardRow& r : b.rows) tickets += r.tickets.size();
  state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
  state.counters["races"] = static_cast<double>(b.rows.size());
  state.counters["tickets"] = static_cast<double>(tickets);
  state.counters["settled_stake"] = static_cast<double>(b.tally.curStake);
}
BENCHMARK(BM_BoardPass)->Unit(benchmark::kMillisecond);

// The board read again with the day's predictions held (what each reading
// of an open board costs once its races are predicted).
void BM_BoardReload(benchmark::State& state) {
  UseDay();
  raceday::DayPredictions predictions(kDay, testsupport::StoredSession);
  board::Board b = board::LoadBoard(kDay, kDay + 0.55, 1.0, predictions);
  double cpu = 0;
  for (auto _ : state) {
    const std::clock_t start = std::clock();
    b = board::LoadBoard(kDay, kDay + 0.55, 1.0, predictions);
    cpu += static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    benchmark::DoNotOptimize(b.tally.curReturn);
  }
  state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
  state.counters["races"] = static_cast<double>(b.rows.size());
}
BENCHMARK(BM_BoardReload)->Unit(benchmark::kMillisecond);

// The same reading with the combination with the market in force: every
// race's tickets valued by its prediction combined with its odds
// (prediction::CombineWithMarket, by weights given here rather than fitted).
void BM_BoardReloadCombined(benchmark::State& state) {
  UseDay();
  combined::Weights w;
  for (combined::StageWeights& s : w.stage) s = {0.6, 0.5};
  const raceday::WeightsSource weights = [w](double, const prediction::PredictionMethod&) {
    combined::LiveModel live;
    live.weights = w;
    live.races = 1000;
    return std::optional<combined::LiveModel>(live);
  };
  raceday::DayPredictions predictions(kDay, testsupport::StoredSession);
  board::Board b = board::LoadBoard(kDay, kDay + 0.55, 1.0, predictions, weights);
  double cpu = 0;
  for (auto _ : state) {
    const std::clock_t start = std::clock();
    b = board::LoadBoard(kDay, kDay + 0.55, 1.0, predictions, weights);
    cpu += static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    benchmark::DoNotOptimize(b.tally.curReturn);
  }
  int combinedRows = 0;
  for (const board::BoardRow& r : b.rows) combinedRows += r.blnMarket ? 1 : 0;
  state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
  state.counters["races"] = static_cast<double>(b.rows.size());
  state.counters["combined"] = combinedRows;
}
BENCHMARK(BM_BoardReloadCombined)->Unit(benchmark::kMillisecond);

void BM_BoardWindowRefresh(benchmark::State& state) {
  UseDay();
  const QDateTime now(QDate(2024, 5, 10), QTime(13, 12));
  vt::SetClock([now] { return now; });
  testsupport::ViewHost host;
  frmToday::ShowForm();
  frmToday* f = frmToday::Instance();
  for (auto _ : state) {
    f->RefreshRaces();
    benchmark::DoNotOptimize(f->Data().rows.size());
  }
  host.CloseViews();
  vt::SetClock({});
}
BENCHMARK(BM_BoardWindowRefresh)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return vtbench::RunWidgetBenchmarks(argc, argv); }

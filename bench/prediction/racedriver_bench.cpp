// Time to predict one race as the windows and the back-test do: the race
// row and the entrant rows opened through the saved queries, the records
// loaded, the race scored, the tickets of the five bet kinds built. Per
// iteration one race of a database of generated races. Also the prediction
// from record sets already open, and the predicted course entry.
//
//   build/bench/bench_prediction --benchmark_filter=Race --benchmark_min_time=2

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <random>
#include <vector>

#include "common/globals.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoCommon.h"
#include "prediction/basYosoCourse.h"
#include "prediction/raceprediction.h"
#include "prediction/session.h"
#include "support/racefixture.h"
#include "support/testsession.h"
#include "support/yoso_race.h"

namespace {

using basYosoCommon::YosoSenshuArray;

// Together with the 24 venues these fix the number of races. BM_RaceFromOpenRecordSets indexes the
// first 200 without a check, so 24 x kDays x kRacesPerDay must stay at 200 or more.
constexpr int kDays = 5;
constexpr int kRacesPerDay = 10;

// A race database of generated races: a meeting at each venue, ten races a
// day (24 x 5 x 10 = 1200 races).
class RaceDatabase {
 public:
  RaceDatabase() {
    const QString path = dir_.filePath(QStringLiteral("DezaZavo.mdb"));
    raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
    db_ = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
    testing_race::RaceRows rows(db_);
    // The fixed seed makes every run generate the same races, so timings of different runs compare
    // like with like.
    std::mt19937 rng(20100601);
    const double first = vt::ToSerial(2010, 6, 1);
    // One transaction spans all the inserts, 1200 races with 7200 entrant rows, instead of a
    // commit for each row.
    db_.BeginTrans();
    for (int jyo = 1; jyo <= 24; ++jyo) {
      // 1 + jyo % 3 spreads the values 1 to 3 over the venues: venue 1 gets 2, venue 2 gets 3,
      // venue 3 gets 1.
      rows.Meeting(1000 + jyo, jyo, first, kDays, {{QStringLiteral("Ｓ展示ルール"), 1 + jyo % 3}});
      for (int day = 0; day < kDays; ++day) {
        for (int r = 1; r <= kRacesPerDay; ++r) {
          const yosotest::GeneratedRace race = yosotest::GenerateRace(rng);
          const qint32 id = rows.Race(first + day, jyo, r,
                                      {{QStringLiteral("Ｒグレードコード"), race.grade},
                                       {QStringLiteral("Ｓ展示入力"), false},
                                       {QStringLiteral("二連単発売"), 1},
                                       {QStringLiteral("二連複発売"), 1},
                                       {QStringLiteral("拡連複発売"), 1},
                                       {QStringLiteral("三連単発売"), 1},
                                       {QStringLiteral("三連複発売"), 1}});
          for (int i = 0; i < 6; ++i) {
            // Boats count from 1 and the array from 0. The numbers 4001 to 4006 recur in every
            // race; only the generated fields differ.
            rows.Entrant(id, i + 1, 4001 + i, yosotest::EntrantFields(race.senshu[static_cast<size_t>(i)]));
          }
          // The ids stand in order of venue, day and race, so each venue fills 50 consecutive
          // places.
          ids_.push_back(id);
        }
      }
    }
    db_.CommitTrans();
  }
  // Closes the database while its directory still exists; the members are destroyed only after
  // this body.
  ~RaceDatabase() { db_.Close(); }

  vt::Database& Db() { return db_; }
  const std::vector<qint32>& Races() const { return ids_; }

 private:
  // Declared first and so destroyed last: the directory is removed after db_ is gone.
  QTemporaryDir dir_;
  vt::Database db_;
  std::vector<qint32> ids_;
};

RaceDatabase& Database() {
  // Built on the first call and shared by the benchmarks here. They call this ahead of their
  // timing loops, which keeps the building out of the figures.
  static RaceDatabase db;
  return db;
}

// Sets process-wide state, so each benchmark calls it before its loop. The defaults go in first,
// then the mode: 1 is labelled the soft method, 2 the user method.
void UseMethod(int mode) {
  yosotest::UseDefaultSoftSettings();
  basData::lngUseDatabase = 1;
  basData::intYosoMode = static_cast<qint16>(mode);
}

// Loads the boats, scores them and builds the tickets, in that order: scoring needs the loaded
// senshu, and the tickets need the prediction and the count n that loading returned. The result, 0
// when there is no first probability, merely gives the caller a value to keep alive.
double Predict(vt::Recordset& race, vt::Recordset& shusohyo, YosoSenshuArray& senshu,
               basYosoCommon::RaceFunaken& funaken) {
  // Fetched anew for each race, so this cost is part of the time per iteration. ScoresSoft() is
  // passed on to the loading below.
  const std::shared_ptr<const prediction::Predictor> predictor = testsupport::StoredSession()->PredictorOf();
  const qint16 n = basYosoCommon::LoadYosoSenshu(senshu, shusohyo, false, predictor->ScoresSoft());
  const prediction::RacePrediction predicted = prediction::PredictBy(*predictor, senshu, race);
  basYosoCommon::CalcRaceFunaken(funaken, senshu, predicted, race, n,
                                 basYosoCommon::FunakenCaller::BeforeRace);
  return funaken.Kakuritsu[0].valueOr(0);
}

// Opening both queries, then the three steps.
void BM_RaceFromSavedQueries(benchmark::State& state) {
  RaceDatabase& db = Database();
  UseMethod(static_cast<int>(state.range(0)));
  YosoSenshuArray senshu;
  basYosoCommon::RaceFunaken funaken;
  size_t next = 0;
  for (auto _ : state) {
    const qint32 id = db.Races()[next];
    // Wraps after the last race, so any number of iterations stays in range; beyond 1200 the races
    // repeat.
    next = (next + 1) % db.Races().size();
    // Both record sets live for one iteration, so their destruction is timed along with their
    // opening.
    vt::Recordset race = yosotest::OpenRaceQuery(db.Db(), QStringLiteral("Ｑ開催＆レース"), id);
    vt::Recordset shusohyo = yosotest::OpenRaceQuery(db.Db(), QStringLiteral("Ｑ出走表"), id);
    benchmark::DoNotOptimize(Predict(race, shusohyo, senshu, funaken));
  }
  state.SetLabel(state.range(0) == 1 ? "soft method" : "user method");
}
BENCHMARK(BM_RaceFromSavedQueries)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The three steps on record sets already open (loading rewinds them).
void BM_RaceFromOpenRecordSets(benchmark::State& state) {
  RaceDatabase& db = Database();
  UseMethod(static_cast<int>(state.range(0)));
  struct Open {
    vt::Recordset race, shusohyo;
  };
  std::vector<Open> open;
  // These are the races of venues 1 to 4, at 50 a venue. All 400 record sets stay open through the
  // timing loop.
  for (size_t i = 0; i < 200; ++i) {
    const qint32 id = db.Races()[i];
    open.push_back({yosotest::OpenRaceQuery(db.Db(), QStringLiteral("Ｑ開催＆レース"), id),
                    yosotest::OpenRaceQuery(db.Db(), QStringLiteral("Ｑ出走表"), id)});
  }
  YosoSenshuArray senshu;
  basYosoCommon::RaceFunaken funaken;
  size_t next = 0;
  for (auto _ : state) {
    // A reference, so the open record sets themselves are used again when the index wraps after
    // 200 iterations.
    Open& o = open[next];
    next = (next + 1) % open.size();
    benchmark::DoNotOptimize(Predict(o.race, o.shusohyo, senshu, funaken));
  }
  state.SetLabel(state.range(0) == 1 ? "soft method" : "user method");
}
BENCHMARK(BM_RaceFromOpenRecordSets)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The predicted course entry of generated fields without start-exhibition
// courses.
void BM_YosoCourse(benchmark::State& state) {
  // A fixed seed again: the 256 fields are the same in each run. Both ends of the ranges below can
  // be drawn.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> average(100, 620);
  std::uniform_int_distribution<int> ability(35, 75);
  std::vector<basYosoCourse::ShinnyuSenshuArray> fields(256);
  for (auto& boats : fields) {
    for (auto& s : boats) {
      s.HeikinShinnyu = average(rng);
      s.WakuShinnyu = average(rng);
      s.NoryokuShisu = ability(rng);
    }
  }
  basYosoCourse::ShinnyuRace race;
  race.Jyo = 12;
  race.Hizuke = vt::ToSerial(2010, 6, 1);
  race.STenjiRule = 3;
  size_t next = 0;
  for (auto _ : state) {
    // A fresh copy each time, so whatever the call writes to boats never reaches the stored field.
    // The copying is included in the time.
    basYosoCourse::ShinnyuSenshuArray boats = fields[next];
    next = (next + 1) % fields.size();
    basYosoCourse::YosoCourse(boats, race);
    benchmark::DoNotOptimize(boats);
  }
}
BENCHMARK(BM_YosoCourse)->Unit(benchmark::kMicrosecond);

}  // namespace

#include "prediction/combinedlive.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <unordered_map>
#include <vector>

#include "common/basFunction.h"
#include "common/globals_db.h"
#include "data/finalodds.h"
#include "platform/dbengine.h"
#include "platform/processors.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoDefault.h"

using namespace Qt::StringLiterals;

namespace combined {

namespace {

size_t U(int i) { return static_cast<size_t>(i); }

class Silent final : public basYosoLearn::FitProgress {
 public:
  void Step(int, int) override {}
  bool Cancelled() override { return false; }
};

// The chances of a race's tickets as the race card gets them from the
// learned model: its finishing orders written into tables by boat.
void ModelChances(const basYosoLearn::LearnModel& model, const basYosoLearn::RaceFeatures& race,
                  market::Chances& out) {
  basYosoLearn::RaceProbabilities p;
  basYosoLearn::ChainProbabilities(race.tenji && basYosoLearn::TenjiFitted(model) ? model.tenji : model.pre,
                                   race, p);
  basYosoDefault::NirentanTable n;
  basYosoDefault::SanrentanTable s;
  for (auto& row : n) row.fill(vt::null);
  for (auto& table : s) {
    for (auto& row : table) row.fill(vt::null);
  }
  const int count = race.starters;
  for (int i = 0; i < count; ++i) {
    const auto a = U(race.boat[U(i)]);
    for (int j = 0; j < count; ++j) {
      if (j == i) continue;
      const auto b = U(race.boat[U(j)]);
      n[a][b] = p.second[U(i)][U(j)];
      for (int k = 0; k < count; ++k) {
        if (k == i || k == j) continue;
        s[a][b][U(race.boat[U(k)])] = p.third[U(i)][U(j)][U(k)];
      }
    }
  }
  market::ChancesFromOrders(s, n, out);
}

// The rows of stored final odds of the races from..to: a count that grows
// whenever odds of another race or kind are stored.
qint64 StoredRows(vt::Database& db, double datFrom, double datTo) {
  return finalodds::CountOddsRows(db, basFunction::GetRaceIDFrom(datFrom), basFunction::GetRaceIDTo(datTo));
}

struct Kept {
  QString database;
  const basYosoLearn::LearnModel* model = nullptr;
  double fitFrom = 0;
  qint64 rows = 0;
  LiveModel live;
};
std::vector<Kept>& KeptModels() {
  static std::vector<Kept> kept;
  return kept;
}
int g_fits = 0;

}  // namespace

LiveModel FitLive(const std::shared_ptr<const basYosoLearn::LearnModel>& model, double datDay, int intMonths,
                  int minRaces) {
  LiveModel out;
  out.model = model;
  out.minRaces = minRaces;
  const basYosoLearn::WalkMonth month = basYosoLearn::WalkForwardMonths(datDay, datDay, intMonths).front();
  out.fitFrom = month.fitFrom;
  out.fitTo = month.fitTo;
  vt::Database& db = basData::RaceDatabase;
  std::vector<FitRace> fit;
  if (model != nullptr && !db.IsNothing() && finalodds::HasTable(db)) {
    Silent progress;
    const std::vector<basYosoLearn::FitRace> races = basYosoLearn::ReadFitRaces(
        {out.fitFrom, out.fitTo}, u"レースＩＤ In ("_s + finalodds::RacesWithOddsSQL() + u')', progress);
    std::unordered_map<qint32, size_t> index;
    index.reserve(races.size());
    for (size_t i = 0; i < races.size(); ++i) index.emplace(races[i].lngRaceID, i);
    // The odds are read on this thread; the races' orders, tens of µs a
    // race by the learned model, worked out on several, a batch at a time,
    // each race in its place so that the fit reads them in race order.
    struct Pending {
      const basYosoLearn::FitRace* race = nullptr;
      market::Chances market;
    };
    std::vector<Pending> batch;
    constexpr size_t kBatch = 4096;
    batch.reserve(kBatch);
    const int threads = std::clamp(vt::ProcessorCount(), 1, 4);
    const auto flush = [&] {
      std::vector<FitRace> made(batch.size());
      std::vector<std::exception_ptr> errors(U(threads));
      const auto work = [&](size_t part, size_t from, size_t to) {
        try {
          Orders p, q;
          for (size_t i = from; i < to; ++i) {
            const basYosoLearn::FitRace& race = *batch[i].race;
            market::Chances mine;
            ModelChances(*model, race.features, mine);
            if (!PredictionOrders(mine, p)) continue;
            MarketOrders(batch[i].market, q);
            std::array<int, 3> place{-1, -1, -1};
            for (size_t st = 0; st < 3; ++st) {
              if (race.place[st] >= 0) place[st] = race.features.boat[U(race.place[st])];
            }
            made[i] = MakeFitRace(race.date, p, q, place);
          }
        } catch (...) {
          errors[part] = std::current_exception();
        }
      };
      const size_t chunk = (batch.size() + U(threads) - 1) / U(threads);
      {
        std::vector<std::jthread> others;
        for (size_t t = 1; t < U(threads); ++t)
          others.emplace_back(work, t, std::min(batch.size(), t * chunk),
                              std::min(batch.size(), (t + 1) * chunk));
        work(0, 0, std::min(batch.size(), chunk));
      }
      for (const std::exception_ptr& e : errors) {
        if (e) std::rethrow_exception(e);
      }
      for (const FitRace& r : made) {
        if (r.place[0] >= 0) fit.push_back(r);
      }
      batch.clear();
    };
    finalodds::ScanRaces(db, basFunction::GetRaceIDFrom(out.fitFrom), basFunction::GetRaceIDTo(out.fitTo),
                         [&](const finalodds::StoredOdds& stored) {
                           if (stored.blnNoOdds) return;
                           const auto it = index.find(stored.lngRaceID);
                           if (it == index.end()) return;
                           batch.push_back({&races[it->second], {}});
                           market::MarketChances(stored.tables, batch.back().market);
                           if (batch.size() == kBatch) flush();
                         });
    flush();
  }
  out.races = static_cast<int>(fit.size());
  if (out.races >= minRaces && out.races > 0) {
    std::vector<const FitRace*> all;
    all.reserve(fit.size());
    for (const FitRace& r : fit) all.push_back(&r);
    out.weights = Fit(all);
  } else {
    out.strReason = u"オッズのあるレース %1/%2"_s.arg(out.races).arg(minRaces);
  }
  return out;
}

LiveModel LiveModelFor(double datDay) {
  LiveModel out;
  if (basData::intYosoMode != basYosoLearn::kLearnMode) {
    out.strReason = u"学習予想でのみ使用可"_s;
    return out;
  }
  std::shared_ptr<const basYosoLearn::LearnModel> model = basYosoLearn::CurrentModel();
  if (model == nullptr) {
    out.strReason = u"学習予想のモデルなし"_s;
    return out;
  }
  const basYosoLearn::WalkMonth month =
      basYosoLearn::WalkForwardMonths(datDay, datDay, kLiveFitMonths).front();
  vt::Database& db = basData::RaceDatabase;
  const QString database = db.IsNothing() ? QString() : db.Name();
  const qint64 rows = StoredRows(db, month.fitFrom, month.fitTo);
  std::vector<Kept>& kept = KeptModels();
  for (const Kept& k : kept) {
    if (k.database == database && k.model == model.get() && k.fitFrom == month.fitFrom && k.rows == rows)
      return k.live;
  }
  ++g_fits;
  Kept k{database, model.get(), month.fitFrom, rows, FitLive(model, datDay)};
  // A session uses one database and model at a time: the weights of
  // others go.
  std::erase_if(kept, [&](const Kept& old) { return old.database != database || old.model != model.get(); });
  kept.push_back(k);
  return k.live;
}

void ForgetLiveModels() { KeptModels().clear(); }

int LiveFitCount() { return g_fits; }

bool CombinedChances(const Weights& w, const market::Chances& prediction, const odds::OddsTables& tables,
                     market::Chances& out) {
  Orders p, q, both;
  if (!PredictionOrders(prediction, p)) {
    out = market::Chances{};
    return false;
  }
  market::Chances theirs;
  market::MarketChances(tables, theirs);
  MarketOrders(theirs, q);
  Combine(w, p, q, both);
  OrderChances(both, out);
  return true;
}

}  // namespace combined

#include "prediction/combinedlive.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "common/basFunction.h"
#include "common/globals_db.h"
#include "data/finalodds.h"
#include "platform/atomicfile.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "platform/vberror.h"
#include "prediction/learn/engines.h"
#include "prediction/learn/fit.h"
#include "prediction/learn/inforce.h"
#include "prediction/learn/model.h"
#include "prediction/learn/modelfile.h"
#include "prediction/learn/walkforward.h"
#include "prediction/yosomode.h"

using namespace Qt::StringLiterals;

namespace combined {

namespace {

// The rows of stored final odds of the races from..to: a count that grows
// whenever odds of another race or kind are stored.
qint64 StoredRows(vt::Database& db, double datFrom, double datTo) {
  return finalodds::CountOddsRows(db, basFunction::GetRaceIDFrom(datFrom), basFunction::GetRaceIDTo(datTo));
}

// The SHA-256 of the model file of the model in force when it is of
// `engine`, "" otherwise: worked out once per model put in force.
QString ModelDigest(basYosoLearn::Engine engine) {
  const std::shared_ptr<const basYosoLearn::LearnModel> model = basYosoLearn::CurrentModel();
  if (!model || model->EngineKind() != engine) return QString();
  static std::mutex mutex;
  static std::weak_ptr<const basYosoLearn::LearnModel> last;
  static QString digest;
  const std::lock_guard lock(mutex);
  if (last.lock() != model) {
    digest = QString::fromLatin1(
        QCryptographicHash::hash(basYosoLearn::FormatModel(*model), QCryptographicHash::Sha256).toHex());
    last = model;
  }
  return digest;
}

LiveKey KeyOf(double datDay, const LiveFitSpec& spec, basYosoLearn::Engine engine) {
  const basYosoLearn::WalkMonth month =
      basYosoLearn::WalkForwardMonths(datDay, datDay, spec.intMonths).front();
  vt::Database& db = basData::RaceDatabase;
  LiveKey key;
  key.database = db.IsNothing() ? QString() : db.Name();
  key.fitFrom = month.fitFrom;
  key.fitTo = month.fitTo;
  key.rows = StoredRows(db, month.fitFrom, month.fitTo);
  key.engine = engine;
  key.model = ModelDigest(engine);
  key.intMonths = spec.intMonths;
  key.intModelMonths = spec.intModelMonths;
  key.minRaces = spec.minRaces;
  key.modelMinRaces = spec.modelMinRaces;
  return key;
}

// The engine of the model a prediction was made by: false, `reason` saying
// why, for a prediction of another mode or without a model.
bool EngineOfPrediction(const prediction::PredictionMethod& method, basYosoLearn::Engine& engine,
                        QString& reason) {
  if (method.mode != prediction::Mode::Learned) {
    reason = u"学習予想でのみ使用可"_s;
    return false;
  }
  if (!method.blnModel || !basYosoLearn::EngineFromName(method.strEngine, engine)) {
    reason = u"学習予想のモデルなし"_s;
    return false;
  }
  return true;
}

struct Kept {
  LiveKey key;
  LiveModel live;
};
std::vector<Kept>& KeptModels() {
  static std::vector<Kept> kept;
  return kept;
}
std::atomic<int> g_fits{0};
LiveFitSpec g_spec;

void Keep(const LiveKey& key, const LiveModel& live) {
  std::vector<Kept>& kept = KeptModels();
  // A session uses one database at a time: the weights of others go.
  std::erase_if(kept, [&](const Kept& old) { return old.key.database != key.database || old.key == key; });
  kept.push_back({key, live});
}

// What a fit gave: the weights of `races` races fitted on (none under the
// fewest it takes).
LiveModel Fitted(std::optional<Weights> weights, int races, const LiveKey& key) {
  LiveModel out;
  out.weights = std::move(weights);
  out.races = races;
  out.minRaces = key.minRaces;
  out.fitFrom = key.fitFrom;
  out.fitTo = key.fitTo;
  if (!out.weights) out.strReason = u"オッズのあるレース %1/%2"_s.arg(out.races).arg(key.minRaces);
  return out;
}

// ---- The file the weights are kept in ----
//
// A JSON object: "kind" and "version" (kKeptKind, kKeptVersion), the file
// name of the "database" fitted on, and "fits", one object per fit kept,
// the newest last: what it was fitted on ("engine", "model", "fitFrom" and
// "fitTo" as ISO dates, "oddsRows", "months", "modelMonths", "minRaces",
// "modelMinRaces") and what it gave ("races", and "weights", per stage the
// prediction's and the market's weight, null when none).

constexpr auto kKeptKind = "vantorel market weights";
constexpr int kKeptVersion = 1;
// Fits kept in the file: a month's for each engine for two years.
constexpr qsizetype kKeptFits = 72;
// A kept file larger than this is none (a fit is some 400 bytes).
constexpr qint64 kMaxKeptFile = 1024 * 1024;
// A weight beyond this is no fit's (the fit's weights of the logs of two
// chances stay within a few units) and refuses the fit kept.
constexpr double kMaxWeight = 100;
// The most races a fit of twelve months holds, far above any real count.
constexpr double kMaxRaces = 10'000'000;

QString IsoDate(double serial) { return vt::SerialToDate(serial).toString(Qt::ISODate); }

QJsonObject KeyJson(const LiveKey& key) {
  return {{u"engine"_s, basYosoLearn::EngineName(key.engine)},
          {u"model"_s, key.model},
          {u"fitFrom"_s, IsoDate(key.fitFrom)},
          {u"fitTo"_s, IsoDate(key.fitTo)},
          {u"oddsRows"_s, key.rows},
          {u"months"_s, key.intMonths},
          {u"modelMonths"_s, key.intModelMonths},
          {u"minRaces"_s, key.minRaces},
          {u"modelMinRaces"_s, key.modelMinRaces}};
}

// Whether the kept fit `fit` was fitted on what `key` is: every field of the
// key the same, none missing.
bool SameKey(const QJsonObject& fit, const LiveKey& key) {
  const QJsonObject want = KeyJson(key);
  for (auto it = want.begin(); it != want.end(); ++it) {
    if (fit.value(it.key()) != it.value()) return false;
  }
  return true;
}

// The file's object when it is a kept file of the database named `database`
// (its file name), else none: a file that does not read is none.
std::optional<QJsonObject> ReadKeptFile(const QString& path, const QString& database) {
  QByteArray bytes;
  if (QFileInfo(path).size() > kMaxKeptFile || !vt::ReadWholeFile(path, &bytes) || bytes.isEmpty())
    return std::nullopt;
  const QJsonDocument doc = QJsonDocument::fromJson(bytes);
  if (!doc.isObject()) return std::nullopt;
  QJsonObject o = doc.object();
  if (o.value(u"kind"_s).toString() != QLatin1StringView(kKeptKind) ||
      o.value(u"version"_s).toInt(-1) != kKeptVersion || o.value(u"database"_s).toString() != database ||
      !o.value(u"fits"_s).isArray())
    return std::nullopt;
  return o;
}

// A number of the file that must be whole and within [0, most].
bool WholeWithin(const QJsonValue& v, double most, int& out) {
  if (!v.isDouble()) return false;
  const double d = v.toDouble();
  if (!(d >= 0 && d <= most) || d != std::floor(d)) return false;
  out = static_cast<int>(d);
  return true;
}

// The weights of a kept fit of `key`, each value checked: none when one is
// missing, not a number or out of range, or when they disagree with the
// races counted.
std::optional<LiveModel> KeptFit(const QJsonObject& fit, const LiveKey& key) {
  int races = 0;
  if (!WholeWithin(fit.value(u"races"_s), kMaxRaces, races)) return std::nullopt;
  const QJsonValue w = fit.value(u"weights"_s);
  if (w.isNull()) {
    if (races >= key.minRaces) return std::nullopt;
    return Fitted(std::nullopt, races, key);
  }
  const QJsonArray stages = w.toArray();
  if (!w.isArray() || stages.size() != 3 || races < key.minRaces) return std::nullopt;
  Weights weights;
  for (qsizetype s = 0; s < 3; ++s) {
    const QJsonArray pair = stages[s].toArray();
    if (!stages[s].isArray() || pair.size() != 2) return std::nullopt;
    double values[2];
    for (qsizetype i = 0; i < 2; ++i) {
      if (!pair[i].isDouble()) return std::nullopt;
      values[i] = pair[i].toDouble();
      if (!std::isfinite(values[i]) || std::abs(values[i]) > kMaxWeight) return std::nullopt;
    }
    weights.stage[static_cast<size_t>(s)] = {values[0], values[1]};
  }
  return Fitted(weights, races, key);
}

QString DatabaseFileName(const LiveKey& key) { return QFileInfo(key.database).fileName(); }

// The weights the file beside the database keeps for `key`, or none.
std::optional<LiveModel> ReadKept(const LiveKey& key) {
  if (key.database.isEmpty()) return std::nullopt;
  const std::optional<QJsonObject> file =
      ReadKeptFile(KeptWeightsFilePath(key.database), DatabaseFileName(key));
  if (!file) return std::nullopt;
  const QJsonArray fits = file->value(u"fits"_s).toArray();
  // The newest fit of the key decides.
  for (qsizetype i = fits.size() - 1; i >= 0; --i) {
    const QJsonObject fit = fits[i].toObject();
    if (SameKey(fit, key)) return KeptFit(fit, key);
  }
  return std::nullopt;
}

// Writes the weights of `key` into the file beside the database, in place
// of those it kept for the same months, engine and spec. A file that
// cannot be written keeps nothing: the weights stay the session's, and the
// next session fits them again.
void WriteKept(const LiveKey& key, const LiveModel& live) {
  if (key.database.isEmpty()) return;
  const QString path = KeptWeightsFilePath(key.database);
  QJsonObject fit = KeyJson(key);
  fit.insert(u"races"_s, live.races);
  if (live.weights) {
    QJsonArray stages;
    for (const StageWeights& w : live.weights->stage) stages.append(QJsonArray{w.prediction, w.market});
    fit.insert(u"weights"_s, stages);
  } else {
    fit.insert(u"weights"_s, QJsonValue::Null);
  }
  QJsonArray fits;
  if (const std::optional<QJsonObject> file = ReadKeptFile(path, DatabaseFileName(key))) {
    // Another model's or other odds' fit of the same months is replaced.
    const auto slot = [](const QJsonObject& o) {
      QJsonObject s = o;
      for (const QString& k : {u"model"_s, u"oddsRows"_s, u"races"_s, u"weights"_s}) s.remove(k);
      return s;
    };
    const QJsonObject mine = slot(fit);
    for (const QJsonValue v : file->value(u"fits"_s).toArray()) {
      if (v.isObject() && slot(v.toObject()) != mine) fits.append(v);
    }
  }
  fits.append(fit);
  while (fits.size() > kKeptFits) fits.removeFirst();
  const QJsonObject file{{u"kind"_s, QLatin1StringView(kKeptKind)},
                         {u"version"_s, kKeptVersion},
                         {u"database"_s, DatabaseFileName(key)},
                         {u"fits"_s, fits}};
  try {
    vt::WriteFileAtomically(path, QJsonDocument(file).toJson(QJsonDocument::Indented));
  } catch (const vt::VbError&) {
    // Not kept: fitted again by the next session.
  }
}

}  // namespace

void SetLiveFitSpec(const LiveFitSpec& spec) { g_spec = spec; }
const LiveFitSpec& CurrentLiveFitSpec() { return g_spec; }

bool SameLiveWeights(const prediction::PredictionMethod& a, const prediction::PredictionMethod& b) {
  return a.mode == b.mode && a.blnModel == b.blnModel && a.strEngine == b.strEngine;
}

QString KeptWeightsFilePath(const QString& strDatabaseFile) {
  return strDatabaseFile + u".YosoLearnMarket.json"_s;
}

std::optional<LiveModel> KeptLiveModel(double datDay, const prediction::PredictionMethod& method) {
  LiveModel out;
  basYosoLearn::Engine engine = basYosoLearn::kDefaultEngine;
  if (!EngineOfPrediction(method, engine, out.strReason)) return out;
  const LiveKey key = KeyOf(datDay, g_spec, engine);
  for (const Kept& k : KeptModels()) {
    if (k.key == key) return k.live;
  }
  // Kept by an earlier session.
  std::optional<LiveModel> kept = ReadKept(key);
  if (kept) Keep(key, *kept);
  return kept;
}

// The fit's progress in a share of the whole, its events let run on the
// reading thread at the first step and then every 50 ms.
class LiveFit::Steps final : public basYosoLearn::FitProgress {
 public:
  Steps(LiveFit& fit, int from, int to, std::function<void()> events)
      : fit_(fit), from_(from), to_(to), events_(std::move(events)) {
    clock_.start();
  }
  void Step(int done, int total) override {
    fit_.percent_ = from_ + (to_ - from_) * std::clamp(done, 0, std::max(1, total)) / std::max(1, total);
    if (!events_ || (!first_ && clock_.elapsed() < 50)) return;
    first_ = false;
    clock_.restart();
    events_();
  }
  bool Cancelled() override { return fit_.cancel_; }

 private:
  LiveFit& fit_;
  int from_, to_;
  std::function<void()> events_;
  QElapsedTimer clock_;
  bool first_ = true;
};

LiveFit::LiveFit(double datDay, const prediction::PredictionMethod& method)
    : day_(datDay), engine_(basYosoLearn::kDefaultEngine), spec_(g_spec) {
  QString reason;
  EngineOfPrediction(method, engine_, reason);
}

LiveFit::~LiveFit() {
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
}

void LiveFit::Start(const std::function<void()>& events) {
  key_ = KeyOf(day_, spec_, engine_);
  {
    Steps reading(*this, 0, 100, events);  // the reading tells 0 to 30 of 100
    data_ = ReadWalk(day_, day_, spec_.intMonths, spec_.intModelMonths, reading);
  }
  worker_ = std::thread([this] {
    try {
      Steps fitting(*this, 30, 100, {});
      std::vector<Month> months = FitWalk(*data_, key_.engine, fitting, spec_.minRaces, spec_.modelMinRaces);
      const std::lock_guard lock(mutex_);
      months_ = std::move(months);
    } catch (...) {
      const std::lock_guard lock(mutex_);
      error_ = std::current_exception();
    }
    finished_ = true;
  });
}

void LiveFit::Cancel() { cancel_ = true; }

LiveModel LiveFit::Result() {
  if (worker_.joinable()) worker_.join();
  if (error_) std::rethrow_exception(error_);
  const Month& month = months_.front();
  LiveModel out = Fitted(month.weights, month.races, key_);
  ++g_fits;
  Keep(key_, out);
  WriteKept(key_, out);
  return out;
}

LiveModel LiveModelFor(double datDay, const prediction::PredictionMethod& method) {
  if (std::optional<LiveModel> kept = KeptLiveModel(datDay, method)) return *kept;
  LiveFit fit(datDay, method);
  fit.Start({});
  return fit.Result();
}

void ForgetLiveModels() { KeptModels().clear(); }

int LiveFitCount() { return g_fits; }

}  // namespace combined

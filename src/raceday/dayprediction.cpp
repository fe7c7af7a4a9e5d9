#include "raceday/dayprediction.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>
#include <unordered_map>

#include "common/basFunction.h"
#include "data/finalodds.h"
#include "data/oddstables.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace raceday {

namespace {

// A field's name with its Latin letters and digits of one width: the
// database matches names without regard to it.
QString Folded(const QString& name) { return name.normalized(QString::NormalizationForm_KC); }

// The fields a race's result, payouts and sales write: no input of its
// prediction.
const QSet<QString>& ResultFields() {
  static const QSet<QString> fields = [] {
    QSet<QString> f{u"着順"_s,   u"着順詳細"_s,     u"違反"_s,           u"進入コース"_s, u"Ｓタイミング"_s,
                    u"Ｓ順位"_s, u"レースタイム"_s, u"決まり手コード"_s, u"選手着順点"_s, u"ＭＢ着順点"_s,
                    u"事故点"_s, u"能力指数点"_s,   u"的中舟券数"_s,     u"的中払戻金"_s, u"人気率"_s,
                    u"人気"_s,   u"有効艇数"_s,     u"完走艇数"_s,       u"競走成績"_s,   u"競走成績WEB"_s};
    for (const odds::BetKind& k : odds::BetKinds()) f.insert(QString::fromUtf16(k.saleColumn));
    QSet<QString> folded;
    for (const QString& name : f) folded.insert(Folded(name));
    return folded;
  }();
  return fields;
}

// Adds to each race's hash the rows of `table` among the day's races (all
// their fields but the result's), in one query.
void HashRows(vt::Database& db, const QString& table, const QString& order, double datDay,
              std::unordered_map<qint32, size_t>& hashes) {
  vt::Recordset rs = db.OpenRecordset(u"SELECT * FROM "_s + table + u" WHERE レースＩＤ Between "_s +
                                          QString::number(basFunction::GetRaceIDFrom(datDay)) + u" And "_s +
                                          QString::number(basFunction::GetRaceIDTo(datDay)) +
                                          u" ORDER BY "_s + order + u";"_s,
                                      vt::RecordsetType::ForwardOnly);
  const int id = rs.RequireFieldIndex(u"レースＩＤ"_s);
  std::vector<int> fields;
  for (int i = 0; i < rs.FieldCount(); ++i)
    if (!ResultFields().contains(Folded(rs.Fields(i).Name()))) fields.push_back(i);
  const size_t tag = qHash(table);
  for (; !rs.Eof(); rs.MoveNext()) {
    size_t& h = hashes[rs.Fields(id).Value().toNullableInt().valueOr(0)];
    h = qHashMulti(h, tag);
    for (int i : fields) {
      const vt::Variant v = rs.Fields(i).Value();
      h = qHashMulti(h, v.isNull(), v.isEmpty(), v.isNull() || v.isEmpty() ? QString() : v.toString());
    }
  }
  rs.Close();
}

// The stored odds' update times of the day's races, added to their hashes.
void HashOdds(vt::Database& db, double datDay, std::unordered_map<qint32, size_t>& hashes) {
  const qint32 from = basFunction::GetRaceIDFrom(datDay), to = basFunction::GetRaceIDTo(datDay);
  const auto add = [&hashes](int kind) {
    return [&hashes, kind](const finalodds::StoredOdds& s) {
      size_t& h = hashes[s.lngRaceID];
      h = qHashMulti(h, kind, s.blnNoOdds, s.datUpdate.hasValue() ? s.datUpdate.value() : -1.0);
    };
  };
  if (finalodds::HasLiveTable(db)) finalodds::ScanLiveRaces(db, from, to, add(1));
  if (finalodds::HasTable(db)) finalodds::ScanRaces(db, from, to, add(2));
}

}  // namespace

DayPredictions::DayPredictions(double datDay, Predictor predictor)
    : datDay_(datDay), predictor_(std::move(predictor)) {}

std::vector<qint32> DayPredictions::Update(vt::Database& db) {
  // Every race of the reading by one predictor, taken once.
  const std::shared_ptr<const prediction::Predictor> predictor = prediction::PredictorInForce();
  const PredictionBasis basis = BasisOf(*predictor);
  if (!blnBasis_ || !(basis == basis_)) {
    // Another method or model: every race is predicted again, once.
    for (auto& [id, race] : races_) race.inputs = 0;
    basis_ = basis;
    blnBasis_ = true;
  }
  std::unordered_map<qint32, size_t> hashes;
  HashRows(db, u"Ｔレース"_s, u"レースＩＤ"_s, datDay_, hashes);
  HashRows(db, u"Ｔ出走選手"_s, u"レースＩＤ, 艇番"_s, datDay_, hashes);
  HashRows(db, u"Ｔ入力参照"_s, u"レースＩＤ, 艇番"_s, datDay_, hashes);
  if (PredictionReadsOdds(basis)) HashOdds(db, datDay_, hashes);

  std::vector<qint32> ids;
  ids.reserve(hashes.size());
  for (const auto& [id, h] : hashes) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  std::vector<qint32> predicted;
  std::map<qint32, Held> races;
  for (qint32 id : ids) {
    // 0 marks a race to predict: a hash that is 0 is taken as 1.
    const size_t inputs = std::max<size_t>(hashes[id], 1);
    Held& race = races[id];
    if (const auto it = races_.find(id); it != races_.end()) race = std::move(it->second);
    if (race.inputs == inputs) continue;
    race.inputs = inputs;
    race.held = HeldPrediction{};
    try {
      race.held.prediction = predictor_(id, *predictor);
    } catch (const vt::VbError& e) {
      // The race's rows do not make a prediction (a figure missing): the
      // race is held without one, the others are predicted as ever.
      race.held.prediction = prediction::RacePrediction{};
      race.held.strError = e.Description();
    }
    ++predictions_;
    predicted.push_back(id);
  }
  // A race no longer in the day's rows (deleted) goes.
  races_ = std::move(races);
  return predicted;
}

const HeldPrediction* DayPredictions::Find(qint32 lngRaceID) const {
  const auto it = races_.find(lngRaceID);
  return it == races_.end() ? nullptr : &it->second.held;
}

bool DayPredictions::BasisChanged() const { return !blnBasis_ || !(PredictionBasisInForce() == basis_); }

void DayPredictions::Forget() { blnBasis_ = false; }

}  // namespace raceday

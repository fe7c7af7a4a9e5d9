#include "raceday/dayprediction.h"

#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <functional>

#include "common/basFunction.h"
#include "data/basImport.h"
#include "data/finalodds.h"
#include "data/oddstables.h"
#include "platform/dbscan.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "prediction/session.h"
#include "raceday/heldstore.h"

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

// The races read: the day's, or one race.
struct Races {
  qint32 from = 0, to = 0;
  QString Where() const {
    if (from == to) return u" = "_s + QString::number(from);
    return u" Between "_s + QString::number(from) + u" And "_s + QString::number(to);
  }
};

// The same of the rows of `table` that `from` (a join on the race's rows)
// gives each race, its race id `id`: all their fields, those of the result
// too when `table` is not the race's own.
void AddRowsOf(vt::Database& db, const QString& table, const QString& id, const QString& from, quint64 tag,
               const QString& order, const Races& races, std::map<qint32, Fingerprint>& prints,
               const QString& strAnd = {}) {
  QStringList numbers, texts;
  const bool own = from == table;
  for (const vt::FieldDef& f : db.TableDefs(table).fields) {
    if (own && ResultFields().contains(Folded(f.name))) continue;
    const bool text = f.type == vt::DbType::Text || f.type == vt::DbType::Memo ||
                      f.type == vt::DbType::Binary || f.type == vt::DbType::LongBinary;
    (text ? texts : numbers) << table + u".["_s + f.name + u']';
  }
  const QString where =
      u" FROM "_s + from + u" WHERE "_s + id + races.Where() + strAnd + u" ORDER BY "_s + order;
  if (!numbers.isEmpty()) {
    db.ScanParts({u"SELECT "_s + id + u", "_s + numbers.join(u", "_s) + where + u";"_s},
                 [&prints, tag](int, const vt::ScanRow& row) {
                   Fingerprint& f = prints[static_cast<qint32>(row.Int(0))];
                   f.Add(tag);
                   for (int c = 1; c < row.ColumnCount(); ++c) {
                     const vt::ScanValue v = row.Value(c);
                     f.Add(static_cast<quint64>(v.kind));
                     if (v.kind == vt::ScanValue::Int) f.Add(static_cast<quint64>(v.i));
                     if (v.kind == vt::ScanValue::Real) f.Add(v.d);
                   }
                 });
  }
  if (texts.isEmpty()) return;
  vt::Recordset rs = db.OpenRecordset(u"SELECT "_s + id + u", "_s + texts.join(u", "_s) + where + u";"_s,
                                      vt::RecordsetType::ForwardOnly);
  for (; !rs.Eof(); rs.MoveNext()) {
    Fingerprint& f = prints[rs.Fields(0).Value().toNullableInt().valueOr(0)];
    f.Add(tag + 100);
    for (int i = 1; i < rs.FieldCount(); ++i) f.Add(rs.Fields(i).Value());
  }
  rs.Close();
}

// Adds to each race's fingerprint the rows of `table` among `races` (all
// their fields but the result's), in order of `order`: its numbers read as
// the database holds them (one scan, without a value made of each), then
// its texts. The day's reading and one race's give a race the same
// fingerprint.
void AddRows(vt::Database& db, const QString& table, quint64 tag, const QString& order, const Races& races,
             std::map<qint32, Fingerprint>& prints) {
  AddRowsOf(db, table, table + u".レースＩＤ"_s, table, tag, order, races, prints);
}

// The stored odds' update times of the races, added to their fingerprints.
void AddOdds(vt::Database& db, const Races& races, std::map<qint32, Fingerprint>& prints) {
  const auto add = [&prints](quint64 kind) {
    return [&prints, kind](const finalodds::StoredOdds& s) {
      Fingerprint& f = prints[s.lngRaceID];
      f.Add(kind);
      f.Add(static_cast<quint64>(s.blnNoOdds));
      f.Add(s.datUpdate.hasValue() ? s.datUpdate.value() : -1.0);
    };
  };
  if (finalodds::HasLiveTable(db)) finalodds::ScanLiveRaces(db, races.from, races.to, add(1));
  if (finalodds::HasTable(db)) finalodds::ScanRaces(db, races.from, races.to, add(2));
}

// The tables a race's prediction reads beside its own rows, those the
// database has: its meeting's rows (the grade and its averages, the rules),
// its racers' rows of the handbook and of the term's statistics, and its
// day's state of the results (which entrant query the race is read by).
QStringList AroundTables(vt::Database& db) {
  QStringList tables;
  for (const QString& t :
       {u"Ｔ開催日"_s, u"Ｔ開催情報"_s, u"Ｔ選手情報"_s, u"Ｔ期別成績"_s, u"Ｔ登録レース情報"_s})
    if (db.HasTable(t)) tables << t;
  return tables;
}

// The tables of the races of the days before a race's that its prediction
// reads (the racers' and motors' records, the ratings), watched below the
// first race of its day (vt::Database::KeepValueBelow): the day's own
// results and inputs are written above it.
const QStringList& HistoryTables() {
  static const QStringList tables{u"Ｔ出走選手"_s, u"Ｔレース"_s};
  return tables;
}
const QString kHistoryKey = u"raceday.history"_s;

// A history stamp kept for a database that cannot keep one (read-only): of
// this process, while no other connection writes the file.
struct ProcessStamp {
  QString strDatabase;
  qint64 bound = 0;
  vt::WriteMark mark;
  quint64 stamp = 0;
};
ProcessStamp g_processStamp;

// A stamp of the rows of the days before `datDay` (those below its first
// race): a number drawn when none is kept, kept in the database until a
// row below the day's first race is written (an earlier day's results
// imported, deleted or edited, by this program or another), so that the
// predictions made from the same rows of the days before have the same
// stamp in every process, and those made before such a write another.
quint64 HistoryStamp(vt::Database& db, double datDay) {
  const qint64 bound = basFunction::GetRaceIDFrom(datDay);
  const QByteArray kept = db.KeptValueBelow(kHistoryKey, HistoryTables(), u"レースＩＤ"_s, bound);
  quint64 stamp = 0;
  if (kept.size() == sizeof stamp) {
    std::memcpy(&stamp, kept.constData(), sizeof stamp);
    return stamp;
  }
  const vt::WriteMark mark = db.Writes();
  ProcessStamp& p = g_processStamp;
  if (p.strDatabase == db.Name() && p.bound == bound && p.mark.connection == mark.connection &&
      p.mark.others == mark.others && p.mark.rows == mark.rows) {
    return p.stamp;
  }
  stamp = QRandomGenerator::system()->generate64();
  try {
    db.KeepValueBelow(kHistoryKey, HistoryTables(), u"レースＩＤ"_s, bound,
                      QByteArray(reinterpret_cast<const char*>(&stamp), sizeof stamp));
  } catch (const vt::VbError&) {
    // Not kept (a database that cannot be written): this process's own,
    // while nothing is written.
    p = {db.Name(), bound, mark, stamp};
  }
  return stamp;
}

// Adds to each race's fingerprint what its prediction reads beside its own
// rows: the rows of the tables around it (AroundTables) and the stamp of
// the days before.
void AddAround(vt::Database& db, const Races& races, std::map<qint32, Fingerprint>& prints) {
  const QStringList around = AroundTables(db);
  const auto has = [&around](const QString& t) { return around.contains(t); };
  const QString kRace = u"Ｔレース.レースＩＤ"_s, kEntrant = u"Ｔ出走選手.レースＩＤ"_s;
  if (has(u"Ｔ開催日"_s)) {
    const QString days =
        u"Ｔレース INNER JOIN Ｔ開催日 ON (Ｔレース.日付 = Ｔ開催日.日付) And (Ｔレース.場コード = Ｔ開催日.場コード)"_s;
    AddRowsOf(db, u"Ｔ開催日"_s, kRace, days, 4, kRace, races, prints);
    if (has(u"Ｔ開催情報"_s)) {
      AddRowsOf(db, u"Ｔ開催情報"_s, kRace,
                u"("_s + days + u") INNER JOIN Ｔ開催情報 ON Ｔ開催日.開催ＩＤ = Ｔ開催情報.開催ＩＤ"_s, 5,
                kRace, races, prints);
    }
  }
  const QString byBoat = u"Ｔ出走選手.レースＩＤ, Ｔ出走選手.艇番"_s;
  if (has(u"Ｔ選手情報"_s)) {
    AddRowsOf(db, u"Ｔ選手情報"_s, kEntrant,
              u"Ｔ出走選手 INNER JOIN Ｔ選手情報 ON Ｔ出走選手.登録番号 = Ｔ選手情報.登録番号"_s, 6, byBoat,
              races, prints);
  }
  const double datDay = basFunction::RaceIDDate(races.from);
  if (has(u"Ｔ期別成績"_s)) {
    // The term in force on the day, as the learned prediction reads it.
    int year = 0, ki = 0;
    basImport::GetKiFromDate(datDay, year, ki);
    AddRowsOf(db, u"Ｔ期別成績"_s, kEntrant,
              u"Ｔ出走選手 INNER JOIN Ｔ期別成績 ON Ｔ出走選手.登録番号 = Ｔ期別成績.登録番号"_s, 7, byBoat,
              races, prints,
              u" And Ｔ期別成績.年 = "_s + QString::number(year) + u" And Ｔ期別成績.期 = "_s +
                  QString::number(ki));
  }
  // Of the day: the state of its results, and the days before.
  Fingerprint day;
  if (has(u"Ｔ登録レース情報"_s)) {
    vt::Recordset rs = db.OpenRecordset(u"SELECT * FROM Ｔ登録レース情報 WHERE 日付 = "_s + u"#"_s +
                                            vt::FormatDate(datDay, u"yyyy/mm/dd"_s) + u"#;"_s,
                                        vt::RecordsetType::ForwardOnly);
    for (; !rs.Eof(); rs.MoveNext())
      for (int i = 0; i < rs.FieldCount(); ++i) day.Add(rs.Fields(i).Value());
    rs.Close();
  }
  day.Add(HistoryStamp(db, datDay));
  for (auto& [id, f] : prints) {
    f.Add(quint64{8});
    f.Add(day.Value());
  }
}

// The fingerprints of the inputs of `races` (never 0: 0 marks a race to
// predict), by race: the race's own rows, and what its prediction reads
// beside them (AddAround).
std::map<qint32, quint64> Inputs(vt::Database& db, const Races& races, bool blnOdds) {
  std::map<qint32, Fingerprint> prints;
  AddRows(db, u"Ｔレース"_s, 1, u"レースＩＤ"_s, races, prints);
  AddRows(db, u"Ｔ出走選手"_s, 2, u"レースＩＤ, 艇番"_s, races, prints);
  AddRows(db, u"Ｔ入力参照"_s, 3, u"レースＩＤ, 艇番"_s, races, prints);
  if (blnOdds) AddOdds(db, races, prints);
  AddAround(db, races, prints);
  std::map<qint32, quint64> inputs;
  for (const auto& [id, f] : prints) inputs[id] = std::max<quint64>(f.Value(), 1);
  return inputs;
}

// The day's fingerprints of the inputs, kept in the database while no row
// of the input tables is written (vt::Database::KeepValue): a start anew
// takes them rather than reading the day.
QStringList InputTables(vt::Database& db) {
  return QStringList{u"Ｔレース"_s, u"Ｔ出走選手"_s, u"Ｔ入力参照"_s} + AroundTables(db);
}
QString InputsKey(double datDay) {
  return u"raceday.inputs."_s + QString::number(static_cast<qint64>(datDay));
}
constexpr char kInputsFormat = 2;
QByteArray EncodeInputs(const std::map<qint32, quint64>& inputs) {
  QByteArray out(1, kInputsFormat);
  for (const auto& [id, print] : inputs) {
    out.append(reinterpret_cast<const char*>(&id), sizeof id);
    out.append(reinterpret_cast<const char*>(&print), sizeof print);
  }
  return out;
}
bool DecodeInputs(const QByteArray& bytes, std::map<qint32, quint64>& inputs) {
  constexpr qsizetype kEntry = sizeof(qint32) + sizeof(quint64);
  if (bytes.isEmpty() || bytes[0] != kInputsFormat || (bytes.size() - 1) % kEntry != 0) return false;
  inputs.clear();
  for (qsizetype at = 1; at < bytes.size(); at += kEntry) {
    qint32 id = 0;
    quint64 print = 0;
    std::memcpy(&id, bytes.constData() + at, sizeof id);
    std::memcpy(&print, bytes.constData() + at + sizeof id, sizeof print);
    inputs[id] = print;
  }
  return true;
}

Races DayRaces(double datDay) {
  return {basFunction::GetRaceIDFrom(datDay), basFunction::GetRaceIDTo(datDay)};
}

}  // namespace

DayPredictions::DayPredictions(double datDay, SessionSource session, Predictor predictor)
    : datDay_(datDay), session_(std::move(session)), predictor_(std::move(predictor)) {}

std::shared_ptr<const prediction::Predictor> DayPredictions::Follow() {
  // Every race of the reading by one predictor, taken once.
  const std::shared_ptr<const prediction::Session> session = session_ ? session_() : nullptr;
  if (!session) vt::Raise(vt::ErrFailure, u"予想の方法が渡されていません。"_s);
  std::shared_ptr<const prediction::Predictor> predictor = session->PredictorOf();
  const PredictionBasis basis = BasisOf(*predictor);
  const quint64 print = BasisFingerprint(*predictor);
  if (!blnBasis_ || !(basis == basis_) || print != basisPrint_) {
    // Another method, model or settings: every race is predicted again, once.
    for (auto& [id, race] : races_) race.inputs = 0;
    basis_ = basis;
    basisPrint_ = print;
    blnBasis_ = true;
    mark_.reset();
  }
  return predictor;
}

void DayPredictions::KeepInputs(vt::Database& db) {
  try {
    db.KeepValue(InputsKey(datDay_), InputTables(db), EncodeInputs(inputs_));
  } catch (const vt::VbError&) {
    // Not kept (a database that cannot be written): the next start reads
    // the day.
  }
}

std::vector<qint32> DayPredictions::Update(vt::Database& db) {
  const std::shared_ptr<const prediction::Predictor> predictor = Follow();
  const vt::WriteMark now = db.Writes();
  if (mark_ && *mark_ == now) return {};
  const bool odds = PredictionReadsOdds(basis_);
  std::map<qint32, quint64> inputs;
  const bool kept = !odds && DecodeInputs(db.KeptValue(InputsKey(datDay_), InputTables(db)), inputs);
  if (!kept) inputs = Inputs(db, DayRaces(datDay_), odds);
  inputs_ = inputs;
  // Kept when nothing was written while the day was read.
  if (!kept && !odds && db.Writes() == now) KeepInputs(db);
  // A race no longer in the day's rows (deleted) goes.
  std::map<qint32, Held> races;
  for (const auto& [id, print] : inputs) {
    if (const auto it = races_.find(id); it != races_.end()) races[id] = std::move(it->second);
  }
  races_ = std::move(races);
  std::vector<qint32> changed = Predict(db, *predictor, inputs);
  blnIgnoreKept_ = false;
  mark_ = db.Writes();
  return changed;
}

std::vector<qint32> DayPredictions::Wrote(vt::Database& db, qint32 lngRaceID, const vt::WriteMark& before,
                                          bool blnOddsAlone) {
  const std::shared_ptr<const prediction::Predictor> predictor = Follow();
  // Something else was written meanwhile, or the day is not read yet: the
  // whole day is read.
  if (!mark_ || !(*mark_ == before)) return Update(db);
  std::vector<qint32> changed;
  if (!blnOddsAlone || PredictionReadsOdds(basis_)) {
    const std::map<qint32, quint64> inputs = Inputs(db, {lngRaceID, lngRaceID}, PredictionReadsOdds(basis_));
    if (!inputs.contains(lngRaceID)) {
      races_.erase(lngRaceID);
      inputs_.erase(lngRaceID);
    } else {
      inputs_[lngRaceID] = inputs.at(lngRaceID);
    }
    changed = Predict(db, *predictor, inputs);
    // The race's rows written threw the day's kept fingerprints away.
    if (!PredictionReadsOdds(basis_)) KeepInputs(db);
  }
  const vt::WriteMark after = db.Writes();
  if (after.connection == before.connection && after.others == before.others) {
    mark_ = after;
  } else {
    mark_.reset();
  }
  return changed;
}

std::vector<qint32> DayPredictions::Predict(vt::Database& db, const prediction::Predictor& predictor,
                                            const std::map<qint32, quint64>& inputs) {
  const Races day = DayRaces(datDay_);
  std::vector<qint32> changed;
  std::vector<KeptPrediction> keep;
  std::optional<std::map<qint32, KeptPrediction>> kept;
  for (const auto& [id, print] : inputs) {
    Held& race = races_[id];
    if (race.inputs == print) continue;
    race.inputs = print;
    // A new value each time: what was handed out of the one before stays.
    auto held = std::make_shared<HeldPrediction>();
    race.held = held;
    changed.push_back(id);
    // Kept by an earlier reading, of this process or another, from the
    // same inputs by the same basis: taken as it was made.
    if (!kept) {
      kept = blnIgnoreKept_       ? std::map<qint32, KeptPrediction>()
             : inputs.size() == 1 ? ReadKeptPredictions(db, id, id)
                                  : ReadKeptPredictions(db, day.from, day.to);
    }
    if (const auto k = kept->find(id);
        k != kept->end() && k->second.inputs == print && k->second.basis == basisPrint_ &&
        UnpackPrediction(k->second.prediction, predictor.Settings(), held->prediction)) {
      held->strError = k->second.strError;
      continue;
    }
    try {
      held->prediction = predictor_(id, predictor);
    } catch (const vt::VbError& e) {
      // The race's rows do not make a prediction (a figure missing): the
      // race is held without one, the others are predicted as ever.
      held->prediction = prediction::RacePrediction{};
      held->strError = e.Description();
    }
    ++predictions_;
    keep.push_back({id, print, basisPrint_, PackPrediction(held->prediction), held->strError});
  }
  if (!keep.empty()) {
    try {
      KeepPredictions(db, day.from, day.to, keep);
    } catch (const vt::VbError&) {
      // A database that cannot be written (read-only, locked by another
      // program) keeps none: a later start predicts the races again.
    }
  }
  return changed;
}

std::shared_ptr<const HeldPrediction> DayPredictions::Find(qint32 lngRaceID) const {
  const auto it = races_.find(lngRaceID);
  return it == races_.end() ? nullptr : it->second.held;
}

bool DayPredictions::BasisChanged() const {
  const std::shared_ptr<const prediction::Session> session = session_ ? session_() : nullptr;
  return !blnBasis_ || !session || !(BasisOf(*session->PredictorOf()) == basis_);
}

void DayPredictions::Forget() {
  blnBasis_ = false;
  blnIgnoreKept_ = true;
  mark_.reset();
}

}  // namespace raceday

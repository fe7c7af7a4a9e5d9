/*
 * Turns a race's prediction into bytes and back, hashes what it was made from, and stores both in
 * a database table. Fingerprint folds values one after another into a 64-bit state, so the order
 * of the Add calls is part of the result; BasisFingerprint runs the predictor's version, mode,
 * settings and model through it. PackPrediction and UnpackPrediction walk the same fields in the
 * same order through Writer and Reader, with nothing in the bytes to name a field.
 * ReadKeptPredictions hands back the stored bytes with both fingerprints and compares neither:
 * that, and the unpacking, is left to the caller.
 */
#include "raceday/heldstore.h"

#include <cstring>

#include "common/appversion.h"
#include "platform/vberror.h"
#include "prediction/learn/model.h"
#include "prediction/learn/modelfile.h"

using namespace Qt::StringLiterals;

namespace raceday {

namespace {

// Raised by the format of PackPrediction: bytes of an older format are
// not read (the race is predicted again).
constexpr quint8 kPackFormat = 1;

// FNV-1a over 8-byte words (the last one padded with zeros), then mixed:
// the same on every machine of one byte order.
void Fnv(quint64& h, const void* data, size_t size) {
  // Whole words first: 11 bytes make one round of 8 and leave 3 for the tail. Zero bytes leave the
  // state as it was, so a caller hashing data of varying length has to add the length itself.
  const auto* p = static_cast<const unsigned char*>(data);
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    quint64 w = 0;
    std::memcpy(&w, p + i, 8);
    // The multiplication carries differences only upward; the shift after it brings high bits
    // down, so that they reach the low bits of later rounds too.
    h = (h ^ w) * 1099511628211ULL;
    h ^= h >> 29;
  }
  if (i < size) {
    quint64 w = 0;
    std::memcpy(&w, p + i, size - i);
    // The tail's length, 1 to 7, goes in at bits 59 to 61. Without it the zero padding would hide
    // trailing zero bytes: "ab" and "ab" followed by a zero byte would give the same word.
    h = (h ^ w ^ (static_cast<quint64>(size - i) << 59)) * 1099511628211ULL;
    h ^= h >> 29;
  }
}

// Builds the packed bytes. Numbers are written lowest byte first by shifting, so their layout does
// not depend on the machine's byte order; 0x0102 in 2 bytes becomes 02 01.
class Writer {
 public:
  void Byte(quint8 v) { out_.append(static_cast<char>(v)); }
  void Bool(bool v) { Byte(v ? 1 : 0); }
  void Word(quint64 v, int bytes) {
    for (int i = 0; i < bytes; ++i) Byte(static_cast<quint8>((v >> (8 * i)) & 0xFF));
  }
  void Real(double v) {
    // The bit pattern is copied, not a decimal text, so that the value comes back exactly.
    quint64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    Word(bits, 8);
  }
  template <class T>
  void Null(const vt::Nullable<T>& v) {
    // The tag keeps three states apart: 2 has a value, which follows; 1 is Null; 0 is neither, as
    // a default-constructed Nullable. Reader::Null must know the same tags.
    Byte(v.hasValue() ? 2 : v.isNull() ? 1 : 0);
    if (v.hasValue()) {
      if constexpr (std::is_floating_point_v<T>) {
        Real(v.value());
      } else {
        // Going through qint64 extends the sign, so a negative value survives the cast back to its
        // narrower type.
        Word(static_cast<quint64>(static_cast<qint64>(v.value())), 8);
      }
    }
  }
  void Text(const QString& s) {
    // The length counts UTF-16 units, not bytes: each takes 2 bytes after the 4 of the length.
    Word(static_cast<quint64>(s.size()), 4);
    for (const QChar c : s) Word(c.unicode(), 2);
  }
  QByteArray Bytes() const { return out_; }

 private:
  QByteArray out_;
};

// Reads what Writer wrote, in the same order. A failure is remembered, not raised: past the end
// each byte reads as 0 and ok_ stays false, so a caller may read everything and ask Ok() once at
// the end. It holds a reference to the bytes, which must outlive it.
class Reader {
 public:
  explicit Reader(const QByteArray& in) : in_(in) {}
  bool Ok() const { return ok_; }
  bool AtEnd() const { return pos_ == in_.size(); }
  quint8 Byte() {
    if (pos_ >= in_.size()) {
      ok_ = false;
      return 0;
    }
    return static_cast<quint8>(in_[pos_++]);
  }
  bool Bool() { return Byte() != 0; }
  quint64 Word(int bytes) {
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<quint64>(Byte()) << (8 * i);
    return v;
  }
  double Real() {
    const quint64 bits = Word(8);
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  template <class T>
  void Null(vt::Nullable<T>& v) {
    switch (Byte()) {
      case 0: v = vt::Nullable<T>(); break;
      case 1: v = vt::null; break;
      case 2:
        if constexpr (std::is_floating_point_v<T>) {
          v = Real();
        } else {
          v = static_cast<T>(static_cast<qint64>(Word(8)));
        }
        break;
      default: ok_ = false;
    }
  }
  QString Text() {
    const quint64 size = Word(4);
    // Checked before reserve, so that a damaged length cannot ask for a huge allocation. The bound
    // is loose (units against bytes of the whole input); the loop stops at the first read past the
    // end.
    if (!ok_ || size > static_cast<quint64>(in_.size())) {
      ok_ = false;
      return {};
    }
    QString s;
    s.reserve(static_cast<qsizetype>(size));
    for (quint64 i = 0; i < size && ok_; ++i) s.append(QChar(static_cast<char16_t>(Word(2))));
    return s;
  }

 private:
  const QByteArray& in_;
  qsizetype pos_ = 0;
  bool ok_ = true;
};

// Feeds each setting in a fixed order; a setting added to the scoring has to be added here too, or
// changing it would leave the basis, and so the kept predictions, looking unchanged.
void AddSettings(Fingerprint& f, const prediction::ScoringSettings& s) {
  // The cast also picks the quint64 overload: a plain qint16 or int would be ambiguous between
  // quint64 and double.
  const auto add = [&f](qint64 v) { f.Add(static_cast<quint64>(v)); };
  add(s.intIndicator);
  add(s.intInvalidPercent);
  for (qint16 v : s.intInvalidFactor) add(v);
  add(s.intAdjustWeight);
  add(s.intUseData);
  add(s.intStartExhibition);
  add(s.intTheory);
  for (const auto& a : s.intUseTheory)
    for (const auto& b : a)
      for (qint16 v : b) add(v);
  for (const basYosoCommon::TheoryList* list : {&s.SoftTheoryList, &s.UserTheoryList}) {
    // The count marks where one list ends: a theory moved from the first list to the second gives
    // 0 then 1 instead of 1 then 0.
    add(static_cast<qint64>(list->size()));
    for (const basYosoCommon::YosoTheory& t : *list) {
      f.Add(t.Name);
      for (const basYosoCommon::TheoryFactor& x : t.Factor) {
        add(x.Code);
        add(x.Weight);
        f.Add(static_cast<double>(x.Ratio));
      }
      add(t.Const);
      f.Add(static_cast<double>(t.ConstRatio));
      f.Add(static_cast<double>(t.DataRatio));
    }
  }
  add(s.tickets.intChoice);
  for (qint16 v : s.tickets.intChoiceValue) add(v);
  for (const auto& patterns : s.tickets.intPatterns)
    for (qint16 v : patterns) add(v);
}

}  // namespace

void Fingerprint::Add(const void* data, size_t size) { Fnv(h_, data, size); }

// Hashes the bits, so 0.0 and -0.0 count as different values.
void Fingerprint::Add(double v) {
  quint64 bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  Add(bits);
}

// The size goes first so that neighbouring strings cannot run together: "ab", "c" and "a", "bc"
// differ.
void Fingerprint::Add(const QString& s) {
  Add(static_cast<quint64>(s.size()));
  Add(s.constData(), static_cast<size_t>(s.size()) * sizeof(QChar));
}

void Fingerprint::Add(const vt::Variant& v) {
  // The type goes first: Empty and Null add nothing else and differ by it alone, and an integer 1
  // stays apart from a text "1".
  Add(static_cast<quint64>(v.type()));
  switch (v.type()) {
    case vt::Variant::Type::Empty:
    case vt::Variant::Type::Null: break;
    case vt::Variant::Type::Integer: Add(static_cast<quint64>(*vt::VariantAccess::GetIf<qint64>(v))); break;
    case vt::Variant::Type::Double: Add(*vt::VariantAccess::GetIf<double>(v)); break;
    case vt::Variant::Type::Date: Add(vt::VariantAccess::GetIf<vt::DateValue>(v)->serial); break;
    case vt::Variant::Type::String: Add(*vt::VariantAccess::GetIf<QString>(v)); break;
    case vt::Variant::Type::Bytes: {
      const QByteArray& b = *vt::VariantAccess::GetIf<QByteArray>(v);
      Add(static_cast<quint64>(b.size()));
      Add(b.constData(), static_cast<size_t>(b.size()));
      break;
    }
  }
}

quint64 BasisFingerprint(const prediction::Predictor& predictor) {
  Fingerprint f;
  f.Add(static_cast<quint64>(kPackFormat));
  for (int v : {App::Major, App::Minor, App::Revision}) f.Add(static_cast<quint64>(v));
  f.Add(static_cast<quint64>(predictor.PredictsIn()));
  f.Add(static_cast<quint64>(predictor.ScoresSoft()));
  if (const std::shared_ptr<const prediction::ScoringSettings> s = predictor.Settings()) {
    // The 1 or 0 tells settings present from absent, as for the model below.
    f.Add(quint64{1});
    AddSettings(f, *s);
  } else {
    f.Add(quint64{0});
  }
  // The model as its file holds it; formatted once for each model.
  static std::shared_ptr<const basYosoLearn::LearnModel> lastModel;
  // Models are told apart by pointer. Keeping lastModel alive matters: a freed model's address
  // could be reused by another, which would then get the old print. A reloaded model of equal text
  // is formatted again but gives the same print.
  static quint64 lastPrint = 0;
  if (const std::shared_ptr<const basYosoLearn::LearnModel> model = predictor.Model()) {
    if (model != lastModel) {
      Fingerprint m;
      const QByteArray text = basYosoLearn::FormatModel(*model);
      m.Add(text.constData(), static_cast<size_t>(text.size()));
      lastModel = model;
      lastPrint = m.Value();
    }
    f.Add(quint64{1});
    f.Add(lastPrint);
  } else {
    f.Add(quint64{0});
  }
  return f.Value();
}

// Tables are written without their lengths, so a change of a field, its order or a table's size
// needs UnpackPrediction changed alike and kPackFormat raised.
QByteArray PackPrediction(const prediction::RacePrediction& p) {
  Writer w;
  w.Byte(kPackFormat);
  for (bool s : p.starters) w.Bool(s);
  w.Bool(p.orders.has_value());
  if (p.orders) {
    const prediction::OrderChances& o = *p.orders;
    for (const auto& v : o.win) w.Null(v);
    for (const auto& row : o.exacta)
      for (const auto& v : row) w.Null(v);
    for (const auto& table : o.trifecta)
      for (const auto& row : table)
        for (const auto& v : row) w.Null(v);
    for (int k = 1; k <= odds::kBetKindCount; ++k)
      for (double v : o.chances.Table(k)) w.Real(v);
    for (int k = 1; k <= odds::kBetKindCount; ++k) w.Bool(o.chances.blnKnown.has(k));
  }
  for (const auto& v : p.shisu) w.Null(v);
  for (const auto& v : p.juni) w.Null(v);
  const prediction::PredictionMethod& m = p.method;
  w.Word(static_cast<quint64>(static_cast<qint64>(m.mode)), 2);
  w.Bool(m.blnModel);
  w.Text(m.strEngine);
  w.Real(m.datFitFrom);
  w.Real(m.datFitTo);
  w.Bool(m.blnTenji);
  w.Bool(m.blnMarket);
  w.Real(m.datOdds);
  w.Bool(m.settings != nullptr);
  return w.Bytes();
}

bool UnpackPrediction(const QByteArray& bytes, std::shared_ptr<const prediction::ScoringSettings> settings,
                      prediction::RacePrediction& out) {
  Reader r(bytes);
  // Empty bytes fail here as well: Byte() gives 0 at the end, which is not the format's number.
  if (r.Byte() != kPackFormat) return false;
  prediction::RacePrediction p;
  for (bool& s : p.starters) s = r.Bool();
  if (r.Bool()) {
    prediction::OrderChances& o = p.orders.emplace();
    for (auto& v : o.win) r.Null(v);
    for (auto& row : o.exacta)
      for (auto& v : row) r.Null(v);
    for (auto& table : o.trifecta)
      for (auto& row : table)
        for (auto& v : row) r.Null(v);
    for (int k = 1; k <= odds::kBetKindCount; ++k)
      for (double& v : o.chances.Table(k)) v = r.Real();
    for (int k = 1; k <= odds::kBetKindCount; ++k) o.chances.blnKnown.set(k, r.Bool());
  }
  for (auto& v : p.shisu) r.Null(v);
  for (auto& v : p.juni) r.Null(v);
  prediction::PredictionMethod& m = p.method;
  // Through qint16 first, to restore the sign: 0xFFFF becomes -1, not 65535.
  m.mode = static_cast<prediction::Mode>(static_cast<qint16>(r.Word(2)));
  m.blnModel = r.Bool();
  m.strEngine = r.Text();
  m.datFitFrom = r.Real();
  m.datFitTo = r.Real();
  m.blnTenji = r.Bool();
  m.blnMarket = r.Bool();
  m.datOdds = r.Real();
  if (r.Bool()) m.settings = std::move(settings);
  // Bytes left over are refused like missing ones. `out` is assigned only after this, so a failed
  // call leaves it untouched.
  if (!r.Ok() || !r.AtEnd()) return false;
  out = std::move(p);
  return true;
}

std::map<qint32, KeptPrediction> ReadKeptPredictions(vt::Database& db, qint32 from, qint32 to) {
  std::map<qint32, KeptPrediction> out;
  if (!db.HasTable(kHeldTable)) return out;
  vt::Recordset rs = db.OpenRecordset(u"SELECT レースＩＤ, 入力, 根拠, 予想, 誤り FROM "_s + kHeldTable +
                                          u" WHERE レースＩＤ Between "_s + QString::number(from) +
                                          u" And "_s + QString::number(to) + u";"_s,
                                      vt::RecordsetType::ForwardOnly);
  for (; !rs.Eof(); rs.MoveNext()) {
    KeptPrediction k;
    k.lngRaceID = static_cast<qint32>(rs.Fields(0).Value().toInt64());
    bool ok = false;
    k.inputs = rs.Fields(1).Value().toString().toULongLong(&ok, 16);
    // A row whose fingerprint is not a hexadecimal number is passed over, so its race looks as if
    // nothing were kept.
    if (!ok) continue;
    k.basis = rs.Fields(2).Value().toString().toULongLong(&ok, 16);
    if (!ok) continue;
    k.prediction = rs.Fields(3).Value().toBytes();
    k.strError = rs.Fields(4).Value().toString();
    out[k.lngRaceID] = std::move(k);
  }
  rs.Close();
  return out;
}

void KeepPredictions(vt::Database& db, qint32 from, qint32 to, const std::vector<KeptPrediction>& kept) {
  // With nothing to keep, the rows of other days stay too; they go at the next write that has
  // rows.
  if (kept.empty()) return;
  db.BeginTrans();
  try {
    if (!db.HasTable(kHeldTable)) {
      vt::TableDef def;
      def.name = kHeldTable;
      // Fingerprints are text of 16 characters, the longest a 64-bit number gets in hexadecimal;
      // as a signed 64-bit integer the upper half of the range would not fit.
      def.fields = {
          {u"レースＩＤ"_s, vt::DbType::Long, 0, true, {}}, {u"入力"_s, vt::DbType::Text, 16, true, {}},
          {u"根拠"_s, vt::DbType::Text, 16, true, {}},      {u"予想"_s, vt::DbType::LongBinary, 0, false, {}},
          {u"誤り"_s, vt::DbType::Memo, 0, false, {}},
      };
      def.indexes = {{u"主キー"_s, {u"レースＩＤ"_s}, true, true}};
      db.CreateTable(def);
    }
    // Both ends are kept: from 100 to 199 drops 99 and 200. This runs before the rows are added,
    // so `kept` should hold only races of the range.
    db.Execute(u"DELETE FROM "_s + kHeldTable + u" WHERE レースＩＤ < "_s + QString::number(from) +
               u" Or レースＩＤ > "_s + QString::number(to) + u";"_s);
    QStringList ids;
    for (const KeptPrediction& k : kept) ids << QString::number(k.lngRaceID);
    // The loop below only adds rows, so the old ones of these races have to go first.
    db.Execute(u"DELETE FROM "_s + kHeldTable + u" WHERE レースＩＤ In ("_s + ids.join(u", "_s) + u");"_s);
    // Opened only to add rows; the condition spares loading those already there.
    vt::Recordset rs = db.OpenRecordset(u"SELECT * FROM "_s + kHeldTable + u" WHERE レースＩＤ = 0;"_s,
                                        vt::RecordsetType::Dynaset);
    for (const KeptPrediction& k : kept) {
      rs.AddNew();
      rs.Fields(u"レースＩＤ"_s) = k.lngRaceID;
      rs.Fields(u"入力"_s) = QString::number(k.inputs, 16);
      rs.Fields(u"根拠"_s) = QString::number(k.basis, 16);
      rs.Fields(u"予想"_s) = k.prediction;
      rs.Fields(u"誤り"_s) = k.strError;
      rs.Update();
    }
    rs.Close();
  } catch (...) {
    db.Rollback();
    throw;
  }
  db.CommitTrans();
}

}  // namespace raceday

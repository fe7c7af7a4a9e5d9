#pragma once
// The day's predictions kept in the race database, so that a run of the day
// started again (vantorel-today --once from cron, the program opened anew)
// takes each race's prediction as it was made rather than predicting the
// race again, while nothing it was made from changed: the table Ｔ保存予想
// (made when first written, as the stored odds' tables are) holds, by race
// of one day, the prediction as it was made (every chance to the last bit),
// why it could not be made, and the fingerprints of its inputs (the race's
// rows, its pre-race input) and of its basis (the method, the prediction's
// settings, the learned model, the program's version). A write replaces
// the races written and drops the rows of other days, in one transaction.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <map>
#include <vector>

#include "data/finalodds.h"
#include "platform/dbengine.h"
#include "prediction/raceprediction.h"

namespace raceday {

// Declared in src/data, which deletes its rows with their races.
inline const QString kHeldTable = finalodds::kHeldPredictionsTable;

// A fingerprint of bytes, the same in every process and on every machine
// of one byte order (64-bit FNV-1a over words): fed value by value.
class Fingerprint {
 public:
  void Add(const void* data, size_t size);
  void Add(quint64 v) { Add(&v, sizeof v); }
  void Add(double v);
  void Add(const QString& s);
  void Add(const vt::Variant& v);
  quint64 Value() const { return h_; }

 private:
  quint64 h_ = 14695981039346656037ULL;
};

// The fingerprint of what the predictions of `predictor` are made by
// besides a race's rows: its mode, the prediction settings it scores by,
// its learned model and the program's version.
quint64 BasisFingerprint(const prediction::Predictor& predictor);

// A prediction as bytes and back; Unpack gives false for bytes Pack did
// not write. The method's settings are not kept, only whether it had them:
// Unpack puts `settings` there (those of the predictor whose basis
// matched).
QByteArray PackPrediction(const prediction::RacePrediction& p);
bool UnpackPrediction(const QByteArray& bytes, std::shared_ptr<const prediction::ScoringSettings> settings,
                      prediction::RacePrediction& p);

struct KeptPrediction {
  qint32 lngRaceID = 0;
  quint64 inputs = 0;     // the fingerprint of its inputs
  quint64 basis = 0;      // of its basis
  QByteArray prediction;  // PackPrediction
  QString strError;       // why it could not be made (empty: it was)
};

// The predictions kept of the races from `from` to `to` (race ids), by race;
// none without the table.
std::map<qint32, KeptPrediction> ReadKeptPredictions(vt::Database& db, qint32 from, qint32 to);
// Keeps `kept` (replacing what their races held) and drops the rows outside
// `from` .. `to`, in one transaction; raises the database's errors, writing
// nothing then.
void KeepPredictions(vt::Database& db, qint32 from, qint32 to, const std::vector<KeptPrediction>& kept);

}  // namespace raceday

#pragma once
// Reading a big part of the database on several threads at once: the caller
// cuts its work into parts that read disjoint rows (for example consecutive
// ranges of race ids), writes one SELECT (Jet text, no parameters) per part
// and keeps one tally per part; Database::ScanParts runs the parts together
// and gives each row to the caller's function with the number of its part.
//
//   std::vector<Tally> tally(texts.size());
//   db.ScanParts(texts, [&](int part, const vt::ScanRow& row) {
//     tally[part].Add(row.Int(0), row.IsNull(1) ? 0 : row.Int(1));
//   });
//   // then add the tallies up, in part order
//
// The parts run at once, each on a read-only handle of the file (a thread
// and a handle per part up to eight; more parts share them, each thread
// reading its parts one after the other), when the database is opened
// exclusively and all its changes can be written into the file first (no
// transaction is pending); otherwise they run one after the other on the
// database's own handle, seeing what it sees. The function may thus be
// called from several threads at once, but never twice at once for the
// same part. An exception thrown by a part (a failing SELECT, or the
// caller's function) stops the others and is raised again by ScanParts
// once every thread has ended; the first part's error wins.

#include <QString>
#include <QtGlobal>
#include <vector>

struct sqlite3_stmt;

namespace vt {

// A value of a row kept apart from its statement.
struct ScanValue {
  enum Kind : quint8 { Null, Int, Real };
  Kind kind = Null;
  qint64 i = 0;
  double d = 0;
  bool operator==(const ScanValue&) const = default;
};

// One row of a part, read by position in the select list (0-based): the
// current row of a statement, or values kept from one (Keep) read again.
class ScanRow {
 public:
  explicit ScanRow(sqlite3_stmt* stmt) : stmt_(stmt) {}
  explicit ScanRow(const std::vector<ScanValue>& kept) : kept_(&kept) {}
  // The row keeps a pointer to the values: they must outlive it.
  ScanRow(std::vector<ScanValue>&&) = delete;
  bool IsNull(int column) const;
  qint64 Int(int column) const;     // Null reads as 0; a real number is cut toward zero
  double Double(int column) const;  // Null reads as 0
  // A value as it is (a text or a blob as SQLite reads it as a number).
  ScanValue Value(int column) const;
  int ColumnCount() const;
  // The row's values, to be read again later as they read now.
  std::vector<ScanValue> Keep() const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
  const std::vector<ScanValue>* kept_ = nullptr;
};

// Rows kept as a text and back: every value of every row is read again as
// it was (reals to the last bit). FromText gives nothing for a text that
// ToText did not write.
QString ScanRowsToText(const std::vector<std::vector<ScanValue>>& rows);
bool ScanRowsFromText(const QString& text, std::vector<std::vector<ScanValue>>& rows);

// How many parts are worth making for work that reads much of the
// database: the processors this process may run on (vt::ProcessorCount,
// platform/processors.h), at most 8.
int ScanPartCount();

}  // namespace vt

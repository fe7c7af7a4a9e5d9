// The rows of a scan and their text (the scan itself: Database::ScanParts,
// dbenginescan.cpp).

#include "platform/dbscan.h"

#include <sqlite3.h>

#include <QStringList>
#include <algorithm>
#include <limits>

#include "platform/processors.h"

namespace vt {

bool ScanRow::IsNull(int column) const {
  // A row built from kept values has kept_ set and stmt_ null, so the readers test kept_ first.
  // The column is not checked against the row's size.
  if (kept_) return (*kept_)[static_cast<size_t>(column)].kind == ScanValue::Null;
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

qint64 ScanRow::Int(int column) const {
  if (kept_) {
    const ScanValue& v = (*kept_)[static_cast<size_t>(column)];
    if (v.kind == ScanValue::Int) return v.i;
    if (v.kind == ScanValue::Null) return 0;
    // As SQLite converts a real: cut toward zero, held within 64 bits.
    if (!(v.d > -9223372036854775808.0)) return std::numeric_limits<qint64>::min();
    // 2^63 itself does not fit in a qint64, so the cast below needs a value strictly under it:
    // 9.3e18 gives the largest qint64, while -2.9 passes both tests and gives -2.
    if (!(v.d < 9223372036854775808.0)) return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(v.d);
  }
  return sqlite3_column_int64(stmt_, column);
}

double ScanRow::Double(int column) const {
  if (kept_) {
    const ScanValue& v = (*kept_)[static_cast<size_t>(column)];
    return v.kind == ScanValue::Int ? static_cast<double>(v.i) : v.kind == ScanValue::Real ? v.d : 0.0;
  }
  return sqlite3_column_double(stmt_, column);
}

ScanValue ScanRow::Value(int column) const {
  if (kept_) return (*kept_)[static_cast<size_t>(column)];
  ScanValue v;
  switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_NULL: break;
    case SQLITE_INTEGER:
      v.kind = ScanValue::Int;
      v.i = sqlite3_column_int64(stmt_, column);
      break;
    default:
      // A text or a blob is kept as SQLite reads it as a number.
      v.kind = ScanValue::Real;
      v.d = sqlite3_column_double(stmt_, column);
      break;
  }
  return v;
}

int ScanRow::ColumnCount() const {
  return kept_ ? static_cast<int>(kept_->size()) : sqlite3_column_count(stmt_);
}

std::vector<ScanValue> ScanRow::Keep() const {
  // A kept row is copied; a live one is read column by column through Value, so the result stays
  // valid when the statement steps on.
  if (kept_) return *kept_;
  const int n = ColumnCount();
  std::vector<ScanValue> values(static_cast<size_t>(n));
  for (int c = 0; c < n; ++c) values[static_cast<size_t>(c)] = Value(c);
  return values;
}

QString ScanRowsToText(const std::vector<std::vector<ScanValue>>& rows) {
  QString text;
  for (const std::vector<ScanValue>& row : rows) {
    for (size_t c = 0; c < row.size(); ++c) {
      if (c > 0) text += u' ';
      const ScanValue& v = row[c];
      if (v.kind == ScanValue::Null) {
        text += u'n';
      } else if (v.kind == ScanValue::Int) {
        text += u'i' + QString::number(v.i);
      } else {
        // 17 significant digits bring a finite double back to the same bits: 0.1 is written as
        // r0.10000000000000001.
        text += u'r' + QString::number(v.d, 'g', 17);
      }
    }
    // The last row ends in a line break too, which ScanRowsFromText relies on. A row of 7, Null
    // and 0.5 becomes "i7 n r0.5".
    text += u'\n';
  }
  return text;
}

bool ScanRowsFromText(const QString& text, std::vector<std::vector<ScanValue>>& rows) {
  rows.clear();
  const QStringList lines = text.split(u'\n');
  // The final line break leaves an empty last element; a text cut off before it is refused. An
  // empty text passes and gives no rows.
  if (lines.isEmpty() || !lines.back().isEmpty()) return false;
  for (qsizetype l = 0; l + 1 < lines.size(); ++l) {
    std::vector<ScanValue>& row = rows.emplace_back();
    for (const QString& item : lines[l].split(u' ')) {
      ScanValue v;
      bool ok = true;
      if (item == QStringLiteral("n")) {
      } else if (item.startsWith(u'i')) {
        v.kind = ScanValue::Int;
        v.i = item.mid(1).toLongLong(&ok);
      } else if (item.startsWith(u'r')) {
        v.kind = ScanValue::Real;
        v.d = item.mid(1).toDouble(&ok);
      } else {
        ok = false;
      }
      // The rows read before the bad item stay in `rows`, so the caller must not use them after
      // false.
      if (!ok) return false;
      row.push_back(v);
    }
  }
  return true;
}

int ScanPartCount() { return std::clamp(ProcessorCount(), 1, 8); }

}  // namespace vt

/*
 * Stores a single mark or memo for a racer, motor or boat, and reads those of motors and boats. A
 * racer's value sits in the racer's own row, which is edited in place and stays when the value is
 * cleared. A motor or boat has a row in the mark or memo table just while a value is set, so
 * clearing deletes it. The public functions choose table, fields and date, and the helpers do the
 * work, each write in a transaction of its own.
 */
#include "data/markmemowrite.h"

#include <cmath>

#include "platform/variant.h"

namespace markmemo {

using namespace Qt::StringLiterals;

namespace {

const QString kMarkTable = u"Ｔモーターボートマーク"_s;
const QString kMemoTable = u"Ｔモーターボートメモ"_s;

vt::Variant DateOrNull(const vt::Nullable<double>& d) {
  return d.hasValue() ? vt::Variant::Date(d.value()) : vt::Variant(vt::null);
}

// Runs `write` in one transaction; a failure rolls it back and is raised.
template <class Write>
void InTransaction(vt::Database& db, Write write) {
  // Outside the try, so that a transaction that failed to begin is not rolled back. The commit is
  // inside it, so a failed commit is.
  db.BeginTrans();
  try {
    write();
    db.CommitTrans();
  } catch (...) {
    db.Rollback();
    throw;
  }
}

// Edits the racer's row: `value` into `field`, the date into `dateField`.
// A racer without a row raises the engine's "no current record".
void EditRacer(vt::Database& db, int intSenshuID, const QString& field, const vt::Variant& value,
               const QString& dateField, const vt::Nullable<double>& date) {
  InTransaction(db, [&] {
    vt::Recordset rs = db.OpenRecordset(u"Ｔ選手情報"_s, vt::RecordsetType::Table);
    rs.SetIndex(u"主キー"_s);
    rs.Seek(u"=", {intSenshuID});
    rs.Edit();
    rs.Fields(field) = value;
    rs.Fields(dateField) = DateOrNull(date);
    rs.Update();
    rs.Close();
  });
}

// The table on its primary index, positioned on the key (NoMatch when the
// motor or boat has no row).
vt::Recordset SeekMB(vt::Database& db, const QString& table, const MBKey& key) {
  vt::Recordset rs = db.OpenRecordset(table, vt::RecordsetType::Table);
  rs.SetIndex(u"主キー"_s);
  rs.Seek(u"=", {key.Jyo, key.MBCode, vt::Variant::Date(key.UseStart), key.Number});
  return rs;
}

vt::Variant ReadMBField(vt::Database& db, const QString& table, const QString& field, const MBKey& key) {
  vt::Recordset rs = SeekMB(db, table, key);
  // A missing row is no error: it yields a default Variant, which ReadMBMark and ReadMBMemo
  // convert like a stored value.
  vt::Variant value = rs.NoMatch() ? vt::Variant() : rs.Fields(field).Value();
  rs.Close();
  return value;
}

// The row of the key: `value` with the date, or, when `blnDelete`, no row.
void WriteMBRow(vt::Database& db, const QString& table, const QString& field, const QString& dateField,
                const MBKey& key, const vt::Variant& value, bool blnDelete, double datToday) {
  InTransaction(db, [&] {
    vt::Recordset rs = SeekMB(db, table, key);
    if (blnDelete) {
      // Clearing a motor or boat that has no row changes nothing.
      if (!rs.NoMatch()) rs.Delete();
    } else {
      // The key fields are filled for a new row only; an existing row was found by them and
      // already holds them.
      if (rs.NoMatch()) {
        rs.AddNew();
        rs.Fields(u"場コード"_s) = key.Jyo;
        rs.Fields(u"ＭＢコード"_s) = key.MBCode;
        rs.Fields(u"日付"_s) = vt::Variant::Date(key.UseStart);
        rs.Fields(u"番号"_s) = key.Number;
      } else {
        rs.Edit();
      }
      rs.Fields(field) = value;
      // Drops the time of day: 45413.75 is stored as 45413.
      rs.Fields(dateField) = vt::Variant::Date(std::trunc(datToday));
      rs.Update();
    }
    rs.Close();
  });
}

}  // namespace

vt::Nullable<double> WriteRacerMark(vt::Database& db, int intSenshuID, int intMark, double datToday) {
  // Mark 0 clears the date together with the mark. The date returned is the one written, so the
  // caller need not read the row again.
  const vt::Nullable<double> date = intMark != 0 ? vt::Nullable<double>(std::trunc(datToday)) : vt::null;
  EditRacer(db, intSenshuID, u"マーク"_s, intMark, u"マーク設定日"_s, date);
  return date;
}

vt::Nullable<double> WriteRacerMemo(vt::Database& db, int intSenshuID, const QString& strMemo,
                                    double datToday) {
  const vt::Nullable<double> date =
      !strMemo.isEmpty() ? vt::Nullable<double>(std::trunc(datToday)) : vt::null;
  EditRacer(db, intSenshuID, u"メモ"_s, strMemo, u"メモ設定日"_s, date);
  return date;
}

int ReadMBMark(vt::Database& db, const MBKey& key) {
  return ReadMBField(db, kMarkTable, u"マーク"_s, key).toInt();
}

QString ReadMBMemo(vt::Database& db, const MBKey& key) {
  return ReadMBField(db, kMemoTable, u"メモ"_s, key).toString();
}

void WriteMBMark(vt::Database& db, const MBKey& key, int intMark, double datToday) {
  // Mark 0 becomes the delete flag, so no row with 0 is written from here.
  WriteMBRow(db, kMarkTable, u"マーク"_s, u"マーク設定日"_s, key, intMark, intMark == 0, datToday);
}

// Only the empty text deletes the row; a memo of blanks is stored as it is.
void WriteMBMemo(vt::Database& db, const MBKey& key, const QString& strMemo, double datToday) {
  WriteMBRow(db, kMemoTable, u"メモ"_s, u"メモ設定日"_s, key, strMemo, strMemo.isEmpty(), datToday);
}

}  // namespace markmemo

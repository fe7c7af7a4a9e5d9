/*
 * Reads, stores and deletes the mark and the memo of one motor or boat, and passes changes on to
 * other open forms. Both kinds of data go through the same helpers, which differ only in table and
 * field names: SeekRow finds the row, ReadField and WriteRow work on it. The writes send no notice
 * themselves; the caller does that afterwards.
 */
#include "motorboat/mbmarkmemo.h"

#include <functional>

#include "common/childform.h"
#include "common/globals_db.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"

namespace mbmarkmemo {

using namespace Qt::StringLiterals;

namespace {

// The table on its primary index, positioned on the key (NoMatch when the
// motor or boat has no row).
vt::Recordset SeekRow(const QString& table, const MBKey& key) {
  vt::Recordset rs = basData::RaceDatabase.OpenRecordset(table, vt::RecordsetType::Table);
  rs.SetIndex(u"主キー"_s);
  // The values must stand in the order of the primary key's fields: 場コード, ＭＢコード, 日付, 番号.
  rs.Seek(u"=", {key.Jyo, key.MBCode, vt::Variant::Date(key.UseStart), key.Number});
  return rs;
}

vt::Variant ReadField(const QString& table, const QString& field, const MBKey& key) {
  vt::Recordset rs = SeekRow(table, key);
  // An empty Variant stands for a missing row; ReadMark and ReadMemo turn it into 0 and "".
  vt::Variant value = rs.NoMatch() ? vt::Variant() : rs.Fields(field).Value();
  rs.Close();
  return value;
}

// Writes the row of the key in one transaction: `value` with today's date,
// or, when `blnDelete`, no row.
void WriteRow(const QString& table, const QString& field, const QString& dateField, const MBKey& key,
              const vt::Variant& value, bool blnDelete) {
  vt::Database& db = basData::RaceDatabase;
  db.BeginTrans();
  try {
    vt::Recordset rs = SeekRow(table, key);
    if (blnDelete) {
      // Deleting a row that does not exist is no error, so clearing twice is harmless.
      if (!rs.NoMatch()) rs.Delete();
    } else {
      // Only a new row gets its key fields; an existing one was found by them and changes just its
      // value and date.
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
      rs.Fields(dateField) = vt::Variant::Date(vt::Today());
      rs.Update();
    }
    rs.Close();
    db.CommitTrans();
  } catch (...) {
    // Undoes the partial write, then passes the error on so that the caller sends no notice.
    db.Rollback();
    throw;
  }
}

const QString kMarkTable = u"Ｔモーターボートマーク"_s;
const QString kMemoTable = u"Ｔモーターボートメモ"_s;

}  // namespace

int ReadMark(const MBKey& key) { return ReadField(kMarkTable, u"マーク"_s, key).toInt(); }

QString ReadMemo(const MBKey& key) { return ReadField(kMemoTable, u"メモ"_s, key).toString(); }

void WriteMark(const MBKey& key, int intMark) {
  WriteRow(kMarkTable, u"マーク"_s, u"マーク設定日"_s, key, intMark, intMark == 0);
}

// Strips only the blank u' ', so tabs, line breaks and full-width blanks stay: "  ab c " gives
// first 2, last 6 and "ab c". A text of blanks alone becomes empty, which WriteMemo takes as a
// deletion.
QString TrimMemo(const QString& strText) {
  qsizetype first = 0;
  qsizetype last = strText.size();
  while (first < last && strText[first] == u' ') ++first;
  while (last > first && strText[last - 1] == u' ') --last;
  return strText.mid(first, last - first);
}

void WriteMemo(const MBKey& key, const QString& strMemo) {
  WriteRow(kMemoTable, u"メモ"_s, u"メモ設定日"_s, key, strMemo, strMemo.isEmpty());
}

void SendMarkNotices(const MBKey& key, int intMark) {
  ChildNotices::Send(
      {u"frmMarkList", u"frmMotorBoatSenreki", u"frmMotorBoatRancking", u"frmShusohyo", u"frmSetukan",
       u"frmSeiseki", u"frmMember", u"frmMemoList"},
      [&](ChildForm& f) { f.UpdateMarkMB(key.MBCode, key.Jyo, key.Number, key.UseStart, intMark); });
}

void SendMemoNotices(const MBKey& key, const QString& strMemo) {
  ChildNotices::Send({u"frmMemoList", u"frmShusohyo", u"frmSetukan", u"frmSeiseki"}, [&](ChildForm& f) {
    f.UpdateMemoMB(key.MBCode, key.Jyo, key.Number, key.UseStart, strMemo);
  });
}

}  // namespace mbmarkmemo

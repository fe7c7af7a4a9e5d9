/*
 * Turns database records into plain list rows, either a whole list through a saved query or a
 * single item sought by its key. The same record-to-row functions serve both ways, so a row read
 * again has the same columns as in the full list. ReadQuery and RowOfSeek take such a function,
 * run it on the open recordset and close that afterwards. Row keys are also the way back to the
 * record, so the functions that write and read a key must change together.
 */
#include "marks/marklists.h"

#include <QHash>

#include "common/basData.h"
#include "data/usekikan.h"
#include "platform/dayserial.h"
#include "platform/variant.h"
#include "platform/vbformat.h"

namespace marklists {

using namespace Qt::StringLiterals;

namespace {

vt::Variant Field(vt::Recordset& rs, const QString& name) { return rs.Fields(name).Value(); }

// A number right-aligned in `width` characters ("   0", "  0").
QString Padded(const vt::Variant& v, int width) {
  // Pads by pattern, then cuts from the right: 12 in width 3 becomes "  12", then " 12".
  return vt::Format(v, QString(width - 1, u' ') + u'0').right(width);
}

// The order of the last list is the order of the columns after the name; a new column must be
// added at the same place in the list view.
ListRow MarkRacerRowOf(vt::Recordset& rs) {
  const int id = Field(rs, u"登録番号"_s).toInt();
  const int mark = Field(rs, u"マーク"_s).toInt();
  return {
      RacerKey(id),
      Field(rs, u"名前"_s).toString(),
      basData::GetMarkIconIndex(mark, Field(rs, u"性別コード"_s).toInt()),
      {Field(rs, u"フリガナ"_s).toString(), Padded(id, 4), basData::GetShibuName(Field(rs, u"支部コード"_s)),
       basData::GetMarkLetter(mark), ListDate(Field(rs, u"マーク設定日"_s))}};
}

ListRow MemoRacerRowOf(vt::Recordset& rs) {
  const int id = Field(rs, u"登録番号"_s).toInt();
  return {RacerKey(id),
          Field(rs, u"名前"_s).toString(),
          basData::GetMarkIconIndex(Field(rs, u"マーク"_s).toInt(), Field(rs, u"性別コード"_s).toInt()),
          {Field(rs, u"フリガナ"_s).toString(), Padded(id, 4), Field(rs, u"メモ"_s).toString(),
           ListDate(Field(rs, u"メモ設定日"_s))}};
}

// A motor/boat row: venue, number, use period, then `value` and the set date.
ListRow MBRowOf(vt::Recordset& rs, qint32 lngMBCode, int intMark, const QString& strValue,
                const QString& dateField) {
  const int jyo = Field(rs, u"場コード"_s).toInt();
  const double start = Field(rs, u"日付"_s).toDouble();
  const int number = Field(rs, u"番号"_s).toInt();
  // Pictures for motors and boats start at 30 in the shared image list, so mark 2 shows picture 32
  // and an unmarked item picture 30.
  return {MBKeyText(jyo, start, number),
          basData::GetJyoName(jyo),
          intMark + 30,
          {Padded(number, 3), KikanText(jyo, lngMBCode, start), strValue, ListDate(Field(rs, dateField))}};
}

ListRow MarkMBRowOf(vt::Recordset& rs, qint32 lngMBCode) {
  const int mark = Field(rs, u"マーク"_s).toInt();
  return MBRowOf(rs, lngMBCode, mark, basData::GetMarkLetter(mark), u"マーク設定日"_s);
}

// Rows keep the order the saved query delivers. The recordset is forward-only, so rowOf must read
// the current record and not move it. No records give an empty vector.
template <class RowOf>
std::vector<ListRow> ReadQuery(vt::Database& db, const QString& query, RowOf rowOf) {
  vt::QueryDef q = db.QueryDefs(query);
  vt::Recordset rs = q.OpenRecordset(vt::RecordsetType::ForwardOnly);
  std::vector<ListRow> rows;
  while (!rs.Eof()) {
    rows.push_back(rowOf(rs));
    rs.MoveNext();
  }
  rs.Close();
  return rows;
}

// The index has to be chosen before Seek. The recordset is returned open even when nothing was
// found; RowOfSeek tests NoMatch and closes it.
vt::Recordset SeekRacer(vt::Database& db, int intSenshuID) {
  vt::Recordset rs = db.OpenRecordset(u"Ｔ選手情報"_s, vt::RecordsetType::Table);
  rs.SetIndex(u"主キー"_s);
  rs.Seek(u"=", {intSenshuID});
  return rs;
}

// The values must follow the field order of the primary key: venue, kind, use start, number. The
// mark and memo tables are both sought this way. The start is passed as a date, not as a plain
// number.
vt::Recordset SeekMB(vt::Database& db, const QString& table, const markmemo::MBKey& key) {
  vt::Recordset rs = db.OpenRecordset(table, vt::RecordsetType::Table);
  rs.SetIndex(u"主キー"_s);
  rs.Seek(u"=", {key.Jyo, key.MBCode, vt::Variant::Date(key.UseStart), key.Number});
  return rs;
}

// The row of a sought record; none when the seek found nothing.
template <class RowOf>
std::optional<ListRow> RowOfSeek(vt::Recordset rs, RowOf rowOf) {
  std::optional<ListRow> row;
  if (!rs.NoMatch()) row = rowOf(rs);
  rs.Close();
  return row;
}

}  // namespace

QString RacerKey(int intSenshuID) { return QString::number(intSenshuID) + u'#'; }

// Stops at the first character that is no digit: "4012#" gives 4012, and a key that starts with
// "#" gives 0.
int SenshuIDOfKey(const QString& strKey) {
  qsizetype n = 0;
  while (n < strKey.size() && strKey[n].isDigit()) ++n;
  return strKey.left(n).toInt();
}

// The date is written by day only, so two starts on one day give the same key. MemoMBRows relies
// on this text to match memos with marks.
QString MBKeyText(int intJyo, double datChange, int intNumber) {
  return u"%1,%2,%3"_s.arg(intJyo).arg(vt::FormatDate(datChange, u"yyyy/mm/dd"_s)).arg(intNumber);
}

markmemo::MBKey MBKeyOf(const QString& strKey, qint32 lngMBCode) {
  const QStringList parts = strKey.split(u',');
  markmemo::MBKey key;
  key.MBCode = lngMBCode;
  // A key without exactly three parts gives back only the kind, with the other fields at their
  // defaults.
  if (parts.size() != 3) return key;
  key.Jyo = static_cast<qint16>(parts[0].toInt());
  // Qt writes the month as MM, since mm means minutes there, while vt::FormatDate in MBKeyText
  // takes mm for the same text.
  key.UseStart = vt::ToSerial(QDate::fromString(parts[1], u"yyyy/MM/dd"_s));
  key.Number = static_cast<qint16>(parts[2].toInt());
  return key;
}

// A period still running has no end, so the text stops after the wave dash: "2005/05/01～".
QString KikanText(int intJyo, qint32 lngMBCode, double datChange) {
  const vt::Nullable<double> end =
      basFunction::GetUseKikanEnd(static_cast<qint16>(intJyo), lngMBCode, datChange);
  QString text = vt::FormatDate(datChange, u"yyyy/mm/dd"_s) + u"～"_s;
  if (end.hasValue()) text += vt::FormatDate(end.value(), u"yyyy/mm/dd"_s);
  return text;
}

QString ListDate(const vt::Variant& vntDate) {
  if (vntDate.isNull() || vntDate.isEmpty()) return QString();
  return vt::FormatDate(vntDate.toDouble(), u"yyyy/mm/dd"_s);
}

QString TodayText() { return vt::FormatDate(vt::Today(), u"yyyy/mm/dd"_s); }

std::vector<ListRow> MarkRacerRows(vt::Database& db) {
  return ReadQuery(db, u"Ｑマーク選手リスト"_s, MarkRacerRowOf);
}

std::vector<ListRow> MarkMBRows(vt::Database& db, qint32 lngMBCode) {
  return ReadQuery(db, lngMBCode == 1 ? u"Ｑマークモーターリスト"_s : u"Ｑマークボートリスト"_s,
                   [&](vt::Recordset& rs) { return MarkMBRowOf(rs, lngMBCode); });
}

// Decides by the racer's record, not by the mark: a racer whose mark is 0 still gives a row.
std::optional<ListRow> MarkRacerRow(vt::Database& db, int intSenshuID) {
  return RowOfSeek(SeekRacer(db, intSenshuID), MarkRacerRowOf);
}

std::optional<ListRow> MarkMBRow(vt::Database& db, const markmemo::MBKey& key) {
  return RowOfSeek(SeekMB(db, u"Ｔモーターボートマーク"_s, key),
                   [&](vt::Recordset& rs) { return MarkMBRowOf(rs, key.MBCode); });
}

std::vector<ListRow> MemoRacerRows(vt::Database& db) {
  return ReadQuery(db, u"Ｑメモ選手リスト"_s, MemoRacerRowOf);
}

// Reads the marks first so that the icons need no seek per memo. The inner block closes that
// recordset before the memo query opens.
std::vector<ListRow> MemoMBRows(vt::Database& db, qint32 lngMBCode) {
  // The marks of the kind, read once: key -> mark.
  QHash<QString, int> marks;
  {
    vt::Recordset rs = db.OpenRecordset(
        u"SELECT 場コード, 日付, 番号, マーク FROM Ｔモーターボートマーク WHERE ＭＢコード = "_s +
            QString::number(lngMBCode),
        vt::RecordsetType::ForwardOnly);
    while (!rs.Eof()) {
      marks.insert(MBKeyText(Field(rs, u"場コード"_s).toInt(), Field(rs, u"日付"_s).toDouble(),
                             Field(rs, u"番号"_s).toInt()),
                   Field(rs, u"マーク"_s).toInt());
      rs.MoveNext();
    }
    rs.Close();
  }
  return ReadQuery(
      db, lngMBCode == 1 ? u"Ｑメモモーターリスト"_s : u"Ｑメモボートリスト"_s, [&](vt::Recordset& rs) {
        const QString key = MBKeyText(Field(rs, u"場コード"_s).toInt(), Field(rs, u"日付"_s).toDouble(),
                                      Field(rs, u"番号"_s).toInt());
        // A memo without a mark row gets mark 0, hence icon 30.
        return MBRowOf(rs, lngMBCode, marks.value(key, 0), Field(rs, u"メモ"_s).toString(), u"メモ設定日"_s);
      });
}

std::optional<ListRow> MemoRacerRow(vt::Database& db, int intSenshuID) {
  return RowOfSeek(SeekRacer(db, intSenshuID), MemoRacerRowOf);
}

// For a single item the mark is read directly instead of through the table of marks that
// MemoMBRows builds; the resulting row is the same.
std::optional<ListRow> MemoMBRow(vt::Database& db, const markmemo::MBKey& key) {
  return RowOfSeek(SeekMB(db, u"Ｔモーターボートメモ"_s, key), [&](vt::Recordset& rs) {
    return MBRowOf(rs, key.MBCode, markmemo::ReadMBMark(db, key), Field(rs, u"メモ"_s).toString(),
                   u"メモ設定日"_s);
  });
}

}  // namespace marklists

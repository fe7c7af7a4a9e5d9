/*
 * Brings marks and memos from a database file or a backup file into an open database. Both kinds
 * of source are read into the same Source structure, so checking and writing do not depend on
 * where the entries came from. CheckSourcePath gives the kind that ReadSource needs, CheckRacers
 * can then refuse the source before anything is changed, and ImportSource writes it. Marks and
 * memos share one code path, with an Item supplying the section, field and table names and the
 * notion of "unset".
 */
#include "data/markmemoimport.h"

#include <QFileInfo>
#include <QSet>

#include "data/basImport.h"
#include "data/markmemofile.h"
#include "platform/dayserial.h"
#include "platform/inifile.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace markmemoimport {

namespace {

// What marks and memos differ in.
struct Item {
  QString section;  // of the backup file
  QString field;    // マーク or メモ
  QString dateField;
  QString mbTable;
  // Chooses between number and text handling: a mark is unset at 0, a memo when it is empty.
  bool mark;
};

const Item& MarkItem() {
  static const Item item{u"Mark"_s, u"マーク"_s, u"マーク設定日"_s, u"Ｔモーターボートマーク"_s, true};
  return item;
}
const Item& MemoItem() {
  static const Item item{u"Memo"_s, u"メモ"_s, u"メモ設定日"_s, u"Ｔモーターボートメモ"_s, false};
  return item;
}

// Being noreturn, it lets CheckSourcePath leave `kind` unassigned in the branch that refuses the
// file.
[[noreturn]] void RaiseInput(const QString& text) { vt::Raise(vt::ErrInput, text); }

// A racer's value that counts as no mark or no memo.
bool IsUnset(const Item& item, const vt::Variant& v) {
  if (v.isNull() || v.isEmpty()) return true;
  return item.mark ? v.toInt64() == 0 : v.toString().isEmpty();
}

// --- A database file ------------------------------------------------------------

ItemSet ReadDatabaseItem(vt::Database& src, const Item& item, bool blnMotorBoat) {
  ItemSet set;
  set.blnMotorBoat = blnMotorBoat;
  // The unset value as an SQL literal. Racers whose field is Null drop out of the query as well,
  // because a comparison with Null is not true.
  const QString unset = item.mark ? u"0"_s : u"\"\""_s;
  vt::Recordset rs = src.OpenRecordset(u"SELECT 登録番号, "_s + item.field + u", "_s + item.dateField +
                                           u" FROM Ｔ選手情報 WHERE "_s + item.field + u" <> "_s + unset +
                                           u" ORDER BY 登録番号;"_s,
                                       vt::RecordsetType::ForwardOnly);
  while (!rs.Eof()) {
    set.racers.push_back(
        {static_cast<int>(rs.Fields(0).Value().toInt64()), rs.Fields(1).Value(), rs.Fields(2).Value()});
    rs.MoveNext();
  }
  rs.Close();
  // `blnMotorBoat` goes out false here, which tells ImportItem to leave the motor and boat table
  // alone, even when replacing.
  if (!blnMotorBoat) return set;
  // The fields are read below by position, 0 to 5, so the order of this list and the initialiser
  // of the entry must change together.
  rs = src.OpenRecordset(u"SELECT 場コード, ＭＢコード, 日付, 番号, "_s + item.field + u", "_s +
                             item.dateField + u" FROM "_s + item.mbTable +
                             u" ORDER BY 場コード, ＭＢコード, 日付, 番号;"_s,
                         vt::RecordsetType::ForwardOnly);
  while (!rs.Eof()) {
    set.motorBoats.push_back(
        {static_cast<int>(rs.Fields(0).Value().toInt64()),
         static_cast<qint32>(rs.Fields(1).Value().toInt64()), rs.Fields(2).Value().toDateSerial(),
         static_cast<int>(rs.Fields(3).Value().toInt64()), rs.Fields(4).Value(), rs.Fields(5).Value()});
    rs.MoveNext();
  }
  rs.Close();
  return set;
}

Source ReadDatabase(const QString& strPath, bool blnMark, bool blnMemo) {
  // Read-only: the import never writes to its source.
  vt::Database src = vt::DBEngine::Workspaces(0).OpenDatabase(strPath, true, true);
  Source out;
  try {
    if (!src.HasTable(u"Ｔ登録レース情報"_s)) {
      RaiseInput(u'\'' + strPath + u"' は 、\r\nVantorel のデータベースではありません。"_s);
    }
    // Files of early versions have no motor and boat part.
    const bool mb = src.HasTable(u"Ｔモーターボートマーク"_s);
    // `mb`, found from the mark table, decides for the memos too.
    if (blnMark) out.marks = ReadDatabaseItem(src, MarkItem(), mb);
    if (blnMemo) out.memos = ReadDatabaseItem(src, MemoItem(), mb);
  } catch (...) {
    // The source is closed on failure as well, and the rethrow passes the first error on
    // unchanged.
    src.Close();
    throw;
  }
  src.Close();
  return out;
}

// --- A backup file --------------------------------------------------------------

class BackupReader {
 public:
  BackupReader(QString strPath, const vt::IniDocument& ini) : path_(std::move(strPath)), ini_(ini) {}

  // The set keeps `blnMotorBoat` at its default of true even if the file has no Motor or Boat
  // keys. A replacing import from such a file therefore empties the motor and boat table.
  ItemSet Read(const Item& item) {
    ItemSet set;
    ForEachValue(item, u"Racer"_s, [&](const QString& key, const QString& value) {
      const QStringList f =
          markmemofile::SplitValue(value, markmemofile::kRacerFields, markmemofile::kRacerTextField);
      RacerEntry e;
      e.intSenshuID = Whole(item, key, value, f[0], 1, 32767);
      e.value = Text(item, key, value, f[1]);
      e.datSet = Date(item, key, value, f[2], false);
      set.racers.push_back(std::move(e));
    });
    // The words must match the kinds that SaveMarkMemoFile writes; the numbers become the ＭＢコード
    // part of the key.
    const std::pair<QString, qint32> kinds[] = {{u"Motor"_s, 1}, {u"Boat"_s, 2}};
    for (const auto& [word, code] : kinds) {
      ForEachValue(item, word, [&](const QString& key, const QString& value) {
        const QStringList f = markmemofile::SplitValue(value, markmemofile::kMotorBoatFields,
                                                       markmemofile::kMotorBoatTextField);
        MBEntry e;
        e.intJyo = Whole(item, key, value, f[0], 1, 24);
        e.lngMBCode = code;
        e.datUse = Date(item, key, value, f[1], true).toDateSerial();
        e.intNumber = Whole(item, key, value, f[2], 0, 255);
        e.value = Text(item, key, value, f[3]);
        e.datSet = Date(item, key, value, f[4], false);
        set.motorBoats.push_back(std::move(e));
      });
    }
    return set;
  }

 private:
  // The values of a kind from number 0001 up to the first missing or empty one.
  template <class Fn>
  void ForEachValue(const Item& item, const QString& word, Fn&& fn) {
    // Keys are padded by the same mask as in SaveMarkMemoFile. With 0001, 0002 and 0004 in the
    // file, the loop ends at 0003 and 0004 is not read.
    for (qint64 n = 1;; ++n) {
      const QString key = word + vt::Format(n, u"0000"_s);
      const QString value = ini_.Value(item.section, key);
      if (value.isEmpty()) return;
      fn(key, value);
    }
  }
  [[noreturn]] void Refuse(const Item& item, const QString& key, const QString& value) const {
    vt::Raise(vt::ErrFailure, u"マーク・メモ設定のバックアップ ファイルの値が正しくありません。\r\n'"_s +
                                  path_ + u"'\r\n["_s + item.section + u"] "_s + key + u'=' + value);
  }
  int Whole(const Item& item, const QString& key, const QString& value, const QString& field, int lo,
            int hi) const {
    bool ok = false;
    // `ok` turns false for an empty field, for other characters and for a number beyond int. Both
    // limits are inclusive: a venue of 24 passes, 25 is refused, and the message shows the whole
    // value, not just the field.
    const int n = field.trimmed().toInt(&ok);
    if (!ok || n < lo || n > hi) Refuse(item, key, value);
    return n;
  }
  vt::Variant Date(const Item& item, const QString& key, const QString& value, const QString& field,
                   bool required) const {
    const QString t = field.trimmed();
    // The writer leaves a Null date empty, so an empty set date reads back as Null. The use-start
    // date is part of a motor's or boat's key and is therefore required.
    if (t.isEmpty() && !required) return vt::null;
    // A day of the years the record files hold (0100 to 9999).
    double serial = 0;
    if (!vt::ParseDate(t, &serial) || serial < vt::kSerialMin) Refuse(item, key, value);
    return vt::Variant::Date(serial);
  }
  // A mark 1..12, or a memo that is not empty.
  vt::Variant Text(const Item& item, const QString& key, const QString& value, const QString& field) const {
    // The memo is neither trimmed nor otherwise changed, so one made of blanks alone is accepted
    // and kept.
    if (!item.mark) {
      if (field.isEmpty()) Refuse(item, key, value);
      return field;
    }
    return Whole(item, key, value, field, 1, 12);
  }

  QString path_;
  // Held by reference: the document must outlive the reader, as it does in ReadBackup.
  const vt::IniDocument& ini_;
};

Source ReadBackup(const QString& strPath, bool blnMark, bool blnMemo) {
  bool readable = true;
  const vt::IniDocument ini = vt::IniDocument::Load(strPath, &readable);
  if (!readable) vt::Raise(vt::ErrFailure, u'\'' + strPath + u"' を読み込めません。"_s);
  const QStringList sections = ini.Sections();
  auto has = [&](const QString& name) { return sections.contains(name, Qt::CaseInsensitive); };
  // One of the three sections is enough. A file with just Version passes and gives empty sets,
  // which a replacing import takes as "clear everything chosen".
  if (!has(u"Version"_s) && !has(u"Mark"_s) && !has(u"Memo"_s)) {
    RaiseInput(u'\'' + strPath + u"' は 、\r\nマーク・メモ設定のバックアップ ファイルではありません。"_s);
  }
  BackupReader reader(strPath, ini);
  Source out;
  if (blnMark) out.marks = reader.Read(MarkItem());
  if (blnMemo) out.memos = reader.Read(MemoItem());
  return out;
}

// --- Writing --------------------------------------------------------------------

void ImportItem(vt::Database& db, const Item& item, const ItemSet& set, Method method) {
  // Replacing first resets the racers here, then runs the same loop as the other methods.
  // ImportSource's transaction is what brings the old values back if a later step fails.
  if (method == kReplace) {
    db.Execute(u"UPDATE Ｔ選手情報 SET "_s + item.field + u" = "_s + (item.mark ? u"0"_s : u"\"\""_s) +
               u", "_s + item.dateField + u" = Null;"_s);
  }
  vt::Recordset rs = db.OpenRecordset(u"Ｔ選手情報"_s, vt::RecordsetType::Table);
  rs.SetIndex(u"主キー"_s);
  // Field positions are looked up once, before the loop, rather than by name for each racer.
  const int value = rs.RequireFieldIndex(item.field);
  const int date = rs.RequireFieldIndex(item.dateField);
  for (const RacerEntry& e : set.racers) {
    rs.Seek(u"=", {e.intSenshuID});
    // CheckRacers looks for this beforehand; raised here, inside the transaction, it takes back
    // the rows already written.
    if (rs.NoMatch()) RaiseRacerNotFound();
    // With mark 3 here and 5 in the source, kAdd keeps 3, kAddUpdate writes 5, and kReplace gets
    // to 5 by way of 0.
    if (method == kAdd && !IsUnset(item, rs.Fields(value).Value())) continue;
    rs.Edit();
    rs.SetField(value, e.value);
    rs.SetField(date, e.datSet);
    rs.Update();
  }
  rs.Close();

  // Comes before the DELETE, so that a source without a motor and boat part cannot empty this
  // table.
  if (!set.blnMotorBoat) return;
  if (method == kReplace) db.Execute(u"DELETE * FROM "_s + item.mbTable + u';');
  rs = db.OpenRecordset(item.mbTable, vt::RecordsetType::Table);
  rs.SetIndex(u"主キー"_s);
  const int jyo = rs.RequireFieldIndex(u"場コード"_s);
  const int code = rs.RequireFieldIndex(u"ＭＢコード"_s);
  const int use = rs.RequireFieldIndex(u"日付"_s);
  const int number = rs.RequireFieldIndex(u"番号"_s);
  const int mbValue = rs.RequireFieldIndex(item.field);
  const int mbDate = rs.RequireFieldIndex(item.dateField);
  for (const MBEntry& e : set.motorBoats) {
    // The parts follow the order of the primary key: venue, code, use-start date, number. If the
    // source repeats a key, the second entry finds the row the first one added: kAdd keeps the
    // first, the other methods end with the last.
    rs.Seek(u"=", {e.intJyo, e.lngMBCode, vt::Variant::Date(e.datUse), e.intNumber});
    if (rs.NoMatch()) {
      rs.AddNew();
      rs.SetField(jyo, e.intJyo);
      rs.SetField(code, e.lngMBCode);
      rs.SetField(use, vt::Variant::Date(e.datUse));
      rs.SetField(number, e.intNumber);
    } else if (method == kAdd) {
      // Here the existence of the row decides and IsUnset is not asked, unlike for racers, whose
      // row is there with or without a mark.
      continue;
    } else {
      rs.Edit();
    }
    // Reached with either a new or an edited row open; the key fields were set only for the new
    // one.
    rs.SetField(mbValue, e.value);
    rs.SetField(mbDate, e.datSet);
    rs.Update();
  }
  rs.Close();
}

}  // namespace

SourceKind CheckSourcePath(const QString& strPath, const QString& strDatabaseInUse) {
  if (strPath.isEmpty()) RaiseInput(u"インポート元ファイルが指定されていません。"_s);
  const QFileInfo fi(strPath);
  if (!fi.isFile()) RaiseInput(u"指定されたファイルが存在しません。"_s);
  SourceKind kind;
  if (strPath.endsWith(u".mdb"_s, Qt::CaseInsensitive)) {
    kind = SourceKind::Database;
  } else if (strPath.endsWith(u".mmb"_s, Qt::CaseInsensitive)) {
    kind = SourceKind::Backup;
  } else {
    RaiseInput(
        u"インポート元ファイルには、Vantorel のデータベース ファイル (*.mdb) か\r\n"
        u"マーク・メモ設定のバックアップ ファイル (*.mmb) を指定してください。"_s);
  }
  const QFileInfo inUse(strDatabaseInUse);
  // The existence test is needed because Qt gives an empty canonical path for a file that is not
  // there.
  if (inUse.exists() && fi.canonicalFilePath() == inUse.canonicalFilePath()) {
    RaiseInput(u"現在使用されているデータベース ファイルが\r\nインポート元ファイルに指定されています。"_s);
  }
  return kind;
}

Source ReadSource(const QString& strPath, SourceKind kind, bool blnMark, bool blnMemo) {
  return kind == SourceKind::Database ? ReadDatabase(strPath, blnMark, blnMemo)
                                      : ReadBackup(strPath, blnMark, blnMemo);
}

void CheckRacers(vt::Database& db, const Source& src) {
  // The registration numbers are gathered in one pass, so that each entry of the source costs a
  // set lookup instead of a query.
  QSet<qint64> known;
  vt::Recordset rs = db.OpenRecordset(u"SELECT 登録番号 FROM Ｔ選手情報;"_s, vt::RecordsetType::ForwardOnly);
  while (!rs.Eof()) {
    known.insert(rs.Fields(0).Value().toInt64());
    rs.MoveNext();
  }
  rs.Close();
  for (const std::optional<ItemSet>* set : {&src.marks, &src.memos}) {
    if (!set->has_value()) continue;
    for (const RacerEntry& e : (*set)->racers) {
      if (!known.contains(e.intSenshuID)) RaiseRacerNotFound();
    }
  }
}

void ImportSource(vt::Database& db, const Source& src, Method method) {
  basImport::InTransaction(db, [&] {
    // An empty optional is an item that was not chosen. It is skipped under kReplace too, so
    // importing marks alone does not clear the memos.
    if (src.marks) ImportItem(db, MarkItem(), *src.marks, method);
    if (src.memos) ImportItem(db, MemoItem(), *src.memos, method);
  });
}

// Shared by CheckRacers and ImportItem, so that the user gets the same advice whichever of them
// meets the unknown racer.
void RaiseRacerNotFound() {
  vt::Raise(vt::ErrFailure,
            u"[ファイル] メニューの [データ ファイルのダウンロード] で、\r\n"
            u"登録されている全ての [選手情報] をインポートしてから、\r\n"
            u"[マーク・メモ設定のインポート] を実行してください。"_s);
}

}  // namespace markmemoimport

#include "data/downloadselect.h"

#include <cmath>
#include <vector>

#include "data/downloadfiles.h"
#include "platform/dayserial.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace basDownload {

const QString kRaceGapMessage =
    u"データベースの [レース情報] データに抜けている期間が存在します。\r\n"
    u"[ツール] メニューの [データ ファイルの確認] ダイアログで調べて、\r\n"
    u"[レース情報] ファイルのインポートを行ってください。"_s;
const QString kTooManyYearsMessage =
    u"[レース情報] データを約17年間以上登録すると不具合が発生します。\r\n"
    u"[ツール] メニューの [不用データの削除] を実行して、\r\n"
    u"古い [開催・レース情報] の削除を行なってください。"_s;
const QString kTooManyFilesMessage =
    u"[レース情報] は一度に約2年間までしかダウンロードできません。\r\n"
    u"期間を分割してダウンロードを行ってください。"_s;
const QString kYearsQuestion =
    u"[レース情報] データを約17年間以上登録すると不具合が発生します。\r\n"
    u"超えないよう注意してください。続行しますか？"_s;

namespace {

// The one value of a query's column `最新データ`.
vt::Variant NewestData(vt::Database& db, const QString& strQuery) {
  vt::Recordset rs = db.QueryDefs(strQuery).OpenRecordset(vt::RecordsetType::Dynaset);
  const vt::Variant v = rs.Eof() ? vt::Variant(vt::null) : rs.Fields(u"最新データ"_s).Value();
  rs.Close();
  return v;
}

// The newest row of an import-status table in key order: its value (as the
// function makes it), check code and version; false when the table is empty.
struct StatusRow {
  double value = 0;
  qint64 check = 0;
  qint64 version = 0;
};
template <class ValueOf>
bool LastStatusRow(vt::Database& db, const QString& strTable, ValueOf valueOf, StatusRow* row) {
  vt::Recordset rs = db.OpenRecordset(strTable, vt::RecordsetType::Table);
  rs.SetIndex(u"主キー"_s);
  const bool any = !rs.Eof();
  if (any) {
    rs.MoveLast();
    row->value = valueOf(rs);
    row->check = rs.Fields(u"チェックコード"_s).Value().toInt64();
    row->version = rs.Fields(u"版"_s).Value().toInt64();
  }
  rs.Close();
  return any;
}

// Whether the newest status row says there is nothing more to fetch up to
// the server's newest value.
bool NothingDue(const StatusRow& row, double uploadTo, int intVersion) {
  return (row.check == 1 && row.version == intVersion && row.value == uploadTo) || row.value > uploadTo;
}

// The entries from `lngTo` down to `lngFrom`. Without a status list nothing
// is announced (the newest value is 0); a range that no status list may
// offer (`blnRange` false, see IsUploadMonthRange) offers nothing either, so
// that the steps stay within the real months or terms and their number
// within the bound.
template <class Step, class Text>
QList<ListEntry> MakeList(qint32 lngFrom, qint32 lngTo, bool blnRange, Step previous, Text text) {
  QList<ListEntry> list;
  if (lngTo <= 0 || !blnRange) return list;
  for (qint32 v = lngTo; v >= lngFrom; v = previous(v)) list.append({v, text(v)});
  return list;
}

}  // namespace

QList<ListEntry> MakeKaisaiList(qint32 lngFrom, qint32 lngTo) {
  return MakeList(lngFrom, lngTo, IsUploadMonthRange(lngFrom, lngTo), PreviousMonth, [](qint32 v) -> QString {
    return vt::Format(v / 100, u"0000年"_s) + vt::Format(v % 100, u" 0月"_s).right(3);
  });
}

QList<ListEntry> MakeSenshuList(qint32 lngFrom, qint32 lngTo) {
  return MakeList(lngFrom, lngTo, IsUploadTermRange(lngFrom, lngTo), PreviousTerm,
                  [](qint32 v) -> QString { return KiText(v / 10, v % 10 == 1 ? 1 : 2); });
}

RaceDefaults GetRaceDefaults(vt::Database& db, double datToday, double datUploadTo, int intVersion) {
  RaceDefaults d;
  const vt::Variant newest = NewestData(db, u"Ｑ最新レース情報"_s);
  if (newest.isNull()) {
    const double back = vt::AddMonths(datToday, -18);
    d.datFrom = vt::ToSerial(vt::Year(back), vt::Month(back), 1);
  } else {
    d.datFrom = std::floor(newest.toDateSerial()) + 1;
    StatusRow row;
    const auto day = [](vt::Recordset& rs) { return rs.Fields(u"日付"_s).Value().toDateSerial(); };
    if (LastStatusRow(db, u"Ｔ登録レース情報"_s, day, &row) && NothingDue(row, datUploadTo, intVersion)) {
      d.blnDue = false;
    }
  }
  if (datUploadTo == 0) {
    // No status list: nothing is announced, so nothing is due; the days up
    // to today stay on offer to be chosen by hand.
    d.blnDue = false;
    d.datTo = datToday;
  } else {
    d.datTo = datUploadTo;
  }
  if (d.datFrom > d.datTo) d.datFrom = d.datTo;
  return d;
}

ListDefaults GetListDefaults(vt::Database& db, ListKind kind, const QList<ListEntry>& list,
                             qint32 lngUploadTo, int intVersion) {
  const bool kaisai = kind == ListKind::Kaisai;
  ListDefaults d;
  const vt::Variant newest = NewestData(db, kaisai ? u"Ｑ最新開催情報"_s : u"Ｑ最新選手情報"_s);
  int from = -1;
  if (newest.isNull()) {
    from = static_cast<int>(list.size()) - 1;
  } else {
    const qint64 value = newest.toInt64();
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
      if (list[i].value == value) {
        // The next newer entry; none when the newest is imported already.
        from = i - 1;
        break;
      }
    }
    StatusRow row;
    const auto value_of = [kaisai](vt::Recordset& rs) {
      const double year = static_cast<double>(rs.Fields(u"年"_s).Value().toInt64());
      return kaisai ? year * 100 + static_cast<double>(rs.Fields(u"月"_s).Value().toInt64())
                    : year * 10 + static_cast<double>(rs.Fields(u"期"_s).Value().toInt64());
    };
    if (LastStatusRow(db, kaisai ? u"Ｔ登録開催情報"_s : u"Ｔ登録選手情報"_s, value_of, &row) &&
        NothingDue(row, lngUploadTo, intVersion)) {
      d.blnDue = false;
    }
  }
  // No entry (no status list): nothing is announced, so nothing is due.
  if (list.isEmpty()) d.blnDue = false;
  d.intTo = list.isEmpty() ? -1 : 0;
  d.intFrom = from >= 0 ? from : d.intTo;
  return d;
}

RaceCheck CheckRaceGaps(vt::Database& db) {
  struct Day {
    double date;
    bool complete;
  };
  std::vector<Day> days;
  vt::Recordset rs =
      db.OpenRecordset(u"SELECT 日付, チェックコード, 競走成績内容 FROM Ｔ登録レース情報 ORDER BY 日付"_s,
                       vt::RecordsetType::ForwardOnly);
  for (; !rs.Eof(); rs.MoveNext()) {
    days.push_back({rs.Fields(0).Value().toDateSerial(),
                    rs.Fields(1).Value().toInt64() == 1 && rs.Fields(2).Value().toInt64() == 2});
  }
  rs.Close();

  const size_t n = days.size();
  double latestComplete = 0;
  for (size_t i = 0; i < n; ++i) {
    const Day& d = days[i];
    // The newest day (and so the day before it) may still be incomplete.
    if ((i == 0 && !d.complete) || (i > 0 && i + 1 < n && d.date - latestComplete > 1)) return RaceCheck::Gap;
    if (i == 0 && vt::Year(days[n - 1].date) - vt::Year(d.date) >= 17) return RaceCheck::TooManyYears;
    if (d.complete) latestComplete = d.date;
  }
  return RaceCheck::None;
}

RaceLimits GetRaceLimits(double datUploadFrom, qint32 lngUseDatabase, const QDateTime& now) {
  RaceLimits l;
  l.datFirst = datUploadFrom != 0    ? datUploadFrom
               : lngUseDatabase == 2 ? vt::ToSerial(2004, 11, 1)
                                     : vt::ToSerial(1998, 5, 1);
  l.datLast = vt::ToSerial(now.date()) + (now.time() >= QTime(17, 20, 0) ? 1 : 0);
  return l;
}

QString RaceLimitMessage(const RaceLimits& limits, const QDateTime& now) {
  return u"コンピューターの日時 : "_s + vt::FormatDate(vt::ToSerial(now), u"yyyy/mm/dd hh:nn"_s) +
         u"\r\n\r\n[レース情報] のダウンロードに指定可能な期間は、\r\n'"_s +
         vt::FormatDate(limits.datFirst, u"yyyy/mm/dd"_s) + u" ～ "_s +
         vt::FormatDate(limits.datLast, u"yyyy/mm/dd"_s) + u"' です。"_s;
}

bool TooManyFiles(qint64 intCount) { return intCount * 14 > 12000; }

bool NeedYearsQuestion(double datRaceFrom, double datToday) {
  return vt::Year(datToday) - vt::Year(datRaceFrom) >= 15;
}

}  // namespace basDownload

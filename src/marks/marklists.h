#pragma once
// The rows of the mark list and the memo list: every racer, motor or boat
// that carries a mark (a memo), read from the saved queries, or one item
// read again after a notice. Rows are plain data; the windows put them into
// their list views.
//
// Keys: a racer row's key is the registration number followed by "#"
// (4012#); a motor or boat row's key is 場コード, ",", the use start as
// "yyyy/mm/dd", ",", 番号 (12,2005/05/01,34). Icons are pictures of the
// shared image list imlImages: a racer's from its mark and sex
// (basData::GetMarkIconIndex), a motor's or boat's 30 + its mark.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "data/markmemowrite.h"
#include "platform/dbengine.h"

namespace marklists {

struct ListRow {
  QString strKey;
  QString strText;  // the first column
  int intIcon = 0;
  QStringList strSub;  // the further columns
};

QString RacerKey(int intSenshuID);
// The leading number of a racer key; 0 when it has none.
int SenshuIDOfKey(const QString& strKey);
QString MBKeyText(int intJyo, double datChange, int intNumber);
// A motor/boat key read back (the kind is the caller's).
markmemo::MBKey MBKeyOf(const QString& strKey, qint32 lngMBCode);

// "yyyy/mm/dd～", followed by the last day of the use period as
// "yyyy/mm/dd" when the period has ended.
QString KikanText(int intJyo, qint32 lngMBCode, double datChange);

// --- Mark list ---
// Racers with a mark, by registration number: 名前, ﾌﾘｶﾞﾅ, 登番, 支部, 設定, 設定日.
std::vector<ListRow> MarkRacerRows(vt::Database& db);
// Motors (1) or boats (2) with a mark, by venue, use start and number:
// ﾚｰｽ場, No., 使用期間, 設定, 設定日.
std::vector<ListRow> MarkMBRows(vt::Database& db, qint32 lngMBCode);
// One racer's row from Ｔ選手情報; none when the racer has no row.
std::optional<ListRow> MarkRacerRow(vt::Database& db, int intSenshuID);
// One motor's or boat's mark row; none when it has no mark row.
std::optional<ListRow> MarkMBRow(vt::Database& db, const markmemo::MBKey& key);

// --- Memo list ---
// Racers with a memo: 名前, ﾌﾘｶﾞﾅ, 登番, メモ, 設定日.
std::vector<ListRow> MemoRacerRows(vt::Database& db);
// Motors or boats with a memo: ﾚｰｽ場, No., 使用期間, メモ, 設定日; the icon
// shows the item's mark.
std::vector<ListRow> MemoMBRows(vt::Database& db, qint32 lngMBCode);
std::optional<ListRow> MemoRacerRow(vt::Database& db, int intSenshuID);
std::optional<ListRow> MemoMBRow(vt::Database& db, const markmemo::MBKey& key);

// A day as the lists show it ("yyyy/mm/dd"); "" for a null date.
QString ListDate(const vt::Variant& vntDate);
// Today as the lists show a date set now.
QString TodayText();

}  // namespace marklists

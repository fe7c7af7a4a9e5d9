#pragma once
// The user's marks and memos as they are stored, and their writing. A
// racer's mark and memo are fields of the racer's row of Ｔ選手情報 (マーク
// 0..12 with マーク設定日, メモ with メモ設定日; no mark is 0 with a null
// date, no memo "" with a null date). A motor's or boat's mark and memo are
// rows of Ｔモーターボートマーク and Ｔモーターボートメモ (key 場コード,
// ＭＢコード, 日付 = use start, 番号); mark 0 and an empty memo are no row.
//
// Each write is one transaction: a failure (a racer without a row, for
// instance) leaves the table as it was and is raised. The writers store the
// day `datToday` as the set date. The caller then rewrites the backup file
// and sends its notices.

#include <QString>

#include "platform/dbengine.h"
#include "platform/nullable.h"

namespace markmemo {

// A motor or boat in one use period.
struct MBKey {
  qint16 Jyo = 0;
  qint32 MBCode = 0;  // 1 motor, 2 boat
  double UseStart = 0;
  qint16 Number = 0;
  bool operator==(const MBKey&) const = default;
};

// The racer's mark with the date (null for mark 0); returns the date written.
vt::Nullable<double> WriteRacerMark(vt::Database& db, int intSenshuID, int intMark, double datToday);
// The racer's memo as given (the caller trims it) with the date (null for
// ""); returns the date written.
vt::Nullable<double> WriteRacerMemo(vt::Database& db, int intSenshuID, const QString& strMemo,
                                    double datToday);

// The mark 0..12 (0 without a row) and the memo ("" without a row).
int ReadMBMark(vt::Database& db, const MBKey& key);
QString ReadMBMemo(vt::Database& db, const MBKey& key);
// The motor's or boat's mark (its row added or edited; mark 0 deletes it)
// and memo (likewise; "" deletes it).
void WriteMBMark(vt::Database& db, const MBKey& key, int intMark, double datToday);
void WriteMBMemo(vt::Database& db, const MBKey& key, const QString& strMemo, double datToday);

}  // namespace markmemo

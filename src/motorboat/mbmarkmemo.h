#pragma once
// The user's mark and memo on one motor or boat (Ｔモーターボートマーク and
// Ｔモーターボートメモ, key 場コード, ＭＢコード, 日付 = use start, 番号), and the
// notices that tell the other open views of a change. No row means mark 0
// or no memo: mark 0 and an empty memo delete the row, they are never
// stored.
//
// Each write is one transaction: a failure leaves the table as it was.
// The caller then rewrites the backup file (basModule::SaveMarkMemoFile) and
// sends the notice, in that order.

#include <QString>

namespace mbmarkmemo {

struct MBKey {
  qint16 Jyo = 0;
  qint32 MBCode = 0;  // 1 motor, 2 boat
  double UseStart = 0;
  qint16 Number = 0;
  bool operator==(const MBKey&) const = default;
};

// The mark 0..12 (0 without a row) and the memo ("" without a row).
int ReadMark(const MBKey& key);
QString ReadMemo(const MBKey& key);

// Stores the mark with today's date (mark 0 deletes the row).
void WriteMark(const MBKey& key, int intMark);
// The memo as it is stored: the text without half-width blanks at either
// end.
QString TrimMemo(const QString& strText);
// Stores the memo, which the caller has trimmed, with today's date (an
// empty memo deletes the row).
void WriteMemo(const MBKey& key, const QString& strMemo);

// The notices of the motor/boat data window after its own change, to the
// open views that show marks or memos of motors and boats (the data window
// itself brings its display up to date directly, and the other kind's data
// window never shows this motor or boat).
void SendMarkNotices(const MBKey& key, int intMark);
void SendMemoNotices(const MBKey& key, const QString& strMemo);

}  // namespace mbmarkmemo

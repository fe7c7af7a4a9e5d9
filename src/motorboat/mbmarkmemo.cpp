#include "motorboat/mbmarkmemo.h"

#include "common/childform.h"
#include "common/globals_db.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"

namespace mbmarkmemo {

using namespace Qt::StringLiterals;

int ReadMark(const MBKey& key) { return markmemo::ReadMBMark(basData::RaceDatabase, key); }

QString ReadMemo(const MBKey& key) { return markmemo::ReadMBMemo(basData::RaceDatabase, key); }

void WriteMark(const MBKey& key, int intMark) {
  markmemo::WriteMBMark(basData::RaceDatabase, key, intMark, vt::Today());
}

QString TrimMemo(const QString& strText) {
  qsizetype first = 0;
  qsizetype last = strText.size();
  while (first < last && strText[first] == u' ') ++first;
  while (last > first && strText[last - 1] == u' ') --last;
  return strText.mid(first, last - first);
}

void WriteMemo(const MBKey& key, const QString& strMemo) {
  markmemo::WriteMBMemo(basData::RaceDatabase, key, strMemo, vt::Today());
}

void SendMarkNotices(const MBKey& key, int intMark) {
  ChildNotices::SendMotorBoatDataMark(key.MBCode, key.Jyo, key.Number, key.UseStart, intMark);
}

void SendMemoNotices(const MBKey& key, const QString& strMemo) {
  ChildNotices::SendMotorBoatDataMemo(key.MBCode, key.Jyo, key.Number, key.UseStart, strMemo);
}

}  // namespace mbmarkmemo

/*
 * Seeks a day's status row by primary key, testing NoMatch first so that no field is read when the
 * day has none.
 */
#include "data/racedaystatus.h"

namespace basFunction {

bool IsKakuteiDay(vt::Database& db, double datDate) {
  vt::Recordset rs = db.OpenRecordset(QStringLiteral("Ｔ登録レース情報"), vt::RecordsetType::Table);
  rs.SetIndex(QStringLiteral("主キー"));
  rs.Seek(u"=", {vt::Variant::Date(datDate)});
  const bool blnKakutei =
      !rs.NoMatch() && rs.Fields(QStringLiteral("競走成績内容")).Value().toNullableInt() == 2;
  rs.Close();
  return blnKakutei;
}

}  // namespace basFunction

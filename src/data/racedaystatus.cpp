#include "data/racedaystatus.h"

using namespace Qt::StringLiterals;

namespace basData {

bool IsKakuteiDay(vt::Database& db, double datDate) {
  vt::Recordset rs = db.OpenRecordset(u"Ｔ登録レース情報"_s, vt::RecordsetType::Table);
  rs.SetIndex(u"主キー"_s);
  rs.Seek(u"=", {vt::Variant::Date(datDate)});
  const bool complete = !rs.NoMatch() && rs.Fields(u"競走成績内容"_s).Value().toNullableInt() == 2;
  rs.Close();
  return complete;
}

}  // namespace basData

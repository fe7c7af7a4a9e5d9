#include "data/openingday.h"

#include "common/childform.h"
#include "common/globals_db.h"
#include "platform/dateformats.h"
#include "platform/dayserial.h"
#include "platform/vbconvert.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace openingday {

namespace {

// The newest race day on or before `datToday` of the races `where` keeps
// (a condition on Ｔレース, empty: every race); `datToday` when none.
double NewestDay(vt::Database& db, double datToday, const QString& where) {
  // A bounded maximum over the index of race days: one row read.
  vt::Recordset rs = db.OpenRecordset(u"SELECT Max(日付) FROM Ｔレース WHERE "_s + where + u"日付 <= #"_s +
                                          vt::FormatDate(datToday, u"yyyy/mm/dd"_s) + u"#"_s,
                                      vt::RecordsetType::ForwardOnly);
  const vt::Variant newest = rs.Eof() ? vt::Variant() : rs.Fields(0).Value();
  rs.Close();
  if (newest.isNull() || newest.isEmpty()) return datToday;
  return vt::CDate(newest);
}

}  // namespace

double OpeningDay(vt::Database& db, double datToday) { return NewestDay(db, datToday, QString()); }

double NewestResultsDay(vt::Database& db, double datToday) {
  return NewestDay(db, datToday, u"競走成績 = True AND "_s);
}

QString MovedMessage(double datDay) {
  return u"本日のレースがないため、データベースの最新日 ("_s + vt::FormatDate(datDay, vt::kDayFormat) +
         u") を表示しています。"_s;
}

double ViewOpeningDay() {
  const double today = vt::Today();
  if (basData::RaceDatabase.IsNothing()) return today;
  const double day = OpeningDay(basData::RaceDatabase, today);
  if (day != today) ChildFormHost::ShowStatusMessage(MovedMessage(day), 15000);
  return day;
}

}  // namespace openingday

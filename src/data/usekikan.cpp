/*
 * Works out the periods of use of a venue's motors or boats from the recorded change dates. A
 * period starts on a change date and ends the day before the next one, so only starts are stored
 * and ends are derived. ChangeDates wraps the seeks on the table, and the three public functions
 * each open their own. FillUseKikanList walks the dates from newest to oldest and writes them into
 * a list widget.
 */
#include "data/usekikan.h"

#include <QListWidget>
#include <cmath>
#include <vector>

#include "common/basFunction.h"
#include "common/globals_db.h"
#include "platform/dateformats.h"
#include "platform/dayserial.h"
#include "platform/ui.h"
#include "platform/vbformat.h"

namespace basFunction {

namespace {

// Ｔモーターボート変更日 on its primary index, closed when it goes.
class ChangeDates {
 public:
  ChangeDates()
      : rs_(basData::RaceDatabase.OpenRecordset(QStringLiteral("Ｔモーターボート変更日"),
                                                vt::RecordsetType::Table)) {
    rs_.SetIndex(QStringLiteral("主キー"));
  }
  ~ChangeDates() { rs_.Close(); }
  ChangeDates(const ChangeDates&) = delete;
  ChangeDates& operator=(const ChangeDates&) = delete;

  // Positions with `comparison` on (venue, kind, date); whether a row was
  // found and is of the venue and kind.
  bool Seek(QStringView comparison, qint16 intJyo, qint32 lngMBCode, double datDate) {
    // A seek can land on a neighbouring key: "<=" before the first date of one venue may find the
    // last row of another. Matches rules such rows out.
    rs_.Seek(comparison, {intJyo, lngMBCode, vt::Variant::Date(datDate)});
    return !rs_.NoMatch() && Matches(intJyo, lngMBCode);
  }
  bool Matches(qint16 intJyo, qint32 lngMBCode) const {
    return rs_.Fields(QStringLiteral("場コード")).Value().toInt() == intJyo &&
           rs_.Fields(QStringLiteral("ＭＢコード")).Value().toInt() == lngMBCode;
  }
  double Date() const { return rs_.Fields(QStringLiteral("日付")).Value().toDouble(); }
  vt::Recordset& rs() { return rs_; }

 private:
  vt::Recordset rs_;
};

QString FormatSlashDate(double datDate) { return vt::FormatDate(datDate, vt::kDayFormat); }

// Whether the venue holds a race before the day.
bool HasRaceBefore(qint16 intJyo, double datDate) {
  // Compares race IDs instead of dates, so it relies on the IDs of earlier days lying below the
  // value from GetRaceIDFrom.
  vt::Recordset rs = basData::RaceDatabase.OpenRecordset(
      QStringLiteral("SELECT TOP 1 レースＩＤ FROM Ｔレース WHERE レースＩＤ < ") +
          QString::number(basFunction::GetRaceIDFrom(datDate)) + QStringLiteral(" And 場コード = ") +
          QString::number(intJyo) + u';',
      vt::RecordsetType::ForwardOnly);
  const bool found = !rs.Eof();
  rs.Close();
  return found;
}

}  // namespace

double GetMBChangeDate(qint16 intJyo, qint32 lngMBCode, double datDate) {
  ChangeDates t;
  return t.Seek(u"<=", intJyo, lngMBCode, datDate) ? t.Date() : vt::kSerialUnknownUseStart;
}

vt::Nullable<double> GetUseKikanEnd(qint16 intJyo, qint32 lngMBCode, double datUseStart) {
  ChangeDates t;
  // The strict comparison skips the start date itself. A next change on the 10th gives the 9th as
  // the end; no later change gives Null, a period still open.
  if (t.Seek(u">", intJyo, lngMBCode, datUseStart)) return t.Date() - 1;
  return vt::Nullable<double>::Null();
}

void FillUseKikanList(QListWidget& lstUseKikan, qint16 intJyo, qint32 lngMBCode) {
  std::vector<double> dates;
  {
    ChangeDates t;
    // Starts from the latest date, so the vector runs from newest to oldest.
    bool found = t.Seek(u"<=", intJyo, lngMBCode, vt::kSerialUpperBound);
    while (found) {
      dates.push_back(t.Date());
      t.rs().MovePrevious();
      // Bof is tested first, because before the first row there is no record for Matches to read.
      found = !t.rs().Bof() && t.Matches(intJyo, lngMBCode);
    }
  }
  // The races before the first renewal recorded belong to a period whose
  // start is not known (the data begin within it): it is listed last.
  if (dates.empty() || (dates.back() != vt::kSerialUnknownUseStart && HasRaceBefore(intJyo, dates.back()))) {
    dates.push_back(vt::kSerialUnknownUseStart);
  }

  const bool blnWide = vt::PixelsToTwips(lstUseKikan.width()) > 2000;
  lstUseKikan.clear();
  for (size_t j = 0; j < dates.size(); ++j) {
    QString text = dates[j] == vt::kSerialUnknownUseStart
                       ? QStringLiteral("不明       ～ ")
                       : FormatSlashDate(dates[j]) + QStringLiteral(" ～ ");
    // The entry before this one is the next newer period, so its start less one day is the end
    // here. The newest entry has no end.
    if (blnWide && j > 0) text += FormatSlashDate(dates[j - 1] - 1);
    auto* item = new QListWidgetItem(text, &lstUseKikan);
    // Keeps the start as a whole day number, so it can be read back without parsing the text.
    item->setData(Qt::UserRole, static_cast<int>(vt::SerialDayNumber(dates[j], vt::DayRounding::Floor)));
  }
}

}  // namespace basFunction

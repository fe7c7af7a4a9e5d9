#include "data/dbdelete.h"

#include <limits>

#include "common/basFunction.h"
#include "data/basImport.h"
#include "data/finalodds.h"
#include "data/racertotals.h"
#include "platform/dayserial.h"
#include "platform/vbformat.h"

namespace dbdelete {

using namespace Qt::StringLiterals;

namespace {

// Meetings whose last day is on or before DateTo, then the meeting months'
// status, race days, races and what hangs on them, and the race days'
// status.
constexpr const char16_t* kRaceStatements[] = {
    u"PARAMETERS DateTo DateTime; DELETE * FROM Ｔ開催情報 WHERE (初日 + 期間 - 1) <= [DateTo];",
    u"PARAMETERS Nen Short, Tuki Byte; DELETE * FROM Ｔ登録開催情報 WHERE (年 * 100 + 月) <= ([Nen] * 100 + "
    u"[Tuki]);",
    u"PARAMETERS DateTo DateTime; DELETE * FROM Ｔ開催日 WHERE 日付 <= [DateTo];",
    u"PARAMETERS RaceID Long; DELETE * FROM Ｔレース WHERE レースＩＤ <= [RaceID];",
    u"PARAMETERS RaceID Long; DELETE * FROM Ｔ払戻金 WHERE レースＩＤ <= [RaceID];",
    u"PARAMETERS RaceID Long; DELETE * FROM Ｔ出走選手 WHERE レースＩＤ <= [RaceID];",
    u"PARAMETERS RaceID Long; DELETE * FROM Ｔ入力参照 WHERE レースＩＤ <= [RaceID];",
    u"PARAMETERS DateTo DateTime; DELETE * FROM Ｔ登録レース情報 WHERE 日付 <= [DateTo];",
};

constexpr const char16_t* kSenshuStatements[] = {
    u"PARAMETERS Nen Short, Ki Byte; DELETE * FROM Ｔ期別成績 WHERE ([年] * 10 + [期]) <= ([Nen] * 10 + "
    u"[Ki]);",
    u"PARAMETERS Nen Short, Ki Byte; DELETE * FROM Ｔ登録選手情報 WHERE ([年] * 10 + [期]) <= ([Nen] * 10 + "
    u"[Ki]);",
};

// Runs a temporary query, each parameter it declares set from `values`.
void Run(vt::Database& db, const char16_t* sql, const std::vector<std::pair<QString, vt::Variant>>& values) {
  vt::QueryDef qdf = db.CreateQueryDef(QString(), QString::fromUtf16(sql));
  for (int i = 0; i < qdf.ParameterCount(); ++i) {
    vt::Parameter& p = qdf.Parameters(i);
    for (const auto& [name, value] : values) {
      if (p.Name() == name) p = value;
    }
  }
  qdf.Execute();
  qdf.Close();
}

}  // namespace

void DeleteOldData(vt::Database& db, const Selection& sel) {
  basImport::InTransaction(db, [&] {
    if (sel.blnRace) {
      const double datTo = vt::ToSerial(sel.intRaceYear, sel.intRaceMonth,
                                        basFunction::GetDaysInMonth(sel.intRaceYear, sel.intRaceMonth));
      const std::vector<std::pair<QString, vt::Variant>> values = {
          {QStringLiteral("DateTo"), vt::Variant::Date(datTo)},
          {QStringLiteral("Nen"), sel.intRaceYear},
          {QStringLiteral("Tuki"), sel.intRaceMonth},
          {QStringLiteral("RaceID"), basFunction::GetRaceIDTo(datTo)},
      };
      // Days after datTo of meetings that go with it: what the race
      // conditions read on them changes.
      const std::vector<double> orphaned =
          racertotals::DaysOf(db,
                              u"SELECT DISTINCT Ｔ開催日.日付 FROM Ｔ開催日 INNER JOIN Ｔ開催情報 ON "
                              u"Ｔ開催日.開催ＩＤ = Ｔ開催情報.開催ＩＤ"
                              u" WHERE (Ｔ開催情報.初日 + Ｔ開催情報.期間 - 1) <= #"_s +
                                  vt::FormatDate(datTo, u"yyyy/mm/dd"_s) + u"# And Ｔ開催日.日付 > #"_s +
                                  vt::FormatDate(datTo, u"yyyy/mm/dd"_s) + u"#;"_s);
      for (const char16_t* sql : kRaceStatements) Run(db, sql, values);
      // The races' final odds go with them.
      finalodds::DeleteRaces(db, std::numeric_limits<qint32>::min(), basFunction::GetRaceIDTo(datTo));
      // And the racers' totals of their days.
      racertotals::ForgetUpTo(db, datTo);
      racertotals::ForgetResults(db, orphaned);
      racertotals::Refresh(db);
    }
    if (sel.blnSenshu) {
      const std::vector<std::pair<QString, vt::Variant>> values = {
          {QStringLiteral("Nen"), sel.intSenshuYear},
          {QStringLiteral("Ki"), sel.intSenshuKi},
      };
      for (const char16_t* sql : kSenshuStatements) Run(db, sql, values);
    }
  });
}

}  // namespace dbdelete

/*
 * Builds race database contents for tests. The row helpers that take extra fields put them behind
 * their own key columns and hand the list to AddRow, which writes one row through a record set of
 * its own. No helper looks for related rows, so the test decides which tables it fills and in what
 * order. Separately, older table layouts are derived from the current schema by leaving out the
 * fields added later.
 */
#include "support/racefixture.h"

#include "common/basFunction.h"
#include "data/raceschema.h"
#include "platform/jetsql.h"

namespace testing_race {

void AddRow(vt::Database& db, const QString& table, const Fields& fields) {
  vt::Recordset rs = db.OpenRecordset(table, vt::RecordsetType::Table);
  rs.AddNew();
  // Values are assigned in list order, so a name given twice ends with the later value.
  for (const auto& [name, value] : fields) rs.Fields(name) = value;
  rs.Update();
  rs.Close();
}

namespace {
// Because the extras come last, a caller can override a default such as 期間 by naming it again.
Fields Join(Fields first, const Fields& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}
}  // namespace

void RaceRows::Meeting(qint32 lngKaisaiID, int intJyo, double datFirst, int intDays, const Fields& more) {
  AddRow(db_, QStringLiteral("Ｔ開催情報"),
         Join({{QStringLiteral("開催ＩＤ"), lngKaisaiID},
               {QStringLiteral("場コード"), intJyo},
               {QStringLiteral("初日"), vt::Variant::Date(datFirst)},
               {QStringLiteral("日数"), intDays},
               {QStringLiteral("期間"), intDays}},
              more));
  for (int i = 0; i < intDays; ++i) {
    // A three-day meeting gets 日次 1, 2, 3 on consecutive dates and 日次種別コード 0, 0, 1.
    AddRow(db_, QStringLiteral("Ｔ開催日"),
           {{QStringLiteral("日付"), vt::Variant::Date(datFirst + i)},
            {QStringLiteral("場コード"), intJyo},
            {QStringLiteral("開催ＩＤ"), lngKaisaiID},
            {QStringLiteral("日次"), i + 1},
            {QStringLiteral("日次種別コード"), i + 1 == intDays ? vt::Variant(1) : vt::Variant(0)}});
  }
}

qint32 RaceRows::Race(double datDate, int intJyo, int intRNumber, const Fields& more) {
  // The ID is made from date, venue and race number, and is returned so that entrants and payouts
  // can be tied to the race.
  const qint32 lngRaceID = basFunction::MakeRaceID(datDate, intJyo, intRNumber);
  AddRow(db_, QStringLiteral("Ｔレース"),
         Join({{QStringLiteral("レースＩＤ"), lngRaceID},
               {QStringLiteral("日付"), vt::Variant::Date(datDate)},
               {QStringLiteral("場コード"), intJyo},
               {QStringLiteral("競走番号"), intRNumber}},
              more));
  return lngRaceID;
}

void RaceRows::Entrant(qint32 lngRaceID, int intTeiban, int intSenshuID, const Fields& more) {
  AddRow(db_, QStringLiteral("Ｔ出走選手"),
         Join({{QStringLiteral("レースＩＤ"), lngRaceID},
               {QStringLiteral("艇番"), intTeiban},
               {QStringLiteral("登録番号"), intSenshuID}},
              more));
}

void RaceRows::InputReference(qint32 lngRaceID, int intTeiban, const Fields& more) {
  AddRow(db_, QStringLiteral("Ｔ入力参照"),
         Join({{QStringLiteral("レースＩＤ"), lngRaceID}, {QStringLiteral("艇番"), intTeiban}}, more));
}

void RaceRows::Racer(int intSenshuID, const QString& strName, const Fields& more) {
  AddRow(db_, QStringLiteral("Ｔ選手情報"),
         Join({{QStringLiteral("登録番号"), intSenshuID}, {QStringLiteral("名前"), strName}}, more));
}

void RaceRows::Payout(qint32 lngRaceID, int intShoshiki, int intTenme, const vt::Variant& kumiban,
                      qint32 lngYen, const vt::Variant& ninki) {
  AddRow(db_, QStringLiteral("Ｔ払戻金"),
         {{QStringLiteral("レースＩＤ"), lngRaceID},
          {QStringLiteral("勝式コード"), intShoshiki},
          {QStringLiteral("点目"), intTenme},
          {QStringLiteral("的中舟券"), kumiban},
          {QStringLiteral("払戻金"), lngYen},
          {QStringLiteral("人気"), ninki}});
}

void CreateOldRaceTables(vt::Database& db, float sngVersion) {
  struct Added {
    float version;  // the version that added the field
    const char16_t* table;
    const char16_t* field;
  };
  static const Added kAdded[] = {
      {2.1f, u"Ｔレース", u"Ｒグレードコード"},
      {2.1f, u"Ｔレース", u"Ｒ女子限定"},
      {2.2f, u"Ｔ出走選手", u"キャリアボデー"},
      {2.2f, u"Ｔ入力参照", u"キャリアボデー"},
      {2.3f, u"Ｔ登録レース情報", u"版"},
      {2.3f, u"Ｔ登録レース情報", u"番組表内容"},
      {2.3f, u"Ｔ登録レース情報", u"競走成績内容"},
      {2.3f, u"Ｔ登録開催情報", u"版"},
      {2.3f, u"Ｔ登録選手情報", u"版"},
  };
  // Version 0 and anything else below 2.0 use the 2.0 layout, while UserVersion below still
  // depends on the value as passed.
  const float sngLayout = sngVersion < 2.0f ? 2.0f : sngVersion;
  db.BeginTrans();
  for (vt::TableDef t : raceschema::Tables()) {
    // The loop takes each table by value, so erasing changes only this copy. For 2.2 the fields
    // marked 2.3 go; for 2.0 all nine listed fields go.
    std::erase_if(t.fields, [&](const vt::FieldDef& f) {
      for (const Added& a : kAdded) {
        if (a.version > sngLayout && vt::jetsql::SameName(t.name, QString::fromUtf16(a.table)) &&
            vt::jetsql::SameName(f.name, QString::fromUtf16(a.field))) {
          return true;
        }
      }
      return false;
    });
    db.CreateTable(t);
  }
  db.CreateProperty(QStringLiteral("UserMode"), vt::DbType::Integer, raceschema::kModeNormal);
  if (sngVersion > 0) db.CreateProperty(QStringLiteral("UserVersion"), vt::DbType::Single, sngVersion);
  db.CommitTrans();
}

}  // namespace testing_race

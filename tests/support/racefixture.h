#pragma once
// Rows of the race tables for tests: meetings with their race days, races,
// entrants, pre-race references and racers, written straight into a race
// database (data/raceschema.h) with the fields a test names and every other
// field as a new row holds it (Null, or the racer's mark 0 and empty memo).
//
//   testing_race::RaceRows rows(db);
//   const double day = vt::ToSerial(2024, 5, 10);
//   rows.Meeting(1001, 4, day, 3, {{u"開催名"_s, u"平和島カップ"_s}});  // Ｔ開催情報 + 3 Ｔ開催日
//   const qint32 race = rows.Race(day, 4, 1, {{u"競走成績"_s, true}});
//   rows.Entrant(race, 1, 4001, {{u"着順"_s, 1}});
//   rows.Racer(4001, u"山田太郎"_s);
//
// Also the race database as earlier program versions left it, for tests of
// the data upgrade (frmUpgradeDB).

#include <QString>
#include <utility>
#include <vector>

#include "platform/dbengine.h"
#include "platform/nullable.h"

namespace testing_race {

// Field values by name (matched without regard to the width of letters and
// digits, as everywhere in the database).
using Fields = std::vector<std::pair<QString, vt::Variant>>;

// Adds one row to a table through a table record set (values made fit for
// their fields as any writer's are); raises the layer's errors, e.g.
// ErrDbDuplicateKey.
void AddRow(vt::Database& db, const QString& table, const Fields& fields);

class RaceRows {
 public:
  explicit RaceRows(vt::Database& db) : db_(db) {}

  // A meeting (Ｔ開催情報: venue, first day, 日数 and 期間 = `intDays`, then
  // `more`) and its race days (Ｔ開催日: one per day from the first, 日次 1..n,
  // the last day with 日次種別コード 1).
  void Meeting(qint32 lngKaisaiID, int intJyo, double datFirst, int intDays, const Fields& more = {});
  // A race (Ｔレース: RaceID, date, venue, race number, then `more`); its
  // RaceID.
  qint32 Race(double datDate, int intJyo, int intRNumber, const Fields& more = {});
  // An entrant (Ｔ出走選手).
  void Entrant(qint32 lngRaceID, int intTeiban, int intSenshuID, const Fields& more = {});
  // A pre-race reference row (Ｔ入力参照).
  void InputReference(qint32 lngRaceID, int intTeiban, const Fields& more = {});
  // A racer (Ｔ選手情報).
  void Racer(int intSenshuID, const QString& strName, const Fields& more = {});
  // A payout line (Ｔ払戻金: its kind's 勝式コード, 点目, the combination, the
  // yen and the popularity).
  void Payout(qint32 lngRaceID, int intShoshiki, int intTenme, const vt::Variant& kumiban, qint32 lngYen,
              const vt::Variant& ninki = vt::null);

 private:
  vt::Database& db_;
};

// Creates the race tables in an open, empty database as the layout of data
// version `sngVersion` (2.0, 2.1 or 2.2) had them: without the fields that
// later versions added (2.1 Ｔレース.Ｒグレードコード and Ｒ女子限定; 2.2
// キャリアボデー of Ｔ出走選手 and Ｔ入力参照; 2.3 版 of the three import-status
// tables and 番組表内容, 競走成績内容 of Ｔ登録レース情報). Sets `UserMode` 1
// and `UserVersion` = `sngVersion` (a Single); `sngVersion` 0 leaves
// `UserVersion` out (the 2.0 layout without the property).
void CreateOldRaceTables(vt::Database& db, float sngVersion);

}  // namespace testing_race

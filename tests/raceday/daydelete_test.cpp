// The race day's own rows of races deleted: the database tool's deleting of
// old races takes the kept predictions (Ｔ保存予想) and the tickets listed
// (Ｔ期待値買い目) of the races it deletes with them, as it takes their
// odds, and leaves those of the races it keeps.
#include <gtest/gtest.h>

#include "common/basFunction.h"
#include "common/globals_db.h"
#include "data/dbdelete.h"
#include "platform/dayserial.h"
#include "raceday/boardfixture.h"
#include "raceday/daytickets.h"
#include "raceday/heldstore.h"
#include "support/dbtesting.h"

namespace {

using namespace Qt::StringLiterals;

using boardtest::kDay;
using boardtest::kLive;
using boardtest::kSettled;

class DayRowsDeleteTest : public boardtest::BoardDay {
 protected:
  static QString Rows(const QString& table) {
    return testing_db::Query(basData::RaceDatabase,
                             u"SELECT レースＩＤ FROM "_s + table + u" ORDER BY レースＩＤ"_s);
  }
};

TEST_F(DayRowsDeleteTest, DeletingOldRacesTakesTheirKeptPredictionsAndListedTickets) {
  vt::Database& db = basData::RaceDatabase;
  // Two races of the day (May 2024) and one of a later month kept by the
  // race day.
  const qint32 june = basFunction::MakeRaceID(vt::ToSerial(2024, 6, 3), 4, 1);
  odds::ValueTicket ticket;
  ticket.intRensho = odds::kTansho;
  ticket.intKumiban = 1;
  ticket.dblOdds = 2.5;
  ticket.dblChance = 0.5;
  ticket.dblValue = 1.25;
  for (const qint32 id : {kSettled, kLive, june}) raceday::StoreListed(db, id, 1.0, {vt::null, {ticket}});
  // The predictions kept of the races from kLive to the June race.
  raceday::KeepPredictions(db, june, june, {{june, 1, 2, QByteArray("x"), QString()}});
  raceday::KeepPredictions(db, kLive, june, {{kSettled, 1, 2, {}, {}}, {kLive, 1, 2, {}, {}}});
  ASSERT_EQ(Rows(raceday::kHeldTable), u"%1;%2;%3"_s.arg(kLive).arg(kSettled).arg(june));
  ASSERT_EQ(Rows(raceday::kListedTable), u"%1;%2;%3"_s.arg(kLive).arg(kSettled).arg(june));

  dbdelete::Selection sel;
  sel.blnRace = true;
  sel.intRaceYear = 2024;
  sel.intRaceMonth = 5;
  dbdelete::DeleteOldData(db, sel);

  EXPECT_EQ(Rows(raceday::kHeldTable), QString::number(june));
  EXPECT_EQ(Rows(raceday::kListedTable), QString::number(june));
  // What the board reads of the day is gone with its races.
  EXPECT_TRUE(raceday::ReadListed(db, kDay, 1.0).empty());
  EXPECT_TRUE(
      raceday::ReadKeptPredictions(db, basFunction::GetRaceIDFrom(kDay), basFunction::GetRaceIDTo(kDay))
          .empty());
}

}  // namespace

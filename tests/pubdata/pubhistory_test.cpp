// The motor and boat figures of the public import at the edge of their
// period: the 365 days before the race day, whether the history is brought
// forward day by day or loaded for a run that starts on the race day.
#include "pubdata/pubhistory.h"

#include <gtest/gtest.h>

#include <ostream>

#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "support/dbtesting.h"
#include "support/racefixture.h"

namespace {

using namespace Qt::StringLiterals;

struct EdgeCase {
  const char* what;
  int lastBefore;  // the days between the meeting's last day and the race day
  int days;        // the meeting's race days
  int starts;      // the motor's and the boat's 出走回数 (and evaluation count) on the race day
};
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.what; }

class MachinePeriodTest : public testing::TestWithParam<EdgeCase> {
 protected:
  MachinePeriodTest() : db_(test_.Db()) { raceschema::CreateTables(db_); }

  testing_db::TempDatabase test_;
  vt::Database& db_;
  const int day_ = static_cast<int>(vt::ToSerial(2024, 6, 1));
};

// A day counts while it is within the period, whatever the other days of
// its meeting.
TEST_P(MachinePeriodTest, CountsTheDaysWithinThePeriodOnly) {
  const EdgeCase& c = GetParam();
  // Motor 11 and boat 22 at venue 4, one race a day of the meeting.
  testing_race::RaceRows rows(db_);
  const int first = day_ - c.lastBefore - (c.days - 1);
  rows.Meeting(1, 4, first, c.days, {{u"グレードコード"_s, 5}});
  for (int d = first; d < first + c.days; ++d) {
    const qint32 id = rows.Race(d, 4, 1, {{u"競走成績"_s, true}});
    rows.Entrant(id, 1, 4001,
                 {{u"モーター番号"_s, 11},
                  {u"ボート番号"_s, 22},
                  {u"着順"_s, 1},
                  {u"ＭＢ着順点"_s, 10},
                  {u"選手着順点"_s, 10},
                  {u"勝率"_s, 550}});
  }
  // Loaded for a run that starts on the race day.
  pubdata::History loaded;
  loaded.Load(db_, day_);
  loaded.BeginDay(day_);
  // Brought forward from long before.
  pubdata::History forward;
  forward.Load(db_, first - 30);
  forward.Absorb(db_, first - 30, day_);
  forward.BeginDay(day_);
  for (pubdata::History* h : {&loaded, &forward}) {
    SCOPED_TRACE(h == &loaded ? "loaded" : "brought forward");
    const pubdata::MachineFigures motor = h->Machine(4, pubdata::kMBMotor, 11, day_);
    const pubdata::MachineFigures boat = h->Machine(4, pubdata::kMBBoat, 22, day_);
    EXPECT_EQ(motor.shusso, c.starts);
    EXPECT_EQ(boat.shusso, c.starts);
    EXPECT_EQ(motor.pointKaisu, c.starts);
    EXPECT_EQ(motor.shoritsu.hasValue(), c.starts > 0);
    if (c.starts > 0) {
      EXPECT_EQ(motor.shoritsu.value(), 1000);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, MachinePeriodTest,
                         testing::Values(EdgeCase{"a day 364 days before", 364, 1, 1},
                                         EdgeCase{"a day 365 days before", 365, 1, 1},
                                         EdgeCase{"a day 366 days before", 366, 1, 0},
                                         EdgeCase{"a meeting ending 366 days before", 366, 4, 0},
                                         EdgeCase{"a meeting ending 365 days before", 365, 4, 1},
                                         EdgeCase{"a meeting ending 363 days before", 363, 4, 3}));

}  // namespace

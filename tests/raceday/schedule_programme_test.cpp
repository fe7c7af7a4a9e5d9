// The day's programme taken by the race day's run when the database does
// not hold it: asked again after a while when it is not out, imported as the
// public download imports it once it is, and the day's schedule then made
// of its races.

#include <gtest/gtest.h>

#include "platform/dayserial.h"
#include "raceday/dayrun.h"
#include "raceday/programmeday.h"

namespace testing_raceday {
namespace {

using namespace Qt::StringLiterals;
using raceday::RaceChange;
using raceday::RequestKind;

class ProgrammeTest : public ProgrammeDay {
 protected:
  ProgrammeTest() : ProgrammeDay(true) {}

  std::vector<RaceChange> changes;
};

TEST_F(ProgrammeTest, TakenWhenOutThenTheDayIsScheduledFromItsRaces) {
  raceday::DayRun run(db, day.date, settings);
  run.onChange = [this](const RaceChange& c) { changes.push_back(c); };
  run.LoadDay();
  ASSERT_FALSE(run.State().blnProgramme);
  ASSERT_TRUE(run.RunDue()) << "the programme first";
  ASSERT_FALSE(run.State().blnProgramme) << "not out yet";
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back().what, RaceChange::What::Failed);
  std::optional<raceday::Request> next = run.Next();
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->kind, RequestKind::Programme);
  EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(next->at), now.addSecs(600)) << "asked again 10 minutes later";

  site.PublishProgram(day.program);
  now = now.addSecs(300);
  EXPECT_FALSE(run.RunDue()) << "not before its time";
  now = now.addSecs(300);
  ASSERT_TRUE(run.RunDue());
  ASSERT_TRUE(run.State().blnProgramme);
  EXPECT_EQ(site.Asked(u"b"_s + vt::SerialToDate(day.date).toString(u"yyMMdd"_s) + u".lzh"_s), 2);
  size_t races = 0;
  for (const pubdata::ProgramVenue& venue : day.program.venues) races += venue.races.size();
  EXPECT_EQ(run.State().races.size(), races);
  raceday::Ms first = 0;
  for (const raceday::RaceState& r : run.State().races) {
    EXPECT_GT(r.close, QDateTime(vt::SerialToDate(day.date), QTime(8, 0)).toMSecsSinceEpoch());
    EXPECT_FALSE(r.blnTenji);
    EXPECT_GE(r.close, first) << "in the order of their closes";
    first = r.close;
  }
  EXPECT_EQ(changes.front().what, RaceChange::What::Failed);
  EXPECT_EQ(std::count_if(changes.begin(), changes.end(),
                          [](const RaceChange& c) { return c.what == RaceChange::What::Programme; }),
            1);
  next = run.Next();
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->kind, RequestKind::Prerace);
  EXPECT_EQ(next->at, std::max(run.State().races.front().close - raceday::kPreraceLeadMs,
                               raceday::EarliestStart(run.State(), run.Settings().schedule)));
}

}  // namespace
}  // namespace testing_raceday

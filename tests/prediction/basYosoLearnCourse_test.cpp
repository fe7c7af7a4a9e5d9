// The learned prediction's course figures: a racer's races of the days
// before the race's day, counted per course by hand; the same whether many
// races are read in one pass or one race alone.
#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QTemporaryDir>
#include <map>
#include <numeric>
#include <random>
#include <set>

#include "common/basFunction.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "prediction/basYosoCommon.h"
#include "prediction/learn/course.h"
#include "prediction/learn/explain.h"
#include "prediction/learn/features.h"
#include "prediction/learn/inforce.h"
#include "prediction/learn/model.h"
#include "prediction/learn/stages.h"
#include "prediction/raceprediction.h"
#include "prediction/session.h"
#include "prediction/yosomode.h"
#include "prediction/yosorows.h"
#include "support/learnmodels.h"
#include "support/racefixture.h"
#include "support/testsession.h"
#include "support/yoso_race.h"

using namespace Qt::StringLiterals;
using yosotest::LinearOf;

namespace {

using basYosoLearn::CourseRecord;
using basYosoLearn::RaceCourse;

// An empty race database, in use while it lives.
struct ScratchRaceDatabase {
  ScratchRaceDatabase() {
    const QString path = dir.filePath(u"Race.mdb"_s);
    raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
    yosotest::UseRaceDatabase(path);
  }
  ~ScratchRaceDatabase() { yosotest::CloseRaceDatabase(); }
  ScratchRaceDatabase(const ScratchRaceDatabase&) = delete;
  ScratchRaceDatabase& operator=(const ScratchRaceDatabase&) = delete;
  QTemporaryDir dir;
};

// Every race of the race database in use read in one pass, in race order,
// and alone: `check(id, many, one)` for each; returns the races read.
template <class Check>
int ReadEveryRaceBothWays(Check check) {
  basYosoLearn::CourseScan scan(basData::RaceDatabase, u"SELECT レースＩＤ FROM Ｔレース"_s);
  vt::Recordset rs =
      basData::RaceDatabase.OpenRecordset(u"SELECT レースＩＤ FROM Ｔレース ORDER BY レースＩＤ"_s);
  int races = 0;
  for (; !rs.Eof(); rs.MoveNext(), ++races) {
    const qint32 id = rs.Fields(0).Value().toInt();
    RaceCourse many, one;
    scan.Read(id, many);
    basYosoLearn::ReadRaceCourse(basData::RaceDatabase, id, one);
    check(id, many, one);
  }
  rs.Close();
  return races;
}

class LearnCourseTest : public testing::Test {
 protected:
  LearnCourseTest() {
    const QString path = dir_.filePath(u"Race.mdb"_s);
    raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
    yosotest::UseRaceDatabase(path);
    testing_race::RaceRows rows(basData::RaceDatabase);
    qint32 kaisai = 0;
    // Racer 4001's races: days before the race's day, course (0: none
    // recorded), finish code, start timing, start rank, 選手着順点; the
    // others race beside him without a course.
    struct Past {
      int before, course, chakujun, st, sJuni, ten, kimarite = 0;
    };
    const Past past[] = {
        {kCourseDaysOut, 1, 1, 10, 1, 10},  // one day too early
        {basYosoLearn::kCourseDays, 1, 2, 14, 2, 8},
        {kFormDaysOut, 0, 3, 17, 2, 6},  // one day too early for the form
        {basYosoLearn::kFormDays, 1, 4, 20, 3, 4},
        {10, 1, 13, -3, 1, 0},    // a flying start: no timing counted
        {5, 3, 1, 12, 4, 10, 2},  // a win by まくり
    };
    for (const Past& p : past) {
      const double day = kDay - p.before;
      rows.Meeting(++kaisai, 4, day, 1, {{u"グレードコード"_s, 5}});
      const qint32 id = rows.Race(day, 4, 1, {{u"競走成績"_s, true}});
      testing_race::Fields f = {{u"着順"_s, p.chakujun},
                                {u"Ｓタイミング"_s, p.st},
                                {u"Ｓ順位"_s, p.sJuni},
                                {u"選手着順点"_s, p.ten}};
      if (p.course != 0) f.push_back({u"進入コース"_s, p.course});
      if (p.kimarite != 0) f.push_back({u"決まり手コード"_s, p.kimarite});
      rows.Entrant(id, 1, 4001, f);
      for (int b = 2; b <= 6; ++b) rows.Entrant(id, b, 4100 + b, {{u"着順"_s, b}});
    }
    // The race's day: an earlier race of his, won by まくり (not counted),
    // then the race.
    rows.Meeting(++kaisai, 4, kDay, 1, {{u"グレードコード"_s, 5}});
    const qint32 earlier = rows.Race(kDay, 4, 1, {{u"競走成績"_s, true}});
    rows.Entrant(earlier, 1, 4001,
                 {{u"進入コース"_s, 4},
                  {u"着順"_s, 1},
                  {u"Ｓタイミング"_s, 5},
                  {u"選手着順点"_s, 10},
                  {u"決まり手コード"_s, 2}});
    race_ = rows.Race(kDay, 4, 2, {{u"競走成績"_s, true}, {u"Ｒグレードコード"_s, 5}});
    std::mt19937 rng(3);
    const yosotest::GeneratedRace g = yosotest::GenerateRace(rng);
    for (int b = 1; b <= 6; ++b) {
      basYosoCommon::YosoSenshu s = g.senshu[static_cast<size_t>(b - 1)];
      s.Ketsujo = false;
      s.Course = b;
      testing_race::Fields f = yosotest::EntrantFields(s);
      f.push_back({u"進入コース"_s, b});
      rows.Entrant(race_, b, b == 2 ? 4001 : 4200 + b, f);
    }
    // Racer 4001's term statistics of the term in force on the race's day
    // (the term of 2024 from July), and of the term after (not read).
    for (const auto& [ki, entries] : {std::pair{1, 10}, std::pair{2, 99}}) {
      basData::RaceDatabase.Execute(
          u"INSERT INTO Ｔ期別成績 (年, 期, 登録番号, 一コース進入回数, 一コース出走回数, 一コース一着回数, "
          u"一コース二着回数, 一コース平均Sタイミング, 一コース平均S順位, 三コース進入回数, "
          u"三コース出走回数) "
          u"VALUES (2024, %1, 4001, %2, 9, 6, 2, 13, 250, 30, 30)"_s.arg(ki)
              .arg(entries));
    }
  }
  ~LearnCourseTest() override { yosotest::CloseRaceDatabase(); }

  static constexpr int kCourseDaysOut = basYosoLearn::kCourseDays + 1;
  static constexpr int kFormDaysOut = basYosoLearn::kFormDays + 1;
  const double kDay = vt::ToSerial(2024, 9, 1);
  QTemporaryDir dir_;
  qint32 race_ = 0;
};

TEST_F(LearnCourseTest, CountsTheRacersRacesOfTheDaysBeforeByCourse) {
  RaceCourse alone;
  basYosoLearn::ReadRaceCourse(basData::RaceDatabase, race_, alone);
  ASSERT_TRUE(alone.read);
  const CourseRecord& r = alone.boat[1];
  EXPECT_EQ(r.total, 4);
  EXPECT_EQ(r.starts[0], 3);
  EXPECT_EQ(r.niren[0], 1);
  EXPECT_EQ(r.stCount[0], 2);
  EXPECT_EQ(r.stSum[0], 14 + 20);
  EXPECT_EQ(r.sJuniCount[0], 3);
  EXPECT_EQ(r.sJuniSum[0], 2 + 3 + 1);
  // His win one day too early, his second and his fourth: no win from the
  // first course, one top three.
  EXPECT_EQ(r.firsts[0], 0);
  EXPECT_EQ(r.sanren[0], 1);
  EXPECT_EQ(r.starts[2], 1);
  EXPECT_EQ(r.niren[2], 1);
  EXPECT_EQ(r.firsts[2], 1);
  EXPECT_EQ(r.sanren[2], 1);
  EXPECT_EQ(r.stSum[2], 12);
  // His attacks from outside: the win by まくり from the third course.
  EXPECT_EQ(r.attackWins, 1);
  EXPECT_EQ(r.makuriWins, 1);
  // Racers without earlier races.
  for (size_t b : {0u, 2u, 5u}) EXPECT_EQ(alone.boat[b].total, 0) << b;
  // His form: the races of the kFormDays days before, whatever their
  // course; the flying start's timing not counted.
  const basYosoLearn::FormRecord& f = alone.form[1];
  EXPECT_EQ(f.races, 3);
  EXPECT_EQ(f.tenSum, 4 + 0 + 10);
  EXPECT_EQ(f.stCount, 2);
  EXPECT_EQ(f.stSum, 20 + 12);
  for (size_t b : {0u, 2u, 5u}) EXPECT_EQ(alone.form[b].races, 0) << b;

  // Read in one pass with every race of the database, in race order: the
  // same for the race, and nothing of the race's own day for any.
  const int races = ReadEveryRaceBothWays([this](qint32 id, const RaceCourse& many, const RaceCourse& one) {
    for (size_t b = 0; b < 6; ++b) {
      EXPECT_EQ(many.boat[b].total, one.boat[b].total) << id << " " << b;
      EXPECT_EQ(many.boat[b].starts, one.boat[b].starts) << id << " " << b;
      EXPECT_EQ(many.boat[b].niren, one.boat[b].niren) << id << " " << b;
      EXPECT_EQ(many.boat[b].firsts, one.boat[b].firsts) << id << " " << b;
      EXPECT_EQ(many.boat[b].sanren, one.boat[b].sanren) << id << " " << b;
      EXPECT_EQ(many.boat[b].attackWins, one.boat[b].attackWins) << id << " " << b;
      EXPECT_EQ(many.boat[b].makuriWins, one.boat[b].makuriWins) << id << " " << b;
      EXPECT_EQ(many.boat[b].stSum, one.boat[b].stSum) << id << " " << b;
      EXPECT_EQ(many.boat[b].sJuniSum, one.boat[b].sJuniSum) << id << " " << b;
      EXPECT_EQ(many.term[b].known, one.term[b].known) << id << " " << b;
      EXPECT_EQ(many.term[b].entries, one.term[b].entries) << id << " " << b;
      EXPECT_EQ(many.form[b].races, one.form[b].races) << id << " " << b;
      EXPECT_EQ(many.form[b].tenSum, one.form[b].tenSum) << id << " " << b;
      EXPECT_EQ(many.form[b].stSum, one.form[b].stSum) << id << " " << b;
    }
    if (id == race_) {
      EXPECT_EQ(many.boat[1].total, 4);
      EXPECT_EQ(many.form[1].tenSum, 14);
      EXPECT_EQ(many.term[1].entries[0], 10);
    }
  });
  EXPECT_EQ(races, 8);
}

// A racer's attacks from outside: his wins from courses 2 to 6 by まくり,
// まくり差し or 差し, and of them those by まくり; not a win from the first
// course, nor one by 抜き or 恵まれ or of a way not recorded, nor a place
// after the winner's (whose row may carry the race's 決まり手 too). A row let
// go takes back what it added.
TEST(LearnCourseRecordTest, CountsTheWinsFromOutsideByTheirWay) {
  struct Case {
    int course, chakujun, kimarite, attack, makuri;
  };
  const Case cases[] = {
      {3, 1, 2, 1, 1},  // まくり
      {2, 1, 3, 1, 0},  // まくり差し
      {2, 1, 4, 1, 0},  // 差し
      {6, 1, 2, 1, 1},  // まくり from the last course
      {1, 1, 1, 0, 0},  // 逃げ
      {1, 1, 2, 0, 0},  // a code of まくり from the first course
      {4, 1, 5, 0, 0},  // 抜き
      {5, 1, 6, 0, 0},  // 恵まれ
      {3, 1, 0, 0, 0},  // not recorded
      {3, 2, 2, 0, 0},  // second
  };
  const auto entry = [](const Case& c) {
    basYosoLearn::CourseEntry e;
    e.Toban = 4001;
    e.Course = c.course;
    e.Chakujun = c.chakujun;
    if (c.kimarite != 0) e.Kimarite = c.kimarite;
    return e;
  };
  CourseRecord all;
  int attack = 0, makuri = 0;
  for (const Case& c : cases) {
    const basYosoLearn::CourseEntry e = entry(c);
    CourseRecord one;
    one.Count(e, 1);
    EXPECT_EQ(one.attackWins, c.attack) << c.course << " " << c.chakujun << " " << c.kimarite;
    EXPECT_EQ(one.makuriWins, c.makuri) << c.course << " " << c.chakujun << " " << c.kimarite;
    all.Count(e, 1);
    attack += c.attack;
    makuri += c.makuri;
  }
  EXPECT_EQ(all.attackWins, attack);
  EXPECT_EQ(all.makuriWins, makuri);
  for (const Case& c : cases) all.Count(entry(c), -1);
  EXPECT_EQ(all.attackWins, 0);
  EXPECT_EQ(all.makuriWins, 0);
}

// A back-test or a search under a race condition (12R only) reads a few
// races of each day: a racer's earlier race of the race's day that the scan
// skips never counts, and a race after the last one read of a day counts
// from the next day on; each race's figures are those of the race read
// alone.
TEST(LearnCourseScanTest, RacesSkippedByTheListCountAsTheyDoForARaceReadAlone) {
  const ScratchRaceDatabase scratch;
  testing_race::RaceRows rows(basData::RaceDatabase);
  const double day = vt::ToSerial(2024, 9, 1);
  // Racer 4001's races: the day, race number, boat and course.
  struct Ride {
    double day;
    int number, boat, course;
  };
  const Ride rides[] = {
      {day - 3, 1, 1, 1},   // before the list's first race
      {day - 1, 3, 3, 2},   // after the first race read, on its day
      {day, 1, 4, 3},       // earlier on the race's day, not read
      {day, 12, 2, 4},      // read
      {day + 1, 12, 1, 5},  // read
  };
  qint32 kaisai = 0;
  std::set<double> days;
  for (const Ride& r : rides) {
    if (days.insert(r.day).second) rows.Meeting(++kaisai, 4, r.day, 1, {{u"グレードコード"_s, 5}});
  }
  const qint32 first = rows.Race(day - 1, 4, 1, {{u"競走成績"_s, true}});
  rows.Entrant(first, 1, 4300, {{u"進入コース"_s, 1}, {u"着順"_s, 1}});
  std::map<std::pair<double, int>, qint32> ids;
  for (const Ride& r : rides) {
    const qint32 id = rows.Race(r.day, 4, r.number, {{u"競走成績"_s, true}});
    ids[{r.day, r.number}] = id;
    rows.Entrant(id, r.boat, 4001, {{u"進入コース"_s, r.course}, {u"着順"_s, 2}, {u"Ｓタイミング"_s, 15}});
  }
  const qint32 race = ids.at({day, 12}), next = ids.at({day + 1, 12});

  basYosoLearn::CourseScan scan(basData::RaceDatabase,
                                u"SELECT レースＩＤ FROM Ｔレース WHERE 競走番号 = 12 Or "
                                u"レースＩＤ = "_s +
                                    QString::number(first));
  RaceCourse c;
  scan.Read(first, c);
  scan.Read(race, c);
  // The ride before the list and the one after the first race read; not the
  // one earlier on the race's day.
  EXPECT_EQ(c.boat[1].total, 2);
  EXPECT_EQ(c.boat[1].starts, (std::array<int, 6>{1, 1, 0, 0, 0, 0}));
  RaceCourse alone;
  basYosoLearn::ReadRaceCourse(basData::RaceDatabase, race, alone);
  EXPECT_EQ(alone.boat[1].starts, c.boat[1].starts);
  // The next day: every ride of the days before, read or not.
  scan.Read(next, c);
  EXPECT_EQ(c.boat[0].total, 4);
  EXPECT_EQ(c.boat[0].starts, (std::array<int, 6>{1, 1, 1, 1, 0, 0}));
  EXPECT_EQ(c.boat[0].niren, (std::array<int, 6>{1, 1, 1, 1, 0, 0}));
  EXPECT_EQ(c.boat[0].stSum, (std::array<int, 6>{15, 15, 15, 15, 0, 0}));
  basYosoLearn::ReadRaceCourse(basData::RaceDatabase, next, alone);
  EXPECT_EQ(alone.boat[0].starts, c.boat[0].starts);
}

// A row the ratings read: a racer's finish from a course, on a motor (0:
// not known).
basYosoLearn::CourseEntry RatingRow(qint32 race, qint32 toban, int course, int finish, int motor = 0) {
  basYosoLearn::CourseEntry e;
  e.RaceID = race;
  e.Toban = toban;
  e.Course = course;
  e.Chakujun = finish;
  e.Motor = motor;
  return e;
}

// The ratings read each finish as a chain of choices over the boats left,
// from every rating at 0 and the courses' rough strengths, figures worked
// out by hand: a boat that did not finish (S0) is beaten by every boat
// placed; a flying start is no race of its boat; a row without a course,
// or a race left with one boat, moves nothing. The next race reads the
// ratings and courses the first left. Learned again, from none.
TEST(LearnRatingTableTest, ReadsEachFinishAsAChainOfChoicesOverTheBoatsLeft) {
  basYosoLearn::RatingTable t;
  // The first race: 5003 from the third course won, 5001 from the first
  // second, 5002 third; 5004 flew, 5005 did not finish, 5006 has no course.
  for (const basYosoLearn::CourseEntry& e :
       {RatingRow(1, 5001, 1, 2), RatingRow(1, 5002, 2, 3), RatingRow(1, 5003, 3, 1),
        RatingRow(1, 5004, 4, 13), RatingRow(1, 5005, 5, 10), RatingRow(1, 5006, 0, 4)})
    t.Add(e);
  // The second: 5001 from the second course beat 5003 from the first.
  t.Add(RatingRow(2, 5001, 2, 1));
  t.Add(RatingRow(2, 5003, 1, 2));
  // The third: one boat.
  t.Add(RatingRow(3, 5002, 1, 1));
  EXPECT_EQ(t.Held(), 7u);
  t.Rate();
  struct Want {
    qint32 toban;
    float rating;
    int races;
  };
  const Want after[] = {{5001, 0.094708f, 2}, {5002, -0.010501f, 1}, {5003, 0.005765f, 2},
                        {5004, 0.f, 0},       {5005, -0.089971f, 1}, {5006, 0.f, 0}};
  for (const Want& w : after) {
    EXPECT_NEAR(t.Of(w.toban).value, w.rating, 1e-6) << w.toban;
    EXPECT_EQ(t.Of(w.toban).races, w.races) << w.toban;
  }
  // Without the first race: the second read from none.
  t.LetGoBefore(2);
  t.Rate();
  EXPECT_EQ(t.Of(5002).races, 0);
  EXPECT_EQ(t.Of(5005).races, 0);
  EXPECT_GT(t.Of(5001).value, 0.f);
  EXPECT_NEAR(t.Of(5001).value, -t.Of(5003).value, 1e-7);
}

// A dead heat is read in boat order: the boats placed second together read
// as the first of them second and the other third. A race of more rows
// than boats (a file's rows of one race repeated, 200 of them) moves
// nothing, and the race after it is read as without it.
TEST(LearnRatingTableTest, ADeadHeatIsReadInBoatOrderAndARaceOfTooManyRowsNotAtAll) {
  const auto rate = [](const std::vector<basYosoLearn::CourseEntry>& rows) {
    basYosoLearn::RatingTable t;
    for (const basYosoLearn::CourseEntry& e : rows) t.Add(e);
    t.Rate();
    return t;
  };
  const basYosoLearn::RatingTable heat = rate({RatingRow(1, 5001, 1, 2), RatingRow(1, 5002, 2, 1),
                                               RatingRow(1, 5003, 3, 2), RatingRow(1, 5004, 4, 4)});
  const basYosoLearn::RatingTable ordered = rate({RatingRow(1, 5001, 1, 2), RatingRow(1, 5002, 2, 1),
                                                  RatingRow(1, 5003, 3, 3), RatingRow(1, 5004, 4, 4)});
  const basYosoLearn::RatingTable reversed = rate({RatingRow(1, 5001, 1, 3), RatingRow(1, 5002, 2, 1),
                                                   RatingRow(1, 5003, 3, 2), RatingRow(1, 5004, 4, 4)});
  for (const qint32 toban : {5001, 5002, 5003, 5004}) {
    EXPECT_EQ(heat.Of(toban).value, ordered.Of(toban).value) << toban;
    EXPECT_EQ(heat.Placing(toban).value, ordered.Placing(toban).value) << toban;
  }
  EXPECT_NE(heat.Of(5001).value, reversed.Of(5001).value);
  std::vector<basYosoLearn::CourseEntry> rows;
  for (int k = 0; k < 200; ++k) rows.push_back(RatingRow(1, 6001 + k % 6, 1 + k % 6, 1 + k % 6));
  const std::vector<basYosoLearn::CourseEntry> next = {RatingRow(2, 5001, 1, 2), RatingRow(2, 5002, 2, 1)};
  rows.insert(rows.end(), next.begin(), next.end());
  const basYosoLearn::RatingTable crowded = rate(rows), alone = rate(next);
  EXPECT_EQ(crowded.Held(), 202u);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(crowded.Of(6001 + k).races, 0) << k;
  for (const qint32 toban : {5001, 5002}) {
    EXPECT_EQ(crowded.Of(toban).value, alone.Of(toban).value) << toban;
    EXPECT_EQ(crowded.Of(toban).races, 1) << toban;
  }
}

// Ratings learned a race or a part of a race at a time go on from those
// learned before and read, to the bit, as the rows held learned at once
// from none: after more races, after more rows of a race already read,
// after the first races were let go.
TEST(LearnRatingTableTest, RatingsLearnedInStepsReadAsLearnedAtOnce) {
  std::mt19937 rng(5);
  std::vector<basYosoLearn::CourseEntry> rows;
  for (qint32 race = 1; race <= 40; ++race) {
    std::vector<int> finishes{1, 2, 3, 4, 5, 6};
    std::shuffle(finishes.begin(), finishes.end(), rng);
    for (int b = 0; b < 6; ++b)
      rows.push_back(RatingRow(race, 5001 + static_cast<qint32>(rng() % 10), b + 1,
                               finishes[static_cast<size_t>(b)], 1 + static_cast<int>(rng() % 4)));
  }
  const auto atOnce = [&](qint32 from, size_t count) {
    basYosoLearn::RatingTable t;
    for (size_t k = 0; k < count; ++k)
      if (rows[k].RaceID >= from) t.Add(rows[k]);
    t.Rate();
    return t;
  };
  const auto expectSame = [](const basYosoLearn::RatingTable& a, const basYosoLearn::RatingTable& b,
                             const std::string& when) {
    for (qint32 key = 5001; key <= 5010; ++key) {
      EXPECT_EQ(a.Of(key).value, b.Of(key).value) << when << " " << key;
      EXPECT_EQ(a.Of(key).races, b.Of(key).races) << when << " " << key;
      EXPECT_EQ(a.Placing(key).value, b.Placing(key).value) << when << " " << key;
    }
    for (int motor = 1; motor <= 4; ++motor)
      EXPECT_EQ(a.Of(basYosoLearn::MotorKey(0, motor)).value, b.Of(basYosoLearn::MotorKey(0, motor)).value)
          << when << " motor " << motor;
  };
  basYosoLearn::RatingTable steps;
  qint32 from = 1;
  // Learned after each race but the 21st, which is learned after its first
  // three rows and again after the rest; the first ten races let go after
  // the 30th.
  for (size_t k = 0; k < rows.size(); ++k) {
    steps.Add(rows[k]);
    if (k % 6 == 5 || k == 20 * 6 + 2) {
      steps.Rate();
      expectSame(steps, atOnce(from, k + 1), "after row " + std::to_string(k));
    }
    if (k == 30 * 6 - 1) {
      from = 11;
      steps.LetGoBefore(from);
      steps.Rate();
      expectSame(steps, atOnce(from, k + 1), "let go");
    }
  }
  EXPECT_NE(steps.Of(5001).value, atOnce(1, rows.size()).Of(5001).value);
}

// The ratings of the days of a step of kRatingStartDays are learned from
// the same first day, at least kRatingDays before each of them.
TEST(LearnRatingTableTest, TheDaysOfAStepLearnFromOneFirstDay) {
  const double first = vt::ToSerial(2024, 9, 1);
  int starts = 0;
  for (double day = first; day < first + 30; ++day) {
    const double from = basYosoLearn::RatingFromDay(day);
    EXPECT_LE(from, day - basYosoLearn::kRatingDays) << day;
    EXPECT_GT(from, day - basYosoLearn::kRatingDays - basYosoLearn::kRatingStartDays) << day;
    if (from != basYosoLearn::RatingFromDay(day - 1)) ++starts;
  }
  EXPECT_GE(starts, 4);
  EXPECT_LE(starts, 5);
}

// A motor's rating is learned beside its racers', figures worked out by
// hand: its strength adds to its racer's in the chain of choices and moves
// by the same share of the finish. Motor 8 of venue 4 lost with 5003 after
// winning with 5002, and the race read 5003 stronger for it; motor 8 of
// venue 5 is another motor; a row without a motor moves no motor.
TEST(LearnRatingTableTest, AMotorIsRatedBesideItsRacersAtItsVenue) {
  basYosoLearn::RatingTable t;
  for (const basYosoLearn::CourseEntry& e :
       {RatingRow(401, 5001, 1, 2, 7), RatingRow(401, 5002, 2, 1, 8), RatingRow(402, 5003, 1, 2, 8),
        RatingRow(402, 5004, 2, 1, 9), RatingRow(502, 5005, 1, 1, 8), RatingRow(502, 5006, 2, 2, 0)})
    t.Add(e);
  t.Rate();
  struct Want {
    qint32 key;
    float rating;
    int races;
  };
  using basYosoLearn::MotorKey;
  const Want want[] = {{5001, -0.158826f, 1},          {MotorKey(4, 7), -0.158826f, 1},
                       {5002, 0.158826f, 1},           {MotorKey(4, 8), -0.004904f, 2},
                       {5003, -0.163730f, 1},          {5004, 0.163730f, 1},
                       {MotorKey(4, 9), 0.163730f, 1}, {5005, 0.041280f, 1},
                       {MotorKey(5, 8), 0.041280f, 1}, {5006, -0.041280f, 1},
                       {MotorKey(5, 7), 0.f, 0}};
  for (const Want& w : want) {
    EXPECT_NEAR(t.Of(w.key).value, w.rating, 1e-6) << w.key;
    EXPECT_EQ(t.Of(w.key).races, w.races) << w.key;
  }
}

// A racer's strength for the places after the winner's, figures worked out
// by hand: it moves by the choices from the second place on alone, so the
// winner of both races has none; the second race's choice of its second
// place reads the strengths the first left (5002 placed ahead of 5003 after
// 5003 had placed ahead of him).
TEST(LearnRatingTableTest, APlacingIsLearnedFromTheChoicesAfterTheWinner) {
  basYosoLearn::RatingTable t;
  for (const basYosoLearn::CourseEntry& e :
       {RatingRow(1, 5001, 1, 1), RatingRow(1, 5002, 2, 3), RatingRow(1, 5003, 3, 2),
        RatingRow(2, 5002, 1, 2), RatingRow(2, 5003, 2, 3), RatingRow(2, 5001, 3, 1)})
    t.Add(e);
  t.Rate();
  struct Want {
    qint32 toban;
    float rating, placing;
  };
  const Want want[] = {
      {5001, 0.230673f, 0.f}, {5002, -0.218100f, -0.0057915f}, {5003, -0.012572f, 0.0057915f}};
  for (const Want& w : want) {
    EXPECT_NEAR(t.Of(w.toban).value, w.rating, 1e-6) << w.toban;
    EXPECT_NEAR(t.Placing(w.toban).value, w.placing, 1e-7) << w.toban;
    EXPECT_EQ(t.Placing(w.toban).races, 2) << w.toban;
  }
}

// The ratings of a race's racers, read in one pass or alone, to the bit: of
// every racer's starts from the race's day's RatingFromDay on, and never of
// the race's own day.
TEST(LearnRatingScanTest, RateEachRaceAsItsRacersStartsOfTheDaysBefore) {
  const ScratchRaceDatabase scratch;
  testing_race::RaceRows rows(basData::RaceDatabase);
  const double first = vt::ToSerial(2024, 9, 1);
  std::mt19937 rng(11);
  // Eight days over more than kRatingDays: three races a day at venue 4,
  // six of twelve racers each, in random courses and finishes (one in
  // twenty a flying start).
  const int gaps[] = {0, 1, 2, 60, 120, 150, 181, 182};
  // racer or motor (MotorKey): day, a start counted
  std::map<qint32, std::vector<std::pair<double, bool>>> starts;
  qint32 kaisai = 0;
  for (const int gap : gaps) {
    const double day = first + gap;
    rows.Meeting(++kaisai, 4, day, 1, {{u"グレードコード"_s, 5}});
    for (int number = 1; number <= 3; ++number) {
      const qint32 id = rows.Race(day, 4, number, {{u"競走成績"_s, true}});
      std::vector<int> racers(12), courses{1, 2, 3, 4, 5, 6}, finishes{1, 2, 3, 4, 5, 6};
      std::iota(racers.begin(), racers.end(), 5001);
      std::shuffle(racers.begin(), racers.end(), rng);
      std::shuffle(courses.begin(), courses.end(), rng);
      std::shuffle(finishes.begin(), finishes.end(), rng);
      for (int b = 0; b < 6; ++b) {
        const auto k = static_cast<size_t>(b);
        const int finish = rng() % 20 == 0 ? 13 : finishes[k];
        const int motor = static_cast<int>(rng() % 9);  // 0: not known
        rows.Entrant(id, b + 1, racers[k],
                     {{u"進入コース"_s, courses[k]}, {u"着順"_s, finish}, {u"モーター番号"_s, motor}});
        starts[racers[k]].push_back({day, finish != 13});
        if (motor > 0) starts[basYosoLearn::MotorKey(4, motor)].push_back({day, finish != 13});
      }
    }
  }
  const auto counted = [&](qint32 key, double day) {
    int n = 0;
    for (const auto& [d, counts] : starts[key])
      n += counts && d < day && d >= basYosoLearn::RatingFromDay(day);
    return n;
  };
  int rated = 0, motorsRated = 0, placed = 0;
  const int read = ReadEveryRaceBothWays([&](qint32 id, const RaceCourse& many, const RaceCourse& one) {
    const double day = basFunction::RaceIDDate(id);
    vt::Recordset rs = basData::RaceDatabase.OpenRecordset(
        u"SELECT 艇番, 登録番号, モーター番号 FROM Ｔ出走選手 WHERE レースＩＤ = %1"_s.arg(id));
    for (; !rs.Eof(); rs.MoveNext()) {
      const auto b = static_cast<size_t>(rs.Fields(0).Value().toInt() - 1);
      const qint32 toban = rs.Fields(1).Value().toInt();
      const int motor = rs.Fields(2).Value().toInt();
      EXPECT_EQ(many.rating[b].value, one.rating[b].value) << id << " " << b;
      EXPECT_EQ(many.rating[b].races, one.rating[b].races) << id << " " << b;
      EXPECT_EQ(many.rating[b].races, counted(toban, day)) << id << " " << b;
      if (many.rating[b].value != 0) ++rated;
      EXPECT_EQ(many.motorRating[b].value, one.motorRating[b].value) << id << " " << b;
      EXPECT_EQ(many.motorRating[b].races, one.motorRating[b].races) << id << " " << b;
      EXPECT_EQ(many.motorRating[b].races, motor > 0 ? counted(basYosoLearn::MotorKey(4, motor), day) : 0)
          << id << " " << b;
      if (many.motorRating[b].value != 0) ++motorsRated;
      EXPECT_EQ(many.placing[b].value, one.placing[b].value) << id << " " << b;
      EXPECT_EQ(many.placing[b].races, many.rating[b].races) << id << " " << b;
      if (many.placing[b].value != 0) ++placed;
    }
    rs.Close();
  });
  EXPECT_EQ(read, 24);
  EXPECT_GT(rated, 60);
  EXPECT_GT(motorsRated, 60);
  EXPECT_GT(placed, 60);
  // A race read alone again after a finish of a day before was mended (its
  // first two swapped) reads the ratings anew, as a pass does.
  const qint32 last = basFunction::GetRaceIDFrom(first + gaps[7]) + 400 + 3;
  RaceCourse before, after, pass;
  basYosoLearn::ReadRaceCourse(basData::RaceDatabase, last, before);
  const qint32 mended = basFunction::GetRaceIDFrom(first + gaps[6]) + 400 + 1;
  basData::RaceDatabase.Execute(
      u"UPDATE Ｔ出走選手 SET 着順 = IIf(着順 = 1, 2, 1) WHERE レースＩＤ = %1 And 着順 <= 2"_s.arg(mended));
  basYosoLearn::ReadRaceCourse(basData::RaceDatabase, last, after);
  basYosoLearn::CourseScan scan(basData::RaceDatabase, u"SELECT レースＩＤ FROM Ｔレース"_s);
  for (qint32 id : {mended, last}) scan.Read(id, pass);
  bool moved = false;
  for (size_t b = 0; b < 6; ++b) {
    EXPECT_EQ(after.rating[b].value, pass.rating[b].value) << b;
    EXPECT_EQ(after.motorRating[b].value, pass.motorRating[b].value) << b;
    EXPECT_EQ(after.placing[b].value, pass.placing[b].value) << b;
    moved = moved || after.rating[b].value != before.rating[b].value;
  }
  EXPECT_TRUE(moved);
}

// The ratings of a day, learned for a race read alone, are kept in the
// database (not in the process) until an entrant's row is written: they
// stay kept when the file is opened again, and a kept value that is not
// theirs is passed over and kept anew. (A mended row throws them away:
// RateEachRaceAsItsRacersStartsOfTheDaysBefore.)
TEST(LearnRatingScanTest, ADaysRatingsAreKeptInTheDatabase) {
  const ScratchRaceDatabase scratch;
  testing_race::RaceRows rows(basData::RaceDatabase);
  const double first = vt::ToSerial(2024, 9, 1);
  std::mt19937 rng(5);
  qint32 kaisai = 0, last = 0;
  for (const int gap : {0, 1, 2}) {
    const double day = first + gap;
    rows.Meeting(++kaisai, 4, day, 1, {{u"グレードコード"_s, 5}});
    for (int number = 1; number <= 3; ++number) {
      last = rows.Race(day, 4, number, {{u"競走成績"_s, true}});
      std::vector<int> finishes{1, 2, 3, 4, 5, 6};
      std::shuffle(finishes.begin(), finishes.end(), rng);
      for (int b = 0; b < 6; ++b)
        rows.Entrant(last, b + 1, 5001 + (b + number) % 8,
                     {{u"進入コース"_s, b + 1}, {u"着順"_s, finishes[static_cast<size_t>(b)]}});
    }
  }
  const QString key = u"learn.ratings.2"_s;
  const QStringList tables{u"Ｔ出走選手"_s};
  RaceCourse learned;
  basYosoLearn::ReadRaceCourse(basData::RaceDatabase, last, learned);
  const QByteArray kept = basData::RaceDatabase.KeptValue(key, tables);
  ASSERT_FALSE(kept.isEmpty());
  EXPECT_GT(learned.rating[0].races, 0);
  const auto same = [&](const RaceCourse& c) {
    for (size_t b = 0; b < 6; ++b) {
      EXPECT_EQ(c.rating[b].value, learned.rating[b].value) << b;
      EXPECT_EQ(c.rating[b].races, learned.rating[b].races) << b;
      EXPECT_EQ(c.placing[b].value, learned.placing[b].value) << b;
    }
  };
  const QString path = basData::RaceDatabase.Name();
  basData::RaceDatabase.Close();
  basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
  RaceCourse read;
  basYosoLearn::ReadRaceCourse(basData::RaceDatabase, last, read);
  same(read);
  basData::RaceDatabase.KeepValue(key, tables, QByteArray("not the ratings"));
  RaceCourse again;
  basYosoLearn::ReadRaceCourse(basData::RaceDatabase, last, again);
  same(again);
  EXPECT_EQ(basData::RaceDatabase.KeptValue(key, tables), kept);
}

// A boat's motor: the exhibition-time ranks and 選手着順点 of its races at
// the race's venue of the kMotorDays days before the race's day, whoever
// raced it; not its races at another venue, not another motor's, not the
// race's own day; a race without a rank counts its 選手着順点 alone. Read
// with the races in one pass or alone, the same for every race.
TEST(LearnMotorScanTest, CountsTheMotorsExhibitionsAtTheVenueOfTheDaysBefore) {
  const ScratchRaceDatabase scratch;
  testing_race::RaceRows rows(basData::RaceDatabase);
  const double day = vt::ToSerial(2024, 9, 1);
  struct Ride {
    int before, jyo, number, motor, rank;  // rank 0: none recorded
  };
  const Ride rides[] = {
      {basYosoLearn::kMotorDays + 1, 4, 1, 21, 1},  // one day too early
      {basYosoLearn::kMotorDays, 4, 1, 21, 2},
      {10, 4, 1, 21, 3},
      {10, 5, 1, 21, 6},  // another venue's motor 21
      {3, 4, 1, 22, 5},
      {1, 4, 1, 21, 0},  // no rank
      {0, 4, 1, 21, 1},  // earlier on the race's day
  };
  qint32 kaisai = 0;
  std::set<std::pair<double, int>> meetings;
  for (const Ride& r : rides) {
    const double d = day - r.before;
    if (meetings.insert({d, r.jyo}).second) rows.Meeting(++kaisai, r.jyo, d, 1, {{u"グレードコード"_s, 5}});
    const qint32 id = rows.Race(d, r.jyo, r.number, {{u"競走成績"_s, true}});
    testing_race::Fields f = {
        {u"モーター番号"_s, r.motor}, {u"着順"_s, 1}, {u"選手着順点"_s, 10 - r.before % 7}};
    if (r.rank != 0) f.push_back({u"展示タイム順位"_s, r.rank});
    rows.Entrant(id, 2, 4100 + r.before, f);
  }
  const qint32 race = rows.Race(day, 4, 2, {{u"競走成績"_s, true}});
  rows.Entrant(race, 1, 4001, {{u"モーター番号"_s, 22}});
  rows.Entrant(race, 3, 4003, {{u"モーター番号"_s, 21}});
  rows.Entrant(race, 4, 4004, {{u"モーター番号"_s, 23}});

  RaceCourse alone;
  basYosoLearn::ReadRaceCourse(basData::RaceDatabase, race, alone);
  // 選手着順点 10 - days before % 7: 45 days 7, 10 days 7, 3 days 7, 1 day 9.
  EXPECT_EQ(alone.motor[2].races, 2);
  EXPECT_EQ(alone.motor[2].rankSum, 2 + 3);
  EXPECT_EQ(alone.motor[2].finishes, 3);
  EXPECT_EQ(alone.motor[2].tenSum, 7 + 7 + 9);
  EXPECT_EQ(alone.motor[0].races, 1);
  EXPECT_EQ(alone.motor[0].rankSum, 5);
  EXPECT_EQ(alone.motor[0].tenSum, 7);
  for (size_t b : {1u, 3u, 4u, 5u}) EXPECT_TRUE(alone.motor[b].Empty()) << b;

  const int read = ReadEveryRaceBothWays([race](qint32 id, const RaceCourse& many, const RaceCourse& one) {
    for (size_t b = 0; b < 6; ++b) {
      EXPECT_EQ(many.motor[b].races, one.motor[b].races) << id << " " << b;
      EXPECT_EQ(many.motor[b].rankSum, one.motor[b].rankSum) << id << " " << b;
      EXPECT_EQ(many.motor[b].finishes, one.motor[b].finishes) << id << " " << b;
      EXPECT_EQ(many.motor[b].tenSum, one.motor[b].tenSum) << id << " " << b;
    }
    if (id == race) {
      EXPECT_EQ(many.motor[2].rankSum, 5);
    }
  });
  EXPECT_EQ(read, 8);
  // Into the records.
  basYosoCommon::YosoSenshuArray senshu{};
  basYosoLearn::SetCourseFigures(senshu, alone);
  EXPECT_EQ(senshu[2].MotorTenjiRaces, 2);
  EXPECT_EQ(senshu[2].MotorTenjiSum, 5);
  EXPECT_EQ(senshu[2].MotorTenRaces, 3);
  EXPECT_EQ(senshu[2].MotorTenSum, 23);
}

// Into the records by the predicted course, and as features: the racer with
// races from his course has them, the one without reads as unknown.
TEST_F(LearnCourseTest, AreTheFiguresOfThePredictedCourse) {
  RaceCourse c;
  basYosoLearn::ReadRaceCourse(basData::RaceDatabase, race_, c);
  basYosoCommon::YosoSenshuArray s{};
  for (size_t i = 0; i < 6; ++i) {
    s[i].Teiban = static_cast<quint8>(i + 1);
    s[i].Ketsujo = i >= 2;
    s[i].Course = static_cast<int>(i) + 1;
  }
  s[1].Course = 1;  // racer 4001 predicted in the first course
  basYosoLearn::SetCourseFigures(s, c);
  EXPECT_TRUE(s[1].CourseRead);
  EXPECT_EQ(s[1].CourseTotal, 4);
  EXPECT_EQ(s[1].CourseKaisu, 3);
  EXPECT_EQ(s[1].CourseNiren, 1);
  EXPECT_EQ(s[1].CourseFirsts, 0);
  EXPECT_EQ(s[1].CourseSanren, 1);
  EXPECT_EQ(s[1].CourseSTKaisu, 2);
  EXPECT_EQ(s[1].CourseSTSum, 34);
  EXPECT_EQ(s[0].CourseKaisu, 0);
  // His attacks from outside, whatever his predicted course.
  EXPECT_EQ(s[1].AttackWins, 1);
  EXPECT_EQ(s[1].MakuriWins, 1);
  EXPECT_EQ(s[0].AttackWins, 0);
  // The term statistics of his course, of the term in force.
  const basYosoCommon::TermCourseFigures& t = s[1].TermCourse;
  EXPECT_TRUE(t.Known);
  EXPECT_EQ(t.TotalEntries, 40);
  EXPECT_EQ(t.Entries, 10);
  EXPECT_EQ(t.Starts, 9);
  EXPECT_EQ(t.Firsts, 6);
  EXPECT_EQ(t.Seconds, 2);
  EXPECT_EQ(t.ST, 13);
  EXPECT_EQ(t.SJuni, 250);
  EXPECT_FALSE(s[0].TermCourse.Known);

  basYosoLearn::RaceFeatures f;
  basYosoLearn::MakeFeatures(s, false, false, f, 0);
  const std::vector<QString>& names = basYosoLearn::FeatureNames(false);
  const auto x = [&](int r, const QString& name) {
    const auto k = static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
    return f.x[static_cast<size_t>(r) * names.size() + k];
  };
  ASSERT_EQ(f.starters, 2);
  EXPECT_EQ(x(0, u"コース進入率不明"_s), 1.0f);
  EXPECT_EQ(x(1, u"コース進入率不明"_s), 0.0f);
  // Alone in knowing them, he is at the mean of those who do.
  EXPECT_EQ(x(1, u"コース進入率"_s), 0.0f);
  EXPECT_EQ(x(1, u"コース平均Sタイミング不明"_s), 0.0f);
  EXPECT_EQ(x(0, u"期別コース不明"_s), 1.0f);
  EXPECT_EQ(x(1, u"期別コース不明"_s), 0.0f);
  // The share of his attacks won by まくり, drawn towards all racers' 0.37
  // as if by three attacks more: (1 + 3 x 0.37) / 4 - 0.37; a racer
  // without attacks at it.
  EXPECT_NEAR(f.makuri[1], 0.1575, 1e-6);
  EXPECT_NEAR(f.makuri[0], 0.0, 1e-6);

  // Without a handbook every starter's term figures are unknown: the same
  // for all, they weigh nothing.
  basData::RaceDatabase.Execute(u"DELETE FROM Ｔ期別成績"_s);
  basYosoLearn::ReadRaceCourse(basData::RaceDatabase, race_, c);
  basYosoLearn::SetCourseFigures(s, c);
  EXPECT_FALSE(s[1].TermCourse.Known);
  basYosoLearn::MakeFeatures(s, false, false, f, 0);
  for (int r = 0; r < 2; ++r) {
    for (const QString& name : {u"期別コース進入率"_s, u"期別コース一着率"_s, u"期別コース二連率"_s,
                                u"期別コース平均Sタイミング"_s, u"期別コース平均S順位"_s}) {
      EXPECT_EQ(x(r, name), 0.0f) << r;
    }
    EXPECT_EQ(x(r, u"期別コース不明"_s), 1.0f) << r;
  }
}

// A race predicted alone (the race card, the results, a print) reads its
// racers' course figures as it is scored, when the model in force weighs
// them or the まくり share its second place reads from the same races; a
// model fitted before them never asks.
TEST_F(LearnCourseTest, ARacePredictedAloneReadsThemWhenTheModelWeighsThem) {
  yosotest::UseDefaultSoftSettings();
  const qint16 mode = basData::intYosoMode;
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
  const auto restore = qScopeGuard([mode] { basData::intYosoMode = mode; });
  struct Case {
    const char16_t* weighed;  // the one figure the model weighs beside コース2
    bool weighs;
  };
  const Case cases[] = {{u"コース二連率", true},         {u"選手レーティング", true},
                        {u"モーターレーティング", true}, {u"選手連下レーティング", true},
                        {u"1着のまくり率×外側", true},   {u"1着の外側×まくり率", true},
                        {u"1着の外側×勝率", false}};
  for (const Case& c : cases) {
    const QString weighed = QString::fromUtf16(c.weighed);
    const bool weighs = c.weighs;
    SCOPED_TRACE(weighed.toStdString());
    auto model = std::make_shared<basYosoLearn::LearnModel>();
    const std::vector<QString>& names = basYosoLearn::FeatureNames(false);
    for (basYosoLearn::LearnStage& st : LinearOf(*model).pre) {
      st.coef.assign(names.size(), 0.0);
      st.coef[0] = -0.5;  // コース2
      for (size_t k = 0; k < names.size(); ++k) {
        if (names[k] == weighed) st.coef[k] = 1.0;
      }
    }
    // Second place reads the placed boat's courses and the relations to it.
    basYosoLearn::LearnStage& second = LinearOf(*model).pre[1];
    second.placed = basYosoLearn::PlacedColumns(1);
    second.coef.resize(names.size() + static_cast<size_t>(second.placed), 0.0);
    const std::vector<QString>& placed = basYosoLearn::PlacedNames(1);
    for (size_t k = 0; k < placed.size(); ++k) {
      if (placed[k] == weighed) second.coef[names.size() + k] = 1.0;
    }
    for (basYosoLearn::LearnStage& st : LinearOf(*model).tenji)
      st.coef.assign(basYosoLearn::FeatureNames(true).size(), 0.0);
    EXPECT_EQ(basYosoLearn::WeighsCourseFigures(*model), weighs);
    const auto method =
        prediction::MakePredictor(prediction::SettingsWithModel(prediction::ChosenMode(), model));
    vt::Recordset entrants = yosotest::OpenRaceQuery(basData::RaceDatabase, u"Ｑ予想集計用出走表"_s, race_);
    vt::Recordset race = yosotest::OpenRaceQuery(basData::RaceDatabase, u"Ｑ開催＆レース"_s, race_);
    basYosoCommon::YosoSenshuArray s;
    basYosoCommon::LoadYosoSenshu(s, entrants, false, method->ScoresSoft());
    ASSERT_NE(method->Model(), nullptr);
    prediction::PredictBy(*method, s, basYosoCommon::RecordsetRows(race));
    EXPECT_EQ(s[1].CourseRead, weighs);
    // His races from course 2, his predicted course: none of the four.
    EXPECT_EQ(s[1].CourseTotal, weighs ? 4 : 0);
    EXPECT_EQ(s[1].CourseKaisu, 0);
    EXPECT_TRUE(s[1].Kakuritsu1.hasValue());
  }
}

// The explanation of a race asked for by its number (the odds window's)
// reads the racers' course figures as the race's prediction does: its
// chances are the prediction's, and the boat whose racer has figures stands
// apart in コース・場.
TEST_F(LearnCourseTest, ARaceExplainedAloneReadsThemAsItsPredictionDoes) {
  yosotest::UseDefaultSoftSettings();
  const qint16 mode = basData::intYosoMode;
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
  const auto restore = qScopeGuard([mode] {
    basData::intYosoMode = mode;
    basYosoLearn::InstallModel(nullptr);
  });
  // Only what is known weighs: the unknown markers (the course figures'
  // among them) against the boat.
  auto model = std::make_shared<basYosoLearn::LearnModel>();
  const std::vector<QString>& names = basYosoLearn::FeatureNames(false);
  for (basYosoLearn::LearnStage& st : LinearOf(*model).pre) {
    st.coef.assign(names.size(), 0.0);
    for (size_t k = 0; k < names.size(); ++k) {
      if (names[k].endsWith(u"不明"_s)) st.coef[k] = -0.7;
    }
  }
  for (basYosoLearn::LearnStage& st : LinearOf(*model).tenji)
    st.coef.assign(basYosoLearn::FeatureNames(true).size(), 0.0);
  ASSERT_TRUE(basYosoLearn::WeighsCourseFigures(*model));
  basYosoLearn::InstallModel(model);
  // The day's results complete: the race is read from Ｑ出走表.
  basData::RaceDatabase.Execute(
      u"INSERT INTO Ｔ登録レース情報 (日付, 競走成績内容) VALUES (#2024/09/01#, 2)"_s);

  const prediction::RacePrediction predicted = testsupport::StoredSession()->Predict(race_);
  const std::optional<learnexplain::RaceExplanation> explained = testsupport::StoredSession()->Explain(race_);
  ASSERT_TRUE(explained.has_value());
  ASSERT_TRUE(explained->pre.known);
  ASSERT_FALSE(explained->tenji.known);
  ASSERT_TRUE(predicted.GivesChances());
  for (size_t b = 0; b < 6; ++b)
    EXPECT_NEAR(explained->pre.boats[b].chance, predicted.orders->chances.Tansho[b], 1e-9)
        << "boat " << b + 1;
  const auto course = [&](size_t b) { return explained->pre.boats[b].themes[learnexplain::kCourseVenue]; };
  EXPECT_GT(course(1), course(0) + 0.1);
}

}  // namespace

// What the public import works out of a race's results for each boat: its
// total wheel of 2連単 tickets (the winning ones and their payouts), the
// racer's recent return rate over those wheels, and the finish details; and
// the numbers the race tables cannot hold, which refuse the file instead of
// going in as other numbers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "common/globals.h"
#include "common/globals_db.h"
#include "publicimport_fixture.h"
#include "publicshapes.h"
#include "support/racecardgrids.h"
#include "support/realmonths.h"
#include "support/testpaths.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using namespace testing_public;
using namespace pubshapes;

constexpr int kJyo = 24;

qint32 RaceID(double day, int number = 1) { return static_cast<qint32>(day) * 10000 + kJyo * 100 + number; }

ResultFile OneRace(const ResultRace& r, double day = Day()) {
  ResultVenue v = KVenue(kJyo, {r});
  v.date = day;
  return KFile({v}, day);
}

ProgramFile OneProgram(double day = Day()) {
  ProgramVenue v = BVenue(kJyo, 1);
  v.date = day;
  return BFile({v}, day);
}

// The kinds' payouts of a race but those of `code`.
std::vector<ResultPayout> Without(std::vector<ResultPayout> payouts, int code) {
  std::erase_if(payouts, [&](const ResultPayout& p) { return p.shoshiki == code; });
  return payouts;
}

// Inserts `added` after the last payout of its kind.
std::vector<ResultPayout> With(std::vector<ResultPayout> payouts, const ResultPayout& added) {
  auto at = payouts.begin();
  for (auto it = payouts.begin(); it != payouts.end(); ++it) {
    if (it->shoshiki <= added.shoshiki) at = it + 1;
  }
  payouts.insert(at, added);
  return payouts;
}

// A boat that took no part: withdrawn before the race (K0).
void Withdraw(ResultEntrant& e) {
  e.finish = 16;
  e.tenji.reset();
  e.course.reset();
  e.st.reset();
  e.raceTime.reset();
}

// ---------------------------------------------------------------- wheels

struct WheelCase {
  const char* name;
  ResultRace (*race)();  // nullptr: the race has a program and no results
  const char* wheels;    // 的中舟券数|的中払戻金 of boats 1..6
};

void PrintTo(const WheelCase& c, std::ostream* os) { *os << c.name; }

const WheelCase kWheels[] = {
    // 2連単 1-2 at 500 yen: boat 1's wheel of five tickets holds it.
    {"Usual", [] { return PlainRace(1); }, "1|500;0|0;0|0;0|0;0|0;0|0"},
    // Boats 2 and 3 share second: 1-2 and 1-3 both win.
    {"DeadHeatForSecond",
     [] {
       std::array<ResultEntrant, 6> e = Field({1, 2, 3, 4, 5, 6});
       e[2].finish = 2;
       e[2].raceTime = e[1].raceTime;
       return Race(1, e, With(Usual(1, 2, 3), P(21, 13, 720, 3)));
     },
     "2|1220;0|0;0|0;0|0;0|0;0|0"},
    // Boats 1 and 2 share first: 1-2 and 2-1 win, one in each wheel.
    {"DeadHeatForFirst",
     [] {
       std::array<ResultEntrant, 6> e = Field({1, 2, 3, 4, 5, 6});
       e[1].finish = 1;
       e[1].raceTime = e[0].raceTime;
       std::vector<ResultPayout> p = Without(Usual(1, 2, 3), 21);
       p = With(With(p, P(21, 12, 300, 1)), P(21, 21, 410, 2));
       return Race(1, e, p);
     },
     "1|300;1|410;0|0;0|0;0|0;0|0"},
    // Boat 5 flew and boat 6 withdrew: their tickets are refunded, the
    // others' wheels hold three tickets.
    {"BoatsThatTookNoPart",
     [] {
       std::array<ResultEntrant, 6> e = Field({1, 2, 3, 4, 5, 6});
       e[4].finish = 13;
       e[4].st = -2;
       e[4].raceTime.reset();
       Withdraw(e[5]);
       return Race(1, e, Usual(1, 2, 3));
     },
     "1|500;0|0;0|0;0|0;null|null;null|null"},
    {"NirentanNotEstablished",
     [] {
       std::array<int, kBetKindCount> sale = AllSold();
       sale[2] = kSaleFuseiritsu;
       return Race(1, Field({1, 2, 3, 4, 5, 6}), Without(Usual(1, 2, 3), 21), sale);
     },
     "null|null;null|null;null|null;null|null;null|null;null|null"},
    {"NirentanSpecialPayment",
     [] {
       std::array<int, kBetKindCount> sale = AllSold();
       sale[2] = kSaleTokubarai;
       return Race(1, Field({1, 2, 3, 4, 5, 6}), Without(Usual(1, 2, 3), 21), sale);
     },
     "null|null;null|null;null|null;null|null;null|null;null|null"},
    {"RaceNotEstablished",
     [] {
       ResultRace r = Race(1, Field({1, 2, 3, 4, 5, 6}), {}, {2, 2, 2, 2, 2, 2, 2}, 0);
       r.established = false;
       for (ResultEntrant& e : r.entrants) {
         e.finish = e.teiban == 3 ? 0 : 13;
         e.st = e.teiban == 3 ? std::optional<int>(4) : std::optional<int>(-2);
         e.raceTime.reset();
       }
       return r;
     },
     "null|null;null|null;null|null;null|null;null|null;null|null"},
    {"NoResults", nullptr, "null|null;null|null;null|null;null|null;null|null;null|null"},
};

class WheelTest : public PublicImportTest, public testing::WithParamInterface<WheelCase> {};

TEST_P(WheelTest, EachBoatsWheelOfSecondPlaceTickets) {
  const WheelCase& c = GetParam();
  QStringList files{Write(OneProgram())};
  if (c.race) files << Write(OneRace(c.race()));
  ExpectAllImported(Import(files));
  EXPECT_EQ(Query(u"SELECT 的中舟券数, 的中払戻金 FROM Ｔ出走選手 WHERE レースＩＤ = "_s +
                  QString::number(RaceID(Day())) + u" ORDER BY 艇番"_s),
            QString::fromUtf8(c.wheels));
}

INSTANTIATE_TEST_SUITE_P(Races, WheelTest, testing::ValuesIn(kWheels),
                         [](const testing::TestParamInfo<WheelCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- return rates

// The racers 4101..4106 race on boats 1..6 on days before the checked day
// `d` (2024-05-01, a meeting's first day). Counted by hand, from the first
// of the month five months before (2023-12-01, d - 152):
//   d - 153: 1-2 pays 9,990: too old to count;
//   d - 152: boat 6 withdrew; 2-1 pays 500; the others' wheels hold 4 tickets;
//   d - 1, 1R: 1-2 pays 1,230, wheels of 5 tickets;
//   d - 1, 2R: 2連単 特払い: no wheel counts.
// 4101: (0 + 1,230) / (4 + 5) tickets = 136.67 % = 1,367 per mille;
// 4102: (500 + 0) / 9 = 556; 4103..4105: 0; 4106: 0 / 5 = 0.
TEST_F(PublicImportTest, TheRecentReturnRateOfTheRacersWheels) {
  const double d = Day();
  ResultRace old = PlainRace(1);
  for (ResultPayout& p : old.payouts) {
    if (p.shoshiki == 21) p.amount = 9990;
  }
  std::array<ResultEntrant, 6> e = Field({2, 1, 3, 4, 5, 6});
  Withdraw(e[5]);
  const ResultRace first = Race(1, e, Usual(2, 1, 3));
  ResultRace paid = PlainRace(1);
  for (ResultPayout& p : paid.payouts) {
    if (p.shoshiki == 21) p.amount = 1230;
  }
  std::array<int, kBetKindCount> sale = AllSold();
  sale[2] = kSaleTokubarai;
  const ResultRace special = Race(2, Field({1, 2, 3, 4, 5, 6}), Without(Usual(1, 2, 3), 21), sale);
  ResultVenue last = KVenue(kJyo, {paid, special});
  last.date = d - 1;
  const QStringList before{Write(OneRace(old, d - 153)), Write(OneRace(first, d - 152)),
                           Write(KFile({last}, d - 1))};
  const QString program = Write(OneProgram(d));
  ExpectAllImported(Import(QStringList(before) << program));
  const QString rates = u"SELECT 登録番号, 回収率, 回収率順位 FROM Ｔ出走選手 WHERE レースＩＤ = "_s +
                        QString::number(RaceID(d)) + u" ORDER BY 艇番"_s;
  EXPECT_EQ(Query(rates), u"4101|1367|1;4102|556|2;4103|0|3;4104|0|3;4105|0|3;4106|0|3"_s);
  // The same from the days stored by an earlier run.
  Other other;
  ExpectAllImported(Import(before, &other.db));
  ExpectAllImported(Import({program}, &other.db));
  EXPECT_EQ(testing_db::Query(other.db, rates), Query(rates));
  // The race's average of the six.
  EXPECT_EQ(Query(u"SELECT R回収率 FROM Ｔレース WHERE レースＩＤ = "_s + QString::number(RaceID(d))), u"321"_s);
  // A racer without a paid wheel in the period has none.
  EXPECT_EQ(Query(u"SELECT 回収率 FROM Ｔ出走選手 WHERE レースＩＤ = "_s + QString::number(RaceID(d - 153)) +
                  u" And 艇番 = 1"_s),
            u"null"_s);
}

// The race card's recent-form group ("全国近況成績": starts, places, start
// timing, 回収率) is of one period: the racer's earlier meetings from the
// first of the month five months back. Racer 4104 (boat 4) races:
//   d - 160 (before 2023-12-01): wins, 4-1 pays 9,990: too old;
//   d - 10, another meeting: 4th, start .14, a wheel of 5 tickets paying 0;
//   d - 1, day 1 of the meeting of `d`: wins at start .20, 4-1 pays 500;
// so the card shows one start, no place, start .14 and 0.0 %, not the
// meeting's own win beside counts that leave it out.
TEST_F(PublicImportTest, TheRaceCardsRecentFormGroupIsOfOnePeriod) {
  const double d = vt::ToSerial(2024, 5, 2);
  const auto venue = [](const ResultRace& r, double day, int nichiji) {
    ResultVenue v = KVenue(kJyo, {r});
    v.date = day;
    v.day = nichiji;
    return KFile({v}, day);
  };
  std::array<ResultEntrant, 6> won = Field({4, 1, 2, 3, 5, 6});
  for (ResultEntrant& e : won) {
    if (e.teiban == 4) e.st = 20;
  }
  ResultRace old = Race(1, Field({4, 1, 2, 3, 5, 6}), Usual(4, 1, 2));
  for (ResultPayout& p : old.payouts) {
    if (p.shoshiki == 21) p.amount = 9990;
  }
  ProgramVenue day2 = BVenue(kJyo, 1);
  day2.date = d;
  day2.day = 2;
  ExpectAllImported(Import({Write(venue(old, d - 160, 1)), Write(venue(PlainRace(1), d - 10, 1)),
                            Write(venue(Race(1, won, Usual(4, 1, 2)), d - 1, 1)), Write(BFile({day2}, d))}));
  // The row's own figures.
  EXPECT_EQ(
      Query(u"SELECT 近況出走回数, 一着率, 平均Ｓタイミング, 回収率 FROM Ｔ出走選手 WHERE レースＩＤ = "_s +
            QString::number(RaceID(d)) + u" And 艇番 = 4"_s),
      u"1|0|14|0"_s);
  // What the card shows.
  basData::RaceDatabase = db();
  basData::lngUseDatabase = 1;
  testing_racecard::RaceCardGrids grids;
  shusohyo::ShusohyoState state;
  testing_racecard::LoadRace(RaceID(d), grids, state);
  basData::RaceDatabase = vt::Database();
  vt::FlexGrid& g = grids.grdSeiseki;
  const int row = 4 + 1;
  EXPECT_EQ(g.TextMatrix(row, 1).trimmed(), u"1"_s);
  EXPECT_EQ(g.TextMatrix(row, 2), u"0 - 0 - 0 - 1"_s);
  EXPECT_EQ(g.TextMatrix(row, 3), u".14"_s);
  EXPECT_EQ(g.TextMatrix(row, 6), u"0.0%"_s);
}

// ---------------------------------------------------------------- finish details

TEST_F(PublicImportTest, TheFinishDetailHoldsThePlaceOfABoatPlaced) {
  std::array<ResultEntrant, 6> e = Field({3, 1, 2, 4, 5, 6});
  e[3].finish = 11;  // boat 4: S1, a disqualification whose reason is not printed
  e[3].raceTime.reset();
  e[4].finish = 13;  // boat 5: F
  e[4].st = -1;
  e[4].raceTime.reset();
  Withdraw(e[5]);  // boat 6: K0
  ExpectAllImported(Import({Write(OneProgram()), Write(OneRace(Race(1, e, Usual(3, 1, 2))))}));
  EXPECT_EQ(Query(u"SELECT 艇番, 着順, 着順詳細 FROM Ｔ出走選手 WHERE レースＩＤ = "_s + QString::number(RaceID(Day())) +
                  u" ORDER BY 艇番"_s),
            u"1|2|2;2|3|3;3|1|1;4|11|null;5|13|11;6|16|21"_s);
}

// ---------------------------------------------------------------- numbers

// The largest numbers the tables hold go in as they are; one more refuses
// the file, naming its line, and none of its races goes in.
TEST_F(PublicImportTest, NumbersBeyondWhatTheTablesHoldRefuseTheFile) {
  ProgramFile b = OneProgram();
  b.venues[0].races[0].entrants[0].boat = 174;  // three digits, as many real boats
  b.venues[0].races[0].entrants[1].motor = 255;
  ResultRace r = PlainRace(1);
  r.entrants[0].boat = 174;
  r.entrants[1].motor = 255;
  r.wave = 254;
  ExpectAllImported(Import({Write(b), Write(OneRace(r))}));
  const QString id = QString::number(RaceID(Day()));
  EXPECT_EQ(Query(u"SELECT 番組表ボート番号, ボート番号, 番組表モーター番号, モーター番号 FROM Ｔ出走選手 WHERE レースＩＤ = "_s +
                  id + u" And 艇番 <= 2 ORDER BY 艇番"_s),
            u"174|174|11|11;22|22|255|255"_s);
  EXPECT_EQ(Query(u"SELECT 波高 FROM Ｔレース WHERE レースＩＤ = "_s + id), u"254"_s);

  ProgramFile big = OneProgram(Day() + 1);
  big.venues[0].races[0].entrants[2].boat = 300;
  const pubdata::ImportSummary s = Import({Write(big)});
  ASSERT_EQ(s.files.size(), 1u);
  EXPECT_EQ(s.files[0].result, FileOutcome::Result::Refused);
  EXPECT_TRUE(s.files[0].text.contains(u"ボート番号 300 は記録できません"_s)) << s.files[0].text.toStdString();
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔレース WHERE 日付 = "_s + Date(Day() + 1)), u"0"_s);
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔ出走選手 WHERE ボート番号 = 44"_s), u"0"_s);
}

// ---------------------------------------------------------------- real texts

// 2024-02-06 as the association printed it, counted by hand from K:
//  - 21芦屋 1R: 3-1 won, 2連単 1,320 yen;
//  - 16児島 11R: boats 2 and 3 flew, 1-5 paid 320 yen;
//  - 11びわこ 7R: boat 6 withdrew (K0), 1-2 paid 730 yen.
TEST_F(PublicImportTest, TheWheelsOfRealRaces) {
  const QString folder = NewFolder();
  ASSERT_TRUE(QDir().mkpath(folder));
  const QStringList names{u"B240206.TXT"_s, u"K240206.TXT"_s};
  if (const QString why = testsupport::UnpackRealMonths(folder, names); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  ExpectAllImported(Import({folder + u"/B240206.TXT"_s, folder + u"/K240206.TXT"_s}));
  const double day = vt::ToSerial(2024, 2, 6);
  auto race = [&](int jyo, int number) {
    return Query(u"SELECT 的中舟券数, 的中払戻金, 着順詳細 FROM Ｔ出走選手 WHERE レースＩＤ = "_s +
                 QString::number(static_cast<qint32>(day) * 10000 + jyo * 100 + number) + u" ORDER BY 艇番"_s);
  };
  EXPECT_EQ(race(21, 1), u"0|0|2;0|0|4;1|1320|1;0|0|5;0|0|3;0|0|6"_s);
  EXPECT_EQ(race(16, 11), u"1|320|1;null|null|11;null|null|11;0|0|3;0|0|2;0|0|4"_s);
  EXPECT_EQ(race(11, 7), u"1|730|1;0|0|2;0|0|4;0|0|3;0|0|5;null|null|21"_s);
}

#ifdef Q_OS_UNIX
// A named pipe given as a file is refused at once: opening it would wait
// for a writer for ever. (Should the import open it, a writer comes and
// goes, so that the test ends and fails instead of waiting.)
TEST_F(PublicImportTest, APipeIsNoFileToRead) {
  const QString pipe = NewFolder();
  ASSERT_TRUE(QDir().mkpath(pipe));
  const QString path = pipe + u"/b240501.txt"_s;
  const QByteArray native = QFile::encodeName(path);
  ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    while (!done) {
      const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        ::close(fd);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  const pubdata::ImportSummary s = Import({path});
  done = true;
  writer.join();
  ASSERT_EQ(s.files.size(), 1u);
  EXPECT_EQ(s.files[0].result, FileOutcome::Result::Refused);
  EXPECT_TRUE(s.files[0].text.contains(u"通常のファイルではありません"_s)) << s.files[0].text.toStdString();
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔレース"_s), u"0"_s);
}
#endif

}  // namespace

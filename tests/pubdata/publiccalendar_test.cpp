// The generator of public race files (support/publiccalendar.h): what the
// import's tests and its benchmark rely on. A seed gives the same days; the
// year 2024 has the vendor year's size and every rare case of the files;
// the program, the results and the handbook agree; a month leaves most
// racers with ten starts.

#include "support/publiccalendar.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <map>
#include <set>

#include "data/basImport.h"
#include "platform/dayserial.h"
#include "support/vendordata.h"

using namespace Qt::StringLiterals;

namespace {

using pubdata::HandbookRecord;
using pubdata::ProgramVenue;
using pubdata::ResultEntrant;
using pubdata::ResultRace;
using pubdata::ResultVenue;
using vtgen::PublicCalendar;
using vtgen::PublicCalendarOptions;

// Finish codes that are not places. The letter table in SetUpTestSuite is indexed by code - 3 from
// 10 up, so these values and that table must stay in step.
constexpr int kF = 13, kL0 = 14, kL1 = 15, kK0 = 16, kK1 = 17;

// CheckRace holds these two codes to having no exhibition time, course or start timing, and holds
// every other finish to having at least one of them.
bool Withdrawn(const ResultEntrant& e) { return e.finish == kK0 || e.finish == kK1; }
bool Placed(const ResultEntrant& e) { return e.finish >= 1 && e.finish <= 6; }
// A start that counts for the prediction: from a course, on time.
bool CleanStart(const ResultEntrant& e) {
  // The optional course and timing are tested before the timing is read. A negative timing is a
  // flying start and is ruled out together with the F and L codes.
  return e.course && e.st && *e.st >= 0 && e.finish != kF && e.finish != kL0 && e.finish != kL1 &&
         !Withdrawn(e);
}
// Race 0 means the whole venue-day and leaves the race out: "2024-05-01 #4" against "2024-05-01 #4
// 12R".
QString Where(double date, int jyo, int race = 0) {
  return vt::SerialToDate(date).toString(u"yyyy-MM-dd"_s) + u" #"_s + QString::number(jyo) +
         (race > 0 ? u" "_s + QString::number(race) + u'R' : QString());
}

TEST(PublicCalendar, TheSameSeedGivesTheSameDaysWhateverFollows) {
  const double from = vt::ToSerial(2024, 5, 1);
  // Calendar b shares a's seed but runs ten days instead of three, so the comparison fails if a
  // day's draws depend on how long the calendar is.
  const PublicCalendar a(5, {.firstDay = from, .days = 3}), b(5, {.firstDay = from, .days = 10}),
      c(6, {.firstDay = from, .days = 3});
  PublicCalendar::Walk wa(a), wb(b), wc(c);
  for (int d = 0; d < 3; ++d) {
    // The three walks must move in lockstep, since the day each one holds is compared below. The
    // assertion ends the test as soon as one of them runs out.
    ASSERT_TRUE(wa.Next() && wb.Next() && wc.Next());
    // Two empty days would compare equal and prove nothing.
    ASSERT_FALSE(wa.Day().program.venues.empty());
    EXPECT_EQ(wa.Day().program, wb.Day().program) << d;
    EXPECT_EQ(wa.Day().results, wb.Day().results) << d;
    EXPECT_NE(wa.Day().results, wc.Day().results) << d;
  }
  // Calendar a has three days, so its fourth step must report the end.
  EXPECT_FALSE(wa.Next());
  EXPECT_EQ(a.Handbook(2023, 2), b.Handbook(2023, 2));
  EXPECT_NE(a.Handbook(2023, 2), c.Handbook(2023, 2));
}

// The year of the benchmark (seed 1, 2024), walked once: the checks that
// need every day are made on the way, the counts kept for the tests.
class PublicYearTest : public testing::Test {
 protected:
  // Filled by SetUpTestSuite and CheckRace during the one walk and only read by the tests, so no
  // test depends on the order in which they run.
  struct Year {
    qint64 vendorVenueDays = 0, venueDays = 0, races = 0, programRaces = 0, entrants = 0, payouts = 0;
    qint64 deadHeats = 0, tokubarai = 0, fuseiritsu = 0, notEstablished = 0, cancelledRaces = 0;
    qint64 cancelledDays = 0, repeatedDays = 0, exchanges = 0, threeDigitBoats = 0, entrantLines = 0;
    qint64 short1200 = 0, fixedEntry = 0, renewalDays = 0, womenDays = 0, localFull = 0, maxTrifecta = 0;
    std::map<int, qint64> finishes, kimarite;
    std::set<QString> gradeMarks, raceNames;
    QStringList faults;  // the first ones
    // Keeps the first twenty texts only. One broken rule can fail in thousands of races, and an
    // empty list still means that no check failed.
    void Fault(const QString& text) {
      if (faults.size() < 20) faults << text;
    }
  };
  static void SetUpTestSuite();
  // The pointer is cleared so that a repeated run of the suite builds its year afresh.
  static void TearDownTestSuite() {
    delete year_;
    year_ = nullptr;
  }
  static void CheckRace(const pubdata::ProgramRace& program, const ResultRace& race, const QString& where);
  // Static because googletest makes a new fixture object for each test, while the walk is to be
  // done once per suite.
  static Year* year_;
};
PublicYearTest::Year* PublicYearTest::year_ = nullptr;

// What a race's results must show: the program's racers in their boats,
// places, timings and the payouts of the finish.
void PublicYearTest::CheckRace(const pubdata::ProgramRace& program, const ResultRace& race,
                               const QString& where) {
  // SetUpTestSuite must have allocated the year before the first call.
  Year& y = *year_;
  auto fault = [&](const QString& text) { y.Fault(where + u": "_s + text); };
  // Runs parallel to places: boats[i] finished at places[i]. Unplaced entrants enter neither, so
  // both can be shorter than six.
  std::vector<int> boats;  // placed, in order
  std::vector<int> places;
  std::set<int> courses;
  for (const ResultEntrant& e : race.entrants) {
    ++y.finishes[e.finish];
    // Boat numbers start at 1 and the program lists its entrants in that order, so boat 3 is at
    // index 2.
    const pubdata::ProgramEntrant& p = program.entrants[e.teiban - 1];
    if (p.toban != e.toban || p.boat != e.boat) fault(u"the program's racer or boat differs"_s);
    // A different motor is no fault, unlike a different boat: it counts as an exchange, and the
    // walk expects the new motor in the next day's program.
    if (p.motor != e.motor) ++y.exchanges;
    // Checked both ways: a withdrawn boat shows none of the three values, and a boat with none of
    // them must be withdrawn.
    if (Withdrawn(e) != (!e.tenji && !e.course && !e.st))
      fault(u"withdrawn with exhibition, course or timing"_s);
    if (e.course && !courses.insert(*e.course).second) fault(u"two boats in one course"_s);
    if (e.finish == kF && (!e.st || *e.st >= 0)) fault(u"F without a flying start"_s);
    // Timings of 0 or more must lie between 1 and 40. Flying starts are negative and L finishes
    // are exempt, so neither is held to the range.
    if (e.st && *e.st >= 0 && e.finish != kL0 && e.finish != kL1 && (*e.st < 1 || *e.st > 40))
      fault(u"start timing "_s + QString::number(*e.st));
    if (e.tenji && (*e.tenji < 650 || *e.tenji > 710)) fault(u"exhibition "_s + QString::number(*e.tenji));
    if (Placed(e)) {
      boats.push_back(e.teiban);
      places.push_back(e.finish);
      // Places 5 and 6 may lack a race time, places 1 to 4 may not, and an unplaced boat must not
      // have one.
      if (e.finish <= 4 && !e.raceTime) fault(u"no race time for a place up to 4th"_s);
    } else if (e.raceTime) {
      fault(u"a race time without a place"_s);
    }
  }
  // With fixed entry the courses must rise with the boat number, gaps allowed. If boat 3 is
  // withdrawn, boats 1, 2 and 4 in courses 1, 2 and 3 pass, because a boat without a course leaves
  // the last course as it was.
  if (race.fixedEntry) {
    int last = 0;
    for (int b = 0; b < 6; ++b) {
      // The entrants stand in order of finish, so each boat has to be looked up by its number.
      const auto e = std::find_if(race.entrants.begin(), race.entrants.end(),
                                  [b](const ResultEntrant& x) { return x.teiban == b + 1; });
      if (e->course && *e->course < last) fault(u"進入固定 out of boat order"_s);
      last = e->course.value_or(last);
    }
  }
  // A race that was not established has no winner, so the checks below, which read the first
  // finisher, must not be reached. Its bet kinds are therefore left out of the fuseiritsu count,
  // which covers established races only.
  if (!race.established) {
    ++y.notEstablished;
    if (race.kimarite != 0 || !race.payouts.empty() ||
        std::any_of(race.sale.begin(), race.sale.end(), [](int s) { return s != pubdata::kSaleFuseiritsu; }))
      fault(u"レース不成立 with a result"_s);
    return;
  }
  // The place of boat i (in file order) is i + 1 but for a dead heat.
  for (size_t i = 0; i < places.size(); ++i) {
    // Two boats tied for 1st give 1, 1, 3: the second repeats the place before it, and the third
    // is back at its index plus one.
    const bool tie = i > 0 && places[i] == places[i - 1];
    if (places[i] != (tie ? places[i - 1] : static_cast<int>(i) + 1)) fault(u"places out of order"_s);
  }
  const auto winner = race.entrants[0];
  ++y.kimarite[race.kimarite];
  // From course 1 the codes 1, 5 and 6 are allowed. From another course it is 2 to 6, as code 1
  // belongs to course 1 alone.
  const bool fromCourse1 = race.kimarite == 1 || race.kimarite == 5 || race.kimarite == 6;
  if (winner.course == 1 ? !fromCourse1 : race.kimarite == 1 || race.kimarite < 1 || race.kimarite > 6)
    fault(u"決まり手 "_s + QString::number(race.kimarite) + u" from course "_s +
          QString::number(winner.course.value_or(0)));
  // The payouts of each kind against the finish.
  std::map<int, std::vector<const pubdata::ResultPayout*>> paid;
  for (const pubdata::ResultPayout& p : race.payouts) {
    paid[p.shoshiki].push_back(&p);
    // The highest popularity rank is the number of tickets six boats allow: 6x5 = 30 ordered
    // pairs, 15 unordered pairs, 6x5x4 = 120 ordered triples and 20 unordered ones. 0 marks the
    // kinds that carry no popularity at all.
    static const std::map<int, int> kCombinations = {{1, 0},   {2, 0},    {21, 30}, {22, 15},
                                                     {23, 15}, {31, 120}, {32, 20}};
    // at() throws on a kind outside the table, so an unknown code cannot pass unnoticed.
    const int most = kCombinations.at(p.shoshiki);
    if (p.amount < 100 || p.amount % 10 != 0) fault(u"amount "_s + QString::number(p.amount));
    if (most == 0 ? p.popularity.has_value() : (!p.popularity || *p.popularity < 1 || *p.popularity > most))
      fault(u"popularity of "_s + QString::number(p.shoshiki));
    if (p.shoshiki == 31) y.maxTrifecta = std::max<qint64>(y.maxTrifecta, p.amount);
  }
  y.payouts += static_cast<qint64>(race.payouts.size());
  for (int k = 0; k < pubdata::kBetKindCount; ++k) {
    // The sale states are indexed by position and the payouts are keyed by code; this array links
    // the two.
    const int kind = pubdata::kShoshikiCodes[k];
    y.tokubarai += race.sale[k] == pubdata::kSaleTokubarai ? 1 : 0;
    y.fuseiritsu += race.sale[k] == pubdata::kSaleFuseiritsu ? 1 : 0;
    // A fault when both sides are equal: a normal sale must have payouts, and every other state,
    // tokubarai included, must have none.
    if ((race.sale[k] == pubdata::kSaleNormal) == paid[kind].empty())
      fault(u"sale and payouts of "_s + QString::number(kind));
  }
  // Keeps the order of the file, so the comparisons below check the order of the tickets as well
  // as their values.
  auto tickets = [&](int kind) {
    std::vector<int> t;
    for (const pubdata::ResultPayout* p : paid[kind]) t.push_back(p->ticket);
    return t;
  };
  // Takes the boats by value, so sorting leaves the caller's order alone. Boats 4, 1, 3 become 413
  // in order of finish and 134 when sorted.
  auto digits = [](std::vector<int> b, bool sorted) {
    if (sorted) std::sort(b.begin(), b.end());
    int v = 0;
    for (int x : b) v = v * 10 + x;
    return v;
  };
  // The places were checked to run in order, so tied boats are neighbours.
  const bool deadHeat = std::adjacent_find(places.begin(), places.end()) != places.end();
  if (deadHeat) {
    ++y.deadHeats;
    // The combinations a dead heat adds (FORMATS.md, dead heats): for 1st,
    // 2nd and 3rd, per kind in the order 単勝 .. ３連複.
    static const std::map<int, std::vector<int>> kCounts = {
        {1, {2, 2, 2, 1, 3, 2, 1}}, {2, {1, 3, 2, 2, 3, 2, 1}}, {3, {1, 2, 1, 1, 5, 2, 2}}};
    // The first tied place picks the row. Two boats tied for 3rd, for example, make five pairs of
    // kind 23 instead of three: the first two together, and each of them with each tied boat. A
    // tie below 3rd has no row and its counts are not checked.
    const int tieAt = *std::adjacent_find(places.begin(), places.end());
    for (int k = 0; k < pubdata::kBetKindCount && tieAt <= 3; ++k) {
      const int kind = pubdata::kShoshikiCodes[k];
      if (race.sale[k] == pubdata::kSaleNormal && static_cast<int>(paid[kind].size()) != kCounts.at(tieAt)[k])
        fault(u"dead heat payouts of "_s + QString::number(kind));
    }
    // The tickets expected below assume a single order of finish, which a dead heat does not have.
    return;
  }
  const size_t n = boats.size();
  // An empty list means too few boats finished for that kind. Each size test guards the reads of
  // boats[1] and boats[2]. Kind 23 pays three pairs with three finishers, but one pair with only
  // two.
  const std::map<int, std::vector<int>> expected = {
      {1, {boats[0]}},
      {21, n >= 2 ? std::vector<int>{digits({boats[0], boats[1]}, false)} : std::vector<int>{}},
      {22, n >= 2 ? std::vector<int>{digits({boats[0], boats[1]}, true)} : std::vector<int>{}},
      {23, n >= 3   ? std::vector<int>{digits({boats[0], boats[1]}, true), digits({boats[0], boats[2]}, true),
                                       digits({boats[1], boats[2]}, true)}
           : n == 2 ? std::vector<int>{digits({boats[0], boats[1]}, true)}
                    : std::vector<int>{}},
      {31, n >= 3 ? std::vector<int>{digits({boats[0], boats[1], boats[2]}, false)} : std::vector<int>{}},
      {32, n >= 3 ? std::vector<int>{digits({boats[0], boats[1], boats[2]}, true)} : std::vector<int>{}}};
  for (const auto& [kind, want] : expected) {
    // A kind without payouts is passed over here, because the sale check above has already decided
    // whether it may be empty.
    if (!paid[kind].empty() && tickets(kind) != want) fault(u"tickets of "_s + QString::number(kind));
    if (want.empty() && !paid[kind].empty()) fault(u"a kind paid without finishers"_s);
  }
  // One or two tickets are allowed: the winner, then the second boat. A second ticket with only
  // one finisher is a fault.
  const std::vector<int> place = tickets(2);
  if (!place.empty() &&
      (place[0] != boats[0] || (place.size() == 2 && (n < 2 || place[1] != boats[1])) || place.size() > 2))
    fault(u"複勝"_s);
}

// Walks the calendar in date order, because each day's program is checked against what the same
// venue's earlier results left in its Meeting. Within a day the program is checked first, and only
// then are the results added.
void PublicYearTest::SetUpTestSuite() {
  year_ = new Year;
  Year& y = *year_;
  const PublicCalendar calendar(1);
  std::map<std::pair<int, int>, std::map<int, HandbookRecord>> handbooks;  // by term
  for (const auto& [year, ki] : calendar.Terms()) {
    for (const HandbookRecord& r : calendar.Handbook(year, ki).records) handbooks[{year, ki}][r.toban] = r;
  }
  // What each venue's meeting has shown so far.
  struct Meeting {
    // 0 means that no program of this venue has been seen yet.
    int lastDay = 0;  // 第N日 of its last program
    bool lastCancelled = false;
    std::map<int, QByteArray> konsetu;  // by racer, from the results
    std::map<int, int> boat;            // by racer
    std::map<int, int> motor;           // by racer: the results' motor
    QString title;
    bool finalSeen = false;
    bool partial = false;  // begun before the calendar
  };
  // Built from the same seed as the calendar, so the venue-days of the two can be compared day by
  // day.
  const vtgen::VendorData vendor(1);
  for (double d = calendar.FirstDay(); d <= calendar.LastDay(); ++d) {
    for (int jyo = 1; jyo <= 24; ++jyo) y.vendorVenueDays += vendor.MeetingOn(jyo, d) ? 1 : 0;
  }
  std::map<int, Meeting> meetings;
  PublicCalendar::Walk walk(calendar);
  while (walk.Next()) {
    const vtgen::PublicDay& day = walk.Day();
    int year = 0, ki = 0;
    // Sets year and term through its reference arguments. The at() below throws if the calendar
    // did not list that term.
    basImport::GetKiFromDate(day.date, year, ki);
    const std::map<int, HandbookRecord>& inForce = handbooks.at({year, ki});
    // Programs and results are paired by index; the comparison below checks that both sides name
    // the same venue, day and title.
    for (size_t v = 0; v < day.program.venues.size(); ++v) {
      const ProgramVenue& pv = day.program.venues[v];
      const ResultVenue& rv = day.results.venues[v];
      const QString where = Where(day.date, pv.jyo);
      if (pv.jyo != rv.jyo || pv.day != rv.day || pv.title != rv.title || rv.date != day.date)
        y.Fault(where + u": program and results disagree"_s);
      ++y.venueDays;
      // The meeting: a new one from day 1, else the days follow.
      Meeting& m = meetings[pv.jyo];
      if (pv.day == 1 || m.lastDay == 0) {
        if (m.lastDay != 0 && !m.finalSeen) y.Fault(where + u": the meeting before had no final"_s);
        // Drops the finishes, boats and motors of the meeting before, which would otherwise be
        // held against the new one.
        m = Meeting{};
        m.title = pv.title;
        // The earlier results of such a meeting were never walked, so its 今節成績 cannot be rebuilt
        // and is not compared.
        m.partial = pv.day != 1;
      } else if (pv.title != m.title || pv.day != m.lastDay + (m.lastCancelled ? 0 : 1)) {
        // After day 3 the program must say day 4, or day 3 again if the whole of day 3 was
        // cancelled.
        y.Fault(where + u": day "_s + QString::number(pv.day) + u" after "_s + QString::number(m.lastDay));
      }
      if (m.lastCancelled) ++y.repeatedDays;
      m.lastDay = pv.day;
      // Set only after the checks above, which still need the state of the day before. Some
      // cancelled races do not make a lost day: all twelve must be.
      m.lastCancelled = rv.races.empty() && rv.cancelled.size() == 12;
      y.cancelledDays += m.lastCancelled ? 1 : 0;
      if (!m.lastCancelled && !vendor.MeetingOn(pv.jyo, day.date))
        y.Fault(where + u": not a vendor venue-day"_s);
      // The title's grade; a women's meeting only when every racer is a woman.
      for (const QString& mark : {u"ＳＧ"_s, u"ＧⅠ"_s, u"ＧⅡ"_s, u"ＧⅢ"_s}) {
        // Each numeral is a single character, so ＧⅠ is not a prefix of ＧⅡ or ＧⅢ and a title
        // matches one mark at most.
        if (pv.title.startsWith(mark)) y.gradeMarks.insert(mark);
      }
      if (pv.title.startsWith(u"ＧⅠ") && !pv.title.contains(u"周年記念"))
        y.Fault(where + u": ＧⅠ "_s + pv.title);
      const bool womenTitle = pv.title.contains(u"ヴィーナス") || pv.title.contains(u"オールレディース");
      bool allWomen = true, allZero = true;
      for (const pubdata::ProgramRace& pr : pv.races) {
        ++y.programRaces;
        y.short1200 += pr.distance == 1200 ? 1 : 0;
        y.fixedEntry += pr.fixedEntry ? 1 : 0;
        y.raceNames.insert(pr.name);
        // For race 12 both sides are the same test, so nothing is demanded of it. For races 1 to
        // 11 the right side is false, so the name itself is the fault.
        if ((pr.name == u"優勝戦") != (pr.number == 12 && pv.races[11].name == u"優勝戦"))
          y.Fault(where + u": 優勝戦 in "_s + QString::number(pr.number) + u'R');
        const bool big =
            pv.title.startsWith(u"ＳＧ") || pv.title.startsWith(u"ＧⅠ") || pv.title.startsWith(u"ＧⅡ");
        if (pr.name == u"ドリーム戦" && (pv.day != 1 || !big)) y.Fault(where + u": ドリーム戦"_s);
        for (const pubdata::ProgramEntrant& e : pr.entrants) {
          ++y.entrantLines;
          y.threeDigitBoats += e.boat >= 100 ? 1 : 0;
          // Both are the highest possible rates: 10 points a start in hundredths is 1000, and 100
          // percent in hundredths is 10000.
          y.localFull += e.localWinRate == 1000 || e.localTwoRate == 10000 ? 1 : 0;
          allZero = allZero && e.motorTwoRate == 0 && e.boatTwoRate == 0;
          // The racer as the handbook in force has them (a meeting begun in
          // the term before may keep a racer it no longer lists).
          const auto r = inForce.find(e.toban);
          if (r == inForce.end()) {
            if (!m.konsetu.count(e.toban) && pv.day == 1) y.Fault(where + u": racer not in the handbook"_s);
            // Such a racer is also left out of the women's check, since the sex comes from the
            // handbook.
            continue;
          }
          const HandbookRecord& h = r->second;
          allWomen = allWomen && h.sex == 2;
          // The program's name is compared without full-width spaces and with the first four
          // characters of the handbook's only.
          const QString cut = QString(h.name).remove(u'　');
          // The handbook's 2-rate has one decimal and the program's has two: 523 there allows 5225
          // to 5235 here. The weight may differ by 1.
          if (QString(e.name).remove(u'　') != cut.left(4) || e.shibu != h.shibu || e.kyu != h.kyu ||
              e.winRate != h.winRate || std::abs(e.twoRate - 10 * h.twoRate) > 5 ||
              std::abs(e.weight - h.weight) > 1)
            y.Fault(where + u": racer "_s + QString::number(e.toban) + u" differs from the handbook"_s);
          // 今節成績: the racer's finishes of the meeting's earlier days.
          const QByteArray konsetu = m.konsetu.count(e.toban) ? m.konsetu[e.toban] : QByteArray(12, ' ');
          // A racer with no earlier race in the meeting must show twelve blanks.
          if (!m.partial && e.konsetu != konsetu)
            y.Fault(where + u": 今節成績 of "_s + QString::number(e.toban) + u" ["_s +
                    QString::fromLatin1(e.konsetu) + u"] for ["_s + QString::fromLatin1(konsetu) + u']');
          // The same boat all meeting, the motor the results raced last.
          if (m.boat.count(e.toban) && (m.boat[e.toban] != e.boat || m.motor[e.toban] != e.motor))
            y.Fault(where + u": motor or boat changed overnight"_s);
          // 早見: the racer's other race of the day.
          int rides = 0, other = 0;
          // A racer in races 3 and 9 must show 9 in race 3 and 3 in race 9. With a single ride,
          // other stays 0 and so must the field.
          for (const pubdata::ProgramRace& o : pv.races) {
            for (const pubdata::ProgramEntrant& x : o.entrants) {
              if (x.toban != e.toban) continue;
              ++rides;
              if (o.number != pr.number) other = o.number;
            }
          }
          if (rides > 2 || e.hayami != other) y.Fault(where + u": 早見 of "_s + QString::number(e.toban));
        }
      }
      if (allZero) {
        ++y.renewalDays;
        if (pv.day != 1) y.Fault(where + u": every 2-rate 0.00 on day "_s + QString::number(pv.day));
      }
      // Checked both ways: a meeting of women only must carry such a title too.
      if (womenTitle != allWomen) y.Fault(where + u": women's title "_s + pv.title);
      y.womenDays += womenTitle ? 1 : 0;
      // The results.
      y.cancelledRaces += static_cast<qint64>(rv.cancelled.size());
      if (rv.races.size() + rv.cancelled.size() != 12) y.Fault(where + u": races missing"_s);
      for (const ResultRace& race : rv.races) {
        ++y.races;
        y.entrants += 6;
        const pubdata::ProgramRace& program = pv.races[race.number - 1];
        if (race.name != program.name || race.distance != program.distance ||
            race.fixedEntry != program.fixedEntry)
          y.Fault(Where(day.date, pv.jyo, race.number) + u": race header differs"_s);
        CheckRace(program, race, Where(day.date, pv.jyo, race.number));
        for (const ResultEntrant& e : race.entrants) {
          const auto h = inForce.find(e.toban);
          if (h != inForce.end() && e.name != h->second.name) y.Fault(where + u": name in the results"_s);
          // Starts a racer at twelve blanks on the first result and keeps the existing string
          // afterwards.
          QByteArray& k = m.konsetu.try_emplace(e.toban, QByteArray(12, ' ')).first->second;
          // Twelve characters hold two races for each of six days, so a seventh day is not
          // recorded.
          if (pv.day <= 6) {
            // Day 3 owns positions 4 and 5: the day's first race goes to 4, and the second finds
            // it taken and goes to 5.
            const int at = (pv.day - 1) * 2 + (k[(pv.day - 1) * 2] == ' ' ? 0 : 1);
            // Places 0 to 6 index directly. Codes from 10 up are moved down by 3 over the unused 7
            // to 9: 10 reads index 7, S; 13 reads 10, F; 17 reads 14, K.
            static const char kLetter[] = "0123456SSSFLLKK";
            k[at] = e.finish <= 6 ? kLetter[e.finish] : kLetter[e.finish - 3];
          }
          m.boat[e.toban] = e.boat;
          m.motor[e.toban] = e.motor;
        }
        // Set by a final that was raced, not by one in the program, so a cancelled final does not
        // complete the meeting.
        if (race.number == 12 && race.name == u"優勝戦") m.finalSeen = true;
      }
    }
  }
}

TEST_F(PublicYearTest, HasTheVendorYearsSize) {
  // The vendor year of the benchmark: 4,386 venue-days, 52,632 races of 6,
  // 526,586 payouts; the public year adds the programs of the days lost to
  // a cancellation, and loses their races.
  const Year& y = *year_;
  EXPECT_EQ(y.vendorVenueDays, 4386);
  // Only days cancelled as a whole are taken off; a day with some races lost still counts as held.
  EXPECT_EQ(y.venueDays - y.cancelledDays, y.vendorVenueDays);
  EXPECT_NEAR(y.programRaces, 52632, 400);
  EXPECT_NEAR(y.races, 52632, 400);
  EXPECT_EQ(y.entrants, 6 * y.races);
  EXPECT_NEAR(y.payouts, 526586, 5000);
}

TEST_F(PublicYearTest, ProgramResultsAndHandbookAgree) { EXPECT_EQ(year_->faults, QStringList()); }

TEST_F(PublicYearTest, ShowsEveryRareCase) {
  const Year& y = *year_;
  EXPECT_GT(y.deadHeats, 5);
  EXPECT_GT(y.tokubarai, 30);
  EXPECT_GT(y.fuseiritsu, 30);
  EXPECT_GT(y.notEstablished, 2);
  EXPECT_GT(y.cancelledDays, 3);
  // Equal only if each lost day is followed by another program of the same meeting.
  EXPECT_EQ(y.repeatedDays, y.cancelledDays);
  // Whole lost days account for exactly twelve races each, so the excess shows that single races
  // are cancelled too.
  EXPECT_GT(y.cancelledRaces, 12 * y.cancelledDays);
  EXPECT_GT(y.exchanges, 100);
  EXPECT_NEAR(static_cast<double>(y.threeDigitBoats) / static_cast<double>(y.entrantLines), 0.04, 0.02);
  EXPECT_GT(y.short1200, 100);
  EXPECT_GT(y.fixedEntry, 300);
  EXPECT_GT(y.localFull, 5);
  // Each venue renews its motors and boats once.
  EXPECT_NEAR(y.renewalDays, 24, 3);
  EXPECT_GT(y.womenDays, 100);
  EXPECT_EQ(y.gradeMarks, (std::set{u"ＳＧ"_s, u"ＧⅠ"_s, u"ＧⅡ"_s, u"ＧⅢ"_s}));
  for (const QString& name : {u"予選"_s, u"一般戦"_s, u"特選"_s, u"ドリーム戦"_s, u"準優勝戦"_s, u"優勝戦"_s})
    EXPECT_TRUE(y.raceNames.count(name)) << name.toStdString();
  // at() throws for a code that never occurred, so a missing code fails the test as well.
  for (int code : {1, 2, 3, 4, 5, 6, 10, 11, 12, kF, kL0, kL1, kK0, kK1})
    EXPECT_GT(y.finishes.at(code), 0) << code;
  // Course 1 wins about half the races; a 3連単 pays up to some 100,000 yen.
  EXPECT_NEAR(static_cast<double>(y.kimarite.at(1)) / static_cast<double>(y.races), 0.5, 0.06);
  for (int k = 2; k <= 6; ++k) EXPECT_GT(y.kimarite.at(k), 100) << k;
  EXPECT_GT(y.maxTrifecta, 50000);
  EXPECT_LT(y.maxTrifecta, 250000);
}

TEST(PublicCalendar, HandbooksCountTheirTermsCoherently) {
  const PublicCalendar calendar(1);
  ASSERT_EQ(calendar.Terms(), (std::vector<std::pair<int, int>>{{2023, 2}, {2024, 1}}));
  const pubdata::HandbookFile h = calendar.Handbook(2024, 1);
  EXPECT_EQ(h.recordLength, 416);
  EXPECT_NEAR(static_cast<double>(h.records.size()), 1600, 100);
  std::map<int, int> classes;
  int women = 0;
  for (const HandbookRecord& r : h.records) {
    SCOPED_TRACE(r.toban);
    ++classes[r.kyu];
    women += r.sex == 2 ? 1 : 0;
    EXPECT_EQ(r.periodFrom, vt::ToSerial(2023, 11, 1));
    EXPECT_EQ(r.periodTo, vt::ToSerial(2024, 4, 30));
    // The label differs from the term asked for: the handbook requested as 2024, 1 calls itself
    // 2024, 2.
    EXPECT_EQ(std::pair(r.labelYear, r.labelTerm), std::pair(2024, 2));
    EXPECT_EQ(r.name.count(u'　'), 1);
    EXPECT_TRUE(r.birthplace.size() >= 2 && !r.birthplace.contains(u'　')) << r.birthplace.toStdString();
    EXPECT_EQ(r.shibu.size(), 2);
    int entries = 0, firsts = 0, seconds = 0, points = 0;
    for (const pubdata::HandbookCourse& c : r.courses) {
      // Every entry from a course must end in one of the six places or one of these eight other
      // outcomes, with nothing counted twice.
      int sum = c.f + c.l0 + c.l1 + c.k0 + c.k1 + c.s0 + c.s1 + c.s2;
      for (int p = 0; p < 6; ++p) {
        sum += c.places[p];
        points += c.places[p] * std::array{10, 8, 6, 4, 2, 1}[p];
      }
      EXPECT_EQ(c.entries, sum);
      entries += c.entries;
      firsts += c.places[0];
      seconds += c.places[1];
    }
    EXPECT_EQ(r.starts, entries);
    EXPECT_EQ(r.firsts, firsts);
    EXPECT_EQ(r.seconds, seconds);
    if (r.starts > 0) {
      // Ten starts with 3 firsts, 2 seconds and 5 fourths make 30 + 16 + 20 = 66 points: a win
      // rate of 660 and a 2-rate of 500. The tolerance of 1 leaves room for rounding.
      EXPECT_NEAR(r.winRate, 100.0 * points / r.starts, 1);
      EXPECT_NEAR(r.twoRate, 1000.0 * (firsts + seconds) / r.starts, 1);
    }
  }
  // The usual classes: about a fifth each A1 and A2, half B1.
  EXPECT_NEAR(classes[1] / double(h.records.size()), 0.2, 0.05);
  EXPECT_NEAR(classes[2] / double(h.records.size()), 0.2, 0.05);
  EXPECT_NEAR(classes[3] / double(h.records.size()), 0.45, 0.08);
  EXPECT_NEAR(women / double(h.records.size()), 0.13, 0.03);
}

TEST(PublicCalendar, AfterAMonthMostRacersHaveTenStartsAndASeasonedRaceIsFound) {
  const PublicCalendar calendar(1, {.days = 31});
  std::map<int, std::vector<double>> starts;  // the days of each racer's clean starts
  std::map<std::tuple<double, int, int>, std::array<int, 6>> races;
  calendar.ForEachDay([&](const vtgen::PublicDay& day) {
    for (size_t v = 0; v < day.results.venues.size(); ++v) {
      for (const ResultRace& race : day.results.venues[v].races) {
        for (const ResultEntrant& e : race.entrants) {
          // Creates the racer's entry even without a clean start, so that such racers count in the
          // share below.
          starts[e.toban];
          if (CleanStart(e)) starts[e.toban].push_back(day.date);
        }
        // Taken from the program and stored by boat number, the order in which SeasonedRace's
        // racers are compared.
        for (const pubdata::ProgramEntrant& e : day.program.venues[v].races[race.number - 1].entrants)
          races[{day.date, day.results.venues[v].jyo, race.number}][e.teiban - 1] = e.toban;
      }
    }
  });
  const double ten = static_cast<double>(
      std::count_if(starts.begin(), starts.end(), [](const auto& s) { return s.second.size() >= 10; }));
  EXPECT_GT(starts.size(), 1500);
  EXPECT_GT(ten / static_cast<double>(starts.size()), 0.8);

  const std::optional<vtgen::PublicRace> race = calendar.SeasonedRace(10, 3);
  ASSERT_TRUE(race);
  // The race must fall on one of the last three days: for a calendar ending on the 31st, the 29th
  // or later.
  EXPECT_GT(race->date, calendar.LastDay() - 3);
  EXPECT_EQ(races.at({race->date, race->jyo, race->race}), race->tobans);
  for (int toban : race->tobans) {
    const std::vector<double>& days = starts[toban];
    // Strictly earlier days only: a clean start on the race day itself does not count towards the
    // ten.
    EXPECT_GE(std::count_if(days.begin(), days.end(), [&](double d) { return d < race->date; }), 10) << toban;
  }
}

TEST(PublicCalendar, FewerRacersRaceAtFewerVenuesAndPlaceholdersHideBlocks) {
  const double from = vt::ToSerial(2024, 3, 1);
  PublicCalendarOptions options{.firstDay = from, .days = 6, .racers = 300};
  // Venue 0 stands for every venue: the checks below expect each block of that day to be hidden.
  options.placeholders = {{.date = from + 2, .jyo = 0, .program = false, .results = true},
                          {.date = from + 3, .jyo = 0, .program = true, .results = false}};
  const PublicCalendar calendar(3, options);
  std::set<int> handbook;
  for (const HandbookRecord& r : calendar.Handbook(2023, 2).records) handbook.insert(r.toban);
  EXPECT_EQ(handbook.size(), 300u);
  std::set<int> venues;
  int placeholders = 0;
  calendar.ForEachDay([&](const vtgen::PublicDay& day) {
    for (size_t v = 0; v < day.program.venues.size(); ++v) {
      const ProgramVenue& pv = day.program.venues[v];
      const ResultVenue& rv = day.results.venues[v];
      venues.insert(pv.jyo);
      const bool results = day.date == from + 2, program = day.date == from + 3;
      EXPECT_EQ(rv.placeholder, results);
      EXPECT_EQ(pv.placeholder, program);
      if (results) {
        // Comparing with a fresh value shows that a hidden block keeps its venue number and
        // nothing else.
        EXPECT_EQ(rv, (ResultVenue{.jyo = rv.jyo, .placeholder = true}));
      }
      if (program) {
        // A hidden program has no races, so the handbook check below has nothing to visit on that
        // day.
        EXPECT_EQ(pv, (ProgramVenue{.jyo = pv.jyo, .placeholder = true}));
      }
      placeholders += results || program ? 1 : 0;
      for (const pubdata::ProgramRace& pr : pv.races) {
        for (const pubdata::ProgramEntrant& e : pr.entrants) EXPECT_TRUE(handbook.count(e.toban)) << e.toban;
      }
    }
  });
  EXPECT_LE(venues.size(), 4u);
  // Without this the placeholder checks could pass on days that had no venue at all.
  EXPECT_GT(placeholders, 0);
}

}  // namespace

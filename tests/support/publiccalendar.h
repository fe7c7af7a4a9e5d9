#pragma once
// A seeded calendar of the racing association's public race files, as the
// parsers read them (src/pubdata/publicfiles.h): for each day the program
// (B) and the results (K) of every venue racing, and the racer handbooks of
// the terms in force, all consistent with one another, so that an import of
// them fills the race database as real data would.
//
// The calendar is the vendor data's (vendordata.h, same seed): the same
// meetings on the same venue-days (year 2024: 4,386 venue-days, 52,632
// races), the same racers with their names, classes and births. On top of
// it:
//  - each meeting takes 38 to 42 racers who are free, longest idle first
//    (A1 racers first in the big ones, women only in women's meetings, whose
//    titles hold "ヴィーナス" or "オールレディース"); a racer rides 1 or 2
//    races a day and keeps a motor and a boat for the whole meeting (rarely
//    a motor is exchanged during a day: the day's B prints the old one, its
//    K the new one). Racers take part in a meeting every two to three weeks,
//    so that after a month most of them have ten starts or more;
//  - titles carry the grade (ＳＧ, ＧⅠ 周年記念, ＧⅡ, ＧⅢ, general), race
//    names follow the days (予選, 特選, ドリーム戦 on day 1 of the big ones,
//    準優勝戦 on the day before the last of the meetings with semi-finals,
//    優勝戦 in the last race, with the semi-finals' first two);
//  - motors and boats are renewed once a year at each venue: the first day
//    of the first meeting after it prints every motor and boat 2-rate as
//    0.00, later days the rates of the races run since;
//  - results: courses (mostly boat order, 進入固定 kept), exhibition and
//    start timings, places with rare F, L, K, S and dead heats, race times,
//    weather, 決まり手 by the winner's course, and payouts of the seven kinds
//    priced from the odds the race had, with popularity; rare 特払い,
//    per-kind 不成立, 中止 races, レース不成立, and whole venue-days
//    cancelled (the next day races the same day number);
//  - B's 今節成績 and 早見 follow from the meeting's results and rides, its
//    全国 rates are the handbook's in force, its 当地 rates near them.
//
// Days are made one at a time (Walk, ForEachDay): a year is never held
// whole. The same seed and options give the same files.

#include <QtGlobal>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "pubdata/publicfiles.h"

namespace vtgen {

class VendorData;

struct PublicCalendarOptions {
  double firstDay = 0;  // the first day made; 0: 2024-01-01
  int days = 366;       // the number of days made from firstDay on
  // 0: every racer of the terms (about 1,650), racing at all 24 venues. Else
  // that many racers (at least 120), racing at one venue per 70 of them.
  // The handbooks hold the racers raced.
  int racers = 0;
  // Venue blocks that a file shows as not yet there.
  struct Placeholder {
    double date = 0;
    int jyo = 0;           // 0: every venue racing that day
    bool program = false;  // the program's block
    bool results = true;   // the results' block
  };
  std::vector<Placeholder> placeholders;
};

// One day of the calendar. A day on which no venue races has files without
// venues.
struct PublicDay {
  double date = 0;
  pubdata::ProgramFile program;
  pubdata::ResultFile results;
};

struct PublicRace {
  double date = 0;
  int jyo = 0;
  int race = 0;
  std::array<int, 6> tobans{};  // boats 1..6
};

class PublicCalendar {
 public:
  explicit PublicCalendar(quint64 seed = 1, PublicCalendarOptions options = {});
  ~PublicCalendar();
  PublicCalendar(const PublicCalendar&) = delete;
  PublicCalendar& operator=(const PublicCalendar&) = delete;

  double FirstDay() const;
  double LastDay() const;

  // The days in date order, each made when the walk reaches it (the
  // calendar outlives its walks). A meeting already racing on the first day
  // is raced from its own first day on, unseen, so that its programs show
  // its earlier days.
  class Walk {
   public:
    explicit Walk(const PublicCalendar& calendar);
    ~Walk();
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    // Makes the next day; false after the last one.
    bool Next();
    const PublicDay& Day() const;
    // The racer's starts on the calendar's days before the current one:
    // races run from a course with a start timing that was not a flying one.
    int StartsBefore(int intToban) const;

    struct Engine;

   private:
    std::unique_ptr<Engine> e_;
  };
  void ForEachDay(const std::function<void(const PublicDay&)>& fn) const;

  // The racer terms in force on the calendar's days, as the program numbers
  // them (basImport::GetKiFromDate: before 1 July the previous year's term
  // 2, from 1 July the year's term 1), in order.
  std::vector<std::pair<int, int>> Terms() const;
  // The handbook of such a term: its racers by registration number, counted
  // over the term's period (term 1 of year Y: Y-1-11-01 .. Y-04-30, printed
  // as the association's Y/2; term 2: Y-05-01 .. Y-10-31, printed Y+1/1).
  pubdata::HandbookFile Handbook(int intYear, int intKi) const;

  // The latest race of the calendar's last `intLastDays` days, established,
  // whose six racers were all there (none withdrawn) and had each started
  // at least `intMinStarts` times on the days before (Walk::StartsBefore);
  // none when there is none. Walks the whole calendar.
  std::optional<PublicRace> SeasonedRace(int intMinStarts = 10, int intLastDays = 3) const;

 private:
  quint64 seed_;
  PublicCalendarOptions options_;
  std::unique_ptr<VendorData> vendor_;
};

}  // namespace vtgen

#pragma once
// The learned prediction's figures of a racer in the course he is predicted
// to take (the records' `Course`): how often he takes that course, his
// top-two share, average start timing and start rank from it, over his own
// races in the database of the kCourseDays days before the race's day (the
// race's own day, and so the race itself and any later race, never counts).
//
// And the same figures of the term statistics, when a handbook of the term
// in force on the race's day was imported (no row: they read as unknown).
//
// And his recent form, of his races of every course of the kFormDays days
// before the race's day: his mean 選手着順点 and start timing.
//
// And his wins from courses 2 to 6 by まくり, まくり差し or 差し, and of
// them those by まくり, over the same kCourseDays days.
//
// And his motor's showing: its exhibition-time ranks and its 選手着順点 in
// its races at the venue of the kMotorDays days before the race's day,
// whoever raced it.
//
// And his rating: his strength in the order of a finish beyond the course
// he starts from, learned from every racer's races of the kRatingDays days
// before the race's day (RatingTable); and his motor's, learned beside it;
// and his strength for the places after the winner's beyond his rating.
//
// One definition for every place that predicts: the fit, the walk forward,
// the back-test and the prediction search add the entrant rows up once, in
// race order (CourseScan); a window that predicts one race reads its six
// racers' rows in one query (ReadRaceCourse). Both add them up with
// CourseTally and FormTally.

#include <QByteArray>
#include <QHash>
#include <array>
#include <cmath>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "platform/dbengine.h"
#include "platform/nullable.h"
#include "prediction/YosoRecords.h"
#include "prediction/yosorows.h"

namespace basYosoLearn {

struct LearnModel;

// The days before the race's day whose races count.
inline constexpr int kCourseDays = 180;

// One entrant row (Ｔ出走選手), what the course figures read of it.
struct CourseEntry {
  qint32 RaceID = 0;            // レースＩＤ
  qint32 Toban = 0;             // 登録番号
  int Course = 0;               // 進入コース 1..6 (0: not known)
  vt::Nullable<int> Chakujun;   // 着順 (the finish code)
  vt::Nullable<int> STiming;    // Ｓタイミング (hundredths; negative for a flying start)
  vt::Nullable<int> SJuni;      // Ｓ順位
  vt::Nullable<int> Ten;        // 選手着順点 (null: the racer did not run)
  int Motor = 0;                // モーター番号 (0: not known)
  vt::Nullable<int> TenjiJuni;  // 展示タイム順位
  vt::Nullable<int> Kimarite;   // 決まり手コード (the winner's row)
};

// What a racer's rows add up to, per course entered (index course - 1).
struct CourseRecord {
  int total = 0;  // rows with an entry course
  std::array<int, 6> starts{}, niren{}, stCount{}, stSum{}, sJuniCount{}, sJuniSum{};
  std::array<int, 6> firsts{}, sanren{};  // finished first; first, second or third
  // Wins from courses 2 to 6 by まくり, まくり差し or 差し (an attack on the
  // boats inside), and of them by まくり.
  int attackWins = 0, makuriWins = 0;

  // Whether the row counts (it has an entry course).
  static bool Counts(const CourseEntry& e) { return e.Course != 0; }
  // Whose sums the row adds to: its racer's.
  static qint32 Key(const CourseEntry& e) { return e.Toban; }
  void Count(const CourseEntry& e, int sign);
  bool Empty() const { return total == 0; }
};

// The days before the race's day whose races make the racer's recent form.
inline constexpr int kFormDays = 30;
static_assert(kFormDays <= kCourseDays);

// What a racer's races of every course add up to: his recent form.
struct FormRecord {
  int races = 0;    // rows with a 選手着順点 (races he ran)
  int tenSum = 0;   // their 選手着順点
  int stCount = 0;  // of them, with a start timing (finished 12 or better)
  int stSum = 0;    // their start timings, 1/100 s

  static bool Counts(const CourseEntry& e) { return e.Ten.hasValue(); }
  static qint32 Key(const CourseEntry& e) { return e.Toban; }
  void Count(const CourseEntry& e, int sign);
  bool Empty() const { return races == 0; }
};

// The days before the race's day whose races make the motor's showing.
// A venue's motors race some two meetings a month; the figure reads the
// months walked forward best of 21, 30, 45 and 90 days (docs/learning.md).
inline constexpr int kMotorDays = 45;
static_assert(kMotorDays <= kCourseDays);

// The key of a venue's motor among the tallies' keys.
inline qint32 MotorKey(int intJyo, int intMotor) { return -(intJyo * 1000 + intMotor); }

// What a motor's races at its venue add up to: their exhibition-time ranks
// and their 選手着順点.
struct MotorRecord {
  int races = 0;     // rows with an exhibition-time rank of 1 to 6
  int rankSum = 0;   // their ranks
  int finishes = 0;  // rows with a 選手着順点 (the motor raced)
  int tenSum = 0;    // their 選手着順点

  static bool Ranked(const CourseEntry& e) {
    return e.TenjiJuni.hasValue() && e.TenjiJuni.value() >= 1 && e.TenjiJuni.value() <= 6;
  }
  static bool Counts(const CourseEntry& e) { return e.Motor > 0 && (Ranked(e) || e.Ten.hasValue()); }
  static qint32 Key(const CourseEntry& e);
  void Count(const CourseEntry& e, int sign);
  bool Empty() const { return races == 0 && finishes == 0; }
};

// The days before the race's day whose races make the racers' ratings: at
// least kRatingDays, from the last day before those that falls on a step of
// kRatingStartDays (day serials), so that the days of a step learn theirs
// from the same first day and each goes on from the day before's ratings
// (RatingTable::Rate), where learning every day's from none read every
// race some kRatingDays times.
inline constexpr int kRatingDays = 180;
inline constexpr int kRatingStartDays = 7;
static_assert(kRatingDays <= kCourseDays);
// The first day whose races make the ratings of `day`.
inline double RatingFromDay(double day) {
  return kRatingStartDays * std::floor((day - kRatingDays) / kRatingStartDays);
}
// How far a race moves its starters' ratings (RatingTable), their
// motors', and their strengths for the places after the winner's.
inline constexpr double kRatingStep = 0.2;
inline constexpr double kMotorRatingStep = 0.2;
inline constexpr double kPlacingStep = 0.02;

// A racer's or a motor's rating and the races it was learned from (0:
// none, and the rating 0).
struct RacerRating {
  float value = 0;
  int races = 0;
};

// The racers' ratings of a day, learned from the races of the days before
// it, each race's finish read as a chain of choices: its winner chosen from
// every boat that started, its second from the boats left, and so on to
// the last boat placed. A boat's strength there is its course's (the
// courses' learned beside the ratings, from rough shares of the wins) plus
// its racer's rating plus its motor's (the venue's motor, whoever raced
// it). From every rating at 0 the races are read once in race order, and
// after each race the starters' ratings, their motors' (by a step of
// kMotorRatingStep) and the courses' move a step along what the finish
// said of them: a racer placed ahead of boats the ratings had ahead of him
// gains, one placed behind boats they had behind him loses. A step of kRatingStep lets a racer's last few
// dozen races weigh most, as the form the market reads does; whom he beat
// counts, not only where he finished. A boat that started and did not
// finish (着順 10 to 12) is beaten by every boat placed; a flying or late
// start (13 to 15, paid back) and an absence are not races of the boat.
//
// A racer's strength for the places after the winner's is learned beside
// it: the choices from the second place on add it to his boat's strength,
// and it moves by the slow kPlacingStep along what those choices said of
// him: a racer placed ahead of boats it had ahead of him gains, one
// placed behind boats it had behind him loses, and the winner's does not
// move (his win is his rating's). A racer who keeps placing without
// winning gains it. What the rating alone would spread over winning and
// placing, the two keep apart.
class RatingTable {
 public:
  // A row of the races before, in race order (レースＩＤ, then 艇番); a row
  // that is not a start of its racer from a course is left out.
  void Add(const CourseEntry& e);
  // Lets go of the rows before `lngRaceIDFrom`.
  void LetGoBefore(qint32 lngRaceIDFrom);
  // Learns the ratings from the rows held, as if from none: it goes on from
  // the ratings last learned over the races added since, unless rows were
  // let go or added to a race already read since then.
  void Rate();
  // A racer's rating (his 登録番号), or a venue's motor's (MotorKey), as
  // last learned.
  RacerRating Of(qint32 lngKey) const;
  // A racer's strength for the places after the winner's, as last learned.
  RacerRating Placing(qint32 lngToban) const;
  size_t Held() const { return held_; }
  // The ratings and strengths for the places as last learned, as bytes
  // (without the rows held); and a table of those read back, which only
  // looks them up (none when the bytes are not such).
  QByteArray Save() const;
  static std::optional<RatingTable> Load(const QByteArray& bytes);

 private:
  // A race's rows held, in the order they were added (艇番), and its boats
  // placed in their order (a dead heat in boat order): every day's ratings
  // read the same races again, so a race is read off its rows once.
  struct Race {
    qint32 race = 0;
    int rows = 0;                   // rows added (more than 6: the race is not read)
    qint8 placed = 0;               // boats placed: the first of `order`
    std::array<qint32, 6> racer{};  // index into ratings_
    std::array<qint32, 6> motor{};  // index into ratings_ (-1: not known)
    std::array<qint8, 6> course{};  // 1..6
    std::array<qint8, 6> place{};   // 1..6, or 0: started and not placed
    std::array<qint8, 6> order{};   // rows by place
  };
  qint32 Index(qint32 key);
  void RateRace(const Race& race, std::array<double, 6>& course);
  std::deque<Race> races_;
  size_t held_ = 0;                   // rows of races_
  size_t rated_ = 0;                  // the first races_ the ratings were last learned from
  std::array<double, 6> course_{};    // the courses' strengths, as last learned
  QHash<qint32, qint32> keys_;        // 登録番号 or MotorKey: index into ratings_
  std::vector<RacerRating> ratings_;  // of every racer and motor added
  std::vector<RacerRating> placing_;  // of every racer added, by his index (a motor's: none)
};

// The sums of the rows added, in race order, per key (the racer, or the
// venue's motor); rows before a given race are let go. `Record` says which
// rows count, whose sums they add to, and adds them up.
template <class Record>
class RowTally {
 public:
  void Add(const CourseEntry& e) {
    if (!Record::Counts(e) || Record::Key(e) == 0) return;
    rows_.push_back(e);
    sums_[Record::Key(e)].Count(e, 1);
  }
  // Lets go of the rows before `lngRaceIDFrom`.
  void LetGoBefore(qint32 lngRaceIDFrom) {
    while (!rows_.empty() && rows_.front().RaceID < lngRaceIDFrom) {
      const CourseEntry& e = rows_.front();
      const auto it = sums_.find(Record::Key(e));
      it->Count(e, -1);
      if (it->Empty()) sums_.erase(it);
      rows_.pop_front();
    }
  }
  // The sums of a key (a racer's 登録番号, or MotorKey) over the rows held
  // (all zero: none).
  Record Of(qint32 lngKey) const { return sums_.value(lngKey); }
  size_t Held() const { return rows_.size(); }

 private:
  std::deque<CourseEntry> rows_;
  QHash<qint32, Record> sums_;
};
using CourseTally = RowTally<CourseRecord>;
using FormTally = RowTally<FormRecord>;
using MotorTally = RowTally<MotorRecord>;

// A racer's term statistics per course (Ｔ期別成績, from a handbook
// imported), of the term in force on the race's day
// (basImport::GetKiFromDate); index course - 1.
struct TermRecord {
  bool known = false;                                           // the term has a row of the racer
  std::array<int, 6> entries{}, starts{}, firsts{}, seconds{};  // 進入回数, 出走回数, 一着回数, 二着回数
  std::array<vt::Nullable<int>, 6> st, sJuni;  // 平均Ｓタイミング (1/100 s), 平均Ｓ順位 (x 100)
};

// The rows of Ｔ期別成績 of the terms asked for, read once a term.
class TermTable {
 public:
  // The racer's row of the term in force on `day` (known false: none).
  TermRecord Racer(vt::Database& db, double day, qint32 lngToban);

 private:
  QHash<int, QHash<qint32, TermRecord>> terms_;  // by year * 10 + term
};

// The sums of a race's six boats (index boat - 1).
struct RaceCourse {
  bool read = false;  // made for the race (else the records have no course figures)
  std::array<CourseRecord, 6> boat{};
  std::array<TermRecord, 6> term{};
  std::array<FormRecord, 6> form{};          // of the kFormDays days before
  std::array<MotorRecord, 6> motor{};        // the boat's motor, of the kMotorDays days before
  std::array<RacerRating, 6> rating{};       // of the race's day
  std::array<RacerRating, 6> motorRating{};  // the boat's motor's, of the race's day
  std::array<RacerRating, 6> placing{};      // his for the places after the winner's
};

// The entrant rows of the races a list selects and of the kCourseDays days
// before the first of them, read in one query in race order.
class CourseScan {
 public:
  // `strList`: a SELECT of レースＩＤ (without ORDER BY) of the races that
  // will be asked for.
  CourseScan(vt::Database& db, const QString& strList);
  // The figures of race `lngRaceID`'s boats. Races are asked in RaceID order.
  void Read(qint32 lngRaceID, RaceCourse& out);

  // The first race its rows are read from.
  qint32 From() const { return from_; }
  // From now on, every row read of races `from` .. `to` is also appended
  // to `rows`, with its boat (艇番), in the order read: the same rows, in
  // the same order, as a query of those races' entrant rows ordered by
  // レースＩＤ and 艇番 would give, up to the race asked for last (a
  // meeting scan reads them rather than the table once more). `rows` must
  // stay for as long as races are asked for.
  void Share(qint32 from, qint32 to, std::vector<std::pair<int, CourseEntry>>& rows);

 private:
  vt::Database* db_;
  vt::Recordset rows_;
  qint32 from_ = 0;
  qint32 shareFrom_ = 0, shareTo_ = -1;
  std::vector<std::pair<int, CourseEntry>>* shared_ = nullptr;
  CourseTally tally_;
  FormTally form_;
  MotorTally motor_;
  RatingTable ratings_;
  TermTable terms_;
  double day_ = 0;                                  // the day of the race asked for last
  double ratedDay_ = 0;                             // the day the ratings were learned for
  std::vector<std::pair<int, CourseEntry>> today_;  // that day's rows read, with their boats
};

// The figures of one race's boats, in one query of its racers' rows.
void ReadRaceCourse(vt::Database& db, qint32 lngRaceID, RaceCourse& out);

// Puts the sums of each boat's predicted course, his form, his motor's
// exhibitions, his and his motor's ratings and his strength for the places
// after the winner's into its record.
void SetCourseFigures(basYosoCommon::YosoSenshuArray& senshu, const RaceCourse& c);

// Whether `model` gives any of the course, form, motor or rating figures,
// or the まくり share its later places read, a weight (a model fitted before they
// were added gives none).
bool WeighsCourseFigures(const LearnModel& model);
// For a race predicted alone (the race card, the results, a print): when
// its records have no course figures yet and `model` weighs them, reads
// them from the race database in use for the race of `rsKaisaiRace`'s
// レースＩＤ and puts them in. The many races' readers make them before
// (CourseScan), on the thread that reads the database.
void MakeCourseFigures(const LearnModel& model, basYosoCommon::YosoSenshuArray& senshu,
                       const basYosoCommon::YosoRows& rsKaisaiRace);

}  // namespace basYosoLearn

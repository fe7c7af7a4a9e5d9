#pragma once
// The records the prediction engine shares with every window and report that
// predicts a race. They are plain values: the caller owns its arrays (six
// YosoSenshu, index = boat number - 1; eight YosoFunakenData per bet kind,
// index = ticket position - 1) and the engine fills them in place.
//
// Widths follow the database columns and the engine's arithmetic: quint8 for
// a Byte, qint16 for an Integer, float for a Single. A field that may be
// missing is a vt::Nullable: cleared and not assigned it is Empty (counts as
// 0, not null); a null column gives Null, which flows through the arithmetic.

#include <QString>
#include <array>
#include <vector>

#include "platform/nullable.h"
#include "platform/vberror.h"

namespace basYosoCommon {

using NullInt = vt::Nullable<int>;
using NullDouble = vt::Nullable<double>;

// A racer's term statistics of the course he is predicted to take (from a
// handbook imported; the learned prediction's, learn/course.h).
struct TermCourseFigures {
  bool Known = false;       // the term in force has a row of the racer
  int TotalEntries = 0;     // his entries from every course
  int Entries = 0;          // from this one: 進入回数
  int Starts = 0;           // 出走回数
  int Firsts = 0;           // 一着回数
  int Seconds = 0;          // 二着回数
  vt::Nullable<int> ST;     // 平均Ｓタイミング, 1/100 s
  vt::Nullable<int> SJuni;  // 平均Ｓ順位 x 100
};

// One boat of the race being predicted. "in" fields come from the entrant
// row; "out" fields are written by the scoring.
struct YosoSenshu {
  quint8 Teiban = 0;             // in: boat number 1..6
  NullDouble YosoShisu;          // out: index 1..100 (unrounded while scoring); null: absent/excluded
  NullInt YosoJuni;              // out: predicted rank 1..6
  NullDouble Kakuritsu1;         // out: probability of finishing first (soft method)
  NullDouble Kakuritsu2;         // out: of finishing exactly second
  NullDouble Kakuritsu3;         // out: of finishing exactly third
  NullDouble Rentai2;            // out: of finishing in the top two
  NullDouble Rentai3;            // out: of finishing in the top three
  NullInt ShinnyuShisu;          // in: entry index, 10 x expected course
  NullInt Course;                // in: entry course 1..6 of the course factors
  quint8 FKaisu = 0;             // in: flying starts this term
  NullInt Kyu;                   // in: class code 1 A1, 2 A2, 3 B1, 4 B2 (null: not known)
  NullInt ZenkenTaiju;           // in: weight at the pre-meeting inspection, kg (null: not known)
  float JikoRitsu = 0;           // in: accident points per start, two decimals
  quint8 KonkiShusso = 0;        // in: starts this term
  NullInt HeikinShinnyu;         // in: average entry course x 100
  NullInt HeikinTenjiJuni;       // in: average exhibition rank x 100
  NullInt Shoritsu;              // in: win rate x 100
  NullInt NoryokuShisu;          // in: ability index
  NullInt Seibetu;               // in: sex code (2: woman)
  NullInt Ichakuritsu;           // in: share of firsts, per mille
  NullInt Nirenritsu;            // in: share of top two, per mille
  NullInt Sanrenritsu;           // in: share of top three, per mille
  NullInt Kaishuritsu;           // in: return rate, per mille
  quint8 KinkyoShusso = 0;       // in: starts in the recent-form period
  NullInt HeikinST;              // in: average start timing, 1/100 s
  NullInt HeikinSJuni;           // in: average start rank x 100
  quint8 KinkyoSKaisu = 0;       // in: recent starts with a timing
  NullInt CourseShoritsu;        // in: win rate x 100 from `Course`
  NullInt CourseShusso;          // in: starts from `Course`
  NullInt TochiShoritsu;         // in: win rate x 100 at this venue
  NullInt TochiNirenritsu;       // in: top-two share at this venue
  NullInt MotorShoritsu;         // in: motor win rate x 100
  NullInt MotorNirenritsu;       // in: motor top-two share
  qint16 MotorShusso = 0;        // in: motor starts
  NullInt MotorPoint;            // in: motor evaluation points
  quint8 MotorPointKaisu = 0;    // in: motor evaluations
  NullInt BoatShoritsu;          // in: boat win rate x 100
  NullInt BoatNirenritsu;        // in: boat top-two share
  qint16 BoatShusso = 0;         // in: boat starts
  NullInt KonsetuShoritsu;       // in: win rate x 100 in this meeting
  NullInt KonsetuNirenritsu;     // in: top-two share in this meeting
  quint8 KonsetuShusso = 0;      // in: starts in this meeting
  NullInt KonsetuST;             // in: average start timing in this meeting
  NullInt KonsetuSJuni;          // in: average start rank in this meeting x 100
  quint8 KonsetuSKaisu = 0;      // in: meeting starts with a timing
  NullInt KonsetuTenjiJuni;      // in: average exhibition rank in this meeting x 100
  quint8 KonsetuTenjiKaisu = 0;  // in: exhibitions in this meeting
  NullInt TenjiTime;             // in: exhibition time, 1/100 s
  NullInt STenjiST;              // in: start timing in the start exhibition, 1/100 s (null: not known)
  bool Ketsujo = false;          // in: the boat does not start
  NullInt Chakujun;              // in: finish code (a null column is stored as 0)
  // in, for the learned prediction (learn/course.h): the racer's races
  // of the days before the race's day, and of them those from `Course`.
  bool CourseRead = false;       // made for the race
  int CourseTotal = 0;           // races with an entry course
  int CourseKaisu = 0;           // races from `Course`
  int CourseNiren = 0;           // of those, finished first or second
  int CourseFirsts = 0;          // of those, finished first
  int CourseSanren = 0;          // of those, finished first, second or third
  int AttackWins = 0;            // wins from courses 2 to 6 by まくり, まくり差し or 差し
  int MakuriWins = 0;            // of those, by まくり
  int CourseSTKaisu = 0;         // of those, with a start timing (finished 12 or better)
  int CourseSTSum = 0;           // their start timings, 1/100 s
  TermCourseFigures TermCourse;  // the same of the term statistics
  // in, made with those (CourseRead): his races of every course of the
  // kFormDays days before the race's day (his recent form).
  int FormRaces = 0;    // races with a 選手着順点
  int FormTenSum = 0;   // their 選手着順点
  int FormSTKaisu = 0;  // of them, with a start timing
  int FormSTSum = 0;    // their start timings, 1/100 s
  // in, made with those (CourseRead): the races of the boat's motor at the
  // venue of the kMotorDays days before the race's day, whoever raced it.
  int MotorTenjiRaces = 0;  // races with an exhibition-time rank
  int MotorTenjiSum = 0;    // their ranks
  int MotorTenRaces = 0;    // races with a 選手着順点
  int MotorTenSum = 0;      // their 選手着順点
  // in, made with those (CourseRead): the racer's rating of the race's day
  // (learn/course.h, RatingTable) and the races it was learned from.
  float Rating = 0;
  int RatingRaces = 0;
  // and his motor's (the venue's motor, whoever raced it).
  float MotorRating = 0;
  int MotorRatingRaces = 0;
  // and his strength for the places after the winner's beyond his rating.
  float Placing = 0;
  int PlacingRaces = 0;
};
using YosoSenshuArray = std::array<YosoSenshu, 6>;

// One recommended ticket.
struct YosoFunakenData {
  qint16 Kumiban = 0;   // boats as digits (12, 123); 0 = empty position
  float Kakuritsu = 0;  // hit probability in percent, one decimal (soft method)
  bool Henkan = false;  // the ticket would be refunded
};
using YosoFunakenArray = std::array<YosoFunakenData, 8>;

// One weighted factor of a theory.
struct TheoryFactor {
  qint16 Code = 0;    // factor 1..32; 0 = empty slot, ends the list
  qint16 Weight = 0;  // the user's weight 0..9999
  float Ratio = 0;    // Weight / sum of the theory's weights

  bool operator==(const TheoryFactor&) const = default;
};

inline constexpr int kTheorySlots = 16;

// A prediction theory.
struct YosoTheory {
  QString Name;
  std::array<TheoryFactor, kTheorySlots> Factor{};  // slots 1..16 at 0..15
  qint16 Const = 0;                                 // constant term (built-in soft theories only)
  float ConstRatio = 0;                             // Const / sum of weights
  float DataRatio = 0;                              // sum of Ratio over the data factors

  bool operator==(const YosoTheory&) const = default;
};
using TheoryList = std::vector<YosoTheory>;

// The theory at a 1-based list position; a position outside the list raises
// the index-out-of-range error.
inline const YosoTheory& TheoryAt(const TheoryList& list, int position) {
  if (position < 1 || position > static_cast<int>(list.size())) {
    vt::RaiseSubscript();
  }
  return list[static_cast<size_t>(position - 1)];
}

// The facts of the race being predicted, from its row of Ｑ開催＆レース.
struct RaceFacts {
  double datDate = 0;   // day serial
  qint16 intJyo = 0;    // venue 1..24
  qint16 intGrade = 0;  // grade 1..5
};

// Population means per race grade, in the units of the YosoSenshu fields of
// the same names, with the course and venue tables of the race's data
// period (all 0 without one), which the course factors read, and the
// settings the factor values follow.
struct GradeAverage {
  qint16 Shoritsu = 0;
  quint8 NoryokuShisu = 0;
  qint16 Ichakuritsu = 0;
  qint16 Nirenritsu = 0;
  qint16 Sanrenritsu = 0;
  qint32 Kaishuritsu = 0;
  quint8 HeikinST = 0;
  qint16 HeikinSJuni = 0;
  qint16 CourseShoritsu = 0;
  qint16 TochiShoritsu = 0;
  qint16 TochiNirenritsu = 0;
  qint16 MotorShoritsu = 0;
  qint16 MotorNirenritsu = 0;
  qint16 MotorPoint = 0;
  qint16 BoatShoritsu = 0;
  qint16 BoatNirenritsu = 0;
  qint16 KonsetuShoritsu = 0;
  qint16 KonsetuNirenritsu = 0;
  quint8 KonsetuST = 0;
  qint16 KonsetuSJuni = 0;
  qint16 KonsetuTenjiJuni = 0;
  qint16 TenjiTime = 0;
  std::array<float, 6> CourseTable{};
  std::array<float, 6> JyoTable{};
  // The settings the factors are valued by (basYosoCommon::SetGradeAverage
  // copies them from the predictor's): the minimum counts of the factor
  // groups 1..5 (intInvalidFactor), and whether the meeting factors are
  // weighted by their counts (intAdjustWeight 1).
  std::array<qint16, 5> InvalidFactor{};
  qint16 AdjustWeight = 0;
};

}  // namespace basYosoCommon

namespace basYosoCourse {

// One boat of the predicted course entry. Averages of courses x 100.
struct ShinnyuSenshu {
  vt::Nullable<int> HeikinShinnyu;         // average entry course over all frames
  vt::Nullable<int> WakuShinnyu;           // average entry course from the boat's frame
  vt::Nullable<int> STenjiCourse;          // course 1..6 taken in the start exhibition
  vt::Nullable<int> NoryokuShisu;          // ability index
  bool Ketsujo = false;                    // absent
  vt::Nullable<int> ShinnyuShisu;          // out: 10 x expected course
  vt::Nullable<int> YosoCourse;            // out: predicted course 1..6
  vt::Nullable<int> YosoIchi;              // out (input under start-exhibition rule 2): start group
  vt::Nullable<int> YosoCourseShoritsu;    // after the call: win rate from the predicted course
  vt::Nullable<int> YosoCourseShusso;      // after the call: starts from it
  vt::Nullable<int> STenjiCourseShoritsu;  // after the call: win rate from the start-exhibition course
  vt::Nullable<int> STenjiCourseShusso;    // after the call: starts from it
};
using ShinnyuSenshuArray = std::array<ShinnyuSenshu, 6>;

// The race facts of the predicted course entry.
struct ShinnyuRace {
  double Hizuke = 0;          // race day (day serial)
  quint8 Jyo = 0;             // venue 1..24
  bool ShinnyuKotei = false;  // fixed-entry race
  bool STenjiInput = false;   // start-exhibition courses were entered
  quint8 STenjiRule = 0;      // the meeting's start-exhibition rule 1..3
};

}  // namespace basYosoCourse

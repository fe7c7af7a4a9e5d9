#pragma once
// What the races already held say of the racers, motors and boats of a race
// day, for the figures that the association's files do not print: rolling
// tallies, loaded once from the database for the days before the first day
// an import writes and brought forward day by day, so that the figures of a
// day are those of the races held before that day, however the days came
// in.
//
// Periods, in whole days before the race day (the day itself never counts):
//  - recent form (近況): from the first day of the month five months before
//    the month of the meeting's first day up to the day before, leaving out
//    the meeting's own earlier days (its races at the venue from its first
//    day on), the period over which the race card counts a racer's starts
//    and places, so that every figure of its recent-form group is of one
//    period;
//  - this term (今期): from the first day of the counting period that holds
//    the race day (1 May or 1 November, basFunction::GetKiStartDate);
//  - a motor or boat: its use period at the venue (from the venue's latest
//    renewal on or before the day), at most the 365 days before the race
//    day; the evaluation points over the last six meetings of that;
//  - the meeting (今節): the meeting's earlier days.
//
// Rows must come in in the order of their days (the rows of one day in any
// order), and figures be asked for days not before the last row's day.

#include <QHash>
#include <array>
#include <functional>
#include <limits>
#include <vector>

#include "platform/dbengine.h"
#include "platform/nullable.h"

namespace pubdata {

inline constexpr int kMotorDays = 365;
// The motor (1) and boat (2) kinds of the renewal dates (ＭＢコード).
inline constexpr int kMBMotor = 1;
inline constexpr int kMBBoat = 2;

// A number that may be missing, as the history keeps it.
inline constexpr int kNone = std::numeric_limits<int>::min();

// One entrant row, as history needs it.
struct HistoryRow {
  int day = 0;  // whole day serial
  int jyo = 0;
  qint32 kaisaiId = 0;
  int nichiji = 0;  // 日次 of the day in its meeting
  int toban = 0;
  int motor = 0;  // raced (モーター番号)
  int boat = 0;
  int frame = 0;           // 1..6 among the boats that took part; 0 absent
  int chakujun = kNone;    // 着順 code
  int senshuTen = kNone;   // 選手着順点
  int mbTen = kNone;       // ＭＢ着順点
  int jikoTen = kNone;     // 事故点
  int noryokuTen = kNone;  // 能力指数点
  int st = kNone;          // Ｓタイミング (hundredths; negative for F)
  int sJuni = kNone;       // Ｓ順位
  int course = kNone;      // 進入コース
  int tenjiJuni = kNone;   // 展示タイム順位
  int shoritsu = kNone;    // the entrant's 勝率 (x 100), for the motor's evaluation
  int payout = kNone;      // 的中払戻金 of the boat's wheel (yen per 100-yen ticket); kNone: not paid
  int tickets = kNone;     // the wheel's tickets: the race's 有効艇数 - 1
};

// An entrant row as a motor or boat takes it.
struct MachineRow {
  int day = 0;
  int jyo = 0;
  qint32 kaisaiId = 0;
  int senshuTen = kNone, mbTen = kNone, shoritsu = kNone;
};

using NullInt = vt::Nullable<qint32>;

// The figures of one racer on a race day, in the units of the entrant row
// (rates x 100, shares per mille, timings in hundredths); null: unknown, as
// every figure is of a racer without an earlier race held.
struct RacerFigures {
  RacerFigures() {
    for (NullInt* n : {&ichakuritsu, &sanrenritsu, &heikinST, &heikinSJuni, &heikinShinnyu, &heikinTenjiJuni,
                       &noryokuShisu, &kaishuritsu}) {
      *n = vt::null;
    }
    courseShoritsu.fill(vt::null);
    wakuShinnyu.fill(vt::null);
  }
  // Recent form.
  int kinkyoShusso = 0;              // 近況出走回数 (starts: races with a 選手着順点)
  int kinkyoSKaisu = 0;              // 近況Ｓ回数 (races with an Ｓ順位)
  NullInt ichakuritsu, sanrenritsu;  // 一着率, 三連率 (per mille of the starts)
  NullInt heikinST;                  // 平均Ｓタイミング (races finished 12 or better)
  NullInt heikinSJuni;               // 平均Ｓ順位 (x 100)
  NullInt heikinShinnyu;             // 平均進入コース (x 100)
  NullInt heikinTenjiJuni;           // 平均展示順位 (x 100)
  NullInt noryokuShisu;              // 能力指数 (average 能力指数点)
  NullInt kaishuritsu;               // 回収率 (per mille: the paid wheels' payouts over their tickets)
  std::array<NullInt, 6> courseShoritsu{};  // 一..六コース勝率 (average ＭＢ着順点 x 100)
  std::array<int, 6> courseShusso{};        // 一..六コース出走回数
  std::array<NullInt, 6> wakuShinnyu{};     // 一..六号艇平均進入コース (x 100)
  // This term.
  int konkiShusso = 0;    // 今期出走回数
  int fKaisu = 0;         // Ｆ回数
  int lKaisu = 0;         // Ｌ回数 (L1)
  int jikoTenGokei = 0;   // 事故点合計
  int jikoTenShusso = 0;  // 事故点出走回数
};

// The figures of a motor or boat on a race day.
struct MachineFigures {
  NullInt shoritsu{vt::null};  // 勝率 (average ＭＢ着順点 x 100)
  int shusso = 0;              // 出走回数 (races with a ＭＢ着順点)
  NullInt point{vt::null};     // モーター評価ポイント (hundredths)
  int pointKaisu = 0;          // モーター評価回数
};

// A racer's earlier races of a meeting, summed as Ｑ今節成績集計 sums them.
struct MeetingTally {
  int firstNichiji = 0;  // the first meeting day the racer raced
  qint64 niren = 0;
  qint64 points = 0, pointCount = 0;
  qint64 stSum = 0, stCount = 0;
  qint64 sJuniSum = 0, sJuniCount = 0;
  qint64 tenjiSum = 0, tenjiCount = 0;
};

class History {
 public:
  // Loads, for a run that writes days from `firstDay` on, the rows of the
  // days before it that any period reaches, and the renewal dates.
  void Load(vt::Database& db, int firstDay);
  // As Load, from the history that the last import kept in the database
  // (Keep) when it is still what the rows say and was built from days
  // before `firstDay`; false (the history left empty) when there is none.
  bool Restore(vt::Database& db, int firstDay);
  // Keeps in the database the history built from the days up to `lastDay`,
  // for Restore; any later change of the races, entrants, meeting days or
  // renewals throws it away.
  void Keep(vt::Database& db, int lastDay) const;
  // Takes in the rows of the days held in [from, to) from the database.
  void Absorb(vt::Database& db, int from, int to);
  // Takes in the rows of a day (all of one day).
  void Add(const std::vector<HistoryRow>& rows);
  // A renewal of the venue's motors or boats (kMBMotor, kMBBoat) from `day`.
  void AddRenewal(int jyo, int kind, int day);

  // The figures as of the start of `day`, a day of the meeting at venue
  // `jyo` that began on `shonichi`.
  RacerFigures Racer(int toban, int day, int jyo, int shonichi);
  MachineFigures Machine(int jyo, int kind, int number, int day);
  // Null when the racer has no earlier race in the meeting.
  const MeetingTally* Meeting(qint32 kaisaiId, int toban) const;

  // Lets go of the meetings over before `day` (call once a day, before
  // asking for its figures).
  void BeginDay(int day);

  // The first day of the use period of the venue's motors or boats on
  // `day`: its latest renewal on or before the day, kNone when none.
  int UseStart(int jyo, int kind, int day) const;

  // Gives `take` the rows of `db` of the days [from, to), ordered by race
  // and boat.
  static void ReadRows(vt::Database& db, int from, int to,
                       const std::function<void(const HistoryRow&)>& take);

 private:
  // A queue in one vector: items leave at the front and come in at the
  // back; the room of those gone is given back once they are half of it.
  // Some hundred thousand rows go in at the start: far fewer allocations
  // (and pages first touched) than a deque's blocks of a few rows.
  template <typename T>
  class Queue {
   public:
    using Iterator = typename std::vector<T>::const_iterator;
    bool empty() const { return head_ == items_.size(); }
    const T& front() const { return items_[head_]; }
    T& back() { return items_.back(); }
    void reserve(size_t n) { items_.reserve(head_ + n); }
    T& emplace_back() { return items_.emplace_back(); }
    T& emplace_back(const T& item) { return items_.emplace_back(item); }
    void pop_front() {
      if (++head_ == items_.size()) {
        clear();
      } else if (head_ >= 64 && head_ * 2 >= items_.size()) {
        items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
      }
    }
    void clear() {
      items_.clear();
      head_ = 0;
    }
    auto begin() const { return items_.begin() + static_cast<std::ptrdiff_t>(head_); }
    auto end() const { return items_.end(); }
    auto rbegin() const { return items_.rbegin(); }
    auto rend() const { return items_.rend() - static_cast<std::ptrdiff_t>(head_); }

   private:
    std::vector<T> items_;
    size_t head_ = 0;
  };
  // A racer's row as the recent form keeps it.
  struct RecentRow {
    int day = 0;
    int jyo = 0;
    int frame = 0;
    int chakujun = kNone, senshuTen = kNone, mbTen = kNone, noryokuTen = kNone;
    int st = kNone, sJuni = kNone, course = kNone, tenjiJuni = kNone;
    int payout = kNone, tickets = kNone;
  };

  // The recent-form sums over some rows.
  struct RecentSums {
    qint64 starts = 0, firsts = 0, top3 = 0, sCount = 0;
    qint64 stSum = 0, stCount = 0, sJuniSum = 0;
    qint64 courseSum = 0, courseCount = 0, tenjiSum = 0, tenjiCount = 0;
    qint64 abilitySum = 0, abilityCount = 0;
    qint64 paid = 0, tickets = 0;
    std::array<qint64, 6> courseStarts{}, coursePoints{};
    std::array<qint64, 6> frameCourseSum{}, frameCount{};
  };
  // A month of a racer's rows summed: the rows a kept history no longer
  // needs one by one (before the earliest first day of a meeting to come),
  // which leave the recent-form period only a whole month at a time.
  struct MonthSums {
    int month = 0;  // its first day
    RecentSums sums;
  };
  struct RacerState {
    std::vector<MonthSums> months;  // oldest first, all before `recent`
    Queue<RecentRow> recent;        // oldest first
    RecentSums sums;                // over `months` and `recent`
    int termStart = kNone;          // the counting period the term sums are of
    int konki = 0, f = 0, l = 0, jiko = 0, jikoCount = 0;
  };
  // A machine's races of one meeting day.
  struct MachineMeeting {
    qint32 kaisaiId = 0;
    int day = 0;
    qint32 mbSum = 0, mbCount = 0;
    qint32 evalPoints = 0, evalShoritsu = 0, evalCount = 0;
  };
  struct MachineState {
    int useStart = kNone;
    Queue<MachineMeeting> meetings;  // oldest first, the days of a meeting together
    qint64 mbSum = 0, mbCount = 0;   // over `meetings`
  };
  static void Recent(RecentSums& s, const RecentRow& r, int sign);
  // Every number of the sums, in one order.
  static std::array<qint64*, 39> SumFields(RecentSums& s);
  static void AddSums(RecentSums& to, RecentSums s, int sign);
  void AddRow(const HistoryRow& r);
  void LoadRenewals(vt::Database& db);
  // The history as bytes, less what no day after `lastDay` asks for; false
  // from Decode when the bytes are not such.
  QByteArray Encode(int lastDay) const;
  bool Decode(const QByteArray& bytes, int& lastDay);
  void AddMachine(QHash<int, MachineState>& machines, int kind, int number, const MachineRow& r);

  QHash<int, RacerState> racers_;
  QHash<int, MachineState> motors_, boats_;  // by venue * 1000 + number
  struct MeetingState {
    int lastDay = 0;
    QHash<int, MeetingTally> racers;
  };
  QHash<qint32, MeetingState> meetings_;   // by meeting id
  QHash<int, std::vector<int>> renewals_;  // by venue * 10 + kind: days, ascending
  // The counting period of the last day asked for (days come in order).
  int TermStart(int day);
  int termDay_ = kNone, termStart_ = kNone;
};

}  // namespace pubdata

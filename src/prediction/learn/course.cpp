// The learned prediction's course figures: a racer's races of the days
// before the race's day added up per course, read once in race order for
// many races or in one query for one race.
#include "prediction/learn/course.h"

#include <QDataStream>
#include <cmath>
#include <limits>

#include "common/basFunction.h"
#include "common/globals_db.h"
#include "data/basImport.h"
#include "data/vtxFormat.h"
#include "platform/vbconvert.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace basYosoLearn {

namespace {

// Turns entrant rows into per-boat sums and learned ratings, and copies those into the prediction
// records. A row becomes a CourseEntry, which the tallies and RatingTable take in; CourseScan
// slides their windows forward day by day, while ReadRaceCourse fills fresh tallies for a single
// race. Both leave their result in a RaceCourse, which SetCourseFigures spreads over the six
// boats' records. On both routes rows of the race's own day stay out of the sums. Ratings have to
// be brought up to date with Rate after rows are added or let go, before they are looked up.
vt::Nullable<int> Int(const vt::Recordset& rs, int i) { return rs.NullableIntValue(i); }

// The row at the recordset's cursor: レースＩＤ, 登録番号, 進入コース, 着順,
// Ｓタイミング, Ｓ順位, 選手着順点, モーター番号, 展示タイム順位,
// 決まり手コード from column `first` on.
CourseEntry Entry(const vt::Recordset& rs, int first) {
  CourseEntry e;
  e.RaceID = rs.IntValue(first);
  e.Toban = rs.IntValue(first + 1);
  const vt::Nullable<int> course = Int(rs, first + 2);
  // A null course or one outside 1 to 6 becomes 0, the mark by which CourseRecord::Counts and
  // RatingTable::Add leave the row out. Both index arrays by Course - 1, so no other value may get
  // through.
  e.Course = course.hasValue() && course.value() >= 1 && course.value() <= 6 ? course.value() : 0;
  e.Chakujun = Int(rs, first + 3);
  e.STiming = Int(rs, first + 4);
  e.SJuni = Int(rs, first + 5);
  e.Ten = Int(rs, first + 6);
  e.Motor = Int(rs, first + 7).valueOr(0);
  e.TenjiJuni = Int(rs, first + 8);
  e.Kimarite = Int(rs, first + 9);
  return e;
}

// The order here must match the offsets in Entry. ReadRaceCourse spells the same columns out again
// with its table alias, so a column added or moved has to change in all three places.
const QString kColumns =
    u"レースＩＤ, 登録番号, 進入コース, 着順, Ｓタイミング, Ｓ順位, 選手着順点, モーター番号, 展示タイム順位,"
    u" 決まり手コード"_s;

// Whether a row's start timing counts, as the meeting figures take it: of
// races finished 12 or better (a flying or late start has none).
bool TimingCounts(const CourseEntry& e) {
  return e.Chakujun.hasValue() && e.Chakujun.value() >= 1 && e.Chakujun.value() <= 12 && e.STiming.hasValue();
}

// The 決まり手コード of the attacks from outside.
constexpr int kMakuri = 2, kMakuriSashi = 3, kSashi = 4;

bool TopTwo(const CourseEntry& e) {
  return e.Chakujun.hasValue() && (e.Chakujun.value() == 1 || e.Chakujun.value() == 2);
}

bool TopThree(const CourseEntry& e) {
  return e.Chakujun.hasValue() && e.Chakujun.value() >= 1 && e.Chakujun.value() <= 3;
}

// The columns of Ｔ期別成績 read per course, after 登録番号: 進入回数,
// 出走回数, 一着回数, 二着回数, 平均Sタイミング, 平均S順位.
QString TermColumns() {
  QString out = u"登録番号"_s;
  for (int c = 1; c <= 6; ++c) {
    const std::array<QString, 8>& n = vtx::SenshuCourseColumns(c);
    // The indexes put the four counts first and the two averages last, the order in which ReadTerm
    // takes them from each group of six.
    for (int k : {3, 4, 5, 6, 1, 2}) out += u", "_s + n[static_cast<size_t>(k)];
  }
  return out;
}

// The rows of the term in force on `day` that `strWhere` (of 登録番号)
// keeps, by racer.
QHash<qint32, TermRecord> ReadTerm(vt::Database& db, double day, const QString& strWhere) {
  // `strWhere` is either empty or starts with " And ", since it is joined straight onto the WHERE
  // clause.
  int year = 0, ki = 0;
  basImport::GetKiFromDate(day, year, ki);
  vt::Recordset rs =
      db.OpenRecordset(u"SELECT "_s + TermColumns() +
                           u" FROM Ｔ期別成績 WHERE 年 = %1 And 期 = %2"_s.arg(year).arg(ki) + strWhere,
                       vt::RecordsetType::ForwardOnly);
  QHash<qint32, TermRecord> out;
  for (; !rs.Eof(); rs.MoveNext()) {
    TermRecord r;
    r.known = true;
    for (size_t c = 0; c < 6; ++c) {
      // Column 0 is 登録番号 and each course takes six columns after it: course 3 (c = 2) starts at
      // column 13 and ends at 18. Counts fall back to 0, but the averages stay null so that a
      // missing one is not taken for an average of 0.
      const int at = 1 + 6 * static_cast<int>(c);
      r.entries[c] = Int(rs, at).valueOr(0);
      r.starts[c] = Int(rs, at + 1).valueOr(0);
      r.firsts[c] = Int(rs, at + 2).valueOr(0);
      r.seconds[c] = Int(rs, at + 3).valueOr(0);
      r.st[c] = Int(rs, at + 4);
      r.sJuni[c] = Int(rs, at + 5);
    }
    out.insert(rs.IntValue(0), r);
  }
  rs.Close();
  return out;
}

int TermKey(double day) {
  int year = 0, ki = 0;
  basImport::GetKiFromDate(day, year, ki);
  // One number per year and term, for instance 20242 for year 2024 and term 2; it is unique as
  // long as the term is a single digit.
  return year * 10 + ki;
}

}  // namespace

// The courses' strengths the ratings start from: about the logs of their
// shares of the wins against the first course's (some 50, 13, 11, 10, 5.5
// and 2 %). They move by kCourseStrengthStep a race; the first course's
// stays 0.
constexpr std::array<double, 6> kCourseStrength{0, -1.35, -1.5, -1.6, -2.2, -3.2};
// A hundredth of kRatingStep, so the courses drift slowly while the racers move. A win from course
// 2 that had been given a share of 0.13, with no further choice counted, adds 0.002 * 0.87 =
// 0.00174 to that course.
constexpr double kCourseStrengthStep = 0.002;

// Finds the slot of a key or opens a new one at rating 0. `ratings_` and `placing_` grow together,
// so one index serves both, and a motor gets a slot in `placing_` that RateRace leaves untouched.
// Slots are kept when rows are let go, so indexes stored in a Race remain valid.
qint32 RatingTable::Index(qint32 key) {
  const auto at = keys_.constFind(key);
  if (at != keys_.cend()) return *at;
  const auto index = static_cast<qint32>(ratings_.size());
  keys_.insert(key, index);
  ratings_.emplace_back();
  placing_.emplace_back();
  return index;
}

void RatingTable::Add(const CourseEntry& e) {
  const int finish = e.Chakujun.valueOr(0);
  // Passes finishes 1 to 6 and 10 to 12. A null finish reads as 0 and drops out here, as do 7 to 9
  // and anything above 12.
  if (e.Toban == 0 || e.Course == 0 || finish < 1 || finish > 12 || (finish > 6 && finish < 10)) return;
  const qint32 racer = Index(e.Toban);
  const qint32 motor = e.Motor > 0 ? Index(MotorRecord::Key(e)) : -1;
  ++held_;
  if (races_.empty() || races_.back().race != e.RaceID)
    races_.push_back({.race = e.RaceID});
  else if (rated_ == races_.size())
    rated_ = 0;  // a race already read: learned again from none
  Race& r = races_.back();
  // Rows past the sixth are counted but not stored, as the arrays hold six. The count still
  // matters: it makes RateRace skip the race and keeps `held_` right when LetGoBefore subtracts
  // it.
  const int i = r.rows++;
  if (i >= 6) return;
  const auto at = static_cast<size_t>(i);
  r.racer[at] = racer;
  r.motor[at] = motor;
  r.course[at] = static_cast<qint8>(e.Course);
  const auto place = static_cast<qint8>(finish <= 6 ? finish : 0);
  r.place[at] = place;
  if (place == 0) return;
  // Placed after the boats placed as high or higher, ahead of the rest.
  int k = r.placed++;
  // An insertion sort on the place; the strict comparison leaves boats of equal place in the order
  // they were added. Rows 0, 1 and 2 placed 3, 1 and 2 give `order` 0, then 1 0, then 1 2 0.
  for (; k > 0 && r.place[static_cast<size_t>(r.order[static_cast<size_t>(k - 1)])] > place; --k)
    r.order[static_cast<size_t>(k)] = r.order[static_cast<size_t>(k - 1)];
  r.order[static_cast<size_t>(k)] = static_cast<qint8>(i);
}

// Relies on races being held in ascending order, so it can stop at the first one to keep. The
// effect of a dropped race cannot be taken back out of the ratings, because later steps built on
// it; hence `rated_` goes to 0 and the next Rate starts over.
void RatingTable::LetGoBefore(qint32 lngRaceIDFrom) {
  while (!races_.empty() && races_.front().race < lngRaceIDFrom) {
    held_ -= static_cast<size_t>(races_.front().rows);
    races_.pop_front();
    rated_ = 0;
  }
}

// `rated_` counts the races already learned from. At 0 the ratings, the places' strengths and the
// courses are all reset first; otherwise the loop carries on with the new races, which gives the
// same result as a full pass because each race depends just on those before it.
void RatingTable::Rate() {
  if (rated_ == 0) {
    std::fill(ratings_.begin(), ratings_.end(), RacerRating{});
    std::fill(placing_.begin(), placing_.end(), RacerRating{});
    course_ = kCourseStrength;
  }
  for (; rated_ < races_.size(); ++rated_) RateRace(races_[rated_], course_);
}

// An unknown key gives rating 0 with 0 races, the same as a racer whose races have all been let
// go.
RacerRating RatingTable::Of(qint32 lngKey) const {
  const auto at = keys_.constFind(lngKey);
  return at == keys_.cend() ? RacerRating{} : ratings_[static_cast<size_t>(*at)];
}

RacerRating RatingTable::Placing(qint32 lngToban) const {
  const auto at = keys_.constFind(lngToban);
  return at == keys_.cend() ? RacerRating{} : placing_[static_cast<size_t>(*at)];
}

QByteArray RatingTable::Save() const {
  QByteArray out;
  QDataStream s(&out, QIODevice::WriteOnly);
  s.setVersion(QDataStream::Qt_6_0);
  // The courses' strengths and the rows are not written, so a loaded table can answer Of and
  // Placing but cannot go on learning: Rate on it would start by clearing the ratings.
  s << static_cast<quint32>(keys_.size());
  for (auto at = keys_.cbegin(); at != keys_.cend(); ++at) {
    const auto i = static_cast<size_t>(*at);
    s << at.key() << ratings_[i].value << static_cast<qint32>(ratings_[i].races) << placing_[i].value
      << static_cast<qint32>(placing_[i].races);
  }
  return out;
}

std::optional<RatingTable> RatingTable::Load(const QByteArray& bytes) {
  QDataStream s(bytes);
  s.setVersion(QDataStream::Qt_6_0);
  quint32 n = 0;
  s >> n;
  // A key and two counts of four bytes, two ratings written as doubles.
  if (s.status() != QDataStream::Ok || n > static_cast<quint32>(bytes.size() / 28)) return std::nullopt;
  RatingTable t;
  for (quint32 k = 0; k < n; ++k) {
    qint32 key = 0, races = 0, placed = 0;
    RacerRating rating, placing;
    s >> key >> rating.value >> races >> placing.value >> placed;
    rating.races = races;
    placing.races = placed;
    // A short read or a repeated key rejects the whole table. A repeat would leave a slot that no
    // key reaches.
    if (s.status() != QDataStream::Ok || t.keys_.contains(key)) return std::nullopt;
    t.keys_.insert(key, static_cast<qint32>(t.ratings_.size()));
    t.ratings_.push_back(rating);
    t.placing_.push_back(placing);
  }
  // Bytes left over mean the layout is not the one Save writes.
  if (!s.atEnd()) return std::nullopt;
  return t;
}

void RatingTable::RateRace(const Race& race, std::array<double, 6>& course) {
  const auto n = static_cast<size_t>(race.rows);
  // A single boat leaves no choice to learn from, and with more than six rows some were not
  // stored.
  if (n < 2 || n > 6) return;
  // Each boat's strength as a weight against the strongest's (a choice
  // among the boats left weighs each by its share of their weights).
  std::array<double, 6> u{}, weight{}, step{}, later{};
  std::array<bool, 6> left{};
  double top = -std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < n; ++i) {
    u[i] =
        course[static_cast<size_t>(race.course[i] - 1)] + ratings_[static_cast<size_t>(race.racer[i])].value;
    // The motor's rating adds to the racer's, so the two share the credit for a result; -1 marks a
    // motor that is not known.
    if (race.motor[i] >= 0) u[i] += ratings_[static_cast<size_t>(race.motor[i])].value;
    top = std::max(top, u[i]);
    left[i] = true;
  }
  const auto weigh = [&] {
    // Subtracting the top strength makes the largest weight 1, so exp cannot overflow. The shares
    // are unchanged, since the common factor cancels in the division by the sum.
    for (size_t i = 0; i < n; ++i) weight[i] = std::exp(u[i] - top);
  };
  weigh();
  const auto placed = static_cast<size_t>(race.placed);
  // Stops when one boat is left, because a choice of one says nothing. Six boats all placed make
  // five choices; boats that were not placed stay in `left` to the end and lose in every choice.
  for (size_t k = 0; k < placed && n - k >= 2; ++k) {
    if (k == 1) {
      // From the second place on, each racer's strength for the places.
      top = -std::numeric_limits<double>::infinity();
      for (size_t i = 0; i < n; ++i) {
        u[i] += placing_[static_cast<size_t>(race.racer[i])].value;
        top = std::max(top, u[i]);
      }
      weigh();
    }
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
      if (left[i]) sum += weight[i];
    }
    // Each boat still in the choice loses its expected share and the one that came gains 1, so a
    // choice's steps add up to 0. Three equal boats finishing in order: the first choice gives
    // +2/3, -1/3, -1/3, the second +1/2 and -1/2 to the other two. `step` ends at 0.667, 0.167,
    // -0.833 and `later` at 0, 0.5, -0.5.
    for (size_t i = 0; i < n; ++i) {
      if (left[i]) {
        step[i] -= weight[i] / sum;
        if (k >= 1) later[i] -= weight[i] / sum;
      }
    }
    const auto came = static_cast<size_t>(race.order[k]);
    step[came] += 1;
    if (k >= 1) later[came] += 1;
    left[came] = false;
  }
  // Applied after the last choice, so that every step was worked out from the strengths before the
  // race. In the example above the winner's rating rises by 0.2 * 0.667 = 0.133 and the second
  // boat's place strength by 0.02 * 0.5 = 0.01.
  for (size_t i = 0; i < n; ++i) {
    RacerRating& rating = ratings_[static_cast<size_t>(race.racer[i])];
    rating.value = static_cast<float>(rating.value + kRatingStep * step[i]);
    ++rating.races;
    RacerRating& placing = placing_[static_cast<size_t>(race.racer[i])];
    placing.value = static_cast<float>(placing.value + kPlacingStep * later[i]);
    ++placing.races;
    if (race.motor[i] >= 0) {
      RacerRating& motor = ratings_[static_cast<size_t>(race.motor[i])];
      motor.value = static_cast<float>(motor.value + kMotorRatingStep * step[i]);
      ++motor.races;
    }
    // Course 1 is held at 0 as the reference: shares depend on differences of strength, so one
    // course has to stay fixed.
    if (race.course[i] >= 2) course[static_cast<size_t>(race.course[i] - 1)] += kCourseStrengthStep * step[i];
  }
}

TermRecord TermTable::Racer(vt::Database& db, double day, qint32 lngToban) {
  const int key = TermKey(day);
  auto term = terms_.find(key);
  // The empty condition reads the term's rows for all racers at once. A term without rows is
  // stored as an empty table too, so it is not queried again; rows imported later are not seen by
  // this TermTable.
  if (term == terms_.end()) term = terms_.insert(key, ReadTerm(db, day, QString()));
  return term->value(lngToban);
}

// Called with 1 when a row enters the window and -1 when it leaves. The sums are integers and both
// calls take the same branches, so leaving undoes entering exactly. The course must be 1 to 6,
// which RowTally ensures by asking Counts first.
void CourseRecord::Count(const CourseEntry& e, int sign) {
  const auto c = static_cast<size_t>(e.Course - 1);
  total += sign;
  starts[c] += sign;
  if (TopTwo(e)) niren[c] += sign;
  if (TopThree(e)) sanren[c] += sign;
  if (e.Chakujun.hasValue() && e.Chakujun.value() == 1) {
    firsts[c] += sign;
    const int k = e.Kimarite.valueOr(0);
    // A winner from course 3 with code 2 adds 1 to both `attackWins` and `makuriWins`; with code 4
    // he adds to the first alone. A null code reads as 0 and matches none.
    if (e.Course >= 2 && (k == kMakuri || k == kMakuriSashi || k == kSashi)) {
      attackWins += sign;
      if (k == kMakuri) makuriWins += sign;
    }
  }
  if (TimingCounts(e)) {
    stCount[c] += sign;
    stSum[c] += sign * e.STiming.value();
  }
  if (e.SJuni.hasValue() && e.SJuni.value() >= 1 && e.SJuni.value() <= 6) {
    sJuniCount[c] += sign;
    sJuniSum[c] += sign * e.SJuni.value();
  }
}

qint32 MotorRecord::Key(const CourseEntry& e) { return MotorKey(basFunction::RaceIDJyo(e.RaceID), e.Motor); }

void MotorRecord::Count(const CourseEntry& e, int sign) {
  // The rank and the points are counted apart, since a row may have one without the other. Each
  // sum therefore has its own divisor: `races` for the ranks, `finishes` for the points.
  if (Ranked(e)) {
    races += sign;
    rankSum += sign * e.TenjiJuni.value();
  }
  if (e.Ten.hasValue()) {
    finishes += sign;
    tenSum += sign * e.Ten.value();
  }
}

void FormRecord::Count(const CourseEntry& e, int sign) {
  races += sign;
  // Reads the points without a check, because Counts has already turned away rows where they are
  // null.
  tenSum += sign * e.Ten.value();
  if (TimingCounts(e)) {
    stCount += sign;
    stSum += sign * e.STiming.value();
  }
}

CourseScan::CourseScan(vt::Database& db, const QString& strList) : db_(&db) {
  // With no race selected these bounds stay as they are, and Between 0 And -1 matches no row.
  qint32 from = 0, to = -1;
  {
    vt::Recordset rs = db.OpenRecordset(
        u"SELECT Min(レースＩＤ), Max(レースＩＤ) FROM Ｔレース WHERE レースＩＤ In ("_s + strList + u')',
        vt::RecordsetType::ForwardOnly);
    if (!rs.Eof() && !rs.Fields(0).Value().isNull()) {
      // The ratings reach back furthest. For day 45000, 44820 / 7 rounds down to 6402 and the rows
      // start on day 44814, 186 days before, which also covers the other windows.
      from = basFunction::GetRaceIDFrom(RatingFromDay(basFunction::RaceIDDate(rs.IntValue(0))));
      to = rs.IntValue(1);
    }
    rs.Close();
  }
  from_ = from;
  // The order by race is what lets the tallies drop rows from the front and the ratings learn in
  // sequence. Races in between that the list does not name are read as well, since their results
  // count towards the sums.
  rows_ = db.OpenRecordset(
      u"SELECT 艇番, "_s + kColumns +
          u" FROM Ｔ出走選手 WHERE レースＩＤ Between %1 And %2 ORDER BY レースＩＤ, 艇番"_s.arg(from).arg(
              to),
      vt::RecordsetType::ForwardOnly);
}

void CourseScan::Share(qint32 from, qint32 to, std::vector<std::pair<int, CourseEntry>>& rows) {
  shareFrom_ = from;
  shareTo_ = to;
  shared_ = &rows;
}

void CourseScan::Read(qint32 lngRaceID, RaceCourse& out) {
  out = RaceCourse{};
  out.read = true;
  const double day = basFunction::RaceIDDate(lngRaceID);
  const qint32 dayFrom = basFunction::GetRaceIDFrom(day);
  // Rows held back during the last day asked for are older than the new day and now join the sums.
  // They must go in before the loop below adds later rows, or the race order would break.
  if (day != day_) {
    // The rows of the day before (its races count from this day on).
    for (const auto& [boat, e] : today_) {
      if (e.RaceID < dayFrom) {
        tally_.Add(e);
        form_.Add(e);
        motor_.Add(e);
        ratings_.Add(e);
      }
    }
    today_.clear();
    day_ = day;
  }
  // The rows of the days before the race's day into the sums; those of the
  // race's day wait for the next day.
  for (; !rows_.Eof(); rows_.MoveNext()) {
    const qint32 id = rows_.IntValue(1);
    // The cursor stays on this row, and the next call takes it up from there. Since the recordset
    // runs forward, asking for an earlier race would find its rows already passed.
    if (id > lngRaceID) break;
    const CourseEntry e = Entry(rows_, 1);
    if (shared_ != nullptr && id >= shareFrom_ && id <= shareTo_) shared_->push_back({rows_.IntValue(0), e});
    if (id < dayFrom) {
      tally_.Add(e);
      form_.Add(e);
      motor_.Add(e);
      ratings_.Add(e);
    } else {
      today_.push_back({rows_.IntValue(0), e});
    }
  }
  // Each window is trimmed to its own length after the new rows are in. The bounds move with the
  // day, so further races of the same day drop nothing more.
  tally_.LetGoBefore(basFunction::GetRaceIDFrom(day - kCourseDays));
  form_.LetGoBefore(basFunction::GetRaceIDFrom(day - kFormDays));
  motor_.LetGoBefore(basFunction::GetRaceIDFrom(day - kMotorDays));
  // The first race of a day has already brought in all rows from before that day, so the ratings
  // hold for its other races. In most weeks' steps the start day stays put and Rate just adds the
  // new races; when it moves on, for example from 44814 to 44821 between days 45000 and 45001,
  // dropped rows make it learn from none.
  if (day != ratedDay_) {
    ratings_.LetGoBefore(basFunction::GetRaceIDFrom(RatingFromDay(day)));
    ratings_.Rate();
    ratedDay_ = day;
  }
  // The race's own racers and motors, from its rows.
  std::array<qint32, 6> toban{};
  std::array<int, 6> motor{};
  for (const auto& [boat, e] : today_) {
    if (e.RaceID == lngRaceID && boat >= 1 && boat <= 6) {
      toban[static_cast<size_t>(boat - 1)] = e.Toban;
      motor[static_cast<size_t>(boat - 1)] = e.Motor;
    }
  }
  const int jyo = basFunction::RaceIDJyo(lngRaceID);
  for (size_t b = 0; b < 6; ++b) {
    // The motor is handled before the check on the racer, so a boat without a racer number still
    // gets its motor's figures.
    if (motor[b] > 0) {
      out.motor[b] = motor_.Of(MotorKey(jyo, motor[b]));
      out.motorRating[b] = ratings_.Of(MotorKey(jyo, motor[b]));
    }
    if (toban[b] == 0) continue;
    out.boat[b] = tally_.Of(toban[b]);
    out.term[b] = terms_.Racer(*db_, day, toban[b]);
    out.form[b] = form_.Of(toban[b]);
    out.rating[b] = ratings_.Of(toban[b]);
    out.placing[b] = ratings_.Placing(toban[b]);
  }
}

namespace {

// The ratings of `day` (the racers', their motors' and the racers'
// strengths for the places) from every racer's rows of the kRatingDays
// days before. The last day's are kept in the database, for as long as no
// entrant's row is written: the races of a day read alone one after
// another (a race card's arrows, a day's prints) learn them once, some 0.2
// s on five years of races. Keeping them is no part of the work asked for:
// a database that cannot be written to now (read only, or another program
// writing) is read again next time.
const QString kKeptRatingsKey = u"learn.ratings.2"_s;

const QStringList& KeptRatingsTables() {
  static const QStringList tables{u"Ｔ出走選手"_s};
  return tables;
}

std::optional<RatingTable> KeptRatings(vt::Database& db, double day) {
  QDataStream s(db.KeptValue(kKeptRatingsKey, KeptRatingsTables()));
  s.setVersion(QDataStream::Qt_6_0);
  double keptDay = 0;
  QByteArray table;
  s >> keptDay >> table;
  // The day is written and read back as a double, so the exact comparison holds. An empty value
  // fails the read and also ends here.
  if (s.status() != QDataStream::Ok || keptDay != day) return std::nullopt;
  return RatingTable::Load(table);
}

void KeepRatings(vt::Database& db, double day, const RatingTable& ratings) {
  QByteArray value;
  QDataStream s(&value, QIODevice::WriteOnly);
  s.setVersion(QDataStream::Qt_6_0);
  s << day << ratings.Save();
  try {
    db.KeepValue(kKeptRatingsKey, KeptRatingsTables(), value);
  } catch (const vt::VbError&) {
    // Learned again next time.
  }
}

RatingTable RatingsOfDay(vt::Database& db, double day) {
  // A kept table serves the whole day, whichever race is asked for, because the ratings depend on
  // the day alone.
  if (std::optional<RatingTable> kept = KeptRatings(db, day)) return std::move(*kept);
  RatingTable ratings;
  // Reads the span CourseScan holds for the same day, with just the columns RatingTable::Add uses.
  // The order matters, as each race is rated with what the earlier ones taught.
  vt::Recordset rs = db.OpenRecordset(
      u"SELECT レースＩＤ, 登録番号, 進入コース, 着順, モーター番号 FROM Ｔ出走選手"
      u" WHERE レースＩＤ Between %1 And %2 ORDER BY レースＩＤ, 艇番"_s
          .arg(basFunction::GetRaceIDFrom(RatingFromDay(day)))
          .arg(basFunction::GetRaceIDFrom(day) - 1),
      vt::RecordsetType::ForwardOnly);
  for (; !rs.Eof(); rs.MoveNext()) {
    CourseEntry e;
    e.RaceID = rs.IntValue(0);
    e.Toban = Int(rs, 1).valueOr(0);
    const int course = Int(rs, 2).valueOr(0);
    e.Course = course >= 1 && course <= 6 ? course : 0;
    e.Chakujun = Int(rs, 3);
    e.Motor = Int(rs, 4).valueOr(0);
    ratings.Add(e);
  }
  rs.Close();
  ratings.Rate();
  KeepRatings(db, day, ratings);
  return ratings;
}

}  // namespace

// Each window ends at the id before the race day's first one, which keeps out the race itself and
// the earlier races of its day. The history query joins the race's entrants to their own past
// rows, so racers who are not in the race are not read for the tallies.
void ReadRaceCourse(vt::Database& db, qint32 lngRaceID, RaceCourse& out) {
  out = RaceCourse{};
  out.read = true;
  const double day = basFunction::RaceIDDate(lngRaceID);
  const qint32 from = basFunction::GetRaceIDFrom(day - kCourseDays);
  const qint32 to = basFunction::GetRaceIDFrom(day) - 1;
  vt::Recordset rs = db.OpenRecordset(
      u"SELECT e.艇番, h.レースＩＤ, h.登録番号, h.進入コース, h.着順, h.Ｓタイミング, h.Ｓ順位,"
      u" h.選手着順点, h.モーター番号, h.展示タイム順位, h.決まり手コード"
      u" FROM Ｔ出走選手 AS e INNER JOIN Ｔ出走選手 AS h ON e.登録番号 = h.登録番号"
      u" WHERE e.レースＩＤ = %1 And h.レースＩＤ Between %2 And %3 ORDER BY h.レースＩＤ, h.艇番"_s
          .arg(lngRaceID)
          .arg(from)
          .arg(to),
      vt::RecordsetType::ForwardOnly);
  CourseTally tally;
  FormTally form;
  for (; !rs.Eof(); rs.MoveNext()) {
    const CourseEntry e = Entry(rs, 1);
    tally.Add(e);
    form.Add(e);
  }
  rs.Close();
  // The query already starts at the course window, so that tally needs no trimming; the form tally
  // got the same rows and is cut to its shorter span. This works from the front and needs the
  // query's race order.
  form.LetGoBefore(basFunction::GetRaceIDFrom(day - kFormDays));
  // The motors' rows: the venue's races of the kMotorDays days before (in
  // no order: every one of them counts).
  const int jyo = basFunction::RaceIDJyo(lngRaceID);
  MotorTally motors;
  vt::Recordset mrs = db.OpenRecordset(
      u"SELECT "_s + kColumns +
          u" FROM Ｔ出走選手 WHERE レースＩＤ In (SELECT レースＩＤ FROM Ｔレース WHERE 場コード = %1"
          u" And レースＩＤ Between %2 And %3)"_s.arg(jyo)
              .arg(basFunction::GetRaceIDFrom(day - kMotorDays))
              .arg(to),
      vt::RecordsetType::ForwardOnly);
  for (; !mrs.Eof(); mrs.MoveNext()) motors.Add(Entry(mrs, 0));
  mrs.Close();
  const RatingTable ratings = RatingsOfDay(db, day);
  const QString racers = u"SELECT 登録番号 FROM Ｔ出走選手 WHERE レースＩＤ = %1"_s.arg(lngRaceID);
  // Reads the entrants' rows alone, where TermTable would load the whole term for the sake of many
  // races.
  const QHash<qint32, TermRecord> term = ReadTerm(db, day, u" And 登録番号 In ("_s + racers + u')');
  vt::Recordset own = db.OpenRecordset(
      u"SELECT 艇番, 登録番号, モーター番号 FROM Ｔ出走選手 WHERE レースＩＤ = %1"_s.arg(lngRaceID),
      vt::RecordsetType::ForwardOnly);
  for (; !own.Eof(); own.MoveNext()) {
    const int boat = own.IntValue(0);
    const qint32 toban = own.IntValue(1);
    const int motor = Int(own, 2).valueOr(0);
    if (boat >= 1 && boat <= 6 && motor > 0) {
      out.motor[static_cast<size_t>(boat - 1)] = motors.Of(MotorKey(jyo, motor));
      out.motorRating[static_cast<size_t>(boat - 1)] = ratings.Of(MotorKey(jyo, motor));
    }
    if (boat < 1 || boat > 6 || toban == 0) continue;
    out.boat[static_cast<size_t>(boat - 1)] = tally.Of(toban);
    out.term[static_cast<size_t>(boat - 1)] = term.value(toban);
    out.form[static_cast<size_t>(boat - 1)] = form.Of(toban);
    out.rating[static_cast<size_t>(boat - 1)] = ratings.Of(toban);
    out.placing[static_cast<size_t>(boat - 1)] = ratings.Placing(toban);
  }
  own.Close();
}

namespace {

void SetFormFigures(basYosoCommon::YosoSenshu& s, const FormRecord& f) {
  s.FormRaces = f.races;
  s.FormTenSum = f.tenSum;
  s.FormSTKaisu = f.stCount;
  s.FormSTSum = f.stSum;
}

}  // namespace

// When `c` was not made for a race the records are left alone, `CourseRead` included. Otherwise a
// boat without any rows is still marked as read, with zeros, and array position b stands for boat
// b + 1.
void SetCourseFigures(basYosoCommon::YosoSenshuArray& senshu, const RaceCourse& c) {
  if (!c.read) return;
  for (size_t b = 0; b < 6; ++b) {
    basYosoCommon::YosoSenshu& s = senshu[b];
    const CourseRecord& r = c.boat[b];
    s.CourseRead = true;
    s.CourseTotal = r.total;
    SetFormFigures(s, c.form[b]);
    s.MotorTenjiRaces = c.motor[b].races;
    s.MotorTenjiSum = c.motor[b].rankSum;
    s.MotorTenRaces = c.motor[b].finishes;
    s.MotorTenSum = c.motor[b].tenSum;
    s.AttackWins = r.attackWins;
    s.MakuriWins = r.makuriWins;
    s.Rating = c.rating[b].value;
    s.RatingRaces = c.rating[b].races;
    s.MotorRating = c.motorRating[b].value;
    s.MotorRatingRaces = c.motorRating[b].races;
    s.Placing = c.placing[b].value;
    s.PlacingRaces = c.placing[b].races;
    const int course = s.Course.hasValue() ? s.Course.value() : 0;
    // Cleared before any early exit, so no figures of a course set earlier remain. The sum of
    // entries below also needs to start from a fresh value.
    s.TermCourse = basYosoCommon::TermCourseFigures{};
    // Without a predicted course the figures per course are zeroed, while the form, motor and
    // rating figures set above stay, as they do not depend on the course.
    if (course < 1 || course > 6) {
      s.CourseKaisu = s.CourseNiren = s.CourseSTKaisu = s.CourseSTSum = s.CourseFirsts = s.CourseSanren = 0;
      continue;
    }
    const auto k = static_cast<size_t>(course - 1);
    s.CourseKaisu = r.starts[k];
    s.CourseNiren = r.niren[k];
    s.CourseFirsts = r.firsts[k];
    s.CourseSanren = r.sanren[k];
    s.CourseSTKaisu = r.stCount[k];
    s.CourseSTSum = r.stSum[k];
    const TermRecord& t = c.term[b];
    if (t.known) {
      basYosoCommon::TermCourseFigures& f = s.TermCourse;
      f.Known = true;
      // The total runs over all six courses, while the fields after it take the predicted course
      // alone; for course 4 that is index 3.
      for (int e : t.entries) f.TotalEntries += e;
      f.Entries = t.entries[k];
      f.Starts = t.starts[k];
      f.Firsts = t.firsts[k];
      f.Seconds = t.seconds[k];
      f.ST = t.st[k];
      f.SJuni = t.sJuni[k];
    }
  }
}

void MakeCourseFigures(const LearnModel& model, basYosoCommon::YosoSenshuArray& senshu,
                       const basYosoCommon::YosoRows& rsKaisaiRace) {
  // One record already marked is enough to stop, as SetCourseFigures marks all six together. This
  // avoids a second read and keeps figures that a CourseScan put in.
  for (const basYosoCommon::YosoSenshu& s : senshu) {
    if (s.CourseRead) return;
  }
  // Asked before anything is read, so a model that gives these figures no weight costs no query.
  if (!WeighsCourseFigures(model) || basData::RaceDatabase.IsNothing()) return;
  const int column = rsKaisaiRace.FindColumn(u"レースＩＤ"_s);
  if (column < 0) return;
  const vt::Variant id = rsKaisaiRace.Value(column);
  if (id.isNull()) return;
  RaceCourse c;
  ReadRaceCourse(basData::RaceDatabase, id.toInt(), c);
  SetCourseFigures(senshu, c);
}

}  // namespace basYosoLearn

/*
 * Makes, from one seed and the made-up vendor data, a run of days of racing as public files would
 * show them: each day's program and results, and a term's handbook of racers. The walk's engine
 * goes through the days in date order. On each day every raced venue starts a meeting when one is
 * due, draws up the program from what is known so far, then runs the races and feeds their results
 * back into riders, motors and boats. Later programs depend on that shared state, so days cannot
 * be skipped or made out of order. Random streams are keyed by hashes of the seed, a tag and the
 * thing drawn for, which keeps one part's draws from disturbing another's.
 */
#include "publiccalendar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <tuple>
#include <unordered_map>

#include "common/basData.h"
#include "data/basImport.h"
#include "platform/dayserial.h"
#include "seededrandom.h"
#include "vendordata.h"

using namespace Qt::StringLiterals;

namespace vtgen {

namespace {

using pubdata::HandbookRecord;
using pubdata::ProgramEntrant;
using pubdata::ProgramRace;
using pubdata::ProgramVenue;
using pubdata::ResultEntrant;
using pubdata::ResultRace;
using pubdata::ResultVenue;

constexpr int kVenues = 24;
constexpr int kRaces = 12;
constexpr int kBoats = 6;

// The parts of the hashes, one per use, so that each draws from its own
// stream.
enum : qint64 {
  // The tags go into the hashes as numbers (301, 302 and so on up to 312), so a tag inserted in
  // the middle or moved changes every stream keyed by the tags that shift. New ones belong at the
  // end.
  kTagPool = 301,
  kTagBranch,
  kTagBirthplace,
  kTagTerm,
  kTagLocal,
  kTagMeeting,
  kTagDay,
  kTagVenue,
  kTagMotor,
  kTagBoat,
  kTagIdle,
  kTagWeather,
};

// Finish codes of the results (publicfiles.h).
constexpr int kS0 = 10, kS1 = 11, kS2 = 12, kF = 13, kL0 = 14, kL1 = 15, kK0 = 16, kK1 = 17;
// Negative because 0 already means "still racing" in RunRace's code array; it is turned into
// finish 0 when the result lines are written.
constexpr int kLeft = -1;  // the boat left when the race was not established ("00")

// The sum of four uniform numbers has mean 2 and variance 4/12; taking off 2 and multiplying by
// the square root of 3 gives mean 0 and variance 1. The result stays within about -3.46 to 3.46,
// so no extreme outliers occur.
double Gauss(Rng& rng) { return (rng.Real() + rng.Real() + rng.Real() + rng.Real() - 2.0) * 1.7320508; }

// A Fisher-Yates shuffle from the back. The order std::shuffle gives is left to each standard
// library, while this one depends on the stream alone. Vectors of none or one element take no
// draw.
template <class T>
void Shuffle(Rng& rng, std::vector<T>& v) {
  for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[rng.Next() % i]);
}

// An index drawn with the chances `w` (zeros never), -1 when all are zero.
int Draw(Rng& rng, const double* w, int n) {
  double total = 0;
  for (int i = 0; i < n; ++i) total += w[i];
  // Returns before drawing, so an exhausted set of weights does not advance the stream.
  if (total <= 0) return -1;
  // Example: weights 2, 0, 3 and a draw of 0.5 give x = 2.5; taking off 2 leaves 0.5, the zero is
  // skipped, and taking off 3 goes below 0, so index 2 is chosen.
  double x = rng.Real() * total;
  int last = -1;
  for (int i = 0; i < n; ++i) {
    if (w[i] <= 0) continue;
    last = i;
    x -= w[i];
    if (x < 0) return i;
  }
  // Reached when rounding leaves x at 0 or just above after the last weight; the last index with a
  // positive weight is then the right answer.
  return last;
}

// ------------------------------------------------------------ terms

// Racer terms as the program numbers them, as one running index.
int TermIndex(int year, int ki) { return year * 2 + ki - 1; }
// Undoes TermIndex: 2024 term 2 is 4049, and 4049 / 2 = 2024, 4049 % 2 + 1 = 2. The running index
// lets t - 1 step over a year's end: 4048 (2024 term 1) goes back to 4047 (2023 term 2).
int TermYear(int t) { return t / 2; }
int TermKi(int t) { return t % 2 + 1; }
int TermOf(double date) {
  int year = 0, ki = 0;
  basImport::GetKiFromDate(date, year, ki);
  return TermIndex(year, ki);
}
// The days a term's statistics are counted over.
std::pair<double, double> TermPeriod(int t) {
  // Example: 2024 term 1 counts 1 November 2023 to 30 April 2024, and 2024 term 2 counts 1 May to
  // 31 October 2024, so successive terms leave no gap.
  const int y = TermYear(t);
  return TermKi(t) == 1 ? std::pair{vt::ToSerial(y - 1, 11, 1), vt::ToSerial(y, 4, 30)}
                        : std::pair{vt::ToSerial(y, 5, 1), vt::ToSerial(y, 10, 31)};
}

// The racers raced in term t: the term's racers, or that many of them.
std::vector<int> PoolOf(quint64 seed, const VendorData& vd, int racers, int t) {
  std::vector<int> ids = vd.RacerIds(TermYear(t), TermKi(t));
  // A limit of 0 or less means no limit, and a smaller one is raised to 120, so that a meeting of
  // about 40 riders can still be filled.
  const size_t n = racers <= 0 ? ids.size() : static_cast<size_t>(std::max(120, racers));
  if (n < ids.size()) {
    // Racers are ranked by a hash without the term in it, so a racer who makes the cut in one term
    // tends to make it in the next as well. The id settles equal hashes.
    std::sort(ids.begin(), ids.end(), [seed](int a, int b) {
      return std::pair(Hash(seed, {a, kTagPool}), a) < std::pair(Hash(seed, {b, kTagPool}), b);
    });
    ids.resize(n);
    // Back to ascending ids: the handbook lists its records in this order, and StartMeeting takes
    // its random draws in it.
    std::sort(ids.begin(), ids.end());
  }
  return ids;
}

// The venues raced: all, or one per 70 racers.
std::vector<int> VenuesOf(quint64 seed, int racers) {
  std::vector<int> v(kVenues);
  std::iota(v.begin(), v.end(), 1);
  if (racers <= 0) return v;
  std::sort(v.begin(), v.end(), [seed](int a, int b) {
    return std::pair(Hash(seed, {a, kTagVenue}), a) < std::pair(Hash(seed, {b, kTagVenue}), b);
  });
  // Example: a limit of 700 racers gives 10 venues, the minimum of 120 gives one, and 1680 or more
  // gives all 24.
  v.resize(std::clamp(std::max(120, racers) / 70, 1, kVenues));
  std::sort(v.begin(), v.end());
  return v;
}

// ------------------------------------------------------------ texts

struct Branch {
  const char16_t* name;
  int ken;     // prefecture code
  int weight;  // racers in a thousand and some
};
// The branches, with about as many racers as they have.
const Branch kBranches[] = {{u"福岡", 40, 208}, {u"東京", 13, 191}, {u"愛知", 23, 135}, {u"大阪", 27, 118},
                            {u"埼玉", 11, 97},  {u"岡山", 33, 89},  {u"静岡", 22, 85},  {u"山口", 35, 81},
                            {u"広島", 34, 79},  {u"群馬", 10, 76},  {u"香川", 37, 65},  {u"佐賀", 41, 63},
                            {u"長崎", 42, 60},  {u"兵庫", 28, 60},  {u"福井", 18, 52},  {u"三重", 24, 52},
                            {u"徳島", 36, 50},  {u"滋賀", 25, 45}};

// Picks by cumulative weight from a hash of the racer alone, so a racer keeps the same branch in
// every term. The weights sum to 1606; a pick of 250 passes the first branch (250 - 208 = 42) and
// lands in the second, as 42 is below 191.
const Branch& BranchOf(quint64 seed, int id) {
  int total = 0;
  for (const Branch& b : kBranches) total += b.weight;
  int pick = static_cast<int>(Hash(seed, {id, kTagBranch}) % static_cast<quint64>(total));
  for (const Branch& b : kBranches) {
    if (pick < b.weight) return b;
    pick -= b.weight;
  }
  return kBranches[0];
}

// 出身地: mostly the prefecture of the branch ("静岡", "神奈川"; the
// handbook prints "静　岡").
QString Birthplace(quint64 seed, int id) {
  Rng rng(Hash(seed, {id, kTagBirthplace}));
  return basData::GetShibuName(rng.Chance(0.75) ? BranchOf(seed, id).ken : rng.Uniform(1, 47));
}

// A number in full-width digits, as titles print it.
QString Wide(int n) {
  // Takes numbers of 0 or more, as each character is shifted on the assumption that it is a digit:
  // 12 becomes "１２".
  QString s = QString::number(n);
  for (QChar& c : s) c = QChar(c.unicode() - u'0' + 0xFF10);
  return s;
}

// A name as the public files spell it: no character outside the common set.
QString PublicSpelling(QString name) {
  name.replace(u'髙', u'高');
  name.replace(u'﨑', u'崎');
  return name;
}

// A name as the program prints it: four characters, with blanks between
// surname and given name when they are fewer ("森　照夫", "鵜飼菜穂").
QString ProgramName(const QString& name) {
  // Expects the name to hold one full-width blank between surname and given name. A name of five
  // characters without the blank loses its last one; a name of three gets one blank, a name of two
  // gets two.
  const qsizetype blank = name.indexOf(u'　');
  const QString sur = name.left(blank), given = name.mid(blank + 1);
  const qsizetype n = sur.size() + given.size();
  return n >= 4 ? QString(sur + given).left(4) : QString(sur + QString(4 - n, u'　') + given);
}

// The birthday itself counts as completed: someone born on 1 May 2000 is 23 on 30 April 2024 and
// 24 the day after.
int AgeOn(double birth, double date) {
  int age = vt::Year(date) - vt::Year(birth);
  if (std::pair(vt::Month(date), vt::Day(date)) < std::pair(vt::Month(birth), vt::Day(birth))) --age;
  return age;
}

// ------------------------------------------------------------ racers

// How much the courses favour their boats (course 1 wins about half the
// races).
constexpr std::array<double, 6> kCourseWeight = {7.5, 1.6, 1.35, 1.15, 0.6, 0.25};
// Points by place, from index 0 for the winner. Both the handbook's win rate and the ranking of
// riders within a meeting score with these.
constexpr std::array<int, 6> kPoints = {10, 8, 6, 4, 2, 1};

// A racer's weight in a race against others of the same course, from their
// skill 0..1.
double StrengthOf(double skill) { return std::exp(3.0 * (skill - 0.5)); }

// The place (0-based) of a racer in course c against five racers of any
// skill.
int DrawPlace(Rng& rng, int c, double strength) {
  // Draws the finish place by place, setting each drawn boat's weight to 0, until course c comes
  // up; the round in which it does is its place. All six weights start positive, so each of the
  // six rounds finds a boat.
  std::array<double, 6> w{};
  for (int o = 0; o < kBoats; ++o) w[o] = kCourseWeight[o] * (o == c ? strength : StrengthOf(rng.Real()));
  for (int place = 0; place < kBoats; ++place) {
    const int x = Draw(rng, w.data(), kBoats);
    if (x == c) return place;
    w[x] = 0;
  }
  return kBoats - 1;
}

// A racer's handbook record together with what the races need. MakeTermRacer derives both from the
// same skill, so that the strength shown in the races fits the rates printed.
struct TermRacer {
  HandbookRecord record;
  double strength = 1;
  int twoRate = 0;  // 全国2連率 as the program prints it (hundredths of a percent)
};

// A racer of term t with the statistics of its period; `earlier` are the
// racers of the three terms before (ascending).
TermRacer MakeTermRacer(quint64 seed, const VendorData& vd, int id, int t,
                        const std::array<std::vector<int>, 3>& earlier) {
  const vtx::SenshuRecord v = vd.Racer(id, TermYear(t), TermKi(t));
  // Keyed by racer and term, so that Handbook and the walk arrive at the same record
  // independently. Every draw below comes from this one stream, and one added or moved changes all
  // values after it.
  Rng rng(Hash(seed, {id, kTagTerm, t}));
  // Maps a rate of 150 to skill 0 and 750 to skill 1; 450 gives 0.5, which StrengthOf turns into a
  // strength of exactly 1.
  const double skill = std::clamp((v.勝率 - 150) / 600.0, 0.0, 1.0);
  TermRacer out;
  out.strength = StrengthOf(skill);
  HandbookRecord& r = out.record;
  r.toban = id;
  r.name = PublicSpelling(v.名前);
  r.kana = v.フリガナ;
  r.shibu = QString::fromUtf16(BranchOf(seed, id).name);
  r.kyu = v.級コード;
  r.birthDate = v.生年月日.serial;
  r.sex = v.性別コード;
  std::tie(r.periodFrom, r.periodTo) = TermPeriod(t);
  // The age is that of the day after the period ends, not of the day the file is made.
  r.age = AgeOn(r.birthDate, r.periodTo + 1);
  r.height = v.身長 == 255 ? 165 : v.身長;
  r.weight = v.体重;
  r.blood = v.血液型コード == 255 ? 0 : v.血液型コード;
  // The handbook's label runs one half-year ahead of the program's numbering: 2024 term 1 is
  // labelled year 2024, term 2, and 2024 term 2 is labelled year 2025, term 1.
  r.labelYear = TermKi(t) == 1 ? TermYear(t) : TermYear(t) + 1;
  r.labelTerm = TermKi(t) == 1 ? 2 : 1;
  r.yoseiki = v.養成期;
  r.birthplace = Birthplace(seed, id);
  for (int i = 0; i < 3; ++i) {
    const int p = t - 1 - i;
    // earlier[i] must hold the ids of term t - 1 - i in ascending order, as the binary search
    // relies on it. A racer absent from that term keeps the default class, which the previous
    // ability below tests as 0.
    if (std::binary_search(earlier[i].begin(), earlier[i].end(), id)) {
      r.previousKyu[i] = vd.Racer(id, TermYear(p), TermKi(p)).級コード;
    }
  }
  r.ability = Clamp<int>(4000 + skill * 3500 + Gauss(rng) * 150, 3000, 9000);
  r.previousAbility = r.previousKyu[0] != 0 ? Clamp<int>(r.ability + Gauss(rng) * 200, 3000, 9000) : 0;
  // Leaves counts and rates at their defaults. MakeDay allows for it: such a racer gets no local
  // rates and an assumed average start of 18.
  if (rng.Chance(0.03)) return out;  // no start in the term
  // Indexed by class code less 1, so the code must be 1 to 4. Class 1 gets 90 to 130 starts in a
  // term, class 4 gets 40 to 100.
  static constexpr int kStartsFrom[] = {90, 85, 80, 40}, kStartsTo[] = {130, 125, 120, 100};
  const int starts = rng.Uniform(kStartsFrom[r.kyu - 1], kStartsTo[r.kyu - 1]);
  r.avgST = Clamp<int>(20 - 7 * skill + rng.Uniform(-2, 2), 8, 30);
  std::array<double, 6> courseChance{};
  // Better racers get the inner courses more often: at skill 1 the weights run from about 2.12 for
  // course 1 down to 0.47 for course 6, and at skill 0.5 they are all 1.
  for (int c = 0; c < kBoats; ++c) courseChance[c] = std::exp(-(c - 2.5) * (skill - 0.5) * 0.6);
  int points = 0;
  for (int i = 0; i < starts; ++i) {
    pubdata::HandbookCourse& hc = r.courses[Draw(rng, courseChance.data(), kBoats)];
    // One draw decides the kind of start, and each bound below is cumulative: up to 0.005 is a
    // flying start, the next 0.0002 an L0, and so on. The last branch, an ordinary finish with a
    // place, takes the remaining 98.47 percent.
    const double u = rng.Real();
    if (u < 0.005) {
      ++hc.f;
    } else if (u < 0.0052) {
      ++(rng.Chance(0.5) ? hc.l0 : r.noCourseL0);
    } else if (u < 0.0054) {
      ++(rng.Chance(0.5) ? hc.l1 : r.noCourseL1);
    } else if (u < 0.0070) {
      ++(rng.Chance(0.2) ? hc.k0 : r.noCourseK0);
    } else if (u < 0.0075) {
      ++(rng.Chance(0.2) ? hc.k1 : r.noCourseK1);
    } else if (u < 0.0105) {
      ++hc.s0;
    } else if (u < 0.0145) {
      ++hc.s1;
    } else if (u < 0.0153) {
      ++hc.s2;
    } else {
      // hc refers into r.courses, so its distance from the first element is the 0-based course
      // that was drawn.
      const int place = DrawPlace(rng, static_cast<int>(&hc - r.courses.data()), out.strength);
      ++hc.places[place];
      points += kPoints[place];
    }
  }
  for (int c = 0; c < kBoats; ++c) {
    pubdata::HandbookCourse& hc = r.courses[c];
    // The noCourse counters stay out of these sums, and therefore out of the racer's starts as
    // well.
    hc.entries = std::accumulate(hc.places.begin(), hc.places.end(), 0) + hc.f + hc.l0 + hc.l1 + hc.k0 +
                 hc.k1 + hc.s0 + hc.s1 + hc.s2;
    // Skips a course never taken, which would otherwise divide by zero below; its rates stay at
    // their defaults.
    if (hc.entries == 0) continue;
    hc.twoRate = Clamp<int>(1000.0 * (hc.places[0] + hc.places[1]) / hc.entries, 0, 1000);
    hc.avgST = Clamp<int>(r.avgST + rng.Uniform(-2, 2), 1, 40);
    hc.avgSRank = Clamp<int>(350 - 200 * (skill - 0.5) + (c - 2.5) * 10 + rng.Uniform(-40, 40), 100, 600);
    r.starts += hc.entries;
    r.firsts += hc.places[0];
    r.seconds += hc.places[1];
  }
  if (r.starts > 0) {
    r.winRate = Clamp<int>(100.0 * points / r.starts, 0, 1000);
    // The same share at two scales: 30 first and second places in 120 starts give 250 here, in
    // tenths of a percent for the handbook, and 2500 below, in hundredths for the program.
    r.twoRate = Clamp<int>(1000.0 * (r.firsts + r.seconds) / r.starts, 0, 1000);
    out.twoRate = Clamp<int>(10000.0 * (r.firsts + r.seconds) / r.starts, 0, 10000);
  }
  r.finals = Clamp<int>(skill * skill * rng.Uniform(0, 10), 0, 99);
  // Wins stay well below the finals reached: 6 finals at skill 0.8 allow at most 2 wins, as 6 *
  // 0.8 * 0.6 = 2.88 is cut to 2.
  r.wins = r.finals > 0 ? rng.Uniform(0, static_cast<int>(r.finals * skill * 0.6)) : 0;
  return out;
}

// ------------------------------------------------------------ meetings

QString MeetingTitle(const MeetingFacts& f, bool women) {
  static const char16_t* const kGradeMark[] = {u"ＳＧ", u"ＧⅠ", u"ＧⅡ", u"ＧⅢ", u""};
  static const char16_t* const kSg[] = {
      u"ボートレースクラシック", u"ボートレースオールスター", u"グランドチャンピオン", u"オーシャンカップ",
      u"ボートレースメモリアル", u"ボートレースダービー",     u"チャレンジカップ",     u"グランプリ"};
  const QString n = Wide(f.number);
  // A women's series (classification 2) counts as a series only when the meeting really got a
  // women's field; StartMeeting must therefore choose the riders before it asks for the title.
  const bool series = f.classification != 0 && (f.classification != 2 || women);
  // A women's series that found no women races as a plain meeting.
  const QString cup = f.classification != 0 && !series ? u"市民杯"_s : f.cup;
  QString body;
  if (f.grade == 1) {
    body = u"第"_s + n + u"回"_s + QString::fromUtf16(kSg[f.number % 8]);
  } else if (f.grade == 2) {
    // A cup name that already holds 記念 is left out, since the anniversary wording has just said
    // it.
    body = u"開設"_s + n + u"周年記念"_s + (cup.contains(u"記念") ? QString() : cup);
  } else if (series) {
    body = cup + u"第"_s + n + u"戦"_s;
  } else {
    body = f.grade == 5 ? u"第"_s + n + u"回"_s + cup + u"競走"_s : cup;
  }
  if (women && f.classification != 2) body = u"オールレディース"_s + body;
  // The limit of 25 characters includes the grade mark, so a long title loses its end. The grade
  // must be 1 to 5 for the mark's index.
  return QString(QString::fromUtf16(kGradeMark[f.grade - 1]) + body).left(25);
}

// One racer's part in a meeting. Elsewhere riders are named by their index in MeetingRun::riders,
// not by racer number.
struct Rider {
  int toban = 0;
  int weight = 0;
  int motor = 0, boat = 0;
  // -1 equals no date, so a rider without an exchange never matches the comparisons with the day.
  double exchangeDate = -1;  // the day the motor is exchanged after the program went out
  int exchangeMotor = 0;
  // Two characters for each of days 1 to 6, blank where there was no ride: day 3 uses positions 4
  // and 5.
  QByteArray konsetu = QByteArray(12, ' ');
  int points = 0, rides = 0;
  bool excluded = false;  // F, L1 or K1 in this meeting: out of the semi-finals and the final
};

// Lives from StartMeeting to EndMeeting. The meeting pointer refers to the vendor data's own
// entry, so that list has to stay in place for as long as the run exists.
struct MeetingRun {
  const Meeting* meeting = nullptr;
  MeetingFacts facts;
  QString title;
  bool women = false;
  int term = 0;
  std::vector<double> raceDays;
  double gapDay = -1;  // the day lost to a cancellation
  std::vector<Rider> riders;
  // Index 0 is 10R and index 2 is 12R. An entry stays empty when its semi-final was cancelled or
  // had no finisher, and a dead heat for second can put three riders in it.
  std::array<std::vector<int>, 3> semiTop;  // riders placed 1st and 2nd in the semi-finals 10R..12R
};

// Starts and top2 are the record the program prints; quality is the hidden value, 0.5 being
// average, that acts on the races.
struct Machine {
  int starts = 0, top2 = 0;
  double quality = 0.5;
};

// In hundredths of a percent: 30 of 120 gives 2500. A machine without starts shows 0.
int TwoRateOf(const Machine& m) {
  return m.starts == 0 ? 0 : Clamp<int>(10000.0 * m.top2 / m.starts, 0, 10000);
}

struct VenueState {
  int jyo = 0;
  int timeKind = 1;  // 0 morning, 1 day, 2 night
  // -1 until the venue's first meeting in the walk, which tells StartMeeting to give the machines
  // a past.
  double renewal = -1;
  int motorFirst = 1, motorCount = 60, boatFirst = 11, boatCount = 60;
  std::map<int, Machine> motors, boats;
  size_t next = 0;  // the venue's next meeting in VendorData::Meetings
  std::unique_ptr<MeetingRun> run;
};

// The riders' order in their meeting so far: the best average of points
// first, those out of the prize races last.
std::vector<int> Ranking(const MeetingRun& run) {
  std::vector<int> order(run.riders.size());
  std::iota(order.begin(), order.end(), 0);
  // The divisor is at least 1, so riders who have not raced yet average 0. On equal averages the
  // stable sort keeps the order of entry, which is that of StartMeeting's priority.
  auto average = [&](int i) { return run.riders[i].points / std::max(1.0, double(run.riders[i].rides)); };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    if (run.riders[a].excluded != run.riders[b].excluded) return !run.riders[a].excluded;
    return average(a) > average(b);
  });
  return order;
}

struct Fixed {
  int race;  // 0-based
  int boat;  // 0-based
  int rider;
};

// The six riders of each race (boats 1..6 in order): the fixed places, then
// every rider once or twice in all (those of the fixed races rather once), a
// few races apart where it can be.
std::array<std::array<int, 6>, 12> Assign(Rng& rng, int riders, const std::vector<Fixed>& fixed) {
  // Fills 72 places with indices of riders. Callers need to give at least six riders, as a place
  // for which nobody is left stays at -1.
  std::array<std::array<int, 6>, 12> slot{};
  for (auto& race : slot) race.fill(-1);
  std::vector<std::vector<int>> rides(riders);
  std::vector<int> quota(riders, 2);
  for (const Fixed& f : fixed) {
    slot[f.race][f.boat] = f.rider;
    // Entered before any free place is filled, so that the tests `in` and `apart` already see a
    // rider's fixed race late in the day, such as the final in 12R.
    rides[f.rider].push_back(f.race);
    quota[f.rider] = std::max(0, quota[f.rider] - 1);
  }
  const int need = kRaces * kBoats - static_cast<int>(fixed.size());
  int total = std::accumulate(quota.begin(), quota.end(), 0);
  // Raises quotas when two rides each are not enough: 30 riders without fixed races have 60 rides,
  // so the first 12 get a third.
  for (int i = 0; total < need; i = (i + 1) % riders, ++total) ++quota[i];
  std::vector<int> order(riders);
  std::iota(order.begin(), order.end(), 0);
  Shuffle(rng, order);
  // Puts riders with a fixed race first, so that they are the first to lose their second ride
  // below.
  std::stable_partition(order.begin(), order.end(), [&](int i) { return !rides[i].empty(); });
  // Takes off surplus rides: 40 riders without fixed races have a quota of 80 for 72 places, so 8
  // are cut to one ride. The first pass leaves one ride to those without a fixed race; later
  // passes may go down to 0.
  for (int pass = 0; pass < 3 && total > need; ++pass) {
    for (int i : order) {
      if (total == need) break;
      if (quota[i] > (pass == 0 && rides[i].empty() ? 1 : 0)) --quota[i], --total;
    }
  }
  // At least three races on: 2R and 5R will do, 2R and 4R will not. This is a preference in the
  // sort below, not a condition.
  auto apart = [&](int i, int r) {
    return std::all_of(rides[i].begin(), rides[i].end(), [r](int x) { return std::abs(x - r) >= 3; });
  };
  auto in = [&](int i, int r) { return std::find(rides[i].begin(), rides[i].end(), r) != rides[i].end(); };
  for (int r = 0; r < kRaces; ++r) {
    std::vector<int> free;
    for (int b = 0; b < kBoats; ++b) {
      if (slot[r][b] < 0) free.push_back(b);
    }
    std::vector<std::tuple<int, bool, double, int>> cand;  // quota, apart, chance, rider
    for (int i = 0; i < riders; ++i) {
      if (!in(i, r)) cand.emplace_back(quota[i], apart(i, r), rng.Real(), i);
    }
    // Descending order puts the riders with most rides left first, then those far enough from
    // their other races, then chance. Riders with no quota left stay at the end of the list, so
    // that a race can still be filled.
    std::sort(cand.begin(), cand.end(), std::greater<>());
    std::vector<int> chosen;
    for (size_t k = 0; k < free.size() && k < cand.size(); ++k) chosen.push_back(std::get<3>(cand[k]));
    // Keeps the boat numbers from following the order of the sort.
    Shuffle(rng, chosen);
    for (size_t k = 0; k < chosen.size(); ++k) {
      slot[r][free[k]] = chosen[k];
      rides[chosen[k]].push_back(r);
      quota[chosen[k]] = std::max(0, quota[chosen[k]] - 1);
    }
  }
  return slot;
}

QString RaceName(Rng& rng, const MeetingRun& run, int dayIndex, int race) {
  const int days = static_cast<int>(run.raceDays.size());
  const bool semiMeeting = run.meeting->semiFinal;
  // The tests run from the last day backwards, in the same order as in SpecialRaces, so that the
  // names 優勝戦, 準優勝戦 and ドリーム戦 fall on the races whose riders were fixed for them. A change here
  // needs the same change there.
  if (dayIndex == days - 1) {
    if (race == 12) return u"優勝戦"_s;
    if (race == 11) return u"特選"_s;
    if (race == 10) return rng.Chance(0.5) ? u"選抜"_s : u"特賞"_s;
    return race >= 8 && rng.Chance(0.3) ? u"一般選抜"_s : u"一般戦"_s;
  }
  if (semiMeeting && dayIndex == days - 2) {
    if (race >= 10) return u"準優勝戦"_s;
    return race == 9 ? u"特選"_s : u"一般戦"_s;
  }
  if (dayIndex == 0 && run.facts.grade <= 3 && race == 12) return u"ドリーム戦"_s;
  if (semiMeeting) {
    if (race <= 10) return u"予選"_s;
    return race == 11 || rng.Chance(0.5) ? u"予選特選"_s : u"予選特賞"_s;
  }
  if (race <= 10) return u"一般戦"_s;
  return race == 11 ? u"特選"_s : u"選抜戦"_s;
}

// ------------------------------------------------------------ races

struct Weather {
  int weather = 1, direction = 1, speed = 0, wave = 0;
};

// Code 1 is not among them, as RunRace writes it for a race without wind.
const std::vector<int> kDirections = {2, 23, 3, 43, 4, 45, 5, 25};

Weather DayWeather(Rng& rng, double date) {
  Weather w;
  const int month = vt::Month(date);
  const double u = rng.Real();
  // One draw, tested against rising bounds. Code 4 is possible from December to February alone,
  // where it takes the first 1 percent and leaves code 5 only 0.2 percent; in other months code 5
  // gets the full 1.2.
  w.weather = (month == 12 || month <= 2) && u < 0.01 ? 4 : u < 0.012 ? 5 : u < 0.09 ? 3 : u < 0.3 ? 2 : 1;
  w.direction = rng.Pick(kDirections);
  w.speed = rng.Uniform(0, 5) + (rng.Chance(0.15) ? rng.Uniform(1, 7) : 0);
  return w;
}

void NextRaceWeather(Rng& rng, Weather& w) {
  if (rng.Chance(0.03)) w.weather = rng.Chance(0.5) ? 1 : 2;
  if (rng.Chance(0.1)) w.direction = rng.Pick(kDirections);
  w.speed = std::clamp(w.speed + rng.Uniform(-1, 1), 0, 15);
  // The wave is made anew from the wind of the race. DayWeather leaves it at 0, so this function
  // has to run before the first race too.
  w.wave = std::clamp(w.speed + rng.Uniform(-1, 3), 0, 35);
}

// An entrant as the race takes them.
struct Starter {
  int toban = 0;
  QString name;
  int motor = 0, boat = 0;
  double strength = 1;
  double machine = 1;  // the motor's and boat's part
  int avgST = 15;
};

// Gives the place of a bet kind in ResultRace::sale. The code must be in the list, since an
// unknown one gives an index past the end.
int BetIndex(int shoshiki) {
  return static_cast<int>(
      std::find(pubdata::kShoshikiCodes.begin(), pubdata::kShoshikiCodes.end(), shoshiki) -
      pubdata::kShoshikiCodes.begin());
}

// Turns 0-based boats into the ticket's digits: {0, 2, 1} becomes 132.
int Digits(const std::vector<int>& boats) {
  int v = 0;
  for (int b : boats) v = v * 10 + b + 1;
  return v;
}

std::vector<int> Sorted(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// The odds of the race as its bettors saw them: the chances of every order
// of the first three among the boats not refunded, and of the combinations
// of each kind.
class Market {
 public:
  // Each further place is drawn from the weight that is left. With weights 4, 3, 2, 1, 0, 0 boat 1
  // wins with 0.4, 1-2 has 0.4 * 3/6 = 0.2 and 1-2-3 has 0.2 * 2/3 = 0.133. At least one weight
  // must be positive, or the total divides by zero.
  explicit Market(const std::array<double, 6>& w) {
    double total = 0;
    for (double x : w) total += x;
    for (int a = 0; a < kBoats; ++a) {
      first_[a] = w[a] / total;
      for (int b = 0; b < kBoats; ++b) {
        if (b == a || w[a] <= 0 || w[b] <= 0) continue;
        exacta_[a][b] = first_[a] * w[b] / (total - w[a]);
        for (int c = 0; c < kBoats; ++c) {
          if (c == a || c == b || w[c] <= 0) continue;
          const double p = exacta_[a][b] * w[c] / (total - w[a] - w[b]);
          trifecta_[a][b][c] = p;
          const int lo = std::min({a, b, c}), hi = std::max({a, b, c}), mid = a + b + c - lo - hi;
          // Every order of three adds to one trio and to the three pairs within it, so a trio
          // collects six orders and a wide pair every order that has both boats in the first
          // three.
          trio_[Key(lo, mid, hi)] += p;
          wide_[Key(lo, mid)] += p;
          wide_[Key(lo, hi)] += p;
          wide_[Key(mid, hi)] += p;
        }
        top2_[a] += exacta_[a][b];
        top2_[b] += exacta_[a][b];
      }
    }
  }
  // The chance of a combination of a kind (boats in order for the ordered
  // kinds, ascending for the others).
  double Chance(int shoshiki, const std::vector<int>& c) const {
    // Boats are 0-based. The kinds looked up by Key need them ascending, as only ascending keys
    // were filled. Any code without a case of its own is taken as the trio, 32.
    switch (shoshiki) {
      case 1: return first_[c[0]];
      case 2: return top2_[c[0]];
      case 21: return exacta_[c[0]][c[1]];
      case 22: return exacta_[c[0]][c[1]] + exacta_[c[1]][c[0]];
      case 23: return wide_[Key(c[0], c[1])];
      case 31: return trifecta_[c[0]][c[1]][c[2]];
      default: return trio_[Key(c[0], c[1], c[2])];
    }
  }
  // 1 + the combinations of the kind more likely than `c`.
  int Popularity(int shoshiki, const std::vector<int>& c) const {
    // Meant for the kinds of two or three boats; Pay asks it for no others. The comparison is
    // strict, so combinations of equal chance share a rank.
    const double p = Chance(shoshiki, c);
    const bool ordered = shoshiki == 21 || shoshiki == 31;
    const int size = shoshiki >= 31 ? 3 : 2;
    int rank = 1;
    std::vector<int> o(size);
    for (o[0] = 0; o[0] < kBoats; ++o[0]) {
      // Ordered kinds go through all permutations, the others through ascending combinations
      // alone, so that 1-2 and 2-1 are not both counted for an unordered kind.
      for (o[1] = ordered ? 0 : o[0] + 1; o[1] < kBoats; ++o[1]) {
        if (o[1] == o[0]) continue;
        if (size == 2) {
          rank += Chance(shoshiki, o) > p ? 1 : 0;
          continue;
        }
        for (o[2] = ordered ? 0 : o[1] + 1; o[2] < kBoats; ++o[2]) {
          if (o[2] != o[0] && o[2] != o[1] && Chance(shoshiki, o) > p) ++rank;
        }
      }
    }
    return rank;
  }

 private:
  // The digits of an ascending combination.
  static int Key(int a, int b, int c = -1) { return c < 0 ? (a + 1) * 10 + b + 1 : Key(a, b) * 10 + c + 1; }
  // Everything starts at 0, so a boat without weight has no chance in any kind. wide_ and trio_
  // are indexed by Key: boats 0 and 2 give 13, and boats 3, 4 and 5 give 456, the highest index
  // used.
  std::array<double, 6> first_{}, top2_{};
  std::array<std::array<double, 6>, 6> exacta_{};
  std::array<std::array<std::array<double, 6>, 6>, 6> trifecta_{};
  std::array<double, 700> wide_{}, trio_{};  // by the combination's digits
};

int Amount(Rng& rng, double chance) {
  // Pays back 75 of every 100 yen, with some noise: a chance of 0.2 gives 375 without it, cut to
  // 370 below. The lower bound on the chance keeps a combination of chance 0 from dividing by
  // zero.
  double yen = 75.0 / std::max(chance, 1e-6) * std::exp(Gauss(rng) * 0.12);
  // Only the part beyond 60,000 is pressed down: 600,000 becomes 60,000 * 10^0.3, about 119,700.
  if (yen > 60000) yen = 60000 * std::pow(yen / 60000, 0.3);  // long shots draw more money than they deserve
  return std::max(100, static_cast<int>(yen / 10) * 10);
}

// The payouts of a race from its finish (`order`: the placed boats in
// order, `place` their places) and its market.
void Pay(Rng& rng, ResultRace& race, const std::vector<int>& order, const std::vector<int>& place,
         const Market& market) {
  const int n = static_cast<int>(order.size());
  race.sale.fill(pubdata::kSaleNormal);
  // The orders the finish allows: a dead heat lets its two boats come
  // either way.
  std::vector<std::vector<int>> orders = {order};
  for (int i = 1; i < n; ++i) {
    // Example: order 0, 1, 2 with places 1, 1, 3 also allows 1, 0, 2, so the exacta pays both 1-2
    // and 2-1.
    if (place[i] == place[i - 1]) {
      std::vector<int> swapped = order;
      std::swap(swapped[i - 1], swapped[i]);
      orders.push_back(swapped);
    }
  }
  const bool deadHeat = orders.size() > 1;
  std::map<int, std::vector<std::vector<int>>> wins;  // by kind, in the order printed
  auto add = [&wins](int kind, const std::vector<int>& c) {
    std::vector<std::vector<int>>& list = wins[kind];
    // Two orders of a dead heat often give the same unordered combination; it must be paid once.
    if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
  };
  for (int i = 0; i < n; ++i) {
    if (place[i] == 1) add(1, {order[i]});
    if (place[i] <= 2) add(2, {order[i]});
  }
  for (const std::vector<int>& o : orders) {
    if (n >= 2) {
      add(21, {o[0], o[1]});
      add(22, Sorted({o[0], o[1]}));
    }
    // With only two finishers the wide kind still pays on their pair, while the kinds of three
    // boats get no winner and are marked below.
    if (n == 2) add(23, Sorted({o[0], o[1]}));
    if (n >= 3) {
      add(23, Sorted({o[0], o[1]}));
      add(23, Sorted({o[0], o[2]}));
      add(23, Sorted({o[1], o[2]}));
      add(31, {o[0], o[1], o[2]});
      add(32, Sorted({o[0], o[1], o[2]}));
    }
  }
  // Has to come before the random cases, which change only kinds still marked normal, and before
  // wins[2] is used, since operator[] on the map would create an entry for a missing kind.
  for (int kind : pubdata::kShoshikiCodes) {
    if (!wins.count(kind)) race.sale[BetIndex(kind)] = pubdata::kSaleFuseiritsu;
  }
  if (rng.Chance(0.003)) {  // too few tickets of a kind
    static const std::vector<int> kKinds = {2, 22, 23, 31, 32};
    int& sale = race.sale[BetIndex(rng.Pick(kKinds))];
    if (sale == pubdata::kSaleNormal) sale = pubdata::kSaleFuseiritsu;
  }
  // A kind marked here loses its payout lines, as the last loop writes only kinds on normal sale.
  if (!deadHeat && rng.Chance(0.0024)) {  // nobody held the winning ticket
    const double u = rng.Real();
    int& sale = race.sale[BetIndex(u < 0.85 ? 1 : u < 0.93 ? 2 : u < 0.97 ? 22 : 21)];
    if (sale == pubdata::kSaleNormal) sale = pubdata::kSaleTokubarai;
  }
  if (!deadHeat && wins[2].size() == 2 && rng.Chance(0.005))
    wins[2].pop_back();  // no 複勝 ticket on the second
  for (int kind : pubdata::kShoshikiCodes) {
    if (race.sale[BetIndex(kind)] != pubdata::kSaleNormal) continue;
    for (const std::vector<int>& c : wins[kind]) {
      pubdata::ResultPayout p;
      p.shoshiki = kind;
      p.ticket = Digits(c);
      p.amount = Amount(rng, market.Chance(kind, c));
      // Kinds 1 and 2 carry no popularity.
      if (kind > 2) p.popularity = market.Popularity(kind, c);
      race.payouts.push_back(p);
    }
  }
}

// A race run: entrants in the order the results print them, conditions,
// 決まり手 and payouts.
ResultRace RunRace(Rng& rng, const ProgramRace& program, const std::array<Starter, 6>& s, const Weather& w) {
  // The stages each take boats out by giving them a code other than 0: withdrawals, late and
  // flying starts, then accidents. The boats left at 0 are drawn into a finish. Arrays are indexed
  // by boat number less 1 until the result lines are written.
  ResultRace race;
  race.number = program.number;
  race.name = program.name;
  race.fixedEntry = program.fixedEntry;
  race.distance = program.distance;
  race.weather = w.weather;
  race.windDirection = w.speed == 0 ? 1 : w.direction;
  race.windSpeed = w.speed;
  race.wave = w.wave;
  std::array<int, 6> code{};  // 0 while racing
  std::array<std::optional<int>, 6> tenji, course, st, time;
  for (int b = 0; b < kBoats; ++b) {
    if (rng.Chance(0.0022)) {
      code[b] = rng.Chance(0.76) ? kK0 : kK1;
      continue;
    }
    // Hundredths of a second around 6.90: a machine factor of 1.1 takes off 4, and a stronger
    // racer a little more.
    tenji[b] =
        Clamp<int>(690 - 40 * (s[b].machine - 1) - 5 * std::log(s[b].strength) + Gauss(rng) * 8, 650, 710);
  }
  // Courses: boat order, an outer boat sometimes cutting in.
  std::vector<int> line;
  for (int b = 0; b < kBoats; ++b) {
    if (code[b] == 0) line.push_back(b);
  }
  if (!program.fixedEntry && line.size() >= 4 && rng.Chance(0.12)) {
    const int from = rng.Uniform(2, static_cast<int>(line.size()) - 1);
    const int to = std::max(0, from - rng.Uniform(1, 2));
    std::rotate(line.begin() + to, line.begin() + from, line.begin() + from + 1);
  }
  // Courses are counted over the boats present, so when boat 1 has withdrawn, boat 2 normally
  // starts from course 1.
  for (size_t i = 0; i < line.size(); ++i) course[line[i]] = static_cast<int>(i) + 1;
  // Starts.
  for (int b : line) {
    if (rng.Chance(0.0001)) {  // late
      code[b] = rng.Chance(0.4) ? kL0 : kL1;
      if (rng.Chance(0.45)) {
        course[b].reset();
      } else if (rng.Chance(0.5)) {
        st[b] = rng.Uniform(101, 150);
      }
      // A late boat skips the ordinary start below, which would overwrite its code or its missing
      // time.
      continue;
    }
    st[b] = Clamp<int>(s[b].avgST + Gauss(rng) * 5, 1, 40);
    if (rng.Chance(0.004)) {
      code[b] = kF;
      // A flying start is kept as a negative time: -3 stands for F.03.
      st[b] = -rng.Uniform(1, 5);
    }
  }
  race.established = !rng.Chance(0.0002);
  if (!race.established) {  // five or six boats flying: one left at most
    std::vector<int> left = line;
    Shuffle(rng, left);
    // All boats fly only when six are left and the chance falls that way; otherwise one stays
    // behind and gets kLeft. No boat keeps code 0, so the stages below find no runners and no
    // finishers.
    const size_t flying = left.size() >= 6 && rng.Chance(0.5) ? left.size() : left.size() - 1;
    for (size_t i = 0; i < left.size(); ++i) {
      code[left[i]] = i < flying ? kF : kLeft;
      st[left[i]] = i < flying ? -rng.Uniform(1, 5) : rng.Uniform(5, 25);
      if (!course[left[i]]) course[left[i]] = static_cast<int>(i) + 1;
    }
  }
  std::vector<int> runners;
  for (int b = 0; b < kBoats; ++b) {
    if (code[b] == 0) runners.push_back(b);
  }
  if (runners.size() >= 2 && rng.Chance(0.005)) {  // one boat obstructs another
    const int at = rng.Uniform(0, static_cast<int>(runners.size()) - 1);
    // An offset of 1 to size - 1 around the ring can never land on the same boat: of six runners,
    // at 4 and offset 3 give (4 + 3) % 6 = 1.
    const int other =
        (at + rng.Uniform(1, static_cast<int>(runners.size()) - 1)) % static_cast<int>(runners.size());
    code[runners[at]] = kS2;
    code[runners[other]] = kS0;
  }
  for (int b : runners) {
    if (code[b] == 0 && rng.Chance(0.0065)) code[b] = rng.Chance(0.6) ? kS1 : kS0;
  }
  // The finish among the boats still racing.
  std::array<double, 6> weight{};
  for (int b = 0; b < kBoats; ++b) {
    if (code[b] == 0) {
      // A boat still at code 0 has both a course and a start time, which makes the two
      // dereferences valid. A start of 10 instead of 15 multiplies the weight by exp(0.2), about
      // 1.22.
      weight[b] =
          kCourseWeight[*course[b] - 1] * s[b].strength * s[b].machine * std::exp(-0.04 * (*st[b] - 15));
    }
  }
  std::vector<int> order;
  // Draws winner, second and so on, taking each boat out by setting its weight to 0; Draw's -1 on
  // an empty field ends the loop.
  for (int x; (x = Draw(rng, weight.data(), kBoats)) >= 0; weight[x] = 0) order.push_back(x);
  const int n = static_cast<int>(order.size());
  // Without a finisher there is nothing to pay on, and the code below reads order[0] for an
  // established race.
  if (n == 0) race.established = false;
  std::vector<int> place(n);
  std::iota(place.begin(), place.end(), 1);
  if (n >= 3 && rng.Chance(0.0005)) {
    // The dead heat falls between neighbours no lower than third and fourth. With k = 1 the places
    // 1, 2, 3, 4 become 1, 2, 2, 4: the place after the pair is left out.
    const int k = rng.Uniform(0, std::min(2, n - 2));
    place[k + 1] = place[k];
  }
  // Tenths of a second: 1068 is 1'46"8. The waves lengthen only the full distance, as the addition
  // belongs to the second branch.
  int t = program.distance == 1200 ? rng.Uniform(700, 740) : rng.Uniform(1068, 1128) + w.wave / 3;
  for (int i = 0; i < n; ++i) {
    if (i > 0 && place[i] != place[i - 1]) t += rng.Uniform(4, 30);
    // The first four get a time, later boats only sometimes; t still grows for those without one.
    // Boats in a dead heat share theirs.
    if (i < 4 || rng.Chance(0.27)) time[order[i]] = t;
  }
  if (race.established) {
    const int c = *course[order[0]];
    const bool accident = std::any_of(code.begin(), code.end(), [](int x) { return x >= kS0 && x <= kL1; });
    const double u = rng.Real();
    // Code 6 needs an accident in the race. Otherwise the winner's course decides: code 1 is kept
    // for course 1, and code 3 appears from course 3 outwards.
    race.kimarite = accident && rng.Chance(0.15) ? 6
                    : c == 1                     ? (u < 0.95 ? 1 : 5)
                    : c == 2                     ? (u < 0.55   ? 4
                                                    : u < 0.85 ? 2
                                                               : 5)
                                                 : (u < 0.35   ? 2
                                                    : u < 0.75 ? 3
                                                    : u < 0.87 ? 4
                                                               : 5);
  }
  // The lines: the placed boats, then the others in boat order.
  std::vector<int> lines = order;
  // Each boat is either in the finish or has a code, so this makes exactly six lines.
  for (int b = 0; b < kBoats; ++b) {
    if (code[b] != 0) lines.push_back(b);
  }
  for (int i = 0; i < kBoats; ++i) {
    const int b = lines[i];
    ResultEntrant& e = race.entrants[i];
    e.finish = i < n ? place[i] : code[b] == kLeft ? 0 : code[b];
    e.teiban = b + 1;
    e.toban = s[b].toban;
    e.name = s[b].name;
    e.motor = s[b].motor;
    e.boat = s[b].boat;
    e.tenji = tenji[b];
    e.course = course[b];
    e.st = st[b];
    e.raceTime = time[b];
  }
  if (!race.established) {
    race.kimarite = 0;
    race.sale.fill(pubdata::kSaleFuseiritsu);
    return race;
  }
  // The market knew the boats, not the courses they would take.
  std::array<double, 6> odds{};
  int inWater = 0;
  for (int b = 0; b < kBoats; ++b) {
    if (code[b] == kK0 || code[b] == kK1) continue;
    // Boats are weighted as if they took the courses in boat order, closing up over withdrawals,
    // whatever course they really took. A withdrawn boat must therefore be skipped before the
    // counter moves.
    const double fair = kCourseWeight[inWater++] * s[b].strength * s[b].machine;
    const bool refunded = code[b] == kF || code[b] == kL0 || code[b] == kL1;
    // The square root flattens the field: course weights 30 times apart end up about 5.5 times
    // apart in the odds. Refunded boats get 0, which removes their combinations from the market.
    odds[b] = refunded ? 0 : std::pow(fair, 0.5) * std::exp(Gauss(rng) * 0.2);
  }
  Pay(rng, race, order, place, Market(odds));
  return race;
}

char KonsetuLetter(int finish) {
  if (finish >= 1 && finish <= 6) return static_cast<char>('0' + finish);
  if (finish == 0) return '0';
  // Relies on the finish codes standing in ascending groups: S from 10, F at 13, L up to 15, K
  // above.
  return finish <= kS2 ? 'S' : finish == kF ? 'F' : finish <= kL1 ? 'L' : 'K';
}

// Accidents after the start (the S codes) still count as a start; flying, late and withdrawn boats
// do not, nor does a line without a course or time.
bool CleanStart(const ResultEntrant& e) {
  return e.course && e.st && *e.st >= 0 && e.finish != kF && e.finish != kL0 && e.finish != kL1 &&
         e.finish != kK0 && e.finish != kK1;
}

}  // namespace

// ------------------------------------------------------------ the walk

struct PublicCalendar::Walk::Engine {
  quint64 seed;
  // Held by reference, like the vendor data, so the calendar must outlive its walks.
  const PublicCalendarOptions& opt;
  const VendorData& vd;
  double first, last;
  double date = 0;  // the next day to make
  std::vector<int> jyos;
  // Indexed by venue code less 1; venues outside `jyos` keep their defaults and are never stepped.
  std::array<VenueState, kVenues> venues;
  // What one meeting leaves behind for choosing riders for the next: the first day the racer may
  // enter again, and the last day raced, from which the rest is counted.
  struct RacerState {
    double freeFrom = 0;
    double lastEnd = 0;
  };
  std::unordered_map<int, RacerState> racers;
  // A std::map keeps references to its elements valid when others are added, which RacerOn's
  // callers and StartMeeting depend on. Terms more than two before a newly made one are dropped.
  std::map<int, std::unordered_map<int, TermRacer>> terms;
  std::map<int, std::vector<int>> pools;
  PublicDay day;
  // Holds the starts of the current day until the next call of Next, so that StartsBefore leaves
  // out the day being shown.
  std::vector<int> dayStarts;
  std::unordered_map<int, int> starts;

  explicit Engine(const PublicCalendar& c)
      : seed(c.seed_), opt(c.options_), vd(*c.vendor_), first(c.FirstDay()), last(c.LastDay()) {
    jyos = VenuesOf(seed, opt.racers);
    const int threeDigitBoats = 1 + static_cast<int>(Hash(seed, {kTagVenue, 3}) % kVenues);
    // The walk starts with the first day of the meetings racing on the
    // calendar's first day, so that their programs know their earlier days.
    double start = first;
    for (int v : jyos) {
      for (const Meeting& m : vd.Meetings(v)) {
        if (m.firstDay <= first && m.RaceDays().back() >= first) start = std::min(start, m.firstDay);
      }
    }
    for (int v : jyos) {
      VenueState& vs = venues[v - 1];
      vs.jyo = v;
      Rng rng(Hash(seed, {v, kTagVenue, 1}));
      static const std::vector<int> kNight = {1, 7, 12, 15, 19, 20, 24}, kMorning = {10, 14, 21, 23};
      vs.timeKind = std::count(kNight.begin(), kNight.end(), v)       ? 2
                    : std::count(kMorning.begin(), kMorning.end(), v) ? 0
                                                                      : 1;
      vs.motorCount = rng.Uniform(56, 66);
      vs.motorFirst = rng.Chance(0.5) ? 1 : 11;
      vs.boatCount = rng.Uniform(56, 66);
      vs.boatFirst = v == threeDigitBoats ? 101 : 1 + 10 * rng.Uniform(0, 3);
      // Meetings that began before `start` are over by the calendar's first day, since `start` was
      // moved back to the earliest one still running then.
      const std::vector<Meeting>& ms = vd.Meetings(v);
      while (vs.next < ms.size() && ms[vs.next].firstDay < start) ++vs.next;
    }
    // These earlier days change riders and machines as any other day does, but their starts are
    // not counted and no caller sees them.
    for (date = start; date < first;) Step(false);
  }

  const std::vector<int>& Pool(int t) {
    auto it = pools.find(t);
    if (it == pools.end()) it = pools.emplace(t, PoolOf(seed, vd, opt.racers, t)).first;
    return it->second;
  }

  const std::unordered_map<int, TermRacer>& Term(int t) {
    auto it = terms.find(t);
    if (it != terms.end()) return it->second;
    // Uses the full lists of racers rather than the reduced pools, as Handbook does, so that
    // previous classes do not depend on how many racers are raced.
    std::array<std::vector<int>, 3> earlier;
    for (int i = 0; i < 3; ++i) earlier[i] = vd.RacerIds(TermYear(t - 1 - i), TermKi(t - 1 - i));
    std::unordered_map<int, TermRacer> made;
    for (int id : Pool(t)) made.emplace(id, MakeTermRacer(seed, vd, id, t, earlier));
    while (!terms.empty() && terms.begin()->first < t - 2) terms.erase(terms.begin());
    return terms.emplace(t, std::move(made)).first->second;
  }

  // The racer as the day's files show them: in the term in force, else in
  // the meeting's.
  const TermRacer& RacerOn(int toban, double day, int meetingTerm) {
    const std::unordered_map<int, TermRacer>& now = Term(TermOf(day));
    auto it = now.find(toban);
    // The lookup in the meeting's term succeeds because StartMeeting took the riders from that
    // term's pool. It is needed when a new term begins during a meeting and the racer is not in
    // it.
    return it != now.end() ? it->second : Term(meetingTerm).at(toban);
  }

  RacerState& Racer(int toban) {
    auto it = racers.find(toban);
    if (it == racers.end()) {
      RacerState rs;
      rs.freeFrom = date;
      // A racer first met is given a last meeting that ended 1 to 20 days earlier, so that the
      // first meetings do not find everybody equally rested.
      rs.lastEnd = date - 1 - static_cast<double>(Hash(seed, {toban, kTagIdle}) % 20);
      it = racers.emplace(toban, rs).first;
    }
    return it->second;
  }

  // New motors and boats from `renewal` on, having raced the venue's days
  // from then until `day`.
  void Renew(VenueState& vs, double renewal, double day) {
    // On a renewal during the walk the caller passes `renewal` as `day`, which finds no earlier
    // meetings, and the new machines start from 0.
    int history = 0;
    for (const Meeting& m : vd.Meetings(vs.jyo)) {
      if (m.firstDay >= renewal && m.firstDay < day) history += m.days;
    }
    vs.renewal = renewal;
    for (int mb = 0; mb < 2; ++mb) {
      std::map<int, Machine>& set = mb == 0 ? vs.motors : vs.boats;
      const int from = mb == 0 ? vs.motorFirst : vs.boatFirst, count = mb == 0 ? vs.motorCount : vs.boatCount;
      set.clear();
      for (int no = from; no < from + count; ++no) {
        // The renewal date is part of the key, so a number gets a new quality with each renewal,
        // yet the same one wherever the walk begins.
        Rng rng(Hash(seed, {vs.jyo, mb == 0 ? kTagMotor : kTagBoat, static_cast<qint64>(renewal), no}));
        Machine& m = set[no];
        m.quality = rng.Real();
        // A day has 12 * 6 = 72 rides shared by all machines: 30 days and 60 motors give 36 starts
        // each, varied by up to a fifth.
        m.starts = Clamp<int>(history * 72.0 / count * (0.8 + 0.4 * rng.Real()), 0, 9999);
        m.top2 = Clamp<int>(m.starts * (0.25 + 0.2 * m.quality + 0.05 * Gauss(rng)), 0, m.starts);
      }
    }
  }

  double Bonus(const MeetingFacts& f, const HandbookRecord& r, double day) {
    // Weighed against days of rest, which count for 60 at most: in a grade 1 meeting a class 1
    // racer rested for 10 days (55) goes before a class 3 racer rested for 60 (0).
    double b = 0;
    if (f.grade == 1) b += r.kyu == 1 ? 45 : r.kyu == 2 ? 5 : -60;
    if (f.grade == 2) b += r.kyu == 1 ? 30 : r.kyu == 2 ? 10 : r.kyu == 4 ? -40 : 0;
    if (f.grade == 3) b += r.kyu <= 2 ? 10 : 0;
    if (f.classification == 1) b += AgeOn(r.birthDate, day) <= 28 ? 40 : -40;
    if (f.classification == 3) b += AgeOn(r.birthDate, day) >= 45 ? 40 : -40;
    return b;
  }

  void StartMeeting(VenueState& vs, const Meeting& m) {
    auto run = std::make_unique<MeetingRun>();
    run->meeting = &m;
    run->facts = vd.Facts(m);
    run->term = TermOf(m.firstDay);
    run->raceDays = m.RaceDays();
    // Example: postponedAfter 1 means that two days were raced and the third calendar day was
    // lost.
    if (m.postponedAfter >= 0) run->gapDay = m.firstDay + m.postponedAfter + 1;
    const double renewal = vd.MotorRenewal(vs.jyo, m.firstDay);
    // Runs before the riders get their motors and while the venue has no meeting, so no rider is
    // left holding a number from the old set.
    if (renewal != vs.renewal) Renew(vs, renewal, vs.renewal < 0 ? m.firstDay : renewal);
    Rng rng(Hash(seed, {m.開催ＩＤ, kTagMeeting}));
    const std::unordered_map<int, TermRacer>& term = Term(run->term);
    const int size = rng.Uniform(38, 42);
    std::vector<std::pair<double, int>> all, women;  // priority, racer
    for (int id : Pool(run->term)) {
      const RacerState& rs = Racer(id);
      // Still in another meeting, or in the break after it. No random number is drawn for such a
      // racer.
      if (rs.freeFrom > m.firstDay) continue;
      const HandbookRecord& r = term.at(id).record;
      const double priority =
          std::min(60.0, m.firstDay - rs.lastEnd) + Bonus(run->facts, r, m.firstDay) + rng.Real() * 4;
      all.emplace_back(priority, id);
      if (r.sex == 2) women.emplace_back(priority, id);
    }
    // Too few free women turn the meeting into a mixed one, and the title follows this flag, not
    // the vendor's.
    run->women = run->facts.women && women.size() >= static_cast<size_t>(size);
    std::vector<std::pair<double, int>>& pool = run->women ? women : all;
    const size_t n = std::min(pool.size(), static_cast<size_t>(size));
    std::partial_sort(pool.begin(), pool.begin() + static_cast<std::ptrdiff_t>(n), pool.end(),
                      std::greater<>());
    run->title = MeetingTitle(run->facts, run->women);
    std::vector<int> motors, boats;
    for (const auto& [no, machine] : vs.motors) motors.push_back(no);
    for (const auto& [no, machine] : vs.boats) boats.push_back(no);
    Shuffle(rng, motors);
    Shuffle(rng, boats);
    // Riders take the first n shuffled motors, and exchanges use the ones after them, so that no
    // motor is held by two riders.
    size_t spare = n;  // the motors no rider of the meeting has
    for (size_t i = 0; i < n; ++i) {
      Rider rd;
      rd.toban = pool[i].second;
      rd.weight = term.at(rd.toban).record.weight + rng.Uniform(-1, 1);
      rd.motor = motors[i];
      rd.boat = boats[i];
      if (rng.Chance(0.015) && spare < motors.size()) {
        rd.exchangeDate = run->raceDays[rng.Next() % run->raceDays.size()];
        rd.exchangeMotor = motors[spare++];
      }
      // Leaves one free day between meetings: after a last day on the 10th a racer may enter again
      // on the 12th.
      Racer(rd.toban).freeFrom = run->raceDays.back() + 2;
      run->riders.push_back(rd);
    }
    vs.run = std::move(run);
  }

  // The rest is counted from the last race day, so it must be stored before the run is destroyed.
  // Moving `next` on here lets the following meeting start on a later day.
  void EndMeeting(VenueState& vs) {
    for (const Rider& rd : vs.run->riders) Racer(rd.toban).lastEnd = vs.run->raceDays.back();
    vs.run.reset();
    ++vs.next;
  }

  // The fixed places of a day: the final, the semi-finals, the dream race.
  std::vector<Fixed> SpecialRaces(const MeetingRun& run, int dayIndex, const std::vector<int>& rank) {
    const int days = static_cast<int>(run.raceDays.size());
    std::vector<Fixed> fixed;
    if (dayIndex == days - 1) {
      std::vector<int> six;
      // Winners of 12R, 11R and 10R take boats 1 to 3, and the second-placed riders take boats 4
      // to 6 in the same order. Gaps, or all six places in a meeting without semi-finals, are
      // filled from the ranking.
      for (int place = 0; place < 2; ++place) {
        for (int semi = 2; semi >= 0; --semi) {
          if (static_cast<int>(run.semiTop[semi].size()) > place) six.push_back(run.semiTop[semi][place]);
        }
      }
      for (size_t i = 0; six.size() < 6 && i < rank.size(); ++i) {
        if (std::find(six.begin(), six.end(), rank[i]) == six.end()) six.push_back(rank[i]);
      }
      for (int b = 0; b < 6; ++b) fixed.push_back({11, b, six[b]});
    } else if (run.meeting->semiFinal && dayIndex == days - 2) {
      // Deals the best 18 riders across the three races: ranks 1, 2 and 3 get boat 1 in 12R, 11R
      // and 10R, and rank 4 gets boat 2 in 12R. The ranking must hold at least 18 riders.
      for (int r = 0; r < 18; ++r) fixed.push_back({11 - r % 3, r / 3, rank[r]});
    } else if (dayIndex == 0 && run.facts.grade <= 3) {
      std::vector<int> best = rank;  // day 1: by the racers' rates
      std::stable_sort(best.begin(), best.end(), [&](int a, int b) {
        return Term(run.term).at(run.riders[a].toban).record.winRate >
               Term(run.term).at(run.riders[b].toban).record.winRate;
      });
      for (int b = 0; b < 6; ++b) fixed.push_back({11, b, best[b]});
    }
    return fixed;
  }

  // The venue's files of the day: the program of the meeting's day
  // `dayIndex`, and its results unless the day is lost to a cancellation.
  std::pair<ProgramVenue, ResultVenue> MakeDay(VenueState& vs, int dayIndex, bool cancelled, bool shown) {
    MeetingRun& run = *vs.run;
    const Meeting& m = *run.meeting;
    // The date is part of the key beside the meeting, so each day has a stream of its own.
    Rng rng(Hash(seed, {m.開催ＩＤ, kTagDay, static_cast<qint64>(date)}));
    const int dayNumber = dayIndex + 1;
    const std::vector<int> rank = Ranking(run);
    const std::array<std::array<int, 6>, 12> plan =
        Assign(rng, static_cast<int>(run.riders.size()), SpecialRaces(run, dayIndex, rank));
    std::vector<std::vector<int>> ridden(run.riders.size());
    for (int r = 0; r < kRaces; ++r) {
      for (int rider : plan[r]) ridden[rider].push_back(r + 1);
    }
    ProgramVenue pv;
    pv.jyo = vs.jyo;
    pv.title = run.title;
    pv.day = dayNumber;
    pv.date = date;
    static constexpr int kFirstDeadline[] = {8 * 60 + 30, 10 * 60 + 30, 15 * 60};
    static constexpr int kLastDeadline[] = {14 * 60 + 25, 16 * 60 + 30, 20 * 60 + 30};
    const int from = kFirstDeadline[vs.timeKind] + rng.Uniform(0, 15);
    const int to = kLastDeadline[vs.timeKind] + rng.Uniform(0, 15);
    const int term = TermOf(date);
    for (int r = 0; r < kRaces; ++r) {
      ProgramRace& pr = pv.races.emplace_back();
      pr.number = r + 1;
      pr.name = RaceName(rng, run, dayIndex, r + 1);
      pr.fixedEntry = rng.Chance(0.02);
      pr.distance = r < 8 && rng.Chance(0.02) ? 1200 : 1800;
      // Spreads the deadlines evenly between first and last: from 630 to 990 minutes the second
      // race is at 630 + 360 / 11 = 662, or 11:02, give or take two minutes. First and last are
      // not shifted.
      const int deadline = from + (to - from) * r / 11 + (r > 0 && r < 11 ? rng.Uniform(-2, 2) : 0);
      pr.deadlineHour = deadline / 60;
      pr.deadlineMinute = deadline % 60;
      for (int b = 0; b < kBoats; ++b) {
        const Rider& rd = run.riders[plan[r][b]];
        const TermRacer& tr = RacerOn(rd.toban, date, run.term);
        ProgramEntrant& e = pr.entrants[b];
        e.teiban = b + 1;
        e.toban = rd.toban;
        e.name = ProgramName(tr.record.name);
        e.age = AgeOn(tr.record.birthDate, date);
        e.shibu = tr.record.shibu;
        e.weight = rd.weight;
        e.kyu = tr.record.kyu;
        e.winRate = tr.record.winRate;
        e.twoRate = tr.twoRate;
        // Keyed by racer, venue and term, not by day, so a racer's local draws stay the same
        // through the whole term.
        Rng local(Hash(seed, {rd.toban, kTagLocal, vs.jyo, term}));
        if (tr.record.starts > 0 && !local.Chance(0.06)) {
          const bool few = local.Chance(0.0005);  // a handful of starts here, all won
          e.localWinRate = few ? 1000 : Clamp<int>(e.winRate + Gauss(local) * 70, 0, 999);
          e.localTwoRate = few ? 10000 : Clamp<int>(e.twoRate + Gauss(local) * 900, 0, 10000);
        }
        e.motor = rd.motor;
        // The whole program is built before any race below is run, so rates and earlier results
        // stand as they were before the day.
        e.motorTwoRate = TwoRateOf(vs.motors.at(rd.motor));
        e.boat = rd.boat;
        e.boatTwoRate = TwoRateOf(vs.boats.at(rd.boat));
        e.konsetu = rd.konsetu;
        const std::vector<int>& rides = ridden[plan[r][b]];
        for (int other : rides) {
          // Gives each of a rider's two races the number of the other: with races 2 and 7, race 2
          // shows 7 and race 7 shows 2. Of three races the last other one remains.
          if (other != r + 1) e.hayami = other;
        }
      }
    }
    ResultVenue rv;
    rv.jyo = vs.jyo;
    rv.title = run.title;
    rv.day = dayNumber;
    rv.date = date;
    // The first race not run: 1 for a lost day, 2 to 12 when racing is broken off, and 13 when the
    // whole day takes place.
    int cancelFrom = cancelled ? 1 : rng.Chance(0.002) ? rng.Uniform(2, kRaces) : kRaces + 1;
    Rng sky(Hash(seed, {vs.jyo, kTagWeather, static_cast<qint64>(date)}));
    Weather weather = DayWeather(sky, date);
    const bool semiDay = m.semiFinal && dayIndex == static_cast<int>(run.raceDays.size()) - 2;
    for (const ProgramRace& pr : pv.races) {
      if (pr.number >= cancelFrom) {
        rv.cancelled.push_back(pr.number);
        continue;
      }
      NextRaceWeather(sky, weather);
      std::array<Starter, 6> starters;
      for (int b = 0; b < kBoats; ++b) {
        const Rider& rd = run.riders[plan[pr.number - 1][b]];
        const TermRacer& tr = RacerOn(rd.toban, date, run.term);
        Starter& s = starters[b];
        s.toban = rd.toban;
        s.name = tr.record.name;
        // On the day of the exchange the program still shows the old motor while the results carry
        // the new one.
        s.motor = rd.exchangeDate == date ? rd.exchangeMotor : rd.motor;
        s.boat = rd.boat;
        s.strength = tr.strength;
        // An average motor and boat give exactly 1. The best motor gives exp(0.25), about 1.28,
        // and the best boat about 1.11.
        s.machine = std::exp(0.5 * (vs.motors.at(s.motor).quality - 0.5)) *
                    std::exp(0.2 * (vs.boats.at(s.boat).quality - 0.5));
        s.avgST = tr.record.avgST > 0 ? tr.record.avgST : 18;
      }
      ResultRace race = RunRace(rng, pr, starters, weather);
      std::vector<int> top;
      for (const ResultEntrant& e : race.entrants) {
        // The result lines are in order of finish, so the boat number leads back to the rider in
        // the plan.
        const int i = plan[pr.number - 1][e.teiban - 1];
        Rider& rd = run.riders[i];
        if (dayNumber <= 6) {
          // The day's first ride goes into the even position and the next into the odd one: 4 and
          // 5 on day 3. A third ride overwrites the second, and days after the sixth have no room.
          const int at = (dayNumber - 1) * 2 + (rd.konsetu[(dayNumber - 1) * 2] == ' ' ? 0 : 1);
          rd.konsetu[at] = KonsetuLetter(e.finish);
        }
        // A ride that ended without a place still counts here and so lowers the rider's average; a
        // withdrawal does not.
        if (e.finish != kK0 && e.finish != kK1) ++rd.rides;
        if (e.finish >= 1 && e.finish <= 6) rd.points += kPoints[e.finish - 1];
        if (e.finish == kF || e.finish == kL1 || e.finish == kK1) rd.excluded = true;
        if (e.finish >= 1 && e.finish <= 2) top.push_back(i);
        if (e.finish != kK0 && e.finish != kK1) {
          Machine& motor = vs.motors.at(e.motor);
          Machine& boat = vs.boats.at(e.boat);
          ++motor.starts;
          ++boat.starts;
          motor.top2 += e.finish >= 1 && e.finish <= 2 ? 1 : 0;
          boat.top2 += e.finish >= 1 && e.finish <= 2 ? 1 : 0;
        }
        if (shown && CleanStart(e)) dayStarts.push_back(e.toban);
      }
      // The riders were gathered in order of finish, so the winner comes first, as SpecialRaces
      // expects.
      if (semiDay && pr.number >= 10) run.semiTop[pr.number - 10] = top;
      rv.races.push_back(std::move(race));
    }
    if (!cancelled) {
      for (Rider& rd : run.riders) {
        // From the next day on the program shows the new motor as well.
        if (rd.exchangeDate == date) rd.motor = rd.exchangeMotor;
      }
    }
    return {std::move(pv), std::move(rv)};
  }

  // Makes the day `date` and moves on to the next.
  void Step(bool shown) {
    day = PublicDay{};
    day.date = day.program.date = day.results.date = date;
    std::vector<std::pair<ProgramVenue, ResultVenue>> made;
    for (int v : jyos) {
      VenueState& vs = venues[v - 1];
      const std::vector<Meeting>& ms = vd.Meetings(v);
      if (!vs.run && vs.next < ms.size() && ms[vs.next].firstDay == date) StartMeeting(vs, ms[vs.next]);
      if (!vs.run) continue;
      const std::vector<double>& days = vs.run->raceDays;
      const auto at = std::find(days.begin(), days.end(), date);
      if (at != days.end()) {
        made.push_back(MakeDay(vs, static_cast<int>(at - days.begin()), false, shown));
      } else if (date == vs.run->gapDay) {
        // The lost day has a full program, but all 12 races go to the cancelled list, and no
        // rider's or machine's record changes.
        made.push_back(MakeDay(vs, vs.run->meeting->postponedAfter + 1, true, shown));
      }
      // Comes last in the loop because it destroys the run, which `days` refers into.
      if (date == days.back()) EndMeeting(vs);
    }
    if (shown) {
      std::reverse(made.begin(), made.end());  // the files list the venues from the highest code
      for (auto& [pv, rv] : made) {
        // Replaces only what is shown: the races have been run and their effects kept, so later
        // days are the same with or without placeholders. A venue code of 0 applies to every venue
        // of the date.
        for (const PublicCalendarOptions::Placeholder& p : opt.placeholders) {
          if (p.date != date || (p.jyo != 0 && p.jyo != pv.jyo)) continue;
          if (p.program) pv = ProgramVenue{.jyo = pv.jyo, .placeholder = true};
          if (p.results) rv = ResultVenue{.jyo = rv.jyo, .placeholder = true};
        }
        // Program and results are added in pairs, so the same index means the same venue in both
        // lists; SeasonedRace relies on it.
        day.program.venues.push_back(std::move(pv));
        day.results.venues.push_back(std::move(rv));
      }
    }
    date += 1;
  }
};

PublicCalendar::Walk::Walk(const PublicCalendar& calendar) : e_(std::make_unique<Engine>(calendar)) {}
// Defined here, where Engine is complete, as the unique_ptr needs to destroy it.
PublicCalendar::Walk::~Walk() = default;

bool PublicCalendar::Walk::Next() {
  if (e_->date > e_->last) return false;
  // Books the previous day's starts before the next day is made. After the last day the walk
  // returns earlier, and Day keeps showing that last day.
  for (int toban : e_->dayStarts) ++e_->starts[toban];
  e_->dayStarts.clear();
  e_->Step(true);
  return true;
}

// The reference shows the current day; the next call of Next replaces its contents, so callers
// copy what they want to keep.
const PublicDay& PublicCalendar::Walk::Day() const { return e_->day; }

int PublicCalendar::Walk::StartsBefore(int intToban) const {
  const auto it = e_->starts.find(intToban);
  return it == e_->starts.end() ? 0 : it->second;
}

// ------------------------------------------------------------ PublicCalendar

PublicCalendar::PublicCalendar(quint64 seed, PublicCalendarOptions options)
    : seed_(seed), options_(std::move(options)), vendor_(std::make_unique<VendorData>(seed)) {
  // A first day of 0 means none was given, and the calendar then begins on 1 January 2024.
  if (options_.firstDay == 0) options_.firstDay = vt::ToSerial(2024, 1, 1);
}

PublicCalendar::~PublicCalendar() = default;

double PublicCalendar::FirstDay() const { return options_.firstDay; }
// The last day is included: a calendar of one day ends on its first.
double PublicCalendar::LastDay() const { return options_.firstDay + options_.days - 1; }

void PublicCalendar::ForEachDay(const std::function<void(const PublicDay&)>& fn) const {
  // Every call walks the calendar from its beginning, with state of its own.
  Walk walk(*this);
  while (walk.Next()) fn(walk.Day());
}

std::vector<std::pair<int, int>> PublicCalendar::Terms() const {
  std::vector<std::pair<int, int>> terms;
  for (double d = FirstDay(); d <= LastDay(); ++d) {
    const int t = TermOf(d);
    // Days go forward, so comparing with the last term found is enough to list each term once.
    if (terms.empty() || TermIndex(terms.back().first, terms.back().second) != t) {
      terms.emplace_back(TermYear(t), TermKi(t));
    }
  }
  return terms;
}

pubdata::HandbookFile PublicCalendar::Handbook(int intYear, int intKi) const {
  const int t = TermIndex(intYear, intKi);
  std::array<std::vector<int>, 3> earlier;
  for (int i = 0; i < 3; ++i) earlier[i] = vendor_->RacerIds(TermYear(t - 1 - i), TermKi(t - 1 - i));
  pubdata::HandbookFile file;
  file.recordLength = 416;
  for (int id : PoolOf(seed_, *vendor_, options_.racers, t)) {
    // Uses the same seed, pool and earlier terms as the walk, so the records agree with the racers
    // in its programs.
    file.records.push_back(MakeTermRacer(seed_, *vendor_, id, t, earlier).record);
  }
  return file;
}

std::optional<PublicRace> PublicCalendar::SeasonedRace(int intMinStarts, int intLastDays) const {
  std::optional<PublicRace> found;
  Walk walk(*this);
  while (walk.Next()) {
    const PublicDay& day = walk.Day();
    // Earlier days are passed over but still walked, since StartsBefore needs their starts. With
    // intLastDays 3 and a last day of 100, days 98 to 100 are considered.
    if (day.date <= LastDay() - intLastDays) continue;
    for (size_t v = 0; v < day.results.venues.size(); ++v) {
      const ResultVenue& rv = day.results.venues[v];
      if (rv.placeholder || day.program.venues[v].placeholder) continue;
      for (const ResultRace& race : rv.races) {
        PublicRace candidate{day.date, rv.jyo, race.number, {}};
        bool seasoned = race.established;
        for (const ResultEntrant& e : race.entrants) {
          seasoned =
              seasoned && e.finish != kK0 && e.finish != kK1 && walk.StartsBefore(e.toban) >= intMinStarts;
          // Filed by boat number, as the result lines stand in order of finish.
          candidate.tobans[e.teiban - 1] = e.toban;
        }
        // Keeps the latest race by date, then race number, then venue code. Venues come in
        // descending order of code, so the full comparison is needed rather than taking the last
        // match; without a match the result is empty.
        if (seasoned && (!found || std::tuple(day.date, race.number, rv.jyo) >
                                       std::tuple(found->date, found->race, found->jyo))) {
          found = candidate;
        }
      }
    }
  }
  return found;
}

}  // namespace vtgen

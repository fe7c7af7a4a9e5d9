/*
 * Makes up a world of boat racing from one seed and writes it as the record files the import code
 * reads. The constructor lays out the meetings of each venue; racers, meeting facts and race days
 * are worked out on demand from hashes of the seed, an ID and a number for the purpose, so the
 * separate files agree without shared storage. RaceDayFile fills entrants first and results after
 * them. WriteDataSet adds the racer and schedule files those days need, and ImportDataSet runs
 * them all through the import driver. Adding or reordering a draw changes the draws after it in
 * the same stream.
 */
#include "vendordata.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numeric>
#include <set>

#include "common/basFunction.h"
#include "data/basImport.h"
#include "data/importDriver.h"
#include "data/raceschema.h"
#include "platform/cp932.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "seededrandom.h"
#include "support/importhost.h"
#include "vtxwriter.h"

using namespace Qt::StringLiterals;

namespace vtgen {

namespace {

// ------------------------------------------------------------ calendar

constexpr double kEpoch = 36526;    // 2000-01-01
// The constructor starts no meeting on or after this day, so later dates find next to no racing.
constexpr double kHorizon = 58807;  // 2061-01-01

// Racer terms as running indexes from 2000 period 1.
int TermIndex(int year, int ki) { return (year - 2000) * 2 + (ki - 1); }
// With TermKi the inverse of TermIndex, for t from 0: 2003 period 2 is index 7, and 7 gives 2003
// and 2 again. Negative indexes do not convert back, since the division rounds towards zero.
int TermYear(int t) { return 2000 + t / 2; }
int TermKi(int t) { return t % 2 + 1; }
// Takes the period from the import code's own rule, so that race days and the racer files written
// for them refer to the same term.
int TermInForce(double date) {
  int year = 0, ki = 0;
  basImport::GetKiFromDate(date, year, ki);
  return TermIndex(year, ki);
}

// ------------------------------------------------------------ racers

constexpr int kBaseRacers = 1600;  // racing before 2000, retiring over the years
// The numbers come in blocks: 3000 to 4599 are the racers of the start, and the rookies of term t
// have 4600 + 30t to 4629 + 30t. CareerOf and Roster work the term out from the number, so a
// change here moves every racer.
constexpr int kBaseRacerNo = 3000;
constexpr int kRookiesPerTerm = 30;
constexpr int kRookieNo = kBaseRacerNo + kBaseRacers;

struct NamePart {
  const char16_t* kanji;
  const char16_t* kana;  // half-width katakana
};

// The lists are picked from by seeded draws, so reordering one renames racers. 髙 and 﨑 lie outside
// JIS X 0208 but are in CP932, which brings such characters into the names.
const std::vector<NamePart> kSurnames = {
    {u"山田", u"ﾔﾏﾀﾞ"},    {u"田中", u"ﾀﾅｶ"},  {u"佐藤", u"ｻﾄｳ"},   {u"鈴木", u"ｽｽﾞｷ"},  {u"髙橋", u"ﾀｶﾊｼ"},
    {u"渡辺", u"ﾜﾀﾅﾍﾞ"},   {u"伊藤", u"ｲﾄｳ"},  {u"中村", u"ﾅｶﾑﾗ"},  {u"小林", u"ｺﾊﾞﾔｼ"}, {u"加藤", u"ｶﾄｳ"},
    {u"吉田", u"ﾖｼﾀﾞ"},    {u"山本", u"ﾔﾏﾓﾄ"}, {u"松本", u"ﾏﾂﾓﾄ"},  {u"井上", u"ｲﾉｳｴ"},  {u"木村", u"ｷﾑﾗ"},
    {u"林", u"ﾊﾔｼ"},       {u"清水", u"ｼﾐｽﾞ"}, {u"森田", u"ﾓﾘﾀ"},   {u"池田", u"ｲｹﾀﾞ"},  {u"橋本", u"ﾊｼﾓﾄ"},
    {u"石川", u"ｲｼｶﾜ"},    {u"前田", u"ﾏｴﾀﾞ"}, {u"藤田", u"ﾌｼﾞﾀ"},  {u"岡田", u"ｵｶﾀﾞ"},  {u"後藤", u"ｺﾞﾄｳ"},
    {u"長谷川", u"ﾊｾｶﾞﾜ"}, {u"村上", u"ﾑﾗｶﾐ"}, {u"近藤", u"ｺﾝﾄﾞｳ"}, {u"坂本", u"ｻｶﾓﾄ"},  {u"遠藤", u"ｴﾝﾄﾞｳ"},
    {u"﨑山", u"ｻｷﾔﾏ"},    {u"西村", u"ﾆｼﾑﾗ"}};
const std::vector<NamePart> kMaleNames = {
    {u"太郎", u"ﾀﾛｳ"}, {u"健太", u"ｹﾝﾀ"},  {u"翔", u"ｼｮｳ"},   {u"大輔", u"ﾀﾞｲｽｹ"}, {u"誠", u"ﾏｺﾄ"},
    {u"隆", u"ﾀｶｼ"},   {u"浩二", u"ｺｳｼﾞ"}, {u"直樹", u"ﾅｵｷ"}, {u"拓也", u"ﾀｸﾔ"},   {u"亮", u"ﾘｮｳ"},
    {u"勇気", u"ﾕｳｷ"}, {u"剛", u"ﾂﾖｼ"},    {u"修", u"ｵｻﾑ"},   {u"悠", u"ﾕｳ"},      {u"蓮", u"ﾚﾝ"}};
const std::vector<NamePart> kFemaleNames = {{u"美咲", u"ﾐｻｷ"}, {u"彩", u"ｱﾔ"},   {u"真由美", u"ﾏﾕﾐ"},
                                            {u"愛", u"ｱｲ"},    {u"恵", u"ﾒｸﾞﾐ"}, {u"優子", u"ﾕｳｺ"},
                                            {u"陽菜", u"ﾋﾅ"}};

// A half-open range of terms: a racer is in the racer files from debut up to, but not including,
// retire.
struct Career {
  int debut;   // first term in the racer files (rookie file: the term before)
  int retire;  // first term no longer in the racer files
};

// The racers of the start debut long before term 0 and leave at a term from 0 to 55. Rookies race
// for 40 to 80 terms: number 4665 belongs to class 2, debuts in term 3 and retires in one of the
// terms 43 to 83.
Career CareerOf(quint64 seed, int id) {
  if (id < kRookieNo) return {-1000, static_cast<int>(Hash(seed, {id, 1}) % 56)};
  const int t = (id - kRookieNo) / kRookiesPerTerm;
  return {t + 1, t + 1 + 40 + static_cast<int>(Hash(seed, {id, 1}) % 41)};
}

// The racers of the racer file of term t.
std::vector<int> Roster(quint64 seed, int t) {
  std::vector<int> ids;
  // The bound takes in the rookie classes before t, as class t itself debuts only in term t + 1. A
  // negative t leaves the racers of the start. The numbers come out ascending.
  for (int id = kBaseRacerNo; id < kRookieNo + std::max(0, t) * kRookiesPerTerm; ++id) {
    const Career c = CareerOf(seed, id);
    if (c.debut <= t && t < c.retire) ids.push_back(id);
  }
  return ids;
}

// Hashed from the number alone, so the profile and the choice of racers for a women's meeting
// agree. About 12 in 100 are women.
bool IsFemale(quint64 seed, int id) { return Hash(seed, {id, 2}) % 100 < 12; }

// The profile part of a racer (rookie or racer record), data period term t.
void FillProfile(quint64 seed, int id, int t, vtx::ShinjinRecord& r) {
  // The term is not part of the key: name, birthday, height and the rest stay the same from file
  // to file, and only the update year and period follow t.
  Rng rng(Hash(seed, {id, 3}));
  const bool female = IsFemale(seed, id);
  const NamePart& sur = rng.Pick(kSurnames);
  const NamePart& given = rng.Pick(female ? kFemaleNames : kMaleNames);
  const Career c = CareerOf(seed, id);
  const bool rookie = id >= kRookieNo;
  r.登録番号 = static_cast<qint16>(id);
  r.名前 = QString::fromUtf16(sur.kanji) + u"　"_s + QString::fromUtf16(given.kanji);
  r.フリガナ = QString::fromUtf16(sur.kana) + u' ' + QString::fromUtf16(given.kana);
  // Two rookie classes a year share a number roughly by year: a debut in term 1 gives 86, in terms
  // 2 and 3 gives 87. The racers of the start get 40 to 119, twenty to a number.
  r.養成期 = static_cast<quint8>(rookie ? 86 + c.debut / 2 : 40 + (id - kBaseRacerNo) / 20);
  r.住所コード = static_cast<quint8>(rng.Uniform(1, 47));
  r.支部コード = rng.Chance(0.7) ? r.住所コード : static_cast<quint8>(rng.Uniform(1, 47));
  // Rookies are 18 to 26 years younger than the year of their debut, whatever term the record is
  // made for.
  const int birthYear = rookie ? TermYear(c.debut) - rng.Uniform(18, 26) : rng.Uniform(1955, 1981);
  r.生年月日 = {vt::ToSerial(birthYear, rng.Uniform(1, 12), rng.Uniform(1, 28))};
  r.性別コード = female ? 2 : 1;
  // Now and then the height is 255, the missing value of the byte fields, so that readers meet it;
  // the blood type below does the same.
  r.身長 =
      rng.Chance(0.01) ? 255 : static_cast<quint8>(female ? rng.Uniform(150, 165) : rng.Uniform(155, 175));
  r.体重 = static_cast<quint8>(female ? rng.Uniform(45, 52) : rng.Uniform(50, 57));
  r.血液型コード = rng.Chance(0.02) ? 255 : static_cast<quint8>(rng.Uniform(1, 4));
  r.更新年 = static_cast<qint16>(TermYear(t));
  r.更新期 = static_cast<quint8>(TermKi(t));
}

// Skill 0..1 of a racer in term t (rookies grow into it).
double Skill(quint64 seed, int id, int t) {
  // The top 53 bits of the hash, scaled by 2 to the power -53, give an even value from 0 to just
  // below 1.
  const double base = static_cast<double>(Hash(seed, {id, 4}) >> 11) * 0x1.0p-53;
  const Career c = CareerOf(seed, id);
  // A rookie starts at 0.3 of the base skill and reaches all of it after seven terms. The draw
  // below then moves each term by up to 0.05 either way, and the clamp keeps the range.
  const double growth = id < kRookieNo ? 1.0 : std::min(1.0, 0.3 + (t - c.debut) / 10.0);
  Rng rng(Hash(seed, {id, 5, t}));
  return std::clamp(base * growth + (rng.Real() - 0.5) * 0.1, 0.0, 1.0);
}

// Class 1 is the best. With an even base skill about a fifth of the grown racers fall in each of
// classes 1 and 2, and 15 in 100 in class 4.
quint8 ClassOf(double skill) { return skill >= 0.8 ? 1 : skill >= 0.6 ? 2 : skill >= 0.15 ? 3 : 4; }

// A racer with the statistics of term t.
vtx::SenshuRecord MakeRacer(quint64 seed, int id, int t) {
  // Depends on nothing but seed, number and term, so the racer file, the race day files and
  // VendorData::Racer give the same record. Callers can make it again instead of keeping it.
  vtx::SenshuRecord r;
  FillProfile(seed, id, t, r);
  Rng rng(Hash(seed, {id, 6, t}));
  const double s = Skill(seed, id, t);
  r.級コード = ClassOf(s);
  // Only a rookie's first term may have as few as 20 starts. The upper end of 190 still fits the
  // byte field.
  const int starts = rng.Uniform(id >= kRookieNo && t == CareerOf(seed, id).debut ? 20 : 60, 190);
  r.出走回数 = static_cast<quint8>(starts);
  r.事故点出走回数 = r.出走回数;
  // In hundredths: a skill of 0.5 gives 450, or 4.50, give or take 0.30. The averages of course,
  // start and finish below fall with skill instead, since a low rank is the better one.
  r.勝率 = Clamp<qint16>(150 + s * 600 + rng.Uniform(-30, 30), 0, 999);
  r.能力指数 = Clamp<quint8>(40 + s * 35, 0, 99);
  r.平均進入コース = Clamp<qint16>(420 - s * 180 + rng.Uniform(-20, 20), 100, 600);
  r.平均Ｓタイミング = Clamp<quint8>(24 - s * 10 + rng.Uniform(-2, 2), 5, 40);
  r.平均Ｓ順位 = Clamp<qint16>(430 - s * 200 + rng.Uniform(-20, 20), 100, 600);
  r.平均展示タイム順位 = Clamp<qint16>(420 - s * 160 + rng.Uniform(-30, 30), 100, 600);
  r.平均人気順位 = Clamp<qint16>(450 - s * 280 + rng.Uniform(-20, 20), 100, 600);
  r.回収率 = Clamp<qint16>(rng.Uniform(550, 1100), 0, 9999);
  r.事故点合計 = rng.Chance(0.01) ? 255 : static_cast<quint8>(rng.Uniform(0, 40));
  // Finishes 1st..6th: better racers finish higher.
  std::array<double, 6> weight{};
  // A skill of 0.45 makes all six places equally likely. At 0.85 the weights run from about 4.95
  // for first down to 0.20 for sixth; below 0.45 they lean the other way.
  for (int p = 0; p < 6; ++p) weight[p] = std::exp(-(p - 2.5) * (s - 0.45) * 1.6);
  const double total = std::accumulate(weight.begin(), weight.end(), 0.0);
  // Up to four starts end without a place, so the six counts add up to no more than the starts.
  int left = starts - rng.Uniform(0, 4);
  std::array<quint8*, 6> places = {&r.一着回数, &r.二着回数, &r.三着回数,
                                   &r.四着回数, &r.五着回数, &r.六着回数};
  for (int p = 0; p < 6; ++p) {
    // The first five places are rounded down and capped by what is left; sixth takes the
    // remainder, which keeps the sum exact.
    const int n = p == 5 ? std::max(0, left) : std::min(left, static_cast<int>(starts * weight[p] / total));
    *places[p] = static_cast<quint8>(n);
    left -= n;
  }
  r.S0回数 = static_cast<quint8>(rng.Uniform(0, 1));
  r.S1回数 = static_cast<quint8>(rng.Uniform(0, 2));
  r.S2回数 = 0;
  r.Ｆ回数 = static_cast<quint8>(rng.Chance(0.15) ? rng.Uniform(1, 2) : 0);
  r.L0回数 = static_cast<quint8>(rng.Chance(0.03) ? 1 : 0);
  r.L1回数 = 0;
  r.K0回数 = static_cast<quint8>(rng.Chance(0.1) ? 1 : 0);
  r.K1回数 = static_cast<quint8>(rng.Chance(0.03) ? 1 : 0);
  r.優出回数 = static_cast<quint8>(s * rng.Uniform(0, 8));
  r.優勝回数 = static_cast<quint8>(r.優出回数 / 3);
  r.記念優出回数 = static_cast<quint8>(s > 0.85 ? rng.Uniform(0, 3) : 0);
  r.記念優勝回数 = static_cast<quint8>(r.記念優出回数 > 1 ? 1 : 0);
  // The winning ways are shares of the wins, each rounded down, and the last field takes the rest.
  // The shares add up to 99 in 100, so the rest cannot go below 0: 20 wins give 9, 3, 3, 3, 1 and
  // 0, leaving 1.
  const int wins = r.一着回数;
  r.逃げ回数 = static_cast<quint8>(wins * 45 / 100);
  r.捲り回数 = static_cast<quint8>(wins * 15 / 100);
  r.捲り差し回数 = static_cast<quint8>(wins * 15 / 100);
  r.差し回数 = static_cast<quint8>(wins * 15 / 100);
  r.抜き回数 = static_cast<quint8>(wins * 7 / 100);
  r.恵まれ回数 = static_cast<quint8>(wins * 2 / 100);
  r.つけまい回数 = 0;
  r.決まり手不明回数 = static_cast<quint8>(wins - r.逃げ回数 - r.捲り回数 - r.捲り差し回数 - r.差し回数 -
                                           r.抜き回数 - r.恵まれ回数);
  for (int c = 0; c < 6; ++c) {
    vtx::SenshuCourseBlock& b = r.コース[c];
    // Few starts can leave a course without entries: 20 starts give 3, and a draw of -5 makes it
    // -2. Such a course has its averages missing and its counts at 0.
    const int n = starts / 6 + rng.Uniform(-5, 5);
    if (n <= 0) {
      b = {-1, 255, -1, 0, 0, 0, 0, 0};
      continue;
    }
    b.進入回数 = static_cast<quint8>(n);
    b.出走回数 = static_cast<quint8>(n);
    // From +0.30 on course 1 down to -0.30 on course 6, which moves the course's rate by up to 180
    // either way.
    const double courseEdge = (2.5 - c) * 0.12;  // inner courses win more
    b.一着回数 = Clamp<quint8>(n * std::clamp(s * 0.35 + courseEdge, 0.0, 0.8), 0, n);
    // Seconds and thirds are shares of the starts not yet used up, so the three counts together
    // stay within n.
    b.二着回数 = Clamp<quint8>((n - b.一着回数) * 0.25, 0, n);
    b.三着回数 = Clamp<quint8>((n - b.一着回数 - b.二着回数) * 0.25, 0, n);
    b.勝率 = Clamp<qint16>(r.勝率 + courseEdge * 600 + rng.Uniform(-40, 40), 0, 999);
    b.平均Sタイミング = Clamp<quint8>(r.平均Ｓタイミング + rng.Uniform(-2, 2), 5, 40);
    b.平均S順位 = Clamp<qint16>(r.平均Ｓ順位 + rng.Uniform(-40, 40), 100, 600);
  }
  return r;
}

// ------------------------------------------------------------ meetings

const std::vector<const char16_t*> kCups = {
    u"市長杯",   u"新春特選",           u"夏祭り特選",         u"周年記念",     u"新鋭リーグ",
    u"企業杯",   u"チャンピオンカップ", u"報知新聞社杯",       u"ファン感謝祭", u"日刊スポーツ杯",
    u"お盆特選", u"開設記念",           u"ダイヤモンドカップ", u"中日杯",       u"グランプリシリーズ"};

// The series of rookies, women and masters (classifications 1, 2 and 3).
const char16_t* const kSeries[] = {u"ルーキーシリーズ", u"ヴィーナスシリーズ", u"マスターズリーグ"};
// The upper end of the draw in FactsOf and the number LongestMeetingName measures with; the two
// must stay the same for that name to be the longest possible.
constexpr int kLastMeetingNumber = 70;

// The one place that puts a name together, so that generated names and the longest name have the
// same form.
QString MeetingName(int number, const QString& cup) {
  return u"第"_s + QString::number(number) + u"回　"_s + cup + u"競走"_s;
}

// Worked out afresh from the meeting's ID on each call, which is how the schedule file and the
// race day files come to the same grade, name and rules.
MeetingFacts FactsOf(quint64 seed, const Meeting& m) {
  Rng rng(Hash(seed, {m.開催ＩＤ, 7}));
  MeetingFacts f{};
  const int g = rng.Uniform(1, 100);
  // The limits are running percentages: 2, 8, 3, 15 and 72 in 100 for grades 1 to 5.
  f.grade = g <= 2 ? 1 : g <= 10 ? 2 : g <= 13 ? 3 : g <= 28 ? 4 : 5;
  const int c = rng.Uniform(1, 100);
  // Only grades 4 and 5 can belong to a series, in 3, 5 and 2 of 100 draws. The value less one is
  // the index into kSeries further down.
  f.classification = f.grade < 4 ? 0 : c <= 3 ? 1 : c <= 8 ? 2 : c <= 10 ? 3 : 0;
  f.women = f.classification == 2 || rng.Chance(0.03);
  f.startRule = static_cast<quint8>(vt::Year(m.firstDay) < 2006 ? 1 : vt::Year(m.firstDay) < 2010 ? 2 : 3);
  f.number = rng.Uniform(1, kLastMeetingNumber);
  f.cup = QString::fromUtf16(rng.Pick(kCups));
  if (f.classification != 0) f.cup = QString::fromUtf16(kSeries[f.classification - 1]);
  f.name = MeetingName(f.number, f.cup);
  return f;
}

// A venue's motors (MBCode 1) or boats (2) are renewed once a year on the
// first of a month of its own; the first meeting after it races new ones.
double RenewalOnOrBefore(quint64 seed, int venue, int mb, double day) {
  // With April drawn as the month, a day in March 2010 gives 1 April 2009, and a day in May 2010
  // gives 1 April 2010.
  const int month = 1 + static_cast<int>(Hash(seed, {venue, 8, mb}) % 12);
  const int year = vt::Year(day);
  const double thisYear = vt::ToSerial(year, month, 1);
  return thisYear <= day ? thisYear : vt::ToSerial(year - 1, month, 1);
}

// ------------------------------------------------------------ races

const std::vector<const char16_t*> kRaceNames = {u"予選", u"一般戦", u"特選", u"選抜戦", u"ドリーム戦"};

// What a racer keeps for the whole meeting: one motor and one boat.
struct EntrantPlan {
  int id;
  int motor;
  int boat;
};

// The meeting's 48 racers with their motors and boats.
std::vector<EntrantPlan> MeetingRoster(quint64 seed, const Meeting& m, bool women) {
  // The term of the first day decides who takes part, even when the meeting runs on into the next
  // term. The statistics in FillEntrant follow the term of the race day.
  std::vector<int> pool = Roster(seed, TermInForce(m.firstDay));
  if (women) std::erase_if(pool, [&](int id) { return !IsFemale(seed, id); });
  Rng rng(Hash(seed, {m.開催ＩＤ, 9}));
  std::vector<int> motors(60), boats(60);
  std::iota(motors.begin(), motors.end(), 1);
  std::iota(boats.begin(), boats.end(), 1);
  std::vector<EntrantPlan> roster;
  for (int i = 0; i < 48; ++i) {
    // The first 48 steps of a shuffle on each list: every step swaps in an entry from the part not
    // yet used, so no racer, motor or boat is given twice. The pool must hold at least 48 racers.
    const int pi = i + static_cast<int>(rng.Next() % (pool.size() - i));
    const int mi = i + static_cast<int>(rng.Next() % (motors.size() - i));
    const int bi = i + static_cast<int>(rng.Next() % (boats.size() - i));
    std::swap(pool[i], pool[pi]);
    std::swap(motors[i], motors[mi]);
    std::swap(boats[i], boats[bi]);
    roster.push_back({pool[i], motors[i], boats[i]});
  }
  return roster;
}

// Stores a signed value with a bias, so that small negatives stay distinct from the -1 for
// missing: 0 becomes 16384 and -3 becomes 16381.
qint16 Offset(int v) { return static_cast<qint16>(v + 16384); }

// What the 72 entrants of one venue's day have in common, worked out once by RaceDayFile. The
// meeting points into VendorData's own list.
struct DayContext {
  quint64 seed;
  const Meeting* meeting;
  MeetingFacts facts;
  double date;
  int dayIndex;  // 0-based among the race days
  int dayCount;
  int term;
  bool motorNew, boatNew;
  double motorSince, boatSince;  // renewal days in force
};

void FillEntrant(const DayContext& dc, const EntrantPlan& plan, int boatNo, bool exhibition,
                 vtx::ShussoRecord& e, vtx::NyuryokuSanshoRecord& ny, Rng& rng) {
  // Made anew for the day's term, so the entrant's figures match the racer file of that term.
  const vtx::SenshuRecord r = MakeRacer(dc.seed, plan.id, dc.term);
  const int venue = dc.meeting->venue;
  Rng fixed(Hash(dc.seed, {plan.id, dc.meeting->開催ＩＤ, 10}));  // the same all meeting long
  e.登録番号 = r.登録番号;
  e.性別コード = r.性別コード;
  e.住所コード = r.住所コード;
  e.前検体重 = r.体重;
  e.級コード = r.級コード;
  e.開催参加日 = 1;
  e.Ｆ回数 = r.Ｆ回数;
  e.Ｌ回数 = static_cast<quint8>(r.L0回数 + r.L1回数);
  // A missing total is carried as 0 here, not as 255.
  e.事故点合計 = r.事故点合計 == 255 ? 0 : r.事故点合計;
  e.事故点出走回数 = r.出走回数;
  e.今期出走回数 = static_cast<quint8>(fixed.Uniform(10, 120));
  e.平均進入コース = r.平均進入コース;
  e.平均展示順位 = r.平均展示タイム順位;
  e.勝率 = r.勝率;
  e.能力指数 = r.能力指数;
  // At least 1, since the rates below divide by it. They are in thousandths: 60 wins in 150 starts
  // give 400.
  const int starts = std::max<int>(1, r.出走回数);
  e.一着率 = Clamp<qint16>(1000.0 * r.一着回数 / starts, 0, 1000);
  e.二連率 = Clamp<qint16>(1000.0 * (r.一着回数 + r.二着回数) / starts, 0, 1000);
  e.三連率 = Clamp<qint16>(1000.0 * (r.一着回数 + r.二着回数 + r.三着回数) / starts, 0, 1000);
  e.回収率 = r.回収率;
  e.近況出走回数 = static_cast<quint8>(fixed.Uniform(10, 40));
  e.平均Ｓタイミング = r.平均Ｓタイミング;
  e.平均Ｓ順位 = r.平均Ｓ順位;
  e.近況Ｓ回数 = e.近況出走回数;
  const int course = boatNo;  // the predicted course: in frame order
  e.予想コース勝率 = r.コース[course - 1].勝率;
  e.予想コース出走回数 = r.コース[course - 1].出走回数;
  e.Ｓ展示コース勝率 = exhibition ? r.コース[course - 1].勝率 : qint16(-1);
  e.Ｓ展示コース出走回数 = exhibition ? r.コース[course - 1].出走回数 : quint8(0);
  // One racer in ten has no record at this venue, with both local rates missing. The draw comes
  // from the stream of the meeting, so this holds on each of its days.
  const bool knownHere = fixed.Chance(0.9);
  e.当地勝率 = knownHere ? Clamp<qint16>(r.勝率 + fixed.Uniform(-80, 80), 0, 999) : qint16(-1);
  e.当地二連率 = knownHere ? Clamp<qint16>(e.二連率 + fixed.Uniform(-80, 80), 0, 1000) : qint16(-1);
  // Motor and boat.
  Rng motor(Hash(dc.seed, {venue, 11, static_cast<qint64>(dc.motorSince), plan.motor}));
  // The renewal day is part of the key for motor and boat alike: a number keeps its quality until
  // the next renewal and draws a new one then.
  Rng boat(Hash(dc.seed, {venue, 12, static_cast<qint64>(dc.boatSince), plan.boat}));
  const double motorQ = motor.Real(), boatQ = boat.Real();
  e.番組表モーター番号 = static_cast<quint8>(plan.motor);
  e.モーター番号 = static_cast<quint8>(plan.motor);
  // One start per two and a half days since the renewal, so 100 days give 40. A new motor has no
  // starts, its rates are missing and its points are a neutral 0.
  e.モーター出走回数 = static_cast<qint16>(dc.motorNew ? 0 : (dc.date - dc.motorSince) / 2.5);
  e.モーター勝率 = dc.motorNew ? qint16(-1) : Clamp<qint16>(450 + motorQ * 250, 0, 999);
  e.モーター二連率 = dc.motorNew ? qint16(-1) : Clamp<qint16>(250 + motorQ * 250, 0, 1000);
  // A motor quality of 0.75 gives 20 points, stored as 16404.
  e.モーター評価ポイント = dc.motorNew ? Offset(0) : Offset(static_cast<int>((motorQ - 0.5) * 80));
  e.モーター評価回数 = static_cast<quint8>(std::min<int>(255, e.モーター出走回数 / 6));
  e.番組表ボート番号 = static_cast<quint8>(plan.boat);
  e.ボート番号 = static_cast<quint8>(plan.boat);
  e.ボート出走回数 = static_cast<qint16>(dc.boatNew ? 0 : (dc.date - dc.boatSince) / 2.5);
  e.ボート勝率 = dc.boatNew ? qint16(-1) : Clamp<qint16>(450 + boatQ * 200, 0, 999);
  e.ボート二連率 = dc.boatNew ? qint16(-1) : Clamp<qint16>(280 + boatQ * 180, 0, 1000);
  // The meeting so far.
  if (dc.dayIndex == 0) {
    e.今節出走回数 = 0;
    // On the first day there is nothing to average, so the meeting's figures are missing while its
    // counts are 0.
    e.今節勝率 = e.今節二連率 = e.今節平均Ｓ順位 = e.今節平均展示順位 = -1;
    e.今節平均Ｓタイミング = 255;
    e.今節Ｓ回数 = e.今節展示回数 = 0;
  } else {
    // One or two starts for each day already raced: on the fourth race day, with index 3, that is
    // 3 to 6.
    e.今節出走回数 = static_cast<quint8>(dc.dayIndex + fixed.Uniform(0, dc.dayIndex));
    e.今節勝率 = Clamp<qint16>(r.勝率 + rng.Uniform(-150, 150), 0, 999);
    e.今節二連率 = Clamp<qint16>(e.二連率 + rng.Uniform(-200, 200), 0, 1000);
    e.今節平均Ｓタイミング = Clamp<quint8>(r.平均Ｓタイミング + rng.Uniform(-4, 4), 1, 60);
    e.今節平均Ｓ順位 = Clamp<qint16>(r.平均Ｓ順位 + rng.Uniform(-100, 100), 100, 600);
    e.今節Ｓ回数 = e.今節出走回数;
    e.今節平均展示順位 = Clamp<qint16>(r.平均展示タイム順位 + rng.Uniform(-100, 100), 100, 600);
    e.今節展示回数 = e.今節出走回数;
  }
  // Exhibition and the day's weight.
  if (exhibition) {
    e.体重 = static_cast<qint16>(r.体重 * 10 + rng.Uniform(-10, 10));
    // Weights are in tenths of a kilogram here. One of 485 is 15 short of 500 and stores 16399;
    // from 500 up the adjustment is 0.
    e.体重調整 = Offset(e.体重 < 500 ? 500 - e.体重 : 0);
    e.Ｓ展示コース = static_cast<quint8>(boatNo);
    e.Ｓ展示Ｓタイミング = Offset(rng.Chance(0.02) ? -rng.Uniform(1, 5) : rng.Uniform(3, 30));
    // A good motor takes up to 9 off the time, so the exhibition hints at the motor's quality.
    e.展示タイム = static_cast<qint16>(rng.Uniform(655, 700) - static_cast<int>(motorQ * 10));
    e.チルト = Offset(5 * rng.Uniform(-1, 3));
    // The 0 stands four times so that it is drawn more often than the other codes.
    static const std::vector<int> kPropellers = {0, 0, 0, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11};
    e.プロペラ = static_cast<quint8>(rng.Pick(kPropellers));
    for (quint8* part : {&e.ピストンリング, &e.ピストン, &e.シリンダ, &e.クランクシャフト, &e.ギアケース,
                         &e.キャブレター, &e.電気一式, &e.キャリアボデー}) {
      *part = static_cast<quint8>(rng.Chance(0.03) ? 1 : 0);
    }
  } else {
    // Without an exhibition each of its fields holds the missing value of its type, -1 for the
    // wide ones and 255 for the bytes.
    e.体重 = -1;
    e.体重調整 = -1;
    e.Ｓ展示コース = 255;
    e.Ｓ展示Ｓタイミング = -1;
    e.展示タイム = -1;
    e.チルト = -1;
    e.プロペラ = e.ピストンリング = e.ピストン = e.シリンダ = e.クランクシャフト = e.ギアケース =
        e.キャブレター = e.電気一式 = e.キャリアボデー = 255;
  }
  // Predicted course entry (always delivered).
  e.進入指数 = static_cast<quint8>(10 * boatNo + rng.Uniform(-3, 3));
  e.予想進入コース = static_cast<quint8>(boatNo);
  e.予想進入位置 = static_cast<quint8>(boatNo <= 3 ? 1 : 2);
  // Pre-race reference.
  qint16* rates[] = {&ny.一コース勝率, &ny.二コース勝率, &ny.三コース勝率,
                     &ny.四コース勝率, &ny.五コース勝率, &ny.六コース勝率};
  quint8* counts[] = {&ny.一コース出走回数, &ny.二コース出走回数, &ny.三コース出走回数,
                      &ny.四コース出走回数, &ny.五コース出走回数, &ny.六コース出走回数};
  qint16* entries[] = {&ny.一号艇平均進入コース, &ny.二号艇平均進入コース, &ny.三号艇平均進入コース,
                       &ny.四号艇平均進入コース, &ny.五号艇平均進入コース, &ny.六号艇平均進入コース};
  // A course without starts is given as 255 here, while the entrant's own count for its predicted
  // course keeps the 0.
  for (int c = 0; c < 6; ++c) {
    *rates[c] = r.コース[c].勝率;
    *counts[c] = r.コース[c].出走回数 == 0 ? quint8(255) : r.コース[c].出走回数;
    *entries[c] = static_cast<qint16>(100 * (c + 1) + fixed.Uniform(-20, 20));
  }
}

// Finishes, timings and points of one race with results, and its payouts.
void FillResults(vtx::RaceGroup& g, Rng& rng) {
  // Expects entrants that ClearResults has emptied and whose withdrawals are marked, since
  // IsKetsujo leaves those boats out at every step. Starts come first, then the finishing order
  // drawn from the boats still racing, and last the payouts, which read that order.
  std::array<vtx::ShussoRecord, 6>& es = g.entrants;
  // Courses: mostly in frame order, sometimes two neighbours swap.
  std::array<int, 6> course = {1, 2, 3, 4, 5, 6};
  if (rng.Chance(0.1)) {
    // The swap begins at index 1 at the lowest, so boat 1 keeps course 1.
    const int k = rng.Uniform(1, 4);
    std::swap(course[k], course[k + 1]);
  }
  std::vector<int> runners;  // boats (0-based) still racing after the start
  // Start times in hundredths: negative for a flying start, and 100 as the mark of a late one,
  // which lies outside the 5 to 30 of a normal start.
  std::array<int, 6> st{};
  for (int b = 0; b < 6; ++b) {
    vtx::ShussoRecord& e = es[b];
    if (basImport::IsKetsujo(e)) continue;
    e.進入コース = static_cast<quint8>(course[b]);
    if (rng.Chance(0.004)) {  // flying start
      st[b] = -rng.Uniform(1, 5);
      e.着順 = 13;
      e.着順詳細 = 11;
      e.事故点 = 20;
    } else if (rng.Chance(0.001)) {  // late start
      st[b] = 100;
      e.着順 = 14;
      e.着順詳細 = 12;
      e.事故点 = 10;
    } else {
      st[b] = rng.Uniform(5, 30);
      runners.push_back(b);
    }
    // A late start has no time to show, so the field is left missing.
    e.Ｓタイミング = st[b] == 100 ? qint16(-1) : Offset(st[b]);
  }
  // Start ranks among the boats that started in time.
  for (int b = 0; b < 6; ++b) {
    if (basImport::IsKetsujo(es[b]) || st[b] == 100) continue;
    int rank = 1;
    for (int o = 0; o < 6; ++o) {
      // Counts the boats that were faster, so equal times share a rank: 10, 12, 12 and 15 give 1,
      // 2, 2 and 4. A flying start is ranked too, and its negative time puts it in front.
      if (o != b && !basImport::IsKetsujo(es[o]) && st[o] != 100 && st[o] < st[b]) ++rank;
    }
    es[b].Ｓ順位 = static_cast<quint8>(rank);
  }
  // Finishing order: rate, course and luck; some capsize.
  std::vector<std::pair<double, int>> order;
  for (int b : runners) {
    // A capsized boat never enters the order, so it takes no place, no race time and no part in
    // the payouts.
    if (rng.Chance(0.004)) {
      es[b].着順 = 11;
      es[b].着順詳細 = 15;  // 転
      es[b].事故点 = 10;
      continue;
    }
    // Course 1 adds 2.7 and course 6 takes off 1.8, against up to 4 for luck, so a strong racer
    // outside can still win. The score goes in negated because the sort is ascending.
    const double score = es[b].勝率 / 100.0 + (4 - course[b]) * 0.9 + rng.Real() * 4.0;
    order.push_back({-score, b});
  }
  std::sort(order.begin(), order.end());
  static constexpr quint8 kPoints[] = {10, 8, 6, 4, 2, 1};
  const int winTime = rng.Uniform(1065, 1125);
  for (std::size_t p = 0; p < order.size(); ++p) {
    vtx::ShussoRecord& e = es[order[p].second];
    e.着順 = static_cast<quint8>(p + 1);
    e.着順詳細 = e.着順;
    // Each place adds 15 and at most 10 at random, so a later finisher's time is always the longer
    // one.
    e.レースタイム = static_cast<qint16>(winTime + 15 * static_cast<int>(p) + rng.Uniform(0, 10));
    e.選手着順点 = kPoints[p];
    e.ＭＢ着順点 = kPoints[p];
    e.事故点 = 0;
  }
  for (int b = 0; b < 6; ++b) {
    vtx::ShussoRecord& e = es[b];
    if (basImport::IsKetsujo(e)) continue;
    e.違反 = 0;
    e.能力指数点 = static_cast<quint8>(rng.Uniform(0, 10));
    e.人気 = static_cast<quint8>(rng.Uniform(1, 6));
    e.人気率 = static_cast<qint16>(rng.Uniform(10, 600));
    e.的中舟券数 = static_cast<quint8>(rng.Uniform(0, 7));
    e.的中払戻金 = e.的中舟券数 * rng.Uniform(100, 3000);
    // Boats that started but did not finish still have the 255 from ClearResults; they scored 0.
    // Withdrawn boats were skipped above and keep the missing value.
    if (e.選手着順点 == 255) e.選手着順点 = 0;
    if (e.ＭＢ着順点 == 255) e.ＭＢ着順点 = 0;
  }
  if (!order.empty()) {
    // A win from course 1 is code 1 in nine cases of ten and otherwise 5; from the other courses
    // it is one of 2 to 6, never 1.
    const int winnerCourse = es[order[0].second].進入コース;
    es[order[0].second].決まり手コード =
        static_cast<quint8>(winnerCourse == 1 ? (rng.Chance(0.9) ? 1 : 5) : rng.Uniform(2, 6));
  }
  vtx::RaceRecord& race = g.race;
  int present = 0;
  for (const auto& e : es) present += basImport::IsKetsujo(e) ? 0 : 1;
  race.有効艇数 = static_cast<quint8>(present);
  race.完走艇数 = static_cast<quint8>(order.size());
  race.競走成績 = true;
  race.天候コード = static_cast<quint8>(rng.Uniform(1, 3));
  static const std::vector<int> kWinds = {1, 2, 3, 4, 5, 23, 25, 34, 45, 223, 334};
  race.風位コード = static_cast<qint16>(rng.Pick(kWinds));
  race.風向コード = static_cast<quint8>(rng.Uniform(1, 5));
  race.風速 = static_cast<quint8>(rng.Uniform(0, 7));
  race.波高 = static_cast<quint8>(rng.Uniform(0, 10));
  race.気温 = static_cast<qint16>(rng.Uniform(20, 350));
  race.水温 = static_cast<qint16>(rng.Uniform(80, 300));

  // Payouts, in the order of the bet kinds.
  const int n = static_cast<int>(order.size());
  // Places count from 0 and must be below n, which the conditions around the payouts see to.
  auto boat = [&](int place) { return order[place].second + 1; };
  auto popular = [&](int lo, int hi) {
    return rng.Chance(0.01) ? quint8(255) : static_cast<quint8>(rng.Uniform(lo, hi));
  };
  auto pay = [&](quint8 code, int combo, int yenLo, int yenHi, quint8 pop) {
    // Yen amounts are cut to full tens: 1234 becomes 1230.
    g.payouts.push_back({code, static_cast<qint16>(combo), 10 * (rng.Uniform(yenLo, yenHi) / 10), pop, 0});
  };
  // Tickets without an order are written with their boats ascending, so 5, 2 and 3 give 235
  // whatever the finish.
  auto asc = [](std::vector<int> b) {
    std::sort(b.begin(), b.end());
    int v = 0;
    for (int x : b) v = v * 10 + x;
    return v;
  };
  if (n < 2) {
    race.二連単発売 = race.二連複発売 = race.拡連複発売 = 2;  // 不成立
  }
  // The caller has put every kind on sale with a 1; the kinds that too few finishers make void are
  // changed to 2.
  if (n < 3) race.三連単発売 = race.三連複発売 = 2;
  if (n >= 1) {
    pay(1, boat(0), 100, 3000, popular(1, 6));
    if (n >= 2 && rng.Chance(0.005)) pay(1, boat(1), 100, 3000, popular(1, 6));  // dead heat
    pay(2, boat(0), 100, 800, popular(1, 6));
    if (n >= 2) pay(2, boat(1), 100, 1200, popular(1, 6));
  }
  if (n >= 2) {
    pay(21, boat(0) * 10 + boat(1), 200, 20000, popular(1, 30));
    pay(22, asc({boat(0), boat(1)}), 150, 8000, popular(1, 15));
  }
  // Kind 23 pays for each pair among the first three, hence three rows.
  if (n >= 3) {
    pay(23, asc({boat(0), boat(1)}), 110, 3000, popular(1, 15));
    pay(23, asc({boat(0), boat(2)}), 110, 5000, popular(1, 15));
    pay(23, asc({boat(1), boat(2)}), 110, 8000, popular(1, 15));
    pay(31, boat(0) * 100 + boat(1) * 10 + boat(2), 500, 150000, popular(1, 120));
    pay(32, asc({boat(0), boat(1), boat(2)}), 150, 30000, popular(1, 20));
  }
}

// Result fields of a race without results: all missing.
void ClearResults(vtx::ShussoRecord& e) {
  // Runs before a withdrawal is marked and before FillResults, which looks for the 255 in the
  // points. A 21 already in 着順詳細 is kept.
  e.着順 = 255;
  e.違反 = e.進入コース = e.Ｓ順位 = e.決まり手コード = 255;
  e.Ｓタイミング = e.レースタイム = -1;
  e.選手着順点 = e.ＭＢ着順点 = e.事故点 = e.能力指数点 = e.的中舟券数 = e.人気 = 255;
  e.的中払戻金 = -1;
  e.人気率 = -1;
  if (e.着順詳細 != 21) e.着順詳細 = 255;
}

}  // namespace

// ------------------------------------------------------------ Meeting

std::vector<double> Meeting::RaceDays() const {
  // With a first day of 10, four days and a postponement after index 1, the days are 10, 11, 13
  // and 14.
  std::vector<double> d;
  double day = firstDay;
  for (int i = 0; i < days; ++i) {
    d.push_back(day);
    day += (i == postponedAfter) ? 2 : 1;
  }
  return d;
}

// ------------------------------------------------------------ VendorData

VendorData::VendorData(quint64 seed) : seed_(seed), venues_(24) {
  // Each venue has a stream of its own and is laid out in full, so a date gives the same meeting
  // whatever range is asked for later.
  for (int v = 1; v <= 24; ++v) {
    Rng rng(Hash(seed_, {v, 13}));
    double day = kEpoch + rng.Uniform(0, 8);
    while (day < kHorizon) {
      Meeting m;
      m.venue = v;
      m.firstDay = day;
      m.days = rng.Uniform(4, 7);
      // Days since the epoch times 100 plus the venue: day 5 at venue 12 gives 512. Venues stay
      // below 100, so no two meetings share an ID.
      m.開催ＩＤ = static_cast<qint32>((day - kEpoch) * 100 + v);
      m.semiFinal = m.days >= 5 && rng.Chance(0.8);
      // At most the last index but one, so that there is always a race day after the postponed
      // one.
      if (rng.Chance(0.02)) m.postponedAfter = rng.Uniform(0, m.days - 2);
      venues_[v - 1].push_back(m);
      // The next meeting starts after 2 to 9 days without racing. Meetings of a venue therefore do
      // not overlap and stand in date order, which MeetingOn and RaceDayFile build on.
      day = m.RaceDays().back() + 1 + rng.Uniform(2, 9);
    }
  }
}

const Meeting* VendorData::MeetingOn(int intJyo, double datDate) const {
  const std::vector<Meeting>& list = venues_.at(intJyo - 1);
  // Finds the last meeting that began on or before the date, then checks its race days. Null means
  // a date before the first meeting, between two, or on a postponed day. A venue outside 1 to 24
  // makes at() throw.
  auto it = std::upper_bound(list.begin(), list.end(), datDate,
                             [](double d, const Meeting& m) { return d < m.firstDay; });
  if (it == list.begin()) return nullptr;
  const Meeting& m = *std::prev(it);
  const std::vector<double> days = m.RaceDays();
  return std::find(days.begin(), days.end(), datDate) != days.end() ? &m : nullptr;
}

std::vector<Meeting> VendorData::MeetingsRacing(double datFrom, double datTo) const {
  std::vector<Meeting> out;
  for (const std::vector<Meeting>& list : venues_) {
    for (const Meeting& m : list) {
      const std::vector<double> days = m.RaceDays();
      // One race day in the range is enough, so meetings that only begin or end in it are
      // included, in order of venue and then date.
      if (std::any_of(days.begin(), days.end(), [&](double d) { return d >= datFrom && d <= datTo; })) {
        out.push_back(m);
      }
    }
  }
  return out;
}

vtx::ShinjinFile VendorData::RookieFile(int intYear, int intKi) const {
  // These racers first appear in the racer file of the following term, see CareerOf. The term must
  // not lie before 2000 period 1.
  const int t = TermIndex(intYear, intKi);
  vtx::ShinjinFile file;
  file.header.Unused1 = static_cast<qint16>(intYear);
  file.header.Unused2 = static_cast<quint8>(intKi);
  for (int j = 0; j < kRookiesPerTerm; ++j) {
    vtx::ShinjinRecord r;
    FillProfile(seed_, kRookieNo + t * kRookiesPerTerm + j, t, r);
    file.records.push_back(r);
  }
  file.header.RecordCount = static_cast<qint16>(file.records.size());
  return file;
}

vtx::SenshuFile VendorData::RacerFile(int intYear, int intKi) const {
  const int t = TermIndex(intYear, intKi);
  vtx::SenshuFile file;
  file.header.年 = static_cast<qint16>(intYear);
  file.header.期 = static_cast<quint8>(intKi);
  file.header.版 = 1;
  for (int id : Roster(seed_, t)) file.records.push_back(MakeRacer(seed_, id, t));
  file.header.RecordCount = static_cast<qint16>(file.records.size());
  return file;
}

vtx::KaisaiFile VendorData::ScheduleFile(int intYear, int intMonth) const {
  const double from = vt::ToSerial(intYear, intMonth, 1);
  // For December this asks for month 13 and counts on it becoming January of the next year.
  const double to = vt::DateSerial(intYear, intMonth + 1, 1);
  std::vector<const Meeting*> list;
  for (const std::vector<Meeting>& venue : venues_) {
    for (const Meeting& m : venue) {
      // A meeting is listed only under the month of its first day, even when it races on into the
      // next.
      if (m.firstDay >= from && m.firstDay < to) list.push_back(&m);
    }
  }
  std::sort(list.begin(), list.end(), [](const Meeting* a, const Meeting* b) {
    return std::tie(a->firstDay, a->venue) < std::tie(b->firstDay, b->venue);
  });
  vtx::KaisaiFile file;
  file.header.年 = static_cast<qint16>(intYear);
  file.header.月 = static_cast<quint8>(intMonth);
  file.header.版 = 1;
  for (const Meeting* m : list) {
    const MeetingFacts f = FactsOf(seed_, *m);
    vtx::KaisaiRecord r;
    r.開催ＩＤ = m->開催ＩＤ;
    r.場コード = static_cast<quint8>(m->venue);
    r.初日 = {m->firstDay};
    r.日数 = m->days;
    r.期間 = static_cast<quint8>(m->days);
    r.グレードコード = f.grade;
    r.分類コード = f.classification;
    r.女子限定 = f.women;
    r.準優制 = m->semiFinal;
    r.Ｓ展示ルール = f.startRule;
    r.開催名 = f.name;
    file.records.push_back(r);
  }
  file.header.RecordCount = static_cast<quint8>(file.records.size());
  return file;
}

vtx::RaceFile VendorData::RaceDayFile(double datDate, const RaceDayOptions& opt) const {
  vtx::RaceFile file;
  file.header.日付 = {datDate};
  file.header.版 = opt.版;
  file.header.番組表内容 = opt.番組表内容;
  file.header.競走成績内容 = opt.競走成績内容;
  // The term of the race day itself, so at a change of term the statistics may change in the
  // middle of a meeting.
  const int term = TermInForce(datDate);
  for (int v = 1; v <= 24; ++v) {
    const Meeting* m = MeetingOn(v, datDate);
    if (!m) continue;
    const std::vector<double> days = m->RaceDays();
    // Counts race days, not calendar days, so a postponement leaves no gap in the numbering.
    const int dayIndex = static_cast<int>(std::find(days.begin(), days.end(), datDate) - days.begin());
    DayContext dc{seed_, m, FactsOf(seed_, *m), datDate, dayIndex, m->days, term, false, false, 0, 0};
    // New motors (boats) race at the first meeting after the venue renewed them.
    for (int mb = 1; mb <= 2; ++mb) {
      // Looked up by the first day of the meeting, so motors do not change in the middle of one.
      const double renewal = RenewalOnOrBefore(seed_, v, mb, m->firstDay);
      // New if the venue's previous meeting began before the renewal: with one on 1 April, a start
      // on 28 March followed by one on 5 April makes the second new. The pointer steps back within
      // the venue's own list, so its first entry is excluded.
      const bool isNew = m != venues_[v - 1].data() && (m - 1)->firstDay < renewal;
      (mb == 1 ? dc.motorNew : dc.boatNew) = isNew;
      (mb == 1 ? dc.motorSince : dc.boatSince) = renewal;
    }
    vtx::KaisaibiGroup group;
    group.day.場コード = static_cast<quint8>(v);
    group.day.開催ＩＤ = m->開催ＩＤ;
    group.day.日次 = static_cast<quint8>(dayIndex + 1);
    // In a meeting of six days index 5 is the final day with 1, and index 4 is 2 if there are
    // semi-finals.
    group.day.日次種別コード = dayIndex == dc.dayCount - 1                     ? 1
                               : (m->semiFinal && dayIndex == dc.dayCount - 2) ? 2
                                                                               : 0;
    const std::vector<EntrantPlan> roster = MeetingRoster(seed_, *m, dc.facts.women);
    // The race order is drawn first, so it does not depend on the options. Exhibitions and results
    // take draws of their own, so the options do move the draws after them.
    Rng rng(Hash(seed_, {m->開催ＩＤ, 14, dayIndex}));
    // 72 places from 48 racers: everyone races once, half of them twice.
    std::vector<int> order(48), second(48);
    std::iota(order.begin(), order.end(), 0);
    std::iota(second.begin(), second.end(), 0);
    for (int i = 47; i > 0; --i) {
      std::swap(order[i], order[rng.Uniform(0, i)]);
      std::swap(second[i], second[rng.Uniform(0, i)]);
    }
    // The first 48 places fill races 1 to 8 exactly and the other 24 fill races 9 to 12. Each race
    // thus draws from one shuffle, and no racer meets himself.
    order.insert(order.end(), second.begin(), second.begin() + 24);
    for (int raceNo = 1; raceNo <= 12; ++raceNo) {
      // Content 2 gives results to every race, content 1 up to the given race. A race with results
      // always has its exhibition as well.
      const bool results = opt.競走成績内容 == 2 || (opt.競走成績内容 == 1 && raceNo <= opt.resultsUpToRace);
      const bool exhibition = results || raceNo <= opt.exhibitionUpToRace;
      vtx::RaceGroup g;
      vtx::RaceRecord& r = g.race;
      r.レースＩＤ = basFunction::MakeRaceID(datDate, v, raceNo);
      r.競走番号 = static_cast<quint8>(raceNo);
      r.Ｒグレードコード = dc.facts.grade;
      // The fraction of a day: race 1 closes at 10:30 and each later one half an hour on, up to
      // 16:00 for race 12.
      r.電話投票締切時刻 = {datDate + (10.5 + 0.5 * (raceNo - 1)) / 24.0};
      const bool last = group.day.日次種別コード == 1 && raceNo == 12;
      const bool semi = group.day.日次種別コード == 2 && raceNo >= 10;
      r.競走名 = last ? u"優勝戦"_s : semi ? u"準優勝戦"_s : QString::fromUtf16(rng.Pick(kRaceNames));
      r.競走種別コード = last ? 1 : semi ? 2 : static_cast<quint8>(rng.Uniform(3, 4));
      r.進入固定 = rng.Chance(0.03);
      r.Ｒ女子限定 = dc.facts.women;
      r.ボート種別コード = 1;
      r.距離 = 1800;
      // Weather and boat counts are missing until FillResults sets them.
      r.天候コード = r.風向コード = r.風速 = r.波高 = 255;
      r.風位コード = r.気温 = r.水温 = -1;
      r.有効艇数 = r.完走艇数 = 255;
      r.単勝発売 = r.複勝発売 = r.二連単発売 = r.二連複発売 = r.拡連複発売 = r.三連単発売 = r.三連複発売 = 1;
      r.Ｓ展示入力 = exhibition;
      for (int b = 0; b < 6; ++b) {
        const EntrantPlan& plan = roster[order[(raceNo - 1) * 6 + b]];
        vtx::ShussoRecord& e = g.entrants[b];
        FillEntrant(dc, plan, b + 1, exhibition, e, g.nyuryoku[b], rng);
        ClearResults(e);
        // Must follow ClearResults, which would wipe the finish, and come before FillResults,
        // which has to see who is out.
        if (rng.Chance(0.005)) {  // withdrawn before the race
          e.着順詳細 = 21;
          if (results) e.着順 = 16;
          e.展示タイム = -1;
        }
      }
      if (results) FillResults(g, rng);
      group.races.push_back(std::move(g));
    }
    file.days.push_back(std::move(group));
  }
  SyncCounts(file);
  return file;
}

DataSetFiles VendorData::WriteDataSet(const QString& folder, double datFrom, double datTo,
                                      const DataSetOptions& opt) const {
  QDir().mkpath(folder);
  // Either writer gives back what is listed in DataSetFiles for the file.
  auto write = [&](const QString& base, const QByteArray& bytes) {
    return opt.packed ? WriteArchive(folder, base, bytes) : WriteRecordFile(folder, base, bytes);
  };
  DataSetFiles files;
  std::set<int> terms;
  std::set<std::pair<int, int>> months;
  for (double d = datFrom; d <= datTo; ++d) {
    const vtx::RaceFile day = RaceDayFile(d, opt.day);
    // A day without racing writes no file and asks for no term or month.
    if (day.days.empty()) continue;
    terms.insert(TermInForce(d));
    for (const vtx::KaisaibiGroup& g : day.days) {
      // The schedule needed is that of the month the meeting began in: for a race on 2 February of
      // a meeting from 30 January it is January's. MeetingOn cannot be null here, as the group was
      // made from its meeting.
      const double start = MeetingOn(g.day.場コード, d)->firstDay;
      months.insert({vt::Year(start), vt::Month(start)});
    }
    files.race << write(RaceFileName(d, opt.day.kind), EncodeRaceFile(day));
  }
  // The sets hold each term and month once, so a file shared by many days is written a single
  // time.
  for (int t : terms) {
    if (opt.rookies)
      files.rookie << write(RookieFileName(TermYear(t), TermKi(t)),
                            EncodeShinjinFile(RookieFile(TermYear(t), TermKi(t))));
    files.racer << write(RacerFileName(TermYear(t), TermKi(t)),
                         EncodeSenshuFile(RacerFile(TermYear(t), TermKi(t))));
  }
  for (const auto& [year, month] : months) {
    files.schedule << write(ScheduleFileName(year, month), EncodeKaisaiFile(ScheduleFile(year, month)));
  }
  return files;
}

MeetingFacts VendorData::Facts(const Meeting& meeting) const { return FactsOf(seed_, meeting); }

const std::vector<Meeting>& VendorData::Meetings(int intJyo) const { return venues_.at(intJyo - 1); }

double VendorData::MotorRenewal(int intJyo, double datDate) const {
  return RenewalOnOrBefore(seed_, intJyo, 1, datDate);
}

std::vector<int> VendorData::RacerIds(int intYear, int intKi) const {
  return Roster(seed_, TermIndex(intYear, intKi));
}

// Does not ask whether the racer is in that term's roster; RacerIds tells which numbers are.
vtx::SenshuRecord VendorData::Racer(int intToban, int intYear, int intKi) const {
  return MakeRacer(seed_, intToban, TermIndex(intYear, intKi));
}

QString LongestMeetingName() {
  QString longest;
  auto consider = [&longest](const char16_t* cup) {
    const QString name = MeetingName(kLastMeetingNumber, QString::fromUtf16(cup));
    // Measured in CP932 bytes, where a full-width character takes two. Of equally wide names the
    // first stays.
    if (vt::cp932::ByteWidth(name) > vt::cp932::ByteWidth(longest)) longest = name;
  };
  for (const char16_t* cup : kCups) consider(cup);
  for (const char16_t* cup : kSeries) consider(cup);
  return longest;
}

void ImportDataSet(const QString& path, quint64 seed, double datFrom, double datTo, int intAfterImport) {
  // The database must exist before it is opened; the overload below then imports into it.
  raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
  vt::Database target = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
  SilentImportView view;
  ImportDataSet(target, VendorData(seed), datFrom, datTo, view, {}, intAfterImport);
  target.Close();
}

void ImportDataSet(vt::Database& db, const VendorData& data, double datFrom, double datTo,
                   basImport::ImportView& view, const DataSetOptions& opt, int intAfterImport) {
  // Removed with its contents when the function returns, so the import has to be finished by then.
  QTemporaryDir dir;
  const QString src = dir.filePath(QStringLiteral("src")), work = dir.filePath(QStringLiteral("work"));
  QDir().mkpath(work);
  QStringList files = data.WriteDataSet(src, datFrom, datTo, opt).All();
  // Puts the files into the order the import wants, in place of the order they were written in.
  basImport::SortImportFiles(files);
  basImport::ImportDriver(db, work, 1, intAfterImport).ImportFiles(files, view);
}

}  // namespace vtgen

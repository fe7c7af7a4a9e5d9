/*
 * Generates race days and racer handbooks from seeds, for tests that need varied but repeatable
 * input. For each venue the program is made first, and its races are then run one by one to give
 * results with the same racers, motors and boats. Names and branches are computed from the
 * registration number alone, so programs, results and handbooks made separately still agree about
 * a racer. Each generator draws its numbers in sequence from one Dice, so adding, removing or
 * moving a draw changes what is generated after it.
 */
#include "support/publicsamples.h"

#include <QDate>
#include <QHash>
#include <algorithm>
#include <numeric>
#include <random>

#include "platform/dayserial.h"

namespace vtgen {

namespace {

using pubdata::kSaleFuseiritsu;
using pubdata::kSaleNormal;
using pubdata::kSaleTokubarai;

struct NamePart {
  const char16_t* kanji;
  const char* kana;  // half-width katakana, UTF-8
};

const NamePart kSurnames[] = {
    {u"高木", "ﾀｶｷﾞ"},    {u"森", "ﾓﾘ"},        {u"中北", "ﾅｶｷﾀ"},  {u"岡本", "ｵｶﾓﾄ"}, {u"萬", "ﾖﾛｽﾞ"},
    {u"野長瀬", "ﾉﾅｶﾞｾ"}, {u"桑原", "ｸﾜﾊﾞﾗ"},   {u"石橋", "ｲｼﾊﾞｼ"}, {u"田川", "ﾀｶﾞﾜ"}, {u"横田", "ﾖｺﾀ"},
    {u"上之", "ｳｴﾉ"},     {u"西村", "ﾆｼﾑﾗ"},    {u"白水", "ｼﾛｳｽﾞ"}, {u"草場", "ｸｻﾊﾞ"}, {u"大串", "ｵｵｸﾞｼ"},
    {u"坪口", "ﾂﾎﾞｸﾞﾁ"},  {u"長谷川", "ﾊｾｶﾞﾜ"}, {u"鵜飼", "ｳｶｲ"},   {u"町田", "ﾏﾁﾀﾞ"}, {u"栗山", "ｸﾘﾔﾏ"}};
const NamePart kGivenNames[] = {
    {u"圭大", "ｹｲﾀ"},      {u"照夫", "ﾃﾙｵ"},  {u"涼", "ﾘｮｳ"},    {u"大", "ﾀﾞｲ"},     {u"正嗣", "ﾏｻﾂｸﾞ"},
    {u"正孝", "ﾏｻﾀｶ"},     {u"悠", "ﾕｳ"},     {u"道友", "ﾐﾁﾄﾓ"}, {u"菜穂子", "ﾅｵｺ"}, {u"伸太郎", "ｼﾝﾀﾛｳ"},
    {u"誠一郎", "ｾｲｲﾁﾛｳ"}, {u"勇作", "ﾕｳｻｸ"}, {u"節也", "ｾﾂﾔ"},  {u"博士", "ﾋﾛｼ"},   {u"浩哉", "ｺｳﾔ"},
    {u"日紀太", "ﾋｷﾀ"},    {u"翔", "ｼｮｳ"},    {u"和佐", "ｶｽﾞｻ"}, {u"明", "ｱｷﾗ"},     {u"仁吾", "ｼﾞﾝｺﾞ"}};
// Both name tables hold exactly this many entries, and the index is taken modulo it. Change the
// tables and this number together.
constexpr int kNames = 20;

// Indexed by toban % 18 in programs and handbooks alike, so the table has to keep 18 entries: 3000
// % 18 = 12 gives 岡山 in both.
const char16_t* const kBranches[] = {u"群馬", u"埼玉", u"東京", u"静岡", u"愛知", u"三重",
                                     u"福井", u"滋賀", u"大阪", u"兵庫", u"徳島", u"香川",
                                     u"岡山", u"広島", u"山口", u"福岡", u"佐賀", u"長崎"};
const char16_t* const kBirthplaces[] = {u"静岡",   u"神奈川", u"東京",   u"大阪",
                                        u"和歌山", u"福岡",   u"鹿児島", u"長崎"};
const char16_t* const kTitles[] = {u"ＢＯＡＴＲＡＣＥ振興会会長賞",
                                   u"開設７０周年記念ＢＴＳ名張モンスターカップ",
                                   u"一般競走",
                                   u"オール静岡　Ｎｅｗ",
                                   u"スポーツ報知杯争奪戦",
                                   u"ヴィーナスシリーズ第５戦"};
const char16_t* const kRaceNames[] = {u"予選",     u"一般戦", u"予選特選", u"ドリーム戦",
                                      u"準優勝戦", u"優勝戦", u"記者選抜"};

// 7 shares no factor with 20, so any 20 consecutive numbers go through all the surnames.
const NamePart& Surname(int toban) { return kSurnames[(toban * 7) % kNames]; }
// Adding toban / 20 moves the given name on by one in each block of 20, so a pair of indexes comes
// back only after 400 numbers. 3000 gives surname 0 with given name 10, 3020 surname 0 with given
// name 11.
const NamePart& GivenName(int toban) { return kGivenNames[(toban * 13 + toban / kNames) % kNames]; }

// The program's four characters: the full name cut, or padded inside with
// full-width blanks.
QString ProgramName(int toban) {
  const QString s = QString::fromUtf16(Surname(toban).kanji);
  const QString g = QString::fromUtf16(GivenName(toban).kanji);
  if (s.size() + g.size() >= 4) return QString(s + g).left(4);
  // One character and two get one blank between them, one and one get two.
  return s + QString(4 - s.size() - g.size(), QChar(0x3000)) + g;
}

// The standard fixes the output of mt19937 but not that of its distributions or of std::shuffle.
// Doing the scaling and shuffling here gives the same sequence for a seed with every standard
// library.
class Dice {
 public:
  explicit Dice(quint32 seed) : gen_(seed) {}
  // Both ends are included. lo must not exceed hi: with hi = lo - 1 the modulus would be zero.
  int range(int lo, int hi) { return lo + static_cast<int>(gen_() % static_cast<quint32>(hi - lo + 1)); }
  // A probability of 0 returns without drawing, so switching an option on from 0 also shifts the
  // numbers drawn after it. From 1 upwards the answer is always true.
  bool chance(double p) { return p > 0 && static_cast<double>(gen_()) / 4294967296.0 < p; }
  template <class T>
  void shuffle(std::vector<T>& v) {
    for (size_t k = v.size(); k > 1; --k)
      std::swap(v[k - 1], v[static_cast<size_t>(range(0, static_cast<int>(k) - 1))]);
  }

 private:
  std::mt19937 gen_;
};

// The ticket of a bet in which order does not count: boats 5, 2, 3 give 235.
int Sorted(std::vector<int> boats) {
  std::sort(boats.begin(), boats.end());
  int v = 0;
  for (int b : boats) v = v * 10 + b;
  return v;
}

// The ticket of a bet on the exact order: boats 5, 2, 3 give 523.
int Ordered(std::initializer_list<int> boats) {
  int v = 0;
  for (int b : boats) v = v * 10 + b;
  return v;
}

// Adds one payout, rounded down to a multiple of ten (137 becomes 130). Kinds 1 and 2, which name
// a single boat, get no popularity and so use one draw fewer.
void Pay(pubdata::ResultRace& r, int shoshiki, int ticket, Dice& dice, int lo = 100, int hi = 9000) {
  pubdata::ResultPayout p;
  p.shoshiki = shoshiki;
  p.ticket = ticket;
  p.amount = dice.range(lo, hi) / 10 * 10;
  if (shoshiki > 2) p.popularity = dice.range(1, 120);
  r.payouts.push_back(p);
}

// The rarer shapes of a race.
enum class Shape {
  // Has to stay first, with Count last: irregular races draw uniformly from 1 to Count - 1, so a
  // new shape placed between them is picked up by itself.
  Normal,
  DeadHeat1,
  DeadHeat2,
  DeadHeat3,
  Tokubarai,
  BetFuseiritsu,
  RaceFuseiritsu,
  Withdrawal,
  FlyingLate,
  Disqualified,
  // Handled by GeneratedPublicDay, which lists the race number as cancelled and does not call
  // RunRace.
  Cancelled,
  SingleFukusho,
  TwoKakurenpuku,
  WideNumbers,
  Count
};

// Makes the entry a racer keeps for the day; the caller fills in hayami. With wide set, several
// numbers come out one digit longer than usual (a rate of 1000 instead of at most 799, a motor of
// 100 or more), to fill their columns.
pubdata::ProgramEntrant ProgramEntrantOf(int toban, int boat, int day, Dice& dice, bool wide) {
  pubdata::ProgramEntrant e;
  e.teiban = boat;
  e.toban = toban;
  e.name = ProgramName(toban);
  e.age = dice.range(20, 58);
  e.shibu = QString::fromUtf16(kBranches[toban % 18]);
  e.weight = dice.range(46, 58);
  e.kyu = dice.range(1, 4);
  e.winRate = wide ? 1000 : dice.range(100, 799);
  e.twoRate = dice.range(0, 6999);
  e.localWinRate = dice.chance(0.1) ? 0 : dice.range(100, 899);
  e.localTwoRate = wide ? 10000 : dice.range(0, 9999);
  e.motor = wide ? dice.range(100, 199) : dice.range(1, 99);
  e.motorTwoRate = dice.range(0, 6999);
  e.boat = wide ? dice.range(100, 199) : dice.range(1, 99);
  e.boatTwoRate = dice.range(0, 6999);
  QByteArray konsetu(12, ' ');
  // Two places for each earlier day of the meeting: day 1 leaves all twelve blank, day 4 may fill
  // the first six. About four in ten of those stay blank.
  for (int k = 0; k < 2 * (day - 1) && k < 12; ++k) {
    if (dice.chance(0.6)) konsetu[k] = "123456FLKS"[dice.range(0, 9)];
  }
  e.konsetu = konsetu;
  return e;
}

// The results of a race run by the six entrants of its program.
pubdata::ResultRace RunRace(const pubdata::ProgramRace& pr, Shape shape, Dice& dice) {
  // The entrants are stored in finishing order, so entrants[0] is the winner and not boat 1. Every
  // race is first run as a normal one; the shape then alters places, timings and payouts.
  pubdata::ResultRace r;
  r.number = pr.number;
  r.name = pr.name;
  r.fixedEntry = pr.fixedEntry;
  r.distance = pr.distance;
  r.weather = dice.range(1, 5);
  static constexpr int kWinds[] = {1, 2, 23, 3, 43, 4, 45, 5, 25};
  r.windDirection = kWinds[dice.range(0, 8)];
  // Direction code 1 goes with no wind speed; the other eight get 1 to 12.
  r.windSpeed = r.windDirection == 1 ? 0 : dice.range(1, 12);
  r.wave = dice.range(0, 20);
  std::vector<int> order = {1, 2, 3, 4, 5, 6};
  dice.shuffle(order);
  int time = dice.range(1080, 1150);
  for (int k = 0; k < 6; ++k) {
    const pubdata::ProgramEntrant& pe = pr.entrants[static_cast<size_t>(order[static_cast<size_t>(k)] - 1)];
    pubdata::ResultEntrant& e = r.entrants[static_cast<size_t>(k)];
    e.finish = k + 1;
    e.teiban = pe.teiban;
    e.toban = pe.toban;
    // The results carry the full name, where the program has its four-character form.
    e.name = GeneratedRacerName(pe.toban);
    e.motor = pe.motor;
    e.boat = pe.boat;
    e.tenji = shape == Shape::WideNumbers && k == 2 ? 1045 : dice.range(640, 720);
    e.course = pe.teiban;
    e.st = dice.range(1, 35);
    // The time grows for every boat, even when it is not stored, so the stored times rise with the
    // place. The first four have one, the last two only about one time in four.
    if (k > 0) time += dice.range(5, 40);
    if (k < 4 || dice.chance(0.27)) e.raceTime = time;
  }
  // Code 1 is kept for a winner from course 1; other winners get 2 to 6.
  r.kimarite = r.entrants[0].course == 1 ? 1 : dice.range(2, 6);
  const int a = r.entrants[0].teiban;
  const int b = r.entrants[1].teiban;
  const int c = r.entrants[2].teiban;
  const int d = r.entrants[3].teiban;
  r.sale.fill(kSaleNormal);
  switch (shape) {
    case Shape::DeadHeat1:
      // Places become 1, 1, 3, and bets on the order are paid both ways round. With boats 3, 1, 5
      // in front, kind 21 pays 31 and 13, kind 31 pays 315 and 135, while kind 32 pays 135 once.
      r.entrants[1].finish = 1;
      r.entrants[1].raceTime = r.entrants[0].raceTime;
      Pay(r, 1, a, dice), Pay(r, 1, b, dice);
      Pay(r, 2, a, dice), Pay(r, 2, b, dice);
      Pay(r, 21, Ordered({a, b}), dice), Pay(r, 21, Ordered({b, a}), dice);
      Pay(r, 22, Sorted({a, b}), dice);
      Pay(r, 23, Sorted({a, b}), dice), Pay(r, 23, Sorted({a, c}), dice), Pay(r, 23, Sorted({b, c}), dice);
      Pay(r, 31, Ordered({a, b, c}), dice), Pay(r, 31, Ordered({b, a, c}), dice);
      Pay(r, 32, Sorted({a, b, c}), dice);
      return r;
    case Shape::DeadHeat2:
      // Places become 1, 2, 2, 4: the winner is certain, so only the two boats behind it change
      // order in the tickets.
      r.entrants[2].finish = 2;
      r.entrants[2].raceTime = r.entrants[1].raceTime;
      Pay(r, 1, a, dice);
      Pay(r, 2, a, dice), Pay(r, 2, b, dice), Pay(r, 2, c, dice);
      Pay(r, 21, Ordered({a, b}), dice), Pay(r, 21, Ordered({a, c}), dice);
      Pay(r, 22, Sorted({a, b}), dice), Pay(r, 22, Sorted({a, c}), dice);
      Pay(r, 23, Sorted({a, b}), dice), Pay(r, 23, Sorted({a, c}), dice), Pay(r, 23, Sorted({b, c}), dice);
      Pay(r, 31, Ordered({a, b, c}), dice), Pay(r, 31, Ordered({a, c, b}), dice);
      Pay(r, 32, Sorted({a, b, c}), dice);
      return r;
    case Shape::DeadHeat3:
      // Places become 1, 2, 3, 3, 5. Kind 23 pays five pairs: the two boats sharing third place
      // are not paired with each other.
      r.entrants[3].finish = 3;
      r.entrants[3].raceTime = r.entrants[2].raceTime;
      Pay(r, 1, a, dice);
      Pay(r, 2, a, dice), Pay(r, 2, b, dice);
      Pay(r, 21, Ordered({a, b}), dice);
      Pay(r, 22, Sorted({a, b}), dice);
      for (int t : {Sorted({a, b}), Sorted({a, c}), Sorted({a, d}), Sorted({b, c}), Sorted({b, d})})
        Pay(r, 23, t, dice);
      Pay(r, 31, Ordered({a, b, c}), dice), Pay(r, 31, Ordered({a, b, d}), dice);
      Pay(r, 32, Sorted({a, b, c}), dice), Pay(r, 32, Sorted({a, b, d}), dice);
      return r;
    case Shape::RaceFuseiritsu: {
      // One boat at most is left without a flying start. A draw of 6 matches no index, so all six
      // get finish 13 and a negative start timing. No payout is made for the race.
      const int left = dice.range(0, 6);  // 6: every boat flew
      for (int k = 0; k < 6; ++k) {
        pubdata::ResultEntrant& e = r.entrants[static_cast<size_t>(k)];
        e.raceTime.reset();
        e.finish = k == left ? 0 : 13;
        if (k != left) e.st = -dice.range(1, 5);
      }
      r.kimarite = 0;
      r.established = false;
      r.sale.fill(kSaleFuseiritsu);
      return r;
    }
    case Shape::Withdrawal: {
      // Only the last boat is taken out, so the first three and the payouts built on them stand.
      // The values already drawn for it are cleared, since it did not race.
      pubdata::ResultEntrant& e = r.entrants[5];
      e.finish = dice.chance(0.5) ? 16 : 17;
      e.tenji.reset();
      e.course.reset();
      e.st.reset();
      e.raceTime.reset();
      break;
    }
    case Shape::FlyingLate: {
      // Fifth and sixth place carry the irregular starts, leaving the paid places alone. The fifth
      // gets a negative timing; the sixth either has no course and timing at all, or one of 100 to
      // 199, far above the usual 1 to 35.
      pubdata::ResultEntrant& f = r.entrants[4];
      f.finish = 13;
      f.st = -dice.range(1, 9);
      f.raceTime.reset();
      pubdata::ResultEntrant& l = r.entrants[5];
      l.raceTime.reset();
      if (dice.chance(0.5)) {
        l.finish = 15;
        l.course.reset();
        l.st.reset();
      } else {
        l.finish = 14;
        l.st = dice.range(100, 199);
      }
      break;
    }
    case Shape::Disqualified:
      for (int k = 4; k < 6; ++k) {
        r.entrants[static_cast<size_t>(k)].finish = 10 + dice.range(0, 2);
        r.entrants[static_cast<size_t>(k)].raceTime.reset();
      }
      break;
    default: break;
  }
  // One combination a kind; the shapes that change a kind.
  Pay(r, 1, a, dice);
  if (shape == Shape::Tokubarai && dice.chance(0.7)) {
    r.sale[0] = kSaleTokubarai;
    // Only the payout of kind 1 is in the list yet, so clearing it removes just that one. This has
    // to come before the payouts of kind 2.
    r.payouts.clear();
  }
  Pay(r, 2, a, dice);
  if (shape != Shape::SingleFukusho) Pay(r, 2, b, dice);
  Pay(r, 21, Ordered({a, b}), dice);
  // The other three in ten: kind 1 was paid normally, so kind 22 is marked instead and gets no
  // payout. A Tokubarai race thus has exactly one such kind.
  if (shape == Shape::Tokubarai && r.sale[0] == kSaleNormal) {
    r.sale[3] = kSaleTokubarai;
  } else {
    Pay(r, 22, Sorted({a, b}), dice);
  }
  if (shape == Shape::BetFuseiritsu) {
    // The indexes follow the order of the kinds: 0 is kind 1, 3 is 22, 4 is 23 and 6 is 32. So
    // kinds 23 and 32 are marked here, and the early return leaves them without payouts.
    r.sale[4] = kSaleFuseiritsu;
    r.sale[6] = kSaleFuseiritsu;
    Pay(r, 31, Ordered({a, b, c}), dice, 100, 200000);
    return r;
  }
  Pay(r, 23, Sorted({a, b}), dice);
  Pay(r, 23, Sorted({a, c}), dice);
  if (shape != Shape::TwoKakurenpuku) Pay(r, 23, Sorted({b, c}), dice);
  Pay(r, 31, Ordered({a, b, c}), dice, 100, 200000);
  Pay(r, 32, Sorted({a, b, c}), dice);
  return r;
}

}  // namespace

QString GeneratedRacerName(int toban) {
  return QString::fromUtf16(Surname(toban).kanji) + QChar(0x3000) +
         QString::fromUtf16(GivenName(toban).kanji);
}

QString GeneratedRacerKana(int toban) {
  const QString kana =
      QString::fromUtf8(Surname(toban).kana) + QLatin1Char(' ') + QString::fromUtf8(GivenName(toban).kana);
  // In half-width kana the voicing mark is a character of its own, so ﾀｶｷﾞ counts as four. The
  // present tables reach 13 at most, blank included.
  return kana.left(15);
}

GeneratedDay GeneratedPublicDay(double date, quint32 seed, const PublicDayOptions& options) {
  // Seed and date both enter the state, so each day of one seed has its own sequence and can be
  // made without the days before it.
  Dice dice(seed * 2654435761u + static_cast<quint32>(date));
  GeneratedDay day;
  day.program.date = date;
  day.results.date = date;
  const int venues = std::clamp(options.venues, 0, 24);
  const int races = std::clamp(options.races, 1, 12);
  // Each venue's racers ride twice: once in the first half of the races, once
  // in the second.
  const int perVenue = 3 * races;
  // Numbers 3000 to 4599. The largest day needs 24 * 36 = 864 of them, so the venues take separate
  // slices and no racer is at two venues.
  std::vector<int> pool(1600);
  std::iota(pool.begin(), pool.end(), 3000);
  dice.shuffle(pool);
  for (int v = 0; v < venues; ++v) {
    pubdata::ProgramVenue pv;
    pv.jyo = 24 - v;
    pubdata::ResultVenue rv;
    rv.jyo = pv.jyo;
    // The last venues are placeholders in both files. They use no draws, but still take their
    // place in the order, which runs down from venue 24.
    if (v >= venues - options.programPlaceholders) {
      pv.placeholder = true;
      rv.placeholder = true;
      day.program.venues.push_back(pv);
      day.results.venues.push_back(rv);
      continue;
    }
    pv.title = QString::fromUtf16(kTitles[dice.range(0, 5)]);
    pv.day = dice.range(1, 6);
    pv.date = date;
    std::vector<int> racers(pool.begin() + v * perVenue, pool.begin() + (v + 1) * perVenue);
    std::vector<int> second = racers;
    dice.shuffle(second);
    // Each racer's program entry (the same in both rides) and first ride
    // (race and boat index).
    QHash<int, pubdata::ProgramEntrant> entries;
    QHash<int, std::pair<int, int>> firstRide;
    for (int k = 0; k < races; ++k) {
      pubdata::ProgramRace pr;
      pr.number = k + 1;
      // The last race is always 優勝戦; the others take one of the first four names.
      pr.name = QString::fromUtf16(kRaceNames[k == races - 1 ? 5 : dice.range(0, 3)]);
      pr.fixedEntry = dice.chance(0.05);
      pr.distance = dice.chance(0.03) ? 1200 : 1800;
      pr.deadlineHour = 10 + k * 35 / 60;
      pr.deadlineMinute = (k * 35 + 15) % 60;
      const int half = (races + 1) / 2;
      const std::vector<int>& riders = k < half ? racers : second;
      const int base = (k < half ? k : k - half) * 6;
      // Affects only the racers first met in this race, as a later ride repeats the stored entry.
      const bool wide = dice.chance(options.irregular / 4);
      for (int b = 0; b < 6; ++b) {
        // With 5 races there are 15 racers, but the first half has 3 races and 18 seats; the
        // modulo gives the last three seats to the first racers again.
        const int toban = riders[static_cast<size_t>(base + b) % riders.size()];
        if (!entries.contains(toban))
          entries.insert(toban, ProgramEntrantOf(toban, b + 1, pv.day, dice, wide));
        // A copy, so the boat number and hayami set for this ride do not reach the stored entry.
        pubdata::ProgramEntrant e = entries.value(toban);
        e.teiban = b + 1;
        const auto first = firstRide.constFind(toban);
        if (first == firstRide.constEnd()) {
          firstRide.insert(toban, {k, b});
        } else {
          // The two rides point at each other. For a racer in races 2 and 8, race 8 gets hayami 2,
          // and the entry already stored for race 2 is changed to 8.
          e.hayami = first->first + 1;
          pv.races[static_cast<size_t>(first->first)].entrants[static_cast<size_t>(first->second)].hayami =
              k + 1;
        }
        pr.entrants[static_cast<size_t>(b)] = e;
      }
      pv.races.push_back(pr);
    }
    day.program.venues.push_back(pv);

    // Counted from the end like the program's placeholders, and overlapping them: with 2 here and
    // 1 there, the last venue has neither block and the one before it only a program.
    if (v >= venues - options.resultPlaceholders) {
      rv.placeholder = true;
      day.results.venues.push_back(rv);
      continue;
    }
    rv.title = pv.title;
    rv.day = pv.day;
    rv.date = date;
    for (const pubdata::ProgramRace& pr : pv.races) {
      // The first venues lose the whole day: each race is listed as cancelled and none is run.
      if (v < options.cancelledDays) {
        rv.cancelled.push_back(pr.number);
        continue;
      }
      Shape shape = Shape::Normal;
      if (dice.chance(options.irregular)) {
        shape = static_cast<Shape>(dice.range(1, static_cast<int>(Shape::Count) - 1));
      }
      if (shape == Shape::Cancelled) {
        rv.cancelled.push_back(pr.number);
        continue;
      }
      rv.races.push_back(RunRace(pr, shape, dice));
    }
    day.results.venues.push_back(rv);
  }
  return day;
}

pubdata::HandbookFile GeneratedHandbook(int year, int term, int records, quint32 seed, int recordLength) {
  Dice dice(seed);
  pubdata::HandbookFile f;
  f.recordLength = recordLength;
  // Year and term are those printed in the handbook, not the program's: 2024 term 1 covers
  // 2023-05-01 to 2023-10-31, which PublicCalendar calls term 2 of 2023.
  const double from = term == 1 ? vt::ToSerial(year - 1, 5, 1) : vt::ToSerial(year - 1, 11, 1);
  const double to = term == 1 ? vt::ToSerial(year - 1, 10, 31) : vt::ToSerial(year, 4, 30);
  for (int k = 0; k < records; ++k) {
    pubdata::HandbookRecord h;
    // Starts where the racers of GeneratedPublicDay start, so 1600 records cover all of them.
    h.toban = 3000 + k;
    h.name = GeneratedRacerName(h.toban);
    h.kana = GeneratedRacerKana(h.toban);
    h.shibu = QString::fromUtf16(kBranches[h.toban % 18]);
    h.kyu = dice.range(1, 4);
    // Stopping at day 28 keeps the date valid in every month.
    h.birthDate = vt::ToSerial(dice.range(1945, 2004), dice.range(1, 12), dice.range(1, 28));
    h.sex = dice.chance(0.13) ? 2 : 1;
    h.age = year - vt::SerialToDate(h.birthDate).year();
    h.height = dice.range(150, 180);
    h.weight = dice.range(45, 60);
    h.blood = dice.range(0, 4);
    // A racer without starts: the courses keep their defaults, and the totals and rates stay 0.
    const bool idle = dice.chance(0.03);
    for (int c = 0; c < 6 && !idle; ++c) {
      pubdata::HandbookCourse& hc = h.courses[static_cast<size_t>(c)];
      for (int& p : hc.places) p = dice.range(0, 12);
      hc.f = dice.chance(0.1) ? 1 : 0;
      hc.s1 = dice.chance(0.1) ? 1 : 0;
      hc.entries = std::accumulate(hc.places.begin(), hc.places.end(), 0) + hc.f + hc.s1;
      // In tenths of a percent, rounded down: 3 firsts and 2 seconds in 20 entries give 250. A
      // course without entries gets 0 instead of a division by zero.
      hc.twoRate = hc.entries ? (hc.places[0] + hc.places[1]) * 1000 / hc.entries : 0;
      hc.avgST = dice.range(10, 25);
      hc.avgSRank = dice.range(100, 600);
      // The totals are summed from the courses, so the overall two-rate below agrees with them.
      h.firsts += hc.places[0];
      h.seconds += hc.places[1];
      h.starts += hc.entries;
    }
    h.winRate = idle ? 0 : dice.range(100, 900);
    h.twoRate = h.starts ? (h.firsts + h.seconds) * 1000 / h.starts : 0;
    h.finals = idle ? 0 : dice.range(0, 9);
    // Capped, so that a racer never has more wins than finals.
    h.wins = std::min(h.finals, dice.range(0, 3));
    h.avgST = idle ? 0 : dice.range(10, 25);
    for (int& p : h.previousKyu) p = dice.chance(0.03) ? 0 : dice.range(1, 4);
    h.previousAbility = dice.range(3000, 7000);
    h.ability = dice.range(3000, 7000);
    h.labelYear = year;
    h.labelTerm = term;
    h.periodFrom = from;
    h.periodTo = to;
    h.yoseiki = dice.range(50, 130);
    h.noCourseK0 = dice.chance(0.05) ? 1 : 0;
    // Only records of this length get a birthplace. The extra draw means that one seed gives
    // different racers from the second record on when the length differs.
    if (recordLength == 416) h.birthplace = QString::fromUtf16(kBirthplaces[dice.range(0, 7)]);
    f.records.push_back(h);
  }
  return f;
}

}  // namespace vtgen

// The shapes of the public texts that a parser easily gets wrong, each a
// small fixture with the struct it must give. A case's text is the test
// writer's text of the expected struct, checked to hold the documented line
// shapes byte for byte (copied from the layout tables, or hand-made where a
// whole block is at stake), or a text written by hand where the writer
// cannot show it.

#include <gtest/gtest.h>

#include <variant>

#include "pubcompare.h"
#include "publicshapes.h"
#include "support/publictexts.h"

namespace {

using namespace pubshapes;

// What a builder hands to the test. The alternative held in `expected` selects both the writer
// that turns it into text and the parser that must read that text back to an equal struct.
// `shapes` are searched in the same text that is parsed, so they prove the fixture really holds
// the awkward lines it is meant to test.
struct Built {
  std::variant<ProgramFile, ResultFile, HandbookFile> expected;
  vtgen::PublicTextStyle style;
  std::vector<QByteArray> shapes;  // byte runs the text holds
  // The text when the writer's is not it: a hand-written text, which the
  // writer must then give too unless `writerDiffers`.
  QByteArray text;
  // Set where a builder alters the writer's own output, such as cutting the last line end. While
  // it is false, a non-empty `text` must equal the writer's text byte for byte.
  bool writerDiffers = false;
  // The date passed to the program and result parsers; the handbook parser takes none. A builder
  // whose file is of another day must set it along with the file's date, as WholeDayCancelled
  // does.
  double hint = Day();
};

// Holds a function rather than a finished struct, so the table stays plain data and the builder
// runs inside the test body. An EXPECT within a builder, as in ResultsLfWithoutLastLineEnd, is
// thus reported against its own case.
struct PitfallCase {
  const char* name;
  Built (*build)();
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name for the parameter;
// without it the output would be the raw bytes of two pointers.
void PrintTo(const PitfallCase& c, std::ostream* os) { *os << c.name; }

// Tries the alternatives in turn; the final std::get cannot throw on a filled variant because the
// handbook is the one kind left. A new alternative needs a branch here and in the test body.
QByteArray Written(const Built& b) {
  if (const auto* f = std::get_if<ProgramFile>(&b.expected)) return vtgen::ProgramText(*f, b.style);
  if (const auto* f = std::get_if<ResultFile>(&b.expected)) return vtgen::ResultText(*f, b.style);
  return vtgen::HandbookText(std::get<HandbookFile>(b.expected), b.style);
}

// ---------------------------------------------------------------- K payouts

Built TokubaraiTansho() {
  // `sale` runs in the order of the printed bets: 0 単勝, 1 複勝, 2 ２連単, 3 ２連複, 4 拡連複, 5 ３連単, 6 ３連複.
  // The payout rows name the same bets by the numbers 1, 2, 21, 22, 23, 31 and 32.
  std::array<int, kBetKindCount> sale = AllSold();
  sale[0] = kSaleTokubarai;
  std::vector<ResultPayout> payouts = Usual(1, 2, 3);
  payouts.erase(payouts.begin());  // no 単勝 row: the 70 yen is implied
  Built b{KFile({KVenue(24, {Race(1, Field({1, 2, 3, 4, 5, 6}), payouts, sale)})})};
  b.shapes = {Lines({"        単勝        特払い   70          ",
                     "        複勝     1          110  2          130  "}),
              // No trace of it in the summary.
              Lines({"           1R  1-2-3    1200    1-2-3     400    1-2     500    1-2     300"})};
  return b;
}

// Unlike 単勝, ２連複 has a column in the summary, so 特払い appears twice: with its 70 in the race's
// block and without an amount in the summary. The expected struct has no row of kind 22, just the
// state in sale[3].
Built TokubaraiNirenpuku() {
  std::array<int, kBetKindCount> sale = AllSold();
  sale[3] = kSaleTokubarai;
  // P takes the bet, the boats as digits, the yen and, where the line prints one, the popularity.
  // With 3-6-4 home, the ordered ３連単 is 364 while the unordered ３連複 is sorted to 346.
  const std::vector<ResultPayout> payouts = {
      P(1, 3, 890),        P(2, 3, 280),           P(2, 6, 540),
      P(21, 36, 7300, 25), P(23, 36, 1800, 20),    P(23, 34, 700, 9),
      P(23, 46, 2100, 24), P(31, 364, 54110, 150), P(32, 346, 9250, 33)};
  Built b{KFile({KVenue(24, {Race(11, Field({3, 6, 4, 1, 2, 5}), payouts, sale, 2)})})};
  b.shapes = {Lines({"        ２連単   3-6       7300  人気    25 ", "        ２連複      特払い   70",
                     "        拡連複   3-6       1800  人気    20 "}),
              Lines({"          11R  3-6-4   54110    3-4-6    9250    3-6    7300    特払い     "})};
  return b;
}

// 複勝 with a single paid boat: its line ends after one pair and ２連単 follows at once. Usual puts 単勝
// first and the two 複勝 next, so the second 複勝 is at index 2; the erase positions in these builders
// depend on that order.
Built SingleFukusho() {
  std::vector<ResultPayout> payouts = Usual(3, 1, 2);
  payouts.erase(payouts.begin() + 2);  // the second 複勝 entry
  Built b{KFile({KVenue(24, {Race(1, Field({3, 1, 2, 4, 5, 6}), payouts)})})};
  b.shapes = {Lines({"        複勝     3          110  ", "        ２連単   3-1        500  人気     2 "})};
  return b;
}

Built BetFuseiritsuWithPadding() {
  // Field takes the boats in order of arrival, so the index is the position in the list and not
  // the boat: e[3] is boat 2, e[4] boat 4 and e[5] boat 6, which the K1 line below shows.
  std::array<ResultEntrant, 6> e = Field({3, 5, 1, 2, 4, 6});
  e[3].finish = 10;  // S0
  e[4].finish = 11;  // S1
  e[5].finish = 17;  // K1
  // Boats without a finish print "  .  . " for the race time, which must be read as no value and
  // not as zero.
  for (size_t k = 3; k < 6; ++k) e[k].raceTime.reset();
  const std::vector<ResultPayout> payouts = {P(1, 3, 270),      P(2, 3, 120),      P(2, 5, 180),
                                             P(21, 35, 830, 4), P(22, 35, 390, 2), P(31, 351, 1720, 6)};
  // Both bets are 不成立 and so have no payout rows. The summary has no 拡連複 column, hence just one
  // 不成立 shows there, under ３連複.
  std::array<int, kBetKindCount> sale = AllSold();
  sale[4] = kSaleFuseiritsu;
  sale[6] = kSaleFuseiritsu;
  Built b{KFile({KVenue(24, {Race(5, e, payouts, sale), PlainRace(6)})})};
  // 拡連複 keeps its three lines with empty ones; the block does not end there.
  b.shapes = {Lines({"  K1  6 4106 己　島　　六　郎 16   26  6.86   6    0.16      .  . ", "",
                     "        単勝     3          270  ", "        複勝     3          120  5          180  ",
                     "        ２連単   3-5        830  人気     4 ",
                     "        ２連複   3-5        390  人気     2 ", "        拡連複   不成立", "", "",
                     "        ３連単   3-5-1     1720  人気     6 ", "        ３連複   不成立", "", "",
                     "   6R       予選　　　　                 H1800m  晴　  風  北　　 3m  波　  3cm"}),
              Lines({"           5R  3-5-1    1720    不成立           3-5     830    3-5     390"})};
  return b;
}

Built TwoKakurenpuku() {
  std::vector<ResultPayout> payouts = Usual(1, 2, 3);
  // Usual holds 拡連複 at indexes 5 to 7, as 1-2, 1-3 and 2-3. With the last one gone its line stays
  // as an empty one, and the reader must go on past it to ３連単. The second race shows that the
  // block's real end is still found.
  payouts.erase(payouts.begin() + 7);  // 2-3
  Built b{KFile({KVenue(24, {Race(1, Field({1, 2, 3, 4, 5, 6}), payouts), PlainRace(2)})})};
  b.shapes = {
      Lines({"        拡連複   1-2        150  人気     1 ", "                 1-3        200  人気     3 ",
             "", "        ３連単   1-2-3     1200  人気     5 "})};
  return b;
}

// ---------------------------------------------------------------- dead heats

Built DeadHeatFirst() {
  // Boats 1 and 3 share first place with the same time and boat 2 keeps place 3, so no boat has
  // place 2. A reader must take the place from the line and not count the lines.
  std::array<ResultEntrant, 6> e = Field({1, 3, 2, 4, 5, 6});
  e[1].finish = 1;
  e[1].raceTime = e[0].raceTime;
  const std::vector<ResultPayout> payouts = {
      P(1, 1, 250),        P(1, 3, 180),        P(2, 1, 110),      P(2, 3, 100),      P(21, 13, 500, 2),
      P(21, 31, 600, 3),   P(22, 13, 300, 1),   P(23, 13, 150, 1), P(23, 12, 200, 2), P(23, 23, 250, 3),
      P(31, 132, 1200, 4), P(31, 312, 1500, 5), P(32, 123, 400, 1)};
  // Both orders of the winners pay: ２連単 1-3 and 3-1, ３連単 1-3-2 and 3-1-2, while the unordered bets
  // pay once. The summary therefore gets a second line without a race number, its ３連複 and ２連複
  // columns blank; that line still belongs to 1R.
  Built b{KFile({KVenue(24, {Race(1, e, payouts)})})};
  b.shapes = {
      Lines({"  01  1 4101 甲　山　　一　郎 11   21  6.81   1    0.11     1.51.0",
             "  01  3 4103 丙　野　　三　郎 13   23  6.83   3    0.13     1.51.0"}),
      Lines({"        単勝     1          250  3          180  ",
             "        複勝     1          110  3          100  ",
             "        ２連単   1-3        500  人気     2 ", "                 3-1        600  人気     3 ",
             "        ２連複   1-3        300  人気     1 "}),
      Lines({"        ３連単   1-3-2     1200  人気     4 ", "                 3-1-2     1500  人気     5 "}),
      Lines({"           1R  1-3-2    1200    1-2-3     400    1-3     500    1-3     300",
             "               3-1-2    1500                     3-1     600               "})};
  return b;
}

// Boats 1 and 6 tie behind boat 4. Three boats then share the one 複勝 line, and ２連複 pays twice, 1-4
// and 4-6. In the summary's second line the gap is in the middle, under ３連複, so values must be
// assigned by column and not by their count.
Built DeadHeatSecond() {
  std::array<ResultEntrant, 6> e = Field({4, 1, 6, 2, 3, 5});
  e[2].finish = 2;
  e[2].raceTime = e[1].raceTime;
  const std::vector<ResultPayout> payouts = {
      P(1, 4, 150),      P(2, 4, 120),         P(2, 1, 350),         P(2, 6, 410),       P(21, 41, 800, 3),
      P(21, 46, 920, 7), P(22, 14, 500, 2),    P(22, 46, 640, 5),    P(23, 14, 200, 1),  P(23, 46, 300, 4),
      P(23, 16, 700, 9), P(31, 416, 4000, 10), P(31, 461, 5280, 12), P(32, 146, 1000, 3)};
  Built b{KFile({KVenue(24, {Race(2, e, payouts)})})};
  b.shapes = {
      Lines({"        複勝     4          120  1          350  6          410  ",
             "        ２連単   4-1        800  人気     3 ", "                 4-6        920  人気     7 "}),
      Lines({"           2R  4-1-6    4000    1-4-6    1000    4-1     800    1-4     500",
             "               4-6-1    5280                     4-6     920    4-6     640"})};
  return b;
}

// Boats 1 and 3 tie for third behind 2 and 4. 拡連複 pays every pair of the four boats but 1-3, which
// makes five lines where three are usual, so a reader may not stop at three. ３連複 pays twice, while
// both two-boat bets stay single.
Built DeadHeatThird() {
  std::array<ResultEntrant, 6> e = Field({2, 4, 1, 3, 5, 6});
  e[3].finish = 3;
  e[3].raceTime = e[2].raceTime;
  const std::vector<ResultPayout> payouts = {
      P(1, 2, 300),        P(2, 2, 120),         P(2, 4, 200),       P(21, 24, 700, 3), P(22, 24, 400, 2),
      P(23, 24, 200, 1),   P(23, 12, 300, 4),    P(23, 23, 350, 5),  P(23, 14, 500, 8), P(23, 34, 600, 9),
      P(31, 241, 2800, 9), P(31, 243, 3170, 11), P(32, 124, 500, 2), P(32, 234, 560, 3)};
  Built b{KFile({KVenue(24, {Race(3, e, payouts)})})};
  // The payouts stand in the struct in the order of the printed lines, here 2-4, 1-2, 2-3, 1-4,
  // 3-4, and not sorted by boats or popularity.
  b.shapes = {
      Lines({"  03  1 4101 甲　山　　一　郎 11   21  6.81   1    0.11     1.53.0",
             "  03  3 4103 丙　野　　三　郎 13   23  6.83   3    0.13     1.53.0"}),
      Lines({"        拡連複   2-4        200  人気     1 ", "                 1-2        300  人気     4 ",
             "                 2-3        350  人気     5 ", "                 1-4        500  人気     8 ",
             "                 3-4        600  人気     9 ", "        ３連単   2-4-1     2800  人気     9 "}),
      Lines({"           3R  2-4-1    2800    1-2-4     500    2-4     700    2-4     400",
             "               2-4-3    3170    2-3-4     560                              "})};
  return b;
}

// ---------------------------------------------------------------- K races not run

Built CancelledFromSeventh() {
  // Races 7 to 12 are given as cancelled numbers and have no entry among the races. In the text
  // they appear in the summary alone: after 12R come three empty lines and then the block of 1R.
  // The second venue shows that reading goes on after the missing blocks.
  std::vector<ResultRace> races;
  for (int n = 1; n <= 6; ++n) races.push_back(PlainRace(n));
  Built b{KFile({KVenue(8, races, {7, 8, 9, 10, 11, 12}), KVenue(7, {PlainRace(1)})})};
  b.shapes = {Lines({"           6R  1-2-3    1200    1-2-3     400    1-2     500    1-2     300",
                     "           7R  中　止", "           8R  中　止"}),
              Lines({"          12R  中　止", "", "", "",
                     "   1R       予選　　　　                 H1800m  晴　  風  北　　 3m  波　  3cm"})};
  return b;
}

// A whole day cancelled, written by hand as the layout gives it.
Built WholeDayCancelled() {
  // No race was run, so the venue has the twelve cancelled numbers and an empty race list, yet it
  // still has a title, a day and a date. That sets it apart from a placeholder venue.
  ResultVenue v = KVenue(15, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  v.day = 2;
  v.date = vt::ToSerial(2024, 1, 24);
  Built b{KFile({v}, v.date)};
  b.hint = v.date;
  // Since `writerDiffers` stays false, the writer must give exactly this text too. The mid(2) at
  // the end drops the line end that Lines puts in front, so that the text begins with STARTK.
  b.text = Lines({"STARTK",
                  "15KBGN",
                  "丸　亀［成績］      1/24      ＢＯＡＴＲＡＣＥ振興  第 2日",
                  "",
                  "                            ＊＊＊　競走成績　＊＊＊",
                  "",
                  "          ＢＯＡＴＲＡＣＥ振興会会長賞　　　　　　　　　　　",
                  "",
                  "   第 2日          2024/ 1/24                             ボートレース丸　亀",
                  "",
                  "               －内容については主催者発行のものと照合して下さい－",
                  "",
                  "   [払戻金]       ３連単           ３連複           ２連単         ２連複",
                  "           1R  中　止",
                  "           2R  中　止",
                  "           3R  中　止",
                  "           4R  中　止",
                  "           5R  中　止",
                  "           6R  中　止",
                  "           7R  中　止",
                  "           8R  中　止",
                  "           9R  中　止",
                  "          10R  中　止",
                  "          11R  中　止",
                  "          12R  中　止",
                  "",
                  "",
                  "",
                  "15KEND",
                  "FINALK"})
               .mid(2);
  return b;
}

// Five false starts and one good one: `left` is the index, from 0, of the boat that started
// properly. Passing 6 matches no boat, which makes all six false starts.
std::array<ResultEntrant, 6> NotEstablishedField(size_t left) {
  std::array<ResultEntrant, 6> e;
  static constexpr int kMotors[6] = {21, 57, 28, 64, 18, 45};
  static constexpr int kBoats[6] = {48, 13, 34, 22, 56, 127};
  static constexpr int kTenji[6] = {680, 677, 690, 693, 684, 679};
  static constexpr int kST[6] = {4, 2, 1, 3, 1, 5};
  for (size_t k = 0; k < 6; ++k) {
    const int boat = static_cast<int>(k) + 1;
    // A negative start time means a start too early. With `left` 0, boat 1 gets finish 0 and +4,
    // printed "00" and "0.04"; boat 2 gets finish 13 and -2, printed "F" and "F0.02". None of them
    // has a race time.
    e[k] = E(k == left ? 0 : 13, boat, 4000 + boat, kNames[k], kMotors[k], kBoats[k], kTenji[k], boat,
             k == left ? kST[k] : -kST[k], std::nullopt);
  }
  return e;
}

// The state of a whole race not established: no bet stands and there are no payouts, but the
// entrants and the conditions are kept. The values differ from PlainRace's so that they show in
// the heading: 進入固定, 曇り, 北西 and 4m.
ResultRace NotEstablished(int number, size_t left) {
  std::array<int, kBetKindCount> sale;
  sale.fill(kSaleFuseiritsu);
  ResultRace r = Race(number, NotEstablishedField(left), {}, sale, 0);
  r.established = false;
  r.fixedEntry = true;
  r.weather = 2;
  r.windDirection = 25;
  r.windSpeed = 4;
  return r;
}

Built RaceNotEstablished() {
  Built b{KFile({KVenue(24, {NotEstablished(5, 0), PlainRace(6)})})};
  b.shapes = {
      Lines({"   5R       予選　　　　  進入固定       H1800m  曇り  風  北西　 4m  波　  3cm",
             "  着 艇 登番 　選　手　名　　ﾓｰﾀｰ ﾎﾞｰﾄ 展示 進入 ｽﾀｰﾄﾀｲﾐﾝｸ ﾚｰｽﾀｲﾑ 　　　　　",
             "-------------------------------------------------------------------------------",
             "  00  1 4001 甲　山　　一　郎 21   48  6.80   1    0.04      .  . ",
             "  F   2 4002 乙　川　　二　郎 57   13  6.77   2   F0.02      .  . "}),
      // Directly followed by the next race: no empty line.
      Lines({"  F   6 4006 己　島　　六　郎 45  127  6.79   6   F0.05      .  . ", "", "  レース不成立",
             "   6R       予選　　　　                 H1800m  晴　  風  北　　 3m  波　  3cm"}),
      Lines({"           5R  不成立           不成立           不成立         不成立     "})};
  return b;
}

// The same race as the last of its venue: 24KEND follows レース不成立 at once, so the reader must close
// both the race and the venue there. Index 3 leaves boat 4 as the good starter.
Built RaceNotEstablishedLast() {
  Built b{KFile({KVenue(24, {PlainRace(1), NotEstablished(2, 3)}), KVenue(23, {PlainRace(1)})})};
  b.shapes = {Lines({"  00  4 4004 丁　原　　四　郎 64   22  6.93   4    0.03      .  . "}),
              Lines({"", "  レース不成立", "24KEND", "23KBGN"})};
  return b;
}

// Index 6 lies past the last boat, so no line has finish 00 and even boat 1 reads F.
Built RaceNotEstablishedAllFlying() {
  Built b{KFile({KVenue(24, {NotEstablished(3, 6)})})};
  b.shapes = {Lines({"  F   1 4001 甲　山　　一　郎 21   48  6.80   1   F0.04      .  . "}),
              Lines({"", "  レース不成立", "24KEND", "FINALK"})};
  return b;
}

// ---------------------------------------------------------------- K entrant lines

Built EntrantCodes() {
  // E's last four values are exhibition time, course, start time and race time. Exhibition and
  // start times are in hundredths, race times in tenths of a second: 1112 is 111.2 seconds,
  // printed 1.51.2. A late start keeps a positive value, 137 printed L1.37, and finish 14 tells
  // that it is late.
  std::array<ResultEntrant, 6> a = {
      E(1, 3, 4103, "丙野　三郎", 13, 23, 683, 3, 12, 1093),
      E(2, 2, 4102, "乙川　二郎", 12, 22, 682, 2, 14, 1101),
      E(3, 6, 4106, "己島　六郎", 16, 26, 686, 6, 16, 1117),
      E(14, 1, 4005, "戊田　五郎", 18, 56, 684, 1, 137, std::nullopt),  // late with a time
      E(16, 4, 4003, "丙野　三郎", 28, 34, std::nullopt, std::nullopt, std::nullopt,
        std::nullopt),                                                                       // withdrawn
      E(15, 5, 4004, "丁原　四郎", 64, 22, 693, std::nullopt, std::nullopt, std::nullopt)};  // late, no time
  // Wide values use up the blanks before them: motor 101 touches the racer's name and an
  // exhibition time of 1045 prints as 10.45, so the columns must be cut by position. Boat 4 here
  // withdrew after the exhibition and keeps its 6.90, whereas in the first race that field is "K
  // ." and has no value.
  std::array<ResultEntrant, 6> c = {
      E(1, 1, 4101, "甲山　一郎", 11, 21, 681, 1, 11, 1090),
      E(2, 3, 4103, "丙野　三郎", 101, 23, 683, 3, 13, 1100),  // a 3-digit motor from byte 29
      E(3, 2, 4007, "庚林　七郎", 12, 34, 1045, 2, 15, 1112),
      E(4, 5, 4105, "戊田　五郎", 15, 25, 685, 5, 17, 1120),
      E(11, 6, 4006, "己島　六郎", 45, 127, 679, 6, 18, std::nullopt),
      E(16, 4, 4003, "丙野　三郎", 28, 34, 690, std::nullopt, std::nullopt,
        std::nullopt)};  // after the exhibition
  Built b{KFile({KVenue(24, {Race(1, a, Usual(3, 2, 6)), Race(2, c, Usual(1, 3, 2))})})};
  b.shapes = {Lines({"  K0  4 4003 丙　野　　三　郎 28   34 K .         K .        .  . "}),
              Lines({"  K0  4 4003 丙　野　　三　郎 28   34  6.90       K .        .  . "}),
              Lines({"  L1  5 4004 丁　原　　四　郎 64   22  6.93       L .        .  . "}),
              Lines({"  L0  1 4005 戊　田　　五　郎 18   56  6.84   1   L1.37      .  . "}),
              Lines({"  S1  6 4006 己　島　　六　郎 45  127  6.79   6    0.18      .  . "}),
              Lines({"  03  2 4007 庚　林　　七　郎 12   34 10.45   2    0.15     1.51.2"}),
              Lines({"  02  3 4103 丙　野　　三　郎101   23  6.83   3    0.13     1.50.0"})};
  return b;
}

// ---------------------------------------------------------------- placeholders

Built ResultPlaceholders() {
  // Three kinds of venue in one file: waiting for its data, run, and cancelled for the whole day.
  // The waiting ones stand first and last, so they are tested both against a full venue and
  // against FINALK. They must come back as placeholders and not as cancelled days.
  ResultVenue cancelledDay = KVenue(22, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  Built b{
      KFile({KPlaceholder(24), KVenue(23, {PlainRace(1), PlainRace(2)}), cancelledDay, KPlaceholder(21)})};
  b.shapes = {Lines({"24KBGN", "", "", "ボートレース大　村",
                     "データは、この場の全レース終了後に登録されます。", "", "", "24KEND", "23KBGN"}),
              Lines({"21KBGN", "", "", "ボートレース芦　屋",
                     "データは、この場の全レース終了後に登録されます。", "", "", "21KEND", "FINALK"})};
  return b;
}

Built ResultAllPlaceholders() {
  Built b{KFile({KPlaceholder(12), KPlaceholder(4)}, vt::ToSerial(2023, 9, 21))};
  b.hint = vt::ToSerial(2023, 9, 21);  // the date comes from the name alone
  return b;
}

// The program has its own waiting sentence, different from the results' one. The full venue after
// it shows that the placeholder ends at its BEND line.
Built ProgramPlaceholders() {
  ProgramVenue waiting;
  waiting.jyo = 24;
  waiting.placeholder = true;
  Built b{BFile({waiting, BVenue(23, 2)})};
  b.shapes = {Lines({"24BBGN", "", "", "ボートレース大　村",
                     "この場のデータ更新は、いましばらくお待ちください。", "", "", "24BEND"})};
  return b;
}

// ---------------------------------------------------------------- B entrant lines

Built ProgramNumbersFillTheirSlots() {
  // Numbers at their full width leave no blank between fields: rates of 5512, 1000 and 10000
  // hundredths print as "55.1210.00100.00", and boat 147 joins the motor's 41.07 as "41.07147".
  // Splitting at blanks would fail; only fixed positions give the fields back.
  ProgramVenue v = BVenue(24, 2);
  ProgramEntrant& full = v.races[0].entrants[2];
  full.toban = 4008;
  full.name = QStringLiteral("甲乙丙丁");
  full.age = 35;
  full.shibu = QStringLiteral("大阪");
  full.weight = 52;
  full.kyu = 1;
  full.winRate = 695;
  full.twoRate = 5512;
  full.localWinRate = 1000;
  full.localTwoRate = 10000;
  full.motor = 33;
  full.motorTwoRate = 4107;
  full.boat = 147;
  full.boatTwoRate = 2988;
  // Twelve characters, two for each of the six days in the heading. The blanks are part of the
  // value, because a character's position tells its day; trimming or closing them up would lose
  // that.
  full.konsetu = "1 2F        ";
  full.hayami = 2;
  v.races[1].entrants[2].hayami = 1;
  ProgramEntrant& motor = v.races[0].entrants[3];
  motor.toban = 4009;
  motor.name = QStringLiteral("戊己庚辛");
  motor.age = 29;
  motor.weight = 51;
  motor.winRate = 1000;
  motor.twoRate = 10000;
  motor.localWinRate = 640;
  motor.localTwoRate = 1818;
  motor.motor = 166;
  motor.motorTwoRate = 2869;
  motor.boat = 134;
  motor.boatTwoRate = 3950;
  ProgramEntrant& blank = v.races[0].entrants[4];
  // A name with a wide blank inside fills the same four characters as the full names above, so the
  // blank must not be taken for the end of the field.
  blank.name = QStringLiteral("森　照夫");
  Built b{BFile({v})};
  b.shapes = {Lines({"3 4008甲乙丙丁35大阪52A1 6.95 55.1210.00100.00 33 41.07147 29.88 1 2F         2",
                     "4 4009戊己庚辛29東京51B110.00100.00 6.40 18.18166 28.69134 39.50               ",
                     "5 4105森　照夫35東京52B1 5.05 30.05 4.05 20.05 15 35.05 25 33.05               "})};
  return b;
}

// ---------------------------------------------------------------- 2005, 琵琶湖, line ends

Built Results2005() {
  std::array<ResultEntrant, 6> e = Field({2, 1, 3, 4, 5, 6});
  e[0] = E(1, 2, 3489, "大場　敏", 3, 54, 661, 2, 9, 1073);
  std::array<int, kBetKindCount> sale = AllSold();
  // Absent is a state of its own: the 単勝 and 複勝 labels are printed with nothing behind them,
  // neither 不成立 nor 特払い. The three payouts erased below are Usual's one 単勝 and two 複勝.
  sale[0] = kSaleAbsent;
  sale[1] = kSaleAbsent;
  std::vector<ResultPayout> payouts = Usual(2, 1, 3);
  payouts.erase(payouts.begin(), payouts.begin() + 3);
  ResultRace r = Race(1, e, payouts, sale, 7);
  r.name = QStringLiteral("一般戦");
  r.weather = 2;
  ResultVenue v = KVenue(6, {r});
  v.title = QStringLiteral("オール静岡　Ｎｅｗ");
  v.day = 6;
  v.date = vt::ToSerial(2005, 1, 4);
  Built b{KFile({v}, v.date)};
  b.hint = v.date;
  b.style.layout2005 = true;
  b.shapes = {
      Lines({"06KBGN", "浜名湖［成績］      1/ 4      オール静岡　Ｎｅｗ　  第 6日"}),
      Lines({"   第 6日          2005/ 1/ 4                             浜名湖　競艇場"}),
      Lines({"   1R       一般戦　　　                 H1800m  曇　  風  北　　 3m  波　  3cm",
             "  着 艇 登番 　選　手　名　　ﾓｰﾀｰ ﾎﾞｰﾄ 展示 進入 ｽﾀｰﾄﾀｲﾐﾝｸ ﾚｰｽﾀｲﾑ つけまい　"}),
      Lines({"  01  2 3489 大　場　　　敏　  3   54  6.61   2    0.09     1.47.3"}),
      Lines({"", "        単勝     ", "        複勝     ", "        ２連単   2-1        500  人気     2 "})};
  return b;
}

Built Program2005() {
  ProgramVenue v = BVenue(6);
  v.title = QStringLiteral("オール静岡　Ｎｅｗ");
  v.day = 6;
  v.date = vt::ToSerial(2005, 1, 4);
  v.races[0].entrants[0].shibu = QStringLiteral("静岡");
  Built b{BFile({v}, v.date)};
  b.hint = v.date;
  b.style.layout2005 = true;
  b.shapes = {Lines({"06BBGN", "浜名湖　競艇場   　１月　４日  オール静岡　Ｎｅｗ　  第　６日"}),
              Lines({"   第　６日          ２００５年　１月　４日                       浜名湖　競艇場"}),
              Lines({"艇 選手 選手  年 出 体級    全国      当地     モーター   ボート   今節成績  早",
                     "番 登番  名   齢 身 重別 勝率  2率  勝率  2率  NO  2率  NO  2率  １２３４５６見"}),
              Lines({"1 4101甲山一郎31静岡52B1 5.01 30.01 4.01 20.01 11 35.01 21 33.01               "})};
  return b;
}

// Venue 11 is printed in two ways, 琵琶湖 here and びわこ in BiwakoKana. Both spellings must lead to the
// same venue number.
Built BiwakoKanji() {
  ResultVenue v = KVenue(11, {PlainRace(1)});
  v.title = QStringLiteral("ＢＯＡＴＲＡＣＥ振興");
  v.day = 3;
  v.date = vt::ToSerial(2019, 4, 8);
  Built b{KFile({v}, v.date)};
  b.hint = v.date;
  b.style.biwakoKanji = true;
  b.shapes = {Lines({"11KBGN", "琵琶湖［成績］      4/ 8      ＢＯＡＴＲＡＣＥ振興  第 3日"}),
              Lines({"   第 3日          2019/ 4/ 8                             ボートレース琵琶湖"})};
  return b;
}

Built BiwakoKana() {
  ResultVenue v = KVenue(11, {PlainRace(1)});
  v.title = QStringLiteral("ＢＯＡＴＲＡＣＥ振興");
  v.day = 3;
  v.date = vt::ToSerial(2024, 4, 8);
  Built b{KFile({v}, v.date)};
  b.hint = v.date;
  b.shapes = {Lines({"11KBGN", "びわこ［成績］      4/ 8      ＢＯＡＴＲＡＣＥ振興  第 3日"})};
  return b;
}

// In the program the kana name is followed by the wide-digit date, and the day's line puts the
// name at its right end, so both places are checked.
Built ProgramBiwako() {
  ProgramVenue v = BVenue(11);
  v.title = QStringLiteral("ＢＯＡＴＲＡＣＥ振興");
  v.day = 3;
  v.date = vt::ToSerial(2024, 4, 8);
  Built b{BFile({v}, v.date)};
  b.hint = v.date;
  b.shapes = {Lines({"11BBGN", "ボートレースびわこ   　４月　８日  ＢＯＡＴＲＡＣＥ振興  第　３日"}),
              Lines({"   第　３日          ２０２４年　４月　８日                  ボートレースびわこ"})};
  return b;
}

// Bare line feeds and no line end after FINALK, so the last line must be read although nothing
// closes it. The EXPECT makes sure that the one byte cut off is the line feed and that no carriage
// return is left. The cut makes the text differ from the writer's, hence `writerDiffers`.
Built ResultsLfWithoutLastLineEnd() {
  Built b{KFile({KVenue(24, {PlainRace(1), NotEstablished(2, 1)}), KVenue(23, {PlainRace(1)})})};
  b.style.lf = true;
  b.text = Written(b);
  EXPECT_TRUE(b.text.endsWith("\nFINALK\n") && !b.text.contains('\r'));
  b.text.chop(1);
  b.writerDiffers = true;
  return b;
}

Built ProgramCrlfWithoutLastLineEnd() {
  Built b{BFile({BVenue(24, 2)})};
  b.text = Written(b);
  // Two bytes here, the carriage return and the line feed, against one in the LF case.
  b.text.chop(2);
  b.writerDiffers = true;
  return b;
}

// ---------------------------------------------------------------- handbook

HandbookRecord Record(int toban, const char* name, const char* kana, double birth) {
  // A complete record with filler values; the callers change just what their case is about. The
  // birthplace of three characters takes the full six bytes.
  HandbookRecord h;
  h.toban = toban;
  h.name = QString::fromUtf8(name);
  h.kana = QString::fromUtf8(kana);
  h.shibu = QStringLiteral("静岡");
  h.kyu = 2;
  h.birthDate = birth;
  h.sex = 1;
  h.age = 40;
  h.height = 165;
  h.weight = 52;
  h.blood = 1;
  h.winRate = 612;
  h.twoRate = 455;
  h.firsts = 30;
  h.seconds = 20;
  h.starts = 110;
  h.finals = 3;
  h.wins = 1;
  h.avgST = 15;
  for (int c = 0; c < 6; ++c) {
    HandbookCourse& hc = h.courses[static_cast<size_t>(c)];
    hc.entries = 18 + c;
    hc.twoRate = 400 - 10 * c;
    hc.avgST = 14 + c;
    hc.avgSRank = 250 + c;
    // The six places add up to the course's entries: 5+3+3+3+2+2 is 18 for the first course and
    // 5+3+3+3+2+7 is 23 for the last. Keep the two in step when changing either.
    hc.places = {5, 3, 3, 3, 2, 2 + c};
    // One course alone has an F and another alone an S1, so a count read from a neighbouring
    // course or field shows up as a difference.
    hc.f = c == 2 ? 1 : 0;
    hc.s1 = c == 5 ? 2 : 0;
  }
  h.previousKyu = {2, 1, 2};
  h.previousAbility = 5210;
  h.ability = 5380;
  h.labelYear = 2019;
  h.labelTerm = 2;
  h.periodFrom = vt::ToSerial(2018, 11, 1);
  h.periodTo = vt::ToSerial(2019, 4, 30);
  h.yoseiki = 95;
  h.noCourseK1 = 1;
  h.birthplace = QStringLiteral("神奈川");
  return h;
}

// The shorter record ends before the birthplace, which must come back empty. The second shape is
// label year 2014, term 1, the period from 20130501 to 20131031, then 095. The third spans the end
// of one record and the start of the next, which catches a wrong record length.
Built HandbookShortRecords() {
  HandbookFile f;
  f.recordLength = 410;
  for (int k = 0; k < 2; ++k) {
    HandbookRecord h = Record(4000 + k, "桑原　悠", "ｸﾜﾊﾞﾗ ﾕｳ", vt::ToSerial(1990, 2, 3));
    h.labelYear = 2014;
    h.labelTerm = 1;
    h.periodFrom = vt::ToSerial(2013, 5, 1);
    h.periodTo = vt::ToSerial(2013, 10, 31);
    h.birthplace.clear();  // not in 410-byte records
    f.records.push_back(h);
  }
  Built b{f};
  b.shapes = {Sjis("4000桑　原　　　　悠ｸﾜﾊﾞﾗ ﾕｳ       静岡A2H020203"), Sjis("201412013050120131031095"),
              Sjis("00000001\r\n4001")};
  return b;
}

// The birth year is two digits behind an era letter: S22 is 1947, H10 is 1998, T09 is 1920 and R02
// is 2020. The letter is needed, as the two digits alone do not fix the year.
Built HandbookErasAndBlanks() {
  HandbookFile f;
  f.recordLength = 416;
  f.records = {Record(2014, "高塚　清一", "ﾀｶﾂｶ ｾｲｲﾁ", vt::ToSerial(1947, 3, 7)),
               Record(5100, "萬　正嗣", "ﾖﾛｽﾞ ﾏｻﾂｸﾞ", vt::ToSerial(1998, 2, 3)),
               Record(1200, "鵜飼　菜穂子", "ｳｶｲ ﾅｵｺ", vt::ToSerial(1920, 6, 1)),
               Record(5500, "森　照夫", "ﾓﾘ ﾃﾙｵ", vt::ToSerial(2020, 3, 4))};
  // Zero stands for a blank field: the earlier terms print as "B2" and four blanks, right before
  // the two ability numbers 5210 and 5380. The blood type below likewise becomes two blanks.
  // Skipping blanks would shift the fields behind them.
  f.records[1].previousKyu = {4, 0, 0};  // a young racer's earlier terms
  f.records[1].blood = 0;
  f.records[2].sex = 2;
  f.records[3].birthplace = QStringLiteral("静岡");
  Built b{f};
  b.shapes = {Sjis("2014高　塚　　清　一ﾀｶﾂｶ ｾｲｲﾁ      静岡A2S22030714016552A "),
              Sjis("5100萬　　　　正　嗣ﾖﾛｽﾞ ﾏｻﾂｸﾞ     静岡A2H10020314016552  "),
              Sjis("B2    52105380"),
              Sjis("A2T09060124016552A "),
              Sjis("A2R02030414016552A "),
              Sjis("神奈川\r\n"),
              Sjis("静　岡\r\n\r\n")};
  return b;
}

// A builder runs only if it is listed here. The name also becomes part of the test's name, so it
// must be unique and consist of letters, digits or underscores.
const PitfallCase kPitfallCases[] = {
    {"TokubaraiTansho", TokubaraiTansho},
    {"TokubaraiNirenpuku", TokubaraiNirenpuku},
    {"SingleFukusho", SingleFukusho},
    {"BetFuseiritsuWithPadding", BetFuseiritsuWithPadding},
    {"TwoKakurenpuku", TwoKakurenpuku},
    {"DeadHeatFirst", DeadHeatFirst},
    {"DeadHeatSecond", DeadHeatSecond},
    {"DeadHeatThird", DeadHeatThird},
    {"CancelledFromSeventh", CancelledFromSeventh},
    {"WholeDayCancelled", WholeDayCancelled},
    {"RaceNotEstablished", RaceNotEstablished},
    {"RaceNotEstablishedLast", RaceNotEstablishedLast},
    {"RaceNotEstablishedAllFlying", RaceNotEstablishedAllFlying},
    {"EntrantCodes", EntrantCodes},
    {"ResultPlaceholders", ResultPlaceholders},
    {"ResultAllPlaceholders", ResultAllPlaceholders},
    {"ProgramPlaceholders", ProgramPlaceholders},
    {"ProgramNumbersFillTheirSlots", ProgramNumbersFillTheirSlots},
    {"Results2005", Results2005},
    {"Program2005", Program2005},
    {"BiwakoKanji", BiwakoKanji},
    {"BiwakoKana", BiwakoKana},
    {"ProgramBiwako", ProgramBiwako},
    {"ResultsLfWithoutLastLineEnd", ResultsLfWithoutLastLineEnd},
    {"ProgramCrlfWithoutLastLineEnd", ProgramCrlfWithoutLastLineEnd},
    {"HandbookShortRecords", HandbookShortRecords},
    {"HandbookErasAndBlanks", HandbookErasAndBlanks},
};

class PitfallTest : public testing::TestWithParam<PitfallCase> {};

// Checks the fixture first and the parser second: the text is chosen, compared with the writer's
// where they should agree, searched for its shapes and then parsed. EXPECT lets the later checks
// run after a failure, so a wrong fixture and a wrong parser can be told apart in one run.
TEST_P(PitfallTest, ReadsAsTheLayoutMeans) {
  const Built b = GetParam().build();
  const QByteArray written = Written(b);
  // An empty `text` means that the writer's output is the fixture. This same text goes to the
  // shape check and to the parser.
  const QByteArray text = b.text.isEmpty() ? written : b.text;
  if (!b.text.isEmpty() && !b.writerDiffers) {
    EXPECT_TRUE(written == b.text) << "the writer's text differs";
  }
  for (const QByteArray& shape : b.shapes) {
    // The shapes are CP932 bytes and are decoded for the message, so that a missing line can be
    // read in the output.
    EXPECT_TRUE(Holds(text, shape)) << "missing:\n" << vt::cp932::Decode(shape).toStdString();
  }
  const QString name = QString::fromLatin1(GetParam().name);
  // The parser follows the kind of struct expected and not the text, so a builder must put the
  // right alternative in `expected`.
  if (const auto* program = std::get_if<ProgramFile>(&b.expected)) {
    EXPECT_TRUE(SameFile(ParseProgramFile(text, name, b.hint), *program));
  } else if (const auto* results = std::get_if<ResultFile>(&b.expected)) {
    EXPECT_TRUE(SameFile(ParseResultFile(text, name, b.hint), *results));
  } else {
    EXPECT_TRUE(SameFile(ParseHandbookFile(text, name), std::get<HandbookFile>(b.expected)));
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PitfallTest, testing::ValuesIn(kPitfallCases),
                         [](const testing::TestParamInfo<PitfallCase>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace

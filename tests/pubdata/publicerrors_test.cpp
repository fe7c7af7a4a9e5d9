// Lines that are not what the layouts say: each broken line of a sound
// text is refused with vt::ErrFailure, naming the file, the line (1-based)
// and the reason.

#include <gtest/gtest.h>

#include <QList>
#include <random>

#include "platform/vberror.h"
#include "pubcompare.h"
#include "publicshapes.h"
#include "support/publicsamples.h"
#include "support/publictexts.h"
#include "support/raised.h"

namespace {

using namespace pubshapes;

using Text = QList<QByteArray>;

// The index of the `nth` line starting with `prefix` (UTF-8).
int Find(const Text& lines, const char* prefix, int nth = 0) {
  // Matching is done on bytes: the prefix is first converted to the encoding of the lines, so a
  // prefix may end anywhere in a line's layout as long as it ends on a whole character.
  const QByteArray p = Sjis(prefix);
  for (int i = 0; i < lines.size(); ++i) {
    // The short circuit lowers nth only on lines that match, so nth = 1 skips the first match and
    // returns the second.
    if (lines[i].startsWith(p) && nth-- == 0) return i;
  }
  // ADD_FAILURE marks the test failed but does not stop it; index 0 lets the calling case finish
  // on a line that exists.
  ADD_FAILURE() << "no line starts with " << prefix;
  return 0;
}

// Replaces the bytes of line `i` from `off` by `utf8`; the line's index.
int Put(Text& lines, int i, int off, const char* utf8) {
  const QByteArray b = Sjis(utf8);
  lines[i].replace(off, b.size(), b);
  return i;
}

// The sound texts the cases break: results of three venues (one a
// placeholder, one with a 単勝 特払い), a program of two, a handbook of three.
ResultFile BaseResults() {
  std::array<int, kBetKindCount> sale = AllSold();
  // The sale state and the payout list must agree: the first kind gets the 特払い state here, and its
  // ordinary payout is taken out of the list below.
  sale[0] = kSaleTokubarai;
  std::vector<ResultPayout> payouts = Usual(1, 2, 3);
  payouts.erase(payouts.begin());
  // The order matters to the cases. A search without nth lands in venue 24, which comes first, and
  // a race 2 exists only there. Venue 23 holds the 特払い race and venue 22 the placeholder.
  return KFile({KVenue(24, {PlainRace(1), PlainRace(2)}),
                KVenue(23, {Race(1, Field({1, 2, 3, 4, 5, 6}), payouts, sale)}), KPlaceholder(22)});
}

// One way to break a sound text. breakText edits the split lines in place and returns the 0-based
// index of the line the parser must name, which need not be the line that was edited. ErrorTest
// adds 1 to it for the message.
struct ErrorCase {
  const char* name;
  char kind;                // 'B', 'K' or 'F'
  int (*breakText)(Text&);  // breaks the text; the index of the line to be named
  const char* reason;       // a part of the reason
  double hint = 0;          // the name's date; 0 for the text's own
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// The lambdas capture nothing, so they convert to the plain function pointer in ErrorCase. Each
// case gets a freshly built text, so cases do not depend on one another or on their order. Offsets
// are 0-based byte columns of the layouts; an edit that shifts a column needs new offsets here.
const ErrorCase kErrorCases[] = {
    // The frame
    {"NoStartK", 'K', [](Text& t) { return Put(t, 0, 5, "X"); }, "STARTK"},
    {"VenueCodeOutOfRange", 'K',
     [](Text& t) {
       // The closing line is changed along with the opening one, so the two still agree and the
       // code 25, one past the last venue, is the only thing wrong.
       Put(t, Find(t, "24KEND"), 0, "25");
       return Put(t, Find(t, "24KBGN"), 0, "25");
     },
     "01〜24"},
    {"VenueCodeNotDigits", 'K', [](Text& t) { return Put(t, Find(t, "23KBGN"), 1, "x"); }, "NNKBGN"},
    {"VenueTwice", 'K',
     [](Text& t) {
       // Venue 22 becomes a second 24 in both of its frame lines. The later opening line is the
       // one to be named, not the first 24.
       Put(t, Find(t, "22KEND"), 0, "24");
       return Put(t, Find(t, "22KBGN"), 0, "24");
     },
     "二度"},
    {"NoVenueEnd", 'K',
     [](Text& t) {
       // With the closing line gone, the reader meets the next venue's opening line where 24KEND
       // was due. That line is named, while the reason names what was expected.
       t.removeAt(Find(t, "24KEND"));
       return Find(t, "23KBGN");
     },
     "24KEND"},
    {"NoFinalK", 'K',
     [](Text& t) {
       // Splitting a text that ends in a newline leaves an empty last element. Once FINALK is
       // removed, that element is where the reader runs out of text, so its index is the one
       // returned.
       t.removeAt(Find(t, "FINALK"));
       return static_cast<int>(t.size()) - 1;  // past the last line
     },
     "FINALK"},
    {"LineAfterFinalK", 'K',
     [](Text& t) {
       // The empty last element becomes a real line, and a new empty one is added so that the text
       // still ends in a newline. The stray line is then second from the end.
       t.back() = "x";
       t.append(QByteArray());
       return static_cast<int>(t.size()) - 2;
     },
     "FINALK"},
    {"PlaceholderWithData", 'K',
     [](Text& t) {
       const int i = Find(t, "データは") + 1;
       t.insert(i, Sjis("   1R"));
       return i;
     },
     "準備中"},
    // Venue head
    {"VenueHeaderLength", 'K',
     [](Text& t) {
       const int i = Find(t, "大　村［成績］");
       t[i].chop(1);
       return i;
     },
     "58 バイト"},
    {"NoBanner", 'K',
     [](Text& t) {
       // The banner is dropped whole, so the line named is the one that the reader finds where the
       // banner should be.
       t.removeAt(Find(t, "                            ＊＊＊"));
       return Find(t, "          ＢＯＡＴ");
     },
     "競走成績"},
    {"DatesDisagree", 'K', [](Text& t) { return Put(t, Find(t, "   第 1日", 1), 27, " 2"); }, "他の場"},
    {"DateNotTheName's", 'K', [](Text& t) { return Find(t, "   第 1日"); }, "ファイル名",
     vt::ToSerial(2024, 5, 2)},
    {"NoSuchDate", 'K', [](Text& t) { return Put(t, Find(t, "   第 1日"), 24, " 2/30"); }, "2/30"},
    {"DayNotANumber", 'K', [](Text& t) { return Put(t, Find(t, "   第 1日"), 5, "x1"); }, "日次"},
    // Payout summary
    {"SummaryRowLength", 'K',
     [](Text& t) {
       const int i = Find(t, "           1R  ");
       t[i].chop(1);
       return i;
     },
     "75 バイト"},
    {"SummaryRowsOutOfOrder", 'K',
     [](Text& t) {
       // After the swap row 2R stands at i and row 1R at i + 1. The second of them is named:
       // starting at 2R is not yet the break, going back to 1R is.
       const int i = Find(t, "           1R  ");
       t.swapItemsAt(i, i + 1);
       return i + 1;
     },
     "続いていません"},
    {"SummaryAmountNotANumber", 'K', [](Text& t) { return Put(t, Find(t, "           2R  "), 25, "x"); },
     "払戻金"},
    {"SummaryBlankContinuation", 'K',
     [](Text& t) {
       // The inserted row has the full 75 bytes, so it passes for length and has to be refused for
       // being blank.
       const int i = Find(t, "           1R  ") + 1;
       t.insert(i, QByteArray(75, ' '));
       return i;
     },
     "空"},
    {"SummaryWithoutItsRace", 'K',
     [](Text& t) {
       // The summary now calls race 2 off while its section is still there, so the section's
       // header is named. Three spaces before "2R" match only that header, since summary rows
       // start with eleven.
       t[Find(t, "           2R  ")] = Sjis("           2R  中　止");
       return Find(t, "   2R ");
     },
     "2R"},
    {"RaceWithoutItsSection", 'K',
     [](Text& t) {
       // The range stops before 24KEND, so the venue's frame stays whole. The line named lies
       // above the cut: it is the summary row that promised a race with no section.
       const int i = Find(t, "   2R ");
       t.erase(t.begin() + i, t.begin() + Find(t, "24KEND"));
       return Find(t, "           2R  ");
     },
     "2R の競走成績"},
    // Race header and column header
    {"UnknownWeather", 'K', [](Text& t) { return Put(t, Find(t, "   1R "), 49, "嵐　"); }, "天候「嵐」"},
    {"UnknownWind", 'K', [](Text& t) { return Put(t, Find(t, "   1R "), 59, "上　"); }, "風向"},
    {"UnknownTechnique", 'K', [](Text& t) { return Put(t, Find(t, "  着 艇"), 66, "捲り"); },
     "決まり手「捲り」"},
    {"NoWaveMark", 'K', [](Text& t) { return Put(t, Find(t, "   2R "), 70, "風"); }, "波"},
    {"RaceNumberOutOfRange", 'K', [](Text& t) { return Put(t, Find(t, "   2R "), 2, "13"); }, "1〜12"},
    {"RaceHeaderLength", 'K',
     [](Text& t) {
       const int i = Find(t, "   2R ");
       t[i].chop(2);
       return i;
     },
     "79 バイト"},
    // Entrant lines
    {"BoatOutOfRange", 'K', [](Text& t) { return Put(t, Find(t, "  02  2"), 6, "7"); }, "1〜6"},
    {"BoatTwice", 'K', [](Text& t) { return Put(t, Find(t, "  02  2"), 6, "1"); }, "二度"},
    {"FiveEntrants", 'K',
     [](Text& t) {
       // After the removal, index i holds whatever followed the sixth boat. That is the line the
       // reader meets when it still wants an entrant.
       const int i = Find(t, "  06  6");
       t.removeAt(i);
       return i;
     },
     "6 行"},
    {"UnknownFinish", 'K', [](Text& t) { return Put(t, Find(t, "  03  3"), 2, "X1"); }, "着順「X1」"},
    {"MotorNotANumber", 'K', [](Text& t) { return Put(t, Find(t, "  03  3"), 30, "1x"); }, "モーター番号"},
    {"StartNotANumber", 'K', [](Text& t) { return Put(t, Find(t, "  03  3"), 51, "0.x3"); },
     "スタートタイミング"},
    {"StartFlagUnknown", 'K', [](Text& t) { return Put(t, Find(t, "  03  3"), 50, "X"); },
     "スタートタイミング"},
    // Numbers the race tables cannot hold (never stored as another number)
    {"MotorBeyondAByte", 'K', [](Text& t) { return Put(t, Find(t, "  03  3"), 29, "300"); },
     "モーター番号 300 は記録できません"},
    {"BoatBeyondAByte", 'K', [](Text& t) { return Put(t, Find(t, "  03  3"), 32, "  256"); },
     "ボート番号 256 は記録できません"},
    {"WaveBeyondAByte", 'K', [](Text& t) { return Put(t, Find(t, "   2R "), 74, "300"); }, "波高 300"},
    {"PopularityOfTheUnknownCode", 'K',
     [](Text& t) { return Put(t, Find(t, "        ２連複"), 37, "   255"); }, "人気 255"},
    {"RaceTimeNotANumber", 'K', [](Text& t) { return Put(t, Find(t, "  03  3"), 62, "5x"); }, "レースタイム"},
    {"CourseOutOfRange", 'K', [](Text& t) { return Put(t, Find(t, "  03  3"), 46, "7"); }, "進入コース"},
    {"RacerNumberZero", 'K', [](Text& t) { return Put(t, Find(t, "  03  3"), 8, "0000"); }, "登番 0"},
    {"RacerWithoutAName", 'K', [](Text& t) { return Put(t, Find(t, "  03  3"), 13, "                "); },
     "選手名"},
    {"EntrantLineLength", 'K',
     [](Text& t) {
       const int i = Find(t, "  04  4");
       t[i].chop(1);
       return i;
     },
     "66 バイト"},
    {"EntrantBlankFilled", 'K', [](Text& t) { return Put(t, Find(t, "  04  4"), 44, "1"); }, "空白"},
    // Payout lines
    {"PayoutAmountNotANumber", 'K', [](Text& t) { return Put(t, Find(t, "        単勝"), 28, "1x"); },
     "払戻金"},
    {"PayoutAmountTooLong", 'K', [](Text& t) { return Put(t, Find(t, "        単勝"), 18, "9999999999999"); },
     "払戻金"},
    {"UnknownBetKind", 'K', [](Text& t) { return Put(t, Find(t, "        ２連単"), 8, "４連単"); }, "勝式"},
    {"BetKindsOutOfOrder", 'K',
     [](Text& t) {
       // The kind that followed ２連単 now stands at i, in its place. That line is named, and the
       // reason gives the kind that was due.
       const int i = Find(t, "        ２連単");
       t.swapItemsAt(i, i + 1);
       return i;
     },
     "２連単"},
    {"BetKindMissing", 'K',
     [](Text& t) {
       // ３連複 closes the payouts of race 1, so its absence shows only when the header of race 2
       // turns up, and that header is named.
       t.removeAt(Find(t, "        ３連複"));
       return Find(t, "   2R ");
     },
     "３連複"},
    {"ContinuationAfterTansho", 'K',
     [](Text& t) {
       // The inserted line is shaped like a further payout of the kind above it, with no kind name
       // of its own. Under 単勝 such a line is not accepted.
       const int i = Find(t, "        単勝") + 1;
       t.insert(i, Sjis("                 1-2        150  人気     1 "));
       return i;
     },
     "続き"},
    {"CombinationNotBoats", 'K', [](Text& t) { return Put(t, Find(t, "        ３連単"), 17, "1-7-3"); },
     "組番"},
    {"PopularityMissing", 'K', [](Text& t) { return Put(t, Find(t, "        ２連複"), 33, "  "); }, "人気"},
    {"TokubaraiNot70", 'K', [](Text& t) { return Put(t, Find(t, "        単勝        特払い"), 29, "80"); },
     "70 円"},
    {"PayoutsAfterRaceFuseiritsu", 'K',
     [](Text& t) {
       // The 単勝 line is overwritten by a notice that covers the whole race. The notice itself is
       // accepted; the first payout line left below it contradicts it and is named.
       const int i = Find(t, "        単勝");
       t[i] = Sjis("  レース不成立");
       return i + 1;
     },
     "レース不成立"},

    // Program
    {"NoStartB", 'B', [](Text& t) { return Put(t, 0, 0, "FINALB"); }, "STARTB"},
    {"ProgramVenueHeaderShape", 'B',
     [](Text& t) {
       const int i = Find(t, "ボートレース大　村");
       t[i].chop(2);
       return i;
     },
     "場の見出し"},
    {"ProgramYearNotANumber", 'B', [](Text& t) { return Put(t, Find(t, "   第　１日"), 25, "Ｘ"); }, "年"},
    {"ProgramRaceHeaderWithoutR", 'B', [](Text& t) { return Put(t, Find(t, "　１Ｒ"), 4, "Ｓ"); }, "Ｒ"},
    {"ProgramRacesOutOfOrder", 'B', [](Text& t) { return Put(t, Find(t, "　２Ｒ"), 2, "１"); },
     "続いていません"},
    {"ProgramColumnHeader", 'B', [](Text& t) { return Put(t, Find(t, "艇 選手"), 17, "年"); }, "見出し"},
    {"ProgramEntrantLength", 'B',
     [](Text& t) {
       const int i = Find(t, "3 4103");
       t[i].chop(1);
       return i;
     },
     "79 バイト"},
    {"ProgramBoatOrder", 'B', [](Text& t) { return Put(t, Find(t, "3 4103"), 0, "4"); }, "3 号艇"},
    {"ProgramRateNotANumber", 'B', [](Text& t) { return Put(t, Find(t, "3 4103"), 27, "x"); }, "全国勝率"},
    {"ProgramRateWithoutPoint", 'B', [](Text& t) { return Put(t, Find(t, "3 4103"), 43, "1"); }, "当地2連率"},
    {"ProgramMotorBeyondAByte", 'B', [](Text& t) { return Put(t, Find(t, "3 4103"), 46, "300"); },
     "モーター番号 300 は記録できません"},
    {"ProgramBoatBeyondAByte", 'B', [](Text& t) { return Put(t, Find(t, "3 4103"), 55, "300"); },
     "ボート番号 300 は記録できません"},
    {"ProgramUnknownClass", 'B', [](Text& t) { return Put(t, Find(t, "3 4103"), 22, "C1"); }, "級「C1」"},
    {"ProgramRacerNumberZero", 'B', [](Text& t) { return Put(t, Find(t, "3 4103"), 2, "0000"); }, "登番 0"},
    {"ProgramRacerWithoutAName", 'B', [](Text& t) { return Put(t, Find(t, "3 4103"), 6, "        "); },
     "選手名"},
    {"ProgramKonsetu", 'B', [](Text& t) { return Put(t, Find(t, "3 4103"), 66, "X"); }, "今節成績"},
    {"ProgramHayami", 'B', [](Text& t) { return Put(t, Find(t, "3 4103"), 77, "13"); }, "早見"},
    {"ProgramFiveEntrants", 'B',
     [](Text& t) {
       const int i = Find(t, "6 4106");
       t.removeAt(i);
       return i;
     },
     "6 行"},
    {"ProgramPlaceholderWithData", 'B',
     [](Text& t) {
       const int i = Find(t, "この場のデータ更新") + 1;
       t.insert(i, "x");
       return i;
     },
     "準備中"},

    // Handbook
    {"HandbookRecordLength", 'F',
     [](Text& t) {
       // Two record lengths are accepted, 410 and 416 bytes. Either one less a byte gives 409 or
       // 415, which is neither.
       t[0].chop(1);
       return 0;
     },
     "410 バイトでも 416 バイトでもありません"},
    {"HandbookMixedLengths", 'F',
     [](Text& t) {
       // Six bytes fewer turn a 416-byte record into one of 410, a length that is accepted by
       // itself. Only the comparison with the record before can refuse it.
       t[1].chop(6);
       return 1;
     },
     "前のレコード"},
    {"HandbookEmptyLineBetween", 'F',
     [](Text& t) {
       // An empty element at the very end is just the final newline and is accepted; the same
       // thing between two records is not.
       t.insert(1, QByteArray());
       return 1;
     },
     "空の行"},
    {"HandbookEra", 'F', [](Text& t) { return Put(t, 2, 41, "X"); }, "年号"},
    {"HandbookNoSuchBirthDate", 'F', [](Text& t) { return Put(t, 1, 44, "13"); }, "日付"},
    {"HandbookCountNotANumber", 'F', [](Text& t) { return Put(t, 1, 67, " "); }, "1着回数"},
    {"HandbookRacerNumberZero", 'F', [](Text& t) { return Put(t, 1, 0, "0000"); }, "登番 0"},
    {"HandbookRacerWithoutAName", 'F', [](Text& t) { return Put(t, 1, 4, "                "); }, "選手名"},
    {"HandbookSex", 'F', [](Text& t) { return Put(t, 0, 48, "3"); }, "性別"},
    {"HandbookBlood", 'F', [](Text& t) { return Put(t, 0, 56, "C "); }, "血液型"},
    {"HandbookClass", 'F', [](Text& t) { return Put(t, 2, 39, "  "); }, "級"},
    {"HandbookTerm", 'F', [](Text& t) { return Put(t, 0, 178, "3"); }, "期"},
};

// Holds no state of its own. The base text is built anew in the test body, so one case's damage
// never reaches another.
class ErrorTest : public testing::TestWithParam<ErrorCase> {};

// Builds the sound text of the case's kind, splits it, lets the case break it, joins it again and
// parses it. The error number, the line in the message and the reason are then checked separately.
TEST_P(ErrorTest, NamesTheLine) {
  const ErrorCase& c = GetParam();
  QByteArray text;
  if (c.kind == 'K') {
    text = vtgen::ResultText(BaseResults());
  } else if (c.kind == 'B') {
    ProgramVenue waiting;
    waiting.jyo = 22;
    waiting.placeholder = true;
    text = vtgen::ProgramText(BFile({BVenue(24, 2), BVenue(23, 1), waiting}));
  } else {
    text = vtgen::HandbookText(vtgen::GeneratedHandbook(2019, 2, 3, 1));
  }
  // Splitting at the newline leaves a carriage return on the end of each line. It has to go before
  // breakText runs, or chop(1) would take that byte instead of one from the layout.
  Text lines = text.split('\n');
  for (QByteArray& l : lines) {
    if (l.endsWith('\r')) l.chop(1);
  }
  const int index = c.breakText(lines);
  // Joining puts the CRLF pairs back between the elements. The empty last element restores the
  // final line end, so apart from the break the text is as it was generated.
  const QByteArray broken = lines.join("\r\n");
  const QString name = QStringLiteral("X.TXT");
  // Day() agrees with the dates in the base texts, so the date check stays quiet unless a case
  // brings its own date, as the one with 2024-05-02 does. The handbook parser takes no date.
  const double hint = c.hint != 0 ? c.hint : Day();
  const auto [number, message] = testsupport::Raised([&] {
    if (c.kind == 'K') {
      ParseResultFile(broken, name, hint);
    } else if (c.kind == 'B') {
      ParseProgramFile(broken, name, hint);
    } else {
      ParseHandbookFile(broken, name);
    }
  });
  EXPECT_EQ(number, vt::ErrFailure);
  const QString head = QStringLiteral("X.TXT の %1 行目を読み取れません。\n").arg(index + 1);
  EXPECT_TRUE(message.startsWith(head)) << message.toStdString() << "\nwant line " << index + 1;
  EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << message.toStdString();
}

// GoogleTest allows only ASCII letters, digits and underscores in these names, so the apostrophe
// is removed: "DateNotTheName's" runs as "DateNotTheNames".
INSTANTIATE_TEST_SUITE_P(BrokenLines, ErrorTest, testing::ValuesIn(kErrorCases),
                         [](const testing::TestParamInfo<ErrorCase>& i) {
                           std::string n = i.param.name;
                           n.erase(std::remove(n.begin(), n.end(), '\''), n.end());
                           return n;
                         });

// The base texts themselves are sound.
TEST(ErrorBase, SoundTextsParse) {
  // Reading the unbroken results and handbook back to equal values shows that a refusal in
  // ErrorTest comes from the break and not from the base text.
  const ResultFile k = BaseResults();
  EXPECT_TRUE(SameFile(ParseResultFile(vtgen::ResultText(k), QStringLiteral("K"), Day()), k));
  const pubdata::HandbookFile f = vtgen::GeneratedHandbook(2019, 2, 3, 1);
  EXPECT_TRUE(SameFile(ParseHandbookFile(vtgen::HandbookText(f), QStringLiteral("F")), f));
}

TEST(ErrorBase, EmptyTextsNameTheFirstLine) {
  for (int kind = 0; kind < 3; ++kind) {
    const auto [number, message] = testsupport::Raised([&] {
      if (kind == 0) ParseProgramFile(QByteArray(), QStringLiteral("X.TXT"));
      if (kind == 1) ParseResultFile(QByteArray(), QStringLiteral("X.TXT"));
      if (kind == 2) ParseHandbookFile(QByteArray(), QStringLiteral("X.TXT"));
    });
    EXPECT_EQ(number, vt::ErrFailure);
    EXPECT_TRUE(message.startsWith(QStringLiteral("X.TXT の 1 行目を読み取れません。\n")))
        << message.toStdString();
  }
}

}  // namespace

// Damaged copies of sound texts (bytes changed, lines cut or dropped) either
// parse or raise the parse failure: nothing else, and (in the sanitizer
// build) no read outside the text.
TEST(ErrorBase, DamagedTextsParseOrFail) {
  vtgen::PublicDayOptions options;
  options.venues = 3;
  options.irregular = 0.5;
  const vtgen::GeneratedDay day = vtgen::GeneratedPublicDay(Day(), 5, options);
  const QByteArray texts[3] = {vtgen::ProgramText(day.program), vtgen::ResultText(day.results),
                               vtgen::HandbookText(vtgen::GeneratedHandbook(2019, 2, 20, 5))};
  // The fixed seed repeats the same damage on every run. The standard defines the output of
  // mt19937, and plain remainders avoid the distributions, whose results differ between libraries.
  std::mt19937 gen(11);
  // Bytes that matter to the layouts: blanks, line ends, digits and signs, a zero byte, and 0x81
  // and 0x82, which begin a two-byte character in Shift-JIS and so can swallow the byte after
  // them. As elements are single bytes, sizeof is also their count, 12.
  static const char kBytes[] = {' ', '\r', '\n', '0', '9', '.', '-', 'R', '\x81', '\x40', '\x82', '\0'};
  int refused = 0;
  // The kinds take turns, which gives each of them 200 of the 600 rounds.
  for (int round = 0; round < 600; ++round) {
    const int kind = round % 3;
    QByteArray text = texts[kind];
    // One to three injuries a round. The loop ends early once the text is empty, because the
    // remainder by its size just below would divide by zero.
    for (int n = 1 + static_cast<int>(gen() % 3); n > 0 && !text.isEmpty(); --n) {
      const qsizetype at = static_cast<qsizetype>(gen() % static_cast<quint32>(text.size()));
      switch (gen() % 4) {
        case 0: text[at] = kBytes[gen() % sizeof kBytes]; break;
        case 1: text.remove(at, 1 + static_cast<qsizetype>(gen() % 80)); break;
        case 2: text.insert(at, kBytes[gen() % sizeof kBytes]); break;
        default: text.truncate(at); break;
      }
    }
    const auto [number, message] = testsupport::Raised([&] {
      if (kind == 0) ParseProgramFile(text, QStringLiteral("B"));
      if (kind == 1) ParseResultFile(text, QStringLiteral("K"));
      if (kind == 2) ParseHandbookFile(text, QStringLiteral("F"));
    });
    // Zero means that the parser raised nothing, which is allowed: some damage leaves a text that
    // can still be read.
    if (number != 0) {
      EXPECT_EQ(number, vt::ErrFailure) << message.toStdString();
      ++refused;
    }
  }
  // Without this floor the test would also pass with parsers that accept everything; more than two
  // thirds of the rounds must be refused.
  EXPECT_GT(refused, 400);  // most damage is seen
}

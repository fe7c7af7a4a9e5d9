// Generated days and handbooks through the test writer and back through the
// parsers, in every style the writer has; and the small helpers of the
// parsers' interface.

#include <gtest/gtest.h>

#include <set>

#include "pubcompare.h"
#include "publicshapes.h"
#include "support/publicsamples.h"
#include "support/publictexts.h"

namespace {

using namespace pubdata;

// The name serves twice: as the suffix of the test's name, where googletest allows only letters,
// digits and underscores and no duplicates, and as the text printed when a case fails.
struct StyleCase {
  const char* name;
  vtgen::PublicTextStyle style;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// StyleCase.
void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.name; }

class RoundTripTest : public testing::TestWithParam<StyleCase> {};

// Each seed makes one day, writes its program and results in the style under test, and compares
// what the parsers read with the structs the texts came from.
TEST_P(RoundTripTest, GeneratedDaysReadBack) {
  vtgen::PublicDayOptions options;
  options.venues = 14;
  options.cancelledDays = 1;
  options.resultPlaceholders = 3;
  options.programPlaceholders = 1;
  options.irregular = 0.3;
  // Which of the rarer shapes the days went through, so that the round trip
  // is known to have covered them.
  std::set<std::string> seen;
  // Seeds 1 to 12 step 29 days at a time, from 2024-01-30 to 2024-12-14.
  for (quint32 seed = 1; seed <= 12; ++seed) {
    const double date = vt::ToSerial(2024, 1, 1) + seed * 29;
    const vtgen::GeneratedDay day = vtgen::GeneratedPublicDay(date, seed, options);
    const QByteArray b = vtgen::ProgramText(day.program, GetParam().style);
    const QByteArray k = vtgen::ResultText(day.results, GetParam().style);
    ASSERT_TRUE(SameFile(ParseProgramFile(b, vtgen::ProgramFileName(date), date), day.program)) << seed;
    ASSERT_TRUE(SameFile(ParseResultFile(k, vtgen::ResultFileName(date), date), day.results)) << seed;
    for (const ResultVenue& v : day.results.venues) {
      if (v.placeholder) seen.insert("placeholder");
      // Cancelled races with no race left mean the whole day fell; with others left, only single
      // races did.
      if (!v.cancelled.empty()) seen.insert(v.races.empty() ? "day cancelled" : "race cancelled");
      for (const ResultRace& r : v.races) {
        if (!r.established) seen.insert("not established");
        for (int s : r.sale) {
          if (s == kSaleTokubarai) seen.insert("tokubarai");
          // Counted only where the race itself stood, since one not established already has its
          // own label above.
          if (s == kSaleFuseiritsu && r.established) seen.insert("bet fuseiritsu");
        }
        // An ordinary race pays code 23 three times: 1-2, 1-3 and 2-3. When boats 3 and 4 tie for
        // third, 1-4 and 2-4 are added, which makes five.
        int kakurenpuku = 0;
        for (const ResultPayout& p : r.payouts) kakurenpuku += p.shoshiki == 23 ? 1 : 0;
        if (kakurenpuku == 5) seen.insert("dead heat");
        for (const ResultEntrant& e : r.entrants) {
          if (e.finish >= 10) seen.insert("letter codes");
          if (e.tenji == 1045 || e.boat >= 100) seen.insert("wide numbers");
        }
      }
    }
  }
  // The sets must be equal, so a shape that no seed produced fails the test, and so does a new
  // label not added here.
  EXPECT_EQ(seen, (std::set<std::string>{"placeholder", "day cancelled", "race cancelled", "not established",
                                         "tokubarai", "bet fuseiritsu", "dead heat", "letter codes",
                                         "wide numbers"}));
}

TEST_P(RoundTripTest, GeneratedHandbooksReadBack) {
  // The record length doubles as the generator's seed, so the two layouts hold different racers.
  for (int length : {416, 410}) {
    const HandbookFile f = vtgen::GeneratedHandbook(2019, 2, 300, static_cast<quint32>(length), length);
    const QByteArray text = vtgen::HandbookText(f, GetParam().style);
    // Each record has its line end, and one more line end closes the text: 300 * 418 + 2 = 125402
    // bytes for 416 with CRLF, 300 * 411 + 1 = 123301 for 410 with LF.
    EXPECT_EQ(text.size(), 300 * (length + (GetParam().style.lf ? 1 : 2)) + (GetParam().style.lf ? 1 : 2));
    EXPECT_TRUE(SameFile(ParseHandbookFile(text, vtgen::HandbookFileName(2019, 4)), f));
  }
}

const StyleCase kStyles[] = {
    {"Crlf", {}},
    {"Lf", {.lf = true}},
    {"Layout2005", {.layout2005 = true}},
    {"BiwakoKanjiLf", {.lf = true, .biwakoKanji = true}},
};

INSTANTIATE_TEST_SUITE_P(Styles, RoundTripTest, testing::ValuesIn(kStyles),
                         [](const testing::TestParamInfo<StyleCase>& i) {
                           return std::string(i.param.name);
                         });

// The whole first line has to match: STARTK passes even without a line end, STARTBX does not, and
// 416 bytes alone do not make a handbook.
TEST(PublicFiles, SniffsTheKindFromTheFirstLine) {
  EXPECT_EQ(SniffKind("STARTB\r\n24BBGN\r\n"), FileKind::Program);
  EXPECT_EQ(SniffKind("STARTK\n"), FileKind::Results);
  EXPECT_EQ(SniffKind("STARTK"), FileKind::Results);
  const HandbookFile f = vtgen::GeneratedHandbook(2014, 1, 2, 3, 410);
  EXPECT_EQ(SniffKind(vtgen::HandbookText(f)), FileKind::Handbook);
  EXPECT_EQ(SniffKind(QByteArray()), std::nullopt);
  EXPECT_EQ(SniffKind("STARTBX\r\n"), std::nullopt);
  EXPECT_EQ(SniffKind("<html>404 Not Found</html>"), std::nullopt);
  EXPECT_EQ(SniffKind(QByteArray(416, 'x')), std::nullopt);
}

// Ideographic spaces inside a name are ignored and the endings 都 and 府 accepted, but a mere
// beginning or a wrong ending gives 0, as blank names do.
TEST(PublicFiles, KenCodesOfBranchesAndBirthplaces) {
  EXPECT_EQ(KenCodeOf(QStringLiteral("長崎")), 42);
  EXPECT_EQ(KenCodeOf(QStringLiteral("神奈川")), 14);
  EXPECT_EQ(KenCodeOf(QStringLiteral("静　岡")), 22);
  EXPECT_EQ(KenCodeOf(QStringLiteral("北海道")), 1);
  EXPECT_EQ(KenCodeOf(QStringLiteral("沖縄")), 47);
  EXPECT_EQ(KenCodeOf(QStringLiteral("東京都")), 13);
  EXPECT_EQ(KenCodeOf(QStringLiteral("大阪府")), 27);
  EXPECT_EQ(KenCodeOf(QString()), 0);
  EXPECT_EQ(KenCodeOf(QStringLiteral("　　")), 0);
  EXPECT_EQ(KenCodeOf(QStringLiteral("東")), 0);
  EXPECT_EQ(KenCodeOf(QStringLiteral("東京市")), 0);
}

// The index is the position in kShoshikiCodes, and a code outside that table gives -1.
TEST(PublicFiles, BetKindsInPrintedOrder) {
  for (int k = 0; k < kBetKindCount; ++k) EXPECT_EQ(BetKindIndex(kShoshikiCodes[static_cast<size_t>(k)]), k);
  EXPECT_EQ(BetKindIndex(0), -1);
  EXPECT_EQ(BetKindIndex(33), -1);
}

TEST(PublicFiles, FailureMessageNamesFileAndLine) {
  EXPECT_EQ(ParseFailureMessage(QStringLiteral("K260806.TXT"), 12, QStringLiteral("理由")),
            QStringLiteral("K260806.TXT の 12 行目を読み取れません。\n理由"));
}

}  // namespace

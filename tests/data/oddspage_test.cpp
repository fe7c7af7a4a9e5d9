// The official odds pages: their addresses and request headers, the text of
// their bytes, page 1's deadline, update time and final-odds label, and the
// odds cells of every block, including pages that cannot be read.

#include "data/oddspage.h"

#include <gtest/gtest.h>

#include <ostream>

#include "common/basMenu.h"
#include "common/basRegistry.h"
#include "data/racepage.h"
#include "data/sitepage.h"
#include "odds/odds_fixture.h"
#include "odds/oddsstake.h"
#include "platform/cp932.h"
#include "platform/dayserial.h"
#include "support/mutations.h"
#include "support/oddspages.h"
#include "support/raised.h"
#include "support/settings_sandbox.h"

namespace testing_odds {
namespace {

using testsupport::OddsPages;

// Whole-day serial number. Times on this day are written as this number plus a fraction, and a
// race number is built from it, so the date in the expected addresses and messages below
// (20240501) follows from this one line.
const double kDay = vt::ToSerial(2024, 5, 1);
// A clock time as a fraction of a day added to kDay: 14:35 is 875 minutes, so kDay + 875/1440. The
// header tests compare with EXPECT_EQ, that is exactly, so the reader has to arrive at the very
// same double.
double At(int h, int m) { return kDay + (h * 60 + m) / 1440.0; }
// Race 7 at venue 4 on kDay.
const qint32 kRace = static_cast<qint32>(kDay) * 10000 + 4 * 100 + 7;
// The default for PageTest::Read, so a test names a set of kinds only when it wants one off sale.
const odds::BetKindSet kAllOnSale = odds::BetKindSet::All();

// The site's base address comes from the registry setting, so the value is written after the
// sandbox exists and before the first address is built. The race number is taken apart into rno,
// jcd and hd: the venue is padded to two digits (04), the race is not (7, 12).
TEST(OddsPageRequest, AddressesTheRaceOnTheOfficialSite) {
  SettingsSandbox sandbox;
  basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kAppKey + u"\\Option"_s,
                             basMenu::kSiteOfficial, basRegistry::REG_SZ, u"https://odds.example.jp/"_s);
  EXPECT_EQ(odds::OddsPageUrl(1, kRace).toString(),
            u"https://odds.example.jp/owpc/pc/race/odds3t?rno=7&jcd=04&hd=20240501"_s);
  // Adding 5 to the race number changes only its last two digits, 07 to 12, so venue and day stay
  // as they were.
  EXPECT_EQ(odds::OddsPageUrl(5, kRace + 5).toString(),
            u"https://odds.example.jp/owpc/pc/race/oddstf?rno=12&jcd=04&hd=20240501"_s);
  const QUrl url = odds::OddsPageUrl(3, kRace);
  // The Referer is the page's own address, the same one that is being requested. Header lines are
  // parted by CR LF, with none after the last.
  EXPECT_EQ(odds::OddsRequestHeaders(url),
            u"Accept:text/html, application/xhtml+xml, image/jxr, */*\r\nAccept-Language:ja\r\n"
            u"Connection:Keep-Alive\r\nCache-Control:max-age=0\r\n"
            u"User-Agent:Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0)\r\n"
            u"Referer:https://odds.example.jp/owpc/pc/race/odds2tf?rno=7&jcd=04&hd=20240501"_s);
}

// The charset of the reply's content type is used when it has one, then the one in the page's meta
// element, and with neither the bytes are read as UTF-8. The sample holds ①, which Windows code
// page 932 has but plain Shift_JIS lacks, so the Shift_JIS label must be decoded as cp932 for the
// text to come back whole.
TEST(OddsPageText, FollowsTheCharsetOfTheReplyOrThePage) {
  const QString text = u"<p>更新時間 14:35 ①</p>"_s;
  const QByteArray sjis = vt::cp932::Encode(text);
  EXPECT_EQ(odds::DecodeOddsPage(sjis, u"text/html; charset=Shift_JIS"_s).Text(), text);
  EXPECT_EQ(odds::DecodeOddsPage("<meta charset=\"windows-31j\">" + sjis, QString()).Text(),
            u"<meta charset=\"windows-31j\">"_s + text);
  const QByteArray meta = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=x-sjis\">";
  // The meta element is pure ASCII, so its size in bytes is also its length in characters, and
  // mid() leaves exactly the sample text.
  EXPECT_EQ(odds::DecodeOddsPage(meta + sjis, u"text/html"_s).Text().mid(meta.size()), text);
  EXPECT_EQ(odds::DecodeOddsPage(text.toUtf8(), u"text/html; charset=UTF-8"_s).Text(), text);
  EXPECT_EQ(odds::DecodeOddsPage(text.toUtf8(), QString()).Text(), text);
}

// Holds one set of pages, tables and facts for a test. A test alters the page source, calls Read,
// and looks at the tables and facts. Nothing is reset between two reads, which the tests on kept
// values rely on.
class PageTest : public TicketListTest {
 protected:
  // InitOddsTable has to run before any read: it gives the entries their combinations and leaves
  // the odds empty, which is how a test can tell an untouched entry from one read as null. The
  // odds date is the day to which the clock times of page 1 are added.
  PageTest() {
    odds::InitOddsTable(tables);
    facts.datOddsDate = kDay;
  }
  // Builds the page text afresh from the present state of pages on each call, so changes made to
  // pages between two calls take effect.
  void Read(int page, const odds::BetKindSet& hatubai = kAllOnSale) {
    odds::ReadOddsTable(page, sitepage::Page(pages.Page(page)), hatubai, tables, facts);
  }
  // texts is indexed by kind less one and then by the entry's index in that kind's table:
  // texts[4][10] is the eleventh entry of kind 5.
  OddsPages pages;
  odds::OddsTables tables;
  odds::OddsPageFacts facts;
};

TEST_F(PageTest, EveryCellLandsOnItsCombination) {
  for (int p = 1; p <= 5; ++p) Read(p);
  for (int k = 1; k <= 7; ++k) {
    for (const odds::OddsData& d : tables.Table(k)) {
      const double odds = d.Kumiban / 10.0;
      EXPECT_DOUBLE_EQ(d.Odds.value(), odds) << k << ":" << d.Kumiban;
      // Kinds 3 and 7 are the ones quoted as a range. For the others the upper end must stay
      // empty, not become null or zero.
      if (k == 3 || k == 7) {
        EXPECT_DOUBLE_EQ(d.OddsMax.value(), odds * 2) << k << ":" << d.Kumiban;
      } else {
        EXPECT_TRUE(d.OddsMax.isEmpty()) << k << ":" << d.Kumiban;
      }
    }
  }
  EXPECT_EQ(facts.blnKetsujo, (std::array<bool, 6>{}));
}

TEST_F(PageTest, TriangularRowsMapByTheirOffsets) {
  // Row 5 of ３連複 is the pair 3-4: its first cell is 1-3-4 (entry 5), its
  // second 2-3-4 (entry 11).
  pages.texts[4][4] = u"5.5"_s;
  // Ten combinations begin with boat 1, so 2-3-4 is the eleventh entry, index 10. The two odd
  // values differ from the defaults 13.4 and 23.4, so they can only come from these cells.
  pages.texts[4][10] = u"11.1"_s;
  Read(2);
  EXPECT_EQ(tables.Odds3Fuku[4].Kumiban, 134);
  EXPECT_EQ(Show(tables.Odds3Fuku[4].Odds), u"5.5"_s);
  EXPECT_EQ(tables.Odds3Fuku[10].Kumiban, 234);
  EXPECT_EQ(Show(tables.Odds3Fuku[10].Odds), u"11.1"_s);
}

// Odds of a kind that is off sale become null, which differs from the empty of an entry not read
// yet. The choice is made kind by kind: 単勝 and 複勝 share page 5, and 複勝 still gets its 0.1. Null
// odds for this reason do not mark a boat as scratched.
TEST_F(PageTest, AKindNotOnSaleHasNoOddsWhateverThePageShows) {
  odds::BetKindSet hatubai = kAllOnSale;
  hatubai.set(odds::kKakurenfuku, false);
  hatubai.set(odds::kTansho, false);
  Read(4, hatubai);
  Read(5, hatubai);
  EXPECT_EQ(Show(tables.OddsWide[0].Odds), u"null"_s);
  EXPECT_EQ(Show(tables.OddsWide[0].OddsMax), u"null"_s);
  EXPECT_EQ(Show(tables.OddsTansho[0].Odds), u"null"_s);
  EXPECT_EQ(Show(tables.OddsFukusho[0].Odds), u"0.1"_s);
  EXPECT_EQ(facts.blnKetsujo, (std::array<bool, 6>{}));
}

// One cell text and what it gives.
struct CellCase {
  // Kinds run from 1 to 7: ２連単, ２連複, 拡連複, ３連単, ３連複, 単勝, 複勝.
  int rensho;
  int index;  // in the kind's table
  const char16_t* text;
  const char16_t* odds;
  const char16_t* oddsMax;
  // Looked at for 単勝 only, where the index is the boat less one. For the other kinds the test
  // demands that no boat at all is marked.
  bool ketsujo;
};
// GoogleTest picks this up through the parameter's namespace and uses it to show a failing case.
// Without it the struct would be printed as raw bytes.
void PrintTo(const CellCase& c, std::ostream* os) {
  *os << "kind " << c.rensho << " \"" << QString::fromUtf16(c.text).toStdString() << "\"";
}

class CellText : public PageTest, public testing::WithParamInterface<CellCase> {};

// Puts the text into one cell of an otherwise sound page, reads that page and compares the entry
// by its shown form, so that null, empty and a number are told apart.
TEST_P(CellText, GivesItsValue) {
  const CellCase& c = GetParam();
  pages.texts[static_cast<size_t>(c.rensho - 1)][c.index] = QString::fromUtf16(c.text);
  // The page that carries each kind: 4 is on page 1, 5 on page 2, 1 and 2 share page 3, 3 is on
  // page 4, and 6 and 7 share page 5.
  Read(c.rensho == 4 ? 1 : c.rensho == 5 ? 2 : c.rensho <= 2 ? 3 : c.rensho == 3 ? 4 : 5);
  const odds::OddsData& d = tables.Table(c.rensho)[static_cast<size_t>(c.index)];
  EXPECT_EQ(Show(d.Odds), QString::fromUtf16(c.odds));
  EXPECT_EQ(Show(d.OddsMax), QString::fromUtf16(c.oddsMax));
  if (c.rensho == odds::kTansho) {
    EXPECT_EQ(facts.blnKetsujo[static_cast<size_t>(c.index)], c.ketsujo);
  } else {
    EXPECT_EQ(facts.blnKetsujo, (std::array<bool, 6>{}));
  }
}

// Expected values are written as Show gives them, so 1004.0 appears as 1004. A scratch nulls both
// ends of a 拡連複 range, but leaves the upper end of 単勝 empty, as that kind has none. A blank cell
// gives null odds everywhere here, yet marks a scratch only in 単勝. 0.0 is a real value, not a
// missing one.
INSTANTIATE_TEST_SUITE_P(
    Texts, CellText,
    testing::Values(
        CellCase{3, 0, u"1.2-3.4", u"1.2", u"3.4", false},
        CellCase{3, 1, u"120.5-1004.0", u"120.5", u"1004", false},
        CellCase{3, 2, u"欠場", u"null", u"null", false}, CellCase{6, 2, u"欠場", u"null", u"empty", true},
        // The page's own blank for a boat that does not run.
        CellCase{6, 5, u"", u"null", u"empty", true}, CellCase{6, 4, u"1,234.5", u"1234.5", u"empty", false},
        CellCase{6, 3, u"0.0", u"0", u"empty", false}, CellCase{7, 5, u"1.0-1.4", u"1", u"1.4", false},
        CellCase{4, 7, u"9999", u"9999", u"empty", false},
        // Odds of 1000 and more: whole, with or without the thousands' comma.
        CellCase{4, 9, u"1234", u"1234", u"empty", false},
        CellCase{4, 11, u"9999.9", u"9999.9", u"empty", false},
        CellCase{5, 3, u"1000", u"1000", u"empty", false}, CellCase{1, 4, u"1,000", u"1000", u"empty", false},
        CellCase{3, 4, u"1050-2480", u"1050", u"2480", false},
        CellCase{7, 2, u"1.0-1,230", u"1", u"1230", false}, CellCase{7, 3, u"2.0-2.0", u"2", u"2", false},
        CellCase{1, 0, u"", u"null", u"empty", false}));

// A cell that is neither odds as the site writes them nor 欠場 nor blank
// refuses the whole block: it is never taken for a boat without odds.
struct BadCell {
  int rensho;
  int index;
  const char16_t* text;
};
void PrintTo(const BadCell& c, std::ostream* os) {
  *os << "kind " << c.rensho << " \"" << QString::fromUtf16(c.text).toStdString() << "\"";
}

class BadCellText : public PageTest, public testing::WithParamInterface<BadCell> {};

// The tables have only been initialised when the bad page is read, so finding the whole kind still
// empty proves that the sound cells of the block were not stored either. One bad cell is enough to
// drop them all.
TEST_P(BadCellText, RefusesTheBlock) {
  const BadCell& c = GetParam();
  const int page = odds::BetKindOf(c.rensho).page;
  pages.texts[static_cast<size_t>(c.rensho - 1)][c.index] = QString::fromUtf16(c.text);
  const auto [number, text] = testsupport::Raised([&] { Read(page); });
  EXPECT_EQ(number, vt::ErrFailure);
  EXPECT_EQ(text, u"オッズ データの読み込み中にエラーが発生しました。"_s);
  for (const odds::OddsData& d : tables.Table(c.rensho)) EXPECT_TRUE(d.Odds.isEmpty()) << d.Kumiban;
  // For the 単勝 cases this shows that an unreadable cell is not turned into a scratched boat.
  EXPECT_EQ(facts.blnKetsujo, (std::array<bool, 6>{}));
}

// The cases mark the edges of the accepted form. 99999 and 10,000 are above the largest odds of
// 9999.9, 12.34 has one decimal too many, and the comma of 1,23 is not before three digits.
// Full-width digits, exponents, nan and inf are refused though number parsers may take some of
// them. A range needs both ends in rising order: 1.2 alone and 3.0-1.2 fail, whereas 2.0-2.0 is
// read in the cases above.
INSTANTIATE_TEST_SUITE_P(Texts, BadCellText,
                         testing::Values(BadCell{4, 0, u"-1.0"}, BadCell{4, 1, u"abc"},
                                         BadCell{4, 2, u"12.3.4"}, BadCell{4, 3, u"1e5"},
                                         BadCell{4, 4, u"１２.３"}, BadCell{4, 5, u"99999"},
                                         BadCell{4, 6, u"10,000"}, BadCell{4, 7, u"12.5倍"},
                                         BadCell{4, 8, u"12.34"}, BadCell{4, 9, u"1,23"},
                                         BadCell{5, 0, u"nan"}, BadCell{1, 1, u"inf"}, BadCell{2, 0, u"."},
                                         BadCell{3, 0, u"-1.0"}, BadCell{3, 1, u"-"}, BadCell{3, 2, u"1.2"},
                                         BadCell{7, 0, u"3.0-1.2"}, BadCell{7, 1, u"1.0-abc"},
                                         BadCell{6, 3, u"特払"}, BadCell{6, 0, u"-"}));

// A row written twice: every table refuses the page, whichever row it is,
// and keeps what it held.
struct RepeatedRow {
  int rensho;
  // Counted from 1; 0 stands for no repeated row in the page source.
  int row;
};
void PrintTo(const RepeatedRow& c, std::ostream* os) { *os << "kind " << c.rensho << " row " << c.row; }

class RepeatedRowTest : public PageTest, public testing::WithParamInterface<RepeatedRow> {};

// The repeated row has sound cells, so no single text gives it away. What must be noticed is that
// the row's boats are not those its place calls for, or that the block has too many rows.
TEST_P(RepeatedRowTest, RefusesTheBlock) {
  const RepeatedRow& c = GetParam();
  const int page = odds::BetKindOf(c.rensho).page;
  pages.intRepeatKind = c.rensho;
  pages.intRepeatRow = c.row;
  const auto [number, text] = testsupport::Raised([&] { Read(page); });
  EXPECT_EQ(number, vt::ErrFailure);
  for (const odds::OddsData& d : tables.Table(c.rensho)) EXPECT_TRUE(d.Odds.isEmpty()) << d.Kumiban;
  EXPECT_EQ(facts.blnKetsujo, (std::array<bool, 6>{}));
}

// Rows {4, 20}, {5, 10} and {6, 6} are the last of their tables. There the copy pushes no other
// row out of place and is simply one row too many, so a reader that stops at the expected count
// would miss it.
INSTANTIATE_TEST_SUITE_P(Rows, RepeatedRowTest,
                         testing::Values(RepeatedRow{4, 1}, RepeatedRow{4, 2}, RepeatedRow{4, 20},
                                         RepeatedRow{5, 1}, RepeatedRow{5, 2}, RepeatedRow{5, 10},
                                         RepeatedRow{1, 3}, RepeatedRow{1, 5}, RepeatedRow{2, 1},
                                         RepeatedRow{3, 4}, RepeatedRow{6, 1}, RepeatedRow{6, 6},
                                         RepeatedRow{7, 3}));

TEST_F(PageTest, ARowOutOfPlaceRefusesTheBlock) {
  // ３連単 rows 2 and 3 of the first group exchanged: as many cells as ever,
  // each on the row of another combination.
  QString page = pages.Page(1);
  // Finds the first row by going from the block's heading to the table body after it and then to
  // the row, so tables earlier in the page are passed over.
  const qsizetype r1 = page.indexOf(u"<tr>"_s, page.indexOf(u"<tbody"_s, page.indexOf(u">3連単オッズ<"_s)));
  const qsizetype r2 = page.indexOf(u"<tr>"_s, r1 + 1);
  const qsizetype r3 = page.indexOf(u"<tr>"_s, r2 + 1);
  const qsizetype r4 = page.indexOf(u"<tr>"_s, r3 + 1);
  // r1 to r4 are the starts of four rows in turn, so the cuts fall exactly between rows. The page
  // keeps its length and its number of cells, and counting alone cannot detect the exchange.
  page = page.left(r2) + page.mid(r3, r4 - r3) + page.mid(r2, r3 - r2) + page.mid(r4);
  EXPECT_EQ(testsupport::Raised([&] {
              odds::ReadOddsTable(1, sitepage::Page(page), kAllOnSale, tables, facts);
            }).first,
            vt::ErrFailure);
  for (const odds::OddsData& d : tables.Odds3Tan) EXPECT_TRUE(d.Odds.isEmpty()) << d.Kumiban;
}

// The ３連複 table as the site lays it out: a column group per first boat
// 1..4, rows 2-3, 2-4, .., 5-6, the second boat's cell spanning the rows of
// its group and disabled places for the first boats not below it. Every
// cell a value of its own, each read onto its combination.
TEST_F(PageTest, TheTrioTableInTheSitesLayoutReadsEachCellOntoItsCombination) {
  QStringList& texts = pages.texts[odds::kSanrenfuku - 1];
  // Gives each cell a different text: the whole part grows by 17 per entry, from 31.1 for entry 0
  // to 354.2 for entry 19. The decimal runs from 1 to 9 and is never 0, since x.0 would be shown
  // as x and no longer equal the text.
  for (qsizetype i = 0; i < texts.size(); ++i) texts[i] = u"%1.%2"_s.arg(31 + 17 * i).arg(i % 9 + 1);
  const QString page = pages.Page(2);
  // The page has the site's shape: a spanning second boat in the first row
  // of each group only, the third boat alone in the rows below it.
  const QString table = page.mid(page.indexOf(u"<tbody"_s, page.indexOf(u">3連複オッズ<"_s)));
  // A second boat stands once for each first boat below it, so 2 occurs in one column, 3 in two, 4
  // in three and 5 in four. Spans times columns give 4 + 6 + 6 + 4 = 20, the number of
  // combinations.
  EXPECT_EQ(table.count(u"rowspan=\"4\">2</td>"_s), 1);
  EXPECT_EQ(table.count(u"rowspan=\"3\">3</td>"_s), 2);
  EXPECT_EQ(table.count(u"rowspan=\"2\">4</td>"_s), 3);
  EXPECT_EQ(table.count(u"rowspan=\"1\">5</td>"_s), 4);
  // The disabled places by group. Below second boat 2 three columns are disabled over four rows,
  // with a third-boat and an odds place each, plus one spanning place per column: 24 + 3. Boat 3
  // gives 12 + 2 and boat 4 gives 4 + 1, while the group of boat 5 has none. Together that is 46.
  EXPECT_EQ(table.count(u"is-disabled"_s), 3 * 2 * 4 + 3 + 2 * 2 * 3 + 2 + 1 * 2 * 2 + 1);
  EXPECT_EQ(table.count(u"oddsPoint"_s), 20);
  // Start of the second row, found by searching on from one character past the first. Its second
  // boat comes from the spanning cell in the row above, which is why a reader must carry that boat
  // down through the group.
  const qsizetype row2 = table.indexOf(u"<tr>"_s, table.indexOf(u"<tr>"_s) + 1);
  EXPECT_EQ(table.mid(row2, table.indexOf(u"</tr>"_s, row2) - row2).count(u"is-boatColor"_s), 1)
      << "the row of 1-2-4 names its third boat only";

  Read(2);
  // The order of the table: by first boat, then second, then third. The page runs across its
  // columns instead, so its first row holds 1-2-3 alone while its last holds 1-5-6, 2-5-6, 3-5-6
  // and 4-5-6.
  const std::array<int, 20> combinations = {123, 124, 125, 126, 134, 135, 136, 145, 146, 156,
                                            234, 235, 236, 245, 246, 256, 345, 346, 356, 456};
  for (size_t i = 0; i < combinations.size(); ++i) {
    const odds::OddsData& d = tables.Odds3Fuku[i];
    EXPECT_EQ(d.Kumiban, combinations[i]);
    EXPECT_EQ(Show(d.Odds), texts[static_cast<qsizetype>(i)]) << d.Kumiban;
  }
}

// The ３連複 page with a row repeated, left out, out of place, or a boat cell
// spanning other rows than its group's: refused, and what the table held
// stays.
struct TrioFault {
  const char* what;
  // Rows from 1 to 10, 0 for none. Rows 1 to 4 belong to second boat 2, rows 5 to 7 to boat 3,
  // rows 8 and 9 to boat 4, and row 10 is 5-6.
  int repeatRow, omitRow;
  int exchangeRow;       // this row and the next exchanged (0: none)
  // Null when the case changes no markup.
  const char16_t* from;  // markup replaced...
  const char16_t* to;    // ...by this
};
void PrintTo(const TrioFault& c, std::ostream* os) { *os << c.what; }

class TrioPageFault : public PageTest, public testing::WithParamInterface<TrioFault> {};

// Reads a sound page first, then a faulty one whose odds are all 7.0. No default ３連複 value is 7,
// since they run from 12.3 to 45.6, so even one cell stored from the faulty page would differ from
// the copy taken before.
TEST_P(TrioPageFault, RefusesTheBlock) {
  const TrioFault& c = GetParam();
  Read(2);
  const odds::OddsTables before = tables;
  OddsPages changed;
  for (QString& t : changed.texts[odds::kSanrenfuku - 1]) t = u"7.0"_s;
  changed.intRepeatKind = changed.intOmitKind = odds::kSanrenfuku;
  changed.intRepeatRow = c.repeatRow;
  changed.intOmitRow = c.omitRow;
  QString page = changed.Page(2);
  if (c.exchangeRow > 0) {
    qsizetype row = page.indexOf(u"<tbody"_s);
    // Steps one row start further each time round, ending at the start of row exchangeRow. That
    // row and the next are then swapped by cutting at three row starts, which leaves the length of
    // the page as it was.
    for (int r = 0; r < c.exchangeRow; ++r) row = page.indexOf(u"<tr>"_s, row + 1);
    const qsizetype next = page.indexOf(u"<tr>"_s, row + 1);
    const qsizetype after = page.indexOf(u"<tr>"_s, next + 1);
    page = page.left(row) + page.mid(next, after - next) + page.mid(row, next - row) + page.mid(after);
  }
  if (c.from != nullptr) {
    const QString from = QString::fromUtf16(c.from);
    // Guards the case itself: if the page source no longer wrote this markup, the replacement
    // would do nothing and the test would be reading a sound page.
    ASSERT_TRUE(page.contains(from));
    // Changes the first occurrence only. QString::replace with two strings would alter each place
    // that matches, and the fault would no longer be a single one.
    page.replace(page.indexOf(from), from.size(), QString::fromUtf16(c.to));
  }
  const auto [number, text] =
      testsupport::Raised([&] { odds::ReadOddsTable(2, sitepage::Page(page), kAllOnSale, tables, facts); });
  EXPECT_EQ(number, vt::ErrFailure);
  EXPECT_EQ(text, u"オッズ データの読み込み中にエラーが発生しました。"_s);
  for (size_t i = 0; i < tables.Odds3Fuku.size(); ++i) {
    // Compares the shown forms, so an entry that turned from a number into null or empty would
    // also be caught.
    EXPECT_EQ(Show(tables.Odds3Fuku[i].Odds), Show(before.Odds3Fuku[i].Odds)) << tables.Odds3Fuku[i].Kumiban;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TrioPageFault,
    testing::Values(
        TrioFault{"the first row of a group repeated (2-3)", 1, 0, 0, nullptr, nullptr},
        TrioFault{"a row within a group repeated (2-4)", 2, 0, 0, nullptr, nullptr},
        TrioFault{"the last row of a group repeated (3-6)", 7, 0, 0, nullptr, nullptr},
        TrioFault{"the last row repeated (5-6)", 10, 0, 0, nullptr, nullptr},
        TrioFault{"the first row of a group left out (2-3)", 0, 1, 0, nullptr, nullptr},
        TrioFault{"a row within a group left out (2-5)", 0, 3, 0, nullptr, nullptr},
        TrioFault{"the first row of a group left out (4-5)", 0, 8, 0, nullptr, nullptr},
        TrioFault{"the last row left out (5-6)", 0, 10, 0, nullptr, nullptr},
        TrioFault{"rows 2-4 and 2-5 exchanged", 0, 0, 2, nullptr, nullptr},
        TrioFault{"rows 4-5 and 4-6 exchanged", 0, 0, 8, nullptr, nullptr},
        TrioFault{"rows 2-6 and 3-4 exchanged", 0, 0, 4, nullptr, nullptr},
        TrioFault{"a third boat that is not its row's", 0, 0, 0, u"\">4</td><td class=\"oddsPoint \">",
                  u"\">5</td><td class=\"oddsPoint \">"},
        TrioFault{"the second boat spanning one row short", 0, 0, 0, u"rowspan=\"4\"", u"rowspan=\"3\""},
        TrioFault{"the second boat spanning into the next group", 0, 0, 0, u"rowspan=\"3\"",
                  u"rowspan=\"4\""},
        TrioFault{"the last second boat spanning past the table", 0, 0, 0, u"rowspan=\"1\">5",
                  u"rowspan=\"2\">5"},
        TrioFault{"a span that is no number", 0, 0, 0, u"rowspan=\"4\"", u"rowspan=\"x\""},
        TrioFault{"a group named by another second boat", 0, 0, 0, u"rowspan=\"3\">3", u"rowspan=\"3\">4"}));

// A page that does not have the site's shape.
struct BadPage {
  const char* what;
  int page;
  // An extra cell is named by kind and row, a missing one by kind alone. 0 means none, and each
  // case sets one of the two.
  int extraKind, extraRow, missingKind;
};
void PrintTo(const BadPage& b, std::ostream* os) { *os << b.what; }

class UnreadablePage : public PageTest, public testing::WithParamInterface<BadPage> {};

TEST_P(UnreadablePage, RaisesAndLeavesTheBlockAsItWas) {
  const BadPage& b = GetParam();
  // What an earlier run read stays when this page cannot be read.
  Read(b.page);
  OddsPages changed;
  for (QStringList& texts : changed.texts) {
    // Keeps the form that each kind needs, a range staying a range, so that the number of cells is
    // the page's only fault. The new values differ from those read before, which makes a partial
    // store visible.
    for (QString& t : texts) t = t.contains(u'-') ? u"7.0-8.0"_s : u"7.0"_s;
  }
  changed.intExtraKind = b.extraKind;
  changed.intExtraRow = b.extraRow;
  changed.intMissingKind = b.missingKind;
  const odds::OddsTables before = tables;
  const auto [number, text] = testsupport::Raised(
      [&] { odds::ReadOddsTable(b.page, sitepage::Page(changed.Page(b.page)), kAllOnSale, tables, facts); });
  EXPECT_EQ(number, vt::ErrFailure);
  EXPECT_EQ(text, u"オッズ データの読み込み中にエラーが発生しました。"_s);
  // Just the faulty kind is compared. Another kind on the same page may rightly hold new values,
  // because blocks are stored one at a time as they are read.
  const int bad = b.extraKind != 0 ? b.extraKind : b.missingKind;
  const auto now = tables.Table(bad);
  const auto then = before.Table(bad);
  for (size_t i = 0; i < now.size(); ++i) EXPECT_EQ(Show(now[i].Odds), Show(then[i].Odds)) << now[i].Kumiban;
}

// The row lengths follow from the tables: ３連単 has 120 cells, so one missing leaves 119. Row 10 of
// ３連複 has four cells, one per first boat from 1 to 4, and row 5 has two.
INSTANTIATE_TEST_SUITE_P(Shapes, UnreadablePage,
                         testing::Values(BadPage{"３連単 with 119 cells", 1, 0, 0, 4},
                                         BadPage{"３連複 row 10 with five cells", 2, 5, 10, 0},
                                         BadPage{"３連複 row 5 with a cell too many", 2, 5, 5, 0},
                                         BadPage{"２連複 row 2 with three cells", 3, 2, 2, 0},
                                         BadPage{"２連単 row with seven cells", 3, 1, 3, 0},
                                         BadPage{"単勝 row without its odds cell", 5, 0, 0, 6}));

// An odds text beyond what a payout can hold makes its block unreadable:
// nothing of the block is stored.
struct HugeOdds {
  const char* what;
  int rensho;
  int index;
  // A QString, unlike the literal pointers in the other cases, because the text of 400 digits is
  // built at run time.
  QString text;
};
void PrintTo(const HugeOdds& c, std::ostream* os) { *os << c.what; }

class OddsBeyondAPayout : public PageTest, public testing::WithParamInterface<HugeOdds> {};

// Differs from the refusals above in that the block already holds values when the bad page comes.
// Both ends of the odds have to survive, also where only one end of a range is too large.
TEST_P(OddsBeyondAPayout, MakeTheBlockUnreadable) {
  const HugeOdds& c = GetParam();
  // Covers the kinds listed in the cases: 4, 3, and 6 or 7. A case of another kind would need its
  // page added here, or page 5 would be read for it.
  const int page = c.rensho == 4 ? 1 : c.rensho == 3 ? 4 : 5;
  Read(page);
  const odds::OddsTables before = tables;
  pages.texts[static_cast<size_t>(c.rensho - 1)][c.index] = c.text;
  const auto [number, text] = testsupport::Raised([&] { Read(page); });
  EXPECT_EQ(number, vt::ErrFailure);
  EXPECT_EQ(text, u"オッズ データの読み込み中にエラーが発生しました。"_s);
  const auto now = tables.Table(c.rensho);
  const auto then = before.Table(c.rensho);
  for (size_t i = 0; i < now.size(); ++i) {
    EXPECT_EQ(Show(now[i].Odds), Show(then[i].Odds)) << now[i].Kumiban;
    EXPECT_EQ(Show(now[i].OddsMax), Show(then[i].OddsMax)) << now[i].Kumiban;
  }
}

// Twenty digits are too many for a 64-bit integer, and four hundred are beyond the range of a
// double, where a conversion may end in infinity. A range is refused whichever of its ends is too
// large.
INSTANTIATE_TEST_SUITE_P(
    Texts, OddsBeyondAPayout,
    testing::Values(HugeOdds{"３連単 of twenty digits", 4, 5, u"12345678901234567890.0"_s},
                    HugeOdds{"３連単 just above the bound", 4, 0, u"920,009,200,093"_s},
                    HugeOdds{"拡連複 range to twenty digits", 3, 2, u"1.2-12345678901234567890"_s},
                    HugeOdds{"複勝 range from twenty digits", 7, 1, u"12345678901234567890-1.4"_s},
                    HugeOdds{"単勝 of four hundred digits", 6, 3, QString(400, u'9')}));

// The bound itself is allowed: 9999.9 is read and equals kMaxSiteOdds exactly, with or without a
// comma in whole odds such as 9,999.
TEST_F(PageTest, OddsUpToTheBoundRead) {
  pages.texts[odds::kSanrentan - 1][0] = u"9999.9"_s;
  pages.texts[odds::kSanrentan - 1][1] = u"9,999"_s;
  Read(1);
  EXPECT_EQ(tables.Odds3Tan[0].Odds.value(), odds::kMaxSiteOdds);
  EXPECT_EQ(tables.Odds3Tan[1].Odds.value(), 9999);
}

// Each variant of a sound page is read, every odds a payout can hold, or
// refused with the odds error; the blocks read before stay as they were.
TEST_F(PageTest, MutatedPagesReadOrAreRefused) {
  // Pieces chosen to disturb what the reader depends on: overlong numbers, separators of numbers
  // and ranges, the tags that make cells and rows, and words that some number parsers accept.
  const QList<QByteArray> tokens = {"12345678901234567890",
                                    "9",
                                    ".",
                                    ",",
                                    "-",
                                    "<td class=\"oddsPoint\">",
                                    "</td>",
                                    "<tr>",
                                    "</tr>",
                                    "<td>",
                                    "nan",
                                    "inf"};
  int read = 0, refused = 0;
  for (int page = 1; page <= odds::kOddsPages; ++page) {
    for (const QByteArray& variant :
         testsupport::Mutations(pages.Page(page).toUtf8(), 400, 19 + page, tokens)) {
      // Starts each variant from empty tables, so the values checked below come from this variant
      // and not from an earlier one.
      odds::InitOddsTable(tables);
      const auto [number, text] = testsupport::Raised([&] {
        odds::ReadOddsTable(page, sitepage::Page(QString::fromUtf8(variant)), kAllOnSale, tables, facts);
      });
      if (number != 0) {
        ASSERT_EQ(number, vt::ErrFailure) << text.toStdString();
        ++refused;
      } else {
        ++read;
      }
      // Checked after a refusal too, as blocks before the unreadable one have been stored by then.
      // A NaN would fail here as well, because it compares false with both limits.
      for (int k = 1; k <= 7; ++k) {
        for (const odds::OddsData& d : tables.Table(k)) {
          for (const auto& v : {d.Odds, d.OddsMax}) {
            ASSERT_TRUE(!v.hasValue() || (v.value() >= 0 && v.value() <= odds::kMaxSiteOdds))
                << variant.toStdString();
          }
        }
      }
    }
  }
  // Both outcomes must occur. If all variants were refused, or none, the loop would pass without
  // having tested the other path.
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
}

// Page 3 holds ２連単 and then ２連複. With a cell missing from the second, the read raises, but the
// first block is already stored and keeps its 1.2. A caller that catches the error therefore finds
// the page half read.
TEST_F(PageTest, BlocksReadBeforeAnUnreadableOneStay) {
  pages.intMissingKind = odds::kNirenfuku;
  EXPECT_EQ(testsupport::Raised([&] { Read(3); }).first, vt::ErrFailure);
  EXPECT_EQ(Show(tables.Odds2Tan[0].Odds), u"1.2"_s);
  EXPECT_EQ(Show(tables.Odds2Fuku[0].Odds), u"empty"_s);
  // A page without its block's marker cannot be read either.
  EXPECT_EQ(testsupport::Raised([&] {
              odds::ReadOddsTable(4, sitepage::Page(pages.Page(3)), kAllOnSale, tables, facts);
            }).first,
            vt::ErrFailure);
}

TEST_F(PageTest, ScratchesAreStoredWithTheirBlockOnly) {
  pages.texts[odds::kTansho - 1][1] = u"欠場"_s;
  pages.intMissingKind = odds::kFukusho;
  EXPECT_EQ(testsupport::Raised([&] { Read(5); }).first, vt::ErrFailure);
  // 単勝 was complete: its scratch is kept.
  EXPECT_TRUE(facts.blnKetsujo[1]);
  pages.intMissingKind = odds::kTansho;
  pages.texts[odds::kTansho - 1][1] = u"3.0"_s;
  EXPECT_EQ(testsupport::Raised([&] { Read(5); }).first, vt::ErrFailure);
  EXPECT_TRUE(facts.blnKetsujo[1]);
}

// Three facts from one page, each with its own rule on a later read. The final-odds flag once set
// is not taken back, a missing update time overwrites the old one with null, and a deadline that
// is no clock time leaves the old one.
TEST_F(PageTest, PageOneGivesDeadlineUpdateTimeAndFinalOdds) {
  odds::ReadOddsHeader(sitepage::Page(pages.Page(1)), facts);
  EXPECT_EQ(facts.datShimekiri.value(), At(14, 30));
  EXPECT_EQ(facts.datOddsUpdate.value(), At(14, 35));
  EXPECT_FALSE(facts.blnKakuteiOdds);
  EXPECT_EQ(odds::OddsPageStateOf(sitepage::Page(pages.Page(1))), odds::OddsPageState::Odds);

  // A later page 1: the final odds stay once shown; no update time is null.
  pages.blnKakutei = true;
  pages.strShimekiri = u"9:05"_s;
  odds::ReadOddsHeader(sitepage::Page(pages.Page(1)), facts);
  EXPECT_EQ(facts.datShimekiri.value(), At(9, 5));
  EXPECT_TRUE(facts.blnKakuteiOdds);
  pages.blnKakutei = false;
  pages.strUpdate.clear();
  // A word in place of the time, as for a cancelled race. The deadline of 9:05 from the read
  // before has to remain.
  pages.strShimekiri = u"中止"_s;
  odds::ReadOddsHeader(sitepage::Page(pages.Page(1)), facts);
  EXPECT_TRUE(facts.blnKakuteiOdds);
  EXPECT_TRUE(facts.datOddsUpdate.isNull());
  EXPECT_EQ(facts.datShimekiri.value(), At(9, 5));
}

struct UpdateCase {
  const char16_t* written;  // the text after "オッズ更新時間" and the lead up to the end of its element
  bool found;
  // Meaningful only when found is true; otherwise the update time must be null.
  int hour, minute;
  QString lead = u" "_s;  // between the label and the time
};
void PrintTo(const UpdateCase& c, std::ostream* os) {
  *os << '"' << QString(c.lead).replace(u'\n', u"\\n"_s).replace(u'\t', u"\\t"_s).toStdString()
      << QString::fromUtf16(c.written).toStdString() << '"';
}
class UpdateTimeTest : public PageTest, public testing::WithParamInterface<UpdateCase> {};

// The lead and the time are set apart so that each can vary: the text right after the label
// decides whether the time belongs to it.
TEST_P(UpdateTimeTest, IsTheClockTimeThatFollowsTheLabel) {
  pages.strUpdate = QString::fromUtf16(GetParam().written);
  pages.strUpdateLead = GetParam().lead;
  odds::ReadOddsHeader(sitepage::Page(pages.Page(1)), facts);
  if (GetParam().found) {
    ASSERT_FALSE(facts.datOddsUpdate.isNull());
    EXPECT_EQ(facts.datOddsUpdate.value(), At(GetParam().hour, GetParam().minute));
  } else {
    EXPECT_TRUE(facts.datOddsUpdate.isNull());
  }
}

// One or two digits for the hour give the same time, and words after it do no harm. 25:00 has the
// shape of a time but is no hour of the day, so it counts as none. Blanks, line breaks, a
// non-breaking space or nothing at all may come before the time, but a tag in between cuts it off
// from the label.
INSTANTIATE_TEST_SUITE_P(Times, UpdateTimeTest,
                         testing::Values(UpdateCase{u"9:02", true, 9, 2}, UpdateCase{u"09:02", true, 9, 2},
                                         UpdateCase{u"14:35", true, 14, 35},
                                         UpdateCase{u"8:59 現在", true, 8, 59},
                                         UpdateCase{u"--:--", false, 0, 0}, UpdateCase{u"25:00", false, 0, 0},
                                         // As the live site writes it: a line break and tabs.
                                         UpdateCase{u"10:48", true, 10, 48, OddsPages::kLiveUpdateLead},
                                         UpdateCase{u"9:05", true, 9, 5, u"\r\n\t\t"_s},
                                         UpdateCase{u"10:48", true, 10, 48, u""_s},
                                         UpdateCase{u"10:48", true, 10, 48, u"&nbsp;"_s},
                                         UpdateCase{u"10:48", false, 0, 0, u"\n<span>\t"_s}));

TEST_F(PageTest, OnlyTheFinalOddsLabelMakesAPageFinal) {
  for (int p = 1; p <= odds::kOddsPages; ++p) {
    // A live page names the final odds in its notes, not as its label.
    EXPECT_FALSE(odds::IsFinalOddsPage(sitepage::Page(pages.Page(p)))) << p;
    pages.blnKakutei = true;
    EXPECT_TRUE(odds::IsFinalOddsPage(sitepage::Page(pages.Page(p)))) << p;
    // Set back before the next turn, since the first check there needs a page that is still live.
    pages.blnKakutei = false;
  }
  // The label is accepted in two elements, and blanks around its text are ignored. The same words
  // in a list item's sentence do not count, so a plain search for them would call live pages
  // final.
  EXPECT_TRUE(
      odds::IsFinalOddsPage(sitepage::Page(u"<span class=\"label2 is-type1\">締切時オッズ</span>"_s)));
  EXPECT_TRUE(odds::IsFinalOddsPage(sitepage::Page(u"<p class=\"tab4_time\">\n\t\t締切時オッズ\n\t</p>"_s)));
  EXPECT_FALSE(odds::IsFinalOddsPage(sitepage::Page(u"<p class=\"tab4_time\">オッズ更新時間 10:48</p>"_s)));
  EXPECT_FALSE(odds::IsFinalOddsPage(
      sitepage::Page(u"<li>締切時オッズは、発売票数の集計が完了した時点でのオッズです。</li>"_s)));
}

// The reader leaves the deadline alone when it finds none: null stays null and 10:00 stays 10:00.
// The second value differs from the page's own 14:30, so a deadline read after all would show. The
// update time is read regardless of the deadline.
TEST_F(PageTest, ADeadlineThatCannotBeFoundIsKept) {
  facts.datShimekiri = vt::null;
  // Every race heading has a class: no column.
  pages.intRNumber = 13;
  odds::ReadOddsHeader(sitepage::Page(pages.Page(1)), facts);
  EXPECT_TRUE(facts.datShimekiri.isNull());
  // No deadline table at all.
  QString page = pages.Page(1);
  page.replace(u"is-fs13"_s, u"is-fs12"_s);
  facts.datShimekiri = At(10, 0);
  odds::ReadOddsHeader(sitepage::Page(page), facts);
  EXPECT_EQ(facts.datShimekiri.value(), At(10, 0));
  EXPECT_EQ(facts.datOddsUpdate.value(), At(14, 35));
}

// A page says why it has no odds as the site writes it: データはありません
// (none yet, or none kept), or the race cancelled; the words elsewhere (a
// news line of the page head, the day's races, the foot) say nothing of
// the race.
TEST_F(PageTest, APageWithoutOddsSaysWhy) {
  pages.blnNoData = true;
  EXPECT_EQ(odds::OddsPageStateOf(sitepage::Page(pages.Page(1))), odds::OddsPageState::NoData);
  pages.blnNoData = false;
  pages.blnCancelled = true;
  EXPECT_EQ(odds::OddsPageStateOf(sitepage::Page(pages.Page(1))), odds::OddsPageState::Cancelled);
  pages.blnCancelled = false;
  const QString page = pages.Page(1);
  EXPECT_EQ(odds::OddsPageStateOf(sitepage::Page(page)), odds::OddsPageState::Odds);
  // Three places outside the race's own notice: before the main part, before the table of the
  // day's races and before the foot. The state must still be Odds with either sentence in any of
  // them.
  for (const QString& where : {u"<main"_s, u"<div class=\"table1 h-mt10\">"_s, u"<div class=\"l-footer"_s}) {
    SCOPED_TRACE(where.toStdString());
    const qsizetype at = page.indexOf(where);
    // indexOf gives -1 for text it does not find, so a changed page source stops the test here
    // instead of inserting at a wrong place.
    ASSERT_GT(at, 0);
    for (const QString& words : {u"※ 該当レースは中止になりました。"_s, u"※ データはありません。"_s}) {
      EXPECT_EQ(odds::OddsPageStateOf(
                    sitepage::Page(QString(page).insert(at, u"<p class=\"news\">"_s + words + u"</p>"_s))),
                odds::OddsPageState::Odds);
    }
  }
}

// A ３連複 page whose one combination stands twice (1-3-6 also in the first
// row, after 1-2-3, its boats shown beside it) and another is missing
// (4-5-6): every cell's boats are its place's, and the count is the table's,
// yet the page is refused, and what the table held stays.
TEST_F(PageTest, ATrioCombinationTwiceAndAnotherMissingRefusesTheBlock) {
  Read(2);
  const odds::OddsTables before = tables;
  OddsPages changed;
  for (QString& t : changed.texts[odds::kSanrenfuku - 1]) t = u"7.0"_s;
  changed.intMissingKind = odds::kSanrenfuku;
  QString page = changed.Page(2);
  const QString first = u"<td class=\"oddsPoint \">7.0</td>"_s;
  const qsizetype at = page.indexOf(first, page.indexOf(u">3連複オッズ<"_s));
  ASSERT_GT(at, 0);
  // Adds second boat 3, third boat 6 and an odds cell straight after the cell of 1-2-3. The boats
  // shown agree with the combination 1-3-6, which also stands in its proper row further down.
  page.insert(
      at + first.size(),
      u"<td class=\"is-fs14 is-boatColor3\">3</td><td class=\"is-fs14 is-boatColor3\">6</td>"_s + first);
  const auto [number, text] =
      testsupport::Raised([&] { odds::ReadOddsTable(2, sitepage::Page(page), kAllOnSale, tables, facts); });
  EXPECT_EQ(number, vt::ErrFailure);
  for (size_t i = 0; i < tables.Odds3Fuku.size(); ++i) {
    EXPECT_EQ(Show(tables.Odds3Fuku[i].Odds), Show(before.Odds3Fuku[i].Odds)) << tables.Odds3Fuku[i].Kumiban;
  }
}

// The race a page names in its race menu, against the race asked for.
struct RaceCase {
  const char* what;
  qint32 shown;  // the page's race; 0: its menu names none
  // The reason why the page is not the one asked for; empty when it is.
  const char16_t* why;
};
void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.what; }

class PageRaceTest : public PageTest, public testing::WithParamInterface<RaceCase> {};

// The result is a message rather than a flag, with an empty string for the right race. Each odds
// page must give the same answer, so any one of them can be checked by itself.
TEST_P(PageRaceTest, OnlyTheRaceAskedForIsTaken) {
  pages.lngRaceID = GetParam().shown;
  for (int p = 1; p <= odds::kOddsPages; ++p) {
    EXPECT_EQ(racepage::PageOtherRace(sitepage::Page(pages.Page(p)), kRace),
              QString::fromUtf16(GetParam().why))
        << p;
  }
}

// The offsets follow the layout of the race number: 1 is the next race, 100 the next venue and
// 10000 the next day. A page of another day is worded differently from one of another race on the
// same day, and a page that names no race is refused rather than taken as right.
INSTANTIATE_TEST_SUITE_P(Races, PageRaceTest,
                         testing::Values(RaceCase{"the race", kRace, u""},
                                         RaceCase{"another race of the day", kRace + 1,
                                                  u"別のレース (2024年05月01日 平和島 8R) のページです。"},
                                         RaceCase{"another venue", kRace + 100,
                                                  u"別のレース (2024年05月01日 多摩川 7R) のページです。"},
                                         RaceCase{"another day", kRace + 10000,
                                                  u"別の日 (2024年05月02日 平和島 7R) のページです。"},
                                         RaceCase{"no race named", 0,
                                                  u"ページにレースが記されていません。"}));

// Changes one link of the menu to race 8 while the others still say 7. When the links disagree the
// page is treated as naming no race, even though one of them is the race asked for.
TEST_F(PageTest, AMenuThatNamesTwoRacesNamesNone) {
  pages.lngRaceID = kRace;
  QString page = pages.Page(1);
  page.replace(u"beforeinfo?rno=7"_s, u"beforeinfo?rno=8"_s);
  EXPECT_EQ(racepage::PageOtherRace(sitepage::Page(page), kRace), u"ページにレースが記されていません。"_s);
}

TEST_F(PageTest, APageFullOfUpdateLabelsGivesTheTimeAfterThem) {
  // Labels with blanks and no time, then the page's own label and time.
  pages.strUpdate = u"10:48"_s;
  QString page = pages.Page(1);
  // Five thousand labels, each followed by blanks but no time, are placed ahead of the real one.
  // The search has to go on past a label without a time, as stopping at the first would leave the
  // update time null.
  page.insert(page.indexOf(u"<p class=\"tab4_refreshText\">"_s), u"更新時間 \t&nbsp;"_s.repeated(5000));
  odds::ReadOddsHeader(sitepage::Page(page), facts);
  ASSERT_FALSE(facts.datOddsUpdate.isNull());
  EXPECT_EQ(facts.datOddsUpdate.value(), At(10, 48));
}

}  // namespace
}  // namespace testing_odds

// The payout table of a result page (払戻金) read as the results file gives
// the payouts: each kind's winning combinations with payout and 人気, the
// kinds refunded at 70 yen (特払い) or not established (不成立), the boats
// refunded (返還); a page whose table holds a cell the site does not write
// is refused whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

#include "data/oddstables.h"
#include "data/sitepage.h"
#include "prerace/racepages.h"
#include "support/preracepages.h"
#include "support/raised.h"

using namespace Qt::StringLiterals;

namespace {

using prerace::RacePayouts;
using testsupport::RaceResultPage;
using testsupport::Raised;

// A payout as a line "勝式コード:組番:払戻金:人気" (人気 "-" when null).
QString Line(int shoshiki, int kumiban, int yen, int ninki) {
  // A `ninki` of 0 stands for null here. It can't be confused with a real rank, as ranks start at
  // 1 and a page showing 人気 0 is refused in the bad cases below.
  return QString::number(shoshiki) + u':' + QString::number(kumiban) + u':' + QString::number(yen) + u':' +
         (ninki == 0 ? u"-"_s : QString::number(ninki));
}

// Keeps the order in which the reader handed the payouts out, so comparing the result with an
// expected list checks the order as well as the values.
QStringList Lines(const RacePayouts& p) {
  QStringList lines;
  for (const prerace::PagePayout& x : p.payouts)
    lines << Line(x.intShoshiki, x.intKumiban, x.lngPayout, x.Ninki.hasValue() ? x.Ninki.value() : 0);
  return lines;
}

// The default page's payouts in the order of 勝式コード.
QStringList PlainLines() {
  QStringList lines;
  for (const testsupport::PlainPayout& p : testsupport::kPlainPayouts)
    lines << Line(p.intShoshiki, p.intKumiban, p.lngPayout, p.intNinki);
  // The codes are compared as numbers because whole lines compared as text would put "21:12"
  // before "2:1", ':' sorting after the digits. The sort must be stable: lines of one kind compare
  // equal and have to keep their table order, as with several 拡連複 combinations.
  std::stable_sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
    return a.section(u':', 0, 0).toInt() < b.section(u':', 0, 0).toInt();
  });
  return lines;
}

// Returns a reference into the page, so callers edit the page itself; adding or erasing kinds
// afterwards can invalidate it. An unknown name is recorded as a failure and the first kind is
// returned, which needs a page with at least one kind. ADD_FAILURE is used because a fatal ASSERT
// can't stand in a function that returns a value.
RaceResultPage::PayoutKind& Kind(RaceResultPage& page, const QString& name) {
  for (RaceResultPage::PayoutKind& k : page.payouts)
    if (k.strKind == name) return k;
  ADD_FAILURE() << "no kind " << name.toStdString();
  return page.payouts.front();
}

struct ReadCase {
  const char* name;
  std::function<void(RaceResultPage&)> change;
  QStringList lines;                                // the payouts read
  // The cases below expect 1 for a kind paid normally, 2 for 不成立 and 3 for 特払い.
  std::array<int, 7> hatubai{1, 1, 1, 1, 1, 1, 1};  // by RenshoCode - 1
  std::array<bool, 6> henkan{};
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `ReadCase`. With it a failing case is shown by its name.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
class RacePayoutsRead : public testing::TestWithParam<ReadCase> {};

TEST_P(RacePayoutsRead, AsTheResultsFileGivesThem) {
  RaceResultPage page;
  GetParam().change(page);
  RacePayouts p;
  // Fatal, since the comparisons below mean nothing when no payouts were read.
  ASSERT_TRUE(prerace::ReadRacePayouts(sitepage::Page(page.Page()), p));
  EXPECT_EQ(Lines(p), GetParam().lines);
  EXPECT_EQ(p.intHatubai, GetParam().hatubai);
  EXPECT_EQ(p.blnHenkan, GetParam().henkan);
}

QStringList Without(QStringList lines, const QString& shoshiki) {
  // The whole first field is compared, so "2" would drop the 複勝 lines and leave those of 21, 22
  // and 23.
  lines.removeIf([&](const QString& l) { return l.section(u':', 0, 0) == shoshiki; });
  return lines;
}

std::vector<ReadCase> ReadCases() {
  std::vector<ReadCase> v;
  v.push_back({"a plain race", [](RaceResultPage&) {}, PlainLines()});
  {
    // Boat 6 scratched: its tickets are refunded, the page lists it under 返還.
    ReadCase c{"boat 6 refunded", [](RaceResultPage& p) { p.henkan = {u"6"_s}; }, PlainLines()};
    // Indexed by boat - 1, so boat 6 is element 5. The expected payouts stay those of the plain
    // race: a refund only sets the flag.
    c.henkan[5] = true;
    v.push_back(c);
  }
  {
    ReadCase c{"boats 3 and 5 refunded",
               [](RaceResultPage& p) {
                 p.henkan = {u"3"_s, u"5"_s};
               },
               PlainLines()};
    c.henkan[2] = c.henkan[4] = true;
    v.push_back(c);
  }
  // Boats 1 and 2 dead-heated first: each kind's further combinations on
  // the rows its name spans.
  v.push_back(
      {"a dead heat for first",
       [](RaceResultPage& p) {
         // The order of finish matters in 3連単, so 1-2-3 and 2-1-3 both win and read as 123 and
         // 213, "1,870" losing its comma. 2連複 and 3連複 keep one row each, because 1=2 and 1=2=3
         // cover both orders.
         Kind(p, u"3連単"_s).rows = {{u"1-2-3"_s, u"&yen;610"_s, u"2"_s},
                                     {u"2-1-3"_s, u"&yen;1,870"_s, u"6"_s}};
         Kind(p, u"2連単"_s).rows = {{u"1-2"_s, u"&yen;280"_s, u"1"_s}, {u"2-1"_s, u"&yen;730"_s, u"4"_s}};
         Kind(p, u"単勝"_s).rows = {{u"1"_s, u"&yen;100"_s, u"&nbsp;"_s},
                                    {u"2"_s, u"&yen;290"_s, u"&nbsp;"_s}};
       },
       {u"1:1:100:-"_s, u"1:2:290:-"_s, u"2:1:110:-"_s, u"2:2:180:-"_s, u"21:12:280:1"_s, u"21:21:730:4"_s,
        u"22:12:340:2"_s, u"23:12:200:2"_s, u"23:13:310:5"_s, u"23:23:480:8"_s, u"31:123:610:2"_s,
        u"31:213:1870:6"_s, u"32:123:450:2"_s}});
  {
    // Nobody held the winning 3連単: every ticket of it pays 70 yen.
    ReadCase c{"3連単 特払い",
               [](RaceResultPage& p) {
                 // The 70 yen doesn't come back as a payout line. The kind vanishes from the
                 // expected lines and only its flag, 3, tells what happened.
                 Kind(p, u"3連単"_s).rows = {{u"特払い"_s, u"&yen;70"_s, u"&nbsp;"_s},
                                             {QString(), QString(), QString()}};
               },
               Without(PlainLines(), u"31"_s)};
    c.hatubai[odds::kSanrentan - 1] = 3;
    v.push_back(c);
  }
  {
    // As the site writes it: 不成立 with the refund of every ticket, ¥100,
    // and the kind's blank rows.
    ReadCase c{"拡連複 不成立",
               [](RaceResultPage& p) {
                 // The trailing space after 不成立 and the literal ¥ instead of a character reference
                 // both have to be accepted.
                 Kind(p, u"拡連複"_s).rows[0] = {u"不成立 "_s, u"¥100"_s, u"&nbsp;"_s};
                 // Row 3, past the three combinations, is the blank one; the assignment runs right
                 // to left and copies it over rows 2 and 1.
                 Kind(p, u"拡連複"_s).rows[1] = Kind(p, u"拡連複"_s).rows[2] = Kind(p, u"拡連複"_s).rows[3];
               },
               Without(PlainLines(), u"23"_s)};
    c.hatubai[odds::kKakurenfuku - 1] = 2;
    v.push_back(c);
  }
  v.push_back({"each row naming its kind",
               [](RaceResultPage& p) {
                 RaceResultPage::PayoutKind& wide = Kind(p, u"拡連複"_s);
                 std::vector<RaceResultPage::PayoutKind> rows;
                 // The rows are copied out first, because `wide` refers into `p.payouts` and the
                 // erase below ends its validity.
                 for (const auto& r : wide.rows) rows.push_back({u"拡連複"_s, {r}});
                 const auto at = std::find_if(p.payouts.begin(), p.payouts.end(),
                                              [](const auto& k) { return k.strKind == u"拡連複"_s; });
                 // `erase` returns the position of the following kind, so inserting there puts the
                 // split rows where the single kind stood.
                 const auto next = p.payouts.erase(at);
                 p.payouts.insert(next, rows.begin(), rows.end());
               },
               PlainLines()});
  v.push_back({"the yen sign as a reference",
               [](RaceResultPage& p) { Kind(p, u"2連複"_s).rows[0][1] = u"&yen;340"_s; }, PlainLines()});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Pages, RacePayoutsRead, testing::ValuesIn(ReadCases()));

TEST(RacePayouts, APageWithoutThemGivesFalseAndWritesNothing) {
  RacePayouts p;
  // No flag has the value 9, so finding it afterwards shows that the reader left the output alone.
  p.intHatubai.fill(9);
  RaceResultPage none;
  none.payouts.clear();
  EXPECT_FALSE(prerace::ReadRacePayouts(sitepage::Page(none.Page()), p));
  RaceResultPage blank;
  // With all kinds present but every row blank the answer is false, not an error. One blank payout
  // beside a combination is an error, as the bad cases show.
  for (RaceResultPage::PayoutKind& k : blank.payouts)
    for (auto& r : k.rows) r = {QString(), u"&nbsp;"_s, u"&nbsp;"_s};
  EXPECT_FALSE(prerace::ReadRacePayouts(sitepage::Page(blank.Page()), p)) << "the table before its payouts are posted";
  EXPECT_EQ(p.intHatubai[0], 9);
}

struct BadCase {
  const char* name;
  std::function<void(RaceResultPage&)> change;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
class RacePayoutsBad : public testing::TestWithParam<BadCase> {};

TEST_P(RacePayoutsBad, AreRefusedWhole) {
  RaceResultPage page;
  GetParam().change(page);
  RacePayouts p;
  p.intHatubai.fill(9);
  // The output is filled with 9 beforehand, so a reader that stored some kinds before meeting the
  // bad cell would be caught by the checks below.
  const auto [number, text] = Raised([&] { prerace::ReadRacePayouts(sitepage::Page(page.Page()), p); });
  EXPECT_EQ(number, vt::ErrPage);
  EXPECT_TRUE(text.startsWith(u"'レース結果' ページの払戻金を読み取れません。"_s)) << text.toStdString();
  EXPECT_EQ(p.intHatubai[0], 9) << "nothing handed out";
  EXPECT_TRUE(p.payouts.empty());
}

// Changes one cell of the default page: of kind `kind`, row `row`, cell
// `cell` (0 combination, 1 payout, 2 人気).
std::function<void(RaceResultPage&)> Cell(const QString& kind, size_t row, size_t cell, const QString& text) {
  // Captures by value, because the change runs long after the arguments of this call are gone. A
  // wrong `row` throws through `at`, while `cell` is not checked.
  return [=](RaceResultPage& p) { Kind(p, kind).rows.at(row)[cell] = text; };
}

// Each case breaks one rule on an otherwise good page. Some sit just past a limit: 人気 16 for 2連複
// is one more than the 15 pairs six boats can form, and 90 yen is less than the 100 yen stake. The
// `intRowSpan` cases change only the announced span and leave the rows as they are.
INSTANTIATE_TEST_SUITE_P(
    Pages, RacePayoutsBad,
    testing::Values(
        BadCase{"payout grouped wrong", Cell(u"3連単"_s, 0, 1, u"&yen;12,30"_s)},
        BadCase{"payout with a letter", Cell(u"2連単"_s, 0, 1, u"&yen;56O"_s)},
        BadCase{"payout with a point", Cell(u"単勝"_s, 0, 1, u"&yen;1.50"_s)},
        BadCase{"payout below the stake", Cell(u"2連複"_s, 0, 1, u"&yen;90"_s)},
        BadCase{"payout beyond the column", Cell(u"3連単"_s, 0, 1, u"&yen;99,999,999,999"_s)},
        BadCase{"a blank payout", Cell(u"3連複"_s, 0, 1, u"&nbsp;"_s)},
        BadCase{"人気 not digits", Cell(u"3連単"_s, 0, 2, u"四"_s)},
        BadCase{"人気 0", Cell(u"2連単"_s, 0, 2, u"0"_s)},
        BadCase{"人気 beyond the kind's combinations", Cell(u"2連複"_s, 0, 2, u"16"_s)},
        BadCase{"人気 missing", Cell(u"拡連複"_s, 1, 2, u"&nbsp;"_s)},
        BadCase{"人気 of 単勝 not digits", Cell(u"単勝"_s, 0, 2, u"x"_s)},
        BadCase{"人気 on 複勝, which the site leaves blank", Cell(u"複勝"_s, 0, 2, u"1"_s)},
        BadCase{"a full-width kind name", [](RaceResultPage& p) { Kind(p, u"3連単"_s).strKind = u"３連単"_s; }},
        BadCase{"a full-width yen sign", Cell(u"2連複"_s, 0, 1, u"￥340"_s)},
        BadCase{"no yen sign", Cell(u"2連複"_s, 0, 1, u"340"_s)},
        BadCase{"不成立 without its refund",
                [](RaceResultPage& p) {
                  Kind(p, u"2連複"_s).rows[0] = {u"不成立"_s, u"&nbsp;"_s, u"&nbsp;"_s};
                }},
        BadCase{"不成立 with a 人気",
                [](RaceResultPage& p) {
                  // Differs from the 不成立 row accepted above only in its 人気, which must be blank.
                  Kind(p, u"2連複"_s).rows[0] = {u"不成立"_s, u"¥100"_s, u"1"_s};
                }},
        BadCase{"boat 7", Cell(u"3連単"_s, 0, 0, u"1-2-7"_s)},
        BadCase{"a boat twice", Cell(u"3連単"_s, 0, 0, u"1-1-2"_s)},
        BadCase{"the separator of another kind", Cell(u"2連単"_s, 0, 0, u"1=2"_s)},
        BadCase{"連複 not ascending", Cell(u"3連複"_s, 0, 0, u"2=1=3"_s)},
        BadCase{"too few boats", Cell(u"3連単"_s, 0, 0, u"1-2"_s)},
        BadCase{"a combination twice", Cell(u"拡連複"_s, 1, 0, u"1=2"_s)},
        BadCase{"特払い not 70 yen", Cell(u"3連単"_s, 0, 0, u"特払い"_s)},
        BadCase{"特払い beside a combination",
                [](RaceResultPage& p) {
                  // Row 0 keeps its winning combination, and a kind can't both have a winner and
                  // pay 特払い.
                  Kind(p, u"3連単"_s).rows[1] = {u"特払い"_s, u"&yen;70"_s, u"&nbsp;"_s};
                }},
        BadCase{"an unknown kind", [](RaceResultPage& p) { Kind(p, u"2連複"_s).strKind = u"2連勝"_s; }},
        BadCase{"a kind twice", [](RaceResultPage& p) { p.payouts.push_back(p.payouts.front()); }},
        BadCase{"a kind missing", [](RaceResultPage& p) { p.payouts.pop_back(); }},
        BadCase{"a row missing", [](RaceResultPage& p) { Kind(p, u"拡連複"_s).intRowSpan = 6; }},
        BadCase{"a row beyond the span", [](RaceResultPage& p) { Kind(p, u"拡連複"_s).intRowSpan = 3; }},
        BadCase{"返還 boat 7", [](RaceResultPage& p) { p.henkan = {u"7"_s}; }},
        BadCase{"返還 boat twice", [](RaceResultPage& p) {
                  // A flag per boat could not show the repetition, so it has to be caught while
                  // the list is being read.
                  p.henkan = {u"4"_s, u"4"_s};
                }}));

}  // namespace

// The back-test's tallies without the window: the race list, the bands of
// probabilities and payouts with their labels, the ticket tally of one race
// and kind, and the boat tally.
#include "analysis/accounttally.h"

#include <gtest/gtest.h>

#include <ostream>

#include "common/globals.h"
#include "platform/dayserial.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoCommon.h"
#include "prediction/basYosoDefault.h"
#include "prediction/raceprediction.h"
#include "prediction/yosomode.h"
#include "support/yoso_race.h"

namespace {

using namespace Qt::StringLiterals;
using account::FunakenShukei;
using basYosoCommon::NullDouble;
using basYosoCommon::YosoFunakenArray;

// A RaceID begins with the day's serial number followed by four digits, so a period becomes one
// range of ids. 1 January 2024 is serial 45292 and gives the lower limit 452920000; 31 January is
// 45322, and 9999 in the last four digits takes in the whole of that day. A one-day period
// therefore still spans 452920000 to 452929999.
TEST(MakeResultSQL, TheFinishedRacesOfThePeriodInRaceIDOrder) {
  clsJokenRace joken;
  EXPECT_EQ(account::MakeResultSQL(joken, vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 1, 31)),
            u"SELECT レースＩＤ FROM Ｔレース WHERE (競走成績 = True) And (Ｔレース.レースＩＤ Between "
            u"452920000 And "
            u"453229999) ORDER BY レースＩＤ;"_s);
  // The chosen condition reaches the statement through joken.SQL, which MakeSQL builds, so it has
  // to run before MakeResultSQL. The expected text reuses joken.SQL: this checks that the
  // condition is joined with And before the ordering, not how the condition itself is worded.
  joken.SetJokenList(1, 4, true);
  joken.MakeSQL();
  EXPECT_EQ(account::MakeResultSQL(joken, vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 1, 1)),
            u"SELECT レースＩＤ FROM Ｔレース WHERE (競走成績 = True) And (Ｔレース.レースＩＤ Between "
            u"452920000 And "
            u"452929999) And "_s +
                joken.SQL + u" ORDER BY レースＩＤ;"_s);
}

// ---- Bands ----

enum class Of { Ticket, Race, Payout };
// One row of the band table: `of` picks which of the three band functions is asked, and `value` is
// a percentage for Ticket and Race but yen for Payout. `band` counts from 1, while the tally's
// arrays count from 0.
struct BandCase {
  const char* name;
  int rensho;
  Of of;
  double value;
  int band;
};
void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

class BandTest : public testing::TestWithParam<BandCase> {};

// A payout travels in the same double as the percentages and is cast back to whole yen; the
// amounts used are small integers, which a double holds exactly.
TEST_P(BandTest, FallsInItsBand) {
  const BandCase& c = GetParam();
  switch (c.of) {
    case Of::Ticket: EXPECT_EQ(account::TicketBand(c.rensho, c.value), c.band); break;
    case Of::Race: EXPECT_EQ(account::RaceBand(c.rensho, c.value), c.band); break;
    case Of::Payout: EXPECT_EQ(account::PayoutBand(c.rensho, static_cast<qint64>(c.value)), c.band); break;
  }
}

// Ticket probabilities are Singles, as the builders keep them.
double Single(double v) { return static_cast<float>(v); }

// Probability bands run downwards from the top. For kind 1 tickets, 30% and more is band 1 and
// each further band is one percent lower, so 25.3 gives 31 - 25 = 6. Payout bands run upwards:
// kind 1 in steps of 500 yen, 10,000 giving 1 + 10000 / 500 = 21, and kind 3 in steps of 50 from
// 100 yen, 1,000 giving 1 + 900 / 50 = 19. A value on a limit belongs to the band that starts
// there, which is why 490 and 500, or 79.9 and 80.0, stand side by side.
INSTANTIATE_TEST_SUITE_P(
    Cases, BandTest,
    testing::Values(BandCase{"２連単 ticket 25.3%", 1, Of::Ticket, Single(25.3), 6},
                    BandCase{"２連単 ticket 30% and more", 1, Of::Ticket, Single(41.7), 1},
                    BandCase{"２連単 ticket below 5%", 1, Of::Ticket, Single(4.9), 27},
                    BandCase{"３連単 ticket 7.3% in half-percent bands", 4, Of::Ticket, Single(7.3), 17},
                    BandCase{"３連単 ticket 7.5%", 4, Of::Ticket, Single(7.5), 16},
                    BandCase{"２連単 race 80.0%", 1, Of::Race, 80.0, 1},
                    BandCase{"２連単 race 79.9%", 1, Of::Race, 79.9, 2},
                    BandCase{"拡連複 race below 49%", 3, Of::Race, 12.0, 47},
                    BandCase{"２連単 490 yen", 1, Of::Payout, 490, 1},
                    BandCase{"２連単 500 yen on the limit", 1, Of::Payout, 500, 2},
                    BandCase{"２連単 10,000 yen", 1, Of::Payout, 10000, 21},
                    BandCase{"拡連複 100 yen", 3, Of::Payout, 100, 1},
                    BandCase{"拡連複 150 yen", 3, Of::Payout, 150, 2},
                    BandCase{"拡連複 1,000 yen", 3, Of::Payout, 1000, 19}));

// The upper figure is the next band's lower limit less 10 yen. Band 18 of kind 3 starts at 100 +
// 17 * 50 = 950 and so ends at 990. The last band has no upper limit and leaves that place blank,
// with the width kept so that the rows line up.
TEST(BandLabels, PayoutRowsRightAlignedInSixCharacters) {
  EXPECT_EQ(account::PayoutLabel(3, 1), u"   100～   140円"_s);
  EXPECT_EQ(account::PayoutLabel(3, 2), u"   150～   190円"_s);
  EXPECT_EQ(account::PayoutLabel(3, 18), u"   950～   990円"_s);
  EXPECT_EQ(account::PayoutLabel(3, 19), u" 1,000～      円"_s);
  EXPECT_EQ(account::PayoutLabel(1, 2), u"   500～   990円"_s);
  EXPECT_EQ(account::PayoutLabel(1, 21), u"10,000～      円"_s);
}

// The label's lower limit falls by one step a row: from 30.0% in row 1 it reaches 25.0% in row 6
// and 5.0% in row 26. Row 27 is the last and holds everything lower, so it repeats the 5.0 of the
// row before it with 未満 (below) instead of a new limit. Kind 4 steps by half a percent, which puts
// 7.0% in row 17.
TEST(BandLabels, ProbabilityRowsFromTheTopDownTheLastTwoAlike) {
  const account::BandTable& b = account::Bands(1);
  EXPECT_EQ(account::ProbabilityLabel(b.ticketFirst, b.ticketStep, b.ticketRows, 1), u"30.0%以上"_s);
  EXPECT_EQ(account::ProbabilityLabel(b.ticketFirst, b.ticketStep, b.ticketRows, 6), u"25.0% ～ "_s);
  EXPECT_EQ(account::ProbabilityLabel(b.ticketFirst, b.ticketStep, b.ticketRows, 26), u" 5.0% ～ "_s);
  EXPECT_EQ(account::ProbabilityLabel(b.ticketFirst, b.ticketStep, b.ticketRows, 27), u" 5.0%未満"_s);
  const account::BandTable& t = account::Bands(4);
  EXPECT_EQ(account::ProbabilityLabel(t.ticketFirst, t.ticketStep, t.ticketRows, 17), u" 7.0% ～ "_s);
  EXPECT_EQ(account::ProbabilityLabel(t.raceFirst, 1, t.raceRows, 52), u"20.0%未満"_s);
}

// ---- The ticket tally ----

// Payouts of the race: 拡連複 12 pays 150 yen, 13 pays 1,000 yen.
class TicketTallyTest : public testing::Test {
 protected:
  // The lookup answers only for sale code 23, so the tally must translate its kind 3 into that
  // code or no ticket hits. It counts a call before deciding anything, which lets a test tell
  // "asked and lost" from "not asked". For a losing combination it returns false and leaves `yen`
  // untouched.
  TicketTallyTest() {
    yosotest::UseDefaultSoftSettings();
    lookup_ = [this](int shoshiki, int kumiban, qint64& yen) {
      ++lookups_;
      if (shoshiki != 23) return false;
      if (kumiban == 12) yen = 150;
      if (kumiban == 13) yen = 1000;
      return kumiban == 12 || kumiban == 13;
    };
  }
  // Builds the ticket array in slot order: the first pair goes to slot 0, and unused slots stay
  // zeroed, with Kumiban 0. The list must not be longer than the array, since nothing checks the
  // index. `henkan` applies to all the listed tickets alike.
  static YosoFunakenArray Tickets(std::initializer_list<std::pair<int, float>> tickets, bool henkan = false) {
    YosoFunakenArray f{};
    size_t i = 0;
    for (const auto& [kumiban, kakuritsu] : tickets)
      f[i++] = {static_cast<qint16>(kumiban), kakuritsu, henkan};
    return f;
  }

  account::Tally tally_;
  // Holds the fixture's `this`, so it must not be used after the test object is gone.
  account::PayoutLookup lookup_;
  int lookups_ = 0;
};

// The first race hits with 12 (150 yen) and 13 (1,000 yen) and misses with 23; the second race
// misses with its one ticket. Two hits in the same race raise HitTicketCount to 2 but HitRaceCount
// only to 1, and the payouts add up to 1150.
TEST_F(TicketTallyTest, TwoHitsInARaceAreTwoTicketsOfOneRace) {
  tally_.TallyFunaken(Tickets({{12, 40.0f}, {23, 31.2f}, {13, 20.0f}}), 3, 95.0, lookup_);
  tally_.TallyFunaken(Tickets({{45, 40.0f}}), 3, 60.5, lookup_);
  // The kind's table counts from 0, so kind 3 is element 2 here and in the tables below.
  const FunakenShukei& kind = tally_.KindShukei[2];
  EXPECT_EQ(kind, (FunakenShukei{.RaceCount = 2,
                                 .ValidRaceCount = 2,
                                 .TicketCount = 4,
                                 .ValidTicketCount = 4,
                                 .HitRaceCount = 1,
                                 .HitTicketCount = 2,
                                 .Payout = 1150}));
  // Three tickets and one ticket make four lookups: a hit does not end the search, since another
  // ticket of the same race can pay too.
  EXPECT_EQ(lookups_, 4);
  // By slot: the first and third tickets hit.
  EXPECT_EQ(tally_.SlotShukei[2][0].HitTicketCount, 1);
  EXPECT_EQ(tally_.SlotShukei[2][0].Payout, 150);
  EXPECT_EQ(tally_.SlotShukei[2][1].HitTicketCount, 0);
  EXPECT_EQ(tally_.SlotShukei[2][2].Payout, 1000);
  // Slot 0 collects the first ticket of both races, 12 and 45, so it has two tickets but the
  // single hit checked above.
  EXPECT_EQ(tally_.SlotShukei[2][0].TicketCount, 2);
  // By the race's probability: 95.0% in band 1, 60.5% in band 96 - 60.
  EXPECT_EQ(tally_.RaceBandShukei[2][0], (FunakenShukei{.RaceCount = 1,
                                                        .ValidRaceCount = 1,
                                                        .ValidTicketCount = 3,
                                                        .HitRaceCount = 1,
                                                        .HitTicketCount = 2,
                                                        .Payout = 1150}));
  // Band 36 is element 35. The race bands keep valid tickets but leave TicketCount at 0, as the
  // expected value for band 1 above shows by not naming it.
  EXPECT_EQ(tally_.RaceBandShukei[2][35].RaceCount, 1);
  // By the ticket's probability: 40.0% in band 81 - 40, two tickets.
  EXPECT_EQ(tally_.TicketBandShukei[2][40],
            (FunakenShukei{.TicketCount = 2, .ValidTicketCount = 2, .HitTicketCount = 1, .Payout = 150}));
  // By payout: 150 yen in band 2, 1,000 yen in the last.
  EXPECT_EQ(tally_.PayoutBandCount[2][1], 1);
  // 1,000 yen is band 19, element 18. Payout bands count hits, so this one race adds to two of
  // them.
  EXPECT_EQ(tally_.PayoutBandCount[2][18], 1);
}

// The race's tickets refunded (sale state 2): counted as predicted, never
// looked up, the race not valid.
TEST_F(TicketTallyTest, ASaleFlag2RefundsEveryTicketAndLooksNothingUp) {
  basYosoCommon::YosoSenshuArray senshu = yosotest::MakeSampleRace();
  // The order matters: the boats are scored first, CalcFunakenRate then fills the two rate tables
  // from the scores, and the ticket builder reads both.
  basYosoDefault::CalcYosoDefault(senshu, yosotest::DefaultFacts(), basYosoDefault::GetRaceLevel(senshu));
  basYosoDefault::NirentanTable nirentan;
  basYosoDefault::SanrentanTable sanrentan;
  basYosoDefault::CalcFunakenRate(senshu, nirentan, sanrentan);
  YosoFunakenArray funaken;
  // The last argument is the sale state. The refund has to come from the builder's marks on the
  // tickets, as TallyFunaken itself is not given the state.
  const NullDouble p =
      basYosoCommon::YosoKakurenfuku(funaken, senshu, prediction::FromScored(senshu, nirentan, sanrentan), 2);
  // Without a ticket in the first slot, the zero lookups below would prove nothing.
  ASSERT_NE(funaken[0].Kumiban, 0);
  tally_.TallyFunaken(funaken, 3, p, lookup_);
  EXPECT_EQ(lookups_, 0);
  const FunakenShukei& kind = tally_.KindShukei[2];
  EXPECT_EQ(kind.RaceCount, 1);
  EXPECT_EQ(kind.ValidRaceCount, 0);
  // Only more than zero is asked, because how many tickets are built depends on the sample race
  // and the settings.
  EXPECT_GT(kind.TicketCount, 0);
  EXPECT_EQ(kind.ValidTicketCount, 0);
  EXPECT_EQ(kind.HitTicketCount, 0);
}

// A null race probability ends the tally after RaceCount: even the listed ticket 12, which would
// have paid, is missing from TicketCount and is not looked up.
TEST_F(TicketTallyTest, WithoutARaceProbabilityTheSoftMethodCountsTheRaceOnly) {
  tally_.TallyFunaken(Tickets({{12, 40.0f}}), 3, NullDouble(vt::null), lookup_);
  EXPECT_EQ(tally_.KindShukei[2], (FunakenShukei{.RaceCount = 1}));
  EXPECT_EQ(lookups_, 0);
}

TEST_F(TicketTallyTest, TheUserMethodCountsTicketsButFillsNoProbabilityBand) {
  // With blnChances off, a null race probability is no reason to skip the race, so its tickets are
  // looked up and both pay.
  tally_.blnChances = false;
  tally_.TallyFunaken(Tickets({{12, 0.0f}, {13, 0.0f}}), 3, NullDouble(vt::null), lookup_);
  EXPECT_EQ(tally_.KindShukei[2].HitTicketCount, 2);
  EXPECT_EQ(tally_.KindShukei[2].ValidRaceCount, 1);
  // An untouched tally stands for empty bands, so the comparison covers all kinds and rows at
  // once. The payout bands need no probability and fill as usual.
  account::Tally none;
  EXPECT_EQ(tally_.TicketBandShukei, none.TicketBandShukei);
  EXPECT_EQ(tally_.RaceBandShukei, none.RaceBandShukei);
  EXPECT_EQ(tally_.PayoutBandCount[2][1], 1);
}

// ---- The boat tally ----

// The learned method predicts with probabilities: its tickets fill the
// probability bands as the soft method's do.
TEST_F(TicketTallyTest, TheLearnedMethodFillsTheProbabilityBandsAsTheSoftOne) {
  // The reference is tallied before the global mode changes and the fixture's tally after it, with
  // the same tickets, so a difference could come only from the mode.
  account::Tally soft;
  soft.TallyFunaken(Tickets({{12, 40.0f}, {13, 20.0f}}), 3, 60.5, lookup_);
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
  tally_.TallyFunaken(Tickets({{12, 40.0f}, {13, 20.0f}}), 3, 60.5, lookup_);
  // Makes sure the reference did fill its bands; otherwise two empty tables would compare equal
  // below.
  EXPECT_NE(soft.RaceBandShukei, account::Tally().RaceBandShukei);
  EXPECT_EQ(tally_.RaceBandShukei, soft.RaceBandShukei);
  EXPECT_EQ(tally_.TicketBandShukei, soft.TicketBandShukei);
  EXPECT_EQ(tally_.KindShukei, soft.KindShukei);
}

// A boat counts when it has an index and either a finishing place or a start without refund. The
// wheel on a boat has one ticket for each other boat, so six boats give 5. The results go both by
// predicted rank and by index, where index i is position 101 - i: 100 is element 0 and 40 is
// element 60.
TEST(BoatTally, CountsTheIndexedBoatsThatFinishedOrStartedWithoutRefund) {
  basYosoCommon::YosoSenshuArray senshu;
  const double shisu[6] = {100, 62, 40, 30, 20, 0};
  for (size_t i = 0; i < 6; ++i) {
    senshu[i].Teiban = static_cast<quint8>(i + 1);
    // Boat 6 keeps its default index and rank, so its second place and 500 yen below must leave no
    // trace.
    if (shisu[i] == 0) continue;  // boat 6 has no index
    senshu[i].YosoShisu = shisu[i];
    senshu[i].YosoJuni = static_cast<int>(i) + 1;
  }
  using account::EntrantResult;
  const std::vector<EntrantResult> entrants = {
      {1, 1, 3, 1200},                         // first, 3 winning wheel tickets
      {2, 13, 0, 0},                           // F: refunded, not a start
      {3, 11, 0, 0},                           // S1: a start without refund
      {4, 0, 0, 0},                            // no finish
      {5, vt::Nullable<int>(vt::null), 0, 0},  // none at all
      {6, 2, 1, 500},                          // no index
  };
  account::Tally tally;
  tally.TallySenshu(senshu, entrants, 6, 1);
  EXPECT_EQ(tally.RankShukei[0],
            (account::SenshuShukei{
                .StartCount = 1, .FirstCount = 1, .WheelCount = 5, .HitCount = 3, .Payout = 1200}));
  EXPECT_EQ(tally.ShisuShukei[0], tally.RankShukei[0]);  // index 100 at position 1
  EXPECT_EQ(tally.RankShukei[1].StartCount, 0);
  EXPECT_EQ(tally.RankShukei[2].StartCount, 1);
  EXPECT_EQ(tally.ShisuShukei[101 - 40 - 1].StartCount, 1);
  // Counts cannot be negative here, so a sum of 0 shows that boat 4 without a finish, boat 5 with
  // a null one and boat 6 without an index each add no start.
  EXPECT_EQ(tally.RankShukei[3].StartCount + tally.RankShukei[4].StartCount + tally.RankShukei[5].StartCount,
            0);

  // Without a normal sale of ２連単 (and ２連複) there is no wheel.
  account::Tally unsold;
  // The last argument is the sale state, 1 being the normal sale. With 2 the start still counts,
  // because only the wheel depends on the sale.
  unsold.TallySenshu(senshu, entrants, 6, 2);
  EXPECT_EQ(unsold.RankShukei[0].WheelCount, 0);
  EXPECT_EQ(unsold.RankShukei[0].StartCount, 1);
}

// A wheel is paid when its payout is known and not negative; an unpaid
// wheel keeps its start and place but stays out of the wheel tickets, the
// hits and the payout, as in the data-item analyses.
struct WheelCase {
  const char* name;
  // Nullable, as an unknown payout and a payout of 0 yen are treated differently.
  vt::Nullable<qint64> payout;
  int wheels, hits;
  qint64 paid;
};
void PrintTo(const WheelCase& c, std::ostream* os) { *os << c.name; }
class WheelPayoutTest : public testing::TestWithParam<WheelCase> {};

// One boat of rank 1 and index 80 wins a race of five, so a paid wheel has 4 tickets, 2 of them
// winning. The start and the first place must stay whatever the payout is.
TEST_P(WheelPayoutTest, OnlyAPaidWheelCounts) {
  basYosoCommon::YosoSenshuArray senshu;
  senshu[0].Teiban = 1;
  senshu[0].YosoShisu = 80;
  senshu[0].YosoJuni = 1;
  const std::vector<account::EntrantResult> entrants = {{1, 1, 2, GetParam().payout}};
  account::Tally tally;
  tally.TallySenshu(senshu, entrants, 5, 1);
  const account::SenshuShukei& s = tally.RankShukei[0];
  EXPECT_EQ(s.StartCount, 1);
  EXPECT_EQ(s.FirstCount, 1);
  EXPECT_EQ(s.WheelCount, GetParam().wheels);
  EXPECT_EQ(s.HitCount, GetParam().hits);
  EXPECT_EQ(s.Payout, GetParam().paid);
  // Index 80 is position 21, element 20, and must hold the same figures as the rank table.
  EXPECT_EQ(tally.ShisuShukei[101 - 80 - 1], s);
}

// 0 and -1 stand on either side of the limit: 0 is a known payout, so its wheel and hits count and
// only the sum stays 0.
INSTANTIATE_TEST_SUITE_P(Payouts, WheelPayoutTest,
                         testing::Values(WheelCase{"paid", 780, 4, 2, 780},
                                         WheelCase{"nothing paid", 0, 4, 2, 0},
                                         WheelCase{"null", vt::Nullable<qint64>(vt::null), 0, 0, 0},
                                         WheelCase{"negative", -1, 0, 0, 0}));

}  // namespace

namespace {

// A race whose ◎ by the setting 予想指数 (2連対率: boat 2) is not the
// likeliest winner (boat 1, the highest chance to win).
basYosoCommon::YosoSenshuArray MarkNotLikeliest() {
  basYosoCommon::YosoSenshuArray senshu;
  const double win[6] = {0.40, 0.30, 0.12, 0.08, 0.06, 0.04};
  const int juni[6] = {2, 1, 3, 4, 5, 6};
  for (size_t i = 0; i < 6; ++i) {
    senshu[i].Teiban = static_cast<quint8>(i + 1);
    senshu[i].Kakuritsu1 = win[i];
    senshu[i].YosoJuni = juni[i];
    // Keeps the index in step with the rank: boat 2, ranked first, gets 60 and boat 1 gets 50,
    // although boat 1 has the higher chance to win.
    senshu[i].YosoShisu = 70.0 - 10.0 * juni[i];
  }
  return senshu;
}

TEST(WinTally, TheLikeliestWinnerAndTheMarkAreCountedApart) {
  const basYosoCommon::YosoSenshuArray senshu = MarkNotLikeliest();
  // The result is an element of the array, not a boat number: 0 is boat 1. The calls below rely on
  // it, so the test stops here if it is wrong.
  ASSERT_EQ(account::LikeliestWinner(senshu), 0);
  account::Tally tally;
  tally.TallyWinner(senshu, 0);   // the likeliest won
  tally.TallyWinner(senshu, 1);   // ◎ won
  tally.TallyWinner(senshu, 2);   // neither
  tally.TallyWinner(senshu, -1);  // no winner: not a race of the figure
  EXPECT_EQ(tally.Win, (account::WinShukei{.Races = 3, .LikeliestHits = 1, .MarkHits = 1}));
}

TEST(WinTally, EqualChancesGoToTheLowerBoatAndNoChancesToTheFirstRanked) {
  basYosoCommon::YosoSenshuArray senshu = MarkNotLikeliest();
  // Boats 1 and 4 now share 0.40, and the tie must go to element 0. Once boat 1 has no chance,
  // boat 4 leads boat 2's 0.30 and the answer is 3.
  senshu[3].Kakuritsu1 = 0.40;  // boat 4 as likely as boat 1
  EXPECT_EQ(account::LikeliestWinner(senshu), 0);
  senshu[0].Kakuritsu1 = vt::null;  // boat 1 unscored
  EXPECT_EQ(account::LikeliestWinner(senshu), 3);
  // A user theory's scores: no chances, the boat ranked first.
  for (basYosoCommon::YosoSenshu& s : senshu) s.Kakuritsu1 = vt::null;
  // With no chances left the rank decides, and rank 1 belongs to boat 2, element 1.
  EXPECT_EQ(account::LikeliestWinner(senshu), 1);
  for (basYosoCommon::YosoSenshu& s : senshu) s.YosoJuni = vt::null;
  // Neither chances nor ranks: -1 is not an element, so a caller has to test for it before
  // indexing.
  EXPECT_EQ(account::LikeliestWinner(senshu), -1);
}

}  // namespace

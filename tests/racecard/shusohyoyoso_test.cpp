// The race card's prediction steps: the engine run for the race with the
// kinds on sale, the mark and index columns, the placement of the boats in
// the course picture, the ticket grid's layouts and the bet-kind choice.

#include "racecard/shusohyoyoso.h"

#include <gtest/gtest.h>

#include <ostream>

#include "common/basData.h"
#include "data/oddstables.h"
#include "platform/flexgrid.h"
#include "prediction/basYosoDefault.h"
#include "prediction/market.h"
#include "prediction/raceprediction.h"
#include "prediction/session.h"
#include "prediction/yosomode.h"
#include "racecard/racecard_window_fixture.h"
#include "support/testsession.h"

namespace testing_racecard {
namespace {

using basYosoCommon::YosoFunakenArray;

// The prediction of race `id` as a load runs it.
shusohyo::ShusohyoState Predict(qint32 id) {
  // The race is opened before CalcYoso runs, because CalcYoso works from the opened data and
  // writes its results into the state.
  shusohyo::ShusohyoState state;
  state.lngCurrentRaceID = id;
  shusohyo::ShusohyoData data;
  data.OpenRaceData(id);
  shusohyo::CalcYoso(data, state, *testsupport::StoredSession()->PredictorOf());
  return state;
}

// Counts the filled slots. A Kumiban of 0 marks an empty slot, so the array's size says nothing
// about how many tickets there are.
int Tickets(const YosoFunakenArray& f) {
  int n = 0;
  for (const auto& t : f) n += t.Kumiban != 0 ? 1 : 0;
  return n;
}

// ---------------------------------------------------------------- CalcYoso

TEST_F(PredictedRaceTest, TwoStartersKeepTheTrifectaOnSaleWithoutTickets) {
  std::array<testing_race::Fields, 6> more;
  // The array is indexed by boat number less one, so 2 to 5 mark boats 3 to 6 absent and leave
  // boats 1 and 2 as the only starters.
  for (size_t i = 2; i < 6; ++i) more[i] = {{u"欠場"_s, true}};
  const qint32 id = PredictedRace(kCardDay, kCardJyo, 1,
                                  {{u"三連複発売"_s, 0}, {u"複勝発売"_s, vt::Variant(vt::null)}}, more);

  const shusohyo::ShusohyoState s = Predict(id);
  // ３連単 is sold but cannot be built with two boats: no tickets, no
  // probability. ２連単 needs no minimum.
  EXPECT_TRUE(s.blnHatubai.has(odds::kSanrentan));
  EXPECT_EQ(Tickets(s.FunakenSanrentan), 0);
  // Probabilities are indexed by kind number less one: the trifecta, kind 4, is at 3 and the
  // exacta, kind 1, at 0. Null means that no probability exists, which differs from a probability
  // of 0.
  EXPECT_TRUE(s.FunakenKakuritsu[3].isNull());
  EXPECT_GT(Tickets(s.FunakenNirentan), 0);
  EXPECT_FALSE(s.FunakenKakuritsu[0].isNull());
  // ３連複 and 複勝 are not sold (0, null); 単勝 is.
  EXPECT_FALSE(s.blnHatubai.has(odds::kSanrenfuku));
  EXPECT_TRUE(s.blnHatubai.has(odds::kTansho));
  EXPECT_FALSE(s.blnHatubai.has(odds::kFukusho));
  EXPECT_TRUE(s.YosoSenshuList[2].Ketsujo);
}

TEST_F(PredictedRaceTest, AFullFieldGetsTicketsOfEveryKindOnSale) {
  const qint32 id = PredictedRace(kCardDay, kCardJyo, 1, {{u"拡連複発売"_s, 0}});
  const shusohyo::ShusohyoState s = Predict(id);
  // Kind 3 is left out because its sale flag was set to 0 above. It is checked after the loop for
  // the opposite result.
  for (int k : {1, 2, 4, 5}) {
    EXPECT_TRUE(s.blnHatubai.has(k)) << k;
    EXPECT_GT(Tickets(shusohyo::FunakenOf(s, k)), 0) << k;
    EXPECT_FALSE(s.FunakenKakuritsu[static_cast<size_t>(k - 1)].isNull()) << k;
  }
  EXPECT_FALSE(s.blnHatubai.has(odds::kKakurenfuku));
  EXPECT_EQ(Tickets(s.FunakenKakurenfuku), 0);
  EXPECT_TRUE(s.FunakenKakuritsu[2].isNull());
  // The strongest boat leads the exacta.
  EXPECT_EQ(s.FunakenNirentan[0].Kumiban / 10, 1);
}

TEST_F(PredictedRaceTest, KeepsTheChanceOfEveryTicketOfTheRaceScored) {
  std::array<testing_race::Fields, 6> more;
  more[5] = {{u"欠場"_s, true}};
  const qint32 id = PredictedRace(kCardDay, kCardJyo, 1, {}, more);
  const shusohyo::ShusohyoState s = Predict(id);
  const market::Chances& c = s.YosoChances;
  ASSERT_TRUE(c.blnKnown.has(odds::kSanrentan));
  ASSERT_TRUE(c.blnKnown.has(odds::kTansho));
  // In table order (123, 124, .., 654), as the race's prediction orders
  // them; boat 6 does not start.
  const prediction::RacePrediction predicted = testsupport::StoredSession()->Predict(id);
  // This has to hold before the loop below, which dereferences the orders without a further check.
  ASSERT_TRUE(predicted.GivesChances());
  odds::OddsTables order;
  odds::InitOddsTable(order);
  double sum = 0;
  for (size_t i = 0; i < order.Odds3Tan.size(); ++i) {
    int n = 0;
    // Splits the ticket number into its boats, which count from 1 while the trifecta table counts
    // from 0. Ticket 123 gives boats 1, 2 and 3 and is read at [0][1][2].
    const std::array<int, 3> b = odds::KumibanBoats(order.Odds3Tan[i].Kumiban, &n);
    const auto& p = predicted.orders->trifecta[static_cast<size_t>(b[0] - 1)][static_cast<size_t>(b[1] - 1)]
                                              [static_cast<size_t>(b[2] - 1)];
    // The comparison is exact because the chances kept should be the prediction's own values, not
    // recomputed ones. An order without a value must be kept as 0.0.
    EXPECT_EQ(c.Sanrentan[i], p.hasValue() ? p.value() : 0.0) << order.Odds3Tan[i].Kumiban;
    if (odds::KumibanHas(order.Odds3Tan[i].Kumiban, 6)) {
      EXPECT_EQ(c.Sanrentan[i], 0.0);
    }
    sum += c.Sanrentan[i];
  }
  EXPECT_NEAR(sum, 1.0, 1e-3);  // the soft method's fit of the places adds up to about 1
  EXPECT_EQ(c.Tansho[5], 0.0);
}

// ---------------------------------------------------------------- marks

TEST_F(PredictedRaceTest, MarksFollowTheSettingAndAbsentBoatsShowKetsu) {
  // A mark is looked up by rank less one. Ranks 1, 2 and 4 have a mark here, and ranks 3, 5 and 6
  // are left empty.
  basData::strMarking = {u"本"_s, u"対"_s, QString(), u"穴"_s, QString(), QString()};
  shusohyo::ShusohyoState s;
  // Both arrays run from boat 1 to boat 6. The indexes of boats 1 and 6 are replaced with null
  // below, so their 0 and 9 must never reach the grid.
  const double shisu[6] = {0, 71, 40, 22, 55, 9};
  const int rank[6] = {0, 1, 3, 4, 2, 5};
  for (size_t i = 0; i < 6; ++i) {
    s.intTeibanSenshuID[i] = static_cast<qint16>(4001 + i);
    s.YosoSenshuList[i].YosoShisu = shisu[i];
    s.YosoSenshuList[i].YosoJuni = rank[i];
  }
  s.YosoSenshuList[0].Ketsujo = true;
  s.YosoSenshuList[0].YosoShisu = vt::null;
  s.YosoSenshuList[5].YosoShisu = vt::null;  // excluded: no index

  vt::FlexGrid& g = grids_.grdShusohyo;
  shusohyo::ShowYosoMark(g, s);
  // A boat's row is its number plus one, so boat 1 is in row 2 and boat 6 in row 7. Column 1 holds
  // the mark and column 2 the index.
  EXPECT_EQ(g.TextMatrix(2, 1), u"欠"_s);
  EXPECT_EQ(g.TextMatrix(2, 2), QString());
  EXPECT_EQ(g.TextMatrix(3, 1), u"本"_s);
  EXPECT_EQ(g.TextMatrix(6, 1), u"対"_s);
  EXPECT_EQ(g.TextMatrix(4, 1), QString());  // rank 3 has no mark configured
  EXPECT_EQ(g.TextMatrix(5, 1), u"穴"_s);
  // Boat 6 has rank 5, which has no mark configured, so this cell would be empty even if the boat
  // had an index. The next check is the one that shows the effect of the null index.
  EXPECT_EQ(g.TextMatrix(7, 1), QString());
  EXPECT_EQ(g.TextMatrix(7, 2), QString());
  // The index over a bar filled from the right.
  const CellLook index = Look(g, 3, 2);
  EXPECT_EQ(index.text, u"71"_s);
  // The size of the flood value is the index, and its minus sign makes the bar grow from the right
  // edge.
  EXPECT_EQ(index.flood, -71);
  EXPECT_EQ(index.floodColor, 0x99CCCCu);
  // CellFontName reads the current cell, so the mark cell has to be selected first.
  g.Select(3, 1);
  EXPECT_EQ(g.CellFontName(), u"MS UI Gothic"_s);
}

// ---------------------------------------------------------------- course picture

struct CourseCase {
  const char* what;
  int intStartExhibition;
  bool blnSTenjiInput;
  int intRule;
  vt::Variant ichi;  // 予想進入位置 of boat 2
  int left;
  const char* tag;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const CourseCase& c, std::ostream* os) { *os << c.what; }

class CoursePlacement : public PredictedRaceTest, public testing::WithParamInterface<CourseCase> {};

TEST_P(CoursePlacement, SlotFollowsTheRuleAndTheStartGroup) {
  const CourseCase& c = GetParam();
  basData::intStartExhibition = static_cast<qint16>(c.intStartExhibition);
  meetingMore_ = {{u"Ｓ展示ルール"_s, c.intRule}};
  std::array<testing_race::Fields, 6> more;
  // Boat 2 takes course 4 in the start exhibition, is predicted in course 2.
  more[1] = {{u"予想進入位置"_s, c.ichi}, {u"Ｓ展示コース"_s, 4}};
  const qint32 id = PredictedRace(kCardDay, kCardJyo, 1, {{u"Ｓ展示入力"_s, c.blnSTenjiInput}}, more);
  shusohyo::ShusohyoData data;
  data.OpenRaceData(id);
  const shusohyo::CoursePicture pic = shusohyo::GetCoursePicture(data);
  // Both the setting and the race's own input flag are needed. If either is off, the picture falls
  // back to the predicted course.
  const bool stenji = c.intStartExhibition == 1 && c.blnSTenjiInput;
  EXPECT_EQ(pic.blnStartTenji, stenji);
  const shusohyo::CourseIcon& icon = pic.icons[1];
  EXPECT_TRUE(icon.blnVisible);
  EXPECT_EQ(icon.Left, c.left);
  EXPECT_EQ(icon.Tag, QString::fromUtf8(c.tag));
  // The height follows the course in use. Course 4 of the start exhibition gives (26 * 4 + 18) *
  // 15 = 1830, and predicted course 2 gives (26 * 2 + 18) * 15 = 1050.
  EXPECT_EQ(icon.Top, (26 * (stenji ? 4 : 2) + 18) * 15);
}

// The first two cases differ only in the rule: under rule 3 the start group 1 is ignored and the
// boat sits in the middle at 540, under rule 2 it moves to 780. The third case keeps rule 3 but
// turns the setting off, and the group counts again. A null group is placed like group 2, at 300.
INSTANTIATE_TEST_SUITE_P(
    Cases, CoursePlacement,
    testing::Values(CourseCase{"rule 3 start exhibition: middle", 1, true, 3, 1, 540, "0"},
                    CourseCase{"rule 2 start exhibition: by start group", 1, true, 2, 1, 780, "1"},
                    CourseCase{"setting off: predicted course, inner", 0, true, 3, 1, 780, "1"},
                    CourseCase{"no start-exhibition input: outer", 1, false, 3, 2, 300, "2"},
                    CourseCase{"no start group: outer", 0, false, 1, vt::Variant(vt::null), 300, "2"}));

TEST_F(PredictedRaceTest, AnEntryIndexIsPrintedOnlyForAFreeEntryAndABoatWithoutCourseIsHidden) {
  std::array<testing_race::Fields, 6> more;
  more[2] = {{u"予想進入コース"_s, vt::Variant(vt::null)}};
  const qint32 free = PredictedRace(kCardDay, kCardJyo, 1, {}, more);
  const qint32 fixed = PredictedRace(kCardDay, kCardJyo, 2, {{u"進入固定"_s, true}});
  // A null entry flag has to behave like a fixed entry: the boats are shown, but no index is
  // printed.
  const qint32 unknown = PredictedRace(kCardDay, kCardJyo, 3, {{u"進入固定"_s, vt::Variant(vt::null)}});
  const auto picture = [](qint32 id) {
    shusohyo::ShusohyoData data;
    data.OpenRaceData(id);
    return shusohyo::GetCoursePicture(data);
  };
  const shusohyo::CoursePicture p = picture(free);
  EXPECT_EQ(p.icons[0].strShisu, u"13"_s);
  EXPECT_EQ(p.icons[5].strShisu, u"63"_s);
  EXPECT_FALSE(p.icons[2].blnVisible);
  EXPECT_EQ(p.icons[2].Tag, QString());
  for (const qint32 id : {fixed, unknown}) {
    // The range is a member of the temporary picture, which keeps the whole picture alive until
    // the loop ends.
    for (const shusohyo::CourseIcon& icon : picture(id).icons) {
      EXPECT_TRUE(icon.blnVisible);
      EXPECT_EQ(icon.strShisu, QString()) << id;
    }
  }
}

// ---------------------------------------------------------------- ticket grid

struct LayoutCase {
  const char* what;
  int rensho;
  prediction::Mode mode;
  int row0, row1;
  std::array<int, 7> cols;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.what; }

class TicketLayout : public testing::TestWithParam<LayoutCase> {
 protected:
  TicketLayout() { shusohyo::InitFunakenGrid(grd); }
  // The mode is global, so it is put back after each case to keep one case from affecting later
  // tests.
  ~TicketLayout() override { basData::intYosoMode = savedMode_; }
  vt::FlexGrid grd;
  // Member initialisers run before the constructor's body, so this holds the mode as it was before
  // the case began.
  qint16 savedMode_ = basData::intYosoMode;
};

TEST_P(TicketLayout, DependsOnTheKindAndTheMethod) {
  const LayoutCase& c = GetParam();
  shusohyo::ShusohyoState s;
  // The prediction shown was made in the case's mode.
  s.blnYosoChances = prediction::GivesChances(c.mode);
  s.blnHatubai = odds::BetKindSet::Of(
      {odds::kNirentan, odds::kNirenfuku, odds::kKakurenfuku, odds::kSanrentan, odds::kSanrenfuku});
  s.intFunakenRensho = static_cast<qint16>(c.rensho);
  // 42.25 is exact in binary and so a true tie at one decimal. The 42.3 expected below shows that
  // the tie rounds up, where rounding half to even would give 42.2.
  s.FunakenKakuritsu[static_cast<size_t>(c.rensho - 1)] = 42.25;
  // The pointers are in kind order and lead into the state itself, so filling f below changes what
  // ShowFunaken reads.
  YosoFunakenArray* const arrays[] = {&s.FunakenNirentan, &s.FunakenNirenfuku, &s.FunakenKakurenfuku,
                                      &s.FunakenSanrentan, &s.FunakenSanrenfuku};
  YosoFunakenArray& f = *arrays[c.rensho - 1];
  // Kinds 1 to 3 have two boats and a two-digit number, kinds 4 and 5 three of each. Slot 1 stays
  // empty on purpose, to show that slot i is drawn in row i + 2 and that a gap is not closed up.
  f[0] = {static_cast<qint16>(c.rensho <= 3 ? 15 : 152), 12.5f};
  f[2] = {static_cast<qint16>(c.rensho <= 3 ? 26 : 623), 3.0f};

  EXPECT_EQ(shusohyo::ShowFunaken(grd, s), shusohyo::FunakenCaption(c.rensho));
  EXPECT_EQ(grd.RowHeight(0), c.row0);
  EXPECT_EQ(grd.RowHeight(1), c.row1);
  for (int col = 0; col < 7; ++col) EXPECT_EQ(grd.ColWidth(col), c.cols[static_cast<size_t>(col)]) << col;

  const bool soft = c.mode != prediction::Mode::User;  // the soft or the learned method
  const bool two = c.rensho <= 3;
  // Row 1: the race's probability in yellow under a merged label (not in
  // the user method).
  EXPECT_EQ(grd.TextMatrix(1, 1), soft ? u"的中確率"_s : QString());
  // The grid merges neighbouring cells that hold the same text, so the label is repeated across
  // the columns it should span.
  EXPECT_EQ(grd.TextMatrix(1, 5), soft ? u"的中確率"_s : QString());
  EXPECT_EQ(grd.TextMatrix(1, 6), soft ? u"42.3"_s : QString());
  if (soft) {
    // Colours are stored in blue, green, red order, which makes this value yellow and not cyan.
    EXPECT_EQ(Look(grd, 1, 6).fore, 0x00FFFFu);
  }
  // Ticket 1 in row 2 on the boats' colours, ticket 2 empty, ticket 3 in
  // row 4.
  if (two) {
    EXPECT_EQ(grd.TextMatrix(2, 2) + grd.TextMatrix(2, 3) + grd.TextMatrix(2, 4), u"1-5"_s);
    EXPECT_EQ(Look(grd, 2, 4).back, basData::GetTeibanColor(5));
    EXPECT_EQ(Look(grd, 2, 4).fore, basData::GetTeibanForeColor(5));
  } else {
    QString t;
    // The dashes are in columns 2 and 4. They are written even in the layout that gives those
    // columns a width of 0, so the joined text is the same for each method.
    for (int col = 1; col <= 5; ++col) t += grd.TextMatrix(2, col);
    EXPECT_EQ(t, u"1-5-2"_s);
    EXPECT_EQ(Look(grd, 2, 3).back, basData::GetTeibanColor(5));
  }
  EXPECT_EQ(grd.TextMatrix(2, 6), soft ? u"12.5"_s : QString());
  for (int col = 0; col < 7; ++col) EXPECT_EQ(grd.TextMatrix(3, col), QString()) << col;
  EXPECT_EQ(grd.TextMatrix(4, two ? 2 : 1), two ? u"2"_s : u"6"_s);
}

// The learned cases expect the same sizes as the soft ones, since both methods give chances. In
// the user method column 6, which would hold the chances, has a width of 0 and row 1 shrinks to
// 160.
INSTANTIATE_TEST_SUITE_P(
    Cases, TicketLayout,
    testing::Values(
        LayoutCase{"２連単 soft", 1, prediction::Mode::Soft, 350, 360, {300, 0, 360, 200, 360, 0, 600}},
        LayoutCase{"拡連複 user", 3, prediction::Mode::User, 300, 160, {560, 0, 360, 200, 360, 0, 0}},
        LayoutCase{"３連単 soft", 4, prediction::Mode::Soft, 350, 360, {220, 360, 0, 360, 0, 360, 600}},
        LayoutCase{"３連複 user", 5, prediction::Mode::User, 330, 160, {280, 360, 200, 360, 200, 360, 0}},
        LayoutCase{"拡連複 learned", 3, prediction::Mode::Learned, 350, 360, {300, 0, 360, 200, 360, 0, 600}},
        LayoutCase{
            "３連複 learned", 5, prediction::Mode::Learned, 350, 360, {220, 360, 0, 360, 0, 360, 600}}));

TEST(TicketGrid, AKindNotOnSaleFallsBackToTheExactaThenTheQuinella) {
  vt::FlexGrid grd;
  shusohyo::InitFunakenGrid(grd);
  shusohyo::ShusohyoState s;
  s.intFunakenRensho = 4;
  s.blnHatubai = odds::BetKindSet::Of({odds::kNirentan, odds::kNirenfuku});
  s.FunakenNirentan[0] = {12, 30.0f};
  EXPECT_EQ(shusohyo::ShowFunaken(grd, s), u"２連勝単式"_s);
  // ShowFunaken writes the kind it fell back to into the state, so a later call starts from that
  // kind and not from the one first asked for.
  EXPECT_EQ(s.intFunakenRensho, 1);
  EXPECT_EQ(grd.TextMatrix(2, 2), u"1"_s);

  // No kind on sale: the quinella with empty rows; its probability, left
  // from an earlier race in the state, is not shown.
  s.intFunakenRensho = 1;
  s.blnHatubai = {};
  s.FunakenKakuritsu[1] = 55.0;
  EXPECT_EQ(shusohyo::ShowFunaken(grd, s), u"２連勝複式"_s);
  // The quinella ends the fallback although it is not on sale either, so the kind left in the
  // state does not prove that the kind is sold.
  EXPECT_EQ(s.intFunakenRensho, 2);
  for (int r = 2; r < 10; ++r) {
    for (int c = 0; c < 7; ++c) EXPECT_EQ(grd.TextMatrix(r, c), QString()) << r << "," << c;
  }
  EXPECT_EQ(grd.TextMatrix(1, 6), QString());
}

struct NextCase {
  const char* what;
  int from;
  odds::BetKindSet hatubai;
  int next;
};
void PrintTo(const NextCase& c, std::ostream* os) { *os << c.what; }

class BetKindButton : public testing::TestWithParam<NextCase> {};

TEST_P(BetKindButton, MovesToTheNextKindOnSale) {
  shusohyo::ShusohyoState s;
  s.intFunakenRensho = static_cast<qint16>(GetParam().from);
  s.blnHatubai = GetParam().hatubai;
  EXPECT_EQ(shusohyo::NextFunakenRensho(s), GetParam().next);
}

constexpr odds::BetKindSet kAll = odds::BetKindSet::All();
constexpr odds::BetKindSet kNoSanrenfuku = odds::BetKindSet::Of(
    {odds::kNirentan, odds::kNirenfuku, odds::kKakurenfuku, odds::kSanrentan, odds::kTansho, odds::kFukusho});
constexpr odds::BetKindSet kOnlyNirenfuku =
    odds::BetKindSet::Of({odds::kNirenfuku, odds::kTansho, odds::kFukusho});
// None here means none of kinds 1 to 5, the ones the button steps through. Win and place are on
// sale but must not be chosen.
constexpr odds::BetKindSet kNone = odds::BetKindSet::Of({odds::kTansho, odds::kFukusho});

// From 4 without kind 5 the search wraps round to 1. From 2 as the only kind it comes back to 2.
// With nothing to find, the starting kind 3 is returned although it is not on sale.
INSTANTIATE_TEST_SUITE_P(Cases, BetKindButton,
                         testing::Values(NextCase{"1 to 2", 1, kAll, 2}, NextCase{"5 wraps to 1", 5, kAll, 1},
                                         NextCase{"skips ３連複", 4, kNoSanrenfuku, 1},
                                         NextCase{"the only kind stays", 2, kOnlyNirenfuku, 2},
                                         NextCase{"none on sale: kept", 3, kNone, 3}));

}  // namespace
}  // namespace testing_racecard

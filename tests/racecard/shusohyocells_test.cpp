// The race card's cell rules: the mark and memo notices, the link cells and
// what they open, and the tooltips of the pre-race grid. They act on laid
// out grids and the state of a race shown; no database is needed.

#include "racecard/shusohyocells.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "common/basData.h"
#include "common/basFunction.h"
#include "platform/dayserial.h"
#include "racecard/racecard_fixture.h"

namespace testing_racecard {
namespace {

// First days of the use periods of the motors and, on the next line, of the boats. They differ on
// purpose of the tests: a notice or link that takes one date for the other gives a wrong result.
const double kMotorChange = vt::ToSerial(2024, 3, 1);
const double kBoatChange = vt::ToSerial(2023, 6, 1);

// The race shown: venue 4, meeting from 2024-05-10; boat 1 racer 4001
// (motor 11, boat 40, first race day 3 of the meeting) with another race
// (race 9), boat 2 an unregistered racer (motor 12, boat 41), boat 3 empty.
class CellRules : public testing::Test {
 protected:
  CellRules() {
    state_.RaceJyo = kJyo;
    state_.ChangeMotor = kMotorChange;
    state_.ChangeBoat = kBoatChange;
    state_.datShonichi = kDay;
    // SenshuInfo[i] belongs to grid row i + 2, so boat 1 is row 2. The values are racer number,
    // motor, boat, ID of the other race and first race day. Entries 2 to 5 are not set, and the
    // tests count on their numbers being 0.
    state_.SenshuInfo[0] = {4001, 11, 40, basFunction::MakeRaceID(kDay + 2, kJyo, 9), 3};
    // Racer 0 and other race 0 leave row 3 without racer links, while motor 12 and boat 41 still
    // give it motor and boat links.
    state_.SenshuInfo[1] = {0, 12, 41, 0, 1};
  }
  RaceCardGrids grids_;
  shusohyo::ShusohyoState state_;
};

// ---------------------------------------------------------------- notices

TEST_F(CellRules, RacerMarkAndMemoNoticesChangeTheNameCell) {
  vt::FlexGrid& g = grids_.grdShusohyo;
  shusohyo::UpdateMarkRacer(g, state_, 4001, 5);
  shusohyo::UpdateMemoRacer(g, state_, 4001, u"伸び型"_s);
  // Column 3 holds the name. The mark shows as its background colour and the memo as a picture, so
  // either notice can be checked without disturbing the other.
  EXPECT_EQ(Look(g, 2, 3).back, basData::GetMarkColor(5));
  EXPECT_TRUE(Look(g, 2, 3).picture);

  shusohyo::UpdateMarkRacer(g, state_, 4001, 0);
  shusohyo::UpdateMemoRacer(g, state_, 4001, QString());
  // A background of 0 means the cell has no colour of its own, which is also what the cells never
  // marked report.
  EXPECT_EQ(Look(g, 2, 3).back, 0u);
  EXPECT_FALSE(Look(g, 2, 3).picture);

  // Another racer, and the number 0 of an unregistered one, change nothing.
  shusohyo::UpdateMarkRacer(g, state_, 4999, 5);
  // Boat 2 is stored with racer number 0, so a plain comparison of numbers would colour row 3. The
  // loop covers all six boats, row 2 included, because its mark was taken off above.
  shusohyo::UpdateMarkRacer(g, state_, 0, 5);
  for (int r = 2; r <= 7; ++r) EXPECT_EQ(Look(g, r, 3).back, 0u) << r;
}

// A notice names its motor or boat by kind (1 motor, 2 boat), venue, number and start of the use
// period. All four must fit the race shown before a cell changes.
struct MBNoticeCase {
  const char* what;
  qint32 lngMBCode;
  int intJyo, intNumber;
  double datChange;
  int row, col;  // the cell changed; row 0: none
};
// GoogleTest finds this overload through the namespace of the parameter type and prints the case
// by its description instead of its raw bytes.
void PrintTo(const MBNoticeCase& c, std::ostream* os) { *os << c.what; }

class MBNotice : public CellRules, public testing::WithParamInterface<MBNoticeCase> {};

TEST_P(MBNotice, ChangesTheNumberCellOfTheRacesMotorOrBoat) {
  const MBNoticeCase& c = GetParam();
  vt::FlexGrid& g = grids_.grdMotorBoat;
  shusohyo::UpdateMarkMB(g, state_, c.lngMBCode, c.intJyo, c.intNumber, c.datChange, 7);
  shusohyo::UpdateMemoMB(g, state_, c.lngMBCode, c.intJyo, c.intNumber, c.datChange, u"整備"_s);
  for (int r = 2; r <= 7; ++r) {
    // Column 1 holds the motor number and column 6 the boat number. Checking both in every boat
    // row also catches a notice that lands on the wrong kind or on a second row.
    for (int col : {1, 6}) {
      const bool changed = r == c.row && col == c.col;
      EXPECT_EQ(Look(g, r, col).back, changed ? basData::GetMarkColor(7) : 0u) << r << ',' << col;
      EXPECT_EQ(Look(g, r, col).picture, changed) << r << ',' << col;
    }
  }
  // Row 0 stands for no match, so there is no cell whose mark and memo could be taken back.
  if (c.row == 0) return;
  // Mark 0 restores the default colour; an empty memo removes the icon.
  shusohyo::UpdateMarkMB(g, state_, c.lngMBCode, c.intJyo, c.intNumber, c.datChange, 0);
  shusohyo::UpdateMemoMB(g, state_, c.lngMBCode, c.intJyo, c.intNumber, c.datChange, QString());
  EXPECT_EQ(Look(g, c.row, c.col).back, 0u);
  EXPECT_FALSE(Look(g, c.row, c.col).picture);
}

// Each case without a cell spoils one part of the key. Boat 40 with the motors' date, for example,
// has the right number but the wrong period. Motor number 0 would match the unset entries if 0
// counted as a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, MBNotice,
    testing::Values(MBNoticeCase{"motor 12", 1, kJyo, 12, kMotorChange, 3, 1},
                    MBNoticeCase{"boat 40", 2, kJyo, 40, kBoatChange, 2, 6},
                    MBNoticeCase{"motor of another venue", 1, 5, 12, kMotorChange, 0, 0},
                    MBNoticeCase{"motor of another period", 1, kJyo, 12, kMotorChange - 365, 0, 0},
                    MBNoticeCase{"boat date of a motor", 2, kJyo, 40, kMotorChange, 0, 0},
                    MBNoticeCase{"motor not in the race", 1, kJyo, 13, kMotorChange, 0, 0},
                    MBNoticeCase{"number 0 of the empty boat", 1, kJyo, 0, kMotorChange, 0, 0}));

// ---------------------------------------------------------------- links

TEST_F(CellRules, TheNameOfARegisteredRacerOpensHisDataOverTheStatisticsPeriod) {
  EXPECT_TRUE(shusohyo::IsSenshuLink(state_, 2, 3));
  EXPECT_FALSE(shusohyo::IsSenshuLink(state_, 3, 3));  // unregistered
  EXPECT_FALSE(shusohyo::IsSenshuLink(state_, 4, 3));  // empty boat
  EXPECT_FALSE(shusohyo::IsSenshuLink(state_, 2, 4));
  EXPECT_FALSE(shusohyo::IsSenshuLink(state_, 1, 3));

  const std::optional<shusohyo::LinkTarget> t = shusohyo::SenshuLinkTarget(state_, 2, 3);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->strKind, ViewOpeners::kRacerData);
  EXPECT_EQ(t->args.intSenshuID, 4001);
  // The period starts on the first of the month five months before the meeting's first day:
  // 2024-05-10 gives 2023-12-01.
  EXPECT_EQ(t->args.datKikanFrom.value(), vt::ToSerial(2023, 12, 1));
  // The end follows the racer's own first race day, not the start of the meeting: day 3 is
  // 2024-05-12, so the period ends on 2024-05-11.
  EXPECT_EQ(t->args.datKikanTo.value(), vt::ToSerial(2024, 5, 11));  // the day before day 3
  // A cell that is no link has no target, so the result has to be tested before it is used.
  EXPECT_FALSE(shusohyo::SenshuLinkTarget(state_, 3, 3).has_value());
}

TEST_F(CellRules, TheOtherRaceOpensItsRaceCard) {
  EXPECT_TRUE(shusohyo::IsSenshuLink(state_, 2, 18));
  // Column 18 is a link only when the entry has the ID of another race; boat 2 has 0 there.
  EXPECT_FALSE(shusohyo::IsSenshuLink(state_, 3, 18));
  const std::optional<shusohyo::LinkTarget> t = shusohyo::SenshuLinkTarget(state_, 2, 18);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->strKind, ViewOpeners::kShusohyo);
  EXPECT_EQ(t->args.lngRaceID, basFunction::MakeRaceID(kDay + 2, kJyo, 9));
}

TEST_F(CellRules, MotorAndBoatCellsOpenTheirDataOverTheUsePeriod) {
  // Row 3 is the unregistered racer's: motor and boat links depend on their own numbers and not on
  // the racer number.
  for (int c = 1; c <= 9; ++c) {
    EXPECT_TRUE(shusohyo::IsMotorBoatLink(state_, 3, c)) << c;
    EXPECT_FALSE(shusohyo::IsMotorBoatLink(state_, 4, c)) << c;  // empty boat
    EXPECT_FALSE(shusohyo::IsMotorBoatLink(state_, 1, c)) << c;
  }
  EXPECT_FALSE(shusohyo::IsMotorBoatLink(state_, 3, 0));

  // Column 4 is not the number column, yet it leads to motor 12 of the same row.
  const std::optional<shusohyo::LinkTarget> motor = shusohyo::MotorBoatLinkTarget(state_, 3, 4);
  ASSERT_TRUE(motor.has_value());
  EXPECT_EQ(motor->strKind, ViewOpeners::kMotorBoatData);
  EXPECT_EQ(motor->args.intMotorBoat, 1);
  EXPECT_EQ(motor->args.intJyo, kJyo);
  EXPECT_EQ(motor->args.intNumber, 12);
  EXPECT_EQ(motor->args.datChange.value(), kMotorChange);
  EXPECT_EQ(motor->args.datKikanFrom.value(), kMotorChange);
  // Unlike the racer's period, this one ends the day before the meeting starts, 2024-05-09,
  // whatever the first race day of the entrant.
  EXPECT_EQ(motor->args.datKikanTo.value(), kDay - 1);

  const std::optional<shusohyo::LinkTarget> boat = shusohyo::MotorBoatLinkTarget(state_, 2, 6);
  ASSERT_TRUE(boat.has_value());
  EXPECT_EQ(boat->args.intMotorBoat, 2);
  EXPECT_EQ(boat->args.intNumber, 40);
  EXPECT_EQ(boat->args.datChange.value(), kBoatChange);
  EXPECT_EQ(boat->args.datKikanFrom.value(), kBoatChange);
  EXPECT_EQ(boat->args.datKikanTo.value(), kDay - 1);
}

TEST_F(CellRules, TheLinkPointerShowsOnlyOverALink) {
  vt::FlexGrid& g = grids_.grdShusohyo;
  shusohyo::SetLinkPointer(g, shusohyo::IsSenshuLink(state_, 2, 3));
  EXPECT_EQ(g.MousePointer(), vt::flexCustom);
  // The pointer was custom before this call, so the check shows that leaving a link restores the
  // default.
  shusohyo::SetLinkPointer(g, shusohyo::IsSenshuLink(state_, 3, 3));
  EXPECT_EQ(g.MousePointer(), vt::flexDefault);
}

// ---------------------------------------------------------------- tooltips

const QString kPropellerTip =
    u"[新：新しいプロペラ], [Y：Y型プロペラ  N：N型プロペラ  太字：交換  赤字：新品交換], [〇：選手持ちペラ交換]"_s;

// An empty tip means that the cell shows none; Qt compares a null and an empty QString as equal.
struct TipCase {
  int row, col;
  QString tip;
};
void PrintTo(const TipCase& c, std::ostream* os) { *os << '(' << c.row << ',' << c.col << ')'; }

class InputTip : public CellRules, public testing::WithParamInterface<TipCase> {};

// Boat 1's row holds the propeller "新" and a cylinder change.
TEST_P(InputTip, NamesThePropellerOrThePart) {
  // Column 6 is the propeller and column 9 the cylinder. Only these two cells of the boat rows get
  // text, so every other boat cell asked for is empty.
  vt::FlexGrid& g = grids_.grdInputData;
  g.SetTextMatrix(2, 6, u"新"_s);
  g.SetTextMatrix(2, 9, u"○"_s);
  EXPECT_EQ(shusohyo::InputDataToolTip(g, GetParam().row, GetParam().col), GetParam().tip);
}

// Header cells of row 1 name their part whatever the boats hold, but a boat cell needs text: (2,9)
// gives a tip and (2,10) none. Row 8 lies below the last boat, and row -1 and column 15 are
// outside the cells with tips; they must give an empty tip too.
INSTANTIATE_TEST_SUITE_P(Cases, InputTip,
                         testing::Values(TipCase{0, 6, kPropellerTip}, TipCase{0, 7, QString()},
                                         TipCase{0, 14, QString()}, TipCase{1, 6, kPropellerTip},
                                         TipCase{1, 7, u"ピストンリング"_s}, TipCase{1, 11, u"ギヤケース"_s},
                                         TipCase{1, 14, u"キャリアボデー"_s}, TipCase{1, 5, QString()},
                                         TipCase{2, 6, kPropellerTip}, TipCase{2, 9, u"シリンダ"_s},
                                         TipCase{2, 10, QString()}, TipCase{3, 6, QString()},
                                         TipCase{8, 6, QString()}, TipCase{-1, 6, QString()},
                                         TipCase{1, 15, QString()}));

TEST_F(CellRules, TheTooltipIsSetOnlyWhenTheMouseEntersAnotherCell) {
  vt::FlexGrid& g = grids_.grdInputData;
  // Remembers the last cell between calls, so the same object has to be passed each time.
  shusohyo::TipCell tipCell;
  shusohyo::UpdateInputDataToolTip(g, tipCell, 1, 11);
  EXPECT_EQ(g.ToolTipText(), u"ギヤケース"_s);

  // A text put in by hand makes a second write visible: had the repeated call for (1,11) set the
  // tip again, this text would be gone.
  g.SetToolTipText(u"unchanged"_s);
  shusohyo::UpdateInputDataToolTip(g, tipCell, 1, 11);
  EXPECT_EQ(g.ToolTipText(), u"unchanged"_s);

  shusohyo::UpdateInputDataToolTip(g, tipCell, 1, 12);
  EXPECT_EQ(g.ToolTipText(), u"キャブレター"_s);
  // Only the row changes here, which already counts as another cell. As (0,12) has no tip, the old
  // one must be cleared.
  shusohyo::UpdateInputDataToolTip(g, tipCell, 0, 12);
  EXPECT_EQ(g.ToolTipText(), QString());
}

}  // namespace
}  // namespace testing_racecard

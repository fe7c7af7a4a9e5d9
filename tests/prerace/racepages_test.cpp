/*
 * Checks the functions that read the pre-race and result pages of a race, using pages built in
 * memory. A test takes a page builder that starts out sound, changes a few cells, renders it with
 * Page() and passes the HTML through sitepage::Page to a reader. It then compares the figures
 * handed out, or the error that Raised caught. Output variables are often given odd values
 * beforehand, such as 99, 77 or -1, so that a reader which writes something before refusing a page
 * is noticed. Near the end, mutated and oversized pages go through the same readers, and the
 * text-to-code lookups are checked directly.
 */
#include "prerace/racepages.h"
#include "data/sitepage.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "common/basData.h"
#include "common/basFunction.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "support/mutations.h"
#include "support/preracepages.h"
#include "support/raised.h"

using namespace Qt::StringLiterals;

namespace {

// The direction the wind of a compass wind code blows from, in degrees
// clockwise from north (0 .. 337.5); -1 for 無風 (1) and any other code.
double GetFuiDegrees(int code) {
  // Looks the code up backwards by trying the sixteen compass points in turn. Point 1 is north and
  // gives 0 degrees, and each further point adds 22.5, so a code found at point 15 gives 22.5 * 14
  // = 315.
  for (int point = 1; point <= 16; ++point) {
    if (basData::GetFuiCode(point) == code) return 22.5 * (point - 1);
  }
  // A negative value lies outside the range of directions, so callers can test for >= 0. No wind
  // ends up here too and has to be allowed for separately.
  return -1;
}

using prerace::BeforeInfoTable;
using prerace::InputZenhan;
using prerace::NullInt;
using testsupport::BeforeInfoPage;
using testsupport::RaceResultPage;
using testsupport::Raised;

// This text is compared as a whole, while kResultError is compared as the start of a longer
// message: the result reader adds a line break and more text after it.
const QString kBeforeError = u"'直前情報' ページの読み込みに失敗しました。"_s;
const QString kResultError = u"'レース結果' ページの読み込みに失敗しました。"_s;

// For figures the test expects to be there. Where a null is possible or expected, the tests ask
// Missing or hasValue first.
qint32 V(const NullInt& n) { return n.value(); }
bool Missing(const NullInt& n) { return !n.hasValue(); }

// ------------------------------------------------------------ pre-race page

TEST(BeforeInfo, ReadsEveryBoatsFigures) {
  // Arrays are indexed from 0 and boats are numbered from 1, so boats[2] is boat 3. The same shift
  // holds in the table that is read back.
  BeforeInfoPage page;
  page.boats[2].strPropeller = u"新"_s;
  // The site's labels, a count in full-width digits as it writes them.
  page.boats[2].parts = {u"リング×２"_s, u"ピストン"_s, u"キャリボ"_s};
  page.boats[4].blnMiss = true;
  BeforeInfoTable t;
  EXPECT_TRUE(prerace::ReadBeforeInfo(sitepage::Page(page.Page()), 2, t));
  EXPECT_EQ(t.intValid, 6);
  const auto& b3 = t.boats[2];
  // Weights, adjustments and tilts are held in tenths and times in hundredths: 520 is 52.0 kg, -5
  // is a tilt of -0.5, and 683 is the 6.83 that strTenji keeps as text.
  EXPECT_EQ(V(b3.Taiju), 520);
  EXPECT_EQ(V(b3.TaijuChosei), 5);
  EXPECT_EQ(b3.strTenji, u"6.83"_s);
  EXPECT_EQ(V(b3.TenjiTime), 683);
  EXPECT_EQ(V(b3.Tilt), -5);
  EXPECT_EQ(V(b3.Propeller), 2);
  // One slot for each kind of part. The 2 comes from the full-width count in リング×２, the two 1s
  // from the labels without a count, and parts not listed are 0, not null.
  const prerace::Buhin parts{2, 1, 0, 0, 0, 0, 0, 1};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(V(b3.Parts[i]), V(parts[i])) << "part " << i + 1;
  EXPECT_EQ(V(t.boats[0].Propeller), 0);
  EXPECT_TRUE(t.boats[4].blnKetsujo);
  EXPECT_FALSE(t.boats[3].blnKetsujo);
  // The course is the place of the boat's row in the start exhibition, counted from 1. The timing
  // beside it is in hundredths of a second.
  EXPECT_EQ(t.boats[5].intSTenjiCourse, 6);
  EXPECT_EQ(V(t.boats[5].STenjiST), 10);
}

TEST(BeforeInfo, AnItemWithoutAPartKeywordRaisesAndLeavesTheTable) {
  BeforeInfoPage page;
  // 新 is what the propeller cell holds for a new propeller, but 新品 in the list of parts matches no
  // part label. The item is refused, not skipped.
  page.boats[1].parts = {u"新品"_s};
  BeforeInfoTable t;
  // No page can give 99 valid boats, so finding it unchanged after the error shows that the reader
  // did not write its count before refusing.
  t.intValid = 99;
  const auto [number, text] = Raised([&] { prerace::ReadBeforeInfo(sitepage::Page(page.Page()), 2, t); });
  EXPECT_EQ(number, vt::ErrPage);
  EXPECT_EQ(text, kBeforeError);
  EXPECT_EQ(t.intValid, 99);
}

TEST(BeforeInfo, NoExhibitionYetGivesFalseAndNoTiltUnderZero) {
  BeforeInfoPage page;
  // Alternates the two ways a page shows that no time is there: boats 1, 3 and 5 get 0.00, and
  // boats 2, 4 and 6 a blank cell. Neither counts as an invalid text, or six of them would raise.
  for (int b = 0; b < 6; ++b) page.boats[b].strTenji = b % 2 ? u"&nbsp;"_s : u"0.00"_s;
  BeforeInfoTable t;
  EXPECT_FALSE(prerace::ReadBeforeInfo(sitepage::Page(page.Page()), 2, t));
  EXPECT_EQ(t.intValid, 0);
  // The two forms differ in their effect on the tilt. With 0.00 the tilt is dropped to null
  // although the page shows one, while a blank time leaves the tilt of -0.5 in place.
  EXPECT_TRUE(Missing(t.boats[0].Tilt));
  EXPECT_EQ(V(t.boats[1].Tilt), -5);
  EXPECT_TRUE(t.boats[1].strTenji.isEmpty());
}

TEST(BeforeInfo, WithoutAWeightThereIsNoAdjustment) {
  BeforeInfoPage page;
  page.boats[0].strAdjust = u"&nbsp;"_s;
  page.boats[1].strAdjust = u"&nbsp;"_s;
  page.boats[1].strWeight = u"&nbsp;"_s;
  BeforeInfoTable t;
  prerace::ReadBeforeInfo(sitepage::Page(page.Page()), 2, t);
  // Boat 1 still has a weight, so its blank adjustment means an adjustment of 0. Boat 2 has
  // neither, and there both figures are null: an adjustment is given just where there is a weight
  // to adjust.
  EXPECT_EQ(V(t.boats[0].TaijuChosei), 0);
  EXPECT_FALSE(Missing(t.boats[0].TaijuChosei));
  EXPECT_TRUE(Missing(t.boats[1].Taiju));
  EXPECT_TRUE(Missing(t.boats[1].TaijuChosei));
}

struct InvalidCase {
  QStringList texts;  // exhibition cells of boats 1.., the rest keep theirs
  bool blnRaises;
};
// GoogleTest finds PrintTo by the namespace of its argument, so it has to stand beside the type.
// It makes a failing case show its texts instead of raw bytes. The other case types here do the
// same.
void PrintTo(const InvalidCase& c, std::ostream* os) { *os << c.texts.join(u',').toStdString(); }

class BeforeInvalid : public testing::TestWithParam<InvalidCase> {};

TEST_P(BeforeInvalid, MoreThanTwoInvalidTextsMakeThePageUnusable) {
  BeforeInfoPage page;
  // The texts fill the boats from boat 1 on. The remaining boats keep their valid times, so the
  // number of invalid cells is fixed by the case alone.
  for (int i = 0; i < GetParam().texts.size(); ++i) page.boats[i].strTenji = GetParam().texts[i];
  BeforeInfoTable t;
  const auto [number, text] = Raised([&] { prerace::ReadBeforeInfo(sitepage::Page(page.Page()), 2, t); });
  // Raised gives the number 0 when nothing was raised, so one comparison covers both kinds of
  // case.
  EXPECT_EQ(number, GetParam().blnRaises ? vt::ErrPage : 0);
}

// The limit lies between two and three. Two cells of "-" are tolerated, and adding 10.05 to them
// raises, so 10.05 counts as invalid as well. In the last case the blank and 0.00 do not count,
// which leaves at most two invalid texts among the four.
INSTANTIATE_TEST_SUITE_P(
    Texts, BeforeInvalid,
    testing::Values(InvalidCase{{u"-"_s, u"-"_s, u"-"_s}, true}, InvalidCase{{u"-"_s, u"-"_s}, false},
                    InvalidCase{{u"10.05"_s, u"-"_s, u"-"_s}, true},
                    InvalidCase{{u"5.79"_s, u"10.05"_s, u"&nbsp;"_s, u"0.00"_s}, false}));

TEST(BeforeInfo, TenPointZeroFiveIsNoValidTime) {
  BeforeInfoPage page;
  page.boats[0].strTenji = u"10.05"_s;
  BeforeInfoTable t;
  prerace::ReadBeforeInfo(sitepage::Page(page.Page()), 2, t);
  // One invalid time is below the limit, so the page is still read. The other five boats are
  // counted, and the boat concerned gets a null time, not 1005.
  EXPECT_EQ(t.intValid, 5);
  EXPECT_TRUE(Missing(t.boats[0].TenjiTime));
}

// Every cell read is one the site writes: anything else makes the page
// unusable, with the reader's text, and hands nothing out.
struct NotTheSitesCase {
  const char* label;
  // Applied to a page that would otherwise be read, so the refusal can be traced to the one cell
  // it changes.
  std::function<void(BeforeInfoPage&)> change;
};
void PrintTo(const NotTheSitesCase& c, std::ostream* os) { *os << c.label; }
class BeforeNotTheSites : public testing::TestWithParam<NotTheSitesCase> {};

TEST_P(BeforeNotTheSites, RefusesThePage) {
  BeforeInfoPage page;
  GetParam().change(page);
  BeforeInfoTable t;
  t.intValid = 99;
  // Number and text are compared together as a pair. The cast matters because std::make_pair takes
  // its type from its arguments, and both sides need the same pair type.
  EXPECT_EQ(Raised([&] { prerace::ReadBeforeInfo(sitepage::Page(page.Page()), 2, t); }),
            std::make_pair(static_cast<qint32>(vt::ErrPage), kBeforeError));
  EXPECT_EQ(t.intValid, 99);
}

// Most of these are near misses of texts that are read elsewhere. ピストン alone counts as one part,
// but once × is written a count of at least 1 in digits must follow. 晴 and 曇り are known weathers,
// while 晴れ and 曇 are refused, so a text that merely resembles a known one is not taken for it.
INSTANTIATE_TEST_SUITE_P(
    Cells, BeforeNotTheSites,
    testing::Values(
        NotTheSitesCase{"a part's long name", [](BeforeInfoPage& p) { p.boats[1].parts = {u"ピストンリング"_s}; }},
        NotTheSitesCase{"a part without its count", [](BeforeInfoPage& p) { p.boats[1].parts = {u"ピストン×"_s}; }},
        NotTheSitesCase{"a part counted 0", [](BeforeInfoPage& p) { p.boats[1].parts = {u"ピストン×０"_s}; }},
        NotTheSitesCase{"a part counted by a word", [](BeforeInfoPage& p) { p.boats[1].parts = {u"ピストン×二"_s}; }},
        NotTheSitesCase{"a weight without its unit", [](BeforeInfoPage& p) { p.boats[0].strWeight = u"52.0"_s; }},
        NotTheSitesCase{"a weight of two decimals", [](BeforeInfoPage& p) { p.boats[0].strWeight = u"52.05kg"_s; }},
        NotTheSitesCase{"a tilt with a plus sign", [](BeforeInfoPage& p) { p.boats[0].strTilt = u"+0.5"_s; }},
        NotTheSitesCase{"an adjustment in full-width digits",
                        [](BeforeInfoPage& p) { p.boats[0].strAdjust = u"０.５"_s; }},
        NotTheSitesCase{"a propeller other than 新", [](BeforeInfoPage& p) { p.boats[0].strPropeller = u"旧"_s; }},
        NotTheSitesCase{"a weather the site does not name", [](BeforeInfoPage& p) { p.weather.strWeather = u"晴れ"_s; }},
        NotTheSitesCase{"曇 alone", [](BeforeInfoPage& p) { p.weather.strWeather = u"曇"_s; }},
        NotTheSitesCase{"a wind in tenths", [](BeforeInfoPage& p) { p.weather.strWind = u"3.5m"_s; }},
        NotTheSitesCase{"a wave without its unit", [](BeforeInfoPage& p) { p.weather.strWave = u"3"_s; }},
        NotTheSitesCase{"a figure placeholder", [](BeforeInfoPage& p) { p.weather.strWind = u"-m"_s; }}));

// An exhibition that was cancelled: no exhibition time, but the tilt of
// every boat that starts (the page before the exhibition shows neither).
struct ChushiCase {
  const char* label;
  // Runs after the times of all six boats have been blanked, so a case can put one back.
  std::function<void(BeforeInfoPage&)> change;
  bool blnChushi;
};
void PrintTo(const ChushiCase& c, std::ostream* os) { *os << c.label; }
class ExhibitionCancelled : public testing::TestWithParam<ChushiCase> {};

TEST_P(ExhibitionCancelled, IsToldByTheTiltsWithoutTimes) {
  BeforeInfoPage page;
  // This has to come before the change below. The other way round it would wipe out the 6.80 of
  // the last case, which would then look like a cancelled exhibition.
  for (auto& boat : page.boats) boat.strTenji = u"&nbsp;"_s;
  GetParam().change(page);
  BeforeInfoTable t;
  // The result is false in each of these cases, even with one time present, so it does not tell a
  // cancelled exhibition from one still to come. blnTenjiChushi carries that difference.
  EXPECT_FALSE(prerace::ReadBeforeInfo(sitepage::Page(page.Page()), 2, t));
  EXPECT_EQ(t.blnTenjiChushi, GetParam().blnChushi);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ExhibitionCancelled,
    testing::Values(ChushiCase{"every tilt", [](BeforeInfoPage&) {}, true},
                    ChushiCase{"no tilt yet",
                               [](BeforeInfoPage& p) {
                                 // Blank times together with blank tilts are the page before the
                                 // exhibition, so nothing is reported as cancelled.
                                 for (auto& boat : p.boats) boat.strTilt = u"&nbsp;"_s;
                               },
                               false},
                    ChushiCase{"one boat's tilt missing", [](BeforeInfoPage& p) { p.boats[3].strTilt = u"&nbsp;"_s; },
                               false},
                    ChushiCase{"a scratched boat without its tilt",
                               [](BeforeInfoPage& p) {
                                 // The same blank tilt as in the case before, but here the boat is
                                 // scratched. It does not start, so its tilt is not waited for,
                                 // and the five others are enough to tell the cancellation.
                                 p.boats[3].strTilt = u"&nbsp;"_s;
                                 p.boats[3].blnMiss = true;
                               },
                               true},
                    ChushiCase{"one exhibition time", [](BeforeInfoPage& p) { p.boats[0].strTenji = u"6.80"_s; },
                               false}));

struct StartCase {
  QString strTiming;
  // Timings are in hundredths of a second, below zero for a flying start, and null where the cell
  // gives no figure.
  NullInt expected;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.strTiming.toStdString(); }

class StartExhibition : public testing::TestWithParam<StartCase> {};

TEST_P(StartExhibition, ReadsTheTimingOfTheBoatInItsCourse) {
  BeforeInfoPage page;
  // The order of the rows gives the courses: boat 4 is in course 1 and boat 2 in course 2. The
  // numbers differ on purpose, so that mixing up boat and course would show.
  page.starts = {{u"4"_s, u".10"_s}, {u"2"_s, GetParam().strTiming}};
  BeforeInfoTable t;
  prerace::ReadBeforeInfo(sitepage::Page(page.Page()), 2, t);
  EXPECT_EQ(t.boats[1].intSTenjiCourse, 2);
  // The expected value may itself be null, so the two are compared as NullInt without taking a
  // value out first.
  EXPECT_TRUE(t.boats[1].STenjiST.same(GetParam().expected));
  EXPECT_EQ(t.boats[3].intSTenjiCourse, 1);
  // A boat without a row in the start exhibition has course 0, not null.
  EXPECT_EQ(t.boats[0].intSTenjiCourse, 0);
}

// F.03 is three hundredths too early and gives -3. F without a figure gives -32768, the lowest
// value of the field, which keeps it apart from any measured start. L and a blank cell both give
// null, so they can't be told apart afterwards.
INSTANTIATE_TEST_SUITE_P(Timings, StartExhibition,
                         testing::Values(StartCase{u"F"_s, -32768}, StartCase{u"F.03"_s, -3},
                                         StartCase{u".12"_s, 12}, StartCase{u"L"_s, NullInt::Null()},
                                         StartCase{u"&nbsp;"_s, NullInt::Null()}));

TEST(StartExhibitionRule, RuleOneDoesNotReadIt) {
  BeforeInfoPage page;
  page.starts = {{u"9"_s, u"x"_s}};  // would raise when read
  BeforeInfoTable t;
  // The second argument chooses the rule. With 1 the start exhibition is skipped, so its bad row
  // does not disturb the rest of the page, and the reader still returns true.
  EXPECT_TRUE(prerace::ReadBeforeInfo(sitepage::Page(page.Page()), 1, t));
  for (const auto& b : t.boats) {
    EXPECT_EQ(b.intSTenjiCourse, 0);
    EXPECT_TRUE(Missing(b.STenjiST));
  }
}

TEST(StartExhibitionRule, ARowWithoutTheMarkerStillCountsACourse) {
  BeforeInfoPage page;
  // The null string leaves the first row without a boat number. Courses are counted by rows and
  // not by boats found, so boat 5 in the second row is in course 2.
  page.starts = {{QString(), u".10"_s}, {u"5"_s, u".20"_s}};
  BeforeInfoTable t;
  prerace::ReadBeforeInfo(sitepage::Page(page.Page()), 2, t);
  EXPECT_EQ(t.boats[4].intSTenjiCourse, 2);
  EXPECT_EQ(V(t.boats[4].STenjiST), 20);
}

struct BadStartCase {
  // The finished HTML and not a change to a builder, because some cases remove markup that the
  // builder has no field for.
  QString strPage;
  QString strWhy;
};
void PrintTo(const BadStartCase& c, std::ostream* os) { *os << c.strWhy.toStdString(); }

class StartExhibitionBad : public testing::TestWithParam<BadStartCase> {};

TEST_P(StartExhibitionBad, Raises) {
  BeforeInfoTable t;
  EXPECT_EQ(Raised([&] { prerace::ReadBeforeInfo(sitepage::Page(GetParam().strPage), 2, t); }).first, vt::ErrPage);
}

BeforeInfoPage WithStart(const QString& number, const QString& timing) {
  BeforeInfoPage page;
  // Replaces all the rows by a single one, so the row under test is in course 1 and no other row
  // can be the cause of the error.
  page.starts = {{number, timing}};
  return page;
}

// The calls to replace change each occurrence in the rendered page. They remove a marker the
// reader looks for, so a page whose layout is not recognised is refused and not read as having no
// figures.
INSTANTIATE_TEST_SUITE_P(
    Pages, StartExhibitionBad,
    testing::Values(BadStartCase{WithStart(u"7"_s, u".10"_s).Page(), u"boat 7"_s},
                    BadStartCase{WithStart(u"1"_s, u"Fx"_s).Page(), u"F with no number"_s},
                    BadStartCase{
                        WithStart(u"1"_s, u".10"_s).Page().replace(u"table1_boatImage1Time"_s, u"x"_s),
                        u"no timing cell"_s},
                    BadStartCase{WithStart(u"1"_s, u"K"_s).Page(), u"a timing the site does not write"_s},
                    BadStartCase{[] {
                                   BeforeInfoPage page;
                                   // Boat 1 already has the row of course 1 on an unchanged page,
                                   // so the fourth row names it again. A lambda called on the spot
                                   // is used because the change needs statements of its own.
                                   page.starts[3].strNumber = u"1"_s;
                                   return page.Page();
                                 }(),
                                 u"boat 1 in two courses"_s},
                    BadStartCase{BeforeInfoPage().Page().replace(u"スタート展示"_s, u"x"_s), u"no heading"_s},
                    BadStartCase{BeforeInfoPage().Page().replace(u"調整重量"_s, u"x"_s), u"no blocks"_s}));

// ----------------------------------------------- earlier race's pre-race page

TEST(ZenhanBeforeInfo, TakesTheRacersBlockAndItsRank) {
  BeforeInfoPage page;
  page.boats[0].strTenji = u"6.70"_s;
  // The fastest time of the page belongs to a boat that does not start. If it were ranked, boats 1
  // and 4 with 6.70 would both come second.
  page.boats[1].strTenji = u"6.60"_s;  // scratched: not ranked
  page.boats[1].blnMiss = true;
  page.boats[2].strTenji = u"6.75"_s;
  page.boats[3].strTenji = u"6.70"_s;
  page.boats[3].strWeight = u"50.5kg"_s;
  page.boats[3].parts = {u"ギヤ×１"_s};
  InputZenhan z;
  // Teiban is an input: it names the boat whose block is read into z, and has to be set before the
  // call.
  z.Teiban = 4;
  EXPECT_TRUE(prerace::ReadZenhanBeforeInfo(sitepage::Page(page.Page()), z));
  EXPECT_EQ(V(z.TenjiTime), 670);
  EXPECT_EQ(V(z.TenjiJuni), 1);  // shares 6.70 with boat 1
  EXPECT_EQ(V(z.Taiju), 505);
  EXPECT_EQ(V(z.Parts[4]), 1);
  z.Teiban = 3;
  prerace::ReadZenhanBeforeInfo(sitepage::Page(page.Page()), z);
  // Equal times share a rank and use up the following one. Boats 1 and 4 are both first with 6.70,
  // so boat 3 with 6.75 is third, not second.
  EXPECT_EQ(V(z.TenjiJuni), 3);
}

TEST(ZenhanBeforeInfo, AScratchedBoatHasNoTimeNorRank) {
  BeforeInfoPage page;
  page.boats[2].blnMiss = true;
  InputZenhan z;
  z.Teiban = 3;
  // A rank left over from before. The reader has to overwrite it with null, or a record used twice
  // would keep the rank of an earlier read.
  z.TenjiJuni = 2;
  prerace::ReadZenhanBeforeInfo(sitepage::Page(page.Page()), z);
  EXPECT_TRUE(Missing(z.TenjiTime));
  EXPECT_TRUE(Missing(z.TenjiJuni));
}

TEST(ZenhanBeforeInfo, RaisesItsOwnText) {
  BeforeInfoPage page;
  page.boats[0].parts = {u"新品"_s};
  InputZenhan z;
  z.Teiban = 1;
  // An earlier race's page goes through a reader with its own message, which lets the user see
  // which of the two pre-race pages failed.
  EXPECT_EQ(Raised([&] { prerace::ReadZenhanBeforeInfo(sitepage::Page(page.Page()), z); }).second,
            u"'直前情報 (前半成績)' ページの読み込みに失敗しました。"_s);
}

// -------------------------------------------------------------- result page

TEST(RaceResult, ReadsTheRacersFinish) {
  RaceResultPage page;
  // A row holds finish, boat and time. Boats 1 and 3 change places here and boat 2 stays second,
  // so each boat and each place still occurs once, as the reader demands.
  page.rows[2] = {u"１"_s, u"3"_s, u"1'49\"5"_s};
  page.rows[0] = {u"３"_s, u"1"_s, u" "_s};
  // The same exchange in the start table, where the position is the course: boat 3 starts from
  // course 1 and boat 1 from course 3.
  page.starts[0] = {u"3"_s, u".15　まくり"_s};
  page.starts[2] = {u"1"_s, u".13　"_s};
  InputZenhan z;
  z.Teiban = 3;
  int chakujun = -1;
  EXPECT_TRUE(prerace::ReadRaceResult(sitepage::Page(page.Page()), z, chakujun));
  EXPECT_EQ(chakujun, 1);
  EXPECT_EQ(V(z.ChakujunShosai), 1);
  // Race times are in tenths of a second: 1'49"5 is 60 + 49.5 = 109.5 seconds, hence 1095.
  EXPECT_EQ(V(z.RaceTime), 1095);
  EXPECT_EQ(V(z.ShinnyuCourse), 1);
  EXPECT_EQ(V(z.STiming), 15);
  EXPECT_EQ(V(z.Kimarite), 2);
  EXPECT_EQ(V(z.SJuni), 4);  // .12, .13 and .14 come before it; boat 5 shares .15
  EXPECT_FALSE(z.Ketsujo);
  // The same record is read into again for another boat. Boat 1 shows neither a time nor a
  // technique, so the 1095 and the 2 left by boat 3 must have been replaced by null.
  z.Teiban = 1;
  prerace::ReadRaceResult(sitepage::Page(page.Page()), z, chakujun);
  EXPECT_EQ(chakujun, 3);
  EXPECT_TRUE(Missing(z.RaceTime));
  EXPECT_EQ(V(z.ShinnyuCourse), 3);
  EXPECT_TRUE(Missing(z.Kimarite));
}

// The start cell holds the timing and, for the winner, the winning technique
// after it: the site writes ".08&nbsp;&nbsp;&nbsp; 逃げ", and any run of
// blanks is one blank on the plain page. A cell without a technique shows
// the timing alone.
struct StartCellCase {
  const char* name;
  // The cell as it stands in the HTML, entities and line breaks included, since it goes into the
  // page unchanged.
  const char16_t* cell;
  int timing;
  int kimarite;  // 0: none
};
void PrintTo(const StartCellCase& c, std::ostream* os) { *os << c.name; }
class StartCell : public testing::TestWithParam<StartCellCase> {};

TEST_P(StartCell, SplitsTheTimingFromTheTechnique) {
  RaceResultPage page;
  page.rows[2] = {u"１"_s, u"3"_s, u"1'49\"5"_s};
  page.rows[0] = {u"３"_s, u"1"_s, u" "_s};
  page.starts[0] = {u"3"_s, QString::fromUtf16(GetParam().cell)};
  page.starts[2] = {u"1"_s, u".13　"_s};
  InputZenhan z;
  z.Teiban = 3;
  int chakujun = -1;
  // An ASSERT, because without a result z would not have been filled and the checks below would
  // look at figures that are not there.
  ASSERT_TRUE(prerace::ReadRaceResult(sitepage::Page(page.Page()), z, chakujun));
  EXPECT_EQ(V(z.STiming), GetParam().timing);
  if (GetParam().kimarite == 0) {
    EXPECT_TRUE(Missing(z.Kimarite));
  } else {
    EXPECT_EQ(V(z.Kimarite), GetParam().kimarite);
  }
}

// Whatever blank stands between the two, the cell splits the same way, and a blank with nothing
// after it means no technique, not an error. Other characters in that place, such as question
// marks, are refused by the cases of RaceResultBad.
INSTANTIATE_TEST_SUITE_P(Separators, StartCell,
                         testing::Values(StartCellCase{"the site's no-break spaces and blank",
                                                       u".15&nbsp;&nbsp;&nbsp; \n まくり\n", 15, 2},
                                         StartCellCase{"the site's blanks, no technique",
                                                       u".07&nbsp;&nbsp;&nbsp; \n &nbsp;\n", 7, 0},
                                         StartCellCase{"a flying start", u"F.03&nbsp;&nbsp;&nbsp; &nbsp;", -3,
                                                       0},
                                         StartCellCase{"no blank after the timing", u".07", 7, 0},
                                         StartCellCase{"full-width blank", u".15　まくり", 15, 2},
                                         StartCellCase{"thin space", u".15\u2009まくり", 15, 2},
                                         StartCellCase{"no-break space", u".15\u00A0まくり", 15, 2},
                                         StartCellCase{"figure space", u".15\u2007まくり", 15, 2},
                                         StartCellCase{"no-break space, no technique", u".15\u00A0", 15, 0}));

TEST(RaceResult, AFlyingBoatHasNoRankAndIsNotRanked) {
  RaceResultPage page;
  page.rows[0] = {u"Ｆ"_s, u"1"_s, u" "_s};
  // Boats 2 to 6 move up to the places １ to ５, because the flying boat takes none. The loop counts
  // on from the full-width １: b = 1 gives １, and b = 5 gives ５.
  for (int b = 1; b < 6; ++b) page.rows[b].strFinish = QString(QChar(u'１' + b - 1));
  page.starts[0].strCell = u"F.01　"_s;
  page.starts[3].strCell = u".12　"_s;  // equal to boat 2
  InputZenhan z;
  z.Teiban = 1;
  int chakujun = 0;
  prerace::ReadRaceResult(sitepage::Page(page.Page()), z, chakujun);
  // The two figures code the same finish differently: a flying start is 13 as chakujun but 11 as
  // ChakujunShosai.
  EXPECT_EQ(chakujun, 13);
  EXPECT_EQ(V(z.ChakujunShosai), 11);
  EXPECT_EQ(V(z.STiming), -1);
  EXPECT_TRUE(Missing(z.SJuni));
  z.Teiban = 2;
  prerace::ReadRaceResult(sitepage::Page(page.Page()), z, chakujun);
  // The start of boat 1 at -1 is lower than any other, yet boat 2 is first. A flying start is left
  // out of the ranking altogether and doesn't push the others back.
  EXPECT_EQ(V(z.SJuni), 1);
  z.Teiban = 4;
  prerace::ReadRaceResult(sitepage::Page(page.Page()), z, chakujun);
  EXPECT_EQ(V(z.SJuni), 1);
  z.Teiban = 3;
  prerace::ReadRaceResult(sitepage::Page(page.Page()), z, chakujun);
  // Boats 2 and 4 share the first rank with .12, which uses up the second, so the next start is
  // ranked third.
  EXPECT_EQ(V(z.SJuni), 3);
}

// A boat withdrawn (欠) has a finish of its own and no row in the start
// table: no course, no timing; the others race on.
TEST(RaceResult, AWithdrawnBoatHasNoStartRow) {
  RaceResultPage page;
  page.rows[5] = {u"欠"_s, u"6"_s, u" "_s};
  // The last start row belongs to boat 6 and has to go as well, so that the two tables agree on
  // who started.
  page.starts.pop_back();
  InputZenhan z;
  z.Teiban = 6;
  int chakujun = -1;
  EXPECT_TRUE(prerace::ReadRaceResult(sitepage::Page(page.Page()), z, chakujun));
  // Starting from -1 shows that the 0 was really written. A withdrawn boat has 0 here, while
  // ChakujunShosai keeps the reason as 21.
  EXPECT_EQ(chakujun, 0);
  EXPECT_TRUE(z.Ketsujo);
  EXPECT_EQ(V(z.ChakujunShosai), 21);
  EXPECT_TRUE(Missing(z.ShinnyuCourse));
  EXPECT_TRUE(Missing(z.STiming));
  EXPECT_TRUE(Missing(z.SJuni));
  EXPECT_TRUE(Missing(z.RaceTime));
}

struct NoResultCase {
  QString strNotice;
};
void PrintTo(const NoResultCase& c, std::ostream* os) { *os << c.strNotice.toStdString(); }
class RaceResultNone : public testing::TestWithParam<NoResultCase> {};

TEST_P(RaceResultNone, GivesFalseAndWritesNothing) {
  RaceResultPage page;
  page.strNotice = GetParam().strNotice;
  InputZenhan z;
  z.Teiban = 1;
  // Given a value so that a reader clearing the record before it sees the notice would be caught.
  // False must leave both outputs as the caller had them.
  z.STiming = 7;
  int chakujun = -1;
  // A page that says there is no result is a normal answer, told by false. An error is kept for
  // pages that can't be understood.
  EXPECT_FALSE(prerace::ReadRaceResult(sitepage::Page(page.Page()), z, chakujun));
  EXPECT_EQ(chakujun, -1);
  EXPECT_EQ(V(z.STiming), 7);
}

INSTANTIATE_TEST_SUITE_P(Notices, RaceResultNone,
                         testing::Values(NoResultCase{u"レース中止"_s},
                                         NoResultCase{u"データはありません"_s}));

// レース中止 cancels only where the race's own status says it: a news line
// or another race's column of the day's races leave the result to be read.
TEST(RaceResult, TheWordsOutsideTheRacesOwnPartCancelNothing) {
  RaceResultPage page;
  page.lngRaceID = basFunction::MakeRaceID(vt::ToSerial(2024, 5, 1), 4, 7);
  page.strNews = u"荒天のため桐生 3R はレース中止となりました"_s;
  page.strDayRaces = u"レース中止"_s;
  InputZenhan z;
  z.Teiban = 2;
  int chakujun = -1;
  EXPECT_TRUE(prerace::ReadRaceResult(sitepage::Page(page.Page()), z, chakujun));
  EXPECT_EQ(chakujun, 2);
  // The same words now stand in the race's own status, with the news and the other races
  // unchanged. This alone turns the result from true to false.
  page.strLabel = u"レース中止"_s;
  // The first read left 2 here. Without the reset the check below could not show that the second
  // read wrote nothing.
  chakujun = -1;
  EXPECT_FALSE(prerace::ReadRaceResult(sitepage::Page(page.Page()), z, chakujun));
  EXPECT_EQ(chakujun, -1);
}

// "データはありません" says the result is not out only in the race's own
// part: a news line or the table of the day's races writing it leave the
// result to be read.
TEST(RaceResult, NoDataOutsideTheRacesOwnPartHidesNoResult) {
  RaceResultPage page;
  page.lngRaceID = basFunction::MakeRaceID(vt::ToSerial(2024, 5, 1), 4, 7);
  page.strNews = u"桐生 12R の払戻金のデータはありません"_s;
  page.strDayRaces = u"データはありません"_s;
  // No boat numbers are set before the call. Unlike the reader for a single boat, this one fills
  // all six records by position, so boats[0] is boat 1.
  std::array<InputZenhan, 6> boats;
  std::array<int, 6> finishes{};
  ASSERT_TRUE(prerace::ReadRaceResults(sitepage::Page(page.Page()), boats, finishes));
  EXPECT_EQ(finishes, (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
  page.strNotice = u"データはありません"_s;
  // Clears the places 1 to 6 of the first read, so zeros afterwards mean that nothing was handed
  // out.
  finishes = {};
  EXPECT_FALSE(prerace::ReadRaceResults(sitepage::Page(page.Page()), boats, finishes));
  EXPECT_EQ(finishes, (std::array<int, 6>{}));
}

// The race's own result page read once gives every boat what a read of the
// page per boat gives.
TEST(RaceResult, AllSixBoatsAtOnceAsOneByOne) {
  RaceResultPage page;
  // The page mixes the kinds of boat that are treated differently: one flying, four that finished,
  // the first of them with a technique, and one withdrawn without a start row.
  page.rows[0] = {u"Ｆ"_s, u"1"_s, u" "_s};
  for (int b = 1; b < 5; ++b) page.rows[b].strFinish = QString(QChar(u'１' + b - 1));
  page.rows[5] = {u"欠"_s, u"6"_s, u" "_s};
  page.starts.pop_back();
  page.starts[0].strCell = u"F.01　"_s;
  page.starts[1].strCell = u".08　まくり"_s;
  // Rendered once, so that both readers are given exactly the same text.
  const QString html = page.Page();
  std::array<InputZenhan, 6> all;
  std::array<int, 6> finishes{};
  ASSERT_TRUE(prerace::ReadRaceResults(sitepage::Page(html), all, finishes));
  for (int b = 1; b <= 6; ++b) {
    SCOPED_TRACE(b);
    InputZenhan one;
    one.Teiban = b;
    int finish = -1;
    ASSERT_TRUE(prerace::ReadRaceResult(sitepage::Page(html), one, finish));
    const InputZenhan& z = all[static_cast<size_t>(b - 1)];
    // The caller did not set this number. The reader has entered it itself, and it must agree with
    // the position in the array.
    EXPECT_EQ(V(z.Teiban), b);
    EXPECT_EQ(finishes[static_cast<size_t>(b - 1)], finish);
    // A figure as text, "null" for none.
    const auto t = [](const NullInt& n) { return n.hasValue() ? std::to_string(n.value()) : "null"; };
    // The figures below are compared as text, so that null on both sides counts as equal and null
    // against a figure fails with a readable message.
    EXPECT_EQ(z.Ketsujo, one.Ketsujo);
    EXPECT_EQ(t(z.ChakujunShosai), t(one.ChakujunShosai));
    EXPECT_EQ(t(z.RaceTime), t(one.RaceTime));
    EXPECT_EQ(t(z.ShinnyuCourse), t(one.ShinnyuCourse));
    EXPECT_EQ(t(z.STiming), t(one.STiming));
    EXPECT_EQ(t(z.SJuni), t(one.SJuni));
    EXPECT_EQ(t(z.Kimarite), t(one.Kimarite));
  }
  // The loop merely shows that the two readers agree. These fixed values make sure that they don't
  // agree on something wrong.
  EXPECT_EQ(finishes[0], 13) << "boat 1 flew";
  EXPECT_EQ(V(all[1].Kimarite), 2);
  page.strNotice = u"データはありません"_s;
  finishes = {};
  EXPECT_FALSE(prerace::ReadRaceResults(sitepage::Page(page.Page()), all, finishes));
  EXPECT_EQ(finishes, (std::array<int, 6>{}));
}

struct BadResultCase {
  QString strPage;
  QString strWhy;
};
void PrintTo(const BadResultCase& c, std::ostream* os) { *os << c.strWhy.toStdString(); }
class RaceResultBad : public testing::TestWithParam<BadResultCase> {};

TEST_P(RaceResultBad, Raises) {
  InputZenhan z;
  z.Teiban = 1;
  int chakujun = 0;
  const auto [number, text] = Raised([&] { prerace::ReadRaceResult(sitepage::Page(GetParam().strPage), z, chakujun); });
  EXPECT_EQ(number, vt::ErrPage);
  // The fixed text comes first, then a line break and further details. The details vary with the
  // fault, so just the beginning is compared.
  EXPECT_TRUE(text.startsWith(kResultError + u"\r\n"_s)) << text.toStdString();
}

// Each a cell no real page writes (the site's finishes are full-width,
// its times 1'49"5, its timings .08, F.01 or L), or places no race ends with.
RaceResultPage Changed(int which) {
  // The numbers tie each change to its description in the list below. A new case needs a line here
  // and an entry there with the same number.
  RaceResultPage page;
  if (which == 0) page.rows[0].strFinish = u"?"_s;
  if (which == 1) page.rows[0].strBoat = u"7"_s;
  if (which == 2) page.starts[1].strCell = u".15???まくり"_s;
  if (which == 3) page.starts[1].strNumber = u"x"_s;
  // Half-width places are refused on the page although GetChakujunCode takes a half-width 1. The
  // page reader is therefore stricter than the lookup.
  if (which == 4) page.rows[1].strFinish = u"2"_s;
  if (which == 5) page.rows[4].strFinish = u"_"_s;
  // Two boats that share first place use up the second, so the next must be third. A page with 1,
  // 1, 2 contradicts itself even though each cell is fine alone.
  if (which == 6) page.rows[1].strFinish = u"１"_s;  // 1, 1, 3: a dead heat; 1, 1, 2 is none
  if (which == 6) page.rows[2].strFinish = u"２"_s;
  // Boat 1 is now in two rows and boat 2 in none. Without this refusal the result read for boat 1
  // would depend on which row came last or first.
  if (which == 7) page.rows[1].strBoat = u"1"_s;
  if (which == 8) page.rows[0].strTime = u"1.49.5"_s;
  if (which == 9) page.starts[2].strCell = u"1.02"_s;
  // Begins with a known technique, まくり, and goes on. The text has to match as a whole, or this
  // cell would pass as that technique.
  if (which == 10) page.starts[2].strCell = u".13 まくりこみ"_s;
  if (which == 11) page.starts[2].strNumber = u"1"_s;
  if (which == 12) page.starts[1].strCell = u".07???"_s;
  // The finish column uses the full-width Ｆ, while the start timings use the half-width F. Each
  // spelling is accepted in its own column.
  if (which == 13) page.rows[3].strFinish = u"F"_s;
  return page;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, RaceResultBad,
    testing::Values(BadResultCase{Changed(0).Page(), u"an unknown finish"_s},
                    BadResultCase{Changed(1).Page(), u"boat 7"_s},
                    BadResultCase{Changed(2).Page(), u"a lost character for the separator"_s},
                    BadResultCase{Changed(3).Page(), u"boat number not a number"_s},
                    BadResultCase{Changed(4).Page(), u"a half-width place"_s},
                    BadResultCase{Changed(5).Page(), u"a finish of \"_\""_s},
                    BadResultCase{Changed(6).Page(), u"places 1, 1, 2"_s},
                    BadResultCase{Changed(7).Page(), u"a boat twice in the finish"_s},
                    BadResultCase{Changed(8).Page(), u"a race time written otherwise"_s},
                    BadResultCase{Changed(9).Page(), u"a timing of a second"_s},
                    BadResultCase{Changed(10).Page(), u"an unknown technique"_s},
                    BadResultCase{Changed(11).Page(), u"a boat twice in the start table"_s},
                    BadResultCase{Changed(12).Page(), u"a lost character, no technique"_s},
                    BadResultCase{Changed(13).Page(), u"a half-width F"_s},
                    BadResultCase{RaceResultPage().Page().replace(u"スタート情報"_s, u"x"_s),
                                  u"no start table"_s},
                    BadResultCase{RaceResultPage().Page().replace(u"table1_boatImage1Time"_s, u"x"_s),
                                  u"no time marker"_s}));

// ------------------------------------------------------- race's conditions

// The weather block goes into the race's columns' units and codes: 天候コード
// 2 曇り, 風位コード 25 (北西, as the results' texts code it), 風速 m, 波高 cm,
// 気温 and 水温 in tenths.
TEST(RaceConditions, ReadsEveryConditionOfThePage) {
  BeforeInfoTable t;
  ASSERT_TRUE(prerace::ReadBeforeInfo(sitepage::Page(BeforeInfoPage().Page()), 2, t));
  const prerace::RaceConditions& c = t.conditions;
  EXPECT_EQ(V(c.Tenko), 2);
  EXPECT_EQ(V(c.Fui), 25);
  EXPECT_EQ(V(c.Fusoku), 4);
  EXPECT_EQ(V(c.Hako), 3);
  // Temperatures are in tenths of a degree, so 125 is 12.5℃ and 140 is 14.0℃. Wind speed and wave
  // height are whole numbers.
  EXPECT_EQ(V(c.Kion), 125);
  EXPECT_EQ(V(c.Suion), 140);
}

// A page before the weather is posted, or with blanks in it, reads; what it
// does not show stays null.
TEST(RaceConditions, WhatThePageDoesNotShowStaysNull) {
  BeforeInfoPage page;
  // Leaves out the weather altogether. The second half of the test keeps the block but blanks its
  // cells, and both must read without an error.
  page.blnWeather = false;
  BeforeInfoTable t;
  ASSERT_TRUE(prerace::ReadBeforeInfo(sitepage::Page(page.Page()), 2, t));
  for (const NullInt* n : {&t.conditions.Tenko, &t.conditions.Fui, &t.conditions.Fusoku, &t.conditions.Hako,
                           &t.conditions.Kion, &t.conditions.Suion}) {
    EXPECT_TRUE(Missing(*n));
  }
  page.blnWeather = true;
  // The 0 in the middle is the wind point. No compass point has that number, so the direction
  // counts as not shown.
  page.weather = {u"&nbsp;"_s, u"&nbsp;"_s, u"&nbsp;"_s, 0, u"&nbsp;"_s, u"&nbsp;"_s};
  ASSERT_TRUE(prerace::ReadBeforeInfo(sitepage::Page(page.Page()), 2, t));
  for (const NullInt* n : {&t.conditions.Tenko, &t.conditions.Fui, &t.conditions.Fusoku, &t.conditions.Hako,
                           &t.conditions.Kion, &t.conditions.Suion}) {
    EXPECT_TRUE(Missing(*n));
  }
}

// The wind's picture "is-windN" is the compass point the wind blows from,
// clockwise from north; its code spells that point as the results' texts'
// codes spell theirs (北西 25, the points between two of theirs in three
// digits), 17 no wind.
struct WindCase {
  int intPoint;
  int intCode;  // 0: null
  const char16_t* name;
};
void PrintTo(const WindCase& c, std::ostream* os) { *os << "is-wind" << c.intPoint; }
class WindPoint : public testing::TestWithParam<WindCase> {};

TEST_P(WindPoint, GivesTheCompassCodeOfTheResults) {
  BeforeInfoPage page;
  page.weather.intWindPoint = GetParam().intPoint;
  BeforeInfoTable t;
  ASSERT_TRUE(prerace::ReadBeforeInfo(sitepage::Page(page.Page()), 2, t));
  // None of the codes is 0, so 0 can stand for null in the list. The return keeps such a case from
  // looking up a name for a direction that isn't there.
  if (GetParam().intCode == 0) {
    EXPECT_TRUE(Missing(t.conditions.Fui));
    return;
  }
  EXPECT_EQ(V(t.conditions.Fui), GetParam().intCode);
  EXPECT_EQ(basData::GetFuiName(V(t.conditions.Fui)), QString::fromUtf16(GetParam().name));
}

// The digits are built from 2 north, 3 east, 4 south and 5 west. 北東 is 23, and 北北東 puts the nearer
// main direction in front: 2 and 23 give 223. In the same way 南南西 is 4 and 45, so 445. Points 0
// and 18 lie outside the compass and give null without making the page unusable.
INSTANTIATE_TEST_SUITE_P(
    Points, WindPoint,
    testing::Values(WindCase{1, 2, u"北"}, WindCase{2, 223, u"北北東"}, WindCase{3, 23, u"北東"},
                    WindCase{4, 323, u"東北東"}, WindCase{5, 3, u"東"}, WindCase{6, 343, u"東南東"},
                    WindCase{7, 43, u"南東"}, WindCase{8, 443, u"南南東"}, WindCase{9, 4, u"南"},
                    WindCase{10, 445, u"南南西"}, WindCase{11, 45, u"南西"}, WindCase{12, 545, u"西南西"},
                    WindCase{13, 5, u"西"}, WindCase{14, 525, u"西北西"}, WindCase{15, 25, u"北西"},
                    WindCase{16, 225, u"北北西"}, WindCase{17, 1, u"無風"}, WindCase{18, 0, u""},
                    WindCase{0, 0, u""}));

// A page that draws the wind's picture in the unit of its speed is read
// the same.
TEST(RaceConditions, TheWindsPictureIsReadInAnyUnit) {
  BeforeInfoPage page;
  // Turns off the picture in its usual place, so the 43 read below, the code of point 7, can come
  // from nowhere but the one inserted beside the wind speed.
  page.weather.intWindPoint = 0;
  const QString html = page.Page().replace(u"<span class=\"weather1_bodyUnitLabelTitle\">風速</span>"_s,
                                           u"<p class=\"weather1_bodyUnitImage is-wind7\"></p>"
                                           u"<span class=\"weather1_bodyUnitLabelTitle\">風速</span>"_s);
  BeforeInfoTable t;
  ASSERT_TRUE(prerace::ReadBeforeInfo(sitepage::Page(html), 2, t));
  EXPECT_EQ(V(t.conditions.Fui), 43);
  // The inserted picture must not be mistaken for the speed of the unit it stands in, so the speed
  // is checked as well.
  EXPECT_EQ(V(t.conditions.Fusoku), 4);
}

// The weather's name as the results' texts code it, and the figures'
// texts as the page writes them.
struct ConditionCase {
  const char* label;
  std::function<void(BeforeInfoPage::Weather&)> change;
  int intTenko, intFusoku, intHako, intKion, intSuion;  // kNone: null
};
constexpr int kNone = -9999;
void PrintTo(const ConditionCase& c, std::ostream* os) { *os << c.label; }
class ConditionText : public testing::TestWithParam<ConditionCase> {};

TEST_P(ConditionText, ReadsAsTheColumnHoldsIt) {
  BeforeInfoPage page;
  // Only the weather is handed to the change, so figures that a case does not touch keep the
  // page's usual values, and these appear again in its expected numbers.
  GetParam().change(page.weather);
  BeforeInfoTable t;
  ASSERT_TRUE(prerace::ReadBeforeInfo(sitepage::Page(page.Page()), 2, t));
  const auto expect = [](const NullInt& n, int v, const char* what) {
    if (v == kNone) {
      EXPECT_TRUE(Missing(n)) << what;
    } else {
      // valueOr turns a missing figure into -1, which no case expects, so a null where a figure is
      // due fails the check with the name of the column.
      EXPECT_EQ(n.valueOr(-1), v) << what;
    }
  };
  const prerace::RaceConditions& c = t.conditions;
  expect(c.Tenko, GetParam().intTenko, "天候");
  expect(c.Fusoku, GetParam().intFusoku, "風速");
  expect(c.Hako, GetParam().intHako, "波高");
  expect(c.Kion, GetParam().intKion, "気温");
  expect(c.Suion, GetParam().intSuion, "水温");
}

// A weather outside the table, such as 台風, gives 0 and leaves the page usable, while 晴れ and 曇 are
// refused further up. Calm and flat water are real figures of 0, not null, and 255 is the largest
// value a byte can hold.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConditionText,
    testing::Values(ConditionCase{"晴", [](auto& w) { w.strWeather = u"晴"_s; }, 1, 4, 3, 125, 140},
                    ConditionCase{"曇り", [](auto& w) { w.strWeather = u"曇り"_s; }, 2, 4, 3, 125, 140},
                    ConditionCase{"雨", [](auto& w) { w.strWeather = u"雨"_s; }, 3, 4, 3, 125, 140},
                    ConditionCase{"雪", [](auto& w) { w.strWeather = u"雪"_s; }, 4, 4, 3, 125, 140},
                    ConditionCase{"霧", [](auto& w) { w.strWeather = u"霧"_s; }, 5, 4, 3, 125, 140},
                    // No weather of the program's table: その他, as the
                                    // search codes it.
                    ConditionCase{"台風", [](auto& w) { w.strWeather = u"台風"_s; }, 0, 4, 3, 125, 140},
                    ConditionCase{"calm, flat, below zero",
                                  [](auto& w) {
                                    // 0m must stay apart from a blank cell: the first is a
                                    // measured calm and gives 0, the second gives null.
                                    w.strWind = u"0m"_s;
                                    w.strWave = u"0cm"_s;
                                    w.strAir = u"-1.5℃"_s;
                                    w.strWater = u"0.0℃"_s;
                                  },
                                  2, 0, 0, -15, 0},
                    ConditionCase{"edges of the byte columns",
                                  [](auto& w) {
                                    w.strWind = u"255m"_s;
                                    w.strWave = u"255cm"_s;
                                    w.strAir = u"35.2℃"_s;
                                  },
                                  2, 255, 255, 352, 140}));

// ----------------------------------------------- figures beyond their field

// A figure beyond the Integer field it goes to (or a text that reads as no
// finite number) makes the page unusable with the reader's own text, and
// nothing is handed out.
struct BeyondCase {
  const char* label;
  // A function, so the page is put together when the test runs and not when the table is set up.
  std::function<QString()> page;
  // One of the constants below, naming the part of the page that is spoiled. It decides which
  // readers must refuse it: kResult goes to the result reader, the rest to the pre-race reader,
  // and kBlocks to the reader of earlier races as well.
  int intWhere;
};
// the boat blocks, the start exhibition, the weather block, a result page
enum : int { kBlocks, kStart, kWeather, kResult };
void PrintTo(const BeyondCase& c, std::ostream* os) { *os << c.label; }

// The parameter type also settles what auto& p stands for in the cases below: the lambdas are
// called with a BeforeInfoPage here and a RaceResultPage in ResultWith.
BeforeInfoPage BeforeWith(const std::function<void(BeforeInfoPage&)>& change) {
  BeforeInfoPage page;
  change(page);
  return page;
}
RaceResultPage ResultWith(const std::function<void(RaceResultPage&)>& change) {
  RaceResultPage page;
  change(page);
  return page;
}

// Besides huge numbers, nan and inf, the list holds values just past the edge. A tilt of 3276.8 is
// 32768 in tenths, one more than the field's 32767, a wave of 256cm is one more than a byte holds,
// and a wind of -1m is below its lowest value.
const BeyondCase kBeyond[] = {
    {"weight 1e99", [] { return BeforeWith([](auto& p) { p.boats[0].strWeight = u"1e99kg"_s; }).Page(); }, kBlocks},
    {"weight nan", [] { return BeforeWith([](auto& p) { p.boats[0].strWeight = u"nan"_s; }).Page(); }, kBlocks},
    {"weight inf", [] { return BeforeWith([](auto& p) { p.boats[0].strWeight = u"inf"_s; }).Page(); }, kBlocks},
    {"weight -3e9", [] { return BeforeWith([](auto& p) { p.boats[0].strWeight = u"-3e9kg"_s; }).Page(); }, kBlocks},
    {"tilt 1e300", [] { return BeforeWith([](auto& p) { p.boats[2].strTilt = u"1e300"_s; }).Page(); }, kBlocks},
    {"tilt one tenth beyond", [] { return BeforeWith([](auto& p) { p.boats[2].strTilt = u"3276.8"_s; }).Page(); },
     kBlocks},
    {"exhibition time 9.98e99",
     [] { return BeforeWith([](auto& p) { p.boats[3].strTenji = u"9.98e99"_s; }).Page(); }, kBlocks},
    {"weight adjustment -inf",
     [] { return BeforeWith([](auto& p) { p.boats[5].strAdjust = u"-inf"_s; }).Page(); }, kBlocks},
    {"start exhibition 1e300",
     [] { return BeforeWith([](auto& p) { p.starts[1].strTiming = u"1e300"_s; }).Page(); }, kStart},
    {"start exhibition flying 1e300",
     [] { return BeforeWith([](auto& p) { p.starts[1].strTiming = u"F1e300"_s; }).Page(); }, kStart},
    {"start exhibition boat nan", [] { return BeforeWith([](auto& p) { p.starts[1].strNumber = u"nan"_s; }).Page(); },
     kStart},
    {"wave 256cm", [] { return BeforeWith([](auto& p) { p.weather.strWave = u"256cm"_s; }).Page(); }, kWeather},
    {"wind -1m", [] { return BeforeWith([](auto& p) { p.weather.strWind = u"-1m"_s; }).Page(); }, kWeather},
    {"air 1e300", [] { return BeforeWith([](auto& p) { p.weather.strAir = u"1e300℃"_s; }).Page(); }, kWeather},
    {"water 3276.8", [] { return BeforeWith([](auto& p) { p.weather.strWater = u"3276.8℃"_s; }).Page(); },
     kWeather},
    {"finish 1e9", [] { return ResultWith([](auto& p) { p.rows[1].strFinish = u"1e9"_s; }).Page(); }, kResult},
    {"finish 5e99", [] { return ResultWith([](auto& p) { p.rows[1].strFinish = u"5e99"_s; }).Page(); }, kResult},
    {"boat nan", [] { return ResultWith([](auto& p) { p.rows[1].strBoat = u"nan"_s; }).Page(); }, kResult},
    {"start timing 1e300", [] { return ResultWith([](auto& p) { p.starts[2].strCell = u"1e300　"_s; }).Page(); },
     kResult},
    {"flying start 1e300", [] { return ResultWith([](auto& p) { p.starts[2].strCell = u"F1e300　"_s; }).Page(); },
     kResult},
};

class FigureBeyondItsField : public testing::TestWithParam<BeyondCase> {};

TEST_P(FigureBeyondItsField, MakesThePageUnusableAndHandsOutNothing) {
  const QString html = GetParam().page();
  InputZenhan z;
  z.Teiban = 1;
  // Figures from an earlier read, as it were. They have to be found unchanged after a refusal,
  // which shows that the record is filled when the whole page has been accepted and not cell by
  // cell.
  z.Taiju = 123;
  z.STiming = 45;
  if (GetParam().intWhere == kResult) {
    int chakujun = 77;
    const auto [number, text] = Raised([&] { prerace::ReadRaceResult(sitepage::Page(html), z, chakujun); });
    EXPECT_EQ(number, vt::ErrPage);
    EXPECT_TRUE(text.startsWith(kResultError)) << text.toStdString();
    EXPECT_EQ(chakujun, 77);
    EXPECT_EQ(V(z.STiming), 45);
    return;
  }
  BeforeInfoTable t;
  t.intValid = 99;
  const auto [number, text] = Raised([&] { prerace::ReadBeforeInfo(sitepage::Page(html), 2, t); });
  EXPECT_EQ(number, vt::ErrPage);
  EXPECT_EQ(text, kBeforeError);
  EXPECT_EQ(t.intValid, 99);
  if (GetParam().intWhere == kBlocks) {  // an earlier race's page is read without its start exhibition
    EXPECT_EQ(Raised([&] { prerace::ReadZenhanBeforeInfo(sitepage::Page(html), z); }).first, vt::ErrPage);
    EXPECT_EQ(V(z.Taiju), 123);
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, FigureBeyondItsField, testing::ValuesIn(kBeyond));

// The edges of an Integer field read.
TEST(BeforeInfo, FiguresAtTheEdgesOfTheirFieldRead) {
  // Converted to tenths, -3276.8 and 3276.7 are exactly the lowest and highest values of the
  // field. For whole kilograms the limit is 3276, which gives 32760; 3277 would give 32770 and no
  // longer fit. The cell also shows that a weight may come without a decimal.
  BeforeInfoPage page;
  page.boats[0].strTilt = u"-3276.8"_s;
  page.boats[1].strTilt = u"3276.7"_s;
  page.boats[2].strWeight = u"3276kg"_s;
  BeforeInfoTable t;
  ASSERT_TRUE(prerace::ReadBeforeInfo(sitepage::Page(page.Page()), 2, t));
  EXPECT_EQ(V(t.boats[0].Tilt), -32768);
  EXPECT_EQ(V(t.boats[1].Tilt), 32767);
  EXPECT_EQ(V(t.boats[2].Taiju), 32760);
}

// ----------------------------------------------------------------- mutations

// Whether a figure handed out fits the Integer field it goes to.
bool Fits(const NullInt& n) { return !n.hasValue() || (n.value() >= -32768 && n.value() <= 32767); }

// Pieces for the mutations to work with: numbers that overflow or are not finite, and loose tags
// that upset the structure of tables and lists. They are bytes because the pages are mutated as
// UTF-8.
const QList<QByteArray> kPageTokens = {"1e99", "nan", "inf", "-3e9", "1e300", "F", "<td>", "</td>", "<tr>",
                                       "</tr>", "<tbody>", "</tbody>", "<li>", "\xc3\x97", "<span>", "</span>"};

// Each variant of a sound pre-race page is read, every figure within its
// field, or refused with the page error and leaves the table as it was.
TEST(BeforeInfo, MutatedPagesReadOrAreRefused) {
  BeforeInfoPage page;
  // Gives the page a part with a count and one without, so that the mutations reach the reading of
  // parts too.
  page.boats[2].parts = {u"リング×２"_s, u"キャリボ"_s};
  int read = 0, refused = 0;
  for (const QByteArray& variant : testsupport::Mutations(page.Page().toUtf8(), 3000, 19, kPageTokens)) {
    // Mutations may cut a character in half. fromUtf8 turns such bytes into replacement
    // characters, so the reader meets damaged text, not a failed conversion.
    const QString html = QString::fromUtf8(variant);
    BeforeInfoTable t;
    t.intValid = 99;
    const auto [number, text] = Raised([&] { prerace::ReadBeforeInfo(sitepage::Page(html), 2, t); });
    if (number != 0) {
      ASSERT_EQ(number, vt::ErrPage) << text.toStdString();
      ASSERT_EQ(t.intValid, 99);
      ++refused;
      continue;
    }
    ++read;
    // Also proves that the table was filled: had the reader returned without writing, the 99 would
    // still be there and exceed 6.
    ASSERT_LE(t.intValid, 6);
    for (const prerace::BeforeBoat& b : t.boats) {
      ASSERT_TRUE(Fits(b.Taiju) && Fits(b.TaijuChosei) && Fits(b.TenjiTime) && Fits(b.Tilt) && Fits(b.STenjiST))
          << variant.toStdString();
      ASSERT_TRUE(b.intSTenjiCourse >= 0 && b.intSTenjiCourse <= 6);
      // A count read from a damaged label must stay within one digit.
      for (const NullInt& n : b.Parts) ASSERT_TRUE(!n.hasValue() || (n.value() >= 0 && n.value() <= 9));
    }
    const prerace::RaceConditions& c = t.conditions;
    ASSERT_TRUE(Fits(c.Kion) && Fits(c.Suion)) << variant.toStdString();
    for (const NullInt* n : {&c.Fusoku, &c.Hako})
      ASSERT_TRUE(!n->hasValue() || (n->value() >= 0 && n->value() <= 255));
    ASSERT_TRUE(!c.Tenko.hasValue() || (c.Tenko.value() >= 0 && c.Tenko.value() <= 5));
    // No wind has code 1 and no direction, so GetFuiDegrees gives -1 for it and it is allowed for
    // first. Any other code must belong to one of the sixteen points.
    ASSERT_TRUE(!c.Fui.hasValue() || c.Fui.value() == 1 || GetFuiDegrees(c.Fui.value()) >= 0);
  }
  // Both outcomes must occur. If each variant were refused, or none, half of the checks in the
  // loop would have passed without being run.
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
}

// The same for a result page: read with every figure within its field, or
// refused with the page error and nothing handed out.
TEST(RaceResult, MutatedPagesReadOrAreRefused) {
  int read = 0, refused = 0;
  for (const QByteArray& variant :
       testsupport::Mutations(RaceResultPage().Page().toUtf8(), 3000, 19, kPageTokens)) {
    const QString html = QString::fromUtf8(variant);
    InputZenhan z;
    z.Teiban = 3;
    z.STiming = 45;
    int chakujun = 77;
    // Set inside the lambda, because Raised returns the error and not the reader's result. It
    // stays false when the reader raises.
    bool given = false;
    const auto [number, text] = Raised([&] { given = prerace::ReadRaceResult(sitepage::Page(html), z, chakujun); });
    if (number != 0) {
      ASSERT_EQ(number, vt::ErrPage) << text.toStdString();
      ASSERT_EQ(chakujun, 77);
      ASSERT_EQ(V(z.STiming), 45);
      ++refused;
      continue;
    }
    ++read;
    // A mutation can leave a page that reads as having no result. Nothing was handed out then, so
    // there are no figures to check.
    if (!given) continue;
    // The range runs from 0, which a withdrawn boat gets, to 13 for a flying start. The 77 set
    // above lies outside it, so a place that was never written would fail here.
    ASSERT_TRUE(chakujun >= 0 && chakujun <= 13) << chakujun;
    ASSERT_TRUE(Fits(z.RaceTime) && Fits(z.STiming) && Fits(z.ShinnyuCourse)) << variant.toStdString();
    ASSERT_TRUE(!z.SJuni.hasValue() || (z.SJuni.value() >= 1 && z.SJuni.value() <= 6));
  }
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
}

// A page of 4 MiB with a cell of bare "<td>" tags is read or refused with
// the page error, each reader walking it once.
TEST(PageReaders, APageOfBareCellsIsReadOrRefused) {
  // Four characters repeated 1,048,576 times. A reader that searched the rest of the page again
  // from each tag would need work that grows with the square of that number, and the test would
  // seem to hang.
  const QString cells = u"<td>"_s.repeated(1024 * 1024);
  BeforeInfoPage before;
  before.boats[0].strWeight = cells;
  BeforeInfoTable t;
  const int beforeError = Raised([&] { prerace::ReadBeforeInfo(sitepage::Page(before.Page()), 2, t); }).first;
  // Either outcome will do, since the point is that the reader comes to an end and raises nothing
  // but the page error.
  EXPECT_TRUE(beforeError == 0 || beforeError == vt::ErrPage) << beforeError;
  RaceResultPage result;
  result.rows[0].strTime = cells;
  InputZenhan z;
  z.Teiban = 1;
  int chakujun = 0;
  const int resultError = Raised([&] { prerace::ReadRaceResult(sitepage::Page(result.Page()), z, chakujun); }).first;
  EXPECT_TRUE(resultError == 0 || resultError == vt::ErrPage) << resultError;
}

// -------------------------------------------------------------------- codes

struct CodeCase {
  QString strText;
  int intChakujun, intKimarite;
};
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.strText.toStdString(); }
class Codes : public testing::TestWithParam<CodeCase> {};

TEST_P(Codes, WholeTextComparisons) {
  // Both lookups get the same text, so each case also shows that a finish is no technique and a
  // technique no finish. Text that is unknown to a lookup gives 0 and raises nothing.
  EXPECT_EQ(prerace::GetChakujunCode(GetParam().strText), GetParam().intChakujun);
  EXPECT_EQ(prerace::GetKimariteCode(GetParam().strText), GetParam().intKimarite);
}

// Both widths of エ give 14, yet a half-width 7 gives 0, as there are six boats. 逃げ切り gives 0
// because a longer text is not cut down to a known one.
INSTANTIATE_TEST_SUITE_P(Texts, Codes,
                         testing::Values(CodeCase{u"６"_s, 6, 0}, CodeCase{u"1"_s, 1, 0},
                                         CodeCase{u"7"_s, 0, 0}, CodeCase{u"Ｌ"_s, 12, 0},
                                         CodeCase{u"エ"_s, 14, 0}, CodeCase{u"ｴ"_s, 14, 0},
                                         CodeCase{u"返"_s, 22, 0}, CodeCase{u"＿"_s, 0, 0},
                                         CodeCase{QString(), 0, 0}, CodeCase{u"捲り差し"_s, 0, 3},
                                         CodeCase{u"まくり"_s, 0, 2}, CodeCase{u"差し"_s, 0, 4},
                                         CodeCase{u"つけまい"_s, 0, 7}, CodeCase{u"逃げ切り"_s, 0, 0}));

}  // namespace

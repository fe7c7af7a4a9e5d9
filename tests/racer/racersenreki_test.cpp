// The racer history's data and grid: the initial period, the start-timing
// text, the rows of a period with their venue texts and bands, the cells of
// a race, the merged layout, the links and tooltips, and the exports.
#include "racer/racersenreki.h"

#include <gtest/gtest.h>

#include <QFile>
#include <ostream>

#include "common/basFunction.h"
#include "common/globals_db.h"
#include "platform/cp932.h"
#include "platform/flexgrid.h"
#include "racerfixture.h"
#include "support/storedodds.h"

namespace {

using namespace Qt::StringLiterals;
using racersenreki::SenrekiLine;
using testing_race::Fields;

// --- Initial period ------------------------------------------------------------------

struct SpanCase {
  // A span of 0 is allowed and gives an empty period, so from may lie after to.
  int span;
  QDate today, from, to;
};
void PrintTo(const SpanCase& c, std::ostream* os) {
  *os << c.span << " months before " << c.today.toString(u"yyyy-MM-dd"_s).toStdString();
}

// Works on dates alone, so it needs no database fixture, unlike the tests of the history rows
// below.
class SpanKikanTest : public testing::TestWithParam<SpanCase> {};

// The start is today less the span in months, plus one day. For 15 June 2024 and six months that
// is 15 December 2023, then the 16th. Where the target month is too short the date falls back to
// its last day before the day is added: 31 March less one month is 29 February, so the period
// starts on 1 March.
TEST_P(SpanKikanTest, StartsTheDayAfterTheSameDayMonthsBefore) {
  const SpanCase& c = GetParam();
  // The period is computed in date serials; both ends are turned back into QDate so that a failure
  // prints readable dates.
  const racersenreki::Kikan k = racersenreki::SpanKikan(c.span, vt::ToSerial(c.today));
  EXPECT_EQ(vt::SerialToDate(k.datFrom), c.from);
  EXPECT_EQ(vt::SerialToDate(k.datTo), c.to);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpanKikanTest,
                         testing::Values(SpanCase{6, {2024, 6, 15}, {2023, 12, 16}, {2024, 6, 15}},
                                         // 29 February, the last day of the shorter month.
                                         SpanCase{1, {2024, 3, 31}, {2024, 3, 1}, {2024, 3, 31}},
                                         // Tomorrow to today: nothing to show.
                                         SpanCase{0, {2024, 6, 15}, {2024, 6, 16}, {2024, 6, 15}}));

// --- Start timing --------------------------------------------------------------------

struct TimingCase {
  // Variants, because a race may hold no timing or no rank, and null has to be told apart from a
  // timing of 0.
  vt::Variant timing, rank;
  QString text;
};
void PrintTo(const TimingCase& c, std::ostream* os) { *os << '"' << c.text.toStdString() << '"'; }

class STimingTest : public testing::TestWithParam<TimingCase> {};

// Timings are whole hundredths of a second, and a negative one is a flying start: -3 gives F.03,
// 15 gives .15 with a blank in the place of the F. The three blanks after F.03 fill the place of
// the gap and the circled rank, which is two bytes wide in CP932, so both forms take seven bytes
// and line up in the text export.
TEST_P(STimingTest, ShowsFlyingStartsAndTheStartRank) {
  EXPECT_EQ(racersenreki::FormatSTiming(GetParam().timing, GetParam().rank), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, STimingTest,
                         testing::Values(TimingCase{-3, vt::null, u"F.03   "_s},
                                         TimingCase{15, 2, u" .15 ②"_s}, TimingCase{0, 1, u" .00 ①"_s},
                                         TimingCase{vt::null, vt::null, u" 　"_s}));

// --- Rows of a period -------------------------------------------------------------

class SenrekiDbTest : public racertest::RacerDbTest {
 protected:
  // Racer 4321 in May 2024: three meetings in a row at 平和島 (4) and one at
  // 住之江 (12); the first meeting with two races on its first day and one
  // on its second. A race without results and one in June stay out.
  void AddHistory() {
    AddRacers();
    testing_race::RaceRows rows(basData::RaceDatabase);
    // Days are added to this serial as plain numbers: d1 + 4 is 5 May, d1 + 19 is 20 May and d1 +
    // 31 is 1 June.
    const double d1 = vt::ToSerial(2024, 5, 1);
    // This meeting covers 1 and 2 May, which lets the race on d1 + 1 belong to it and show as its
    // second day.
    rows.Meeting(11, 4, d1, 2, {{u"開催名"_s, u"平和島カップ"_s}, {u"女子限定"_s, true}});
    rows.Meeting(12, 4, d1 + 4, 1, {{u"開催名"_s, u"平和島二"_s}});
    rows.Meeting(13, 4, d1 + 9, 2, {{u"開催名"_s, u"平和島三"_s}});
    rows.Meeting(14, 12, d1 + 19, 1, {{u"開催名"_s, u"住之江杯"_s}});
    rows.Meeting(15, 12, d1 + 31, 1);
    const Fields results = {{u"競走成績"_s, true}, {u"Ｒグレードコード"_s, 1}};
    // The last argument is the racer's boat. The odds test below relies on it: boat 1 in this
    // race, boat 2 in the next one and boat 1 again on 20 May.
    Race(d1, 4, 1, results, 1);
    Race(d1, 4, 3, results, 2);
    Race(d1 + 1, 4, 2, results, 3);
    Race(d1 + 4, 4, 5, results, 4);
    Race(d1 + 9, 4, 7, results, 5);
    // Lies inside May and inside its meeting, so the false results flag is the one thing that
    // keeps it out of the list.
    Race(d1 + 10, 4, 8, {{u"競走成績"_s, false}}, 6);
    Race(d1 + 19, 12, 12, results, 1);
    // Has results, so only its date, 1 June, keeps it out.
    Race(d1 + 31, 12, 1, results, 2);
  }
  // Writes the race first, because the entrant row needs the id that the race row returns. Fields
  // left out of entrant, such as 人気, are simply not passed on.
  void Race(double day, int jyo, int rno, const Fields& race, int teiban, const Fields& entrant = {}) {
    testing_race::RaceRows rows(basData::RaceDatabase);
    rows.Entrant(rows.Race(day, jyo, rno, race), teiban, 4321, entrant);
  }
  // Both ends of the period count: a race on 1 May is listed, and other tests read a single day by
  // passing it as both ends.
  std::vector<SenrekiLine> May() {
    return racersenreki::ReadSenreki(basData::RaceDatabase, 4321, vt::ToSerial(2024, 5, 1),
                                     vt::ToSerial(2024, 5, 31));
  }
};

// The grid merges neighbouring cells with equal texts, so a second meeting at the same venue gets
// a trailing blank to keep it apart, and the third goes back to the plain name. The band flips at
// each change of meeting, also when the venue changes; that is why 住之江 has the band off but no
// blank. The two marks must not be derived from each other.
TEST_F(SenrekiDbTest, MeetingsInARowAtOneVenueKeepTheirVenueTextsApartAndAlternateTheBand) {
  AddHistory();
  const std::vector<SenrekiLine> lines = May();
  // Eight races were added; the one without results and the one in June drop out.
  ASSERT_EQ(lines.size(), 6u);
  QStringList venues, bands, races;
  for (const SenrekiLine& l : lines) {
    venues << l.cells[0].strText;
    bands << (l.blnBand ? u"on"_s : u"off"_s);
    races << l.cells[5].strText;
  }
  EXPECT_EQ(venues,
            (QStringList{u"平和島"_s, u"平和島"_s, u"平和島"_s, u"平和島 "_s, u"平和島"_s, u"住之江"_s}));
  EXPECT_EQ(bands, (QStringList{u"on"_s, u"on"_s, u"on"_s, u"off"_s, u"on"_s, u"off"_s}));
  // Oldest first; a one-digit race number gets its blank.
  EXPECT_EQ(races, (QStringList{u" 1R"_s, u" 3R"_s, u" 2R"_s, u" 5R"_s, u" 7R"_s, u"12R"_s}));
  EXPECT_EQ(lines[0].lngRaceID, basFunction::MakeRaceID(vt::ToSerial(2024, 5, 1), 4, 1));
  EXPECT_EQ(lines[0].cells[1].strText, u"ＳＧ"_s);
  // Colours are in blue, green, red byte order, so 0x0000CC is red.
  EXPECT_EQ(lines[0].cells[1].lngFore, 0x0000CCu);  // a women-only meeting
  EXPECT_EQ(lines[3].cells[1].lngFore, 0u);
  EXPECT_EQ(lines[0].cells[2].strText, u"平和島カップ"_s);
  // Row 2 is the race of 2 May; its day number counts from the first day of the meeting, 1 May.
  EXPECT_EQ(lines[2].cells[3].strText, u"24/05/02"_s);
  EXPECT_EQ(lines[2].cells[4].strText, u"2日"_s);
}

TEST_F(SenrekiDbTest, ARaceShowsItsFiguresWithTheirColoursAndWeights) {
  AddRacers();
  testing_race::RaceRows rows(basData::RaceDatabase);
  const double day = vt::ToSerial(2024, 5, 1);
  // The rule belongs to the meeting, while the flag that the start exhibition was entered belongs
  // to the race; the colour of the course cell checked below draws on both.
  rows.Meeting(21, 7, day, 1, {{u"Ｓ展示ルール"_s, 2}});
  const qint32 race = rows.Race(day, 7, 4,
                                {{u"競走成績"_s, true},
                                 {u"Ｒグレードコード"_s, 5},
                                 {u"競走名"_s, u"優勝戦"_s},
                                 {u"競走種別コード"_s, 1},
                                 {u"進入固定"_s, true},
                                 {u"Ｒ女子限定"_s, true},
                                 {u"Ｓ展示入力"_s, true}});
  // Figures are stored as scaled integers. The race time 1085 is 108.5 seconds and shows as
  // 1:48.5, the exhibition time 678 as 6.78, the weight 520 as 52.0 and the tilt -5 as -0.5. For
  // the parts, 0 leaves the cell blank, 1 shows a circle and 2 shows the number itself.
  rows.Entrant(race, 3, 4321,
               {{u"進入コース"_s, 2},
                {u"予想進入位置"_s, 1},
                {u"Ｓタイミング"_s, 15},
                {u"Ｓ順位"_s, 2},
                {u"着順"_s, 11},
                {u"着順詳細"_s, 21},
                {u"決まり手コード"_s, 3},
                {u"レースタイム"_s, 1085},
                {u"展示タイム"_s, 678},
                {u"展示タイム順位"_s, 3},
                {u"人気"_s, 4},
                {u"体重"_s, 520},
                {u"体重調整"_s, 5},
                {u"チルト"_s, -5},
                {u"プロペラ"_s, 7},
                {u"ピストンリング"_s, 2},
                {u"ピストン"_s, 0},
                {u"シリンダ"_s, 1}});
  const std::vector<SenrekiLine> lines = racersenreki::ReadSenreki(basData::RaceDatabase, 4321, day, day);
  ASSERT_EQ(lines.size(), 1u);
  const auto& c = lines[0].cells;
  QStringList texts;
  for (const racersenreki::Cell& cell : c) texts << cell.strText;
  // The order is the column order of the grid, 0 to 25; the links, tooltips and exports address
  // the same columns by number. The meeting was stored without a name, so column 2 is empty.
  EXPECT_EQ(texts, (QStringList{u"蒲郡"_s,   u"一般"_s,   QString(), u"24/05/01"_s, u"1日"_s,  u" 4R"_s,
                                u"優勝戦"_s, u"3"_s,      u"2"_s,    u" .15 ②"_s,   u"欠"_s,   u"まく差"_s,
                                u"1:48.5"_s, u"6.78 ③"_s, u"4"_s,    u"52.0"_s,     u"-0.5"_s, u"Y"_s,
                                u"2"_s,      QString(),   u"〇"_s,   QString(),     QString(), QString(),
                                QString(),   QString()}));
  EXPECT_EQ(c[5].lngFore, 0x0000CCu);   // a women-only race
  EXPECT_EQ(c[6].lngFore, 0x9900AAu);   // the final's colour
  EXPECT_EQ(c[8].lngFore, 0xCC0033u);   // predicted position 1, start exhibition entered under rule 2
  EXPECT_TRUE(c[8].blnBold);            // fixed entry
  EXPECT_EQ(c[10].lngFore, 0x0000CCu);  // 着順 11
  EXPECT_TRUE(c[10].blnBold);
  EXPECT_EQ(c[15].lngFore, 0x0000CCu);  // weight adjusted
  EXPECT_EQ(c[17].lngFore, 0x0000CCu);
  EXPECT_TRUE(c[17].blnBold);
}

// A race whose row holds no 人気 shows the rank of the racer's boat by the
// race's final 単勝 odds (equal odds sharing it); a boat without odds and a
// race without stored 単勝 odds show none.
TEST_F(SenrekiDbTest, RacesWithoutTheRacersPopularityShowTheRankOfHisWinOdds) {
  // The history rows carry no 人気, which is what makes the reader turn to the stored odds.
  AddHistory();
  const double d1 = vt::ToSerial(2024, 5, 1);
  // The table is initialised before the listed boats are filled in, so a boat left out of the list
  // counts as one without odds.
  const auto store = [](double day, int jyo, int rno, std::initializer_list<testsupport::ListedOdds> win) {
    odds::OddsTables t;
    odds::InitOddsTable(t);
    testsupport::FillKind(t, odds::kTansho, win, 0);
    testsupport::StoreOdds(basData::RaceDatabase, basFunction::MakeRaceID(day, jyo, rno), t, {odds::kTansho});
  };
  // Only boat 2 at 1.4 is lower than his 6.0, and boat 3 has the same odds, so both share rank 2.
  store(d1, 4, 1, {{1, 6.0}, {2, 1.4}, {3, 6.0}, {4, 9.0}, {5, 15.0}, {6, 30.0}});  // his boat 1
  store(d1, 4, 3, {{1, 1.5}, {3, 2.5}, {4, 9.0}, {5, 15.0}, {6, 30.0}});            // his boat 2 scratched
  store(d1 + 19, 12, 12, {{1, 1.1}, {2, 4.0}, {3, 6.0}, {4, 9.0}, {5, 15.0}, {6, 30.0}});
  QStringList ninki;
  for (const SenrekiLine& l : May()) ninki << l.cells[14].strText;
  // The three empty texts in the middle are races for which no odds were stored; the second is his
  // scratched boat.
  EXPECT_EQ(ninki, (QStringList{u"2"_s, QString(), QString(), QString(), QString(), u"1"_s}));
}

struct ChakujunCase {
  vt::Variant chakujun, shosai;
  QString text;
  vt::OleColor fore;
};
void PrintTo(const ChakujunCase& c, std::ostream* os) { *os << c.text.toStdString(); }

class ChakujunTest : public racertest::RacerDbTest, public testing::WithParamInterface<ChakujunCase> {};

// The text comes from the detail where it has one to show, otherwise from the finish, but the
// colour follows the finish alone: detail 21 reads 欠 both times, black with finish 2 and red with
// finish 17.
TEST_P(ChakujunTest, ShowsTheDetailOrTheFinishInBold) {
  const ChakujunCase& p = GetParam();
  AddRace(4321, vt::ToSerial(2024, 5, 1), 4, 1, {}, {{u"着順"_s, p.chakujun}, {u"着順詳細"_s, p.shosai}});
  // The fixture's meeting row makes the join.
  const std::vector<SenrekiLine> lines = racersenreki::ReadSenreki(
      basData::RaceDatabase, 4321, vt::ToSerial(2024, 5, 1), vt::ToSerial(2024, 5, 1));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].cells[10].strText, p.text);
  EXPECT_EQ(lines[0].cells[10].lngFore, p.fore);
  EXPECT_TRUE(lines[0].cells[10].blnBold);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChakujunTest,
                         testing::Values(ChakujunCase{13, vt::null, u"F"_s, 0x0000CC},
                                         ChakujunCase{10, vt::null, u"S0"_s, 0},
                                         ChakujunCase{2, 21, u"欠"_s, 0},
                                         ChakujunCase{17, 21, u"欠"_s, 0x0000CC},
                                         ChakujunCase{1, 1, u"1"_s, 0}));

// --- Grid ----------------------------------------------------------------------------

class SenrekiGridTest : public SenrekiDbTest {
 protected:
  // InitGrid sets up the columns and the two header rows, so a test can export or fill the grid at
  // once.
  void SetUp() override {
    SenrekiDbTest::SetUp();
    racersenreki::InitGrid(g);
  }
  // Turns the inclusive cell range into a rectangle with the column as x and the row as y:
  // QRect(0, 2, 1, 3) is column 0 over rows 2 to 4.
  QRect Merged(int row, int col) const {
    const vt::FlexCellRange r = g.Model()->MergedRange(row, col);
    return QRect(r.col1, r.row1, r.col2 - r.col1 + 1, r.row2 - r.row1 + 1);
  }
  // Type 1 writes the text layout and type 2 the CSV. The file is in CP932 and is decoded here, so
  // the tests compare ordinary strings.
  QString Written(const QString& name, int type) {
    const QString path = Folder() + name;
    racersenreki::WriteSenreki(path, type, u"選手戦歴 : 4321 山田 太郎"_s, vt::ToSerial(2024, 5, 1),
                               vt::ToSerial(2024, 5, 31), g);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return vt::cp932::Decode(f.readAll());
  }
  vt::FlexGrid g;
};

TEST_F(SenrekiGridTest, RowsOfAMeetingDayMergeFromTheLeftAndBandsColourTheirMeetings) {
  AddHistory();
  racersenreki::PrintSenreki(g, May());
  // Six races below two header rows, so the line with index i stands in row i + 2.
  ASSERT_EQ(g.Rows(), 8);
  // Rows 2 to 4: the first meeting; rows 2 and 3 two races on its first
  // day, row 4 the next day.
  for (int c = 0; c <= 2; ++c) EXPECT_EQ(Merged(2, c), QRect(c, 2, 1, 3)) << c;
  for (int c = 3; c <= 4; ++c) EXPECT_EQ(Merged(2, c), QRect(c, 2, 1, 2)) << c;
  EXPECT_EQ(Merged(2, 5).height(), 1);
  EXPECT_EQ(Merged(2, 7).height(), 1);
  // The three meetings at one venue do not merge.
  EXPECT_EQ(Merged(5, 0).height(), 1);
  // Rows 5 and 6 hold the same venue name, and only the trailing blank in row 5 stops them from
  // merging.
  EXPECT_EQ(Merged(6, 0).height(), 1);
  // The header: one cell over both rows, 部品交換 over eight columns.
  EXPECT_EQ(Merged(0, 9), QRect(9, 0, 1, 2));
  EXPECT_EQ(Merged(0, 18), QRect(18, 0, 8, 1));
  EXPECT_EQ(Merged(1, 18), QRect(18, 1, 1, 1));
  // CellBackColor reads the selected cell, so each check has to select first. Column 25 is the
  // last one, which shows that the band runs across the whole row.
  g.Select(2, 25);
  EXPECT_EQ(g.CellBackColor(), racersenreki::kBandColor);
  g.Select(5, 0);
  EXPECT_EQ(g.CellBackColor(), 0u);
  racersenreki::ClearGrid(g);
  EXPECT_EQ(g.Rows(), 2);
}

// The caption 部品交換 takes 8 of the 23 bytes, which leaves 15 blanks: 8 before it and 7 after. The 9
// blanks expected in front are the column gap plus those 8.
TEST_F(SenrekiGridTest, TheTextExportCentresThePartsCaptionAndTheCsvHasOneHeaderLine) {
  const QString empty = Written(u"empty.csv"_s, 2);
  EXPECT_EQ(empty,
            u"ﾚｰｽ場,開催種別,開催名,日付,日次,Ｒ,競走名,艇番,進入,ｽﾀｰﾄﾀｲﾐﾝｸﾞ,着順,決まり手,レースタイム,"
            u"展示タイム,人気,当日体重,ﾁﾙﾄ調整,ペラ,リ,ピ,シ,ク,ギ,キ,電,ボ\r\n"_s);
  AddHistory();
  racersenreki::PrintSenreki(g, May());
  const QStringList lines = Written(u"history.txt"_s, 1).split(u"\r\n"_s);
  // An assertion, because the checks below index the lines directly: title, blank, period, blank,
  // two header rows, a rule, then the races from index 7.
  ASSERT_GE(lines.size(), 9);
  EXPECT_EQ(lines[0], u"【 選手戦歴 : 4321 山田 太郎 】"_s);
  EXPECT_EQ(lines[1], QString());
  EXPECT_EQ(lines[2], u"表示期間 : 2024/05/01 ～ 2024/05/31"_s);
  EXPECT_EQ(lines[3], QString());
  // Columns 18 to 25 take 8 x 2 bytes and the 7 blanks between them: the
  // caption is centred over 23 bytes, after column 17's "ペ" and its gap.
  EXPECT_TRUE(lines[4].endsWith(u"ペ"_s + QString(9, u' ') + u"部品交換"_s + QString(7, u' ')))
      << lines[4].toStdString();
  EXPECT_TRUE(lines[5].contains(u"ﾚｰｽ場"_s));
  EXPECT_TRUE(lines[6].startsWith(u"-----"_s));
  EXPECT_TRUE(lines[7].startsWith(u"平和島 ＳＧ 平和島カップ"_s)) << lines[7].toStdString();
}

// The third argument is the number of races listed. With one race only row 2 can open a page:
// columns 3 and 4 the entrants, columns 5 to 14 the results.
TEST(SenrekiLinks, DaysOpenTheEntrantsAndRaceFiguresTheResults) {
  using racersenreki::Link;
  EXPECT_EQ(racersenreki::LinkOf(2, 3, 1), Link::Member);
  EXPECT_EQ(racersenreki::LinkOf(2, 4, 1), Link::Member);
  EXPECT_EQ(racersenreki::LinkOf(2, 5, 1), Link::Seiseki);
  EXPECT_EQ(racersenreki::LinkOf(2, 14, 1), Link::Seiseki);
  EXPECT_EQ(racersenreki::LinkOf(2, 2, 1), Link::None);
  EXPECT_EQ(racersenreki::LinkOf(2, 15, 1), Link::None);
  EXPECT_EQ(racersenreki::LinkOf(1, 5, 1), Link::None);  // a header
  EXPECT_EQ(racersenreki::LinkOf(3, 5, 1), Link::None);  // no race on that row
}

TEST_F(SenrekiGridTest, TooltipsExplainThePropellerAndNameTheParts) {
  AddRace(4321, vt::ToSerial(2024, 5, 1), 4, 1, {},
          {{u"プロペラ"_s, 2}, {u"ピストンリング"_s, 1}, {u"シリンダ"_s, 0}});
  racersenreki::PrintSenreki(g,
                             racersenreki::ReadSenreki(basData::RaceDatabase, 4321, vt::ToSerial(2024, 5, 1),
                                                       vt::ToSerial(2024, 5, 1)));
  EXPECT_TRUE(racersenreki::ToolTipOf(g, 0, 17).startsWith(u"[新：新しいプロペラ]"_s));
  EXPECT_TRUE(racersenreki::ToolTipOf(g, 2, 17).startsWith(u"[新："_s));
  // This cell is merged over all eight parts columns, so it has no single part to name; the names
  // belong to the second header row.
  EXPECT_EQ(racersenreki::ToolTipOf(g, 0, 18), QString());  // the 部品交換 caption
  EXPECT_EQ(racersenreki::ToolTipOf(g, 1, 18), u"ピストンリング"_s);
  EXPECT_EQ(racersenreki::ToolTipOf(g, 2, 18), u"ピストンリング"_s);
  EXPECT_EQ(racersenreki::ToolTipOf(g, 1, 22), u"ギヤケース"_s);
  // Column 20 is the cylinder, stored as 0 above.
  EXPECT_EQ(racersenreki::ToolTipOf(g, 2, 20), QString());  // no exchange, no tooltip
  EXPECT_EQ(racersenreki::ToolTipOf(g, 2, 3), QString());
}

}  // namespace

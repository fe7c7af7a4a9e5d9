// The prediction search without its window: the entrant query of the day,
// the sale test, the order under the sort keys, the drawn list and its two
// tabs, the cells that open a race, the three exports, and the list read by
// block as the saved queries give it race by race.
#include "analysis/choicelist.h"

#include <QFile>
#include <QTemporaryDir>

#include "common/basData.h"
#include "platform/cp932.h"
#include "platform/flexgrid.h"
#include "prediction/yosomode.h"
#include "support/testpaths.h"
#include "support/testsession.h"
#include "yoso_fixture.h"

namespace {

using namespace testing_yoso;
using choice::ChoiceRace;

// A missing file yields a message instead of the expected bytes, so the comparison fails and its
// output names the golden file.
QByteArray Golden(const QString& name) {
  QFile file(testsupport::TestSourcePath(QStringLiteral("analysis/golden/")) + name);
  if (!file.open(QIODevice::ReadOnly)) return "missing golden file " + name.toUtf8();
  return file.readAll();
}

// An absent file and an empty one both read as empty bytes. A test that needs to tell them apart
// has to check existence as well.
QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A race of venue 4 on 2024-01-01 with ranks 1..6 held by boats 1..6.
ChoiceRace Race(int intRNumber) {
  ChoiceRace r;
  // The identifier grows with the race number: race 3 gets 453200403 and race 12 gets 453200412.
  // Ties broken by RaceID therefore come out in race number order, which the sort cases rely on.
  r.RaceID = 453200000 + 400 + intRNumber;
  r.Jyo = 4;
  r.RNumber = intRNumber;
  // The deadline is a day serial plus a fraction of a day, on the hour 10 + number: race 3 gives
  // 13/24, shown as 13時00分.
  r.Shimekiri = vt::ToSerial(2024, 1, 1) + (10.0 + intRNumber) / 24.0;
  r.RaceName = u"一般戦"_s;
  r.Shubetu = 0;
  r.Woman = false;
  r.Seiseki = true;
  for (size_t i = 0; i < 6; ++i) {
    r.Teiban[i] = static_cast<int>(i) + 1;
    r.Course[i] = static_cast<int>(i) + 1;
    // The index falls by 5 per rank, from 60 for rank 1 to 35 for rank 6, so each rank's cell has
    // its own value.
    r.Shisu[i] = 60.0 - 5.0 * static_cast<double>(i);
  }
  r.Kakuritsu1 = 0.5;
  r.Rentai2 = 0.7;
  r.Rentai3 = 0.85;
  r.RaceKakuritsu = 30.0;
  return r;
}

class ChoiceListTest : public testing::Test {
 protected:
  // The headers are set up before each test body, so the first race drawn stands in grid row 2.
  ChoiceListTest() { choice::InitChoiceGrid(grd_); }

  // Reads the texts by column number whether or not a tab hides the column, so positions match the
  // header numbers.
  QStringList Row(int r) {
    QStringList cells;
    for (int c = 0; c < grd_.Cols(); ++c) cells << grd_.TextMatrix(r, c);
    return cells;
  }
  // Names the races by number to make an expected order readable. Each race in the list must have
  // a number, since value() is taken without a check.
  std::vector<int> Order() {
    std::vector<int> numbers;
    for (const ChoiceRace& r : state_.List) numbers.push_back(r.RNumber.value());
    return numbers;
  }

  // The grid must be declared before the state, because members are built in declaration order and
  // the state is constructed from the grid.
  vt::FlexGrid grd_;
  choice::ChoiceState state_{grd_};
};

// The positions checked here carry the other tests: indexes by rank from 16, probabilities of the
// first boat from 22, eight tickets from 25, their probabilities from 33, and the race probability
// in 41.
TEST_F(ChoiceListTest, TheGridHas42ColumnsUnderTwoHeaderRows) {
  EXPECT_EQ(grd_.Cols(), 42);
  EXPECT_EQ(grd_.Rows(), 2);
  EXPECT_EQ(grd_.FixedRows(), 2);
  EXPECT_EQ(grd_.TextMatrix(0, 3), u"締切\r\n時刻"_s);
  EXPECT_EQ(grd_.TextMatrix(1, 0), u"ﾚｰｽ場"_s);
  EXPECT_EQ(grd_.TextMatrix(0, 16), u"予想指数"_s);
  EXPECT_EQ(grd_.TextMatrix(1, 16), u"◎"_s);
  EXPECT_EQ(grd_.TextMatrix(0, 22), u"◎予想確率"_s);
  EXPECT_EQ(grd_.TextMatrix(1, 24), u"3連対"_s);
  EXPECT_EQ(grd_.TextMatrix(1, 32), u"8点目"_s);
  EXPECT_EQ(grd_.TextMatrix(0, 40), u"舟券的中確率"_s);
  EXPECT_EQ(grd_.TextMatrix(1, 41), u"的中\r\n確率"_s);
}

TEST_F(ChoiceListTest, ARowShowsTheRaceAndItsTicketsByTheRunsMethod) {
  state_.intRensho = 4;  // ３連単
  ChoiceRace r = Race(3);
  r.Woman = true;
  r.Shisu[5] = vt::null;  // rank 6 without an index
  // The ticket is a number whose digits are the boats, so 123 is drawn as 1-2-3. Its probability
  // is already a percentage.
  r.Funaken[0] = {123, 12.3f, false};
  r.Funaken[1] = {132, 8.0f, false};
  state_.List = {r, Race(12)};
  choice::ShowChoiceList(state_);
  ASSERT_EQ(grd_.Rows(), 4);
  const QStringList row = Row(2);
  EXPECT_EQ(row.mid(0, 4), (QStringList{basData::GetJyoName(4), u" 3R"_s, u"一般戦"_s, u"13時00分"_s}));
  EXPECT_EQ(row.mid(4, 6), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s}));
  EXPECT_EQ(row.mid(16, 6), (QStringList{u" 60"_s, u" 55"_s, u" 50"_s, u" 45"_s, u" 40"_s, QString()}));
  // These three are stored as fractions and drawn as percentages, 0.5 becoming 50.0, while the
  // race probability of 30.0 is drawn unscaled in column 41.
  EXPECT_EQ(row.mid(22, 3), (QStringList{u" 50.0"_s, u" 70.0"_s, u" 85.0"_s}));
  EXPECT_EQ(row.mid(25, 3), (QStringList{u"1-2-3"_s, u"1-3-2"_s, QString()}));
  EXPECT_EQ(row.mid(33, 3), (QStringList{u" 12.3"_s, u"  8.0"_s, QString()}));
  EXPECT_EQ(row[41], u" 30.0"_s);
  EXPECT_EQ(Row(3)[1], u"12R"_s);
  // The colour is read from the current cell, so the cell has to be selected first.
  grd_.Select(2, 1);
  EXPECT_EQ(grd_.CellForeColor(), vt::OleColor(0xCC));  // women only
  grd_.Select(3, 1);
  EXPECT_EQ(grd_.CellForeColor(), vt::OleColor(0));

  // A list made in the user method shows no ticket probabilities, whatever
  // the toolbar says when it is drawn again.
  state_.blnListKakuritsu = false;
  // The mode is set against the flag in both halves: Soft with the flag off, then User with it on.
  // A drawing that asked the global mode instead of the flag would fail one of them.
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Soft);
  choice::ShowChoiceList(state_);
  EXPECT_EQ(Row(2).mid(33, 3), QStringList(3, QString()));
  state_.blnListKakuritsu = true;
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::User);
  choice::ShowChoiceList(state_);
  EXPECT_EQ(Row(2)[33], u" 12.3"_s);
}

// Values the race row does not hold stay empty; the race is still listed.
TEST_F(ChoiceListTest, NullRaceValuesGiveEmptyCells) {
  state_.intRensho = 1;
  ChoiceRace r = Race(5);
  r.RaceName.clear();
  r.Shimekiri = vt::null;
  r.Shubetu = vt::null;
  r.Woman = vt::null;
  r.Kakuritsu1 = r.Rentai2 = r.Rentai3 = r.RaceKakuritsu = vt::null;
  state_.List = {r};
  choice::ShowChoiceList(state_);
  const QStringList row = Row(2);
  // The number is padded to two places, so race 5 lines up with 12R.
  EXPECT_EQ(row[1], u" 5R"_s);
  EXPECT_EQ(row[2], QString());
  EXPECT_EQ(row[3], QString());
  EXPECT_EQ(row.mid(22, 3), QStringList(3, QString()));
  EXPECT_EQ(row[41], QString());
}

struct SortCase {
  const char* name;
  // Goes into intSortData as it is; the case names tell which value each number sorts by.
  int key;
  bool descending;
  std::vector<int> order;  // race numbers
};
// GoogleTest finds this overload by argument type and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

class SortTest : public ChoiceListTest, public testing::WithParamInterface<SortCase> {};

// Five races: 1 and 2 alike in every key, 3 without deadline and without
// probabilities, 4 with the highest index of rank 1, 5 the latest deadline.
TEST_P(SortTest, KeysOrderTheListAndEqualKeysFollowTheRaceIDInTheSameDirection) {
  std::vector<ChoiceRace> races;
  for (int n = 1; n <= 5; ++n) races.push_back(Race(n));
  // Indexes are one below the race numbers: races[1] is race 2, which here takes the 11:00
  // deadline of race 1.
  races[1].Shimekiri = races[0].Shimekiri;
  races[2].Shimekiri = vt::null;
  races[2].Kakuritsu1 = races[2].Rentai2 = races[2].Rentai3 = races[2].RaceKakuritsu = vt::null;
  races[3].Shisu[0] = 80.0;
  races[3].Kakuritsu1 = 0.9;
  races[3].RaceKakuritsu = 45.5;
  races[3].Funaken[0].Kakuritsu = 20.0f;
  races[4].Shimekiri = races[4].Shimekiri.value() + 1.0 / 24.0;
  races[4].Rentai3 = 0.95;
  for (ChoiceRace& r : races) {
    // Race 4 keeps its 20 and the other four get 10, race 3 included. The first ticket key thus
    // has one clear leader and a four-way tie.
    if (r.Funaken[0].Kakuritsu == 0) r.Funaken[0].Kakuritsu = 10.0f;
  }
  // The starting order 4, 2, 5, 1, 3 matches none of the expected ones, so a sort that did nothing
  // would fail in each case.
  state_.List = {races[3], races[1], races[4], races[0], races[2]};
  state_.intSortData = GetParam().key;
  state_.blnDescending = GetParam().descending;
  choice::SortChoiceList(state_);
  EXPECT_EQ(Order(), GetParam().order);
}

// For the deadline, race 3 is null, 1 and 2 share 11:00, 4 is at 14:00 and 5 at 16:00. Ascending
// gives 3, 1, 2, 4, 5. Descending is the exact reverse, ties included, so null goes last and 2
// comes before 1. All races share one venue, so the venue key shows the RaceID order alone.
INSTANTIATE_TEST_SUITE_P(
    Keys, SortTest,
    testing::Values(SortCase{"venue ascending", 0, false, {1, 2, 3, 4, 5}},
                    SortCase{"venue descending", 0, true, {5, 4, 3, 2, 1}},
                    SortCase{"deadline, null first", 1, false, {3, 1, 2, 4, 5}},
                    SortCase{"deadline descending, ties larger first", 1, true, {5, 4, 2, 1, 3}},
                    SortCase{"index descending", 2, true, {4, 5, 3, 2, 1}},
                    SortCase{"first place, empty key first", 3, false, {3, 1, 2, 5, 4}},
                    SortCase{"top three descending", 5, true, {5, 4, 2, 1, 3}},
                    SortCase{"first ticket descending", 6, true, {4, 5, 3, 2, 1}},
                    SortCase{"race probability", 7, false, {3, 1, 2, 5, 4}}));

TEST_F(ChoiceListTest, TheTabsShowTheRaceOrTheTicketColumnsAndKeepTheRows) {
  state_.intRensho = 1;
  state_.List = {Race(1)};
  choice::ShowChoiceList(state_);
  choice::ShowTab(state_, 1);
  // Columns 0 and 1, venue and race number, stay visible on both tabs. The race probability in
  // column 41 belongs to the ticket tab.
  for (int c = 0; c < 42; ++c) EXPECT_EQ(grd_.ColHidden(c), c >= 2 && c <= 24) << c;
  // A new drawing keeps the tab.
  choice::ShowChoiceList(state_);
  EXPECT_TRUE(grd_.ColHidden(2));
  EXPECT_EQ(grd_.Rows(), 3);
  choice::ShowTab(state_, 0);
  for (int c = 0; c < 42; ++c) EXPECT_EQ(grd_.ColHidden(c), c >= 25) << c;
}

TEST_F(ChoiceListTest, OnlyTheNumberNameAndProbabilityOfARaceOpenIt) {
  state_.List = {Race(1), Race(2)};
  choice::ShowChoiceList(state_);
  for (int c = 0; c < 42; ++c) {
    const bool link = c == 1 || c == 2 || c == 41;
    // The result is an index into the list, the grid row less the two header rows: row 3 gives 1
    // and row 2 gives 0. Header rows, rows past the last race and the position -1, -1 give -1.
    EXPECT_EQ(choice::LinkRecord(state_, 3, c), link ? 1 : -1) << c;
    EXPECT_EQ(choice::LinkRecord(state_, 1, c), -1) << c;
  }
  EXPECT_EQ(choice::LinkRecord(state_, 2, 41), 0);
  EXPECT_EQ(choice::LinkRecord(state_, 4, 1), -1);
  EXPECT_EQ(choice::LinkRecord(state_, -1, -1), -1);
}

TEST_F(ChoiceListTest, TheTicketListWritesOneLinePerRaceInTheListsOrder) {
  state_.intRensho = 4;
  ChoiceRace twelve = Race(12);
  // Zero stands for no ticket at that place.
  const qint16 tickets[8] = {123, 132, 213, 231, 0, 0, 0, 0};
  for (size_t i = 0; i < 8; ++i) twelve.Funaken[i].Kumiban = tickets[i];
  ChoiceRace one = Race(1);
  one.Funaken[0].Kumiban = 456;
  // Race 12 is put before race 1 on purpose, so an export that sorted the races itself would not
  // match the golden file.
  state_.List = {twelve, one};
  QTemporaryDir dir;
  const QString path = dir.filePath(u"BoatData.csv"_s);
  vt::FlexGrid joken;
  // This export is called without drawing the list first, so its lines have to come from the state
  // and not from grid cells.
  choice::SaveChoiceFile(path, 3, u"予想検索"_s, vt::ToSerial(2024, 1, 1), u"３連勝単式"_s, joken, state_);
  EXPECT_EQ(ReadFile(path), Golden(u"choice_tickets.csv"_s));

  // Two-boat tickets as two digits; an empty list leaves the header line.
  state_.intRensho = 2;
  state_.List = {Race(7)};
  state_.List[0].Funaken[0].Kumiban = 12;
  choice::SaveChoiceFile(path, 3, u"予想検索"_s, vt::ToSerial(2024, 1, 1), u"２連勝複式"_s, joken, state_);
  // Splitting at the line feed leaves the carriage return on the line, and index 1 skips the
  // header. The ticket 12 is followed by seven empty fields, which keeps eight ticket columns.
  EXPECT_EQ(ReadFile(path).split('\n').at(1), QByteArray("2024/01/01,22,4,7,12,,,,,,,\r"));
  state_.List.clear();
  choice::SaveChoiceFile(path, 3, u"予想検索"_s, vt::ToSerial(2024, 1, 1), u"２連勝複式"_s, joken, state_);
  EXPECT_EQ(ReadFile(path),
            vt::cp932::Encode(
                u"日付,勝式コード,場コード,Ｒ,1点目,2点目,3点目,4点目,5点目,6点目,7点目,8点目\r\n"_s));
  // Another type writes an empty file.
  choice::SaveChoiceFile(path, 4, u"予想検索"_s, vt::ToSerial(2024, 1, 1), u"２連勝複式"_s, joken, state_);
  // Existence is checked separately because ReadFile also returns empty bytes for a missing file.
  // The header from the previous save must be gone, so the old content is overwritten.
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_EQ(ReadFile(path), QByteArray());
}

TEST_F(ChoiceListTest, TheTextAndCsvHoldTheColumnsOfTheHiddenTab) {
  state_.intRensho = 4;
  ChoiceRace r = Race(9);
  r.RaceName = u"準優勝戦"_s;
  r.Funaken[0] = {123, 12.3f, false};
  state_.List = {r};
  choice::ShowChoiceList(state_);
  vt::FlexGrid joken;
  // The condition grid has one header row, and its row 1 holds a label and a value that the text
  // export prints as one line.
  joken.SetCols(2);
  joken.SetRows(2);
  joken.SetFixedRows(1);
  joken.SetTextMatrix(1, 0, u"◎指数"_s);
  joken.SetTextMatrix(1, 1, u"50 ～ 70 点"_s);
  QTemporaryDir dir;
  for (int tab : {0, 1}) {
    choice::ShowTab(state_, tab);
    const QString txt = dir.filePath(u"a.txt"_s), csv = dir.filePath(u"a.csv"_s);
    choice::SaveChoiceFile(txt, 1, u"予想検索"_s, vt::ToSerial(2024, 1, 1), u"３連勝単式"_s, joken, state_);
    choice::SaveChoiceFile(csv, 2, u"予想検索"_s, vt::ToSerial(2024, 1, 1), u"３連勝単式"_s, joken, state_);
    const QString text = vt::cp932::Decode(ReadFile(txt));
    const QString comma = vt::cp932::Decode(ReadFile(csv));
    // The race name sits in column 2 and the ticket in column 25, so whichever tab is shown, one
    // of the two is hidden and must still be written.
    for (const QString& s : {text, comma}) {
      EXPECT_TRUE(s.contains(u"準優勝戦"_s)) << tab;
      EXPECT_TRUE(s.contains(u"1-2-3"_s)) << tab;
    }
    // The label is padded to the width of four full-width characters, as in 検索日付, so ◎指数 gets two
    // spaces before the separator.
    EXPECT_TRUE(
        text.startsWith(u"【 予想検索 】\r\n\r\n□ 検索指定 □\r\n検索日付 : 2024/01/01\r\n"
                        u"予想勝式 : ３連勝単式\r\n\r\n□ 検索条件 □\r\n◎指数   : 50 ～ 70 点\r\n\r\n"
                        u"□ 検索結果 □\r\n"_s))
        << text.toStdString();
    // Two line ends mean one heading line and one race line. Header texts such as 締切\r\n時刻 contain
    // breaks of their own, which must not reach the file.
    EXPECT_EQ(comma.count(u"\r\n"_s), 2) << comma.toStdString();
  }
}

// ---- The list of a search on a database ----

struct StatusCase {
  const char* name;
  int status;  // 競走成績内容 of the day; -1 no row
  const char16_t* query;
};
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class EntrantQueryTest : public RaceSetTest, public testing::WithParamInterface<StatusCase> {};

TEST_P(EntrantQueryTest, TheDaysImportStateChoosesTheEntrantQuery) {
  if (GetParam().status >= 0) {
    // The row has to be in place before SearchSpec is called, since the query is chosen from the
    // stored state of the day.
    testing_race::AddRow(db(), u"Ｔ登録レース情報"_s,
                         {{u"日付"_s, vt::Variant::Date(kDay)}, {u"競走成績内容"_s, GetParam().status}});
  }
  clsJokenRace race;
  const yosorun::RunSpec spec = choice::SearchSpec(race, kDay, 4);
  EXPECT_EQ(spec.strEntrantQuery, QString::fromUtf16(GetParam().query));
  // The kinds form a bit mask in which kind n is bit n - 1, so kind 4 is 1 << 3.
  EXPECT_EQ(spec.intKinds, 1u << 3);
  EXPECT_FALSE(spec.blnPayouts);
  // A race identifier is the day serial followed by four digits, so one day spans 0000 to 9999
  // after 45301. With no condition set, that range is the whole filter.
  EXPECT_EQ(spec.strListSQL,
            u"SELECT レースＩＤ FROM Ｔレース WHERE (Ｔレース.レースＩＤ Between 453010000 And "
            u"453019999) ORDER BY レースＩＤ;"_s);
}

INSTANTIATE_TEST_SUITE_P(States, EntrantQueryTest,
                         testing::Values(StatusCase{"results complete", 2, u"Ｑ予想集計用出走表"},
                                         StatusCase{"race cards only", 1, u"Ｑ確定前予想集計用出走表"},
                                         StatusCase{"no status row", -1, u"Ｑ確定前予想集計用出走表"}));

// The kind is listed only where it is sold and has enough starters.
TEST_F(RaceSetTest, AKindIsOnSaleWithItsFlagAndEnoughStarters) {
  testing_race::AddRow(db(), u"Ｔ登録レース情報"_s,
                       {{u"日付"_s, vt::Variant::Date(kDay)}, {u"競走成績内容"_s, 2}});
  std::array<testing_race::Fields, 6> two;
  // Boats 3 to 6 are marked absent, which leaves two starters for the race that uses this array.
  for (size_t i = 2; i < 6; ++i) two[i] = {{u"欠場"_s, true}, {u"着順"_s, 0}};
  AddRace(1);
  AddRace(2, {{u"三連単発売"_s, 0}});
  // A null sale flag counts as not sold, just like 0.
  AddRace(3, {{u"三連単発売"_s, vt::Variant()}});
  AddRace(4, {}, two);
  clsJokenRace race;
  const auto listed = [&](qint16 rensho) {
    std::vector<int> numbers;
    RecordingProgress progress;
    yosorun::RunRaces(testsupport::PredictedByStored(choice::SearchSpec(race, kDay, rensho)), progress,
                      [&](yosorun::YosoRace& r) {
                        if (choice::OnSale(r, rensho))
                          numbers.push_back(choice::MakeChoiceRace(r, rensho).RNumber.value());
                      });
    return numbers;
  };
  // Races 2 and 3 fail on the flag, race 4 on its two starters. The flag belongs to this kind
  // alone among the three tried, so races 2 and 3 return in the lists below.
  EXPECT_EQ(listed(4), std::vector<int>{1});             // ３連単
  EXPECT_EQ(listed(1), (std::vector<int>{1, 2, 3, 4}));  // ２連単, even with two starters
  EXPECT_EQ(listed(2), (std::vector<int>{1, 2, 3}));     // ２連複 needs three
}

// A condition on the meeting day (日次) joins the race day to the races: the
// search lists the day's races only on the day that meets it.
TEST_F(RaceSetTest, ASearchWithAMeetingDayConditionListsOnlyThatDay) {
  for (int d = 0; d < 2; ++d) {
    testing_race::AddRow(db(), u"Ｔ登録レース情報"_s,
                         {{u"日付"_s, vt::Variant::Date(kDay + d)}, {u"競走成績内容"_s, 2}});
    // Both days hold the same race 1, so a count of zero can come only from the condition and not
    // from a day without races.
    AddRace(1, {}, {}, d);
  }
  clsJokenRace race;
  race.SetJokenText(2, 1, u"2"_s);
  race.SetJokenText(2, 2, u"2"_s);
  // The condition texts are set before this call and the object goes to SearchSpec after it; keep
  // that order.
  race.MakeSQL();
  const auto listed = [&](double day) {
    int count = 0;
    RecordingProgress progress;
    yosorun::RunRaces(testsupport::PredictedByStored(choice::SearchSpec(race, day, 1)), progress,
                      [&](yosorun::YosoRace&) { ++count; });
    return count;
  };
  EXPECT_EQ(listed(kDay), 0);
  EXPECT_EQ(listed(kDay + 1), 1);
}

// The search of a day of the generated month gives the same list read by
// block, on several threads, as the saved queries race by race.
TEST_F(MonthTest, TheSearchListsTheSameRacesFromBlocksAsFromTheSavedQueries) {
  clsJokenRace race;
  // Runs one complete search and returns the drawn rows as text, so the comparison covers the
  // cells as the user sees them. Each call has its own grid and state, and nothing carries over
  // between runs.
  const auto search = [&](yosorun::Source source, int threads) {
    yosorun::RunSpec spec = choice::SearchSpec(race, vt::ToSerial(2024, 1, 14), 4);
    spec.source = source;
    spec.intThreads = threads;
    vt::FlexGrid grd;
    choice::InitChoiceGrid(grd);
    choice::ChoiceState state{grd};
    state.intRensho = 4;
    RecordingProgress progress;
    EXPECT_TRUE(yosorun::RunRaces(testsupport::PredictedByStored(spec), progress, [&](yosorun::YosoRace& r) {
      // The list is not sorted afterwards. Equal results therefore also require that the races
      // reach this callback in the same order when four threads work on them.
      if (choice::OnSale(r, 4)) state.List.push_back(choice::MakeChoiceRace(r, 4));
    }));
    choice::ShowChoiceList(state);
    QStringList rows;
    for (int r = 2; r < grd.Rows(); ++r) {
      QStringList cells;
      for (int c = 0; c < grd.Cols(); ++c) cells << grd.TextMatrix(r, c);
      rows << cells.join(u'|');
    }
    return rows;
  };
  const QStringList saved = search(yosorun::Source::SavedQueries, 1);
  // Guards the comparisons below, which would also pass if all the searches came back empty.
  ASSERT_GT(saved.size(), 20);
  EXPECT_EQ(search(yosorun::Source::SetQueries, 1), saved);
  EXPECT_EQ(search(yosorun::Source::SetQueries, 4), saved);
}

}  // namespace

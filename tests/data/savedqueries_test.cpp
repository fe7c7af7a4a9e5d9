// The saved queries of the race database at work on a small race database:
// two meetings at Heiwajima (the one before and the current one) and one at
// Suminoe, six races, their entrants, racers with marks and memos, marks
// and memos of motors and boats, term statistics and the import status.

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <ostream>

#include "common/basFunction.h"
#include "data/clsDBObject.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/jetsql.h"
#include "support/dbtesting.h"
#include "support/racefixture.h"

namespace {

using namespace Qt::StringLiterals;
using testing_race::Fields;
using vt::Variant;

// 2024-05-10: the first day of the current meeting at venue 4.
constexpr double kDay = 45422;
constexpr int kJyo = 4;

// The races.
constexpr qint32 kRaceEarlier = 454020401;  // 2024-04-20, venue 4, race 1: the meeting before
// A race ID is the day serial times 10000 plus the venue times 100 plus the race number: 45421, 12
// and 3 give 454211203. Sorting by ID therefore sorts by date, then venue, then race, and the IDs
// of a venue's races on one day are contiguous.
constexpr qint32 kRaceSuminoe = 454211203;  // 2024-05-09, venue 12, race 3
constexpr qint32 kRaceA = 454220401;        // 2024-05-10, venue 4, race 1
constexpr qint32 kRaceB = 454220405;        // 2024-05-10, venue 4, race 5
constexpr qint32 kRaceNext = 454231202;     // 2024-05-11, venue 12, race 2: no results
constexpr qint32 kRaceC = 454230402;        // 2024-05-11, venue 4, race 2: before the race

// Gives the value the Date type, where a bare double would be passed as a plain number.
Variant Date(double d) { return Variant::Date(d); }

// Fills the tables that the cases below read. The expected rows in Cases are worked out by hand
// from these values, so a change here usually needs a change there. Many values differ on purpose
// between tables, venues or boats, so that a wrong join or filter shows up in the result.
void FillRaceDatabase(vt::Database& db) {
  testing_race::RaceRows rows(db);
  rows.Meeting(1000, kJyo, kDay - 20, 2,
               {{u"グレードコード"_s, 5}, {u"女子限定"_s, false}, {u"開催名"_s, u"前節"_s}});
  rows.Meeting(
      1001, kJyo, kDay, 3,
      {{u"グレードコード"_s, 4}, {u"女子限定"_s, false}, {u"Ｓ展示ルール"_s, 1}, {u"開催名"_s, u"今節杯"_s}});
  // This meeting starts a day before the current one at venue 4, so on kDay it is in its second
  // day. The venue list of kDay therefore has to show 12 with day 2 next to 4 with day 1.
  rows.Meeting(2001, 12, kDay - 1, 3,
               {{u"グレードコード"_s, 2}, {u"女子限定"_s, true}, {u"開催名"_s, u"住之江女子"_s}});

  const Fields results = {{u"競走成績"_s, true}};
  // The IDs that the fixture works out are checked against the constants, because the expected
  // rows and some SQL texts below contain them as literal numbers.
  EXPECT_EQ(rows.Race(kDay - 20, kJyo, 1, results), kRaceEarlier);
  EXPECT_EQ(rows.Race(kDay - 1, 12, 3, results), kRaceSuminoe);
  EXPECT_EQ(rows.Race(kDay, kJyo, 1, {{u"競走成績"_s, true}, {u"競走名"_s, u"一般戦"_s}}), kRaceA);
  EXPECT_EQ(rows.Race(kDay, kJyo, 5, {{u"競走成績"_s, true}, {u"競走名"_s, u"特選"_s}}), kRaceB);
  // This race and the next get no result flag, so queries limited to finished races have to skip
  // them.
  EXPECT_EQ(rows.Race(kDay + 1, 12, 2), kRaceNext);
  EXPECT_EQ(rows.Race(kDay + 1, kJyo, 2), kRaceC);

  // The meeting before: racers 4001 and 4002.
  rows.Entrant(kRaceEarlier, 2, 4001,
               {{u"着順"_s, 1},
                {u"選手着順点"_s, 10},
                {u"進入コース"_s, 2},
                {u"モーター番号"_s, 11},
                {u"ボート番号"_s, 40}});
  // Boat 1 is added after boat 2 and has another motor, so the history of motor 11 must not
  // contain this entrant.
  rows.Entrant(kRaceEarlier, 1, 4002,
               {{u"着順"_s, 2}, {u"選手着順点"_s, 8}, {u"進入コース"_s, 1}, {u"モーター番号"_s, 12}});
  // Suminoe, with motor and boat numbers that venue 4 also has.
  rows.Entrant(kRaceSuminoe, 1, 4001,
               {{u"着順"_s, 2},
                {u"選手着順点"_s, 8},
                {u"進入コース"_s, 1},
                {u"モーター番号"_s, 11},
                {u"ボート番号"_s, 21}});
  // An entry without a finishing position. In the entry table statistics it gives racer 4001 a row
  // for boat 4 whose counts are all 0, since the race has no results.
  rows.Entrant(kRaceNext, 4, 4001);

  // Race A, written out of boat order; boat 6's racer has no racer row.
  struct Entry {
    // The values are positional, so the rows of raceA below must keep this order. A negative ten
    // stands for no points and is stored as Null; a negative st is stored as it is.
    int teiban, senshu, chakujun, ten, course, st, sJuni, tenjiJuni, motor, boat, weight;
  };
  // As the rows are not inserted by boat or by finishing position, a query returns them in the
  // expected order only if it sorts them itself.
  const Entry raceA[] = {
      {4, 4004, 13, -1, 4, -3, 6, 5, 14, 24, 530}, {1, 4001, 3, 8, 1, 15, 2, 2, 11, 21, 520},
      {6, 4009, 5, 4, 6, 25, 5, 6, 16, 26, 540},   {2, 4002, 1, 10, 2, 12, 1, 1, 12, 22, 500},
      {5, 4005, 4, 6, 5, 22, 4, 4, 15, 25, 515},   {3, 4003, 2, 8, 3, 18, 3, 3, 13, 23, 470},
  };
  for (const Entry& e : raceA) {
    // The class code follows from the boat number as teiban % 4 + 1, which gives 2, 3, 4, 1, 2, 3
    // for boats 1 to 6. Race C uses another formula, so the two races differ in their expected
    // classes.
    Fields f = {
        {u"着順"_s, e.chakujun},      {u"選手着順点"_s, e.ten < 0 ? Variant(vt::null) : Variant(e.ten)},
        {u"進入コース"_s, e.course},  {u"Ｓタイミング"_s, e.st},
        {u"Ｓ順位"_s, e.sJuni},       {u"展示タイム順位"_s, e.tenjiJuni},
        {u"モーター番号"_s, e.motor}, {u"ボート番号"_s, e.boat},
        {u"体重"_s, e.weight},        {u"級コード"_s, e.teiban % 4 + 1}};
    // Only the winner, boat 2, carries hits. The amount 6830 is the sum of the race's two payouts
    // entered at the end, 1230 and 5600; the other boats keep Null in both fields.
    if (e.teiban == 2) {
      f.push_back({u"的中舟券数"_s, 2});
      f.push_back({u"的中払戻金"_s, 6830});
    }
    rows.Entrant(kRaceA, e.teiban, e.senshu, f);
  }
  // The second start of racer 4001 on this day. With race A the current meeting's totals are
  // points (8 + 10) / 2 = 9, timing (15 + 20) / 2 = 17.5, start rank (2 + 1) / 2 = 1.5 and
  // exhibition ranks 2 + 1 = 3 over two races.
  rows.Entrant(kRaceB, 3, 4001,
               {{u"着順"_s, 1},
                {u"選手着順点"_s, 10},
                {u"進入コース"_s, 3},
                {u"Ｓタイミング"_s, 20},
                {u"Ｓ順位"_s, 1},
                {u"展示タイム順位"_s, 1},
                {u"モーター番号"_s, 11},
                {u"ボート番号"_s, 21}});
  // Racer 4004 had no points in race A, so only this race counts as a start and the points average
  // is 8. The start rank still averages both races, (6 + 3) / 2 = 4.5, and the exhibition ranks
  // add up to 5 + 4 = 9.
  rows.Entrant(kRaceB, 2, 4004,
               {{u"着順"_s, 2},
                {u"選手着順点"_s, 8},
                {u"Ｓタイミング"_s, 18},
                {u"Ｓ順位"_s, 3},
                {u"展示タイム順位"_s, 4}});
  // Has a finishing position and little else. It makes sure that the list of a day's racers
  // includes one who starts only in the later race.
  rows.Entrant(kRaceB, 1, 4007, {{u"着順"_s, 3}});

  // Race C: the card's weights and exhibition times in Ｔ出走選手, the
  // pre-race values in Ｔ入力参照 (none for boat 6); boat 4's weight at
  // the inspection not known.
  for (int b = 1; b <= 6; ++b) {
    // Weights here run from 501 and exhibition times from 601, while the reference rows below
    // start at 521 and 671. The result thus tells which table a query took them from. Class codes
    // are (b - 1) % 4 + 1, so boats 5 and 6 get 1 and 2 again.
    rows.Entrant(kRaceC, b, 4000 + b,
                 {{u"体重"_s, 500 + b},
                  {u"前検体重"_s, b == 4 ? Variant(vt::null) : Variant(48 + 2 * b)},
                  {u"展示タイム"_s, 600 + b},
                  {u"モーター番号"_s, 10 + b},
                  {u"級コード"_s, (b - 1) % 4 + 1},
                  {u"Ｓ展示Ｓタイミング"_s, b == 3 ? -2 : 10 + b}});
    // Boat 5 is the absent one, with the flag set and 16 as its finishing position. Boat 6 gets no
    // row, so queries that join the reference table return five rows and the others six.
    if (b <= 5) {
      rows.InputReference(kRaceC, b,
                          {{u"体重"_s, 520 + b},
                           {u"展示タイム"_s, 670 + b},
                           {u"欠場"_s, b == 5},
                           {u"着順"_s, b == 5 ? Variant(16) : Variant(vt::null)}});
    }
  }

  // The only racer with both a mark and a memo. The memo's three neighbours cover one blank, Null
  // and a field left at its default.
  rows.Racer(4001, u"山田太郎"_s,
             {{u"マーク"_s, 3},
              {u"マーク設定日"_s, Date(kDay)},
              {u"メモ"_s, u"速い"_s},
              {u"メモ設定日"_s, Date(kDay)}});
  rows.Racer(4002, u"鈴木一郎"_s, {{u"メモ"_s, u" "_s}});
  // Null is set explicitly because a memo that is not given becomes an empty string, as for the
  // racers below. The entry table has to show the two differently.
  rows.Racer(4003, u"佐藤花子"_s, {{u"性別コード"_s, 2}, {u"メモ"_s, Variant(vt::null)}});
  rows.Racer(4004, u"田中次郎"_s);
  rows.Racer(4005, u"高橋三郎"_s, {{u"マーク"_s, 12}});
  rows.Racer(4006, u"伊藤四郎"_s);
  rows.Racer(4007, u"渡辺五郎"_s);

  // Puts the four key fields first and appends the caller's own fields, so the same helper serves
  // the mark table and the memo table.
  const auto mbRow = [&](const QString& table, int jyo, int mb, double date, int number, const Fields& more) {
    Fields f = {{u"場コード"_s, jyo}, {u"ＭＢコード"_s, mb}, {u"日付"_s, Date(date)}, {u"番号"_s, number}};
    f.insert(f.end(), more.begin(), more.end());
    testing_race::AddRow(db, table, f);
  };
  const QString marks = u"Ｔモーターボートマーク"_s;
  // In the rows below the second number is 1 for motors and 2 for boats, which decides the list a
  // row appears in. Venue 12 is inserted first and number 3 last, yet the motor list must come out
  // as venue 4 with 3 and 11, then venue 12.
  mbRow(marks, 12, 1, kDay - 200, 7, {{u"マーク"_s, 1}});
  mbRow(marks, 4, 1, kDay - 100, 11, {{u"マーク"_s, 2}});
  mbRow(marks, 4, 2, kDay - 100, 21, {{u"マーク"_s, 5}});
  mbRow(marks, 4, 1, kDay - 100, 3, {{u"マーク"_s, 4}});
  const QString memos = u"Ｔモーターボートメモ"_s;
  mbRow(memos, 4, 1, kDay - 100, 11, {{u"メモ"_s, u"伸び良し"_s}});
  mbRow(memos, 4, 2, kDay - 100, 21, {{u"メモ"_s, u"回り足"_s}});

  // Adds one racer's row for one term. Racer 4001 gets two terms, to be listed newest first, and
  // 4002 one that must not turn up in the list of 4001.
  const auto term = [&](int year, int ki, int senshu, int kyu, int noryoku) {
    testing_race::AddRow(db, u"Ｔ期別成績"_s,
                         {{u"年"_s, year},
                          {u"期"_s, ki},
                          {u"登録番号"_s, senshu},
                          {u"級コード"_s, kyu},
                          {u"能力指数"_s, noryoku}});
  };
  term(2023, 2, 4001, 2, 55);
  term(2024, 1, 4001, 1, 60);
  term(2024, 1, 4002, 3, 40);

  const auto status = [&](const QString& table, const Fields& f) { testing_race::AddRow(db, table, f); };
  // The newest term, 2024/2, has check code 2 and therefore counts as unfinished. The newest data
  // must be 20241, built from year 2024 and term 1.
  for (const auto& [year, ki, check] : {std::tuple{2022, 2, 1}, {2023, 2, 1}, {2024, 1, 1}, {2024, 2, 2}}) {
    status(u"Ｔ登録選手情報"_s, {{u"年"_s, year}, {u"期"_s, ki}, {u"チェックコード"_s, check}});
  }
  // The same pattern for months: June is unfinished, so the newest month is 202405.
  for (const auto& [month, check] : {std::pair{4, 1}, {5, 1}, {6, 2}}) {
    status(u"Ｔ登録開催情報"_s, {{u"年"_s, 2024}, {u"月"_s, month}, {u"チェックコード"_s, check}});
  }
  // The last two arguments go into the card and the result columns, which are independent of the
  // check code.
  const auto day = [&](double date, int check, int card, int complete) {
    status(u"Ｔ登録レース情報"_s, {{u"日付"_s, Date(date)},
                                   {u"チェックコード"_s, check},
                                   {u"番組表内容"_s, card},
                                   {u"競走成績内容"_s, complete}});
  };
  day(kDay - 1, 1, 2, 2);
  day(kDay, 1, 2, 2);
  // Finished by its check code but without results, while the day after has results but an
  // unfinished check code. Both are ruled out, so the newest race data is that of kDay, 45422.
  day(kDay + 1, 1, 2, 0);
  day(kDay + 2, 2, 2, 2);

  // The third key field is fixed at 1, so a race can have only one row here for each shoshiki; a
  // second one would collide with the primary key.
  const auto payout = [&](qint32 race, int shoshiki, int kumiban, int yen) {
    testing_race::AddRow(db, u"Ｔ払戻金"_s,
                         {{u"レースＩＤ"_s, race},
                          {u"勝式コード"_s, shoshiki},
                          {u"点目"_s, 1},
                          {u"的中舟券"_s, kumiban},
                          {u"払戻金"_s, yen}});
  };
  // Race A gets two payouts and race B one, so the delete test can see that exactly the rows of
  // the chosen race go.
  payout(kRaceA, 21, 23, 1230);
  payout(kRaceA, 31, 231, 5600);
  payout(kRaceB, 1, 3, 250);
}

// The database is filled once for each suite and then shared by its tests. Tests that change rows
// wrap the change in a transaction and roll it back; otherwise the results of later tests would
// depend on the order in which they run.
class SavedQueries : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    raceschema::CreateRaceDatabase(Path(), raceschema::kModeNormal);
    vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(Path(), true);
    // The fixture's rows go in as one transaction and are committed before the connection closes,
    // so the connections that the tests open find the complete data.
    db.BeginTrans();
    FillRaceDatabase(db);
    db.CommitTrans();
    db.Close();
  }
  static void TearDownTestSuite() {
    // Takes the directory and the file with it. The pointer is reset because the derived suite
    // uses the same static member for a directory of its own.
    delete dir_;
    dir_ = nullptr;
  }
  // Usable only between the set-up and the tear-down of the suite, since it dereferences dir_.
  static QString Path() { return dir_->filePath(u"DezaZavo.mdb"_s); }
  void SetUp() override { db_ = vt::DBEngine::Workspaces(0).OpenDatabase(Path(), true); }
  void TearDown() override { db_.Close(); }

  static QTemporaryDir* dir_;
  vt::Database db_;
};
QTemporaryDir* SavedQueries::dir_ = nullptr;

// One run of a saved query: its parameters, the result columns looked at
// and the rows expected (rows sorted first where the query has no order).
struct QueryCase {
  QString query;
  // Names as the query declares them, each with its value. The test sets them by name, so their
  // order does not matter.
  std::vector<std::pair<QString, Variant>> parameters;
  QString columns;  // separated by blanks
  // Fields are joined by "|" and rows by ";". Null appears as "null" and an empty text as nothing
  // at all, and an empty string means that no row is expected.
  QString expected;
  // The sort compares the joined rows as text, not as numbers, so the expected rows have to be
  // written in text order.
  bool unordered = false;
};
// Keeps GoogleTest's description of a parameter down to the name of the query.
void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.query.toStdString(); }

// The queries for a whole race take six racer numbers. The unused ones are set to 0, a number that
// no racer in the test data has, so they match nothing.
std::vector<std::pair<QString, Variant>> SixRacers(int a, int b) {
  return {{u"SenshuID1"_s, a}, {u"SenshuID2"_s, b}, {u"SenshuID3"_s, 0},
          {u"SenshuID4"_s, 0}, {u"SenshuID5"_s, 0}, {u"SenshuID6"_s, 0}};
}
// Takes the list by value and appends the further parameters from left to right, so a call can
// extend the result of SixRacers in a single expression.
template <class... More>
std::vector<std::pair<QString, Variant>> With(std::vector<std::pair<QString, Variant>> p, More... more) {
  (p.push_back(more), ...);
  return p;
}

// The span reaches back past the earlier meeting, 20 days before kDay, and forward past the races
// of the next day. What a case leaves out is thus left out by the query's other conditions and not
// by the range.
const qint32 kFrom = basFunction::GetRaceIDFrom(kDay - 30);
const qint32 kTo = basFunction::GetRaceIDTo(kDay + 2);

// Builds the whole catalogue anew on each call. It is used twice: to instantiate the parameterised
// test and to find queries that have no case. A query may appear more than once, with different
// parameters.
std::vector<QueryCase> Cases() {
  using P = std::pair<QString, Variant>;
  const P from{u"RaceIDFrom"_s, kFrom};
  const P to{u"RaceIDTo"_s, kTo};
  // As an example, the case for racer 4001 with the range from race A to race A + 98 and RaceID
  // race A expects only 454220405 with boat 3. Both of that racer's starts on the day lie in the
  // range, but the race given as RaceID is itself left out.
  return {
      {u"Ｑ開催"_s,
       {{u"KaisaiDate"_s, Date(kDay + 1)}, {u"Jyo"_s, kJyo}},
       u"日付 場コード 開催ＩＤ 日次 期間 初日 グレードコード 女子限定 Ｓ展示ルール 開催名"_s,
       u"45423|4|1001|2|3|45422|4|0|1|今節杯"_s},
      {u"Ｑ開催＆レース"_s,
       {{u"RaceID"_s, kRaceA}},
       u"レースＩＤ 競走名 開催ＩＤ 日次 日数 グレードコード 開催名"_s,
       u"454220401|一般戦|1001|1|3|4|今節杯"_s},
      // Six rows by boat; the racer of boat 6 has no racer row.
      {u"Ｑ出走表"_s,
       {{u"RaceID"_s, kRaceA}},
       u"艇番 登録番号 体重 名前 マーク メモ"_s,
       u"1|4001|520|山田太郎|3|速い;2|4002|500|鈴木一郎|0| ;3|4003|470|佐藤花子|0|null;"
       u"4|4004|530|田中次郎|0|;5|4005|515|高橋三郎|12|;6|4009|540|null|null|null"_s},
      // The pre-race weight and exhibition time; boat 6 has no reference row.
      {u"Ｑ確定前出走表"_s,
       {{u"RaceID"_s, kRaceC}},
       u"艇番 登録番号 体重 展示タイム 欠場 着順 名前"_s,
       u"1|4001|521|671|0|null|山田太郎;2|4002|522|672|0|null|鈴木一郎;3|4003|523|673|0|null|佐藤花子;"
       u"4|4004|524|674|0|null|田中次郎;5|4005|525|675|-1|16|高橋三郎"_s},
      // Venue 4 from the meeting's first day on is left out; the Suminoe
      // races (also those after it) and the meeting before count.
      {u"Ｑ出走表データ集計"_s,
       With(SixRacers(4001, 4002), from, to, P{u"KaisaiFrom"_s, basFunction::GetRaceIDFrom(kDay)},
            P{u"Jyo"_s, kJyo}),
       u"登録番号 艇番 出走回数 一着回数 二着回数 三着回数 一コース進入回数 二コース進入回数"_s,
       u"4001|1|1|0|1|0|1|0;4001|2|1|1|0|0|0|1;4001|4|0|0|0|0|0|0;4002|1|1|0|1|0|1|0"_s, true},
      {u"Ｑ競走成績"_s,
       {{u"RaceID"_s, kRaceA}},
       u"艇番 着順 名前"_s,
       u"2|1|鈴木一郎;3|2|佐藤花子;1|3|山田太郎;5|4|高橋三郎;6|5|null;4|13|田中次郎"_s},
      {u"Ｑ早見"_s,
       {{u"RaceIDFrom"_s, kRaceA},
        {u"RaceIDTo"_s, kRaceA + 98},
        {u"RaceID"_s, kRaceA},
        {u"SenshuID"_s, 4001}},
       u"レースＩＤ 艇番"_s,
       u"454220405|3"_s},
      {u"Ｑ出場選手"_s,
       {{u"KaisaiDate"_s, Date(kDay)}, {u"Jyo"_s, kJyo}},
       u"登録番号 競走番号 名前"_s,
       u"4001|1|山田太郎;4001|5|山田太郎;4002|1|鈴木一郎;4003|1|佐藤花子;4004|1|田中次郎;4004|5|田中次郎;"
       u"4005|1|高橋三郎;4007|5|渡辺五郎;4009|1|null"_s},
      {u"Ｑ今節成績"_s,
       With(SixRacers(4001, 4002), P{u"KaisaiID"_s, 1001}, P{u"FirstRaceID"_s, basFunction::GetRaceIDFrom(kDay)},
            P{u"RaceID"_s, kRaceC}),
       u"レースＩＤ 登録番号 着順 日次"_s, u"454220405|4001|1|1;454220401|4001|3|1;454220401|4002|1|1"_s},
      // Nothing before the first day given is read, even of the meeting.
      {u"Ｑ今節成績"_s,
       With(SixRacers(4001, 4002), P{u"KaisaiID"_s, 1001},
            P{u"FirstRaceID"_s, basFunction::GetRaceIDFrom(kDay + 1)}, P{u"RaceID"_s, kRaceC}),
       u"レースＩＤ 登録番号 着順 日次"_s, u""_s},
      {u"Ｑ選手戦歴"_s,
       {{u"SenshuID"_s, 4001}, from, to},
       u"レースＩＤ 艇番 着順 開催名"_s,
       u"454020401|2|1|前節;454211203|1|2|住之江女子;454220401|1|3|今節杯;454220405|3|1|今節杯"_s},
      {u"Ｑモーター戦歴"_s,
       {{u"IDNumber"_s, 11}, from, to, {u"Jyo"_s, kJyo}},
       u"レースＩＤ 登録番号 着順"_s,
       u"454020401|4001|1;454220401|4001|3;454220405|4001|1"_s},
      {u"Ｑボート戦歴"_s,
       {{u"IDNumber"_s, 21}, from, to, {u"Jyo"_s, kJyo}},
       u"レースＩＤ 登録番号 着順"_s,
       u"454220401|4001|3;454220405|4001|1"_s},
      {u"Ｑ選手成績"_s,
       {{u"SenshuID"_s, 4001}, from, to},
       u"艇番 着順 日付 場コード 女子限定"_s,
       u"1|2|45421|12|-1;1|3|45422|4|0;2|1|45402|4|0;3|1|45422|4|0"_s,
       true},
      {u"Ｑモーター成績"_s,
       {{u"IDNumber"_s, 11}, from, to, {u"Jyo"_s, kJyo}},
       u"登録番号 着順 日付 開催名"_s,
       u"4001|1|45402|前節;4001|3|45422|今節杯;4001|1|45422|今節杯"_s},
      {u"Ｑボート成績"_s,
       {{u"IDNumber"_s, 21}, from, to, {u"Jyo"_s, kJyo}},
       u"登録番号 着順 日付"_s,
       u"4001|3|45422;4001|1|45422"_s},
      // With and without results, newest first.
      {u"Ｑ予想紙用選手成績"_s, With(SixRacers(4001, 4002), from, to), u"レースＩＤ 登録番号 競走成績"_s,
       u"454231202|4001|0;454230402|4001|0;454220405|4001|-1;454220401|4001|-1;454211203|4001|-1;"
       u"454020401|4001|-1;454230402|4002|0;454220401|4002|-1;454020401|4002|-1"_s},
      {u"Ｑ予想紙用モーター成績"_s,
       {{u"Jyo"_s, kJyo},
        {u"IDNumber1"_s, 11},
        {u"IDNumber2"_s, 12},
        {u"IDNumber3"_s, 0},
        {u"IDNumber4"_s, 0},
        {u"IDNumber5"_s, 0},
        {u"IDNumber6"_s, 0},
        from,
        to},
       u"モーター番号 登録番号 着順 開催ＩＤ"_s,
       u"11|4001|1|1001;11|4001|3|1001;11|4001|1|1000;12|4002|1|1001;12|4002|2|1000"_s},
      {u"Ｑ開催場リスト"_s,
       {{u"KaisaiDate"_s, Date(kDay)}},
       u"場コード 日次 日次種別コード グレードコード 女子限定 開催名"_s,
       u"4|1|0|4|0|今節杯;12|2|0|2|-1|住之江女子"_s},
      {u"Ｑレースリスト"_s,
       {{u"KaisaiDate"_s, Date(kDay)}, {u"Jyo"_s, kJyo}},
       u"競走番号 競走名 競走成績"_s,
       u"1|一般戦|-1;5|特選|-1"_s},
      {u"Ｑマーク選手リスト"_s, {}, u"登録番号 名前 マーク"_s, u"4001|山田太郎|3;4005|高橋三郎|12"_s},
      {u"Ｑマークモーターリスト"_s,
       {},
       u"場コード 日付 番号 マーク"_s,
       u"4|45322|3|4;4|45322|11|2;12|45222|7|1"_s},
      {u"Ｑマークボートリスト"_s, {}, u"場コード 日付 番号 マーク"_s, u"4|45322|21|5"_s},
      // A Null memo is not listed, one blank is.
      {u"Ｑメモ選手リスト"_s, {}, u"登録番号 メモ"_s, u"4001|速い;4002| "_s},
      {u"Ｑメモモーターリスト"_s, {}, u"場コード 日付 番号 メモ"_s, u"4|45322|11|伸び良し"_s},
      {u"Ｑメモボートリスト"_s, {}, u"場コード 日付 番号 メモ"_s, u"4|45322|21|回り足"_s},
      {u"Ｑ期別成績リスト"_s, {}, u"年 期"_s, u"2024|1;2023|2;2022|2"_s},
      {u"Ｑ選手期別成績リスト"_s,
       {{u"SenshuID"_s, 4001}},
       u"年 期 級コード 能力指数"_s,
       u"2024|1|1|60;2023|2|2|55"_s},
      {u"Ｑ予想集計用出走表"_s,
       {{u"RaceID"_s, kRaceA}},
       u"艇番 着順 的中舟券数 的中払戻金 級コード"_s,
       u"1|3|null|null|2;2|1|2|6830|3;3|2|null|null|4;4|13|null|null|1;5|4|null|null|2;6|5|null|null|3"_s,
       true},
      {u"Ｑ予想集計用出走表"_s,
       {{u"RaceID"_s, kRaceC}},
       u"艇番 級コード Ｓ展示Ｓタイミング 前検体重"_s,
       u"1|1|11|50;2|2|12|52;3|3|-2|54;4|4|14|null;5|1|15|58;6|2|16|60"_s,
       true},
      {u"Ｑ確定前予想集計用出走表"_s,
       {{u"RaceID"_s, kRaceC}},
       u"艇番 展示タイム 欠場 着順 級コード Ｓ展示Ｓタイミング 前検体重"_s,
       u"1|671|0|null|1|11|50;2|672|0|null|2|12|52;3|673|0|null|3|-2|54;4|674|0|null|4|14|null;"
       u"5|675|-1|16|1|15|58"_s,
       true},
      {u"Ｑ直前データ入力"_s,
       {{u"RaceID"_s, kRaceC}},
       u"艇番 体重 展示タイム 登録番号 名前"_s,
       u"1|521|671|4001|山田太郎;2|522|672|4002|鈴木一郎;3|523|673|4003|佐藤花子;"
       u"4|524|674|4004|田中次郎;5|525|675|4005|高橋三郎"_s},
      {u"Ｑ直前データ表示"_s,
       {{u"RaceID"_s, kRaceC}},
       u"艇番 体重 展示タイム 名前"_s,
       u"1|501|601|山田太郎;2|502|602|鈴木一郎;3|503|603|佐藤花子;4|504|604|田中次郎;5|505|605|高橋三郎;"
       u"6|506|606|伊藤四郎"_s},
      // The racer's earlier races of the venue-day, up to the race before.
      {u"Ｑ前半成績入力"_s,
       {{u"RaceIDFrom"_s, kRaceA - 1}, {u"RaceIDTo"_s, kRaceB - 1}, {u"SenshuID"_s, 4001}},
       u"レースＩＤ 艇番 着順 Sタイミング S順位"_s,
       u"454220401|1|3|15|2"_s},
      // 4004's flying start (着順 13) leaves its timing out of the average.
      {u"Ｑ今節成績集計"_s,
       With(SixRacers(4004, 4001), P{u"RaceIDFrom"_s, basFunction::GetRaceIDFrom(kDay)},
            P{u"RaceIDTo"_s, basFunction::GetRaceIDTo(kDay)}, P{u"Jyo"_s, kJyo}),
       u"登録番号 ２連回数 勝率 出走回数 平均Ｓタイミング 平均Ｓ順位 Ｓ回数 展示順位合計 展示回数"_s,
       u"4001|1|9|2|17.5|1.5|2|3|2;4004|1|8|1|18|4.5|2|9|2"_s, true},
      {u"Ｑ最新レース情報"_s, {}, u"最新データ"_s, u"45422"_s},
      {u"Ｑ最新選手情報"_s, {}, u"最新データ"_s, u"20241"_s},
      {u"Ｑ最新開催情報"_s, {}, u"最新データ"_s, u"202405"_s},
      {u"Ｑ登録レース情報"_s,
       {{u"DateFrom"_s, Date(kDay)}, {u"DateTo"_s, Date(kDay + 1)}},
       u"日付 チェックコード 番組表内容 競走成績内容"_s,
       u"45422|1|2|2;45423|1|2|0"_s,
       true},
      {u"Ｑ登録開催情報"_s, {{u"Nen"_s, 2024}}, u"月 チェックコード"_s, u"4|1;5|1;6|2"_s, true},
      {u"Ｑ登録選手情報"_s, {{u"Nen"_s, 2024}}, u"期 チェックコード"_s, u"1|1;2|2"_s, true},
  };
}

// Inherits the filled database and adds the parameter. As a suite of its own it runs the set-up
// again and does not share a file with the plain SavedQueries tests.
class SavedQueryCase : public SavedQueries, public testing::WithParamInterface<QueryCase> {};

// Sets the parameters, reads the listed columns of every row into text and compares the whole
// result at once. Columns that a case doesn't list are not looked at.
TEST_P(SavedQueryCase, ReturnsItsRows) {
  const QueryCase& c = GetParam();
  vt::QueryDef q = db_.QueryDefs(c.query);
  for (const auto& [name, value] : c.parameters) q.Parameters(name) = value;
  vt::Recordset rs = q.OpenRecordset(vt::RecordsetType::Snapshot);
  const QStringList columns = c.columns.split(u' ');
  QStringList rows;
  while (!rs.Eof()) {
    QStringList fields;
    for (const QString& col : columns) {
      const Variant v = rs.Fields(col).Value();
      // Null gets a word of its own, because a memo may also be an empty text and both occur in
      // the expected rows.
      fields << (v.isNull() ? u"null"_s : v.toString());
    }
    rows << fields.join(u'|');
    rs.MoveNext();
  }
  rs.Close();
  // Without the flag the rows stay as delivered, so the comparison also checks the query's sort
  // order.
  if (c.unordered) rows.sort();
  EXPECT_EQ(rows.join(u';'), c.expected);
}
// No name generator is given, so the tests are numbered by their position in Cases. Inserting a
// case shifts the numbers of those after it.
INSTANTIATE_TEST_SUITE_P(Catalogue, SavedQueryCase, testing::ValuesIn(Cases()));

// Guards the catalogue: a newly added query that only reads fails here until Cases has an entry
// for it.
TEST_F(SavedQueries, EverySelectQueryHasACase) {
  QStringList withCase;
  for (const QueryCase& c : Cases()) withCase << c.query;
  QStringList missing;
  for (const SavedQuery& q : clsDBObject::Queries()) {
    const QString name = QString::fromUtf16(q.name);
    // Queries that delete return no rows and are told apart by the upper-case word in their SQL.
    // They have a test of their own below.
    const bool action = QString::fromUtf16(q.sql).contains(u"DELETE"_s);
    // This is an exact text comparison, so a case must spell the query's name with the same
    // full-width characters as the query list does.
    if (!action && !withCase.contains(name)) missing << name;
  }
  // Comparing with an empty list makes a failure print the names that are missing.
  EXPECT_EQ(missing, QStringList());
}

// The select list of a query's SQL split at its top-level commas.
QStringList SelectList(const QString& sql) {
  // The 7 is the length of "SELECT " with its blank. The list is taken to end at the first " FROM
  // ", so it must not contain a subquery.
  const qsizetype from = sql.indexOf(u"SELECT "_s) + 7;
  const qsizetype to = sql.indexOf(u" FROM "_s, from);
  QStringList items;
  // Counts open parentheses, so that commas between function arguments do not split an item.
  // "IIf(a, b, c) AS x, y" gives two items, not four.
  int depth = 0;
  QString cur;
  for (const QChar ch : sql.mid(from, to - from)) {
    if (ch == u'(') ++depth;
    if (ch == u')') --depth;
    if (ch == u',' && depth == 0) {
      items << cur.trimmed();
      cur.clear();
    } else {
      cur += ch;
    }
  }
  // No comma follows the last item, so it is added after the loop.
  items << cur.trimmed();
  return items;
}

// Every result column carries the bare name the callers read it by: the
// column's own name without its table, or its alias; a table's "*" its
// table's fields.
TEST_F(SavedQueries, ResultColumnsCarryTheirBareNames) {
  for (const SavedQuery& q : clsDBObject::Queries()) {
    const QString sql = QString::fromUtf16(q.sql);
    if (sql.contains(u"DELETE"_s)) continue;
    QStringList expected;
    for (const QString& item : SelectList(sql)) {
      // The alias has to be tested first, since an expression with an alias may also contain dots
      // that the last branch would cut at.
      if (item.contains(u" AS "_s)) {
        expected << item.section(u" AS "_s, 1);
      } else if (item.endsWith(u".*"_s)) {
        // Dropping the last two characters leaves the table's name. Its fields are expected in the
        // order of the table definition.
        for (const vt::FieldDef& f : db_.TableDefs(item.chopped(2)).fields) expected << f.name;
      } else {
        // Takes the part after the last dot, or the whole item if it has no table in front.
        expected << item.section(u'.', -1);
      }
    }
    vt::QueryDef qdf = db_.QueryDefs(QString::fromUtf16(q.name));
    // Every parameter needs a value before the query can be opened. Only the column names matter
    // here, so it makes no difference which rows 0 selects.
    for (int i = 0; i < qdf.ParameterCount(); ++i) qdf.Parameters(i) = 0;
    vt::Recordset rs = qdf.OpenRecordset(vt::RecordsetType::ForwardOnly);
    QStringList actual;
    for (int i = 0; i < rs.FieldCount(); ++i) actual << rs.Fields(i).Name();
    rs.Close();
    // Stops at a differing count, because the loop below pairs the two lists by position.
    ASSERT_EQ(actual.size(), expected.size()) << qdf.Name().toStdString();
    for (qsizetype i = 0; i < actual.size(); ++i) {
      // Names are compared without regard to width, as the SQL may use full-width letters where
      // the stored field name has the canonical form.
      EXPECT_TRUE(vt::jetsql::SameName(actual[i], expected[i]))
          << qdf.Name().toStdString() << ": " << actual[i].toStdString() << " / "
          << expected[i].toStdString();
    }
  }
}

TEST_F(SavedQueries, DeleteQueriesRemoveTheRowsOfTheirRange) {
  // The deletions must not outlast this test, since the other tests read the same rows.
  db_.BeginTrans();
  vt::QueryDef payouts = db_.QueryDefs(u"Ｑ払戻金削除"_s);
  payouts.Parameters(u"RaceID"_s) = kRaceA;
  // Execute returns the number of rows deleted: the two payouts of race A. The query after it
  // confirms that only the row of race B is left.
  EXPECT_EQ(payouts.Execute(vt::dbFailOnError), 2);
  EXPECT_EQ(testing_db::Query(db_, u"SELECT レースＩＤ, 払戻金 FROM Ｔ払戻金"_s), u"454220405|250"_s);

  vt::QueryDef inputs = db_.QueryDefs(u"Ｑ入力参照削除"_s);
  inputs.Parameters(u"RaceIDFrom"_s) = basFunction::GetRaceIDFrom(kDay);
  inputs.Parameters(u"RaceIDTo"_s) = basFunction::GetRaceIDTo(kDay);
  EXPECT_EQ(inputs.Execute(vt::dbFailOnError), 0);  // a day without reference rows
  // The same query object runs again with a new range. The next day holds the five reference rows
  // of race C, and with them gone the table is empty.
  inputs.Parameters(u"RaceIDFrom"_s) = basFunction::GetRaceIDFrom(kDay + 1);
  inputs.Parameters(u"RaceIDTo"_s) = basFunction::GetRaceIDTo(kDay + 1);
  EXPECT_EQ(inputs.Execute(vt::dbFailOnError), 5);
  EXPECT_EQ(testing_db::Query(db_, u"SELECT Count(*) FROM Ｔ入力参照"_s), u"0"_s);
  db_.Rollback();
}

// The pre-race input writes the race's averages, the reference rows and the
// racer's earlier results through the queries it reads them with.
TEST_F(SavedQueries, PreRaceInputEditsThroughItsQueries) {
  // All three edits below go through joined or filtered queries, and the tables are then read
  // directly to see where the values ended up. The rollback at the end restores them for the other
  // tests.
  db_.BeginTrans();
  vt::QueryDef race = db_.QueryDefs(u"Ｑ開催＆レース"_s);
  race.Parameters(u"RaceID"_s) = kRaceC;
  vt::Recordset rs = race.OpenRecordset();
  rs.Edit();
  rs.Fields(u"Ｓ展示入力"_s) = true;
  rs.Fields(u"R勝率"_s) = 612;
  rs.Update();
  rs.Close();

  vt::QueryDef input = db_.QueryDefs(u"Ｑ直前データ入力"_s);
  input.Parameters(u"RaceID"_s) = kRaceC;
  rs = input.OpenRecordset();
  // The rows come by boat, so one step from the first row leads to boat 2, the one that the check
  // below selects.
  rs.MoveNext();
  rs.Edit();
  // The weight belongs to the reference table and the rank on the next line to the entrants table.
  // A single Update has to write to both sides of the join.
  rs.Fields(u"体重"_s) = 518;
  rs.Fields(u"勝率順位"_s) = 2;
  rs.Update();
  rs.Close();

  vt::QueryDef earlier = db_.QueryDefs(u"Ｑ前半成績入力"_s);
  // Racer 4001 starts in races 1 and 5 of this day. The upper limit just below race B leaves only
  // race 1, so the first row is the one to edit.
  earlier.Parameters(u"RaceIDFrom"_s) = kRaceA - 1;
  earlier.Parameters(u"RaceIDTo"_s) = kRaceB - 1;
  earlier.Parameters(u"SenshuID"_s) = 4001;
  rs = earlier.OpenRecordset();
  rs.Edit();
  rs.Fields(u"Sタイミング"_s) = 9;
  rs.Update();
  rs.Close();

  // A true Boolean reads back as -1, the value Jet uses for it.
  EXPECT_EQ(testing_db::Query(db_, u"SELECT Ｓ展示入力, R勝率 FROM Ｔレース WHERE レースＩＤ = 454230402"_s),
            u"-1|612"_s);
  EXPECT_EQ(testing_db::Query(
                db_,
                u"SELECT Ｔ入力参照.体重, 勝率順位 FROM Ｔ入力参照 INNER JOIN Ｔ出走選手 ON "
                u"(Ｔ入力参照.レースＩＤ = Ｔ出走選手.レースＩＤ) And (Ｔ入力参照.艇番 = Ｔ出走選手.艇番) "
                u"WHERE Ｔ入力参照.レースＩＤ = 454230402 And Ｔ入力参照.艇番 = 2"_s),
            u"518|2"_s);
  EXPECT_EQ(testing_db::Query(
                db_, u"SELECT Ｓタイミング FROM Ｔ出走選手 WHERE レースＩＤ = 454220401 And 艇番 = 1"_s),
            u"9"_s);
  db_.Rollback();
}

// On a database without any finished import the three queries of the
// newest data give one row of Null.
TEST(NewestDataQueries, GiveOneNullRowOnEmptyTables) {
  // Needs a database of its own, since the shared one holds finished imports.
  QTemporaryDir dir;
  const QString path = dir.filePath(u"DezaZavo.mdb"_s);
  raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
  vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
  // An interrupted import counts as none.
  testing_race::AddRow(db, u"Ｔ登録レース情報"_s,
                       {{u"日付"_s, Date(kDay)}, {u"チェックコード"_s, 2}, {u"競走成績内容"_s, 2}});
  // The row added above has results and fails only by its check code 2. The other two queries read
  // tables that are still empty.
  for (const char16_t* name : {u"Ｑ最新レース情報", u"Ｑ最新選手情報", u"Ｑ最新開催情報"}) {
    EXPECT_EQ(testing_db::Rows(db.OpenRecordset(QString::fromUtf16(name))), u"null"_s)
        << QString::fromUtf16(name).toStdString();
  }
  db.Close();
}

}  // namespace

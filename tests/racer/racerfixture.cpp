/*
 * Gives each test a new race database in a sandbox folder and fills it with rows whose totals,
 * ties and gaps the tests rely on. SetUp points the global basData settings at that folder,
 * creates and opens the database and stops the clock; TearDown lets go of the clock and the
 * database. The Add methods write through basData::RaceDatabase, so they work only between the
 * two. They use separate meeting numbers (1 to 3, 41 and 42, 51, and 900001 upwards), so their
 * meetings can stand side by side in one test.
 */
#include "racerfixture.h"

#include <QDateTime>
#include <QDir>

#include "common/basFunction.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/markmemofile.h"
#include "data/raceschema.h"

namespace racertest {

using namespace Qt::StringLiterals;

// The basData settings are global and outlive a test, so they are set again here and no test
// inherits a value that another one changed. The folder and the path in strDatabase must be in
// place before the database is created, and the file must exist before it is opened.
void RacerDbTest::SetUp() {
  folder_ = sandbox_.Path(u"data/"_s);
  QDir().mkpath(folder_);
  basData::strFolderData = folder_;
  basData::strDatabase = folder_ + u"DezaZavo.mdb"_s;
  basData::strDatabaseSub.clear();
  basData::lngUseDatabase = 1;
  basData::strPhotoFolder.clear();
  basData::intRacerLink = 2;
  basData::intRacerNormal = 1;
  basData::intRacerNormalSpan = 6;
  basData::intAllWoman = 1;
  basData::blnChildRacer = true;
  raceschema::CreateRaceDatabase(basData::strDatabase, raceschema::kModeNormal);
  basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(basData::strDatabase, true);
  // Noon on 2024-06-15 is one day before the birthday of racer 4321 (born 1989-06-16), who is
  // therefore still 34; merely subtracting the years would give 35.
  vt::SetClock([] { return QDateTime(QDate(2024, 6, 15), QTime(12, 0)); });
}

// GoogleTest destroys the fixture, and sandbox_ with it, after TearDown, so the database is closed
// while its sandbox is still there. The empty Database then keeps the global from holding on to
// the closed one.
void RacerDbTest::TearDown() {
  vt::SetClock({});
  basData::RaceDatabase.Close();
  basData::RaceDatabase = vt::Database();
}

// The name comes from the program's own function, so the tests follow its naming rule instead of
// repeating it.
QString RacerDbTest::BackupFile() const { return basModule::GetMarkMemoFileName(basData::strDatabase); }

void RacerDbTest::AddRacers() {
  testing_race::RaceRows rows(basData::RaceDatabase);
  rows.Racer(4321, u"山田　太郎"_s,
             {{u"フリガナ"_s, u"ヤマダタロウ"_s},
              {u"性別コード"_s, 1},
              {u"住所コード"_s, 13},
              {u"生年月日"_s, vt::Variant::Date(vt::ToSerial(1989, 6, 16))},
              {u"身長"_s, 165},
              {u"体重"_s, 52},
              {u"血液型コード"_s, 1},
              {u"養成期"_s, 100},
              {u"更新年"_s, 2023},
              {u"更新期"_s, 2}});
  rows.Racer(4322, u"佐藤花子"_s,
             {{u"フリガナ"_s, u"サトウハナコ"_s},
              {u"性別コード"_s, 2},
              {u"支部コード"_s, 27},
              {u"住所コード"_s, 27}});
  AddTerm(4321, 20081, {{u"級コード"_s, 1}, {u"能力指数"_s, 70}});
  AddTerm(4321, 20072, {{u"級コード"_s, 2}, {u"能力指数"_s, 65}});
  AddTerm(4321, 20071, {{u"級コード"_s, 3}, {u"能力指数"_s, 55}});
}

// Collects the fields in a list first and writes one row at the end, so `more` can replace a
// default before anything reaches the database. The term code holds the year and, as its last
// digit, the term: 20072 gives 年 2007 and 期 2.
void RacerDbTest::AddTerm(int intSenshuID, int intKiCode, const Fields& more) {
  Fields f = {{u"年"_s, intKiCode / 10}, {u"期"_s, intKiCode % 10}, {u"登録番号"_s, intSenshuID}};
  static const char* const kCounts[] = {
      "出走回数",     "一着回数", "二着回数", "三着回数",     "四着回数",     "五着回数",        "六着回数",
      "S0回数",       "S1回数",   "S2回数",   "F回数",        "L0回数",       "L1回数",          "K0回数",
      "K1回数",       "優勝回数", "優出回数", "記念優勝回数", "記念優出回数", "逃げ回数",        "捲り回数",
      "捲り差し回数", "差し回数", "抜き回数", "恵まれ回数",   "つけまい回数", "決まり手不明回数"};
  for (const char* c : kCounts) f.push_back({QString::fromUtf8(c), 0});
  // Joins the parts into column names such as 一コース進入回数, six courses by five counts, which makes 30
  // columns. Rates are not among them and appear in the row only if `more` has them.
  for (const char* k : {"一", "二", "三", "四", "五", "六"}) {
    for (const char* c : {"進入回数", "出走回数", "一着回数", "二着回数", "三着回数"}) {
      f.push_back({QString::fromUtf8(k) + u"コース"_s + QString::fromUtf8(c), 0});
    }
  }
  // A name already in the list gets its value replaced in place, so the column does not occur
  // twice: 出走回数 0 becomes 20 if `more` says so. A name not in the list, such as 勝率, is appended.
  for (const auto& [name, value] : more) {
    bool replaced = false;
    for (auto& [n, v] : f) {
      if (n == name) {
        v = value;
        replaced = true;
      }
    }
    if (!replaced) f.push_back({name, value});
  }
  testing_race::AddRow(basData::RaceDatabase, u"Ｔ期別成績"_s, f);
}

void RacerDbTest::AddRace(int intSenshuID, double datDate, int intJyo, int intRNumber, const Fields& race,
                          const Fields& entrant) {
  testing_race::RaceRows rows(basData::RaceDatabase);
  // Each call adds a one-day meeting of its own. The counter is raised before use, so the first is
  // 900001, and it starts at 0 again in each test because GoogleTest builds a new fixture object.
  rows.Meeting(900000 + ++meetings_, intJyo, datDate, 1);
  Fields r = {{u"競走成績"_s, true}};
  r.insert(r.end(), race.begin(), race.end());
  const qint32 id = rows.Race(datDate, intJyo, intRNumber, r);
  // Callers pass the boat number among the entrant's fields as 艇番, but Entrant takes it as an
  // argument of its own. It is picked out here, with 1 if it is absent, and the loop below leaves
  // it out of the remaining fields.
  const int teiban = [&] {
    for (const auto& [n, v] : entrant) {
      if (n == u"艇番") return v.toInt();
    }
    return 1;
  }();
  Fields e;
  for (const auto& [n, v] : entrant) {
    if (n != u"艇番") e.push_back({n, v});
  }
  rows.Entrant(id, teiban, intSenshuID, e);
}

void RacerDbTest::AddPeriodRows() {
  testing_race::RaceRows rows(basData::RaceDatabase);
  // Dates are day serials, so a + 1 is 2 April. Both April meetings last three days, and the races
  // below use a to a + 2 and b to b + 2.
  const double a = vt::ToSerial(2005, 4, 1), b = vt::ToSerial(2005, 4, 10);
  rows.Meeting(1, 4, a, 3, {{u"女子限定"_s, false}});
  rows.Meeting(2, 12, b, 3, {{u"女子限定"_s, true}});
  rows.Meeting(3, 4, vt::ToSerial(2005, 5, 5), 1);
  struct RaceDef {
    double date;
    int jyo, rno;
    Fields race;
    int teiban;
    Fields entrant;
  };
  const vt::Variant none(vt::null);
  // Seven of the eight rows have 選手着順点, adding up to 10 + 10 + 10 + 8 + 5 + 0 + 1 = 44, and the
  // payouts come to 500 + 1200 + 300 = 2000. A column left out is a case of its own, not the same
  // as 0. The golden file of the period export is built on these rows, so a changed value here can
  // need a new golden file.
  const RaceDef races[] = {
      // A 記念 final won from course 1 (逃げ).
      {a,
       4,
       12,
       {{u"Ｒグレードコード"_s, 2}, {u"競走種別コード"_s, 1}, {u"有効艇数"_s, 6}},
       1,
       {{u"着順"_s, 1},
        {u"進入コース"_s, 1},
        {u"Ｓタイミング"_s, 15},
        {u"Ｓ順位"_s, 1},
        {u"決まり手コード"_s, 1},
        {u"選手着順点"_s, 10},
        {u"事故点"_s, 0},
        {u"能力指数点"_s, 60},
        {u"的中払戻金"_s, 500},
        {u"人気"_s, 1},
        {u"展示タイム順位"_s, 2}}},
      // A final of a normal meeting won from course 2, technique unknown (0).
      {a + 1,
       4,
       12,
       {{u"Ｒグレードコード"_s, 5}, {u"競走種別コード"_s, 1}, {u"有効艇数"_s, 6}},
       2,
       {{u"着順"_s, 1},
        {u"進入コース"_s, 2},
        {u"Ｓタイミング"_s, 20},
        {u"Ｓ順位"_s, 2},
        {u"決まり手コード"_s, 0},
        {u"選手着順点"_s, 10},
        {u"事故点"_s, 0},
        {u"能力指数点"_s, 62},
        {u"的中払戻金"_s, 1200},
        {u"人気"_s, 2},
        {u"展示タイム順位"_s, 1}}},
      // A win from course 3 without technique, start rank or valid boats.
      {a + 2,
       4,
       1,
       {{u"Ｒグレードコード"_s, 5}, {u"競走種別コード"_s, 0}},
       3,
       {{u"着順"_s, 1},
        {u"進入コース"_s, 3},
        {u"Ｓタイミング"_s, 10},
        {u"選手着順点"_s, 10},
        {u"事故点"_s, 0},
        {u"的中払戻金"_s, 300},
        {u"人気"_s, 3}}},
      // Second in a women-only race of the women-only meeting.
      {b,
       12,
       1,
       {{u"Ｒグレードコード"_s, 4}, {u"Ｒ女子限定"_s, true}, {u"有効艇数"_s, 6}},
       4,
       {{u"着順"_s, 2},
        {u"進入コース"_s, 4},
        {u"Ｓタイミング"_s, 18},
        {u"Ｓ順位"_s, 3},
        {u"選手着順点"_s, 8},
        {u"事故点"_s, 0},
        {u"能力指数点"_s, 58},
        {u"的中払戻金"_s, 0},
        {u"人気"_s, 4},
        {u"展示タイム順位"_s, 3}}},
      // A flying start timing, fourth all the same.
      {b + 1,
       12,
       2,
       {{u"Ｒグレードコード"_s, 4}, {u"有効艇数"_s, 5}},
       5,
       {{u"着順"_s, 4},
        {u"進入コース"_s, 5},
        {u"Ｓタイミング"_s, -1},
        {u"Ｓ順位"_s, 5},
        {u"選手着順点"_s, 5},
        {u"事故点"_s, 0},
        {u"能力指数点"_s, 50},
        {u"的中払戻金"_s, 0},
        {u"人気"_s, 5},
        {u"展示タイム順位"_s, 4}}},
      // F (着順 13) with a timing of 0 or more.
      {b + 2,
       12,
       3,
       {{u"Ｒグレードコード"_s, 4}, {u"Ｒ女子限定"_s, true}, {u"有効艇数"_s, 6}},
       6,
       {{u"着順"_s, 13},
        {u"進入コース"_s, 6},
        {u"Ｓタイミング"_s, 5},
        {u"Ｓ順位"_s, 6},
        {u"選手着順点"_s, 0},
        {u"事故点"_s, 20},
        {u"能力指数点"_s, 52},
        {u"的中払戻金"_s, 0},
        {u"人気"_s, 6},
        {u"展示タイム順位"_s, 5}}},
      // Third in a race that does not count as a start.
      {b + 2,
       12,
       4,
       {{u"Ｒグレードコード"_s, 4}, {u"有効艇数"_s, 6}},
       1,
       {{u"着順"_s, 3}, {u"進入コース"_s, 1}, {u"Ｓタイミング"_s, 12}, {u"Ｓ順位"_s, 1}}},
      {b + 2,
       12,
       5,
       {{u"Ｒグレードコード"_s, 4}, {u"有効艇数"_s, 6}},
       2,
       {{u"着順"_s, 6},
        {u"進入コース"_s, 2},
        {u"Ｓタイミング"_s, 16},
        {u"Ｓ順位"_s, 4},
        {u"選手着順点"_s, 1},
        {u"事故点"_s, 0},
        {u"能力指数点"_s, 48},
        {u"的中払戻金"_s, 0},
        {u"人気"_s, 3},
        {u"展示タイム順位"_s, 6}}},
  };
  for (const RaceDef& r : races) {
    Fields race = {{u"競走成績"_s, true}};
    race.insert(race.end(), r.race.begin(), r.race.end());
    const qint32 id = rows.Race(r.date, r.jyo, r.rno, race);
    rows.Entrant(id, r.teiban, 4321, r.entrant);
  }
  // Without results, and after April: never counted in April.
  const qint32 open = rows.Race(b + 2, 12, 6, {{u"競走成績"_s, false}, {u"Ｒグレードコード"_s, 4}});
  // Both this row and the one in May are first places with 10 points. Counting either by mistake
  // would turn three wins into four and 44 points into 54, so the error shows.
  rows.Entrant(open, 3, 4321, {{u"着順"_s, 1}, {u"進入コース"_s, 3}, {u"選手着順点"_s, 10}});
  const qint32 may =
      rows.Race(vt::ToSerial(2005, 5, 5), 4, 1, {{u"競走成績"_s, true}, {u"Ｒグレードコード"_s, 5}});
  rows.Entrant(may, 1, 4321, {{u"着順"_s, 1}, {u"進入コース"_s, 1}, {u"選手着順点"_s, 10}});
}

void RacerDbTest::AddRanckingRows() {
  const double kMay1 = vt::ToSerial(2024, 5, 1);
  testing_race::RaceRows rows(basData::RaceDatabase);
  rows.Racer(4001, u"青木一郎"_s, {{u"性別コード"_s, 1}, {u"マーク"_s, 2}});
  rows.Racer(4002, u"井上二郎"_s, {{u"性別コード"_s, 1}});
  rows.Racer(4003, u"上田花子"_s, {{u"性別コード"_s, 2}});
  rows.Racer(4004, u"江藤四郎"_s, {{u"性別コード"_s, 1}});
  rows.Racer(4006, u"小野六郎"_s, {{u"性別コード"_s, 1}});
  rows.Meeting(41, 4, kMay1, 2, {{u"分類コード"_s, 1}});
  const qint32 a =
      rows.Race(kMay1, 4, 12, {{u"競走成績"_s, true}, {u"競走種別コード"_s, 1}, {u"有効艇数"_s, 6}});
  // In the May races with results 4001, 4002 and 4003 have 10 選手着順点 each, a three-way tie; 4004
  // follows with 6 and 4005 with 4.
  rows.Entrant(a, 1, 4001,
               {{u"着順"_s, 1},
                {u"選手着順点"_s, 10},
                {u"Ｓタイミング"_s, 10},
                {u"Ｓ順位"_s, 1},
                {u"展示タイム順位"_s, 2},
                {u"人気"_s, 1},
                {u"能力指数点"_s, 60},
                {u"的中払戻金"_s, 500}});
  rows.Entrant(a, 2, 4002,
               {{u"着順"_s, 2}, {u"選手着順点"_s, 10}, {u"Ｓタイミング"_s, 20}, {u"的中払戻金"_s, 0}});
  const qint32 b = rows.Race(kMay1 + 1, 4, 1, {{u"競走成績"_s, true}, {u"有効艇数"_s, 6}});
  // The row has no 選手着順点, so this race adds nothing to the 10 points that 4001 has from race A.
  rows.Entrant(b, 1, 4001, {{u"着順"_s, 13}, {u"Ｓタイミング"_s, -5}});
  rows.Entrant(b, 2, 4003, {{u"着順"_s, 3}, {u"選手着順点"_s, 10}});
  rows.Entrant(b, 3, 4004, {{u"着順"_s, 4}, {u"選手着順点"_s, 6}});
  rows.Entrant(b, 4, 4005, {{u"着順"_s, 5}, {u"選手着順点"_s, 4}});
  rows.Entrant(b, 5, 4006, {{u"展示タイム順位"_s, 3}});
  const qint32 c = rows.Race(kMay1 + 1, 4, 2, {{u"競走成績"_s, false}});
  // A first place with 10 points that would lift 4002 out of the tie if races without results were
  // counted.
  rows.Entrant(c, 1, 4002, {{u"着順"_s, 1}, {u"選手着順点"_s, 10}});
  // After May but before the fixed clock's date, so only a period that ends in May leaves this win
  // of 4003 out.
  rows.Meeting(42, 4, vt::ToSerial(2024, 6, 2), 1);
  rows.Entrant(rows.Race(vt::ToSerial(2024, 6, 2), 4, 1, {{u"競走成績"_s, true}}), 1, 4003,
               {{u"着順"_s, 1}, {u"選手着順点"_s, 10}});
}

void RacerDbTest::AddMemberRows() {
  testing_race::RaceRows rows(basData::RaceDatabase);
  const double day = vt::ToSerial(2014, 5, 1);
  rows.Meeting(51, 1, day, 6,
               {{u"グレードコード"_s, 3}, {u"開催名"_s, u"桐生ＧⅡ記念"_s}, {u"女子限定"_s, false}});
  rows.Racer(4101, u"山本一"_s,
             {{u"性別コード"_s, 1},
              {u"養成期"_s, 90},
              {u"生年月日"_s, vt::Variant::Date(vt::ToSerial(1985, 6, 1))}});
  rows.Racer(4102, u"川口花"_s, {{u"性別コード"_s, 2}, {u"マーク"_s, 3}, {u"養成期"_s, 101}});
  rows.Racer(4103, u"森三郎"_s, {{u"性別コード"_s, 1}});
  rows.Racer(4105, u"林五郎"_s, {{u"性別コード"_s, 1}});
  struct Entry {
    int rno, teiban, id;
    Fields fields;
  };
  const Fields common = {{u"開催参加日"_s, 1}, {u"級コード"_s, 1}, {u"住所コード"_s, 10}};
  // 4103 has an evaluation of 0 while 4104 and 4105 have none, which keeps zero and absent apart.
  // The last entry puts 4101 into a second race on the same day with the common fields alone, so
  // without a motor, a boat or a win rate.
  const Entry entries[] = {
      {1,
       1,
       4101,
       {{u"勝率"_s, 655},
        {u"一着率"_s, 250},
        {u"二連率"_s, 450},
        {u"三連率"_s, 600},
        {u"モーター番号"_s, 12},
        {u"モーター勝率"_s, 620},
        {u"モーター二連率"_s, 380},
        {u"モーター評価ポイント"_s, 125},
        {u"ボート番号"_s, 34},
        {u"ボート二連率"_s, 300}}},
      {2,
       1,
       4102,
       {{u"勝率"_s, 580}, {u"モーター番号"_s, 15}, {u"モーター評価ポイント"_s, -50}, {u"ボート番号"_s, 40}}},
      {3,
       1,
       4103,
       {{u"勝率"_s, 700}, {u"モーター番号"_s, 17}, {u"モーター評価ポイント"_s, 0}, {u"ボート番号"_s, 41}}},
      {4, 1, 4104, {{u"勝率"_s, 500}, {u"モーター番号"_s, 18}, {u"ボート番号"_s, 42}}},
      {5, 1, 4105, {{u"勝率"_s, 580}, {u"モーター番号"_s, 19}, {u"ボート番号"_s, 43}}},
      {7, 2, 4101, {}},
  };
  for (const Entry& e : entries) {
    const qint32 race =
        rows.Race(day, 1, e.rno, {{u"競走成績"_s, e.rno != 7}, {u"Ｒ女子限定"_s, e.rno == 7}});
    Fields f = common;
    f.insert(f.end(), e.fields.begin(), e.fields.end());
    rows.Entrant(race, e.teiban, e.id, f);
  }
  // ＭＢコード 1 stands for motors and 2 for boats. Both change dates lie before the meeting of
  // 2014-05-01, so its entrants use the motors and boats that came in on these days.
  testing_race::AddRow(
      basData::RaceDatabase, u"Ｔモーターボート変更日"_s,
      {{u"場コード"_s, 1}, {u"ＭＢコード"_s, 1}, {u"日付"_s, vt::Variant::Date(vt::ToSerial(2014, 1, 10))}});
  testing_race::AddRow(
      basData::RaceDatabase, u"Ｔモーターボート変更日"_s,
      {{u"場コード"_s, 1}, {u"ＭＢコード"_s, 2}, {u"日付"_s, vt::Variant::Date(vt::ToSerial(2013, 12, 1))}});
  // A mark belongs to a number within one use period, which is named by the date of the change:
  // the same number after another change is a different motor or boat.
  const auto mark = [](int kind, double change, int number, int value) {
    testing_race::AddRow(basData::RaceDatabase, u"Ｔモーターボートマーク"_s,
                         {{u"場コード"_s, 1},
                          {u"ＭＢコード"_s, kind},
                          {u"日付"_s, vt::Variant::Date(change)},
                          {u"番号"_s, number},
                          {u"マーク"_s, value}});
  };
  mark(1, vt::ToSerial(2014, 1, 10), 12, 4);
  mark(2, vt::ToSerial(2013, 12, 1), 40, 6);
  // Motor 15 is the one 4102 has, but this date is a year before the change of 2014-01-10. A
  // lookup by number alone would wrongly find mark 2.
  mark(1, vt::ToSerial(2013, 1, 10), 15, 2);
}

}  // namespace racertest

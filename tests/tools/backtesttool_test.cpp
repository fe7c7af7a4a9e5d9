// vantorel-backtest run as a process: its usage errors, its JSON on a small
// race database, and the learned prediction measured on real months (fitted
// on February to April 2024, tested on May and June) against the soft
// prediction and against always backing boat 1.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "common/basData.h"
#include "data/finalodds.h"
#include "data/oddstables.h"
#include "data/raceschema.h"
#include "platform/cp932.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "prediction/learn/engines.h"
#include "prediction/learn/features.h"
#include "prediction/learn/inforce.h"
#include "prediction/learn/model.h"
#include "prediction/learn/modelfile.h"
#include "prediction/learn/stages.h"
#include "support/craftedtrees.h"
#include "support/learnmodels.h"
#include "support/racefixture.h"
#include "support/realmonths.h"
#include "support/storedodds.h"
#include "support/testpaths.h"
#include "support/toolprocess.h"
#include "support/valueodds.h"
#include "support/walkmonths.h"
#include "support/yoso_race.h"

using namespace Qt::StringLiterals;
using yosotest::LinearOf;

namespace {

using Outcome = testsupport::ToolOutcome;

Outcome RunProgram(const QString& program, const QStringList& arguments, const QString& folder,
                   int timeoutMs = 120000) {
  return testsupport::RunTool(program, arguments, folder, timeoutMs);
}

Outcome Backtest(const QStringList& arguments, const QString& folder, int timeoutMs = 120000) {
  return RunProgram(QStringLiteral(VT_VANTOREL_BACKTEST), arguments, folder, timeoutMs);
}

struct UsageCase {
  const char* label;
  QStringList arguments;
  const char16_t* says;
};
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.label; }

class BacktestUsageTest : public testing::TestWithParam<UsageCase> {};

TEST_P(BacktestUsageTest, ExitsWithTwoAndSaysWhatIsWrong) {
  QTemporaryDir dir;
  const Outcome r = Backtest(GetParam().arguments, dir.path());
  EXPECT_EQ(r.status, 2) << r.err.toStdString();
  EXPECT_TRUE(r.err.startsWith(u"vantorel-backtest: "_s + QString::fromUtf16(GetParam().says)))
      << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(u"usage: vantorel-backtest --db FILE"_s)) << r.err.toStdString();
  EXPECT_TRUE(r.out.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BacktestUsageTest,
    testing::Values(
        UsageCase{"nothing", {}, u"--db FILE is required"},
        UsageCase{"no period", {u"--db"_s, u"x.mdb"_s}, u"--from and --to are required"},
        UsageCase{"a day not a day",
                  {u"--db"_s, u"x.mdb"_s, u"--from"_s, u"2024-13-01"_s, u"--to"_s, u"2024-06-30"_s},
                  u"--from needs a day"},
        UsageCase{"from after to",
                  {u"--db"_s, u"x.mdb"_s, u"--from"_s, u"2024-07-01"_s, u"--to"_s, u"2024-06-30"_s},
                  u"--from is after --to"},
        UsageCase{"an unknown mode",
                  {u"--db"_s, u"x.mdb"_s, u"--mode"_s, u"market"_s},
                  u"--mode takes soft, learned or user NAME"},
        UsageCase{"user without a name",
                  {u"--db"_s, u"x.mdb"_s, u"--mode"_s, u"user"_s},
                  u"--mode user needs the NAME"},
        UsageCase{"fit with one day",
                  {u"--db"_s, u"x.mdb"_s, u"--fit"_s, u"2024-02-01"_s},
                  u"--fit needs FROM and TO"},
        UsageCase{
            "save without a fit",
            {u"--db"_s, u"x.mdb"_s, u"--save"_s, u"--from"_s, u"2024-05-01"_s, u"--to"_s, u"2024-06-30"_s},
            u"--save needs --fit"},
        UsageCase{"an unknown argument", {u"--db"_s, u"x.mdb"_s, u"--fast"_s}, u"unknown argument '--fast'"},
        UsageCase{
            "a fit overlapping the test",
            {u"--db"_s, u"x.mdb"_s, u"--mode"_s, u"learned"_s, u"--fit"_s, u"2024-01-01"_s, u"2024-05-01"_s,
             u"--from"_s, u"2024-05-01"_s, u"--to"_s, u"2024-06-30"_s},
            u"--fit 2024-01-01 2024-05-01 overlaps the period tested (2024-05-01 to 2024-06-30): its figures "
            u"would include races the model was fitted on"},
        UsageCase{"a fit overlapping the combination's months",
                  {u"--db"_s, u"x.mdb"_s, u"--mode"_s, u"learned"_s, u"--fit"_s, u"2024-01-01"_s,
                   u"2024-01-31"_s, u"--combined"_s, u"--combined-months"_s, u"1"_s, u"--from"_s,
                   u"2024-02-01"_s, u"--to"_s, u"2024-02-29"_s},
                  u"--fit 2024-01-01 2024-01-31 overlaps the period tested (2024-01-01 to 2024-02-29)"},
        UsageCase{"no months to walk forward",
                  {u"--db"_s, u"x.mdb"_s, u"--mode"_s, u"learned"_s, u"--walk-forward"_s, u"0"_s},
                  u"--walk-forward needs MONTHS from 1 to 120"},
        UsageCase{"walking forward another mode",
                  {u"--db"_s, u"x.mdb"_s, u"--walk-forward"_s, u"3"_s, u"--from"_s, u"2024-05-01"_s,
                   u"--to"_s, u"2024-06-30"_s},
                  u"--walk-forward needs --mode learned"},
        UsageCase{
            "walking forward with a fit",
            {u"--db"_s, u"x.mdb"_s, u"--mode"_s, u"learned"_s, u"--walk-forward"_s, u"3"_s, u"--fit"_s,
             u"2024-01-01"_s, u"2024-04-30"_s, u"--from"_s, u"2024-05-01"_s, u"--to"_s, u"2024-06-30"_s},
            u"--walk-forward fits a model per month: leave out --fit"},
        UsageCase{"an unknown engine",
                  {u"--db"_s, u"x.mdb"_s, u"--mode"_s, u"learned"_s, u"--engine"_s, u"forest"_s},
                  u"--engine takes linear, trees or blend"},
        UsageCase{"an engine without a fit",
                  {u"--db"_s, u"x.mdb"_s, u"--mode"_s, u"learned"_s, u"--engine"_s, u"trees"_s, u"--from"_s,
                   u"2024-05-01"_s, u"--to"_s, u"2024-06-30"_s},
                  u"--engine needs --fit or --walk-forward"},
        // The blend is an engine: it gets past the name to the missing fit.
        UsageCase{"the blend without a fit",
                  {u"--db"_s, u"x.mdb"_s, u"--mode"_s, u"learned"_s, u"--engine"_s, u"blend"_s, u"--from"_s,
                   u"2024-05-01"_s, u"--to"_s, u"2024-06-30"_s},
                  u"--engine needs --fit or --walk-forward"},
        UsageCase{"value without a threshold",
                  {u"--db"_s, u"x.mdb"_s, u"--strategy"_s, u"value"_s, u"--from"_s, u"2024-05-01"_s,
                   u"--to"_s, u"2024-06-30"_s},
                  u"--strategy value needs --min-ev X"},
        UsageCase{"a threshold without value",
                  {u"--db"_s, u"x.mdb"_s, u"--min-ev"_s, u"1.2"_s, u"--from"_s, u"2024-05-01"_s, u"--to"_s,
                   u"2024-06-30"_s},
                  u"--min-ev, --kelly and --stake go with --strategy value"},
        UsageCase{"an unknown kind",
                  {u"--db"_s, u"x.mdb"_s, u"--kinds"_s, u"3連単,4連単"_s},
                  u"--kinds: '4連単' is not a bet kind (3連単, 3連複, 2連単, 2連複, 拡連複, 単勝, 複勝)"},
        UsageCase{"more than the Kelly stake",
                  {u"--db"_s, u"x.mdb"_s, u"--kelly"_s, u"1.5"_s},
                  u"--kelly needs the fraction F of the Kelly stake, above 0 up to 1"},
        UsageCase{"a stake not in tickets",
                  {u"--db"_s, u"x.mdb"_s, u"--stake"_s, u"150"_s},
                  u"--stake needs YEN in whole 100-yen tickets"},
        UsageCase{
            "Kelly and a flat stake",
            {u"--db"_s, u"x.mdb"_s, u"--strategy"_s, u"value"_s, u"--min-ev"_s, u"1.1"_s, u"--kelly"_s,
             u"0.25"_s, u"--stake"_s, u"200"_s, u"--from"_s, u"2024-05-01"_s, u"--to"_s, u"2024-06-30"_s},
            u"--kelly and --stake: choose one"},
        UsageCase{"an endless threshold",
                  {u"--db"_s, u"x.mdb"_s, u"--min-ev"_s, u"inf"_s},
                  u"--min-ev needs an expected value above 0"},
        UsageCase{"a race's cap below one ticket",
                  {u"--db"_s, u"x.mdb"_s, u"--race-cap"_s, u"50"_s},
                  u"--race-cap needs 100 yen (one ticket) or more, or 0 for no cap"},
        UsageCase{"a day's cap below one ticket",
                  {u"--db"_s, u"x.mdb"_s, u"--day-cap"_s, u"99"_s},
                  u"--day-cap needs 100 yen (one ticket) or more, or 0 for no cap"},
        UsageCase{"no bankroll",
                  {u"--db"_s, u"x.mdb"_s, u"--bankroll"_s, u"0"_s},
                  u"--bankroll needs YEN from 100 (one ticket) to 1000000000"},
        // Staked whole at Kelly, it made the sums of the stakes overflow.
        UsageCase{"a bankroll no sum of stakes can hold",
                  {u"--db"_s, u"x.mdb"_s, u"--strategy"_s, u"value"_s, u"--bankroll"_s,
                   u"9223372036854775807"_s, u"--kelly"_s, u"1"_s},
                  u"--bankroll needs YEN from 100 (one ticket) to 1000000000"},
        UsageCase{"a bankroll a yen above the bound",
                  {u"--db"_s, u"x.mdb"_s, u"--bankroll"_s, u"1000000001"_s},
                  u"--bankroll needs YEN from 100 (one ticket) to 1000000000"},
        UsageCase{"explaining another mode",
                  {u"--db"_s, u"x.mdb"_s, u"--explain"_s, u"e.csv"_s, u"--from"_s, u"2024-05-01"_s, u"--to"_s,
                   u"2024-06-30"_s},
                  u"--explain needs --mode learned"},
        UsageCase{"value by a user theory",
                  {u"--db"_s, u"x.mdb"_s, u"--mode"_s, u"user"_s, u"A"_s, u"--combined"_s, u"--from"_s,
                   u"2024-05-01"_s, u"--to"_s, u"2024-06-30"_s},
                  u"--strategy value and --combined need chances: --mode soft or learned"}),
    [](const testing::TestParamInfo<UsageCase>& i) { return std::to_string(i.index); });

TEST(BacktestToolTest, AMissingDatabaseOrModelIsAFailure) {
  QTemporaryDir dir;
  Outcome r = Backtest(
      {u"--db"_s, dir.filePath(u"none.mdb"_s), u"--from"_s, u"2024-05-01"_s, u"--to"_s, u"2024-05-02"_s},
      dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains(u"no database"_s)) << r.err.toStdString();

  const QString db = dir.filePath(u"Race.mdb"_s);
  raceschema::CreateRaceDatabase(db, raceschema::kModeNormal);
  r = Backtest(
      {u"--db"_s, db, u"--mode"_s, u"learned"_s, u"--from"_s, u"2024-05-01"_s, u"--to"_s, u"2024-05-02"_s},
      dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains(u"no learned model"_s)) << r.err.toStdString();
  // A damaged one: the file and why, and that the run needs one (nothing is
  // predicted, by the soft prediction or otherwise).
  {
    QFile model(db + u".YosoLearn.txt"_s);
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.write("YosoLearn\t3\nengine\ttrees\ntrees.pre.1\t1\t110\t!!!\n");
  }
  r = Backtest(
      {u"--db"_s, db, u"--mode"_s, u"learned"_s, u"--from"_s, u"2024-05-01"_s, u"--to"_s, u"2024-05-02"_s},
      dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains(u"Race.mdb.YosoLearn.txt"_s)) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(u"決定木の符号化が壊れています"_s)) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(u"--fit"_s)) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains(u"ソフト予想"_s)) << r.err.toStdString();
  EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
  QFile::remove(db + u".YosoLearn.txt"_s);
  // Too few races to fit: the reason, and the stored model untouched.
  r = Backtest({u"--db"_s, db, u"--mode"_s, u"learned"_s, u"--fit"_s, u"2024-01-01"_s, u"2024-04-30"_s,
                u"--save"_s, u"--from"_s, u"2024-05-01"_s, u"--to"_s, u"2024-05-02"_s},
               dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains(u"0 レースしかありません"_s)) << r.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"YosoLearn.txt"_s)));
  EXPECT_FALSE(QFileInfo::exists(db + u".YosoLearn.txt"_s));
}

// Two races of which boat 1 wins the first and boat 2 the second, boat 1
// being the stronger in both; `fill` adds to them (given the two RaceIDs).
void TwoRaces(const QString& path, const std::function<void(vt::Database&, qint32, qint32)>& fill = {}) {
  raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
  vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
  testing_race::RaceRows rows(db);
  const double day = vt::ToSerial(2024, 5, 10);
  rows.Meeting(1, 4, day, 1, {{u"グレードコード"_s, 5}});
  const basYosoCommon::YosoSenshuArray sample = yosotest::MakeSampleRace();
  std::array<qint32, 2> ids{};
  for (int race = 1; race <= 2; ++race) {
    const qint32 id = rows.Race(day, 4, race,
                                {{u"競走成績"_s, true},
                                 {u"Ｒグレードコード"_s, 5},
                                 {u"Ｓ展示入力"_s, false},
                                 {u"二連単発売"_s, 1},
                                 {u"二連複発売"_s, 1},
                                 {u"拡連複発売"_s, 1},
                                 {u"三連単発売"_s, 1},
                                 {u"三連複発売"_s, 1}});
    ids[static_cast<size_t>(race - 1)] = id;
    for (int b = 1; b <= 6; ++b) {
      basYosoCommon::YosoSenshu s = sample[static_cast<size_t>(b - 1)];
      s.Chakujun = race == 1 ? b : (b == 1 ? 2 : b == 2 ? 1 : b);
      rows.Entrant(id, b, 4000 + b, yosotest::EntrantFields(s));
    }
  }
  if (fill) fill(db, ids[0], ids[1]);
  db.Close();
}

// ◎ (boat 1) wins half of the two races.
// A trees model with its trees made wrong on purpose and its digest made
// right again (such files brought the run down with SIGSEGV or kept it
// forever in the tree library): the run ends with the file and the reason.
TEST(BacktestToolTest, ACraftedTreesModelEndsTheRunWithTheFileAndTheReason) {
  QTemporaryDir dir;
  const QString db = dir.filePath(u"Race.mdb"_s);
  raceschema::CreateRaceDatabase(db, raceschema::kModeNormal);
  for (const testsupport::TreeFaultCase& c : testsupport::TreeFaultCases()) {
    {
      QFile model(basYosoLearn::ModelFilePath(db));
      ASSERT_TRUE(model.open(QIODevice::WriteOnly));
      model.write(testsupport::TreeModelFile(c.fault));
    }
    const Outcome r = Backtest(
        {u"--db"_s, db, u"--mode"_s, u"learned"_s, u"--from"_s, u"2024-05-01"_s, u"--to"_s, u"2024-05-02"_s},
        dir.path(), 30000);
    EXPECT_EQ(r.status, 1) << c.name << ": " << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(u"Race.mdb.YosoLearn.txt"_s)) << c.name << ": " << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.reason))) << c.name << ": " << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << c.name << ": " << r.out.toStdString();
  }
}

// A model file copied from beside another database: the run refuses it,
// naming both databases.
TEST(BacktestToolTest, AModelOfAnotherDatabaseEndsTheRunNamingBoth) {
  QTemporaryDir dir;
  const QString db = dir.filePath(u"Race.mdb"_s);
  raceschema::CreateRaceDatabase(db, raceschema::kModeNormal);
  basYosoLearn::LearnModel other = *yosotest::OneFeatureModel(u"勝率"_s, 2.0);
  other.database = u"Other.mdb"_s;
  {
    QFile model(basYosoLearn::ModelFilePath(db));
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.write(basYosoLearn::FormatModel(other));
  }
  const Outcome r = Backtest(
      {u"--db"_s, db, u"--mode"_s, u"learned"_s, u"--from"_s, u"2024-05-01"_s, u"--to"_s, u"2024-05-02"_s},
      dir.path());
  EXPECT_EQ(r.status, 1) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(u"Race.mdb.YosoLearn.txt"_s)) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(u"データベース Other.mdb で学習したモデル"_s)) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(u"使用中のデータベース Race.mdb では使いません"_s)) << r.err.toStdString();
  EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
}

// A theory whose weights add up to 0 is left out with a message: the tool
// has no message box, so it says so on the standard error and runs on.
TEST(BacktestToolTest, ARefusedTheoryIsToldOnTheStandardErrorAndTheRunGoesOn) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"Race.mdb"_s);
  TwoRaces(path);
  {
    QFile theory(dir.filePath(u"Theory.ini"_s));
    ASSERT_TRUE(theory.open(QIODevice::WriteOnly));
    QString zero = u"ゼロ,1,0"_s;
    for (int slot = 1; slot < 16; ++slot) zero += u",0,0"_s;
    theory.write(
        vt::cp932::Encode(u"[Version]\r\nVersion=2.00\r\n[UserTheory]\r\nTheory001="_s + zero + u"\r\n"_s));
  }
  const Outcome r = Backtest(
      {u"--db"_s, path, u"--from"_s, u"2024-05-01"_s, u"--to"_s, u"2024-05-31"_s, u"--json"_s}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(u"次の予想セオリーは設定値の合計が 0 のため使用できません。"_s))
      << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(u"ゼロ"_s)) << r.err.toStdString();
  EXPECT_EQ(QJsonDocument::fromJson(r.out.toUtf8()).object().value(u"races"_s).toInt(), 2)
      << r.out.toStdString();
}

TEST(BacktestToolTest, JsonGivesTheFiguresOfTheRun) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"Race.mdb"_s);
  TwoRaces(path);
  const Outcome r = Backtest(
      {u"--db"_s, path, u"--from"_s, u"2024-05-01"_s, u"--to"_s, u"2024-05-31"_s, u"--json"_s}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  QJsonParseError error;
  const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
  EXPECT_EQ(o.value(u"mode"_s).toString(), u"soft"_s);
  EXPECT_EQ(o.value(u"races"_s).toInt(), 2);
  EXPECT_DOUBLE_EQ(o.value(u"win_hit"_s).toDouble(), 0.5);
  // Boat 1, the likeliest winner, is ◎ as well in both races.
  EXPECT_DOUBLE_EQ(o.value(u"mark_hit"_s).toDouble(), 0.5);
  EXPECT_LT(o.value(u"log_likelihood"_s).toDouble(), 0);
  const QJsonObject kinds = o.value(u"kinds"_s).toObject();
  EXPECT_EQ(kinds.keys(),
            (QStringList{u"2連単"_s, u"2連複"_s, u"3連単"_s, u"3連複"_s, u"拡連複"_s, u"複勝"_s}));
  const QJsonObject trifecta = kinds.value(u"3連単"_s).toObject();
  EXPECT_EQ(trifecta.value(u"races"_s).toInt(), 2);
  for (const char16_t* key : {u"first_ticket_hit", u"tickets_hit", u"return"}) {
    EXPECT_TRUE(trifecta.value(QString::fromUtf16(key)).isDouble()) << QString::fromUtf16(key).toStdString();
  }
  // No final odds stored: the market's figures are null.
  EXPECT_EQ(o.value(u"odds_races"_s).toInt(-1), 0);
  EXPECT_TRUE(o.value(u"market_log_likelihood"_s).isNull());
  EXPECT_TRUE(trifecta.value(u"market_first_ticket_hit"_s).isNull());
}

// The calibration of the two races: every starter in a tenth of its chance,
// every 3連単 order in a group of its chance, the chances and the hits
// adding up to a race's.
TEST(BacktestToolTest, CalibrationGroupsEveryBoatAndEveryOrder) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"Race.mdb"_s);
  TwoRaces(path);
  const QStringList args = {u"--db"_s, path, u"--from"_s, u"2024-05-01"_s, u"--to"_s, u"2024-05-31"_s};
  const Outcome r = Backtest(args + QStringList{u"--json"_s}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QJsonObject c = QJsonDocument::fromJson(r.out.toUtf8()).object().value(u"calibration"_s).toObject();
  const QJsonArray win = c.value(u"win"_s).toArray();
  ASSERT_EQ(win.size(), 10);
  double boats = 0, wins = 0, chances = 0;
  for (const QJsonValue& v : win) {
    const QJsonObject row = v.toObject();
    EXPECT_EQ(row.keys(), (QStringList{u"actual"_s, u"boats"_s, u"expected_wins"_s, u"high"_s, u"low"_s,
                                       u"outside_chance"_s, u"predicted"_s, u"wins"_s, u"within"_s, u"z"_s}));
    const double n = row.value(u"boats"_s).toDouble();
    boats += n;
    // Each tenth's wins lie within its interval: two races cannot leave one outside.
    EXPECT_LE(row.value(u"low"_s).toInt(), row.value(u"wins"_s).toInt());
    EXPECT_GE(row.value(u"high"_s).toInt(), row.value(u"wins"_s).toInt());
    EXPECT_EQ(row.value(u"within"_s), QJsonValue(true));
    if (n == 0) {
      EXPECT_TRUE(row.value(u"predicted"_s).isNull());
      EXPECT_TRUE(row.value(u"z"_s).isNull());
      continue;
    }
    wins += n * row.value(u"actual"_s).toDouble();
    chances += n * row.value(u"predicted"_s).toDouble();
    EXPECT_NEAR(row.value(u"expected_wins"_s).toDouble(), n * row.value(u"predicted"_s).toDouble(), 1e-9);
    EXPECT_NEAR(row.value(u"wins"_s).toDouble(), n * row.value(u"actual"_s).toDouble(), 1e-9);
  }
  EXPECT_EQ(boats, 12);
  EXPECT_NEAR(wins, 2, 1e-9);
  EXPECT_NEAR(chances, 2, 1e-3);  // the soft chances are rounded
  EXPECT_EQ(c.value(u"win_outside"_s).toInt(-1), 0);
  EXPECT_GT(c.value(u"win_groups"_s).toInt(), 1);
  EXPECT_EQ(c.value(u"win_calibrated"_s), QJsonValue(true));
  EXPECT_TRUE(c.value(u"win_failing"_s).toArray().isEmpty());
  EXPECT_GE(c.value(u"win_outside_by_chance"_s).toDouble(-1), 0);
  const QJsonArray trifecta = c.value(u"trifecta"_s).toArray();
  ASSERT_EQ(trifecta.size(), 10);
  EXPECT_EQ(trifecta.first().toObject().value(u"from"_s).toDouble(), 0);
  EXPECT_EQ(trifecta.first().toObject().value(u"to"_s).toDouble(), 0.001);
  EXPECT_EQ(trifecta.last().toObject().value(u"to"_s).toDouble(), 1);
  double orders = 0, hits = 0, expected = 0, to = 0;
  for (const QJsonValue& v : trifecta) {
    const QJsonObject row = v.toObject();
    EXPECT_EQ(row.keys(),
              (QStringList{u"from"_s, u"high"_s, u"hits"_s, u"low"_s, u"orders"_s, u"outside_chance"_s,
                           u"predicted_hits"_s, u"to"_s, u"within"_s, u"z"_s}));
    EXPECT_EQ(row.value(u"from"_s).toDouble(), to);  // the groups follow each other
    to = row.value(u"to"_s).toDouble();
    orders += row.value(u"orders"_s).toDouble();
    hits += row.value(u"hits"_s).toDouble();
    expected += row.value(u"predicted_hits"_s).toDouble();
  }
  EXPECT_EQ(orders, 240);
  EXPECT_EQ(hits, 2);
  EXPECT_NEAR(expected, 2, 1e-3);

  const Outcome text = Backtest(args, dir.path());
  ASSERT_EQ(text.status, 0) << text.err.toStdString();
  EXPECT_TRUE(text.out.contains(u"calibration of the win"_s)) << text.out.toStdString();
  EXPECT_TRUE(text.out.contains(u"calibration of 3連単"_s)) << text.out.toStdString();
  EXPECT_TRUE(text.out.contains(u"outside their 95% interval"_s)) << text.out.toStdString();
}

// --explain: a line per starter of each race the learned model predicted,
// whose themes and base give back the chance the line states. The model
// weighs only the racers' win rate, against the strong: only the racer's
// form moves, most for boat 6, the weakest.
TEST(BacktestToolTest, ExplainWritesWhatMovedEachStarterAsCsv) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"Race.mdb"_s);
  TwoRaces(path);
  {
    QFile model(basYosoLearn::ModelFilePath(path));
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.write(basYosoLearn::FormatModel(*yosotest::OneFeatureModel(u"勝率"_s, -2.0)));
  }
  const QString csv = dir.filePath(u"explain.csv"_s);
  const Outcome r = Backtest({u"--db"_s, path, u"--mode"_s, u"learned"_s, u"--from"_s, u"2024-05-01"_s,
                              u"--to"_s, u"2024-05-31"_s, u"--explain"_s, csv},
                             dir.path());
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  QFile f(csv);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = vt::cp932::Decode(f.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 13) << lines.join(u'|').toStdString();
  EXPECT_EQ(lines[0],
            u"レースID,日付,場,レース,艇番,予想,確率,基準,コース・場,選手の調子,スタート・展示,"
            u"モーター・ボート,条件"_s);
  for (int race = 0; race < 2; ++race) {
    std::vector<double> score, chance, form;
    for (int b = 1; b <= 6; ++b) {
      const QStringList v = lines[race * 6 + b].split(u',');
      ASSERT_EQ(v.size(), 13) << lines[race * 6 + b].toStdString();
      EXPECT_EQ(v[1], u"2024/05/10"_s);
      EXPECT_EQ(v[2], basData::GetJyoName(4));
      EXPECT_EQ(v[3], QString::number(race + 1));
      EXPECT_EQ(v[4], QString::number(b));
      EXPECT_TRUE(v[5] == u"展示前"_s || v[5] == u"展示後"_s) << v[5].toStdString();
      double s = v[7].toDouble();
      for (int k = 8; k < 13; ++k) s += v[k].toDouble();
      score.push_back(s);
      chance.push_back(v[6].toDouble());
      form.push_back(v[9].toDouble());
      for (int k : {8, 10, 11, 12}) EXPECT_EQ(v[k], u"0.0000"_s) << k;
    }
    double z = 0;
    for (double s : score) z += std::exp(s);
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(std::exp(score[i]) / z, chance[i], 2e-4) << i;
    EXPECT_EQ(std::max_element(form.begin(), form.end()) - form.begin(), 5);
  }
}

// An --explain file that cannot be written is told before anything runs
// (the model is read, the months fitted and the races run before the file
// is written): here before the missing model, which would stop the run.
TEST(BacktestToolTest, AnExplainFileThatCannotBeWrittenIsToldBeforeAnythingRuns) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"Race.mdb"_s);
  TwoRaces(path);
  const QString csv = dir.filePath(u"none/explain.csv"_s);
  const Outcome r = Backtest({u"--db"_s, path, u"--mode"_s, u"learned"_s, u"--from"_s, u"2024-05-01"_s,
                              u"--to"_s, u"2024-05-31"_s, u"--explain"_s, csv},
                             dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains(csv)) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains(u"no learned model"_s)) << r.err.toStdString();
  EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
}

// A winning combination, the only one of its kind in its race; its
// popularity rank null where not given.
struct PaidRow {
  qint32 id;
  int shoshiki;
  int kumiban;
  qint32 yen;
  vt::Variant ninki = vt::null;
};
void AddPayouts(vt::Database& db, std::initializer_list<PaidRow> rows) {
  for (const PaidRow& r : rows) {
    testing_race::AddRow(db, u"Ｔ払戻金"_s,
                         {{u"レースＩＤ"_s, r.id},
                          {u"勝式コード"_s, r.shoshiki},
                          {u"点目"_s, 1},
                          {u"的中舟券"_s, r.kumiban},
                          {u"払戻金"_s, r.yen},
                          {u"人気"_s, r.ninki}});
  }
}

// The market beside the mode on the same races. Stored: 単勝 of the first
// race only (boat 1 2.0, boat 2 4.0, the others 8.0: the market gives boat
// 1, its winner, 0.5 / 1.25 = 0.4) and ３連単 of both (1-2-3 the favourite at
// 3.0, the others 30.0); ３連単 pays 1-2-3 in the first race, 2-1-3 in the
// second: the favourite came in once in two. 単勝 pays boat 1, then boat 2.
TEST(BacktestToolTest, TheMarketStandsBesideTheModeWhereOddsAreStored) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"Race.mdb"_s);
  TwoRaces(path, [](vt::Database& db, qint32 first, qint32 second) {
    odds::OddsTables t;
    odds::InitOddsTable(t);
    testsupport::FillKind(t, odds::kTansho, {{1, 2.0}, {2, 4.0}}, 8.0);
    testsupport::FillKind(t, odds::kSanrentan, {{123, 3.0}}, 30.0);
    // 複勝 of the first race: boat 1 the favourite, and it came in.
    testsupport::FillKind(t, odds::kFukusho, {{1, 1.2, 1.5}}, 3.0);
    testsupport::StoreOdds(db, first, t, {odds::kTansho, odds::kSanrentan, odds::kFukusho});
    testsupport::StoreOdds(db, second, t, {odds::kSanrentan});
    AddPayouts(db, {{first, 31, 123, 1000},
                    {second, 31, 213, 2000},
                    {first, 1, 1, 200},
                    {second, 1, 2, 500},
                    {first, 2, 1, 120}});
  });
  const QStringList args = {u"--db"_s, path, u"--from"_s, u"2024-05-01"_s, u"--to"_s, u"2024-05-31"_s};
  const Outcome r = Backtest(args + QStringList{u"--json"_s}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
  EXPECT_EQ(o.value(u"odds_races"_s).toInt(), 2);
  EXPECT_EQ(o.value(u"market_win_races"_s).toInt(), 1);
  EXPECT_NEAR(o.value(u"market_log_likelihood"_s).toDouble(), std::log(0.4), 1e-9);
  // The soft prediction's log-likelihood on that same race.
  EXPECT_LT(o.value(u"log_likelihood_on_odds_races"_s).toDouble(), 0);
  EXPECT_EQ(o.value(u"mode_win_races"_s).toInt(), 1);
  EXPECT_NEAR(o.value(u"market_log_likelihood_on_mode_win_races"_s).toDouble(), std::log(0.4), 1e-9);
  EXPECT_EQ(o.value(u"win_odds_races"_s).toInt(), 1);
  EXPECT_DOUBLE_EQ(o.value(u"market_win_hit"_s).toDouble(), 1.0);
  EXPECT_DOUBLE_EQ(o.value(u"win_hit_on_odds_races"_s).toDouble(), 1.0);
  EXPECT_DOUBLE_EQ(o.value(u"mark_hit_on_odds_races"_s).toDouble(), 1.0);
  const QJsonObject kinds = o.value(u"kinds"_s).toObject();
  const QJsonObject trifecta = kinds.value(u"3連単"_s).toObject();
  EXPECT_EQ(trifecta.value(u"odds_races"_s).toInt(), 2);
  EXPECT_EQ(trifecta.value(u"odds_races_left_out"_s).toInt(-1), 0);
  EXPECT_DOUBLE_EQ(trifecta.value(u"market_first_ticket_hit"_s).toDouble(), 0.5);
  EXPECT_TRUE(trifecta.value(u"first_ticket_hit_on_odds_races"_s).isDouble());
  const QJsonObject place = kinds.value(u"複勝"_s).toObject();
  EXPECT_EQ(place.value(u"odds_races"_s).toInt(), 1);
  EXPECT_DOUBLE_EQ(place.value(u"market_first_ticket_hit"_s).toDouble(), 1.0);
  EXPECT_EQ(o.value(u"market_win_races_without_odds"_s).toInt(-1), 0);
  const QJsonObject exacta = kinds.value(u"2連単"_s).toObject();
  EXPECT_EQ(exacta.value(u"odds_races"_s).toInt(), 0);
  EXPECT_TRUE(exacta.value(u"market_first_ticket_hit"_s).isNull());

  // The combination that came in against the market on every race: ３連単
  // by the stored odds of both races (1-2-3 1/3, 2-1-3 1/30 of 1/3 + 119/30
  // = 4.3), 単勝 by the first race's odds (0.4) and the second's payout (500
  // yen: 1 / (5 × 1.36)); no ２連単 was paid: both races left out. The
  // prediction's figures on these same races are its own of the run.
  const QJsonObject against = o.value(u"log_likelihood_against_market"_s).toObject();
  const QJsonObject win = against.value(u"kinds"_s).toObject().value(u"単勝"_s).toObject();
  EXPECT_EQ(win.value(u"races"_s).toInt(), 2);
  EXPECT_EQ(win.value(u"market_from_final_odds"_s).toInt(), 1);
  EXPECT_EQ(win.value(u"market_from_payout"_s).toInt(), 1);
  EXPECT_EQ(win.value(u"overround"_s).toDouble(), 1.36);
  EXPECT_NEAR(win.value(u"market"_s).toDouble(), (std::log(0.4) - std::log(6.8)) / 2, 1e-9);
  EXPECT_NEAR(win.value(u"model"_s).toDouble(), o.value(u"log_likelihood"_s).toDouble(), 1e-9);
  const QJsonObject order = against.value(u"kinds"_s).toObject().value(u"3連単"_s).toObject();
  EXPECT_EQ(order.value(u"races"_s).toInt(), 2);
  EXPECT_EQ(order.value(u"market_from_final_odds"_s).toInt(), 2);
  EXPECT_EQ(order.value(u"overround"_s).toDouble(), 1.3375);
  EXPECT_NEAR(order.value(u"market"_s).toDouble(), (std::log(1 / 3.0 / 4.3) + std::log(1 / 30.0 / 4.3)) / 2,
              1e-9);
  EXPECT_NEAR(order.value(u"model"_s).toDouble(),
              o.value(u"calibration"_s).toObject().value(u"trifecta_log_likelihood"_s).toDouble(), 1e-9);
  const QJsonObject split = order.value(u"split"_s).toObject();
  EXPECT_EQ(split.value(u"races"_s).toInt(), 2);
  EXPECT_NEAR(split.value(u"market_first"_s).toDouble(), win.value(u"market"_s).toDouble(), 1e-9);
  EXPECT_NEAR(split.value(u"market_first"_s).toDouble() + split.value(u"market_after"_s).toDouble(),
              order.value(u"market"_s).toDouble(), 1e-9);
  EXPECT_NEAR(split.value(u"model_first"_s).toDouble() + split.value(u"model_after"_s).toDouble(),
              order.value(u"model"_s).toDouble(), 1e-9);
  // No boat was paid back: the prediction's chance given the refunded boats
  // out is its own.
  EXPECT_EQ(order.value(u"refunded_races"_s).toInt(-1), 0);
  EXPECT_NEAR(order.value(u"model_refunds_out"_s).toDouble(), order.value(u"model"_s).toDouble(), 1e-12);
  // Both races read the market from the stored odds: the figures on them
  // are those of every race.
  const QJsonObject onOdds = order.value(u"on_final_odds"_s).toObject();
  EXPECT_EQ(onOdds.value(u"races"_s).toInt(), 2);
  for (const QString& f : {u"model"_s, u"model_refunds_out"_s, u"market"_s})
    EXPECT_NEAR(onOdds.value(f).toDouble(), order.value(f).toDouble(), 1e-12) << f.toStdString();
  EXPECT_NEAR(split.value(u"model_first_refunds_out"_s).toDouble() +
                  split.value(u"model_after_refunds_out"_s).toDouble(),
              order.value(u"model_refunds_out"_s).toDouble(), 1e-9);
  const QJsonObject pair = against.value(u"kinds"_s).toObject().value(u"2連単"_s).toObject();
  EXPECT_EQ(pair.value(u"races"_s).toInt(-1), 0);
  EXPECT_EQ(pair.value(u"left_out"_s).toInt(), 2);
  EXPECT_TRUE(pair.value(u"market"_s).isNull());
  // One month, its figures the run's.
  const QJsonArray months = against.value(u"months"_s).toArray();
  ASSERT_EQ(months.size(), 1);
  EXPECT_EQ(months[0].toObject().value(u"month"_s).toString(), u"2024-05"_s);
  const QJsonObject mayOrder = months[0].toObject().value(u"kinds"_s).toObject().value(u"3連単"_s).toObject();
  EXPECT_EQ(mayOrder.value(u"market"_s), order.value(u"market"_s));
  EXPECT_EQ(mayOrder.value(u"split"_s), order.value(u"split"_s));
  EXPECT_EQ(mayOrder.value(u"popularity_races"_s).toInt(-1), 0);
  EXPECT_TRUE(mayOrder.value(u"market_first_ticket_hit_by_popularity"_s).isNull());

  // The text says the same.
  const Outcome text = Backtest(args, dir.path());
  ASSERT_EQ(text.status, 0) << text.err.toStdString();
  EXPECT_TRUE(text.out.contains(u"races with final odds: 2  market log-likelihood: -0.9163 on 1 races"_s))
      << text.out.toStdString();
  EXPECT_TRUE(
      text.out.contains(u"favourite won: 100.0% (likeliest: 100.0%  ◎: 100.0% on the same 1 races)"_s))
      << text.out.toStdString();
  EXPECT_TRUE(text.out.contains(u"races: 2  likeliest won: 50.0%  ◎ (予想指数) won: 50.0%"_s))
      << text.out.toStdString();
  const qsizetype at = text.out.indexOf(u"3連単"_s);
  ASSERT_GE(at, 0);
  // kind, races, hit, first, return, then the races with odds, the
  // market's first and the mode's on them, and the races left out of both.
  const QStringList fields =
      text.out.mid(at, text.out.indexOf(u'\n', at) - at).split(u' ', Qt::SkipEmptyParts);
  ASSERT_EQ(fields.size(), 9) << text.out.toStdString();
  EXPECT_EQ(fields[5], u"2"_s);
  EXPECT_EQ(fields[6], u"50.0%"_s);
  EXPECT_EQ(fields[8], u"0"_s);
  // The orders of the month, as measured, with the refunds out and beside
  // the market, on all races and on those read from the final odds (both).
  const qsizetype monthAt = text.out.indexOf(u"2024-05  3連単"_s);
  ASSERT_GE(monthAt, 0) << text.out.toStdString();
  const QStringList month =
      text.out.mid(monthAt, text.out.indexOf(u'\n', monthAt) - monthAt).split(u' ', Qt::SkipEmptyParts);
  ASSERT_EQ(month.size(), 10) << text.out.toStdString();
  EXPECT_EQ(month[2], u"2"_s);
  EXPECT_EQ(month[5], QString::number(order.value(u"market"_s).toDouble(), 'f', 4));
  EXPECT_EQ(month.mid(3, 3), month.mid(7, 3));
}

// Without final odds the payouts' popularity ranks stand for the market:
// ３連単 pays 1-2-3 (人気 1) in the first race, 2-1-3 (人気 4) in the second,
// ２連単 1-2 (人気 1) in the first only. The final odds of the first race
// alone (1-2-3 the favourite) keep their own keys.
TEST(BacktestToolTest, ThePayoutsPopularityGivesTheMarketsFavouriteWithoutOdds) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"Race.mdb"_s);
  TwoRaces(path, [](vt::Database& db, qint32 first, qint32 second) {
    odds::OddsTables t;
    odds::InitOddsTable(t);
    testsupport::FillKind(t, odds::kSanrentan, {{123, 3.0}}, 30.0);
    testsupport::StoreOdds(db, first, t, {odds::kSanrentan});
    AddPayouts(db, {{first, 31, 123, 1000, 1}, {second, 31, 213, 2000, 4}, {first, 21, 12, 300, 1}});
  });
  const QStringList args = {u"--db"_s, path, u"--from"_s, u"2024-05-01"_s, u"--to"_s, u"2024-05-31"_s};
  const Outcome r = Backtest(args + QStringList{u"--json"_s}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
  EXPECT_EQ(o.value(u"popularity_races"_s).toInt(), 2);
  EXPECT_TRUE(o.value(u"market_win_hit_by_popularity"_s).isNull());
  EXPECT_TRUE(o.value(u"win_hit_on_popularity_races"_s).isNull());
  EXPECT_TRUE(o.value(u"mark_hit_on_popularity_races"_s).isNull());
  const QJsonObject kinds = o.value(u"kinds"_s).toObject();
  const QJsonObject trifecta = kinds.value(u"3連単"_s).toObject();
  EXPECT_EQ(trifecta.value(u"popularity_races"_s).toInt(), 2);
  EXPECT_DOUBLE_EQ(trifecta.value(u"market_first_ticket_hit_by_popularity"_s).toDouble(), 0.5);
  // Every race tested has its ranks here: the mode's first ticket on them
  // is its first ticket.
  EXPECT_EQ(trifecta.value(u"first_ticket_hit_on_popularity_races"_s), trifecta.value(u"first_ticket_hit"_s));
  EXPECT_EQ(trifecta.value(u"odds_races"_s).toInt(), 1);
  EXPECT_DOUBLE_EQ(trifecta.value(u"market_first_ticket_hit"_s).toDouble(), 1.0);
  const QJsonObject exacta = kinds.value(u"2連単"_s).toObject();
  EXPECT_EQ(exacta.value(u"popularity_races"_s).toInt(), 1);
  EXPECT_DOUBLE_EQ(exacta.value(u"market_first_ticket_hit_by_popularity"_s).toDouble(), 1.0);
  const QJsonObject trio = kinds.value(u"3連複"_s).toObject();
  EXPECT_EQ(trio.value(u"popularity_races"_s).toInt(-1), 0);
  EXPECT_TRUE(trio.value(u"market_first_ticket_hit_by_popularity"_s).isNull());
  EXPECT_TRUE(trio.value(u"first_ticket_hit_on_popularity_races"_s).isNull());

  // The text: its own lines after the market's by the odds.
  const Outcome text = Backtest(args, dir.path());
  ASSERT_EQ(text.status, 0) << text.err.toStdString();
  const qsizetype from = text.out.indexOf(u"races with popularity in their payouts: 2\n"_s);
  ASSERT_GE(from, 0) << text.out.toStdString();
  const qsizetype at = text.out.indexOf(u"3連単"_s, from);
  ASSERT_GE(at, 0) << text.out.toStdString();
  // kind, races, the market's favourite and the mode's first ticket, and
  // the races left out of both.
  const QStringList fields =
      text.out.mid(at, text.out.indexOf(u'\n', at) - at).split(u' ', Qt::SkipEmptyParts);
  ASSERT_EQ(fields.size(), 5) << text.out.toStdString();
  EXPECT_EQ(fields[1], u"2"_s);
  EXPECT_EQ(fields[2], u"50.0%"_s);
  EXPECT_EQ(fields[4], u"0"_s);
  EXPECT_FALSE(text.out.mid(from).contains(u"3連複"_s)) << text.out.toStdString();
}

QJsonObject Json(const Outcome& r) { return QJsonDocument::fromJson(r.out.toUtf8()).object(); }

// ---- The value strategy ----

// The two races above with their final 単勝 odds (2, 4, 8, 10, 20, 30 for
// boats 1..6) and 単勝 paying 200 yen in the first race (boat 1) and 400 in
// the second (boat 2).
class BacktestValueTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.filePath(u"Race.mdb"_s);
    TwoRaces(path_, [](vt::Database& db, qint32 first, qint32 second) {
      finalodds::EnsureTable(db);
      for (int race = 1; race <= 2; ++race) {
        const qint32 id = race == 1 ? first : second;
        odds::OddsTables t;
        odds::InitOddsTable(t);
        const double tansho[6] = {2, 4, 8, 10, 20, 30};
        for (size_t i = 0; i < 6; ++i) t.OddsTansho[i].Odds = tansho[i];
        odds::BetKindSet kinds{};
        kinds.set(odds::kTansho);
        finalodds::StoreRace(db, id, t, kinds, vt::null);
        testing_race::AddRow(db, u"Ｔ払戻金"_s,
                             {{u"レースＩＤ"_s, id},
                              {u"勝式コード"_s, 1},
                              {u"点目"_s, 1},
                              {u"的中舟券"_s, race},
                              {u"払戻金"_s, race == 1 ? 200 : 400}});
      }
    });
  }
  Outcome Run(const QStringList& more) {
    return Backtest(QStringList{u"--db"_s, path_, u"--from"_s, u"2024-05-01"_s, u"--to"_s, u"2024-05-31"_s,
                                u"--strategy"_s, u"value"_s, u"--kinds"_s, u"単勝"_s} +
                        more,
                    dir_.path());
  }

  QTemporaryDir dir_;
  QString path_;
};

TEST_F(BacktestValueTest, JsonCountsEveryTicketWorthTheThreshold) {
  // Every boat is worth a threshold this low: 12 bets of 200 yen (no cap
  // of a race: six of them a race).
  Outcome r = Run({u"--min-ev"_s, u"0.0001"_s, u"--stake"_s, u"200"_s, u"--race-cap"_s, u"0"_s, u"--json"_s});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QJsonObject v = Json(r).value(u"value"_s).toObject();
  EXPECT_EQ(v.value(u"races"_s).toInt(), 2);
  EXPECT_EQ(v.value(u"bets"_s).toInt(), 12);
  EXPECT_EQ(v.value(u"hits"_s).toInt(), 2);
  EXPECT_EQ(v.value(u"stake"_s).toInteger(), 2400);
  EXPECT_EQ(v.value(u"payout"_s).toInteger(), 2 * 200 + 2 * 400);
  EXPECT_DOUBLE_EQ(v.value(u"return"_s).toDouble(), 0.5);
  // At final odds, which overstate what could be had; none live kept.
  EXPECT_EQ(v.value(u"return_odds"_s).toString(), u"final"_s);
  EXPECT_TRUE(v.value(u"return_note"_s).toString().contains(u"overstate"_s));
  EXPECT_TRUE(v.value(u"return_live"_s).isNull());
  // One day: the interval is the day's return.
  EXPECT_EQ(v.value(u"return_ci"_s).toArray(), (QJsonArray{0.5, 0.5}));
  EXPECT_EQ(v.value(u"return_ci_resampled"_s).toString(), u"days that bet"_s);
  EXPECT_TRUE(v.value(u"bankroll_out"_s).isNull());
  // 100,000 → 99,200 → 98,800.
  EXPECT_EQ(v.value(u"max_drawdown"_s).toInteger(), 1200);
  const int run = v.value(u"longest_losing_run"_s).toInt();
  EXPECT_GE(run, 5);
  EXPECT_LE(run, 10);
  EXPECT_EQ(v.value(u"days"_s).toArray(), (QJsonArray{QJsonObject{{u"date"_s, u"2024-05-10"_s},
                                                                  {u"bets"_s, 12},
                                                                  {u"hits"_s, 2},
                                                                  {u"stake"_s, 2400},
                                                                  {u"payout"_s, 1200},
                                                                  {u"bankroll"_s, 98800}}}));
  // Boats 1 and 2 (odds 2 and 4) in the band from 2 to 5, both hits there.
  const QJsonObject band = v.value(u"bands"_s).toArray().at(1).toObject();
  EXPECT_EQ(band.value(u"label"_s).toString(), u"2～5倍"_s);
  EXPECT_EQ(band.value(u"bets"_s).toInt(), 4);
  EXPECT_EQ(band.value(u"hits"_s).toInt(), 2);
  EXPECT_EQ(band.value(u"payout"_s).toInteger(), 1200);
  // No live odds were kept of these races: nothing stands beside.
  const QJsonObject live = v.value(u"live_odds"_s).toObject();
  EXPECT_EQ(live.value(u"bets"_s).toInt(), 0);
  EXPECT_TRUE(live.value(u"return_live"_s).isNull());

  // The day's cap: five tickets of the first race.
  r = Run({u"--min-ev"_s, u"0.0001"_s, u"--day-cap"_s, u"500"_s, u"--json"_s});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(Json(r).value(u"value"_s).toObject().value(u"stake"_s).toInteger(), 500);

  // Nothing is worth a thousand times its stake: no bets, no return (not 0 %).
  r = Run({u"--min-ev"_s, u"1000"_s, u"--json"_s});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QJsonObject none = Json(r).value(u"value"_s).toObject();
  EXPECT_EQ(none.value(u"bets"_s).toInt(), 0);
  EXPECT_TRUE(none.value(u"return"_s).isNull());
  EXPECT_TRUE(none.value(u"return_ci"_s).isNull());
  EXPECT_TRUE(none.value(u"bands"_s).toArray().at(0).toObject().value(u"return"_s).isNull());
  r = Run({u"--min-ev"_s, u"1000"_s});
  EXPECT_TRUE(r.out.contains(u"return: no bets"_s)) << r.out.toStdString();

  // No stake beyond the bankroll: 1,200 yen, 200 a ticket, six tickets a
  // race; the first race stakes it all and pays 400 back, the second can
  // stake those 400 only, two tickets. A run left nothing says so.
  r = Run({u"--min-ev"_s, u"0.0001"_s, u"--stake"_s, u"200"_s, u"--bankroll"_s, u"1200"_s, u"--day-cap"_s,
           u"0"_s, u"--race-cap"_s, u"0"_s, u"--json"_s});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QJsonObject broke = Json(r).value(u"value"_s).toObject();
  EXPECT_EQ(broke.value(u"bets"_s).toInt(), 8);
  EXPECT_EQ(broke.value(u"stake"_s).toInteger(), 1600);
  const qint64 left = broke.value(u"final_bankroll"_s).toInteger();
  EXPECT_TRUE(left == 0 || left == 800) << left;
  EXPECT_EQ(broke.value(u"bankroll_out"_s).isNull(), left > 0);

  // The text says the same.
  r = Run({u"--min-ev"_s, u"0.0001"_s, u"--stake"_s, u"200"_s, u"--race-cap"_s, u"0"_s});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(u"races 2  bet 2  bets 12  hits 2  stake 2400  payout 1200"_s))
      << r.out.toStdString();
  EXPECT_TRUE(r.out.contains(u"return 50.0%  95% interval 50.0% to 50.0% (the days that bet resampled)"_s))
      << r.out.toStdString();
  EXPECT_TRUE(r.out.contains(u"the return is at final odds, which overstate what could be had"_s))
      << r.out.toStdString();
}

TEST_F(BacktestValueTest, TheCapsAreSharesOfTheBankrollUnlessGiven) {
  const auto settings = [this](const QStringList& more) {
    const Outcome r = Run(QStringList{u"--min-ev"_s, u"0.0001"_s, u"--json"_s} + more);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    return Json(r).value(u"value"_s).toObject().value(u"settings"_s).toObject();
  };
  QJsonObject s = settings({});
  EXPECT_EQ(s.value(u"bankroll"_s).toInteger(), 100000);
  EXPECT_EQ(s.value(u"day_cap"_s).toInteger(), 10000);
  // A race a tenth of the day's.
  EXPECT_EQ(s.value(u"race_cap"_s).toInteger(), 1000);
  // The shares follow the bankroll, in whole tickets.
  s = settings({u"--bankroll"_s, u"55555"_s});
  EXPECT_EQ(s.value(u"day_cap"_s).toInteger(), 5500);
  EXPECT_EQ(s.value(u"race_cap"_s).toInteger(), 500);
  EXPECT_EQ(settings({u"--race-cap"_s, u"3000"_s}).value(u"race_cap"_s).toInteger(), 3000);
  // A cap given stands, no cap included.
  EXPECT_EQ(settings({u"--day-cap"_s, u"30000"_s}).value(u"day_cap"_s).toInteger(), 30000);
  EXPECT_EQ(settings({u"--day-cap"_s, u"0"_s, u"--bankroll"_s, u"50000"_s}).value(u"day_cap"_s).toInteger(),
            0);
  // The day stakes that share at most: three tickets of 100 yen here.
  Outcome r =
      Run({u"--min-ev"_s, u"0.0001"_s, u"--bankroll"_s, u"3000"_s, u"--race-cap"_s, u"0"_s, u"--json"_s});
  EXPECT_EQ(Json(r).value(u"value"_s).toObject().value(u"stake"_s).toInteger(), 300);
  // A first race that offers more than the day's cap does not take the
  // whole day: with 500 yen a ticket (3,000 yen a race against a day's
  // 2,000), each race stakes its 200 yen, and both races bet.
  r = Run({u"--min-ev"_s, u"0.0001"_s, u"--bankroll"_s, u"20000"_s, u"--stake"_s, u"500"_s, u"--json"_s});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QJsonObject v = Json(r).value(u"value"_s).toObject();
  EXPECT_EQ(v.value(u"races_bet"_s).toInt(), 2);
  EXPECT_EQ(v.value(u"stake"_s).toInteger(), 400);
}

// The value strategy and the combination on days without final odds: the
// reason, and the status of a data failure (1), not of a usage error (2):
// the request is right, the database lacks what it needs.
TEST(BacktestValueNoOddsTest, ExitsWithOneSayingSo) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"Race.mdb"_s);
  TwoRaces(path);
  for (const QStringList& more :
       {QStringList{u"--strategy"_s, u"value"_s, u"--min-ev"_s, u"1.2"_s, u"--json"_s},
        QStringList{u"--combined"_s, u"--json"_s}}) {
    const Outcome r = Backtest(
        QStringList{u"--db"_s, path, u"--from"_s, u"2024-05-01"_s, u"--to"_s, u"2024-05-31"_s} + more,
        dir.path());
    EXPECT_EQ(r.status, 1) << more.join(u' ').toStdString();
    EXPECT_TRUE(r.err.contains(u"no final odds are stored of the days tested"_s)) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(u"usage:"_s)) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
  }
}

// The threshold chosen walk-forward, as a process: a race of the sample field
// on the 10th of January, February and March 2024, its final 単勝 odds 500
// for boat 1 (worth far above 2 by any chance the prediction gives it) and
// 1.0 for the others (worth their chance, below 1). The user's threshold
// 0.0001 bets all six boats, 600 yen a race; every candidate from 1.0 to
// 2.0 bets boat 1 alone, 100 yen, and the tie among them goes to 1.0.
// January won by boat 2 (1,000 yen), February by boat 1 (300), March by
// boat 2 (1,000).
TEST(BacktestThresholdTest, EachMonthIsBetAtTheThresholdChosenOnTheMonthsBefore) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"Race.mdb"_s);
  raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
  {
    vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
    testing_race::RaceRows rows(db);
    const basYosoCommon::YosoSenshuArray sample = yosotest::MakeSampleRace();
    finalodds::EnsureTable(db);
    const int winner[3] = {2, 1, 2};
    const qint32 paid[3] = {1000, 300, 1000};
    for (int m = 0; m < 3; ++m) {
      const double day = vt::ToSerial(2024, m + 1, 10);
      rows.Meeting(1 + m, 4, day, 1, {{u"グレードコード"_s, 5}});
      const qint32 id =
          rows.Race(day, 4, 1, {{u"競走成績"_s, true}, {u"Ｒグレードコード"_s, 5}, {u"Ｓ展示入力"_s, false}});
      for (int b = 1; b <= 6; ++b) {
        basYosoCommon::YosoSenshu s = sample[static_cast<size_t>(b - 1)];
        s.Chakujun = b == winner[m] ? 1 : b < winner[m] ? b + 1 : b;
        rows.Entrant(id, b, 4000 + b, yosotest::EntrantFields(s));
      }
      odds::OddsTables t;
      odds::InitOddsTable(t);
      for (size_t i = 0; i < 6; ++i) t.OddsTansho[i].Odds = i == 0 ? 500.0 : 1.0;
      odds::BetKindSet kinds{};
      kinds.set(odds::kTansho);
      finalodds::StoreRace(db, id, t, kinds, vt::null);
      testing_race::AddRow(db, u"Ｔ払戻金"_s,
                           {{u"レースＩＤ"_s, id},
                            {u"勝式コード"_s, 1},
                            {u"点目"_s, 1},
                            {u"的中舟券"_s, winner[m]},
                            {u"払戻金"_s, paid[m]}});
    }
    db.Close();
  }
  const QStringList args{
      u"--db"_s,       path,       u"--from"_s,  u"2024-01-01"_s, u"--to"_s,     u"2024-03-31"_s,
      u"--strategy"_s, u"value"_s, u"--kinds"_s, u"単勝"_s,       u"--min-ev"_s, u"0.0001"_s};
  Outcome r = Backtest(args + QStringList{u"--json"_s}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QJsonObject v = Json(r).value(u"value"_s).toObject();
  // At the user's threshold: 1,800 staked, 2,300 back.
  EXPECT_EQ(v.value(u"stake"_s).toInteger(), 1800);
  EXPECT_EQ(v.value(u"payout"_s).toInteger(), 2300);
  const QJsonObject w = v.value(u"threshold_walk_forward"_s).toObject();
  QJsonArray candidates{0.0001};
  for (int t = 10; t <= 20; ++t) candidates.append(t / 10.0);
  EXPECT_EQ(w.value(u"candidates"_s).toArray(), candidates);
  // January not bet. February chosen on January: 0.0001 (1,000 of 600)
  // over 1.0 (0 of 100); its six tickets get 300. March chosen on January
  // and February: 1.0 (300 of 200) over 0.0001 (1,300 of 1,200); boat 1 lost.
  const auto month = [](const char16_t* m, QJsonValue threshold, qint64 bets, qint64 hits, qint64 stake,
                        qint64 payout) {
    return QJsonObject{{u"month"_s, QString::fromUtf16(m)},
                       {u"threshold"_s, threshold},
                       {u"bets"_s, bets},
                       {u"hits"_s, hits},
                       {u"stake"_s, stake},
                       {u"payout"_s, payout}};
  };
  EXPECT_EQ(w.value(u"months"_s).toArray(),
            (QJsonArray{month(u"2024-01", QJsonValue::Null, 0, 0, 0, 0),
                        month(u"2024-02", 0.0001, 6, 1, 600, 300), month(u"2024-03", 1.0, 1, 0, 100, 0)}));
  EXPECT_EQ(w.value(u"bets"_s).toInt(), 7);
  EXPECT_EQ(w.value(u"hits"_s).toInt(), 1);
  EXPECT_EQ(w.value(u"stake"_s).toInteger(), 700);
  EXPECT_EQ(w.value(u"payout"_s).toInteger(), 300);
  EXPECT_DOUBLE_EQ(w.value(u"return"_s).toDouble(), 300.0 / 700);
  // In-sample the user's threshold is the best, 2,300 of 1,800; 1.0 got
  // 300 of 300.
  const QJsonObject best = w.value(u"in_sample_best"_s).toObject();
  EXPECT_EQ(best.value(u"threshold"_s).toDouble(), 0.0001);
  EXPECT_DOUBLE_EQ(best.value(u"return"_s).toDouble(), 2300.0 / 1800);

  // The text says the same.
  r = Backtest(args, dir.path());
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(u"2024-01 not bet  2024-02 0.0001  2024-03 1"_s)) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains(u"stake 700  payout 300  return 42.9%  (in-sample best 0.0001: 127.8%)"_s))
      << r.out.toStdString();
}

// January and February 2024 at two venues, the first two boats drawn, a
// market that knows the finish in part: the combination of February is
// fitted on January and reads February's winners better than either.
TEST(BacktestCombinedTest, FittedOnTheMonthBeforeAndBetterThanBoth) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"Race.mdb"_s);
  const std::vector<std::array<int, 3>> firstTwo = {{4, 1, 2}, {2, 2, 1}, {2, 3, 1}, {1, 4, 5}, {1, 5, 6}};
  walktest::WriteWinnerMonths(path, {{2024, 1, 1, 2, firstTwo}, {2024, 2, 1, 2, firstTwo}}, 10, 12);
  {
    vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
    EXPECT_EQ(valuetest::WriteMarket(db, vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 2, 29),
                                     {.skill = 1.5, .noise = 0.7, .seed = 3, .payouts = true}),
              480);
    db.Close();
  }
  const Outcome r = Backtest(
      {u"--db"_s, path, u"--from"_s, u"2024-02-01"_s, u"--to"_s, u"2024-02-29"_s, u"--combined"_s,
       u"--combined-months"_s, u"1"_s, u"--strategy"_s, u"value"_s, u"--min-ev"_s, u"1.1"_s, u"--json"_s},
      dir.path());
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QJsonObject o = Json(r);
  EXPECT_EQ(o.value(u"mode"_s).toString(), u"soft+combined"_s);
  const QJsonObject c = o.value(u"combined"_s).toObject();
  const QJsonObject month = c.value(u"months"_s).toArray().at(0).toObject();
  EXPECT_EQ(month.value(u"month"_s).toString(), u"2024-02"_s);
  EXPECT_EQ(month.value(u"fit_from"_s).toString(), u"2024-01-01"_s);
  EXPECT_EQ(month.value(u"fit_to"_s).toString(), u"2024-01-31"_s);
  EXPECT_EQ(month.value(u"fit_races"_s).toInt(), 240);
  ASSERT_TRUE(month.value(u"weights"_s).isArray());
  EXPECT_EQ(c.value(u"races"_s).toInt(), 240);
  const QJsonObject l = c.value(u"log_likelihood"_s).toObject();
  std::printf("winner log-likelihood: prediction %.4f market %.4f combined %.4f\n",
              l.value(u"prediction"_s).toDouble(), l.value(u"market"_s).toDouble(),
              l.value(u"combined"_s).toDouble());
  EXPECT_GT(l.value(u"combined"_s).toDouble(), l.value(u"prediction"_s).toDouble());
  EXPECT_GT(l.value(u"combined"_s).toDouble(), l.value(u"market"_s).toDouble());
  const QJsonObject v = o.value(u"value"_s).toObject();
  EXPECT_EQ(v.value(u"races"_s).toInt(), 240);
  EXPECT_GT(v.value(u"bets"_s).toInt(), 0);
}

// ---- Honest figures of the learned prediction ----

// January (3,024 races at nine venues) won by boat 1, February (336 races)
// by boat 4.
class BacktestLearnTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    walktest::WriteWinnerMonths(dir_->filePath(u"Race.mdb"_s), {{2024, 1, 1, 9}, {2024, 2, 4, 1}}, 28, 12);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void TearDown() override { QFile::remove(dir_->filePath(u"YosoLearn.txt"_s)); }

  static QString Db() { return dir_->filePath(u"Race.mdb"_s); }
  static Outcome Run(const QStringList& arguments) {
    return Backtest(QStringList{u"--db"_s, Db()} + arguments, dir_->path(), 280000);
  }
  // A stored model (of the racers' win rate) fitted, so it says, on January.
  static void StoreJanuaryModel() {
    basYosoLearn::LearnModel m;
    for (const bool tenji : {false, true}) {
      for (basYosoLearn::LearnStage& st : tenji ? LinearOf(m).tenji : LinearOf(m).pre)
        st.coef.assign(basYosoLearn::FeatureNames(tenji).size(), 0.0);
    }
    m.datFrom = vt::ToSerial(2024, 1, 1);
    m.datTo = vt::ToSerial(2024, 1, 31);
    m.races = 3024;
    m.penalty = 1;
    QFile f(dir_->filePath(u"YosoLearn.txt"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(basYosoLearn::FormatModel(m));
  }

  static QTemporaryDir* dir_;
};
QTemporaryDir* BacktestLearnTest::dir_ = nullptr;

// The learned prediction walked forward and combined with a market that
// knows the finish in part: the races the combination is fitted on are each
// predicted by a learned model not fitted on them, the model of their own
// month walked forward. January has no month before it, hence no model: its
// races are not fitted on (the soft prediction that stands in for the model
// there is not the prediction the weights are for), and February, predicted
// by January's model, is not combined.
TEST_F(BacktestLearnTest, TheCombinationWalksForwardWithTheLearnedPrediction) {
  QTemporaryDir dir;
  const QString db = dir.filePath(u"Race.mdb"_s);
  ASSERT_TRUE(QFile::copy(Db(), db));
  {
    vt::Database d = vt::DBEngine::Workspaces(0).OpenDatabase(db, true);
    valuetest::WriteMarket(d, vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 2, 29), {.skill = 1.5, .seed = 9});
    d.Close();
  }
  const Outcome r = Backtest(
      {u"--db"_s, db, u"--mode"_s, u"learned"_s, u"--walk-forward"_s, u"1"_s, u"--combined"_s,
       u"--combined-months"_s, u"1"_s, u"--from"_s, u"2024-02-01"_s, u"--to"_s, u"2024-02-29"_s, u"--json"_s},
      dir.path(), 280000);
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QJsonObject o = Json(r);
  EXPECT_EQ(o.value(u"mode"_s).toString(), u"learned+combined"_s);
  const QJsonArray walk = o.value(u"walk_forward"_s).toArray();
  ASSERT_EQ(walk.size(), 2);
  EXPECT_EQ(walk.at(0).toObject().value(u"month"_s).toString(), u"2024-01"_s);
  EXPECT_FALSE(walk.at(0).toObject().value(u"fitted"_s).toBool());
  EXPECT_TRUE(walk.at(1).toObject().value(u"fitted"_s).toBool());
  const QJsonObject c = o.value(u"combined"_s).toObject();
  const QJsonObject month = c.value(u"months"_s).toArray().at(0).toObject();
  EXPECT_EQ(month.value(u"fit_races"_s).toInt(), 0);
  EXPECT_TRUE(month.value(u"weights"_s).isNull());
  EXPECT_EQ(c.value(u"races"_s).toInt(), 0);
  EXPECT_TRUE(c.value(u"log_likelihood"_s).isNull());
}

// The races the combination is fitted on are predicted by models of the
// engine chosen, as the prediction it combines: March's weights, fitted on
// February's races each predicted by January's model, differ by engine.
TEST(BacktestCombinedEngineTest, TheCombinationWalksForwardWithTheEngineChosen) {
  QTemporaryDir dir;
  const QString db = dir.filePath(u"Race.mdb"_s);
  walktest::WriteWinnerMonths(db, {{2024, 1, 1, 9}, {2024, 2, 4, 1}, {2024, 3, 4, 1}}, 28, 12);
  {
    vt::Database d = vt::DBEngine::Workspaces(0).OpenDatabase(db, true);
    valuetest::WriteMarket(d, vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 3, 31), {.skill = 1.5, .seed = 9});
    d.Close();
  }
  std::map<QString, QJsonValue> weights;
  for (const QString& engine : {u"linear"_s, u"trees"_s, u"blend"_s}) {
    const Outcome r = Backtest({u"--db"_s, db, u"--mode"_s, u"learned"_s, u"--walk-forward"_s, u"1"_s,
                                u"--engine"_s, engine, u"--combined"_s, u"--combined-months"_s, u"1"_s,
                                u"--from"_s, u"2024-03-01"_s, u"--to"_s, u"2024-03-31"_s, u"--json"_s},
                               dir.path(), 280000);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject month =
        Json(r).value(u"combined"_s).toObject().value(u"months"_s).toArray().at(0).toObject();
    EXPECT_EQ(month.value(u"fit_races"_s).toInt(), 336) << engine.toStdString();
    ASSERT_TRUE(month.value(u"weights"_s).isArray()) << engine.toStdString();
    weights[engine] = month.value(u"weights"_s);
  }
  EXPECT_NE(weights[u"trees"_s], weights[u"linear"_s]);
  EXPECT_NE(weights[u"blend"_s], weights[u"linear"_s]);
  EXPECT_NE(weights[u"blend"_s], weights[u"trees"_s]);
}

// Each month by the months before it, in memory: January has none and is
// predicted by the soft prediction; February by January's model, which
// backs January's winner and so loses every race of February.
TEST_F(BacktestLearnTest, WalkingForwardFitsEachMonthOnTheMonthsBeforeIt) {
  Outcome r = Run({u"--mode"_s, u"learned"_s, u"--walk-forward"_s, u"1"_s, u"--from"_s, u"2024-01-01"_s,
                   u"--to"_s, u"2024-02-29"_s, u"--json"_s});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  QJsonObject o = Json(r);
  EXPECT_EQ(o.value(u"in_sample"_s), QJsonValue(false));
  const QJsonArray months = o.value(u"walk_forward"_s).toArray();
  ASSERT_EQ(months.size(), 2);
  EXPECT_EQ(months[0].toObject(), (QJsonObject{{u"month"_s, u"2024-01"_s},
                                               {u"from"_s, u"2024-01-01"_s},
                                               {u"to"_s, u"2024-01-31"_s},
                                               {u"fit_from"_s, u"2023-12-01"_s},
                                               {u"fit_to"_s, u"2023-12-31"_s},
                                               {u"fit_races"_s, 0},
                                               {u"fitted"_s, false},
                                               {u"predicted_by"_s, u"soft"_s}}));
  EXPECT_EQ(months[1].toObject(), (QJsonObject{{u"month"_s, u"2024-02"_s},
                                               {u"from"_s, u"2024-02-01"_s},
                                               {u"to"_s, u"2024-02-29"_s},
                                               {u"fit_from"_s, u"2024-01-01"_s},
                                               {u"fit_to"_s, u"2024-01-31"_s},
                                               {u"fit_races"_s, 3024},
                                               {u"fitted"_s, true},
                                               {u"predicted_by"_s, u"learned"_s}}));
  EXPECT_TRUE(r.err.contains(u"walk forward 2024-02: fitted on 2024-01-01 to 2024-01-31, 3024 races"_s))
      << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(u"walk forward 2024-01: not fitted, 0 races"_s)) << r.err.toStdString();

  r = Run({u"--mode"_s, u"learned"_s, u"--walk-forward"_s, u"1"_s, u"--from"_s, u"2024-02-01"_s, u"--to"_s,
           u"2024-02-29"_s, u"--json"_s});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  o = Json(r);
  EXPECT_EQ(o.value(u"races"_s).toInt(), 336);
  EXPECT_LT(o.value(u"win_hit"_s).toDouble(), 0.05);
  // Nothing stored.
  EXPECT_FALSE(QFileInfo::exists(dir_->filePath(u"YosoLearn.txt"_s)));

  r = Run({u"--mode"_s, u"learned"_s, u"--walk-forward"_s, u"1"_s, u"--from"_s, u"2024-02-01"_s, u"--to"_s,
           u"2024-02-29"_s});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.startsWith(u"mode: learned (walk forward, 1 months fitted before each month)\n"_s))
      << r.out.toStdString();
}

// The stored model's period against the period tested: in-sample said on
// the error stream, in the text and in the JSON.
TEST_F(BacktestLearnTest, TheStoredModelFittedOnTheRacesTestedIsCalledInSample) {
  StoreJanuaryModel();
  Outcome r =
      Run({u"--mode"_s, u"learned"_s, u"--from"_s, u"2024-02-01"_s, u"--to"_s, u"2024-02-29"_s, u"--json"_s});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(Json(r).value(u"in_sample"_s), QJsonValue(false));
  EXPECT_FALSE(Json(r).contains(u"walk_forward"_s));
  EXPECT_FALSE(r.err.contains(u"in-sample"_s)) << r.err.toStdString();

  r = Run({u"--mode"_s, u"learned"_s, u"--from"_s, u"2024-01-31"_s, u"--to"_s, u"2024-02-29"_s, u"--json"_s});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(Json(r).value(u"in_sample"_s), QJsonValue(true));
  EXPECT_TRUE(
      r.err.contains(u"in-sample: the model was fitted on 2024-01-01 to 2024-01-31, which overlaps the "
                     u"races tested (2024-01-31 to 2024-02-29)"_s))
      << r.err.toStdString();

  r = Run({u"--mode"_s, u"learned"_s, u"--from"_s, u"2024-01-31"_s, u"--to"_s, u"2024-02-29"_s});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(u"\nIN-SAMPLE: the model was fitted on races tested"_s)) << r.out.toStdString();
  // Soft figures are never in-sample.
  r = Run({u"--from"_s, u"2024-01-31"_s, u"--to"_s, u"2024-02-29"_s, u"--json"_s});
  EXPECT_EQ(Json(r).value(u"in_sample"_s), QJsonValue(false));
}

// An overlapping fit is refused (see the usage cases) unless asked for.
TEST_F(BacktestLearnTest, AnOverlappingFitRunsWithInSample) {
  const QStringList fit = {u"--mode"_s, u"learned"_s,    u"--fit"_s, u"2024-01-01"_s, u"2024-02-29"_s,
                           u"--from"_s, u"2024-02-01"_s, u"--to"_s,  u"2024-02-29"_s, u"--json"_s};
  Outcome r = Run(fit);
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.out.isEmpty());
  r = Run(fit + QStringList{u"--in-sample"_s});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(Json(r).value(u"in_sample"_s), QJsonValue(true));
  EXPECT_TRUE(r.err.contains(u"in-sample"_s)) << r.err.toStdString();
}

// ---- Real months ----

// The figures of a run that any change of a prediction moves: races, the
// likeliest winner's hits (win_hit) and ◎'s of the setting 予想指数
// (mark_hit), the log-likelihood, and per kind its races, first ticket's hits,
// any ticket's hits and return, each to 17 significant digits but the
// log-likelihood, to 10: the linear fits add their Hessians up in another
// order on a processor with AVX2 (fitgram.h), which moves it by some 1e-13.
std::string Figures(const QJsonObject& o) {
  const auto number = [](const QJsonValue& v, int digits = 17) {
    return v.isNull() ? std::string("null") : QString::asprintf("%.*g", digits, v.toDouble()).toStdString();
  };
  std::string out = "races=" + std::to_string(o.value(u"races"_s).toInt()) +
                    " win=" + number(o.value(u"win_hit"_s)) + " mark=" + number(o.value(u"mark_hit"_s)) +
                    " ll=" + number(o.value(u"log_likelihood"_s), 10);
  for (const QString& name : {u"2連単"_s, u"2連複"_s, u"3連単"_s, u"3連複"_s, u"拡連複"_s}) {
    const QJsonObject k = o.value(u"kinds"_s).toObject().value(name).toObject();
    out += " | " + name.toStdString() + " " + std::to_string(k.value(u"races"_s).toInt()) + " " +
           number(k.value(u"first_ticket_hit"_s)) + " " + number(k.value(u"tickets_hit"_s)) + " " +
           number(k.value(u"return"_s));
  }
  return out;
}

// The mean log-chance of the 3連単 order that came in.
double TrifectaLogLikelihood(const QJsonObject& o) {
  return o.value(u"calibration"_s).toObject().value(u"trifecta_log_likelihood"_s).toDouble();
}

// Checks that each group of the 3連単 orders by their chance came in within
// `z` standard deviations of its expected hits, and the groups of the orders
// given below `tail` within `zTail`.
void ExpectTrifectaCalibrated(const QJsonObject& o, double z, double tail, double zTail) {
  for (const QJsonValue& v : o.value(u"calibration"_s).toObject().value(u"trifecta"_s).toArray()) {
    const QJsonObject g = v.toObject();
    const double expected = g.value(u"predicted_hits"_s).toDouble();
    const double orders = std::max(1.0, g.value(u"orders"_s).toDouble());
    const double bound = g.value(u"to"_s).toDouble() <= tail ? zTail : z;
    EXPECT_LE(std::abs(g.value(u"hits"_s).toDouble() - expected),
              bound * std::sqrt(expected * (1 - expected / orders)) + 1e-9)
        << "from " << g.value(u"from"_s).toDouble();
  }
}

// The tenths of the chance to win whose wins came in outside their 95 %
// interval, the tenths named in the output.
int WinTenthsOutside(const QJsonObject& o, const char* name) {
  const QJsonObject c = o.value(u"calibration"_s).toObject();
  std::printf("%-8s tenths outside:", name);
  const QJsonArray win = c.value(u"win"_s).toArray();
  for (qsizetype k = 0; k < win.size(); ++k) {
    const QJsonObject r = win[k].toObject();
    if (!r.value(u"within"_s).toBool())
      std::printf(" %d-%d%% (z %+.2f)", static_cast<int>(10 * k), static_cast<int>(10 * k + 10),
                  r.value(u"z"_s).toDouble());
  }
  std::printf(" of %d (by chance %.2f)\n", c.value(u"win_groups"_s).toInt(),
              c.value(u"win_outside_by_chance"_s).toDouble());
  return c.value(u"win_outside"_s).toInt(-1);
}

// A model of each engine fitted on January and February (the fit keeps
// February out for its figures) and saved beside the database:
// the run ends well (the trees the library grew were freed at exit after the
// library's own statics, and the process aborted once its figures were
// written), the file holds the engine, and the next run, reading it, gives
// the same figures.
class BacktestSavedEngineTest : public BacktestLearnTest, public testing::WithParamInterface<const char*> {};

TEST_P(BacktestSavedEngineTest, IsSavedAndReadBackByTheNextRun) {
  QTemporaryDir dir;
  const QString db = dir.filePath(u"Race.mdb"_s);
  ASSERT_TRUE(QFile::copy(Db(), db));
  const QString engine = QString::fromUtf8(GetParam());
  const QStringList test = {u"--db"_s,       db,        u"--mode"_s,     u"learned"_s, u"--from"_s,
                            u"2024-02-01"_s, u"--to"_s, u"2024-02-29"_s, u"--json"_s};
  const Outcome fitted = Backtest(test + QStringList{u"--fit"_s, u"2024-01-01"_s, u"2024-02-29"_s,
                                                     u"--in-sample"_s, u"--engine"_s, engine, u"--save"_s},
                                  dir.path(), 280000);
  ASSERT_EQ(fitted.status, 0) << fitted.err.toStdString();
  QFile file(db + u".YosoLearn.txt"_s);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(basYosoLearn::EngineName(basYosoLearn::ParseModel(file.readAll()).EngineKind()), engine);
  const Outcome read = Backtest(test, dir.path(), 280000);
  ASSERT_EQ(read.status, 0) << read.err.toStdString();
  EXPECT_EQ(Figures(Json(read)), Figures(Json(fitted)));
}
INSTANTIATE_TEST_SUITE_P(Engines, BacktestSavedEngineTest, testing::Values("linear", "trees", "blend"));

// The five real months imported into a database of their own (skipped
// when the archive is not there): imported once for the suite by the
// command-line import, each test given a copy of its own in a folder of its
// own.
class BacktestRealMonthsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    imported_ = new Imported;
    Imported& i = *imported_;
    const QString files = i.dir.filePath(u"texts"_s);
    QDir().mkpath(files);
    if (const QString why = testsupport::UnpackRealMonths(files); !why.isEmpty()) {
      i.skip = !QFileInfo::exists(testsupport::RealMonthsArchive());
      i.failure = why.toStdString();
      return;
    }
    QStringList texts;
    for (const QFileInfo& f : QDir(files).entryInfoList({u"*.TXT"_s}, QDir::Files, QDir::Name))
      texts << f.filePath();
    if (texts.size() != 302) {
      i.failure = std::to_string(texts.size()) + " texts unpacked, want 302";
      return;
    }
    i.db = i.dir.filePath(u"Race.mdb"_s);
    const Outcome import = RunProgram(QStringLiteral(VT_VANTOREL_IMPORT),
                                      QStringList{u"--db"_s, i.db} + texts, i.dir.path(), 280000);
    if (import.status != 0) {
      i.failure = "the import ended with " + std::to_string(import.status) + ": " +
                  import.err.right(2000).toStdString();
    }
  }
  static void TearDownTestSuite() {
    delete imported_;
    imported_ = nullptr;
  }
  void SetUp() override {
    const Imported& i = *imported_;
    if (i.skip) GTEST_SKIP() << i.failure;
    ASSERT_TRUE(i.failure.empty()) << i.failure;
    db = dir.filePath(u"Race.mdb"_s);
    ASSERT_TRUE(QFile::copy(i.db, db));
  }
  // The back-test with `arguments` on the suite's database (it only reads
  // it), run once for the suite: the tests that walk the same months with
  // the same engine read the figures of one run.
  static const Outcome& Walked(const QStringList& arguments) {
    Imported& i = *imported_;
    const QString key = arguments.join(u'\n');
    if (const auto found = i.runs.find(key); found != i.runs.end()) return found->second;
    return i.runs.emplace(key, Backtest(QStringList{u"--db"_s, i.db} + arguments, i.dir.path(), 280000))
        .first->second;
  }
  // May and June walked forward, each month on the three before it, by the
  // engine the back-test learns with unless told.
  static QStringList WalkedByDefault() {
    return {u"--mode"_s,     u"learned"_s, u"--walk-forward"_s, u"3"_s,     u"--from"_s,
            u"2024-05-01"_s, u"--to"_s,    u"2024-06-30"_s,     u"--json"_s};
  }
  QTemporaryDir dir;
  QString db;

 private:
  struct Imported {
    QTemporaryDir dir;
    QString db;
    bool skip = false;
    std::string failure;              // empty when the database is there
    std::map<QString, Outcome> runs;  // by their arguments
  };
  static Imported* imported_;
};
BacktestRealMonthsTest::Imported* BacktestRealMonthsTest::imported_ = nullptr;

TEST_F(BacktestRealMonthsTest, LearnedPredictionOnMayAndJune2024) {
  const QStringList test = {u"--db"_s,       db,         u"--from"_s, u"2024-05-01"_s, u"--to"_s,
                            u"2024-06-30"_s, u"--json"_s};
  const Outcome learned =
      Backtest(QStringList{u"--mode"_s, u"learned"_s, u"--fit"_s, u"2024-02-01"_s, u"2024-04-30"_s} + test,
               dir.path(), 280000);
  ASSERT_EQ(learned.status, 0) << learned.err.toStdString();
  const Outcome soft = Backtest(test, dir.path(), 280000);
  ASSERT_EQ(soft.status, 0) << soft.err.toStdString();
  const QJsonObject l = Json(learned), s = Json(soft);

  // Always boat 1.
  double boat1 = 0;
  {
    vt::Database d = vt::DBEngine::Workspaces(0).OpenDatabase(db, false, true);
    vt::Recordset rs = d.OpenRecordset(
        u"SELECT Count(*), Sum(IIf(艇番 = 1, 1, 0)) FROM Ｔ出走選手 WHERE 着順 = 1 And レースＩＤ Between "_s +
            QString::number(static_cast<qint64>(vt::ToSerial(2024, 5, 1)) * 10000) + u" And "_s +
            QString::number(static_cast<qint64>(vt::ToSerial(2024, 6, 30)) * 10000 + 9999),
        vt::RecordsetType::ForwardOnly);
    boat1 = rs.Fields(1).Value().toDouble() / std::max(1.0, rs.Fields(0).Value().toDouble());
    rs.Close();
    d.Close();
  }
  const auto kind = [](const QJsonObject& o, const QString& name, const QString& key) {
    return o.value(u"kinds"_s).toObject().value(name).toObject().value(key).toDouble();
  };
  for (const QString& line : learned.err.trimmed().split(u'\n')) {
    if (!line.startsWith(u"fit "_s)) std::printf("%s\n", line.toUtf8().constData());
  }
  std::printf("%-8s %7s %8s %8s %9s %8s %8s\n", "mode", "races", "win", "loglik", "3t first", "3t 8",
              "3t ret");
  for (const auto& [name, o] : {std::pair{"learned", l}, std::pair{"soft", s}}) {
    std::printf("%-8s %7d %8.4f %8.4f %9.4f %8.4f %8.4f\n", name, o.value(u"races"_s).toInt(),
                o.value(u"win_hit"_s).toDouble(), o.value(u"log_likelihood"_s).toDouble(),
                kind(o, u"3連単"_s, u"first_ticket_hit"_s), kind(o, u"3連単"_s, u"tickets_hit"_s),
                kind(o, u"3連単"_s, u"return"_s));
  }
  std::printf("boat 1   win %.4f\n", boat1);

  // Floors a little under what the model reaches here, so that a feature
  // lost or misread shows: without the race's lineup (the venue for the
  // first course, the neighbours, the first course's rivals) the model read
  // -1.1984 and ◎ 56.64 %; the market's favourite wins about 56 %, its
  // first 3連単 about 10.3 %, its log-likelihood about -1.20. The later
  // places without the placed boats' courses read the 3連単 orders at
  // -3.8232; with them, their features weighed as their courses in the
  // fit's penalty, at -3.7931 (-3.7926 with a penalty each, -3.7917 with
  // the racers' recent form too, -3.7901 with the candidate's relations to
  // the placed boats).
  EXPECT_GT(l.value(u"races"_s).toInt(), 9000);
  EXPECT_GT(l.value(u"win_hit"_s).toDouble(), 0.565);
  EXPECT_GT(l.value(u"log_likelihood"_s).toDouble(), -1.195);
  EXPECT_GT(kind(l, u"3連単"_s, u"first_ticket_hit"_s), 0.103);
  EXPECT_GT(TrifectaLogLikelihood(l), -3.7909);
  EXPECT_GT(l.value(u"win_hit"_s).toDouble(), s.value(u"win_hit"_s).toDouble());
  // And ceilings: figures well above what is known before a race mean the
  // model reads the result it predicts.
  EXPECT_LT(l.value(u"win_hit"_s).toDouble(), 0.60);
  EXPECT_LT(l.value(u"log_likelihood"_s).toDouble(), -1.17);
  EXPECT_LT(kind(l, u"3連単"_s, u"first_ticket_hit"_s), 0.13);
  EXPECT_LT(kind(l, u"3連単"_s, u"tickets_hit"_s), 0.65);
  EXPECT_LT(TrifectaLogLikelihood(l), -3.70);

  // Every mode's figures to the last digit, as the back-test gave them before
  // the prediction of a race became a value of its own: the soft prediction,
  // a user theory, the learned one fitted on February to April and walked
  // forward on the three months before each month. `mark` (◎ of the setting
  // 予想指数, its default 2連対率) is what `win` gave before `win` became
  // the likeliest winner's: the two differ but for the user theory, which
  // gives no chances.
  const Outcome user =
      Backtest(QStringList{u"--mode"_s, u"user"_s, u"現行ルール（Ａ）"_s} + test, dir.path(), 280000);
  ASSERT_EQ(user.status, 0) << user.err.toStdString();
  // The engine the back-test learns with unless told (the linear one),
  // walked forward: the run the next test reads too.
  const Outcome& walk = Walked(WalkedByDefault());
  ASSERT_EQ(walk.status, 0) << walk.err.toStdString();
  EXPECT_EQ(Figures(s),
            "races=9458 win=0.51374497779657435 mark=0.50243180376400931 ll=-1.372045414"
            " | 2連単 9435 0.1953365129835718 0.59724430312665611 0.78588212716960215"
            " | 2連複 9431 0.29063726009967128 0.61340260841904359 0.83111229566453448"
            " | 3連単 9397 0.080344790890709797 0.39789294455677343 0.78234499545284331"
            " | 3連複 9406 0.23889007016797789 0.60174356793536043 0.81178028681506853"
            " | 拡連複 9413 0.5348985445660257 0.73855306491023054 0.85002132650885054");
  EXPECT_EQ(Figures(Json(user)),
            "races=9458 win=0.54969338126453793 mark=0.54969338126453793 ll=null"
            " | 2連単 9413 0.22256453840433443 0.67247423775629445 0.79176978877746962"
            " | 2連複 9411 0.31813834874083519 0.64297099139305069 0.84581881533101044"
            " | 3連単 9404 0.093045512547851983 0.39653339004678861 0.77364476976809538"
            " | 3連複 9402 0.25632844075728567 0.62093171665603064 0.81588292003642016"
            " | 拡連複 9405 0.56097820308346624 0.76523125996810204 0.85855206999573197");
  // Pinned (the log-likelihood to ten places): the later places' まくり share moved the orders'
  // figures (the 3連単 order that came in -3.7749 → -3.7743), not the
  // winner's; the kind of race both (-1.1823 → -1.1821, -3.7741); the
  // racers' ratings both (-1.1816, the order -3.7728); their motors'
  // ratings both (-1.1806, -3.7710); the racers' strengths for the places
  // both (-1.1800, -3.7704). The chances calibrated on April as predicted
  // by the model of February and March: the winner -1.183352 → -1.183531,
  // ◎ by the setting 57.063 → 56.989 %, the first 3連単 ticket 10.885 →
  // 10.905 %.
  EXPECT_EQ(Figures(l),
            "races=9458 win=0.5722139987312328 mark=0.5698879255656587 ll=-1.183530754"
            " | 2連単 9425 0.24286472148541113 0.66037135278514592 0.81382025348866982"
            " | 2連複 9419 0.33156386028240792 0.66472024631064874 0.84713142450649115"
            " | 3連単 9399 0.10905415469730823 0.4689860623470582 0.81972354916837276"
            " | 3連複 9401 0.26624827146048291 0.63450696734389955 0.81084198693929987"
            " | 拡連複 9407 0.57117040501754013 0.76815137663442112 0.85350016006829577");
  // The tree engine walked forward the same way (trees on the two months
  // before each month, their temperatures on the third): floors a little
  // under what it reaches here with its own columns (◎ 56.41 %, first
  // 3連単 10.33 %, log-likelihood -1.1966, the 3連単 order that came in
  // -3.8164; over the linear model's features, 300 rounds: 56.74 %,
  // 10.02 %, -1.1976 and -3.8220; the conditional logit's -1.1898 stays
  // ahead on these few months) and the same ceilings. The later places'
  // temperatures grow after an outsider's win: with the temperatures
  // alone the orders given below 0.1 % came in 2.4 standard deviations
  // above their expected hits (-3.8172), now 1.2 below; every group
  // within the 99 % interval, those below 0.2 % within the 95 %.
  // Reading the last features as well (the racers' recent form, the course
  // outside the number, the weight, the motor's showing, the rates from
  // the course), over seven seeds of the trees' draws: the winner -1.1912
  // to -1.1938 (-1.1974 without them), the order -3.7982 to -3.8013
  // (-3.8095; with the weight and the motor's showing alone -3.8039 to
  // -3.8065), the first 3連単 ticket 9.82 to 10.37 % (10.40 %), two or
  // three tenths of the chance to win outside their intervals, none beyond
  // 3.7 standard deviations. The floors of the winner and the order fail
  // when those are lost; the ticket's lies under the seeds.
  // The trees now grow on the linear engine's chances, 40 rounds on the
  // first two months (on a linear model fitted on them), their
  // temperatures on the third (on one fitted on the three): the winner
  // -1.1818, the order -3.7715, the first 3連単 ticket 11.17 % (the trees
  // alone -1.1974, -3.8095 and 10.40 % as above), one tenth of the chance
  // to win outside (90-100 % z -2.67) and the test of calibration passed.
  // The floors lie 0.0012 and 0.002 under the winner and the order, the
  // ticket's 0.005 under it.
  // Each month by `engine` fitted on the three months before it, its
  // figures printed.
  const auto walkBy = [&](const QString& engine) {
    const Outcome& o =
        Walked(QStringList{u"--mode"_s, u"learned"_s, u"--engine"_s, engine, u"--walk-forward"_s, u"3"_s,
                           u"--from"_s, u"2024-05-01"_s, u"--to"_s, u"2024-06-30"_s, u"--json"_s});
    EXPECT_EQ(o.status, 0) << o.err.toStdString();
    const QJsonObject j = o.status == 0 ? Json(o) : QJsonObject();
    std::printf("%-8s %7d %8.4f %8.4f %9.4f %8.4f\n", engine.toUtf8().constData(),
                j.value(u"races"_s).toInt(), j.value(u"win_hit"_s).toDouble(),
                j.value(u"log_likelihood"_s).toDouble(), kind(j, u"3連単"_s, u"first_ticket_hit"_s),
                TrifectaLogLikelihood(j));
    return j;
  };
  const QJsonObject t = walkBy(u"trees"_s);
  EXPECT_EQ(t.value(u"races"_s).toInt(), l.value(u"races"_s).toInt());
  EXPECT_GT(t.value(u"win_hit"_s).toDouble(), 0.563);
  EXPECT_GT(t.value(u"log_likelihood"_s).toDouble(), -1.1830);
  EXPECT_GT(kind(t, u"3連単"_s, u"first_ticket_hit"_s), 0.1065);
  EXPECT_GT(TrifectaLogLikelihood(t), -3.7735);
  ExpectTrifectaCalibrated(t, 2.576, 0.002, 1.96);
  EXPECT_LT(t.value(u"win_hit"_s).toDouble(), 0.60);
  EXPECT_LT(t.value(u"log_likelihood"_s).toDouble(), -1.17);
  EXPECT_LT(kind(t, u"3連単"_s, u"first_ticket_hit"_s), 0.13);

  // Each month's chances calibrated on the last month of its fit as the
  // model of the two before it predicted it: the winner -1.181664 →
  // -1.181921, ◎ by the setting as it was (57.095 %), the first 3連単
  // ticket 11.032 → 11.043 %.
  EXPECT_EQ(Figures(Json(walk)),
            "races=9458 win=0.57179107633749204 mark=0.57094523155001053 ll=-1.18192132"
            " | 2連単 9427 0.2434496658533998 0.66192850323538777 0.81880894465070631"
            " | 2連複 9420 0.33014861995753714 0.66571125265392783 0.85108653128000855"
            " | 3連単 9400 0.11042553191489361 0.46946808510638299 0.820923418602162"
            " | 3連複 9402 0.2630291427355882 0.63582216549670278 0.81343091867590789"
            " | 拡連複 9406 0.57197533489262176 0.76897724856474592 0.85488930381435047");
  // The racers' recent form (their win rate and start timing of the 30 days
  // before) gains on every month walked forward: the winner's
  // log-likelihood reads -1.1898 (-1.1908 without it), fitted on February
  // to April -1.1918 (-1.1926); and the later places' fit that holds their
  // features back twice as hard as their courses: the 3連単 order that came
  // in reads -3.7885 (-3.7889 with one penalty for both, -3.7898 without
  // the form either); with the candidate's relations to the placed boats
  // (his figures by the side of their courses he starts from) -3.7860. The
  // mark of a boat pushed outside its number reads the winner -1.1873 and
  // the order -3.7820 (fitted on February to April, the winner -1.1889);
  // the race's wind and waves, read for the first course by the model
  // with the exhibition, the winner -1.1870 (fitted, -1.1886); the racer's
  // weight at the inspection, the winner -1.1869 and the order -3.7800
  // (-3.7815 without it; fitted, -1.1884 and -3.7835); his motor's
  // showing at the venue (its exhibition ranks and 選手着順点 of the 45
  // days before), the winner -1.1843 and the order -3.7752 (fitted, the
  // winner -1.1857); his win and top-three rates from his course, the
  // winner -1.1839 and the order -3.7749 (fitted, the winner -1.1854).
  // These floors fail when those gains are lost.
  const QJsonObject w = Json(walk);
  EXPECT_GT(w.value(u"log_likelihood"_s).toDouble(), -1.1855);
  EXPECT_GT(l.value(u"log_likelihood"_s).toDouble(), -1.1870);
  EXPECT_GT(TrifectaLogLikelihood(w), -3.7770);
  // Walked forward, the later places that read the placed boats' courses
  // give the 3連単 order that came in -3.7885 (-3.8199 without the courses,
  // the race's lineup and the form), and every group of the 3連単 orders by
  // their chance comes in near its expected hits: within 2 standard
  // deviations; without the later places' own courses five groups were
  // beyond 3 (of the orders given below 0.1 %, 216 came in where 147 were
  // expected). The bound is the 99 % interval: nine groups, each at 95 %,
  // would put one outside by chance every other run.
  ExpectTrifectaCalibrated(w, 2.576, 0, 0);

  // The two engines blended (each place's chances the product of the linear
  // engine's and the trees' to powers fitted on the third month before each
  // month, by the linear model of the two before it) read every month
  // better than the linear engine alone: the winner -1.1885 (-1.1898), the
  // 3連単 order that came in -3.7839 (-3.7860), its first 3連単 ticket
  // 11.11 % (11.10 %), the worst tenth of the chances to win 0.016 from
  // what came in (0.018). Walked forward on two and one months before each
  // month it also reads the winner and the 3連単 order better than either
  // engine (-1.1901 and -1.1946 against the linear engine's -1.1911 and
  // -1.1958). Its powers fitted on the last two months apart, bounded and
  // drawn towards equal weights, so that one bad month cannot wreck them,
  // read the winner -1.1887 and the 3連単 order -3.7870: a lead of 0.0015
  // over the linear engine's order where the powers of the last month alone
  // gave 0.0025. With the later places reading the candidate's relations to
  // the placed boats as well, the linear engine reads the order -3.7860 and
  // the blend -3.7851 (the winner -1.1882 and -1.1872): a lead of 0.0009.
  // The mark of a boat pushed outside its number, which the linear engine
  // reads and the trees do not, brings the blend to -1.1868 and -3.7820 and
  // the linear engine to -1.1873 and -3.7820: the blend's lead narrows to
  // 0.0006 on the winner and to nothing on the order on these months (over
  // July to September, fitted on six months, it leads by 0.0006 and
  // 0.0034). With the wind and waves the blend reads -1.1864 and -3.7815,
  // with the racer's weight as well -1.1862 and -3.7799, with the motor's
  // showing -1.1842 and -3.7760 (the linear engine -1.1843 and -3.7752).
  // The trees draw their rows and columns from a seed, and fifty seeds of
  // those draws move the blend's figures here: the winner -1.1868 on
  // average (from -1.1872 to -1.1863), its first 3連単 ticket 10.95 % (10.74
  // to 11.18 %), its lead over the linear engine on the winner 0.0002
  // (-0.0003 to 0.0007) and on the 3連単 order nothing (-0.0009 to 0.0007).
  // Its lead is within the draws' noise on these two months: its floors
  // hold it from falling far behind the linear engine, and the winner's and
  // the first ticket's floors lie under the lowest of the fifty seeds (a
  // change that only draws the rows differently must not fail them).
  // With the racer's weight and the motor's showing, which the linear
  // engine reads and the trees do not, the blend leads it no longer on
  // these two months: over seven seeds by -0.0004 to 0.0002 on the winner
  // and -0.0016 to -0.0003 on the 3連単 order (over July to September,
  // fitted on six months, by 0.0003 and 0.0031). Its floors against the
  // linear engine lie 0.0004 and 0.0006 under the seven seeds' lowest
  // leads: half of it for the seeds beyond the seven, half the margin the
  // fifty seeds' floors kept. Once the trees read them too, with the
  // racers' recent form and the course outside the number, the blend
  // leads again on every one of seven seeds; with the rates from the
  // course too: the winner -1.1827 to -1.1838, the order -3.7734 to
  // -3.7746, its first 3連単 ticket 10.72 to 10.95 %, a lead of 0.0001 to
  // 0.0012 on the winner and 0.0003 to 0.0015 on the order. Its floors lie
  // under the seeds by the same margins (0.0004 on the winner, 0.0006 on
  // the order). The racers' ratings, their motors' and their strengths for
  // the places, which the linear engine reads and the trees do not, put the
  // blend behind it again: here by 0.0004 on the winner and 0.0005 on the
  // order; over five seeds on May–June of the nine months' import by
  // -0.0004 to 0.0002 and 0.0011 to 0.0014 behind, this seed the lowest of
  // them on both (over July to September, fitted on six months, 0.0003
  // behind on the winner and 0.0025 ahead on the order). Its floors against
  // the linear engine lie the same margins under this seed's.
  const QJsonObject b = walkBy(u"blend"_s);
  EXPECT_EQ(b.value(u"races"_s).toInt(), w.value(u"races"_s).toInt());
  EXPECT_GT(b.value(u"log_likelihood"_s).toDouble(), -1.1846);
  EXPECT_GT(TrifectaLogLikelihood(b), -3.7757);
  EXPECT_GT(b.value(u"log_likelihood"_s).toDouble(), w.value(u"log_likelihood"_s).toDouble() - 0.0008);
  EXPECT_GT(TrifectaLogLikelihood(b), TrifectaLogLikelihood(w) - 0.0011);
  EXPECT_GT(b.value(u"win_hit"_s).toDouble(), 0.563);
  EXPECT_GT(kind(b, u"3連単"_s, u"first_ticket_hit"_s), 0.1065);  // the lowest seed less 0.0004
  ExpectTrifectaCalibrated(b, 2.576, 0, 0);
  // The tenths of the chance to win, each tested against its 95 % interval
  // on its wins: a calibrated model leaves 0.44 of the ten outside on
  // average. Here the linear engine leaves two outside (30-40 %, z +2.45;
  // 90-100 %, some 40 boats, z -3.60: one at most before the motors'
  // ratings), the blend one (20-30 %, z +2.99), and both pass the test of
  // calibration;
  // walked forward over July to September on six months, every engine
  // left the tenth from 10 % to 20 % under-predicted (z +3.8 to +4.2)
  // until each month's chances were calibrated (BacktestNineMonthsTest).
  // Calibrated, here the linear engine leaves 30-40 % (z +2.37) and 90-100 %
  // (z -2.69) outside, the trees 20-30 % (z +2.06) and 80-90 % (z -2.36),
  // the blend 20-30 % (z +2.69), and all three pass.
  // Over fifty seeds of the trees' draws the blend leaves at most one
  // outside and passes every time. The trees alone over-predicted the
  // tenth from 70 % to 80 % on every seed (z -2.74 on average, from -3.61
  // to -1.93) and failed the test on fourteen seeds of the fifty; grown on
  // the linear engine's chances they leave one outside (90-100 % z -2.67)
  // and pass, as the linear engine does; no tenth of theirs beyond 4
  // standard deviations.
  for (const auto& [name, o, most, passes] :
       {std::tuple{"linear", w, 2, true}, std::tuple{"trees", t, 2, true}, std::tuple{"blend", b, 1, true}}) {
    EXPECT_LE(WinTenthsOutside(o, name), most) << name;
    if (passes) {
      EXPECT_EQ(o.value(u"calibration"_s).toObject().value(u"win_calibrated"_s), QJsonValue(true)) << name;
    }
  }
  const QJsonArray treeTenths = t.value(u"calibration"_s).toObject().value(u"win"_s).toArray();
  for (qsizetype k = 0; k < treeTenths.size(); ++k)
    EXPECT_LT(std::abs(treeTenths[k].toObject().value(u"z"_s).toDouble()), 4.0) << "the trees' tenth " << k;
  EXPECT_LT(b.value(u"win_hit"_s).toDouble(), 0.60);
  EXPECT_LT(b.value(u"log_likelihood"_s).toDouble(), -1.17);
  EXPECT_LT(kind(b, u"3連単"_s, u"first_ticket_hit"_s), 0.13);

  // The market on every race, from the payouts (no final odds are stored
  // here), beside each engine on the same races: the winner and the 3連単
  // order that came in, the order split at its winner.
  const auto against = [](const QJsonObject& o, const QString& name, const QString& key) {
    return o.value(u"log_likelihood_against_market"_s)
        .toObject()
        .value(u"kinds"_s)
        .toObject()
        .value(name)
        .toObject()
        .value(key);
  };
  const auto split = [&against](const QJsonObject& o, const QString& key) {
    return against(o, u"3連単"_s, u"split"_s).toObject().value(key).toDouble();
  };
  std::printf("%-8s %6s %8s %8s %6s %8s %8s %8s %8s %8s %8s\n", "against", "races", "win", "market", "races",
              "3t", "market", "first", "market", "after", "market");
  for (const auto& [name, o] :
       {std::pair{"fitted", l}, std::pair{"linear", w}, std::pair{"trees", t}, std::pair{"blend", b}}) {
    std::printf("%-8s %6d %8.4f %8.4f %6d %8.4f %8.4f %8.4f %8.4f %8.4f %8.4f\n", name,
                against(o, u"単勝"_s, u"races"_s).toInt(), against(o, u"単勝"_s, u"model"_s).toDouble(),
                against(o, u"単勝"_s, u"market"_s).toDouble(), against(o, u"3連単"_s, u"races"_s).toInt(),
                against(o, u"3連単"_s, u"model"_s).toDouble(), against(o, u"3連単"_s, u"market"_s).toDouble(),
                split(o, u"model_first"_s), split(o, u"market_first"_s), split(o, u"model_after"_s),
                split(o, u"market_after"_s));
  }
  for (const QJsonObject& o : {l, w, t, b}) {
    // Every race tested counts or is left out (no single winning
    // combination: a dead heat, 特払い, 不成立), the market read from its
    // payout; the races with a winner are among them.
    const int tested =
        against(o, u"単勝"_s, u"races"_s).toInt() + against(o, u"単勝"_s, u"left_out"_s).toInt();
    EXPECT_GE(tested, o.value(u"races"_s).toInt());
    for (const QString& name : {u"単勝"_s, u"2連単"_s, u"3連単"_s}) {
      SCOPED_TRACE(name.toStdString());
      EXPECT_EQ(against(o, name, u"races"_s).toInt() + against(o, name, u"left_out"_s).toInt(), tested);
      EXPECT_EQ(against(o, name, u"market_from_payout"_s).toInt(), against(o, name, u"races"_s).toInt());
      EXPECT_LT(against(o, name, u"left_out"_s).toInt(), 20);
    }
    EXPECT_GT(split(o, u"races"_s), against(o, u"3連単"_s, u"races"_s).toInt() - 20);
    // The market's figures, the same for every engine: floors and ceilings
    // a little around what it reads here (単勝 -1.2399, 3連単 -3.7055, its
    // places after the winner -2.4638).
    EXPECT_GT(against(o, u"単勝"_s, u"market"_s).toDouble(), -1.2420);
    EXPECT_LT(against(o, u"単勝"_s, u"market"_s).toDouble(), -1.2380);
    EXPECT_GT(against(o, u"3連単"_s, u"market"_s).toDouble(), -3.7080);
    EXPECT_LT(against(o, u"3連単"_s, u"market"_s).toDouble(), -3.7030);
    EXPECT_GT(split(o, u"market_after"_s), -2.4660);
    EXPECT_LT(split(o, u"market_after"_s), -2.4615);
  }
  // The engines read the winner better than the 単勝 market here (by 0.045
  // to 0.053) and the places after it worse than the market's (by 0.13 to
  // 0.16): floors a little under what they read after the winner (linear
  // -2.5987, trees -2.6198, blend -2.5976), ceilings above the market's.
  for (const auto& [o, lowest] : {std::pair{w, -2.6010}, std::pair{t, -2.6220}, std::pair{b, -2.6000}}) {
    EXPECT_GT(split(o, u"model_after"_s), lowest);
    EXPECT_LT(split(o, u"model_after"_s), -2.40);
    EXPECT_GT(against(o, u"単勝"_s, u"model"_s).toDouble(),
              against(o, u"単勝"_s, u"market"_s).toDouble() + 0.035);
  }
  // Month by month (the linear engine walked forward), the months' races
  // and figures adding up to the run's.
  const QJsonArray months =
      w.value(u"log_likelihood_against_market"_s).toObject().value(u"months"_s).toArray();
  ASSERT_EQ(months.size(), 2);
  int races = 0;
  double modelSum = 0, marketSum = 0;
  for (const QJsonValue& v : months) {
    const QJsonObject m = v.toObject().value(u"kinds"_s).toObject().value(u"3連単"_s).toObject();
    const int n = m.value(u"races"_s).toInt();
    std::printf(
        "%s 3連単 on %d races: linear %.4f, market %.4f; first ticket %.4f, the market's favourite %.4f\n",
        v.toObject().value(u"month"_s).toString().toUtf8().constData(), n, m.value(u"model"_s).toDouble(),
        m.value(u"market"_s).toDouble(), m.value(u"first_ticket_hit_on_popularity_races"_s).toDouble(),
        m.value(u"market_first_ticket_hit_by_popularity"_s).toDouble());
    races += n;
    modelSum += n * m.value(u"model"_s).toDouble();
    marketSum += n * m.value(u"market"_s).toDouble();
  }
  EXPECT_EQ(months[0].toObject().value(u"month"_s).toString(), u"2024-05"_s);
  EXPECT_EQ(races, against(w, u"3連単"_s, u"races"_s).toInt());
  EXPECT_NEAR(modelSum / races, against(w, u"3連単"_s, u"model"_s).toDouble(), 1e-9);
  EXPECT_NEAR(marketSum / races, against(w, u"3連単"_s, u"market"_s).toDouble(), 1e-9);
}

// The market's favourite by the payouts' popularity on the months walked
// forward (May and June, each on the three months before it): the 3連単
// favourite's races and hits are those an SQL count of the payouts gives
// but for the races where the prediction's first ticket was paid back, and
// the prediction's first 3連単 makes on them every hit it makes.
TEST_F(BacktestRealMonthsTest, TheFavouriteByPopularityBesideTheWalkedForwardPrediction) {
  qint64 races = 0, favourites = 0;
  {
    vt::Database d = vt::DBEngine::Workspaces(0).OpenDatabase(db, false, true);
    vt::Recordset rs = d.OpenRecordset(
        u"SELECT Count(*), Sum(IIf(最良 = 1, 1, 0)) FROM (SELECT レースＩＤ, Min(人気) AS 最良 FROM Ｔ払戻金 "
        u"WHERE 勝式コード = 31 And 人気 Is Not Null And レースＩＤ Between "_s +
            QString::number(static_cast<qint64>(vt::ToSerial(2024, 5, 1)) * 10000) + u" And "_s +
            QString::number(static_cast<qint64>(vt::ToSerial(2024, 6, 30)) * 10000 + 9999) +
            u" GROUP BY レースＩＤ) AS 各レース"_s,
        vt::RecordsetType::ForwardOnly);
    races = rs.Fields(0).Value().toInt64();
    favourites = rs.Fields(1).Value().toInt64();
    rs.Close();
    d.Close();
  }
  EXPECT_EQ(races, 9454);
  EXPECT_EQ(favourites, 1018);  // 10.77 %
  for (const QString& engine : {u"linear"_s, u"trees"_s}) {
    SCOPED_TRACE(engine.toStdString());
    // The linear engine is the one the back-test learns with unless told:
    // the run the test before read.
    const Outcome& r = engine == u"linear"_s
                           ? Walked(WalkedByDefault())
                           : Walked(QStringList{u"--mode"_s, u"learned"_s, u"--engine"_s, engine,
                                                u"--walk-forward"_s, u"3"_s, u"--from"_s, u"2024-05-01"_s,
                                                u"--to"_s, u"2024-06-30"_s, u"--json"_s});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject o = Json(r);
    const QJsonObject trifecta = o.value(u"kinds"_s).toObject().value(u"3連単"_s).toObject();
    const qint64 n = trifecta.value(u"popularity_races"_s).toInt();
    const double market = trifecta.value(u"market_first_ticket_hit_by_popularity"_s).toDouble();
    const double mine = trifecta.value(u"first_ticket_hit_on_popularity_races"_s).toDouble();
    std::printf("%-6s 3連単 on %lld races: market's favourite %.4f, first ticket %.4f\n",
                engine.toUtf8().constData(), static_cast<long long>(n), market, mine);
    EXPECT_EQ(o.value(u"popularity_races"_s).toInt(), o.value(u"races"_s).toInt());
    // The races whose first ticket was paid back (a boat of it flew or
    // started late: about 1 %) were no bet: they stand out of both figures,
    // and of the favourites the SQL counts at most that many.
    const qint64 leftOut = trifecta.value(u"popularity_races_left_out"_s).toInt();
    EXPECT_EQ(n + leftOut, races);
    EXPECT_GT(leftOut, 0);
    EXPECT_LT(leftOut, races / 50);
    const qint64 hits = std::lround(market * static_cast<double>(n));
    EXPECT_LE(hits, favourites);
    EXPECT_GE(hits, favourites - leftOut);
    EXPECT_EQ(
        std::lround(mine * static_cast<double>(n)),
        std::lround(trifecta.value(u"first_ticket_hit"_s).toDouble() * trifecta.value(u"races"_s).toInt()));
    // Floors a little under what the engines reach here (the conditional
    // logit 10.89 %, the trees 10.27 %), ceilings well above what is known
    // before a race.
    EXPECT_GT(mine, 0.097);
    EXPECT_LT(mine, 0.13);
  }
}

// The nine real months (January to September 2024) beside the checkout:
// July to September walked forward, each month by a model fitted on the six
// months before it, by every engine. Each model's chances are calibrated on
// the last month it was fitted on, as predicted by a model of its engine
// fitted on the months before that: without it, boats given 10 to 20 % won
// more often than that on these months (z +4.29 the linear engine, +2.92
// the trees, +4.74 the blend) and the linear engine and the blend failed
// the test of calibration.
class BacktestNineMonthsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    imported_ = new Imported;
    Imported& i = *imported_;
    for (const QString& path : testsupport::NineRealMonthsArchives()) {
      if (!QFileInfo::exists(path)) {
        i.skip = true;
        i.failure = "the nine real months are not beside the checkout (" + path.toStdString() +
                    "): they are not part of the project";
        return;
      }
    }
    const QString files = i.dir.filePath(u"texts"_s);
    QDir().mkpath(files);
    if (const QString why = testsupport::UnpackNineRealMonths(files); !why.isEmpty()) {
      i.failure = why.toStdString();
      return;
    }
    QStringList texts;
    for (const QFileInfo& f : QDir(files).entryInfoList({u"*.TXT"_s}, QDir::Files, QDir::Name))
      texts << f.filePath();
    if (texts.size() != 548) {
      i.failure = std::to_string(texts.size()) + " texts unpacked, want 548";
      return;
    }
    i.db = i.dir.filePath(u"Race.mdb"_s);
    const Outcome import = RunProgram(QStringLiteral(VT_VANTOREL_IMPORT),
                                      QStringList{u"--db"_s, i.db} + texts, i.dir.path(), 280000);
    if (import.status != 0) {
      i.failure = "the import ended with " + std::to_string(import.status) + ": " +
                  import.err.right(2000).toStdString();
    }
  }
  static void TearDownTestSuite() {
    delete imported_;
    imported_ = nullptr;
  }
  void SetUp() override {
    if (imported_->skip) GTEST_SKIP() << imported_->failure;
    ASSERT_TRUE(imported_->failure.empty()) << imported_->failure;
  }
  // July to September walked forward by `engine` (the back-test only reads
  // the database).
  static Outcome Walk(const QString& engine, const QStringList& more = {}) {
    return Backtest(QStringList{u"--db"_s, imported_->db, u"--mode"_s, u"learned"_s, u"--engine"_s, engine,
                                u"--walk-forward"_s, u"6"_s, u"--from"_s, u"2024-07-01"_s, u"--to"_s,
                                u"2024-09-30"_s, u"--json"_s} +
                        more,
                    imported_->dir.path(), 600000);
  }

 private:
  struct Imported {
    QTemporaryDir dir;
    QString db;
    bool skip = false;
    std::string failure;  // empty when the database is there
  };
  static Imported* imported_;
};
BacktestNineMonthsTest::Imported* BacktestNineMonthsTest::imported_ = nullptr;

struct NineMonthsFloors {
  const char16_t* engine;
  double winHit, logLikelihood, firstTrifecta, order;
};

// Every tenth of the chance to win comes in within its 95 % interval, by
// every engine, and the figures keep their floors: a little under what each
// engine reads here, so that a calibration that costs the prediction shows.
TEST_F(BacktestNineMonthsTest, EveryEngineWalkedForwardIsCalibratedInEveryTenth) {
  const auto kind = [](const QJsonObject& o, const QString& name, const QString& key) {
    return o.value(u"kinds"_s).toObject().value(name).toObject().value(key).toDouble();
  };
  // What each engine read (◎ win, log-likelihood, first 3連単 ticket, the
  // 3連単 order that came in): linear 56.04 %, -1.2015, 9.82 %, -3.8225
  // (its chances as the engine gives them: -1.2017, 9.83 %, -3.8241);
  // trees 56.09 %, -1.2022, 9.77 %, -3.8219 (-1.2016, 9.79 %, -3.8213);
  // blend 56.09 %, -1.2019, 9.79 %, -3.8213 (-1.2020, 9.80 %, -3.8216).
  // Calibrated, no tenth lies beyond 2 standard deviations (the 10-20 %
  // tenth z +1.66, +1.35 and +1.92).
  const NineMonthsFloors kFloors[] = {{u"linear", 0.558, -1.2030, 0.096, -3.8245},
                                      {u"trees", 0.558, -1.2040, 0.095, -3.8245},
                                      {u"blend", 0.558, -1.2035, 0.096, -3.8235}};
  for (const NineMonthsFloors& f : kFloors) {
    const QString engine = QString::fromUtf16(f.engine);
    const Outcome o = Walk(engine);
    ASSERT_EQ(o.status, 0) << engine.toStdString() << ": " << o.err.toStdString();
    const QJsonObject j = Json(o);
    const QJsonObject c = j.value(u"calibration"_s).toObject();
    std::printf(
        "%-7s win %.4f ll %.4f first 3連単 %.4f order %.4f; z per tenth:", engine.toUtf8().constData(),
        j.value(u"win_hit"_s).toDouble(), j.value(u"log_likelihood"_s).toDouble(),
        kind(j, u"3連単"_s, u"first_ticket_hit"_s), TrifectaLogLikelihood(j));
    const QJsonArray tenths = c.value(u"win"_s).toArray();
    for (const QJsonValue& t : tenths) std::printf(" %+.2f", t.toObject().value(u"z"_s).toDouble());
    std::printf("\n");
    EXPECT_TRUE(c.value(u"win_calibrated"_s).toBool()) << engine.toStdString();
    ASSERT_EQ(tenths.size(), 10) << engine.toStdString();
    for (qsizetype k = 0; k < tenths.size(); ++k)
      EXPECT_TRUE(tenths[k].toObject().value(u"within"_s).toBool()) << engine.toStdString() << " tenth " << k;
    EXPECT_GT(j.value(u"races"_s).toInt(), 14000);
    EXPECT_GT(j.value(u"win_hit"_s).toDouble(), f.winHit) << engine.toStdString();
    EXPECT_GT(j.value(u"log_likelihood"_s).toDouble(), f.logLikelihood) << engine.toStdString();
    EXPECT_GT(kind(j, u"3連単"_s, u"first_ticket_hit"_s), f.firstTrifecta) << engine.toStdString();
    EXPECT_GT(TrifectaLogLikelihood(j), f.order) << engine.toStdString();
    // The ceilings of the months before: above them the model reads the
    // results it predicts.
    EXPECT_LT(j.value(u"win_hit"_s).toDouble(), 0.60);
    EXPECT_LT(j.value(u"log_likelihood"_s).toDouble(), -1.17);
  }
}

}  // namespace

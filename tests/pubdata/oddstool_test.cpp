// vantorel-import --download-odds and --update --odds: their arguments, and
// the built program as a process against a local server: what it says
// before it starts, its summary and its exit status.

#include <gtest/gtest.h>

#include <QTextStream>

#include "common/basRegistry.h"
#include "oddsdownload_fixture.h"
#include "platform/vbformat.h"
#include "pubdata/importtool.h"
#include "toolprocess.h"

namespace {

using namespace Qt::StringLiterals;
using Mode = pubdata::ImportToolArguments::Mode;
using testing_odds_download::FinalPages;

// --- The arguments ----------------------------------------------------------

struct OddsParseCase {
  const char* label;
  QStringList arguments;
  QString error;  // empty: none
  Mode mode = Mode::DownloadOdds;
  QString kinds = u"3連単,3連複,2連単,2連複,拡連複,単勝,複勝"_s;
  bool odds = false;
};
void PrintTo(const OddsParseCase& c, std::ostream* os) {
  *os << c.label << ": " << c.arguments.join(u' ').toStdString();
}

class OddsArgumentsTest : public testing::TestWithParam<OddsParseCase> {};

TEST_P(OddsArgumentsTest, ReadsWhatTheCommandLineAsks) {
  const OddsParseCase& c = GetParam();
  const pubdata::ParsedImportArguments parsed = pubdata::ParseImportArguments(c.arguments);
  EXPECT_EQ(parsed.error, c.error);
  if (!c.error.isEmpty()) return;
  EXPECT_EQ(parsed.args.mode, c.mode);
  EXPECT_EQ(pubdata::OddsKindsText(parsed.args.oddsKinds), c.kinds);
  EXPECT_EQ(parsed.args.odds, c.odds);
  if (c.mode == Mode::DownloadOdds) {
    EXPECT_EQ(parsed.args.from, vt::ToSerial(2024, 6, 27));
    EXPECT_EQ(parsed.args.to, vt::ToSerial(2024, 7, 4));
  }
}

const QString kFrom = u"2024-06-27"_s, kTo = u"2024-07-04"_s;

INSTANTIATE_TEST_SUITE_P(
    Cases, OddsArgumentsTest,
    testing::Values(
        OddsParseCase{"DownloadOdds", {u"--download-odds"_s, kFrom, kTo}},
        OddsParseCase{"WithKindsSiteInterval",
                      {u"--download-odds"_s, kFrom, kTo, u"--odds-kinds"_s, u"単勝,3連単"_s, u"--site"_s,
                       u"http://127.0.0.1:9"_s, u"--interval=0"_s, u"--db"_s, u"x.mdb"_s},
                      {},
                      Mode::DownloadOdds,
                      u"3連単,単勝"_s},
        OddsParseCase{"UpdateWithOdds",
                      {u"--update"_s, u"--odds"_s, u"--odds-kinds"_s, u"2連複"_s},
                      {},
                      Mode::Update,
                      u"2連複"_s,
                      true},
        OddsParseCase{
            "OddsWithoutUpdate", {u"--download-odds"_s, kFrom, kTo, u"--odds"_s}, u"--odds needs --update"_s},
        OddsParseCase{"OddsAlone", {u"--odds"_s, u"data"_s}, u"--odds needs --update"_s},
        OddsParseCase{"OddsKindsWithUpdateAlone",
                      {u"--update"_s, u"--odds-kinds"_s, u"単勝"_s},
                      u"--odds-kinds needs --download-odds or --update --odds"_s},
        OddsParseCase{
            "UnknownOddsKind",
            {u"--download-odds"_s, kFrom, kTo, u"--odds-kinds"_s, u"3連単,4連単"_s},
            u"--odds-kinds: '4連単' is not a bet kind (3連単, 3連複, 2連単, 2連複, 拡連複, 単勝, 複勝)"_s},
        OddsParseCase{"FileKinds",
                      {u"--download-odds"_s, kFrom, kTo, u"--kinds"_s, u"B"_s},
                      u"--kinds is not taken with --download-odds (see --odds-kinds)"_s},
        OddsParseCase{"WithADownload",
                      {u"--download"_s, kFrom, kTo, u"--download-odds"_s, kFrom, kTo},
                      u"--download-odds excludes --download and --update"_s},
        OddsParseCase{"PathWithIt",
                      {u"--download-odds"_s, kFrom, kTo, u"data"_s},
                      u"no PATH is taken with --download-odds"_s},
        OddsParseCase{
            "FromAfterTo", {u"--download-odds"_s, kTo, kFrom}, u"--download-odds: FROM is after TO"_s}),
    [](const testing::TestParamInfo<OddsParseCase>& p) { return p.param.label; });

// --- The program --------------------------------------------------------------

using testing_tool::Outcome;

class OddsToolTest : public testing_odds_download::OddsDownloadTest {
 protected:
  // The built program as a process, on the database closed meanwhile;
  // `kill` (when given) is asked as it runs and kills it when it says so.
  Outcome Start(const QStringList& arguments, const std::function<bool()>& kill = {},
                testing_tool::Ending ending = testing_tool::Ending::Kill) {
    db_.Close();
    const Outcome r =
        testing_tool::RunServingEvents(QStringLiteral(VT_VANTOREL_IMPORT), arguments, kill, ending);
    db_ = vt::DBEngine::Workspaces(0).OpenDatabase(path_, true);
    return r;
  }
  QStringList Range(const QString& from, const QString& to) const {
    return {u"--db"_s,       path_, u"--download-odds"_s, from, to, u"--site"_s, server_.baseUrl(),
            u"--interval"_s, u"0"_s};
  }
  static QString Iso(double day) { return vt::FormatDate(day, u"yyyy-mm-dd"_s); }
  // The daily job in this process: the files' update (results only), then
  // the 3連単 odds of its days.
  int UpdateWithOdds(QString* out, QString* err) {
    QTextStream o(out), e(err);
    db_.Close();
    const int status = pubdata::RunImportTool(
        {u"--db"_s, path_, u"--update"_s, u"--kinds"_s, u"K"_s, u"--odds"_s, u"--odds-kinds"_s, u"3連単"_s,
         u"--site"_s, server_.baseUrl(), u"--interval"_s, u"0"_s, u"--cache"_s, dir_.filePath(u"c"_s)},
        o, e);
    db_ = vt::DBEngine::Workspaces(0).OpenDatabase(path_, true);
    return status;
  }
};

TEST_F(OddsToolTest, TheProgramSaysHowMuchItAsksThenStoresAndPrintsTheSummary) {
  const qint32 a = AddRace(kDay1, 4, 1);
  const qint32 b = AddRace(kDay2, 4, 2);
  site_.Publish(a, FinalPages(1));
  site_.Publish(b, FinalPages(2));
  const Outcome r = Start(Range(Iso(kDay1), Iso(kDay2)) << u"--odds-kinds"_s << u"3連単,単勝"_s);

  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.startsWith(
      u"vantorel-import: 最終オッズ: 2 レース、4 ページを受信します (間隔 0 秒で約 2 秒)。\n"_s))
      << r.err.toStdString();
  const QStringList out = r.out.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(out.size(), 3) << r.out.toStdString();
  EXPECT_EQ(
      out[0],
      u"最終オッズ: 保存 2 レース, 発売なし 0 レース, 取得済み 0 レース, 受信できず 0 ページ, 締切前 0 ページ"_s);
  EXPECT_EQ(out[1], u"2024/06/27: 保存 1, 発売なし 0, 未取得 0"_s);
  EXPECT_EQ(server_.requestCount(), 4);
  finalodds::StoredOdds stored;
  ASSERT_TRUE(finalodds::LoadRace(db_, b, stored));
  EXPECT_TRUE(stored.blnHeld.has(odds::kSanrentan));
  EXPECT_TRUE(stored.blnHeld.has(odds::kTansho));
  EXPECT_FALSE(stored.blnHeld.has(odds::kSanrenfuku));
}

TEST_F(OddsToolTest, ARefusedPageMakesStatus1WithItsLineAndALivePageAloneKeeps0) {
  const qint32 a = AddRace(kDay1, 4, 1);
  testsupport::OddsPages live = FinalPages(1);
  live.blnKakutei = false;
  site_.Publish(a, live);
  const Outcome notFinal = Start(Range(Iso(kDay1), Iso(kDay1)));
  EXPECT_EQ(notFinal.status, 0) << notFinal.err.toStdString();
  EXPECT_TRUE(notFinal.out.contains(u"平和島 1R 3連単: 締切時オッズではありません: "_s))
      << notFinal.out.toStdString();

  testsupport::OddsPages misshapen = FinalPages(1);
  misshapen.intMissingKind = odds::kFukusho;
  site_.Publish(a, misshapen);
  const Outcome refused = Start(Range(Iso(kDay1), Iso(kDay1)));
  EXPECT_EQ(refused.status, 1) << refused.err.toStdString();
  // The kind that does not read is named; the race's other kinds, 単勝 of
  // the same page among them, are stored.
  EXPECT_TRUE(refused.out.contains(
      u"\n2024年06月27日 平和島 1R 複勝: 取得できません: オッズ データの読み込み中にエラーが発生しました。\n"_s))
      << refused.out.toStdString();
  EXPECT_TRUE(refused.out.contains(u"最終オッズ: 保存 1 レース (一部のみ 1), "_s))
      << refused.out.toStdString();
  finalodds::StoredOdds stored;
  ASSERT_TRUE(finalodds::LoadRace(db_, a, stored));
  EXPECT_EQ(stored.blnHeld, (odds::BetKindSet::Of({odds::kNirentan, odds::kNirenfuku, odds::kKakurenfuku,
                                                   odds::kSanrentan, odds::kSanrenfuku, odds::kTansho})));
}

// Killed while it waits for a page, then started again: the same odds as a
// run that was not killed, and only the races not stored asked again.
TEST_F(OddsToolTest, AKilledDownloadStartedAgainEndsAsOneUninterruptedRun) {
  std::vector<qint32> races;
  for (int r = 1; r <= 3; ++r) {
    races.push_back(AddRace(kDay1, 4, r));
    site_.Publish(races.back(), FinalPages(r, r == 3));
  }
  const QString otherPath = dir_.filePath(u"whole.mdb"_s);
  raceschema::CreateRaceDatabase(otherPath, raceschema::kModeNormal);
  {
    vt::Database other = vt::DBEngine::Workspaces(0).OpenDatabase(otherPath, true);
    for (int r = 1; r <= 3; ++r) AddRace(kDay1, 4, r, true, {1, 1, 1, 1, 1, 1, 1}, &other);
    Download(kDay1, kDay1, {}, nullptr, 0, &other);
    other.Close();
  }
  const QString whole = [&] {
    vt::Database other = vt::DBEngine::Workspaces(0).OpenDatabase(otherPath, false, true);
    const QString rows = testing_db::TableContents(other, finalodds::kTable);
    other.Close();
    return rows;
  }();
  server_.clearRequests();

  // Race 2's third page keeps it waiting.
  testsupport::HttpReply slow = site_.Page(3, races[1]);
  slow.delayMs = 5000;
  site_.Serve(3, races[1], {slow});
  // Killed a while after that page was asked (race 1 has been stored by
  // then).
  qint64 asked = -1;
  const Outcome killed = Start(Range(Iso(kDay1), Iso(kDay1)), [this, &asked] {
    if (asked < 0 && server_.requestCount() >= 8) asked = testsupport::MonotonicMs();
    return asked >= 0 && testsupport::MonotonicMs() - asked >= 500;
  });
  EXPECT_EQ(killed.status, -1);
  finalodds::StoredOdds stored;
  EXPECT_TRUE(finalodds::LoadRace(db_, races[0], stored));
  EXPECT_FALSE(finalodds::LoadRace(db_, races[1], stored));

  site_.Publish(races[1], FinalPages(2));
  server_.clearRequests();
  const Outcome again = Start(Range(Iso(kDay1), Iso(kDay1)));
  EXPECT_EQ(again.status, 0) << again.err.toStdString();
  EXPECT_EQ(site_.Asked(races[0]), 0);
  EXPECT_EQ(site_.Asked(races[1]), 5);
  EXPECT_EQ(testing_db::TableContents(db_, finalodds::kTable), whole);
}

// Ctrl+C while a page is awaited: the download stops as the dialog's 中止
// does, what was stored stays, the summary is printed and the status is 1.
TEST_F(OddsToolTest, AnInterruptStopsTheDownloadWithItsSummary) {
  std::vector<qint32> races;
  for (int r = 1; r <= 3; ++r) {
    races.push_back(AddRace(kDay1, 4, r));
    site_.Publish(races.back(), FinalPages(r));
  }
  testsupport::HttpReply slow = site_.Page(3, races[1]);
  slow.delayMs = 20000;
  site_.Serve(3, races[1], {slow});
  qint64 asked = -1;
  const qint64 started = testsupport::MonotonicMs();
  const Outcome r = Start(
      Range(Iso(kDay1), Iso(kDay1)),
      [this, &asked] {
        if (asked < 0 && server_.requestCount() >= 8) asked = testsupport::MonotonicMs();
        return asked >= 0 && testsupport::MonotonicMs() - asked >= 300;
      },
      testing_tool::Ending::Interrupt);
  EXPECT_EQ(r.status, 1) << r.err.toStdString();
  // Well before the slow page would have come.
  EXPECT_LT(testsupport::MonotonicMs() - started, 15000);
  EXPECT_TRUE(
      r.out.startsWith(u"最終オッズ: 保存 1 レース, 発売なし 0 レース, 取得済み 0 レース, 受信できず 0 "
                       u"ページ, 締切前 0 ページ\n"
                       u"最終オッズのダウンロードは中止されました。\n"_s))
      << r.out.toStdString();
  finalodds::StoredOdds stored;
  EXPECT_TRUE(finalodds::LoadRace(db_, races[0], stored));
  EXPECT_FALSE(finalodds::LoadRace(db_, races[1], stored));
  EXPECT_FALSE(finalodds::LoadRace(db_, races[2], stored));
}

TEST_F(OddsToolTest, UsageErrorsExitWith2) {
  for (const QStringList& args :
       {QStringList{u"--download-odds"_s, u"2024-06-27"_s}, QStringList{u"--odds"_s, u"x"_s},
        QStringList{u"--db"_s, path_, u"--download-odds"_s, u"2099-01-01"_s, u"2099-01-02"_s},
        // Before the public files, as --download says.
        QStringList{u"--db"_s, path_, u"--download-odds"_s, u"2004-01-01"_s, u"2004-12-31"_s}}) {
    const Outcome r = Start(args);
    EXPECT_EQ(r.status, 2) << args.join(u' ').toStdString();
    EXPECT_TRUE(r.err.contains(u"usage: vantorel-import"_s));
  }
  EXPECT_EQ(server_.requestCount(), 0);
}

// What the program says before its first request names the interval it
// then keeps between requests, and estimates the time from it.
struct EstimateCase {
  int intervalMs;
  const char16_t* text;  // the line before the first request
};
void PrintTo(const EstimateCase& c, std::ostream* os) { *os << c.intervalMs << " ms"; }

class OddsEstimateTest : public OddsToolTest, public testing::WithParamInterface<EstimateCase> {};

TEST_P(OddsEstimateTest, TheIntervalSaidIsTheIntervalKept) {
  const EstimateCase& c = GetParam();
  const qint32 a = AddRace(kDay1, 4, 1);
  site_.Publish(a, FinalPages(1));
  // The setting says otherwise; the command line's interval is the one used.
  basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kAppKey + u"\\Option"_s,
                             pubdata::kIntervalValue, basRegistry::REG_DWORD, 3000);
  QString out, err;
  QTextStream o(&out), e(&err);
  db_.Close();
  const int status = pubdata::RunImportTool(
      {u"--db"_s, path_, u"--download-odds"_s, Iso(kDay1), Iso(kDay1), u"--odds-kinds"_s, u"3連単,単勝"_s,
       u"--site"_s, server_.baseUrl(), u"--interval"_s, QString::number(c.intervalMs)},
      o, e);
  db_ = vt::DBEngine::Workspaces(0).OpenDatabase(path_, true);
  ASSERT_EQ(status, 0) << err.toStdString();
  EXPECT_TRUE(err.startsWith(u"vantorel-import: "_s + QString::fromUtf16(c.text) + u'\n'))
      << err.toStdString();
  const auto& req = server_.requests();
  ASSERT_EQ(req.size(), 2);
  const qint64 gap = req[1].receivedMs - req[0].repliedMs;
  EXPECT_GE(gap, c.intervalMs - 5);
  EXPECT_LT(gap, c.intervalMs + 1500);
}

INSTANTIATE_TEST_SUITE_P(
    Intervals, OddsEstimateTest,
    testing::Values(
        EstimateCase{0, u"最終オッズ: 1 レース、2 ページを受信します (間隔 0 秒で約 1 秒)。"},
        EstimateCase{150, u"最終オッズ: 1 レース、2 ページを受信します (間隔 150 ミリ秒で約 2 秒)。"},
        EstimateCase{1000, u"最終オッズ: 1 レース、2 ページを受信します (間隔 1 秒で約 2 秒)。"}));

// The daily job: the files' update, then the odds of its days.
TEST_F(OddsToolTest, UpdateWithOddsTakesTheFinalOddsOfItsDays) {
  const double yesterday = std::floor(vt::Today()) - 1;
  const qint32 a = AddRace(yesterday, 4, 1);
  site_.Publish(a, FinalPages(1));
  QString out, err;
  const int status = UpdateWithOdds(&out, &err);
  EXPECT_EQ(status, 0) << err.toStdString();
  EXPECT_TRUE(out.contains(u"最終オッズ: 保存 1 レース"_s)) << out.toStdString();
  EXPECT_EQ(site_.Asked(a), 1);
  finalodds::StoredOdds stored;
  EXPECT_TRUE(finalodds::LoadRace(db_, a, stored));
}

// With the files up to date and yesterday's odds stored, the held days of
// the last 30 whose odds are missing are still taken; older days are not.
TEST_F(OddsToolTest, UpdateWithOddsTakesTheMissingOddsOfTheLast30Days) {
  const double today = std::floor(vt::Today());
  const qint32 yesterday = AddRace(today - 1, 4, 1);
  const qint32 missing = AddRace(today - 20, 4, 2);
  const qint32 old = AddRace(today - 40, 4, 3);
  for (qint32 race : {yesterday, missing, old}) site_.Publish(race, FinalPages(race % 100));
  Download(today - 1, today - 1);
  // The files' days are complete through today.
  db_.Execute(u"INSERT INTO Ｔ登録レース情報 (日付, 版, 番組表内容, 競走成績内容) VALUES (#"_s +
              vt::FormatDate(today, u"yyyy/mm/dd"_s) + u"#, 0, 2, 2);"_s);
  server_.clearRequests();
  QString out, err;
  const int status = UpdateWithOdds(&out, &err);
  EXPECT_EQ(status, 0) << err.toStdString();
  EXPECT_EQ(site_.Asked(yesterday), 0);
  EXPECT_EQ(site_.Asked(missing), 1);
  EXPECT_EQ(site_.Asked(old), 0);
  finalodds::StoredOdds stored;
  EXPECT_TRUE(finalodds::LoadRace(db_, missing, stored));
  EXPECT_FALSE(finalodds::LoadRace(db_, old, stored));
}

}  // namespace

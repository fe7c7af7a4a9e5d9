// vantorel-import --download and --update: their arguments; the update run
// twice on the same day; and the built program as a process against a local
// server: its summary and exit status, and a run killed midway then started
// again, which ends as one run that was not.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/vbformat.h"
#include "pubdata/importtool.h"
#include "support/httptestserver.h"
#include "support/lzhwriter.h"
#include "support/publicimportfixture.h"
#include "support/publicsite.h"
#include "support/publictexts.h"
#include "support/settings_sandbox.h"
#include "toolprocess.h"

namespace {

using namespace Qt::StringLiterals;
using Mode = pubdata::ImportToolArguments::Mode;
using vtgen::SmallPublicDays;

// --- The arguments ----------------------------------------------------------

struct DownloadParseCase {
  const char* label;
  QStringList arguments;
  QString error;  // empty: none
  Mode mode = Mode::Download;
  QString kinds = u"B,K,fan"_s;  // what the kinds read as
  int intervalMs = -1;
};
void PrintTo(const DownloadParseCase& c, std::ostream* os) {
  *os << c.label << ": " << c.arguments.join(u' ').toStdString();
}

QString KindsText(const pubdata::DownloadKinds& k) {
  QStringList words;
  if (k.program) words << u"B"_s;
  if (k.results) words << u"K"_s;
  if (k.handbook) words << u"fan"_s;
  return words.join(u',');
}

class DownloadArgumentsTest : public testing::TestWithParam<DownloadParseCase> {};

TEST_P(DownloadArgumentsTest, ReadsWhatTheCommandLineAsks) {
  const DownloadParseCase& c = GetParam();
  const pubdata::ParsedImportArguments parsed = pubdata::ParseImportArguments(c.arguments);
  EXPECT_EQ(parsed.error, c.error);
  if (!c.error.isEmpty()) return;
  EXPECT_EQ(parsed.args.mode, c.mode);
  EXPECT_EQ(KindsText(parsed.args.kinds), c.kinds);
  EXPECT_EQ(parsed.args.intervalMs, c.intervalMs);
  if (c.mode == Mode::Download) {
    EXPECT_EQ(parsed.args.from, vt::ToSerial(2024, 6, 27));
    EXPECT_EQ(parsed.args.to, vt::ToSerial(2024, 7, 4));
  }
}

const QString kFrom = u"2024-06-27"_s, kTo = u"2024-07-04"_s;

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadArgumentsTest,
    testing::Values(
        DownloadParseCase{"Download", {u"--download"_s, kFrom, kTo}},
        DownloadParseCase{"DownloadWithEquals", {u"--download="_s + kFrom, kTo, u"--db"_s, u"x.mdb"_s}},
        DownloadParseCase{"AllOptions",
                          {u"--download"_s, kFrom, kTo, u"--kinds"_s, u"k,FAN"_s, u"--cache"_s, u"c"_s,
                           u"--site"_s, u"http://127.0.0.1:9"_s, u"--interval"_s, u"0"_s},
                          {},
                          Mode::Download,
                          u"K,fan"_s,
                          0},
        DownloadParseCase{
            "Update", {u"--update"_s, u"--interval=250"_s}, {}, Mode::Update, u"B,K,fan"_s, 250},
        DownloadParseCase{"NotADate",
                          {u"--download"_s, u"2024/06/27"_s, kTo},
                          u"--download needs FROM and TO as YYYY-MM-DD"_s},
        DownloadParseCase{"NoSuchDay",
                          {u"--download"_s, u"2024-02-30"_s, kTo},
                          u"--download needs FROM and TO as YYYY-MM-DD"_s},
        DownloadParseCase{"FromAfterTo", {u"--download"_s, kTo, kFrom}, u"--download: FROM is after TO"_s},
        DownloadParseCase{"OneDay", {u"--download"_s, kFrom}, u"--download needs 2 values"_s},
        DownloadParseCase{"BothModes",
                          {u"--update"_s, u"--download"_s, kFrom, kTo},
                          u"--download and --update exclude each other"_s},
        DownloadParseCase{"PathWithADownload",
                          {u"--download"_s, kFrom, kTo, u"data"_s},
                          u"no PATH is taken with --download or --update"_s},
        DownloadParseCase{"KindsWithoutADownload",
                          {u"--kinds"_s, u"B"_s, u"data"_s},
                          u"--kinds needs --download or --update"_s},
        DownloadParseCase{"UnknownKind",
                          {u"--update"_s, u"--kinds"_s, u"B,X"_s},
                          u"--kinds takes B, K and fan, comma-separated"_s},
        DownloadParseCase{"NegativeInterval",
                          {u"--update"_s, u"--interval"_s, u"-5"_s},
                          u"--interval needs milliseconds (0 or more)"_s},
        DownloadParseCase{"SiteWithoutScheme",
                          {u"--update"_s, u"--site"_s, u"127.0.0.1"_s},
                          u"--site needs an http or https address"_s}),
    [](const testing::TestParamInfo<DownloadParseCase>& p) { return p.param.label; });

// --- The program --------------------------------------------------------------

using testing_tool::Outcome;

class DownloadToolTest : public testing::Test {
 protected:
  void SetUp() override { site_.PublishCalendar(vtgen::SmallPublicCalendar(), SmallPublicDays()); }
  void TearDown() override { vt::SetClock({}); }

  QString Path(const QString& name) const { return dir_.filePath(name); }
  static QString Day(size_t i) { return vt::FormatDate(SmallPublicDays().at(i).date, u"yyyy-mm-dd"_s); }
  QStringList Range(testsupport::PublicSite& site, const QString& db, const QString& cache) const {
    return {u"--db"_s,   db,         u"--download"_s, Day(0), Day(SmallPublicDays().size() - 1),
            u"--site"_s, site.Url(), u"--interval"_s, u"0"_s, u"--cache"_s,
            cache};
  }

  // The tool in this process (the test server is served while it waits).
  static Outcome Run(const QStringList& arguments) {
    Outcome r;
    QTextStream out(&r.out), err(&r.err);
    r.status = pubdata::RunImportTool(arguments, out, err);
    return r;
  }

  // The built program as a process; `kill` (when given) is asked after each
  // request the server sees and kills the process when it says so.
  static Outcome Start(const QStringList& arguments, const std::function<bool()>& kill = {}) {
    return testing_tool::RunServingEvents(QStringLiteral(VT_VANTOREL_IMPORT), arguments, kill);
  }

  static QString Contents(const QString& file) {
    vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(file, false, true);
    const QString rows = vtgen::RaceDatabaseContents(db);
    db.Close();
    return rows;
  }
  // The files of a cache folder with their bytes.
  static QMap<QString, QByteArray> CacheOf(const QString& folder) {
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
      QFile f(folder + u'/' + name);
      if (f.open(QIODevice::ReadOnly)) files.insert(name, f.readAll());
    }
    return files;
  }

  SettingsSandbox sandbox_;
  QTemporaryDir dir_;
  testsupport::HttpTestServer server_;
  testsupport::PublicSite site_{server_};
};

TEST_F(DownloadToolTest, TheProgramDownloadsARangeAndPrintsTheSummary) {
  const QString db = Path(u"race.mdb"_s);
  const Outcome r = Start(Range(site_, db, Path(u"cache"_s)));

  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  const QStringList out = r.out.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(out.size(), 2) << r.out.toStdString();
  EXPECT_EQ(out[0], u"ダウンロード: 取得 "_s + QString::number(site_.Names().size()) +
                        u", 更新なし 0, 取得済み 0, なし 0, 取得できず 0"_s);
  EXPECT_TRUE(out[1].startsWith(u"取り込み: 日数 "_s + QString::number(SmallPublicDays().size()) + u", "_s))
      << out[1].toStdString();
  EXPECT_EQ(CacheOf(Path(u"cache"_s)).keys(), site_.Names());
  EXPECT_TRUE(r.err.contains(u"ダウンロード中: "_s + site_.Names().front()));
}

TEST_F(DownloadToolTest, AMissingDayAloneKeepsStatus0AndARefusedFileMakesIt1) {
  const double day = SmallPublicDays().at(1).date;
  const QString k = u"k"_s + vt::FormatDate(day, u"yymmdd"_s) + u".lzh"_s;
  server_.removeReply(testsupport::PublicSite::PathOf(k));
  const Outcome missing = Start(Range(site_, Path(u"a.mdb"_s), Path(u"a"_s)));
  EXPECT_EQ(missing.status, 0) << missing.err.toStdString();
  EXPECT_TRUE(missing.out.contains(k + u": ありません: "_s)) << missing.out.toStdString();

  site_.Serve(k, testsupport::HttpReply::Ok("<html>busy</html>", "text/html"));
  const Outcome refused = Start(Range(site_, Path(u"b.mdb"_s), Path(u"b"_s)));
  EXPECT_EQ(refused.status, 1) << refused.err.toStdString();
  EXPECT_TRUE(
      refused.out.contains(k + u": 取得できません: 圧縮ファイルの代わりに HTML のページが届きました。"_s))
      << refused.out.toStdString();
}

// Killed while it waits for a reply, after some files came (some perhaps
// not yet imported), then started again: the same database and cache as a
// run that was not killed, and no whole file fetched twice.
TEST_F(DownloadToolTest, AKilledDownloadStartedAgainEndsAsOneUninterruptedRun) {
  testsupport::HttpTestServer server2;
  testsupport::PublicSite whole(server2);
  whole.PublishCalendar(vtgen::SmallPublicCalendar(), SmallPublicDays());
  const Outcome once = Start(Range(whole, Path(u"whole.mdb"_s), Path(u"whole"_s)));
  ASSERT_EQ(once.status, 0) << once.err.toStdString();

  // The seventh file's reply (the third day's program, after two handbooks
  // and two days) comes late: the process is killed waiting for it.
  const QString late = u"b"_s + vt::FormatDate(SmallPublicDays().at(2).date, u"yymmdd"_s) + u".lzh"_s;
  testsupport::HttpReply slow = testsupport::HttpReply::Ok(site_.Bytes(late), "application/x-lzh");
  slow.addHeader("Last-Modified", testsupport::kPublishedAt);
  slow.delayMs = 3000;
  site_.Serve(late, slow);
  const QStringList args = Range(site_, Path(u"race.mdb"_s), Path(u"cache"_s));
  const Outcome killed = Start(args, [&] { return site_.Asked(late) > 0; });
  EXPECT_EQ(killed.status, -1);
  EXPECT_EQ(server_.requestCount(), 7);
  EXPECT_EQ(site_.Served(late), 0);

  // The files the cache held whole are not fetched again.
  const QStringList kept = CacheOf(Path(u"cache"_s)).keys();
  EXPECT_FALSE(kept.isEmpty());
  EXPECT_FALSE(kept.contains(late));
  site_.Publish(late, site_.Bytes(late));
  const Outcome again = Start(args);
  EXPECT_EQ(again.status, 0) << again.err.toStdString();

  for (const QString& name : kept) EXPECT_EQ(site_.Served(name), 1) << name.toStdString();
  // Twice at most the file whose reply the killed run waited for (the
  // server may have answered it all the same, into a connection gone).
  for (const QString& path : site_.ServedTwice()) EXPECT_EQ(path, site_.PathOf(late));
  EXPECT_EQ(CacheOf(Path(u"cache"_s)), CacheOf(Path(u"whole"_s)));
  const QString a = Contents(Path(u"race.mdb"_s)), b = Contents(Path(u"whole.mdb"_s));
  EXPECT_TRUE(a == b);
}

// --update twice on the same day: the second asks only for today's files,
// conditionally, and fetches only what the server says is newer.
TEST_F(DownloadToolTest, ASecondUpdateOnTheSameDayFetchesOnlyWhatIsNewer) {
  const double today = SmallPublicDays().back().date;
  const QDateTime evening(vt::SerialToDate(today), QTime(22, 30));
  vt::SetClock([evening] { return evening; });
  const QStringList args = {u"--db"_s,   Path(u"race.mdb"_s), u"--update"_s,
                            u"--site"_s, site_.Url(),         u"--interval"_s,
                            u"0"_s,      u"--cache"_s,        Path(u"cache"_s)};

  const Outcome first = Run(args);
  // The last 30 days: those before the calendar's have no files (404),
  // which is no failure.
  EXPECT_EQ(first.status, 0) << first.err.toStdString() << first.out.toStdString();
  EXPECT_TRUE(
      first.out.startsWith(u"ダウンロード: 取得 "_s + QString::number(site_.Names().size()) + u", "_s))
      << first.out.toStdString();

  server_.clearRequests();
  const Outcome second = Run(args);
  EXPECT_EQ(second.status, 0) << second.err.toStdString();
  ASSERT_EQ(server_.requestCount(), 2);
  for (const testsupport::HttpRequestRecord& q : server_.requests()) {
    EXPECT_FALSE(q.header("If-Modified-Since").isEmpty());
    EXPECT_EQ(q.status, 304);
  }
  EXPECT_TRUE(second.out.startsWith(u"ダウンロード: 取得 0, 更新なし 2, "_s)) << second.out.toStdString();

  // The results re-issued (packed otherwise): only they come again.
  const QString k = u"k"_s + vt::FormatDate(today, u"yymmdd"_s) + u".lzh"_s;
  const QString member = vtgen::ResultFileName(today);
  site_.Publish(k,
                vtgen::MakeLzh(member.toLatin1(), vtgen::ResultText(SmallPublicDays().back().results),
                               vtgen::LzhMethod::Lh0),
                "Thu, 04 Jul 2024 12:40:00 GMT");
  server_.clearRequests();
  const Outcome third = Run(args);
  EXPECT_EQ(third.status, 0) << third.err.toStdString();
  EXPECT_EQ(server_.requestCount(), 2);
  EXPECT_EQ(site_.Served(k), 1);
  EXPECT_TRUE(third.out.startsWith(u"ダウンロード: 取得 1, 更新なし 1, "_s)) << third.out.toStdString();
}


// --- The range and the paths, told before anything is made -------------------

// The days cut from a range are told on the error stream, with why; a range
// with nothing left is a usage error that makes nothing and asks nothing.
struct RangeCase {
  const char* label;
  int fromOffset, toOffset;  // days from today, or ...
  const char* from = nullptr;  // ... these dates
  const char* to = nullptr;
  int status = 0;
  const char16_t* told = nullptr;  // a line on the error stream
};
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.label; }

class DownloadRangeTest : public DownloadToolTest, public testing::WithParamInterface<RangeCase> {};

TEST_P(DownloadRangeTest, WhatIsCutIsToldAndNothingLeftIsAUsageError) {
  const RangeCase& c = GetParam();
  const double today = SmallPublicDays().back().date + 6;
  const QDateTime noon(vt::SerialToDate(today), QTime(12, 0));
  vt::SetClock([noon] { return noon; });
  auto day = [&](const char* text, int offset) {
    return text != nullptr ? QString::fromLatin1(text) : vt::FormatDate(today + offset, u"yyyy-mm-dd"_s);
  };
  const QString db = Path(u"race.mdb"_s);
  const Outcome r = Run({u"--db"_s, db, u"--download"_s, day(c.from, c.fromOffset), day(c.to, c.toOffset),
                         u"--kinds"_s, u"B,K"_s, u"--site"_s, site_.Url(), u"--interval"_s, u"0"_s,
                         u"--cache"_s, Path(u"cache"_s)});

  EXPECT_EQ(r.status, c.status) << r.err.toStdString();
  const QString told = QString::fromUtf16(c.told)
                           .replace(u"TODAY"_s, vt::FormatDate(today, u"yyyy/mm/dd"_s))
                           .replace(u"NEXT"_s, vt::FormatDate(today + 1, u"yyyy/mm/dd"_s))
                           .replace(u"LAST"_s, vt::FormatDate(today + 3, u"yyyy/mm/dd"_s));
  EXPECT_TRUE(r.err.contains(u"vantorel-import: "_s + told)) << r.err.toStdString();
  if (c.status == pubdata::kToolUsage) {
    EXPECT_TRUE(r.err.contains(u"vantorel-import: --download: no day of the range has public files"_s))
        << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(db));
    EXPECT_FALSE(QFileInfo::exists(Path(u"cache"_s)));
    EXPECT_EQ(server_.requestCount(), 0);
  } else {
    EXPECT_TRUE(r.out.startsWith(u"ダウンロード: "_s)) << r.out.toStdString();
    // Only the days left were asked for.
    for (const testsupport::HttpRequestRecord& q : server_.requests()) {
      EXPECT_FALSE(q.path.contains("/2004")) << q.path.toStdString();
      EXPECT_FALSE(q.path.endsWith(QByteArray(vt::FormatDate(today + 1, u"yymmdd"_s).toLatin1() + ".lzh")))
          << q.path.toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, DownloadRangeTest,
    testing::Values(
        RangeCase{"Before2005", 0, 0, "2004-01-01", "2004-12-31", pubdata::kToolUsage,
                  u"2004/01/01～2004/12/31 は、公式データの公開 (2005/01/01～) より前のため取得しません。"},
        RangeCase{"AfterToday", 1, 3, nullptr, nullptr, pubdata::kToolUsage,
                  u"NEXT～LAST は、今日 (TODAY) より後のため取得しません。"},
        RangeCase{"Across2005", 0, 0, "2004-12-30", "2005-01-01", pubdata::kToolOk,
                  u"2004/12/30～2004/12/31 は、公式データの公開 (2005/01/01～) より前のため取得しません。"},
        RangeCase{"AcrossToday", -1, 3, nullptr, nullptr, pubdata::kToolOk,
                  u"NEXT～LAST は、今日 (TODAY) より後のため取得しません。"}),
    [](const testing::TestParamInfo<RangeCase>& p) { return p.param.label; });

// A path that cannot serve is named as the user gave it, before anything is
// made: no database created, no half file, nothing asked of the site.
struct PathCase {
  const char* label;
  const char* database;  // under the test's folder
  const char* cache;     // under the test's folder
  const char* named;     // the path the message begins with
  const char16_t* why;
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.label; }

class DownloadPathTest : public DownloadToolTest, public testing::WithParamInterface<PathCase> {};

TEST_P(DownloadPathTest, IsNamedAsGivenBeforeAnythingIsMade) {
  const PathCase& c = GetParam();
  QFile file(Path(u"afile"_s));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a folder");
  file.close();
  QDir().mkpath(Path(u"afolder"_s));
  const QStringList before = QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

  const QString db = Path(QString::fromLatin1(c.database));
  const QString cache = Path(QString::fromLatin1(c.cache));
  const Outcome r = Run({u"--db"_s, db, u"--download"_s, Day(0), Day(0), u"--site"_s, site_.Url(),
                         u"--interval"_s, u"0"_s, u"--cache"_s, cache});

  EXPECT_EQ(r.status, pubdata::kToolFailed);
  EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
  const QStringList err = r.err.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(err.size(), 1) << r.err.toStdString();
  EXPECT_TRUE(err[0].startsWith(u"vantorel-import: "_s + Path(QString::fromLatin1(c.named)) + u": "_s))
      << err[0].toStdString();
  EXPECT_TRUE(err[0].contains(QString::fromUtf16(c.why))) << err[0].toStdString();
  EXPECT_FALSE(err[0].contains(u".part"_s)) << err[0].toStdString();
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
  EXPECT_TRUE(QDir(Path(u"afolder"_s)).isEmpty());
  EXPECT_EQ(server_.requestCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DownloadPathTest,
    testing::Values(PathCase{"DatabaseInAMissingFolder", "missing/x.db", "cache", "missing/x.db", u"がありません"},
                    PathCase{"DatabaseThatIsAFolder", "afolder", "cache", "afolder", u"フォルダーです"},
                    PathCase{"CacheThatIsAFile", "race.mdb", "afile", "afile", u"フォルダーではありません"},
                    PathCase{"CacheUnderAFile", "race.mdb", "afile/sub", "afile/sub",
                             u"フォルダーを作成できません"}),
    [](const testing::TestParamInfo<PathCase>& p) { return p.param.label; });

}  // namespace

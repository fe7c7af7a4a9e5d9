// vantorel-today as the user runs it: a process of its own, on the real
// clock, against a site on 127.0.0.1 that has no programme of today yet.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "data/raceschema.h"
#include "support/httptestserver.h"
#include "support/settings_sandbox.h"
#include "support/toolprocess.h"

namespace testing_raceday {
namespace {

using namespace Qt::StringLiterals;

using Outcome = testsupport::ToolOutcome;

// Runs the built program, whose path the build passes in as a macro, and waits for its outcome.
Outcome RunToday(const QStringList& arguments) {
  return testsupport::RunTool(QStringLiteral(VT_VANTOREL_TODAY), arguments, QString(), 60000);
}

TEST(TodayToolTest, OnceWithoutTheProgrammeAsksForItOnceAndSaysSo) {
  SettingsSandbox sandbox;
  QTemporaryDir dir;
  const QString db = dir.filePath(u"Race.mdb"_s);
  // The database must exist before the process starts, since the tool is handed its path.
  raceschema::CreateRaceDatabase(db, raceschema::kModeNormal);
  testsupport::HttpTestServer server;
  const Outcome r = RunToday({u"--db"_s, db, u"--site"_s, server.baseUrl(), u"--once"_s, u"--json"_s});
  EXPECT_EQ(r.status, 3) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(u"番組表"_s)) << r.err.toStdString();
  server.takeWhatHasCome();
  // An assertion, because the next line reads the first request.
  ASSERT_EQ(server.requestCount(), 1) << "the day's programme, once";
  EXPECT_TRUE(server.requests()[0].path.startsWith("/od2/B/"));
  // The whole output is parsed as one object. With a second line in it the parse would fail and
  // the event would come out empty, so this also holds the output to a single line.
  const QJsonObject line = QJsonDocument::fromJson(r.out.trimmed().toUtf8()).object();
  EXPECT_EQ(line.value(u"event"_s).toString(), u"failed"_s) << r.out.toStdString();
}

// A learned model file that is damaged is told, with the file and why, and
// the day runs on the soft prediction as the message says.
TEST(TodayToolTest, ADamagedModelFileIsToldAndTheDayRunsOnTheSoftPrediction) {
  SettingsSandbox sandbox;
  QTemporaryDir dir;
  const QString db = dir.filePath(u"Race.mdb"_s);
  raceschema::CreateRaceDatabase(db, raceschema::kModeNormal);
  {
    // The tool looks for the model beside the database, under the database's full name plus this
    // ending. The braces destroy the QFile, and so flush and close it, before the tool runs.
    QFile model(db + u".YosoLearn.txt"_s);
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    // The header lines are well formed and the tree's data is not, so reading gets as far as the
    // tree and fails there.
    model.write("YosoLearn\t3\nengine\ttrees\ntrees.pre.1\t1\t110\t!!!\n");
  }
  testsupport::HttpTestServer server;
  const Outcome r = RunToday({u"--db"_s, db, u"--site"_s, server.baseUrl(), u"--once"_s, u"--json"_s});
  // The same status as without a programme: the damaged model is reported but does not change how
  // the run ends.
  EXPECT_EQ(r.status, 3) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(u"Race.mdb.YosoLearn.txt"_s)) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(u"決定木の符号化が壊れています"_s)) << r.err.toStdString();
  // Counted, so that a message repeated by a second load of the file would be noticed.
  EXPECT_EQ(r.err.count(u"学習予想のモデルファイルを読めません"_s), 1) << r.err.toStdString();
  server.takeWhatHasCome();
  EXPECT_EQ(server.requestCount(), 1) << "the day's programme, once";
}

TEST(TodayToolTest, AnswersItsVersionHelpAndUsageErrors) {
  const Outcome version = RunToday({u"--version"_s});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.startsWith(u"vantorel-today "_s));
  const Outcome help = RunToday({u"--help"_s});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.contains(u"Exit status"_s));
  // A bad value is refused with status 2 and the usage on the error stream, leaving standard
  // output empty for programs that read it.
  const Outcome bad = RunToday({u"--marks"_s, u"90"_s});
  EXPECT_EQ(bad.status, 2);
  EXPECT_TRUE(bad.out.isEmpty());
  EXPECT_TRUE(bad.err.contains(u"usage: vantorel-today"_s));
}

}  // namespace
}  // namespace testing_raceday

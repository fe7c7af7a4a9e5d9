// One running copy per user, shown with the built program itself: a second
// process started while the first runs ends at once, silently, and the first
// runs on.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include "common/basRegistry.h"
#include "data/raceschema.h"
#include "support/settings_sandbox.h"

namespace {

// Whether the process has the file open (its descriptors in /proc).
bool HoldsOpen(qint64 pid, const QString& path) {
  const QString target = QFileInfo(path).canonicalFilePath();
  const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
  const QFileInfoList entries = fds.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
  for (const QFileInfo& fd : entries) {
    if (fd.symLinkTarget() == target) return true;
  }
  return false;
}

TEST(SingleInstance, SecondProcessEndsSilentlyAndTheFirstRunsOn) {
  SettingsSandbox sandbox;
  const QString folder = sandbox.Path(QStringLiteral("data/Vantorel/"));
  QDir().mkpath(folder);
  const QString database = folder + QStringLiteral("DezaZavo.mdb");
  raceschema::CreateRaceDatabase(database, raceschema::kModeNormal);
  raceschema::CreateRaceDatabase(folder + QStringLiteral("DezaZavoSub.mdb"), raceschema::kModeEve);
  // No server contact: the test talks to nothing outside.
  basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER,
                             basRegistry::kAppKey + QStringLiteral("\\Option"), QStringLiteral("CheckServer"),
                             basRegistry::REG_DWORD, 2);
  const QByteArray storeBefore = [&] {
    QFile f(sandbox.UserStore());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  QProcess first;
  first.setProcessEnvironment(env);
  first.start(QStringLiteral(VT_VANTOREL), {});
  ASSERT_TRUE(first.waitForStarted());

  // Up: the database stays open (it is opened for good after its checks,
  // and the main window follows).
  QElapsedTimer clock;
  clock.start();
  int seen = 0;
  while (seen < 2 && clock.elapsed() < 30000 && first.state() == QProcess::Running) {
    seen = HoldsOpen(first.processId(), database) ? seen + 1 : 0;
    QTest::qWait(seen == 1 ? 1200 : 50);
  }
  ASSERT_EQ(seen, 2) << first.readAllStandardError().toStdString();

  QProcess second;
  second.setProcessEnvironment(env);
  second.start(QStringLiteral(VT_VANTOREL), {});
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
  EXPECT_TRUE(second.readAllStandardError().isEmpty());

  // The first is undisturbed: running, its database open, nothing written.
  QTest::qWait(300);
  EXPECT_EQ(first.state(), QProcess::Running);
  EXPECT_TRUE(HoldsOpen(first.processId(), database));
  QFile store(sandbox.UserStore());
  ASSERT_TRUE(store.open(QIODevice::ReadOnly));
  EXPECT_EQ(store.readAll(), storeBefore);

  first.kill();
  first.waitForFinished();
}

}  // namespace

// The command line of the built program: an option it does not know is a
// usage error (status 2, the usage on the error output) and starts nothing,
// while Qt's own options still pass; a started copy names its desktop entry.
namespace {

struct OptionCase {
  const char* name;
  QStringList args;
  int status;
  const char* errorHas;  // in the error output, or null for none at all
};
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class OptionTest : public testing::TestWithParam<OptionCase> {};

TEST_P(OptionTest, UnknownOptionsAreUsageErrors) {
  const OptionCase& c = GetParam();
  SettingsSandbox sandbox;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(VT_VANTOREL), c.args);
  ASSERT_TRUE(p.waitForFinished(20000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), c.status);
  const QString err = QString::fromUtf8(p.readAllStandardError());
  if (c.errorHas != nullptr) {
    EXPECT_TRUE(err.contains(QString::fromUtf8(c.errorHas))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("usage: vantorel [THEORY]"))) << err.toStdString();
  }
  EXPECT_TRUE(p.readAllStandardOutput().isEmpty() || c.status == 0);
  // Nothing started: no data folder was made for the user.
  if (c.status != 0) {
    EXPECT_FALSE(QFileInfo::exists(sandbox.Path(QStringLiteral("data/Vantorel"))));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionTest,
    testing::Values(
        OptionCase{"a long option", {QStringLiteral("--no-such-option")}, 2, "unknown option --no-such-option"},
        OptionCase{"a short option", {QStringLiteral("-q")}, 2, "unknown option -q"},
        OptionCase{"after Qt's own option",
                   {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--bankroll")},
                   2,
                   "unknown option --bankroll"},
        OptionCase{"the version", {QStringLiteral("--version")}, 0, nullptr}),
    [](const testing::TestParamInfo<OptionCase>& param) {
      return QString::fromUtf8(param.param.name).replace(u' ', u'_').replace(u'\'', u'_').toStdString();
    });

TEST(StartedCopy, NamesItsDesktopEntry) {
  SettingsSandbox sandbox;
  const QString folder = sandbox.Path(QStringLiteral("data/Vantorel/"));
  QDir().mkpath(folder);
  raceschema::CreateRaceDatabase(folder + QStringLiteral("DezaZavo.mdb"), raceschema::kModeNormal);
  raceschema::CreateRaceDatabase(folder + QStringLiteral("DezaZavoSub.mdb"), raceschema::kModeEve);
  basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER,
                             basRegistry::kAppKey + QStringLiteral("\\Option"), QStringLiteral("CheckServer"),
                             basRegistry::REG_DWORD, 2);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("VANTOREL_REPORT_STARTED"), QStringLiteral("1"));
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(VT_VANTOREL), {});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_TRUE(out.contains(QStringLiteral("main-window: shown"))) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("\ndesktop-file: jp.vantorel.Vantorel\n"))) << out.toStdString();
}

}  // namespace

// The fast end of the program with text selected, on a real X server: the
// offscreen platform never owns the X selection, so the test starts an X
// server of its own (Xvfb) and runs this executable under it as a child on
// the xcb platform. The child selects text in a line edit as the user does
// (a double click), so that the program owns the selection, and checks what
// ReleaseSelectionForQuit does; the parent reads the child's exit status.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <iostream>

#include "app/startup.h"

namespace {

// Set only in the child's environment: what the child owns besides the
// selection ("selection": nothing more, "clipboard": the clipboard too).
constexpr char kChildVariable[] = "VT_QUIT_SELECTION_CHILD";
// Printed by the child once its checks ran, so that the parent knows the
// child test was not filtered out or skipped.
constexpr char kChildDone[] = "quit-selection child: checked on X";

// The child's part; does nothing in an ordinary run of the tests.
TEST(QuitSelectionChild, OnX) {
  const QByteArray owns = qgetenv(kChildVariable);
  if (owns.isEmpty()) return;
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  QClipboard* clipboard = QGuiApplication::clipboard();
  ASSERT_TRUE(clipboard->supportsSelection());

  QLineEdit edit(QStringLiteral("12345"));
  // Centred, so that the middle of the field is on the word.
  edit.setAlignment(Qt::AlignCenter);
  edit.resize(200, edit.sizeHint().height());
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  // A double click on the word selects it, and the button's release hands
  // the selected text to the X selection (the test's double click ends with
  // the button down).
  QTest::mouseDClick(&edit, Qt::LeftButton);
  QTest::mouseRelease(&edit, Qt::LeftButton);
  ASSERT_EQ(edit.selectedText(), QStringLiteral("12345"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return clipboard->ownsSelection(); }, 5000))
      << "the selected text did not become the X selection";

  if (owns == "clipboard") {
    clipboard->setText(QStringLiteral("1-2-3"), QClipboard::Clipboard);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clipboard->ownsClipboard(); }, 5000));
    // The clipboard manager takes the clipboard over only in Qt's teardown.
    EXPECT_FALSE(basModule::ReleaseSelectionForQuit());
  } else {
    EXPECT_TRUE(basModule::ReleaseSelectionForQuit()) << "a mere selection refused the fast end";
    EXPECT_FALSE(clipboard->ownsSelection()) << "the selection was not given up";
  }
  std::cout << kChildDone << std::endl;
}

// An X server on a free display number, for the life of the object.
class XServer {
 public:
  ~XServer() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
      process_.kill();
      process_.waitForFinished();
    }
  }

  // Starts `program` and waits until it serves; the display (":N") or empty
  // with `error` set.
  QString Start(const QString& program, QString& error) {
    // -displayfd: the server picks a free display number and writes it to
    // standard output once it accepts clients.
    process_.start(program, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("640x480x24")});
    if (!process_.waitForStarted(10000)) {
      error = process_.errorString();
      return {};
    }
    QByteArray out;
    while (!out.contains('\n') && process_.waitForReadyRead(20000)) out += process_.readAllStandardOutput();
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (!ok) {
      error = QStringLiteral("no display number from the X server: ") + QString::fromLocal8Bit(out) +
              QString::fromLocal8Bit(process_.readAllStandardError());
      return {};
    }
    return QStringLiteral(":%1").arg(number);
  }

 private:
  QProcess process_;
};

struct QuitCase {
  const char* name;
  const char* owns;  // the child's variable
};
void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

class QuitWithSelectionTest : public testing::TestWithParam<QuitCase> {};

TEST_P(QuitWithSelectionTest, ChildOnXAnswersAndGivesTheSelectionUp) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it)";
  XServer server;
  QString error;
  const QString display = server.Start(xvfb, error);
  ASSERT_FALSE(display.isEmpty()) << error.toStdString();

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("DISPLAY"), display);
  env.insert(QString::fromLatin1(kChildVariable), QString::fromLatin1(GetParam().owns));
  // The child runs its one test, whatever share of the tests this run has.
  for (const char* name : {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_OUTPUT", "GTEST_FILTER"}) {
    env.remove(QString::fromLatin1(name));
  }
  QProcess child;
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=QuitSelectionChild.OnX")});
  ASSERT_TRUE(child.waitForStarted(10000)) << child.errorString().toStdString();
  const bool ended = child.waitForFinished(60000);
  if (!ended) {
    child.kill();
    child.waitForFinished();
  }
  const QString out = QString::fromLocal8Bit(child.readAllStandardOutput()) +
                      QString::fromLocal8Bit(child.readAllStandardError());
  ASSERT_TRUE(ended) << "the child did not end:\n" << out.toStdString();
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
  EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
  EXPECT_TRUE(out.contains(QString::fromLatin1(kChildDone))) << out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Owns, QuitWithSelectionTest,
                         testing::Values(QuitCase{"SelectionOnly", "selection"},
                                         QuitCase{"ClipboardToo", "clipboard"}),
                         [](const testing::TestParamInfo<QuitCase>& p) { return p.param.name; });

}  // namespace

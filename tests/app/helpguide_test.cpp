// The user guide: F1 opens the page of the active window, the help menu's
// "ユーザー マニュアル" the table of contents, both through the desktop's
// opener (seen here through basMenu::SetShellHook); every page the windows
// name is there, and every link between the pages leads to a page that is.

#include "app/helpguide.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "app/startup.h"
#include "common/basModule.h"
#include "mainwindow_fixture.h"
#include "support/testpaths.h"

namespace {

using namespace Qt::StringLiterals;

QString GuideFolder() { return QDir::cleanPath(testsupport::TestSourcePath(u"../docs/help"_s)); }

class HelpGuideTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    helpguide::SetHelpFolder(GuideFolder());
  }
  void TearDown() override {
    helpguide::SetHelpFolder(QString());
    MainWindowTest::TearDown();
  }
  static QString Page(const QString& page) {
    return QFileInfo(GuideFolder() + u'/' + page).absoluteFilePath();
  }
};

struct F1Case {
  const char* window;  // the active window's class; "" none
  const char* page;
};
void PrintTo(const F1Case& c, std::ostream* os) { *os << (*c.window ? c.window : "no window"); }

class HelpKeyTest : public HelpGuideTest, public testing::WithParamInterface<F1Case> {};

TEST_P(HelpKeyTest, F1OpensThePageOfTheActiveWindow) {
  OpenMain();
  const QString window = QString::fromUtf8(GetParam().window);
  if (!window.isEmpty()) TestView::Open(window, window);
  main_->activateWindow();
  QTest::keyClick(main_, Qt::Key_F1);
  EXPECT_EQ(opened_, QStringList{Page(QString::fromUtf8(GetParam().page))});
  EXPECT_EQ(messages_, QStringList());
}

INSTANTIATE_TEST_SUITE_P(Windows, HelpKeyTest,
                         testing::Values(F1Case{"frmShusohyo", "racecard.html"},
                                         F1Case{"frmToday", "today.html"},
                                         F1Case{"frmAccount", "backtest.html"},
                                         F1Case{"frmMotorBoatSenreki", "motorboat.html"},
                                         F1Case{"frmMember", "racer.html"},
                                         // A window without a page of its own, and none.
                                         F1Case{"frmTestOnly", "index.html"}, F1Case{"", "index.html"}));

// In a modal dialog, where the main window's key does not reach, F1 opens
// the dialog's page.
TEST_F(HelpGuideTest, F1InADialogOpensTheDialogsPage) {
  basModule::LoadRegistrySettings();  // the settings of a first run
  OpenMain();
  QString dialog;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&dialog, &poll] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (d == nullptr || !d->isVisible()) return;
    poll.stop();
    dialog = QString::fromLatin1(d->metaObject()->className());
    QWidget* focus = d->focusWidget() != nullptr ? d->focusWidget() : d;
    QTest::keyClick(focus, Qt::Key_F1);
    d->reject();
  });
  poll.start();
  main_->ExecuteMenu(u"ToolOption"_s);
  poll.stop();
  EXPECT_EQ(messages_, QStringList());
  EXPECT_EQ(dialog, u"frmOption"_s);
  EXPECT_EQ(opened_, QStringList{Page(u"datafolder.html"_s)});
}

TEST_F(HelpGuideTest, TheManualItemOpensTheTableOfContents) {
  OpenMain();
  TestView::Open(u"frmShusohyo"_s, u"frmShusohyo"_s);
  main_->ExecuteMenu(u"HelpTopic"_s);
  EXPECT_EQ(opened_, QStringList{Page(u"index.html"_s)});
  EXPECT_EQ(basModule::HelpFile(), GuideFolder() + u"/index.html"_s);
}

TEST_F(HelpGuideTest, AGuideNotInstalledIsSaidNotOpened) {
  QTemporaryDir empty;
  helpguide::SetHelpFolder(empty.path());
  OpenMain();
  main_->ExecuteMenu(u"HelpTopic"_s);
  EXPECT_TRUE(opened_.isEmpty());
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].startsWith(u"ユーザー マニュアルが見つかりません。"_s));
}

// Where the desktop has no browser to take the page, F1 and the manual item
// say so in the program's own message, with the page's path to open it by
// hand.
struct NoBrowserCase {
  const char* how;  // "F1" or a menu key
  const char* page;
};
void PrintTo(const NoBrowserCase& c, std::ostream* os) { *os << c.how; }

class NoBrowserTest : public HelpGuideTest, public testing::WithParamInterface<NoBrowserCase> {};

TEST_P(NoBrowserTest, APageTheDesktopDoesNotTakeIsSaidWithItsPath) {
  basMenu::SetShellHook([this](const QString& target) { opened_ << target; }, false);
  OpenMain();
  TestView::Open(u"frmMember"_s, u"frmMember"_s);
  const QString how = QString::fromLatin1(GetParam().how);
  if (how == u"F1"_s) {
    main_->activateWindow();
    QTest::keyClick(main_, Qt::Key_F1);
  } else {
    main_->ExecuteMenu(how);
  }
  const QString page = Page(QString::fromLatin1(GetParam().page));
  EXPECT_EQ(opened_, QStringList{page});
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].startsWith(u"ページを開けませんでした。"_s)) << messages_[0].toStdString();
  EXPECT_TRUE(messages_[0].endsWith(page)) << messages_[0].toStdString();
  EXPECT_EQ(buttons_, QList<qint32>{vbExclamation});
}

INSTANTIATE_TEST_SUITE_P(Ways, NoBrowserTest,
                         testing::Values(NoBrowserCase{"F1", "racer.html"},
                                         NoBrowserCase{"HelpTopic", "index.html"}));

TEST(HelpPages, EveryWindowsPageIsThere) {
  for (const auto& [window, page] : helpguide::WindowPages()) {
    EXPECT_TRUE(QFileInfo(GuideFolder() + u'/' + page).isFile())
        << window.toStdString() << ": " << page.toStdString();
  }
  EXPECT_TRUE(QFileInfo(GuideFolder() + u"/index.html"_s).isFile());
}

// Every link of every page leads to a file of the guide (and to a named
// place in it where it names one), and every page is reached from the table
// of contents.
TEST(HelpPages, EveryLinkBetweenThePagesResolves) {
  const QDir dir(GuideFolder());
  const QStringList pages = dir.entryList({u"*.html"_s}, QDir::Files);
  ASSERT_GE(pages.size(), 10);
  static const QRegularExpression link(uR"re((?:href|src)="([^"]*)")re"_s);
  QStringList reached;
  for (const QString& page : pages) {
    SCOPED_TRACE(page.toStdString());
    QFile file(dir.filePath(page));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(html.contains(u"<meta charset=\"utf-8\">"_s));
    for (auto it = link.globalMatch(html); it.hasNext();) {
      const QUrl url(it.next().captured(1));
      ASSERT_TRUE(url.isRelative()) << url.toString().toStdString();
      const QString target = url.path().isEmpty() ? page : url.path();
      ASSERT_TRUE(QFileInfo(dir.filePath(target)).isFile()) << target.toStdString();
      if (url.hasFragment()) {
        QFile t(dir.filePath(target));
        ASSERT_TRUE(t.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(t.readAll()).contains(u"id=\""_s + url.fragment() + u'"'))
            << url.toString().toStdString();
      }
      if (page == u"index.html"_s) reached << target;
    }
  }
  for (const QString& page : pages) {
    if (page == u"index.html"_s) continue;
    EXPECT_TRUE(reached.contains(page)) << page.toStdString() << " is not in the contents";
  }
}

// A page names what its window offers, as the window names it, and says
// what a figure counts where that is not what a user would take it for.
struct PageMention {
  const char* page;
  const char16_t* text;
};
void PrintTo(const PageMention& m, std::ostream* os) {
  *os << m.page << ": " << QString::fromUtf16(m.text).toStdString();
}

class HelpPageMentions : public testing::TestWithParam<PageMention> {};

TEST_P(HelpPageMentions, ThePageNamesIt) {
  QFile file(GuideFolder() + u'/' + QString::fromUtf8(GetParam().page));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The text as read, without tags and line breaks.
  static const QRegularExpression tag(u"<[^>]*>|\\s*\\n\\s*"_s);
  const QString text = QString::fromUtf8(file.readAll()).remove(tag);
  EXPECT_TRUE(text.contains(QString::fromUtf16(GetParam().text)));
}

INSTANTIATE_TEST_SUITE_P(Pages, HelpPageMentions,
                         testing::Values(
                             // The odds window's view, its choice of chances and the menu item
                             // that picks by value.
                             PageMention{"odds.html", u"「期待値」"}, PageMention{"odds.html", u"「確率」"},
                             PageMention{"odds.html", u"「予想＋市場」"},
                             PageMention{"odds.html", u"「期待値が基準以上の目を選択」"},
                             PageMention{"odds.html", u"「締切時オッズ」と表示"},
                             // The back-test's tabs and what they show.
                             PageMention{"backtest.html", u"「期待値買い」"},
                             PageMention{"backtest.html", u"「資金の推移」"},
                             PageMention{"backtest.html", u"「予想＋市場（最終オッズと組み合わせる）」"},
                             PageMention{"backtest.html", u"実際に買えたオッズより回収率が高く出ます"},
                             PageMention{"backtest.html", u"「画像として保存...」"},
                             // Where 人気 comes from when a row holds none.
                             PageMention{"results.html", u"保存されている締切時の単勝オッズの低い順の順位"},
                             // Analysis 26 counts only the races whose final odds are stored.
                             PageMention{"analysis.html",
                                         u"分析 "
                                         u"26「オッズ人気帯成績」は、締切時オッズ（最終オッズ）がデータベース"
                                         u"に保存されているレースだけを集計します"}));

}  // namespace

// The user guide: F1 shows the page of the active window in the program's
// own help window, the help menu's "ユーザー マニュアル" the table of
// contents, on a machine without a browser too (the desktop's opener is seen
// here through basMenu::SetShellHook and the desktop's address handlers:
// neither is asked); the window's links, back and forward, contents and
// search work, and "ブラウザーで開く" hands the page to the desktop. Every
// page the windows name is there, and every link between the pages leads to
// a page that is.

#include "app/helpguide.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include "app/frmHelp.h"
#include "app/startup.h"
#include "common/basModule.h"
#include "common/frmMsgBox.h"
#include "mainwindow_fixture.h"
#include "prediction/learn/inforce.h"
#include "support/testpaths.h"

// Stands in for the desktop's handlers of addresses and files: whatever
// reaches QDesktopServices::openUrl comes here instead of a browser.
class DesktopCatcher : public QObject {
  Q_OBJECT

 public:
  QStringList seen;

 public slots:
  void open(const QUrl& url) { seen << url.toString(); }
};

namespace {

using namespace Qt::StringLiterals;

QString GuideFolder() { return QDir::cleanPath(testsupport::TestSourcePath(u"../docs/help"_s)); }

class HelpGuideTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    helpguide::SetHelpFolder(GuideFolder());
    // A machine without a browser: the desktop takes nothing.
    basMenu::SetShellHook([this](const QString& target) { opened_ << target; }, false);
    for (const char* scheme : {"file", "http", "https"})
      QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &desktop_, "open");
  }
  void TearDown() override {
    for (const char* scheme : {"file", "http", "https"})
      QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    if (frmHelp* w = frmHelp::Instance()) delete w;
    helpguide::SetHelpFolder(QString());
    MainWindowTest::TearDown();
  }
  static QString Page(const QString& page) {
    return QFileInfo(GuideFolder() + u'/' + page).absoluteFilePath();
  }
  // The help window, shown, on the page it shows ("" when there is none).
  static QString Shown() {
    frmHelp* w = frmHelp::Instance();
    return w != nullptr && w->isVisible() ? w->Page() : QString();
  }
  // Nothing went to the desktop: no browser was asked.
  void ExpectNoBrowser() {
    EXPECT_EQ(opened_, QStringList());
    EXPECT_EQ(desktop_.seen, QStringList());
  }
  static QTextBrowser* Browser() { return frmHelp::Instance()->findChild<QTextBrowser*>(u"txtPage"_s); }
  static void Click(const char* name) {
    QTest::mouseClick(frmHelp::Instance()->findChild<QPushButton*>(QString::fromLatin1(name)),
                      Qt::LeftButton);
  }
  // Clicks the link of the page shown that leads to `href`, where it stands.
  static void ClickLink(const QString& href) {
    QTextBrowser* b = Browser();
    QTextDocument* doc = b->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (!f.charFormat().isAnchor() || f.charFormat().anchorHref() != href) continue;
        QTextCursor c(doc);
        c.setPosition(f.position() + f.length() / 2);
        b->setTextCursor(c);
        b->ensureCursorVisible();
        const QPoint at = b->cursorRect(c).center();
        QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, at);
        return;
      }
    }
    ADD_FAILURE() << "no link to " << href.toStdString();
  }

  DesktopCatcher desktop_;
};

struct F1Case {
  const char* window;  // the active window's class; "" none
  const char* page;
};
void PrintTo(const F1Case& c, std::ostream* os) { *os << (*c.window ? c.window : "no window"); }

class HelpKeyTest : public HelpGuideTest, public testing::WithParamInterface<F1Case> {};

// Without a browser, F1 shows the page of the window in front in the help
// window; nothing goes to the desktop, nothing is said.
TEST_P(HelpKeyTest, F1ShowsThePageOfTheActiveWindowWithoutABrowser) {
  OpenMain();
  const QString window = QString::fromUtf8(GetParam().window);
  if (!window.isEmpty()) TestView::Open(window, window);
  main_->activateWindow();
  QTest::keyClick(main_, Qt::Key_F1);
  EXPECT_EQ(Shown(), QString::fromUtf8(GetParam().page));
  EXPECT_FALSE(Browser()->toPlainText().isEmpty());
  ExpectNoBrowser();
  EXPECT_EQ(messages_, QStringList());
}

INSTANTIATE_TEST_SUITE_P(Windows, HelpKeyTest,
                         testing::Values(F1Case{"frmShusohyo", "racecard.html"},
                                         F1Case{"frmToday", "today.html"}, F1Case{"frmOdds", "odds.html"},
                                         F1Case{"frmAccount", "backtest.html"},
                                         F1Case{"frmMotorBoatSenreki", "motorboat.html"},
                                         F1Case{"frmMember", "racer.html"},
                                         // A window without a page of its own, and none.
                                         F1Case{"frmTestOnly", "index.html"}, F1Case{"", "index.html"}));

// F1 again in another window turns the one help window to its page.
TEST_F(HelpGuideTest, OneHelpWindowFollowsTheWindowInFront) {
  OpenMain();
  TestView::Open(u"frmOdds"_s, u"frmOdds"_s);
  main_->activateWindow();
  QTest::keyClick(main_, Qt::Key_F1);
  frmHelp* first = frmHelp::Instance();
  TestView::Open(u"frmSeiseki"_s, u"frmSeiseki"_s);
  main_->activateWindow();
  QTest::keyClick(main_, Qt::Key_F1);
  EXPECT_EQ(frmHelp::Instance(), first);
  EXPECT_EQ(Shown(), u"results.html"_s);
  EXPECT_EQ(first->windowTitle(), u"ユーザー マニュアル - 競走成績と節間成績"_s);
  ExpectNoBrowser();
}

// In a modal dialog, where the main window's key does not reach, F1 shows
// the dialog's page in a help window the dialog does not block; it stays
// open when the dialog ends.
TEST_F(HelpGuideTest, F1InADialogShowsTheDialogsPage) {
  basModule::LoadRegistrySettings();  // the settings of a first run
  OpenMain();
  QString dialog, shown, followed;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (d == nullptr || !d->isVisible()) return;
    poll.stop();
    dialog = QString::fromLatin1(d->metaObject()->className());
    QWidget* focus = d->focusWidget() != nullptr ? d->focusWidget() : d;
    QTest::keyClick(focus, Qt::Key_F1);
    shown = Shown();
    // The window takes clicks while the dialog is up.
    if (frmHelp::Instance() != nullptr) {
      ClickLink(u"index.html"_s);
      followed = Shown();
    }
    d->reject();
  });
  poll.start();
  main_->ExecuteMenu(u"ToolOption"_s);
  poll.stop();
  EXPECT_EQ(messages_, QStringList());
  EXPECT_EQ(dialog, u"frmOption"_s);
  EXPECT_EQ(shown, u"datafolder.html"_s);
  EXPECT_EQ(followed, u"index.html"_s);
  QCoreApplication::processEvents();
  EXPECT_EQ(Shown(), u"index.html"_s);
  ExpectNoBrowser();
}

// F1 on a message box, which has no page of its own, shows the page of the
// window it speaks for: the back-test's question before it runs.
TEST_F(HelpGuideTest, F1OnAMessageBoxShowsThePageOfTheWindowBehind) {
  OpenMain();
  TestView::Open(u"frmAccount"_s, u"frmAccount"_s);
  frmMsgBox::SetHook({});  // the real box
  QString dialog, shown;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (d == nullptr || !d->isVisible()) return;
    poll.stop();
    dialog = QString::fromLatin1(d->metaObject()->className());
    QTest::keyClick(d->focusWidget() != nullptr ? d->focusWidget() : d, Qt::Key_F1);
    shown = Shown();
    d->reject();
  });
  poll.start();
  frmMsgBox::ShowForm(u"ツール バーで選択されている予想方法が使用されます。\r\n実行してもよろしいですか？"_s,
                      vbYesNo);
  poll.stop();
  EXPECT_EQ(dialog, u"frmMsgBox"_s);
  EXPECT_EQ(shown, u"backtest.html"_s);
  ExpectNoBrowser();
}

TEST_F(HelpGuideTest, TheManualItemShowsTheTableOfContents) {
  OpenMain();
  TestView::Open(u"frmShusohyo"_s, u"frmShusohyo"_s);
  main_->ExecuteMenu(u"HelpTopic"_s);
  EXPECT_EQ(Shown(), u"index.html"_s);
  // The guide's name once in the title.
  EXPECT_EQ(frmHelp::Instance()->windowTitle(), u"Vantorel ユーザー マニュアル"_s);
  ExpectNoBrowser();
  EXPECT_EQ(basModule::HelpFile(), GuideFolder() + u"/index.html"_s);
}

TEST_F(HelpGuideTest, AGuideNotInstalledIsSaidNotOpened) {
  QTemporaryDir empty;
  helpguide::SetHelpFolder(empty.path());
  OpenMain();
  main_->ExecuteMenu(u"HelpTopic"_s);
  EXPECT_EQ(frmHelp::Instance(), nullptr);
  ExpectNoBrowser();
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].startsWith(u"ユーザー マニュアルが見つかりません。"_s));
}

// The links between the pages open in the window, back and forward walk
// what was shown, the contents open their page and follow the page shown.
TEST_F(HelpGuideTest, LinksBackForwardAndContents) {
  OpenMain();
  main_->ExecuteMenu(u"HelpTopic"_s);
  frmHelp* w = frmHelp::Instance();
  ASSERT_NE(w, nullptr);
  auto* back = w->findChild<QPushButton*>(u"cmdBack"_s);
  auto* forward = w->findChild<QPushButton*>(u"cmdForward"_s);
  EXPECT_FALSE(back->isEnabled());
  EXPECT_FALSE(forward->isEnabled());

  auto* tree = w->findChild<QTreeWidget*>(u"tvwContents"_s);
  ClickLink(u"odds.html"_s);
  EXPECT_EQ(Shown(), u"odds.html"_s);
  EXPECT_EQ(w->windowTitle(), u"ユーザー マニュアル - オッズと投票配分計算"_s);
  ASSERT_NE(tree->currentItem(), nullptr);
  EXPECT_EQ(tree->currentItem()->text(0), u"オッズと投票配分計算"_s);
  EXPECT_TRUE(back->isEnabled());
  ClickLink(u"explain.html"_s);
  EXPECT_EQ(Shown(), u"explain.html"_s);

  Click("cmdBack");
  EXPECT_EQ(Shown(), u"odds.html"_s);
  Click("cmdBack");
  EXPECT_EQ(Shown(), u"index.html"_s);
  EXPECT_FALSE(back->isEnabled());
  EXPECT_TRUE(forward->isEnabled());
  Click("cmdForward");
  EXPECT_EQ(Shown(), u"odds.html"_s);

  // The contents: the guide's sections with their pages, as the index lists them.
  QTreeWidgetItem* odds = tree->currentItem();
  ASSERT_NE(odds, nullptr);
  EXPECT_EQ(odds->text(0), u"オッズと投票配分計算"_s);
  ASSERT_NE(odds->parent(), nullptr);
  EXPECT_EQ(odds->parent()->text(0), u"画面"_s);
  const QList<QTreeWidgetItem*> found =
      tree->findItems(u"予想結果分析（予想の検証）と予想検索"_s, Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(found.size(), 1);
  tree->scrollToItem(found[0]);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found[0]).center());
  EXPECT_EQ(Shown(), u"backtest.html"_s);
  Click("cmdHome");
  EXPECT_EQ(Shown(), u"index.html"_s);
  ExpectNoBrowser();
  EXPECT_EQ(messages_, QStringList());
}

// The text of each page without tags, as a reader sees it.
QString PageText(const QString& page) {
  QFile file(GuideFolder() + u'/' + page);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  QTextDocument doc;
  doc.setHtml(QString::fromUtf8(file.readAll()));
  return doc.toPlainText();
}

// The search lists every page that holds the words, full-width or
// half-width, upper or lower case; a page found opens with the words
// selected, and the next place follows.
TEST_F(HelpGuideTest, TheSearchFindsThePagesThatHoldTheWords) {
  OpenMain();
  main_->ExecuteMenu(u"HelpTopic"_s);
  frmHelp* w = frmHelp::Instance();
  ASSERT_NE(w, nullptr);
  auto* box = w->findChild<QLineEdit*>(u"txtSearch"_s);
  auto* list = w->findChild<QListWidget*>(u"lstFound"_s);

  // "ｆ１" finds the pages that say "F1".
  QStringList expected;
  for (const frmHelp::Entry& e : frmHelp::Contents(GuideFolder())) {
    if (PageText(e.page).contains(u"F1"_s)) expected << e.page;
  }
  ASSERT_GE(expected.size(), 2);
  box->setText(u"ｆ１"_s);
  Click("cmdSearch");
  QStringList pages;
  for (int i = 0; i < list->count(); ++i) pages << list->item(i)->data(Qt::UserRole).toString();
  EXPECT_EQ(pages, expected);
  EXPECT_EQ(w->findChild<QLabel*>(u"lblFound"_s)->text(),
            u"「ｆ１」を含むページ： "_s + QString::number(expected.size()) + u"件"_s);

  // A page found: opened with the word selected, then its next place.
  box->setText(u"対数尤度"_s);
  QTest::keyClick(box, Qt::Key_Return);
  QListWidgetItem* learn = nullptr;
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->data(Qt::UserRole).toString() == u"learn.html"_s) learn = list->item(i);
  }
  ASSERT_NE(learn, nullptr);
  const QString page = u"learn.html"_s;
  const int places = static_cast<int>(PageText(page).count(u"対数尤度"_s));
  EXPECT_EQ(learn->text(),
            u"学習と予想エンジン（対数尤度・較正表）（"_s + QString::number(places) + u"か所）"_s);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(learn).center());
  EXPECT_EQ(Shown(), page);
  QTextCursor first = Browser()->textCursor();
  EXPECT_EQ(first.selectedText(), u"対数尤度"_s);
  ASSERT_GE(places, 2);
  Click("cmdFindNext");
  EXPECT_EQ(Browser()->textCursor().selectedText(), u"対数尤度"_s);
  EXPECT_GT(Browser()->textCursor().selectionStart(), first.selectionStart());

  box->setText(u"存在しない語句ＸＹＺ"_s);
  Click("cmdSearch");
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(w->findChild<QLabel*>(u"lblFound"_s)->text(),
            u"「存在しない語句ＸＹＺ」を含むページはありません。"_s);
  ExpectNoBrowser();
}

// "ブラウザーで開く" hands the page shown to the desktop; where the desktop
// has no browser, the program says so with the page's path.
TEST_F(HelpGuideTest, OpenInTheBrowserIsAChoice) {
  OpenMain();
  TestView::Open(u"frmMember"_s, u"frmMember"_s);
  main_->activateWindow();
  QTest::keyClick(main_, Qt::Key_F1);
  ASSERT_EQ(Shown(), u"racer.html"_s);
  Click("cmdBrowser");
  EXPECT_EQ(opened_, QStringList{Page(u"racer.html"_s)});
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].startsWith(u"ページを開けませんでした。"_s)) << messages_[0].toStdString();
  EXPECT_TRUE(messages_[0].endsWith(Page(u"racer.html"_s))) << messages_[0].toStdString();
  EXPECT_EQ(buttons_, QList<qint32>{vbExclamation});

  // With a browser, the page goes to it and nothing is said.
  basMenu::SetShellHook([this](const QString& target) { opened_ << target; });
  opened_.clear();
  messages_.clear();
  Click("cmdBrowser");
  EXPECT_EQ(opened_, QStringList{Page(u"racer.html"_s)});
  EXPECT_EQ(messages_, QStringList());
}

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
                                         u"に保存されているレースだけを集計します"},
                             // The explanations: how the table adds up, and what it says
                             // instead of values.
                             PageMention{"explain.html", u"基準＋各項目＝合計"},
                             PageMention{"explain.html", u"「展示後の予想：展示前」"},
                             PageMention{"explain.html", u"「学習モデルがありません」"},
                             PageMention{"odds.html", u"「予想根拠」タブ"},
                             // The learning dialog's figures, as it heads them.
                             PageMention{"learn.html", u"「対数尤度」"},
                             PageMention{"learn.html", u"「予想１着率」"},
                             PageMention{"learn.html", u"「艇数」"},
                             // Its table beside the market, as it heads it.
                             PageMention{"learn.html", u"「返還除く」"},
                             PageMention{"learn.html", u"「市場」の行"}));

// The guide names the model file as the program writes it, beside the
// database and after its name, and no longer a shared file.
TEST(HelpPages, TheModelFileIsNamedAsTheProgramWritesIt) {
  const QString name = QFileInfo(basYosoLearn::ModelFilePath(u"/data/DezaZavo.mdb"_s)).fileName();
  for (const char* page : {"learn.html", "prediction.html"}) {
    QFile file(GuideFolder() + u'/' + QString::fromLatin1(page));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(html.contains(name)) << page;
    EXPECT_FALSE(html.contains(u"の <code>YosoLearn.txt</code> に保存"_s)) << page;
  }
}

}  // namespace

#include "helpguide_test.moc"

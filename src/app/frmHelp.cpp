/*
 * Shows the guide's pages in one reusable window and keeps title, contents tree and search in step
 * with the page. ShowPage makes or reuses the window held in g_window and hands it to the right
 * owner; the constructor reads the help folder, builds the widgets and fills the tree from
 * Contents. Choices from the tree, the search list, the contents button and links inside the guide
 * go through Open, while back and forward move through the browser's own history; either way
 * SourceChanged follows. Search and FindWord compare folded text, and word_ carries the last
 * search from one to the other.
 */
#include "app/frmHelp.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "app/helpfolder.h"
#include "common/basMenu.h"
#include "common/childform.h"
#include "platform/ui.h"

using namespace Qt::StringLiterals;

namespace {

// Becomes null by itself when the window is destroyed, which WA_DeleteOnClose brings about on
// closing; ShowPage then makes a new one.
QPointer<frmHelp> g_window;

// The guide's name that ends every page's title.
QString TitleSuffix() { return u" - Vantorel ユーザー マニュアル"_s; }

QString WithoutSuffix(QString title) {
  if (title.endsWith(TitleSuffix())) title.chop(TitleSuffix().size());
  return title;
}

// A page that cannot be opened reads as empty text, which gives an empty title in TitleOf and no
// hits in Search.
QString ReadPage(const QString& strPath) {
  QFile file(strPath);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

// Without a title element captured(1) is empty and so is the result. Going through an HTML
// fragment turns character entities into the characters they name.
QString TitleOf(const QString& html) {
  static const QRegularExpression title(u"<title>(.*?)</title>"_s,
                                        QRegularExpression::DotMatchesEverythingOption);
  return WithoutSuffix(
      QTextDocumentFragment::fromHtml(title.match(html).captured(1)).toPlainText().trimmed());
}

// The text as the search compares it: full-width Latin letters, digits and
// signs as their half-width forms, letters without case. Each character
// stays one character, so that places found in it are places of the text.
QString Fold(const QString& text) {
  QString s = text;
  for (QChar& c : s) {
    const char16_t u = c.unicode();
    // U+FF01 to U+FF5E stand in the order of ASCII 0x21 to 0x7E: the full-width A, U+FF21, becomes
    // 0x41 and is then folded to a small a. The ideographic space, U+3000, lies outside that range
    // and is handled apart.
    if (u >= 0xFF01 && u <= 0xFF5E) c = QChar(static_cast<char16_t>(u - 0xFF01 + 0x21));
    if (u == 0x3000) c = QChar(u' ');
  }
  for (QChar& c : s) c = c.toCaseFolded();
  return s;
}

// Counts places that do not overlap: "aa" is found twice in "aaaa". `word` must not be empty, as
// the loop would then stay at one place for good; Search returns before it could pass one.
int CountOf(const QString& folded, const QString& word) {
  int n = 0;
  for (qsizetype at = folded.indexOf(word); at >= 0; at = folded.indexOf(word, at + word.size())) ++n;
  return n;
}

}  // namespace

// Walks headings and links in one pass, in the order they stand, so each link takes the last
// heading read before it; links ahead of the first heading get an empty section. When the index
// page cannot be read, the list holds just its own entry, with an empty title.
std::vector<frmHelp::Entry> frmHelp::Contents(const QString& strFolder) {
  std::vector<Entry> entries;
  const QString index = QString::fromUtf16(helpguide::kIndexPage);
  const QString html = ReadPage(strFolder + u'/' + index);
  entries.push_back({QString(), index, TitleOf(html)});
  // The href part accepts no "#", so a link to a place inside a page does not match and adds no
  // entry.
  static const QRegularExpression item(uR"re(<h2>(.*?)</h2>|<a href="([^"#]+)">(.*?)</a>)re"_s,
                                       QRegularExpression::DotMatchesEverythingOption);
  QString section;
  for (auto it = item.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (!m.captured(1).isEmpty()) {
      section = QTextDocumentFragment::fromHtml(m.captured(1)).toPlainText().trimmed();
      continue;
    }
    const QString page = m.captured(2);
    // Leaves out web addresses and files of other folders, which hold a slash or a colon. An empty
    // heading ends here too, as it has no page.
    if (!page.endsWith(u".html"_s) || page.contains(u'/') || page.contains(u':')) continue;
    bool seen = false;
    // The first link to a page decides its section and title. The index page is in the list from
    // the start, so a link back to it is skipped as well.
    for (const Entry& e : entries) seen = seen || e.page == page;
    if (seen) continue;
    entries.push_back(
        {section, page, QTextDocumentFragment::fromHtml(m.captured(3)).toPlainText().trimmed()});
  }
  return entries;
}

std::vector<frmHelp::Hit> frmHelp::Search(const QString& strFolder, const std::vector<Entry>& entries,
                                          const QString& strWord) {
  std::vector<Hit> hits;
  const QString word = Fold(strWord.trimmed());
  if (word.isEmpty()) return hits;
  for (const Entry& e : entries) {
    // Rendering to a document drops the tags and resolves entities, so a word is looked for in
    // what the reader sees and not in the markup.
    QTextDocument doc;
    doc.setHtml(ReadPage(strFolder + u'/' + e.page));
    const int n = CountOf(Fold(doc.toPlainText()), word);
    if (n > 0) hits.push_back({e, n});
  }
  return hits;
}

frmHelp* frmHelp::Instance() { return g_window.data(); }

frmHelp* frmHelp::ShowPage(const QString& strPage) {
  // A modal dialog blocks every window but its own: in front of one, the
  // window is the dialog's.
  QWidget* owner = QApplication::activeModalWidget();
  if (owner == nullptr) owner = ChildFormHost::MainWidget();
  if (g_window && g_window->parentWidget() != owner) {
    const QRect place = g_window->geometry();
    // setParent hides the window and may move it: the place is put back here, and the show()
    // further down brings it up again.
    g_window->setParent(owner, Qt::Window);
    g_window->setGeometry(place);
  }
  if (!g_window) g_window = new frmHelp(owner);
  frmHelp* w = g_window.data();
  // When the dialog ends, the window goes back to the main window and stays
  // open.
  if (auto* dialog = qobject_cast<QDialog*>(owner)) {
    // ShowPage can connect the same dialog several times; once the first call has moved the
    // window, its parent differs and the others return. The move also keeps the window alive,
    // since as a child it would be deleted with the dialog. With `w` as context, the connection
    // ends if the window goes first.
    QObject::connect(dialog, &QDialog::finished, w, [w, dialog] {
      if (w->parentWidget() != dialog) return;
      const QRect place = w->geometry();
      const bool shown = w->isVisible();
      w->setParent(ChildFormHost::MainWidget(), Qt::Window);
      w->setGeometry(place);
      if (shown) w->show();
    });
  }
  w->Open(QUrl::fromLocalFile(QFileInfo(w->folder_ + u'/' + strPage).absoluteFilePath()));
  if (w->isMinimized()) w->showNormal();
  w->show();
  w->raise();
  w->activateWindow();
  return w;
}

frmHelp::frmHelp(QWidget* parent) : QWidget(parent, Qt::Window), folder_(helpguide::HelpFolder()) {
  setObjectName(u"frmHelp"_s);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(u"ユーザー マニュアル"_s);
  setFont(vt::DialogFont());
  resize(vt::TwipsToPixels(14800), vt::TwipsToPixels(10000));

  auto* top = new QHBoxLayout;
  auto button = [this, top](const QString& name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    top->addWidget(b);
    return b;
  };
  cmdBack_ = button(u"cmdBack"_s, u"← 戻る"_s);
  cmdForward_ = button(u"cmdForward"_s, u"進む →"_s);
  cmdHome_ = button(u"cmdHome"_s, u"目次"_s);
  top->addStretch(1);
  cmdBrowser_ = button(u"cmdBrowser"_s, u"ブラウザーで開く"_s);
  cmdBrowser_->setToolTip(u"表示中のページをブラウザーで開きます"_s);
  cmdBack_->setEnabled(false);
  cmdForward_->setEnabled(false);

  tabNav_ = new QTabWidget(this);
  tabNav_->setObjectName(u"tabNav"_s);
  tvwContents_ = new QTreeWidget(tabNav_);
  tvwContents_->setObjectName(u"tvwContents"_s);
  tvwContents_->setHeaderHidden(true);
  tabNav_->addTab(tvwContents_, u"目次"_s);

  auto* search = new QWidget(tabNav_);
  auto* searchLayout = new QVBoxLayout(search);
  auto* searchRow = new QHBoxLayout;
  txtSearch_ = new QLineEdit(search);
  txtSearch_->setObjectName(u"txtSearch"_s);
  txtSearch_->setPlaceholderText(u"探す語句"_s);
  cmdSearch_ = new QPushButton(u"検索"_s, search);
  cmdSearch_->setObjectName(u"cmdSearch"_s);
  cmdSearch_->setAutoDefault(false);
  searchRow->addWidget(txtSearch_, 1);
  searchRow->addWidget(cmdSearch_);
  searchLayout->addLayout(searchRow);
  lblFound_ = new QLabel(search);
  lblFound_->setObjectName(u"lblFound"_s);
  lblFound_->setWordWrap(true);
  searchLayout->addWidget(lblFound_);
  lstFound_ = new QListWidget(search);
  lstFound_->setObjectName(u"lstFound"_s);
  searchLayout->addWidget(lstFound_, 1);
  cmdFindNext_ = new QPushButton(u"ページ内の次の語句"_s, search);
  cmdFindNext_->setObjectName(u"cmdFindNext"_s);
  cmdFindNext_->setAutoDefault(false);
  cmdFindNext_->setEnabled(false);
  searchLayout->addWidget(cmdFindNext_);
  tabNav_->addTab(search, u"検索"_s);

  txtPage_ = new QTextBrowser(this);
  txtPage_->setObjectName(u"txtPage"_s);
  // Every link is followed here: the guide's pages in the window, the rest
  // in the browser.
  txtPage_->setOpenLinks(false);
  txtPage_->setOpenExternalLinks(false);
  txtPage_->setSearchPaths({folder_});

  auto* split = new QSplitter(Qt::Horizontal, this);
  split->setObjectName(u"splPage"_s);
  split->addWidget(tabNav_);
  split->addWidget(txtPage_);
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  split->setSizes({vt::TwipsToPixels(4400), vt::TwipsToPixels(10000)});

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(split, 1);

  connect(cmdBack_, &QPushButton::clicked, txtPage_, &QTextBrowser::backward);
  connect(cmdForward_, &QPushButton::clicked, txtPage_, &QTextBrowser::forward);
  connect(cmdHome_, &QPushButton::clicked, this, [this] {
    Open(QUrl::fromLocalFile(
        QFileInfo(folder_ + u'/' + QString::fromUtf16(helpguide::kIndexPage)).absoluteFilePath()));
  });
  connect(cmdBrowser_, &QPushButton::clicked, this, &frmHelp::cmdBrowser_Click);
  connect(txtPage_, &QTextBrowser::backwardAvailable, cmdBack_, &QPushButton::setEnabled);
  connect(txtPage_, &QTextBrowser::forwardAvailable, cmdForward_, &QPushButton::setEnabled);
  connect(txtPage_, &QTextBrowser::anchorClicked, this, &frmHelp::Link_Click);
  connect(txtPage_, &QTextBrowser::sourceChanged, this, &frmHelp::SourceChanged);
  // A section's heading opens nothing.
  const auto openItem = [this](QTreeWidgetItem* item) {
    const QString page = item->data(0, Qt::UserRole).toString();
    if (!page.isEmpty()) Open(QUrl::fromLocalFile(QFileInfo(folder_ + u'/' + page).absoluteFilePath()));
  };
  // One click can send both signals, depending on the desktop's click setting; the second Open
  // then finds the page already shown and loads nothing.
  connect(tvwContents_, &QTreeWidget::itemActivated, this, openItem);
  connect(tvwContents_, &QTreeWidget::itemClicked, this, openItem);
  connect(txtSearch_, &QLineEdit::returnPressed, this, &frmHelp::cmdSearch_Click);
  connect(cmdSearch_, &QPushButton::clicked, this, &frmHelp::cmdSearch_Click);
  connect(lstFound_, &QListWidget::itemActivated, this, &frmHelp::lstFound_Click);
  connect(lstFound_, &QListWidget::itemClicked, this, &frmHelp::lstFound_Click);
  connect(cmdFindNext_, &QPushButton::clicked, this, &frmHelp::cmdFindNext_Click);
  // The keys of a browser: Alt+← and Alt+→, Ctrl+F to search, F3 the next place.
  connect(new QShortcut(QKeySequence::Back, this), &QShortcut::activated, txtPage_, &QTextBrowser::backward);
  connect(new QShortcut(QKeySequence::Forward, this), &QShortcut::activated, txtPage_,
          &QTextBrowser::forward);
  connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this, [this] {
    tabNav_->setCurrentIndex(1);
    txtSearch_->setFocus();
    txtSearch_->selectAll();
  });
  connect(new QShortcut(QKeySequence::FindNext, this), &QShortcut::activated, this,
          &frmHelp::cmdFindNext_Click);
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);

  // Needs the tree built above. It fills contents_ as well, the list of pages the search goes
  // through.
  FillContents();
}

void frmHelp::FillContents() {
  contents_ = Contents(folder_);
  tvwContents_->clear();
  QTreeWidgetItem* parent = nullptr;
  QString section;
  for (const Entry& e : contents_) {
    if (e.section.isEmpty()) {
      auto* item = new QTreeWidgetItem(tvwContents_, {e.title});
      item->setData(0, Qt::UserRole, e.page);
      item->setToolTip(0, e.title);
      continue;
    }
    // A new heading starts whenever the section differs from that of the entry before, so a
    // section that comes back later in the index gets a second heading.
    if (parent == nullptr || e.section != section) {
      section = e.section;
      parent = new QTreeWidgetItem(tvwContents_, {section});
      // Enabled but not selectable, and without a page in its data, so openItem passes it by.
      parent->setFlags(Qt::ItemIsEnabled);
      parent->setExpanded(true);
    }
    auto* item = new QTreeWidgetItem(parent, {e.title});
    item->setData(0, Qt::UserRole, e.page);
    item->setToolTip(0, e.title);
  }
  tvwContents_->expandAll();
}

QString frmHelp::Page() const {
  const QUrl source = txtPage_->source();
  return source.isEmpty() ? QString() : QFileInfo(source.toLocalFile()).fileName();
}

QString frmHelp::PageTitle() const { return WithoutSuffix(txtPage_->documentTitle()); }

void frmHelp::Open(const QUrl& url) {
  // The comparison includes the fragment, so a page and a place inside it count as different. For
  // the very same address nothing is loaded, and SourceChanged is called by hand to bring the
  // title and the tree's selection back in step.
  if (txtPage_->source().matches(url, QUrl::None)) {
    txtPage_->scrollToAnchor(url.fragment());
    SourceChanged(url);
    return;
  }
  txtPage_->setSource(url, QTextDocument::HtmlResource);
}

void frmHelp::Link_Click(const QUrl& url) {
  const QUrl target = txtPage_->source().resolved(url);
  // A guide page is a local file that lies directly in the help folder and exists. A link to a
  // missing page or into a subfolder therefore goes to OpenUrl. The link was resolved first, so a
  // bare fragment counts as the page shown.
  const bool guide =
      target.isLocalFile() &&
      QFileInfo(target.toLocalFile()).absolutePath() == QFileInfo(folder_).absoluteFilePath() &&
      QFileInfo(target.toLocalFile()).isFile();
  if (guide) {
    Open(target);
  } else {
    basMenu::OpenUrl(target.isLocalFile() ? target.toLocalFile() : target.toString());
  }
}

void frmHelp::SourceChanged(const QUrl& url) {
  // "ユーザー マニュアル - <the page>"; the contents, whose title is the
  // guide's own name, under that name alone.
  const QString title = PageTitle();
  const QString guide = u"ユーザー マニュアル"_s;
  setWindowTitle(title.isEmpty() ? guide : title.contains(guide) ? title : guide + u" - "_s + title);
  // The contents follow the page shown (which source() gives only once the
  // browser has put it in its history).
  const QString page = QFileInfo(url.toLocalFile()).fileName();
  // Headings carry an empty page name and do not match; a page outside the contents leaves the
  // selection as it was.
  for (QTreeWidgetItemIterator it(tvwContents_); *it; ++it) {
    if ((*it)->data(0, Qt::UserRole).toString() == page) {
      const QSignalBlocker block(tvwContents_);
      tvwContents_->setCurrentItem(*it);
      break;
    }
  }
  cmdFindNext_->setEnabled(!word_.isEmpty());
}

void frmHelp::cmdSearch_Click() {
  lstFound_->clear();
  word_ = txtSearch_->text().trimmed();
  // An empty word gives no hits, so searching for nothing clears the old list and, through word_,
  // stops the button and F3.
  found_ = Search(folder_, contents_, word_);
  if (word_.isEmpty()) {
    lblFound_->setText(u"探す語句を入力してください。"_s);
  } else if (found_.empty()) {
    lblFound_->setText(u"「"_s + word_ + u"」を含むページはありません。"_s);
  } else {
    lblFound_->setText(u"「"_s + word_ + u"」を含むページ： "_s + QString::number(found_.size()) + u"件"_s);
  }
  for (const Hit& h : found_) {
    auto* item =
        new QListWidgetItem(h.entry.title + u"（"_s + QString::number(h.count) + u"か所）"_s, lstFound_);
    item->setData(Qt::UserRole, h.entry.page);
  }
  cmdFindNext_->setEnabled(!word_.isEmpty());
}

void frmHelp::lstFound_Click() {
  const QListWidgetItem* item = lstFound_->currentItem();
  if (item == nullptr) return;
  Open(QUrl::fromLocalFile(
      QFileInfo(folder_ + u'/' + item->data(Qt::UserRole).toString()).absoluteFilePath()));
  // setSource loads the page before it returns, so the first place is looked for in the new
  // document.
  FindWord(true);
}

void frmHelp::cmdFindNext_Click() {
  // F3 gets here even while the button is disabled.
  if (word_.isEmpty()) return;
  // After the last place, from the top again.
  if (!FindWord(false)) FindWord(true);
}

bool frmHelp::FindWord(bool blnFromTop) {
  const QString word = Fold(word_);
  if (word.isEmpty()) return false;
  // The document's own characters, one per place of the cursor.
  const QString text = Fold(txtPage_->document()->toRawText());
  // selectionEnd() lies just behind the last place: after a two-character word selected at 10 the
  // search goes on at 12, the same stepping as in CountOf. Without a selection it is the cursor's
  // position.
  const qsizetype from = blnFromTop ? 0 : txtPage_->textCursor().selectionEnd();
  const qsizetype at = text.indexOf(word, from);
  if (at < 0) return false;
  QTextCursor cursor(txtPage_->document());
  // An index in the folded text is valid here because Fold keeps one character for one. This call
  // sets the anchor, and KeepAnchor below stretches the selection that the next search starts
  // from.
  cursor.setPosition(static_cast<int>(at));
  cursor.setPosition(static_cast<int>(at + word.size()), QTextCursor::KeepAnchor);
  txtPage_->setTextCursor(cursor);
  txtPage_->ensureCursorVisible();
  return true;
}

void frmHelp::cmdBrowser_Click() {
  // Empty until a page has been opened; toLocalFile() below drops the fragment, so only the file
  // itself is passed on.
  const QUrl source = txtPage_->source();
  if (source.isEmpty()) return;
  basMenu::OpenUrl(source.toLocalFile());
}

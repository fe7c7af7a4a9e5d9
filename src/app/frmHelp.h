#pragma once
// frmHelp: the user guide shown inside the program, so that a machine
// without a browser has its help too. Qt's rich-text browser shows the
// guide's pages (the HTML of the help folder, helpguide.h); beside it the
// contents (the sections and pages of the guide's index page, in its
// order) and a search through every page. Links between the pages open in
// the window, with back and forward; a link that leaves the guide, and the
// button "ブラウザーで開く" for the page shown, go to the desktop's browser
// (basMenu::OpenUrl, which says so where there is none).
//
// One window at a time: F1 and the help menu show it on the page asked
// for. While a modal dialog is in front, the window belongs to the dialog,
// which would otherwise block it.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;

class frmHelp : public QWidget {
  Q_OBJECT

 public:
  // Shows the window on `strPage` (a file name of the help folder, e.g.
  // "odds.html"), in front, making it first. Returns the window.
  static frmHelp* ShowPage(const QString& strPage);
  // The window while it exists, else nullptr.
  static frmHelp* Instance();

  // The file name of the page shown ("odds.html"), "" before any.
  QString Page() const;
  // The title of the page shown, without the guide's name.
  QString PageTitle() const;

  // A page of the guide as it appears in the contents and the search: its
  // file name and title.
  struct Entry {
    QString section;  // the heading of the contents it stands under ("" the guide's top)
    QString page;
    QString title;
  };
  // The guide's pages in the order of its index page: the index page
  // itself first, then every page it links to, once each.
  static std::vector<Entry> Contents(const QString& strFolder);
  // The pages of `entries` whose text (without tags) holds `strWord`,
  // ignoring case and the width of Latin letters and digits, with the
  // number of times it appears; in the order given.
  struct Hit {
    Entry entry;
    int count = 0;
  };
  static std::vector<Hit> Search(const QString& strFolder, const std::vector<Entry>& entries,
                                 const QString& strWord);

 private:
  explicit frmHelp(QWidget* parent);
  void Open(const QUrl& url);
  void Link_Click(const QUrl& url);
  void SourceChanged(const QUrl& url);
  void cmdSearch_Click();
  void lstFound_Click();
  void cmdFindNext_Click();
  void cmdBrowser_Click();
  void FillContents();
  // Selects the next place of the word searched for in the page, from the
  // top when `blnFromTop`. False when there is none.
  bool FindWord(bool blnFromTop);

  QString folder_;
  std::vector<Entry> contents_;
  std::vector<Hit> found_;
  QString word_;

  QPushButton* cmdBack_ = nullptr;
  QPushButton* cmdForward_ = nullptr;
  QPushButton* cmdHome_ = nullptr;
  QPushButton* cmdBrowser_ = nullptr;
  QTabWidget* tabNav_ = nullptr;
  QTreeWidget* tvwContents_ = nullptr;
  QLineEdit* txtSearch_ = nullptr;
  QPushButton* cmdSearch_ = nullptr;
  QListWidget* lstFound_ = nullptr;
  QLabel* lblFound_ = nullptr;
  QPushButton* cmdFindNext_ = nullptr;
  QTextBrowser* txtPage_ = nullptr;
};

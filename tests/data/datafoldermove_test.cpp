// The one-time move of a data folder of a version before 3.00, and its
// window.
#include "data/datafoldermove.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include "common/basRegistry.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "data/frmUpgrade.h"
#include "platform/vberror.h"
#include "support/settings_sandbox.h"

namespace {

using basRegistry::HKEY_CURRENT_USER;
// Sees a window the moment it is shown (the move's window closes itself as
// soon as its work is done).
class ShowWatch : public QObject {
 public:
  // Filters the events of the whole application, because the window doesn't exist yet when the
  // watch is set up. The action may hold references to the test's locals, so the watch must not
  // outlive them.
  ShowWatch(const QString& name, std::function<void(QWidget*)> act) : name_(name), act_(std::move(act)) {
    qApp->installEventFilter(this);
  }
  ~ShowWatch() override { qApp->removeEventFilter(this); }
  // Runs before the widget handles the event, so the action sees what was set before showing.
  // Returning false lets the event go on to the window.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && o->objectName() == name_) act_(static_cast<QWidget*>(o));
    return false;
  }

 private:
  QString name_;
  std::function<void(QWidget*)> act_;
};

// Gives each test an old and a new folder inside the settings sandbox. Tests fill them with files
// of chosen ages, run the move and compare contents, label texts and messages.
class DataFolderMoveTest : public testing::Test {
 protected:
  void SetUp() override {
    // Both paths end in a slash, as the tests append file names to them directly.
    old_ = sandbox_.Path(QStringLiteral("usr-share/Vantorel/"));
    new_ = sandbox_.Path(QStringLiteral("data/Vantorel/"));
    QDir().mkpath(old_);
    QDir().mkpath(new_);
    // Answers every message box with OK at once, so none waits for a user, and records it for the
    // test.
    frmMsgBox::SetHook([this](const QString& m, qint32 b, const QString&) {
      messages_.append({m, b});
      return vbOK;
    });
  }
  // The hook holds a pointer to this fixture and must be gone before the fixture is.
  void TearDown() override { frmMsgBox::SetHook({}); }

  // The age decides which of two files with the same name is newer: 7200 means changed two hours
  // ago, and a negative age lies in the future.
  void Write(const QString& path, const QByteArray& bytes, int ageSeconds = 3600) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    // Bytes still buffered would be written on closing and would set the modification time back to
    // now, so they go out before the time is set.
    f.flush();
    f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
  }
  // A download, a photo and the folder's own files, and their contents.
  static constexpr const char* kFiles[] = {"Download/R20240101.vtd", "Image/4012.jpg", "DezaZavo.mdb",
                                           "Security.mdw", "Theory.ini"};
  // Matches kFiles by position; the loop in WriteOldFolder and the comparisons with NewFolder rely
  // on that.
  inline static const QList<QByteArray> kContents = {"archive", "photo", "database", "workgroup", "theory"};
  void WriteOldFolder() {
    for (int i = 0; i < 5; ++i) Write(old_ + QString::fromLatin1(kFiles[i]), kContents[i]);
  }
  // What those files hold in the new folder.
  QList<QByteArray> NewFolder() const {
    QList<QByteArray> out;
    for (const char* name : kFiles) out << Read(new_ + QString::fromLatin1(name));
    return out;
  }
  static QByteArray Read(const QString& path) {
    QFile f(path);
    // A file that can't be opened gives a text of its own, so it can't be mistaken for an empty
    // one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
  }
  // Collects each label text in shown_, in the order the move reports it. Without a list, the
  // files left behind aren't passed on to the test.
  void Move(QStringList* kept = nullptr) {
    datafoldermove::MoveDataFolder(
        old_, new_, [this](const QString& t) { shown_ << t; }, kept);
  }

  SettingsSandbox sandbox_;
  QString old_, new_;
  QStringList shown_;
  // Text and second argument of each message box, in the order they appeared.
  QList<std::pair<QString, qint32>> messages_;
};

TEST_F(DataFolderMoveTest, MovesDownloadsPhotosAndTheFolderItselfThenRemovesTheOldFolders) {
  WriteOldFolder();
  // Set after writing, since the file couldn't be opened for writing afterwards. Being read-only
  // must not keep it from being moved or its folder from being removed.
  QFile::setPermissions(old_ + QStringLiteral("Theory.ini"), QFileDevice::ReadOwner);  // read-only

  Move();
  EXPECT_EQ(NewFolder(), kContents);
  EXPECT_FALSE(QFileInfo::exists(old_));
  // No work file is left behind.
  EXPECT_EQ(QDir(new_).entryList(QDir::Files | QDir::Hidden).size(), 3);
  // The window's file label: each name, then ":  " after each folder (the
  // folder's own files in the order the file system lists them).
  ASSERT_EQ(shown_.size(), 7);
  // Five files and three closing texts would make eight, but seven are shown: Security.mdw arrives
  // in the new folder without being named here.
  EXPECT_EQ(shown_.mid(0, 4), (QStringList{QStringLiteral(":  R20240101.vtd"), QStringLiteral(":  "),
                                           QStringLiteral(":  4012.jpg"), QStringLiteral(":  ")}));
  QStringList own = shown_.mid(4, 2);
  own.sort();
  EXPECT_EQ(own, (QStringList{QStringLiteral(":  DezaZavo.mdb"), QStringLiteral(":  Theory.ini")}));
  EXPECT_EQ(shown_[6], QStringLiteral(":  "));
}

// Download and Image are created in the new place even when there is nothing to put in them.
TEST_F(DataFolderMoveTest, OldFolderWithoutSubfoldersStillGivesTheNewOnes) {
  Write(old_ + QStringLiteral("DezaZavo.mdb"), "database");
  Move();
  EXPECT_TRUE(QFileInfo(new_ + QStringLiteral("Download")).isDir());
  EXPECT_TRUE(QFileInfo(new_ + QStringLiteral("Image")).isDir());
  EXPECT_FALSE(QFileInfo::exists(old_));
}

TEST_F(DataFolderMoveTest, AnOlderFileInTheNewFolderIsReplacedANewerOneIsKept) {
  // The old database is two hours old and its rival two and a half, so the old one wins. For
  // Theory.ini the rival is one minute old and stays.
  Write(old_ + QStringLiteral("DezaZavo.mdb"), "old database", 7200);
  Write(new_ + QStringLiteral("DezaZavo.mdb"), "older copy", 9000);
  Write(old_ + QStringLiteral("Theory.ini"), "old theory", 7200);
  Write(new_ + QStringLiteral("Theory.ini"), "newer theory", 60);

  QStringList kept;
  Move(&kept);
  EXPECT_EQ(Read(new_ + QStringLiteral("DezaZavo.mdb")), "old database");
  EXPECT_EQ(Read(new_ + QStringLiteral("Theory.ini")), "newer theory");
  // The old file is not lost: it stays where it was, and so does its folder.
  EXPECT_EQ(Read(old_ + QStringLiteral("Theory.ini")), "old theory");
  // Files left behind are reported by their full path in the old folder.
  EXPECT_EQ(kept, QStringList{old_ + QStringLiteral("Theory.ini")});
  EXPECT_TRUE(QFileInfo(old_).isDir());
  // The moved database is gone from the old folder, so only the file that was kept holds the
  // folder back.
  EXPECT_FALSE(QFileInfo::exists(old_ + QStringLiteral("DezaZavo.mdb")));
}

// The new folder is the old one under another name (a link to it): every
// file is already where it belongs and stays whole.
TEST_F(DataFolderMoveTest, ANewFolderThatIsTheOldOneKeepsEveryFile) {
  WriteOldFolder();
  // SetUp made this folder. It has to go before a link can take its name, and rmdir works because
  // it is still empty.
  ASSERT_TRUE(QDir().rmdir(new_));
  // The trailing slash is cut off, as a link can't be created under a name that ends in one.
  ASSERT_TRUE(QFile::link(old_, new_.chopped(1)));

  Move();
  EXPECT_EQ(NewFolder(), kContents);
  // Source and target are the same file here, so removing the source after a copy would destroy
  // the only one.
  EXPECT_EQ(QDir(old_).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// Only files directly in the old folder, in Download and in Image are moved, and hidden ones not
// even there. Whatever remains keeps its folder from being removed.
TEST_F(DataFolderMoveTest, SubfoldersAndHiddenFilesStayAndKeepTheOldFolder) {
  Write(old_ + QStringLiteral("Backup/DezaZavo.mdb"), "backup");
  Write(old_ + QStringLiteral("Image/.thumbs"), "hidden");
  Write(old_ + QStringLiteral("DezaZavo.mdb"), "database");
  Move();
  EXPECT_EQ(Read(old_ + QStringLiteral("Backup/DezaZavo.mdb")), "backup");
  EXPECT_EQ(Read(old_ + QStringLiteral("Image/.thumbs")), "hidden");
  EXPECT_FALSE(QFileInfo::exists(new_ + QStringLiteral("Backup")));
  EXPECT_FALSE(QFileInfo::exists(new_ + QStringLiteral("Image/.thumbs")));
  EXPECT_EQ(Read(new_ + QStringLiteral("DezaZavo.mdb")), "database");
}

TEST_F(DataFolderMoveTest, AFileThatCannotBePutInPlaceStopsTheMoveAndStaysWhereItWas) {
  // A folder of the file's name stands in the new place.
  Write(old_ + QStringLiteral("A.mdb"), "a", -3600);
  // The old file is dated an hour ahead, so it is newer than this folder and the move has to try
  // to replace it. If it were older, it could simply be left behind without an error.
  QDir().mkpath(new_ + QStringLiteral("A.mdb"));
  try {
    Move();
    FAIL() << "no error";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrPathFileAccess);
    EXPECT_TRUE(e.Description().contains(new_ + QStringLiteral("A.mdb"))) << e.what();
  }
  EXPECT_EQ(Read(old_ + QStringLiteral("A.mdb")), "a");
  EXPECT_TRUE(QFileInfo(new_ + QStringLiteral("A.mdb")).isDir());
  // The folder A.mdb isn't counted as a file, so 0 means that the failed attempt left no work
  // file.
  EXPECT_EQ(QDir(new_).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

TEST_F(DataFolderMoveTest, SettingsFollowTheMoveWhereTheyPointedIntoTheOldFolder) {
  auto text = [](const QString& name, const QString& value) {
    basRegistry::RegWriteValue(HKEY_CURRENT_USER, basRegistry::kOptionKey, name, basRegistry::REG_SZ, value);
  };
  text(QStringLiteral("FolderData"), old_);
  text(QStringLiteral("Database"), old_ + QStringLiteral("DezaZavo.mdb"));
  // Lies outside the old folder and must come through unchanged.
  text(QStringLiteral("DatabaseSub"), QStringLiteral("/elsewhere/DezaZavoSub.mdb"));
  text(QStringLiteral("PhotoFolder"), old_ + QStringLiteral("Image/"));
  // No path, but the update changes it as well: 2 becomes 1.
  basRegistry::RegWriteValue(HKEY_CURRENT_USER, basRegistry::kOptionKey, QStringLiteral("CheckServer"),
                             basRegistry::REG_DWORD, 2);

  // Only the leading folder is exchanged: old_ + "Image/" becomes new_ + "Image/".
  datafoldermove::UpdateSettings(old_, new_);
  auto stored = [](const QString& name) {
    return basRegistry::RegReadValue(HKEY_CURRENT_USER, basRegistry::kOptionKey, name, QString()).toString();
  };
  EXPECT_EQ(stored(QStringLiteral("FolderData")), new_);
  EXPECT_EQ(stored(QStringLiteral("Database")), new_ + QStringLiteral("DezaZavo.mdb"));
  EXPECT_EQ(stored(QStringLiteral("DatabaseSub")), QStringLiteral("/elsewhere/DezaZavoSub.mdb"));
  EXPECT_EQ(stored(QStringLiteral("PhotoFolder")), new_ + QStringLiteral("Image/"));
  EXPECT_EQ(stored(QStringLiteral("CheckServer")).toInt(), 1);
  // Version 3.00 is stored as 300. A missing value would read as 0, so this shows that the update
  // wrote it.
  EXPECT_EQ(basRegistry::RegReadValue(HKEY_CURRENT_USER, basRegistry::kAppKey, QStringLiteral("Version"), 0)
                .toInt64(),
            300);
}

TEST_F(DataFolderMoveTest, WindowShowsTheFoldersAndTellsOfFilesLeftBehind) {
  Write(old_ + QStringLiteral("Theory.ini"), "old theory", 7200);
  Write(new_ + QStringLiteral("Theory.ini"), "newer theory", 60);
  QString shownOld, shownNew, caption;
  // The texts are copied while the window is being shown, because it has closed by the time
  // Upgrade returns.
  ShowWatch watch(QStringLiteral("frmUpgrade"), [&](QWidget* w) {
    caption = w->windowTitle();
    shownOld = w->findChild<QLabel*>(QStringLiteral("lblFolderOld"))->text();
    shownNew = w->findChild<QLabel*>(QStringLiteral("lblFolderNew"))->text();
  });
  // Upgrade is given no folders; it has to arrive at the two of this fixture by itself, which the
  // label checks confirm.
  ASSERT_TRUE(frmUpgrade::Upgrade());
  EXPECT_EQ(caption, QStringLiteral("旧バージョンからの更新処理中 . . ."));
  EXPECT_EQ(shownOld, QStringLiteral(":  ") + old_.chopped(1));
  EXPECT_EQ(shownNew, QStringLiteral(":  ") + new_.chopped(1));
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].first.contains(old_ + QStringLiteral("Theory.ini")));
  EXPECT_EQ(messages_[0].second, vbExclamation);
  // The value in memory must follow as well, not only the stored setting.
  EXPECT_EQ(basData::intCheckServer, 1);
}

}  // namespace

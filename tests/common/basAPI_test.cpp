/*
 * Checks where the program's user and temporary folders lie and when a temporary folder is
 * refused. The fixture puts the XDG folders, home and temporary folder inside a sandbox, so the
 * calls work on paths the tests can create and inspect. Refusal cases first plant something at the
 * exact path GetTempFolder would use, then expect a VbError naming that path. A missing parent
 * folder is checked apart, because it gives a different error number.
 */
#include "common/basAPI.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/basFunction.h"
#include "platform/vberror.h"
#include "support/settings_sandbox.h"

namespace {

class BasApiTest : public testing::Test {
 protected:
  SettingsSandbox sandbox_;
  // The path GetTempFolder must give: the effective user id is part of the name, and the slash at
  // the end belongs to the result.
  QString tempFolder() const { return sandbox_.Path(QStringLiteral("tmp/Vantorel-%1/")).arg(geteuid()); }
  // lstat looks at the path itself and does not follow a link. The mask drops the file type and
  // keeps the permission bits together with the set-id and sticky bits.
  static mode_t mode(const QString& path) {
    struct stat st {};
    lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
  }
};

TEST_F(BasApiTest, TheUsersFoldersAreTheXdgFoldersWithOneSlash) {
  EXPECT_EQ(basAPI::GetLocalAppDataFolder(), sandbox_.Path(QStringLiteral("data/")));
  // A folder named with its slash gets no second one; a missing one is made.
  qputenv("XDG_DATA_HOME", QFile::encodeName(sandbox_.Path(QStringLiteral("data2/"))));
  EXPECT_EQ(basAPI::GetLocalAppDataFolder(), sandbox_.Path(QStringLiteral("data2/")));
  EXPECT_EQ(basFunction::GetDefaultDataFolder(), sandbox_.Path(QStringLiteral("data2/Vantorel/")));
  EXPECT_TRUE(QFileInfo(sandbox_.Path(QStringLiteral("data2/Vantorel"))).isDir());

  // The documents folder comes from this file, with $HOME replaced by the sandbox's home. The
  // folder does not have to exist beforehand.
  sandbox_.WriteFile(QStringLiteral("config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/書類\"\n");
  EXPECT_EQ(basAPI::GetMyDocumentsFolder(), sandbox_.Path(QStringLiteral("home/書類/")));
  EXPECT_TRUE(QFileInfo(sandbox_.Path(QStringLiteral("home/書類"))).isDir());
}

TEST_F(BasApiTest, TheTemporaryFolderIsPrivateAndMadeOnce) {
  const QString first = basAPI::GetTempFolder();
  EXPECT_EQ(first, tempFolder());
  EXPECT_EQ(mode(first), 0700u);
  // A file left between the two calls shows that the second call keeps the folder and its
  // contents.
  QFile f(first + QStringLiteral("cached.htm"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  EXPECT_EQ(basAPI::GetTempFolder(), first);
  EXPECT_TRUE(QFileInfo::exists(first + QStringLiteral("cached.htm")));
}

TEST_F(BasApiTest, AFolderOthersCanReadIsClosedToThem) {
  QDir().mkpath(tempFolder());
  // The mode is set by chmod because the one mkpath gives depends on the umask.
  chmod(QFile::encodeName(tempFolder()).constData(), 0755);
  EXPECT_EQ(basAPI::GetTempFolder(), tempFolder());
  EXPECT_EQ(mode(tempFolder()), 0700u);
}

struct PlantCase {
  const char* label;
  // Puts the unwanted entry at path before the call; elsewhere is an existing folder a link can
  // point to.
  void (*plant)(const QString& path, const QString& elsewhere);
};

void PrintTo(const PlantCase& c, std::ostream* os) { *os << c.label; }

class TempFolderRefusalTest : public BasApiTest, public testing::WithParamInterface<PlantCase> {};

TEST_P(TempFolderRefusalTest, IsRefused) {
  // The slash is cut off so that a link or a plain file can be created under this name.
  const QString path = tempFolder().chopped(1);
  const QString elsewhere = sandbox_.Path(QStringLiteral("elsewhere"));
  QDir().mkpath(elsewhere);
  GetParam().plant(path, elsewhere);
  try {
    basAPI::GetTempFolder();
    FAIL() << "the folder was used";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrFailure);
    EXPECT_TRUE(e.Description().contains(path)) << e.Description().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Planted, TempFolderRefusalTest,
    testing::Values(PlantCase{"a link to another folder",
                              [](const QString& path, const QString& elsewhere) {
                                ASSERT_EQ(symlink(QFile::encodeName(elsewhere).constData(),
                                                  QFile::encodeName(path).constData()),
                                          0);
                              }},
                    PlantCase{"a folder everybody may write",
                              [](const QString& path, const QString&) {
                                QDir().mkpath(path);
                                chmod(QFile::encodeName(path).constData(), 0777);
                              }},
                    PlantCase{"a file",
                              [](const QString& path, const QString&) {
                                QFile f(path);
                                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                              }},
                    PlantCase{"a folder of another user", [](const QString& path, const QString&) {
                                QDir().mkpath(path);
                                chmod(QFile::encodeName(path).constData(), 0700);
                                if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder away";
                                ASSERT_EQ(chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
                              }}));

TEST_F(BasApiTest, NoTemporaryFolderGivesThePathError) {
  // The parent of this folder is missing too, so the error is the path error and not the refusal's
  // ErrFailure.
  qputenv("TMPDIR", QFile::encodeName(sandbox_.Path(QStringLiteral("none/deeper"))));
  try {
    basAPI::GetTempFolder();
    FAIL() << "no error";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrPathFileAccess);
  }
}

}  // namespace

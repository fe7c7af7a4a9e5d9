// Where an installed copy and the build folder find the files the program
// ships, and the empty databases a new user's data folder receives.
#include "common/installpaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/vberror.h"

namespace {

using namespace Qt::StringLiterals;

class InstallPathsTest : public testing::Test {
 protected:
  QString Path(const QString& relative) const { return dir_.path() + u'/' + relative; }
  void Write(const QString& relative, const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(Path(relative)).absolutePath());
    QFile f(Path(relative));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  static QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QTemporaryDir dir_;
};

TEST_F(InstallPathsTest, AnInstalledCopyReadsShareBesideItsBinFolder) {
  QDir().mkpath(Path(u"prefix/bin"_s));
  QDir().mkpath(Path(u"prefix/share/vantorel/help"_s));
  EXPECT_EQ(installpaths::SharedFolder(Path(u"prefix/bin"_s)), Path(u"prefix/share/vantorel"_s));
  // With a closing slash.
  EXPECT_EQ(installpaths::SharedFolder(Path(u"prefix/bin/"_s)), Path(u"prefix/share/vantorel"_s));
}

TEST_F(InstallPathsTest, TheBuildFolderReadsBesideTheProgram) {
  // build/src/help, and no build/share/vantorel.
  QDir().mkpath(Path(u"build/src/help"_s));
  QDir().mkpath(Path(u"build/share"_s));
  EXPECT_EQ(installpaths::SharedFolder(Path(u"build/src"_s)), Path(u"build/src"_s));
}

TEST_F(InstallPathsTest, ANewDataFolderReceivesBothEmptyDatabasesWritable) {
  Write(u"shared/DezaZavo.mdb"_s, "normal");
  Write(u"shared/DezaZavoSub.mdb"_s, "eve");
  // Installed files are the system's: read-only for the user.
  for (const QString& f : {u"shared/DezaZavo.mdb"_s, u"shared/DezaZavoSub.mdb"_s}) {
    QFile::setPermissions(Path(f), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  }
  QDir().mkpath(Path(u"data"_s));
  EXPECT_EQ(installpaths::CopyShippedDatabases(Path(u"shared"_s), Path(u"data/"_s)), 2);
  EXPECT_EQ(Read(Path(u"data/DezaZavo.mdb"_s)), "normal");
  EXPECT_EQ(Read(Path(u"data/DezaZavoSub.mdb"_s)), "eve");
  EXPECT_TRUE(QFileInfo(Path(u"data/DezaZavo.mdb"_s)).permissions() & QFile::WriteOwner);
  EXPECT_TRUE(QFileInfo(Path(u"data/DezaZavoSub.mdb"_s)).permissions() & QFile::WriteOwner);
}

TEST_F(InstallPathsTest, AFolderHoldingADatabaseKeepsItsOwn) {
  Write(u"shared/DezaZavo.mdb"_s, "normal");
  Write(u"shared/DezaZavoSub.mdb"_s, "eve");
  // The user's eve edition alone, or a database of another name: nothing
  // is added beside it.
  for (const QString& mine : {u"DezaZavoSub.mdb"_s, u"Mine.mdb"_s}) {
    const QString data = u"data-"_s + mine + u'/';
    Write(data + mine, "mine");
    EXPECT_EQ(installpaths::CopyShippedDatabases(Path(u"shared"_s), Path(data)), 0) << mine.toStdString();
    EXPECT_EQ(QDir(Path(data)).entryList(QDir::Files), QStringList{mine});
    EXPECT_EQ(Read(Path(data + mine)), "mine");
  }
}

TEST_F(InstallPathsTest, NothingShippedCopiesNothing) {
  // The build folder ships no database: make run writes them (scripts/run.sh).
  QDir().mkpath(Path(u"build/src"_s));
  QDir().mkpath(Path(u"data"_s));
  EXPECT_EQ(installpaths::CopyShippedDatabases(Path(u"build/src"_s), Path(u"data/"_s)), 0);
  EXPECT_TRUE(QDir(Path(u"data"_s)).isEmpty());
}

TEST_F(InstallPathsTest, ACopyThatFailsRaisesNamingTheFile) {
  Write(u"shared/DezaZavo.mdb"_s, "normal");
  // The data folder's place is taken by a file.
  Write(u"data"_s, "not a folder");
  try {
    installpaths::CopyShippedDatabases(Path(u"shared"_s), Path(u"data/"_s));
    ADD_FAILURE() << "no error";
  } catch (const vt::VbError& e) {
    EXPECT_TRUE(e.Description().contains(Path(u"data/DezaZavo.mdb"_s))) << e.Description().toStdString();
  }
}

}  // namespace

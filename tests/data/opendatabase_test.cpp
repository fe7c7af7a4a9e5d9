// Checking and opening the race database: each refusal with its text, the
// file dialog loop of start-up, the eve-edition check.
#include "data/opendatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include "common/clsCommonDlg.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/clsDBObject.h"
#include "data/raceschema.h"
#include "platform/dbengine.h"
#include "platform/vberror.h"
#include "support/dbtesting.h"
#include "support/racefixture.h"

namespace {

using testing_db::ErrorOf;

// Missing makes no file at all. NotOurs has a UserMode but lacks the table Ｔ登録レース情報; NoMode has
// that table but no UserMode, so the two fail at different points of the check.
enum class Kind { Missing, ReadOnly, NotOurs, NoMode, NotADatabase, Normal, Eve, Version19, Version20 };

// Makes a file of the kind at `path`.
void Make(Kind kind, const QString& path) {
  // Opens the finished file once more to overwrite its UserVersion, and closes it again so that
  // the code under test can open it exclusively.
  auto setVersion = [&](float v) {
    vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
    db.SetProperty(QStringLiteral("UserVersion"), v);
    db.Close();
  };
  switch (kind) {
    case Kind::Missing: break;
    case Kind::ReadOnly:
      raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
      // The write permission goes only after the file has been created, since creating it needs to
      // write.
      QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
      break;
    case Kind::NotOurs:
    case Kind::NoMode: {
      vt::Database db = vt::DBEngine::Workspaces(0).CreateDatabase(path);
      db.CreateTable({QStringLiteral("Ｔレース"), {{QStringLiteral("レースＩＤ"), vt::DbType::Long}}, {}});
      if (kind == Kind::NoMode) {
        db.CreateTable(
            {QStringLiteral("Ｔ登録レース情報"), {{QStringLiteral("日付"), vt::DbType::Date}}, {}});
      } else {
        db.CreateProperty(QStringLiteral("UserMode"), vt::DbType::Long, 1);
      }
      db.CreateProperty(QStringLiteral("UserVersion"), vt::DbType::Single, 2.3f);
      db.Close();
      break;
    }
    case Kind::NotADatabase: {
      QFile f(path);
      // The file is closed, and its text flushed, when f goes out of scope at the end of this
      // block.
      f.open(QIODevice::WriteOnly);
      f.write("no database at all, just some text that is long enough to be looked at");
      break;
    }
    case Kind::Normal: raceschema::CreateRaceDatabase(path, raceschema::kModeNormal); break;
    case Kind::Eve: raceschema::CreateRaceDatabase(path, raceschema::kModeEve); break;
    case Kind::Version19:
      raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
      setVersion(1.9f);
      break;
    case Kind::Version20:
      raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
      setVersion(2.0f);
      break;
  }
}

// One file and the result of checking it. A null reason means that only the error number is
// compared, as for the errors that come from the engine.
struct CheckCase {
  const char* name;
  Kind kind;
  int mode;
  qint32 number;       // 0: accepted
  const char* reason;  // the text after the path, for ErrFailure
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class CheckDatabaseFileTest : public testing::TestWithParam<CheckCase> {
 protected:
  QTemporaryDir dir_;
};

TEST_P(CheckDatabaseFileTest, RefusesWithItsTextAndNeverLeavesTheFileOpen) {
  const CheckCase& c = GetParam();
  const QString path = dir_.filePath(QStringLiteral("DezaZavo.mdb"));
  Make(c.kind, path);
  // Stays 0 when nothing is thrown, which is the number an accepted file has in the table.
  qint32 number = 0;
  QString text;
  try {
    basModule::CheckDatabaseFile(path, c.mode);
  } catch (const vt::VbError& e) {
    number = e.Number();
    text = e.Description();
  }
  EXPECT_EQ(number, c.number) << text.toStdString();
  if (c.reason != nullptr) {
    EXPECT_EQ(text, u'\'' + path + QString::fromUtf8(c.reason));
  }
  // An exclusive open succeeds only if the check has let go of the file, whether it accepted or
  // refused it. A missing file and one that is no database could not be opened in any case, so
  // they would prove nothing here.
  if (c.kind != Kind::Missing && c.kind != Kind::ReadOnly && c.kind != Kind::NotADatabase) {
    EXPECT_EQ(ErrorOf([&] { vt::DBEngine::Workspaces(0).OpenDatabase(path, true).Close(); }), 0);
  }
}

// Mode 1 asks for a normal database and 2 for the eve edition, and each refuses the other's file.
// The version limit lies between 1.9 and 2.0: a 2.0 file passes although it is older than 2.3,
// because opening it later upgrades it. A missing UserMode and an unknown format keep the engine's
// own error numbers.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckDatabaseFileTest,
    testing::Values(
        CheckCase{"missing", Kind::Missing, 1, vt::ErrFailure, "'\r\nデータベース ファイルが存在しません。"},
        CheckCase{"read-only", Kind::ReadOnly, 1, vt::ErrFailure,
                  "' は、\r\n読み取り専用に設定されています。"},
        CheckCase{"not ours", Kind::NotOurs, 1, vt::ErrFailure,
                  "' は 、\r\nVantorel のデータベースではありません。"},
        CheckCase{"eve edition as normal", Kind::Eve, 1, vt::ErrFailure,
                  "' は、\r\n前夜版用データベースのため使用できません。"},
        CheckCase{"normal as eve edition", Kind::Normal, 2, vt::ErrFailure,
                  "' は、\r\n前夜版用データベースではないため使用できません。"},
        CheckCase{"version 1.9", Kind::Version19, 1, vt::ErrFailure,
                  "' は、\r\n旧バージョン用データベースのため使用できません。"},
        CheckCase{"version 2.0", Kind::Version20, 1, 0, nullptr},
        CheckCase{"normal", Kind::Normal, 1, 0, nullptr}, CheckCase{"eve edition", Kind::Eve, 2, 0, nullptr},
        CheckCase{"no UserMode", Kind::NoMode, 1, vt::ErrDbPropertyNotFound, nullptr},
        CheckCase{"not a database", Kind::NotADatabase, 1, vt::ErrDbUnrecognizedFormat, nullptr}));

TEST(CheckDatabaseFile, AFileInUseFailsWithTheEnginesOwnError) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("DezaZavo.mdb"));
  Make(Kind::Normal, path);
  // This handle is not basData::RaceDatabase, so the check has to open the file itself and meets
  // the exclusive lock.
  vt::Database holder = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
  EXPECT_EQ(ErrorOf([&] { basModule::CheckDatabaseFile(path, 1); }), vt::ErrDbInUse);
  holder.Close();
}

// Replaces message boxes and file dialogs with hooks that record what was shown and answer at
// once, so the start-up loop runs without a user. The settings it changes are globals in basData,
// so each test sets those it depends on.
class AskForDatabaseTest : public testing::Test {
 protected:
  void SetUp() override {
    basData::strFolderData = dir_.path() + u'/';
    frmMsgBox::SetHook([this](const QString& m, qint32 b, const QString&) {
      messages_.append({m, b});
      return vbOK;
    });
  }
  void TearDown() override {
    // Both hooks capture this fixture, so they must be gone before it is destroyed; a later
    // message box would otherwise call into a dead object.
    frmMsgBox::SetHook({});
    clsCommonDlg::SetHook({});
  }
  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  // The dialog answers with these files in turn, then cancels.
  void Choose(QStringList files) {
    // The lambda owns its copy of the list and is mutable, so each dialog takes the next file.
    // Once the list is empty the dialog is cancelled, which also keeps the asking loop from
    // running forever.
    clsCommonDlg::SetHook([this, files](QFileDialog& dlg) mutable {
      titles_ << dlg.windowTitle();
      folders_ << dlg.directory().absolutePath();
      if (files.isEmpty()) {
        dlg.reject();
        return;
      }
      dlg.selectFile(files.takeFirst());
      // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
      // file dialog's own version still runs.
      static_cast<QDialog&>(dlg).accept();
    });
  }

  QTemporaryDir dir_;
  QList<std::pair<QString, qint32>> messages_;
  QStringList titles_, folders_;
};

TEST_F(AskForDatabaseTest, AsksUntilAFilePassesAndKeepsTheChosenPath) {
  Make(Kind::ReadOnly, Path("ro.mdb"));
  Make(Kind::Normal, Path("good.mdb"));
  basData::strDatabase = Path("ro.mdb");
  // The configured file is refused first, then the same file is chosen in the first dialog and
  // refused again, and the second dialog gives the good one. That makes two messages and two
  // dialogs.
  Choose({Path("ro.mdb"), Path("good.mdb")});

  basModule::OpenMainDatabaseOrAsk();
  const QString refusal =
      u'\'' + Path("ro.mdb") + QStringLiteral("' は、\r\n読み取り専用に設定されています。");
  ASSERT_EQ(messages_.size(), 2);
  EXPECT_EQ(messages_[0], std::make_pair(refusal, vbCritical));
  EXPECT_EQ(messages_[1], std::make_pair(refusal, vbCritical));
  // A count and a value: the same title twice, once for each dialog.
  EXPECT_EQ(titles_, (QStringList{2, QStringLiteral("データベース ファイルの指定")}));
  // The setting ends in a slash and absolutePath() does not, so the folder is compared in its
  // normalized form.
  EXPECT_EQ(folders_.value(0), QDir(dir_.path()).absolutePath());
  EXPECT_EQ(basData::strDatabase, Path("good.mdb"));
}

TEST_F(AskForDatabaseTest, CancellingTheDialogEndsWithItsMessage) {
  // The file does not exist, so one refusal is shown before the dialog. Cancelling then throws,
  // and the configured path stays as it was.
  basData::strDatabase = Path("none.mdb");
  Choose({});
  try {
    basModule::OpenMainDatabaseOrAsk();
    FAIL() << "no error";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrFailure);
    EXPECT_EQ(e.Description(), QStringLiteral("Vantorel を終了します。"));
  }
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(basData::strDatabase, Path("none.mdb"));
}

// The settings before CheckSubDatabase and what has to remain of them. `use` and `useAfter` are
// lngUseDatabase, 1 for the normal database and 2 for the eve edition; `kept` tells whether
// strDatabaseSub survives.
struct SubCase {
  const char* name;
  Kind kind;  // Missing with `named` false: no eve-edition file set
  bool named;
  int use;
  const char* refusal;  // the text after the path, or null
  bool notice;
  int useAfter;
  bool kept;
};
void PrintTo(const SubCase& c, std::ostream* os) { *os << c.name; }

// Takes over the message hook and temporary folder of the plain fixture; WithParamInterface adds
// the parameter without a second testing::Test base.
class CheckSubDatabaseTest : public AskForDatabaseTest, public testing::WithParamInterface<SubCase> {};

TEST_P(CheckSubDatabaseTest, RefusalCostsOnlyTheSetting) {
  const SubCase& c = GetParam();
  const QString path = Path("DezaZavoSub.mdb");
  Make(c.kind, path);
  basData::strDatabaseSub = c.named ? path : QString();
  basData::lngUseDatabase = c.use;
  basModule::CheckSubDatabase();

  // Built in the order of appearance: the refusal of the file first, then the notice that the
  // normal database is opened instead. Comparing whole lists also catches a message too many.
  QList<std::pair<QString, qint32>> expected;
  if (c.refusal != nullptr) expected.append({u'\'' + path + QString::fromUtf8(c.refusal), vbCritical});
  if (c.notice) {
    expected.append(
        {QStringLiteral("前夜版のデータベースを開くことができないので、通常のデータベースを開きます。"),
         vbExclamation});
  }
  EXPECT_EQ(messages_, expected);
  EXPECT_EQ(basData::lngUseDatabase, c.useAfter);
  EXPECT_EQ(basData::strDatabaseSub, c.kept ? path : QString());
}

// A refused file always loses its path, but the notice depends on use: only with 2 does the
// program fall back, and lngUseDatabase returns to 1. With 1 the refusal stands alone. An unset
// path while in use gives the notice without a refusal, as there is no file to name.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckSubDatabaseTest,
    testing::Values(SubCase{"none set", Kind::Missing, false, 1, nullptr, false, 1, false},
                    SubCase{"none set but in use", Kind::Missing, false, 2, nullptr, true, 1, false},
                    SubCase{"eve edition", Kind::Eve, true, 2, nullptr, false, 2, true},
                    SubCase{"missing, in use", Kind::Missing, true, 2,
                            "'\r\n前夜版用のデータベース ファイルが存在しません。", true, 1, false},
                    SubCase{"normal database, in use", Kind::Normal, true, 2,
                            "' は、\r\n前夜版用データベースではないため使用できません。", true, 1, false},
                    SubCase{"normal database, not in use", Kind::Normal, true, 1,
                            "' は、\r\n前夜版用データベースではないため使用できません。", false, 1, false}));

}  // namespace

namespace {

// Works on the global basData::RaceDatabase, which outlives a test, and records the messages in
// place of showing them.
class OpenDatabaseTest : public testing::Test {
 protected:
  void SetUp() override {
    frmMsgBox::SetHook([this](const QString& m, qint32 b, const QString&) {
      messages_.append({m, b});
      return vbOK;
    });
  }
  void TearDown() override {
    frmMsgBox::SetHook({});
    // The database is closed before dir_ removes its files, and the global is replaced by a new
    // handle so that the next test starts with no database open.
    basData::RaceDatabase.Close();
    basData::RaceDatabase = vt::Database();
  }
  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  // Probes the lock with a second exclusive open, closed at once: ErrDbInUse while the program
  // holds the file, 0 when it is free.
  static qint32 OpenElsewhere(const QString& path) {
    return ErrorOf([&] { vt::DBEngine::Workspaces(0).OpenDatabase(path, true).Close(); });
  }

  QTemporaryDir dir_;
  QList<std::pair<QString, qint32>> messages_;
};

TEST_F(OpenDatabaseTest, OpensExclusivelyAndReplacesTheDatabaseInUse) {
  Make(Kind::Normal, Path("a.mdb"));
  Make(Kind::Eve, Path("b.mdb"));
  ASSERT_TRUE(basModule::OpenDatabase(Path("a.mdb")));
  EXPECT_EQ(basData::RaceDatabase.Name(), Path("a.mdb"));
  EXPECT_EQ(OpenElsewhere(Path("a.mdb")), vt::ErrDbInUse);

  ASSERT_TRUE(basModule::OpenDatabase(Path("b.mdb")));
  EXPECT_EQ(basData::RaceDatabase.Name(), Path("b.mdb"));
  // Opening b.mdb has to release a.mdb, not just point the global at another file.
  EXPECT_EQ(OpenElsewhere(Path("a.mdb")), 0);
  // Opening the file in use again (as after compaction) works too.
  ASSERT_TRUE(basModule::OpenDatabase(Path("b.mdb")));
  EXPECT_EQ(basData::RaceDatabase.Name(), Path("b.mdb"));
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(OpenDatabaseTest, AFileThatDoesNotOpenKeepsTheDatabaseInUse) {
  Make(Kind::Normal, Path("a.mdb"));
  ASSERT_TRUE(basModule::OpenDatabase(Path("a.mdb")));
  // A file that cannot be opened throws, unlike a failed upgrade, which returns false. The old
  // database must still be usable afterwards, so a table is looked up as well as the name.
  EXPECT_EQ(ErrorOf([&] { (void)basModule::OpenDatabase(Path("none.mdb")); }), vt::ErrDbFileNotFound);
  EXPECT_EQ(basData::RaceDatabase.Name(), Path("a.mdb"));
  EXPECT_TRUE(basData::RaceDatabase.HasTable(QStringLiteral("Ｔレース")));
}

TEST_F(OpenDatabaseTest, OldDatabaseIsUpgradedAndGetsItsSavedQueries) {
  {
    vt::Database db = vt::DBEngine::Workspaces(0).CreateDatabase(Path("old.mdb"));
    testing_race::CreateOldRaceTables(db, 2.0f);
    db.Close();
  }
  ASSERT_TRUE(basModule::OpenDatabase(Path("old.mdb")));
  // The property is stored as a Single, and 2.3f widened to double is not 2.3, so it is brought
  // back to float before the comparison.
  EXPECT_FLOAT_EQ(
      static_cast<float>(basData::RaceDatabase.Property(QStringLiteral("UserVersion")).toDouble()), 2.3f);
  EXPECT_TRUE(basData::RaceDatabase.HasField(QStringLiteral("Ｔレース"), QStringLiteral("Ｒグレードコード")));
  EXPECT_EQ(basData::RaceDatabase.QueryDefNames().size(),
            static_cast<qsizetype>(clsDBObject::Queries().size()));
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(OpenDatabaseTest, AFileWrittenBeforeAnIndexExistedGetsItOnce) {
  {
    // The current layout without the index of a racer's races.
    vt::Database db = vt::DBEngine::Workspaces(0).CreateDatabase(Path("a.mdb"));
    // Each definition is taken by value, so removing its secondary indexes leaves the shared
    // schema untouched. Primary indexes stay.
    for (vt::TableDef t : raceschema::Tables()) {
      std::erase_if(t.indexes, [](const vt::IndexDef& ix) { return !ix.primary; });
      db.CreateTable(t);
    }
    db.CreateProperty(QStringLiteral("UserMode"), vt::DbType::Integer, raceschema::kModeNormal);
    // The version is already kUserVersion, so the indexes have to be added without relying on an
    // old version number.
    db.CreateProperty(QStringLiteral("UserVersion"), vt::DbType::Single, raceschema::kUserVersion);
    testing_race::RaceRows(db).Entrant(400000001, 1, 4321);
    db.Execute(QStringLiteral("INSERT INTO Ｔ期別成績 (年, 期, 登録番号) VALUES (2024, 1, 4321)"));
    db.Close();
  }
  ASSERT_TRUE(basModule::OpenDatabase(Path("a.mdb")));
  // A racer's races, and his terms.
  for (const QString& table : {QStringLiteral("Ｔ出走選手"), QStringLiteral("Ｔ期別成績")}) {
    vt::Recordset rs = basData::RaceDatabase.OpenRecordset(table);
    rs.SetIndex(QStringLiteral("登録番号"));
    // Seek works on the index chosen just before. Finding 4321 shows both that the index now
    // exists and that it covers rows written before it did.
    rs.Seek(u"=", {4321});
    EXPECT_FALSE(rs.NoMatch()) << table.toStdString();
    rs.Close();
  }
  EXPECT_EQ(basData::RaceDatabase.TableDefs(QStringLiteral("Ｔ選手情報")).indexes.size(), 2u);
  EXPECT_EQ(basData::RaceDatabase.TableDefs(QStringLiteral("Ｔレース")).indexes.size(), 2u);
  // Present already: nothing to do.
  ASSERT_TRUE(basModule::OpenDatabase(Path("a.mdb")));
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(OpenDatabaseTest, FailedUpgradeIsReportedAndLeavesNoDatabaseOpen) {
  // Version 2.0 without the tables that the upgrade changes.
  {
    vt::Database db = vt::DBEngine::Workspaces(0).CreateDatabase(Path("broken.mdb"));
    // With this table, a UserMode and version 2.0 the file looks like an old race database, so it
    // is the upgrade that fails, for want of the tables it alters.
    db.CreateTable({QStringLiteral("Ｔ登録レース情報"), {{QStringLiteral("日付"), vt::DbType::Date}}, {}});
    db.CreateProperty(QStringLiteral("UserMode"), vt::DbType::Long, 1);
    db.CreateProperty(QStringLiteral("UserVersion"), vt::DbType::Single, 2.0f);
    db.Close();
  }
  EXPECT_FALSE(basModule::OpenDatabase(Path("broken.mdb")));
  EXPECT_EQ(messages_.size(), 1);
  // The upgrade works on the file once it is open, so after a failure the handle must be dropped
  // and the lock released; a half-upgraded database must not stay in use.
  EXPECT_TRUE(basData::RaceDatabase.IsNothing());
  EXPECT_EQ(OpenElsewhere(Path("broken.mdb")), 0);
}

TEST_F(OpenDatabaseTest, TheDatabaseInUseIsCheckedThroughItsOpenHandle) {
  Make(Kind::Normal, Path("a.mdb"));
  // The link gives the same file a second path, so IsDatabaseInUse cannot get by with comparing
  // names.
  ASSERT_TRUE(QFile::link(Path("a.mdb"), Path("link.mdb")));
  ASSERT_TRUE(basModule::OpenDatabase(Path("a.mdb")));
  EXPECT_TRUE(basModule::IsDatabaseInUse(Path("link.mdb")));
  // The program holds the file exclusively, so a check that opened it again would end in
  // ErrDbInUse. Asking for mode 2 next is refused, which shows that the mode is really read and
  // not skipped for a file in use.
  EXPECT_EQ(ErrorOf([&] { basModule::CheckDatabaseFile(Path("link.mdb"), 1); }), 0);
  EXPECT_EQ(ErrorOf([&] { basModule::CheckDatabaseFile(Path("a.mdb"), 2); }), vt::ErrFailure);
  // Still open, and still the program's only.
  EXPECT_TRUE(basData::RaceDatabase.HasTable(QStringLiteral("Ｔレース")));
  EXPECT_EQ(OpenElsewhere(Path("a.mdb")), vt::ErrDbInUse);
}

TEST_F(OpenDatabaseTest, ASwitchWhoseUpgradeFailsOpensTheDatabaseBeforeAgain) {
  Make(Kind::Normal, Path("a.mdb"));
  {
    vt::Database db = vt::DBEngine::Workspaces(0).CreateDatabase(Path("broken.mdb"));
    db.CreateTable({QStringLiteral("Ｔ登録レース情報"), {{QStringLiteral("日付"), vt::DbType::Date}}, {}});
    db.CreateProperty(QStringLiteral("UserMode"), vt::DbType::Long, 1);
    db.CreateProperty(QStringLiteral("UserVersion"), vt::DbType::Single, 2.0f);
    db.Close();
  }
  ASSERT_TRUE(basModule::OpenDatabase(Path("a.mdb")));
  // Where OpenDatabase alone would leave nothing open after a failed upgrade, SwitchDatabase goes
  // back to the earlier file. It still returns false, so the caller knows that the switch did not
  // happen.
  EXPECT_FALSE(basModule::SwitchDatabase(Path("broken.mdb")));
  EXPECT_EQ(messages_.size(), 1);  // the upgrade's own report
  EXPECT_EQ(basData::RaceDatabase.Name(), Path("a.mdb"));
  EXPECT_TRUE(basData::RaceDatabase.HasTable(QStringLiteral("Ｔレース")));
  EXPECT_EQ(OpenElsewhere(Path("broken.mdb")), 0);
}

}  // namespace

// vantorel-import: its arguments, and the built program run as a process on
// generated files: the summary and the exit status, a refused file, usage
// errors, the database named or the program's own, and databases that
// cannot be opened.

#include "pubdata/importtool.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

#include "common/basRegistry.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "platform/vbformat.h"
#include "support/dbtesting.h"
#include "support/lzhwriter.h"
#include "support/publiccalendar.h"
#include "support/publicimportfixture.h"
#include "support/settings_sandbox.h"

namespace {

using namespace Qt::StringLiterals;
using pubdata::ImportToolArguments;
using vtgen::SmallPublicDays;

// --- The arguments ----------------------------------------------------------

struct ParseCase {
  // Becomes the end of the test's name through the suite's name generator, so it must be unique in
  // the list and hold only characters GoogleTest allows in a name: letters, digits and
  // underscores.
  const char* label;
  QStringList arguments;
  QString error;  // empty: none
  // The cases that expect an error leave this and the fields below at their defaults, since the
  // test returns before it compares them.
  ImportToolArguments::Mode mode = ImportToolArguments::Mode::Import;
  QString database;
  QStringList paths;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParseCase. Without it a failure would show the case as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << c.label << ": " << c.arguments.join(u' ').toStdString();
}

class ParseArgumentsTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseArgumentsTest, ReadsWhatTheCommandLineAsks) {
  const ParseCase& c = GetParam();
  const pubdata::ParsedImportArguments parsed = pubdata::ParseImportArguments(c.arguments);
  EXPECT_EQ(parsed.error, c.error);
  // With an error expected, only its text is checked; what the parser leaves in args is not part
  // of the contract.
  if (!c.error.isEmpty()) return;
  EXPECT_EQ(parsed.args.mode, c.mode);
  EXPECT_EQ(parsed.args.database, c.database);
  EXPECT_EQ(parsed.args.paths, c.paths);
}

using Mode = ImportToolArguments::Mode;
// In DoubleDashEndsTheOptions the first --db takes x.mdb and the bare -- is dropped. What follows
// is taken as paths even when it looks like an option, so the second --db is a path and not the
// error of DatabaseTwice.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseArgumentsTest,
    testing::Values(
        ParseCase{
            "Paths", {u"b240627.lzh"_s, u"data"_s}, {}, Mode::Import, {}, {u"b240627.lzh"_s, u"data"_s}},
        ParseCase{
            "DatabaseFirst", {u"--db"_s, u"x.mdb"_s, u"data"_s}, {}, Mode::Import, u"x.mdb"_s, {u"data"_s}},
        ParseCase{
            "DatabaseWithEquals", {u"--db=x.mdb"_s, u"data"_s}, {}, Mode::Import, u"x.mdb"_s, {u"data"_s}},
        ParseCase{"DatabaseAmongPaths",
                  {u"a"_s, u"--db"_s, u"x.mdb"_s, u"b"_s},
                  {},
                  Mode::Import,
                  u"x.mdb"_s,
                  {u"a"_s, u"b"_s}},
        ParseCase{"DoubleDashEndsTheOptions",
                  {u"--db"_s, u"x.mdb"_s, u"--"_s, u"-odd"_s, u"--db"_s},
                  {},
                  Mode::Import,
                  u"x.mdb"_s,
                  {u"-odd"_s, u"--db"_s}},
        ParseCase{"Help", {u"--help"_s}, {}, Mode::Help, {}, {}},
        ParseCase{"ShortHelp", {u"-h"_s}, {}, Mode::Help, {}, {}},
        ParseCase{"NoArguments", {}, u"no PATH given"_s},
        ParseCase{"DatabaseWithoutPath", {u"--db"_s, u"x.mdb"_s}, u"no PATH given"_s},
        ParseCase{"DatabaseWithoutValue", {u"data"_s, u"--db"_s}, u"--db needs a value"_s},
        ParseCase{"DatabaseEmpty", {u"--db="_s, u"data"_s}, u"--db needs a value"_s},
        ParseCase{
            "DatabaseTwice", {u"--db"_s, u"x.mdb"_s, u"--db=y.mdb"_s, u"data"_s}, u"--db given twice"_s},
        ParseCase{"UnknownOption", {u"--fetch"_s, u"data"_s}, u"unknown option --fetch"_s},
        ParseCase{"UnknownShortOption", {u"-x"_s, u"data"_s}, u"unknown option -x"_s},
        ParseCase{"ValueOfAFlag", {u"--help=yes"_s}, u"--help takes no value"_s}),
    [](const testing::TestParamInfo<ParseCase>& p) { return p.param.label; });

// --- The program ------------------------------------------------------------

struct Outcome {
  // Stays -1 when the program did not start, ran out of time or crashed. The tests expect 0, 1 or
  // 2, so such a run cannot pass for a real exit status.
  int status = -1;
  QString out, err;
};

// GoogleTest builds a new fixture for each test, so no settings, files or databases carry over. A
// test writes its input with Day, runs the program to its end with Start, then reads the database
// back with Held and Counts.
class ImportToolTest : public testing::Test {
 protected:
  // Runs the built program (or another copy of it) in the sandbox (its
  // settings and data folder).
  Outcome Start(const QStringList& arguments, const QString& program = QStringLiteral(VT_VANTOREL_IMPORT)) {
    QProcess p;
    // A file the program made under a relative name would land in dir_, where the usage tests look
    // for leftovers.
    p.setWorkingDirectory(dir_.path());
    p.start(program, arguments);
    Outcome r;
    if (!p.waitForStarted() || !p.waitForFinished(120000)) {
      // ADD_FAILURE and a return, because the ASSERT macros can only be used in functions that
      // return void. The caller goes on with status -1 and empty texts.
      ADD_FAILURE() << "vantorel-import did not run: " << p.errorString().toStdString();
      p.kill();
      return r;
    }
    // exitCode() means something only after a normal exit, so a crash is mapped to -1.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
  }
  QString Path(const QString& name) const { return dir_.filePath(name); }
  // The program and results of the calendar's i-th day in `folder`.
  QStringList Day(size_t i, const QString& folder) {
    // The order matters to callers: element 0 is the program's file, element 1 the results' file,
    // which the test of a refused file damages.
    return {vtgen::WritePublicProgram(folder, SmallPublicDays().at(i).program),
            vtgen::WritePublicResults(folder, SmallPublicDays().at(i).results)};
  }
  // One format serves two uses: the date literal between # signs in Held's SQL, and the date the
  // program prints in its progress lines.
  static QString Date(size_t i) { return vt::FormatDate(SmallPublicDays().at(i).date, u"yyyy/mm/dd"_s); }
  // Opens and closes the file on each call, so that no handle of the test's is left on it
  // afterwards. Columns come back joined by "|", as in "2|2".
  static QString Query(const QString& file, const QString& sql) {
    vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(file, false, true);
    const QString rows = testing_db::Query(db, sql);
    db.Close();
    return rows;
  }
  // The summary's counts line as the database's tables give them.
  static QString Counts(const QString& file) {
    // Stops before the count of racers, which the tables queried here do not give. Callers append
    // ", 選手 " and compare only the start of the line; that text also ends the last number, so a
    // count of 12 cannot match a printed 120.
    return u"取り込み: 日数 "_s + Query(file, u"SELECT Count(*) FROM Ｔ登録レース情報"_s) + u", レース "_s +
           Query(file, u"SELECT Count(*) FROM Ｔレース"_s) + u", 出走 "_s +
           Query(file, u"SELECT Count(*) FROM Ｔ出走選手"_s) + u", 払戻金 "_s +
           Query(file, u"SELECT Count(*) FROM Ｔ払戻金"_s);
  }
  // Gives the day's two content codes, program first. The tests expect "2|2" for a day with both
  // files imported and "2|0" when its results were refused.
  static QString Held(const QString& file, size_t i) {
    return Query(
        file, u"SELECT 番組表内容, 競走成績内容 FROM Ｔ登録レース情報 WHERE 日付 = #"_s + Date(i) + u"#"_s);
  }

  SettingsSandbox sandbox_;
  QTemporaryDir dir_;
};

TEST_F(ImportToolTest, ImportsIntoANewDatabaseAndPrintsTheSummary) {
  const QString folder = Path(u"public"_s);
  const QStringList handbooks = vtgen::WritePublicHandbooks(folder, vtgen::SmallPublicCalendar());
  Day(0, folder);
  // The second day lies in a subfolder while only the upper folder is passed, so the day is held
  // only if the program searches folders within folders.
  Day(1, folder + u"/june"_s);
  const QString db = Path(u"new.mdb"_s);
  ASSERT_FALSE(QFileInfo::exists(db));

  const Outcome r = Start({u"--db"_s, db, folder});

  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  // Made with the program's schema as its normal database.
  vt::Database made = vt::DBEngine::Workspaces(0).OpenDatabase(db, false, true);
  EXPECT_EQ(made.Property(u"UserMode"_s).toInt64(), raceschema::kModeNormal);
  made.Close();
  const QStringList out = r.out.split(u'\n', Qt::SkipEmptyParts);
  // A single line means that no file was refused, as each refused file would add its own line
  // after the summary.
  ASSERT_EQ(out.size(), 1) << r.out.toStdString();
  EXPECT_TRUE(out[0].startsWith(Counts(db) + u", 選手 "_s)) << out[0].toStdString();
  EXPECT_EQ(Held(db, 0), u"2|2"_s);
  EXPECT_EQ(Held(db, 1), u"2|2"_s);
  // A line per step on the error stream: the handbooks, then the days.
  const QStringList err = r.err.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(err.size(), handbooks.size() + 2) << r.err.toStdString();
  // Steps are numbered across handbooks and days together: two handbooks and two days make four,
  // and the later day comes last.
  EXPECT_EQ(err.last(), u"[4/4] "_s + Date(1));
}

TEST_F(ImportToolTest, ARefusedFileIsNamedWithItsReasonAndTheOthersGoIn) {
  const QString folder = Path(u"public"_s);
  Day(0, folder);
  const QStringList day1 = Day(1, folder);
  // Only the results are damaged. The program of the same day stays readable and must still go in,
  // hence "2|0" for that day below.
  ASSERT_TRUE(vtgen::FlipBitInBodyOfFile(day1[1], 0.9));
  const QString db = Path(u"race.mdb"_s);

  // The option follows the path here, the reverse of the test above; both orders have to work in
  // the built program too.
  const Outcome r = Start({folder, u"--db"_s, db});

  EXPECT_EQ(r.status, 1) << r.err.toStdString();
  const QStringList out = r.out.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(out.size(), 2) << r.out.toStdString();
  EXPECT_TRUE(out[1].startsWith(QFileInfo(day1[1]).fileName() +
                                u": 取り込めません: 圧縮ファイルが壊れているため、読み取れません。 "_s))
      << out[1].toStdString();
  EXPECT_EQ(Held(db, 0), u"2|2"_s);
  EXPECT_EQ(Held(db, 1), u"2|0"_s);
}

// Ctrl+C during an import of files stops it between two days, as the
// dialog's 中止 does: the days written stay whole, the rest is left out and
// listed, the summary is printed and the status is 1.
TEST_F(ImportToolTest, AnInterruptStopsTheImportBetweenDays) {
  vtgen::PublicCalendarOptions o;
  o.firstDay = vt::ToSerial(2024, 3, 1);
  o.days = 60;
  o.racers = 140;
  const vtgen::PublicCalendar calendar(9, o);
  const QString folder = Path(u"public"_s);
  int days = 0;
  calendar.ForEachDay([&](const vtgen::PublicDay& d) {
    // Days without a venue get no files and are not counted, so `days` is the number of days the
    // import can hold.
    if (d.program.venues.empty()) return;
    vtgen::WritePublicProgram(folder, d.program);
    vtgen::WritePublicResults(folder, d.results);
    ++days;
  });
  // With at least 21 days the limit days / 2 below is 10 or more, which leaves room between the
  // two days already written and a run that was never stopped.
  ASSERT_GT(days, 20);
  const QString db = Path(u"race.mdb"_s);

  // Start returns only after the program has ended, and this test has to act while it runs, so it
  // drives a process of its own.
  QProcess p;
  p.setWorkingDirectory(dir_.path());
  QString err;
  bool interrupted = false;
  // Interrupted once the third day is under way (the first two written).
  QObject::connect(&p, &QProcess::readyReadStandardError, [&] {
    // Runs inside the waitFor calls below, which emit the signal without an event loop. The text
    // is collected first because a chunk can end anywhere: "[3" and "/" may arrive apart.
    err += QString::fromUtf8(p.readAllStandardError());
    // No handbooks are written here, so step 3 is the third day. The opening bracket keeps "[13/"
    // from matching, and the flag keeps the signal to one, as the collected text contains "[3/"
    // from then on.
    if (!interrupted && err.contains(u"[3/"_s)) {
      ::kill(static_cast<pid_t>(p.processId()), SIGINT);
      interrupted = true;
    }
  });
  p.start(QStringLiteral(VT_VANTOREL_IMPORT), {u"--db"_s, db, folder});
  ASSERT_TRUE(p.waitForStarted());
  ASSERT_TRUE(p.waitForFinished(120000)) << "vantorel-import did not end";
  // Picks up what was still unread when the program ended, so that the message below shows the
  // whole error stream.
  err += QString::fromUtf8(p.readAllStandardError());
  ASSERT_TRUE(interrupted) << err.toStdString();
  const QString out = QString::fromUtf8(p.readAllStandardOutput());

  // SIGINT ends a process by default, which QProcess reports as a crash. A normal exit shows that
  // the program handled the signal itself.
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 1) << out.toStdString();
  const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_GE(lines.size(), 2) << out.toStdString();
  EXPECT_TRUE(lines[0].startsWith(Counts(db) + u", 選手 "_s)) << lines[0].toStdString();
  EXPECT_EQ(lines[1], u"取り込みは中止されました。"_s);
  EXPECT_TRUE(lines.last().endsWith(u": 取り込みません: 取り込みが中止されました。"_s))
      << lines.last().toStdString();
  // Whole days only, and far from all of them.
  const int held = Query(db, u"SELECT Count(*) FROM Ｔ登録レース情報"_s).toInt();
  EXPECT_GE(held, 2);
  EXPECT_LT(held, days / 2);
  // Counts days with either half missing; zero means that no day was cut off between its program
  // and its results.
  EXPECT_EQ(Query(db, u"SELECT Count(*) FROM Ｔ登録レース情報 WHERE 番組表内容 <> 2 OR 競走成績内容 <> 2"_s),
            u"0"_s);
}

struct UsageCase {
  const char* label;
  QStringList arguments;
  const char16_t* error;
};
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.label; }

// WithParamInterface adds only the parameter. TestWithParam would bring in testing::Test a second
// time beside the one from ImportToolTest.
class ImportToolUsageTest : public ImportToolTest, public testing::WithParamInterface<UsageCase> {};

TEST_P(ImportToolUsageTest, AUsageErrorPrintsTheUsageAndEndsWithStatus2) {
  const Outcome r = Start(GetParam().arguments);
  EXPECT_EQ(r.status, 2);
  // After an error the usage goes to the error stream; only --help prints it on standard output.
  EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
  EXPECT_TRUE(r.err.startsWith(u"vantorel-import: "_s + QString::fromUtf16(GetParam().error) +
                               u"\nusage: vantorel-import [--db FILE] PATH..."_s))
      << r.err.toStdString();
  // Nothing was made.
  EXPECT_TRUE(QDir(dir_.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportToolUsageTest,
    testing::Values(UsageCase{"NoPath", {}, u"no PATH given"},
                    UsageCase{"UnknownOption", {u"--fetch"_s, u"x"_s}, u"unknown option --fetch"},
                    UsageCase{"DatabaseWithoutValue", {u"x"_s, u"--db"_s}, u"--db needs a value"}),
    [](const testing::TestParamInfo<UsageCase>& p) { return p.param.label; });

TEST_F(ImportToolTest, HelpPrintsTheUsageWithTheExitStatuses) {
  const Outcome r = Start({u"--help"_s});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, pubdata::ImportToolUsage());
  // The comparison above would hold for whatever text the function returns, so this checks that
  // the text does list the exit statuses.
  EXPECT_TRUE(r.out.contains(u"Exit status: 0"_s));
}

// Without --db, the database the program opens: the settings' `Database`,
// else DezaZavo.mdb in the default data folder (made there when missing).
class DefaultDatabaseTest : public ImportToolTest, public testing::WithParamInterface<bool> {};

TEST_P(DefaultDatabaseTest, WithoutDbTheProgramsOwnDatabaseIsFilled) {
  QString db;
  if (GetParam()) {
    db = sandbox_.Path(u"elsewhere/mine.mdb"_s);
    // Makes only the folder; the database itself is left for the program to create.
    QDir().mkpath(QFileInfo(db).path());
    // Must be written before Start, as the program reads the setting during its run.
    basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kAppKey + u"\\Option"_s,
                               u"Database"_s, basRegistry::REG_SZ, db);
  } else {
    db = sandbox_.Path(u"data/Vantorel/DezaZavo.mdb"_s);
  }
  const QString folder = Path(u"public"_s);
  Day(0, folder);

  const Outcome r = Start({folder});

  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  ASSERT_TRUE(QFileInfo::exists(db)) << r.err.toStdString();
  EXPECT_EQ(Held(db, 0), u"2|2"_s);
  // With a database named in the settings, nothing is claimed about the default data folder.
  if (!GetParam()) {
    // The new data folder received the eve edition's database too, made
    // here: the build folder ships no copies.
    const QString eve = sandbox_.Path(u"data/Vantorel/DezaZavoSub.mdb"_s);
    ASSERT_TRUE(QFileInfo::exists(eve));
    vt::Database d = vt::DBEngine::Workspaces(0).OpenDatabase(eve, false, true);
    EXPECT_EQ(d.Property(u"UserMode"_s).toInt64(), raceschema::kModeEve);
    d.Close();
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, DefaultDatabaseTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) {
                           return p.param ? "TheSettingsDatabase" : "TheDefaultDataFolder";
                         });

// An installed copy run before the program's first start gives the new
// data folder the installation's two empty databases, as that start would:
// the eve edition's is there too when the program later starts on it.
TEST_F(ImportToolTest, AnInstalledCopyGivesANewDataFolderBothEmptyDatabases) {
  const QString prefix = Path(u"prefix"_s);
  ASSERT_TRUE(QDir().mkpath(prefix + u"/bin"_s));
  ASSERT_TRUE(QDir().mkpath(prefix + u"/share/vantorel"_s));
  const QString program = prefix + u"/bin/vantorel-import"_s;
  // The copy sits in bin beside share/vantorel, the layout of an installation. QFile::copy carries
  // the permissions over, so the copy can be executed.
  ASSERT_TRUE(QFile::copy(QStringLiteral(VT_VANTOREL_IMPORT), program));
  raceschema::CreateRaceDatabase(prefix + u"/share/vantorel/DezaZavo.mdb"_s, raceschema::kModeNormal);
  raceschema::CreateRaceDatabase(prefix + u"/share/vantorel/DezaZavoSub.mdb"_s, raceschema::kModeEve);
  const QString folder = Path(u"public"_s);
  Day(0, folder);
  const QString data = sandbox_.Path(u"data/Vantorel/"_s);
  // The data folder must have no database yet, or the run would not show where the new ones come
  // from.
  ASSERT_FALSE(QFileInfo::exists(data + u"DezaZavo.mdb"_s));

  const Outcome r = Start({folder}, program);

  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(Held(data + u"DezaZavo.mdb"_s, 0), u"2|2"_s);
  ASSERT_TRUE(QFileInfo::exists(data + u"DezaZavoSub.mdb"_s));
  vt::Database eve = vt::DBEngine::Workspaces(0).OpenDatabase(data + u"DezaZavoSub.mdb"_s, false, true);
  EXPECT_EQ(eve.Property(u"UserMode"_s).toInt64(), raceschema::kModeEve);
  eve.Close();
}

// A database that cannot be opened or is no normal race database is an
// error: a message, status 1, the file as it was.
struct UnusableCase {
  const char* label;
  // `holder` belongs to the test, so a database put in it stays open while the program runs. Cases
  // that need no open database leave it alone, and the test then has nothing to close.
  void (*make)(const QString& path, vt::Database& holder);
  const char16_t* message;  // part of the error line
};
void PrintTo(const UnusableCase& c, std::ostream* os) { *os << c.label; }

class UnusableDatabaseTest : public ImportToolTest, public testing::WithParamInterface<UnusableCase> {};

TEST_P(UnusableDatabaseTest, IsAnErrorWithStatus1) {
  const QString db = Path(u"race.mdb"_s);
  vt::Database holder;
  GetParam().make(db, holder);
  QFile file(db);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Kept to compare byte by byte after the run; a refused database must not be altered even in
  // part.
  const QByteArray before = file.readAll();
  file.close();
  const QString folder = Path(u"public"_s);
  Day(0, folder);

  const Outcome r = Start({u"--db"_s, db, folder});
  // Closed only after the program has ended, because in the InUse case this open handle is what
  // makes the file unusable.
  if (!holder.IsNothing()) holder.Close();

  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
  const QStringList err = r.err.split(u'\n', Qt::SkipEmptyParts);
  // One line in all: no progress line was printed, so the database was refused before the first
  // step was reported.
  ASSERT_EQ(err.size(), 1) << r.err.toStdString();
  // The file named once.
  EXPECT_TRUE(err[0].startsWith(u"vantorel-import: "_s)) << err[0].toStdString();
  EXPECT_EQ(err[0].count(db), 1) << err[0].toStdString();
  EXPECT_TRUE(err[0].contains(QString::fromUtf16(GetParam().message))) << err[0].toStdString();
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // EXPECT_TRUE on the comparison, since EXPECT_EQ would print the contents of both files on a
  // failure.
  EXPECT_TRUE(file.readAll() == before);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusableDatabaseTest,
                         testing::Values(UnusableCase{"NotADatabase",
                                                      [](const QString& path, vt::Database&) {
                                                        QFile f(path);
                                                        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                                                        f.write("notes, not races\n");
                                                      },
                                                      u"を認識できません"},
                                         UnusableCase{
                                             "InUse",
                                             [](const QString& path, vt::Database& holder) {
                                               raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
                                               // Opened for exclusive use and handed to the test
                                               // through `holder`; a local variable would not keep
                                               // it open until the program runs.
                                               holder = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
                                             },
                                             u"は既に使用されているため、使用できませんでした。"},
                                         UnusableCase{"EveEdition",
                                                      [](const QString& path, vt::Database&) {
                                                        // A sound race database of the wrong kind: it can be
                                                        // opened, so the refusal has to come from its mode
                                                        // and not from the database engine.
                                                        raceschema::CreateRaceDatabase(path,
                                                                                       raceschema::kModeEve);
                                                      },
                                                      u"前夜版用データベースのため使用できません。"}),
                         [](const testing::TestParamInfo<UnusableCase>& p) { return p.param.label; });

}  // namespace

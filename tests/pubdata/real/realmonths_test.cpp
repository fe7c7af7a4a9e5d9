// Five real months of the association's files (every race day's program and
// results from 2024-02-01 to 2024-06-30, 302 texts, no handbook), imported as
// a user imports them: what the generated days cannot show. The counts are
// those of the README beside the archive (counted from the texts without
// this program), the wheel payouts counted by hand from the results texts.
//
// The files allow private use only and are not part of the project: the
// archive is read from the shared folder beside the checkout and unpacked
// into a temporary folder while the tests run; the tests are skipped, saying
// so, when it is not there. An import of the five months takes seconds in
// an optimised build, many times that under the sanitizers: these tests have
// an executable of their own, which the sanitizer run leaves out.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <bit>
#include <memory>
#include <optional>

#include "common/basFunction.h"
#include "data/clsDBObject.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "pubdata/meetinggrades.h"
#include "pubdata/publicimport.h"
#include "pubdata/pubstore.h"
#include "support/dbtesting.h"
#include "support/publicimportfixture.h"
#include "support/realmonths.h"
#include "support/testpaths.h"

namespace {

using namespace Qt::StringLiterals;
using pubdata::FileOutcome;

// The tables an import writes, its own record of the files included.
QStringList RaceTables(vt::Database& db) {
  QStringList tables;
  for (const vt::TableDef& t : raceschema::Tables()) tables << t.name;
  if (db.HasTable(pubdata::kBookTable)) tables << pubdata::kBookTable;
  return tables;
}

// The rows of every table an import writes, table by table.
struct Contents {
  QStringList tables;
  QStringList rows;  // of each table, as testing_db::TableContents gives them
};
Contents ContentsOf(vt::Database& db) {
  Contents c;
  c.tables = RaceTables(db);
  for (const QString& t : c.tables) c.rows << testing_db::TableContents(db, t);
  return c;
}

// What the tests of one process share: the texts unpacked once, and the
// months imported in one run, in date order, as the database to compare with.
struct Shared {
  QTemporaryDir texts;
  QString unpackFailure;
  std::unique_ptr<testing_db::TempDatabase> oneRun;
  // Empty when the database is a copy of the kept one (KeptRun), which is
  // kept only when every file went in.
  pubdata::ImportSummary oneRunSummary;
  std::optional<Contents> oneRunContents;
};
std::unique_ptr<Shared>& TheShared() {
  static std::unique_ptr<Shared> shared;
  return shared;
}
class SharedCleanup : public testing::Environment {
 public:
  void TearDown() override { TheShared().reset(); }
};
[[maybe_unused]] testing::Environment* const kCleanup = testing::AddGlobalTestEnvironment(new SharedCleanup);

// A new race database with its tables and saved queries.
std::unique_ptr<testing_db::TempDatabase> NewDatabase() {
  auto t = std::make_unique<testing_db::TempDatabase>();
  raceschema::CreateTables(t->Db());
  clsDBObject(t->Db()).UpdateDBVersion();
  return t;
}

pubdata::ImportSummary Import(vt::Database& db, const QStringList& files) {
  vtgen::SilentPublicProgress progress;
  pubdata::PublicImporter importer(db, progress);
  importer.Import(files);
  return importer.Summary();
}

bool AllImported(const pubdata::ImportSummary& s) {
  return std::all_of(s.files.begin(), s.files.end(),
                     [](const FileOutcome& f) { return f.result == FileOutcome::Result::Imported; });
}

// The five months imported in one run, kept beside the test executable for
// the other tests of the build: ctest runs each suite in a process of its
// own, and each would import them again (seconds each). The first process
// that needs them imports them and keeps the database with its contents;
// the others copy it, under a lock, as their tests start together. Made
// again when the executable (the import it holds) or the archive changes;
// not kept when a file did not go in, so that each test imports and says so.
class KeptRun {
 public:
  // `texts`: the unpacked texts, when the run has to be made.
  explicit KeptRun(const QStringList& texts) : lock_(Folder() + u"/lock"_s) {
    // A process that died leaves its lock behind; one that runs on keeps it
    // however long the import takes.
    lock_.setStaleLockTime(0);
    if (!QDir().mkpath(Folder()) || !lock_.lock()) return;
    QFile from(Folder() + u"/made-from"_s);
    if (from.open(QIODevice::ReadOnly) && from.readAll() == MadeFrom() && QFile::exists(DatabaseFile()) &&
        QFile::exists(ContentsFile())) {
      ready_ = true;
      return;
    }
    from.close();
    QFile::remove(from.fileName());
    std::unique_ptr<testing_db::TempDatabase> made = NewDatabase();
    if (!AllImported(Import(made->Db(), texts))) return;
    const Contents contents = ContentsOf(made->Db());
    // Closed, the database is whole in its file (no write-ahead log).
    made->Db().Close();
    QFile::remove(DatabaseFile());
    QFile out(ContentsFile());
    if (!QFile::copy(made->Path(), DatabaseFile()) || !out.open(QIODevice::WriteOnly)) return;
    QDataStream stream(&out);
    stream << contents.tables << contents.rows;
    if (stream.status() != QDataStream::Ok || !out.flush()) return;
    // Written last: what the files were made from.
    const QByteArray key = MadeFrom();
    ready_ = from.open(QIODevice::WriteOnly) && from.write(key) == key.size() && from.flush();
  }
  bool Ready() const { return ready_; }

  // A new temporary database holding a copy of the kept one.
  std::unique_ptr<testing_db::TempDatabase> CopyDatabase() const {
    auto t = std::make_unique<testing_db::TempDatabase>();
    t->Db().Close();
    QFile::remove(t->Path());
    if (!QFile::copy(DatabaseFile(), t->Path())) return nullptr;
    t->Reopen();
    return t;
  }
  std::optional<Contents> ReadContents() const {
    Contents c;
    QFile in(ContentsFile());
    if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
    QDataStream stream(&in);
    stream >> c.tables >> c.rows;
    if (stream.status() != QDataStream::Ok || c.tables.size() != c.rows.size()) return std::nullopt;
    return c;
  }

 private:
  static QString Folder() { return QCoreApplication::applicationDirPath() + u"/real-months-one-run"_s; }
  static QString DatabaseFile() { return Folder() + u"/one-run.mdb"_s; }
  static QString ContentsFile() { return Folder() + u"/one-run.contents"_s; }
  // This test executable and the archive, by path, size and time.
  static QByteArray MadeFrom() {
    QByteArray key;
    for (const QFileInfo& f :
         {QFileInfo(QCoreApplication::applicationFilePath()), QFileInfo(testsupport::RealMonthsArchive())}) {
      key += f.absoluteFilePath().toUtf8() + ' ' + QByteArray::number(f.size()) + ' ' +
             QByteArray::number(f.lastModified().toMSecsSinceEpoch()) + '\n';
    }
    return key;
  }

  QLockFile lock_;  // held while this lives
  bool ready_ = false;
};

void ExpectAllImported(const pubdata::ImportSummary& s) {
  for (const FileOutcome& f : s.files) {
    EXPECT_EQ(f.result, FileOutcome::Result::Imported) << f.path.toStdString() << ": " << f.text.toStdString();
  }
}

// Compares two databases table by table: the first row that differs in
// each table that differs, with the counts of rows.
void ExpectSameContents(const Contents& got, const Contents& want) {
  ASSERT_EQ(got.tables, want.tables);
  for (qsizetype k = 0; k < want.tables.size(); ++k) {
    if (got.rows[k] == want.rows[k]) continue;
    const QStringList la = got.rows[k].split(u'\n'), lb = want.rows[k].split(u'\n');
    qsizetype i = 0;
    while (i < la.size() && i < lb.size() && la[i] == lb[i]) ++i;
    ADD_FAILURE() << want.tables[k].toStdString() << ": " << la.size() - 1 << " rows, want " << lb.size() - 1
                  << "; first difference at row " << i << "\n  got:  "
                  << (i < la.size() ? la[i].toStdString() : "(none)") << "\n  want: "
                  << (i < lb.size() ? lb[i].toStdString() : "(none)") << "\n  columns: " << la[0].toStdString();
  }
}

class RealMonths : public testing::Test {
 protected:
  void SetUp() override {
    if (!QFile::exists(testsupport::RealMonthsArchive())) {
      GTEST_SKIP() << "the five real months are not beside the checkout (" << testsupport::RealMonthsArchive().toStdString()
                   << "): they are not part of the project";
    }
    std::unique_ptr<Shared>& shared = TheShared();
    if (!shared) {
      shared = std::make_unique<Shared>();
      shared->unpackFailure = testsupport::UnpackRealMonths(shared->texts.path());
    }
    ASSERT_TRUE(shared->unpackFailure.isEmpty()) << shared->unpackFailure.toStdString();
  }

  // The unpacked texts whose names start with `prefix` ("B", "K2403"), by name.
  static QStringList Texts(const QString& prefix = {}) {
    QStringList files;
    const QDir dir(TheShared()->texts.path());
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
      if (name.startsWith(prefix)) files << dir.filePath(name);
    }
    return files;
  }

  // The five months imported in one run.
  static vt::Database& OneRun() {
    Shared& shared = *TheShared();
    if (!shared.oneRun) {
      if (const KeptRun kept(Texts()); kept.Ready()) shared.oneRun = kept.CopyDatabase();
      if (!shared.oneRun) {
        shared.oneRun = NewDatabase();
        shared.oneRunSummary = Import(shared.oneRun->Db(), Texts());
      }
    }
    return shared.oneRun->Db();
  }
  static const Contents& OneRunContents() {
    Shared& shared = *TheShared();
    if (!shared.oneRunContents && !shared.oneRun) {
      if (const KeptRun kept(Texts()); kept.Ready()) shared.oneRunContents = kept.ReadContents();
    }
    if (!shared.oneRunContents) shared.oneRunContents = ContentsOf(OneRun());
    return *shared.oneRunContents;
  }
  static QString Query(vt::Database& db, const QString& sql) { return testing_db::Query(db, sql); }
  static qint32 RaceId(int y, int m, int d, int jyo, int r) {
    return basFunction::MakeRaceID(vt::ToSerial(y, m, d), jyo, r);
  }
};

TEST_F(RealMonths, EveryRacerWhoRacedHasARowWithAName) {
  vt::Database& db = OneRun();
  ExpectAllImported(TheShared()->oneRunSummary);
  const QString racers = Query(db, u"SELECT Count(*) FROM (SELECT DISTINCT 登録番号 FROM Ｔ出走選手) AS q"_s);
  EXPECT_NE(racers, u"0"_s);
  // The racers without a row, and those whose row has no name: none.
  EXPECT_EQ(Query(db, u"SELECT Count(*) FROM (SELECT DISTINCT 登録番号 FROM Ｔ出走選手 WHERE 登録番号 Not In "
                      u"(SELECT 登録番号 FROM Ｔ選手情報)) AS q"_s),
            u"0"_s)
      << "of " << racers.toStdString() << " racers; the first: "
      << Query(db, u"SELECT TOP 5 登録番号 FROM Ｔ出走選手 WHERE 登録番号 Not In (SELECT 登録番号 FROM Ｔ選手情報) "
                   u"GROUP BY 登録番号 ORDER BY 登録番号"_s)
             .toStdString();
  EXPECT_EQ(Query(db, u"SELECT 登録番号 FROM Ｔ選手情報 WHERE 名前 Is Null Or Trim(名前) = ''"_s), u""_s);
}

TEST_F(RealMonths, TheCountsAreThoseOfTheTexts) {
  vt::Database& db = OneRun();
  ExpectAllImported(TheShared()->oneRunSummary);
  const QString sales[] = {u"単勝発売"_s, u"複勝発売"_s, u"二連単発売"_s, u"二連複発売"_s,
                           u"拡連複発売"_s, u"三連単発売"_s, u"三連複発売"_s};
  auto salesAt = [&](int status) -> QString {
    QStringList terms;
    for (const QString& s : sales) terms << u"(SELECT Count(*) FROM Ｔレース WHERE "_s + s + u" = "_s + QString::number(status) + u')';
    return u"SELECT "_s + terms.join(u" + "_s);
  };
  QStringList allRefused;
  for (const QString& s : sales) allRefused << s + u" = 2"_s;
  const struct {
    const char* what;
    QString sql;
    QString want;
  } kCounts[] = {
      {"race days", u"SELECT Count(*) FROM Ｔ登録レース情報"_s, u"151"_s},
      // All but 2024-03-25, where one venue's results are still to come.
      {"complete days", u"SELECT Count(*) FROM Ｔ登録レース情報 WHERE 番組表内容 = 2 And 競走成績内容 = 2"_s, u"150"_s},
      // 1,932 venue blocks, of which one is a placeholder and 19 were cancelled whole.
      {"venue blocks", u"SELECT Count(*) FROM Ｔ公式データ"_s, u"1932"_s},
      {"placeholder blocks", u"SELECT Count(*) FROM Ｔ公式データ WHERE 保留 = True"_s, u"1"_s},
      {"venue-days raced", u"SELECT Count(*) FROM Ｔ開催日"_s, u"1912"_s},
      {"venue-days cancelled whole",
       u"SELECT Count(*) FROM Ｔ公式データ AS b WHERE b.競走成績 = True And Not Exists (SELECT * FROM Ｔ開催日 AS k "
       u"WHERE k.日付 = b.日付 And k.場コード = b.場コード)"_s,
       u"19"_s},
      {"races", u"SELECT Count(*) FROM Ｔレース"_s, u"22797"_s},
      {"races raced", u"SELECT Count(*) FROM Ｔレース WHERE 競走成績 = True"_s, u"22797"_s},
      // 139,032 program lines less the six of each of the 375 cancelled races.
      {"entrant lines", u"SELECT Count(*) FROM Ｔ出走選手"_s, u"136782"_s},
      {"payout rows", u"SELECT Count(*) FROM Ｔ払戻金"_s, u"227767"_s},
      {"特払い", salesAt(pubdata::kSaleTokubarai), u"17"_s},
      {"レース不成立", u"SELECT Count(*) FROM Ｔレース WHERE "_s + allRefused.join(u" And "_s), u"2"_s},
      // The per-bet 不成立 and the seven kinds of each race not established.
      {"不成立", salesAt(pubdata::kSaleFuseiritsu), QString::number(66 + 2 * 7)},
      {"dead heat for 1st",
       u"SELECT Count(*) FROM (SELECT レースＩＤ FROM Ｔ出走選手 WHERE 着順 = 1 GROUP BY レースＩＤ HAVING Count(*) > 1) AS q"_s,
       u"1"_s},
      // 01..06, S0, S1, S2, F, L0, L1, K0, K1; "00" (left in a race not established) none.
      {"finishes", u"SELECT 着順, Count(*) FROM Ｔ出走選手 GROUP BY 着順 ORDER BY 着順"_s,
       u"null|2;1|22796;2|22794;3|22791;4|22752;5|22514;6|21205;10|426;11|530;12|121;13|554;14|5;15|4;16|201;17|87"_s},
      // 逃げ, まくり, まくり差し, 差し, 抜き, 恵まれ, by race (a dead heat's two winners are one race).
      {"winning techniques",
       u"SELECT 決まり手コード, Count(*) FROM (SELECT DISTINCT レースＩＤ, 決まり手コード FROM Ｔ出走選手 WHERE 着順 = 1) "
       u"AS q GROUP BY 決まり手コード ORDER BY 決まり手コード"_s,
       u"1|11936;2|3478;3|2629;4|2962;5|1587;6|203"_s},
      {"races without a technique",
       u"SELECT Count(*) FROM Ｔレース WHERE レースＩＤ Not In (SELECT レースＩＤ FROM Ｔ出走選手 WHERE 決まり手コード Is Not Null)"_s,
       u"2"_s},
      // 5,832 program lines, less the 72 of cancelled races; the results print the same boats.
      {"three-digit boats of the programs", u"SELECT Count(*) FROM Ｔ出走選手 WHERE 番組表ボート番号 >= 100"_s, u"5760"_s},
      {"three-digit boats raced", u"SELECT Count(*) FROM Ｔ出走選手 WHERE ボート番号 >= 100"_s, u"5760"_s},
      {"the boats the programs print", u"SELECT Sum(番組表ボート番号), Sum(ボート番号) FROM Ｔ出走選手"_s,
       u"6582743|6582743"_s},
      // 福岡 renews its motors and boats at the meeting that starts on 2024-02-20.
      {"renewals at 福岡",
       u"SELECT ＭＢコード, Format(日付, 'yyyy/mm/dd') FROM Ｔモーターボート変更日 WHERE 場コード = 22 ORDER BY ＭＢコード"_s,
       u"1|2024/02/20;2|2024/02/20"_s},
  };
  for (const auto& c : kCounts) EXPECT_EQ(Query(db, c.sql), c.want) << c.what;

  // The races cancelled, recorded by venue-day as a mask of race numbers.
  int cancelled = 0;
  for (const QString& mask : Query(db, u"SELECT 中止レース FROM Ｔ公式データ WHERE 中止レース <> 0"_s).split(u';')) {
    cancelled += std::popcount(mask.toULongLong());
  }
  EXPECT_EQ(cancelled, 375);
}

TEST_F(RealMonths, WheelPayoutsOfRacesCountedByHand) {
  vt::Database& db = OneRun();
  // The winning 2連単 tickets with the boat first, and what they paid per
  // 100 yen, boat by boat.
  const struct {
    const char* what;
    qint32 raceId;
    QString want;
  } kRaces[] = {
      {"大村 3/1 1R: 1-2 340", RaceId(2024, 3, 1, 24, 1), u"1|1|340;2|0|0;3|0|0;4|0|0;5|0|0;6|0|0"_s},
      {"江戸川 3/15 2R: 1 and 4 dead heat first, 1-4 1,400 and 4-1 2,040", RaceId(2024, 3, 15, 3, 2),
       u"1|1|1400;2|0|0;3|0|0;4|1|2040;5|0|0;6|0|0"_s},
      {"住之江 4/5 1R: 単勝 特払い, 6-3 247,720", RaceId(2024, 4, 5, 12, 1),
       u"1|0|0;2|0|0;3|0|0;4|0|0;5|0|0;6|1|247720"_s},
      // A boat that flew took no part: its tickets were refunded, so its
      // wheel counts for nothing (null), as it does not in the return rate.
      {"びわこ 2/22 5R: four boats flew, 複勝 to 3連複 不成立, 5-6 110", RaceId(2024, 2, 22, 11, 5),
       u"1|null|null;2|null|null;3|null|null;4|null|null;5|1|110;6|0|0"_s},
      {"下関 3/17 2R: レース不成立", RaceId(2024, 3, 17, 19, 2),
       u"1|null|null;2|null|null;3|null|null;4|null|null;5|null|null;6|null|null"_s},
  };
  for (const auto& r : kRaces) {
    EXPECT_EQ(Query(db, u"SELECT 艇番, 的中舟券数, 的中払戻金 FROM Ｔ出走選手 WHERE レースＩＤ = "_s +
                            QString::number(r.raceId) + u" ORDER BY 艇番"_s),
              r.want)
        << r.what;
  }
}

// Every meeting of the months takes the grade a follower gives its title
// (the table holds every title of the months), and every race its meeting's:
// the months hold no combined meeting.
TEST_F(RealMonths, EveryMeetingAndRaceHasTheGradeOfItsTitle) {
  vt::Database& db = OneRun();
  ExpectAllImported(TheShared()->oneRunSummary);
  QHash<QString, int> table;
  for (const pubgrades::GradeTitles& g : pubgrades::RealTitles()) {
    for (const char16_t* t : g.titles) table.insert(QString::fromUtf16(t), g.grade);
  }
  const QStringList rows = Query(db, u"SELECT DISTINCT 開催名, グレードコード FROM Ｔ開催情報"_s).split(u';');
  QSet<QString> seen;
  for (const QString& row : rows) {
    const QString title = row.section(u'|', 0, -2);
    seen.insert(title);
    ASSERT_TRUE(table.contains(title)) << title.toStdString();
    EXPECT_EQ(row.section(u'|', -1).toInt(), table.value(title)) << title.toStdString();
  }
  EXPECT_EQ(seen.size(), table.size());
  EXPECT_EQ(
      Query(
          db,
          u"SELECT Count(*) FROM Ｔレース INNER JOIN (Ｔ開催日 INNER JOIN Ｔ開催情報 ON Ｔ開催日.開催ＩＤ = "
          u"Ｔ開催情報.開催ＩＤ) ON (Ｔレース.日付 = Ｔ開催日.日付 And Ｔレース.場コード = "
          u"Ｔ開催日.場コード) "
          u"WHERE Ｔレース.Ｒグレードコード <> Ｔ開催情報.グレードコード"_s),
      u"0"_s);
  EXPECT_NE(Query(db, u"SELECT Count(*) FROM Ｔレース WHERE Ｒグレードコード = 2"_s), u"0"_s);
}

TEST_F(RealMonths, ARefusedFileLeavesTheDatabaseAsItWas) {
  std::unique_ptr<testing_db::TempDatabase> march = NewDatabase();
  vt::Database& db = march->Db();
  ExpectAllImported(Import(db, Texts(u"B2403"_s) + Texts(u"K2403"_s)));
  Contents before = ContentsOf(db);

  QTemporaryDir bad;
  auto write = [&](const QString& name, const QByteArray& bytes) {
    const QString folder = bad.filePath(QString::number(QDir(bad.path()).count()));
    QDir().mkpath(folder);
    QFile f(folder + u'/' + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  };
  QFile k(TheShared()->texts.filePath(u"K240320.TXT"_s));
  ASSERT_TRUE(k.open(QIODevice::ReadOnly));
  QByteArray garbled = k.readAll();
  const qsizetype at = garbled.indexOf("\r\n  01  ");
  ASSERT_GT(at, 0);
  garbled.replace(at + 4, 2, "0X");
  const struct {
    const char* what;
    QString path;
  } kRefused[] = {
      {"an empty copy of a day held", write(u"B240315.TXT"_s, {})},
      {"a day held whose results have a line that does not parse", write(u"K240320.TXT"_s, garbled)},
      {"a damaged archive of a day not held", write(u"b240401.lzh"_s, "-lh5-")},
      {"an empty text of another day not held", write(u"K240402.TXT"_s, {})},
  };
  for (const auto& r : kRefused) {
    SCOPED_TRACE(r.what);
    const pubdata::ImportSummary s = Import(db, {r.path});
    ASSERT_EQ(s.files.size(), 1u);
    EXPECT_EQ(s.files[0].result, FileOutcome::Result::Refused) << s.files[0].text.toStdString();
    EXPECT_EQ(pubdata::SummaryCounts(s), u"取り込み: 日数 0, レース 0, 出走 0, 払戻金 0, 選手 0"_s);
    Contents after = ContentsOf(db);
    ExpectSameContents(after, before);
    // The next file against what this one left.
    before = std::move(after);
  }
}

// The daily update: the last month added a day at a time, in date order,
// each day's program and results by a new import (as the command line's
// --update runs it), onto the four months before it imported in one run,
// gives the database of one run of the five months, table for table and
// row for row.
TEST_F(RealMonths, AMonthAddedDayByDayGivesTheDatabaseOfOneRun) {
  std::unique_ptr<testing_db::TempDatabase> daily = NewDatabase();
  QStringList before;
  for (const QString& month : {u"2402"_s, u"2403"_s, u"2404"_s, u"2405"_s}) {
    before << Texts(u"B"_s + month) << Texts(u"K"_s + month);
  }
  ExpectAllImported(Import(daily->Db(), before));
  const QStringList june = Texts(u"B2406"_s);
  ASSERT_EQ(june.size(), 30);
  for (const QString& program : june) {
    const QString day = QFileInfo(program).fileName().mid(1, 6);
    SCOPED_TRACE(day.toStdString());
    const QStringList files = {program, TheShared()->texts.filePath(u"K"_s + day + u".TXT"_s)};
    ASSERT_TRUE(QFile::exists(files[1]));
    ExpectAllImported(Import(daily->Db(), files));
  }
  ExpectSameContents(ContentsOf(daily->Db()), OneRunContents());
}

// The five months imported in other orders and in several runs give the
// database of one run.
struct Order {
  const char* name;
  std::vector<QStringList> runs;  // the prefixes of each run's texts
};

void PrintTo(const Order& order, std::ostream* os) { *os << order.name; }

class RealMonthsOrder : public RealMonths, public testing::WithParamInterface<Order> {};

TEST_P(RealMonthsOrder, GivesTheDatabaseOfOneRun) {
  std::unique_ptr<testing_db::TempDatabase> other = NewDatabase();
  for (const QStringList& run : GetParam().runs) {
    QStringList files;
    for (const QString& prefix : run) files << Texts(prefix);
    ASSERT_FALSE(files.isEmpty());
    ExpectAllImported(Import(other->Db(), files));
  }
  ExpectSameContents(ContentsOf(other->Db()), OneRunContents());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RealMonthsOrder,
    testing::Values(Order{"ProgramsThenResults", {{u"B"_s}, {u"K"_s}}},
                    Order{"ResultsThenPrograms", {{u"K"_s}, {u"B"_s}}},
                    Order{"MonthByMonthLastFirst",
                          {{u"B2406"_s, u"K2406"_s},
                           {u"B2405"_s, u"K2405"_s},
                           {u"B2404"_s, u"K2404"_s},
                           {u"B2403"_s, u"K2403"_s},
                           {u"B2402"_s, u"K2402"_s}}}),
    [](const testing::TestParamInfo<Order>& p) { return std::string(p.param.name); });

}  // namespace

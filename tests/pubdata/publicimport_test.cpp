// The import of the association's public files into the race database: the
// same files give the same database whatever their order and however often
// they come, a later file completes or replaces what an earlier one gave,
// and what cannot be read is refused whole while the rest goes in.
#include "pubdata/publicimport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashSeed>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <ostream>

#include "common/basFunction.h"
#include "data/clsDBObject.h"
#include "data/finalodds.h"
#include "data/racertotals.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/vbformat.h"
#include "pubdata/pubstore.h"
#include "publicimport_fixture.h"
#include "support/importfixture.h"
#include "support/lzhwriter.h"
#include "support/publiccalendar.h"
#include "support/publicimportfixture.h"

namespace {

using namespace testing_public;

TEST_F(PublicImportTest, TheFilesFillEveryTableTheVendorsFilesFill) {
  const pubdata::ImportSummary s = Import(AllFiles());
  ExpectAllImported(s);
  EXPECT_FALSE(s.cancelled);
  qint64 races = 0, entrants = 0;
  for (const vtgen::PublicDay& d : Days()) {
    for (const pubdata::ResultVenue& v : d.results.venues) {
      races += static_cast<qint64>(v.races.size());
      entrants += 6 * static_cast<qint64>(v.races.size());
    }
  }
  EXPECT_EQ(s.days, static_cast<int>(Days().size()));
  EXPECT_EQ(s.races, races);
  EXPECT_EQ(s.entrants, entrants);
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔレース"_s), QString::number(races));
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔ出走選手"_s), QString::number(entrants));
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔレース WHERE 競走成績 = False"_s), u"0"_s);
  EXPECT_NE(Query(u"SELECT Count(*) FROM Ｔ払戻金"_s), u"0"_s);
  // Every day complete; its pre-race references have served.
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔ登録レース情報 WHERE 競走成績内容 <> 2 Or 版 <> 0"_s), u"0"_s);
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔ入力参照"_s), u"0"_s);
  // Every meeting is a public one, and every venue-day has its meeting.
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔ開催情報 WHERE 開催ＩＤ >= 0"_s), u"0"_s);
  EXPECT_EQ(
      Query(u"SELECT Count(*) FROM Ｔ開催日 LEFT JOIN Ｔ開催情報 ON Ｔ開催日.開催ＩＤ = Ｔ開催情報.開催ＩＤ "
            u"WHERE Ｔ開催情報.開催ＩＤ Is Null"_s),
      u"0"_s);
  // The handbooks: both terms, and every racer who raced has a profile.
  EXPECT_EQ(Query(u"SELECT 年, 期, チェックコード FROM Ｔ登録選手情報 ORDER BY 年, 期"_s),
            u"2023|2|1;2024|1|1"_s);
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔ出走選手 LEFT JOIN Ｔ選手情報 ON Ｔ出走選手.登録番号 = "
                  u"Ｔ選手情報.登録番号 WHERE Ｔ選手情報.登録番号 Is Null"_s),
            u"0"_s);
}

TEST_F(PublicImportTest, ImportingTheSameFilesTwiceChangesNothing) {
  const QStringList files = AllFiles();
  ExpectAllImported(Import(files));
  const QString once = Contents();
  const pubdata::ImportSummary again = Import(files);
  ExpectAllImported(again);
  ExpectSameContents(Contents(), once);
}

TEST_F(PublicImportTest, AReimportOfADayKeepsItsRacesFinalOdds) {
  ExpectAllImported(Import(AllFiles()));
  odds::OddsTables tables;
  odds::InitOddsTable(tables);
  for (int k = 1; k <= 7; ++k) {
    for (odds::OddsData& d : tables.Table(k)) {
      d.Odds = d.Kumiban / 10.0;
      d.OddsMax = d.Kumiban / 5.0;
    }
  }
  const odds::BetKindSet all = odds::BetKindSet::All();
  const QStringList races = Query(u"SELECT レースＩＤ FROM Ｔレース ORDER BY レースＩＤ"_s).split(u';');
  ASSERT_GT(races.size(), 2);
  finalodds::StoreNoOdds(db(), races.front().toInt());
  for (qsizetype i = 1; i < races.size(); ++i) {
    finalodds::StoreRace(db(), races[i].toInt(), tables, all, vt::null);
  }
  const QString before = testing_db::TableContents(db(), finalodds::kTable);

  // The day's files again, the results first, then the whole set.
  ExpectAllImported(Import({Results(0), Program(0)}));
  ExpectAllImported(Import(AllFiles()));
  EXPECT_EQ(testing_db::TableContents(db(), finalodds::kTable), before);
}

TEST_F(PublicImportTest, ResultsBeforeTheProgramGiveWhatTheProgramBeforeTheResultsGives) {
  QStringList programs, results;
  for (size_t i = 0; i < Days().size(); ++i) {
    programs << Program(i);
    results << Results(i);
  }
  const QStringList handbooks = Handbooks();
  Import(handbooks);
  Import(programs);
  Import(results);
  const QString programFirst = Contents();

  Other other;
  Import(handbooks, &other.db);
  Import(results, &other.db);
  Import(programs, &other.db);
  ExpectSameContents(vtgen::RaceDatabaseContents(other.db), programFirst);
}

TEST_F(PublicImportTest, DaysGoInInDateOrderWhateverOrderTheFilesComeIn) {
  QStringList files = AllFiles();
  Import(files);
  const QString inOrder = Contents();

  // All at once in the reverse order.
  Other reversed;
  std::reverse(files.begin(), files.end());
  ExpectAllImported(Import(files, &reversed.db));
  ExpectSameContents(vtgen::RaceDatabaseContents(reversed.db), inOrder);

  // One day after the other, the latest first: each earlier day's results
  // bring the days held after it up to date.
  Other backwards;
  Import(Handbooks(), &backwards.db);
  for (size_t i = Days().size(); i-- > 0;) Import({Program(i), Results(i)}, &backwards.db);
  ExpectSameContents(vtgen::RaceDatabaseContents(backwards.db), inOrder);
}

// A generated calendar of `days` days from `firstDay` at one venue (120
// racers): the handbooks of its terms written into `folder` (returned), and
// the first `perMonth` meeting days of each month given to `day` in date
// order.
QStringList WriteOneVenueCalendar(const QString& folder, quint64 seed, double firstDay, int days,
                                  int perMonth, const std::function<void(const vtgen::PublicDay&)>& day) {
  vtgen::PublicCalendarOptions o;
  o.firstDay = firstDay;
  o.days = days;
  o.racers = 120;
  const vtgen::PublicCalendar calendar(seed, o);
  QStringList handbooks;
  for (const auto& [year, ki] : calendar.Terms()) {
    handbooks << vtgen::WritePublicHandbook(folder, year, ki, calendar.Handbook(year, ki));
  }
  std::map<int, int> daysOfMonth;
  calendar.ForEachDay([&](const vtgen::PublicDay& d) {
    if (d.program.venues.empty()) return;
    if (++daysOfMonth[vt::Year(d.date) * 100 + vt::Month(d.date)] > perMonth) return;
    day(d);
  });
  return handbooks;
}

// Ten months at one venue, a few meeting days a month, in two parts: the
// first two months, and the rest, whose last days lie more than half a year
// after the last of the first ones (the motors and boats of the first ones
// still count there).
struct SpanFiles {
  QTemporaryDir dir;
  QStringList handbooks, early, late;
};
const SpanFiles& YearAtOneVenue() {
  static const std::unique_ptr<SpanFiles> made = [] {
    auto f = std::make_unique<SpanFiles>();
    const double firstDay = vt::ToSerial(2024, 1, 1);
    const QString folder = f->dir.filePath(u"src"_s);
    f->handbooks = WriteOneVenueCalendar(folder, 5, firstDay, 300, 3, [&](const vtgen::PublicDay& d) {
      QStringList& part = d.date < firstDay + 60 ? f->early : f->late;
      part << vtgen::WritePublicProgram(folder, d.program) << vtgen::WritePublicResults(folder, d.results);
    });
    return f;
  }();
  return *made;
}

TEST_F(PublicImportTest, EarlyDaysThatComeLastBringEveryLaterDayOfTheirVenueUpToDate) {
  const SpanFiles& f = YearAtOneVenue();
  ASSERT_GE(f.early.size(), 4);
  ASSERT_GE(f.late.size(), 8);
  Import(f.handbooks);
  ExpectAllImported(Import(f.early + f.late));
  const QString inOrder = Contents();
  const QString motors = u"SELECT Sum(モーター出走回数), Count(モーター勝率) FROM Ｔ出走選手"_s;

  Other lateFirst;
  Import(f.handbooks, &lateFirst.db);
  ExpectAllImported(Import(f.late, &lateFirst.db));
  ExpectAllImported(Import(f.early, &lateFirst.db));
  EXPECT_EQ(testing_db::Query(lateFirst.db, motors), Query(motors));
  ExpectSameContents(vtgen::RaceDatabaseContents(lateFirst.db), inOrder);
}

// Sixteen months at one venue, two meeting days a month, as pairs of
// program and results in date order: its motors renewed within the year
// before its last days, long before the racers' periods of those days
// begin, and its boats at the first meeting some weeks after (their
// programs changed so: the boats' 2-rates not yet 0.00 on the motors'
// renewal, all 0.00 on that first day).
struct DailyFiles {
  QTemporaryDir dir;
  QStringList handbooks;
  std::vector<QStringList> days;
  double motorRenewal = 0, boatRenewal = 0;
};
bool AllTwoRates(const pubdata::ProgramFile& f, bool motor, bool zero) {
  for (const pubdata::ProgramVenue& v : f.venues) {
    for (const pubdata::ProgramRace& r : v.races) {
      for (const pubdata::ProgramEntrant& e : r.entrants) {
        if (((motor ? e.motorTwoRate : e.boatTwoRate) == 0) != zero) return false;
      }
    }
  }
  return !f.venues.empty() && f.venues[0].day == 1;
}
void SetBoatTwoRates(pubdata::ProgramFile& f, int rate) {
  for (pubdata::ProgramVenue& v : f.venues) {
    for (pubdata::ProgramRace& r : v.races) {
      for (pubdata::ProgramEntrant& e : r.entrants) e.boatTwoRate = rate;
    }
  }
}
const DailyFiles& SixteenMonthsAtOneVenue() {
  static const std::unique_ptr<DailyFiles> made = [] {
    auto f = std::make_unique<DailyFiles>();
    const QString folder = f->dir.filePath(u"src"_s);
    const auto day = [&](const vtgen::PublicDay& d) {
      pubdata::ProgramFile program = d.program;
      if (f->motorRenewal == 0 && AllTwoRates(program, true, true)) {
        f->motorRenewal = d.date;
        SetBoatTwoRates(program, 3012);
      } else if (f->motorRenewal > 0 && f->boatRenewal == 0 && d.date > f->motorRenewal + 30 &&
                 AllTwoRates(program, true, false)) {
        f->boatRenewal = d.date;
        SetBoatTwoRates(program, 0);
      }
      f->days.push_back(
          {vtgen::WritePublicProgram(folder, program), vtgen::WritePublicResults(folder, d.results)});
    };
    f->handbooks = WriteOneVenueCalendar(folder, 7, vt::ToSerial(2023, 7, 1), 488, 2, day);
    return f;
  }();
  return *made;
}

// The daily update: each day's program and results by a new import, in
// date order, gives the database of one run; so it does when one day comes
// only after the days that follow it (an earlier day imported late brings
// the later ones up to date, as a rebuild of them all would).
TEST_F(PublicImportTest, DaysAddedOneByOneGiveTheDatabaseOfOneRunWhateverDayComesLate) {
  const DailyFiles& f = SixteenMonthsAtOneVenue();
  ASSERT_GE(f.days.size(), 30u);
  QStringList all;
  for (const QStringList& d : f.days) all << d;
  Import(f.handbooks);
  ExpectAllImported(Import(all));
  const QString once = Contents();
  // The renewals, with days before them and more than seven months of days
  // after them.
  ASSERT_GT(f.motorRenewal, vt::ToSerial(2023, 8, 1));
  ASSERT_GT(f.boatRenewal, f.motorRenewal);
  ASSERT_LT(f.boatRenewal, vt::ToSerial(2024, 4, 1))
      << vt::FormatDate(f.motorRenewal, u"yyyy/mm/dd"_s).toStdString();
  EXPECT_EQ(Query(u"SELECT 日付, ＭＢコード FROM Ｔモーターボート変更日 ORDER BY 日付, ＭＢコード"_s),
            Query(u"SELECT "_s + Date(f.motorRenewal) + u", 1 UNION ALL SELECT "_s + Date(f.boatRenewal) +
                  u", 2"_s));

  const struct {
    const char* what;
    size_t late;  // the day held back to the end; days.size(): none
  } kCases[] = {
      {"in date order", f.days.size()},
      {"the second day last", 1},
      {"a day of the tenth month last", 19},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Other daily;
    Import(f.handbooks, &daily.db);
    for (size_t i = 0; i < f.days.size(); ++i) {
      if (i != c.late) ExpectAllImported(Import(f.days[i], &daily.db));
    }
    if (c.late < f.days.size()) ExpectAllImported(Import(f.days[c.late], &daily.db));
    ExpectSameContents(vtgen::RaceDatabaseContents(daily.db), once);
  }
}

// A change of the days held made between two imports by other means than
// the import (an edit, another program): the next import goes on from the
// rows as they are now, not from what the import before kept of them.
struct BehindChange {
  const char* name;
  const char* sql;  // Jet SQL; %1 and %2 the race ids of the last day held
};
void PrintTo(const BehindChange& c, std::ostream* os) { *os << c.name; }

class PublicImportBehindTest : public PublicImportTest, public testing::WithParamInterface<BehindChange> {};

TEST_P(PublicImportBehindTest, TheNextImportTakesInAChangeMadeBehindTheLastOne) {
  const DailyFiles& f = SixteenMonthsAtOneVenue();
  constexpr size_t kNext = 10;  // the day imported after the change, five months in
  ASSERT_GT(f.days.size(), kNext);
  QStringList before;
  for (size_t i = 0; i < kNext; ++i) before << f.days[i];
  Other kept, thrown;
  for (vt::Database* db : {&kept.db, &thrown.db}) {
    Import(f.handbooks, db);
    ExpectAllImported(Import(before, db));
    // The import kept its history for the next one.
    ASSERT_FALSE(db->KeptValue(u"pubdata.history"_s, {u"Ｔ出走選手"_s}).isEmpty());
    const double last =
        db->OpenRecordset(u"SELECT Max(日付) FROM Ｔ開催日"_s).Fields(0).Value().toDateSerial();
    db->Execute(QString::fromUtf8(GetParam().sql)
                    .arg(basFunction::GetRaceIDFrom(last))
                    .arg(basFunction::GetRaceIDTo(last)));
  }
  // What the import before kept of the history thrown away by hand: the
  // next import reads it all from the rows.
  thrown.db.KeepValue(u"pubdata.history"_s, {u"Ｔ出走選手"_s}, {});
  for (vt::Database* db : {&kept.db, &thrown.db}) ExpectAllImported(Import(f.days[kNext], db));
  ExpectSameContents(vtgen::RaceDatabaseContents(kept.db), vtgen::RaceDatabaseContents(thrown.db));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PublicImportBehindTest,
    testing::Values(BehindChange{"ResultsChanged",
                                 "UPDATE Ｔ出走選手 SET 着順 = 6, 選手着順点 = 1, ＭＢ着順点 = 1, Ｓ順位 = 6 "
                                 "WHERE レースＩＤ Between %1 And %2"},
                    BehindChange{"EntrantsDeleted",
                                 "DELETE * FROM Ｔ出走選手 WHERE レースＩＤ Between %1 And %2"},
                    BehindChange{"BoatsThatTookPartChanged",
                                 "UPDATE Ｔレース SET 有効艇数 = 4 WHERE レースＩＤ Between %1 And %2"}),
    [](const testing::TestParamInfo<BehindChange>& p) { return std::string(p.param.name); });

// The history kept is the same bytes however the process's hashes order
// their entries: a second run, or another, leaves the same database.
TEST_F(PublicImportTest, TheKeptHistoryIsTheSameBytesWhateverTheHashesOrder) {
  const DailyFiles& f = SixteenMonthsAtOneVenue();
  QStringList days;
  for (size_t i = 0; i < 10 && i < f.days.size(); ++i) days << f.days[i];
  QByteArray kept[2];
  for (int k = 0; k < 2; ++k) {
    // Each with its own seed of the hashes made from now on.
    QHashSeed::setDeterministicGlobalSeed();
    if (k == 1) QHashSeed::resetRandomGlobalSeed();
    Other run;
    Import(f.handbooks, &run.db);
    ExpectAllImported(Import(days, &run.db));
    kept[k] = run.db.KeptValue(u"pubdata.history"_s, {u"Ｔ出走選手"_s});
  }
  QHashSeed::resetRandomGlobalSeed();
  ASSERT_FALSE(kept[0].isEmpty());
  EXPECT_EQ(kept[0], kept[1]);
}

TEST_F(PublicImportTest, HandbooksThatComeAfterTheDaysGiveWhatTheyGiveBefore) {
  const QStringList handbooks = Handbooks();
  QStringList days;
  for (size_t i = 0; i < Days().size(); ++i) days << Program(i) << Results(i);
  Import(handbooks);
  Import(days);
  const QString handbooksFirst = Contents();

  // The days alone first: racers of unknown sex, rookie rows from the files.
  Other late;
  ExpectAllImported(Import(days, &late.db));
  EXPECT_NE(testing_db::Query(late.db, u"SELECT Count(*) FROM Ｔ選手情報 WHERE 更新年 Is Null"_s), u"0"_s);
  EXPECT_NE(testing_db::Query(late.db, u"SELECT Count(*) FROM Ｔ出走選手 WHERE 性別コード Is Null"_s),
            u"0"_s);
  ExpectAllImported(Import(handbooks, &late.db));
  ExpectSameContents(vtgen::RaceDatabaseContents(late.db), handbooksFirst);
}

// A session that imports day after day (a download) keeps writing between
// its imports; when it finishes, every row is in the database file itself.
TEST_F(PublicImportTest, ASessionThatKeepsWritingLeavesEveryRowInTheFileWhenItFinishes) {
  Import(Handbooks());
  vtgen::SilentPublicProgress progress;
  pubdata::PublicImporter importer(db(), progress);
  importer.KeepWriting(true);
  for (size_t i = 0; i < Days().size(); ++i) importer.Import({Program(i), Results(i)});
  ExpectAllImported(importer.Summary());
  const QString races = Query(u"SELECT Count(*) FROM Ｔレース"_s);
  importer.Finish();
  EXPECT_EQ(QString::number(testing_db::RowsInFileAlone(tdb_.Path(), u"Ｔレース"_s)), races);
  // The same database as the days imported at once.
  Other once;
  Import(AllFiles(), &once.db);
  ExpectSameContents(Contents(), vtgen::RaceDatabaseContents(once.db));
}

TEST_F(PublicImportTest, ADamagedArchiveIsRefusedWholeWithItsNameAndTheOthersGoIn) {
  QStringList files = AllFiles();
  // The results of the third day, with one bit of their packed text flipped.
  const QString broken = Results(2);
  ASSERT_TRUE(vtgen::FlipBitInBodyOfFile(broken, 0.9));

  const pubdata::ImportSummary s = Import(files);
  for (const FileOutcome& o : s.files) {
    if (o.path == broken) {
      EXPECT_EQ(o.result, FileOutcome::Result::Refused);
      EXPECT_TRUE(o.text.contains(u"壊れている"_s)) << o.text.toStdString();
    } else {
      EXPECT_EQ(o.result, FileOutcome::Result::Imported) << o.path.toStdString();
    }
  }
  EXPECT_TRUE(s.AnyRefused());
  const QString line = pubdata::SummaryLines(s).join(u'\n');
  EXPECT_TRUE(line.contains(QFileInfo(broken).fileName())) << line.toStdString();
  // That day has its program only; the others their results.
  const double day = Days().at(2).date;
  EXPECT_EQ(Query(u"SELECT 番組表内容, 競走成績内容 FROM Ｔ登録レース情報 WHERE 日付 = #"_s +
                  vt::FormatDate(day, u"yyyy/mm/dd"_s) + u"#"_s),
            u"2|0"_s);
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔ登録レース情報 WHERE 競走成績内容 = 2"_s),
            QString::number(Days().size() - 1));
}

// Without the handbooks every racer who raced is a row the days' files
// made: the summary counts those rows, each racer once however many days he
// raced.
TEST_F(PublicImportTest, TheRacerCountIsOfTheRowsTheDaysFilesStoredEachRacerOnce) {
  QStringList files;
  for (size_t i = 0; i < Days().size(); ++i) files << Program(i) << Results(i);
  ASSERT_EQ(Query(u"SELECT Count(*) FROM Ｔ選手情報"_s), u"0"_s);

  const pubdata::ImportSummary s = Import(files);

  ExpectAllImported(s);
  const QString stored = Query(u"SELECT Count(*) FROM Ｔ選手情報"_s);
  ASSERT_NE(stored, u"0"_s);
  EXPECT_EQ(QString::number(s.racers), stored);
  EXPECT_TRUE(pubdata::SummaryCounts(s).endsWith(u", 選手 "_s + stored))
      << pubdata::SummaryCounts(s).toStdString();
}

// What the program keeps beyond the racers' totals is asked for once an
// import has ended: after each import, and in a session that keeps writing
// only when it finishes; each time outside a transaction, with every run
// of the days imported totalled.
TEST_F(PublicImportTest, TheProgramsKeepingIsAskedForOnceTheWritingHasEnded) {
  Import(Handbooks());
  struct Unset {
    ~Unset() { racertotals::SetAfterTotals({}); }
  } unset;
  int calls = 0;
  racertotals::SetAfterTotals([&](vt::Database& d, const std::function<bool()>& keepGoing) {
    ++calls;
    EXPECT_TRUE(racertotals::Kept(d));
    EXPECT_EQ(
        testing_db::Query(d, u"SELECT Count(*) FROM "_s + racertotals::RunsTable() + u" WHERE 済 = False"_s),
        u"0"_s);
    d.BeginTrans();  // none open
    d.Rollback();
    EXPECT_TRUE(keepGoing());
  });
  Import({Program(0), Results(0)});
  Import({Program(0), Results(0)});
  EXPECT_EQ(calls, 2);
  vtgen::SilentPublicProgress progress;
  pubdata::PublicImporter importer(db(), progress);
  importer.KeepWriting(true);
  for (size_t i = 1; i < Days().size(); ++i) importer.Import({Program(i), Results(i)});
  EXPECT_EQ(calls, 2);
  importer.Finish();
  EXPECT_EQ(calls, 3);
}

}  // namespace

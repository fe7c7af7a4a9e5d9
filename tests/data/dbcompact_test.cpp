// Compacting the database in use: the file rewritten in place and opened
// again, the race count recorded for the import's advice, the eve-edition
// file when it is in use, and the original kept when the compaction fails.
#include "data/dbcompact.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include "common/basFunction.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/basImport.h"
#include "data/finalodds.h"
#include "data/frmDBCompact.h"
#include "data/frmImport.h"
#include "data/importDriver.h"
#include "data/opendatabase.h"
#include "data/racertotals.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "support/dbtesting.h"
#include "support/racertotalscheck.h"
#include "support/viewhost.h"

using namespace Qt::StringLiterals;

namespace {

// Each test starts with a normal and an eve-edition database in its own temporary folder, the
// normal one open in the global handle. Message boxes never wait for a user: the hook notes text
// and buttons and returns answer_ at once.
class DBCompactTest : public testing::Test {
 protected:
  void SetUp() override {
    basData::strDatabase = dir_.filePath(u"DezaZavo.mdb"_s);
    basData::strDatabaseSub = dir_.filePath(u"DezaZavoSub.mdb"_s);
    basData::lngUseDatabase = 1;
    raceschema::CreateRaceDatabase(basData::strDatabase, raceschema::kModeNormal);
    raceschema::CreateRaceDatabase(basData::strDatabaseSub, raceschema::kModeEve);
    ASSERT_TRUE(basModule::OpenDatabase(basData::strDatabase));
    frmMsgBox::SetHook([this](const QString& m, qint32 b, const QString&) {
      messages_ << m;
      buttons_ << b;
      return answer_;
    });
  }
  // The failure switch, the hook and the open database are global and would reach into the next
  // test. The hook also holds this fixture's address. The database is closed here, before dir_ is
  // destroyed and removes the files.
  void TearDown() override {
    vt::SetCompactFailBeforeRenameForTest(false);
    frmMsgBox::SetHook({});
    basData::RaceDatabase.Close();
    basData::RaceDatabase = vt::Database();
  }
  // Adds `n` races of venue 1, twelve a day, from 1 January 2024 on.
  void AddRaces(int n) {
    vt::Database& db = basData::RaceDatabase;
    db.BeginTrans();
    vt::Recordset rs = db.OpenRecordset(u"Ｔレース"_s, vt::RecordsetType::Table);
    for (int i = 0; i < n; ++i) {
      // races_ counts on across calls, so a second AddRaces continues after the first instead of
      // repeating its race IDs. With k = 12 the day is 2 January and the race number 1; after 8600
      // races the last k is 8599, day offset 716, race 8.
      const int k = races_++;
      const double day = vt::ToSerial(2024, 1, 1) + k / 12;
      rs.AddNew();
      rs.Fields(u"レースＩＤ"_s) = basFunction::MakeRaceID(day, 1, k % 12 + 1);
      rs.Fields(u"日付"_s) = vt::Variant::Date(day);
      rs.Fields(u"場コード"_s) = 1;
      rs.Fields(u"競走番号"_s) = k % 12 + 1;
      rs.Update();
    }
    rs.Close();
    db.CommitTrans();
  }
  QString OpenFile() { return basData::RaceDatabase.Name(); }
  QString Races() { return testing_db::Query(basData::RaceDatabase, u"SELECT Count(*) FROM Ｔレース"_s); }
  // Reads the recorded race count straight from the settings table, so the checks don't depend on
  // the code that compares it.
  QString Count() {
    return testing_db::Query(basData::RaceDatabase,
                             u"SELECT 値 FROM Ｔシステム設定 WHERE 設定名 = '最適化レース数'"_s);
  }
  static QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir dir_;
  int races_ = 0;
  QStringList messages_;
  QList<qint32> buttons_;
  // Given back by every message box; a test that wants a refusal must set it before the click that
  // asks.
  qint32 answer_ = vbOK;
};

TEST_F(DBCompactTest, RewritesTheFileInUseRecordsItsRacesAndTheAdviceCountsFromThere) {
  AddRaces(8600);
  basData::RaceDatabase.Execute(u"DELETE * FROM Ｔシステム設定"_s);  // no row yet
  // Without a recorded count, 8600 races are enough for the advice, so its absence after the
  // compaction comes from the new record.
  ASSERT_TRUE(basImport::NeedCompactAdvice(basData::RaceDatabase));
  // A work file left by an earlier run.
  const QString work = dir_.filePath(u"~Temp_##0.mdb"_s);
  // The left-over file must lie at exactly the path the compaction uses, or the test would pass
  // without ever meeting it.
  ASSERT_EQ(dbcompact::WorkFileName(basData::strDatabase), work);
  QFile left(work);
  ASSERT_TRUE(left.open(QIODevice::WriteOnly));
  left.write("left over");
  left.close();
  // Totals kept with an analysis result.
  const qint64 run = racertotals::RunOfDay(vt::ToSerial(2024, 1, 1));
  basImport::InTransaction(basData::RaceDatabase, [run] {
    racertotals::Refresh(basData::RaceDatabase);
    racertotals::KeepResults(basData::RaceDatabase, u"SELECT 1"_s, {{run, u"i\n"_s}});
  });
  // Makes sure that a result is really kept beforehand; otherwise finding none after the
  // compaction would prove nothing.
  ASSERT_EQ(racertotals::KeptResults(basData::RaceDatabase, u"SELECT 1"_s, run, run).size(), 1u);

  dbcompact::CompactDatabaseInUse();

  EXPECT_FALSE(QFile::exists(work));
  EXPECT_EQ(OpenFile(), basData::strDatabase);
  EXPECT_EQ(Races(), u"8600"_s);
  EXPECT_EQ(Count(), u"8600"_s);
  EXPECT_FALSE(basImport::NeedCompactAdvice(basData::RaceDatabase));
  // The totals made again from the entrants, the results gone with them.
  EXPECT_TRUE(racertotals::Kept(basData::RaceDatabase));
  EXPECT_EQ(testing_totals::PendingRuns(basData::RaceDatabase), 0);
  EXPECT_TRUE(racertotals::KeptResults(basData::RaceDatabase, u"SELECT 1"_s, run, run).empty());
  // Stays behind the checks of Kept and PendingRuns: as it rebuilds the totals, those would
  // otherwise be answered by the rebuilt ones and not by what the compaction left.
  EXPECT_EQ(testing_totals::KeptTotalsDiffer(basData::RaceDatabase), QString());  // rebuilds them
  // The distance is measured from the recorded 8600: 17099 races are 8499 more and give no advice,
  // the next one makes it 8500 and does.
  AddRaces(8499);
  EXPECT_FALSE(basImport::NeedCompactAdvice(basData::RaceDatabase));
  AddRaces(1);
  EXPECT_TRUE(basImport::NeedCompactAdvice(basData::RaceDatabase));
}

// The first import into an empty database writes the file in one go: it is
// not advised to compact, and the advice counts from its races; a later
// import that adds 8500 more is.
TEST_F(DBCompactTest, TheFirstImportIsNotAdvisedToCompact) {
  const qint64 empty = frmImport::RacesBeforeImport();
  EXPECT_EQ(empty, 0);
  AddRaces(8600);  // the import
  // The count taken before the import decides here: 8600 new races would be enough for the advice,
  // but with 0 before them the call stays silent and records 8600 instead.
  frmImport::AdviseCompaction(empty);
  EXPECT_EQ(messages_, QStringList());
  EXPECT_EQ(Count(), u"8600"_s);

  const qint64 held = frmImport::RacesBeforeImport();
  EXPECT_EQ(held, 8600);
  AddRaces(8499);
  // 17099 races less the recorded 8600 are 8499, one short of the advice.
  frmImport::AdviseCompaction(held);
  EXPECT_EQ(messages_, QStringList());
  AddRaces(1);
  frmImport::AdviseCompaction(held);
  EXPECT_EQ(messages_, QStringList{basImport::CompactAdviceMessage()});
  // Giving the advice doesn't move the recorded count, so the distance is still measured from the
  // first import.
  EXPECT_EQ(Count(), u"8600"_s);
}

TEST_F(DBCompactTest, TheFinalOddsComeThroughWhole) {
  vt::Database& db = basData::RaceDatabase;
  odds::OddsTables tables;
  odds::InitOddsTable(tables);
  for (int k = 1; k <= 7; ++k) {
    for (odds::OddsData& d : tables.Table(k)) {
      // Combinations divisible by 7 get no odds, so both nulls and numbers have to survive the
      // copy: 124 gets 12.4, 126 gets null.
      d.Odds = d.Kumiban % 7 == 0 ? vt::Nullable<double>(vt::null) : d.Kumiban / 10.0;
      d.OddsMax = d.Kumiban / 5.0;
    }
  }
  db.BeginTrans();
  // Gives 24 different race IDs over three venues: r = 1 to 11 are races 2 to 12 of venue 1, r =
  // 12 to 23 are races 1 to 12 of venue 2, and r = 24 is race 1 of venue 3.
  for (int r = 1; r <= 24; ++r) {
    finalodds::StoreRace(db, basFunction::MakeRaceID(vt::ToSerial(2024, 1, 1), r / 12 + 1, r % 12 + 1),
                         tables, odds::BetKindSet::All(), 45000.5);
  }
  finalodds::StoreNoOdds(db, basFunction::MakeRaceID(vt::ToSerial(2024, 1, 2), 1, 1));
  db.CommitTrans();
  const QString before = testing_db::TableContents(db, finalodds::kTable);
  // Held by value, as the database it was read from is replaced by the compaction.
  const vt::TableDef def = db.TableDefs(finalodds::kTable);

  dbcompact::CompactDatabaseInUse();

  // The same global object as db; the second name marks that it now stands for the file opened
  // again.
  vt::Database& after = basData::RaceDatabase;
  EXPECT_EQ(testing_db::TableContents(after, finalodds::kTable), before);
  const vt::TableDef kept = after.TableDefs(finalodds::kTable);
  // Stops the test on a different field count, which keeps the loop below within both lists.
  ASSERT_EQ(kept.fields.size(), def.fields.size());
  for (size_t i = 0; i < def.fields.size(); ++i) EXPECT_EQ(kept.fields[i].type, def.fields[i].type) << i;
  ASSERT_EQ(kept.indexes.size(), def.indexes.size());
  EXPECT_TRUE(kept.indexes[0].primary);
  EXPECT_EQ(kept.indexes[0].fields, def.indexes[0].fields);
  finalodds::StoredOdds got;
  // Venue 1, race 2 is the race stored with r = 1.
  ASSERT_TRUE(finalodds::LoadRace(after, basFunction::MakeRaceID(vt::ToSerial(2024, 1, 1), 1, 2), got));
  EXPECT_EQ(got.tables.Odds3Tan[3].Kumiban, 126);
  EXPECT_TRUE(got.tables.Odds3Tan[3].Odds.isNull());  // 126 = 7 × 18: no odds
  EXPECT_DOUBLE_EQ(got.tables.Odds3Tan[1].Odds.value(), 12.4);
}

TEST_F(DBCompactTest, CompactsTheEveEditionWhenItIsInUse) {
  basData::lngUseDatabase = 2;
  // The eve edition must be open before AddRaces, which writes to whatever database the global
  // handle holds.
  ASSERT_TRUE(basModule::OpenDatabase(basData::strDatabaseSub));
  AddRaces(30);
  // Taken before the compaction, so that comparing whole files shows any write to the edition that
  // is not in use.
  const QByteArray normal = Bytes(basData::strDatabase);
  dbcompact::CompactDatabaseInUse();
  EXPECT_EQ(OpenFile(), basData::strDatabaseSub);
  EXPECT_EQ(Count(), u"30"_s);
  EXPECT_EQ(Bytes(basData::strDatabase), normal);
}

TEST_F(DBCompactTest, AFailedCompactionKeepsTheOriginalOpen) {
  AddRaces(24);
  vt::SetCompactFailBeforeRenameForTest(true);
  // The error still reaches the caller although the original is open again; the dialog relies on
  // this to report it.
  EXPECT_EQ(testing_db::ErrorOf([] { dbcompact::CompactDatabaseInUse(); }), vt::ErrDbDiskFull);
  EXPECT_EQ(OpenFile(), basData::strDatabase);
  EXPECT_EQ(Races(), u"24"_s);
  EXPECT_EQ(Count(), u""_s);  // no record yet, as before
  EXPECT_FALSE(QFile::exists(dbcompact::WorkFileName(basData::strDatabase)));
}

// --- The dialog --------------------------------------------------------------

TEST_F(DBCompactTest, DialogAsksCompactsAndTellsTheUser) {
  AddRaces(12);
  frmDBCompact dlg(nullptr);
  dlg.show();
  EXPECT_TRUE(dlg.findChild<QLabel*>(u"lblInformation0"_s)->isVisible());
  EXPECT_FALSE(dlg.findChild<QLabel*>(u"lblInformation1"_s)->isVisible());
  // The hook answers at once, so click() returns only after the question, the compaction and the
  // closing message are done.
  dlg.findChild<QPushButton*>(u"cmdExecute"_s)->click();
  EXPECT_EQ(messages_, (QStringList{u"データベースの最適化を実行してもよろしいですか？"_s,
                                    u"データベースの最適化処理が完了しました。"_s}));
  EXPECT_EQ(buttons_, (QList<qint32>{vbOKCancel | vbExclamation, vbInformation}));
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(Count(), u"12"_s);
}

TEST_F(DBCompactTest, DialogCancelledInTheQuestionLeavesTheDatabaseOpen) {
  answer_ = vbCancel;
  frmDBCompact dlg(nullptr);
  dlg.show();
  dlg.findChild<QPushButton*>(u"cmdExecute"_s)->click();
  // Just the question was shown. The dialog stays open with its button enabled, so the user can
  // try again.
  EXPECT_EQ(messages_.size(), 1);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_TRUE(dlg.findChild<QPushButton*>(u"cmdExecute"_s)->isEnabled());
  EXPECT_EQ(Races(), u"0"_s);  // the same handle still answers
  EXPECT_EQ(Count(), u""_s);
}

TEST_F(DBCompactTest, DialogReportsAFailedCompactionAndCloses) {
  vt::SetCompactFailBeforeRenameForTest(true);
  frmDBCompact dlg(nullptr);
  dlg.show();
  dlg.findChild<QPushButton*>(u"cmdExecute"_s)->click();
  // The question and the failure report; the size is asserted because the second entry is read
  // next.
  ASSERT_EQ(messages_.size(), 2);
  EXPECT_EQ(buttons_[1], vbCritical);
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(OpenFile(), basData::strDatabase);
}

// The file in use went away while it was open: the compaction fails and the
// file cannot be opened again. Both failures are reported and the program
// ends, as nothing can go on without a database.
TEST_F(DBCompactTest, DialogReportsBothFailuresAndEndsTheProgramWithoutADatabase) {
  // The main window counts its closes.
  struct Host : testsupport::ViewHost {
    // Hands the dialog a main window that merely counts its close events, so ending the program
    // can be observed without ending the test run.
    QWidget* MainWindow() override { return &main; }
    struct Main : QWidget {
      int closes = 0;
      void closeEvent(QCloseEvent*) override { ++closes; }
    } main;
  } host;
  // The path is copied so that the check of the message below doesn't depend on the global staying
  // as it is.
  const QString inUse = basData::strDatabase;
  ASSERT_TRUE(QFile::rename(inUse, dir_.filePath(u"Moved.mdb"_s)));
  frmDBCompact dlg(nullptr);
  dlg.show();
  dlg.findChild<QPushButton*>(u"cmdExecute"_s)->click();
  // Three messages in order: the question, the failed compaction and the failed reopening, the
  // last of which must name the file.
  ASSERT_EQ(messages_.size(), 3) << messages_.join(u'\n').toStdString();
  EXPECT_TRUE(messages_[2].contains(inUse)) << messages_[2].toStdString();
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(host.main.closes, 1);
}

}  // namespace

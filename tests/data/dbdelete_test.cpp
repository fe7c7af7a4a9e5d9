// Deleting old data: meetings and races up to the end of a month, racer
// terms up to a term, the user's data untouched, all or nothing; and the
// dialog that asks, deletes and advises compaction.
#include "data/dbdelete.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "common/basFunction.h"
#include "common/frmMsgBox.h"
#include "common/globals_db.h"
#include "data/clsDBObject.h"
#include "data/finalodds.h"
#include "data/frmDBDelete.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "support/dbtesting.h"
#include "support/racefixture.h"

using namespace Qt::StringLiterals;

namespace {

using testing_race::AddRow;

// Works on a temporary database with three meetings, five races with their dependent rows, import
// status, three racer terms and user data. Tests compare text dumps of these tables before and
// after a deletion, so a row lost or left by mistake shows up as a different string.
class DBDeleteTest : public testing::Test {
 protected:
  void SetUp() override {
    vt::Database& db = tdb_.Db();
    raceschema::CreateTables(db);
    clsDBObject(db).UpdateDBVersion();
    testing_race::RaceRows rows(db);
    // Ends on 1 January 2000; from 27 February to 2 March 2000 (a leap
    // year); from 5 March 2000.
    rows.Meeting(1, 1, Day(1999, 12, 28), 5);
    rows.Meeting(2, 2, Day(2000, 2, 27), 5);
    rows.Meeting(3, 3, Day(2000, 3, 5), 3);
    // Serial days go up by one, so the leap day is included: the loop runs for 27, 28 and 29
    // February and 1 and 2 March. Each day gets race 12 at venue 2, with one row in each table
    // that hangs on it.
    for (double d = Day(2000, 2, 27); d <= Day(2000, 3, 2); ++d) {
      const qint32 race = rows.Race(d, 2, 12);
      rows.Entrant(race, 1, 4001);
      rows.InputReference(race, 1);
      AddRow(db, u"Ｔ払戻金"_s, {{u"レースＩＤ"_s, race}, {u"勝式コード"_s, 1}, {u"点目"_s, 1}});
      AddRow(db, u"Ｔ登録レース情報"_s, {{u"日付"_s, vt::Variant::Date(d)}, {u"チェックコード"_s, 1}});
    }
    for (const auto& [y, m] : std::vector<std::pair<int, int>>{{1999, 12}, {2000, 2}, {2000, 3}}) {
      AddRow(db, u"Ｔ登録開催情報"_s, {{u"年"_s, y}, {u"月"_s, m}, {u"チェックコード"_s, 1}});
    }
    // Two terms of one year and the first of the next, so a limit at 2005, term 2 has something to
    // delete and something to keep.
    for (const auto& [y, ki] : std::vector<std::pair<int, int>>{{2005, 1}, {2005, 2}, {2006, 1}}) {
      AddRow(db, u"Ｔ期別成績"_s, {{u"年"_s, y}, {u"期"_s, ki}, {u"登録番号"_s, 4001}});
      AddRow(db, u"Ｔ登録選手情報"_s, {{u"年"_s, y}, {u"期"_s, ki}, {u"チェックコード"_s, 1}});
    }
    // What the deletion must leave: the racer with mark and memo, the
    // renewal dates and the motor/boat marks and memos.
    const vt::Variant set = vt::Variant::Date(Day(1999, 5, 1));
    rows.Racer(4001, u"山田太郎"_s,
               {{u"マーク"_s, 3}, {u"マーク設定日"_s, set}, {u"メモ"_s, u"出足"_s}, {u"メモ設定日"_s, set}});
    const vt::Variant use = vt::Variant::Date(Day(1999, 1, 1));
    AddRow(db, u"Ｔモーターボート変更日"_s, {{u"場コード"_s, 2}, {u"ＭＢコード"_s, 1}, {u"日付"_s, use}});
    // Both tables have the same key columns and differ in the last one, a number for the mark and
    // a text for the memo.
    for (const QString& table : {u"Ｔモーターボートマーク"_s, u"Ｔモーターボートメモ"_s}) {
      const bool mark = table == u"Ｔモーターボートマーク"_s;
      AddRow(db, table,
             {{u"場コード"_s, 2},
              {u"ＭＢコード"_s, 1},
              {u"日付"_s, use},
              {u"番号"_s, 33},
              {mark ? u"マーク"_s : u"メモ"_s, mark ? vt::Variant(5) : vt::Variant(u"伸び"_s)}});
    }
    // Taken when the last user row is written; a row added later would make every comparison with
    // userData_ fail.
    userData_ = UserData();
    // The dialog works on the global handle, while the tests read through tdb_; both must stand
    // for the same database.
    basData::RaceDatabase = db;
  }
  // Also undoes the hook and the clock that the derived window fixture sets. Both are global, and
  // the hook holds the fixture's address, so neither may outlive the test.
  void TearDown() override {
    basData::RaceDatabase = vt::Database();
    frmMsgBox::SetHook({});
    vt::SetClock({});
  }
  static double Day(int y, int m, int d) { return vt::ToSerial(y, m, d); }
  QString Query(const QString& sql) { return testing_db::Query(tdb_.Db(), sql); }
  // Rows come out joined by semicolons, so \"2;3\" means that meetings 2 and 3 are left.
  QString Meetings() { return Query(u"SELECT 開催ＩＤ FROM Ｔ開催情報 ORDER BY 開催ＩＤ"_s); }
  // The race days, races and what hangs on them: day of month, one table
  // after the other.
  QString RaceRows() {
    QStringList parts;
    parts << Query(u"SELECT Day(日付) FROM Ｔ開催日 WHERE 場コード = 2 ORDER BY 日付"_s);
    for (const QString& t : {u"Ｔレース"_s, u"Ｔ払戻金"_s, u"Ｔ出走選手"_s, u"Ｔ入力参照"_s}) {
      parts << Query(u"SELECT レースＩＤ FROM "_s + t + u" ORDER BY レースＩＤ"_s);
    }
    parts << Query(u"SELECT Day(日付) FROM Ｔ登録レース情報 ORDER BY 日付"_s);
    parts << Query(u"SELECT 年, 月 FROM Ｔ登録開催情報 ORDER BY 年, 月"_s);
    return parts.join(u" / "_s);
  }
  QString Terms() {
    return Query(u"SELECT 年, 期 FROM Ｔ期別成績 ORDER BY 年, 期"_s) + u" / "_s +
           Query(u"SELECT 年, 期 FROM Ｔ登録選手情報 ORDER BY 年, 期"_s);
  }
  // The motor and boat tables are read with all their columns, so a change in any field shows, not
  // just a missing row.
  QString UserData() {
    return Query(u"SELECT 登録番号, マーク, マーク設定日, メモ, メモ設定日 FROM Ｔ選手情報"_s) + u" / "_s +
           Query(u"SELECT * FROM Ｔモーターボート変更日"_s) + u" / "_s +
           Query(u"SELECT * FROM Ｔモーターボートマーク"_s) + u" / "_s +
           Query(u"SELECT * FROM Ｔモーターボートメモ"_s);
  }
  // Deletes the meetings and races up to the end of February 2000.
  void DeleteRacesUpToFebruary2000() {
    // Only the race half is filled in; the racer terms are expected to stay untouched.
    dbdelete::Selection sel;
    sel.blnRace = true;
    sel.intRaceYear = 2000;
    sel.intRaceMonth = 2;
    dbdelete::DeleteOldData(tdb_.Db(), sel);
  }
  // Builds the ID of a race made in SetUp, which all lie at venue 2 with race number 12.
  static qint32 Race(int y, int m, int d) { return basFunction::MakeRaceID(Day(y, m, d), 2, 12); }

  testing_db::TempDatabase tdb_;
  QString userData_;
};

TEST_F(DBDeleteTest, RacesUpToFebruaryOfALeapYearKeepTheMeetingThatRunsIntoMarch) {
  const QString racesBefore = RaceRows();
  const QString termsBefore = Terms();
  DeleteRacesUpToFebruary2000();

  // Meeting 1 ended on 1 January and goes. Meeting 2 began on 27 February but runs to 2 March, so
  // its own row stays although its February days and races are deleted.
  EXPECT_EQ(Meetings(), u"2;3"_s);
  const QString march1 = QString::number(Race(2000, 3, 1)), march2 = QString::number(Race(2000, 3, 2));
  const QString races = march1 + u";"_s + march2;
  // In the order of RaceRows: race days 1 and 2 March, the same two race IDs in four tables, the
  // import status of those two days, and March as the one month left.
  EXPECT_EQ(RaceRows(), u"1;2 / "_s + races + u" / "_s + races + u" / "_s + races + u" / "_s + races +
                            u" / 1;2 / 2000|3"_s);
  EXPECT_NE(RaceRows(), racesBefore);
  EXPECT_EQ(Terms(), termsBefore);
  EXPECT_EQ(UserData(), userData_);
}

TEST_F(DBDeleteTest, TheDeletedRacesFinalAndLiveOddsGoWithThem) {
  odds::OddsTables tables;
  odds::InitOddsTable(tables);
  for (odds::OddsData& d : tables.OddsTansho) d.Odds = d.Kumiban * 1.5;
  const odds::BetKindSet tansho = odds::BetKindSet::Of({odds::kTansho});
  for (double d = Day(2000, 2, 27); d <= Day(2000, 3, 2); ++d) {
    const qint32 race = basFunction::MakeRaceID(d, 2, 12);
    // One of the races to be deleted has the no-odds record instead of odds, so that kind of row
    // is covered too.
    if (vt::Day(d) == 28) {
      finalodds::StoreNoOdds(tdb_.Db(), race);
    } else {
      finalodds::StoreRace(tdb_.Db(), race, tables, tansho, vt::null);
    }
    finalodds::StoreLiveRace(tdb_.Db(), race, tables, tansho, vt::null);
  }
  DeleteRacesUpToFebruary2000();

  // Of the five races those of 27, 28 and 29 February are gone. Each race left has one row,
  // because only the one bet kind was stored; its code is 6.
  EXPECT_EQ(Query(u"SELECT レースＩＤ, 勝式コード FROM Ｔ最終オッズ ORDER BY レースＩＤ"_s),
            u"%1|6;%2|6"_s.arg(Race(2000, 3, 1)).arg(Race(2000, 3, 2)));
  // And the last live odds the odds window kept of them.
  EXPECT_EQ(Query(u"SELECT レースＩＤ, 勝式コード FROM Ｔ直前オッズ ORDER BY レースＩＤ"_s),
            u"%1|6;%2|6"_s.arg(Race(2000, 3, 1)).arg(Race(2000, 3, 2)));
  EXPECT_EQ(UserData(), userData_);
}

TEST_F(DBDeleteTest, AMeetingEndingOnTheMonthsLastDayGoesAndOneEndingADayLaterStays) {
  testing_race::RaceRows rows(tdb_.Db());
  rows.Meeting(4, 4, Day(2000, 2, 25), 5);  // 25 to 29 February
  rows.Meeting(5, 5, Day(2000, 2, 26), 5);  // 26 February to 1 March
  DeleteRacesUpToFebruary2000();

  // The limit includes the last day of the month: meeting 4 ends on 29 February and goes, meeting
  // 5 ends on 1 March and stays.
  EXPECT_EQ(Meetings(), u"2;3;5"_s);
  // Venue 5 still appears because its race day of 1 March is left, while venue 4 has lost all its
  // days.
  EXPECT_EQ(Query(u"SELECT DISTINCT 場コード FROM Ｔ開催日 ORDER BY 場コード"_s), u"2;3;5"_s);
}

TEST_F(DBDeleteTest, RacerTermsUpToTheSecondTermOfAYearIncludeItsFirst) {
  const QString racesBefore = RaceRows();
  dbdelete::Selection sel;
  sel.blnSenshu = true;
  sel.intSenshuYear = 2005;
  sel.intSenshuKi = 2;
  dbdelete::DeleteOldData(tdb_.Db(), sel);

  // Year and term are compared together: term 1 of 2006 stays although its term number is below
  // the limit's 2. Both the results and their import status must follow the same rule.
  EXPECT_EQ(Terms(), u"2006|1 / 2006|1"_s);
  EXPECT_EQ(RaceRows(), racesBefore);
  EXPECT_EQ(Meetings(), u"1;2;3"_s);
  EXPECT_EQ(UserData(), userData_);
}

TEST_F(DBDeleteTest, AFailingStatementLeavesEverythingAsItWas) {
  // The pre-race references come seventh: six statements have run.
  tdb_.Db().DeleteTable(u"Ｔ入力参照"_s);
  // RaceRows can't serve here, as it reads the table just dropped; this reads tables that the
  // earlier statements would have changed.
  auto rows = [&]() -> QString {
    return Meetings() + u" / "_s + Query(u"SELECT 日付 FROM Ｔ開催日"_s) + u" / "_s +
           Query(u"SELECT レースＩＤ FROM Ｔ出走選手"_s) + u" / "_s + Terms();
  };
  const QString before = rows();
  // Both halves are chosen: races up to February 2000 and racer terms up to 2005, term 2.
  dbdelete::Selection sel{true, 2000, 2, true, 2005, 2};
  EXPECT_NE(testing_db::ErrorOf([&] { dbdelete::DeleteOldData(tdb_.Db(), sel); }), 0);
  // The work of the statements that had already run must be rolled back, not just the failing one.
  EXPECT_EQ(rows(), before);
}

// --- The dialog --------------------------------------------------------------

class DBDeleteWindowTest : public DBDeleteTest {
 protected:
  void SetUp() override {
    DBDeleteTest::SetUp();
    // The clock must be set before the dialog is made, because the last year offered in its list
    // comes from the current date.
    vt::SetClock([] { return QDateTime(QDate(2024, 5, 31), QTime(9, 0)); });
    frmMsgBox::SetHook([this](const QString& m, qint32 b, const QString&) {
      messages_ << m;
      buttons_ << b;
      return answer_;
    });
    dlg_ = std::make_unique<frmDBDelete>(nullptr);
    dlg_->show();
  }
  template <class W>
  W& Find(const QString& name) {
    // The name must be the object name of a control of exactly this type, since the pointer is
    // used unchecked.
    return *dlg_->findChild<W*>(name);
  }

  std::unique_ptr<frmDBDelete> dlg_;
  QStringList messages_;
  QList<qint32> buttons_;
  qint32 answer_ = vbOK;
};

TEST_F(DBDeleteWindowTest, DeletesBothKindsAfterAskingAndAdvisesCompaction) {
  auto& execute = Find<QPushButton>(u"cmdExecute"_s);
  auto& races = Find<QCheckBox>(u"chkDelete0"_s);
  auto& racers = Find<QCheckBox>(u"chkDelete1"_s);
  EXPECT_FALSE(execute.isEnabled());
  EXPECT_FALSE(Find<QComboBox>(u"cboYear0"_s).isEnabled());
  // From 1998 to the clock's 2024, both included: 27 entries.
  EXPECT_EQ(Find<QComboBox>(u"cboYear0"_s).count(), 2024 - 1998 + 1);
  EXPECT_EQ(Find<QComboBox>(u"cboYear0"_s).itemText(0), u"1998年"_s);
  EXPECT_EQ(Find<QComboBox>(u"cboMonth"_s).itemText(1), u"02月"_s);

  races.click();
  EXPECT_TRUE(execute.isEnabled());
  EXPECT_TRUE(Find<QComboBox>(u"cboMonth"_s).isEnabled());
  EXPECT_FALSE(Find<QComboBox>(u"cboKi"_s).isEnabled());
  racers.click();
  // Ticking the racer box shows a message at once, so the question and the final message move to
  // places 1 and 2 of the list.
  ASSERT_EQ(messages_.size(), 1);  // the advice to keep the racer data
  EXPECT_EQ(buttons_[0], vbInformation);
  // The texts must match list entries exactly: a combo box that isn't editable keeps its old
  // choice when no entry matches, and the deletion would then run with other limits.
  Find<QComboBox>(u"cboYear0"_s).setCurrentText(u"2000年"_s);
  Find<QComboBox>(u"cboMonth"_s).setCurrentText(u"02月"_s);
  Find<QComboBox>(u"cboYear1"_s).setCurrentText(u"2005年"_s);
  Find<QComboBox>(u"cboKi"_s).setCurrentText(u"後期成績"_s);
  execute.click();

  ASSERT_EQ(messages_.size(), 3);
  EXPECT_EQ(messages_[1], u"データの削除を実行してもよろしいですか？"_s);
  EXPECT_EQ(buttons_[1], vbOKCancel | vbExclamation);
  EXPECT_EQ(messages_[2],
            u"データの削除が完了しました。ファイル サイズを小さくするには、\r\n"
            u"[データベースの最適化] を実行してください。"_s);
  EXPECT_EQ(dlg_->result(), QDialog::Accepted);
  // The same outcome as the direct calls with these limits, which shows that the dialog passes on
  // the chosen year, month and term.
  EXPECT_EQ(Meetings(), u"2;3"_s);
  EXPECT_EQ(Terms(), u"2006|1 / 2006|1"_s);
  EXPECT_EQ(UserData(), userData_);
}

TEST_F(DBDeleteWindowTest, CancelInTheQuestionDeletesNothing) {
  const QString before = Meetings() + RaceRows() + Terms();
  Find<QCheckBox>(u"chkDelete0"_s).click();
  // Set after the tick and before the click on execute, whose question is the message to be
  // refused.
  answer_ = vbCancel;
  Find<QPushButton>(u"cmdExecute"_s).click();
  EXPECT_EQ(Meetings() + RaceRows() + Terms(), before);
  EXPECT_TRUE(dlg_->isVisible());
  EXPECT_TRUE(Find<QPushButton>(u"cmdExecute"_s).isEnabled());
  EXPECT_TRUE(Find<QPushButton>(u"cmdCancel"_s).isEnabled());
}

TEST_F(DBDeleteWindowTest, AFailureIsReportedAndDeletesNothing) {
  tdb_.Db().DeleteTable(u"Ｔ入力参照"_s);
  // Leaves out RaceRows, which would read the dropped table.
  const QString before = Meetings() + Terms();
  Find<QCheckBox>(u"chkDelete0"_s).click();
  Find<QPushButton>(u"cmdExecute"_s).click();
  // The question and the error report; ticking the race box shows no message of its own.
  ASSERT_EQ(messages_.size(), 2);
  EXPECT_NE(messages_[1].indexOf(u"エラー"_s), -1) << messages_[1].toStdString();
  EXPECT_EQ(dlg_->result(), QDialog::Rejected);
  EXPECT_FALSE(dlg_->isVisible());
  EXPECT_EQ(Meetings() + Terms(), before);
}

}  // namespace

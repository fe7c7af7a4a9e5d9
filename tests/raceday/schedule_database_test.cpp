// The race day's run when the race database cannot be used at the moment
// the day's programme goes in: locked by another program while the
// programme is imported, or a table of it gone when the day is read after
// it. The run stops there and says why once: the board in its message box,
// then it closes; vantorel-today on its error stream, with its status 1.
// Nothing more is asked, and a run started again takes the day.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTextStream>
#include <ostream>

#include "common/basFunction.h"
#include "common/frmMsgBox.h"
#include "raceday/dayruncommand.h"
#include "raceday/frmToday.h"
#include "raceday/programmeday.h"
#include "raceday/schedulerunner.h"
#include "support/dbtesting.h"
#include "support/viewhost.h"

namespace testing_raceday {
namespace {

using namespace Qt::StringLiterals;
using raceday::RaceChange;

// The programme's day, its race database shared so that another program
// may hold it meanwhile.
class ProgrammeStoreTest : public ProgrammeDay {
 protected:
  ProgrammeStoreTest() : ProgrammeDay(false) {}
  ~ProgrammeStoreTest() override { Unlock(); }

  // The programme out on the site; `locked`: another program holds the
  // database for its writing from the moment the file is first asked for
  // until Unlock.
  void Publish(bool locked) {
    site.PublishProgram(day.program);
    programme = site.Names().front();
    if (!locked) return;
    testsupport::HttpReply reply =
        testsupport::HttpReply::Ok(site.Bytes(programme), "application/octet-stream");
    reply.addHeader("Last-Modified", testsupport::kPublishedAt);
    reply.bodyFor = [this, bytes = site.Bytes(programme)](const testsupport::HttpRequestRecord&) {
      if (!blnLockTaken) {
        blnLockTaken = true;
        other = vt::DBEngine::Workspaces(0).OpenDatabase(path, false);
        other.BeginTrans();
        other.Execute(u"DELETE * FROM Ｔ払戻金;"_s);
      }
      return bytes;
    };
    site.Serve(programme, reply);
  }
  void Unlock() {
    if (other.IsNothing()) return;
    other.Rollback();
    other.Close();
    other = vt::Database();
  }
  QString Races() {
    return testing_db::Query(db, u"SELECT Count(*) FROM Ｔレース WHERE レースＩＤ Between "_s +
                                     QString::number(basFunction::GetRaceIDFrom(day.date)) + u" And "_s +
                                     QString::number(basFunction::GetRaceIDTo(day.date)) + u";"_s);
  }

  vt::Database other;  // the other program's handle
  bool blnLockTaken = false;
  QString programme;  // the programme's file name on the site
};

struct DatabaseFault {
  const char* name;
  bool locked;        // another program holds the database while the programme goes in
  bool tableGone;     // the pre-race input's table is gone once the programme is in
  const char* shown;  // what the message says
};
void PrintTo(const DatabaseFault& f, std::ostream* os) { *os << f.name; }

class BoardDatabaseTest : public ProgrammeStoreTest, public testing::WithParamInterface<DatabaseFault> {
 protected:
  BoardDatabaseTest() {
    frmToday::SetScheduleMaker([this](double datDay, QObject* parent) {
      return new raceday::ScheduleRunner(db, datDay, settings, parent);
    });
  }
  ~BoardDatabaseTest() override {
    host.CloseViews();
    frmToday::SetScheduleMaker({});
    frmMsgBox::SetHook({});
  }
  testsupport::ViewHost host;
};

// The schedule's timer takes the programme 10 minutes after the board
// opened without it, and the database fails as it goes in: one message, the
// board closed, nothing asked while the message is up or after.
TEST_P(BoardDatabaseTest, TheFailureIsToldOnceAndTheScheduleStops) {
  frmToday::ShowForm();
  frmToday* f = frmToday::Instance();
  ASSERT_NE(f, nullptr);
  QPointer<raceday::ScheduleRunner> schedule(f->Schedule());
  ASSERT_FALSE(schedule.isNull());
  ASSERT_EQ(f->StatusText(),
            u"取得できません（1 回、08:00 から）: 番組表: 本日の番組表はまだありません。　次: 番組表 08:10"_s)
      << "the programme is not out yet";
  Publish(GetParam().locked);
  if (GetParam().tableGone) {
    QObject::connect(schedule.data(), &raceday::ScheduleRunner::RaceChanged,
                     [this](qint32, const RaceChange& c) {
                       if (c.what == RaceChange::What::Programme) db.Execute(u"DROP TABLE Ｔ入力参照;"_s);
                     });
  }
  QStringList boxes;
  frmMsgBox::SetHook([&](const QString& text, qint32, const QString&) {
    boxes << text;
    // Minutes go by before the user answers; the events run meanwhile.
    now = now.addSecs(1200);
    if (schedule) schedule->Tick();
    QApplication::processEvents();
    return 1;
  });
  now = QDateTime(vt::SerialToDate(day.date), QTime(8, 10));
  schedule->Tick();  // as its timer does
  QApplication::processEvents();
  frmMsgBox::SetHook({});
  ASSERT_EQ(boxes.size(), 1) << boxes.join(u" | "_s).toStdString();
  EXPECT_TRUE(boxes[0].contains(QString::fromUtf8(GetParam().shown))) << boxes[0].toStdString();
  EXPECT_EQ(frmToday::Instance(), nullptr);
  EXPECT_EQ(site.Asked(programme), 2) << "asked at the opening and at 8:10, no more";
  EXPECT_EQ(server.requestCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BoardDatabaseTest,
    testing::Values(DatabaseFault{"locked by another program while the programme goes in", true, false,
                                  "データベースがロックされている"},
                    DatabaseFault{"a table gone when the day is read after the programme", false, true,
                                  "入力参照' が見つかりませんでした"}));

// vantorel-today in the test's process (its waits move the clock on).
class TodayDatabaseTest : public ProgrammeStoreTest {
 protected:
  int Today(const QStringList& args) {
    output.clear();
    errors.clear();
    QTextStream out(&output), err(&errors);
    db.Close();  // the command opens the file itself
    const int status =
        raceday::RunTodayCommand(QStringList{u"--db"_s, path, u"--site"_s, server.baseUrl()} + args, out, err,
                                 [this](raceday::Ms until) {
                                   if (QDateTime::fromMSecsSinceEpoch(until) > now)
                                     now = QDateTime::fromMSecsSinceEpoch(until);
                                   return true;
                                 });
    Open();
    return status;
  }
  QString output, errors;
};

// The database locked by another program while the day's programme goes in:
// the failure is told once on the error stream and the command ends with
// its status of a database failure, not as a day without its programme.
// Once the other program let go, the command takes the day.
TEST_F(TodayDatabaseTest, ADatabaseLockedWhenTheProgrammeGoesInEndsTheRun) {
  Publish(true);
  EXPECT_EQ(Today({}), raceday::kTodayFailed) << errors.toStdString();
  EXPECT_EQ(errors.count(u"データベースがロックされている"_s), 1) << errors.toStdString();
  EXPECT_FALSE(errors.contains(u"番組表を取得できませんでした"_s)) << errors.toStdString();
  EXPECT_FALSE(output.contains(u"番組表"_s)) << output.toStdString();
  EXPECT_EQ(site.Asked(programme), 1) << "not asked again";
  Unlock();
  EXPECT_EQ(Races(), u"0"_s) << "nothing of the day half stored";

  EXPECT_EQ(Today({u"--once"_s}), raceday::kTodayDone) << errors.toStdString();
  EXPECT_NE(Races(), u"0"_s);
  EXPECT_TRUE(output.contains(u"番組表: "_s)) << output.toStdString();
}

}  // namespace
}  // namespace testing_raceday

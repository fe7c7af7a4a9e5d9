// The figures the association's files do not print, worked out by the
// public import from the races held before each day, and what they are for:
// after a month of public days the default prediction scores the boats of a
// late race and the back-test runs over the month.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <set>

#include "analysis/accounttally.h"
#include "analysis/yosorun.h"
#include "common/clsJoken.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "prediction/basYosoCommon.h"
#include "prediction/raceprediction.h"
#include "prediction/session.h"
#include "publicimport_fixture.h"
#include "support/testsession.h"
#include "support/yoso_race.h"

namespace {

using namespace testing_public;

bool IsStart(int finish) {
  return (finish >= 1 && finish <= 6) || finish == 11 || finish == 12 || finish == 13 || finish == 15 ||
         finish == 17;
}

class PublicFiguresTest : public PublicImportTest {};

// A racer of the last day, counted by hand from the results of the days
// before: recent starts and rates (of the earlier meetings), this term's
// starts (the meeting's too) and flying starts,
// the meeting's starts and the day the racer joined it, and the motor's
// starts at its venue.
TEST_F(PublicFiguresTest, ARacersFiguresAreThoseOfTheRacesBefore) {
  ExpectAllImported(Import(AllFiles()));
  const vtgen::PublicDay& last = Days().back();
  const pubdata::ResultVenue& venue = last.results.venues.front();
  const pubdata::ResultRace& race = venue.races.front();
  int checked = 0, inMeeting = 0;
  for (const pubdata::ResultEntrant& me : race.entrants) {
    int starts = 0, firsts = 0, top3 = 0, term = 0, flying = 0, meeting = 0, joined = 0, motor = 0;
    for (size_t i = 0; i + 1 < Days().size(); ++i) {
      const vtgen::PublicDay& d = Days()[i];
      for (const pubdata::ResultVenue& v : d.results.venues) {
        // The same meeting: this venue, no later day number, the same title.
        const bool sameMeeting = v.jyo == venue.jyo && v.title == venue.title && v.day < venue.day;
        for (const pubdata::ResultRace& r : v.races) {
          for (const pubdata::ResultEntrant& e : r.entrants) {
            if (v.jyo == venue.jyo && e.motor == me.motor && IsStart(e.finish)) ++motor;
            if (e.toban != me.toban) continue;
            if (IsStart(e.finish)) {
              ++term;
              // Recent form: the racer's earlier meetings.
              if (!sameMeeting) {
                ++starts;
                if (e.finish == 1) ++firsts;
                if (e.finish >= 1 && e.finish <= 3) ++top3;
              }
              if (sameMeeting) ++meeting;
            }
            if (e.finish == 13) ++flying;
            if (sameMeeting && (joined == 0 || v.day < joined)) joined = v.day;
          }
        }
      }
    }
    if (term == 0) continue;
    ++checked;
    if (meeting > 0) ++inMeeting;
    SCOPED_TRACE(me.toban);
    const QString row = Query(
        u"SELECT 近況出走回数, 一着率, 三連率, 今期出走回数, Ｆ回数, 今節出走回数, 開催参加日, "
        u"モーター出走回数 "
        u"FROM Ｔ出走選手 WHERE レースＩＤ = "_s +
        QString::number(static_cast<qint32>(last.date) * 10000 + venue.jyo * 100 + race.number) +
        u" And 艇番 = "_s + QString::number(me.teiban));
    auto perMille = [starts](int n) {
      return starts ? QString::number(qRound(1000.0 * n / starts)) : u"null"_s;
    };
    EXPECT_EQ(row, QString::number(starts) + u'|' + perMille(firsts) + u'|' + perMille(top3) + u'|' +
                       QString::number(term) + u'|' + QString::number(flying) + u'|' +
                       QString::number(meeting) + u'|' + QString::number(joined ? joined : venue.day) + u'|' +
                       QString::number(motor));
  }
  EXPECT_GE(checked, 3);
  EXPECT_GE(inMeeting, 1);
}

// ---- A month

// The month imported, and a seasoned race of its tenth day on, picked
// from the calendar that made it.
struct ImportedMonth {
  QTemporaryDir dir;
  QString path;
  std::optional<vtgen::PublicRace> race;
  ImportedMonth() {
    vtgen::PublicCalendarOptions o;
    o.firstDay = vt::ToSerial(2024, 5, 1);
    o.days = 31;
    const vtgen::PublicCalendar calendar(11, o);
    race = calendar.SeasonedRace(10, 3);
    QStringList files;
    for (const auto& [year, ki] : calendar.Terms()) {
      files << vtgen::WritePublicHandbook(dir.filePath(u"src"_s), year, ki, calendar.Handbook(year, ki));
    }
    calendar.ForEachDay([&](const vtgen::PublicDay& d) {
      if (d.program.venues.empty()) return;
      files << vtgen::WritePublicProgram(dir.filePath(u"src"_s), d.program)
            << vtgen::WritePublicResults(dir.filePath(u"src"_s), d.results);
    });
    path = dir.filePath(u"DezaZavo.mdb"_s);
    raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
    vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
    vtgen::SilentPublicProgress progress;
    pubdata::PublicImporter importer(db, progress);
    importer.Import(files);
    db.Close();
  }
};
const ImportedMonth& TheMonth() {
  static const std::unique_ptr<ImportedMonth> made = std::make_unique<ImportedMonth>();
  return *made;
}
const QString& MonthDatabase() { return TheMonth().path; }
const vtgen::PublicRace& SeasonedRace() { return TheMonth().race.value(); }

// The month's database as the database in use, with the default prediction
// settings.
class PublicMonthTest : public testing::Test {
 protected:
  PublicMonthTest() {
    path_ = dir_.filePath(u"DezaZavo.mdb"_s);
    QFile::copy(MonthDatabase(), path_);
    yosotest::UseRaceDatabase(path_);
  }
  ~PublicMonthTest() override { yosotest::CloseRaceDatabase(); }
  QTemporaryDir dir_;
  QString path_;
};

TEST_F(PublicMonthTest, TheDefaultPredictionScoresEveryBoatOfALateRace) {
  const vtgen::PublicRace& r = SeasonedRace();
  const qint32 id = static_cast<qint32>(r.date) * 10000 + r.jyo * 100 + r.race;
  vt::Recordset race = yosotest::OpenRaceQuery(basData::RaceDatabase, u"Ｑ開催＆レース"_s, id);
  vt::Recordset rs = yosotest::OpenRaceQuery(basData::RaceDatabase, u"Ｑ出走表"_s, id);
  basYosoCommon::YosoSenshuArray senshu;
  ASSERT_EQ(basYosoCommon::LoadYosoSenshu(senshu, rs, race.Fields(u"Ｓ展示入力"_s).Value().toBool(), false),
            6);
  prediction::PredictBy(*testsupport::StoredSession()->PredictorOf(), senshu, race);
  std::set<int> ranks;
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_GT(senshu[i].KinkyoShusso, 0);  // recent form from the earlier meetings of the month
    EXPECT_TRUE(senshu[i].YosoShisu.hasValue());
    if (senshu[i].YosoJuni.hasValue()) ranks.insert(senshu[i].YosoJuni.value());
  }
  EXPECT_EQ(ranks.size(), 6u);
}

TEST_F(PublicMonthTest, TheBackTestRunsOverTheMonth) {
  clsJokenRace joken;
  yosorun::RunSpec spec;
  spec.strStep = u"集計レースの選択処理中 . . ."_s;
  spec.strListSQL = account::MakeResultSQL(joken, vt::ToSerial(2024, 5, 1), vt::ToSerial(2024, 5, 31));
  spec.strEntrantQuery = u"Ｑ予想集計用出走表"_s;
  spec.blnPayouts = true;
  spec.intThreads = 1;
  struct Progress final : yosorun::RunProgress {
    void ShowStep(const QString&) override {}
    void ShowCounter() override {}
    void PrintProgress(qint32, qint32, qint32) override { ++races; }
    void DoEvents() override {}
    bool Cancel() const override { return false; }
    int races = 0;
  } progress;
  account::Tally tally;
  int failed = 0;
  ASSERT_TRUE(yosorun::RunRaces(testsupport::PredictedByStored(spec), progress, [&](yosorun::YosoRace& race) {
    if (race.error) ++failed;
    tally.TallyRace(race);
  }));
  EXPECT_EQ(failed, 0);
  EXPECT_GT(progress.races, 3000);
  EXPECT_GT(tally.RankShukei[0].StartCount, 1000);
  EXPECT_GT(tally.KindShukei[0].HitTicketCount, 100);
}

}  // namespace

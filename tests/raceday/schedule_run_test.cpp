// The race day's run against the official site on 127.0.0.1, whose pages
// change with the program's clock, run fast: each page taken when due and
// not before, the race predicted again after its exhibition, the tickets
// at the threshold those of the odds window's value view, the results and
// final odds stored, and faults costing only their race's update.

#include <gtest/gtest.h>

#include <QDateTime>
#include <memory>

#include "common/basMenu.h"
#include "data/finalodds.h"
#include "odds/oddsvalue.h"
#include "prediction/YosoSettings.h"
#include "prediction/raceprediction.h"
#include "prerace/prerace_fixture.h"
#include "raceday/dayrun.h"
#include "support/httptestserver.h"
#include "support/racedaysite.h"
#include "support/settings_sandbox.h"
#include "support/yoso_race.h"

namespace testing_raceday {
namespace {

using namespace Qt::StringLiterals;

using raceday::DayRun;
using raceday::RaceChange;
using testsupport::DayRace;
using testsupport::HttpReply;
using What = RaceChange::What;

QDateTime At(int h, int m) { return QDateTime(vt::SerialToDate(testing_prerace::kDay), QTime(h, m)); }

class DayRunTest : public testing_prerace::PreRaceTest {
 protected:
  DayRunTest() : site(server, At(9, 50)) {
    yosotest::UseDefaultSoftSettings();
    basData::intYosoMode = 1;
    Meeting();
    raceA = TheRace(RaceFields(At(10, 30)), SampleField(), 7);
    raceB = TheRace(RaceFields(At(10, 40)), SampleField(), 8);
    a = {.lngRaceID = raceA, .close = At(10, 30)};
    b = {.lngRaceID = raceB, .close = At(10, 40)};
    settings.download.officialSite = server.baseUrl();
    settings.download.timeoutSeconds = 2;
    settings.download.deadlineMs = 1000;
  }
  ~DayRunTest() override { basData::intYosoMode = 0; }

  static testing_race::Fields RaceFields(const QDateTime& close) {
    return {{u"電話投票締切時刻"_s, vt::Variant::Date(vt::ToSerial(close))},
            {u"三連単発売"_s, 1},
            {u"Ｓ展示入力"_s, false}};
  }
  // The prediction tests' sample field, without its exhibition.
  static std::array<testing_race::Fields, 6> SampleField() {
    std::array<testing_race::Fields, 6> field;
    const basYosoCommon::YosoSenshuArray sample = yosotest::MakeSampleRace();
    for (size_t i = 0; i < 6; ++i) {
      for (const auto& [name, value] : yosotest::EntrantFields(sample[i]))
        if (name != u"展示タイム"_s && name != u"欠場"_s) field[i].push_back({name, value});
    }
    return field;
  }

  std::unique_ptr<DayRun> Start() {
    site.AddRace(a);
    site.AddRace(b);
    auto run = std::make_unique<DayRun>(db(), testing_prerace::kDay, settings);
    Listen(*run);
    run->LoadDay();
    return run;
  }
  void Listen(DayRun& run) {
    run.onChange = [this](const RaceChange& c) { changes.push_back(c); };
  }
  // Runs the day with the clock jumping to each request's time; each
  // answer takes 200 ms. Stops at `until` (invalid: the day's end).
  void Replay(DayRun& run, const QDateTime& until = QDateTime()) {
    for (int guard = 0; guard < 2000; ++guard) {
      const std::optional<raceday::Request> r = run.Next();
      if (!r) return;
      const QDateTime at = QDateTime::fromMSecsSinceEpoch(r->at);
      if (until.isValid() && at >= until) return;
      if (at > site.Now()) site.SetNow(at);
      ASSERT_TRUE(run.RunDue());
      site.Advance(200);
    }
    FAIL() << "the day does not end";
  }
  std::vector<RaceChange> Of(qint32 id, What what) const {
    std::vector<RaceChange> v;
    for (const RaceChange& c : changes)
      if (c.lngRaceID == id && c.what == what) v.push_back(c);
    return v;
  }
  std::vector<QDateTime> AskedAt(const QString& page, qint32 id) const {
    std::vector<QDateTime> v;
    for (const auto& x : site.Answered())
      if (x.page == page && x.lngRaceID == id) v.push_back(x.at);
    return v;
  }

  SettingsSandbox sandbox;
  testsupport::HttpTestServer server;
  testsupport::RaceDaySite site;
  qint32 raceA = 0, raceB = 0;
  DayRace a, b;
  raceday::DayRunSettings settings;
  std::vector<RaceChange> changes;
};

TEST_F(DayRunTest, ADayReplayedTakesEachPageWhenDueAndNotBefore) {
  std::unique_ptr<DayRun> run = Start();
  ASSERT_NE(run->Chances(raceA), nullptr);
  const market::Chances before = *run->Chances(raceA);
  EXPECT_EQ(run->Model(raceA), u"ソフト予想"_s);
  Replay(*run);
  EXPECT_TRUE(run->Done());
  EXPECT_EQ(server.requestCount(), run->Requests()) << "every request the run made, and no other";

  for (const DayRace& race : {a, b}) {
    SCOPED_TRACE(race.lngRaceID);
    const std::vector<QDateTime> pre = AskedAt(u"beforeinfo"_s, race.lngRaceID);
    ASSERT_FALSE(pre.empty());
    EXPECT_GE(pre.front(), race.close.addSecs(-25 * 60));
    // Asked every two minutes until the exhibition showed, then no more.
    EXPECT_GE(pre.back(), race.close.addSecs(-15 * 60));
    EXPECT_LT(pre.back(), race.close.addSecs(-13 * 60));
    EXPECT_EQ(pre.size(), 6u);
    for (size_t i = 1; i < pre.size(); ++i) EXPECT_GE(pre[i - 1].msecsTo(pre[i]), 120000);

    // The live odds at 10 and 3 minutes before the close, then the final
    // odds after it.
    const std::vector<QDateTime> odds = AskedAt(u"odds3t"_s, race.lngRaceID);
    ASSERT_EQ(odds.size(), 3u);
    EXPECT_GE(odds[0], race.close.addSecs(-600));
    EXPECT_LT(odds[0], race.close.addSecs(-540));
    EXPECT_GE(odds[1], race.close.addSecs(-180));
    EXPECT_LT(odds[1], race.close);
    EXPECT_GT(odds[2], race.close);
    EXPECT_EQ(site.Count(u"odds3f"_s), 0) << "only the kinds chosen";

    const std::vector<QDateTime> results = AskedAt(u"raceresult"_s, race.lngRaceID);
    ASSERT_EQ(results.size(), 2u) << "at 5 minutes (not out yet), then 3 minutes later";
    EXPECT_GE(results[0], race.close.addSecs(300));
    EXPECT_LT(results[1], odds[2]);

    // Predicted again once the exhibition was stored, by the model named.
    EXPECT_EQ(Input(u"展示タイム"_s, race.lngRaceID, 2), u"682"_s);
    ASSERT_EQ(Of(race.lngRaceID, What::Predicted).size(), 2u);
    EXPECT_EQ(Of(race.lngRaceID, What::Predicted).back().strModel, u"ソフト予想"_s);

    // The result and the final odds stored.
    for (int boat = 1; boat <= 6; ++boat)
      EXPECT_EQ(Shusso(u"着順"_s, race.lngRaceID, boat), QString::number(boat));
    EXPECT_EQ(testing_db::Query(db(), u"SELECT 競走成績WEB FROM Ｔレース WHERE レースＩＤ = "_s +
                                          QString::number(race.lngRaceID)),
              u"-1"_s);
    finalodds::StoredOdds final;
    ASSERT_TRUE(finalodds::LoadRace(db(), race.lngRaceID, final));
    EXPECT_TRUE(final.blnHeld[odds::kSanrentan - 1]);
    EXPECT_FALSE(final.blnHeld[odds::kSanrenfuku - 1]);
  }
  EXPECT_NE(run->Chances(raceA)->Sanrentan, before.Sanrentan) << "the exhibition changed the chances";
}

}  // namespace
}  // namespace testing_raceday

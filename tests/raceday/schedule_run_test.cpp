// The race day's run against the official site on 127.0.0.1, whose pages
// change with the program's clock, run fast: each page taken when due and
// not before, the race predicted again after its exhibition, the tickets
// at the threshold those of the odds window's value view, the results and
// final odds stored, and faults costing only their race's update.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "common/basData.h"
#include "common/basMenu.h"
#include "common/basRegistry.h"
#include "common/childform.h"
#include "common/frmMsgBox.h"
#include "data/finalodds.h"
#include "odds/odds_fixture.h"
#include "odds/oddsracecard.h"
#include "odds/oddssession.h"
#include "odds/oddsvalue.h"
#include "platform/flexgrid.h"
#include "platform/vbformat.h"
#include "prediction/TheoryIni.h"
#include "prediction/YosoSettings.h"
#include "prediction/combinedlive.h"
#include "prediction/learn/inforce.h"
#include "prediction/learn/modelfile.h"
#include "prediction/raceprediction.h"
#include "prediction/session.h"
#include "prediction/yosomode.h"
#include "prerace/prerace_fixture.h"
#include "raceday/board.h"
#include "raceday/boardgrid.h"
#include "raceday/dayprediction.h"
#include "raceday/dayrun.h"
#include "raceday/dayruncommand.h"
#include "raceday/daysite.h"
#include "raceday/freshboard.h"
#include "raceday/frmToday.h"
#include "raceday/schedulerunner.h"
#include "support/handsession.h"
#include "support/httptestserver.h"
#include "support/learnmodels.h"
#include "support/oddspages.h"
#include "support/preracepages.h"
#include "support/racedaysite.h"
#include "support/settings_sandbox.h"
#include "support/testpredictor.h"
#include "support/testsession.h"
#include "support/valueodds.h"
#include "support/viewhost.h"
#include "support/walkmonths.h"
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
 public:
  using PreRaceTest::db;
  using PreRaceTest::Input;
  using PreRaceTest::Shusso;

  DayRunTest() : site(server, At(9, 50)) {
    yosotest::UseDefaultSoftSettings();
    basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Soft);
    Meeting();
    raceA = TheRace(RaceFields(At(10, 30)), SampleField(), 7);
    raceB = TheRace(RaceFields(At(10, 40)), SampleField(), 8);
    a = {.lngRaceID = raceA, .close = At(10, 30)};
    b = {.lngRaceID = raceB, .close = At(10, 40)};
    settings.download.officialSite = server.baseUrl();
    settings.download.timeoutSeconds = 10;
    settings.download.deadlineMs = 10000;
  }
  ~DayRunTest() override {
    basData::intYosoMode = 0;
    basYosoLearn::InstallModel(nullptr);
  }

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
  // The day predicted by the session of the settings as the test leaves them.
  raceday::DayRunSettings settings = [] {
    raceday::DayRunSettings s;
    s.session = testsupport::StoredSession;
    return s;
  }();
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
    EXPECT_TRUE(final.blnHeld.has(odds::kSanrentan));
    EXPECT_FALSE(final.blnHeld.has(odds::kSanrenfuku));
  }
  EXPECT_NE(run->Chances(raceA)->Sanrentan, before.Sanrentan) << "the exhibition changed the chances";
}

// A race whose first live odds show no ticket near the threshold is not
// watched at the later mark, unless the user picked it.
TEST_F(DayRunTest, OnlyRacesNearTheThresholdOrPickedAreWatchedOn) {
  settings.threshold = 50;  // no ticket comes near
  std::unique_ptr<DayRun> run = Start();
  run->SetPicked(raceB, true);
  Replay(*run);
  EXPECT_EQ(AskedAt(u"odds3t"_s, raceA).size(), 2u) << "its first mark, then the final odds";
  EXPECT_EQ(AskedAt(u"odds3t"_s, raceB).size(), 3u) << "both marks, then the final odds";
  EXPECT_TRUE(run->Tickets(raceA).empty());
  ASSERT_TRUE(run->OddsUpdate(raceB).hasValue());
  EXPECT_EQ(vt::Format(run->OddsUpdate(raceB).value(), u"hh:nn"_s), u"10:37"_s) << "the 3-minute mark's";
}

// In the learned mode the race is predicted again by the model with the
// exhibition once its exhibition is stored, and the change names it.
TEST_F(DayRunTest, TheLearnedModelWithTheExhibitionTakesOverOnceItIsIn) {
  basYosoLearn::InstallModel(yosotest::OneFeatureModel(u"展示タイム"_s, -5));
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
  std::unique_ptr<DayRun> run = Start();
  ASSERT_NE(run->Chances(raceA), nullptr);
  EXPECT_EQ(run->Model(raceA), u"学習・展示前"_s);
  const double before = run->Chances(raceA)->Tansho[0];
  Replay(*run, At(10, 16));
  EXPECT_EQ(run->Model(raceA), u"学習・展示後"_s);
  EXPECT_EQ(Of(raceA, What::Predicted).back().strModel, u"学習・展示後"_s);
  EXPECT_EQ(run->Model(raceB), u"学習・展示前"_s) << "race 8's exhibition is not out yet";
  EXPECT_GT(run->Chances(raceA)->Tansho[0], before) << "boat 1 showed the best exhibition time";
}

// The run predicts by the predictor the one factory gives: put in force
// while the day runs, it predicts the day again by it at the next request,
// and the run names its method and holds its chances.
TEST_F(DayRunTest, PredictsByThePredictorPutInForce) {
  std::unique_ptr<DayRun> run = Start();
  EXPECT_EQ(run->Model(raceA), u"ソフト予想"_s);
  const std::array<double, 6> strengths = {1, 2, 3, 4, 5, 10};
  predictortest::ScopedPredictor use(strengths);
  changes.clear();
  EXPECT_FALSE(run->RunDue()) << "nothing is due at 9:50";
  EXPECT_EQ(Of(raceA, What::Predicted).size(), 1u);
  for (const qint32 id : {raceA, raceB}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(run->Model(id), u"学習・展示後"_s);
    const std::shared_ptr<const market::Chances> chances = run->Chances(id);
    ASSERT_NE(chances, nullptr);
    const std::array<bool, 6> all = {true, true, true, true, true, true};
    for (size_t b = 0; b < 6; ++b)
      EXPECT_NEAR(chances->Tansho[b], predictortest::WinChance(strengths, all, b), 1e-12) << "boat " << b + 1;
  }
}

// The learned model's file replaced while the day runs (a fit by another
// program, say): the run puts it in force and predicts the day again once,
// telling each race, and no more at the next request.
TEST_F(DayRunTest, AModelFileReplacedPredictsTheDayAgainOnce) {
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
  std::unique_ptr<DayRun> run = Start();
  EXPECT_EQ(run->Model(raceA), u"ソフト予想"_s) << "no model yet";
  const QString path = basYosoLearn::ModelFilePath();
  ASSERT_FALSE(path.isEmpty());
  {
    QFile model(path);
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.write(basYosoLearn::FormatModel(*yosotest::OneFeatureModel(u"勝率"_s, -3.0)));
  }
  changes.clear();
  EXPECT_FALSE(run->RunDue()) << "nothing is due at 9:50";
  for (const qint32 id : {raceA, raceB}) {
    SCOPED_TRACE(id);
    const std::vector<RaceChange> predicted = Of(id, What::Predicted);
    ASSERT_EQ(predicted.size(), 1u);
    EXPECT_EQ(predicted[0].strModel, u"学習・展示前"_s);
    EXPECT_EQ(run->Model(id), u"学習・展示前"_s);
  }
  EXPECT_TRUE(Of(0, What::Failed).empty());
  site.SetNow(At(10, 5));
  EXPECT_TRUE(run->RunDue());
  EXPECT_EQ(Of(raceA, What::Predicted).size(), 1u);
  EXPECT_EQ(Of(raceB, What::Predicted).size(), 1u);
  EXPECT_EQ(run->Predictions()->Predictions(), 4) << "the day twice";
  QFile::remove(path);
}

// The tickets a race's live odds list are those the odds window's value
// view lists for the same odds: the window's own fetch of the race at the
// same time, its chances, the same threshold.
TEST_F(DayRunTest, TheTicketsListedAreTheOddsWindowsForTheSameOdds) {
  basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kAppKey + u"\\Option"_s,
                             basMenu::kSiteOfficial, basRegistry::REG_SZ, server.baseUrl());
  settings.kinds = pubdata::OddsKinds();  // every kind: the five pages
  std::unique_ptr<DayRun> run = Start();
  Replay(*run, At(10, 21));
  const std::vector<RaceChange> listed = Of(raceA, What::Odds);
  ASSERT_EQ(listed.size(), 1u);
  ASSERT_FALSE(listed[0].tickets.empty());
  const std::vector<QDateTime> asked = AskedAt(u"odds3t"_s, raceA);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(AskedAt(u"oddstf"_s, raceA).size(), 1u);

  site.SetNow(asked[0]);
  testing_odds::FakeRaceCard card;
  card.chancesRaceID = -1;  // the prediction's chances of every race
  odds::OddsSession window;
  window.lngOddsRaceID = raceA;
  window.InitOddsTable();
  window.ResetRaceFacts();
  window.DownloadOdds(card);
  window.LoadChances(card, *testsupport::StoredSession());
  const std::vector<odds::ValueTicket> shown =
      odds::ValueTickets(window.chances, window.tables, settings.threshold);
  ASSERT_EQ(listed[0].tickets.size(), shown.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(listed[0].tickets[i].intRensho, shown[i].intRensho);
    EXPECT_EQ(listed[0].tickets[i].intKumiban, shown[i].intKumiban);
    EXPECT_EQ(listed[0].tickets[i].dblOdds, shown[i].dblOdds);
    EXPECT_DOUBLE_EQ(listed[0].tickets[i].dblValue, shown[i].dblValue);
  }
}

// Started again halfway through the day, the run picks up where the
// database says the day stands: nothing taken before is asked again.
TEST_F(DayRunTest, StartedAgainItPicksUpWhereTheDayStands) {
  std::unique_ptr<DayRun> run = Start();
  Replay(*run, At(10, 36));
  const int beforeB = site.Count(u"beforeinfo"_s, raceB), oddsA = site.Count(u"odds3t"_s, raceA);
  ASSERT_EQ(AskedAt(u"odds3t"_s, raceA).size(), 2u) << "both marks of race 7 taken";
  run.reset();

  run = std::make_unique<DayRun>(db(), testing_prerace::kDay, settings);
  Listen(*run);
  run->LoadDay();
  EXPECT_TRUE(run->State().races[1].blnTenji) << "race 8's exhibition is held";
  Replay(*run);
  EXPECT_TRUE(run->Done());
  EXPECT_EQ(site.Count(u"beforeinfo"_s, raceB), beforeB);
  EXPECT_EQ(site.Count(u"odds3t"_s, raceA), oddsA + 1) << "only the final odds";
  EXPECT_EQ(Input(u"着順"_s, raceA, 1).isEmpty(), false);
  EXPECT_EQ(Shusso(u"着順"_s, raceA, 1), u"1"_s);
}

// A start of the run anew (the command's --once from cron) holds the
// predictions the last start kept in the database: one that finds nothing
// changed predicts nothing, one that finds a race's exhibition changed
// predicts that race alone; each start tells every race's prediction as
// before, the same chances.
TEST_F(DayRunTest, AStartAnewPredictsOnlyTheRacesWhoseInputsChanged) {
  std::map<qint32, int> predicted;
  raceday::SetRacePredictor([&predicted](qint32 id, const prediction::Predictor& predictor) {
    ++predicted[id];
    return prediction::PredictRace(id, predictor);
  });
  struct ResetSeam {
    ~ResetSeam() { raceday::SetRacePredictor(nullptr); }
  } reset;
  const auto start = [&] {
    predicted.clear();
    changes.clear();
    auto run = std::make_unique<DayRun>(db(), testing_prerace::kDay, settings);
    Listen(*run);
    run->LoadDay();
    return run;
  };
  std::unique_ptr<DayRun> run = Start();
  EXPECT_EQ(predicted, (std::map<qint32, int>{{raceA, 1}, {raceB, 1}}));
  const std::vector<RaceChange> first = Of(raceA, What::Predicted);
  ASSERT_EQ(first.size(), 1u);
  run = start();
  EXPECT_TRUE(predicted.empty()) << "nothing changed";
  const std::vector<RaceChange> again = Of(raceA, What::Predicted);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].chances, first[0].chances);
  EXPECT_EQ(again[0].marks, first[0].marks);
  EXPECT_EQ(Of(raceB, What::Predicted).size(), 1u);

  db().Execute(u"UPDATE Ｔ入力参照 SET 展示タイム = 680 + 艇番 WHERE レースＩＤ = "_s +
               QString::number(raceB));
  run = start();
  EXPECT_EQ(predicted, (std::map<qint32, int>{{raceB, 1}})) << "race 8's exhibition alone";
  run = start();
  EXPECT_TRUE(predicted.empty());
}

// A kind of the final odds that does not read costs the race that kind
// only: the others are kept, and the run started again asks that kind's
// page alone, keeping it as final odds with the rest.
TEST_F(DayRunTest, AFinalKindThatDoesNotReadIsAskedAloneWhenTheRunStartsAgain) {
  settings.kinds = pubdata::OddsKinds();
  testsupport::OddsPages bad;
  bad.lngRaceID = raceA;
  bad.intRNumber = basFunction::RaceIDRace(raceA);
  bad.blnKakutei = true;
  bad.intRepeatKind = odds::kSanrenfuku;
  bad.intRepeatRow = 2;
  site.Fault(u"odds3f"_s, raceA, HttpReply::Ok(bad.Page(2).toUtf8(), "text/html; charset=UTF-8"));
  std::unique_ptr<DayRun> run = Start();
  Replay(*run);
  ASSERT_TRUE(run->Done());
  const std::vector<RaceChange> failed = Of(raceA, What::Failed);
  ASSERT_FALSE(failed.empty());
  EXPECT_TRUE(
      failed.back().text.contains(u"最終オッズ 3連複: オッズ データの読み込み中にエラーが発生しました。"_s))
      << failed.back().text.toStdString();
  finalodds::StoredOdds final;
  ASSERT_TRUE(finalodds::LoadRace(db(), raceA, final));
  EXPECT_EQ(final.blnHeld, (odds::BetKindSet::Of({odds::kNirentan, odds::kNirenfuku, odds::kKakurenfuku,
                                                  odds::kSanrentan, odds::kTansho, odds::kFukusho})));
  run.reset();

  testsupport::OddsPages mended = bad;
  mended.intRepeatKind = 0;
  site.Fault(u"odds3f"_s, raceA, HttpReply::Ok(mended.Page(2).toUtf8(), "text/html; charset=UTF-8"));
  const int asked = site.Count(), trio = site.Count(u"odds3f"_s, raceA);
  changes.clear();
  run = std::make_unique<DayRun>(db(), testing_prerace::kDay, settings);
  Listen(*run);
  run->LoadDay();
  Replay(*run);
  EXPECT_TRUE(run->Done());
  EXPECT_EQ(site.Count(), asked + 1);
  EXPECT_EQ(site.Count(u"odds3f"_s, raceA), trio + 1);
  EXPECT_EQ(Of(raceA, What::FinalOdds).size(), 1u);
  ASSERT_TRUE(finalodds::LoadRace(db(), raceA, final));
  EXPECT_EQ(final.blnHeld, (odds::BetKindSet::All()));
  EXPECT_EQ(final.tables.Odds3Fuku[0].Kumiban, 123);
  EXPECT_EQ(final.tables.Odds3Fuku[0].Odds.value(), 12.3);
}

// A final-odds page of another race, served once for race 7's 2連単・2連複
// page: refused, the kinds of the other pages (before and after it) kept,
// and three minutes later the run asks that page again alone (not the
// pages of the kinds held), keeping every kind.
TEST_F(DayRunTest, ARefusedFinalOddsPageIsAskedAgainLaterInTheRun) {
  settings.kinds = pubdata::OddsKinds();
  site.OtherRacePage(u"odds2tf"_s, raceA, raceB, At(10, 31));
  std::unique_ptr<DayRun> run = Start();
  Replay(*run);
  EXPECT_TRUE(run->Done());
  const std::vector<RaceChange> failed = Of(raceA, What::Failed);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_TRUE(failed[0].text.startsWith(u"桐生 7R 最終オッズ 2連単・2連複: 別のレース ("_s))
      << failed[0].text.toStdString();
  finalodds::StoredOdds final;
  ASSERT_TRUE(finalodds::LoadRace(db(), raceA, final));
  EXPECT_EQ(final.blnHeld, (odds::BetKindSet::All()));
  EXPECT_EQ(Of(raceA, What::FinalOdds).size(), 2u) << "the kinds read, then the rest";
  for (const QString& page : {u"odds3t"_s, u"odds3f"_s})
    EXPECT_EQ(AskedAt(page, raceA).size(), 3u) << "two marks and the final odds";
  const std::vector<QDateTime> refused = AskedAt(u"odds2tf"_s, raceA);
  ASSERT_EQ(refused.size(), 4u);
  EXPECT_GE(refused[2].msecsTo(refused[3]), 3 * 60000);
  EXPECT_LT(refused[2].msecsTo(refused[3]), 4 * 60000);
  // The pages after the refused one asked in the same round, once.
  for (const QString& page : {u"oddsk"_s, u"oddstf"_s}) {
    const std::vector<QDateTime> asked = AskedAt(page, raceA);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_GT(asked[2], refused[2]);
    EXPECT_LT(asked[2], refused[3]);
  }
  EXPECT_EQ(AskedAt(u"odds2tf"_s, raceB).size(), 3u);
}

// A kind of the final odds that does not read (2連複 with a row twice) is
// asked again a few minutes later in the run, and only that kind is read of
// its page: the 2連単 kept from the first page stays as it was read.
TEST_F(DayRunTest, AFinalKindThatDoesNotReadIsAskedAgainLaterForThatKindAlone) {
  settings.kinds = pubdata::OddsKinds();
  testsupport::OddsPages live;
  live.lngRaceID = raceA;
  live.intRNumber = basFunction::RaceIDRace(raceA);
  testsupport::OddsPages bad = live;
  bad.blnKakutei = true;
  bad.intRepeatKind = odds::kNirenfuku;
  bad.intRepeatRow = 2;
  testsupport::OddsPages later = bad;
  later.intRepeatKind = 0;
  const QString first = later.texts[odds::kNirentan - 1][0];
  later.texts[odds::kNirentan - 1][0] = u"99.9"_s;  // 2連単 1-2 as a later page would show it
  int finals = 0;
  HttpReply reply = HttpReply::Ok(QByteArray(), "text/html; charset=UTF-8");
  reply.bodyFor = [&](const testsupport::HttpRequestRecord&) {
    if (site.Now() < a.close) return live.Page(3).toUtf8();
    return (finals++ == 0 ? bad : later).Page(3).toUtf8();
  };
  site.Fault(u"odds2tf"_s, raceA, reply);
  std::unique_ptr<DayRun> run = Start();
  Replay(*run);
  EXPECT_TRUE(run->Done());
  EXPECT_EQ(finals, 2);
  const std::vector<RaceChange> failed = Of(raceA, What::Failed);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_TRUE(failed[0].text.contains(u"最終オッズ 2連複: "_s)) << failed[0].text.toStdString();
  finalodds::StoredOdds final;
  ASSERT_TRUE(finalodds::LoadRace(db(), raceA, final));
  EXPECT_EQ(final.blnHeld, (odds::BetKindSet::All()));
  const auto odds = [](std::span<const odds::OddsData> table, int kumiban) {
    for (const odds::OddsData& d : table)
      if (d.Kumiban == kumiban) return d.Odds.valueOr(-1);
    return -2.0;
  };
  EXPECT_EQ(odds(final.tables.Table(odds::kNirentan), 12), first.toDouble());
  EXPECT_EQ(odds(final.tables.Table(odds::kNirenfuku), 12), later.texts[odds::kNirenfuku - 1][0].toDouble());
  for (const QString& page : {u"odds3t"_s, u"odds3f"_s, u"oddsk"_s, u"oddstf"_s})
    EXPECT_EQ(AskedAt(page, raceA).size(), 3u) << page.toStdString();
}

// A kind whose live pages do not read costs that kind only: race 7's 3連複
// page has a row twice at both marks; its 3連単 is kept, valued and listed
// at each mark all the same, the 3連複 reported, and its final 3連単 kept.
TEST_F(DayRunTest, ALiveKindThatDoesNotReadCostsThatKindOnly) {
  settings.kinds.kinds = odds::BetKindSet::Of({odds::kSanrentan, odds::kSanrenfuku});  // 3連単, 3連複
  settings.threshold = 0.2;
  testsupport::OddsPages bad;
  bad.lngRaceID = raceA;
  bad.intRNumber = basFunction::RaceIDRace(raceA);
  bad.intRepeatKind = odds::kSanrenfuku;
  bad.intRepeatRow = 2;
  HttpReply reply = HttpReply::Ok(QByteArray(), "text/html; charset=UTF-8");
  reply.bodyFor = [&](const testsupport::HttpRequestRecord&) {
    bad.blnKakutei = site.Now() >= a.close;
    return bad.Page(2).toUtf8();
  };
  site.Fault(u"odds3f"_s, raceA, reply);
  std::unique_ptr<DayRun> run = Start();
  Replay(*run, At(10, 31));
  const std::vector<RaceChange> listed = Of(raceA, What::Odds);
  ASSERT_EQ(listed.size(), 2u) << "both marks";
  for (const RaceChange& c : listed) {
    ASSERT_FALSE(c.tickets.empty());
    for (const odds::ValueTicket& t : c.tickets) EXPECT_EQ(t.intRensho, odds::kSanrentan);
  }
  const std::vector<RaceChange> failed = Of(raceA, What::Failed);
  ASSERT_EQ(failed.size(), 2u);
  EXPECT_TRUE(failed[0].text.startsWith(u"桐生 7R オッズ(10分前) 3連複: "_s)) << failed[0].text.toStdString();
  EXPECT_TRUE(failed[1].text.startsWith(u"桐生 7R オッズ(3分前) 3連複: "_s)) << failed[1].text.toStdString();
  finalodds::StoredOdds live;
  ASSERT_TRUE(finalodds::LoadLiveRace(db(), raceA, live));
  EXPECT_TRUE(live.blnHeld.has(odds::kSanrentan));
  EXPECT_FALSE(live.blnHeld.has(odds::kSanrenfuku));
  // What the run lists, the board and a run started again settle.
  const std::vector<odds::ValueTicket>& tickets = run->Tickets(raceA);
  ASSERT_EQ(tickets.size(), listed.back().tickets.size());
  for (size_t i = 0; i < tickets.size(); ++i)
    EXPECT_EQ(tickets[i].intKumiban, listed.back().tickets[i].intKumiban);
  // Race 8 has both kinds.
  ASSERT_TRUE(finalodds::LoadLiveRace(db(), raceB, live));
  EXPECT_TRUE(live.blnHeld.has(odds::kSanrenfuku));

  Replay(*run);
  EXPECT_TRUE(run->Done());
  finalodds::StoredOdds final;
  ASSERT_TRUE(finalodds::LoadRace(db(), raceA, final));
  EXPECT_TRUE(final.blnHeld.has(odds::kSanrentan));
  EXPECT_FALSE(final.blnHeld.has(odds::kSanrenfuku));
  EXPECT_EQ(site.Count(u"odds3t"_s, raceA), 3) << "two marks and the final odds, once";
}

// The limits on asking again run from the race's close and hold across a
// restart: payouts posted late are asked for by a run started again after
// the finish was taken, until two hours after the close and no later.
TEST_F(DayRunTest, LatePayoutsAreAskedByARunStartedAgainUntilTwoHoursAfterTheClose) {
  a.payoutMinutes = 300;  // never within the two hours
  b.payoutMinutes = 60;
  std::unique_ptr<DayRun> run = Start();
  Replay(*run, At(10, 50));
  ASSERT_EQ(Shusso(u"着順"_s, raceA, 1), u"1"_s);
  ASSERT_EQ(Shusso(u"着順"_s, raceB, 1), u"1"_s);
  run.reset();

  run = std::make_unique<DayRun>(db(), testing_prerace::kDay, settings);
  Listen(*run);
  run->LoadDay();
  Replay(*run);
  EXPECT_TRUE(run->Done());
  const auto rows = [&](qint32 id) {
    return testing_db::Query(db(),
                             u"SELECT Count(*) FROM Ｔ払戻金 WHERE レースＩＤ = "_s + QString::number(id));
  };
  EXPECT_EQ(rows(raceB), u"10"_s) << "taken by the run started again";
  EXPECT_EQ(rows(raceA), u"0"_s);
  const std::vector<QDateTime> asked = AskedAt(u"raceresult"_s, raceA);
  ASSERT_FALSE(asked.empty());
  EXPECT_GT(asked.back(), a.close.addSecs(110 * 60));
  EXPECT_LE(asked.back(), a.close.addSecs(120 * 60));
  const std::vector<QDateTime> askedB = AskedAt(u"raceresult"_s, raceB);
  EXPECT_GE(askedB.back(), b.close.addSecs(60 * 60));
  EXPECT_LT(askedB.back(), b.close.addSecs(64 * 60));
}

// A run started late asks nothing of a race closed more than two hours
// before, however little the database holds of it; one started an hour
// after the closes takes the results and the final odds.
TEST_F(DayRunTest, ARunStartedLongAfterTheCloseAsksNothingOfTheRace) {
  site.SetNow(At(20, 45));
  std::unique_ptr<DayRun> run = Start();
  EXPECT_FALSE(run->Next().has_value());
  EXPECT_TRUE(run->Done());
  EXPECT_FALSE(run->RunDue());
  EXPECT_EQ(site.Count(), 0);
  run.reset();

  site.SetNow(At(11, 30));
  run = std::make_unique<DayRun>(db(), testing_prerace::kDay, settings);
  Listen(*run);
  run->LoadDay();
  Replay(*run);
  EXPECT_TRUE(run->Done());
  for (const qint32 id : {raceA, raceB}) {
    EXPECT_EQ(Shusso(u"着順"_s, id, 1), u"1"_s);
    EXPECT_EQ(Of(id, What::FinalOdds).size(), 1u);
  }
}

// A result page that never comes right does not hold the race's final
// odds back: they are asked after the first result page that failed, and
// kept (their pages say they are final); the result page is asked until
// two hours after the close.
TEST_F(DayRunTest, TheFinalOddsAreTakenThoughTheResultPageNeverComesRight) {
  // A page that is no race page at all, each time.
  std::vector<QDateTime> results;
  HttpReply reply = HttpReply::Ok(QByteArray(), "text/html; charset=UTF-8");
  reply.bodyFor = [&](const testsupport::HttpRequestRecord&) {
    results.push_back(site.Now());
    return QByteArray("<html><body>メンテナンス中です</body></html>");
  };
  site.Fault(u"raceresult"_s, raceA, reply);
  std::unique_ptr<DayRun> run = Start();
  Replay(*run);
  EXPECT_TRUE(run->Done());
  EXPECT_TRUE(Of(raceA, What::Result).empty());
  ASSERT_EQ(Of(raceA, What::FinalOdds).size(), 1u);
  finalodds::StoredOdds final;
  ASSERT_TRUE(finalodds::LoadRace(db(), raceA, final));
  EXPECT_TRUE(final.blnHeld.has(odds::kSanrentan));
  ASSERT_FALSE(results.empty());
  const std::vector<QDateTime> odds = AskedAt(u"odds3t"_s, raceA);
  ASSERT_EQ(odds.size(), 3u);
  EXPECT_GT(odds[2], results.front()) << "after the first result page that failed";
  EXPECT_LT(odds[2], a.close.addSecs(10 * 60));
  EXPECT_LE(results.back(), a.close.addSecs(120 * 60));
  EXPECT_GT(results.back(), a.close.addSecs(110 * 60));
}

// Whatever reading a page raises that is no error of the database costs
// its race that update only: a reader raising another error than a
// refusal, or something that is no error of the program at all, is
// reported as a failure and the page asked again at the race's next step.
class PageHookGuard {
 public:
  explicit PageHookGuard(raceday::PageHook hook) { raceday::SetPageHook(std::move(hook)); }
  ~PageHookGuard() { raceday::SetPageHook(nullptr); }
};

TEST_F(DayRunTest, WhateverReadingAPageRaisesCostsOnlyItsRaceThatUpdate) {
  int oddsRaised = 0, resultRaised = 0;
  PageHookGuard guard([&](const QUrl& url, const sitepage::Page&) {
    if (!url.query().contains(u"rno=7&"_s)) return;
    if (url.path().endsWith(u"odds3t"_s) && oddsRaised++ == 0)
      vt::Raise(vt::ErrSubscript, u"インデックスが有効範囲にありません。"_s);
    if (url.path().endsWith(u"raceresult"_s) && site.Now() >= a.close.addSecs(8 * 60) && resultRaised++ == 0)
      throw std::runtime_error("unexpected markup");
  });
  std::unique_ptr<DayRun> run = Start();
  Replay(*run);
  EXPECT_TRUE(run->Done());
  const std::vector<RaceChange> failed = Of(raceA, What::Failed);
  ASSERT_EQ(failed.size(), 2u);
  EXPECT_EQ(failed[0].text, u"桐生 7R オッズ(10分前) 3連単: インデックスが有効範囲にありません。"_s);
  EXPECT_TRUE(failed[1].text.startsWith(u"桐生 7R 結果: "_s)) << failed[1].text.toStdString();
  EXPECT_TRUE(failed[1].text.contains(u"unexpected markup"_s)) << failed[1].text.toStdString();
  EXPECT_EQ(Of(raceA, What::Odds).size(), 1u) << "the next mark taken";
  EXPECT_EQ(Of(raceA, What::Result).size(), 1u) << "asked again three minutes later";
  EXPECT_EQ(Shusso(u"着順"_s, raceA, 1), u"1"_s);
  EXPECT_EQ(Of(raceB, What::Odds).size(), 2u);
  EXPECT_EQ(Shusso(u"着順"_s, raceB, 6), u"6"_s);
  EXPECT_TRUE(Of(raceB, What::Failed).empty());
}

// A result page that shows the finish before its payouts: the finish is
// stored at once, the page asked again every three minutes until the
// payouts show, which are stored then, and the race's board row settles.
TEST_F(DayRunTest, PayoutsPostedAfterTheFinishAreAskedAgainUntilTheyCome) {
  a.payoutMinutes = 20;
  std::unique_ptr<DayRun> run = Start();
  const auto rows = [&] {
    return testing_db::Query(db(),
                             u"SELECT Count(*) FROM Ｔ払戻金 WHERE レースＩＤ = "_s + QString::number(raceA));
  };
  const auto settled = [&] {
    const board::Board b = boardtest::LoadBoard(testing_prerace::kDay, vt::Now(), settings.threshold);
    for (const board::BoardRow& r : b.rows)
      if (r.lngRaceID == raceA) return r.blnWebResult && r.blnWebPayouts;
    return false;
  };
  Replay(*run, At(10, 45));
  EXPECT_EQ(Shusso(u"着順"_s, raceA, 1), u"1"_s) << "the finish stored at once";
  EXPECT_EQ(rows(), u"0"_s);
  EXPECT_FALSE(settled());
  Replay(*run);
  EXPECT_TRUE(run->Done());
  EXPECT_EQ(rows(), u"10"_s);
  EXPECT_TRUE(settled());
  EXPECT_EQ(Shusso(u"着順"_s, raceA, 6), u"6"_s);
  // At 5 minutes (not out yet), 8 (the finish), then every three minutes up
  // to 20 (the payouts), and no more.
  const std::vector<QDateTime> asked = AskedAt(u"raceresult"_s, raceA);
  ASSERT_EQ(asked.size(), 6u);
  EXPECT_GE(asked.back(), a.close.addSecs(20 * 60));
  EXPECT_LT(asked.back(), a.close.addSecs(21 * 60));
  const std::vector<RaceChange> told = Of(raceA, What::Result);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told.back().text, u"桐生 7R 払戻金"_s);
  EXPECT_EQ(told.back().chakujun, (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(Of(raceA, What::Failed).empty());
  EXPECT_EQ(AskedAt(u"raceresult"_s, raceB).size(), 2u);
}

// Faults: each costs its race (7) that update only; race 8 is complete.
struct FaultCase {
  const char* name;
  std::function<void(DayRace&, testsupport::RaceDaySite&, raceday::DayRunSettings&)> arrange;
  std::function<void(class DayRunFaultTest&)> check;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class DayRunFaultTest : public DayRunTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(DayRunFaultTest, CostsOnlyItsRaceThatUpdate) {
  GetParam().arrange(a, site, settings);
  std::unique_ptr<DayRun> run = Start();
  Replay(*run);
  EXPECT_TRUE(run->Done());
  EXPECT_EQ(Input(u"展示タイム"_s, raceB, 1), u"681"_s);
  EXPECT_EQ(Of(raceB, What::Odds).size(), 2u);
  EXPECT_EQ(Shusso(u"着順"_s, raceB, 6), u"6"_s);
  GetParam().check(*this);
}

std::vector<FaultCase> FaultCases() {
  std::vector<FaultCase> v;
  v.push_back({"the pre-race page never answers",
               [](DayRace& race, testsupport::RaceDaySite& s, raceday::DayRunSettings& settings) {
                 settings.download.deadlineMs = 300;  // each time it is asked
                 s.Fault(u"beforeinfo"_s, race.lngRaceID, HttpReply::WithMode(HttpReply::Mode::NeverAnswer));
               },
               [](DayRunFaultTest& t) {
                 EXPECT_EQ(t.Input(u"展示タイム"_s, t.raceA, 1), u"null"_s);
                 EXPECT_GE(t.Of(t.raceA, What::Failed).size(), 10u)
                     << "asked every two minutes until the close";
                 EXPECT_EQ(t.Shusso(u"着順"_s, t.raceA, 1), u"1"_s);
               }});
  v.push_back({"a pre-race page that does not read",
               [](DayRace& race, testsupport::RaceDaySite& s, raceday::DayRunSettings&) {
                 testsupport::BeforeInfoPage p;
                 p.lngRaceID = race.lngRaceID;
                 p.boats[0].strWeight = u"99999.9kg"_s;  // beyond the database's column
                 s.Fault(u"beforeinfo"_s, race.lngRaceID,
                         HttpReply::Ok(p.Page().toUtf8(), "text/html; charset=UTF-8"));
               },
               [](DayRunFaultTest& t) {
                 EXPECT_EQ(t.Input(u"展示タイム"_s, t.raceA, 1), u"null"_s) << "nothing of the page stored";
                 EXPECT_EQ(t.Of(t.raceA, What::Predicted).size(), 1u);
                 EXPECT_GE(t.Of(t.raceA, What::Failed).size(), 10u);
                 EXPECT_EQ(t.Of(t.raceA, What::Odds).size(), 2u) << "its odds are taken all the same";
               }});
  v.push_back(
      {"an odds page that does not read",
       [](DayRace& race, testsupport::RaceDaySite& s, raceday::DayRunSettings& settings) {
         settings.kinds = pubdata::OddsKinds();  // the five pages, the faulty one first
         testsupport::OddsPages p;
         p.lngRaceID = race.lngRaceID;
         p.intRNumber = basFunction::RaceIDRace(race.lngRaceID);
         p.intExtraKind = odds::kSanrentan;
         p.intExtraRow = 2;
         s.Fault(u"odds3t"_s, race.lngRaceID, HttpReply::Ok(p.Page(1).toUtf8(), "text/html; charset=UTF-8"));
       },
       [](DayRunFaultTest& t) {
         // It costs its kind only: the other kinds are taken at
         // both marks and as final odds.
         EXPECT_EQ(t.Of(t.raceA, What::Odds).size(), 2u);
         EXPECT_EQ(t.Of(t.raceA, What::FinalOdds).size(), 1u);
         // Two marks, then the final 3連単 asked every three minutes
         // until two hours after the close (at most 40 times),
         // failing each time.
         const int asked = t.site.Count(u"odds3t"_s, t.raceA);
         EXPECT_GT(asked, 2 + 30);
         EXPECT_LE(asked, 2 + 40);
         const std::vector<RaceChange> failed = t.Of(t.raceA, What::Failed);
         EXPECT_EQ(failed.size(), static_cast<size_t>(asked));
         for (const RaceChange& c : failed)
           EXPECT_TRUE(c.text.contains(u" 3連単: "_s)) << c.text.toStdString();
         finalodds::StoredOdds kept;
         ASSERT_TRUE(finalodds::LoadLiveRace(t.db(), t.raceA, kept));
         EXPECT_EQ(kept.blnHeld, (odds::BetKindSet::Of({odds::kNirentan, odds::kNirenfuku, odds::kKakurenfuku,
                                                        odds::kSanrenfuku, odds::kTansho, odds::kFukusho})));
         ASSERT_TRUE(finalodds::LoadRace(t.db(), t.raceA, kept));
         EXPECT_EQ(kept.blnHeld, (odds::BetKindSet::Of({odds::kNirentan, odds::kNirenfuku, odds::kKakurenfuku,
                                                        odds::kSanrenfuku, odds::kTansho, odds::kFukusho})));
         EXPECT_EQ(t.Shusso(u"着順"_s, t.raceA, 1), u"1"_s);
         EXPECT_EQ(t.site.Count(u"oddstf"_s, t.raceA), 3) << "the other pages asked all the same";
         EXPECT_EQ(t.site.Count(u"oddstf"_s, t.raceB), 3);
       }});
  v.push_back(
      {"a boat missing (欠場) in the exhibition",
       [](DayRace& race, testsupport::RaceDaySite&, raceday::DayRunSettings&) { race.missingBoat = 3; },
       [](DayRunFaultTest& t) {
         EXPECT_EQ(t.Input(u"欠場"_s, t.raceA, 3), u"-1"_s);
         const prediction::RacePrediction p = testsupport::StoredSession()->Predict(t.raceA);
         EXPECT_EQ(std::count(p.starters.begin(), p.starters.end(), true), 5);
         EXPECT_EQ(p.orders->chances.Tansho[2], 0.0);
         EXPECT_EQ(t.Of(t.raceA, What::Predicted).size(), 2u);
       }});
  v.push_back({"a pre-race page naming a day no race's number holds",
               [](DayRace& race, testsupport::RaceDaySite& s, raceday::DayRunSettings&) {
                 testsupport::BeforeInfoPage p;
                 p.lngRaceID = race.lngRaceID;
                 const QString day =
                     QDate(1899, 12, 30).addDays(race.lngRaceID / 10000).toString(u"yyyyMMdd"_s);
                 s.Fault(u"beforeinfo"_s, race.lngRaceID,
                         HttpReply::Ok(p.Page().replace(u"hd="_s + day, u"hd=99991231"_s).toUtf8(),
                                       "text/html; charset=UTF-8"));
               },
               [](DayRunFaultTest& t) {
                 // Refused as not the race's, the day going on.
                 EXPECT_EQ(t.Input(u"展示タイム"_s, t.raceA, 1), u"null"_s);
                 EXPECT_GE(t.Of(t.raceA, What::Failed).size(), 10u)
                     << "asked every two minutes until the close";
                 EXPECT_EQ(t.Shusso(u"着順"_s, t.raceA, 1), u"1"_s);
               }});
  v.push_back({"the exhibition cancelled",
               [](DayRace& race, testsupport::RaceDaySite& s, raceday::DayRunSettings&) {
                 // As the site shows it: the tilts and the start exhibition,
                 // no exhibition time.
                 testsupport::BeforeInfoPage p;
                 p.lngRaceID = race.lngRaceID;
                 for (auto& boat : p.boats) boat.strTenji = u"&nbsp;"_s;
                 p.starts[1].strTiming = u"L"_s;
                 s.Fault(u"beforeinfo"_s, race.lngRaceID,
                         HttpReply::Ok(p.Page().toUtf8(), "text/html; charset=UTF-8"));
               },
               [](DayRunFaultTest& t) {
                 EXPECT_EQ(t.Input(u"展示タイム"_s, t.raceA, 1), u"null"_s);
                 EXPECT_EQ(t.Input(u"チルト"_s, t.raceA, 1), u"-5"_s) << "kept as the page shows it";
                 EXPECT_EQ(t.site.Count(u"beforeinfo"_s, t.raceA), 1) << "not asked again";
                 EXPECT_EQ(t.Of(t.raceA, What::Predicted).size(), 2u) << "predicted without the times";
                 // Started again, the run finds the exhibition held.
                 DayRun again(t.db(), testing_prerace::kDay, t.settings);
                 again.LoadDay();
                 ASSERT_EQ(again.State().races[0].lngRaceID, t.raceA);
                 EXPECT_TRUE(again.State().races[0].blnTenji);
                 EXPECT_TRUE(again.State().races[1].blnTenji);
               }});
  v.push_back({"the race cancelled",
               [](DayRace& race, testsupport::RaceDaySite&, raceday::DayRunSettings&) {
                 race.cancelled = race.close.addSecs(-18 * 60);
               },
               [](DayRunFaultTest& t) {
                 ASSERT_EQ(t.Of(t.raceA, What::Cancelled).size(), 1u);
                 const std::vector<QDateTime> pre = t.AskedAt(u"beforeinfo"_s, t.raceA);
                 EXPECT_TRUE(t.AskedAt(u"raceresult"_s, t.raceA).empty()) << "not asked again";
                 EXPECT_TRUE(t.AskedAt(u"odds3t"_s, t.raceA).empty());
                 ASSERT_FALSE(pre.empty());
                 EXPECT_GE(pre.back(), t.a.cancelled);
                 const QString noOdds =
                     testing_db::Query(t.db(), u"SELECT Count(*) FROM Ｔ最終オッズ WHERE レースＩＤ = "_s +
                                                   QString::number(t.raceA));
                 EXPECT_EQ(noOdds, u"1"_s) << "recorded without odds";
               }});
  v.push_back({"レース中止 in a news line of its pages",
               [](DayRace& race, testsupport::RaceDaySite&, raceday::DayRunSettings&) {
                 race.news = u"荒天のため本日の3R以降はレース中止となりました"_s;
               },
               [](DayRunFaultTest& t) {
                 EXPECT_TRUE(t.Of(t.raceA, What::Cancelled).empty()) << "not the race's own status";
                 EXPECT_EQ(t.Input(u"展示タイム"_s, t.raceA, 1), u"681"_s);
                 EXPECT_EQ(t.Of(t.raceA, What::Result).size(), 1u);
                 EXPECT_EQ(t.Shusso(u"着順"_s, t.raceA, 1), u"1"_s);
               }});
  v.push_back({"a result page whose payouts do not read",
               [](DayRace& race, testsupport::RaceDaySite& s, raceday::DayRunSettings&) {
                 testsupport::RaceResultPage p;
                 p.lngRaceID = race.lngRaceID;
                 p.payouts[0].rows[0][1] = u"&yen;1,23O"_s;  // a letter among the digits
                 s.Fault(u"raceresult"_s, race.lngRaceID,
                         HttpReply::Ok(p.Page().toUtf8(), "text/html; charset=UTF-8"));
               },
               [](DayRunFaultTest& t) {
                 EXPECT_EQ(t.Shusso(u"着順"_s, t.raceA, 1), u"1"_s) << "the finish stored";
                 ASSERT_EQ(t.Of(t.raceA, What::Result).size(), 1u);
                 const std::vector<RaceChange> failed = t.Of(t.raceA, What::Failed);
                 ASSERT_EQ(failed.size(), 1u);
                 EXPECT_TRUE(failed[0].text.startsWith(u"桐生 7R 払戻金: "_s))
                     << failed[0].text.toStdString();
                 const auto rows = [&t](qint32 id) {
                   return testing_db::Query(
                       t.db(), u"SELECT Count(*) FROM Ｔ払戻金 WHERE レースＩＤ = "_s + QString::number(id));
                 };
                 EXPECT_EQ(rows(t.raceA), u"0"_s) << "the payouts left to the results file";
                 EXPECT_EQ(rows(t.raceB), u"10"_s);
                 EXPECT_EQ(t.site.Count(u"odds3t"_s, t.raceA), 3) << "its final odds taken all the same";
               }});
  v.push_back({"a result page refunding a boat it placed",
               [](DayRace& race, testsupport::RaceDaySite& s, raceday::DayRunSettings&) {
                 testsupport::RaceResultPage p;
                 p.lngRaceID = race.lngRaceID;
                 p.henkan = {u"2"_s};  // boat 2 finished second
                 s.Fault(u"raceresult"_s, race.lngRaceID,
                         HttpReply::Ok(p.Page().toUtf8(), "text/html; charset=UTF-8"));
               },
               [](DayRunFaultTest& t) {
                 EXPECT_EQ(t.Shusso(u"着順"_s, t.raceA, 2), u"2"_s);
                 const std::vector<RaceChange> failed = t.Of(t.raceA, What::Failed);
                 ASSERT_EQ(failed.size(), 1u);
                 EXPECT_EQ(failed[0].text, u"桐生 7R 払戻金: 返還の艇 (2) に着順があります。"_s);
                 EXPECT_EQ(testing_db::Query(t.db(), u"SELECT Count(*) FROM Ｔ払戻金 WHERE レースＩＤ = "_s +
                                                         QString::number(t.raceA)),
                           u"0"_s);
               }});
  v.push_back({"a result page paying 単勝 on the boat that came second",
               [](DayRace& race, testsupport::RaceDaySite& s, raceday::DayRunSettings&) {
                 testsupport::RaceResultPage p;
                 p.lngRaceID = race.lngRaceID;
                 for (auto& k : p.payouts)
                   if (k.strKind == u"単勝"_s) k.rows[0][0] = u"2"_s;
                 s.Fault(u"raceresult"_s, race.lngRaceID,
                         HttpReply::Ok(p.Page().toUtf8(), "text/html; charset=UTF-8"));
               },
               [](DayRunFaultTest& t) {
                 EXPECT_EQ(t.Shusso(u"着順"_s, t.raceA, 1), u"1"_s) << "the finish stored";
                 const std::vector<RaceChange> failed = t.Of(t.raceA, What::Failed);
                 ASSERT_EQ(failed.size(), 1u);
                 EXPECT_EQ(failed[0].text, u"桐生 7R 払戻金: 単勝 の組番 2 は着順に合いません。"_s);
                 EXPECT_EQ(testing_db::Query(t.db(), u"SELECT Count(*) FROM Ｔ払戻金 WHERE レースＩＤ = "_s +
                                                         QString::number(t.raceA)),
                           u"0"_s)
                     << "the board pays nothing by it";
               }});
  v.push_back({"a result page with a boat that flew and is not refunded",
               [](DayRace& race, testsupport::RaceDaySite& s, raceday::DayRunSettings&) {
                 testsupport::RaceResultPage p;
                 p.lngRaceID = race.lngRaceID;
                 p.rows[5] = {u"Ｆ"_s, u"6"_s, u" "_s};
                 p.starts[5].strCell = u"F.02"_s;
                 s.Fault(u"raceresult"_s, race.lngRaceID,
                         HttpReply::Ok(p.Page().toUtf8(), "text/html; charset=UTF-8"));
               },
               [](DayRunFaultTest& t) {
                 const std::vector<RaceChange> failed = t.Of(t.raceA, What::Failed);
                 ASSERT_EQ(failed.size(), 1u);
                 EXPECT_EQ(failed[0].text, u"桐生 7R 払戻金: フライングの艇 (6) が返還にありません。"_s);
               }});
  v.push_back({"a result page without payouts",
               [](DayRace& race, testsupport::RaceDaySite& s, raceday::DayRunSettings&) {
                 testsupport::RaceResultPage p;
                 p.lngRaceID = race.lngRaceID;
                 p.payouts.clear();
                 s.Fault(u"raceresult"_s, race.lngRaceID,
                         HttpReply::Ok(p.Page().toUtf8(), "text/html; charset=UTF-8"));
               },
               [](DayRunFaultTest& t) {
                 EXPECT_EQ(t.Shusso(u"着順"_s, t.raceA, 1), u"1"_s);
                 EXPECT_TRUE(t.Of(t.raceA, What::Failed).empty());
                 EXPECT_EQ(t.Of(t.raceA, What::Result).size(), 1u);
                 // Asked again for them every three minutes, until two hours
                 // after the close (at most 40 times).
                 EXPECT_GT(t.site.Count(u"raceresult"_s, t.raceA), 30);
                 EXPECT_LE(t.site.Count(u"raceresult"_s, t.raceA), 40);
                 EXPECT_EQ(testing_db::Query(t.db(), u"SELECT Count(*) FROM Ｔ払戻金 WHERE レースＩＤ = "_s +
                                                         QString::number(t.raceA)),
                           u"0"_s);
               }});
  v.push_back(
      {"the site answering slowly",
       [](DayRace& race, testsupport::RaceDaySite&, raceday::DayRunSettings&) { race.slowMs = 30000; },
       [](DayRunFaultTest& t) {
         // After a request that took 30 seconds the next waits as long.
         const auto& all = t.site.Answered();
         int slow = 0;
         for (size_t i = 0; i + 1 < all.size(); ++i) {
           if (all[i].lngRaceID != t.raceA) continue;
           ++slow;
           EXPECT_GE(all[i].at.msecsTo(all[i + 1].at), 60000) << all[i].page.toStdString();
         }
         EXPECT_GT(slow, 5);
       }});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Faults, DayRunFaultTest, testing::ValuesIn(FaultCases()));

// A page of another race or day served for race 8's page, once, from the
// time its own page would show what the run stores (the exhibition, the
// result, the live odds): nothing of it is stored, the refusal is
// reported, and the race's own page is asked at the race's next step (two
// minutes later, three minutes later, the next mark) and stored.
struct OtherRaceCase {
  const char* name;
  const char* page;
  bool blnOtherDay;  // the same race a day earlier, else race 7 of the day
  QDateTime from;    // the first request answered so, from then on
  qint64 nextMs;     // the race's next step after the refused request
  // Whether race 8 holds what the page would give.
  std::function<bool(class DayRunOtherRaceTest&)> stored;
};
void PrintTo(const OtherRaceCase& c, std::ostream* os) { *os << c.name; }

class DayRunOtherRaceTest : public DayRunTest, public testing::WithParamInterface<OtherRaceCase> {};

TEST_P(DayRunOtherRaceTest, StoresNothingOfItAndAsksAgainAtTheNextStep) {
  const OtherRaceCase& c = GetParam();
  const qint32 shown = c.blnOtherDay ? raceB - 10000 : raceA;
  const QString page = QString::fromLatin1(c.page);
  site.OtherRacePage(page, raceB, shown, c.from);
  std::unique_ptr<DayRun> run = Start();
  // Up to just after the refused request.
  const auto refused = [&] {
    for (const auto& x : site.Answered())
      if (x.page == page && x.lngRaceID == raceB && x.at >= c.from) return x.at;
    return QDateTime();
  };
  Replay(*run, c.from.addSecs(50));
  const QDateTime at = refused();
  ASSERT_TRUE(at.isValid());
  EXPECT_FALSE(c.stored(*this)) << "nothing of the other race's page stored";
  const std::vector<RaceChange> failed = Of(raceB, What::Failed);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_TRUE(failed[0].text.contains((c.blnOtherDay ? u"別の日 ("_s : u"別のレース ("_s) +
                                      basFunction::FormatRaceID(shown) + u") のページです。"_s))
      << failed[0].text.toStdString();

  Replay(*run);
  EXPECT_TRUE(run->Done());
  EXPECT_TRUE(c.stored(*this)) << "its own page, asked again, stored";
  const std::vector<QDateTime> asked = AskedAt(page, raceB);
  const auto next = std::find_if(asked.begin(), asked.end(), [&](const QDateTime& t) { return t > at; });
  ASSERT_NE(next, asked.end());
  EXPECT_GE(at.msecsTo(*next), c.nextMs);
  EXPECT_LT(at.msecsTo(*next), c.nextMs + 60000);
  EXPECT_EQ(Of(raceB, What::Failed).size(), 1u);
  EXPECT_TRUE(Of(raceB, What::Cancelled).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Pages, DayRunOtherRaceTest,
    testing::Values(
        OtherRaceCase{
            "the pre-race page of the race before", "beforeinfo", false, At(10, 25), 2 * 60000,
            [](DayRunOtherRaceTest& x) { return x.Input(u"展示タイム"_s, x.raceB, 1) != u"null"_s; }},
        OtherRaceCase{
            "the pre-race page of the day before", "beforeinfo", true, At(10, 25), 2 * 60000,
            [](DayRunOtherRaceTest& x) { return x.Input(u"展示タイム"_s, x.raceB, 1) != u"null"_s; }},
        OtherRaceCase{"the result page of the race before", "raceresult", false, At(10, 45), 3 * 60000,
                      [](DayRunOtherRaceTest& x) {
                        return !x.Of(x.raceB, What::Result).empty() ||
                               x.Shusso(u"着順"_s, x.raceB, 1) == u"1"_s;
                      }},
        OtherRaceCase{"the odds page of the race before", "odds3t", false, At(10, 30), 7 * 60000,
                      [](DayRunOtherRaceTest& x) {
                        finalodds::StoredOdds kept;
                        return !x.Of(x.raceB, What::Odds).empty() ||
                               finalodds::LoadLiveRace(x.db(), x.raceB, kept);
                      }}));

// vantorel-today, run in the test's process so that it reads the test's
// clock: its waits move the clock on to each request's time.
class TodayCommandTest : public DayRunTest {
 public:
  int Today(QStringList args) {
    site.AddRace(a);
    site.AddRace(b);
    // The test's own options after the fixture's, so that they win.
    args = QStringList{u"--db"_s, tdb_.Path(), u"--site"_s, server.baseUrl()} + args;
    output.clear();
    errors.clear();
    QTextStream out(&output), err(&errors);
    db().Close();  // the command opens the file itself
    const int status = raceday::RunTodayCommand(args, out, err, [this](raceday::Ms until) {
      if (QDateTime::fromMSecsSinceEpoch(until) > site.Now())
        site.SetNow(QDateTime::fromMSecsSinceEpoch(until));
      return true;
    });
    tdb_.Reopen();
    basData::RaceDatabase = db();
    return status;
  }
  // The JSON objects printed, by their event.
  std::map<QString, int> Events() const {
    std::map<QString, int> n;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
      const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
      EXPECT_FALSE(o.isEmpty()) << line.toStdString();
      ++n[o.value(u"event"_s).toString()];
    }
    return n;
  }
  QString output, errors;
};

TEST_F(TodayCommandTest, ReplaysTheDayAsTheScheduleSays) {
  ASSERT_EQ(Today({u"--json"_s, u"--interval"_s, u"2000"_s}), raceday::kTodayDone) << errors.toStdString();
  const std::map<QString, int> events = Events();
  EXPECT_EQ(events.at(u"predicted"_s), 4) << "each race before and after its exhibition";
  EXPECT_EQ(events.at(u"odds"_s), 4);
  EXPECT_EQ(events.at(u"result"_s), 2);
  EXPECT_EQ(events.at(u"final-odds"_s), 2);
  EXPECT_EQ(events.count(u"failed"_s), 0u);
  for (const qint32 id : {raceA, raceB}) {
    EXPECT_EQ(site.Count(u"beforeinfo"_s, id), 6);
    EXPECT_EQ(site.Count(u"odds3t"_s, id), 3);
    EXPECT_EQ(site.Count(u"raceresult"_s, id), 2);
  }
  EXPECT_EQ(site.Count(), 22) << "no request beyond the schedule's";
  // The tickets listed reach the threshold.
  for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
    const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
    for (const QJsonValue t : o.value(u"tickets"_s).toArray())
      EXPECT_GE(t.toObject().value(u"value"_s).toDouble(), 0.995) << line.toStdString();
  }
}

// Each "predicted" object gives the method's name, whether the race's
// exhibition was known, and by boat the mark the program gives and the
// chance of winning: before the exhibition, then after it.
TEST_F(TodayCommandTest, ThePredictedObjectsCarryTheMarksAndTheChances) {
  ASSERT_EQ(Today({u"--json"_s, u"--interval"_s, u"2000"_s}), raceday::kTodayDone) << errors.toStdString();
  std::map<qint64, std::vector<QJsonObject>> predicted;
  for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
    const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
    if (o.value(u"event"_s).toString() == u"predicted"_s)
      predicted[o.value(u"race"_s).toInteger()].push_back(o);
  }
  for (const qint32 id : {raceA, raceB}) {
    SCOPED_TRACE(id);
    const std::vector<QJsonObject>& p = predicted[id];
    ASSERT_EQ(p.size(), 2u);
    EXPECT_FALSE(p[0].value(u"exhibition"_s).toBool());
    EXPECT_TRUE(p[1].value(u"exhibition"_s).toBool());
    for (const QJsonObject& o : p) {
      EXPECT_EQ(o.value(u"model"_s).toString(), u"ソフト予想"_s);
      ASSERT_EQ(o.value(u"marks"_s).toArray().size(), 6);
      ASSERT_EQ(o.value(u"chances"_s).toArray().size(), 6);
      double sum = 0;
      for (const QJsonValue v : o.value(u"chances"_s).toArray()) sum += v.toDouble();
      EXPECT_NEAR(sum, 1.0, 1e-3);
    }
    EXPECT_NE(p[0].value(u"chances"_s), p[1].value(u"chances"_s)) << "the exhibition changed them";
    // After the exhibition: the race as the program predicts it now.
    basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Soft);
    const prediction::RacePrediction now = testsupport::StoredSession()->Predict(id);
    const QJsonArray marks = p[1].value(u"marks"_s).toArray(), chances = p[1].value(u"chances"_s).toArray();
    for (int b = 0; b < 6; ++b) {
      EXPECT_EQ(chances[b].toDouble(), now.orders->win[static_cast<size_t>(b)].value()) << b;
      EXPECT_EQ(marks[b].toString(), basData::GetYosoMark(now.juni[static_cast<size_t>(b)].value())) << b;
    }
    QStringList shown;
    for (const QJsonValue m : marks) shown << m.toString();
    EXPECT_EQ(shown.count(u"◎"_s), 1);
  }
}

// vantorel-today predicts by the method asked for (--method) or, without
// it, by the one the user last chose in the program; the board, handed the
// session of that method as the program's shell makes it, holds the very
// prediction the command printed: every boat's chance of winning and mark,
// and the method's name.
struct AgreeCase {
  const char* name;
  const char16_t* method;  // --method; null: the method last chosen, kept
  prediction::Mode mode;
  bool blnModel;          // the learned model's file beside the database
  const char16_t* shown;  // the method named
};
void PrintTo(const AgreeCase& c, std::ostream* os) { *os << c.name; }

class TodayAgreesTest : public TodayCommandTest, public testing::WithParamInterface<AgreeCase> {};

TEST_P(TodayAgreesTest, TheBoardHoldsEveryChanceTheCommandPrinted) {
  const AgreeCase& c = GetParam();
  SettingsSandbox sandbox;
  const qint16 mode = basData::intYosoMode, theory = basData::intYosoTheory;
  const auto restore = qScopeGuard([&] {
    basData::intYosoMode = mode;
    basData::intYosoTheory = theory;
    basYosoLearn::InstallModel(nullptr);
  });
  basData::intDefaultMode = prediction::ModeNumber(prediction::Mode::Soft);
  basData::strTheoryFile = QFileInfo(tdb_.Path()).absolutePath() + u"/Theory.ini"_s;
  basModule::SaveTheoryIni();
  if (c.blnModel) {
    QFile model(tdb_.Path() + u".YosoLearn.txt"_s);
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.write(basYosoLearn::FormatModel(*yosotest::OneFeatureModel(u"勝率"_s, -3.0)));
  }
  QStringList args{u"--once"_s, u"--json"_s};
  if (c.method != nullptr) {
    args << u"--method"_s << QString::fromUtf16(c.method);
  } else {
    // The user chose the method in the program's tool bar.
    basData::intYosoMode = prediction::ModeNumber(c.mode);
    basData::intYosoTheory = 1;
    basModule::KeepChosenMethod();
    basData::intYosoMode = basData::intDefaultMode;
  }
  site.SetNow(At(9, 0));
  ASSERT_EQ(Today(args), raceday::kTodayDone) << errors.toStdString();

  // The program on the database, the method chosen: its session handed on.
  basModule::UseDatabaseFolder(tdb_.Path());
  basYosoLearn::LoadModel();
  ASSERT_EQ(basYosoLearn::HasModel(), c.blnModel);
  testsupport::ViewHost host;
  host.session = prediction::Session::Make(prediction::StoredSessionSettings(c.mode));
  frmToday::ShowForm();
  frmToday* f = frmToday::Instance();
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->Predictions(), nullptr);
  int compared = 0;
  for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
    const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
    if (o.value(u"event"_s).toString() != u"predicted"_s) continue;
    const qint32 id = static_cast<qint32>(o.value(u"race"_s).toInteger());
    SCOPED_TRACE(id);
    EXPECT_EQ(o.value(u"model"_s).toString(), QString::fromUtf16(c.shown));
    const std::shared_ptr<const raceday::HeldPrediction> held = f->Predictions()->Find(id);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(prediction::MethodName(held->prediction), QString::fromUtf16(c.shown));
    EXPECT_EQ(held->prediction.GivesChances(), c.mode != prediction::Mode::User);
    const QJsonArray marks = o.value(u"marks"_s).toArray(), chances = o.value(u"chances"_s).toArray();
    for (size_t b = 0; b < 6; ++b) {
      SCOPED_TRACE(b + 1);
      const int at = static_cast<int>(b);
      if (held->prediction.orders) {
        ASSERT_TRUE(held->prediction.orders->win[b].hasValue());
        EXPECT_EQ(chances[at].toDouble(), held->prediction.orders->win[b].value());
      } else {
        EXPECT_TRUE(chances[at].isNull());
      }
      const QString mark = held->prediction.juni[b].hasValue()
                               ? basData::GetYosoMark(held->prediction.juni[b].value())
                               : QString();
      EXPECT_EQ(marks[at].toString(), mark);
    }
    ++compared;
  }
  EXPECT_EQ(compared, 2);
  host.CloseViews();
}

INSTANTIATE_TEST_SUITE_P(Methods, TodayAgreesTest,
                         testing::Values(AgreeCase{"soft", u"soft", prediction::Mode::Soft, true,
                                                   u"ソフト予想"},
                                         AgreeCase{"the user's theory, chosen in the program", nullptr,
                                                   prediction::Mode::User, true, u"ユーザー予想"},
                                         AgreeCase{"learned with a model", u"learned",
                                                   prediction::Mode::Learned, true, u"学習・展示前"},
                                         AgreeCase{"learned without a model", u"learned",
                                                   prediction::Mode::Learned, false, u"ソフト予想"}));

// vantorel-today puts the prediction in force as the program does on the
// same database: the method of the settings (the soft one here), with the
// learned model beside the database loaded but not in force. The board and
// the command then name the same method and give ◎ the same chance.
TEST_F(TodayCommandTest, TheBoardAndTheCommandShowTheSamePrediction) {
  basData::intDefaultMode = prediction::ModeNumber(prediction::Mode::Soft);
  basData::strTheoryFile = QFileInfo(tdb_.Path()).absolutePath() + u"/Theory.ini"_s;
  basModule::SaveTheoryIni();
  {
    QFile model(tdb_.Path() + u".YosoLearn.txt"_s);
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.write(basYosoLearn::FormatModel(*yosotest::OneFeatureModel(u"勝率"_s, -3.0)));
  }
  site.SetNow(At(9, 0));
  ASSERT_EQ(Today({u"--once"_s, u"--json"_s}), raceday::kTodayDone) << errors.toStdString();

  // The program opened on the database: its settings' method, its model.
  basModule::UseDatabaseFolder(tdb_.Path());
  basYosoLearn::LoadModel();
  ASSERT_TRUE(basYosoLearn::HasModel());
  basData::intYosoMode = basData::intDefaultMode;
  testsupport::ViewHost host;
  frmToday::ShowForm();
  frmToday* f = frmToday::Instance();
  ASSERT_NE(f, nullptr);
  int compared = 0;
  for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
    const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
    if (o.value(u"event"_s).toString() != u"predicted"_s) continue;
    const qint32 id = static_cast<qint32>(o.value(u"race"_s).toInteger());
    SCOPED_TRACE(id);
    const int r = f->Grid().FindRow(id);
    ASSERT_GT(r, 0);
    EXPECT_EQ(o.value(u"model"_s).toString(), u"ソフト予想"_s);
    EXPECT_EQ(f->Grid().TextMatrix(r, board::kColBasis), o.value(u"model"_s).toString());
    const QJsonArray marks = o.value(u"marks"_s).toArray();
    int honmei = 0;
    for (int b = 0; b < 6; ++b)
      if (marks[b].toString() == u"◎"_s) honmei = b + 1;
    ASSERT_GT(honmei, 0);
    // The board's marks are the command's, the settings' marks of the
    // first three.
    QStringList shown;
    for (int rank = 1; rank <= 3; ++rank)
      for (int b = 0; b < 6; ++b)
        if (marks[b].toString() == basData::GetYosoMark(rank))
          shown << basData::GetYosoMark(rank) + QString::number(b + 1);
    EXPECT_EQ(f->Grid().TextMatrix(r, board::kColMarks), shown.join(u' '));
    EXPECT_TRUE(f->Grid().TextMatrix(r, board::kColMarks).startsWith(u"◎"_s + QString::number(honmei)));
    EXPECT_EQ(f->Grid().TextMatrix(r, board::kColChance),
              vt::Format(o.value(u"chances"_s).toArray()[honmei - 1].toDouble() * 100, u"0.0"_s) + u'%');
    ++compared;
  }
  EXPECT_EQ(compared, 2);
  host.CloseViews();
}

// What vantorel-today values the tickets by, the day's races after March
// and April of finished races (April's final odds stored when the case
// says): the prediction combined with each race's latest odds where the
// combination with the market has weights for it (fitted by the command
// when first needed), else the prediction alone, each odds object and line
// saying which.
struct TodayValuesCase {
  const char* name;
  bool learned;        // a learned prediction by a model (else the soft one)
  bool finalOdds;      // April's final odds stored
  bool market;         // the values combined with the market
  const char* said;    // what each odds line ends with
  int minRaces = 200;  // the fewest races with final odds a fit takes
};
void PrintTo(const TodayValuesCase& c, std::ostream* os) { *os << c.name; }

class TodayValuesTest : public TodayCommandTest, public testing::WithParamInterface<TodayValuesCase> {
 public:
  TodayValuesTest() {
    const std::vector<std::array<int, 3>> firstTwo = {{4, 1, 2}, {2, 2, 1}, {2, 3, 1}, {1, 4, 5}, {1, 5, 6}};
    walktest::WriteWinnerMonths(db(), {{2024, 3, 1, 2, firstTwo}, {2024, 4, 1, 2, firstTwo}}, 10, 12, 7, 101);
    if (GetParam().finalOdds)
      valuetest::WriteMarket(db(), vt::ToSerial(2024, 4, 1), vt::ToSerial(2024, 4, 30),
                             {.skill = 1.5, .noise = 0.7, .seed = 3});
    combined::ForgetLiveModels();
    combined::SetLiveFitSpec({.minRaces = GetParam().minRaces, .modelMinRaces = 200});
    // Boat 6 the strongest, far from the site's market.
    if (GetParam().learned) predictor_.emplace(std::array<double, 6>{1, 2, 3, 4, 5, 6}, u"linear"_s);
  }
  ~TodayValuesTest() override {
    predictor_.reset();
    combined::ForgetLiveModels();
    combined::SetLiveFitSpec({});
  }
  std::optional<predictortest::ScopedPredictor> predictor_;

  int TodayWithValues() {
    return Today(
        {u"--json"_s, u"--interval"_s, u"2000"_s, u"--kinds"_s, u"単勝,3連単"_s, u"--min-ev"_s, u"0.6"_s});
  }
  // Each odds object of the output says what its values are of, and lists
  // the tickets valued by the prediction, combined with the race's last live
  // odds by the weights LiveModelFor has (kept or fitted) where the case
  // combines.
  void ExpectOddsObjectsSayWhatTheirValuesAreOf();
};

TEST_P(TodayValuesTest, EachOddsObjectSaysWhatItsValuesAreOf) {
  ASSERT_EQ(TodayWithValues(), raceday::kTodayDone) << errors.toStdString();
  ExpectOddsObjectsSayWhatTheirValuesAreOf();
}

// Weights kept by an earlier run are taken without a fit (a fit that gave
// none included), and value the tickets as weights freshly fitted do.
TEST_P(TodayValuesTest, WeightsKeptByAnEarlierRunAreTakenWithoutAFit) {
  basData::RaceDatabase = db();
  prediction::PredictionMethod learned;
  learned.mode = prediction::Mode::Learned;
  learned.blnModel = true;
  learned.strEngine = u"linear"_s;
  if (GetParam().learned) combined::LiveModelFor(testing_prerace::kDay, learned);
  combined::ForgetLiveModels();  // the run ends; the file stays
  const int fits = combined::LiveFitCount();
  ASSERT_EQ(TodayWithValues(), raceday::kTodayDone) << errors.toStdString();
  EXPECT_EQ(combined::LiveFitCount(), fits);
  // Compared with weights fitted afresh.
  combined::ForgetLiveModels();
  ASSERT_TRUE(QFile::remove(combined::KeptWeightsFilePath(tdb_.Path())) || !GetParam().learned);
  ExpectOddsObjectsSayWhatTheirValuesAreOf();
  EXPECT_EQ(combined::LiveFitCount(), fits + (GetParam().market ? 1 : 0));
}

void TodayValuesTest::ExpectOddsObjectsSayWhatTheirValuesAreOf() {
  const TodayValuesCase& c = GetParam();
  std::map<qint64, QJsonObject> last;  // each race's last odds object
  int objects = 0, told = 0;
  for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
    const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
    // Once, before the first odds: what the day's values are of.
    if (o.value(u"event"_s).toString() == u"values"_s) {
      EXPECT_EQ(objects, 0) << line.toStdString();
      EXPECT_EQ(o.value(u"market"_s).toBool(), c.market) << line.toStdString();
      EXPECT_EQ(o.value(u"values"_s).toString(), QString::fromUtf8(c.said)) << line.toStdString();
      ++told;
    }
    if (o.value(u"event"_s).toString() != u"odds"_s) continue;
    ++objects;
    EXPECT_EQ(o.value(u"market"_s).toBool(), c.market) << line.toStdString();
    EXPECT_EQ(o.value(u"values"_s).toString(), QString::fromUtf8(c.said)) << line.toStdString();
    EXPECT_TRUE(o.value(u"text"_s).toString().endsWith(u"　"_s + QString::fromUtf8(c.said)))
        << line.toStdString();
    last[o.value(u"race"_s).toInteger()] = o;
  }
  EXPECT_GE(objects, 2);
  EXPECT_EQ(told, 1);

  // The tickets of each race's last live odds, as kept: valued by the
  // prediction, combined with those odds by the one combination when the
  // weights are had.
  for (const qint32 id : {raceA, raceB}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(last.contains(id));
    finalodds::StoredOdds kept;
    ASSERT_TRUE(finalodds::LoadLiveRace(db(), id, kept));
    basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Soft);
    prediction::RacePrediction p = testsupport::StoredSession()->Predict(id);
    ASSERT_TRUE(p.GivesChances());
    const std::vector<odds::ValueTicket> alone = odds::ValueTickets(p.TicketChances(), kept.tables, 0.6);
    if (c.market) {
      const combined::LiveModel live = combined::LiveModelFor(testing_prerace::kDay, p.method);
      ASSERT_TRUE(live.weights.has_value());
      ASSERT_TRUE(prediction::CombineWithMarket(p, {*live.weights, kept.tables, kept.datUpdate.value()}));
    }
    const std::vector<odds::ValueTicket> want = odds::ValueTickets(p.TicketChances(), kept.tables, 0.6);
    ASSERT_FALSE(want.empty());
    const QJsonArray shown = last[id].value(u"tickets"_s).toArray();
    ASSERT_EQ(shown.size(), static_cast<qsizetype>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
      const QJsonObject t = shown[static_cast<qsizetype>(i)].toObject();
      EXPECT_EQ(t.value(u"kind"_s).toString(), QString::fromUtf16(odds::BetKindOf(want[i].intRensho).name))
          << i;
      EXPECT_EQ(t.value(u"combination"_s).toString().remove(u'-').toInt(), want[i].intKumiban) << i;
      EXPECT_DOUBLE_EQ(t.value(u"chance"_s).toDouble(), want[i].dblChance) << i;
      EXPECT_DOUBLE_EQ(t.value(u"value"_s).toDouble(), want[i].dblValue) << i;
    }
    // Combined, the list is not the prediction's alone.
    if (c.market) {
      bool same = alone.size() == want.size();
      for (size_t i = 0; same && i < want.size(); ++i)
        same = alone[i].intKumiban == want[i].intKumiban && alone[i].dblValue == want[i].dblValue;
      EXPECT_FALSE(same);
    }
  }
}

// The text says it on a line of its own as the day's races are predicted,
// before anything is due.
TEST_P(TodayValuesTest, TheTextSaysItOnceTheDayIsPredicted) {
  site.SetNow(At(9, 0));
  ASSERT_EQ(Today({u"--once"_s}), raceday::kTodayDone) << errors.toStdString();
  EXPECT_EQ(site.Count(), 0);
  const QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines.back().endsWith(u" 期待値: "_s + QString::fromUtf8(GetParam().said)))
      << output.toStdString();
  EXPECT_EQ(output.count(u"期待値: "_s), 1) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TodayValuesTest,
    testing::Values(TodayValuesCase{"learned_with_final_odds", true, true, true,
                                    "予想＋市場（各レースの最新オッズと組み合わせ、240 レースで学習）"},
                    TodayValuesCase{"learned_without_final_odds", true, false, false,
                                    "予想のみ（オッズのあるレース 0/200）"},
                    TodayValuesCase{"learned_with_too_few_final_odds", true, true, false,
                                    "予想のみ（オッズのあるレース 240/241）", 241},
                    TodayValuesCase{"soft", false, true, false, "予想のみ（学習予想でのみ使用可）"}),
    [](const testing::TestParamInfo<TodayValuesCase>& param) { return std::string(param.param.name); });

// The tally settles the tickets listed at the last live odds before the
// close, in the command as on the board and in a run started again: race
// 7's live odds list 3連単 1-2-3 (at 99.0; it wins, paid 1,230 yen) and not
// 1-3-2 (at 1.0); its final odds drop 1-2-3 (1.0) and bring 1-3-2 above
// the threshold (999.0). 1-2-3 is settled, 1-3-2 is not; the board shows
// 1-2-3's value at the final odds beside its listed one.
TEST_F(TodayCommandTest, TheTallySettlesTheTicketsListedBeforeTheClose) {
  testsupport::OddsPages pages;
  pages.lngRaceID = raceA;
  pages.intRNumber = basFunction::RaceIDRace(raceA);
  HttpReply reply = HttpReply::Ok(QByteArray(), "text/html; charset=UTF-8");
  reply.bodyFor = [&](const testsupport::HttpRequestRecord&) {
    const bool closed = site.Now() >= a.close;
    pages.blnKakutei = closed;
    pages.strUpdate = site.Now().toString(u"HH:mm"_s);
    pages.texts[odds::kSanrentan - 1][0] = closed ? u"1.0"_s : u"99.0"_s;   // 1-2-3
    pages.texts[odds::kSanrentan - 1][4] = closed ? u"999.0"_s : u"1.0"_s;  // 1-3-2
    return pages.Page(1).toUtf8();
  };
  site.Fault(u"odds3t"_s, raceA, reply);
  ASSERT_EQ(Today({u"--json"_s, u"--min-ev"_s, u"1.0"_s}), raceday::kTodayDone) << errors.toStdString();

  // The command's last list of the race, and what it settled.
  QJsonArray listed;
  QJsonObject hit, day;
  for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
    const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
    const QString event = o.value(u"event"_s).toString();
    if (event == u"odds"_s && o.value(u"race"_s).toInteger() == raceA)
      listed = o.value(u"tickets"_s).toArray();
    if (event == u"tally"_s && o.value(u"race"_s).toInteger() == raceA) hit = o.value(u"hit"_s).toObject();
    if (event == u"tally"_s) day = o.value(u"day"_s).toObject();
  }
  std::vector<int> combinations;
  for (const QJsonValue& t : listed)
    combinations.push_back(t.toObject().value(u"combination"_s).toString().remove(u'-').toInt());
  ASSERT_NE(std::find(combinations.begin(), combinations.end(), 123), combinations.end());
  ASSERT_EQ(std::find(combinations.begin(), combinations.end(), 132), combinations.end());
  EXPECT_EQ(hit.value(u"tickets"_s).toInt(), static_cast<int>(listed.size()));
  EXPECT_EQ(hit.value(u"hits"_s).toInt(), 1);
  EXPECT_EQ(hit.value(u"return"_s).toDouble(), 1230.0);

  // The board settles the same tickets, the final odds beside them.
  const board::Board b = boardtest::LoadBoard(testing_prerace::kDay, vt::Now(), 1.0);
  const auto row = std::find_if(b.rows.begin(), b.rows.end(),
                                [&](const board::BoardRow& r) { return r.lngRaceID == raceA; });
  ASSERT_NE(row, b.rows.end());
  ASSERT_EQ(row->oddsSource, board::OddsSource::Final);
  std::vector<int> settled;
  for (const odds::ValueTicket& t : row->tickets) settled.push_back(t.intKumiban);
  EXPECT_EQ(settled, combinations);
  EXPECT_EQ(row->intHits, 1);
  EXPECT_EQ(row->curStake, 100 * static_cast<qint64>(listed.size()));
  EXPECT_EQ(row->curReturn, 1230);
  EXPECT_EQ(board::TallyText(b.tally),
            u"的中 "_s + QString::number(day.value(u"hits"_s).toInt()) + u'/' +
                QString::number(day.value(u"tickets"_s).toInt()) + u"　投資 "_s +
                vt::Format(day.value(u"stake"_s).toDouble(), u"#,##0"_s) + u"円　払戻 "_s +
                vt::Format(day.value(u"return"_s).toDouble(), u"#,##0"_s) + u"円"_s);
  const size_t first = static_cast<size_t>(std::find(settled.begin(), settled.end(), 123) - settled.begin());
  ASSERT_EQ(row->finalValues.size(), settled.size());
  ASSERT_TRUE(row->finalValues[first].hasValue());
  EXPECT_GE(row->tickets[first].dblValue, 1.0);
  EXPECT_LT(row->finalValues[first].value(), 1.0) << "dropped by the final odds";
  const QStringList texts = board::RowTexts(*row);
  EXPECT_TRUE(texts[board::kColListed].contains(
      u"3連単 1-2-3 "_s + vt::Format(market::ShownValue(row->tickets[first].dblValue), u"0.00"_s) +
      u"（確定 "_s + vt::Format(market::ShownValue(row->finalValues[first].value()), u"0.00"_s) + u"）"_s))
      << texts[board::kColListed].toStdString();
  // The best by value are the final odds', said as such: 1-3-2 among them,
  // not settled.
  ASSERT_FALSE(row->best.empty());
  EXPECT_EQ(row->best.front().ticket.intKumiban, 132);
  EXPECT_TRUE(texts[board::kColTickets].startsWith(u"確定 3連単 1-3-2 "_s))
      << texts[board::kColTickets].toStdString();

  // A run started again in another session on the database, the prediction
  // in force another: the same tickets.
  predictortest::ScopedPredictor other({10, 5, 4, 3, 2, 1});
  settings.threshold = 1.0;
  DayRun again(db(), testing_prerace::kDay, settings);
  again.LoadDay();
  std::vector<int> kept;
  for (const odds::ValueTicket& t : again.Tickets(raceA)) kept.push_back(t.intKumiban);
  EXPECT_EQ(kept, combinations);
  const board::Board later = boardtest::LoadBoard(testing_prerace::kDay, vt::Now(), 1.0);
  EXPECT_EQ(board::TallyText(later.tally), board::TallyText(b.tally));
}

// A page that makes a reader raise what is no refusal costs its race that
// update, and the command goes on to the day's end (status 0); an error of
// the database ends it (status 1).
TEST_F(TodayCommandTest, APageThatRaisesCostsItsRaceThatUpdateAndTheDayGoesOn) {
  int raised = 0;
  PageHookGuard guard([&](const QUrl& url, const sitepage::Page&) {
    if (url.query().contains(u"rno=7&"_s) && url.path().endsWith(u"raceresult"_s) && raised++ == 0)
      throw std::runtime_error("unexpected markup");
  });
  ASSERT_EQ(Today({u"--json"_s}), raceday::kTodayDone) << errors.toStdString();
  EXPECT_GE(raised, 2) << "asked again";
  const std::map<QString, int> events = Events();
  EXPECT_EQ(events.at(u"failed"_s), 1);
  EXPECT_EQ(events.at(u"result"_s), 2);
  EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
}

TEST_F(TodayCommandTest, AnErrorOfTheDatabaseEndsTheDay) {
  PageHookGuard locked([&](const QUrl&, const sitepage::Page&) {
    vt::Raise(vt::ErrDbLocked, u"データベースはロックされています。"_s);
  });
  EXPECT_EQ(Today({u"--json"_s}), raceday::kTodayFailed);
  EXPECT_TRUE(errors.contains(u"ロック"_s)) << errors.toStdString();
  EXPECT_EQ(site.Count(), 1) << "nothing asked after it";
}

TEST_F(TodayCommandTest, OnceTakesOnlyWhatIsDueNow) {
  site.SetNow(At(10, 6));
  ASSERT_EQ(Today({u"--once"_s}), raceday::kTodayDone) << errors.toStdString();
  EXPECT_EQ(site.Count(), 1) << "race 7's pre-race page; race 8's is due at 10:15";
  EXPECT_EQ(site.Count(u"beforeinfo"_s, raceA), 1);
  EXPECT_TRUE(output.contains(u"桐生 7R 予想"_s)) << output.toStdString();
  site.SetNow(At(9, 0));
  ASSERT_EQ(Today({u"--once"_s}), raceday::kTodayDone);
  EXPECT_EQ(site.Count(), 1) << "nothing is due at 9:00";
}

struct UsageCase {
  const char* name;
  QStringList args;
  int status;
};
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }
class TodayUsageTest : public TodayCommandTest, public testing::WithParamInterface<UsageCase> {};

TEST_P(TodayUsageTest, EndsWithItsStatusAndAsksNothing) {
  EXPECT_EQ(Today(GetParam().args), GetParam().status);
  EXPECT_FALSE(errors.isEmpty());
  EXPECT_EQ(server.requestCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, TodayUsageTest,
    testing::Values(UsageCase{"a negative interval", {u"--interval"_s, u"-5"_s}, raceday::kTodayUsage},
                    UsageCase{"a kind that is none", {u"--kinds"_s, u"4連単"_s}, raceday::kTodayUsage},
                    UsageCase{"a mark of no minutes", {u"--marks"_s, u"10,0"_s}, raceday::kTodayUsage},
                    UsageCase{"a value of none", {u"--min-ev"_s, u"0"_s}, raceday::kTodayUsage},
                    UsageCase{"an option not known", {u"--date"_s}, raceday::kTodayUsage},
                    UsageCase{"a database that is not there",
                              {u"--db"_s, u"/nonexistent/x.mdb"_s},
                              raceday::kTodayFailed}));

// The run as the board window owns it: started, paused, ticked by its timer
// (here by the test, which moves the clock), and deleted with the window.
class ScheduleRunnerTest : public DayRunTest {
 public:
  std::unique_ptr<raceday::ScheduleRunner> Runner() {
    site.AddRace(a);
    site.AddRace(b);
    auto runner = std::make_unique<raceday::ScheduleRunner>(db(), testing_prerace::kDay, settings);
    QObject::connect(runner.get(), &raceday::ScheduleRunner::RaceChanged,
                     [this](qint32 id, const RaceChange& c) {
                       EXPECT_EQ(id, c.lngRaceID);
                       changes.push_back(c);
                     });
    QObject::connect(runner.get(), &raceday::ScheduleRunner::StatusChanged,
                     [this](const QString& text) { statuses << text; });
    return runner;
  }
  QStringList statuses;
};

TEST_F(ScheduleRunnerTest, SaysWhatComesNextAndRunsItWhenDue) {
  std::unique_ptr<raceday::ScheduleRunner> runner = Runner();
  runner->Start();
  EXPECT_EQ(Of(raceA, What::Predicted).size(), 1u);
  EXPECT_EQ(runner->StatusText(), u"次: 桐生 7R 直前情報 10:05"_s);
  runner->Tick();
  EXPECT_EQ(site.Count(), 0) << "not before its time";
  site.SetNow(At(10, 5));
  runner->Tick();
  EXPECT_EQ(site.Count(u"beforeinfo"_s, raceA), 1);
  EXPECT_EQ(runner->StatusText(), u"次: 桐生 7R 直前情報 10:07"_s);
  EXPECT_EQ(statuses.filter(u"取得中: 桐生 7R 直前情報"_s).size(), 1)
      << statuses.join(u" | "_s).toStdString();

  runner->Pause();
  EXPECT_TRUE(runner->StatusText().startsWith(u"一時停止中"_s));
  site.SetNow(At(10, 7));
  runner->Tick();
  EXPECT_EQ(site.Count(), 1) << "paused";
  runner->Start();
  EXPECT_EQ(site.Count(u"beforeinfo"_s, raceA), 2) << "going on at once with what is due";
  runner->Stop();
  site.SetNow(At(10, 9));
  runner->Tick();
  EXPECT_EQ(site.Count(), 2) << "stopped";
}

// A race picked for the live odds may be due before what the status line
// named next: the line says so at once.
TEST_F(ScheduleRunnerTest, APickedRaceDueSoonerIsWhatComesNext) {
  settings.threshold = 50;  // race 7 shows no ticket near: its 3-minute mark is not taken
  std::unique_ptr<raceday::ScheduleRunner> runner = Runner();
  runner->Start();
  while (const std::optional<raceday::Request> next = runner->Run().Next()) {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(next->at);
    if (at >= At(10, 26)) break;
    if (at > site.Now()) site.SetNow(at);
    runner->Tick();
    site.Advance(200);
  }
  site.SetNow(At(10, 26));
  ASSERT_EQ(runner->StatusText(), u"次: 桐生 8R オッズ(10分前) 10:30"_s);
  statuses.clear();
  runner->SetPicked(raceA, true);
  EXPECT_EQ(statuses.value(0), u"次: 桐生 7R オッズ(3分前) 10:27"_s) << statuses.join(u" | "_s).toStdString();
  runner->Pause();
  statuses.clear();
  runner->SetPicked(raceA, false);
  EXPECT_TRUE(statuses.value(0).startsWith(u"一時停止中　次: 桐生 8R オッズ(10分前)"_s))
      << statuses.join(u" | "_s).toStdString();
}

// The runner waits on a single-shot timer set for the next request due,
// set anew when the schedule changes: a race picked whose mark has come is
// asked from the event loop at once, not when the wait for another race
// ends; a request due a few milliseconds on runs when the timer says so.
TEST_F(ScheduleRunnerTest, ADueRequestRunsWhenDue) {
  settings.threshold = 50;  // race 7 shows no ticket near: its 3-minute mark is not taken
  std::unique_ptr<raceday::ScheduleRunner> runner = Runner();
  runner->Start();
  while (const std::optional<raceday::Request> next = runner->Run().Next()) {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(next->at);
    if (at >= At(10, 26)) break;
    if (at > site.Now()) site.SetNow(at);
    runner->Tick();
    site.Advance(200);
  }
  site.SetNow(At(10, 27));
  QApplication::processEvents();
  ASSERT_EQ(site.Count(u"odds3t"_s, raceA), 1) << "the 10-minute mark only";
  runner->SetPicked(raceA, true);  // its 3-minute mark is due now
  QApplication::processEvents();
  EXPECT_EQ(site.Count(u"odds3t"_s, raceA), 2);

  // The clock going on with the machine's: race 8's 10-minute mark, due
  // 5 ms on, runs from the timer.
  site.SetNow(At(10, 30).addMSecs(-5));
  runner->Tick();
  QElapsedTimer machine;
  machine.start();
  const QDateTime from = site.Now();
  vt::SetClock([&] { return from.addMSecs(machine.elapsed()); });
  while (site.Count(u"odds3t"_s, raceB) == 0 && machine.elapsed() < 5000) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  vt::SetClock([this] { return site.Now(); });
  EXPECT_EQ(site.Count(u"odds3t"_s, raceB), 1);
}

// With the site unreachable the board's status line says what failed, how
// many times in a row since when, and when it tries next; no message box.
TEST_F(ScheduleRunnerTest, TheBoardSaysOnItsStatusLineThatTheSiteIsUnreachable) {
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  settings.download.officialSite = u"http://127.0.0.1:"_s + QString::number(closed.serverPort());
  closed.close();  // nothing answers there
  testsupport::ViewHost host;
  frmToday::SetScheduleMaker([this](double datDay, QObject* parent) {
    return new raceday::ScheduleRunner(db(), datDay, settings, parent);
  });
  QStringList boxes;
  frmMsgBox::SetHook([&](const QString& text, qint32, const QString&) {
    boxes << text;
    return 1;
  });
  frmToday::ShowForm();
  frmToday* f = frmToday::Instance();
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->Schedule(), nullptr);
  site.SetNow(At(10, 5));
  f->Schedule()->Tick();
  site.SetNow(At(10, 7));
  f->Schedule()->Tick();
  QApplication::processEvents();
  const QString status = f->StatusText();
  EXPECT_TRUE(status.startsWith(u"取得できません（2 回、10:05 から）: 桐生 7R 直前情報: "_s))
      << status.toStdString();
  EXPECT_TRUE(status.endsWith(u"　次: 桐生 7R 直前情報 10:09"_s)) << status.toStdString();
  EXPECT_EQ(f->Schedule()->Run().FailuresInARow(), 2);
  EXPECT_EQ(boxes, QStringList());
  frmMsgBox::SetHook({});
  host.CloseViews();
  frmToday::SetScheduleMaker({});
}

TEST_F(ScheduleRunnerTest, DeletedDuringARequestItStopsAndSaysNothingMore) {
  HttpReply slow = HttpReply::WithMode(HttpReply::Mode::NeverAnswer);
  site.Fault(u"beforeinfo"_s, raceA, slow);
  settings.download.deadlineMs = 5000;
  std::unique_ptr<raceday::ScheduleRunner> runner = Runner();
  runner->Start();
  site.SetNow(At(10, 5));
  const size_t before = changes.size();
  QPointer<raceday::ScheduleRunner> watch(runner.get());
  // The window closes while the request waits for the site.
  QTimer::singleShot(100, [&runner] { runner.reset(); });
  const qint64 started = testsupport::MonotonicMs();
  watch->Tick();
  EXPECT_TRUE(watch.isNull());
  EXPECT_LT(testsupport::MonotonicMs() - started, 4000) << "the request was given up, not waited out";
  EXPECT_EQ(changes.size(), before) << "no change reported after the runner went";
  EXPECT_EQ(site.Count(), 1);
}

// The board as the program opens it: it makes the day's schedule, shows its
// status line, reads a race again once the schedule took its exhibition,
// pauses and resumes it by its button and stops it when it closes.
class BoardScheduleTest : public DayRunTest {
 public:
  BoardScheduleTest() {
    site.AddRace(a);
    site.AddRace(b);
    frmToday::SetScheduleMaker([this](double datDay, QObject* parent) {
      return new raceday::ScheduleRunner(db(), datDay, settings, parent);
    });
  }
  ~BoardScheduleTest() override {
    host.CloseViews();
    frmToday::SetScheduleMaker({});
  }
  static const board::BoardRow& Row(const frmToday& f, qint32 lngRaceID) {
    for (const board::BoardRow& row : f.Data().rows) {
      if (row.lngRaceID == lngRaceID) return row;
    }
    ADD_FAILURE() << "no row of race " << lngRaceID;
    return f.Data().rows.front();
  }
  // Makes the day's predictions through `seam` (raceday::SetRacePredictor)
  // for the rest of the test.
  void PredictThrough(raceday::RacePredictor seam) { raceday::SetRacePredictor(std::move(seam)); }
  // Counts the predictions the day makes of each race.
  void CountPredictions() {
    PredictThrough([this](qint32 id, const prediction::Predictor& predictor) {
      ++predicted[id];
      return prediction::PredictRace(id, predictor);
    });
  }
  int PredictionCount() const {
    int n = 0;
    for (const auto& [id, count] : predicted) n += count;
    return n;
  }

  testsupport::ViewHost host;
  std::map<qint32, int> predicted;  // by CountPredictions

 private:
  struct ResetSeam {
    ~ResetSeam() { raceday::SetRacePredictor(nullptr); }
  } resetSeam_;
};

TEST_F(BoardScheduleTest, TheBoardRunsTheDaysScheduleAndFollowsIt) {
  frmToday::ShowForm();
  frmToday* f = frmToday::Instance();
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->Schedule(), nullptr);
  QPointer<raceday::ScheduleRunner> schedule(f->Schedule());
  EXPECT_EQ(f->StatusText(), u"次: 桐生 7R 直前情報 10:05"_s);
  EXPECT_FALSE(Row(*f, raceA).blnExhibition);

  site.SetNow(At(10, 15));
  schedule->Tick();
  EXPECT_EQ(site.Count(u"beforeinfo"_s, raceA), 1);
  QApplication::processEvents();
  EXPECT_TRUE(Row(*f, raceA).blnExhibition) << "the race read again with its exhibition";
  EXPECT_FALSE(Row(*f, raceB).blnExhibition);
  EXPECT_EQ(f->StatusText(), schedule->StatusText());

  // オッズ監視 on the selected race picks it for the live odds.
  auto* watch = f->findChild<QPushButton*>(u"cmdWatch"_s);
  ASSERT_NE(watch, nullptr);
  const int rowB = f->Grid().FindRow(raceB);
  ASSERT_GT(rowB, 0);
  f->Grid().Select(rowB, 0);
  EXPECT_TRUE(watch->isEnabled());
  EXPECT_FALSE(watch->isChecked());
  watch->click();
  EXPECT_EQ(schedule->Run().Settings().picked, std::set<qint32>{raceB});
  f->Grid().Select(f->Grid().FindRow(raceA), 0);
  EXPECT_FALSE(watch->isChecked()) << "the button follows the selected race";
  f->Grid().Select(rowB, 0);
  EXPECT_TRUE(watch->isChecked());
  watch->click();
  EXPECT_TRUE(schedule->Run().Settings().picked.empty());

  auto* pause = f->findChild<QPushButton*>(u"cmdPause"_s);
  ASSERT_NE(pause, nullptr);
  pause->click();
  EXPECT_TRUE(schedule->Paused());
  EXPECT_TRUE(f->StatusText().startsWith(u"一時停止中"_s)) << f->StatusText().toStdString();
  pause->click();
  EXPECT_FALSE(schedule->Paused());

  const int asked = site.Count();
  f->Unload();
  EXPECT_EQ(frmToday::Instance(), nullptr);
  ASSERT_FALSE(schedule.isNull());
  EXPECT_TRUE(schedule->Stopped()) << "stopped as the board closes";
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(schedule.isNull()) << "the schedule goes with the board";
  site.SetNow(At(10, 40));
  QApplication::processEvents();
  EXPECT_EQ(site.Count(), asked);
}

// The board and its schedule hold one prediction of each race, counted
// through the prediction's seam: the board predicts the day as it opens and
// the schedule predicts nothing again, a reading of the day that finds
// nothing changed predicts nothing, and the exhibition the schedule takes
// predicts that race again, which the board then shows as the schedule told
// it.
TEST_F(BoardScheduleTest, TheBoardAndItsScheduleHoldOnePredictionOfEachRace) {
  CountPredictions();
  frmToday::ShowForm();
  frmToday* f = frmToday::Instance();
  ASSERT_NE(f, nullptr);
  QPointer<raceday::ScheduleRunner> schedule(f->Schedule());
  ASSERT_FALSE(schedule.isNull());
  std::vector<RaceChange> told;
  QObject::connect(schedule, &raceday::ScheduleRunner::RaceChanged, [&told](qint32, const RaceChange& c) {
    if (c.what == What::Predicted) told.push_back(c);
  });
  QApplication::processEvents();
  EXPECT_EQ(predicted, (std::map<qint32, int>{{raceA, 1}, {raceB, 1}}));
  ASSERT_NE(f->Predictions(), nullptr);
  EXPECT_EQ(schedule->Run().Predictions().get(), f->Predictions());
  f->RefreshRaces();
  EXPECT_EQ(predicted, (std::map<qint32, int>{{raceA, 1}, {raceB, 1}})) << "nothing changed";

  site.SetNow(At(10, 15));
  schedule->Tick();
  QApplication::processEvents();
  EXPECT_EQ(predicted, (std::map<qint32, int>{{raceA, 2}, {raceB, 1}})) << "race 7 after its exhibition";
  ASSERT_EQ(told.size(), 1u);
  const RaceChange& c = told[0];
  EXPECT_EQ(c.lngRaceID, raceA);
  EXPECT_TRUE(c.blnTenji);
  const board::BoardRow& row = Row(*f, raceA);
  EXPECT_EQ(row.strMethod, c.strModel);
  EXPECT_EQ(schedule->Run().Model(raceA), c.strModel);
  ASSERT_NE(row.intMarks[0], 0);
  EXPECT_EQ(c.marks[static_cast<size_t>(row.intMarks[0] - 1)], u"◎"_s);
  ASSERT_TRUE(row.dblHonmeiChance.hasValue());
  ASSERT_TRUE(c.chances[static_cast<size_t>(row.intMarks[0] - 1)].hasValue());
  EXPECT_EQ(row.dblHonmeiChance.value(), c.chances[static_cast<size_t>(row.intMarks[0] - 1)].value());
}

// The learned model put in force from the main window's selector: the
// board, told, predicts the day again once; its schedule, which shares its
// predictions, and the readings after predict nothing more.
TEST_F(BoardScheduleTest, AChangeOfTheModelInForcePredictsTheDayOnce) {
  CountPredictions();
  frmToday::ShowForm();
  frmToday* f = frmToday::Instance();
  ASSERT_NE(f, nullptr);
  QPointer<raceday::ScheduleRunner> schedule(f->Schedule());
  ASSERT_FALSE(schedule.isNull());
  QApplication::processEvents();
  EXPECT_EQ(PredictionCount(), 2);
  EXPECT_EQ(Row(*f, raceA).strMethod, u"ソフト予想"_s);

  basYosoLearn::InstallModel(yosotest::OneFeatureModel(u"勝率"_s, -3.0));
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
  // As the shell does: the session of what is now in force, handed on.
  testsupport::HandStoredSession();
  ChildNotices::RefreshPredictionWindows();
  EXPECT_EQ(PredictionCount(), 4);
  EXPECT_EQ(Row(*f, raceA).strMethod, u"学習・展示前"_s);
  schedule->Tick();
  QApplication::processEvents();
  f->RefreshRaces();
  EXPECT_EQ(PredictionCount(), 4) << "the day once";
  EXPECT_EQ(schedule->Run().Model(raceB), u"学習・展示前"_s);
}

// The odds window opened from the board values a race by the prediction
// the board holds (here marked by the prediction's seam), not by one made
// anew; with the board closed, the race is predicted as ever.
TEST_F(BoardScheduleTest, TheOddsWindowValuesByTheBoardsPrediction) {
  PredictThrough([](qint32 id, const prediction::Predictor& predictor) {
    prediction::RacePrediction p = prediction::PredictRace(id, predictor);
    p.orders->chances.Tansho[0] = 0.5;
    return p;
  });
  frmToday::ShowForm();
  frmToday* f = frmToday::Instance();
  ASSERT_NE(f, nullptr);
  market::Chances shown;
  ASSERT_TRUE(odds::RaceCard().YosoChances(raceA, *testsupport::StoredSession(), shown));
  EXPECT_EQ(shown.Tansho[0], 0.5);
  EXPECT_EQ(shown.Tansho, f->Predictions()->Find(raceA)->prediction.orders->chances.Tansho);
  f->Unload();
  ASSERT_TRUE(odds::RaceCard().YosoChances(raceA, *testsupport::StoredSession(), shown));
  EXPECT_EQ(shown.Tansho, testsupport::StoredSession()->Predict(raceA).TicketChances().Tansho);
  EXPECT_NE(shown.Tansho[0], 0.5);
}

// A race's result page settles its row on the board at once: what its
// listed tickets paid (the page pays 3連単 1-2-3 1,230 yen) and the day's
// tally under the grid, without the results file.
TEST_F(BoardScheduleTest, AResultPageSettlesTheRaceOnTheBoardAtOnce) {
  struct Threshold {
    int saved = basData::intOddsValue;
    ~Threshold() { basData::intOddsValue = saved; }
  } threshold;
  basData::intOddsValue = 20;  // 0.20: 3連単 1-2-3 is listed
  settings.threshold = 0.2;    // the schedule's, as the program gives it the board's
  frmToday::ShowForm();
  frmToday* f = frmToday::Instance();
  ASSERT_NE(f, nullptr);
  QPointer<raceday::ScheduleRunner> schedule(f->Schedule());
  ASSERT_FALSE(schedule.isNull());
  for (int guard = 0; guard < 200 && !schedule->Run().Done(); ++guard) {
    const std::optional<raceday::Request> next = schedule->Run().Next();
    ASSERT_TRUE(next.has_value());
    if (QDateTime::fromMSecsSinceEpoch(next->at) > site.Now())
      site.SetNow(QDateTime::fromMSecsSinceEpoch(next->at));
    schedule->Tick();
    QApplication::processEvents();
    site.Advance(200);
  }
  ASSERT_TRUE(schedule->Run().Done());
  QApplication::processEvents();

  // The tickets the schedule listed at each race's last live odds, before
  // the close: those the board settles.
  int tickets = 0, hits = 0;
  for (const qint32 id : {raceA, raceB}) {
    for (const odds::ValueTicket& t : schedule->Run().Tickets(id)) {
      ++tickets;
      if (t.intRensho == odds::kSanrentan && t.intKumiban == 123) ++hits;
    }
    const board::BoardRow* row = nullptr;
    for (const board::BoardRow& r : f->Data().rows)
      if (r.lngRaceID == id) row = &r;
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->tickets.size(), schedule->Run().Tickets(id).size());
    for (size_t i = 0; i < row->tickets.size(); ++i) {
      EXPECT_EQ(row->tickets[i].intKumiban, schedule->Run().Tickets(id)[i].intKumiban);
      EXPECT_EQ(row->tickets[i].dblValue, schedule->Run().Tickets(id)[i].dblValue);
    }
  }
  ASSERT_GT(hits, 0);
  const QString tally = u"的中 "_s + QString::number(hits) + u'/' + QString::number(tickets) + u"　投資 "_s +
                        vt::Format(tickets * 100, u"#,##0"_s) + u"円　払戻 "_s +
                        vt::Format(hits * 1230, u"#,##0"_s) + u"円"_s;
  EXPECT_TRUE(f->findChild<QLabel*>(u"lblTally"_s)->text().endsWith(tally))
      << f->findChild<QLabel*>(u"lblTally"_s)->text().toStdString();
  const int row = f->Grid().FindRow(raceA);
  ASSERT_GT(row, 0);
  const QString hit = f->Grid().TextMatrix(row, board::kColHit);
  EXPECT_TRUE(hit.startsWith(u"○ "_s) || hit == u"×"_s) << hit.toStdString();
}

// The schedule reports a change per race as it starts (each race
// predicted) and several as it runs: the board reads the day once after
// them, not once per change (a day of 150 races read 150 times kept the
// window from the user for many seconds as it opened).
TEST_F(BoardScheduleTest, ABurstOfChangesHasTheDayReadOnce) {
  for (int number = 1; number <= 6; ++number) {
    const QDateTime close = At(11, 0).addSecs(600 * number);
    const qint32 id = TheRace(RaceFields(close), SampleField(), number);
    site.AddRace({.lngRaceID = id, .close = close});
  }
  frmToday::ShowForm();
  frmToday* f = frmToday::Instance();
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->Schedule(), nullptr);
  EXPECT_EQ(f->Data().rows.size(), 8u);
  QApplication::processEvents();
  EXPECT_EQ(f->DayReads(), 2) << "on opening, then once after the schedule read the day's 8 races";

  // The exhibition of race 7 taken: read again once more, with it.
  site.SetNow(At(10, 15));
  f->Schedule()->Tick();
  QApplication::processEvents();
  EXPECT_EQ(f->DayReads(), 3);
  EXPECT_TRUE(Row(*f, raceA).blnExhibition);
}

// The day can no longer be read (here its payouts' table is gone): the
// board says so once and closes. The message box is modal: while it is up
// the events run and the schedule would go on, each change it made asking
// for another reading, and another box.
TEST_F(BoardScheduleTest, ADayThatCannotBeReadIsToldOnceAndTheBoardCloses) {
  frmToday::ShowForm();
  frmToday* f = frmToday::Instance();
  ASSERT_NE(f, nullptr);
  QPointer<raceday::ScheduleRunner> schedule(f->Schedule());
  ASSERT_FALSE(schedule.isNull());
  QApplication::processEvents();
  QStringList boxes;
  frmMsgBox::SetHook([&](const QString& text, qint32, const QString&) {
    boxes << text;
    if (boxes.size() == 1 && schedule) {
      // Minutes go by before the user answers: race 8's exhibition is taken.
      site.SetNow(At(10, 25));
      schedule->Tick();
    }
    QApplication::processEvents();
    return 1;
  });
  db().Execute(u"DROP TABLE Ｔ払戻金;"_s);
  site.SetNow(At(10, 15));
  schedule->Tick();  // race 7's exhibition: the board reads the day again
  QApplication::processEvents();
  frmMsgBox::SetHook({});
  EXPECT_EQ(boxes.size(), 1) << boxes.join(u" | "_s).toStdString();
  EXPECT_EQ(frmToday::Instance(), nullptr);
  EXPECT_EQ(site.Count(u"beforeinfo"_s, raceB), 0) << "nothing more asked once the board could not go on";
}

}  // namespace
}  // namespace testing_raceday

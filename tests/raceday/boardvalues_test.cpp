// What the board's values are of, on the offscreen platform: the small day
// of boardfixture.h (10 May 2024) after March and April of finished races,
// April's with final odds stored. Where the combination with the market
// has weights for the day's predictions (a learned prediction by a model;
// the board fits them as it opens), the tickets are valued by the
// prediction combined with each race's latest odds, and the board says so;
// where it has none, by the prediction alone, the board saying why.
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "odds/oddsvalue.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "prediction/combinedlive.h"
#include "prediction/market.h"
#include "prediction/raceprediction.h"
#include "raceday/boardfixture.h"
#include "raceday/boardgrid.h"
#include "raceday/dayprediction.h"
#include "raceday/frmToday.h"
#include "support/settings_sandbox.h"
#include "support/testpredictor.h"
#include "support/testsession.h"
#include "support/valueodds.h"
#include "support/viewhost.h"
#include "support/walkmonths.h"

namespace {

using namespace Qt::StringLiterals;
using boardtest::At;
using boardtest::kDay;
using boardtest::kLive;
using boardtest::kSettled;

QDateTime DateTimeOf(double serial) {
  const int seconds = static_cast<int>(std::lround((serial - std::floor(serial)) * 86400));
  return QDateTime(QDate(vt::Year(serial), vt::Month(serial), vt::Day(serial)), QTime(0, 0).addSecs(seconds));
}

// Boat 6 the strongest: far from the market of the day's live odds, whose
// favourite is boat 1.
constexpr std::array<double, 6> kStrengths = {1, 2, 3, 4, 5, 6};

struct ValuesCase {
  const char* name;
  bool learned;        // a learned prediction by a model (else the soft one)
  bool finalOdds;      // April's final odds stored
  bool market;         // the values combined with the market
  const char* line;    // the line above the grid, once the fit (if any) ended
  int minRaces = 200;  // the fewest races with final odds a fit takes
};
void PrintTo(const ValuesCase& c, std::ostream* os) { *os << c.name; }

class BoardValuesTest : public boardtest::BoardDay, public testing::WithParamInterface<ValuesCase> {
 protected:
  void SetUp() override {
    BoardDay::SetUp();
    const std::vector<std::array<int, 3>> firstTwo = {{4, 1, 2}, {2, 2, 1}, {2, 3, 1}, {1, 4, 5}, {1, 5, 6}};
    walktest::WriteWinnerMonths(basData::RaceDatabase, {{2024, 3, 1, 2, firstTwo}, {2024, 4, 1, 2, firstTwo}},
                                10, 12, 7, 101);
    if (GetParam().finalOdds) {
      ASSERT_EQ(valuetest::WriteMarket(basData::RaceDatabase, vt::ToSerial(2024, 4, 1),
                                       vt::ToSerial(2024, 4, 30), {.skill = 1.5, .noise = 0.7, .seed = 3}),
                240);
    }
    combined::ForgetLiveModels();
    combined::SetLiveFitSpec({.minRaces = GetParam().minRaces, .modelMinRaces = 200});
    if (GetParam().learned) predictor_.emplace(kStrengths, u"linear"_s);
    const QDateTime now = DateTimeOf(At(10, 40));
    vt::SetClock([now] { return now; });
  }
  void TearDown() override {
    host_.CloseViews();
    predictor_.reset();
    combined::ForgetLiveModels();
    combined::SetLiveFitSpec({});
    vt::SetClock({});
    BoardDay::TearDown();
  }

  // Opens the board and lets its events run until the fit it started, if
  // any, has ended.
  frmToday& Open() {
    frmToday::ShowForm();
    frmToday* f = frmToday::Instance();
    EXPECT_NE(f, nullptr);
    WaitForFit(*f);
    return *f;
  }
  static void WaitForFit(const frmToday& f) {
    QElapsedTimer clock;
    clock.start();
    while (Line(f).contains(u"学習中"_s) && clock.elapsed() < 120000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
  }
  static QString Line(const frmToday& f) { return f.findChild<QLabel*>(u"lblValues"_s)->text(); }
  static const board::BoardRow& Row(const frmToday& f, qint32 id) {
    for (const board::BoardRow& r : f.Data().rows)
      if (r.lngRaceID == id) return r;
    ADD_FAILURE() << "no row " << id;
    return f.Data().rows.front();
  }
  // The best tickets of a race by `chances` at its odds `tables`, as the
  // board ranks them: every ticket valued, the highest first.
  static std::vector<odds::ValueTicket> Best(const market::Chances& chances, const odds::OddsTables& tables) {
    std::vector<odds::ValueTicket> all = odds::ValueTickets(chances, tables, 0.0);
    std::stable_sort(all.begin(), all.end(), [](const odds::ValueTicket& a, const odds::ValueTicket& b) {
      return a.dblValue > b.dblValue;
    });
    all.resize(std::min<size_t>(all.size(), board::kBestTickets));
    return all;
  }

  SettingsSandbox sandbox_;
  testsupport::ViewHost host_;
  std::optional<predictortest::ScopedPredictor> predictor_;
};

TEST_P(BoardValuesTest, TheBoardSaysWhatItsValuesAreOf) {
  const ValuesCase& c = GetParam();
  frmToday& f = Open();
  vt::FlexGrid& g = f.Grid();
  EXPECT_EQ(Line(f), QString::fromUtf8(c.line));
  const int liveRow = g.FindRow(kLive), settledRow = g.FindRow(kSettled);
  ASSERT_GT(liveRow, 0);
  ASSERT_GT(settledRow, 0);
  // The odds cell says ＋市場 after the odds' time when they are combined.
  EXPECT_EQ(g.TextMatrix(liveRow, board::kColOddsTime), c.market ? u"直前 10:38＋市場"_s : u"直前 10:38"_s);
  EXPECT_EQ(g.TextMatrix(settledRow, board::kColOddsTime),
            c.market ? u"確定 10:31＋市場"_s : u"確定 10:31"_s);
  // A race without odds yet has no values, whatever the weights.
  const int lateRow = g.FindRow(boardtest::kLate);
  ASSERT_GT(lateRow, 0);
  EXPECT_EQ(g.TextMatrix(lateRow, board::kColOddsTime), QString());
  EXPECT_EQ(g.TextMatrix(lateRow, board::kColValue), QString());
  // The marks and the method stay the prediction's own.
  EXPECT_EQ(g.TextMatrix(liveRow, board::kColBasis), c.learned ? u"学習・展示後"_s : u"ソフト予想"_s);

  // The values: of the prediction held, combined with the race's live odds
  // by the one combination when the weights are had.
  raceday::DayPredictions predictions(kDay, testsupport::StoredSession);
  predictions.Update(basData::RaceDatabase);
  prediction::RacePrediction p = predictions.Find(kLive)->prediction;
  ASSERT_TRUE(p.GivesChances());
  const odds::OddsTables tables = boardtest::LiveOdds();
  const market::Chances alone = p.TicketChances();
  if (c.market) {
    const std::optional<combined::LiveModel> live = combined::KeptLiveModel(kDay, p.method);
    ASSERT_TRUE(live && live->weights);
    ASSERT_TRUE(prediction::CombineWithMarket(p, {*live->weights, tables, At(10, 38)}));
  }
  const std::vector<odds::ValueTicket> want = Best(p.TicketChances(), tables);
  const board::BoardRow& row = Row(f, kLive);
  ASSERT_EQ(row.best.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(row.best[i].ticket.intRensho, want[i].intRensho);
    EXPECT_EQ(row.best[i].ticket.intKumiban, want[i].intKumiban);
    EXPECT_DOUBLE_EQ(row.best[i].ticket.dblValue, want[i].dblValue);
  }
  EXPECT_EQ(g.TextMatrix(liveRow, board::kColTickets), board::RowTexts(row)[board::kColTickets]);
  // Combined, they are not the prediction's alone: the market moved them.
  if (c.market) {
    EXPECT_NE(Best(alone, tables).front().dblValue, want.front().dblValue);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoardValuesTest,
    testing::Values(ValuesCase{"learned_with_final_odds", true, true, true,
                               "期待値：予想＋市場（各レースの最新オッズと組み合わせ、240 レースで学習）"},
                    ValuesCase{"learned_without_final_odds", true, false, false,
                               "期待値：予想のみ（オッズのあるレース 0/200）"},
                    ValuesCase{"learned_with_too_few_final_odds", true, true, false,
                               "期待値：予想のみ（オッズのあるレース 240/241）", 241},
                    ValuesCase{"soft", false, true, false, "期待値：予想のみ（学習予想でのみ使用可）"}),
    [](const testing::TestParamInfo<ValuesCase>& param) { return std::string(param.param.name); });

// The weights of a learned prediction are fitted once, off the board's
// thread: a board read again, or opened again in the session, values by
// those kept without another fit; the soft prediction fits none.
TEST_P(BoardValuesTest, TheWeightsAreFittedOnceForTheSession) {
  const int fits = GetParam().learned ? 1 : 0;
  const int before = combined::LiveFitCount();
  frmToday::ShowForm();
  ASSERT_NE(frmToday::Instance(), nullptr);
  frmToday& f = *frmToday::Instance();
  // While the fit runs, the values are the prediction's alone and the line
  // says so.
  if (fits == 1) {
    EXPECT_TRUE(Line(f).startsWith(u"期待値：予想のみ（予想＋市場を学習中"_s)) << Line(f).toStdString();
    EXPECT_EQ(f.Grid().TextMatrix(f.Grid().FindRow(kLive), board::kColOddsTime), u"直前 10:38"_s);
  }
  WaitForFit(f);
  EXPECT_EQ(combined::LiveFitCount(), before + fits);
  EXPECT_EQ(Line(f), QString::fromUtf8(GetParam().line));
  const QString line = Line(f);
  f.RefreshRaces();
  EXPECT_EQ(Line(f), line);
  host_.CloseViews();
  frmToday& again = Open();
  EXPECT_EQ(Line(again), line);
  EXPECT_EQ(combined::LiveFitCount(), before + fits);
}

// Opened in a later session, the board takes the weights an earlier one
// fitted and kept, fitting none, and shows the values it showed with the
// weights freshly fitted.
TEST_P(BoardValuesTest, ALaterSessionShowsTheSameValuesByTheWeightsKept) {
  const auto texts = [](const frmToday& f) {
    std::vector<QStringList> rows;
    const vt::FlexGrid& g = f.Grid();
    for (const qint32 id : {kLive, kSettled}) {
      const int r = g.FindRow(id);
      EXPECT_GT(r, 0);
      if (r < 1) continue;
      rows.push_back({g.TextMatrix(r, board::kColOddsTime), g.TextMatrix(r, board::kColValue),
                      g.TextMatrix(r, board::kColTickets)});
    }
    return rows;
  };
  const int before = combined::LiveFitCount();
  const std::vector<QStringList> fitted = texts(Open());
  const QString line = Line(*frmToday::Instance());
  EXPECT_EQ(line, QString::fromUtf8(GetParam().line));
  host_.CloseViews();
  const int fits = combined::LiveFitCount();
  EXPECT_EQ(fits, before + (GetParam().learned ? 1 : 0));

  combined::ForgetLiveModels();  // the session ends; the file stays
  frmToday::ShowForm();
  ASSERT_NE(frmToday::Instance(), nullptr);
  frmToday& again = *frmToday::Instance();
  // Said at once, without a fit.
  EXPECT_EQ(Line(again), line);
  QApplication::processEvents();
  EXPECT_EQ(combined::LiveFitCount(), fits);
  EXPECT_EQ(texts(again), fitted);
}

// Closed while its weights are being fitted, the board stops the fit and
// goes; opened again, it fits them and says what its values are of.
TEST_P(BoardValuesTest, ClosedWhileItFitsItGoesAndFitsWhenOpenedAgain) {
  frmToday::ShowForm();
  ASSERT_NE(frmToday::Instance(), nullptr);
  // Queued after the fit's start, so that it closes the board from the
  // events the fit lets run.
  bool closing = false;
  QTimer::singleShot(0, [&] {
    closing = true;
    host_.CloseViews();
  });
  for (int i = 0; i < 100 && frmToday::Instance() != nullptr; ++i) QTest::qWait(10);
  EXPECT_TRUE(closing);
  EXPECT_EQ(frmToday::Instance(), nullptr);
  frmToday& again = Open();
  WaitForFit(again);
  EXPECT_EQ(Line(again), QString::fromUtf8(GetParam().line));
}

}  // namespace

// The board's rows of a small day counted by hand (boardfixture.h): the
// order of the close, the minutes left by the clock given, the prediction
// and its basis, the tickets the odds window's value view lists for the
// same odds, the results and the day's tally, the filters.
#include "raceday/board.h"

#include <gtest/gtest.h>

#include <ostream>

#include "common/basData.h"
#include "data/finalodds.h"
#include "platform/vbformat.h"
#include "prediction/YosoSettings.h"
#include "prediction/learn/inforce.h"
#include "prediction/raceprediction.h"
#include "prediction/session.h"
#include "prediction/yosomode.h"
#include "racecard/shusohyodata.h"
#include "racecard/shusohyoyoso.h"
#include "raceday/boardfixture.h"
#include "raceday/daytickets.h"
#include "raceday/freshboard.h"
#include "support/learnmodels.h"
#include "support/storedodds.h"
#include "support/testpredictor.h"
#include "support/testsession.h"

namespace {

using namespace Qt::StringLiterals;

using boardtest::At;
using boardtest::kDay;
using boardtest::kEarly;
using boardtest::kLate;
using boardtest::kLive;
using boardtest::kSettled;

const board::BoardRow& RowOf(const board::Board& b, qint32 id) {
  for (const board::BoardRow& r : b.rows) {
    if (r.lngRaceID == id) return r;
  }
  static const board::BoardRow none;
  ADD_FAILURE() << "no row of race " << id;
  return none;
}

std::vector<qint32> Ids(const std::vector<board::BoardRow>& rows) {
  std::vector<qint32> ids;
  for (const board::BoardRow& r : rows) ids.push_back(r.lngRaceID);
  return ids;
}

class BoardTest : public boardtest::BoardDay {};

TEST_F(BoardTest, RowsInOrderOfTheCloseWithTheirVenueRaceAndGrade) {
  const board::Board b = boardtest::LoadBoard(kDay, At(10, 40), 1.0);
  EXPECT_EQ(Ids(b.rows), (std::vector<qint32>{kEarly, kSettled, kLive, kLate}));
  const QStringList early = board::RowTexts(b.rows[0]);
  EXPECT_EQ(early[board::kColShimekiri], QStringLiteral("10:15"));
  EXPECT_EQ(early[board::kColJyo], basData::GetJyoName(4));
  EXPECT_EQ(early[board::kColRace], QStringLiteral("1R"));
  EXPECT_EQ(early[board::kColGrade], QStringLiteral("一般戦"));
  EXPECT_EQ(board::RowTexts(b.rows[1])[board::kColGrade], QStringLiteral("ＳＧ"));
  EXPECT_EQ(board::RowTexts(b.rows[3])[board::kColShimekiri], QStringLiteral("11:00"));
}

TEST_F(BoardTest, MarksAndChanceAreThePredictionsAndTheBasisFollowsTheExhibition) {
  const board::Board b = boardtest::LoadBoard(kDay, At(10, 40), 1.0);
  for (const qint32 id : {kEarly, kLive, kLate}) {
    SCOPED_TRACE(id);
    const board::BoardRow& row = RowOf(b, id);
    const prediction::RacePrediction p = testsupport::StoredSession()->Predict(id);
    // The sample field's strongest boats, strongest first.
    EXPECT_EQ(row.intMarks, (std::array<int, 3>{1, 2, 3}));
    ASSERT_TRUE(row.dblHonmeiChance.hasValue());
    EXPECT_DOUBLE_EQ(row.dblHonmeiChance.value(), p.orders->win[0].value());
    // The settings' marks, by default ◎○△ (as the race card shows them).
    EXPECT_EQ(board::RowTexts(row)[board::kColMarks], QStringLiteral("◎1 ○2 △3"));
  }
  // The method named as the race card names it: in the learned mode, the
  // model with the exhibition once every boat that starts has its time.
  EXPECT_EQ(board::RowTexts(RowOf(b, kLive))[board::kColBasis], QStringLiteral("ソフト予想"));
  EXPECT_EQ(board::RowTexts(RowOf(b, kLate))[board::kColBasis], QStringLiteral("ソフト予想"));
  // kLate's exhibition as the pre-race input holds it: every boat's time.
  basData::RaceDatabase.Execute(
      QStringLiteral("UPDATE Ｔ入力参照 SET 展示タイム = 680 + 艇番 WHERE レースＩＤ = ") +
      QString::number(kLate));
  basYosoLearn::InstallModel(yosotest::OneFeatureModel(QStringLiteral("展示タイム"), -5));
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
  const board::Board learned = boardtest::LoadBoard(kDay, At(10, 40), 1.0);
  basYosoLearn::InstallModel(nullptr);
  EXPECT_EQ(board::RowTexts(RowOf(learned, kLive))[board::kColBasis], QStringLiteral("学習・展示前"));
  EXPECT_EQ(board::RowTexts(RowOf(learned, kLate))[board::kColBasis], QStringLiteral("学習・展示後"));
}

// The marks are the settings' (as the race card and vantorel-today give
// them), in the cells and in the column's caption.
TEST_F(BoardTest, TheMarksAreTheSettings) {
  const std::array<QString, 6> saved = basData::strMarking;
  basData::strMarking = {u"本"_s, u"対"_s, u"穴"_s, u"注"_s, QString(), QString()};
  const board::Board b = boardtest::LoadBoard(kDay, At(10, 40), 1.0);
  const QString cell = board::RowTexts(RowOf(b, kLive))[board::kColMarks];
  const QString caption = board::ColumnCaption(board::kColMarks);
  basData::strMarking = saved;
  EXPECT_EQ(cell, u"本1 対2 穴3"_s);
  EXPECT_EQ(caption, u"本対穴"_s);
  EXPECT_EQ(board::ColumnCaption(board::kColMarks),
            basData::GetYosoMark(1) + basData::GetYosoMark(2) + basData::GetYosoMark(3));
}

// The tickets listed follow the race's last live odds until its close
// (another reading of the day lists them anew), and stand from the close
// on: the final odds, a prediction changed or live odds kept after it
// change nothing of what is settled. Their values at the final odds are
// shown beside the listed ones; the best by value at the final odds are
// shown as such and not settled.
TEST_F(BoardTest, TheTallySettlesTheTicketsListedBeforeTheClose) {
  vt::Database& db = basData::RaceDatabase;
  const odds::BetKindSet kinds = odds::BetKindSet::Of({odds::kNirentan, odds::kTansho});  // 2連単, 単勝
  const auto odds = [](double one, double two, double twoOne) {
    odds::OddsTables t;
    odds::InitOddsTable(t);
    testsupport::FillKind(t, odds::kTansho, {{1, one}, {2, two}}, 0);
    testsupport::FillKind(t, odds::kNirentan, {{21, twoOne}}, 0);
    return t;
  };
  const auto listed = [](const board::BoardRow& row) {
    std::vector<std::pair<int, int>> v;
    for (const odds::ValueTicket& t : row.tickets) v.emplace_back(t.intRensho, t.intKumiban);
    return v;
  };
  using Tickets = std::vector<std::pair<int, int>>;
  db.BeginTrans();
  finalodds::StoreLiveRace(db, kLive, odds(10.0, 1.0, 1.0), kinds, At(10, 38));
  db.CommitTrans();
  EXPECT_EQ(listed(RowOf(boardtest::LoadBoard(kDay, At(10, 40), 1.0), kLive)), (Tickets{{odds::kTansho, 1}}));
  // Later live odds before the close: 単勝 2 at 20.0 is listed instead.
  db.BeginTrans();
  finalodds::StoreLiveRace(db, kLive, odds(1.0, 20.0, 1.0), kinds, At(10, 43));
  db.CommitTrans();
  const board::Board before = boardtest::LoadBoard(kDay, At(10, 44), 1.0);
  ASSERT_EQ(listed(RowOf(before, kLive)), (Tickets{{odds::kTansho, 2}}));
  const double value = RowOf(before, kLive).tickets[0].dblValue;

  // The close: the final odds drop 単勝 2 (1.0) and bring 2連単 2-1 (500)
  // above the threshold; boat 2 won, boat 1 second: 単勝 2 paid 1,500 yen,
  // 2連単 2-1 9,000.
  db.BeginTrans();
  finalodds::StoreRace(db, kLive, odds(1.0, 1.0, 500.0), kinds, At(10, 46));
  db.CommitTrans();
  db.Execute(u"UPDATE Ｔレース SET 競走成績WEB = True WHERE レースＩＤ = "_s + QString::number(kLive));
  for (const auto& [boat, place] : {std::pair{1, 2}, {2, 1}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}) {
    db.Execute(u"UPDATE Ｔ出走選手 SET 着順 = "_s + QString::number(place) + u" WHERE レースＩＤ = "_s +
               QString::number(kLive) + u" And 艇番 = "_s + QString::number(boat));
  }
  boardtest::WritePayout(db, kLive, 1, 2, 1500);
  boardtest::WritePayout(db, kLive, 21, 21, 9000);
  const board::Board after = boardtest::LoadBoard(kDay, At(10, 50), 1.0);
  const board::BoardRow& row = RowOf(after, kLive);
  ASSERT_EQ(listed(row), (Tickets{{odds::kTansho, 2}}));
  EXPECT_EQ(row.tickets[0].dblValue, value) << "its listed value";
  ASSERT_EQ(row.finalValues.size(), 1u);
  ASSERT_TRUE(row.finalValues[0].hasValue());
  EXPECT_LT(row.finalValues[0].value(), 1.0);
  EXPECT_EQ(row.intHits, 1);
  EXPECT_EQ(row.curStake, 100);
  EXPECT_EQ(row.curReturn, 1500);
  const QStringList texts = board::RowTexts(row);
  EXPECT_EQ(texts[board::kColListed],
            u"単勝 2 "_s + vt::Format(market::ShownValue(value), u"0.00"_s) + u"（確定 "_s +
                vt::Format(market::ShownValue(row.finalValues[0].value()), u"0.00"_s) + u"）"_s);
  EXPECT_EQ(texts[board::kColHit], u"○ 1,500円"_s);
  ASSERT_FALSE(row.best.empty());
  EXPECT_EQ(row.best[0].ticket.intRensho, odds::kNirentan);
  EXPECT_TRUE(texts[board::kColTickets].startsWith(u"確定 2連単 2-1 "_s))
      << texts[board::kColTickets].toStdString();
  EXPECT_EQ(after.tally.intRaces, 2);
  EXPECT_EQ(after.tally.curStake, 300);
  EXPECT_EQ(after.tally.curReturn, 2500);

  // After the close nothing lists them anew: another prediction, live odds
  // kept late, another reading of the settled races alone.
  db.BeginTrans();
  finalodds::StoreLiveRace(db, kLive, odds(30.0, 1.0, 1.0), kinds, At(10, 49));
  db.CommitTrans();
  predictortest::ScopedPredictor other({10, 5, 4, 3, 2, 1});
  const board::Board later = boardtest::LoadBoard(kDay, At(11, 30), 1.0);
  EXPECT_EQ(listed(RowOf(later, kLive)), (Tickets{{odds::kTansho, 2}}));
  EXPECT_EQ(board::TallyText(later.tally), board::TallyText(after.tally));
  EXPECT_EQ(board::TallyText(boardtest::LoadSettled(kDay, At(11, 30), 1.0).tally),
            board::TallyText(after.tally));
  // At another threshold the race has a list of its own.
  EXPECT_NE(listed(RowOf(boardtest::LoadBoard(kDay, At(11, 30), 0.5), kLive)), (Tickets{{odds::kTansho, 2}}));
}

// A database opened read-only shows the tickets it cannot keep: the board
// reads as before.
TEST_F(BoardTest, ADatabaseOpenedReadOnlyShowsTheListItCannotKeep) {
  const QString path = dir_.filePath(u"Race.mdb"_s);
  yosotest::CloseRaceDatabase();
  basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(path, false, true);
  const board::Board b = boardtest::LoadBoard(kDay, At(10, 40), 1.0);
  EXPECT_EQ(RowOf(b, kSettled).tickets.size(), 2u);
  EXPECT_FALSE(RowOf(b, kLive).tickets.empty());
  EXPECT_EQ(board::TallyText(b.tally), u"的中 1/2　投資 200円　払戻 1,000円"_s);
  EXPECT_FALSE(basData::RaceDatabase.HasTable(raceday::kListedTable));
}

// A race without live odds lists nothing and is not in the tally, though
// its final odds would list tickets that came in.
TEST_F(BoardTest, ARaceWithoutLiveOddsListsNothing) {
  vt::Database& db = basData::RaceDatabase;
  db.Execute(u"DELETE FROM Ｔ直前オッズ WHERE レースＩＤ = "_s + QString::number(kSettled));
  const board::Board b = boardtest::LoadBoard(kDay, At(10, 40), 1.0);
  const board::BoardRow& row = RowOf(b, kSettled);
  EXPECT_TRUE(row.tickets.empty());
  EXPECT_FALSE(row.best.empty()) << "valued at its final odds all the same";
  EXPECT_EQ(board::RowTexts(row)[board::kColHit], QString());
  EXPECT_EQ(b.tally.intRaces, 0);
  EXPECT_EQ(b.tally.curStake, 0);
}

// The board shows the prediction of the predictor the one factory gives,
// taken once for the whole board.
TEST_F(BoardTest, ShowsThePredictionOfThePredictorInForce) {
  predictortest::ScopedPredictor use({1, 2, 3, 4, 5, 10});
  const board::Board b = boardtest::LoadBoard(kDay, At(10, 40), 1.0);
  EXPECT_EQ(use.Made(), 1);
  const board::BoardRow& row = RowOf(b, kLive);
  EXPECT_EQ(row.intMarks, (std::array<int, 3>{6, 5, 4}));
  const prediction::RacePrediction p = testsupport::StoredSession()->Predict(kLive);
  ASSERT_TRUE(row.dblHonmeiChance.hasValue());
  EXPECT_DOUBLE_EQ(row.dblHonmeiChance.value(), p.orders->win[5].value());
  EXPECT_DOUBLE_EQ(row.dblHonmeiChance.value(), predictortest::WinChance({1, 2, 3, 4, 5, 10}, p.starters, 5));
  EXPECT_EQ(board::RowTexts(row)[board::kColBasis], QStringLiteral("学習・展示後"));
}

// The race card and the board name one method for a race: before the
// exhibition, with only the pre-race input's times, and with every time.
TEST_F(BoardTest, TheRaceCardAndTheBoardNameTheSameMethod) {
  basData::RaceDatabase.Execute(
      QStringLiteral("UPDATE Ｔ入力参照 SET 展示タイム = 680 + 艇番 WHERE レースＩＤ = ") +
      QString::number(kLate));
  basYosoLearn::InstallModel(yosotest::OneFeatureModel(QStringLiteral("展示タイム"), -5));
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
  const board::Board b = boardtest::LoadBoard(kDay, At(10, 40), 1.0);
  for (const qint32 id : {kEarly, kLive, kLate}) {
    SCOPED_TRACE(id);
    shusohyo::ShusohyoState state;
    state.lngCurrentRaceID = id;
    shusohyo::ShusohyoData data;
    data.OpenRaceData(id);
    shusohyo::CalcYoso(data, state, *testsupport::StoredSession()->PredictorOf());
    EXPECT_EQ(board::RowTexts(RowOf(b, id))[board::kColBasis], state.strYosoMethod);
  }
  basYosoLearn::InstallModel(nullptr);
}

struct LeftCase {
  const char* name;
  double now;
  const char* left;  // kLive's 残り
};
void PrintTo(const LeftCase& c, std::ostream* os) { *os << c.name; }

class MinutesLeftTest : public boardtest::BoardDay, public testing::WithParamInterface<LeftCase> {};

TEST_P(MinutesLeftTest, ByTheClockGiven) {
  const board::Board b = boardtest::LoadBoard(kDay, GetParam().now, 1.0);
  EXPECT_EQ(board::RowTexts(RowOf(b, kLive))[board::kColLeft], QString::fromUtf8(GetParam().left));
}

INSTANTIATE_TEST_SUITE_P(Board, MinutesLeftTest,
                         testing::Values(LeftCase{"an hour before", At(9, 45), "60分"},
                                         LeftCase{"five minutes", At(10, 40), "5分"},
                                         LeftCase{"under a minute", At(10, 44, 59), "0分"},
                                         LeftCase{"at the close", At(10, 45), "締切"},
                                         LeftCase{"after", At(10, 50), "締切"}),
                         [](const testing::TestParamInfo<LeftCase>& i) {
                           std::string n = i.param.name;
                           for (char& c : n) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

class ThresholdTest : public boardtest::BoardDay, public testing::WithParamInterface<double> {};

// The live race lists exactly what the odds window's value view lists for
// the live odds it kept, and shows the best few by value, those reaching
// the threshold marked.
TEST_P(ThresholdTest, TicketsAsTheOddsWindowListsThem) {
  const double threshold = GetParam();
  const board::Board b = boardtest::LoadBoard(kDay, At(10, 40), threshold);
  const board::BoardRow& row = RowOf(b, kLive);
  finalodds::StoredOdds kept;
  ASSERT_TRUE(finalodds::LoadLiveRace(basData::RaceDatabase, kLive, kept));
  const std::vector<odds::ValueTicket> window = odds::ValueTickets(
      testsupport::StoredSession()->Predict(kLive).TicketChances(), kept.tables, threshold);
  ASSERT_EQ(row.tickets.size(), window.size());
  for (size_t i = 0; i < window.size(); ++i) {
    EXPECT_EQ(row.tickets[i].intRensho, window[i].intRensho) << i;
    EXPECT_EQ(row.tickets[i].intKumiban, window[i].intKumiban) << i;
    EXPECT_DOUBLE_EQ(row.tickets[i].dblValue, window[i].dblValue) << i;
  }
  ASSERT_EQ(row.best.size(), static_cast<size_t>(board::kBestTickets));
  for (size_t i = 0; i < row.best.size(); ++i) {
    if (i > 0) {
      EXPECT_GE(row.best[i - 1].ticket.dblValue, row.best[i].ticket.dblValue);
    }
    EXPECT_EQ(row.best[i].blnReaches, market::ReachesThreshold(row.best[i].ticket.dblValue, threshold));
  }
  // No listed ticket is worth more than the best shown.
  for (const odds::ValueTicket& t : row.tickets) EXPECT_LE(t.dblValue, row.best[0].ticket.dblValue);
  EXPECT_EQ(board::RowTexts(row)[board::kColOddsTime], QStringLiteral("直前 10:38"));
}

INSTANTIATE_TEST_SUITE_P(Board, ThresholdTest, testing::Values(0.8, 1.0, 1.5, 50.0));

TEST_F(BoardTest, ASettledRaceShowsItsResultAndWhatItsListedTicketsPaid) {
  const board::Board b = boardtest::LoadBoard(kDay, At(10, 40), 1.0);
  const board::BoardRow& settled = RowOf(b, kSettled);
  // By hand: 2連単 2-1 at 500 and 単勝 1 at 10.0 are worth more than 1;
  // 単勝 2 at 1.0 is not.
  ASSERT_EQ(settled.tickets.size(), 2u);
  EXPECT_EQ(settled.tickets[0].intRensho, odds::kNirentan);
  EXPECT_EQ(settled.tickets[0].intKumiban, 21);
  EXPECT_EQ(settled.tickets[1].intRensho, odds::kTansho);
  EXPECT_EQ(settled.tickets[1].intKumiban, 1);
  EXPECT_EQ(settled.oddsSource, board::OddsSource::Final);
  const QStringList texts = board::RowTexts(settled);
  EXPECT_EQ(texts[board::kColOddsTime], QStringLiteral("確定 10:31"));
  EXPECT_EQ(texts[board::kColResult], QStringLiteral("1-2-3"));
  EXPECT_EQ(texts[board::kColHit], QStringLiteral("○ 1,000円"));
  EXPECT_EQ(texts[board::kColLeft], QStringLiteral("締切"));

  // The early race has its result but no odds: nothing listed, nothing staked.
  const QStringList early = board::RowTexts(RowOf(b, kEarly));
  EXPECT_EQ(early[board::kColResult], QStringLiteral("1-2-3"));
  EXPECT_EQ(early[board::kColHit], QString());
  EXPECT_EQ(early[board::kColTickets], QString());

  EXPECT_EQ(b.tally.intRaces, 1);
  EXPECT_EQ(b.tally.intTickets, 2);
  EXPECT_EQ(b.tally.intHits, 1);
  EXPECT_EQ(b.tally.curStake, 200);
  EXPECT_EQ(b.tally.curReturn, 1000);
  EXPECT_EQ(board::TallyText(b.tally), QStringLiteral("的中 1/2　投資 200円　払戻 1,000円"));
  // The races still to come are in no tally.
  EXPECT_EQ(RowOf(b, kLive).curStake, 0);
}

// The schedule took the live race's result from the official site (its
// finish in Ｔ出走選手, the race marked 競走成績WEB) but no payouts (the
// page showed none, or none that read): the board shows the finish at
// once; what its listed tickets paid waits for the results file's
// payouts, so it is neither a miss nor in the tally.
TEST_F(BoardTest, AResultTakenFromTheSiteShowsItsFinishBeforeThePayouts) {
  vt::Database& db = basData::RaceDatabase;
  db.Execute(u"UPDATE Ｔレース SET 競走成績WEB = True WHERE レースＩＤ = "_s + QString::number(kLive));
  for (const auto& [boat, place] : {std::pair{1, 2}, {2, 1}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}) {
    db.Execute(u"UPDATE Ｔ出走選手 SET 着順 = "_s + QString::number(place) + u" WHERE レースＩＤ = "_s +
               QString::number(kLive) + u" And 艇番 = "_s + QString::number(boat));
  }
  const board::Board b = boardtest::LoadBoard(kDay, At(10, 50), 1.0);
  const board::BoardRow& live = RowOf(b, kLive);
  ASSERT_FALSE(live.tickets.empty());
  const QStringList texts = board::RowTexts(live);
  EXPECT_EQ(texts[board::kColResult], u"2-1-3"_s);
  EXPECT_EQ(texts[board::kColHit], QString()) << "not a miss: the payouts are not known yet";
  EXPECT_EQ(live.curStake, 0);
  EXPECT_EQ(b.tally.intRaces, 1) << "only the settled race";
  EXPECT_EQ(b.tally.curStake, 200);
  // The results file, imported later, settles it.
  db.Execute(u"UPDATE Ｔレース SET 競走成績 = True, 競走成績WEB = False WHERE レースＩＤ = "_s +
             QString::number(kLive));
  const board::Board settled = boardtest::LoadBoard(kDay, At(10, 50), 1.0);
  EXPECT_EQ(board::RowTexts(RowOf(settled, kLive))[board::kColResult], u"2-1-3"_s);
  EXPECT_EQ(settled.tally.intRaces, 2);
}

// The schedule took the live race's result and its payouts from the result
// page (競走成績WEB, the rows of Ｔ払戻金): what its listed tickets paid is
// in the row and the tally at once, as it will be from the results file.
TEST_F(BoardTest, AResultTakenFromTheSiteWithItsPayoutsIsSettledAtOnce) {
  vt::Database& db = basData::RaceDatabase;
  db.Execute(u"UPDATE Ｔレース SET 競走成績WEB = True WHERE レースＩＤ = "_s + QString::number(kLive));
  for (const auto& [boat, place] : {std::pair{1, 2}, {2, 1}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}) {
    db.Execute(u"UPDATE Ｔ出走選手 SET 着順 = "_s + QString::number(place) + u" WHERE レースＩＤ = "_s +
               QString::number(kLive) + u" And 艇番 = "_s + QString::number(boat));
  }
  const board::Board before = boardtest::LoadBoard(kDay, At(10, 50), 1.0);
  const board::BoardRow& listed = RowOf(before, kLive);
  ASSERT_FALSE(listed.tickets.empty());
  // Every listed ticket wins: the race paid each of them its own payout.
  qint64 paid = 0;
  int tenme = 0;
  const auto pay = [&](int shoshiki, int kumiban, qint64 yen) {
    testing_race::AddRow(db, u"Ｔ払戻金"_s,
                         {{u"レースＩＤ"_s, kLive},
                          {u"勝式コード"_s, shoshiki},
                          {u"点目"_s, ++tenme},
                          {u"的中舟券"_s, kumiban},
                          {u"払戻金"_s, yen}});
  };
  for (const odds::ValueTicket& t : listed.tickets) {
    const qint64 yen = 1000 + 10 * t.intKumiban;
    pay(odds::BetKindOf(t.intRensho).shoshiki, t.intKumiban, yen);
    paid += yen;
  }
  // and one combination not listed.
  pay(2, 6, 99999);
  const board::Board b = boardtest::LoadBoard(kDay, At(10, 50), 1.0);
  const board::BoardRow& live = RowOf(b, kLive);
  EXPECT_EQ(live.intHits, static_cast<int>(live.tickets.size()));
  EXPECT_EQ(live.curStake, 100 * static_cast<qint64>(live.tickets.size()));
  EXPECT_EQ(live.curReturn, paid);
  EXPECT_EQ(board::RowTexts(live)[board::kColHit], u"○ "_s + vt::Format(paid, u"#,##0"_s) + u"円"_s);
  EXPECT_EQ(b.tally.intRaces, 2);
  EXPECT_EQ(b.tally.curStake, 200 + live.curStake);
  EXPECT_EQ(b.tally.curReturn, 1000 + paid);
  // The races whose payouts are in alone, with the same tally.
  const board::Board settled = boardtest::LoadSettled(kDay, At(10, 50), 1.0);
  EXPECT_EQ(Ids(settled.rows), (std::vector<qint32>{kEarly, kSettled, kLive}));
  EXPECT_EQ(board::TallyText(settled.tally), board::TallyText(b.tally));
}

// What the settled race's two listed tickets (2連単 2-1 missed, 単勝 1 paid
// 1,000 yen) bring back when a boat is refunded or a kind is settled
// without a winner: a refund its stake, 特払い 70 yen, neither a hit.
struct RefundCase {
  const char* name;
  QString sql;  // on the settled race
  int hits;
  qint64 back;
  QString text;
};
void PrintTo(const RefundCase& c, std::ostream* os) { *os << c.name; }
class RefundTest : public boardtest::BoardDay, public testing::WithParamInterface<RefundCase> {};

TEST_P(RefundTest, PaysBackAsTheAssociationDoes) {
  vt::Database& db = basData::RaceDatabase;
  db.Execute(GetParam().sql + u" WHERE レースＩＤ = "_s + QString::number(kSettled) +
             (GetParam().sql.contains(u"Ｔ出走選手"_s) ? u" And 艇番 = 2"_s : QString()));
  if (GetParam().sql.contains(u"単勝発売"_s))
    db.Execute(u"DELETE FROM Ｔ払戻金 WHERE 勝式コード = 1 And レースＩＤ = "_s + QString::number(kSettled));
  const board::Board b = boardtest::LoadBoard(kDay, At(10, 40), 1.0);
  const board::BoardRow& settled = RowOf(b, kSettled);
  ASSERT_EQ(settled.tickets.size(), 2u);
  EXPECT_EQ(settled.intHits, GetParam().hits);
  EXPECT_EQ(settled.curStake, 200);
  EXPECT_EQ(settled.curReturn, GetParam().back);
  EXPECT_EQ(board::RowTexts(settled)[board::kColHit], GetParam().text);
  EXPECT_EQ(b.tally.curReturn, GetParam().back);
}

INSTANTIATE_TEST_SUITE_P(
    Board, RefundTest,
    testing::Values(
        RefundCase{"boat 2 absent", u"UPDATE Ｔ出走選手 SET 着順詳細 = 21"_s, 1, 1100, u"○ 1,100円"_s},
        RefundCase{"boat 2 flew", u"UPDATE Ｔ出走選手 SET 着順詳細 = 11"_s, 1, 1100, u"○ 1,100円"_s},
        RefundCase{"boat 2 capsized: no refund", u"UPDATE Ｔ出走選手 SET 着順詳細 = 15"_s, 1, 1000,
                   u"○ 1,000円"_s},
        RefundCase{"2連単 not established", u"UPDATE Ｔレース SET 二連単発売 = 2"_s, 1, 1100, u"○ 1,100円"_s},
        RefundCase{"単勝 特払い", u"UPDATE Ｔレース SET 単勝発売 = 3"_s, 0, 70, u"× 70円"_s}));

TEST_F(BoardTest, FilterByVenueAndGrade) {
  const board::Board b = boardtest::LoadBoard(kDay, At(10, 40), 1.0);
  EXPECT_EQ(Ids(board::FilterRows(b.rows, 12, 0)), (std::vector<qint32>{kSettled, kLate}));
  EXPECT_EQ(Ids(board::FilterRows(b.rows, 0, 5)), (std::vector<qint32>{kEarly, kLive}));
  EXPECT_EQ(Ids(board::FilterRows(b.rows, 4, 1)), std::vector<qint32>{});
  EXPECT_EQ(Ids(board::FilterRows(b.rows, 0, 0)), Ids(b.rows));
}

TEST_F(BoardTest, SortingByAColumnKeepsUnknownsLast) {
  board::Board b = boardtest::LoadBoard(kDay, At(10, 40), 1.0);
  // Only the settled and the live race have odds, hence a best value.
  board::SortRows(b.rows, board::kColValue, false);
  const double settled = RowOf(b, kSettled).best.front().ticket.dblValue;
  const double live = RowOf(b, kLive).best.front().ticket.dblValue;
  EXPECT_EQ(Ids(b.rows)[0], settled >= live ? kSettled : kLive);
  EXPECT_EQ(Ids(b.rows)[2], kEarly);  // no value: last, in their order
  EXPECT_EQ(Ids(b.rows)[3], kLate);
  board::SortRows(b.rows, board::kColValue, true);
  EXPECT_EQ(Ids(b.rows)[0], settled >= live ? kLive : kSettled);
  EXPECT_EQ(Ids(b.rows)[2], kEarly);
  board::SortRows(b.rows, board::kColShimekiri, true);
  EXPECT_EQ(Ids(b.rows), (std::vector<qint32>{kEarly, kSettled, kLive, kLate}));
}

// A race the prediction cannot score costs that race its prediction, not
// the board.
TEST_F(BoardTest, ARaceThatCannotBePredictedKeepsItsRowWithoutOne) {
  basData::RaceDatabase.Execute(u"UPDATE Ｔレース SET Ｒグレードコード = Null WHERE レースＩＤ = "_s +
                                QString::number(kLive));
  const board::Board b = boardtest::LoadBoard(kDay, At(10, 40), 1.0);
  ASSERT_EQ(b.rows.size(), 4u);
  const board::BoardRow& live = RowOf(b, kLive);
  EXPECT_FALSE(live.strPredictionError.isEmpty());
  EXPECT_TRUE(live.tickets.empty());
  const QStringList texts = board::RowTexts(live);
  EXPECT_EQ(texts[board::kColBasis], u"予想不可"_s);
  EXPECT_EQ(texts[board::kColMarks], QString());
  EXPECT_EQ(texts[board::kColLeft], u"5分"_s);
  EXPECT_EQ(board::RowTexts(RowOf(b, kLate))[board::kColBasis], u"ソフト予想"_s);
  EXPECT_EQ(b.tally.curReturn, 1000);
}

TEST_F(BoardTest, TodayHasRacesOnlyOnTheDayHeld) {
  EXPECT_TRUE(board::HasRacesOn(kDay));
  EXPECT_FALSE(board::HasRacesOn(kDay + 1));
  EXPECT_TRUE(boardtest::LoadBoard(kDay + 1, At(10, 0) + 1, 1.0).rows.empty());
}

}  // namespace

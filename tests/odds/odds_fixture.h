#pragma once
// What the odds tests share: a race card that a test fills in (names, bet
// kinds on sale, predicted tickets), an empty ticket list around each test,
// and readable odds values.

#include <gtest/gtest.h>

#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "common/tohyofunaken.h"
#include "odds/oddsracecard.h"
#include "odds/oddsticket.h"
#include "platform/nullable.h"
#include "prediction/market.h"
#include "prediction/raceprediction.h"
#include "prediction/session.h"
#include "prediction/yosomode.h"
#include "prediction/yosorows.h"
#include "support/testsession.h"

namespace testing_odds {

using namespace Qt::StringLiterals;

// The race card the odds code reads while it lives.
class FakeRaceCard : public odds::OddsRaceCard {
 public:
  FakeRaceCard() {
    for (size_t b = 0; b < 6; ++b) names[b] = u"選手"_s + QString::number(b + 1);
    hatubai = odds::BetKindSet::All();
    odds::SetRaceCard(this);
  }
  ~FakeRaceCard() override { odds::SetRaceCard(nullptr); }
  FakeRaceCard(const FakeRaceCard&) = delete;
  FakeRaceCard& operator=(const FakeRaceCard&) = delete;

  QString SenshuName(qint16 intTeiban) const override { return names[static_cast<size_t>(intTeiban - 1)]; }
  bool FunakenHatubai(qint16 intRensho) const override { return hatubai.has(intRensho); }
  qint16 YosoFunaken(qint16 intRensho, qint16 intIndex) const override {
    if (intRensho < 1 || intRensho > 5) return 0;
    return yoso[static_cast<size_t>(intRensho - 1)][static_cast<size_t>(intIndex - 1)];
  }
  // The prediction of `chancesRaceID` (0: of every race): made as `method`
  // with the chances `chances`, or, while blnByPredictor, the prediction of
  // six starters by the window's session (a test's predictor through the
  // factory).
  bool YosoPrediction(qint32 lngRaceID, const prediction::Session& session,
                      prediction::RacePrediction& out) const override {
    if (chancesRaceID != 0 && lngRaceID != chancesRaceID) {
      return OddsRaceCard::YosoPrediction(lngRaceID, session, out);
    }
    if (blnByPredictor) {
      basYosoCommon::YosoSenshuArray senshu{};
      const basYosoCommon::RowTable noRows;
      out = session.PredictorOf()->Predict(senshu, basYosoCommon::TableRows(noRows, 0, 0));
      return out.GivesChances();
    }
    out = prediction::RacePrediction{};
    out.starters.fill(true);
    if (prediction::GivesChances(method.mode)) out.orders.emplace().chances = chances;
    out.method = method;
    return out.GivesChances();
  }
  // The explanation a test gives, of every race.
  std::optional<learnexplain::RaceExplanation> Explanation(qint32,
                                                           const prediction::Session&) const override {
    return explanation;
  }
  // The closing time a test gives, of every race.
  vt::Nullable<double> Shimekiri(qint32) const override { return shimekiri; }

  std::array<QString, 6> names;
  odds::BetKindSet hatubai{};
  std::array<std::array<qint16, 8>, 5> yoso{};
  market::Chances chances;              // knows no kind unless a test fills it
  prediction::PredictionMethod method;  // the soft method unless a test says another
  bool blnByPredictor = false;
  qint32 chancesRaceID = 0;
  std::optional<learnexplain::RaceExplanation> explanation;  // none unless a test gives one
  vt::Nullable<double> shimekiri;                            // none unless a test gives one
};

// A test that starts and ends with an empty ticket list.
class TicketListTest : public testing::Test {
 protected:
  TicketListTest() { odds::ClearTohyoFunakenList(); }
  ~TicketListTest() override { odds::ClearTohyoFunakenList(); }

  // The list as "kind:kumiban" with "*" for a distribution target.
  static QStringList Listed() {
    QStringList out;
    for (const basData::TohyoFunaken& t : basData::TohyoFunakenList) {
      out << u"%1:%2%3"_s.arg(t.Rensho).arg(t.Kumiban).arg(t.HaibunTaisho ? u"*"_s : QString());
    }
    return out;
  }
};

// "empty", "null" or the number.
inline QString Show(const vt::Nullable<double>& v) {
  if (v.isEmpty()) return u"empty"_s;
  if (v.isNull()) return u"null"_s;
  return QString::number(v.value());
}
inline QString Show(const vt::Nullable<qint16>& v) {
  if (v.isEmpty()) return u"empty"_s;
  if (v.isNull()) return u"null"_s;
  return QString::number(v.value());
}

}  // namespace testing_odds

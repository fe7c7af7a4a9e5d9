/*
 * Answers the odds window's questions about its race from two sources. Names, tickets on sale,
 * predicted tickets and the closing time come from the open frmShusohyo, through the one
 * OpenRaceCard that RaceCard returns unless SetRaceCard put another in its place. Predictions come
 * from the held function if it has the race, else from the session, and failures there end as "no
 * chances" instead of an exception.
 */
#include "odds/oddsracecard.h"

#include "common/basFunction.h"
#include "prediction/market.h"
#include "prediction/session.h"
#include "racecard/frmShusohyo.h"

namespace odds {

namespace {
HeldPrediction& Held() {
  // Built on first use, so it is ready however early SetHeldPrediction is called.
  static HeldPrediction held;
  return held;
}
}  // namespace

void SetHeldPrediction(HeldPrediction held) { Held() = std::move(held); }

bool OddsRaceCard::YosoPrediction(qint32 lngRaceID, const prediction::Session& session,
                                  prediction::RacePrediction& out) const {
  out = prediction::RacePrediction{};
  try {
    // A held race counts even when it has no orders: it is not predicted again, and the result is
    // false.
    if (!Held() || !Held()(lngRaceID, out)) out = session.Predict(lngRaceID);
  } catch (...) {
    // The race card, which predicted the race as it opened this window,
    // said what failed; the values then have no chances.
    out = prediction::RacePrediction{};
    return false;
  }
  return out.TicketChances().blnKnown.any();
}

bool OddsRaceCard::YosoChances(qint32 lngRaceID, const prediction::Session& session,
                               market::Chances& out) const {
  prediction::RacePrediction p;
  const bool known = YosoPrediction(lngRaceID, session, p);
  out = p.TicketChances();
  return known;
}

std::optional<learnexplain::RaceExplanation> OddsRaceCard::Explanation(
    qint32 lngRaceID, const prediction::Session& session) const {
  try {
    return session.Explain(lngRaceID);
  } catch (...) {
    // As with the chances: the race card said what failed.
    return std::nullopt;
  }
}

vt::Nullable<double> OddsRaceCard::Shimekiri(qint32) const { return vt::null; }

namespace {

class OpenRaceCard : public OddsRaceCard {
 public:
  QString SenshuName(qint16 intTeiban) const override {
    // The form is looked up on each call and its pointer not kept, so closing it between calls
    // just gives the empty answer.
    const frmShusohyo* f = frmShusohyo::Instance();
    return f != nullptr ? f->SenshuName(intTeiban) : QString();
  }
  bool FunakenHatubai(qint16 intRensho) const override {
    const frmShusohyo* f = frmShusohyo::Instance();
    return f != nullptr && f->FunakenHatubai(intRensho);
  }
  qint16 YosoFunaken(qint16 intRensho, qint16 intIndex) const override {
    const frmShusohyo* f = frmShusohyo::Instance();
    return f != nullptr ? f->YosoFunaken(intRensho, intIndex) : qint16{0};
  }
  vt::Nullable<double> Shimekiri(qint32 lngRaceID) const override {
    const frmShusohyo* f = frmShusohyo::Instance();
    if (f == nullptr || f->CurrentRaceID() != lngRaceID || f->Shimekiri() <= 0) return vt::null;
    // A close stored as the time alone is of the race's day.
    const double close = f->Shimekiri();
    // A value below 1 is a time without a date: 0.625 is 15:00 and gets the race's date added.
    return close < 1 ? close + basFunction::RaceIDDate(lngRaceID) : close;
  }
};

const OddsRaceCard* g_card = nullptr;

}  // namespace

const OddsRaceCard& RaceCard() {
  static const OpenRaceCard open;
  return g_card != nullptr ? *g_card : open;
}

// Keeps the bare pointer without owning it, so `card` must live until another call replaces it.
void SetRaceCard(const OddsRaceCard* card) { g_card = card; }

}  // namespace odds

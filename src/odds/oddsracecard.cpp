#include "odds/oddsracecard.h"

#include "prediction/market.h"
#include "racecard/frmShusohyo.h"

namespace odds {

bool OddsRaceCard::YosoChances(qint32, market::Chances& out) const {
  out = market::Chances{};
  return false;
}

namespace {

class OpenRaceCard : public OddsRaceCard {
 public:
  QString SenshuName(qint16 intTeiban) const override {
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
  bool YosoChances(qint32 lngRaceID, market::Chances& out) const override {
    const frmShusohyo* f = frmShusohyo::Instance();
    if (f == nullptr || f->CurrentRaceID() != lngRaceID) return OddsRaceCard::YosoChances(lngRaceID, out);
    out = f->YosoChances();
    for (bool known : out.blnKnown) {
      if (known) return true;
    }
    return false;
  }
};

const OddsRaceCard* g_card = nullptr;

}  // namespace

const OddsRaceCard& RaceCard() {
  static const OpenRaceCard open;
  return g_card != nullptr ? *g_card : open;
}

void SetRaceCard(const OddsRaceCard* card) { g_card = card; }

}  // namespace odds

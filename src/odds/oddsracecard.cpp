#include "odds/oddsracecard.h"

#include "racecard/frmShusohyo.h"

namespace odds {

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
};

const OddsRaceCard* g_card = nullptr;

}  // namespace

const OddsRaceCard& RaceCard() {
  static const OpenRaceCard open;
  return g_card != nullptr ? *g_card : open;
}

void SetRaceCard(const OddsRaceCard* card) { g_card = card; }

}  // namespace odds

#include "app/viewregistry.h"

#include <QPointer>

#include "common/viewopeners.h"
#include "marks/frmMarkList.h"
#include "marks/frmMarker.h"
#include "marks/frmMemoList.h"
#include "motorboat/frmMotorBoatData.h"
#include "odds/frmBet.h"
#include "odds/frmOdds.h"
#include "prerace/frmInput.h"
#include "prerace/webinput.h"
#include "printing/basPrintStart.h"
#include "racecard/frmKaisaiList.h"
#include "racecard/frmShusohyo.h"
#include "racer/frmMember.h"
#include "racer/frmRacerData.h"
#include "racer/frmRacerList.h"
#include "racer/frmRacerSenreki.h"
#include "results/frmSeiseki.h"
#include "results/frmSetukan.h"

namespace basModule {

void RegisterViewOpeners() {
  // Every kind that other windows open, in the order of the window bar. A
  // kind without a Register line has no view yet: views that would open it
  // find it unavailable (ViewOpeners::IsAvailable) and opening it does
  // nothing.
  //   kKaisaiList, kShusohyo, kSetukan, kOdds, kBet, kSeiseki, kInput, kMember,
  //   kMarker, kRacerList, kRacerData, kRacerSenreki, kMotorBoatData,
  //   kMotorBoatSenreki, kMarkList, kMemoList, kPrintSelect

  ViewOpeners::Register(ViewOpeners::kRacerList, [](const ViewOpeners::OpenArgs& a) {
    frmRacerList::ShowForm(a.intSenshuID, a.strSelInitial);
  });
  ViewOpeners::Register(ViewOpeners::kRacerData, [](const ViewOpeners::OpenArgs& a) {
    frmRacerData::ShowForm(a.intSenshuID, a.datKikanFrom, a.datKikanTo);
  });
  ViewOpeners::Register(ViewOpeners::kMember, [](const ViewOpeners::OpenArgs& a) {
    frmMember::ShowForm(a.datDate.value(), a.intJyo);
  });
  ViewOpeners::Register(ViewOpeners::kRacerSenreki,
                        [](const ViewOpeners::OpenArgs& a) { frmRacerSenreki::ShowForm(a.intSenshuID); });

  ViewOpeners::Register(ViewOpeners::kMotorBoatData, [](const ViewOpeners::OpenArgs& a) {
    frmMotorBoatData::GetInstance(static_cast<qint16>(a.intMotorBoat))
        .ShowForm(static_cast<qint16>(a.intJyo), static_cast<qint16>(a.intNumber), a.datChange.value(),
                  a.datKikanFrom.valueOr(0), a.datKikanTo.valueOr(0));
  });
  ViewOpeners::Register(ViewOpeners::kMotorBoatSenreki, [](const ViewOpeners::OpenArgs& a) {
    frmMotorBoatData::ShowSenreki(static_cast<qint16>(a.intMotorBoat), static_cast<qint16>(a.intJyo),
                                  static_cast<qint16>(a.intNumber), a.datChange.value());
  });

  ViewOpeners::Register(ViewOpeners::kKaisaiList, [](const ViewOpeners::OpenArgs& a) {
    frmKaisaiList::ShowForm(a.datDate.valueOr(0), a.intJyo, a.intRNumber);
  });
  ViewOpeners::Register(ViewOpeners::kShusohyo,
                        [](const ViewOpeners::OpenArgs& a) { frmShusohyo::ShowForm(a.lngRaceID); });
  ViewOpeners::Register(ViewOpeners::kSeiseki,
                        [](const ViewOpeners::OpenArgs& a) { frmSeiseki::ShowForm(a.lngRaceID); });
  ViewOpeners::Register(ViewOpeners::kSetukan,
                        [](const ViewOpeners::OpenArgs& a) { frmSetukan::ShowForm(a.lngRaceID); });
  ViewOpeners::Register(ViewOpeners::kOdds,
                        [](const ViewOpeners::OpenArgs& a) { frmOdds::ShowForm(a.lngRaceID); });
  // The stake calculator works on the odds window's ticket list and takes
  // over its odds: it opens over the window showing the race, once the
  // window holds its odds.
  ViewOpeners::Register(ViewOpeners::kBet, [](const ViewOpeners::OpenArgs& a) {
    frmOdds::ShowForm(a.lngRaceID);
    frmOdds* odds = frmOdds::Instance();
    if (odds == nullptr || odds->OddsRaceID() != a.lngRaceID || odds->StillExecuting()) return;
    // Without odds (the site could not be reached: the odds window says
    // so) there is nothing to share out.
    if (odds->ShowsNoOdds()) return;
    const QPointer<frmOdds> self(odds);
    frmBet::ShowForm(
        a.lngRaceID, false,
        [self] {
          if (!self.isNull()) self->UpdateBetOdds();
        },
        odds->window());
  });

  ViewOpeners::Register(ViewOpeners::kMarker,
                        [](const ViewOpeners::OpenArgs& a) { frmMarker::ShowForm(a.datDate.value()); });
  ViewOpeners::Register(ViewOpeners::kMarkList,
                        [](const ViewOpeners::OpenArgs&) { frmMarkList::ShowForm(); });
  ViewOpeners::Register(ViewOpeners::kMemoList,
                        [](const ViewOpeners::OpenArgs&) { frmMemoList::ShowForm(); });

  ViewOpeners::Register(ViewOpeners::kInput,
                        [](const ViewOpeners::OpenArgs& a) { frmInput::ShowForm(a.lngRaceID); });
  prerace::InstallWebInput();
  ViewOpeners::Register(ViewOpeners::kPrintSelect, [](const ViewOpeners::OpenArgs& a) {
    basPrint::SelectAndPrint(a.datDate.value(), static_cast<qint16>(a.intJyo),
                             static_cast<qint16>(a.intRNumber), a.session);
  });
}

}  // namespace basModule

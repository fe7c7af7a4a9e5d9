#include "app/viewregistry.h"

#include "common/viewopeners.h"
#include "printing/basPrint.h"
#include "racer/frmMember.h"
#include "racer/frmRacerData.h"
#include "racer/frmRacerList.h"
#include "racer/frmRacerSenreki.h"

namespace basModule {

void RegisterViewOpeners() {
  // Every kind that other windows open, in the order of the window bar. A
  // kind without a Register line has no view yet: views that would open it
  // find it unavailable (ViewOpeners::IsAvailable) and opening it does
  // nothing.
  //   kKaisaiList, kShusohyo, kSetukan, kOdds, kSeiseki, kInput, kMember,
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

  ViewOpeners::Register(ViewOpeners::kPrintSelect, [](const ViewOpeners::OpenArgs& a) {
    basPrint::SelectAndPrint(a.datDate.value(), static_cast<qint16>(a.intJyo),
                             static_cast<qint16>(a.intRNumber));
  });
}

}  // namespace basModule

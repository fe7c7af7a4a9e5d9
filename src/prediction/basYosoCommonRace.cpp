// The prediction of one race: the entrant rows loaded with the women's
// adjustment of the method in force, and the ticket dispatchers of the five
// bet kinds.
#include "common/basFunction.h"
#include "common/globals.h"
#include "data/oddstables.h"
#include "platform/processors.h"
#include "platform/vbconvert.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoCommon.h"
#include "prediction/basYosoDefault.h"
#include "prediction/basYosoUser.h"
#include "prediction/raceprediction.h"

namespace basYosoCommon {

namespace {

// The builders of one bet kind.
using Builder = NullDouble (*)(YosoFunakenArray&, const YosoSenshuArray&, const basYosoDefault::OrderRates&,
                               qint16, const prediction::TicketRules&);
using UserBuilder = void (*)(YosoFunakenArray&, const YosoSenshuArray&, qint16,
                             const prediction::TicketRules&);
// One row of the dispatch table. The user builder takes no order chances and returns nothing, so
// Dispatch has to supply the null result for it.
struct KindBuilders {
  Builder byProbability;
  Builder byPattern;
  UserBuilder user;
};
// The row index is the bet kind less one, so kind 4 finds YosoSanrentan at index 3. Changing the
// order of the rows would send kinds to the wrong builders.
constexpr KindBuilders kBuilders[5] = {
    {basYosoDefault::YosoNirentan, basYosoDefault::YosoNirentanPattern, basYosoUser::YosoNirentan},
    {basYosoDefault::YosoNirenfuku, basYosoDefault::YosoNirenfukuPattern, basYosoUser::YosoNirenfuku},
    {basYosoDefault::YosoKakurenfuku, basYosoDefault::YosoKakurenfukuPattern, basYosoUser::YosoKakurenfuku},
    {basYosoDefault::YosoSanrentan, basYosoDefault::YosoSanrentanPattern, basYosoUser::YosoSanrentan},
    {basYosoDefault::YosoSanrenfuku, basYosoDefault::YosoSanrenfukuPattern, basYosoUser::YosoSanrenfuku},
};

const KindBuilders& BuildersOf(int intRensho) {
  if (intRensho < 1 || intRensho > 5) vt::RaiseSubscript();
  return kBuilders[intRensho - 1];
}

// Chooses first by whether the prediction carries chances, then by the choice in the ticket rules.
// The array is filled in place, and the returned value belongs to the tickets just built.
NullDouble Dispatch(int intRensho, YosoFunakenArray& funaken, const YosoSenshuArray& senshu,
                    const prediction::RacePrediction& prediction, qint16 intHatubai) {
  const KindBuilders& b = BuildersOf(intRensho);
  // The caller has just looked up the kind's sale flag by name, which may
  // leave the vector registers slowing the builders (vt::ClearUpperVectorState).
  vt::ClearUpperVectorState();
  // The rules of the settings the prediction was made by; a prediction no
  // predictor made (built by hand) goes by those in force.
  const prediction::TicketRules inForce =
      prediction.method.settings ? prediction::TicketRules{} : prediction::TicketRulesInForce();
  // inForce is declared outside the conditional so that it outlives this reference when it is the
  // one chosen.
  const prediction::TicketRules& rules =
      prediction.method.settings ? prediction.method.settings->tickets : inForce;
  // This test has to come before the rates are formed, because orders is dereferenced there
  // without a check of its own.
  if (!prediction.GivesChances()) {
    b.user(funaken, senshu, intHatubai, rules);
    return vt::null;
  }
  const basYosoDefault::OrderRates rates{prediction.orders->exacta, prediction.orders->trifecta};
  // Choices 1 and 2 share a builder, which is handed the rules and can tell them apart from there.
  switch (rules.intChoice) {
    case 1:
    case 2: return b.byProbability(funaken, senshu, rates, intHatubai, rules);
    case 3: return b.byPattern(funaken, senshu, rates, intHatubai, rules);
    // Any other choice empties the array, so tickets of an earlier call cannot remain in it.
    default: funaken.fill(YosoFunakenData{}); return NullDouble();
  }
}

}  // namespace

// The five entries for a single kind differ only in the number they pass. Unlike CalcRaceFunaken,
// they test neither the sale flag nor the number of starters and hand intHatubai on as given.
NullDouble YosoNirentan(YosoFunakenArray& funaken, const YosoSenshuArray& senshu,
                        const prediction::RacePrediction& prediction, qint16 intHatubai) {
  return Dispatch(1, funaken, senshu, prediction, intHatubai);
}
NullDouble YosoNirenfuku(YosoFunakenArray& funaken, const YosoSenshuArray& senshu,
                         const prediction::RacePrediction& prediction, qint16 intHatubai) {
  return Dispatch(2, funaken, senshu, prediction, intHatubai);
}
NullDouble YosoKakurenfuku(YosoFunakenArray& funaken, const YosoSenshuArray& senshu,
                           const prediction::RacePrediction& prediction, qint16 intHatubai) {
  return Dispatch(3, funaken, senshu, prediction, intHatubai);
}
NullDouble YosoSanrentan(YosoFunakenArray& funaken, const YosoSenshuArray& senshu,
                         const prediction::RacePrediction& prediction, qint16 intHatubai) {
  return Dispatch(4, funaken, senshu, prediction, intHatubai);
}
NullDouble YosoSanrenfuku(YosoFunakenArray& funaken, const YosoSenshuArray& senshu,
                          const prediction::RacePrediction& prediction, qint16 intHatubai) {
  return Dispatch(5, funaken, senshu, prediction, intHatubai);
}

// CalcRaceFunaken applies these minimums before the race: with three starters kinds 1, 2 and 4 are
// built, while kinds 3 and 5 need a fourth. Kind 1 has no lower limit.
int GetMinStarters(int intRensho) {
  constexpr int kMinimum[5] = {0, 3, 4, 3, 4};
  // Called only for its range error; without it kind 0 would read before the start of the array.
  BuildersOf(intRensho);
  return kMinimum[intRensho - 1];
}

qint16 GetHatubai(const YosoRows& rsKaisaiRace, int intRensho) {
  BuildersOf(intRensho);
  const vt::Variant flag = rsKaisaiRace.Value(QString::fromUtf16(odds::BetKindOf(intRensho).saleColumn));
  // A null flag counts as 0, which CalcRaceFunaken treats as not on sale.
  return flag.isNull() ? qint16(0) : vt::CInt(flag);
}

void CalcRaceFunaken(RaceFunaken& result, const YosoSenshuArray& senshu,
                     const prediction::RacePrediction& prediction, const YosoRows& rsKaisaiRace,
                     int intStarters, FunakenCaller caller, unsigned intKinds) {
  for (int k = 1; k <= 5; ++k) {
    const size_t i = static_cast<size_t>(k - 1);
    YosoFunakenArray& funaken = result.Funaken[i];
    // Cleared before any test, so a kind skipped below ends with empty tickets and a null chance,
    // not those of an earlier race.
    funaken.fill(YosoFunakenData{});
    result.Kakuritsu[i] = vt::null;
    const qint16 flag = GetHatubai(rsKaisaiRace, k);
    // Recorded ahead of the selection test, so a kind left out of intKinds still shows whether it
    // is on sale.
    result.Hatubai[i] = flag != 0;
    // Bit k - 1 selects kind k: intKinds = 9 (binary 01001) asks for kinds 1 and 4.
    if (flag == 0 || (intKinds & (1u << i)) == 0) continue;
    if (caller == FunakenCaller::BeforeRace) {
      // Before the race the builder gets 1 whatever nonzero value the flag holds.
      if (intStarters >= GetMinStarters(k)) result.Kakuritsu[i] = Dispatch(k, funaken, senshu, prediction, 1);
    } else {
      result.Kakuritsu[i] = Dispatch(k, funaken, senshu, prediction, flag);
    }
  }
}

}  // namespace basYosoCommon

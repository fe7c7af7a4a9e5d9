#pragma once
// The tallies of the prediction back-test (frmAccount), without the window:
// how the boats of each predicted rank and each prediction index finished
// and what a total wheel (総流し) on them paid, and how the recommended
// tickets of the five bet kinds fared, by ticket slot, by the ticket's and
// the race's hit probability and by payout size.
//
//   account::Tally tally;                       // all zero
//   ... for every race that counts (yosorun.h):
//   tally.TallyRace(race);                      // boats, then each kind on sale
//
// Bet kinds are RenshoCode 1 ２連単, 2 ２連複, 3 拡連複, 4 ３連単, 5 ３連複;
// slots, bands and ranks count from 1. The probability bands are filled in
// the methods with probabilities only (the soft and the learned method:
// Tally::blnChances, set by TallyRace from the race's prediction). Payouts
// are yen per 100-yen ticket; every ticket that is not refunded is a
// 100-yen stake.

#include <QString>
#include <array>
#include <functional>
#include <vector>

#include "analysis/markettally.h"
#include "common/clsJoken.h"
#include "platform/nullable.h"
#include "prediction/YosoRecords.h"

namespace yosorun {
struct YosoRace;
}

namespace account {

// The tickets of one bet kind: 予想レース数, 有効レース数, 予想舟券数,
// 有効舟券数, races with a hit, hit tickets, and their payout.
struct FunakenShukei {
  qint32 RaceCount = 0;
  qint32 ValidRaceCount = 0;
  qint32 TicketCount = 0;
  qint32 ValidTicketCount = 0;
  qint32 HitRaceCount = 0;
  qint32 HitTicketCount = 0;
  qint64 Payout = 0;
  bool operator==(const FunakenShukei&) const = default;
};

// The boats of one rank or index: starts, places, the wheel's tickets, its
// winning tickets (的中舟券数) and their payout (的中払戻金).
struct SenshuShukei {
  qint32 StartCount = 0;
  qint32 FirstCount = 0;
  qint32 SecondCount = 0;
  qint32 ThirdCount = 0;
  qint32 WheelCount = 0;
  qint32 HitCount = 0;
  qint64 Payout = 0;
  bool operator==(const SenshuShukei&) const = default;
};

// The races with a winner (a boat finished first) against the prediction's
// first boats: those the likeliest winner won (LikeliestWinner of
// analysis/markettally.h, the back-test's "win_hit") and those the boat marked ◎ won (the first by the
// setting 予想指数, YosoJuni 1: "mark_hit"). With the indicator 1着率 ◎ is
// the likeliest winner but for ties of the index; with 2連対率 (the default)
// or 3連対率 it may be another boat.
struct WinShukei {
  qint32 Races = 0;
  qint32 LikeliestHits = 0;
  qint32 MarkHits = 0;
  bool operator==(const WinShukei&) const = default;
};

// The bands of one bet kind.
struct BandTable {
  int intShoshiki;  // 勝式コード in Ｔ払戻金
  // Ticket probability: band = offset - Int(round(p x 10) / divisor);
  // rows labelled from `first` down by `step`.
  int ticketDivisor, ticketOffset, ticketRows;
  double ticketFirst, ticketStep;
  // Race probability: band = offset - Int(round(p x 10) / 10).
  int raceOffset, raceRows;
  double raceFirst;
  // Payout: band B below (offset + B) x step yen.
  int payoutStep, payoutOffset, payoutRows;
};
// Of kind 1..5; ErrSubscript outside.
const BandTable& Bands(int intRensho);

inline constexpr int kBandRows = 52;
inline constexpr int kPayoutRows = 21;

// The bands of a ticket's probability, of a race's probability (percent,
// one decimal) and of a payout, clipped to the kind's rows.
int TicketBand(int intRensho, double dblKakuritsu);
int RaceBand(int intRensho, double dblKakuritsu);
int PayoutBand(int intRensho, qint64 lngPayout);

// Row labels: a payout band ("   100～   490円", " 1,000～      円"); a
// probability band of `intRows` rows from `dblFirst` down by `dblStep`
// (row 1 "30.0%以上", then "29.0% ～ ", the last "5.0%未満").
QString PayoutLabel(int intRensho, int intBand);
QString ProbabilityLabel(double dblFirst, double dblStep, int intRows, int intRow);

// One entrant row of a race, as the boat tally reads it.
struct EntrantResult {
  int intTeiban = 0;
  vt::Nullable<int> intChakujun;      // 着順
  vt::Nullable<int> intHitCount;      // 的中舟券数
  vt::Nullable<qint64> lngHitPayout;  // 的中払戻金
};

// Looks a winning combination up (勝式コード, 的中舟券): true and its
// payout when it won.
using PayoutLookup = std::function<bool(int intShoshiki, int intKumiban, qint64& lngPayout)>;

class Tally {
 public:
  Tally() { Clear(); }
  void Clear();

  // A race's boats: `intHatubai` is the sale flag of ２連単 (of ２連複 when
  // ２連単 is not sold); the wheel has 有効艇数 - 1 tickets when it is 1,
  // none otherwise. A boat without an index, and a finish 0 or from 13
  // (refunded) or missing, is not counted; a boat whose wheel is not paid
  // (paidwheel.h) counts its start and place only.
  void TallySenshu(const basYosoCommon::YosoSenshuArray& senshu, const std::vector<EntrantResult>& entrants,
                   vt::Nullable<int> intYukoTeisu, qint16 intHatubai);
  // A race's tickets of kind `intRensho` (on sale): `dblRaceKakuritsu` is
  // the race hit probability the builder gave. A refunded ticket is never
  // looked up.
  void TallyFunaken(const basYosoCommon::YosoFunakenArray& funaken, int intRensho,
                    const basYosoCommon::NullDouble& dblRaceKakuritsu, const PayoutLookup& lookup);
  // A race's winner (index 0..5; -1: none, the race does not count in Win).
  void TallyWinner(const basYosoCommon::YosoSenshuArray& senshu, int intWinner);
  // A race that counts: its boats, its winner, then the tickets of each
  // kind on sale (blnChances as its prediction gives chances).
  void TallyRace(yosorun::YosoRace& race);

  // The tickets tallied were chosen by chances (RacePrediction::GivesChances):
  // the probability bands are filled.
  bool blnChances = true;

  std::array<FunakenShukei, 5> KindShukei;
  std::array<std::array<FunakenShukei, 8>, 5> SlotShukei;
  std::array<std::array<FunakenShukei, kBandRows>, 5> TicketBandShukei;
  std::array<std::array<FunakenShukei, kBandRows>, 5> RaceBandShukei;
  std::array<std::array<qint32, kPayoutRows>, 5> PayoutBandCount;
  std::array<SenshuShukei, 6> RankShukei;
  std::array<SenshuShukei, 100> ShisuShukei;  // position i - 1 holds the index 101 - i
  WinShukei Win;

  bool operator==(const Tally&) const = default;
};

// The race list of a back-test: the finished races of the days from
// `datFrom` to `datTo` that meet the race conditions, in RaceID order.
QString MakeResultSQL(clsJokenRace& JokenRace, double datFrom, double datTo);

}  // namespace account

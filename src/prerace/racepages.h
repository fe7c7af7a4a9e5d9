#pragma once
// Reading the official race-information site's pages of a race: the race's
// own pre-race page ("beforeinfo"), the pre-race page of a racer's earlier
// race of the day and that race's result page ("raceresult").
//
// Each reader takes the whole page apart into a working table first and
// only then hands its values out, so a page that raises ErrPage (vt::VbError
// 0x8004FFFC with the reader's text) changes nothing. False means that the
// page does not hold the data yet; no error.
//
// Units are the database's: weights, weight adjustments and tilts in tenths,
// exhibition and start timings in hundredths of a second (a flying start
// negative, a bare "F" -32768), race times in tenths of a second. Each fits
// the database's Integer field: a figure beyond it (or one that reads as
// infinity or no number) makes the page unusable (ErrPage).

#include <QString>
#include <array>
#include <vector>

#include "data/oddstables.h"
#include "data/sitepage.h"
#include "prerace/inputrecords.h"

namespace prerace {

// One boat of a pre-race page.
struct BeforeBoat {
  bool blnKetsujo = false;  // the boat is scratched
  NullInt Taiju = NullInt::Null();
  NullInt TaijuChosei = NullInt::Null();
  QString strTenji;  // the exhibition time as shown when it is valid, else ""
  NullInt TenjiTime = NullInt::Null();
  NullInt Tilt = NullInt::Null();
  NullInt Propeller = NullInt::Null();  // PropellerCode
  Buhin Parts{0, 0, 0, 0, 0, 0, 0, 0};
  int intSTenjiCourse = 0;             // the start exhibition's course, 0 none
  NullInt STenjiST = NullInt::Null();  // the start exhibition's timing
};

struct BeforeInfoTable {
  std::array<BeforeBoat, 6> boats;  // by boat number - 1
  int intValid = 0;                 // valid exhibition times
  // The exhibition was cancelled: the page shows no exhibition time, yet
  // the tilt of every boat that starts (and the start exhibition, the
  // parts, as it shows them); nothing more is to come.
  bool blnTenjiChushi = false;
  RaceConditions conditions;  // the race's weather, wind and water
};

// The figures of a pre-race page's boat that the input keeps for the save:
// the weight and its adjustment, the start exhibition's timing, the tilt,
// the propeller and the parts exchanged.
void CopyBeforeBoat(const BeforeBoat& boat, InputSenshu& senshu);

// The race's own pre-race page. The start exhibition is read unless
// intSTenjiRule is 1. True when more than two exhibition times are valid;
// the table is filled either way. Every cell read is one the site writes
// (weights "52.0kg", tilts and adjustments "-0.5", the propeller blank or
// 新, the parts' labels as the page's legend names them with their counts
// "ピストン×１", start timings ".08", "F.04", "L", the weather's units), or
// the page is unusable (ErrPage).
bool ReadBeforeInfo(const sitepage::Page& page, int intSTenjiRule, BeforeInfoTable& table);

// The race's conditions of a pre-race page, from its weather block (units
// of its bodyUnit "is-…"): 気温 and 水温 ("12.5℃"), the weather's name (晴,
// 曇り, 雨, 雪, 台風, 霧: 天候コード 1, 2, 3, 4, 0 and 5, 台風 being no
// weather of the program's table), 風速 ("3m"), 波高 ("2cm") and the wind's
// picture "is-windN", N the compass point the wind blows from, 1 北
// clockwise to 16 北北西, 17 無風. What the page does not show (no block
// yet, a blank cell or picture) stays null; a figure beyond its column or a
// text the site does not write makes the page unusable (ErrPage).
RaceConditions ReadRaceConditions(const sitepage::Page& page);

// The pre-race page of the racer's earlier race: the figures of the boat
// `zenhan.Teiban` and its exhibition-time rank go into `zenhan`.
bool ReadZenhanBeforeInfo(const sitepage::Page& page, InputZenhan& zenhan);

// The result page of the racer's earlier race: the finish of the boat
// `zenhan.Teiban` goes into `intChakujun` (ChakujunCode) and its details
// into `zenhan`. False (nothing written) when the page has no result.
// A result page says it has no result while it says データはありません, has
// no finish table yet (the payouts may be posted before it), or the race's
// own status says レース中止 (racepage::RaceCancelled).
//
// The page is read as the site writes it, and refused (ErrPage, the reason
// on the text's second line) for any other cell: the finish table's six
// rows, each a finish "１".."６" (full-width; a dead heat the same place
// twice and the next left out) or "Ｆ", "Ｌ", "欠", "転", ... and a boat 1..6
// once, its race time 1'49"5 or blank; the start table in course order, a
// row for each boat that started (a withdrawn boat has none), its timing
// ".08", "F.01" (-1) or "L" (none), then the winning technique when the
// boat won ("逃げ", "まくり", ...).
bool ReadRaceResult(const sitepage::Page& page, InputZenhan& zenhan, int& intChakujun);
// The whole result of the race's own result page, read once: boat b's
// finish into intChakujun[b - 1] and its details into zenhan[b - 1] (its
// Teiban set to b). False (nothing written) when the page has no result.
bool ReadRaceResults(const sitepage::Page& page, std::array<InputZenhan, 6>& zenhan,
                     std::array<int, 6>& intChakujun);

// One winning combination of a result page's payout table (払戻金), as a
// row of Ｔ払戻金 holds it.
struct PagePayout {
  int intShoshiki = 0;              // 勝式コード: 1 単勝 .. 32 ３連複
  qint16 intKumiban = 0;            // 的中舟券: the boats' digits (3-1-5 → 315; 連複 kinds ascending)
  qint32 lngPayout = 0;             // 払戻金: yen per 100-yen ticket
  NullInt Ninki = NullInt::Null();  // 人気; null on 単勝 and 複勝, as the results file has it
};

struct RacePayouts {
  // Each kind's sale as the race row's flags hold it, by RenshoCode - 1:
  // 1 paid as the page shows, 2 不成立 (not established: every ticket
  // refunded), 3 特払い (no winning ticket: every ticket paid 70 yen).
  std::array<int, odds::kBetKindCount> intHatubai{};
  std::vector<PagePayout> payouts;  // by 勝式コード, each kind's rows in the page's order
  std::array<bool, 6> blnHenkan{};  // the boats the page lists under 返還, by boat - 1
};

// The payout table of a race's result page: one row per winning
// combination (a kind's further rows for 拡連複, 複勝 and dead heats; the
// kind's name, "3連単" .. "複勝", in one cell spanning its rows), each of
// the combination (boats 1..6 joined by "-" for the kinds in order, "=" for
// the others), the payout ("¥1,230") and 人気 (blank on 単勝 and 複勝);
// blank rows are left out. A kind not established shows 不成立 with the
// refund "¥100" and no 人気, and has no rows; one with no winning ticket
// 特払い with "¥70" (its shape a guess: no real page of it has been seen).
// The table is read as it stands: whether its rows agree with the finish
// is payoutrule::CheckKind's (raceday::ReadPayouts).
// False (nothing written) when the page has no such table or every row of
// it is blank; ErrPage when a kind is missing or repeated, a row's cells do
// not add up, or a cell is not a value the site writes.
bool ReadRacePayouts(const sitepage::Page& page, RacePayouts& payouts);

// ChakujunShosaiCode of a finish text, KimariteCode of a technique text,
// PropellerCode of a propeller text.
int GetChakujunCode(const QString& strText);
int GetKimariteCode(const QString& strText);
int GetPropellerCode(const QString& strText);

}  // namespace prerace

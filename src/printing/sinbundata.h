#pragma once
// The data of one race of the race form (clsPrintSinbun), gathered before
// anything is drawn and without the printer: the race row and the entrant
// rows, the form's own prediction of the race, and per lane the tallies the
// form computes itself over the racer's and the motor's earlier races, with
// the four rating terms shown and the one in force.
//
//   sinbun::RaceFormData data;
//   data.Open(datKaisaiDate);        // the saved queries of the print run
//   data.Load(lngRaceID, predictor);          // everything of one race
//   ... data.rsRace, data.rsShusso, data.Race.Kinkyo[lane - 1] ...
//   data.CloseRace();
//   data.Close();
//
// Counters and totals are 32-bit (payout totals 64-bit), so that no history
// is too long to print. Points, rates and times keep the database's scaled
// units: start timings and exhibition times in hundredths of a second, race
// times in tenths, win rates x 100, payouts in yen per 100-yen ticket.
// Arrays of the records are indexed from 0 (lane 1, meeting 1, race 1 at 0).

#include <QString>
#include <array>

#include "platform/dbengine.h"
#include "platform/nullable.h"
#include "prediction/YosoRecords.h"

namespace sinbun {

using NullInt = vt::Nullable<int>;

// A best race time that is none.
inline constexpr qint32 kNoBestTime = 32767;

// One race of a meeting's finish sequence: the race type 競走種別コード (1
// final, 2 semi-final, 3 heat, 4 consolation) and the finish code 着順
// (0: no entry).
struct ChakuData {
  qint32 Shubetu = 0;
  qint32 Chakujun = 0;
};
using ChakuList = std::array<ChakuData, 18>;

// A racer's results from one entry course.
struct CourseSeiseki {
  qint32 Shinnyu = 0;  // races entered from the course
  qint32 Shusso = 0;   // of those with finish points
  std::array<qint32, 3> Chaku{};
  qint32 Tensu = 0;
  qint32 STGoukei = 0;
  qint32 STKaisu = 0;
};

// A racer's results in the recent period (earlier meetings only). The
// categories: A 女子 and B 混合 when the race printed is for women only,
// otherwise A 記念 (ＳＧ and ＧⅠ) and B 一般.
struct KinkyoSeiseki {
  qint32 Shusso = 0;  // starts with finish points
  std::array<qint32, 3> Chaku{};
  qint32 Tensu = 0;  // finish points over Shusso
  qint32 ShussoA = 0;
  std::array<qint32, 3> ChakuA{};
  qint32 TensuA = 0;
  qint32 ShussoB = 0;
  std::array<qint32, 3> ChakuB{};
  qint32 TensuB = 0;
  qint32 NoryokuTensu = 0, NoryokuKaisu = 0;
  qint32 STGoukei = 0, SJuniGoukei = 0, STKaisu = 0;
  qint32 TenjiJuniGoukei = 0, TenjiKaisu = 0;
  qint64 Haraimodoshi = 0;           // payouts of the boat's total wheel
  qint32 Kounyu = 0;                 // tickets of those wheels
  std::array<qint32, 6> Kimarite{};  // wins by technique 逃げ まくり まくり差し 差し 抜き 恵まれ
  std::array<CourseSeiseki, 6> Course{};
};

// A racer's counts in the current rating term.
struct KonkiSeiseki {
  qint32 Yusho = 0, Yushutu = 0;  // finals won, finals ridden
  qint32 FKaisu = 0, LKaisu = 0;
  qint32 JikoTen = 0;
  qint32 Shusso = 0;  // starts with finish points
};

// One of the racer's previous meetings; Jyo 0: no such meeting.
struct ZenkaiSeiseki {
  qint32 Jyo = 0;
  double Shonichi = 0;  // the meeting's first day
  qint32 Grade = 0;     // Rグレードコード of its earliest race
  ChakuList Race{};     // oldest first
};

// A motor's results at the venue in its current use period before the
// meeting; Tensu, ShoritsuGoukei and ShoritsuKaisu over its latest six
// meetings (the riders' finish points and win rates).
struct MotorSeiseki {
  qint32 Shusso = 0;  // races with motor finish points
  std::array<qint32, 3> Chaku{};
  qint32 Yusho = 0, Yushutu = 0;
  qint32 MBTensu = 0;
  qint32 TenjiJuniGoukei = 0, TenjiKaisu = 0;
  qint64 Haraimodoshi = 0;
  qint32 Kounyu = 0;
  qint32 BestTime = kNoBestTime;  // over 1800 m
  qint32 Tensu = 0;
  qint32 ShoritsuGoukei = 0;
  qint32 ShoritsuKaisu = 0;
};

// One of the motor's previous meetings: its rider (-1 several, 0 no such
// meeting) and class (0 with several riders).
struct MotorZenkai {
  qint32 SenshuID = 0;
  qint32 Kyu = 0;
  qint32 Tensu = 0, ShoritsuGoukei = 0, Kaisu = 0;
  ChakuList Race{};  // oldest first
};

// One race of the racer in the current meeting; Nichiji 0: no entry.
struct SetukanRace {
  qint32 Nichiji = 0;
  qint32 Shubetu = 0;
  qint32 Teiban = 0;
  NullInt TenjiJuni, Shinnyu, ST, SJuni, Chakujun;
};

// The racer's record in the current meeting up to the race.
struct SetukanSeiseki {
  qint32 Shusso = 0, Rentai = 0, Tensu = 0;
  qint32 TeibanGoukei = 0, Kaisu = 0;
  qint32 ShinnyuGoukei = 0, ShinnyuKaisu = 0;
  qint32 STGoukei = 0, SJuniGoukei = 0, STKaisu = 0;
  qint32 TenjiTimeGoukei = 0, TenjiJuniGoukei = 0, TenjiKaisu = 0;
  qint32 BestTime = kNoBestTime;
  std::array<SetukanRace, 17> Race{};  // oldest first
};

// Facts of the race printed that the history walks read (its row of
// Ｑ開催＆レース).
struct RaceFacts {
  qint32 lngRaceID = 0;
  double Hizuke = 0;    // 日付
  double Shonichi = 0;  // 初日
  qint32 KaisaiID = 0;
  NullInt Nichiji;
  qint16 Jyo = 0;
  bool RJoshi = false;  // R女子限定 (null: false)
};

// One row of Ｑ予想紙用選手成績.
struct SenshuRow {
  qint32 RaceID = 0;
  qint32 Teiban = 0;
  qint32 SenshuID = 0;
  NullInt TenjiTime, TenjiJuni, Chakujun, Shinnyu, ST, SJuni, RaceTime, Kimarite;
  NullInt Tensu;  // 選手着順点
  NullInt JikoTen, NoryokuTen, Haraimodoshi;
  double Hizuke = 0;
  NullInt Grade, Shubetu;
  bool RJoshi = false;
  NullInt Kyori, YukoTeisu;
  bool Seiseki = false;  // 競走成績
  qint32 KaisaiID = 0;
  NullInt Nichiji;
  double Shonichi = 0;
  bool Joshi = false;  // the meeting's 女子限定
};

// One row of Ｑ予想紙用モーター成績.
struct MotorRow {
  qint32 Teiban = 0;
  qint32 SenshuID = 0;
  NullInt Kyu, Shoritsu;
  qint32 MotorNumber = 0;
  NullInt TenjiTime, TenjiJuni, Chakujun, RaceTime;
  NullInt Tensu, MBTensu;  // 選手着順点, ＭＢ着順点
  NullInt Haraimodoshi, Shubetu, Kyori, YukoTeisu;
  qint32 KaisaiID = 0;
};

// Everything gathered for one race, by lane (index lane - 1).
struct RaceData {
  basYosoCommon::YosoSenshuArray Yoso{};
  basYosoCommon::YosoFunakenArray YosoNiren{};   // ２連単, or ２連複 when ２連単 is not sold
  basYosoCommon::YosoFunakenArray YosoSanren{};  // ３連単
  std::array<basYosoCommon::NullDouble, 2> YosoKakuritsu;
  // The prediction gives chances (the hit probabilities are printed).
  bool blnYosoChances = false;
  std::array<qint16, 6> SenshuID{};
  std::array<qint16, 6> MotorNumber{};
  std::array<KinkyoSeiseki, 6> Kinkyo{};
  std::array<KonkiSeiseki, 6> Konki{};
  std::array<std::array<ZenkaiSeiseki, 3>, 6> Zenkai{};  // 1 = the most recent
  std::array<MotorSeiseki, 6> Motor{};
  std::array<std::array<MotorZenkai, 3>, 6> MotorKaisai{};  // 1 = the most recent
  std::array<SetukanSeiseki, 6> Setukan{};
  std::array<qint16, 4> KibetsuKi{};  // year x 10 + period, oldest first
  qint16 KibetsuCount = 0;            // 3 or 4: the term in force (KibetsuKi[KibetsuCount - 1])
};

// ---- The row tallies ----
// A condition on a missing value is false: the row does not count there.

// Whether a row is of category A: for a women-only race printed, a race
// for women by intAllWoman (1 the row's meeting, 2 the row's race);
// otherwise a race of grade ＳＧ or ＧⅠ (Rグレードコード <= 2).
bool IsCategoryA(const SenshuRow& row, bool blnJoshiRace, int intAllWoman);
void AddKinkyoSeiseki(KinkyoSeiseki& kinkyo, const SenshuRow& row, bool blnCategoryA);
void AddKonkiSeiseki(KonkiSeiseki& konki, const SenshuRow& row);
void AddZenkaiSeiseki(ZenkaiSeiseki& zenkai, const SenshuRow& row);
void AddSetukanSeiseki(SetukanSeiseki& setukan, const SenshuRow& row);
void AddMotorSeiseki(MotorSeiseki& motor, const MotorRow& row, int intKaisaiCount);
void AddMotorZenkai(MotorZenkai& kaisai, const MotorRow& row);

// ---- The walks over the histories ----

// Empties the tallies of the race (best times none).
void ClearRaceData(RaceData& data);
// The racers' histories (Ｑ予想紙用選手成績, opened forward-only) into
// Kinkyo, Konki, Zenkai and Setukan of the lanes of RaceData::SenshuID.
void GetSenshuSeiseki(RaceData& data, const RaceFacts& race, vt::QueryDef& qdfSenshuSeiseki);
// The motors' histories at the venue (Ｑ予想紙用モーター成績) into Motor and
// MotorKaisai of the lanes of RaceData::MotorNumber.
void GetMotorSeiseki(RaceData& data, const RaceFacts& race, vt::QueryDef& qdfMotorSeiseki);
// The four rating terms ended by the race day (oldest first) and the one in
// force at the meeting. The boundaries are taken in the race day's year.
void SetKibetsuTerms(RaceData& data, qint32 lngRaceID, double datShonichi);

// ---- Texts of the form ----

// The counts and the rest (total minus their sum), each right-aligned in
// `intWidth` characters (a longer number keeps its last ones), joined by
// "-": (10, {3, 2, 1}, 3) gives "  3-  2-  1-  4".
QString FormatChakuCount(qint32 intTotal, const std::array<qint32, 3>& intCount, int intWidth);
// The form's two-character name of a winning technique 0..7; "" for any
// other value and for null.
QString GetKimariteName(const vt::Variant& vntCode);

// ---- One race after another ----

// The saved queries of a print run and the data of the race loaded last.
class RaceFormData {
 public:
  // Takes Ｑ開催＆レース, Ｑ予想紙用選手成績, Ｑ予想紙用モーター成績 and the
  // entrant query of the day: Ｑ出走表 when the day's results are complete,
  // else (also for a day without an import-status row) Ｑ確定前出走表.
  void Open(double datKaisaiDate);
  // The race row and entrant rows (left open, read by the painters), the
  // prediction, the lanes' racers and motors, the history tallies and the
  // rating terms. The prediction is `predictor`'s. Nothing is written to
  // the database.
  void Load(qint32 lngRaceID, const prediction::Predictor& predictor);
  // Closes the race's record sets.
  void CloseRace();
  // Releases the saved queries (and the race's record sets).
  void Close();

  QString EntrantQuery() const { return strShussoQuery_; }

  vt::Recordset rsRace;
  vt::Recordset rsShusso;
  RaceFacts Facts;
  RaceData Race;

 private:
  QString strShussoQuery_;
  vt::QueryDef qdfRace_;
  vt::QueryDef qdfShusso_;
  vt::QueryDef qdfSenshuSeiseki_;
  vt::QueryDef qdfMotorSeiseki_;
};

}  // namespace sinbun

#pragma once
// The statistics of the motor/boat data window, without widgets: the
// records of one motor or boat over a period (the saved query Ｑモーター成績 or
// Ｑボート成績), their totals and their rows by meeting and racer
// (CalcMBSeiseki, a pure function of the records), the figures derived from
// the sums, and the initial period of the window.
//
//   const auto records = mbdata::ReadMBSeiseki(intMotorBoat, intJyo, intNumber, datFrom, datTo);
//   const mbdata::MBSeiseki s = mbdata::CalcMBSeiseki(records);
//   mbgrids::ShowTotal(grdTotal, s);
//   mbgrids::ShowKaisai(grdKaisai, s, links);
//
// Counts and sums are wide integers, so no period, however long, overflows
// them. A race whose value a figure needs is null is left out of that
// figure only (a comparison with null is false).

#include <QString>
#include <array>
#include <span>
#include <vector>

#include "platform/dbrecordset.h"
#include "platform/nullable.h"

namespace mbdata {

// `BestTime` of sums without a 1800 m start.
inline constexpr qint64 kNoBestTime = 32767;

// One record of Ｑモーター成績 / Ｑボート成績: an entrant row of the motor or
// boat in a race with results, in RaceID order. A value not given is null.
struct MBSeisekiRecord {
  qint16 SenshuID = 0;                      // 登録番号
  vt::Nullable<qint64> KyuCode = vt::null;  // 級コード
  quint8 SankaNichi = 0;  // 開催参加日: the racer's first day of the meeting, 1 = 初日
  vt::Nullable<qint64> Shoritu = vt::null;       // 勝率 × 100
  vt::Nullable<qint64> TenjiTime = vt::null;     // 展示タイム, hundredths of a second
  vt::Nullable<qint64> TenjiJuni = vt::null;     // 展示タイム順位
  vt::Nullable<qint64> Chakujun = vt::null;      // 着順
  vt::Nullable<qint64> RaceTime = vt::null;      // レースタイム, tenths of a second
  vt::Nullable<qint64> SenshuPoint = vt::null;   // 選手着順点
  vt::Nullable<qint64> MBPoint = vt::null;       // ＭＢ着順点
  vt::Nullable<qint64> Haraimodoshi = vt::null;  // 的中払戻金, yen per 100-yen ticket
  vt::Nullable<qint64> Ninki = vt::null;         // 人気
  double RaceDate = 0;                           // 日付
  vt::Nullable<qint64> GradeCode = vt::null;     // Ｒグレードコード
  vt::Nullable<qint64> ShubetuCode = vt::null;   // 競走種別コード (1 final)
  vt::Nullable<qint64> Kyori = vt::null;         // 距離, metres
  vt::Nullable<qint64> YukoTeisu = vt::null;     // 有効艇数
  qint32 KaisaiID = 0;                           // 開催ＩＤ
  double Shonichi = 0;                           // 初日
  bool JoshiGentei = false;                      // 女子限定
  QString KaisaiName;                            // 開催名
};

// The running sums that the totals and every row keep alike.
struct MBSeisekiSums {
  qint64 Shusso = 0;              // starts: races with ＭＢ着順点 0 or more
  std::array<qint64, 3> Chaku{};  // first, second and third places among them
  qint64 MBPointSum = 0;          // ＭＢ着順点 over the starts
  qint64 MBPointCount = 0;        // always Shusso
  qint64 BestTime = kNoBestTime;  // least レースタイム of the 1800 m starts
  qint64 TenjiJuniSum = 0;        // 展示タイム順位 where it is above 0
  qint64 TenjiJuniCount = 0;
  qint64 NinkiSum = 0;  // 人気 where it is above 0
  qint64 NinkiCount = 0;
  qint64 SenshuPointSum = 0;    // 選手着順点 where it is 0 or more and 勝率 is known
  qint64 SenshuShorituSum = 0;  // 勝率 of the same races
  qint64 SenshuPointCount = 0;
  qint64 TohyoSum = 0;         // 有効艇数 - 1 where 的中払戻金 is 0 or more
  qint64 HaraimodoshiSum = 0;  // 的中払戻金 of the same races
};

// The totals of the period.
struct MBSeisekiTotal : MBSeisekiSums {
  qint64 Yushutsu = 0;      // finals run (競走種別コード 1), start or not
  qint64 Yusho = 0;         // finals won
  qint64 TenjiTimeSum = 0;  // 展示タイム where the rank is above 0 and the time known
  qint64 TenjiTimeCount = 0;
  // The starts that did not finish in the first three (着外).
  qint64 Chakugai() const { return Shusso - Chaku[0] - Chaku[1] - Chaku[2]; }
};

// One row: a run of consecutive races of one meeting with one racer.
struct MBSeisekiKaisai : MBSeisekiSums {
  qint32 KaisaiID = 0;
  QString KaisaiName;
  vt::Nullable<qint64> GradeCode;  // of the row's first race
  bool JoshiGentei = false;
  qint16 SenshuID = 0;
  vt::Nullable<qint64> KyuCode;  // of the row's first race
  vt::Nullable<qint64> Shoritu;  // of the row's first race
};

// What a row of the per-meeting grid opens: the meeting of its first race
// and the racer's data up to the day before their first day in it.
struct KaisaiLink {
  double RaceDate = 0;    // 日付 of the row's first race
  qint16 SenshuID = 0;    // set by the grid fill when the racer is in Ｔ選手情報, else 0
  double Shonichi = 0;    // 初日 of the meeting
  quint8 SankaNichi = 0;  // 開催参加日 of the row's first race
};

// One aggregation. Kaisai[i] and Links[i] belong to grid row i + 1.
struct MBSeiseki {
  MBSeisekiTotal Total;
  std::vector<MBSeisekiKaisai> Kaisai;
  std::vector<KaisaiLink> Links;
  qint64 intKaisaiCount = 0;  // meetings (a meeting with two racers counts once)
};

// The saved query `strName` of one motor or boat (Ｑモーター成績,
// Ｑボート成績, Ｑモーター戦歴, Ｑボート戦歴), its parameters set for number
// `intNumber` of venue `intJyo` from `datFrom` to `datTo`, opened to be read
// once.
vt::Recordset OpenMBQuery(const QString& strName, qint16 intJyo, qint16 intNumber, double datFrom,
                          double datTo);

// The records of motor (1) or boat (2) `intNumber` of venue `intJyo` in the
// races with results from `datFrom` to `datTo` (day serials), in RaceID
// order. Raises the database's errors.
std::vector<MBSeisekiRecord> ReadMBSeiseki(qint16 intMotorBoat, qint16 intJyo, qint16 intNumber,
                                           double datFrom, double datTo);

// Totals and rows of the records, in their order.
MBSeiseki CalcMBSeiseki(std::span<const MBSeisekiRecord> records);

// The racers' average finish points less their average win rate, in points:
// both averages rounded half up in hundredths before the difference.
double WinRatePoint(double dblPointSum, double dblShorituSum, double dblCount);

// The period the window opens with: the linking window's period when one
// is given and basData::intMBLink is 1; else, by basData::intMBNormal, the
// whole use period (1) or its last basData::intMBNormalSpan months (2),
// never starting before the use start, ending at the use end.
struct Kikan {
  double From = 0;
  double To = 0;
};
Kikan InitialKikan(double datUseStart, double datUseEnd, double datKikanFrom, double datKikanTo);

// The message of a period that leaves the use period: the kind ("モーター",
// "ボート"), then the period's label ("集計期間", "表示期間") and the use period.
QString KikanMessage(qint16 intMotorBoat, const QString& strKikanLabel, double datUseStart, double datUseEnd);

// "モーター" or "ボート"; "号機" or "号艇".
QString KindName(qint16 intMotorBoat);
QString NumberSuffix(qint16 intMotorBoat);

// The newest day on or before today on which the database holds a race
// (today when it holds none before).
double NewestDayHeld();
// Where a period shown at first ends in the use period from `datUseStart`
// to `datUseEnd`: at the end of an ended period; in the current one (which
// ends today) at the newest day held (a database that ends before today),
// never before its start.
double ShownKikanEnd(double datUseStart, double datUseEnd);
// The last day of the use period that starts at `datUseStart`: the day
// before the next renewal, today for the current period.
double UseKikanEnd(qint16 intJyo, qint16 intMotorBoat, double datUseStart);

// The numbers of venue `intJyo`'s motors (1) or boats (2) that ran in its
// races with results from `datFrom` to `datTo` (day serials), ascending.
// Raises the database's errors.
std::vector<qint16> UsedNumbers(qint16 intMotorBoat, qint16 intJyo, double datFrom, double datTo);

}  // namespace mbdata

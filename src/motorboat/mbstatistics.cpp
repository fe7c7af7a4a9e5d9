/*
 * Reads the results of one motor or boat in a period, adds them up, and works out the periods and
 * numbers a window can offer. ReadMBSeiseki turns the rows of a saved query, opened through
 * OpenMBQuery, into records; CalcMBSeiseki then sums these without touching the database. It keeps
 * sums beside their counts, so averages are left to the caller, with WinRatePoint for one of them.
 * The period functions combine the use period with the program's settings, today's date and the
 * newest day held in the database.
 */
#include "motorboat/mbstatistics.h"

#include <algorithm>
#include <cmath>

#include "common/basFunction.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/finalodds.h"
#include "data/openingday.h"
#include "data/usekikan.h"
#include "platform/dateformats.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "platform/vbformat.h"

namespace mbdata {

using namespace Qt::StringLiterals;

namespace {

// Adds one race to the sums of the totals or of a row (the steps that both
// keep alike).
void AddRace(MBSeisekiSums& s, const MBSeisekiRecord& r) {
  // Each block has its own condition and its own count, because a race may lack one figure and
  // still hold another. Places and the best time count only inside a start, that is, a race with a
  // motor/boat point.
  if (r.MBPoint >= 0) {
    ++s.Shusso;
    // Places 1 to 3 go to Chaku[0] to Chaku[2]; other finish codes raise only the count of starts.
    if (r.Chakujun >= 1 && r.Chakujun <= 3) ++s.Chaku[static_cast<size_t>(r.Chakujun.value() - 1)];
    // Times compare only over one distance, so races not run over 1800 are left out of the best
    // time.
    if (r.Kyori == 1800 && r.RaceTime < s.BestTime) s.BestTime = r.RaceTime.value();
    s.MBPointSum += r.MBPoint.value();
    ++s.MBPointCount;
  }
  // Both figures must be present, so that the one count is the right divisor for the point sum and
  // the rate sum alike.
  if (r.SenshuPoint >= 0 && !r.Shoritu.isNull()) {
    ++s.SenshuPointCount;
    s.SenshuPointSum += r.SenshuPoint.value();
    s.SenshuShorituSum += r.Shoritu.value();
  }
  if (r.TenjiJuni > 0) {
    s.TenjiJuniSum += r.TenjiJuni.value();
    ++s.TenjiJuniCount;
  }
  if (r.Ninki > 0) {
    s.NinkiSum += r.Ninki.value();
    ++s.NinkiCount;
  }
  // A payout without the number of valid boats has no base: left out.
  if (r.Haraimodoshi >= 0 && !r.YukoTeisu.isNull()) {
    // A payout of 0 still adds to the base: with 6 valid boats TohyoSum grows by 5 and
    // HaraimodoshiSum by 0. Skipping such races would raise the return.
    s.TohyoSum += r.YukoTeisu.value() - 1;
    s.HaraimodoshiSum += r.Haraimodoshi.value();
  }
}

}  // namespace

// Opens one of the saved motor or boat queries, used here and by the history grid. The days become
// a range of race IDs, and every parameter has to be set before the query is opened. The recordset
// runs forward only, so a caller gets a single pass.
vt::Recordset OpenMBQuery(const QString& strName, qint16 intJyo, qint16 intNumber, double datFrom,
                          double datTo) {
  vt::QueryDef qdf = basData::RaceDatabase.QueryDefs(strName);
  qdf.Parameters(u"IDNumber"_s) = intNumber;
  qdf.Parameters(u"RaceIDFrom"_s) = basFunction::GetRaceIDFrom(datFrom);
  qdf.Parameters(u"RaceIDTo"_s) = basFunction::GetRaceIDTo(datTo);
  qdf.Parameters(u"Jyo"_s) = intJyo;
  return qdf.OpenRecordset(vt::RecordsetType::ForwardOnly);
}

std::vector<MBSeisekiRecord> ReadMBSeiseki(qint16 intMotorBoat, qint16 intJyo, qint16 intNumber,
                                           double datFrom, double datTo) {
  vt::Recordset rs = OpenMBQuery(intMotorBoat == 1 ? u"Ｑモーター成績"_s : u"Ｑボート成績"_s, intJyo,
                                 intNumber, datFrom, datTo);
  // A race whose row holds no 人気 (the public files print none) takes the
  // boat's rank by the final 単勝 odds, as the history grid shows it.
  const finalodds::WinPopularity ninki = finalodds::WinPopularity::Load(
      basData::RaceDatabase, basFunction::GetRaceIDFrom(datFrom), basFunction::GetRaceIDTo(datTo));

  // Field positions are looked up once, ahead of the loop over the rows.
  const int fRaceID = rs.RequireFieldIndex(u"レースＩＤ"_s);
  const int fTeiban = rs.RequireFieldIndex(u"艇番"_s);
  const int fSenshu = rs.RequireFieldIndex(u"登録番号"_s);
  const int fKyu = rs.RequireFieldIndex(u"級コード"_s);
  const int fSanka = rs.RequireFieldIndex(u"開催参加日"_s);
  const int fShoritu = rs.RequireFieldIndex(u"勝率"_s);
  const int fTenjiTime = rs.RequireFieldIndex(u"展示タイム"_s);
  const int fTenjiJuni = rs.RequireFieldIndex(u"展示タイム順位"_s);
  const int fChakujun = rs.RequireFieldIndex(u"着順"_s);
  const int fRaceTime = rs.RequireFieldIndex(u"レースタイム"_s);
  const int fSenshuPoint = rs.RequireFieldIndex(u"選手着順点"_s);
  const int fMBPoint = rs.RequireFieldIndex(u"ＭＢ着順点"_s);
  const int fHaraimodoshi = rs.RequireFieldIndex(u"的中払戻金"_s);
  const int fNinki = rs.RequireFieldIndex(u"人気"_s);
  const int fDate = rs.RequireFieldIndex(u"日付"_s);
  const int fGrade = rs.RequireFieldIndex(u"Ｒグレードコード"_s);
  const int fShubetu = rs.RequireFieldIndex(u"競走種別コード"_s);
  const int fKyori = rs.RequireFieldIndex(u"距離"_s);
  const int fYuko = rs.RequireFieldIndex(u"有効艇数"_s);
  const int fKaisai = rs.RequireFieldIndex(u"開催ＩＤ"_s);
  const int fShonichi = rs.RequireFieldIndex(u"初日"_s);
  const int fJoshi = rs.RequireFieldIndex(u"女子限定"_s);
  const int fName = rs.RequireFieldIndex(u"開催名"_s);
  // Reads the current row of rs at the moment of the call, and keeps a missing value as null.
  const auto n = [&rs](int field) { return rs.Fields(field).Value().toNullableInt64(); };

  std::vector<MBSeisekiRecord> records;
  for (; !rs.Eof(); rs.MoveNext()) {
    MBSeisekiRecord& r = records.emplace_back();
    // Identifying fields fall back to 0 when null, whereas the figures stay nullable, since
    // AddRace has to tell a missing value from a real 0.
    r.SenshuID = static_cast<qint16>(n(fSenshu).valueOr(0));
    r.KyuCode = n(fKyu);
    r.SankaNichi = static_cast<quint8>(n(fSanka).valueOr(0));
    r.Shoritu = n(fShoritu);
    r.TenjiTime = n(fTenjiTime);
    r.TenjiJuni = n(fTenjiJuni);
    r.Chakujun = n(fChakujun);
    r.RaceTime = n(fRaceTime);
    r.SenshuPoint = n(fSenshuPoint);
    r.MBPoint = n(fMBPoint);
    r.Haraimodoshi = n(fHaraimodoshi);
    // The stored popularity is passed along with the race and the boat number, which are what the
    // odds are looked up by when it is missing.
    const vt::Variant vntNinki = ninki.Ninki(
        rs.Fields(fNinki).Value(), static_cast<qint32>(n(fRaceID).valueOr(0)), rs.Fields(fTeiban).Value());
    r.Ninki = vntNinki.toNullableInt64();
    r.RaceDate = rs.Fields(fDate).Value().toDouble();
    r.GradeCode = n(fGrade);
    r.ShubetuCode = n(fShubetu);
    r.Kyori = n(fKyori);
    r.YukoTeisu = n(fYuko);
    r.KaisaiID = static_cast<qint32>(n(fKaisai).valueOr(0));
    r.Shonichi = rs.Fields(fShonichi).Value().toDouble();
    r.JoshiGentei = rs.Fields(fJoshi).Value().toBool();
    r.KaisaiName = rs.Fields(fName).Value().toString();
  }
  rs.Close();
  return records;
}

// Makes one pass and starts a new row whenever the racer or the meeting differs from the record
// before. Records of one racer in one meeting must therefore stand next to each other, or they
// split into several rows. An empty span gives the default result.
MBSeiseki CalcMBSeiseki(std::span<const MBSeisekiRecord> records) {
  MBSeiseki s;
  qint32 lngPrevKaisai = 0;
  qint16 intPrevSenshu = 0;
  for (const MBSeisekiRecord& r : records) {
    // The test for an empty list lets the first record open a row even if its IDs equal the
    // starting zeros.
    if (s.Kaisai.empty() || r.SenshuID != intPrevSenshu || r.KaisaiID != lngPrevKaisai) {
      // Counted before the row is added, as the test needs the list still empty for the first
      // record. Meeting 5 with racers A and B, then meeting 7 with B, gives three rows but two
      // meetings.
      if (s.Kaisai.empty() || r.KaisaiID != lngPrevKaisai) ++s.intKaisaiCount;
      // Links and Kaisai grow in step, so entry i of one belongs to entry i of the other. The race
      // day is that of the row's first record.
      s.Links.push_back({r.RaceDate, 0, r.Shonichi, r.SankaNichi});
      MBSeisekiKaisai& row = s.Kaisai.emplace_back();
      row.KaisaiID = r.KaisaiID;
      row.KaisaiName = r.KaisaiName;
      row.GradeCode = r.GradeCode;
      row.JoshiGentei = r.JoshiGentei;
      row.SenshuID = r.SenshuID;
      // Class and win rate are taken from the first record of the row; later records do not change
      // them.
      row.KyuCode = r.KyuCode;
      row.Shoritu = r.Shoritu;
      lngPrevKaisai = r.KaisaiID;
      intPrevSenshu = r.SenshuID;
    }
    AddRace(s.Total, r);
    AddRace(s.Kaisai.back(), r);
    // Finals and final wins are kept for the totals only, not for the rows.
    if (r.ShubetuCode == 1) {
      ++s.Total.Yushutsu;
      if (r.Chakujun == 1) ++s.Total.Yusho;
    }
    // The average time leaves out a ranked race whose time is missing.
    if (r.TenjiJuni > 0 && !r.TenjiTime.isNull()) {
      s.Total.TenjiTimeSum += r.TenjiTime.value();
      ++s.Total.TenjiTimeCount;
    }
  }
  return s;
}

// Gives the average point less the average win rate. Rates are held in hundredths, so the points
// are scaled by 100 and both averages are rounded before the subtraction: sums 65 and 5730 over 10
// races give 650 - 573, thus 0.77. The count must be above 0, as it divides both sums.
double WinRatePoint(double dblPointSum, double dblShorituSum, double dblCount) {
  const double a = basFunction::RoundOff(dblPointSum / dblCount * 100);
  const double b = basFunction::RoundOff(dblShorituSum / dblCount);
  return (a - b) / 100;
}

Kikan InitialKikan(double datUseStart, double datUseEnd, double datKikanFrom, double datKikanTo) {
  // A period handed over is used only when both its ends are set and the link setting is 1; it is
  // then returned as it is, without being fitted to the use period.
  if (datKikanFrom > 0 && datKikanTo > 0 && basData::intMBLink == 1) return {datKikanFrom, datKikanTo};
  double datCandidate = 0;
  if (basData::intMBNormal == 1) {
    datCandidate = datUseStart;
  } else if (basData::intMBNormal == 2) {
    // The day after the one that lies the span back: an end on 15 June and a span of 3 months give
    // 16 March.
    datCandidate = vt::AddMonths(datUseEnd, -basData::intMBNormalSpan) + 1;
  }
  // The period never begins before the use start. This also catches the candidate 0 left by
  // settings other than 1 and 2, which thus show the whole use period.
  return {datCandidate >= datUseStart ? datCandidate : datUseStart, datUseEnd};
}

QString KindName(qint16 intMotorBoat) { return intMotorBoat == 1 ? u"モーター"_s : u"ボート"_s; }
QString NumberSuffix(qint16 intMotorBoat) { return intMotorBoat == 1 ? u"号機"_s : u"号艇"_s; }

QString KikanMessage(qint16 intMotorBoat, const QString& strKikanLabel, double datUseStart,
                     double datUseEnd) {
  const QString& ymd = vt::kDayFormat;
  return u"指定された期間内に新"_s + KindName(intMotorBoat) + u"へ変更されています。\r\n["_s + strKikanLabel +
         u"] には、使用期間内 ('"_s + vt::FormatDate(datUseStart, ymd) + u" ～ "_s +
         vt::FormatDate(datUseEnd, ymd) + u"') \r\nの日付を指定してください。"_s;
}

double NewestDayHeld() { return openingday::OpeningDay(basData::RaceDatabase, vt::Today()); }

double ShownKikanEnd(double datUseStart, double datUseEnd) {
  if (datUseEnd < vt::Today()) return datUseEnd;  // an ended period
  // A running period ends at the newest day held, but not before its own start: with start 100 and
  // end 300, a newest day of 200 gives 200, and one of 90 gives 100 and not a reversed range.
  return std::max(datUseStart, std::min(datUseEnd, NewestDayHeld()));
}

double UseKikanEnd(qint16 intJyo, qint16 intMotorBoat, double datUseStart) {
  const vt::Nullable<double> end = basFunction::GetUseKikanEnd(intJyo, intMotorBoat, datUseStart);
  // A null end is replaced by today, which ShownKikanEnd treats as still running because its test
  // for an ended period is strict.
  return end.isNull() ? vt::Today() : end.value();
}

// Lists each number once in ascending order, through DISTINCT and ORDER BY. Only races of the
// venue with results entered count, and entries without a number drop out by the test for more
// than 0. The text is joined from fixed field names and integers alone.
std::vector<qint16> UsedNumbers(qint16 intMotorBoat, qint16 intJyo, double datFrom, double datTo) {
  const QString field = intMotorBoat == 1 ? u"モーター番号"_s : u"ボート番号"_s;
  vt::Recordset rs = basData::RaceDatabase.OpenRecordset(
      u"SELECT DISTINCT "_s + field +
          u" FROM Ｔ出走選手 INNER JOIN Ｔレース ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ"
          u" WHERE (Ｔレース.レースＩＤ Between "_s +
          QString::number(basFunction::GetRaceIDFrom(datFrom)) + u" And "_s +
          QString::number(basFunction::GetRaceIDTo(datTo)) + u") And (Ｔレース.場コード = "_s +
          QString::number(intJyo) + u") And (競走成績 = True) And ("_s + field + u" > 0) ORDER BY "_s +
          field + u';',
      vt::RecordsetType::ForwardOnly);
  std::vector<qint16> numbers;
  for (; !rs.Eof(); rs.MoveNext()) numbers.push_back(static_cast<qint16>(rs.Fields(0).Value().toInt()));
  rs.Close();
  return numbers;
}

}  // namespace mbdata

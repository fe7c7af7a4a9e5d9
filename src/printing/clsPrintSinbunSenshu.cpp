// The race form's racer block: per lane the racer's profile, this term's
// counts, the four rating terms, the recent results and averages, the motor
// and the boat with the user's marks, and the racer's other race of the day.

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/usekikan.h"
#include "platform/printer.h"
#include "platform/vbformat.h"
#include "printing/clsPrintSinbun.h"

using namespace Qt::StringLiterals;

namespace {

// The top of lane n's band in the racer block (page row).
float LaneRow(int n) { return 11 + 4.5f * static_cast<float>(n - 1); }

// A percentage in seven characters with a trailing blank, "" for null.
QString FormatPercent7(const vt::Nullable<double>& x) { return vt::Format(x, u"  0.0\\% "_s).right(7); }

// Five characters that stand in for a rate when the motor has no starts or the boat's field is
// null.
const QString kNoRate = u" --- "_s;

}  // namespace

// Walks the race's entries and places each one by its boat number, so the order of the records
// does not matter. The font is set again for each racer because the name, printed last, leaves the
// large Gothic one selected.
void clsPrintSinbun::PrintSenshuProfile() {
  vt::Recordset& rs = data_.rsShusso;
  // The age is reckoned on the race date, so a form printed later shows the same age.
  const double datRace = RaceValue(u"日付"_s).toDouble();
  const int iTeiban = rs.RequireFieldIndex(u"艇番"_s);
  const int iName = rs.RequireFieldIndex(u"名前"_s);
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    const int lane = rs.Fields(iTeiban).Value().toInt();
    SetOrigin(11.5f, LaneRow(lane));
    SetFont(strFontPMincho_, sngFontSize_);
    PrintTextAt(1, 0.25f, vt::Format(rs.Fields(u"登録番号"_s).Value(), u"   0"_s).right(4));
    PrintTextAt(10, 0.25f, basData::GetShibuName(rs.Fields(u"住所コード"_s).Value()));
    const vt::Variant name = rs.Fields(iName).Value();
    // Without a name just the registration number and the branch are printed, and the remaining
    // profile fields are skipped.
    if (name.isNull()) continue;

    const QString strKi = vt::Format(rs.Fields(u"養成期"_s).Value(), u"  0期"_s).right(4);
    // Right-aligned to column 23: the measured width is divided by the cell width to turn it into
    // columns, then subtracted.
    PrintTextAt(23 - static_cast<float>(vt::Printer().TextWidth(strKi) / sngCellWidth_), 0.25f, strKi);
    PrintTextAt(1, 3.25f, basData::GetSeibetuName(rs.Fields(u"性別コード"_s).Value().toInt()));
    const vt::Nullable<double> datBirthday = rs.Fields(u"生年月日"_s).Value().toNullableDouble();
    PrintTextAt(6, 3.25f, vt::Format(basFunction::GetAge(datBirthday, datRace), u"0才"_s));
    // The unit letters are escaped because Format would otherwise read some of them, such as c and
    // m, as date codes.
    PrintTextAt(12, 3.25f, vt::Format(rs.Fields(u"身長"_s).Value(), u"0\\c\\m"_s));
    PrintTextAt(19, 3.25f, vt::Format(rs.Fields(u"前検体重"_s).Value(), u"0\\k\\g"_s));
    SetFont(strFontGothic_, sngFontSize_ + 5);
    const QString strName = name.toString();
    // The row is computed for the name in a band of 4.5 rows, the height of one lane.
    PrintTextAt(0.75f, GetCenterRow(strName, 4.5f), strName);
  }
}

// Just the size is set ahead of the loop. Name and weight change within each lane, bold Gothic for
// the F and L counts and regular Mincho for the rest, so they are set again at the top of every
// pass.
void clsPrintSinbun::PrintKonkiJiko() {
  vt::Printer().SetFontSize(sngFontSize_);
  for (int n = 1; n <= 6; ++n) {
    const sinbun::KonkiSeiseki& k = data_.Race.Konki[static_cast<size_t>(n - 1)];
    SetOrigin(35.5f, LaneRow(n));
    vt::Printer().SetFontName(strFontGothic_);
    vt::Printer().SetFontBold(true);
    if (k.FKaisu > 0) {
      const QString s = u"F "_s + QString::number(k.FKaisu);
      PrintTextAt(GetCenterColumn(s, 6.5f), 0.25f, s);
    }
    if (k.LKaisu > 0) {
      const QString s = u"L "_s + QString::number(k.LKaisu);
      PrintTextAt(GetCenterColumn(s, 6.5f), 1.25f, s);
    }
    vt::Printer().SetFontName(strFontMincho_);
    vt::Printer().SetFontBold(false);
    // Points per start, for example 20 points in 50 starts give 0.40. Without starts this prints
    // 0.00 and not a blank, unlike the averages in PrintKinkyoHeikin.
    const double dblJiko = k.Shusso > 0 ? static_cast<double>(k.JikoTen) / k.Shusso : 0;
    const QString strJiko = vt::Format(dblJiko, u"0.00"_s);
    PrintTextAt(GetCenterColumn(strJiko, 6.5f), 2.25f, strJiko);
    PrintTextAt(1.25f, 3.25f, basFunction::GetMaruNumber(k.Yusho));
    PrintTextAt(3.25f, 3.25f, vt::Format(k.Yushutu, u" 0"_s).right(2));
  }
}

// Prints four terms per lane, the same four for each racer. The terms come from
// data_.Race.KibetsuKi, and each record is fetched by key from rsKibetsu_, which must be open with
// a matching index selected.
void clsPrintSinbun::PrintKibetsuSeiseki() {
  SetFont(strFontMincho_, sngFontSize_);
  const int iKyu = rsKibetsu_.RequireFieldIndex(u"級コード"_s);
  const int iShoritsu = rsKibetsu_.RequireFieldIndex(u"勝率"_s);
  const int iNoryoku = rsKibetsu_.RequireFieldIndex(u"能力指数"_s);
  const int iShusso = rsKibetsu_.RequireFieldIndex(u"出走回数"_s);
  const int iYusho = rsKibetsu_.RequireFieldIndex(u"優勝回数"_s);
  const int iYushutu = rsKibetsu_.RequireFieldIndex(u"優出回数"_s);
  for (int n = 1; n <= 6; ++n) {
    SetOrigin(42, LaneRow(n));
    for (int j = 1; j <= 4; ++j) {
      const float row = static_cast<float>(j) - 0.75f;
      const int intKi = data_.Race.KibetsuKi[static_cast<size_t>(j - 1)];
      // A term is coded as the year times 10 plus the period: 20231 splits into 2023 and 1 and is
      // labelled 23前期. A period other than 1 is labelled 後期.
      const int intYear = intKi / 10, intPeriod = intKi % 10;
      // The term at position KibetsuCount is set in bold, from its label through its class and win
      // rate.
      vt::Printer().SetFontBold(j == data_.Race.KibetsuCount);
      const QString strLabel = vt::Format(intYear % 100, u"00"_s) + (intPeriod == 1 ? u"前期"_s : u"後期"_s);
      PrintTextAt(0.75f + GetCenterColumn(strLabel, 6.3f), row, strLabel);

      rsKibetsu_.Seek(u"=", {intYear, intPeriod, data_.Race.SenshuID[static_cast<size_t>(n - 1)]});
      if (rsKibetsu_.NoMatch()) {
        // The label is already printed, so a racer without a record for the term still gets it.
        // Bold has to go off before leaving, or a missing last term of lane 6 would carry it into
        // whatever is printed next.
        vt::Printer().SetFontBold(false);
        continue;
      }
      const QString strKyu = basData::GetKyubetuName(rsKibetsu_.Fields(iKyu).Value().toInt());
      PrintTextAt(7.75f + GetCenterColumn(strKyu, 2), row, strKyu);
      const vt::Variant shoritsu = rsKibetsu_.Fields(iShoritsu).Value();
      // The win rate is stored in hundredths, so 652 becomes 6.52. A null stays blank and is not
      // shown as a zero rate.
      const QString strShoritsu =
          shoritsu.isNull() ? QString() : basFunction::FormatRate(shoritsu.toDouble() / 100);
      PrintTextAt(10.25f + GetCenterColumn(strShoritsu, 5), row, strShoritsu);
      vt::Printer().SetFontBold(false);
      PrintTextAt(16.75f, row, rsKibetsu_.Fields(iNoryoku).Value().toString());
      // The finals counts are left blank for a term without starts, to tell it from one with
      // starts but no finals.
      if (rsKibetsu_.Fields(iShusso).Value().toInt() > 0) {
        PrintTextAt(19.75f, row, basFunction::GetMaruNumber(rsKibetsu_.Fields(iYusho).Value()));
        PrintTextAt(21.75f, row, vt::Format(rsKibetsu_.Fields(iYushutu).Value(), u" 0"_s).right(2));
      }
    }
  }
}

// The first three lines come from the totals in data_.Race.Kinkyo, the local line from the entry
// record itself. The loop therefore runs over the records and finds the totals by boat number.
void clsPrintSinbun::PrintKinkyoSeiseki() {
  SetFont(strFontMincho_, sngFontSize_);
  // The flag changes nothing but the two labels. The A and B figures are printed as they stand, so
  // they must have been gathered with the same split.
  const bool blnJoshi = data_.Facts.RJoshi;
  vt::Recordset& rs = data_.rsShusso;
  const int iTeiban = rs.RequireFieldIndex(u"艇番"_s);
  const int iTochiShoritsu = rs.RequireFieldIndex(u"当地勝率"_s);
  const int iTochiNirenritsu = rs.RequireFieldIndex(u"当地二連率"_s);
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    const int lane = rs.Fields(iTeiban).Value().toInt();
    // The boat number indexes an array of six lanes below, so a value outside 1 to 6 must be
    // skipped here.
    if (lane < 1 || lane > 6) continue;
    const sinbun::KinkyoSeiseki& k = data_.Race.Kinkyo[static_cast<size_t>(lane - 1)];
    SetOrigin(66.5f, LaneRow(lane));

    struct Line {
      const QString label;
      qint32 shusso;
      // A reference into k, not a copy. That holds because the lines are used up within the pass
      // in which k is valid.
      const std::array<qint32, 3>& chaku;
      qint32 tensu;
    };
    const Line lines[] = {{u"全国"_s, k.Shusso, k.Chaku, k.Tensu},
                          {blnJoshi ? u"女子"_s : u"記念"_s, k.ShussoA, k.ChakuA, k.TensuA},
                          {blnJoshi ? u"混合"_s : u"一般"_s, k.ShussoB, k.ChakuB, k.TensuB}};
    // The overall line's label and rates are bold.
    vt::Printer().SetFontBold(true);
    for (int j = 0; j < 3; ++j) {
      const Line& l = lines[j];
      const float row = static_cast<float>(j) + 0.25f;
      PrintTextAt(0.75f + GetCenterColumn(l.label, 4.2f), row, l.label);
      if (l.shusso > 0) {
        const QString strShoritsu = basFunction::FormatRate(static_cast<double>(l.tensu) / l.shusso);
        PrintTextAt(5.5f + GetCenterColumn(strShoritsu, 5), row, strShoritsu);
        // First and second places over starts, then with third places added for the next rate: 3 +
        // 2 in 20 starts gives 25.0%, and 4 thirds more give 45.0%.
        const QString strNiren = FormatPercent7(100.0 * (l.chaku[0] + l.chaku[1]) / l.shusso);
        PrintTextAt(11.25f + GetCenterColumn(strNiren, 7), row, strNiren);
        const QString strSanren = FormatPercent7(100.0 * (l.chaku[0] + l.chaku[1] + l.chaku[2]) / l.shusso);
        PrintTextAt(18 + GetCenterColumn(strSanren, 7), row, strSanren);
      }
      // Switched off inside the loop, after the first line's rates, so the overall line's counts
      // and the two lines below it print in regular weight.
      vt::Printer().SetFontBold(false);
      PrintTextAt(24.75f, row, sinbun::FormatChakuCount(l.shusso, l.chaku, 3));
    }

    PrintTextAt(0.75f + GetCenterColumn(u"当地"_s, 4.2f), 3.25f, u"当地"_s);
    // The stored local figures have different scales: the win rate is in hundredths and the
    // two-place rate in tenths of a percent, so 345 there prints as 34.5%. Nulls leave the cell
    // blank.
    const vt::Variant tochi = rs.Fields(iTochiShoritsu).Value();
    const QString strTochi = tochi.isNull() ? QString() : basFunction::FormatRate(tochi.toDouble() / 100);
    PrintTextAt(5.5f + GetCenterColumn(strTochi, 5), 3.25f, strTochi);
    const vt::Nullable<double> niren = rs.Fields(iTochiNirenritsu).Value().toNullableDouble() / 10;
    const QString strNiren = FormatPercent7(niren);
    PrintTextAt(11.25f + GetCenterColumn(strNiren, 7), 3.25f, strNiren);
    PrintTextAt(26.75f, 3.25f, u"回収率"_s);
    // As in PrintMotorSeiseki, the quotient already is the percentage and takes no factor of 100.
    if (k.Kounyu > 0) {
      PrintTextAt(32.75f, 3.25f,
                  vt::Format(static_cast<double>(k.Haraimodoshi) / k.Kounyu, u"   0.0\\%"_s).right(7));
    }
  }
}

void clsPrintSinbun::PrintKinkyoHeikin() {
  SetFont(strFontMincho_, sngFontSize_);
  for (int n = 1; n <= 6; ++n) {
    const sinbun::KinkyoSeiseki& k = data_.Race.Kinkyo[static_cast<size_t>(n - 1)];
    SetOrigin(107, LaneRow(n));
    PrintLines(0.75f, 0.25f, {u"能力", u"ＳＴ", u"Ｓ順", u"展順"});
    // Rating, start and exhibition averages have separate counts, so each is tested on its own.
    // The start order shares STKaisu with the timing, which is summed in hundredths.
    if (k.NoryokuKaisu > 0) {
      PrintTextAt(6.25f, 0.25f, vt::Format(static_cast<double>(k.NoryokuTensu) / k.NoryokuKaisu, u"0"_s));
    }
    if (k.STKaisu > 0) {
      PrintTextAt(5.25f, 1.25f, vt::Format(static_cast<double>(k.STGoukei) / k.STKaisu / 100, u".00"_s));
      PrintTextAt(5.25f, 2.25f, vt::Format(static_cast<double>(k.SJuniGoukei) / k.STKaisu, u"0.00"_s));
    }
    if (k.TenjiKaisu > 0) {
      PrintTextAt(5.25f, 3.25f, vt::Format(static_cast<double>(k.TenjiJuniGoukei) / k.TenjiKaisu, u"0.00"_s));
    }
  }
}

void clsPrintSinbun::PrintMBNumber(vt::Recordset& rsMark, int intMBCode, double datChange,
                                   const vt::Variant& number) {
  // rsMark is Nothing when marks are switched off, and then the number is printed alone. Otherwise
  // the mark is found by venue, MB code, start of the use period and number, in that key order.
  if (!rsMark.IsNothing()) {
    rsMark.Seek(u"=", {RaceValue(u"場コード"_s), intMBCode, vt::Variant::Date(datChange), number});
    if (!rsMark.NoMatch()) {
      SetFont(strFontMincho_, sngFontSize_ - 1);
      vt::Printer().SetFontBold(true);
      PrintTextAt(5.3f, 0.25f, basData::GetMarkLetter(rsMark.Fields(u"マーク"_s).Value().toInt()));
    }
  }
  const QString strNumber = number.toString();
  vt::Printer().SetFontName(strFontGothic_);
  vt::Printer().SetFontBold(true);
  // One or two characters fit the 7-column cell in large type. Longer numbers are set three points
  // smaller and a quarter row lower.
  if (strNumber.size() < 3) {
    vt::Printer().SetFontSize(sngFontSize_ + 4);
    PrintTextAt(GetCenterColumn(strNumber, 7), 0.55f, strNumber);
  } else {
    vt::Printer().SetFontSize(sngFontSize_ + 1);
    PrintTextAt(GetCenterColumn(strNumber, 7), 0.8f, strNumber);
  }
  // Leaves the base font behind, which PrintMBRates relies on: it sets no font itself and must be
  // called after this method.
  SetFont(strFontMincho_, sngFontSize_);
  vt::Printer().SetFontBold(false);
}

void clsPrintSinbun::PrintMBRates(const QString& strShoritsu, const vt::Nullable<double>& nirenritsu) {
  PrintTextAt(1, 2.25f, strShoritsu);
  PrintTextAt(1, 3.25f, nirenritsu.hasValue() ? FormatRentai(nirenritsu.value()) : kNoRate);
}

namespace {

// The mark table of the motors and boats, open while marks are printed,
// and the start of the venue's use period of the race day of the motors
// (MB code 1) or boats (2).
vt::Recordset OpenMBMark(const sinbun::RaceFacts& race, int intMBCode, double& datChange) {
  // Returned unopened when marks are not to be printed, with datChange left as the caller set it.
  // Callers test IsNothing before using or closing it.
  vt::Recordset rs;
  if (basData::intPrintDataMark != 1) return rs;
  datChange = basFunction::GetMBChangeDate(race.Jyo, intMBCode, race.Hizuke);
  rs = basData::RaceDatabase.OpenRecordset(u"Ｔモーターボートマーク"_s, vt::RecordsetType::Table);
  // Seek works on the current index, so the primary key has to be selected before the table is
  // handed out.
  rs.SetIndex(u"主キー"_s);
  return rs;
}

}  // namespace

// The motor's rates are worked out here from the totals in data_.Race.Motor, whereas
// PrintBoatNumber takes ready-made rates from the entry records.
void clsPrintSinbun::PrintMotorNumber() {
  double datChange = 0;
  vt::Recordset rsMark = OpenMBMark(data_.Facts, 1, datChange);
  for (int n = 1; n <= 6; ++n) {
    const sinbun::MotorSeiseki& m = data_.Race.Motor[static_cast<size_t>(n - 1)];
    SetOrigin(117, LaneRow(n));
    PrintMBNumber(rsMark, 1, datChange, data_.Race.MotorNumber[static_cast<size_t>(n - 1)]);
    if (m.Shusso > 0) {
      PrintMBRates(basFunction::FormatRate(static_cast<double>(m.MBTensu) / m.Shusso),
                   100.0 * (m.Chaku[0] + m.Chaku[1]) / m.Shusso);
    } else {
      PrintMBRates(kNoRate, vt::null);
    }
  }
  if (!rsMark.IsNothing()) rsMark.Close();
}

void clsPrintSinbun::PrintBoatNumber() {
  double datChange = 0;
  vt::Recordset rsMark = OpenMBMark(data_.Facts, 2, datChange);
  vt::Recordset& rs = data_.rsShusso;
  const int iTeiban = rs.RequireFieldIndex(u"艇番"_s);
  // The boat number's field depends on the database in use, so it is resolved once before the
  // loop.
  const int iNumber =
      rs.RequireFieldIndex(basData::lngUseDatabase == 2 ? u"番組表ボート番号"_s : u"ボート番号"_s);
  const int iShoritsu = rs.RequireFieldIndex(u"ボート勝率"_s);
  const int iNirenritsu = rs.RequireFieldIndex(u"ボート二連率"_s);
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    SetOrigin(124, LaneRow(rs.Fields(iTeiban).Value().toInt()));
    PrintMBNumber(rsMark, 2, datChange, rs.Fields(iNumber).Value());
    const vt::Variant shoritsu = rs.Fields(iShoritsu).Value();
    // The stored scales match those of the local rates in PrintKinkyoSeiseki: hundredths for the
    // win rate, tenths of a percent for the other. A null in either one prints as dashes.
    PrintMBRates(shoritsu.isNull() ? kNoRate : basFunction::FormatRate(shoritsu.toDouble() / 100),
                 rs.Fields(iNirenritsu).Value().toNullableDouble() / 10);
  }
  if (!rsMark.IsNothing()) rsMark.Close();
}

void clsPrintSinbun::PrintHayami() {
  SetFont(strFontPMincho_, sngFontSize_);
  const qint32 lngRaceID = data_.Facts.lngRaceID;
  // The last two digits of a race ID are the race number, and the integer division clears them.
  // For race 1234507 the range runs from 1234501 to 1234599, the races sharing its leading digits.
  qdfHayami_.Parameters(u"RaceIDFrom"_s) = lngRaceID / 100 * 100 + 1;
  qdfHayami_.Parameters(u"RaceIDTo"_s) = lngRaceID / 100 * 100 + 99;
  qdfHayami_.Parameters(u"RaceID"_s) = lngRaceID;
  for (int n = 1; n <= 6; ++n) {
    // The range and the race ID stay set for all six runs of the query; the racer is the one
    // parameter that changes per lane.
    qdfHayami_.Parameters(u"SenshuID"_s) = data_.Race.SenshuID[static_cast<size_t>(n - 1)];
    vt::Recordset rsHayami = qdfHayami_.OpenRecordset(vt::RecordsetType::ForwardOnly);
    // With more than one other race the earliest is shown.
    qint32 lngOther = 0;
    // Taken together with the lowest race ID found so far, so that race and boat number belong to
    // the same record. The records may come in any order.
    int intTeiban = 0;
    for (; !rsHayami.Eof(); rsHayami.MoveNext()) {
      const qint32 id = rsHayami.Fields(u"レースＩＤ"_s).Value().toInt();
      if (lngOther == 0 || id < lngOther) {
        lngOther = id;
        intTeiban = rsHayami.Fields(u"艇番"_s).Value().toInt();
      }
    }
    rsHayami.Close();
    // 0 means no record was found, and the lane's cell stays empty. The recordset is closed before
    // this test, so skipping the lane leaves nothing open.
    if (lngOther == 0) continue;
    SetOrigin(131, LaneRow(n));
    // Four centred lines, one below the other: race ID 1234509 with boat 3 prints 9, R, 3 and 番.
    const QString lines[] = {QString::number(lngOther % 100), u"R"_s, QString::number(intTeiban), u"番"_s};
    for (int i = 0; i < 4; ++i)
      PrintTextAt(GetCenterColumn(lines[i], 4), static_cast<float>(i) + 0.25f, lines[i]);
  }
}

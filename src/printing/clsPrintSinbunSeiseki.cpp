// The race form's results and motor block: per lane the racer's results by
// entry course and by winning technique, the racer's previous meetings (on
// the first day of the meeting), the motor's totals and its riders, and the
// racer's races in the current meeting with their averages and totals.

#include "common/basData.h"
#include "common/basFunction.h"
#include "platform/printer.h"
#include "platform/vbformat.h"
#include "printing/clsPrintSinbun.h"

using namespace Qt::StringLiterals;

namespace {

// The top of lane n's band in the results block (page row).
float LaneRow(int n) { return 43 + 6.5f * static_cast<float>(n - 1); }

// The heading line of previous meeting j (1 the most recent, at the
// bottom); its finish sequence 0.9 rows lower.
float MeetingRow(int j) {
  // The rows count from the lane origin set by SetOrigin, and j must be 1 to 3, as it indexes the
  // table directly. With the 0.9 step for the finish sequence, the lowest text stands at 4.35 +
  // 0.9 = 5.25, still inside the lane's 6.5 rows.
  static constexpr float kRows[] = {4.35f, 2.3f, 0.25f};
  return kRows[j - 1];
}

// Riders' finish points per race above their own win rates, with a sign.
QString FormatHyokaPoint(qint32 lngTensu, qint32 lngShoritsuGoukei, qint32 lngKaisu) {
  // Both averages are brought to hundredths before they are subtracted: the points are scaled by
  // 100 here, while the win rate sum already holds hundredths. With 25 points and a rate sum of
  // 2400 over 4 races, 625 - 600 prints as +0.25. lngKaisu must not be 0; both callers test it
  // first.
  const double a = basFunction::RoundOff(100.0 * lngTensu / lngKaisu);
  const double b = basFunction::RoundOff(static_cast<double>(lngShoritsuGoukei) / lngKaisu);
  // The three sections serve positive, negative and zero values. Zero gets a blank in place of the
  // sign, so its digits line up with the signed ones.
  return vt::Format((a - b) / 100, u"+0.00;-0.00; 0.00"_s);
}

// The cast makes this a floating-point division; two integers would drop the fraction. Callers
// test the count b for being above 0 first.
double Ratio(qint64 a, qint32 b) { return static_cast<double>(a) / b; }

}  // namespace

void clsPrintSinbun::PrintSeisekiLaneCells() {
  SetFont(strFontMincho_, sngFontSize_ + 2);
  for (int n = 1; n <= 6; ++n) {
    SetOrigin(0, LaneRow(n));
    PrintTeibanCell(1, 2.6f, 2.5f, 1.3f, n);
  }
}

// Lanes and courses count from 1 and the arrays from 0, hence the casts with n - 1 and j - 1. The
// six course lines fall on rows 0.25 to 5.25 of the lane band.
void clsPrintSinbun::PrintCourseSeiseki() {
  SetFont(strFontMincho_, sngFontSize_);
  for (int n = 1; n <= 6; ++n) {
    SetOrigin(4.5f, LaneRow(n));
    const sinbun::KinkyoSeiseki& k = data_.Race.Kinkyo[static_cast<size_t>(n - 1)];
    for (int j = 1; j <= 6; ++j) {
      const sinbun::CourseSeiseki& c = k.Course[static_cast<size_t>(j - 1)];
      const float row = static_cast<float>(j) - 0.75f;
      PrintTextAt(0.75f, row, basFunction::GetMaruNumber(j));
      // The blanks in the format pad the number and right(3) cuts it to a fixed width, so 7 and 12
      // end in the same column. The other counts and percentages in these blocks are aligned the
      // same way.
      PrintTextAt(2.75f, row, vt::Format(c.Shinnyu, u"  0"_s).right(3));
      PrintTextAt(7.25f, row, sinbun::FormatChakuCount(c.Shusso, c.Chaku, 2));
      // A course without starts keeps its zero counts but shows no rates, which also avoids
      // dividing by zero.
      if (c.Shusso > 0) {
        // First and second places count together: 2 + 1 in 8 starts gives 37.5%. The factor 100 is
        // applied here and the percent sign is escaped, because a bare one would make Format
        // multiply by 100 again.
        PrintTextAt(19.25f, row,
                    vt::Format(100.0 * (c.Chaku[0] + c.Chaku[1]) / c.Shusso, u"  0.0\\%"_s).right(6));
        PrintTextAt(26.25f, row, basFunction::FormatRate(Ratio(c.Tensu, c.Shusso)));
      }
      // Start timings are summed in hundredths of a second and have a count of their own, so the
      // divisor is STKaisu and not Shusso. A sum of 48 over 3 starts prints .16.
      if (c.STKaisu > 0) PrintTextAt(32.25f, row, vt::Format(Ratio(c.STGoukei, c.STKaisu) / 100, u".00"_s));
    }
  }
}

void clsPrintSinbun::PrintKimariteCount() {
  SetFont(strFontMincho_, sngFontSize_);
  for (int n = 1; n <= 6; ++n) {
    SetOrigin(40.5f, LaneRow(n));
    const sinbun::KinkyoSeiseki& k = data_.Race.Kinkyo[static_cast<size_t>(n - 1)];
    for (int j = 1; j <= 6; ++j) {
      // The same row formula as in PrintCourseSeiseki, so technique j stands level with course j
      // of the same lane.
      const float row = static_cast<float>(j) - 0.75f;
      PrintTextAt(0.75f, row, sinbun::GetKimariteName(j));
      PrintTextAt(5.25f, row, vt::Format(k.Kimarite[static_cast<size_t>(j - 1)], u" 0"_s).right(2));
    }
  }
}

// This block starts at column 48.5, the column PrintMotorSeiseki takes over when IsFirstDay() is
// false. The two must therefore not be printed together on later days.
void clsPrintSinbun::PrintZenkaiSeiseki() {
  SetFont(strFontMincho_, sngFontSize_);
  for (int n = 1; n <= 6; ++n) {
    SetOrigin(48.5f, LaneRow(n));
    for (int j = 1; j <= 3; ++j) {
      const sinbun::ZenkaiSeiseki& z =
          data_.Race.Zenkai[static_cast<size_t>(n - 1)][static_cast<size_t>(j - 1)];
      // Venue 0 marks an empty slot. The loop goes on, so a gap does not hide the slots after it.
      if (z.Jyo == 0) continue;
      const float e = MeetingRow(j);
      PrintTextAt(0.75f, e, basData::GetJyoName(z.Jyo));
      PrintTextAt(8.5f, e, basData::GetGradeName(z.Grade).left(2));
      PrintTextAt(14.25f, e, vt::FormatDate(z.Shonichi, u"mm/dd～"_s));
      PrintChakuSequence(0.75f, e + 0.9f, z.Race);
    }
  }
}

void clsPrintSinbun::PrintMotorSeiseki() {
  SetFont(strFontMincho_, sngFontSize_);
  // Off the first day the motor block moves 22 columns left. PrintMotorShiyoSenshu and
  // PrintSetukanSeiseki shift by the same 22, so a change to one origin has to be made in the
  // others too.
  const float sngOrigin = IsFirstDay() ? 70.5f : 48.5f;
  for (int n = 1; n <= 6; ++n) {
    SetOrigin(sngOrigin, LaneRow(n));
    const sinbun::MotorSeiseki& m = data_.Race.Motor[static_cast<size_t>(n - 1)];
    PrintLines(0.75f, 1.25f, {u"優出回数", u"最高Ｔ", u"平均展順", u"回収率", u"評価Ｐ"});
    PrintTextAt(0.75f, 0.25f, sinbun::FormatChakuCount(m.Shusso, m.Chaku, 3));
    PrintTextAt(11.75f, 1.25f, basFunction::GetMaruNumber(m.Yusho));
    PrintTextAt(13.75f, 1.25f, vt::Format(m.Yushutu, u" 0"_s).right(2));
    // kNoBestTime stands for no recorded time, so a time is printed just when it is lower than
    // that.
    if (m.BestTime < sinbun::kNoBestTime) PrintTextAt(9.75f, 2.25f, basFunction::FormatRaceTime(m.BestTime));
    if (m.TenjiKaisu > 0)
      PrintTextAt(11.75f, 3.25f, vt::Format(Ratio(m.TenjiJuniGoukei, m.TenjiKaisu), u"0.00"_s));
    // The quotient is printed as a percentage without a factor of 100: 7520 over 100 reads 75.2%.
    if (m.Kounyu > 0) {
      PrintTextAt(8.75f, 4.25f, vt::Format(Ratio(m.Haraimodoshi, m.Kounyu), u"   0.0\\%"_s).right(7));
    }
    if (m.ShoritsuKaisu > 0) {
      PrintTextAt(10.75f, 5.25f, FormatHyokaPoint(m.Tensu, m.ShoritsuGoukei, m.ShoritsuKaisu));
    }
  }
}

void clsPrintSinbun::PrintMotorShiyoSenshu() {
  SetFont(strFontMincho_, sngFontSize_);
  const float sngOrigin = IsFirstDay() ? 87 : 65;
  for (int n = 1; n <= 6; ++n) {
    SetOrigin(sngOrigin, LaneRow(n));
    for (int j = 1; j <= 3; ++j) {
      const sinbun::MotorZenkai& k =
          data_.Race.MotorKaisai[static_cast<size_t>(n - 1)][static_cast<size_t>(j - 1)];
      if (k.SenshuID == 0) continue;
      const float e = MeetingRow(j);
      QString strName;
      // SenshuID has two special values: 0 for an empty slot, skipped above, and -1 for a motor
      // used by several racers. Neither may reach the Seek below as a racer number.
      if (k.SenshuID == -1) {
        strName = u"複数選手使用"_s;
      } else {
        // Seek needs rsSenshu_ to be open with an index on the racer number already selected. A
        // racer who is not found is shown by number, and a found name is cut to six characters
        // because the class follows at column 13.
        rsSenshu_.Seek(u"=", {k.SenshuID});
        strName = rsSenshu_.NoMatch()
                      ? u"登番"_s + QString::number(k.SenshuID)
                      : basFunction::RemoveSpaces(rsSenshu_.Fields(u"名前"_s).Value().toString()).left(6);
      }
      PrintTextAt(0.75f, e, strName);
      PrintTextAt(13, e, basData::GetKyubetuName(k.Kyu));
      if (k.Kaisu > 0) PrintTextAt(16.25f, e, FormatHyokaPoint(k.Tensu, k.ShoritsuGoukei, k.Kaisu));
      PrintChakuSequence(0.75f, e + 0.9f, k.Race);
    }
  }
}

void clsPrintSinbun::PrintSetukanSeiseki() {
  SetFont(strFontMincho_, sngFontSize_);
  const bool blnFirst = IsFirstDay();
  const float sngOrigin = blnFirst ? 109 : 87;
  // The column of the averages, relative to the origin. 109 + 12.75 and 87 + 34.75 both give page
  // column 121.75, so the averages stay in place while the room for the days grows to the left.
  const float c = blnFirst ? 12.75f : 34.75f;
  // Seven days of a meeting take 4.5 columns a day, six 5.
  const bool blnSevenDays = Nichiji() >= 7;
  const float sngDay = blnSevenDays ? 4.5f : 5;
  const float sngSecond = blnSevenDays ? 2.3f : 2.5f;

  for (int n = 1; n <= 6; ++n) {
    SetOrigin(sngOrigin, LaneRow(n));
    const sinbun::SetukanSeiseki& s = data_.Race.Setukan[static_cast<size_t>(n - 1)];
    PrintLines(0.75f, 0.25f, {u"艇番", u"進入", u"ＳＴ", u"Ｓ順", u"展順", u"着順"});

    // The day of the race before, used to spot a second race on one day. This relies on s.Race
    // being ordered by day with its empty entries last, since day 0 ends the loop.
    qint32 lngPrevDay = 0;
    for (const sinbun::SetukanRace& r : s.Race) {
      // At most one race of a seventh day is shown.
      if (r.Nichiji == 0 || r.Nichiji > 7 || (r.Nichiji == 7 && lngPrevDay == 7)) break;
      // Day 3 with 5 columns a day starts at 2 * 5 + 5.5 = 15.5, and a second race that day at 18.
      // In the seven-day layout a second race on day 7 would start at 34.8, on top of the averages
      // at 34.75, which is why the loop stops before it.
      float v = static_cast<float>(r.Nichiji - 1) * sngDay + 5.5f;
      if (r.Nichiji == lngPrevDay) v += sngSecond;
      const float w = v + 0.75f;
      lngPrevDay = r.Nichiji;

      const QString strTeiban = QString::number(r.Teiban);
      if (r.Shubetu == 2) {
        // A semi-final's boat number in bold Gothic.
        SetFont(strFontGothic_, sngFontSize_);
        // Bold is switched separately from the font and is turned off again below, so that the
        // rows that follow print in regular weight.
        vt::Printer().SetFontBold(true);
        PrintTextAt(v + GetCenterColumn(strTeiban, 2.5f), 0.25f, strTeiban);
        SetFont(strFontMincho_, sngFontSize_);
        vt::Printer().SetFontBold(false);
      } else {
        PrintTextAt(w, 0.25f, strTeiban);
      }
      if (r.Shinnyu > 0) {
        const QString strCourse = basFunction::GetMaruNumber(r.Shinnyu.value());
        PrintTextAt(v + GetCenterColumn(strCourse, 2.5f), 1.25f, strCourse);
      }
      // A flying start (a negative timing) shows no timing.
      if (r.ST >= 0) PrintTextAt(v + 0.25f, 2.25f, vt::Format(r.ST, u"00"_s));
      if (r.SJuni > 0) PrintTextAt(w, 3.25f, QString::number(r.SJuni.value()));
      if (r.TenjiJuni > 0) PrintTextAt(w, 4.25f, QString::number(r.TenjiJuni.value()));
      SetFont(strFontGothic_, sngFontSize_);
      vt::Printer().SetFontBold(true);
      const QString strChaku = basData::GetChakujunText(vt::Variant(r.Chakujun));
      PrintTextAt(v + GetCenterColumn(strChaku, 2.5f), 5.25f, strChaku);
      SetFont(strFontMincho_, sngFontSize_);
      vt::Printer().SetFontBold(false);
    }

    // Each average is guarded by the count it is divided by, so one can be blank while the others
    // print.
    if (s.Kaisu > 0) PrintTextAt(c + 1, 0.25f, vt::Format(Ratio(s.TeibanGoukei, s.Kaisu), u"0.00"_s));
    if (s.ShinnyuKaisu > 0) {
      PrintTextAt(c + 1, 1.25f, vt::Format(Ratio(s.ShinnyuGoukei, s.ShinnyuKaisu), u"0.00"_s));
    }
    if (s.STKaisu > 0) {
      PrintTextAt(c + 1.5f, 2.25f, vt::Format(Ratio(s.STGoukei, s.STKaisu) / 100, u".00"_s));
      // The start order has no count of its own and shares STKaisu with the timing.
      PrintTextAt(c + 1, 3.25f, vt::Format(Ratio(s.SJuniGoukei, s.STKaisu), u"0.00"_s));
    }
    if (s.TenjiKaisu > 0)
      PrintTextAt(c + 1, 4.25f, vt::Format(Ratio(s.TenjiJuniGoukei, s.TenjiKaisu), u"0.00"_s));
    if (s.Shusso > 0) {
      // The share of starts counted in Rentai, as a percentage: 3 of 8 gives 37.5.
      const double x = 100.0 * s.Rentai / s.Shusso;
      PrintTextAt(c, 5.25f, FormatRentai(x));
    }
  }
}

void clsPrintSinbun::PrintSetukanTotal() {
  SetFont(strFontMincho_, sngFontSize_);
  for (int n = 1; n <= 6; ++n) {
    SetOrigin(127.5f, LaneRow(n));
    const sinbun::SetukanSeiseki& s = data_.Race.Setukan[static_cast<size_t>(n - 1)];
    // Centres a text in the 7.5-column cell of the totals. The two time values below are placed at
    // fixed columns instead.
    auto centred = [this](float row, const QString& strText) {
      PrintTextAt(GetCenterColumn(strText, 7.5f), row, strText);
    };
    centred(0.25f, u"勝 率"_s);
    // Captions are printed for every lane, but a value needs its count above 0, so a racer without
    // starts gets an empty form rather than zeros.
    if (s.Shusso > 0) centred(1.15f, vt::Format(Ratio(s.Tensu, s.Shusso), u"0.00"_s));
    centred(2.3f, u"展示Ｔ"_s);
    if (s.TenjiKaisu > 0) {
      // Exhibition times are summed in hundredths of a second: 2040 over 3 runs prints 6.80.
      PrintTextAt(1.75f, 3.2f, vt::Format(Ratio(s.TenjiTimeGoukei, s.TenjiKaisu) / 100, u"0.00"_s));
    }
    centred(4.35f, u"最高Ｔ"_s);
    if (s.BestTime < sinbun::kNoBestTime) PrintTextAt(0.75f, 5.25f, basFunction::FormatRaceTime(s.BestTime));
  }
}

/*
 * Lays out the series results of six boats as fixed-width text and prints them to a writer the
 * caller supplies. The writer prints the headings, then asks for each boat's seven lines; each
 * line joins a 19-column label, one cell per slot and a total. Values come straight from the
 * loaded records, and no state is kept between calls. Columns line up only because each cell pads
 * itself, even when it has no value.
 */
#include "results/setukantext.h"

#include "common/basData.h"
#include "common/basDataSave.h"
#include "common/basFunctionDisplay.h"
#include "platform/textfilewriter.h"
#include "platform/vbformat.h"
#include "results/setukangrids.h"

namespace setukan {

namespace {

using namespace Qt::StringLiterals;
using basDataSave::FormatFixWidth;

constexpr qint16 kLeft = 1;
constexpr qint16 kCentre = 4;
constexpr qint16 kRight = 7;
// The full line: 19 for the label, 15 slots of 5 and a total of 7 (19 + 75 + 7 = 101). Changing a
// cell width means changing this and the heading texts too.
constexpr int kRuleWidth = 101;

// The numeric test comes first, so a Null counts as not above and its cell stays blank.
bool Above(const vt::Variant& v, double n) { return v.isNumeric() && v.toDouble() > n; }

QString Centred(const QString& text, int width) {
  return FormatFixWidth(text, static_cast<qint16>(width), kCentre);
}

// One slot cell: a blank and four bytes, or five blanks.
QString SlotCell(const SetukanRace& r, int line) {
  QString t;
  bool shown = false;
  switch (line) {
    case 1:
      shown = Above(r.Course, 0);
      if (shown) t = Centred(QString::number(r.Course.toInt64()), 4);
      break;
    case 2:
      // Zero and negative timings are valid here, so the bound is -99, the lowest that STText
      // writes, and not 0 as for the ranks.
      shown = r.ST.isNumeric() && r.ST.toDouble() >= -99;
      if (shown) t = Centred(STText(r.ST), 4);
      break;
    case 3:
      shown = Above(r.SJuni, 0);
      if (shown) t = Centred(QString::number(r.SJuni.toInt64()), 4);
      break;
    case 4:
      shown = Above(r.TenjiTime, 0);
      if (shown) t = Centred(TenjiTimeText(r.TenjiTime), 4);
      break;
    case 5:
      shown = Above(r.TenjiJuni, 0);
      if (shown) t = Centred(QString::number(r.TenjiJuni.toInt64()), 4);
      break;
    case 6:
      shown = Above(r.RaceTime, 1000);
      // Not centred: above 1000 the text already has four characters, as 1085 gives "48.5".
      if (shown) t = RaceTimeText(r.RaceTime);
      break;
    default:
      shown = HasChakujun(r);
      if (shown) t = Centred(ChakujunText(r), 4);
      break;
  }
  return shown ? u' ' + t : QString(5, u' ');
}

QString TotalCell(const SetukanSenshu& s, int line) {
  const auto q = [](qint16 sum, qint16 n, double scale, const QString& pattern) {
    // The cast keeps the fraction: a sum of 7 over 2 gives 3.50, where integer division would give
    // 3.
    return vt::Format(static_cast<double>(sum) / n / scale, pattern);
  };
  QString t;
  switch (line) {
    case 1:
      if (s.CourseKaisu > 0) t = q(s.CourseGokei, s.CourseKaisu, 1, u"0.00"_s);
      break;
    case 2:
      // The pattern's trailing blank makes ".15 " as wide as the "0.00" averages, so both are
      // centred alike.
      if (s.STKaisu > 0) t = q(s.STGokei, s.STKaisu, 100, u".00 "_s);
      break;
    case 3:
      if (s.SJuniKaisu > 0) t = q(s.SJuniGokei, s.SJuniKaisu, 1, u"0.00"_s);
      break;
    case 4:
      if (s.TenjiTimeKaisu > 0) t = q(s.TenjiTimeGokei, s.TenjiTimeKaisu, 100, u"0.00"_s);
      break;
    case 5:
      if (s.TenjiJuniKaisu > 0) t = q(s.TenjiJuniGokei, s.TenjiJuniKaisu, 1, u"0.00"_s);
      break;
    case 6:
      if (s.BestTime != kNoBestTime) t = basFunction::FormatRaceTime(s.BestTime);
      break;
    default:
      if (s.ShussoKaisu > 0) t = q(s.ChakujunTenGokei, s.ShussoKaisu, 1, u"0.00"_s);
      break;
  }
  return t.isEmpty() ? QString(6, u' ') : u' ' + Centred(t, 6);
}

}  // namespace

QStringList EntrantLines(const SetukanState& state, int b) {
  QStringList lines;
  const SetukanShusso& shusso = state.ShussoOf(b);
  for (int j = 1; j <= 7; ++j) {
    QString line;
    if (j == 1) {
      // 2 + 1 + 12 + 1 + 3 = 19 columns, which the padding of the other six lines must match.
      // Boats count from 1, the name array from 0.
      line = Centred(QString::number(b), 2) + u' ' +
             FormatFixWidth(state.SenshuName[static_cast<size_t>(b - 1)], 12, kLeft) + u' ' +
             FormatFixWidth(QString::number(shusso.MotorNumber), 3, kRight);
    } else if (j == 2) {
      line = QString(16, u' ') + FormatFixWidth(QString::number(shusso.BoatNumber), 3, kRight);
    } else {
      line = QString(19, u' ');
    }
    for (int s = 1; s <= kShownSlots; ++s) line += SlotCell(state.RaceOf(b, s), j);
    line += TotalCell(state.SenshuOf(b), j);
    lines << line;
  }
  return lines;
}

void WriteSetukanList(vt::TextFileWriter& file, const QString& strCaption, const SetukanState& state) {
  const QString rule(kRuleWidth, u'-');
  file.Print(u"【 "_s + strCaption + u" 】"_s);
  file.Print();
  file.Print(u"□ 成績一覧 □"_s);
  file.Print();
  file.Print(
      u"艇              ﾓｰﾀｰ       成績 (進入, ＳＴ, Ｓ順, 展示タイム, 展示順位, タイム, 着順)          ﾄｰﾀﾙ "_s);
  file.Print(
      u"番    選手名    ﾎﾞｰﾄ   １日      ２日      ３日      ４日      ５日      ６日      ７日   ８日  勝率 "_s);
  file.Print(rule);
  for (int b = 1; b <= 6; ++b) {
    for (const QString& line : EntrantLines(state, b)) file.Print(line);
    file.Print(rule);
  }
}

}  // namespace setukan

// The race form's prediction and memo block: the expected course entry, the
// predicted tickets of a two-boat kind and of ３連単 with their hit
// probabilities, and one line per racer with the user's memo.

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/globals.h"
#include "platform/printer.h"
#include "platform/vbformat.h"
#include "prediction/YosoSettings.h"
#include "printing/basPrint.h"
#include "printing/clsPrintSinbun.h"

using namespace Qt::StringLiterals;

namespace {

// The first page row under the block's caption band.
constexpr float kBlockRow = 84.5f;

// Where the tickets of one layout stand (columns from the block's origin).
struct TicketLayout {
  float firstRow, rowStep;
  float size;  // points above the base size
  float cellWidth, cellHeight;
  std::array<float, 3> cells;
  std::array<float, 2> dashes;
  const char16_t* dash;
  float probability;  // column of the ticket's probability; 0: none
};
constexpr TicketLayout kNirenSoft{2.35f, 1.4f, 1, 2.2f, 1.1f, {1.5f, 6.9f, 0}, {4.8f, 0}, u"-", 9.5f};
constexpr TicketLayout kSanrenSoft{2.35f,          1.4f, 1,    2.2f, 1.1f, {1.5f, 5.2f, 8.9f},
                                   {3.95f, 7.65f}, u"-", 11.5f};
constexpr TicketLayout kNirenUser{1, 1.55f, 2, 2.5f, 1.15f, {3, 10.5f, 0}, {7, 0}, u"－", 0};
constexpr TicketLayout kSanrenUser{1, 1.55f, 2, 2.5f, 1.15f, {2.75f, 7.75f, 12.75f}, {5.5f, 10.5f}, u"－", 0};

// The family name: the part of the name before its first full-width blank
// (the whole name without one).
QString FamilyName(const QString& strName) { return strName.section(u'　', 0, 0); }

}  // namespace

void clsPrintSinbun::PrintShinnyuCourse() {
  SetOrigin(0, kBlockRow);
  SetFont(strFontMincho_, sngFontSize_ + 1);
  const bool blnKotei = RaceValue(u"進入固定"_s).toBool();
  // Course 1 at the top; each boat right or left by its predicted start
  // position, or all in one column under start-exhibition rule 3.
  for (const basPrint::CourseBoat& b : basPrint::GetCourseBoats(data_.rsRace, data_.rsShusso)) {
    const float r = 1 + 2.15f * static_cast<float>(b.Course - 1);
    const float c = b.Place == basPrint::CoursePlace::Centre  ? 7
                    : b.Place == basPrint::CoursePlace::Right ? 9.125f
                                                              : 4.875f;
    DrawCourseBoat(c, r, b.Teiban);
    if (!blnKotei) PrintTextAt(14, r + 0.05f, vt::Format(b.Shisu, u"  0"_s).right(3));
  }
}

void clsPrintSinbun::PrintYosoNiren() {
  PrintYosoFunaken(19, data_.Race.YosoNiren, data_.Race.YosoKakuritsu[0], false);
}

void clsPrintSinbun::PrintYosoSanren() {
  PrintYosoFunaken(35, data_.Race.YosoSanren, data_.Race.YosoKakuritsu[1], true);
}

void clsPrintSinbun::PrintYosoFunaken(float sngOriginColumn, const basYosoCommon::YosoFunakenArray& funaken,
                                      const basYosoCommon::NullDouble& kakuritsu, bool blnSanren) {
  SetOrigin(sngOriginColumn, kBlockRow);
  vt::Printer().SetFontName(strFontMincho_);
  const bool blnSoft = data_.Race.blnYosoChances;
  if (blnSoft) {
    vt::Printer().SetFontSize(sngFontSize_);
    PrintTextAt(blnSanren ? 3.5f : 1.5f, 0.75f, u"的中確率"_s + vt::Format(kakuritsu, u"  0.0"_s).right(5));
  }
  const TicketLayout& t =
      blnSoft ? (blnSanren ? kSanrenSoft : kNirenSoft) : (blnSanren ? kSanrenUser : kNirenUser);
  const int intBoats = blnSanren ? 3 : 2;
  for (size_t i = 0; i < funaken.size(); ++i) {
    const int k = funaken[i].Kumiban;
    if (k == 0) continue;
    const std::array<int, 3> boats =
        blnSanren ? std::array<int, 3>{k / 100, k / 10 % 10, k % 10} : std::array<int, 3>{k / 10, k % 10, 0};
    const float row = t.firstRow + t.rowStep * static_cast<float>(i);
    vt::Printer().SetFontSize(sngFontSize_ + t.size);
    for (int b = 0; b < intBoats; ++b) {
      PrintTeibanCell(t.cells[static_cast<size_t>(b)], row, t.cellWidth, t.cellHeight,
                      boats[static_cast<size_t>(b)]);
    }
    for (int d = 0; d < intBoats - 1; ++d)
      PrintTextAt(t.dashes[static_cast<size_t>(d)], row, QString::fromUtf16(t.dash));
    if (t.probability != 0) {
      vt::Printer().SetFontSize(sngFontSize_);
      PrintTextAt(t.probability, row + 0.05f, vt::Format(funaken[i].Kakuritsu, u"  0.0"_s).right(5));
    }
  }
  vt::Printer().SetFontBold(false);
}

void clsPrintSinbun::PrintSenshuMemo() {
  const bool blnSanren = SanrentanSold();
  SetOrigin(blnSanren ? 53 : 35, kBlockRow);
  SetFont(strFontPMincho_, sngFontSize_ + 1);
  // A memo line ends by page column 134.
  const double dblLimit = (blnSanren ? 66.5 : 84.5) * sngCellWidth_;

  vt::Recordset& rs = data_.rsShusso;
  const int iTeiban = rs.RequireFieldIndex(u"艇番"_s);
  const int iName = rs.RequireFieldIndex(u"名前"_s);
  const int iMemo = rs.RequireFieldIndex(u"メモ"_s);
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    const int intTeiban = rs.Fields(iTeiban).Value().toInt();
    float r = 1.05f + 2.15f * static_cast<float>(intTeiban - 1);
    QString strName = basFunction::GetMaruNumber(intTeiban) + u' ';
    const vt::Variant name = rs.Fields(iName).Value();
    if (!name.isNull()) strName += FamilyName(name.toString());
    PrintTextAt(1.75f, r, strName);
    PrintTextAt(12.25f, r, u"："_s);

    const vt::Variant memo = rs.Fields(iMemo).Value();
    if (basData::intPrintDataMemo != 1 || memo.isNull()) continue;
    // Broken at the last character that fits; each further line 1.05 rows
    // lower.
    const QString strMemo = memo.toString();
    QString strLine;
    for (qsizetype i = 0; i < strMemo.size(); ++i) {
      QString ch(strMemo[i]);
      if (strMemo[i].isHighSurrogate() && i + 1 < strMemo.size()) ch += strMemo[++i];
      if (vt::Printer().TextWidth(strLine + ch) <= dblLimit) {
        strLine += ch;
      } else {
        PrintTextAt(14.5f, r, strLine);
        strLine = ch;
        r += 1.05f;
      }
    }
    PrintTextAt(14.5f, r, strLine);
  }
}

/*
 * Prepares the printer, the grid and the tables for a run of race form pages and supplies the
 * drawing primitives the page painters share. Initialize measures the cell and opens the tables;
 * PrintSinbun then loads one race, paints it from data_ and lets it go; Terminate ends the run.
 * The primitives turn cell positions into twips from the origin that SetOrigin keeps. Font,
 * colours, fill style and line width belong to the one shared printer, so what a painter leaves in
 * force the next one inherits.
 */
#include "printing/clsPrintSinbun.h"

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "platform/printer.h"
#include "platform/vbconvert.h"
#include "platform/vbformat.h"
#include "printing/basPrint.h"

using namespace Qt::StringLiterals;

namespace {

// Row 0 of the grid lies 4 mm below the printable top.
constexpr double kTopMargin = 226.8;

}  // namespace

// The order matters: the font is set before the cell is measured, and the cell width is needed for
// the left scale. Later font changes leave the grid as it is.
void clsPrintSinbun::Initialize(double datKaisaiDate) {
  strFontPMincho_ = u"ＭＳ Ｐ明朝"_s;
  strFontMincho_ = u"ＭＳ 明朝"_s;
  strFontGothic_ = u"ＭＳ ゴシック"_s;
  sngFontSize_ = 8.0f;

  vt::Printer().SetForeColor(0);
  SetFont(strFontMincho_, sngFontSize_);
  vt::Printer().SetFontBold(false);
  sngCellWidth_ = static_cast<float>(vt::Printer().TextWidth(u"W"_s));
  sngCellHeight_ = static_cast<float>(vt::Printer().TextHeight(u"W"_s));
  sngColumns_ = 135;
  // A negative left scale puts column 0 inside the printable area: with a width of 10800 and cells
  // of 72, the 135 columns take 9720 and the value is -540, a margin of 540 on either side.
  vt::Printer().SetScaleLeft(-(vt::Printer().ScaleWidth() - sngCellWidth_ * sngColumns_) / 2);
  vt::Printer().SetScaleTop(-kTopMargin);

  vt::Database& db = basData::RaceDatabase;
  rsSenshu_ = db.OpenRecordset(u"Ｔ選手情報"_s, vt::RecordsetType::Table);
  rsSenshu_.SetIndex(u"主キー"_s);
  rsKibetsu_ = db.OpenRecordset(u"Ｔ期別成績"_s, vt::RecordsetType::Table);
  rsKibetsu_.SetIndex(u"主キー"_s);
  qdfHayami_ = db.QueryDefs(u"Ｑ早見"_s);
  data_.Open(datKaisaiDate);
}

void clsPrintSinbun::Start(double datKaisaiDate, qint16) { Initialize(datKaisaiDate); }

// Load comes first because even the captions depend on the race, and CloseRace last because the
// rules still ask for its day and ticket sales. The predictor must be set before the call, since
// it is dereferenced here.
void clsPrintSinbun::PrintSinbun(qint32 lngRaceID) {
  data_.Load(lngRaceID, *predictor_);
  PrintCaptions();
  PrintValues();
  PrintRules();
  data_.CloseRace();
}

// Each handle is emptied after closing, so a second call, or one after an Initialize that stopped
// halfway, skips the tables and the query that are not open.
void clsPrintSinbun::Terminate() {
  for (vt::Recordset* rs : {&rsSenshu_, &rsKibetsu_}) {
    if (!rs->IsNothing()) rs->Close();
    *rs = vt::Recordset();
  }
  if (!qdfHayami_.IsNothing()) qdfHayami_.Close();
  qdfHayami_ = vt::QueryDef();
  data_.Close();
}

vt::Variant clsPrintSinbun::RaceValue(const QString& strField) const {
  return data_.rsRace.Fields(strField).Value();
}

int clsPrintSinbun::Nichiji() const { return data_.Facts.Nichiji.raw(); }

bool clsPrintSinbun::SanrentanSold() const { return RaceValue(u"三連単発売"_s).toInt() != 0; }

// The backslash keeps the percent sign literal, so the value is not multiplied by 100. 5.2 gives "
// 5.2%", and 45.6 gives " 45.6%", cut to "45.6%"; 100 has its own text because the cut would take
// off its leading digit.
QString clsPrintSinbun::FormatRentai(double x) {
  if (x == 100) return u" 100%"_s;
  return vt::Format(x, u" 0.0\\%"_s).right(5);
}

vt::OleColor clsPrintSinbun::BlockBandColor() const {
  return basData::intPrintColor == 1 ? vt::Rgb(255, 255, 204) : vt::Rgb(255, 255, 255);
}

vt::OleColor clsPrintSinbun::HeaderBandColor() const {
  return basData::intPrintColor == 1 ? vt::Rgb(204, 204, 255) : vt::Rgb(232, 232, 232);
}

// ---- Primitives ----

void clsPrintSinbun::SetFont(const QString& strFontName, float sngSize) {
  vt::Printer().SetFontName(strFontName);
  vt::Printer().SetFontSize(sngSize);
}

void clsPrintSinbun::SetOrigin(float sngColumn, float sngRow) {
  sngOriginX_ = sngColumn * sngCellWidth_;
  sngOriginY_ = sngRow * sngCellHeight_;
}

// The print position stays behind the text, and PrintRaceHeader goes on from there.
void clsPrintSinbun::PrintTextAt(float sngColumn, float sngRow, const QString& strText) {
  vt::Printer().SetCurrentX(sngColumn * sngCellWidth_ + sngOriginX_);
  vt::Printer().SetCurrentY(sngRow * sngCellHeight_ + sngOriginY_);
  vt::Printer().Print(strText);
}

void clsPrintSinbun::DrawLineBox(float sngColumn1, float sngRow1, float sngColumn2, float sngRow2,
                                 bool blnBox, bool blnFill) {
  const double x1 = sngColumn1 * sngCellWidth_ + sngOriginX_;
  const double y1 = sngRow1 * sngCellHeight_ + sngOriginY_;
  const double x2 = sngColumn2 * sngCellWidth_ + sngOriginX_;
  const double y2 = sngRow2 * sngCellHeight_ + sngOriginY_;
  if (blnBox && blnFill) {
    // The width stays at 1 after a filled box, so a caller that draws lines next sets its own.
    vt::Printer().SetDrawWidth(1);
    vt::Printer().BoxFilled(x1, y1, x2, y2, vt::Printer().ForeColor());
    vt::Printer().SetForeColor(0);
  } else if (blnBox) {
    vt::Printer().Box(x1, y1, x2, y2);
  } else {
    vt::Printer().Line(x1, y1, x2, y2);
  }
}

// Measures in the font in force, so the caller sets font, size and boldness first. A text 4 cells
// wide in a width of 8 starts at 2; one wider than the width gets a negative column and overhangs
// both sides alike.
float clsPrintSinbun::GetCenterColumn(const QString& strText, float sngWidth) const {
  return static_cast<float>((sngWidth * sngCellWidth_ - vt::Printer().TextWidth(strText)) / 2 /
                            sngCellWidth_);
}

float clsPrintSinbun::GetCenterRow(const QString& strText, float sngHeight) const {
  return static_cast<float>((sngHeight * sngCellHeight_ - vt::Printer().TextHeight(strText)) / 2 /
                            sngCellHeight_);
}

void clsPrintSinbun::PrintTeibanCell(float sngColumn, float sngRow, float sngWidth, float sngHeight,
                                     int intTeiban) {
  const double x = sngColumn * sngCellWidth_ + sngOriginX_;
  const double y = sngRow * sngCellHeight_ + sngOriginY_;
  const double w = sngWidth * sngCellWidth_;
  const double h = sngHeight * sngCellHeight_;
  const bool blnColor = basData::intPrintColor == 1;

  vt::Printer().SetForeColor(0);
  vt::Printer().SetDrawWidth(1);
  if (blnColor) {
    vt::Printer().SetFillStyle(vt::vbFSSolid);
    vt::Printer().SetFillColor(basData::GetTeibanBackColor(intTeiban));
  }
  vt::Printer().Box(x, y, x + w, y + h);
  if (blnColor) {
    vt::Printer().SetFillStyle(vt::vbFSTransparent);
    vt::Printer().SetForeColor(basData::GetTeibanForeColor(intTeiban));
  }
  const QString strTeiban = vt::StrConvWide(QString::number(intTeiban));
  // Bold goes on before the width is taken, so that the number is centred as printed.
  vt::Printer().SetFontBold(true);
  vt::Printer().SetCurrentX(x + (w - vt::Printer().TextWidth(strTeiban)) / 2);
  vt::Printer().SetCurrentY(y + (h - vt::Printer().TextHeight(strTeiban)) / 2);
  vt::Printer().Print(strTeiban);
  vt::Printer().SetForeColor(0);
  vt::Printer().SetFontBold(false);
}

void clsPrintSinbun::DrawCourseBoat(float sngColumn, float sngRow, int intTeiban) {
  basPrint::DrawBoat(sngColumn * sngCellWidth_ + sngOriginX_, sngRow * sngCellHeight_ + sngOriginY_,
                     1.7 * sngCellWidth_, 1.25 * sngCellHeight_, 0.6 * sngCellWidth_, intTeiban);
}

// The printer's own print position is the cursor: each letter starts where the last one ended plus
// half a cell. Mincho, not bold, is expected on entry, as the special cases return to it.
void clsPrintSinbun::PrintChakuSequence(float sngColumn, float sngRow, const sinbun::ChakuList& races) {
  vt::Printer().SetCurrentX(sngColumn * sngCellWidth_ + sngOriginX_);
  vt::Printer().SetCurrentY(sngRow * sngCellHeight_ + sngOriginY_);
  for (const sinbun::ChakuData& race : races) {
    // A finish of 0 takes no room, so the following letters close up.
    if (race.Chakujun == 0) continue;
    const QString s = basData::GetChakujunText(race.Chakujun).left(1);
    if (race.Shubetu == 1) {
      // A final: the letter white on a black box, in colour or not.
      const double px = vt::Printer().CurrentX();
      const double py = vt::Printer().CurrentY();
      const double w = 1.5 * sngCellWidth_;
      const double h = 0.9 * sngCellHeight_;
      vt::Printer().SetForeColor(0);
      vt::Printer().SetFillColor(0);
      vt::Printer().SetFillStyle(vt::vbFSSolid);
      vt::Printer().SetDrawWidth(1);
      vt::Printer().Box(px, py, px + w, py + h);
      // Left solid, the black fill would also fill the next open box.
      vt::Printer().SetFillStyle(vt::vbFSTransparent);
      vt::Printer().SetForeColor(vt::Rgb(255, 255, 255));
      vt::Printer().SetFontName(strFontGothic_);
      vt::Printer().SetFontBold(true);
      vt::Printer().SetCurrentX(px + (w - vt::Printer().TextWidth(s)) / 2);
      vt::Printer().SetCurrentY(py);
      vt::Printer().Print(s);
      vt::Printer().SetForeColor(0);
      vt::Printer().SetFontName(strFontMincho_);
      vt::Printer().SetFontBold(false);
    } else if (race.Shubetu == 2) {
      vt::Printer().SetFontName(strFontGothic_);
      vt::Printer().SetFontBold(true);
      vt::Printer().Print(s);
      vt::Printer().SetFontName(strFontMincho_);
      vt::Printer().SetFontBold(false);
    } else {
      vt::Printer().Print(s);
    }
    vt::Printer().SetCurrentX(vt::Printer().CurrentX() + 0.5 * sngCellWidth_);
  }
}

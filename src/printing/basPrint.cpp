/*
 * Supplies the text, data and drawing that the print sheets share. GetCourseBoats turns a race row
 * and its entrant rows into diagram boats, with UsesSTenjiCourse deciding which course field
 * counts. DrawBoat then paints one boat on the current printer. The results depend on global
 * settings in basData, so a changed setting takes effect at the next call.
 */
#include "printing/basPrint.h"

#include <QUrl>

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/basMenu.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/racedaystatus.h"
#include "platform/dbengine.h"
#include "platform/printer.h"
#include "prediction/YosoSettings.h"

using namespace Qt::StringLiterals;

namespace basPrint {

namespace {

// The bow: the right half of an ellipse, from its bottom point through its
// rightmost point to its top point.
constexpr double kHalfBottom = 4.712385;
// Both angles are in radians, about 3π/2 and π/2.
constexpr double kHalfTop = 1.570795;

}  // namespace

QString ProductLine() {
  const QUrl site(basMenu::GetSiteAddress(basMenu::kSiteVendor));
  // QUrl finds no host in an address without a scheme, so such an address is shown whole.
  const QString host = site.host().isEmpty() ? site.toString() : site.host();
  return u"Vantorel 〔"_s + host + u"〕"_s;
}

QString GetShussoQuery(double datKaisaiDate) {
  return basData::IsKakuteiDay(basData::RaceDatabase, datKaisaiDate) ? u"Ｑ出走表"_s : u"Ｑ確定前出走表"_s;
}

bool UsesSTenjiCourse(const vt::Recordset& rsRace) {
  return rsRace.Fields(u"Ｓ展示入力"_s).Value().toBool() && basData::intStartExhibition == 1;
}

std::vector<CourseBoat> GetCourseBoats(const vt::Recordset& rsRace, vt::Recordset& rsShusso) {
  const bool blnSTenji = UsesSTenjiCourse(rsRace);
  const bool blnRule3 = rsRace.Fields(u"Ｓ展示ルール"_s).Value().toNullableInt() == 3;
  const int iTeiban = rsShusso.RequireFieldIndex(u"艇番"_s);
  // The course source is chosen once for the whole race, so the boats of one diagram never mix
  // exhibition and predicted courses.
  const int iCourse = rsShusso.RequireFieldIndex(blnSTenji ? u"Ｓ展示コース"_s : u"予想進入コース"_s);
  const int iIchi = rsShusso.RequireFieldIndex(u"予想進入位置"_s);
  const int iShisu = rsShusso.RequireFieldIndex(u"進入指数"_s);
  std::vector<CourseBoat> boats;
  for (rsShusso.MoveFirst(); !rsShusso.Eof(); rsShusso.MoveNext()) {
    const vt::Variant course = rsShusso.Fields(iCourse).Value();
    if (course.isNull()) continue;
    CourseBoat b;
    b.Teiban = rsShusso.Fields(iTeiban).Value().toInt();
    b.Course = course.toInt();
    // Rule 3 counts only when exhibition courses are in use; otherwise the predicted position
    // still decides. Any position but 1, null included, keeps the default Left.
    if (blnSTenji && blnRule3) {
      b.Place = CoursePlace::Centre;
    } else if (rsShusso.Fields(iIchi).Value().toNullableInt() == 1) {
      b.Place = CoursePlace::Right;
    }
    b.Shisu = rsShusso.Fields(iShisu).Value();
    boats.push_back(b);
  }
  return boats;
}

void DrawBoat(double x, double y, double w, double h, double dx, int intTeiban) {
  vt::PrinterSurface& prn = vt::Printer();
  prn.SetForeColor(0);
  prn.SetDrawWidth(1);
  if (basData::intPrintColor == 1) {
    const vt::OleColor color = basData::GetTeibanBackColor(intTeiban);
    prn.SetFillStyle(vt::vbFSSolid);
    prn.SetFillColor(color);
    // The fill comes before the outline, which it would otherwise cover. With ratio 0.5 the bow is
    // as tall as the hull: for h = 200 it is centred at y + 100, spans y to y + 200 and reaches
    // 200 beyond x + w.
    prn.Pie(x + w, y + h / 2, h, kHalfBottom, kHalfTop, 0.5);
    prn.BoxFilled(x, y, x + w, y + h, color);
    prn.SetFillStyle(vt::vbFSTransparent);
  }
  prn.Arc(x + w, y + h / 2, h, kHalfBottom, kHalfTop, 0.5);
  prn.Line(x, y, x + w, y);
  prn.Line(x, y, x, y + h);
  prn.Line(x, y + h, x + w, y + h);

  // A white disc under the circled number keeps it legible on the fill.
  const double tx = x + dx;
  const double ty = y + (h - prn.TextHeight(u"●"_s)) / 2;
  prn.SetForeColor(vt::Rgb(255, 255, 255));
  prn.SetCurrentX(tx);
  prn.SetCurrentY(ty);
  prn.Print(u"●"_s);
  prn.SetForeColor(0);
  // Printing the disc moved the current position, so it is set again to put the number exactly on
  // top.
  prn.SetCurrentX(tx);
  prn.SetCurrentY(ty);
  prn.Print(basFunction::GetMaruNumber(intTeiban));
}

}  // namespace basPrint

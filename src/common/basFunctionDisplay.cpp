/*
 * Fills grid cells and widgets with counts, shares and progress. The cell functions work on the
 * grid's current cell: those that show a percentage compute it in single precision and write it
 * through one shared format, and a bar gets its colour and then its length from the same value.
 * Width fitting and the progress text come from the window-free functions of this namespace.
 */
#include "common/basFunctionDisplay.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>
#include <cmath>

#include "common/basData.h"
#include "common/imagelists.h"
#include "platform/flexgrid.h"
#include "platform/popupmenu.h"
#include "platform/ui.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"

namespace basFunction {

namespace {

// The backslash keeps the percent sign literal. A bare one would make Format multiply by 100, and
// the values given here are percentages already: 25 must show as "25.0%".
const QString kPercent = QStringLiteral("0.0\\%");

// A percentage as the views show it beside a count: right-aligned in six.
QString percent6(float p) { return QString(QString(6, u' ') + vt::Format(p, kPercent)).right(6); }

int roundHalfEven(float v) { return static_cast<int>(std::nearbyint(static_cast<double>(v))); }

// Dividing as double keeps the fraction that integer division would drop: 3 of 12 gives 25, not 0.
// A total of 0 gives 0 instead of a division by zero.
float share(qint32 count, qint32 total) {
  return total == 0 ? 0.0f : static_cast<float>(static_cast<double>(count) / total * 100);
}

}  // namespace

QString FitTextWidth(const QWidget& window, const vt::Variant& vntText, float sngWidth) {
  const QFontMetricsF metrics(window.font());
  return FitTextWidth([&](const QString& s) { return metrics.horizontalAdvance(s) * vt::kTwipsPerPixel; },
                      vntText, sngWidth);
}

void SetPercentBarCell(vt::FlexGrid& grdData, vt::OleColor lngColor, const vt::Variant& vntCount,
                       const vt::Variant& vntTotal) {
  if (vntCount.isNull() || vntTotal.isNull()) return;
  const double count = vntCount.toDouble(), total = vntTotal.toDouble();
  // Written as a negation so that NaN, for which the comparisons fail, also leaves the cell
  // untouched.
  if (!(total > 0 && count >= 0)) return;
  const auto p = static_cast<float>(100 * count / total);
  grdData.SetText(vt::Format(p, kPercent));
  grdData.SetCellFloodColor(lngColor);
  grdData.SetCellFloodPercent(roundHalfEven(p));
}

void SetCountPercentCell(vt::FlexGrid& grdData, vt::OleColor lngColor, qint32 lngCount, qint32 lngTotal) {
  const float p = share(lngCount, lngTotal);
  grdData.SetText(QString::number(lngCount) + QStringLiteral(" (") + percent6(p) + u')');
  grdData.SetCellFloodColor(lngColor);
  grdData.SetCellFloodPercent(roundHalfEven(p));
}

void SetCountOverPercentCell(vt::FlexGrid& grdData, vt::OleColor lngColor, qint32 lngCount, qint32 lngTotal) {
  const float p = share(lngCount, lngTotal);
  grdData.SetText(QString::number(lngCount) + QStringLiteral("\r\n") + percent6(p));
  grdData.SetCellFloodColor(lngColor);
  grdData.SetCellFloodPercent(roundHalfEven(p));
}

void SetRecoveryCell(vt::FlexGrid& grdData, const vt::Variant& vntValue, const vt::Variant& vntBase) {
  if (vntValue.isNull() || vntBase.isNull()) return;
  const double value = vntValue.toDouble(), base = vntBase.toDouble();
  if (!(base > 0 && value >= 0)) return;
  const auto r = static_cast<float>(value / base);
  // The quotient is shown as the percentage, so the value must carry the factor 100 already: 7500
  // over 100 gives "75.0%". The colour goes by r itself, so 99.96 shows as "100.0%" and is still
  // red.
  grdData.SetCellForeColor(r < 100 ? 0x6600FF : 0x010101);
  grdData.SetCellFontBold(true);
  grdData.SetText(vt::Format(r, kPercent));
}

void SetKumibanCell(vt::FlexGrid& grdData, qint16 intWidth, std::span<const int> intCount) {
  if (intCount.size() < 3) vt::RaiseSubscript();
  const size_t fields = intCount.size() == 4 ? 4 : 3;
  QString text;
  for (size_t i = 0; i < fields; ++i) {
    if (i > 0) text += QStringLiteral(" - ");
    const QString number = QString::number(intCount[i]);
    // Padding first and then cutting from the right serves both cases: in a width of 2, 3 becomes
    // " 3" and 105 becomes "05".
    text += intWidth > 0 ? QString(QString(intWidth, u' ') + number).right(intWidth) : number;
  }
  grdData.SetText(text);
}

const QCursor& LinkCursor() {
  // Built on the first call, since a QCursor needs the application object to exist.
  static const QCursor cursor(Qt::PointingHandCursor);
  return cursor;
}

void SetLinkPointer(vt::FlexGrid& grd, bool blnLink) {
  if (blnLink) {
    grd.SetMouseIcon(LinkCursor());
    grd.SetMousePointer(vt::flexCustom);
  } else {
    grd.SetMousePointer(vt::flexDefault);
  }
}

void ShowProgress(QLabel& lblPercent, QProgressBar& prgProgress, int intDone, int intTotal) {
  // Qt's bar has no growing animation to skip: the value is set once.
  prgProgress.setRange(0, 100);
  prgProgress.setValue(intTotal == 0 ? 0 : static_cast<int>(std::nearbyint(100.0 * intDone / intTotal)));
  // Draws at once, without waiting for the event loop, which a long job may not reach between two
  // steps.
  prgProgress.repaint();
  lblPercent.setText(FormatProgress(intDone, intTotal));
  lblPercent.repaint();
}

void BuildMarkMenu(vt::PopupMenu& pmuMenu) {
  pmuMenu.SetImageList(&appimages::imlImages());
  const int mark = pmuMenu.AddItem(QStringLiteral("マーク"), 0, -1, QStringLiteral("Mark"));
  // These items have no key and are told apart by their distance from "Mark", so an item put
  // between them would shift the marks after it.
  pmuMenu.AddItem(QStringLiteral("設定なし"), mark);
  for (int i = 1; i <= 12; ++i) {
    pmuMenu.AddItem(QStringLiteral("設定") + basData::GetMarkLetter(i), mark, 29 + i);
  }
}

}  // namespace basFunction

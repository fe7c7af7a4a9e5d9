#include "common/basFunctionDisplay.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>
#include <cmath>

#include "common/basData.h"
#include "common/imagelists.h"
#include "platform/cp932.h"
#include "platform/flexgrid.h"
#include "platform/popupmenu.h"
#include "platform/ui.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"

namespace basFunction {

namespace {

const QString kPercent = QStringLiteral("0.0\\%");

// A percentage as the views show it beside a count: right-aligned in six.
QString percent6(float p) { return QString(QString(6, u' ') + vt::Format(p, kPercent)).right(6); }

int roundHalfEven(float v) { return static_cast<int>(std::nearbyint(static_cast<double>(v))); }

float share(qint32 count, qint32 total) {
  return total == 0 ? 0.0f : static_cast<float>(static_cast<double>(count) / total * 100);
}

}  // namespace

QString FormatRate(double dblRate) { return vt::Format(dblRate, QStringLiteral(" 0.00")).right(5); }

QString FormatRaceTime(const vt::Variant& vntTime) {
  if (vntTime.isNull()) return QString();
  const double t = vntTime.toDouble();
  if (!(t > 0)) return QString();
  const auto tenths = static_cast<qint64>(std::nearbyint(t));
  return vt::Format(tenths / 600, QStringLiteral("0:")) +
         vt::Format(static_cast<double>(tenths % 600) / 10, QStringLiteral("00.0"));
}

QString GetMaruNumber(const vt::Variant& vntNumber) {
  if (vntNumber.isNull()) return QStringLiteral("　");
  const qint64 n = vntNumber.toInt64();
  if (n <= 0) return QStringLiteral("　");
  const qint64 code = 0x8740 + n - 1;
  if (code > 0xFFFF) vt::Raise(5, QStringLiteral("プロシージャの呼び出し、または引数が不正です。"));
  const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  return vt::cp932::Decode(bytes, 2);
}

QString GetKanjiNumber(qint16 intNumber) {
  static const QString kNumbers[] = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                     QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六")};
  if (intNumber < 1 || intNumber > 6) return QString();
  return kNumbers[intNumber - 1];
}

QString SpaceName(const vt::Variant& vntName) {
  if (vntName.isNull()) return QString();
  const QString name = vntName.toString();
  QString gap;
  switch (name.size()) {
    case 0:
    case 1:
    case 2: gap = QStringLiteral("　　"); break;
    case 3: gap = QStringLiteral("　 "); break;
    case 4: gap = QStringLiteral("　"); break;
    case 5: gap = QStringLiteral(" "); break;
    default: return name;
  }
  QString out;
  for (qsizetype i = 0; i < name.size(); ++i) {
    if (i > 0) out += gap;
    out += name[i];
  }
  return out;
}

QString RemoveSpaces(const QString& strText) {
  QString out = strText;
  out.remove(u' ');
  out.remove(u'　');
  return out;
}

QString FitTextWidth(const std::function<double(const QString&)>& textWidth, const vt::Variant& vntText,
                     float sngWidth) {
  if (vntText.isNull()) return QString();
  const QString text = vntText.toString();
  qsizetype fit = 0;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    if (textWidth(text.left(i + n)) > static_cast<double>(sngWidth)) break;
    i += n;
    fit = i;
  }
  return text.left(fit);
}

QString FitTextWidth(const QWidget& window, const vt::Variant& vntText, float sngWidth) {
  const QFontMetricsF metrics(window.font());
  return FitTextWidth([&](const QString& s) { return metrics.horizontalAdvance(s) * vt::kTwipsPerPixel; },
                      vntText, sngWidth);
}

void SetPercentBarCell(vt::FlexGrid& grdData, vt::OleColor lngColor, const vt::Variant& vntCount,
                       const vt::Variant& vntTotal) {
  if (vntCount.isNull() || vntTotal.isNull()) return;
  const double count = vntCount.toDouble(), total = vntTotal.toDouble();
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
    text += intWidth > 0 ? QString(QString(intWidth, u' ') + number).right(intWidth) : number;
  }
  grdData.SetText(text);
}

const QCursor& LinkCursor() {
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

QString FormatProgress(int intDone, int intTotal) {
  if (intTotal == 0) return QString();
  return QString::number(intDone) + u'/' + QString::number(intTotal) + u'　' +
         vt::Format(static_cast<double>(intDone) / intTotal, QStringLiteral("(0%)"));
}

void ShowProgress(QLabel& lblPercent, QProgressBar& prgProgress, int intDone, int intTotal) {
  // Qt's bar has no growing animation to skip: the value is set once.
  prgProgress.setRange(0, 100);
  prgProgress.setValue(intTotal == 0 ? 0 : static_cast<int>(std::nearbyint(100.0 * intDone / intTotal)));
  prgProgress.repaint();
  lblPercent.setText(FormatProgress(intDone, intTotal));
  lblPercent.repaint();
}

void BuildMarkMenu(vt::PopupMenu& pmuMenu) {
  pmuMenu.SetImageList(&appimages::imlImages());
  const int mark = pmuMenu.AddItem(QStringLiteral("マーク"), 0, -1, QStringLiteral("Mark"));
  pmuMenu.AddItem(QStringLiteral("設定なし"), mark);
  for (int i = 1; i <= 12; ++i) {
    pmuMenu.AddItem(QStringLiteral("設定") + basData::GetMarkLetter(i), mark, 29 + i);
  }
}

}  // namespace basFunction

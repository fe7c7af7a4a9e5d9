#include "analysis/yosowindow.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>

#include "common/frmMsgBox.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"
#include "prediction/YosoSettings.h"

using namespace Qt::StringLiterals;

namespace yosowindow {

bool ConfirmYosoMethod() {
  const bool other = basData::intYosoMode != basData::intDefaultMode ||
                     (basData::intYosoMode == 2 && basData::intYosoTheory >= 2);
  if (!other) return true;
  return frmMsgBox::ShowForm(
             u"ツール バーで選択されている予想方法が使用されます。\r\n実行してもよろしいですか？"_s,
             vbOKCancel | vbExclamation) != vbCancel;
}

QString JokenState(const clsJokenRace& JokenRace, const clsJokenYoso& JokenYoso) {
  QString state = JokenRace.SQL;
  for (int i = 1; i <= clsJokenYoso::kRanges; ++i) {
    state += u'\n' + JokenYoso.JokenText(i, 1) + u'\n' + JokenYoso.JokenText(i, 2);
  }
  return state;
}

QStringList FunakenItems() {
  return {u"３連勝単式"_s, u"３連勝複式"_s, u"２連勝単式"_s, u"２連勝複式"_s, u"拡連複"_s};
}

qint16 RenshoOfPosition(int intPosition) {
  constexpr qint16 kRensho[5] = {4, 5, 1, 2, 3};
  return intPosition >= 0 && intPosition < 5 ? kRensho[intPosition] : qint16(0);
}

int PositionOfDefaultView(int intDefaultView) {
  constexpr int kPosition[5] = {2, 3, 4, 0, 1};
  return intDefaultView >= 1 && intDefaultView <= 5 ? kPosition[intDefaultView - 1] : -1;
}

void InitJokenGrid(vt::FlexGrid& grdJoken, int intWidth, const QString& strCaption) {
  vt::FlexGrid& grd = grdJoken;
  grd.SetCols(2);
  grd.SetRows(1);
  grd.SetFixedRows(1);
  grd.SetFixedCols(0);
  grd.SetRowHeight(0, 300);
  grd.SetColWidth(0, 1100);
  grd.SetColWidth(1, intWidth - 1100 - 90);
  grd.SetColAlignment(0, vt::flexAlignCenterCenter);
  grd.SetColAlignment(1, vt::flexAlignLeftCenter);
  grd.SetTextMatrix(0, 0, u"指定項目"_s);
  grd.SetTextMatrix(0, 1, strCaption);
}

KikanFrame MakeKikanFrame(QWidget* parent, int intTop) {
  const auto px = [](int twips) { return vt::TwipsToPixels(twips); };
  KikanFrame f;
  f.fraKikan = new QGroupBox(QStringLiteral("集計期間"), parent);
  f.fraKikan->setObjectName(QStringLiteral("fraKikan"));
  f.fraKikan->setGeometry(px(120), px(intTop), px(2000), px(1340));
  const auto picker = [&](const QString& name, int top) {
    auto* dtp = new QDateEdit(f.fraKikan);
    dtp->setObjectName(name);
    dtp->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    dtp->setCalendarPopup(true);
    dtp->setGeometry(px(190), px(top), px(1620), px(345));
    return dtp;
  };
  f.dtpKikan1 = picker(QStringLiteral("dtpKikan1"), 290);
  f.lblArrow = new QLabel(QStringLiteral("↓"), f.fraKikan);
  f.lblArrow->setAlignment(Qt::AlignCenter);
  // The arrow's glyph is taller than the design's gap: the second date
  // stands a little lower.
  f.lblArrow->setGeometry(px(190), px(635), px(1620), px(225));
  f.dtpKikan2 = picker(QStringLiteral("dtpKikan2"), 870);
  vt::KeepBelowTitle(f.fraKikan);
  return f;
}

}  // namespace yosowindow

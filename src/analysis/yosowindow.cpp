#include "analysis/yosowindow.h"

#include "common/frmMsgBox.h"
#include "platform/flexgrid.h"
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

}  // namespace yosowindow

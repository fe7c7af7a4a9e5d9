/*
 * Holds the helpers that the analysis windows share before, around and after a run. Some build
 * child widgets or set up grids and hand them back to the window, others translate between list
 * positions and bet kind codes, and others answer questions about the current session and
 * conditions. Nothing is kept here between calls: the state lives in the widgets, the session and
 * the condition objects passed in. Widgets are created with a Qt parent, which deletes them, so
 * the returned structs only carry pointers. A grid has to go through its Init function before rows
 * are filled in.
 */
#include "analysis/yosowindow.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include "common/frmMsgBox.h"
#include "platform/datepicker.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"
#include "prediction/YosoSettings.h"
#include "prediction/session.h"
#include "prediction/yosomode.h"

using namespace Qt::StringLiterals;

namespace yosowindow {

// Without scoring settings the theory counts as 1. No question is asked when nothing differs from
// the default, and any answer except Cancel lets the run go ahead.
bool ConfirmYosoMethod(const prediction::Session& session) {
  const std::shared_ptr<const prediction::ScoringSettings> scoring = session.Scoring();
  if (!prediction::OtherThanDefault(session.Settings().predictor.mode, scoring ? scoring->intTheory : 1))
    return true;
  return frmMsgBox::ShowForm(
             u"ツール バーで選択されている予想方法が使用されます。\r\n実行してもよろしいですか？"_s,
             vbOKCancel | vbExclamation) != vbCancel;
}

QString JokenState(const clsJokenRace& JokenRace, const clsJokenYoso& JokenYoso) {
  QString state = JokenRace.SQL;
  for (int i = 1; i <= clsJokenYoso::kRanges; ++i) {
    // The line breaks keep neighbouring texts apart, so that moving a character from one bound to
    // the next still changes the state.
    state += u'\n' + JokenYoso.JokenText(i, 1) + u'\n' + JokenYoso.JokenText(i, 2);
  }
  return state;
}

QStringList FunakenItems() {
  return {u"３連勝単式"_s, u"３連勝複式"_s, u"２連勝単式"_s, u"２連勝複式"_s, u"拡連複"_s};
}

// Position 0 gives 4 and position 2 gives 1. A combo box without a selection (-1) falls outside
// the range and gives 0.
qint16 RenshoOfPosition(int intPosition) {
  constexpr qint16 kRensho[5] = {4, 5, 1, 2, 3};
  return intPosition >= 0 && intPosition < 5 ? kRensho[intPosition] : qint16(0);
}

int PositionOfDefaultView(int intDefaultView) {
  // The inverse of kRensho above: value 4 gives position 0, and kRensho[0] is 4. Change both
  // tables together with the order of FunakenItems.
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
  // With intWidth 5000 the second column gets 3810 twips; 90 are left free beside the two columns.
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
  // Positions are relative to the frame, because the pickers are its children.
  const auto picker = [&](const QString& name, int top) {
    QDateEdit* dtp = vt::MakeDatePicker(f.fraKikan);
    dtp->setObjectName(name);
    dtp->setGeometry(px(190), px(top), px(1620), px(345));
    return dtp;
  };
  f.dtpKikan1 = picker(QStringLiteral("dtpKikan1"), 290);
  f.lblArrow = new QLabel(QStringLiteral("↓"), f.fraKikan);
  f.lblArrow->setAlignment(Qt::AlignCenter);
  // The arrow's glyph is taller than the design's gap: the second date
  // stands a little lower.
  f.lblArrow->setGeometry(px(190), px(635), px(1620), px(225));
  // The first picker ends at 290 + 345 = 635, where the arrow begins; the arrow ends at 860, 10
  // twips above this picker.
  f.dtpKikan2 = picker(QStringLiteral("dtpKikan2"), 870);
  vt::KeepBelowTitle(f.fraKikan);
  return f;
}

WalkForwardChoice MakeWalkForwardChoice(QWidget* parent, int intLeft, int intTop) {
  const auto px = [](int twips) { return vt::TwipsToPixels(twips); };
  WalkForwardChoice c;
  c.chkWalkForward = new QCheckBox(u"ウォークフォワード"_s, parent);
  c.chkWalkForward->setObjectName(u"chkWalkForward"_s);
  c.chkWalkForward->setToolTip(
      u"学習予想で、各月をその直前の月数で学習したモデルで予想します（保存したモデルは変えません）"_s);
  c.chkWalkForward->move(px(intLeft), px(intTop));
  // The box must have its final size here, since the spin box is placed from its width.
  c.chkWalkForward->adjustSize();
  c.spnFitMonths = new QSpinBox(parent);
  c.spnFitMonths->setObjectName(u"spnFitMonths"_s);
  c.spnFitMonths->setRange(1, walkforward::kMaxFitMonths);
  c.spnFitMonths->setValue(walkforward::kDefaultFitMonths);
  // Matches the unchecked box: toggled fires only on a change, so the connection below would not
  // set this first state.
  c.spnFitMonths->setEnabled(false);
  const int spinLeft = c.chkWalkForward->x() + c.chkWalkForward->width() + px(60);
  c.spnFitMonths->setGeometry(spinLeft, px(intTop) - px(30), px(800), px(330));
  c.lblFitMonths = new QLabel(u"か月で学習"_s, parent);
  c.lblFitMonths->setObjectName(u"lblFitMonths"_s);
  c.lblFitMonths->adjustSize();
  c.lblFitMonths->move(c.spnFitMonths->x() + c.spnFitMonths->width() + px(60),
                       c.spnFitMonths->y() + (c.spnFitMonths->height() - c.lblFitMonths->height()) / 2);
  QObject::connect(c.chkWalkForward, &QCheckBox::toggled, c.spnFitMonths, &QSpinBox::setEnabled);
  return c;
}

// The box can stay checked while another mode is in force; it then has no effect.
bool WalksForward(const WalkForwardChoice& choice, const prediction::Session& session) {
  return session.PredictsIn() == prediction::Mode::Learned && choice.chkWalkForward->isChecked();
}

QLabel* MakeLearnLabel(QWidget* parent, int intLeft, int intTop, int intWidth) {
  auto* lbl = new QLabel(parent);
  lbl->setObjectName(u"lblLearn"_s);
  lbl->setGeometry(vt::TwipsToPixels(intLeft), vt::TwipsToPixels(intTop), vt::TwipsToPixels(intWidth),
                   vt::TwipsToPixels(300));
  return lbl;
}

void ShowLearnLabel(QLabel& lblLearn, const QString& strText, bool blnWarning) {
  lblLearn.setText(strText);
  // The label has a fixed width, so the tooltip keeps a long text readable in full.
  lblLearn.setToolTip(strText);
  // The empty style sheet removes the red left by an earlier warning.
  lblLearn.setStyleSheet(blnWarning ? u"color: #c00000; font-weight: bold;"_s : QString());
}

void InitLearnGrid(vt::FlexGrid& grdLearn) {
  vt::FlexGrid& grd = grdLearn;
  grd.SetCols(4);
  grd.SetRows(1);
  grd.SetFixedRows(1);
  grd.SetFixedCols(0);
  const int widths[4] = {2200, 3200, 1500, 5400};
  const QString captions[4] = {u"予想した月"_s, u"学習期間"_s, u"学習レース数"_s, u"予想方法"_s};
  for (int c = 0; c < 4; ++c) {
    grd.SetColWidth(c, widths[c]);
    grd.SetTextMatrix(0, c, captions[c]);
    grd.SetColAlignment(c, c == 2 ? vt::flexAlignRightCenter : vt::flexAlignLeftCenter);
  }
}

void FillLearnGrid(vt::FlexGrid& grdLearn, const std::vector<walkforward::LearnRow>& rows) {
  // Row 0 is the header, so entry i goes to row i + 1; an empty list leaves the header alone.
  grdLearn.SetRows(1 + static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    grdLearn.SetTextMatrix(r, 0, rows[i].month);
    grdLearn.SetTextMatrix(r, 1, rows[i].period);
    grdLearn.SetTextMatrix(r, 2, rows[i].races);
    grdLearn.SetTextMatrix(r, 3, rows[i].how);
  }
}

}  // namespace yosowindow

#pragma once
// What the prediction back-test (frmAccount) and the prediction search
// (frmChoice) share as windows, with the period frame the race-data
// analysis (frmAnalyze) also uses: the question before a run with another
// method than the settings' default, the state of the conditions that
// decides whether results went stale, and the condition grid.

#include <QString>
#include <QStringList>

#include "analysis/walkforward.h"
#include "common/clsJoken.h"

class QCheckBox;
class QDateEdit;
class QSpinBox;
class QGroupBox;
class QLabel;
class QWidget;

namespace vt {
class FlexGrid;
}

namespace yosowindow {

// Before a run: when the toolbar's method is not the settings' default
// method, or a user theory is chosen on the toolbar instead of the
// automatic choice, asks whether to run with the toolbar's method; false
// when the user cancelled.
bool ConfirmYosoMethod(const prediction::Session& session);

// The race conditions' SQL and the 32 texts of the prediction conditions,
// to compare before and after the condition dialog.
QString JokenState(const clsJokenRace& JokenRace, const clsJokenYoso& JokenYoso);

// The bet kinds of the windows' cboFunaken, positions 0..4 (RenshoCode 4,
// 5, 1, 2, 3; conditions 12..16 follow the same order).
QStringList FunakenItems();
// The RenshoCode of a cboFunaken position; 0 for none.
qint16 RenshoOfPosition(int intPosition);
// The cboFunaken position of the settings' default bet kind (intDefaultView
// 1..5); -1 for any other value.
int PositionOfDefaultView(int intDefaultView);

// The condition grid: a header row of 300 twips, column 0 "指定項目" (1100
// twips, centred), column 1 `strCaption` (left-aligned, the rest of
// `intWidth`).
void InitJokenGrid(vt::FlexGrid& grdJoken, int intWidth, const QString& strCaption);

// The period frame "集計期間" of the analysis windows, 2000 × 1340 twips at
// (120, `intTop`) in `parent`: the pickers dtpKikan1 and dtpKikan2
// ("yyyy/MM/dd", calendar popup) with an arrow "↓" between them.
struct KikanFrame {
  QGroupBox* fraKikan = nullptr;
  QDateEdit* dtpKikan1 = nullptr;
  QDateEdit* dtpKikan2 = nullptr;
  QLabel* lblArrow = nullptr;
};
KikanFrame MakeKikanFrame(QWidget* parent, int intTop);

// The choice of the learned mode's test in the back-test and the search:
// the check box chkWalkForward "ウォークフォワード" and the months fitted
// before each month, spnFitMonths (1..120, 12) with its caption, in a row
// at (`intLeft`, `intTop`) twips of `parent`.
struct WalkForwardChoice {
  QCheckBox* chkWalkForward = nullptr;
  QSpinBox* spnFitMonths = nullptr;
  QLabel* lblFitMonths = nullptr;
};
WalkForwardChoice MakeWalkForwardChoice(QWidget* parent, int intLeft, int intTop);
// Whether a run walks forward: the box checked in the learned mode.
bool WalksForward(const WalkForwardChoice& choice, const prediction::Session& session);

// The line lblLearn beside the figures, `intWidth` twips wide at (`intLeft`,
// `intTop`): what predicted them, in red when they are in-sample or months
// were not fitted.
QLabel* MakeLearnLabel(QWidget* parent, int intLeft, int intTop, int intWidth);
void ShowLearnLabel(QLabel& lblLearn, const QString& strText, bool blnWarning);

// The grid grdLearn "学習の内訳": 予想した月, 学習期間, 学習レース数, 予想方法.
void InitLearnGrid(vt::FlexGrid& grdLearn);
void FillLearnGrid(vt::FlexGrid& grdLearn, const std::vector<walkforward::LearnRow>& rows);

}  // namespace yosowindow

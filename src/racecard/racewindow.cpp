/*
 * Builds and arranges the header shared by race windows: three dark labels on the left and two
 * grids stacked beside them. Grids are created without scroll bars, so their size has to come from
 * their own rows and columns, which must be set before PlaceRaceHeader measures them. A separate
 * function switches the previous and next buttons without losing the keyboard focus.
 */
#include "racecard/racewindow.h"

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include "platform/flexgrid.h"
#include "platform/ui.h"

namespace racewindow {

vt::FlexGrid* MakeGrid(QWidget* parent, const QString& name) {
  auto* g = new vt::FlexGrid(parent);
  g->setObjectName(name);
  g->SetScrollBars(vt::flexScrollBarNone);
  return g;
}

QLabel* MakeHeaderLabel(QWidget* parent, const QString& name, vt::OleColor fore, double points,
                        const QString& strFont) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setAlignment(Qt::AlignCenter);
  // A plain label doesn't paint its background, so the Window colour set below would not show
  // without this.
  l->setAutoFillBackground(true);
  QPalette pal = l->palette();
  pal.setColor(QPalette::Window, vt::ToQColor(0x404040));
  pal.setColor(QPalette::WindowText, vt::ToQColor(fore));
  l->setPalette(pal);
  QFont f(strFont);
  f.setPointSizeF(points);
  l->setFont(f);
  return l;
}

int GridHeight(const vt::FlexGrid& grd) {
  int h = 0;
  for (int r = 0; r < grd.Rows(); ++r) h += grd.RowHeight(r);
  return h + 60;
}

int GridWidth(const vt::FlexGrid& grd) {
  int w = 0;
  for (int c = 0; c < grd.Cols(); ++c) w += grd.ColWidth(c);
  return w + 60;
}

// All positions are in twips, and the first grid's height is used for both grids. With a height of
// 660 the grids start at 540 and 1230, labels and second grid both end at 1890, and the returned
// 1920 is where content below can begin.
int PlaceRaceHeader(QLabel& lblDate, QLabel& lblJyo, QLabel& lblRNumber, vt::FlexGrid& grdKaisai,
                    vt::FlexGrid& grdRace) {
  const int rowH = GridHeight(grdKaisai);
  lblDate.setGeometry(vt::TwipsRect(120, 540, 1260, rowH * 2 + 30));
  lblJyo.setGeometry(vt::TwipsRect(1380, 540, 1560, rowH * 2 + 30));
  lblRNumber.setGeometry(vt::TwipsRect(2940, 540, 780, rowH * 2 + 30));
  grdKaisai.setGeometry(vt::TwipsRect(3780, 540, GridWidth(grdKaisai), rowH));
  grdRace.setGeometry(vt::TwipsRect(3780, 570 + rowH, GridWidth(grdRace), rowH));
  return 600 + rowH * 2;
}

void SetNavigationButtons(QWidget& form, QPushButton& cmdSelect, QPushButton& cmdPrevios, QPushButton& cmdNext,
                          bool blnPrevios, bool blnNext) {
  // Focus is settled before any button is disabled, because Qt would otherwise move it off a
  // disabled button to a widget of its own choosing.
  QWidget* focused = form.focusWidget();
  if (blnPrevios || blnNext) {
    if (focused == &cmdPrevios && !blnPrevios) {
      // Enabled first, since a disabled widget can't take the focus.
      cmdNext.setEnabled(true);
      cmdNext.setFocus(Qt::OtherFocusReason);
    } else if (focused == &cmdNext && !blnNext) {
      cmdPrevios.setEnabled(true);
      cmdPrevios.setFocus(Qt::OtherFocusReason);
    }
  } else {
    cmdSelect.setFocus(Qt::OtherFocusReason);
  }
  cmdPrevios.setEnabled(blnPrevios);
  cmdNext.setEnabled(blnNext);
}

}  // namespace racewindow

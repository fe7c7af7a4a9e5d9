/*
 * Prepares what the editing dialogs share: a grid that its caller still has to fill, and a cell
 * editor whose events reach the dialog before the box itself.
 */
#include "predictview/yosoeditgrid.h"

#include <QLineEdit>
#include <QPalette>

#include "platform/flexgrid.h"

namespace basYosoCustomaize {

void BeginEditGrid(vt::FlexGrid& g, int intRows, int intCols, int intFixedRows, int intFixedCols,
                   int intScrollBars) {
  g.SetRedraw(false);
  g.SetRows(intRows);
  g.SetCols(intCols);
  g.SetFixedRows(intFixedRows);
  g.SetFixedCols(intFixedCols);
  g.SetScrollBars(intScrollBars);
  g.SetAllowSelection(false);
  g.SetEditable(true);
}

QLineEdit* NewCellEditor(QWidget* parent, QObject* filter) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QStringLiteral("txtEdit"));
  box->setFrame(false);
  // Room for a weight of 9999 as well as a time such as 6.00.
  box->setMaxLength(4);
  box->setAlignment(Qt::AlignCenter);
  QPalette white = box->palette();
  white.setColor(QPalette::Base, Qt::white);
  box->setPalette(white);
  box->installEventFilter(filter);
  box->hide();
  return box;
}

}  // namespace basYosoCustomaize

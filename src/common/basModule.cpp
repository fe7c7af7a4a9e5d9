#include "common/basModule.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "platform/ui.h"

namespace basModule {

void SelectTextBox(QLineEdit* box) {
  vt::DoEvents();
  box->setSelection(0, static_cast<int>(box->text().size()));
  box->setFocus(Qt::OtherFocusReason);
  vt::DoEvents();
}

void SelectTextBox(QAbstractSpinBox* box) {
  vt::DoEvents();
  box->selectAll();
  box->setFocus(Qt::OtherFocusReason);
  vt::DoEvents();
}

void CloseChildForms() {
  // The views close in the order they were made, whatever order the area
  // activates them in. A view closes the views that follow it (the race
  // card its series and odds), and each closing lets events run, which
  // deletes the windows closed so far: every window is re-checked before its
  // turn.
  QList<QPointer<QMdiSubWindow>> subs;
  const auto tops = QApplication::topLevelWidgets();
  for (QWidget* top : tops) {
    const auto areas = top->findChildren<QMdiArea*>();
    for (QMdiArea* area : areas) {
      const auto list = area->subWindowList(QMdiArea::CreationOrder);
      for (QMdiSubWindow* sub : list) subs.append(sub);
    }
  }
  for (const QPointer<QMdiSubWindow>& sub : subs) {
    if (sub.isNull() || sub->isHidden()) continue;  // closed by a view closed before it
    sub->close();
    vt::DoEvents();
  }
}

}  // namespace basModule

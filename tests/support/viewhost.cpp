#include "support/viewhost.h"

#include <QCoreApplication>
#include <QMdiArea>

namespace testsupport {

ViewHost::ViewHost() : area_(new QMdiArea(this)) {
  setCentralWidget(area_);
  resize(1280, 800);
  SetInstance(this);
  show();
  QCoreApplication::processEvents();
}

ViewHost::~ViewHost() {
  CloseViews();
  SetInstance(nullptr);
}

void ViewHost::CloseViews() {
  // A view closes the views that follow it: each is re-checked first.
  for (const QPointer<ChildForm>& f : ChildForm::GuardedForms()) {
    if (ChildForm::IsLoaded(f)) f->Unload();
  }
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace testsupport

#pragma once
// The main window as far as the views need one: a main window with an MDI
// client area that the views open in, recording the window-bar calls.
// Tests of a view make one before they open it.

#include <QMainWindow>
#include <QMdiArea>
#include <QStringList>

#include "common/childform.h"

namespace testsupport {

class TestHost : public QMainWindow, public ChildFormHost {
 public:
  TestHost() : area_(new QMdiArea(this)) {
    setCentralWidget(area_);
    resize(1280, 900);
    SetInstance(this);
    show();
  }
  ~TestHost() override { SetInstance(nullptr); }
  QMdiArea* MdiArea() const override { return area_; }
  void AddWindowList(ChildForm& f) override { listed << f.Tag(); }
  void RemoveWindowList(ChildForm& f) override { removed << f.Tag(); }
  void SetMenuToolBar() override {}
  bool EndUnload() const override { return false; }
  QWidget* MainWindow() override { return this; }

  QStringList listed, removed;

 private:
  QMdiArea* area_;
};

}  // namespace testsupport

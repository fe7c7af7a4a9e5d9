#pragma once
// The main window as far as the views need one: a main window with an MDI
// client area that the views open in, recording the window-bar calls.
// Tests of a view make one before they open it.

#include <QMainWindow>
#include <QMdiArea>
#include <QStringList>

#include "common/childform.h"
#include "support/testsession.h"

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
  // The session handed to each view made, as the shell hands its own: the
  // test's when it set one, else one of the settings as they stand then.
  std::shared_ptr<const prediction::Session> PredictionSession() const override {
    return session ? session : testsupport::StoredSession();
  }
  std::shared_ptr<const prediction::Session> session;

  QStringList listed, removed;

 private:
  QMdiArea* area_;
};

}  // namespace testsupport

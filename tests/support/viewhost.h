#pragma once
// ViewHost: a stand-in for the main window while a view is tested without
// it: a window with the client area that the views (ChildForm) show in. It
// keeps the window list (kind -> caption) as the views list and unlist
// themselves, and on destruction closes every view still open.
//
//   testsupport::ViewHost host;
//   frmShusohyo::ShowForm(lngRaceID);
//   EXPECT_EQ(host.listed.value(u"frmShusohyo"_s), u"出走表 : ..."_s);

#include <QMainWindow>
#include <QMap>
#include <QString>

#include "common/childform.h"
#include "support/testsession.h"

class QMdiArea;

namespace testsupport {

class ViewHost : public QMainWindow, public ChildFormHost {
 public:
  ViewHost();
  ~ViewHost() override;

  QMdiArea* MdiArea() const override { return area_; }
  void AddWindowList(ChildForm& frmForm) override { listed[frmForm.Tag()] = frmForm.windowTitle(); }
  void RemoveWindowList(ChildForm& frmForm) override { listed.remove(frmForm.Tag()); }
  void SetMenuToolBar() override {}
  bool EndUnload() const override { return false; }
  QWidget* MainWindow() override { return this; }
  // The session handed to each view made, as the shell hands its own: the
  // test's when it set one, else one of the settings as they stand then.
  std::shared_ptr<const prediction::Session> PredictionSession() const override {
    return session ? session : testsupport::StoredSession();
  }
  std::shared_ptr<const prediction::Session> session;

  // Closes every open view and deletes the closed ones.
  void CloseViews();

  QMap<QString, QString> listed;

 private:
  QMdiArea* area_;
};

}  // namespace testsupport

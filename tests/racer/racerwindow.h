#pragma once
// The racer data window under the main window, offscreen: the fixture's
// database, message boxes and opened pages recorded, and small views of
// any class that record the notices they receive.

#include <QCoreApplication>
#include <QStringList>
#include <QTest>

#include "app/mdiMain.h"
#include "common/basMenu.h"
#include "common/childform.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "platform/flexgrid.h"
#include "prediction/TheoryIni.h"
#include "racer/frmRacerData.h"
#include "racerfixture.h"

namespace racertest {

// A view of any class and kind that writes the notices it receives into a
// shared log as "kind call arguments".
class RecordingView : public ChildForm {
 public:
  RecordingView(const QString& name, const QString& tag, QStringList* log) : ChildForm(name, tag), log_(log) {
    setWindowTitle(tag);
    resize(200, 120);
  }
  static RecordingView& Open(const QString& name, const QString& tag, QStringList* log) {
    auto* v = new RecordingView(name, tag, log);
    v->ShowChild();
    return *v;
  }
  void UpdateMarkRacer(int intSenshuID, int intMark) override {
    *log_ << QStringLiteral("%1 mark %2 %3").arg(Tag()).arg(intSenshuID).arg(intMark);
  }
  void UpdateMemoRacer(int intSenshuID, const QString& strMemo) override {
    *log_ << QStringLiteral("%1 memo %2 %3").arg(Tag()).arg(intSenshuID).arg(strMemo);
  }

 private:
  QStringList* log_;
};

// The mouse over a grid's cell, and a click there (the cell must be on
// screen).
inline QPoint CellPoint(const vt::FlexGrid& g, int row, int col) {
  return g.CellRect(row, col).center() - g.viewport()->pos();
}
inline void MoveTo(vt::FlexGrid& g, int row, int col) { QTest::mouseMove(g.viewport(), CellPoint(g, row, col)); }
inline void ClickAt(vt::FlexGrid& g, int row, int col) {
  MoveTo(g, row, col);
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, CellPoint(g, row, col));
}

class RacerWindowTest : public RacerDbTest {
 public:
  // The open racer data window, or null.
  static frmRacerData* Window() {
    return dynamic_cast<frmRacerData*>(ChildForm::FindByTag(QStringLiteral("frmRacerData")));
  }
  static frmRacerData& Show(int intSenshuID, vt::Nullable<double> from = {}, vt::Nullable<double> to = {}) {
    frmRacerData::ShowForm(intSenshuID, from, to);
    QCoreApplication::processEvents();
    return *Window();
  }
  template <class T>
  static T* Child(const QString& name) {
    return Window()->findChild<T*>(name);
  }
  static vt::FlexGrid& Grid(const QString& name) { return *Child<vt::FlexGrid>(name); }
  // Closed views go once the events have run.
  static void Settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

 protected:
  void SetUp() override {
    RacerDbTest::SetUp();
    basData::strFolderDownload = Folder() + QStringLiteral("Download/");
    basData::strTheoryFile = Folder() + QStringLiteral("Theory.ini");
    basModule::LoadTheoryIni();
    frmMsgBox::SetHook([this](const QString& m, qint32, const QString&) {
      messages_ << m;
      return 1;
    });
    basMenu::SetShellHook([this](const QString& target) { opened_ << target; });
    main_ = new mdiMain;
    main_->show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    if (mdiMain* w = mdiMain::Instance()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmMsgBox::SetHook({});
    basMenu::SetShellHook({});
    RacerDbTest::TearDown();
  }

  mdiMain* main_ = nullptr;
  QStringList messages_;
  QStringList opened_;
};

}  // namespace racertest

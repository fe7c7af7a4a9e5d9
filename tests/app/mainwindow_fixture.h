#pragma once
// The main window in a sandboxed home, and small views that stand in for the
// program's views: a ChildForm of any class and kind that records what it is
// called with.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>
#include <QToolBar>
#include <utility>

#include "app/mdiMain.h"
#include "common/basMenu.h"
#include "common/childform.h"
#include "common/clsCommonDlg.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/raceschema.h"
#include "prediction/TheoryIni.h"
#include "prediction/YosoSettings.h"
#include "platform/ui.h"
#include "support/settings_sandbox.h"

class TestView : public ChildForm {
 public:
  TestView(const QString& name, const QString& tag, const QString& caption) : ChildForm(name, tag) {
    setWindowTitle(caption);
    resize(240, 160);
  }

  // The open view of the kind, or a new one, shown.
  static TestView& Open(const QString& name, const QString& tag, const QString& caption = QString()) {
    TestView& v = ChildForm::LoadForm<TestView>(tag, [&] {
      return new TestView(name, tag, caption.isEmpty() ? tag + QStringLiteral(" caption") : caption);
    });
    v.ShowChild();
    return v;
  }
  void Relist() { ListWindow(); }

  void ShowRefresh() override { calls << QStringLiteral("ShowRefresh"); }
  void SaveFile(const QString& strFileName, int intSaveType) override {
    calls << QStringLiteral("SaveFile %1 %2").arg(strFileName).arg(intSaveType);
  }
  void UpdateMarkRacer(int intSenshuID, int intMark) override {
    calls << QStringLiteral("UpdateMarkRacer %1 %2").arg(intSenshuID).arg(intMark);
  }
  void UpdateMarkMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange, int intMark) override {
    calls << QStringLiteral("UpdateMarkMB %1 %2 %3 %4 %5")
                 .arg(lngMBCode)
                 .arg(intJyo)
                 .arg(intNumber)
                 .arg(datChange)
                 .arg(intMark);
  }
  void UpdateMemoRacer(int intSenshuID, const QString& strMemo) override {
    calls << QStringLiteral("UpdateMemoRacer %1 %2").arg(intSenshuID).arg(strMemo);
  }
  void UpdateMemoMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange,
                    const QString& strMemo) override {
    calls << QStringLiteral("UpdateMemoMB %1 %2 %3 %4 %5")
                 .arg(lngMBCode)
                 .arg(intJyo)
                 .arg(intNumber)
                 .arg(datChange)
                 .arg(strMemo);
  }
  void Clear() override { calls << QStringLiteral("Clear"); }
  bool StillExecuting() const override { return executing; }

  QStringList calls;
  // While executing, a close request is refused and remembered, as the odds
  // view does during a fetch.
  bool executing = false;
  bool closeRequested = false;

 protected:
  bool Form_QueryUnload() override {
    if (!executing) return true;
    closeRequested = true;
    return false;
  }
};

// A view that leads others, as the race card leads the series and odds
// views and the motor/boat data view its history: its unload closes its
// followers, one by one, letting their closing run.
class LeadingView : public TestView {
 public:
  LeadingView(const QString& name, const QString& tag, QStringList followers)
      : TestView(name, tag, tag + QStringLiteral(" caption")), followers_(std::move(followers)) {}

  static void Open(const QString& name, const QString& tag, const QStringList& followers) {
    ChildForm::LoadForm<LeadingView>(tag, [&] { return new LeadingView(name, tag, followers); }).ShowChild();
  }

 protected:
  void Form_Unload() override {
    for (const QString& tag : followers_) {
      if (ChildForm* f = ChildForm::FindByTag(tag)) f->Unload();
      vt::DoEvents();
    }
  }

 private:
  QStringList followers_;
};

// The linked views a user typically has open: a race card with its series
// and odds, the motor data with its history (opened before their leaders'
// later views, so that a list of windows taken once meets them again).
inline void OpenLinkedViews() {
  LeadingView::Open(QStringLiteral("frmShusohyo"), QStringLiteral("frmShusohyo"),
                    {QStringLiteral("frmSetukan"), QStringLiteral("frmOdds")});
  TestView::Open(QStringLiteral("frmSetukan"), QStringLiteral("frmSetukan"));
  TestView::Open(QStringLiteral("frmOdds"), QStringLiteral("frmOdds"));
  LeadingView::Open(QStringLiteral("frmMotorBoatData"), QStringLiteral("frmMotorData"),
                    {QStringLiteral("frmMotorSenreki")});
  TestView::Open(QStringLiteral("frmMotorBoatSenreki"), QStringLiteral("frmMotorSenreki"));
}

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = sandbox_.Path(QStringLiteral("data/"));
    QDir().mkpath(folder_);
    basData::strFolderData = folder_;
    basData::strFolderDownload = folder_ + QStringLiteral("Download/");
    basData::strTheoryFile = folder_ + QStringLiteral("Theory.ini");
    basData::strDatabase = folder_ + QStringLiteral("DezaZavo.mdb");
    basData::strDatabaseSub.clear();
    basData::lngUseDatabase = 1;
    basData::intYosoMode = 0;
    basData::intYosoIndicator = 0;
    basData::intYosoTheory = 0;
    basModule::LoadTheoryIni();
    frmMsgBox::SetHook([this](const QString& m, qint32 b, const QString&) {
      messages_ << m;
      buttons_ << b;
      return vbOK;
    });
    basMenu::SetShellHook([this](const QString& target) { opened_ << target; });
  }
  void TearDown() override {
    CloseMain();
    frmMsgBox::SetHook({});
    basMenu::SetShellHook({});
    clsCommonDlg::SetHook({});
  }

  mdiMain& OpenMain() {
    main_ = new mdiMain;
    main_->show();
    QCoreApplication::processEvents();
    return *main_;
  }
  void CloseMain() {
    if (mdiMain* w = mdiMain::Instance()) {
      for (ChildForm* f : ChildForm::Forms()) {
        if (auto* v = dynamic_cast<TestView*>(f)) v->executing = false;
      }
      w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main_ = nullptr;
  }
  // The window bar's buttons of views: their captions in order.
  QStringList BarNames() const {
    QStringList names;
    const auto bar = main_->findChild<QToolBar*>(QStringLiteral("WindowBar"));
    const auto actions = bar->actions();
    for (qsizetype i = 3; i < actions.size(); ++i) names << actions[i]->text();
    return names;
  }
  QAction* BarButton(const QString& tag) const {
    const auto actions = main_->findChild<QToolBar*>(QStringLiteral("WindowBar"))->actions();
    for (QAction* a : actions) {
      if (a->objectName() == tag) return a;
    }
    return nullptr;
  }
  // The main toolbar's button of a key.
  QAction* MainButton(const QString& key) const {
    const auto actions = main_->findChild<QToolBar*>(QStringLiteral("MainBar"))->actions();
    for (QAction* a : actions) {
      if (a->objectName() == key) return a;
    }
    return nullptr;
  }

  SettingsSandbox sandbox_;
  QString folder_;
  mdiMain* main_ = nullptr;
  QStringList messages_;
  QList<qint32> buttons_;
  QStringList opened_;
};

// The main window with a new normal race database open.
class MainWindowDatabaseTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    raceschema::CreateRaceDatabase(basData::strDatabase, raceschema::kModeNormal);
    basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(basData::strDatabase, true);
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    basData::RaceDatabase.Close();
    basData::RaceDatabase = vt::Database();
  }
  // How many open views carry the tag.
  static int Count(const QString& tag) {
    int n = 0;
    for (ChildForm* f : ChildForm::Forms()) n += f->Tag() == tag ? 1 : 0;
    return n;
  }
};

#include "common/childform.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>
#include <array>

#include "platform/ui.h"

namespace {

ChildFormHost* g_host = nullptr;
// Every loaded view, in the order they were made.
QList<ChildForm*>& Registry() {
  static QList<ChildForm*> forms;
  return forms;
}

struct Kind {
  const char16_t* tag;
  const char16_t* name;
};

// The window kinds in the order of the window bar.
constexpr std::array<Kind, 23> kKinds = {{
    {u"frmKaisaiList", u"開催リスト"},
    {u"frmToday", u"本日のレース"},
    {u"frmShusohyo", u"出走表"},
    {u"frmSetukan", u"節間成績"},
    {u"frmOdds", u"オッズ"},
    {u"frmSeiseki", u"競走成績"},
    {u"frmMember", u"出場選手"},
    {u"frmMarker", u"マーク出走"},
    {u"frmRacerList", u"選手リスト"},
    {u"frmRacerData", u"選手情報"},
    {u"frmRacerSenreki", u"選手戦歴"},
    {u"frmMotorData", u"モーター情報"},
    {u"frmMotorSenreki", u"モーター戦歴"},
    {u"frmBoatData", u"ボート情報"},
    {u"frmBoatSenreki", u"ボート戦歴"},
    {u"frmRacerRancking", u"選手成績順位"},
    {u"frmMotorRancking", u"モーター成績順位"},
    {u"frmBoatRancking", u"ボート成績順位"},
    {u"frmAnalyze", u"レースデータ分析"},
    {u"frmAccount", u"予想結果分析"},
    {u"frmChoice", u"予想検索"},
    {u"frmMarkList", u"マーク設定リスト"},
    {u"frmMemoList", u"メモ設定リスト"},
}};

bool In(std::initializer_list<QStringView> list, const QString& name) {
  for (QStringView v : list) {
    if (v == name) return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------- host

ChildFormHost* ChildFormHost::Instance() { return g_host; }
void ChildFormHost::SetInstance(ChildFormHost* host) { g_host = host; }

void ChildFormHost::ShowStatusMessage(const QString& strText, int msec) {
  if (g_host == nullptr) return;
  if (auto* w = qobject_cast<QMainWindow*>(g_host->MainWindow())) w->statusBar()->showMessage(strText, msec);
}

// ---------------------------------------------------------------- view

ChildForm::ChildForm(const QString& strName, const QString& strTag) : name_(strName), tag_(strTag) {
  setObjectName(strName);
  // Made by the shell: the view predicts by the shell's session.
  if (ChildFormHost* host = ChildFormHost::Instance()) predictionSession_ = host->PredictionSession();
  Registry().append(this);
}

ChildForm::~ChildForm() { Registry().removeOne(this); }

QList<ChildForm*> ChildForm::Forms() {
  QList<ChildForm*> out;
  for (ChildForm* f : Registry()) {
    if (!f->unloaded_) out.append(f);
  }
  return out;
}

QList<QPointer<ChildForm>> ChildForm::GuardedForms() {
  QList<QPointer<ChildForm>> out;
  for (ChildForm* f : Forms()) out.append(f);
  return out;
}

bool ChildForm::Loaded(const ChildForm* form) {
  return form != nullptr && !form->unloaded_ && !form->closing_;
}

ChildForm* ChildForm::FindByTag(const QString& strTag) {
  for (ChildForm* f : Forms()) {
    if (f->tag_ == strTag) return f;
  }
  return nullptr;
}

ChildForm* ChildForm::ActiveForm() {
  if (g_host == nullptr) return nullptr;
  QMdiSubWindow* sub = g_host->MdiArea()->currentSubWindow();
  if (sub == nullptr) return nullptr;
  auto* f = qobject_cast<ChildForm*>(sub->widget());
  return f != nullptr && !f->unloaded_ ? f : nullptr;
}

void ChildForm::ShowChild() {
  if (g_host == nullptr) return;
  QMdiArea* area = g_host->MdiArea();
  const bool made = sub_ == nullptr;
  if (made) {
    // A view laid out by hand keeps the size it was given: its child window
    // is made that much larger than the view as its frame needs.
    const QSize designed = testAttribute(Qt::WA_Resized) ? size() : QSize();
    sub_ = area->addSubWindow(this);
    if (designed.isValid()) {
      sub_->resize(designed);
      if (sub_->layout() != nullptr) sub_->layout()->activate();
      sub_->resize(designed + (designed - size()));
    }
    if (!maxButton_) sub_->setWindowFlags(sub_->windowFlags() & ~Qt::WindowMaximizeButtonHint);
    // The title bar shows the view's own icon, or else the main window's.
    sub_->setWindowIcon(testAttribute(Qt::WA_SetWindowIcon) ? windowIcon()
                                                            : g_host->MainWindow()->windowIcon());
    sub_->setAttribute(Qt::WA_DeleteOnClose);
    sub_->installEventFilter(this);
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
      if (w != nullptr && w == sub_ && !unloaded_) Form_Activate();
    });
  }
  sub_->show();
  // Every view opens at the top-left corner of the client area, not where
  // the area would place it beside the views already open.
  if (made) sub_->move(0, 0);
  if (area->currentSubWindow() == sub_) {
    // Already the current child: activating it again raises no signal.
    Form_Activate();
  } else {
    area->setActiveSubWindow(sub_);
  }
  // Restored after its activation, which maximises it when the view active
  // before was maximised.
  if (sub_->isMinimized() || sub_->isMaximized()) sub_->showNormal();
  // A view made while the active one was maximised was maximised on showing,
  // before the move above: restored, it stands where the area would have put
  // it, beside the views open (far to the right with many open).
  if (made) sub_->move(0, 0);
  sub_->raise();
  setFocus(Qt::OtherFocusReason);
}

bool ChildForm::Yield() {
  const QPointer<ChildForm> self(this);
  vt::DoEvents();
  return IsLoaded(self);
}

bool ChildForm::Unload() {
  if (unloaded_) return true;
  if (sub_ != nullptr) return sub_->close();
  // Made but never shown: nothing is listed.
  if (!Form_QueryUnload()) return false;
  closing_ = true;
  Form_Unload();
  closing_ = false;
  unloaded_ = true;
  deleteLater();
  return true;
}

void ChildForm::ListWindow() {
  if (g_host != nullptr && !unloaded_) g_host->AddWindowList(*this);
}

void ChildForm::Form_Activate() {
  if (g_host == nullptr) return;
  g_host->AddWindowList(*this);
  g_host->SetMenuToolBar();
}

bool ChildForm::Form_QueryUnload() { return true; }
void ChildForm::Form_Unload() {}

bool ChildForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == sub_ && event->type() == QEvent::Close) subClosing_ = true;
  return QWidget::eventFilter(watched, event);
}

void ChildForm::closeEvent(QCloseEvent* event) {
  const bool throughSub = subClosing_;
  subClosing_ = false;
  if (unloaded_) {
    event->accept();
    return;
  }
  if (closing_) {
    // Asked again while its unload lets events run: the first close goes on.
    event->ignore();
    return;
  }
  if (!Form_QueryUnload()) {
    event->ignore();
    return;
  }
  closing_ = true;
  Form_Unload();
  closing_ = false;
  unloaded_ = true;
  if (g_host != nullptr) {
    g_host->RemoveWindowList(*this);
    g_host->SetMenuToolBar();
  }
  event->accept();
  if (!throughSub && sub_ != nullptr) {
    // Closed as a widget: its child window goes too (it cannot be closed
    // from inside this close).
    QMdiSubWindow* sub = sub_;
    QMetaObject::invokeMethod(
        sub, [sub] { sub->close(); }, Qt::QueuedConnection);
  }
}

void ChildForm::ShowRefresh() {}
void ChildForm::SaveFile(const QString&, int) {}
void ChildForm::UpdateMarkRacer(int, int) {}
void ChildForm::UpdateMarkMB(qint32, int, int, double, int) {}
void ChildForm::UpdateMarkRacer() {}
void ChildForm::UpdateMarkMB() {}
void ChildForm::UpdateMemoRacer(int, const QString&) {}
void ChildForm::UpdateMemoMB(qint32, int, int, double, const QString&) {}
void ChildForm::Clear() {}
bool ChildForm::StillExecuting() const { return false; }

qint32 ChildForm::ShownRaceID() const { return 0; }

// ---------------------------------------------------------------- kinds

int GetWindowOrder(const QString& strTag) {
  for (size_t i = 0; i < kKinds.size(); ++i) {
    if (QStringView(kKinds[i].tag) == strTag) return static_cast<int>(i) + 1;
  }
  return 0;
}

QString GetWindowKindName(const QString& strTag) {
  const int order = GetWindowOrder(strTag);
  return order == 0 ? QString() : QString::fromUtf16(kKinds[static_cast<size_t>(order - 1)].name);
}

int SaveTypeCount(const QString& strName) {
  if (strName == u"frmChoice") return 3;
  if (In({u"frmMember", u"frmMarker", u"frmRacerSenreki", u"frmMotorBoatSenreki", u"frmRacerRancking",
          u"frmMotorBoatRancking", u"frmAnalyze", u"frmMarkList", u"frmMemoList"},
         strName)) {
    return 2;
  }
  if (In({u"frmShusohyo", u"frmSeiseki", u"frmSetukan", u"frmRacerData", u"frmMotorBoatData", u"frmAccount"},
         strName)) {
    return 1;
  }
  return 0;
}

bool IsSavingClass(const QString& strName) { return SaveTypeCount(strName) > 0; }

// ---------------------------------------------------------------- notices

namespace ChildNotices {

void Send(std::initializer_list<QStringView> receivers, const std::function<void(ChildForm&)>& call) {
  // A receiver may close other views: each is checked before its call.
  for (const QPointer<ChildForm>& f : ChildForm::GuardedForms()) {
    if (!ChildForm::IsLoaded(f)) continue;
    if (In(receivers, f->Name())) call(*f);
  }
}

void RefreshPredictionWindows() {
  Send({u"frmShusohyo", u"frmSeiseki", u"frmOdds", u"frmToday"}, [](ChildForm& f) { f.ShowRefresh(); });
}

void RefreshAfterInput() {
  RefreshPredictionWindows();
  Send({u"frmSetukan"}, [](ChildForm& f) { f.ShowRefresh(); });
}

void ClearPredictionResults() {
  Send({u"frmAccount", u"frmChoice", u"frmToday"}, [](ChildForm& f) { f.Clear(); });
}

namespace {

// One walk over the loaded views: `call` on those of the listed classes,
// the argument-less `marker` on the marked-entries view.
void SendMark(std::initializer_list<QStringView> receivers, const std::function<void(ChildForm&)>& call,
              void (ChildForm::*marker)()) {
  for (const QPointer<ChildForm>& f : ChildForm::GuardedForms()) {
    if (!ChildForm::IsLoaded(f)) continue;
    if (In(receivers, f->Name())) {
      call(*f);
    } else if (f->Name() == u"frmMarker") {
      ((*f).*marker)();
    }
  }
}

}  // namespace

void SendRacerDataMark(int intSenshuID, int intMark) {
  SendMark(
      {u"frmMarkList", u"frmRacerList", u"frmRacerSenreki", u"frmRacerRancking", u"frmShusohyo",
       u"frmSeiseki", u"frmSetukan", u"frmMember", u"frmMotorBoatData", u"frmMotorBoatSenreki",
       u"frmMemoList"},
      [&](ChildForm& f) { f.UpdateMarkRacer(intSenshuID, intMark); },
      static_cast<void (ChildForm::*)()>(&ChildForm::UpdateMarkRacer));
}

void SendRacerDataMemo(int intSenshuID, const QString& strMemo) {
  Send({u"frmMemoList", u"frmShusohyo", u"frmSetukan", u"frmSeiseki"},
       [&](ChildForm& f) { f.UpdateMemoRacer(intSenshuID, strMemo); });
}

void SendMotorBoatDataMark(qint32 lngMBCode, int intJyo, int intNumber, double datChange, int intMark) {
  SendMark(
      {u"frmMarkList", u"frmMotorBoatSenreki", u"frmMotorBoatRancking", u"frmShusohyo", u"frmSetukan",
       u"frmSeiseki", u"frmMember", u"frmMemoList"},
      [&](ChildForm& f) { f.UpdateMarkMB(lngMBCode, intJyo, intNumber, datChange, intMark); },
      static_cast<void (ChildForm::*)()>(&ChildForm::UpdateMarkMB));
}

void SendMotorBoatDataMemo(qint32 lngMBCode, int intJyo, int intNumber, double datChange,
                           const QString& strMemo) {
  Send({u"frmMemoList", u"frmShusohyo", u"frmSetukan", u"frmSeiseki"},
       [&](ChildForm& f) { f.UpdateMemoMB(lngMBCode, intJyo, intNumber, datChange, strMemo); });
}

void SendMarkListRacer(int intSenshuID, int intMark) {
  SendMark(
      {u"frmRacerData", u"frmRacerList", u"frmRacerSenreki", u"frmRacerRancking", u"frmShusohyo",
       u"frmSeiseki", u"frmSetukan", u"frmMember", u"frmMotorBoatData", u"frmMotorBoatSenreki",
       u"frmMemoList"},
      [&](ChildForm& f) { f.UpdateMarkRacer(intSenshuID, intMark); },
      static_cast<void (ChildForm::*)()>(&ChildForm::UpdateMarkRacer));
}

void SendMarkListMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange, int intMark) {
  SendMark(
      {u"frmMotorBoatData", u"frmMotorBoatSenreki", u"frmMotorBoatRancking", u"frmShusohyo", u"frmSetukan",
       u"frmSeiseki", u"frmMember", u"frmMemoList"},
      [&](ChildForm& f) { f.UpdateMarkMB(lngMBCode, intJyo, intNumber, datChange, intMark); },
      static_cast<void (ChildForm::*)()>(&ChildForm::UpdateMarkMB));
}

void SendMemoListRacer(int intSenshuID) {
  Send({u"frmRacerData", u"frmShusohyo", u"frmSetukan", u"frmSeiseki"},
       [&](ChildForm& f) { f.UpdateMemoRacer(intSenshuID, QString()); });
}

void SendMemoListMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange) {
  Send({u"frmMotorBoatData", u"frmShusohyo", u"frmSetukan", u"frmSeiseki"},
       [&](ChildForm& f) { f.UpdateMemoMB(lngMBCode, intJyo, intNumber, datChange, QString()); });
}

}  // namespace ChildNotices

#pragma once
// The views and the main window.
//
// Every view of the program is a ChildForm: a child window in the main
// window's client area, at most one per window kind. The main window lists
// the open views in its window bar and Window menu, in a fixed order of
// kinds, and enables the commands that depend on the active view.
//
// Kind and class. A view's class name (`Name`) and its window kind (`Tag`)
// are the same text, except for the three motor/boat views, whose class
// shows either a motor or a boat: frmMotorBoatData is the kind frmMotorData
// or frmBoatData, frmMotorBoatSenreki frmMotorSenreki or frmBoatSenreki,
// frmMotorBoatRancking frmMotorRancking or frmBoatRancking. The window list
// works by kind; the notices below go by class, so both instances of a
// motor/boat view receive them.
//
// What a view does:
//   class frmShusohyo : public ChildForm {
//    public:
//     static void ShowForm(qint32 lngRaceID) {
//       frmShusohyo& f = ChildForm::LoadForm<frmShusohyo>(u"frmShusohyo"_s,
//                                                         [] { return new frmShusohyo; });
//       f.ShowChild();       // shown in the normal state, active
//       f.LoadRace(lngRaceID);
//       f.ListWindow();      // the caption now names the race
//     }
//     void ShowRefresh() override { ... }
//     void SaveFile(const QString& strFileName, int intSaveType) override { ... }
//    private:
//     frmShusohyo() : ChildForm(u"frmShusohyo"_s, u"frmShusohyo"_s) {}
//     void Form_Unload() override { /* close frmSetukan and frmOdds */ }
//   };
//
// ChildForm does the rest of the contract itself: on every activation it
// lists the view (AddWindowList) and sets the commands (SetMenuToolBar); on
// its unload, after Form_Unload, it unlists the view (RemoveWindowList) and
// sets the commands again; the closed view is deleted, so that the next
// LoadForm builds it afresh. Close a view with Unload() (or through its
// window's close box); the main window's "close all" does the same.
//
// Members called by name. ShowRefresh, SaveFile, the mark and memo notices
// and Clear are virtual members that do nothing here; a view overrides
// those its class receives. They are only ever called on the classes listed
// for them (ChildNotices below, the save command), so a view need not guard
// against the others. A view whose job runs in the progress dialog
// implements ProgressOwner (common/frmProgress.h) instead.

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>

class QMdiArea;
class QMdiSubWindow;
class ChildForm;
namespace prediction {
class Session;
}

// What the views need of the main window; the main window registers itself
// while it exists.
class ChildFormHost {
 public:
  virtual ~ChildFormHost() = default;

  // The main window while it exists, else null.
  static ChildFormHost* Instance();
  // Shows a note in the main window's status bar, for `msec` milliseconds
  // (0: until the next note); nothing without a main window.
  static void ShowStatusMessage(const QString& strText, int msec = 0);
  // The main window as a widget, the owner of dialogs and windows opened
  // outside a view; null without a main window.
  static QWidget* MainWidget() {
    ChildFormHost* host = Instance();
    return host != nullptr ? host->MainWindow() : nullptr;
  }

  // The client area that holds the views.
  virtual QMdiArea* MdiArea() const = 0;
  // Lists a view in the window bar (or updates its tooltip to the view's
  // caption), and presses its button when it is the active view.
  virtual void AddWindowList(ChildForm& frmForm) = 0;
  // Unlists a view.
  virtual void RemoveWindowList(ChildForm& frmForm) = 0;
  // Enables the commands that depend on the active view.
  virtual void SetMenuToolBar() = 0;
  // Set when the user closed the main window while a view was still
  // executing; that view closes the main window (MainWindow()->close())
  // once it has finished.
  virtual bool EndUnload() const = 0;
  virtual QWidget* MainWindow() = 0;
  // The prediction session the shell made from the method and model the
  // user chose: each view is handed it when it is made, and the shell hands
  // the open views a new one when the user chooses again.
  virtual std::shared_ptr<const prediction::Session> PredictionSession() const = 0;

 protected:
  static void SetInstance(ChildFormHost* host);
};

class ChildForm : public QWidget {
  Q_OBJECT

 public:
  ~ChildForm() override;

  const QString& Name() const { return name_; }
  const QString& Tag() const { return tag_; }

  // The prediction session the view predicts by: the shell's when the view
  // was made (null without a main window), or the one it was handed since.
  const std::shared_ptr<const prediction::Session>& PredictionSession() const { return predictionSession_; }
  // The shell hands on a new session (another method or model chosen): the
  // view predicts by it from its next showing (ShowRefresh).
  void HandPredictionSession(std::shared_ptr<const prediction::Session> session) {
    predictionSession_ = std::move(session);
  }

  // --- Finding and opening views ---

  // Every loaded view (made and not yet unloaded), in the order they were
  // made.
  static QList<ChildForm*> Forms();
  // The loaded view of a kind, null when none is loaded.
  static ChildForm* FindByTag(const QString& strTag);
  // The main window's active view (its current child), null when none.
  static ChildForm* ActiveForm();
  // The loaded views held through guarded pointers, for a loop whose steps
  // may close views (a view closes the views that follow it, and a closing
  // lets events run, which deletes closed windows): the loop re-checks each
  // view with IsLoaded before its turn.
  static QList<QPointer<ChildForm>> GuardedForms();
  // Whether a view held through a guarded pointer is still loaded: neither
  // deleted nor unloaded, nor in the middle of its unload.
  template <class T>
  static bool IsLoaded(const QPointer<T>& form) {
    return Loaded(form.data());
  }
  // The loaded view of the kind as a T, or a new one from `make` (a
  // function returning a new T, loaded but not shown).
  template <class T, class Make>
  static T& LoadForm(const QString& strTag, Make make) {
    if (auto* open = dynamic_cast<T*>(FindByTag(strTag))) return *open;
    return *make();
  }

  // Shows the view as a child window of the main window, in the normal
  // state (a minimised or maximised view is restored) and active. Its child
  // window is made on the first call, at the top-left corner of the client
  // area.
  void ShowChild();
  // Closes the view through its unload; false when it refused.
  bool Unload();
  QMdiSubWindow* SubWindow() const { return sub_; }

  // --- Members called by name ---

  // Computes and shows the view again with the prediction settings now in
  // force (frmShusohyo, frmSeiseki, frmOdds, frmSetukan).
  virtual void ShowRefresh();
  // Writes the view's contents to a file: 1 a text table, 2 CSV, 3 the
  // ticket list (frmChoice only) (the saving classes, IsSavingClass).
  virtual void SaveFile(const QString& strFileName, int intSaveType);
  // A racer's mark changed.
  virtual void UpdateMarkRacer(int intSenshuID, int intMark);
  // Some racer's mark changed (frmMarker, which re-reads its list).
  virtual void UpdateMarkRacer();
  // A motor's or boat's mark changed (MBCode 1 motor, 2 boat; venue, number,
  // use-start date as a day serial, mark). A motor/boat view ignores a
  // notice of the other MBCode.
  virtual void UpdateMarkMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange, int intMark);
  // Some motor's or boat's mark changed (frmMarker).
  virtual void UpdateMarkMB();
  // A racer's memo changed.
  virtual void UpdateMemoRacer(int intSenshuID, const QString& strMemo);
  // A motor's or boat's memo changed.
  virtual void UpdateMemoMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange,
                            const QString& strMemo);
  // Empties the results (frmAccount, frmChoice).
  virtual void Clear();
  // True while the view is inside work that must end before it (and the
  // main window) can close; the main window then defers its closing.
  virtual bool StillExecuting() const;
  // The race the view shows (its race ID), 0 for a view of no one race
  // (frmShusohyo, frmSeiseki, frmSetukan, frmOdds): the commands that offer
  // a race's racer, motor or boat start from the active view's.
  virtual qint32 ShownRaceID() const;

 protected:
  ChildForm(const QString& strName, const QString& strTag);

  // The motor/boat views set their kind from their MotorBoat property
  // before they are shown.
  void SetTag(const QString& strTag) { tag_ = strTag; }
  // Whether the view's child window offers a maximise button (it does
  // unless the view says otherwise before it is first shown).
  void SetMaxButton(bool blnMaxButton) { maxButton_ = blnMaxButton; }
  // Lets the waiting window events run in the middle of a load (a paint, a
  // queued 閉じる or Esc). False when the view was closed meanwhile: the load
  // then stops at once and touches no member, for the view may be deleted.
  [[nodiscard]] bool Yield();

  // Lists the view again, so that its window-bar button's tooltip follows
  // the caption (after loading another race, racer, motor or boat).
  void ListWindow();

  // The view became the active child. The base lists the view and sets the
  // commands; an override calls it.
  virtual void Form_Activate();
  // A request to close: false keeps the view open (for instance while it
  // fetches, remembering to close afterwards).
  virtual bool Form_QueryUnload();
  // The view closes: close the views that depend on it here.
  virtual void Form_Unload();

  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static bool Loaded(const ChildForm* form);

  QString name_;
  QString tag_;
  std::shared_ptr<const prediction::Session> predictionSession_;
  QMdiSubWindow* sub_ = nullptr;
  bool maxButton_ = true;
  bool subClosing_ = false;  // the close came through the child window
  bool closing_ = false;     // inside its unload
  bool unloaded_ = false;
};

// The window kinds in the order of the window bar (1..22); 0 for any other
// text.
int GetWindowOrder(const QString& strTag);
// The name of a kind on the window bar ("出走表"); "" for any other text.
QString GetWindowKindName(const QString& strTag);
// Whether views of the class can save their contents (the command
// "データをファイルに保存"), and how many save types they offer: 3 for
// frmChoice (text, CSV, ticket list), 2 for the lists that also write CSV,
// 1 for the rest (text), 0 for a class that cannot save.
bool IsSavingClass(const QString& strName);
int SaveTypeCount(const QString& strName);

// The notices between views. Each sends to the open views whose class is in
// its fixed list of receivers, in the order the views were made; views that
// are not open receive nothing. Senders send after their own change is
// stored.
namespace ChildNotices {

// The member `call` on every loaded view whose class is one of `receivers`.
void Send(std::initializer_list<QStringView> receivers, const std::function<void(ChildForm&)>& call);

// ShowRefresh to the race card, results, odds views and the race day's
// board (a prediction selector changed).
void RefreshPredictionWindows();
// ShowRefresh to the race card, results, odds views and the board, then to
// the series view (pre-race data was saved).
void RefreshAfterInput();
// Clear to the back-test and prediction-search views and the race day's
// board (the prediction settings changed).
void ClearPredictionResults();

// The mark and memo notices. Four windows change marks and memos; each of
// their routines announces one changed item, after its row is committed,
// through its own routine here, which reaches the open views of a fixed
// list of classes (never the sender's own class, which updates itself
// directly) in the order the views were made. The mark routines also call
// the argument-less notice of an open frmMarker (it re-reads its list).
// Arguments are the new state as stored: mark 0 is no mark, "" no memo;
// MBCode 1 motor, 2 boat; datChange the use-start date as a day serial.
//
// frmRacerData: its mark and its memo.
void SendRacerDataMark(int intSenshuID, int intMark);
void SendRacerDataMemo(int intSenshuID, const QString& strMemo);
// frmMotorBoatData: its mark and its memo.
void SendMotorBoatDataMark(qint32 lngMBCode, int intJyo, int intNumber, double datChange, int intMark);
void SendMotorBoatDataMemo(qint32 lngMBCode, int intJyo, int intNumber, double datChange,
                           const QString& strMemo);
// frmMarkList: a racer's or a motor's/boat's mark.
void SendMarkListRacer(int intSenshuID, int intMark);
void SendMarkListMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange, int intMark);
// frmMemoList: a racer's or a motor's/boat's memo deleted (sent as "").
void SendMemoListRacer(int intSenshuID);
void SendMemoListMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange);

}  // namespace ChildNotices

#pragma once
// mdiMain: the program's one main window, a multiple-document frame whose
// client area holds every view (ChildForm). Above the client area stand
// three bars, each a tool bar of its own that the user can move, hide and
// show: the menu bar ("MenuBar"), the main toolbar with the three prediction
// selectors ("MainBar") and the window bar listing the open views
// ("WindowBar"); below it the status bar. Their layout and the window's
// placement are kept in the registry key `Window`.
//
// Every menu item, toolbar button and window-bar button carries a command
// key, which ExecuteMenu turns into its action. Closing the window writes
// the prediction-settings file, the registry options, the bar layout and the
// placement, then closes the views and the database; while a view is still
// executing, the close is deferred (EndUnload) until that view closes the
// main window again.

#include <QMainWindow>
#include <QString>
#include <memory>
#include <optional>

#include "common/childform.h"
#include "prediction/yosomode.h"

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMdiArea;
class QMenuBar;
class QToolBar;
class clsBet;

namespace vt {
class PopupMenu;
}

class mdiMain : public QMainWindow, public ChildFormHost {
  Q_OBJECT

 public:
  // Builds and loads the window (not yet shown): placement, menus, bars,
  // the state of ToolDBUse, the theory list with the prediction selectors at
  // their defaults, the status bar. A registry value that cannot be read
  // raises (start-up reports it).
  mdiMain();
  ~mdiMain() override;

  // The main window while it exists, else null.
  static mdiMain* Instance();

  // --- The views (ChildFormHost) ---
  QMdiArea* MdiArea() const override { return mdiArea_; }
  void AddWindowList(ChildForm& frmForm) override;
  void RemoveWindowList(ChildForm& frmForm) override;
  void SetMenuToolBar() override;
  bool EndUnload() const override { return blnEndUnload_; }
  QWidget* MainWindow() override { return this; }
  // The one prediction session, of the method, indicator or theory and
  // model the user chose.
  std::shared_ptr<const prediction::Session> PredictionSession() const override { return session_; }
  // Makes the session anew from what is chosen now (the selectors, the
  // model in force, the prediction settings) and hands it to every open
  // view; they show by it from their next refresh.
  void RenewSession();

  // --- Commands ---
  // Runs the command of a key: a window kind ("frm...") brings that view to
  // the front; a key without an action does nothing. A failure is reported
  // here.
  void ExecuteMenu(const QString& strItemKey);
  // The menus (their items carry the command keys).
  vt::PopupMenu& Menu() { return *menu_; }
  // ToolDBUse: enabled when an eve-edition database is set, checked (its
  // button pressed) while it is in use.
  void SetMenuDBChange();

  // Status bar panel 2: "前夜版データベース" when the eve-edition database is
  // in use, else "通常データベース".
  void PrintStatusBar();

  // --- Prediction selectors ---
  // Refills the theory list (" (自動選択)", the registered theories, the
  // built-in ones) and resets the three selectors to the defaults of the
  // prediction-settings file; the open prediction views refresh once.
  void AddTheoryList();
  // After the prediction settings were confirmed: refills the theory list
  // and keeps the method, indicator and theory chosen, except where the
  // dialog changed the default method or indicator (given as they were
  // before it, with the theory chosen then), which then take the new
  // default; when the theory chosen was deleted in the dialog, all three
  // start again from the defaults (AddTheoryList). The open prediction
  // views refresh once.
  void KeepTheoryList(qint16 intOldDefaultMode, qint16 intOldDefaultIndicator, qint16 intOldTheory);
  // Start-up: chooses a method in the method list (none: clears it).
  void SelectYosoMode(std::optional<prediction::Mode> mode);

  // The betting site's link: made by the first LinkBet, released when the
  // window closes (before the database).
  std::unique_ptr<clsBet> BrowserBet;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RestoreWindowPlacement();
  void SaveWindowPlacement();
  void BuildMainMenu();
  void BuildToolbars();
  void RestoreToolbarLayout();
  void SaveToolbarLayout();
  void BuildWindowMenu();
  void RefreshPredictionWindows();
  std::shared_ptr<const prediction::Session> session_;
  void FillTheoryList();
  void ArrangeIcons();
  // Whether a point of the client area lies on a view.
  bool OverView(const QPoint& pos) const;
  void ShowHelp();
  // ToolDBUse: switches between the normal and the eve-edition database:
  // every view is closed, the other file is checked and opened, the menu,
  // toolbar and status bar follow, the user is told, and the vendor's server
  // is asked for the data of the database now in use. A file that fails its
  // check leaves the database in use as it was.
  void SwitchDatabaseCommand();
  // ToolOption: the options dialog (frmOption), which opens another database
  // itself when the database in use changed; then the menu, toolbar and
  // status bar follow and, after such a change, the vendor's server is asked
  // for the data of the database now in use (basMenu::DownloadDataCommand).
  void OptionCommand();
  // LinkBet: the betting site's top page, through the window's one clsBet
  // (made on first use).
  void OpenBetCommand();
  // A check item of the Window menu: the inverted state, also as its mark.
  bool InvertCheck(const QString& strKey, bool blnState);

  void cboYosoMode_Click();
  // The learned method chosen without a model in force predicts as the
  // soft one. Without a model file a message says so, the first time only;
  // a file that could not be read was reported when it was read.
  void CheckLearnModel();
  void cboYosoIndicator_Click();
  void cboYosoTheory_Click();

  // The window bar's buttons of views (after its three fixed ones).
  QList<QAction*> ViewButtons() const;
  QAction* MainButton(const QString& strKey) const;

  QMdiArea* mdiArea_ = nullptr;
  vt::PopupMenu* menu_ = nullptr;
  QMenuBar* mnuBar_ = nullptr;
  QToolBar* tbrMenu_ = nullptr;
  QToolBar* tbrMain_ = nullptr;
  QToolBar* tbrWindow_ = nullptr;
  QActionGroup* grpWindows_ = nullptr;
  QAction* btnWindowCascade_ = nullptr;
  QAction* btnWindowClose_ = nullptr;
  QAction* btnIndicator_ = nullptr;
  QAction* btnTheory_ = nullptr;
  QComboBox* cboYosoMode_ = nullptr;
  bool blnBuilt_ = false;             // the constructor has finished
  bool blnLearnNoticeShown_ = false;  // the learned method's notice of no model
  QComboBox* cboYosoIndicator_ = nullptr;
  QComboBox* cboYosoTheory_ = nullptr;
  QLabel* lblPanel1_ = nullptr;
  QLabel* lblPanel2_ = nullptr;

  bool blnEndUnload_ = false;
  bool blnGuard_ = false;  // a change of method is being handled
  // The mode chosen in the method list (none: nothing chosen yet).
  std::optional<prediction::Mode> chosenMode_;
  bool blnClosed_ = false;  // the closing sequence has run
  // The order of the two bars as last laid out (true: the window bar's row
  // first) and whether they stand on separate rows.
  bool blnWindowFirst_ = false;
  bool blnNewRow_ = true;
};

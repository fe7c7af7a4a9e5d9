#pragma once
// frmOdds: the odds window of the race shown on the race card (kind
// "frmOdds", at most one). The race card opens it ("オッズ") and, while the
// link option blnChildOdds is on, makes it follow the race it loads; closing
// the race card closes it.
//
// It fetches the official site's odds pages (odds/oddssession.h), or shows
// a past race's final odds stored in the race database without asking the
// site, shows them in one of four views with highlights (odds/oddsviews.h)
// or, in the fifth view "期待値", the value of every ticket: the race card's
// prediction's chance times the odds (odds/oddsvalue.h), or, chosen in
// "確率", the chance of the prediction and the market combined with the
// odds shown (prediction/combinedlive.h; the view says which it uses, and
// why not the combined one when it cannot be had); lets the user pick
// tickets into the program-wide ticket list by clicking odds cells (left: a
// distribution target, right: not) or through "投票選択" (the predicted
// tickets, or those whose value reaches the threshold of the options), and
// opens the stake calculator for that list ("投票計算"). Its last tab in
// every view, "予想根拠", shows why the learned prediction rates the boats
// as it does (racecard/shusohyoexplain.h).
//
// After every completed fetch it keeps what it shows in the race database:
// odds before the close as the race's last live odds (replacing those kept
// before), the final odds in the final store, which the window then shows
// without asking the site. A write that fails leaves the odds shown and is
// reported once while the window is open.
//
// Three timers: the timed refresh (60, 120 or 180 s by intOddsInterval, or
// none; it stops for the race once page 1 shows the final odds, and never
// starts for stored final odds), the countdown to the betting deadline (2 s)
// and deferred work (1 s): a race asked for during a fetch, and the stake
// calculator, which opens once no fetch runs. While a fetch runs (StillExecuting) the window stays alive; a
// change of race, its close, the main window's close and the calculator
// wait for the fetch, which they stop.

#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "common/childform.h"
#include "odds/oddslayouts.h"
#include "odds/oddssession.h"
#include "odds/oddsticket.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTabBar;
class QTimer;

namespace vt {
class FlexGrid;
class PopupMenu;
class VbError;
}  // namespace vt

class frmOdds : public ChildForm {
  Q_OBJECT

 public:
  // The open odds window, null when none is open.
  static frmOdds* Instance();
  // Shows the odds of a race: the race shown only comes forward; during a
  // fetch the race waits for it; otherwise the ticket list is emptied and
  // the race is fetched (the window opens first when it is not open). A
  // first fetch that cannot reach the site (or gets no page from it) leaves
  // the window open without odds, its status saying so, to be fetched again
  // by 表示更新; any other failure is reported and closes the window.
  static void ShowForm(qint32 lngRaceID);

  // Redraws the view (new predicted tickets), unless a fetch runs.
  void ShowRefresh() override;
  bool StillExecuting() const override { return session_.StillExecuting; }
  // Copies the current odds of every ticket of the list into it.
  void UpdateBetOdds();
  // An item of the "投票選択" menu.
  void pmuPopupMenu_Click(int ItemNumber);

  qint32 OddsRaceID() const { return session_.lngOddsRaceID; }
  qint32 ShownRaceID() const override { return session_.lngOddsRaceID; }
  // The window shows no odds of its race: none stored, and no fetch read a
  // page (the site could not be reached; its status line says so).
  bool ShowsNoOdds() const {
    if (session_.blnStoredOdds) return false;
    if (session_.blnKindsRead.any()) return false;
    return true;
  }

  // The stake calculator, which the window opens for its race and the
  // final-odds flag (modal: returns when it closes), and closes when a timed
  // refresh fails: frmBet, unless a test gives others (empty functions
  // restore frmBet).
  using BetFormShow = std::function<void(qint32 lngRaceID, bool blnKakutei)>;
  using BetFormUnload = std::function<void()>;
  static void SetBetForm(BetFormShow show, BetFormUnload unload);

 protected:
  // During a fetch the close waits for it (which it stops); the ticket list
  // outlives the window.
  bool Form_QueryUnload() override;

 private:
  frmOdds();

  void InitForm();
  void LoadRace(qint32 lngRaceID);
  void SetOddsGrid();
  void PrintOdds();
  // The chances the values are of (the choice of cboChances), and the
  // view's text of them.
  void LoadChances();
  // The table of why the learned prediction rates the boats as it does, or
  // the notice that it shows only then.
  void ShowExplain();
  // The last tab, "予想根拠", is the one shown.
  bool ExplainTabShown() const;
  // A fetch that could not reach the site (or had no answer from it) leaves
  // the window as it is and says so; true when `e` was such a failure.
  bool FetchFailed(const vt::VbError& e);
  // A fetch that reached the site, or another race: the failures told are
  // forgotten.
  void ClearFetchFailure();
  // The fit of the live weights of a race's month (combined::LiveFit): its
  // reading runs from the event loop with the window's events let run, its
  // fit on a worker that tmrLiveFit polls; 中止 (cmdStopFit) stops it.
  void StartLiveFit(double datDay, const prediction::PredictionMethod& method);
  void RunLiveFit();
  void ShowLiveFit();
  void EndLiveFit(const QString& strDeclined);
  void tmrLiveFit_Timer();
  // Ends a run's caller: true when the window (or the main window) closed.
  bool CloseAfterRun();
  // Keeps the odds of a completed fetch in the race database (the last
  // live odds of the race, or its final odds); a failure is reported once.
  void KeepOdds();
  void SetStatusCell(int intCol, const QString& strText);
  // The status line after a run that completed: what page 1 said when it
  // showed no odds (none yet, or the race cancelled), else nothing.
  void ShowRunStatus();
  void SetViewMode(int intIndex);
  void SetHighlight(int intIndex);

  void cboViewMode_Click();
  void cboHighlight_Click();
  void cboChances_Click();
  void tabOdds_Click();
  void cmdShusohyo_Click();
  void cmdRefresh_Click();
  void cmdSelect_Click();
  void cmdDistribute_Click();
  void tmrDownload_Timer();
  void tmrLimit_Timer();
  void tmrProcedure_Timer();
  void grid_MouseUp(vt::FlexGrid* grd, odds::OddsGrid grid, int Button);

  odds::OddsSession session_;
  odds::OddsCellMaps maps_;
  odds::OddsGrids grids_;
  std::array<QString, 6> strSenshuName_;
  qint32 lngNextRaceID_ = 0;
  bool blnUnloadRequest_ = false;
  bool blnBetRequest_ = false;
  bool blnKeepFailed_ = false;
  double datLastRefresh_ = 0;
  int intLastViewMode_ = 0;

  QPushButton* cmdShusohyo_ = nullptr;
  QPushButton* cmdRefresh_ = nullptr;
  QPushButton* cmdSelect_ = nullptr;
  QPushButton* cmdDistribute_ = nullptr;
  QPushButton* cmdClose_ = nullptr;
  QLabel* lblViewMode_ = nullptr;
  QComboBox* cboViewMode_ = nullptr;
  QLabel* lblHighlight_ = nullptr;
  QComboBox* cboHighlight_ = nullptr;
  // The value view's chances: the prediction's or the combined ones, in
  // place of the highlight, which the view has not; and what it uses.
  QLabel* lblChances_ = nullptr;
  QComboBox* cboChances_ = nullptr;
  QLabel* lblChancesStatus_ = nullptr;
  QTabBar* tabOdds_ = nullptr;
  std::array<QFrame*, 6> fraContainer_{};
  QTimer* tmrDownload_ = nullptr;
  QTimer* tmrLimit_ = nullptr;
  QTimer* tmrProcedure_ = nullptr;
  QTimer* tmrLiveFit_ = nullptr;
  QPushButton* cmdStopFit_ = nullptr;
  QFrame* fraExplain_ = nullptr;
  vt::FlexGrid* grdExplain_ = nullptr;
  QLabel* lblExplain_ = nullptr;
  QLabel* lblExplainUnit_ = nullptr;
  // What went wrong with the last fetch: empty after one that succeeded.
  QLabel* lblOddsStatus_ = nullptr;
  // The fetches of the race that failed in a row.
  int intFetchFailures_ = 0;
  std::shared_ptr<combined::LiveFit> liveFit_;
  vt::PopupMenu* pmuPopupMenu_ = nullptr;
};

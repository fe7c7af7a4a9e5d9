#pragma once
// frmToday: the race day's board "本日のレース", every race of today (by the
// program's clock) in one grid in the order of its betting close (see
// raceday/board.h for what a row shows), the venue and grade filters above
// it, the day's tally and a status line below; it opens on the race whose
// betting closes next (ShowNextToClose). A click on a column header sorts
// by it, lowest first, but the chances, values and returns highest first (a
// second click turns the order round), an arrow marking the column; the
// race list follows the filters. The filters and the order are kept in the
// settings store for the next session. A double click on a race opens, by
// the column clicked: the
// stake calculator with the race's listed tickets (期待値上位, 期待値,
// 買い目, 的中), the odds window (オッズ), else the race card. The minutes left
// follow the clock every 20 seconds. Resting the mouse on 予想不可 shows
// why the race could not be predicted.
//
// A line above the grid says what the values are of: the prediction
// combined with each race's latest odds where the combination with the
// market has weights for the day's predictions (the オッズ cell of such a
// race saying ＋市場 after the odds' time), else the prediction alone and
// why. Weights not kept yet (by the session, or beside the database by an
// earlier one) are fitted off the board's thread (combined::LiveFit), the
// line telling the progress, and the day is read again when they are.
//
// The board, its schedule and the odds window opened from it show one
// prediction of each race, the one the day's owner of predictions
// (raceday/dayprediction.h) holds: a reading of the day predicts again only
// the races whose inputs changed, and a change of the prediction in force
// (the selector, the model) predicts the day again once.
//
// The day's schedule (raceday/schedulerunner.h) keeps the board up to date:
// the board makes it when it opens, through the maker the program installs
// (SetScheduleMaker; without one the board only reads the database), and
// owns it. Its status line is the board's (SetStatusText: what it does and
// what next, and while requests fail the last failure, how many in a row
// and since when, with no message box), the day is read
// again once after the changes it reports (RefreshRaces, when the events run
// next: a burst of changes costs one reading), the 一時停止 button pauses and resumes it
// (Paused, PauseChanged), オッズ監視 picks the chosen race for the live odds
// whatever its prediction shows, and closing the board stops it (Closing). A
// day that cannot be read, or a schedule stopped on a database that cannot be
// read or written (Failed), is told once and closes the board. At most
// one board is open (kind "frmToday").

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "common/childform.h"
#include "prediction/combinedlive.h"
#include "raceday/board.h"
#include "raceday/schedulerunner.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace raceday {
class DayPredictions;
}

namespace vt {
class FlexGrid;
class VbError;
}  // namespace vt

class frmToday : public ChildForm {
  Q_OBJECT

 public:
  static constexpr const char16_t* kTag = u"frmToday";

  // The open board, null when none is open.
  static frmToday* Instance();
  // Opens the board of today (or brings it forward) and reads its races; a
  // failure is reported and closes it.
  static void ShowForm();
  // At start: opens the board when the database in use holds races of
  // today; true when it did.
  static bool OpenAtStart();

  // Makes the schedule of the day `datDay` for the board `parent`.
  using ScheduleMaker = std::function<raceday::ScheduleRunner*(double datDay, QObject* parent)>;
  // The maker of the boards opened from now on; empty: none.
  static void SetScheduleMaker(ScheduleMaker maker);
  // The schedule the board owns; null without a maker.
  raceday::ScheduleRunner* Schedule() const { return schedule_; }

  // The line above the grid: what the values are of.
  QString ValuesText() const;

  // The schedule's line: what it does now and what next.
  void SetStatusText(const QString& strText);
  QString StatusText() const;
  // Reads the day again (the rows of `lngRaceIDs` changed; empty: any),
  // keeping the sort, the filters and the selected race.
  void RefreshRaces(const std::vector<qint32>& lngRaceIDs = {});
  // The minutes left and the closes by the clock, without reading the day.
  void RefreshClock();
  bool Paused() const;
  // The races picked by オッズ監視.
  const std::set<qint32>& Watched() const { return watched_; }

  const board::Board& Data() const { return board_; }
  // How many times the board has read its day.
  int DayReads() const { return intDayReads_; }
  vt::FlexGrid& Grid() const { return *grdRaces_; }

  // The day's owner of predictions: the board shows what it holds, the
  // schedule predicts through it, the odds window opened from the board
  // values by it.
  const raceday::DayPredictions* Predictions() const { return predictions_.get(); }

  // Reads the day again on a change of the prediction selector or of
  // pre-race data: the races whose inputs changed, or every race when the
  // prediction in force changed, are predicted again.
  void ShowRefresh() override;
  // The prediction's settings changed: every race is predicted again.
  void Clear() override;

 signals:
  void PauseChanged(bool blnPaused);
  void Closing();

 protected:
  void Form_Unload() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  frmToday();

  void LoadDay();
  // Selects the race whose betting closes next and brings it into view
  // (the board opens on it, not on the first race of the day).
  void ShowNextToClose();
  void StartSchedule();
  // The day cannot be read, or the schedule stopped on the database: says
  // why once and closes the board.
  void GiveUp(const vt::VbError& error);
  void FillFilters();
  // Fills the grid with the rows of the filters in the order chosen, the
  // selected race kept; `blnKeepView`: the grid stays scrolled where the
  // user left it (a new reading of the day, the clock), else the selected
  // race is brought into view.
  void ShowRows(bool blnKeepView = false);
  void SortBy(int intColumn);
  qint32 SelectedRaceID() const;
  void OpenRace(qint32 lngRaceID, int intColumn);

  void grdRaces_MouseUp();
  void grdRaces_DblClick();
  // The weights the board values by: those the session keeps, but none
  // (and why) for the predictions whose fit gave none.
  std::optional<combined::LiveModel> Weights(double datDay, const prediction::PredictionMethod& method) const;
  // The weights of the combination the day's predictions ask for, when
  // the session keeps none: fitted off the board's thread.
  void StartFit();
  void RunFit();
  void tmrFit_Timer();
  void ShowValues();
  void cmdPause_Click();
  void cmdWatch_Click();
  // The オッズ監視 button follows the selected race.
  void ShowWatch();

  QPushButton* cmdShusohyo_ = nullptr;
  QPushButton* cmdOdds_ = nullptr;
  QPushButton* cmdBet_ = nullptr;
  QPushButton* cmdRefresh_ = nullptr;
  QPushButton* cmdPause_ = nullptr;
  QPushButton* cmdWatch_ = nullptr;
  QPushButton* cmdClose_ = nullptr;
  QComboBox* cboJyo_ = nullptr;
  QComboBox* cboGrade_ = nullptr;
  vt::FlexGrid* grdRaces_ = nullptr;
  QLabel* lblTally_ = nullptr;
  QLabel* lblStatus_ = nullptr;
  QLabel* lblValues_ = nullptr;
  QTimer* tmrClock_ = nullptr;
  QTimer* tmrFit_ = nullptr;
  // The fit of the weights under way, and why the last one gave none (for
  // the predictions of `declinedFor_`; empty: none declined).
  std::shared_ptr<combined::LiveFit> fit_;
  QString strDeclined_;
  prediction::PredictionMethod declinedFor_;

  QPointer<raceday::ScheduleRunner> schedule_;
  bool blnRefreshDue_ = false;  // a change of the schedule has the day read again
  bool blnGivenUp_ = false;     // a failure was told: the board is closing
  std::set<qint32> watched_;
  board::Board board_;
  std::shared_ptr<raceday::DayPredictions> predictions_;
  std::vector<board::BoardRow> shown_;  // the rows in the grid, in its order
  int intSortColumn_ = board::kColShimekiri;
  bool blnAscending_ = true;
  // The filters of the last session, taken when the lists are first filled.
  int intSavedJyo_ = 0;
  int intSavedGrade_ = 0;
  int intDayReads_ = 0;
};

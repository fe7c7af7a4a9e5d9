#pragma once
// ScheduleRunner: the race day's run as an object a window owns (the board
// "本日のレース"): it carries out the day's schedule (raceday/dayrun.h) in the
// window's event loop, each request when it is due by the program's clock,
// and says what it does.
//
//   auto* runner = new raceday::ScheduleRunner(basData::RaceDatabase, vt::Today(), settings, this);
//   connect(runner, &raceday::ScheduleRunner::RaceChanged, this, &Board::OnRaceChanged);
//   connect(runner, &raceday::ScheduleRunner::StatusChanged, status, &QLabel::setText);
//   runner->Start();                    // loads the day, then runs
//   runner->Pause(); runner->Start();   // 一時停止, 再開
//
// A request lets the window's events run while it waits for the site (the
// transfer's own event loop): the runner may be paused, stopped or deleted
// meanwhile. Deleting it (the window closing) stops the run: the request
// under way is given up and nothing more is asked; no signal comes after.
//
// A request that finds the database unusable (it cannot be read or
// written) stops the run, which then says why once (Failed): it runs from
// the timer, and nothing above it could report it.

#include <QObject>
#include <QString>
#include <memory>

#include "platform/dbengine.h"
#include "platform/vberror.h"
#include "raceday/dayrun.h"

class QTimer;

namespace raceday {

class ScheduleRunner : public QObject {
  Q_OBJECT

 public:
  ScheduleRunner(vt::Database db, double datDay, DayRunSettings settings, QObject* parent = nullptr);
  ~ScheduleRunner() override;

  // Loads the day the first time (RaceChanged for each race predicted),
  // then runs what is due and waits for the next; after Pause, goes on.
  void Start();
  // No request is started until Start; the one under way ends.
  void Pause();
  // Gives up the request under way; nothing more is asked.
  void Stop();
  bool Paused() const { return paused_; }
  bool Stopped() const { return stopped_; }
  // A request is under way.
  bool Busy() const { return busy_; }

  // "取得中: 桐生 7R 直前情報、次: 桐生 8R オッズ(10分前) 10:30", "一時停止中 ..."
  QString StatusText() const;
  // The day as it stands: its races (State), each one's chances, method,
  // tickets and odds time.
  const DayRun& Run() const { return *run_; }
  // The day's owner of predictions the run predicts through; the board
  // gives its own before Start, so that it and the run hold one prediction
  // of each race.
  void UsePredictions(std::shared_ptr<DayPredictions> predictions) {
    run_->UsePredictions(std::move(predictions));
  }
  // A race the user picks has its live odds taken at every mark; the status
  // line says what comes next now.
  void SetPicked(qint32 lngRaceID, bool blnPicked);

  // Runs the request due now, if any, and sets the timer for the next (the
  // timer calls it; a test that moves the clock calls it too). The timer
  // is single-shot, set for when the next request is due (looked at again
  // at least every 30 seconds), and set anew whenever the schedule changes
  // (a request run, a race picked, a pause ended).
  void Tick();

 signals:
  // A race (0: the day) changed: predicted again, odds, a result, ...
  void RaceChanged(qint32 lngRaceID, const raceday::RaceChange& change);
  void StatusChanged(const QString& strText);
  // The day asks for nothing more.
  void Finished();
  // The run stopped on `error` (the database could not be read or
  // written); nothing more is asked.
  void Failed(const vt::VbError& error);

 private:
  void Arm();

  std::shared_ptr<DayRun> run_;
  QTimer* timer_ = nullptr;
  bool loaded_ = false;
  bool paused_ = false;
  bool stopped_ = false;
  bool busy_ = false;
};

}  // namespace raceday

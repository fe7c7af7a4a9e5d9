#include "raceday/schedulerunner.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "platform/dayserial.h"

using namespace Qt::StringLiterals;

namespace raceday {

namespace {

// The longest wait before the clock is looked at again: the timer counts
// the machine's time, and the clock may be set meanwhile, or the machine
// sleep. Every change of the schedule arms the timer anew.
constexpr qint64 kLongestWaitMs = 30000;

}  // namespace

ScheduleRunner::ScheduleRunner(vt::Database db, double datDay, DayRunSettings settings, QObject* parent)
    : QObject(parent), run_(std::make_shared<DayRun>(std::move(db), datDay, std::move(settings))) {
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  // On time to the millisecond, not within a twentieth of the wait.
  timer_->setTimerType(Qt::PreciseTimer);
  connect(timer_, &QTimer::timeout, this, &ScheduleRunner::Tick);
  run_->onChange = [this](const RaceChange& c) { emit RaceChanged(c.lngRaceID, c); };
  run_->onRequest = [this](const Request&) { emit StatusChanged(StatusText()); };
}

ScheduleRunner::~ScheduleRunner() {
  // A request under way (in a frame below this one) ends without telling
  // anyone: the run outlives the runner until it returns.
  run_->onChange = nullptr;
  run_->onRequest = nullptr;
  run_->Stop();
}

void ScheduleRunner::Start() {
  if (stopped_) return;
  paused_ = false;
  if (!loaded_) {
    loaded_ = true;
    run_->LoadDay();
  }
  emit StatusChanged(StatusText());
  if (!busy_) Tick();
}

void ScheduleRunner::Pause() {
  paused_ = true;
  timer_->stop();
  emit StatusChanged(StatusText());
}

void ScheduleRunner::Stop() {
  stopped_ = true;
  timer_->stop();
  run_->Stop();
  emit StatusChanged(StatusText());
}

void ScheduleRunner::SetPicked(qint32 lngRaceID, bool blnPicked) {
  run_->SetPicked(lngRaceID, blnPicked);
  if (!loaded_ || stopped_) return;
  // The race picked may be due sooner than what the timer waits for.
  if (!busy_) Arm();
  emit StatusChanged(StatusText());
}

QString ScheduleRunner::StatusText() const {
  if (stopped_) return u"停止しました。"_s;
  const QString text = run_->StatusText();
  return paused_ ? u"一時停止中　"_s + text : text;
}

void ScheduleRunner::Tick() {
  if (busy_ || paused_ || stopped_ || !loaded_) return;
  const std::shared_ptr<DayRun> run = run_;
  QPointer<ScheduleRunner> self(this);
  busy_ = true;
  bool ran = false;
  try {
    ran = run->RunDue();
  } catch (...) {
    // Called from the timer (or a button): the failure ends here, the run
    // stopped before it is told, so that no request comes while it is.
    const vt::VbError error = vt::CurrentError();
    if (!self) return;
    busy_ = false;
    Stop();
    emit Failed(error);
    return;
  }
  if (!self) return;
  busy_ = false;
  if (ran) emit StatusChanged(StatusText());
  if (run->Done()) {
    emit StatusChanged(StatusText());
    emit Finished();
    return;
  }
  Arm();
}

void ScheduleRunner::Arm() {
  timer_->stop();
  if (paused_ || stopped_) return;
  const std::optional<Request> next = run_->Next();
  if (!next) return;
  const qint64 wait =
      std::clamp<qint64>(next->at - vt::CurrentDateTime().toMSecsSinceEpoch(), 0, kLongestWaitMs);
  timer_->start(static_cast<int>(wait));
}

}  // namespace raceday

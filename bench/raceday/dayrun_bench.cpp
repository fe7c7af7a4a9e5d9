// A whole race day followed as vantorel-today follows it, in this process
// so that the site's clock is the program's: the day's programme taken from
// the public site (the first day of 2024 of the generated public files),
// each race's pre-race page until its exhibition, the live odds at the
// marks of the races watched, the result page and the final odds, against
// the stand-in of the official site on 127.0.0.1 (testsupport::RaceDaySite),
// on a copy of the one-year bench database (2023) that the programme goes
// into. The clock jumps to each request's time, so that the figures are the
// work of the day alone, whatever the clock's speed.
//
// BM_TodayDay: one run of the command through the day (as a cron line
// starts it in the morning). BM_TodayOnce: the same day followed by
// `--once` passes, one every 5 minutes of the clock from 8:00 until an hour
// after the last close, each a start of its own (its own run and
// predictions, what it knows of the day read from the database).
//
// Counters: cpu_s (user + sys of the process, without the site's own
// making of its pages: site_s), user_s and sys_s (the site's included),
// peak_mb (the most resident memory during the run, the process's own
// before it included), requests, races, predicted (the races predicted,
// every start's counted) and starts. The target is under 10 s of cpu_s on
// two processors:
//
//   taskset -c 0,1 build/bench/bench_raceday --benchmark_filter=Today

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <stdexcept>

#include "platform/dayserial.h"
#include "prediction/raceprediction.h"
#include "raceday/dayruncommand.h"
#include "raceday/racepredict.h"
#include "support/benchdatabase.h"
#include "support/httptestserver.h"
#include "support/memorywatch.h"
#include "support/publiccalendar.h"
#include "support/publicsite.h"
#include "support/racedaysite.h"
#include "support/settings_sandbox.h"

namespace {

using namespace Qt::StringLiterals;

// The day followed: the first day after the bench database's year.
const vtgen::PublicDay& TheDay() {
  static const vtgen::PublicDay day = [] {
    vtgen::PublicCalendarOptions options;
    options.firstDay = vt::ToSerial(2024, 1, 1);
    options.days = 1;
    vtgen::PublicDay d;
    vtgen::PublicCalendar(1, options).ForEachDay([&d](const vtgen::PublicDay& x) { d = x; });
    return d;
  }();
  return day;
}

struct Usage {
  double user = 0, sys = 0;
};
Usage ProcessUsage() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return {seconds(u.ru_utime), seconds(u.ru_stime)};
}

// One day's stage: a fresh copy of the one-year database, the public site
// with the day's programme, the official site's race pages from 8:00.
struct Stage {
  // The process's copy of the database is made before the first sandbox,
  // outside its temporary folder, so that it outlives every stage.
  QString source = vtgen::OneYearDatabase().path;
  SettingsSandbox sandbox;
  QTemporaryDir dir;
  QString path = dir.filePath(u"Race.mdb"_s);
  testsupport::HttpTestServer server;
  testsupport::PublicSite publicSite{server};
  std::unique_ptr<testsupport::RaceDaySite> site;
  QDateTime last;  // the last close
  int predicted = 0;

  Stage() {
    if (!QFile::copy(source, path))
      throw std::runtime_error("cannot copy the database");
    const vtgen::PublicDay& day = TheDay();
    const QDate date = vt::SerialToDate(day.date);
    publicSite.PublishProgram(day.program);
    site = std::make_unique<testsupport::RaceDaySite>(server, QDateTime(date, QTime(8, 0)));
    site->AddProgramme(day.program);
    for (const pubdata::ProgramVenue& v : day.program.venues)
      for (const pubdata::ProgramRace& r : v.races)
        last = std::max(last, QDateTime(date, QTime(r.deadlineHour, r.deadlineMinute)));
    raceday::SetRacePredictor([this](qint32 id, const prediction::Predictor& predictor) {
      ++predicted;
      return prediction::PredictRace(id, predictor);
    });
  }
  ~Stage() { raceday::SetRacePredictor({}); }

  // vantorel-today with `args`, its waits moving the clock on.
  void Today(const QStringList& args) {
    QString output, errors;
    QTextStream out(&output), err(&errors);
    const int status =
        raceday::RunTodayCommand(QStringList{u"--db"_s, path, u"--site"_s, server.baseUrl()} + args, out, err,
                                 [this](raceday::Ms until) {
                                   const QDateTime at = QDateTime::fromMSecsSinceEpoch(until);
                                   if (at > site->Now()) site->SetNow(at);
                                   return true;
                                 });
    if (status != raceday::kTodayDone) throw std::runtime_error(errors.toStdString());
  }
};

void Report(benchmark::State& state, const Stage& stage, const Usage& before, const Usage& after,
            int starts) {
  const double user = after.user - before.user, sys = after.sys - before.sys;
  state.counters["cpu_s"] = user + sys - stage.site->PageSeconds();
  state.counters["site_s"] = stage.site->PageSeconds();
  state.counters["user_s"] = user;
  state.counters["sys_s"] = sys;
  state.counters["peak_mb"] = static_cast<double>(testsupport::PeakMemory()) / (1024.0 * 1024.0);
  state.counters["requests"] = stage.site->Count();
  state.counters["races"] = stage.site->Races();
  state.counters["predicted"] = stage.predicted;
  state.counters["starts"] = starts;
}

void BM_TodayDay(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Stage stage;
    testsupport::ResetPeakMemory();
    state.ResumeTiming();
    const Usage before = ProcessUsage();
    stage.Today({u"--json"_s});
    const Usage after = ProcessUsage();
    state.PauseTiming();
    Report(state, stage, before, after, 1);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TodayDay)->Unit(benchmark::kSecond)->Iterations(1);

void BM_TodayOnce(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Stage stage;
    testsupport::ResetPeakMemory();
    state.ResumeTiming();
    const Usage before = ProcessUsage();
    int starts = 0;
    const QDateTime end = stage.last.addSecs(3600);
    for (QDateTime at = stage.site->Now(); at <= end; at = at.addSecs(300)) {
      if (at > stage.site->Now()) stage.site->SetNow(at);
      stage.Today({u"--json"_s, u"--once"_s});
      ++starts;
    }
    const Usage after = ProcessUsage();
    state.PauseTiming();
    Report(state, stage, before, after, starts);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TodayOnce)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

#pragma once
// The race day's run: the schedule (raceday/schedule.h) of one day carried
// out against the official sites, one request at a time through one
// transfer, each outcome stored as the program's other inputs store it:
//
//  - the programme: the public download of the day's programme file
//    (pubdata::PublicDownloader, B only), imported as the download does;
//  - a pre-race page: read (prerace::ReadBeforeInfo); once it shows the
//    exhibition it is saved as the pre-race input saves it
//    (prerace::InputData, a boat shown 欠場 absent), and the race is
//    predicted again by the day's owner of predictions
//    (raceday/dayprediction.h), whose inputs changed;
//  - live odds: the pages of the kinds chosen at each mark, read as the
//    odds window reads them, kind by kind: the kinds that read are kept as
//    the race's last live odds (Ｔ直前オッズ, by the final-odds store's rule,
//    finalodds::KeepFetched), a page or kind that does not come or read
//    costing only itself (reported; the mark's other pages asked all the
//    same), and the tickets whose value reaches the threshold listed by the
//    odds window's own function (odds::ValueTickets), valued as the board
//    values them (raceday/dayvalue.h: combined with the market where it
//    has weights) and kept with the odds as the race's list
//    (raceday/daytickets.h), which the day's tally settles;
//  - the result page after the close: each boat's finish, course, start
//    timing, race time and technique into its Ｔ出走選手 row, its payouts
//    (prerace::ReadRacePayouts) as the results file stores them (the rows
//    of Ｔ払戻金 and each kind's sale flag, 不成立 or 特払い), and the race
//    marked 競走成績WEB (the public results file, when it is imported,
//    replaces them all and clears the mark); a page without payouts yet
//    (the finish is posted first) is asked again for them as the schedule
//    says, the payouts stored once they show (the finish stored stays,
//    the change told again), else left to the results file; payouts that
//    do not read are refused (a failure reported), the finish is stored
//    either way; a
//    pre-race or result page whose race's own status says レース中止
//    (racepage::RaceCancelled) marks the race cancelled (recorded without
//    odds, finalodds::StoreNoOdds);
//  - the final odds' pages after the result, or after a result page that
//    did not come or read (those whose kinds are not held yet), kept as
//    final odds: the kinds read, a page or kind that does not come or read
//    reported, and the pages of the kinds not held asked again a few
//    minutes later (as the schedule says), reading only those kinds, or
//    when the run starts again. The final odds change nothing of the
//    tickets listed.
//
// Every page must be the race's own (racepage::PageOtherRace) before
// anything of it is read: a page of another race or day is refused. A page
// that does not come, comes late, is another race's or does not read costs
// that race this update only, and so does whatever else reading a page
// raises (any error but the database's): the failure is reported as a
// change of the race and the schedule goes on (the page asked again at the
// race's next step). A database that cannot be read or written (locked
// by another program, read-only, damaged, the disk full) is no fault of a
// page: RunDue raises it and the run goes no further; what is stored
// stays. What the run holds comes from the database (LoadDay), so that a
// run started again picks up where the day stands: the live and final odds
// held, the results and whether their payouts are still to come, the
// tickets listed; the schedule's limits run from each race's close.
//
// "Now" is the program's clock (vt::CurrentDateTime).
//
// The run is the schedule's driver: it asks the site through DaySite and
// reads its pages with the readers beside it (raceday/daysite.h), and
// writes what they give through the day's stores (raceday/daystore.h).

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "data/oddstables.h"
#include "data/sitepage.h"
#include "odds/oddsvalue.h"
#include "platform/dbengine.h"
#include "platform/nullable.h"
#include "platform/vberror.h"
#include "prediction/market.h"
#include "pubdata/oddsdownload.h"
#include "pubdata/pubdownload.h"
#include "raceday/dayvalue.h"
#include "raceday/racepredict.h"
#include "raceday/schedule.h"

namespace raceday {

class DayPredictions;
class DaySite;

struct DayRunSettings {
  ScheduleSettings schedule;
  pubdata::OddsKinds kinds{odds::BetKindSet::Of({odds::kSanrentan})};  // default ３連単
  double threshold = odds::kDefaultValueThreshold;                     // the value a ticket listed reaches
  // A race is watched at the marks while a ticket's value is at least
  // threshold - margin (and before its first odds, while its prediction
  // gives chances), or when it is picked.
  double margin = 0.2;
  std::set<qint32> picked;
  // The weights of the combination with the market the tickets are valued
  // by (raceday/dayvalue.h); empty: those the session keeps, never fitted.
  WeightsSource weights;
  pubdata::DownloadSettings download;  // the sites, the time-outs, the proxy
  QString cacheFolder;                 // of the public files; empty: pubdata::DefaultCacheFolder()
  // The session the day is predicted by, handed by the run's owner (the
  // board's, vantorel-today's); without one the run predicts nothing.
  SessionSource session;
  // Another model file was put in force (the run follows the file): the
  // owner makes its session anew, which `session` then gives.
  std::function<void()> renewSession;
};

// The settings as the program keeps them: the public download's sites,
// time-outs, proxy and interval (the schedule's too), the odds window's
// threshold of the value.
DayRunSettings ProgramDayRunSettings();

// What changed of a race (or of the day, lngRaceID 0).
struct RaceChange {
  enum class What {
    Programme,  // the day's races are held
    Predicted,  // predicted again (the model named)
    Odds,       // live odds taken; the tickets at or above the threshold listed
    Result,     // the result stored (told again when its payouts came later)
    FinalOdds,  // the final odds stored
    Cancelled,  // the race was cancelled: nothing more is asked of it
    Failed,     // a request that did not come or did not read (text says why)
  };
  qint32 lngRaceID = 0;
  What what = What::Failed;
  QString text;      // a line for the user
  QString strModel;  // Predicted: the method that predicted (prediction::MethodName)
  // Predicted: each boat's mark as the program gives it (basData::GetYosoMark
  // of its predicted rank; empty: none), its chance of winning (null: not
  // starting or not known), and whether the race's exhibition was known.
  std::array<QString, 6> marks;
  std::array<vt::Nullable<double>, 6> chances;
  bool blnTenji = false;
  std::vector<odds::ValueTicket> tickets;  // Odds: at or above the threshold
  // Odds: the values are of the prediction combined with these odds (else
  // of the prediction alone), and what they are of as the user is told
  // (raceday::ValuesText).
  bool blnMarket = false;
  QString strValues;
  std::array<int, 6> chakujun{};  // Result: each boat's finish code (0 none)
};
// "Predicted" and the like, for the command's JSON.
QString WhatName(RaceChange::What what);

class DayRun {
 public:
  DayRun(vt::Database db, double datDay, DayRunSettings settings);
  ~DayRun();
  DayRun(const DayRun&) = delete;
  DayRun& operator=(const DayRun&) = delete;

  // Reads the day as the database holds it (the races and their closes,
  // exhibitions, live and final odds, results, cancellations) and predicts
  // each race; reported as changes. Call it once the listeners are set
  // (the run does again after the programme came).
  void LoadDay();

  // The request due next, and when (none: the day asks for nothing more).
  std::optional<Request> Next() const;
  // Runs the next request when it is due by the clock; true when one ran.
  // First follows the prediction in force: a model file replaced is put in
  // force, and another method or model predicts the day again once
  // (Predicted for each race). Raises when the database cannot be read or
  // written.
  bool RunDue();
  bool Done() const;
  // Gives up the request under way (from another event, or a signal).
  void Stop();

  // "取得中: 桐生 7R 直前情報、次: 桐生 8R オッズ(10分前) 14:20" and the like.
  // While requests fail (the site unreachable, a page that does not read),
  // the line starts with the last failure, how many failed in a row and
  // since when: "取得できません（3 回、14:02 から）: 桐生 7R 直前情報: ...　次: ...".
  QString StatusText() const;
  // The requests that failed in a row (0: the last one went through).
  int FailuresInARow() const { return failures_; }

  const DayState& State() const { return day_; }
  const DayRunSettings& Settings() const { return settings_; }
  int Requests() const;
  double Day() const { return datDay_; }
  // The chances of a race's prediction held by the day's owner of
  // predictions (null: none known), shared with the held prediction so
  // that it outlives the next reading; and the method that made it.
  std::shared_ptr<const market::Chances> Chances(qint32 lngRaceID) const;
  QString Model(qint32 lngRaceID) const;
  // The day's owner of predictions: the run predicts through it and the
  // board shows what it holds. A board that opened first gives its own
  // before LoadDay, so that the day is not predicted twice.
  const std::shared_ptr<DayPredictions>& Predictions() const { return predictions_; }
  void UsePredictions(std::shared_ptr<DayPredictions> predictions);
  // What the day's tickets are valued by: the weights of the combination
  // for the day's predictions, asked for now (fitted now when the run's
  // source fits them); unknown before a race is predicted.
  ValuesBasis Values();
  // The tickets listed of the race (at or above the threshold at its last
  // live odds before its close, the list kept after it:
  // raceday/daytickets.h), and those odds' update time (null: none taken).
  const std::vector<odds::ValueTicket>& Tickets(qint32 lngRaceID) const;
  vt::Nullable<double> OddsUpdate(qint32 lngRaceID) const;
  // A race the user picks has its live odds taken at the marks whatever
  // its prediction shows.
  void SetPicked(qint32 lngRaceID, bool blnPicked);

  // Each change, as it happens.
  std::function<void(const RaceChange&)> onChange;
  // Called with the request before it starts (the status line).
  std::function<void(const Request&)> onRequest;

 private:
  struct RaceData;
  RaceState* Find(qint32 lngRaceID);
  RaceData& Data(qint32 lngRaceID);
  void Emit(RaceChange change);
  void Fail(qint32 lngRaceID, const QString& strWhat, const QString& strWhy);
  // A page that could not be stored: raises again when the database itself
  // cannot be used, else costs the race this update (Fail).
  void FailStore(qint32 lngRaceID, const QString& strWhat, const vt::VbError& e);
  // The races whose inputs changed predicted by the day's owner of
  // predictions, and each one the run still follows valued by its stored
  // live odds, watched or not by it, and told (Predicted, or a failure of
  // its prediction).
  // The races told, ascending.
  std::vector<qint32> PredictDay();
  // What the run wrote of a race.
  enum class Written {
    Input,   // its pre-race input (the weights of the values asked for anew)
    Result,  // its result or payouts
    Odds,    // its stored odds alone (or its record of none)
  };
  // The run wrote race `lngRaceID`'s rows (and nothing else) since the
  // database's write mark `before`: that race's inputs read again (not the
  // day's), the race predicted and told when they changed.
  void Rewritten(qint32 lngRaceID, const vt::WriteMark& before, Written what);
  std::vector<qint32> TellPredicted(const std::vector<qint32>& predicted);
  // The model file replaced, or another method or model in force: the day
  // predicted again once.
  void FollowPrediction();
  // The race's stored live odds valued by its prediction: whether a ticket
  // is near the threshold, and the tickets listed (kept anew before the
  // close, the list kept after it).
  void ValueStoredOdds(RaceState& race);
  // What the race's tickets are valued by at its odds being read; none
  // without a prediction that gives chances.
  std::optional<RaceValues> ValuesOf(qint32 lngRaceID, const odds::OddsTables& tables, double datOdds);
  void UpdateWatch(RaceState& race);
  // The race's pre-race or result page (prerace::kPage...); false, the
  // failure or the cancellation reported, when it cannot be read on.
  bool GetRacePage(RaceState& race, int intKind, const QString& strWhat, sitepage::Page* text);

  // Which odds pages and marks the stored final and live odds hold.
  void ReadStoredOdds(qint32 from, qint32 to);
  void RunProgramme();
  void RunPrerace(RaceState& race);
  void RunOdds(RaceState& race, const Request& r, bool blnFinal);
  // One odds page of the race read into its data, kind by kind; false,
  // reported, when it failed (its kinds only: the other pages are asked all
  // the same). A block that does not read is reported and costs its kind
  // only.
  bool ReadOddsPage(RaceState& race, RaceData& data, const Request& r, bool blnFinal, const QString& strWhat);
  void GiveUpOdds(RaceState& race, int intMark, bool blnFinal);
  // After the last page: the odds kept by the final-odds store's rule, the
  // tickets listed (and kept with live odds) and the change told.
  void KeepOdds(RaceState& race, RaceData& data, bool blnFinal, const QString& strWhat);
  void RunResult(RaceState& race);
  // The result page of a race whose finish is held, asked again for its
  // payouts: stored once they show.
  void RunPayouts(RaceState& race, const sitepage::Page& text);
  void MarkCancelled(RaceState& race);

  vt::Database db_;
  double datDay_;
  DayRunSettings settings_;
  DayState day_;
  std::map<qint32, std::unique_ptr<RaceData>> data_;
  std::unique_ptr<DaySite> site_;
  std::shared_ptr<DayPredictions> predictions_;
  DayValues values_;
  ModelFileStamp modelFile_;
  std::optional<Request> running_;
  // The failures of requests in a row: how many, since when, the last one.
  bool requestFailed_ = false;
  int failures_ = 0;
  Ms failingSince_ = 0;
  QString lastFailure_;
};

}  // namespace raceday

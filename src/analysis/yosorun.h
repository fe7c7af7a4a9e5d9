#pragma once
// The loop over races that the prediction back-test (frmAccount) and the
// prediction search (frmChoice) share: select the races, predict each with
// the method in force, and hand the predicted races to the owner one by one
// in RaceID order, reporting the progress and stopping when asked.
//
//   yosorun::RunSpec spec;
//   spec.strListSQL = MakeResultSQL(...);          // SELECT レースＩＤ ... ORDER BY レースＩＤ;
//   spec.strEntrantQuery = u"Ｑ予想集計用出走表"_s;
//   spec.blnPayouts = true;
//   yosorun::DialogProgress progress(frmProgress);  // or a test's RunProgress
//   const bool done = yosorun::RunRaces(spec, progress, [&](yosorun::YosoRace& race) { ... });
//
// Reading. The rows of the listed races are read with one query per kind
// of row, a block of races at a time: the races' rows with the columns of
// Ｑ開催＆レース, their entrant rows with the columns of the entrant query
// (the saved query's own SQL with the list of races in place of its
// parameter), and, when asked for, their payout rows of Ｔ払戻金. A race
// has the rows its saved queries would give it; SavedQueries reads them so,
// race by race (slower; the two must agree).
//
// In the learned mode (the mode in force, or a model given per race) the
// racers' meeting figures and their figures from their predicted courses
// are made as the learned prediction is fitted on them
// (basYosoLearn::MeetingScan and CourseScan, two more queries over the
// period's entrant rows, the second from 180 days before its first race,
// read with the blocks in RaceID order) and put in place of the entrant
// rows' for the races the learned model predicts; the soft and user methods
// read the entrant rows' figures.
//
// Predicting. The races of a block are predicted on several threads at once
// (each race's prediction is a value of its own, prediction/raceprediction.h) while
// the next block is read; nothing of a race depends on another, so the
// results are those of one race after the other. The owner's function runs
// on the calling thread, race after race in RaceID order: before each race
// PrintProgress, after it Cancel is read (a race in hand is always handed
// over whole); pending window events run at most every 50 ms.
//
// Failures. A failing query or a race that cannot be predicted raises
// vt::VbError to the caller, at the race that failed (the races before it
// were handed over); nothing is reported here.

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/clsJoken.h"
#include "prediction/basYosoCommon.h"
#include "prediction/learn/course.h"
#include "prediction/learn/meeting.h"
#include "prediction/learn/model.h"
#include "prediction/marketrace.h"
#include "prediction/raceprediction.h"
#include "prediction/yosorows.h"

class frmProgress;

namespace yosorun {

// What a run reports to.
class RunProgress {
 public:
  virtual ~RunProgress() = default;
  // While the races are selected.
  virtual void ShowStep(const QString& strText) = 0;
  // Once before the first race.
  virtual void ShowCounter() = 0;
  virtual void PrintProgress(qint32 lngRaceID, qint32 lngValue, qint32 lngTotal) = 0;
  // Lets the window events that are waiting run.
  virtual void DoEvents() = 0;
  virtual bool Cancel() const = 0;
};

// A run that shows nothing and is never stopped (the command line, the
// benchmarks).
class SilentProgress final : public RunProgress {
 public:
  void ShowStep(const QString&) override {}
  void ShowCounter() override {}
  void PrintProgress(qint32, qint32, qint32) override {}
  void DoEvents() override {}
  bool Cancel() const override { return false; }
};

// The progress dialog as a RunProgress.
class DialogProgress final : public RunProgress {
 public:
  explicit DialogProgress(frmProgress& dlg) : dlg_(dlg) {}
  void ShowStep(const QString& strText) override;
  void ShowCounter() override;
  void PrintProgress(qint32 lngRaceID, qint32 lngValue, qint32 lngTotal) override;
  void DoEvents() override;
  bool Cancel() const override;

 private:
  frmProgress& dlg_;
};

// Where a run reads the rows of its races.
enum class Source {
  SetQueries,    // a few queries for a block of races
  SavedQueries,  // the saved queries and a payout query, race by race
};

// Where a run's time went (for the benchmarks): reading the rows, the
// threads predicting (from their start to the last one's end) and the
// owner's function, in nanoseconds.
struct RunTimes {
  qint64 readNs = 0;
  qint64 predictNs = 0;
  qint64 eachNs = 0;
};

struct YosoRace;

struct RunSpec {
  // The text shown while the races are selected.
  QString strStep;
  // The race list: SELECT レースＩＤ FROM ... ORDER BY レースＩＤ;
  QString strListSQL;
  // The saved query of the entrant rows (Ｑ予想集計用出走表 or
  // Ｑ確定前予想集計用出走表).
  QString strEntrantQuery;
  // Read each race's payout rows too.
  bool blnPayouts = false;
  // The tickets built per race (basYosoCommon::CalcRaceFunaken).
  basYosoCommon::FunakenCaller caller = basYosoCommon::FunakenCaller::AfterRace;
  unsigned intKinds = basYosoCommon::kAllRensho;
  // Threads that predict; 0: one per processor.
  int intThreads = 0;
  Source source = Source::SetQueries;
  // When set, the times are added to it.
  RunTimes* times = nullptr;
  // The predictor of the run: the session's of the window or tool that
  // runs it (a run without one raises).
  std::shared_ptr<const prediction::Predictor> predictor;
  // When set, each race is predicted with the learned model it gives (null:
  // none) in place of the predictor's, by the predictor the factory makes of
  // the mode in force and that model (a test that walks forward,
  // walkforward.h). Called on the predicting threads.
  std::function<std::shared_ptr<const basYosoLearn::LearnModel>(qint32 lngRaceID)> modelOf;
  // When set, called on the predicting thread right after a race is scored
  // and before its tickets are built: it may read the thread's order tables
  // (YosoRace::Prediction holds them) and rewrite them and the records (the
  // prediction and the market combined, prediction/combined.h), so that the
  // tickets are built from what it wrote. It must not touch other races.
  std::function<void(YosoRace&)> afterYoso;
  // Each race predicted by a learned model gets its explanation
  // (YosoRace::Explanation, Predictor::Explain).
  bool blnExplain = false;
};

// One winning combination of a race (a row of Ｔ払戻金).
using PayoutRow = market::PayoutRow;

// One predicted race.
struct YosoRace {
  qint32 lngRaceID = 0;
  // Its row of Ｑ開催＆レース and its entrant rows (walk them from
  // MoveFirst).
  basYosoCommon::TableRows Race;
  basYosoCommon::TableRows Shusso;
  // The prediction: the boats, the number of starters, the tickets, the
  // race hit probabilities (null for a kind not built) and the kinds on
  // sale.
  basYosoCommon::YosoSenshuArray Senshu;
  qint16 intStarters = 0;
  basYosoCommon::RaceFunaken Funaken;
  // The prediction of the race as a value (its chances, orders and marks).
  prediction::RacePrediction Prediction;

  // The payout of a winning combination of the race (the first row with
  // this kind and combination); false when it did not win.
  bool FindPayout(int intShoshiki, int intKumiban, qint64& lngPayout) const;

  // The racers' meeting figures as the learned prediction reads them (read
  // in the learned mode only; basYosoLearn::SetMeetingFigures).
  basYosoLearn::RaceKonsetu Konsetu;
  // The racers' figures in their predicted courses (the learned mode).
  basYosoLearn::RaceCourse Course;
  // Why the learned model rates the boats as it does (RunSpec::blnExplain;
  // none for a race another method predicted).
  std::optional<learnexplain::RaceExplanation> Explanation;

  const PayoutRow* payoutBegin = nullptr;
  const PayoutRow* payoutEnd = nullptr;
  std::exception_ptr error;  // the race could not be predicted
};

// Runs `spec` (see above); `each` gets every race of the list. False when
// the run stopped at the user's request.
bool RunRaces(const RunSpec& spec, RunProgress& progress, const std::function<void(YosoRace&)>& each);

// A race list: the RaceIDs of Ｔレース that meet `strWhere` and the race
// conditions of `JokenRace` (whose SQL is remade), in RaceID order.
QString RaceListSQL(clsJokenRace& JokenRace, const QString& strWhere);

// Whether a predicted race meets the prediction conditions (the race hit
// probability of a kind not built is null and fails its condition).
bool PassesJokenYoso(const clsJokenYoso& JokenYoso, const YosoRace& race);

// The saved query `strName` (of the program's catalogue) as one query over
// every race that `strList` (a SELECT of レースＩＤ without ORDER BY)
// selects: without its PARAMETERS declaration, its "X = [RaceID]" made
// "X In (strList)", X added as its first column and its rows ordered by X.
QString SetQuerySQL(const QString& strName, const QString& strList);

// The race list without its ORDER BY and final semicolon.
QString ListWithoutOrder(const QString& strListSQL);

}  // namespace yosorun

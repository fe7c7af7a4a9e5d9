#pragma once
// The learned prediction tested honestly: the back-test (frmAccount,
// vantorel-backtest) and the prediction search (frmChoice) either walk
// forward, each calendar month tested predicted by a model fitted on the
// months just before it (fitted here, in memory: the saved model and the
// model in force stay as they are), or use the model in force and say when
// its period overlaps the races tested (in-sample figures).
//
//   walkforward::Plan plan = walkforward::Fit(from, to, 12, progress);
//   spec.modelOf = plan.ModelOf();        // yosorun::RunSpec
//   lines = walkforward::MonthLines(plan);

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "prediction/learn/engines.h"
#include "prediction/learn/fit.h"
#include "prediction/learn/model.h"
#include "prediction/learn/walkforward.h"
#include "prediction/session.h"

namespace yosorun {
class RunProgress;
}

namespace walkforward {

// The months of fit the windows offer first, and the most they take.
inline constexpr int kDefaultFitMonths = 12;
inline constexpr int kMaxFitMonths = 120;

struct Plan {
  int fitMonths = 0;
  std::vector<basYosoLearn::WalkMonth> months;
  // The model of a race's month (null: the month was not fitted), for
  // yosorun::RunSpec::modelOf (called on the predicting threads; the plan
  // must outlive the run).
  std::function<std::shared_ptr<const basYosoLearn::LearnModel>(qint32 lngRaceID)> ModelOf() const;
};

// A fit's progress in a run's step text (`strStep` with %1 for the
// percent); the window's events run at most every 50 ms, its stop button
// stops the fit.
class FitSteps final : public basYosoLearn::FitProgress {
 public:
  FitSteps(yosorun::RunProgress& progress, QString strStep);
  void Step(int done, int total) override;
  bool Cancelled() override;

 private:
  yosorun::RunProgress& progress_;
  QString step_;
  QElapsedTimer events_;
  int shown_ = -1;
};

// The engine the windows walk forward with: that of the session's model
// (the learning dialog's choice), the linear one without a model.
basYosoLearn::Engine EngineOf(const prediction::Session& session);

// Fits the months of [datFrom, datTo], each on the `intFitMonths` months
// before it, from the race database in use, by `engine`, telling `progress`
// (its step text, its stop button). Raises when stopped or when the reading fails.
Plan Fit(double datFrom, double datTo, int intFitMonths, yosorun::RunProgress& progress,
         int minRaces = basYosoLearn::kMinFitRaces,
         basYosoLearn::Engine engine = basYosoLearn::kDefaultEngine);

// A line per month: the month, the period fitted and its races, or that it
// had too few races and was predicted as the learned mode predicts without
// a model (by the soft prediction).
QString MonthLine(const basYosoLearn::WalkMonth& month, int minRaces = basYosoLearn::kMinFitRaces);
QStringList MonthLines(const Plan& plan, int minRaces = basYosoLearn::kMinFitRaces);
// The months not fitted.
int RefusedMonths(const Plan& plan);

// The rows of the learning grid "学習の内訳": a row per month walked
// forward, or the model in force.
struct LearnRow {
  QString month;   // 予想した月
  QString period;  // 学習期間
  QString races;   // 学習レース数
  QString how;     // 予想方法
};
std::vector<LearnRow> PlanRows(const Plan& plan, int minRaces = basYosoLearn::kMinFitRaces);
// The session's model over [datFrom, datTo] (empty: another mode, or no
// model: the soft prediction predicts).
std::vector<LearnRow> ModelRows(const prediction::Session& session, double datFrom, double datTo);
// The line the windows show beside the figures: what predicted them
// (`blnWarning`: in-sample, or months not fitted); empty outside the
// learned mode (the session's).
QString LearnSummary(const prediction::Session& session, const Plan* plan, double datFrom, double datTo,
                     bool& blnWarning);

// The warning beside figures of the learned mode over [datFrom, datTo] with
// the session's model, when its period overlaps them; empty when it does
// not (or the session predicts in another mode, or has no model).
QString InSampleWarning(const prediction::Session& session, double datFrom, double datTo);
// The same in a line of the command line's language.
QString InSampleNote(const basYosoLearn::LearnModel& model, double datFrom, double datTo);

}  // namespace walkforward

/*
 * Fits a model for each month tested, hands the right one to each race, and words what predicted
 * the figures. Fit lays out the months and has them fitted in place, with FitSteps passing
 * progress and the stop button between the fit and the run; Plan::ModelOf then finds a race's
 * model by its date. Throughout, a month with a null model is one that was refused for too few
 * races and is predicted by the soft prediction. Without a plan, the texts describe the session's
 * saved model and whether its period overlaps the races tested.
 */
#include "analysis/walkforward.h"

#include <QElapsedTimer>
#include <algorithm>

#include "analysis/yosorun.h"
#include "common/basFunction.h"
#include "platform/dayserial.h"
#include "platform/vbformat.h"
#include "prediction/YosoSettings.h"
#include "prediction/learn/engines.h"
#include "prediction/learn/inforce.h"
#include "prediction/learn/model.h"
#include "prediction/learn/walkforward.h"
#include "prediction/yosomode.h"

using namespace Qt::StringLiterals;

namespace walkforward {

namespace {

QString DayText(double serial) { return vt::FormatDate(serial, u"yyyy/mm/dd"_s); }
QString Count(int n) { return vt::Format(static_cast<double>(n), u"#,##0"_s); }

// How a month fitted walking forward was predicted: the engine named but for
// the linear one ("学習予想（決定木、この期間で学習）").
QString LearnedHow(const basYosoLearn::LearnModel& model) {
  return !basYosoLearn::NamesEngine(model.EngineKind())
             ? u"学習予想（この期間で学習）"_s
             : u"学習予想（%1、この期間で学習）"_s.arg(basYosoLearn::EngineCaption(model.EngineKind()));
}

}  // namespace

FitSteps::FitSteps(yosorun::RunProgress& progress, QString strStep)
    : progress_(progress), step_(std::move(strStep)) {
  // The timer has to run before the first Step, because the elapsed time of a timer never started
  // is undefined.
  events_.start();
}

void FitSteps::Step(int done, int total) {
  // Whole percents, rounded down: 7 of 12 gives 58. A total of zero counts as 0%.
  const int percent = total > 0 ? 100 * done / total : 0;
  // The text is renewed when the percent changes, not at each step. The starting value of -1 lets
  // 0% through the first time.
  if (percent != shown_) {
    progress_.ShowStep(step_.arg(percent));
    shown_ = percent;
  }
  // Kept apart from the percent test, so the window still answers and its stop button works while
  // the percent stands still.
  if (events_.elapsed() >= 50) {
    progress_.DoEvents();
    events_.restart();
  }
}

bool FitSteps::Cancelled() { return progress_.Cancel(); }

std::function<std::shared_ptr<const basYosoLearn::LearnModel>(qint32)> Plan::ModelOf() const {
  // Captures the plan by address: copying or moving the plan does not carry the function along,
  // which goes on reading the original. It changes nothing, so several threads may call it at once
  // while the months are left alone.
  return [this](qint32 lngRaceID) -> std::shared_ptr<const basYosoLearn::LearnModel> {
    const double day = basFunction::RaceIDDate(lngRaceID);
    for (const basYosoLearn::WalkMonth& m : months) {
      // Both ends belong to the month. A race outside all the months gets null, the same answer as
      // for a month not fitted.
      if (day >= m.datFrom && day <= m.datTo) return m.model;
    }
    return nullptr;
  };
}

Plan Fit(double datFrom, double datTo, int intFitMonths, yosorun::RunProgress& progress, int minRaces,
         basYosoLearn::Engine engine) {
  Plan plan;
  plan.fitMonths = intFitMonths;
  plan.months = basYosoLearn::WalkForwardMonths(datFrom, datTo, intFitMonths);
  // The text holds %1 followed by a plain percent sign, so 58 shows as "58%".
  FitSteps steps(progress, u"学習予想の月ごとの学習中 . . . %1%"_s);
  basYosoLearn::FitWalkForward(plan.months, steps, minRaces, engine);
  return plan;
}

// The model decides the wording; minRaces is just quoted in it, and so should be the minimum the
// plan was fitted with.
QString MonthLine(const basYosoLearn::WalkMonth& m, int minRaces) {
  const QString month = vt::FormatDate(m.datFrom, u"yyyy年m月"_s);
  const QString period = DayText(m.fitFrom) + u"～"_s + DayText(m.fitTo);
  if (m.model != nullptr) {
    return month + u"：　"_s + period + u" の "_s + Count(m.races) + u" レースで学習したモデルで予想"_s;
  }
  return month + u"：　"_s + period + u" は "_s + Count(m.races) + u" レースで学習に足りず（"_s +
         Count(minRaces) + u" レース以上が必要）、ソフト予想で予想"_s;
}

QStringList MonthLines(const Plan& plan, int minRaces) {
  QStringList lines;
  for (const basYosoLearn::WalkMonth& m : plan.months) lines << MonthLine(m, minRaces);
  return lines;
}

basYosoLearn::Engine EngineOf(const prediction::Session& session) {
  const std::shared_ptr<const basYosoLearn::LearnModel> model = session.Model();
  return model ? model->EngineKind() : basYosoLearn::kDefaultEngine;
}

int RefusedMonths(const Plan& plan) {
  return static_cast<int>(std::count_if(plan.months.begin(), plan.months.end(),
                                        [](const basYosoLearn::WalkMonth& m) { return m.model == nullptr; }));
}

std::vector<LearnRow> PlanRows(const Plan& plan, int minRaces) {
  std::vector<LearnRow> rows;
  for (const basYosoLearn::WalkMonth& m : plan.months) {
    rows.push_back({vt::FormatDate(m.datFrom, u"yyyy/mm"_s), DayText(m.fitFrom) + u"～"_s + DayText(m.fitTo),
                    Count(m.races),
                    m.model == nullptr ? u"ソフト予想（%1 レース未満で学習せず）"_s.arg(Count(minRaces))
                                       : LearnedHow(*m.model)});
  }
  return rows;
}

std::vector<LearnRow> ModelRows(const prediction::Session& session, double datFrom, double datTo) {
  // Another mode may still have a model in the session, so the mode is asked first.
  if (session.PredictsIn() != prediction::Mode::Learned) return {};
  const std::shared_ptr<const basYosoLearn::LearnModel> model = session.Model();
  if (model == nullptr) return {};
  const bool inSample = basYosoLearn::FittedWithin(*model, datFrom, datTo);
  // A single row, whose month column holds the whole period tested, since one model predicts all
  // of it.
  return {{DayText(datFrom) + u"～"_s + DayText(datTo),
           DayText(model->datFrom) + u"～"_s + DayText(model->datTo), Count(model->races),
           inSample ? u"学習予想（保存したモデル、学習期間と重なる）"_s : u"学習予想（保存したモデル）"_s}};
}

QString LearnSummary(const prediction::Session& session, const Plan* plan, double datFrom, double datTo,
                     bool& blnWarning) {
  // Set before the first return, so the caller's flag does not keep the answer of an earlier call.
  blnWarning = false;
  if (session.PredictsIn() != prediction::Mode::Learned) return {};
  // With a plan the races are predicted by its months' models, so the period of the session's
  // model does not matter here.
  if (plan != nullptr) {
    QString text = u"ウォークフォワード：各月をその直前 %1 か月で学習したモデルで予想"_s.arg(plan->fitMonths);
    // For a single month MonthLine already says whether it was fitted, so the count of refused
    // months is added for longer plans alone.
    if (plan->months.size() == 1) {
      text = u"ウォークフォワード："_s + MonthLine(plan->months.front());
    } else if (const int refused = RefusedMonths(*plan); refused > 0) {
      text += u"（うち %1 か月はレースが足りず、ソフト予想で予想）"_s.arg(refused);
    }
    blnWarning = RefusedMonths(*plan) > 0;
    return text;
  }
  if (QString warning = InSampleWarning(session, datFrom, datTo); !warning.isEmpty()) {
    blnWarning = true;
    return warning;
  }
  const std::shared_ptr<const basYosoLearn::LearnModel> model = session.Model();
  // InSampleWarning is empty both for no overlap and for no model; this tells the two apart before
  // the model is read below.
  if (model == nullptr) return u"学習予想のモデルがないため、ソフト予想で予想"_s;
  return u"学習期間（"_s + DayText(model->datFrom) + u"～"_s + DayText(model->datTo) +
         u"）のモデルで予想（学習期間と重なりません）"_s;
}

QString InSampleWarning(const prediction::Session& session, double datFrom, double datTo) {
  if (session.PredictsIn() != prediction::Mode::Learned) return {};
  const std::shared_ptr<const basYosoLearn::LearnModel> model = session.Model();
  if (model == nullptr || !basYosoLearn::FittedWithin(*model, datFrom, datTo)) return {};
  return u"学習期間（"_s + DayText(model->datFrom) + u"～"_s + DayText(model->datTo) +
         u"）と重なるため、学習に使ったレースを含みます（成績が実際より良く見えます）"_s;
}

// Does not test the overlap itself: call it when FittedWithin has found one, or the sentence would
// be untrue.
QString InSampleNote(const basYosoLearn::LearnModel& model, double datFrom, double datTo) {
  const auto iso = [](double d) { return vt::FormatDate(d, u"yyyy-mm-dd"_s); };
  return u"in-sample: the model was fitted on "_s + iso(model.datFrom) + u" to "_s + iso(model.datTo) +
         u", which overlaps the races tested ("_s + iso(datFrom) + u" to "_s + iso(datTo) +
         u"); the figures include races the model was fitted on"_s;
}

}  // namespace walkforward

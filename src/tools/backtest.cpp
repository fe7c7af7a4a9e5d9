// vantorel-backtest: the prediction back-test of a period from the command
// line, for scripts and for comparing the prediction methods, through the
// same run and tallies as the back-test window. With --fit the learned
// prediction is fitted first (and kept only with --save); a fit period that
// overlaps the period tested is refused unless --in-sample says the user
// wants in-sample figures. With --walk-forward MONTHS each month tested is
// predicted by a model fitted on the MONTHS months before it (in memory).
// With --strategy value the value strategy bets the tickets of --kinds worth
// --min-ev at the stored final odds (flat --stake, or --kelly F of the
// bankroll; --race-cap, --day-cap); with --combined the prediction is
// combined with the market, each month on the --combined-months before it.
// Where the tested races have their final odds stored, the betting
// market's figures on them stand beside the prediction's on the same races
// (analysis/markettally.h).
//
//   vantorel-backtest --db FILE [--mode soft|learned|user NAME] [--fit FROM TO] [--save]
//                     [--walk-forward MONTHS] [--in-sample] --from FROM --to TO [--json]
//                     [--strategy tickets|value] [--min-ev X] [--kelly F | --stake YEN] [--kinds LIST]
//                     [--race-cap YEN] [--day-cap YEN] [--bankroll YEN] [--seed N]
//                     [--combined] [--combined-months MONTHS]
//
// Exit status: 0 done, 1 a database or fit failure, 2 a usage error.

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <cmath>

#include "analysis/accounttally.h"
#include "analysis/markettally.h"
#include "analysis/valuebet.h"
#include "analysis/walkforward.h"
#include "analysis/yosorun.h"
#include "common/clsJoken.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/oddstables.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "prediction/TheoryIni.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoLearn.h"

using namespace Qt::StringLiterals;

namespace {

const QString kUsage =
    u"usage: vantorel-backtest --db FILE [--mode soft|learned|user NAME] [--fit FROM TO] [--save] "
    "[--walk-forward MONTHS] [--in-sample] --from FROM --to TO [--json] [--strategy tickets|value] "
    "[--min-ev X] [--kelly F | --stake YEN] [--kinds 3連単,2連単,...] [--race-cap YEN] [--day-cap YEN] "
    "[--bankroll YEN] [--seed N] [--combined] [--combined-months MONTHS]"_s;

struct Arguments {
  QString db;
  QString mode = u"soft"_s;
  QString theory;
  bool fit = false, save = false, json = false, inSample = false;
  int walkForward = 0;  // months fitted before each month tested; 0: no walk forward
  double fitFrom = 0, fitTo = 0, from = 0, to = 0;
  bool hasFrom = false, hasTo = false;
  // The value strategy and the combination with the market.
  bool value = false, combined = false, hasMinEV = false, hasStake = false;
  int combinedMonths = 12;
  valuebet::Settings settings;
};

// A whole number of yen (or a count) from `lo` up; false when it is not.
bool WholeNumber(const QString* text, qint64 lo, qint64& out) {
  bool ok = false;
  const qint64 v = text != nullptr ? text->toLongLong(&ok) : 0;
  if (!ok || v < lo) return false;
  out = v;
  return true;
}

// The usage error, or empty.
QString Parse(const QStringList& args, Arguments& a) {
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& o = args[i];
    const auto value = [&](qsizetype k) -> const QString* {
      return i + k < args.size() ? &args[i + k] : nullptr;
    };
    if (o == u"--db"_s) {
      if (!value(1)) return u"--db needs a FILE"_s;
      a.db = *value(1);
      i += 1;
    } else if (o == u"--mode"_s) {
      if (!value(1)) return u"--mode needs soft, learned or user NAME"_s;
      a.mode = *value(1);
      i += 1;
      if (a.mode == u"user"_s) {
        if (!value(1)) return u"--mode user needs the NAME of a theory"_s;
        a.theory = *value(1);
        i += 1;
      } else if (a.mode != u"soft"_s && a.mode != u"learned"_s) {
        return u"--mode takes soft, learned or user NAME"_s;
      }
    } else if (o == u"--fit"_s) {
      if (!value(2) || !vt::ParseIsoDay(*value(1), &a.fitFrom) || !vt::ParseIsoDay(*value(2), &a.fitTo))
        return u"--fit needs FROM and TO as YYYY-MM-DD"_s;
      if (a.fitFrom > a.fitTo) return u"--fit: FROM is after TO"_s;
      a.fit = true;
      i += 2;
    } else if (o == u"--from"_s || o == u"--to"_s) {
      double* day = o == u"--from"_s ? &a.from : &a.to;
      if (!value(1) || !vt::ParseIsoDay(*value(1), day)) return o + u" needs a day as YYYY-MM-DD"_s;
      (o == u"--from"_s ? a.hasFrom : a.hasTo) = true;
      i += 1;
    } else if (o == u"--walk-forward"_s) {
      bool ok = false;
      const int months = value(1) ? value(1)->toInt(&ok) : 0;
      if (!ok || months < 1 || months > walkforward::kMaxFitMonths)
        return u"--walk-forward needs MONTHS from 1 to %1"_s.arg(walkforward::kMaxFitMonths);
      a.walkForward = months;
      i += 1;
    } else if (o == u"--strategy"_s) {
      if (!value(1) || (*value(1) != u"tickets"_s && *value(1) != u"value"_s))
        return u"--strategy takes tickets or value"_s;
      a.value = *value(1) == u"value"_s;
      i += 1;
    } else if (o == u"--min-ev"_s) {
      bool ok = false;
      const double ev = value(1) ? value(1)->toDouble(&ok) : 0;
      if (!ok || !(ev > 0)) return u"--min-ev needs an expected value above 0 (1.2: 120 yen back per 100)"_s;
      a.settings.dblMinEV = ev;
      a.hasMinEV = true;
      i += 1;
    } else if (o == u"--kelly"_s) {
      bool ok = false;
      const double f = value(1) ? value(1)->toDouble(&ok) : 0;
      if (!ok || !(f > 0) || f > 1)
        return u"--kelly needs the fraction F of the Kelly stake, above 0 up to 1"_s;
      a.settings.blnKelly = true;
      a.settings.dblKellyFraction = f;
      i += 1;
    } else if (o == u"--stake"_s) {
      if (!WholeNumber(value(1), 100, a.settings.lngFlatStake) || a.settings.lngFlatStake % 100 != 0)
        return u"--stake needs YEN in whole 100-yen tickets"_s;
      a.hasStake = true;
      i += 1;
    } else if (o == u"--kinds"_s) {
      QString bad;
      const std::optional<unsigned> kinds = value(1) ? valuebet::ParseKinds(*value(1), &bad) : std::nullopt;
      if (!kinds) {
        return u"--kinds takes kinds among 2連単,2連複,拡連複,3連単,3連複,単勝,複勝"_s +
               (bad.isEmpty() ? QString() : u" (not '%1')"_s.arg(bad));
      }
      a.settings.intKinds = *kinds;
      i += 1;
    } else if (o == u"--race-cap"_s || o == u"--day-cap"_s || o == u"--bankroll"_s) {
      qint64& yen = o == u"--race-cap"_s  ? a.settings.lngRaceCap
                    : o == u"--day-cap"_s ? a.settings.lngDayCap
                                          : a.settings.lngBankroll;
      if (!WholeNumber(value(1), 0, yen)) return o + u" needs YEN (0: no cap)"_s;
      i += 1;
    } else if (o == u"--seed"_s) {
      qint64 seed = 0;
      if (!WholeNumber(value(1), 0, seed)) return u"--seed needs a whole number"_s;
      a.settings.lngSeed = static_cast<quint64>(seed);
      i += 1;
    } else if (o == u"--combined"_s) {
      a.combined = true;
    } else if (o == u"--combined-months"_s) {
      qint64 months = 0;
      if (!WholeNumber(value(1), 1, months) || months > walkforward::kMaxFitMonths)
        return u"--combined-months needs MONTHS from 1 to %1"_s.arg(walkforward::kMaxFitMonths);
      a.combinedMonths = static_cast<int>(months);
      i += 1;
    } else if (o == u"--in-sample"_s) {
      a.inSample = true;
    } else if (o == u"--save"_s) {
      a.save = true;
    } else if (o == u"--json"_s) {
      a.json = true;
    } else {
      return u"unknown argument '%1'"_s.arg(o);
    }
  }
  if (a.db.isEmpty()) return u"--db FILE is required"_s;
  if (!a.hasFrom || !a.hasTo) return u"--from and --to are required"_s;
  if (a.from > a.to) return u"--from is after --to"_s;
  if (a.save && !a.fit) return u"--save needs --fit"_s;
  if (a.value && !a.hasMinEV) return u"--strategy value needs --min-ev X"_s;
  if (!a.value && (a.hasMinEV || a.settings.blnKelly || a.hasStake))
    return u"--min-ev, --kelly and --stake go with --strategy value"_s;
  if (a.settings.blnKelly && a.hasStake) return u"--kelly and --stake: choose one"_s;
  if ((a.value || a.combined) && a.mode == u"user"_s)
    return u"--strategy value and --combined need chances: --mode soft or learned"_s;
  if (a.walkForward > 0) {
    if (a.mode != u"learned"_s) return u"--walk-forward needs --mode learned"_s;
    if (a.fit) return u"--walk-forward fits a model per month: leave out --fit"_s;
  }
  if (a.fit && a.fitFrom <= a.to && a.from <= a.fitTo && !a.inSample) {
    return u"--fit %1 %2 overlaps the period tested (%3 to %4): its figures would include races the model "
           "was fitted on. Fit on days before --from, use --walk-forward MONTHS, or add --in-sample"_s.arg(
               vt::FormatDate(a.fitFrom, u"yyyy-mm-dd"_s), vt::FormatDate(a.fitTo, u"yyyy-mm-dd"_s),
               vt::FormatDate(a.from, u"yyyy-mm-dd"_s), vt::FormatDate(a.to, u"yyyy-mm-dd"_s));
  }
  return {};
}

class FitLines final : public basYosoLearn::FitProgress {
 public:
  explicit FitLines(QTextStream& err) : err_(err) {}
  void Step(int done, int total) override {
    const int tenth = total > 0 ? 10 * done / total : 0;
    if (tenth != shown_) err_ << u"fit "_s << tenth * 10 << u"%"_s << Qt::endl;
    shown_ = tenth;
  }
  bool Cancelled() override { return false; }

 private:
  QTextStream& err_;
  int shown_ = -1;
};

QString OneLine(const QString& text) { return QString(text).replace(u"\r\n"_s, u" "_s).replace(u'\n', u' '); }

const char16_t* const kKindNames[5] = {u"2連単", u"2連複", u"拡連複", u"3連単", u"3連複"};

double Share(qint64 part, qint64 whole) {
  return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

valuebet::Request ValueRequest(const Arguments& a) {
  valuebet::Request r;
  r.datFrom = a.from;
  r.datTo = a.to;
  r.blnCombined = a.combined;
  r.intCombinedMonths = a.combinedMonths;
  r.settings = a.settings;
  return r;
}

QString Iso(double day) { return vt::FormatDate(day, u"yyyy-mm-dd"_s); }

QJsonValue JsonOf(const vt::Nullable<double>& v) {
  return v.hasValue() ? QJsonValue(v.value()) : QJsonValue(QJsonValue::Null);
}

// The value bets on the races whose last live odds were kept, at final and
// at live odds.
QJsonObject LiveJson(const account::LiveOddsReturn& l) {
  return QJsonObject{{u"races"_s, l.Races},
                     {u"bets"_s, l.Bets},
                     {u"hits"_s, l.Hits},
                     {u"stake"_s, l.Stake},
                     {u"payout_final"_s, l.PayoutFinal},
                     {u"payout_live"_s, l.PayoutLive},
                     {u"return_final"_s, JsonOf(l.ReturnFinal())},
                     {u"return_live"_s, JsonOf(l.ReturnLive())}};
}

QJsonValue JsonOf(const std::optional<double>& v) {
  return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

// The threshold chosen on the months before each month.
QJsonObject ThresholdJson(const valuebet::ThresholdFigures& t) {
  QJsonArray candidates, months;
  for (double c : t.candidates) candidates.append(c);
  for (const valuebet::ThresholdMonth& m : t.months) {
    months.append(QJsonObject{{u"month"_s, vt::FormatDate(m.datFrom, u"yyyy-mm"_s)},
                              {u"threshold"_s, JsonOf(m.threshold)},
                              {u"bets"_s, m.bets},
                              {u"hits"_s, m.hits},
                              {u"stake"_s, m.stake},
                              {u"payout"_s, m.payout}});
  }
  return QJsonObject{
      {u"candidates"_s, candidates},
      {u"months"_s, months},
      {u"bets"_s, t.bets},
      {u"hits"_s, t.hits},
      {u"stake"_s, t.stake},
      {u"payout"_s, t.payout},
      {u"return"_s, JsonOf(t.Return())},
      {u"in_sample_best"_s, t.bestThreshold ? QJsonValue(QJsonObject{{u"threshold"_s, *t.bestThreshold},
                                                                     {u"return"_s, JsonOf(t.bestReturn)}})
                                            : QJsonValue(QJsonValue::Null)}};
}

QJsonObject ValueJson(const Arguments& a, const valuebet::Result& r) {
  const valuebet::Figures& f = r.figures;
  QJsonArray days, bands, kinds;
  for (const valuebet::DayRow& d : f.days) {
    days.append(QJsonObject{{u"date"_s, Iso(d.datDay)},
                            {u"stake"_s, d.stake},
                            {u"payout"_s, d.payout},
                            {u"bankroll"_s, d.bankroll}});
  }
  for (const valuebet::BandRow& b : f.bands) {
    bands.append(QJsonObject{{u"from"_s, b.lo},
                             {u"to"_s, b.hi > 0 ? QJsonValue(b.hi) : QJsonValue(QJsonValue::Null)},
                             {u"label"_s, b.label},
                             {u"bets"_s, b.bets},
                             {u"hits"_s, b.hits},
                             {u"stake"_s, b.stake},
                             {u"payout"_s, b.payout},
                             {u"return"_s, b.Return()}});
  }
  for (int k = 1; k <= 7; ++k) {
    if ((a.settings.intKinds & (1u << (k - 1))) != 0) kinds.append(valuebet::KindName(k));
  }
  const valuebet::Settings& s = a.settings;
  return QJsonObject{
      {u"races"_s, f.races},
      {u"races_bet"_s, f.betRaces},
      {u"bets"_s, f.bets},
      {u"hits"_s, f.hits},
      {u"stake"_s, f.stake},
      {u"payout"_s, f.payout},
      {u"return"_s, f.ret},
      {u"return_ci"_s, QJsonArray{f.ciLo, f.ciHi}},
      {u"max_drawdown"_s, f.maxDrawdown},
      {u"longest_losing_run"_s, f.longestLosingRun},
      {u"final_bankroll"_s, f.finalBankroll},
      {u"live_odds"_s, LiveJson(r.live)},
      {u"threshold_walk_forward"_s, ThresholdJson(r.thresholds)},
      {u"settings"_s,
       QJsonObject{{u"min_ev"_s, s.dblMinEV},
                   {u"kelly"_s, s.blnKelly ? QJsonValue(s.dblKellyFraction) : QJsonValue(QJsonValue::Null)},
                   {u"stake"_s, s.blnKelly ? QJsonValue(QJsonValue::Null) : QJsonValue(s.lngFlatStake)},
                   {u"kinds"_s, kinds},
                   {u"race_cap"_s, s.lngRaceCap},
                   {u"day_cap"_s, s.lngDayCap},
                   {u"bankroll"_s, s.lngBankroll},
                   {u"seed"_s, static_cast<qint64>(s.lngSeed)},
                   {u"draws"_s, s.intDraws}}},
      {u"days"_s, days},
      {u"bands"_s, bands}};
}

QJsonObject CombinedJson(const valuebet::Result& r) {
  QJsonArray months;
  for (const combined::Month& m : r.months) {
    QJsonValue weights(QJsonValue::Null);
    if (m.weights) {
      QJsonArray stages;
      for (const combined::StageWeights& w : m.weights->stage)
        stages.append(QJsonArray{w.prediction, w.market});
      weights = stages;
    }
    months.append(QJsonObject{{u"month"_s, vt::FormatDate(m.datFrom, u"yyyy-mm"_s)},
                              {u"fit_from"_s, Iso(m.fitFrom)},
                              {u"fit_to"_s, Iso(m.fitTo)},
                              {u"fit_races"_s, m.races},
                              {u"weights"_s, weights}});
  }
  const valuebet::LikelihoodFigures& l = r.likelihood;
  return QJsonObject{
      {u"months"_s, months},
      {u"races"_s, l.races},
      {u"races_with_odds"_s, r.racesWithOdds},
      {u"log_likelihood"_s, l.races > 0 ? QJsonValue(QJsonObject{{u"prediction"_s, l.prediction},
                                                                 {u"market"_s, l.market},
                                                                 {u"combined"_s, l.combined}})
                                        : QJsonValue(QJsonValue::Null)}};
}

void CombinedText(const valuebet::Result& r, QTextStream& out) {
  for (const combined::Month& m : r.months) {
    out << u"combined "_s << vt::FormatDate(m.datFrom, u"yyyy-mm"_s) << u": "_s;
    if (m.weights) {
      out << u"fitted on "_s << m.races << u" races with odds ("_s << Iso(m.fitFrom) << u" to "_s
          << Iso(m.fitTo) << u"), weights";
      for (const combined::StageWeights& w : m.weights->stage)
        out << u' ' << QString::number(w.prediction, 'f', 3) << u'/' << QString::number(w.market, 'f', 3);
    } else {
      out << u"not fitted, "_s << m.races << u" races with odds (fewer than "_s << combined::kMinFitRaces
          << u"): predicted without the market"_s;
    }
    out << Qt::endl;
  }
  const valuebet::LikelihoodFigures& l = r.likelihood;
  if (l.races > 0) {
    out << u"winner log-likelihood on "_s << l.races << u" races: prediction "_s
        << QString::number(l.prediction, 'f', 4) << u", market "_s << QString::number(l.market, 'f', 4)
        << u", combined "_s << QString::number(l.combined, 'f', 4) << Qt::endl;
  }
}

void ValueText(const Arguments& a, const valuebet::Result& r, QTextStream& out) {
  const valuebet::Figures& f = r.figures;
  const auto pct = [](double x) -> QString { return QString::number(100 * x, 'f', 1) + u'%'; };
  const valuebet::Settings& s = a.settings;
  out << u"value: expected value "_s << s.dblMinEV << u" or more, "_s
      << (s.blnKelly ? u"%1 of the Kelly stake"_s.arg(s.dblKellyFraction)
                     : u"%1 yen a ticket"_s.arg(s.lngFlatStake))
      << Qt::endl;
  out << u"races "_s << f.races << u"  bet "_s << f.betRaces << u"  bets "_s << f.bets << u"  hits "_s
      << f.hits << u"  stake "_s << f.stake << u"  payout "_s << f.payout << Qt::endl;
  out << u"return "_s << pct(f.ret) << u"  95% interval "_s << pct(f.ciLo) << u" to "_s << pct(f.ciHi)
      << u" (days resampled)  largest drawdown "_s << f.maxDrawdown << u"  longest losing run "_s
      << f.longestLosingRun << Qt::endl;
  if (r.live.Bets > 0) {
    out << u"at the last live odds kept ("_s << r.live.Races << u" races, "_s << r.live.Bets
        << u" bets): return "_s << pct(r.live.ReturnLive().value()) << u" against "_s
        << pct(r.live.ReturnFinal().value()) << u" at final odds"_s << Qt::endl;
  }
  // The threshold tried on the same races flatters; chosen walk-forward it does not.
  const valuebet::ThresholdFigures& t = r.thresholds;
  out << u"threshold chosen walk-forward (on the months before each month): "_s;
  for (const valuebet::ThresholdMonth& m : t.months) {
    out << vt::FormatDate(m.datFrom, u"yyyy-mm"_s) << u' '
        << (m.threshold ? QString::number(*m.threshold) : u"not bet"_s) << u"  "_s;
  }
  out << Qt::endl
      << u"  bets "_s << t.bets << u"  hits "_s << t.hits << u"  stake "_s << t.stake << u"  payout "_s
      << t.payout << u"  return "_s << (t.Return() ? pct(*t.Return()) : u"-"_s);
  if (t.bestThreshold)
    out << u"  (in-sample best "_s << QString::number(*t.bestThreshold) << u": "_s
        << pct(t.bestReturn.value()) << u')';
  out << Qt::endl;
  out << u"odds band     bets   hits    stake   return"_s << Qt::endl;
  for (const valuebet::BandRow& b : f.bands) {
    out << b.label.leftJustified(10) << QString::number(b.bets).rightJustified(7)
        << QString::number(b.hits).rightJustified(7) << QString::number(b.stake).rightJustified(9)
        << pct(b.Return()).rightJustified(9) << Qt::endl;
  }
}


int Run(const Arguments& a, QTextStream& out, QTextStream& err) {
  if (!QFileInfo(a.db).isFile()) {
    err << u"vantorel-backtest: no database at "_s << a.db << Qt::endl;
    return 1;
  }
  basData::strFolderData = QFileInfo(a.db).absolutePath() + u'/';
  basData::strTheoryFile = basData::strFolderData + u"Theory.ini"_s;
  basData::lngUseDatabase = 1;
  basModule::LoadTheoryIni();
  basData::intYosoIndicator = basData::intDefaultIndicator;
  basData::intYosoTheory = 1;
  if (basData::RaceWorkspace.IsNothing()) basData::RaceWorkspace = vt::DBEngine::Workspaces(0);
  basData::RaceDatabase = basData::RaceWorkspace.OpenDatabase(a.db, false, true);

  if (a.mode == u"user"_s) {
    basData::intYosoMode = 2;
    const basYosoCommon::TheoryList& list = basData::UserTheoryList;
    qsizetype found = -1;
    for (qsizetype i = 0; i < static_cast<qsizetype>(list.size()); ++i) {
      if (list[static_cast<size_t>(i)].Name == a.theory) found = i;
    }
    if (found < 0) {
      err << u"vantorel-backtest: no theory named '"_s << a.theory << u"'"_s << Qt::endl
          << kUsage << Qt::endl;
      return 2;
    }
    basData::intYosoTheory = static_cast<qint16>(found + 2);
  } else {
    basData::intYosoMode = a.mode == u"learned"_s ? basYosoLearn::kLearnMode : qint16(1);
  }

  if (a.fit) {
    FitLines progress(err);
    basYosoLearn::FitReport report;
    const basYosoLearn::LearnModel model = basYosoLearn::FitModel({a.fitFrom, a.fitTo}, progress, report);
    err << u"fitted on "_s << report.races << u" races; held out "_s << report.learned.races << u": win "_s
        << report.learned.winHit << u", first 3連単 "_s << report.learned.firstTrifectaHit
        << u", log-likelihood "_s << report.learned.logLikelihood << u" (soft: win "_s << report.soft.winHit
        << u", first 3連単 "_s << report.soft.firstTrifectaHit << u", log-likelihood "_s
        << report.soft.logLikelihood << u")"_s << Qt::endl;
    err << u"calibration (predicted / observed win share per tenth):"_s;
    for (const basYosoLearn::CalibrationRow& c : report.calibration) {
      err << u' ' << QString::number(c.predicted, 'f', 3) << u'/' << QString::number(c.observed, 'f', 3);
    }
    err << Qt::endl;
    if (a.save) {
      basYosoLearn::SaveModel(model);
    } else {
      basYosoLearn::InstallModel(std::make_shared<const basYosoLearn::LearnModel>(model));
    }
  } else if (a.walkForward > 0) {
    // Walks forward below: the stored model is not read.
  } else if (basData::intYosoMode == basYosoLearn::kLearnMode) {
    basYosoLearn::LoadModel();
    if (!basYosoLearn::HasModel()) {
      err << u"vantorel-backtest: no learned model in "_s << basYosoLearn::ModelFilePath()
          << u" (fit one with --fit)"_s << Qt::endl;
      return 1;
    }
  }

  // In-sample: the model in force fitted on days tested.
  bool inSample = false;
  if (basData::intYosoMode == basYosoLearn::kLearnMode && a.walkForward == 0 && basYosoLearn::HasModel()) {
    const std::shared_ptr<const basYosoLearn::LearnModel> model = basYosoLearn::CurrentModel();
    inSample = basYosoLearn::FittedWithin(*model, a.from, a.to);
    if (inSample)
      err << u"vantorel-backtest: "_s << walkforward::InSampleNote(*model, a.from, a.to) << Qt::endl;
  }
  walkforward::Plan plan;
  if (a.walkForward > 0) {
    yosorun::SilentProgress fitting;
    // The combination fits on the months before those tested: they are
    // predicted as walked forward too.
    plan = walkforward::Fit(a.combined ? valuebet::FitFrom(ValueRequest(a)) : a.from, a.to, a.walkForward,
                            fitting);
    for (const basYosoLearn::WalkMonth& m : plan.months) {
      err << u"walk forward "_s << vt::FormatDate(m.datFrom, u"yyyy-mm"_s) << u": "_s;
      if (m.model != nullptr) {
        err << u"fitted on "_s << vt::FormatDate(m.fitFrom, u"yyyy-mm-dd"_s) << u" to "_s
            << vt::FormatDate(m.fitTo, u"yyyy-mm-dd"_s) << u", "_s << m.races << u" races"_s << Qt::endl;
      } else {
        err << u"not fitted, "_s << m.races << u" races in "_s << vt::FormatDate(m.fitFrom, u"yyyy-mm-dd"_s)
            << u" to "_s << vt::FormatDate(m.fitTo, u"yyyy-mm-dd"_s) << u" (fewer than "_s
            << basYosoLearn::kMinFitRaces << u"): predicted by the soft prediction"_s << Qt::endl;
      }
    }
  }

  clsJokenRace JokenRace;
  yosorun::RunSpec spec;
  spec.strListSQL = account::MakeResultSQL(JokenRace, a.from, a.to);
  spec.strEntrantQuery = u"Ｑ予想集計用出走表"_s;
  spec.blnPayouts = true;
  spec.caller = basYosoCommon::FunakenCaller::AfterRace;
  if (a.walkForward > 0) spec.modelOf = plan.ModelOf();
  account::Tally tally;
  account::MarketTally market;
  market.LoadOdds(basData::RaceDatabase, a.from, a.to);
  qint64 races = 0, winHit = 0;
  double logSum = 0;
  const bool probabilities = basYosoLearn::UsesProbabilities();
  yosorun::SilentProgress progress;
  const auto each = [&](yosorun::YosoRace& race) {
    tally.TallyRace(race);
    market.TallyRace(race);
    const int winner = account::WinnerIndex(race);
    if (winner < 0) return;
    ++races;
    const basYosoCommon::YosoSenshu& w = race.Senshu[static_cast<size_t>(winner)];
    if (w.YosoJuni == 1) ++winHit;
    if (probabilities)
      logSum += std::log(std::max(1e-12, w.Kakuritsu1.hasValue() ? w.Kakuritsu1.value() : 0.0));
  };
  valuebet::Result value;
  if (a.value || a.combined) {
    valuebet::Request request = ValueRequest(a);
    request.strListSQL = spec.strListSQL;
    request.modelOf = spec.modelOf;
    value = valuebet::Run(request, progress, each);
  } else {
    yosorun::RunRaces(spec, progress, each);
  }

  const QString modeName =
      (a.mode == u"user"_s ? u"user "_s + a.theory : a.mode) + (a.combined ? u"+combined"_s : QString());
  if (a.json) {
    QJsonObject kinds;
    for (size_t k = 0; k < 5; ++k) {
      const account::FunakenShukei& s = tally.KindShukei[k];
      kinds.insert(
          QString::fromUtf16(kKindNames[k]),
          QJsonObject{
              {u"races"_s, s.ValidRaceCount},
              {u"first_ticket_hit"_s, Share(tally.SlotShukei[k][0].HitTicketCount, s.ValidRaceCount)},
              {u"tickets_hit"_s, Share(s.HitRaceCount, s.ValidRaceCount)},
              {u"return"_s, Share(s.Payout, 100 * static_cast<qint64>(s.ValidTicketCount))},
              {u"odds_races"_s, market.Kinds[k].Races},
              {u"market_first_ticket_hit"_s, JsonOf(market.MarketFirstHit(static_cast<int>(k) + 1))},
              {u"first_ticket_hit_on_odds_races"_s, JsonOf(market.ModeFirstHit(static_cast<int>(k) + 1))}});
    }
    // 複勝: the market's favourite beside the boat the prediction ranks first.
    kinds.insert(
        odds::BetKindName(odds::kFukusho),
        QJsonObject{{u"odds_races"_s, market.Kinds[odds::kFukusho - 1].Races},
                    {u"market_first_ticket_hit"_s, JsonOf(market.MarketFirstHit(odds::kFukusho))},
                    {u"first_ticket_hit_on_odds_races"_s, JsonOf(market.ModeFirstHit(odds::kFukusho))}});
    QJsonObject o{
        {u"mode"_s, modeName},
        {u"races"_s, static_cast<qint64>(races)},
        {u"win_hit"_s, Share(winHit, races)},
        {u"log_likelihood"_s, probabilities && races > 0 ? QJsonValue(logSum / static_cast<double>(races))
                                                         : QJsonValue(QJsonValue::Null)},
        {u"odds_races"_s, market.OddsRaces},
        {u"market_win_races"_s, market.WinRaces},
        {u"market_win_races_without_odds"_s, market.WinRacesLeftOut},
        {u"market_log_likelihood"_s, JsonOf(market.MarketLogLikelihood())},
        {u"log_likelihood_on_odds_races"_s,
         probabilities ? JsonOf(market.ModeLogLikelihood()) : QJsonValue(QJsonValue::Null)},
        {u"market_win_hit"_s, JsonOf(market.MarketFirstHit(odds::kTansho))},
        {u"win_hit_on_odds_races"_s, JsonOf(market.ModeFirstHit(odds::kTansho))},
        {u"kinds"_s, kinds}};
    o.insert(u"in_sample"_s, inSample);
    if (a.value) o.insert(u"value"_s, ValueJson(a, value));
    if (a.combined) o.insert(u"combined"_s, CombinedJson(value));
    if (a.walkForward > 0) {
      QJsonArray months;
      for (const basYosoLearn::WalkMonth& m : plan.months) {
        months.append(QJsonObject{{u"month"_s, vt::FormatDate(m.datFrom, u"yyyy-mm"_s)},
                                  {u"from"_s, vt::FormatDate(m.datFrom, u"yyyy-mm-dd"_s)},
                                  {u"to"_s, vt::FormatDate(m.datTo, u"yyyy-mm-dd"_s)},
                                  {u"fit_from"_s, vt::FormatDate(m.fitFrom, u"yyyy-mm-dd"_s)},
                                  {u"fit_to"_s, vt::FormatDate(m.fitTo, u"yyyy-mm-dd"_s)},
                                  {u"fit_races"_s, m.races},
                                  {u"fitted"_s, m.model != nullptr},
                                  {u"predicted_by"_s, m.model != nullptr ? u"learned"_s : u"soft"_s}});
      }
      o.insert(u"walk_forward"_s, months);
    }
    out << QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)) << Qt::endl;
    return 0;
  }
  const auto pct = [](double r) -> QString { return QString::number(100 * r, 'f', 1) + u'%'; };
  out << u"mode: "_s << modeName;
  if (a.walkForward > 0)
    out << u" (walk forward, "_s << a.walkForward << u" months fitted before each month)"_s;
  out << Qt::endl;
  if (inSample)
    out << u"IN-SAMPLE: the model was fitted on races tested; the figures flatter it"_s << Qt::endl;
  out << u"races: "_s << races << u"  ◎ won: "_s << pct(Share(winHit, races));
  if (probabilities && races > 0)
    out << u"  log-likelihood: "_s << QString::number(logSum / static_cast<double>(races), 'f', 4);
  out << Qt::endl;
  // The market on the races with stored final odds.
  const auto maybe = [&pct](const vt::Nullable<double>& v) { return v.hasValue() ? pct(v.value()) : u"-"_s; };
  out << u"races with final odds: "_s << market.OddsRaces;
  if (const vt::Nullable<double> m = market.MarketLogLikelihood(); m.hasValue()) {
    out << u"  market log-likelihood: "_s << QString::number(m.value(), 'f', 4) << u" on "_s
        << market.WinRaces << u" races"_s;
    if (market.WinRacesLeftOut > 0)
      out << u" ("_s << market.WinRacesLeftOut << u" left out: the winner had no odds)"_s;
    if (const vt::Nullable<double> y = market.ModeLogLikelihood(); probabilities && y.hasValue())
      out << u" (this mode: "_s << QString::number(y.value(), 'f', 4) << u")"_s;
    out << u"  favourite won: "_s << maybe(market.MarketFirstHit(odds::kTansho)) << u" (◎: "_s
        << maybe(market.ModeFirstHit(odds::kTansho)) << u")"_s;
  }
  out << Qt::endl;
  out << u"kind      races   hit    first   return    odds  market    first"_s << Qt::endl;
  for (size_t k = 0; k < 5; ++k) {
    const account::FunakenShukei& s = tally.KindShukei[k];
    const int rensho = static_cast<int>(k) + 1;
    out << QString::fromUtf16(kKindNames[k]).leftJustified(6)
        << QString::number(s.ValidRaceCount).rightJustified(8)
        << pct(Share(s.HitRaceCount, s.ValidRaceCount)).rightJustified(8)
        << pct(Share(tally.SlotShukei[k][0].HitTicketCount, s.ValidRaceCount)).rightJustified(8)
        << pct(Share(s.Payout, 100 * static_cast<qint64>(s.ValidTicketCount))).rightJustified(9)
        << QString::number(market.Kinds[k].Races).rightJustified(8)
        << maybe(market.MarketFirstHit(rensho)).rightJustified(8)
        << maybe(market.ModeFirstHit(rensho)).rightJustified(9) << Qt::endl;
  }
  if (a.combined) CombinedText(value, out);
  if (a.value) ValueText(a, value, out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(u"Vantorel"_s);
  QStringList args = QCoreApplication::arguments();
  args.removeFirst();
  QTextStream out(stdout);
  QTextStream err(stderr);
  Arguments a;
  const QString usage = Parse(args, a);
  if (!usage.isEmpty()) {
    err << u"vantorel-backtest: "_s << usage << Qt::endl << kUsage << Qt::endl;
    return 2;
  }
  try {
    return Run(a, out, err);
  } catch (const vt::VbError& e) {
    err << u"vantorel-backtest: "_s << OneLine(e.Description()) << Qt::endl;
    return 1;
  } catch (const std::exception& e) {
    err << u"vantorel-backtest: "_s << QString::fromLocal8Bit(e.what()) << Qt::endl;
    return 1;
  }
}

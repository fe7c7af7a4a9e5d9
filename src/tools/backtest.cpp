// vantorel-backtest: the prediction back-test of a period from the command
// line, for scripts and for comparing the prediction methods, through the
// same run and tallies as the back-test window. With --fit the learned
// prediction is fitted first (and kept only with --save); a fit period that
// overlaps the period tested is refused unless --in-sample says the user
// wants in-sample figures. With --walk-forward MONTHS each month tested is
// predicted by a model fitted on the MONTHS months before it (in memory).
// --engine trees fits gradient-boosted trees in place of the conditional
// logit, --engine blend both, their chances blended (with --fit or
// --walk-forward).
// With --strategy value the value strategy bets the tickets of --kinds worth
// --min-ev at the stored final odds (flat --stake, or --kelly F of the
// bankroll; --race-cap, --day-cap); with --combined the prediction is
// combined with the market, each month on the --combined-months before it.
// Where the tested races have their final odds stored, the betting
// market's figures on them stand beside the prediction's on the same races
// (analysis/markettally.h). In the modes with chances the calibration of
// the chances tested is reported (analysis/calibration.h); with --explain
// FILE the learned model's explanation of every race it predicted is
// written as CSV (analysis/explaincsv.h).
// Where the tested races' payouts carry the popularity ranks of their
// winning combinations, the market's favourite by them stands beside the
// prediction too, stored odds or not; and on every race the market's chance
// of the combination that came in, read from its payout (or the stored
// odds), beside the prediction's.
//
//   vantorel-backtest --db FILE [--mode soft|learned|user NAME] [--fit FROM TO] [--save]
//                     [--engine linear|trees|blend] [--walk-forward MONTHS] [--in-sample]
//                     --from FROM --to TO [--json]
//                     [--strategy tickets|value] [--min-ev X] [--kelly F | --stake YEN] [--kinds LIST]
//                     [--race-cap YEN] [--day-cap YEN] [--bankroll YEN] [--seed N]
//                     [--combined] [--combined-months MONTHS] [--explain FILE]
//
// Exit status: 0 done, 1 a database, data or fit failure (the days tested
// without the final odds that --strategy value and --combined need), 2 a
// usage error.

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "analysis/accounttally.h"
#include "analysis/calibration.h"
#include "analysis/explaincsv.h"
#include "analysis/markettally.h"
#include "analysis/valuebet.h"
#include "analysis/walkforward.h"
#include "analysis/yosorun.h"
#include "common/basFunction.h"
#include "common/clsJoken.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "common/toolcommandline.h"
#include "data/finalodds.h"
#include "data/oddstables.h"
#include "platform/atomicfile.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "platform/textfilewriter.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "prediction/TheoryIni.h"
#include "prediction/YosoSettings.h"
#include "prediction/learn/blend.h"
#include "prediction/learn/engines.h"
#include "prediction/learn/fit.h"
#include "prediction/learn/inforce.h"
#include "prediction/learn/model.h"
#include "prediction/learn/walkforward.h"
#include "prediction/session.h"
#include "prediction/yosomode.h"

using namespace Qt::StringLiterals;

namespace {

const QString kUsage =
    u"usage: vantorel-backtest --db FILE [--mode soft|learned|user NAME] [--fit FROM TO] [--save] "
    "[--engine linear|trees|blend] [--walk-forward MONTHS] [--in-sample] --from FROM --to TO [--json] "
    "[--strategy tickets|value] "
    "[--min-ev X] [--kelly F | --stake YEN] [--kinds 3連単,2連単,...] [--race-cap YEN] [--day-cap YEN] "
    "[--bankroll YEN] [--seed N] [--combined] [--combined-months MONTHS] [--explain FILE]"_s;

// --help: the usage, each option and the exit statuses.
const QString kHelp = kUsage +
                      u"\n"
                      u"Runs the prediction back-test of the days FROM..TO (YYYY-MM-DD) of a race\n"
                      u"database, as the back-test window does, and prints per bet kind the races,\n"
                      u"the hit rates and the return, and (soft, learned) how the chances came in:\n"
                      u"the boats by tenths of their chance, every 3連単 order by its chance.\n"
                      u"Beside them, on the same races, the market's favourite: by the final odds\n"
                      u"where stored, and by the popularity (人気) the payouts give the winning\n"
                      u"combinations (JSON: popularity_races, market_first_ticket_hit_by_popularity,\n"
                      u"first_ticket_hit_on_popularity_races). On every race, the log-likelihood\n"
                      u"of the combination that came in, the mode's beside the market's (単勝, 2連単,\n"
                      u"3連単; the market by the payout over the kind's usual overround, or by the\n"
                      u"stored final odds): JSON log_likelihood_against_market, per kind and month,\n"
                      u"with the model's chance given the boats paid back out (model_refunds_out)\n"
                      u"and the same figures on the races with stored final odds (on_final_odds).\n"
                      u"Each figure beside the market's stands on the same races as the market's:\n"
                      u"a race where the market has no favourite or the mode no first ticket of a\n"
                      u"kind is left out of both (odds_races_left_out, popularity_races_left_out).\n"
                      u"  --db FILE              the race database (its Theory.ini beside it)\n"
                      u"  --mode soft|learned|user NAME  the prediction (default soft)\n"
                      u"  --fit FROM TO          fits the learned prediction on those days first\n"
                      u"  --save                 with --fit: keeps the fitted model\n"
                      u"  --engine linear|trees|blend  with --fit or --walk-forward: what scores\n"
                      u"                         the boats, a conditional logit (default), trees,\n"
                      u"                         or both with each place's chances blended\n"
                      u"  --walk-forward MONTHS  with --mode learned: each month by a model fitted\n"
                      u"                         on the MONTHS months before it\n"
                      u"  --uncalibrated         with --fit or --walk-forward: the chances as the\n"
                      u"                         engine gives them, the model's calibration left out\n"
                      u"  --in-sample            allows a --fit period that overlaps FROM..TO\n"
                      u"  --from FROM --to TO    the days tested\n"
                      u"  --json                 one JSON object instead of the text\n"
                      u"  --strategy tickets|value  the prediction's tickets (default), or bets\n"
                      u"                         on value against the stored final odds\n"
                      u"  --min-ev X             with value: the least expected value bet\n"
                      u"  --kelly F | --stake YEN  with value: a fraction of the Kelly stake, or\n"
                      u"                         a flat stake a ticket (default 100)\n"
                      u"  --kinds LIST           with value: the kinds bet, separated by , or 、\n"
                      u"                         (default 2連単,3連単)\n"
                      u"  --race-cap YEN         with value: the most staked a race (1% of the\n"
                      u"                         bankroll, a tenth of the day's; 0 none)\n"
                      u"  --day-cap YEN          with value: the most staked a day (10% of the\n"
                      u"                         bankroll; 0 none)\n"
                      u"  --bankroll YEN         with value: the bankroll at the start (100000)\n"
                      u"  --seed N               the seed of the return's interval (1)\n"
                      u"  --combined             combines the prediction with the market\n"
                      u"  --combined-months MONTHS  the months the combination is fitted on (12)\n"
                      u"  --explain FILE         with --mode learned: writes per race and boat what\n"
                      u"                         moved its score by theme, as CSV (Shift_JIS)\n"
                      u"  --version              prints the version\n"
                      u"  -h, --help             prints this help\n"
                      u"Exit status: 0 done; 1 a database, data or fit failure (among them days\n"
                      u"tested without the final odds that --strategy value and --combined need);\n"
                      u"2 a usage error.\n"_s;

struct Arguments {
  QString db;
  QString mode = u"soft"_s;
  QString theory;
  QString explain;  // --explain: the CSV file of the explanations
  bool fit = false, save = false, json = false, inSample = false;
  bool uncalibrated = false;  // --uncalibrated: the models' calibration left out
  int walkForward = 0;  // months fitted before each month tested; 0: no walk forward
  bool hasEngine = false;
  basYosoLearn::Engine engine = basYosoLearn::kDefaultEngine;
  double fitFrom = 0, fitTo = 0, from = 0, to = 0;
  bool hasFrom = false, hasTo = false;
  // The value strategy and the combination with the market.
  bool value = false, combined = false, hasMinEV = false, hasStake = false;
  bool hasDayCap = false;   // without --day-cap a share of the bankroll (valuebet::DefaultDayCap)
  bool hasRaceCap = false;  // without --race-cap a smaller share (valuebet::DefaultRaceCap)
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

double ValueFrom(const Arguments& a);

// The arguments read one by one: an option at `i`, its values after it; an
// option's reader moves `i` to its last value.
struct Cursor {
  const QStringList& args;
  qsizetype i = 0;
  const QString& option() const { return args[i]; }
  // The k-th value after the option, or null past the end.
  const QString* value(qsizetype k) const { return i + k < args.size() ? &args[i + k] : nullptr; }
};

// An option's reader: the usage error, or empty.
using OptionReader = QString (*)(Cursor&, Arguments&);

QString ReadDb(Cursor& c, Arguments& a) {
  if (!c.value(1)) return u"--db needs a FILE"_s;
  a.db = *c.value(1);
  c.i += 1;
  return {};
}

QString ReadMode(Cursor& c, Arguments& a) {
  if (!c.value(1)) return u"--mode needs soft, learned or user NAME"_s;
  a.mode = *c.value(1);
  c.i += 1;
  if (a.mode == u"user"_s) {
    if (!c.value(1)) return u"--mode user needs the NAME of a theory"_s;
    a.theory = *c.value(1);
    c.i += 1;
  } else if (a.mode != u"soft"_s && a.mode != u"learned"_s) {
    return u"--mode takes soft, learned or user NAME"_s;
  }
  return {};
}

QString ReadFit(Cursor& c, Arguments& a) {
  if (!c.value(2) || !vt::ParseIsoDay(*c.value(1), &a.fitFrom) || !vt::ParseIsoDay(*c.value(2), &a.fitTo))
    return u"--fit needs FROM and TO as YYYY-MM-DD"_s;
  if (a.fitFrom > a.fitTo) return u"--fit: FROM is after TO"_s;
  a.fit = true;
  c.i += 2;
  return {};
}

QString ReadDay(Cursor& c, Arguments& a) {
  const bool from = c.option() == u"--from"_s;
  if (!c.value(1) || !vt::ParseIsoDay(*c.value(1), from ? &a.from : &a.to))
    return c.option() + u" needs a day as YYYY-MM-DD"_s;
  (from ? a.hasFrom : a.hasTo) = true;
  c.i += 1;
  return {};
}

QString ReadEngine(Cursor& c, Arguments& a) {
  if (!c.value(1) || !basYosoLearn::EngineFromName(*c.value(1), a.engine))
    return u"--engine takes linear, trees or blend"_s;
  a.hasEngine = true;
  c.i += 1;
  return {};
}

QString ReadWalkForward(Cursor& c, Arguments& a) {
  bool ok = false;
  const int months = c.value(1) ? c.value(1)->toInt(&ok) : 0;
  if (!ok || months < 1 || months > walkforward::kMaxFitMonths)
    return u"--walk-forward needs MONTHS from 1 to %1"_s.arg(walkforward::kMaxFitMonths);
  a.walkForward = months;
  c.i += 1;
  return {};
}

QString ReadStrategy(Cursor& c, Arguments& a) {
  if (!c.value(1) || (*c.value(1) != u"tickets"_s && *c.value(1) != u"value"_s))
    return u"--strategy takes tickets or value"_s;
  a.value = *c.value(1) == u"value"_s;
  c.i += 1;
  return {};
}

QString ReadMinEV(Cursor& c, Arguments& a) {
  bool ok = false;
  const double ev = c.value(1) ? c.value(1)->toDouble(&ok) : 0;
  if (!ok || !(ev > 0) || !std::isfinite(ev))
    return u"--min-ev needs an expected value above 0 (1.2: 120 yen back per 100)"_s;
  a.settings.dblMinEV = ev;
  a.hasMinEV = true;
  c.i += 1;
  return {};
}

QString ReadKelly(Cursor& c, Arguments& a) {
  bool ok = false;
  const double f = c.value(1) ? c.value(1)->toDouble(&ok) : 0;
  if (!ok || !(f > 0) || f > 1) return u"--kelly needs the fraction F of the Kelly stake, above 0 up to 1"_s;
  a.settings.blnKelly = true;
  a.settings.dblKellyFraction = f;
  c.i += 1;
  return {};
}

QString ReadStake(Cursor& c, Arguments& a) {
  if (!WholeNumber(c.value(1), 100, a.settings.lngFlatStake) || a.settings.lngFlatStake % 100 != 0)
    return u"--stake needs YEN in whole 100-yen tickets"_s;
  a.hasStake = true;
  c.i += 1;
  return {};
}

QString ReadKinds(Cursor& c, Arguments& a) {
  if (!c.value(1)) return u"--kinds needs a list of kinds ("_s + odds::BetKindListHelp() + u')';
  QString error;
  const std::optional<unsigned> kinds = odds::ParseBetKindList(*c.value(1), &error);
  if (!kinds) return u"--kinds: "_s + error;
  a.settings.intKinds = *kinds;
  c.i += 1;
  return {};
}

// --race-cap and --day-cap: 0 (no cap) or one ticket at least.
QString ReadCap(Cursor& c, Arguments& a) {
  qint64& yen = c.option() == u"--race-cap"_s ? a.settings.lngRaceCap : a.settings.lngDayCap;
  if (!WholeNumber(c.value(1), 0, yen)) return c.option() + u" needs YEN (0: no cap)"_s;
  if (yen > 0 && yen < 100) return c.option() + u" needs 100 yen (one ticket) or more, or 0 for no cap"_s;
  if (c.option() == u"--day-cap"_s) a.hasDayCap = true;
  if (c.option() == u"--race-cap"_s) a.hasRaceCap = true;
  c.i += 1;
  return {};
}

QString ReadBankroll(Cursor& c, Arguments& a) {
  if (!WholeNumber(c.value(1), 100, a.settings.lngBankroll) ||
      a.settings.lngBankroll > valuebet::kMaxBankroll)
    return u"--bankroll needs YEN from 100 (one ticket) to %1"_s.arg(valuebet::kMaxBankroll);
  c.i += 1;
  return {};
}

QString ReadSeed(Cursor& c, Arguments& a) {
  qint64 seed = 0;
  if (!WholeNumber(c.value(1), 0, seed)) return u"--seed needs a whole number"_s;
  a.settings.lngSeed = static_cast<quint64>(seed);
  c.i += 1;
  return {};
}

QString ReadCombinedMonths(Cursor& c, Arguments& a) {
  qint64 months = 0;
  if (!WholeNumber(c.value(1), 1, months) || months > walkforward::kMaxFitMonths)
    return u"--combined-months needs MONTHS from 1 to %1"_s.arg(walkforward::kMaxFitMonths);
  a.combinedMonths = static_cast<int>(months);
  c.i += 1;
  return {};
}

QString ReadExplain(Cursor& c, Arguments& a) {
  if (!c.value(1) || c.value(1)->isEmpty()) return u"--explain needs a FILE"_s;
  a.explain = *c.value(1);
  c.i += 1;
  return {};
}

OptionReader FindOption(const QString& option) {
  static const std::vector<std::pair<QString, OptionReader>> readers = {
      {u"--db"_s, ReadDb},
      {u"--mode"_s, ReadMode},
      {u"--fit"_s, ReadFit},
      {u"--from"_s, ReadDay},
      {u"--to"_s, ReadDay},
      {u"--walk-forward"_s, ReadWalkForward},
      {u"--engine"_s, ReadEngine},
      {u"--strategy"_s, ReadStrategy},
      {u"--min-ev"_s, ReadMinEV},
      {u"--kelly"_s, ReadKelly},
      {u"--stake"_s, ReadStake},
      {u"--kinds"_s, ReadKinds},
      {u"--race-cap"_s, ReadCap},
      {u"--day-cap"_s, ReadCap},
      {u"--bankroll"_s, ReadBankroll},
      {u"--seed"_s, ReadSeed},
      {u"--combined"_s, [](Cursor&, Arguments& a) { return (a.combined = true, QString()); }},
      {u"--combined-months"_s, ReadCombinedMonths},
      {u"--explain"_s, ReadExplain},
      {u"--in-sample"_s, [](Cursor&, Arguments& a) { return (a.inSample = true, QString()); }},
      {u"--uncalibrated"_s, [](Cursor&, Arguments& a) { return (a.uncalibrated = true, QString()); }},
      {u"--save"_s, [](Cursor&, Arguments& a) { return (a.save = true, QString()); }},
      {u"--json"_s, [](Cursor&, Arguments& a) { return (a.json = true, QString()); }}};
  for (const auto& [name, reader] : readers) {
    if (name == option) return reader;
  }
  return nullptr;
}

// The checks of the options together: the usage error, or empty.
QString CheckTogether(const Arguments& a) {
  if (a.db.isEmpty()) return u"--db FILE is required"_s;
  if (!a.hasFrom || !a.hasTo) return u"--from and --to are required"_s;
  if (a.from > a.to) return u"--from is after --to"_s;
  if (a.save && !a.fit) return u"--save needs --fit"_s;
  if (a.hasEngine && !a.fit && a.walkForward == 0) return u"--engine needs --fit or --walk-forward"_s;
  if (a.uncalibrated && !a.fit && a.walkForward == 0)
    return u"--uncalibrated needs --fit or --walk-forward"_s;
  if (a.value && !a.hasMinEV) return u"--strategy value needs --min-ev X"_s;
  if (!a.value && (a.hasMinEV || a.settings.blnKelly || a.hasStake))
    return u"--min-ev, --kelly and --stake go with --strategy value"_s;
  if (a.settings.blnKelly && a.hasStake) return u"--kelly and --stake: choose one"_s;
  if ((a.value || a.combined) && a.mode == u"user"_s)
    return u"--strategy value and --combined need chances: --mode soft or learned"_s;
  if (!a.explain.isEmpty() && a.mode != u"learned"_s) return u"--explain needs --mode learned"_s;
  if (a.walkForward > 0) {
    if (a.mode != u"learned"_s) return u"--walk-forward needs --mode learned"_s;
    if (a.fit) return u"--walk-forward fits a model per month: leave out --fit"_s;
  }
  // The combination's months before the period are predicted too: a model
  // fitted on them would flatter the prediction's weight.
  const double from = ValueFrom(a);
  if (a.fit && a.fitFrom <= a.to && from <= a.fitTo && !a.inSample) {
    return u"--fit %1 %2 overlaps the period tested (%3 to %4): its figures would include races the model "
           "was fitted on. Fit on days before --from, use --walk-forward MONTHS, or add --in-sample"_s.arg(
               vt::FormatDate(a.fitFrom, u"yyyy-mm-dd"_s), vt::FormatDate(a.fitTo, u"yyyy-mm-dd"_s),
               vt::FormatDate(from, u"yyyy-mm-dd"_s), vt::FormatDate(a.to, u"yyyy-mm-dd"_s));
  }
  return {};
}

// The usage error, or empty.
QString Parse(const QStringList& args, Arguments& a) {
  for (Cursor c{args}; c.i < args.size(); ++c.i) {
    const OptionReader reader = FindOption(c.option());
    if (reader == nullptr) return u"unknown argument '%1'"_s.arg(c.option());
    if (QString usage = reader(c, a); !usage.isEmpty()) return usage;
  }
  // As the back-test window: a day stakes a share of the bankroll at most,
  // a race a tenth of that.
  if (!a.hasDayCap) a.settings.lngDayCap = valuebet::DefaultDayCap(a.settings.lngBankroll);
  if (!a.hasRaceCap) a.settings.lngRaceCap = valuebet::DefaultRaceCap(a.settings.lngBankroll);
  return CheckTogether(a);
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

double Share(qint64 part, qint64 whole) {
  return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

// The request's days and months, which come before any session (the first
// day read, the months fitted).
valuebet::Request ValueDays(const Arguments& a) {
  valuebet::Request r;
  r.datFrom = a.from;
  r.datTo = a.to;
  r.blnCombined = a.combined;
  r.intCombinedMonths = a.combinedMonths;
  if (a.walkForward > 0) r.intModelMonths = a.walkForward;
  r.settings = a.settings;
  return r;
}

// The whole request, predicted by the run's session.
valuebet::Request ValueRequest(const Arguments& a, const prediction::Session& session) {
  valuebet::Request r = ValueDays(a);
  r.predictor = session.PredictorOf();
  // The combination's races are predicted by models of the engine of the
  // learned prediction it combines: the one fitted or walked forward, else
  // the session's model's.
  const std::shared_ptr<const basYosoLearn::LearnModel> model = session.Model();
  r.engine = a.fit || a.walkForward > 0 ? a.engine
             : model                    ? model->EngineKind()
                                        : basYosoLearn::kDefaultEngine;
  return r;
}

// The first day the run reads: with --combined the months its weights are
// fitted on come before --from.
double ValueFrom(const Arguments& a) { return a.combined ? valuebet::FitFrom(ValueDays(a)) : a.from; }

QString Iso(double day) { return vt::FormatDate(day, u"yyyy-mm-dd"_s); }

QJsonValue JsonOf(const vt::Nullable<double>& v) {
  return v.hasValue() ? QJsonValue(v.value()) : QJsonValue(QJsonValue::Null);
}

QJsonValue JsonOf(const std::optional<double>& v) {
  return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

const QString kFinalOddsNote =
    u"at final odds, which overstate what could be had: the money of the last minutes lowers the odds"_s;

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
                            {u"bets"_s, d.bets},
                            {u"hits"_s, d.hits},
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
                             {u"return"_s, JsonOf(b.Return())}});
  }
  for (int k = 1; k <= odds::kBetKindCount; ++k) {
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
      {u"refunds"_s, f.refunds},
      // 回収率 at final odds (null: no bets), which overstate what could be
      // had; beside it the same bets at the last live odds kept, where kept.
      {u"return"_s, JsonOf(f.ret)},
      {u"return_odds"_s, u"final"_s},
      {u"return_note"_s, kFinalOddsNote},
      {u"return_live"_s, JsonOf(r.live.ReturnLive())},
      {u"return_ci"_s,
       f.ciLo && f.ciHi ? QJsonValue(QJsonArray{*f.ciLo, *f.ciHi}) : QJsonValue(QJsonValue::Null)},
      {u"return_ci_resampled"_s, u"days that bet"_s},
      {u"bankroll_out"_s, f.datBroke ? QJsonValue(Iso(*f.datBroke)) : QJsonValue(QJsonValue::Null)},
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
  const auto maybe = [&pct](const std::optional<double>& x) { return x ? pct(*x) : u"-"_s; };
  const valuebet::Settings& s = a.settings;
  out << u"value: expected value "_s << s.dblMinEV << u" or more, "_s
      << (s.blnKelly ? u"%1 of the Kelly stake"_s.arg(s.dblKellyFraction)
                     : u"%1 yen a ticket"_s.arg(s.lngFlatStake))
      << Qt::endl;
  out << u"races "_s << f.races << u"  bet "_s << f.betRaces << u"  bets "_s << f.bets << u"  hits "_s
      << f.hits << u"  stake "_s << f.stake << u"  payout "_s << f.payout;
  if (f.refunds > 0) out << u"  refunds "_s << f.refunds;
  out << Qt::endl;
  if (!f.ret) {
    out << u"return: no bets"_s << Qt::endl;
  } else {
    out << u"return "_s << pct(*f.ret) << u"  95% interval "_s << maybe(f.ciLo) << u" to "_s << maybe(f.ciHi)
        << u" (the days that bet resampled)  largest drawdown "_s << f.maxDrawdown
        << u"  longest losing run "_s << f.longestLosingRun << Qt::endl;
    out << u"  the return is "_s << kFinalOddsNote;
    if (r.live.Bets > 0) {
      out << u"; at the last live odds kept ("_s << r.live.Races << u" races, "_s << r.live.Bets
          << u" bets): "_s << pct(r.live.ReturnLive().value()) << u" against "_s
          << pct(r.live.ReturnFinal().value()) << u" at final odds"_s;
    } else {
      out << u"; no last live odds were kept of the races bet"_s;
    }
    out << Qt::endl;
  }
  if (f.datBroke)
    out << u"the bankroll ran out on "_s << Iso(*f.datBroke) << u": no bets after it"_s << Qt::endl;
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
        << maybe(b.Return()).rightJustified(9) << Qt::endl;
  }
}

// Opens the database of --db as the race database in use, its folder the
// data folder (the theories, the learned model).
void OpenDatabase(const Arguments& a) {
  basModule::UseDatabaseFolder(a.db);
  if (basData::RaceWorkspace.IsNothing()) basData::RaceWorkspace = vt::DBEngine::Workspaces(0);
  basData::RaceDatabase = basData::RaceWorkspace.OpenDatabase(a.db, false, true);
}

// The mode of --mode.
prediction::Mode ModeOf(const Arguments& a) {
  if (a.mode == u"learned"_s) return prediction::Mode::Learned;
  return a.mode == u"soft"_s ? prediction::Mode::Soft : prediction::Mode::User;
}

// The prediction settings of the run: those of the database's settings
// file, with the theory of --theory in the user mode. The exit status when
// they cannot be had (a theory not found), else 0.
int ScoringOf(const Arguments& a, QTextStream& err, prediction::ScoringSettings& scoring) {
  scoring = prediction::ScoringInForce();
  if (ModeOf(a) != prediction::Mode::User) return 0;
  const basYosoCommon::TheoryList& list = scoring.UserTheoryList;
  qsizetype found = -1;
  for (qsizetype i = 0; i < static_cast<qsizetype>(list.size()); ++i) {
    if (list[static_cast<size_t>(i)].Name == a.theory) found = i;
  }
  if (found < 0) {
    err << u"vantorel-backtest: no theory named '"_s << a.theory << u"'"_s << Qt::endl << kUsage << Qt::endl;
    return 2;
  }
  scoring.intTheory = static_cast<qint16>(found + 2);
  return 0;
}

// Whether final odds are stored of some race of the days tested: the value
// strategy and the combination bet and combine by nothing without them.
bool HasFinalOdds(const Arguments& a) {
  vt::Database& db = basData::RaceDatabase;
  if (!finalodds::HasTable(db)) return false;
  for (const auto& [id, kinds] :
       finalodds::HeldKinds(db, basFunction::GetRaceIDFrom(a.from), basFunction::GetRaceIDTo(a.to))) {
    if ((kinds & finalodds::kHeldKindsBits) != 0) return true;
  }
  return false;
}

void FitModel(const Arguments& a, QTextStream& err) {
  FitLines progress(err);
  basYosoLearn::FitReport report;
  basYosoLearn::LearnModel model = basYosoLearn::FitModel({a.fitFrom, a.fitTo, a.engine}, progress, report);
  if (a.uncalibrated) model.calibration = {};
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
  // The same month's chances calibrated, each half of its races by the
  // calibration fitted on the other half.
  const basYosoLearn::CalibrationFigures& cf = report.calibrated;
  err << u"calibrated (each half of the month by the other's; predicted / observed):"_s;
  for (const basYosoLearn::CalibrationRow& c : cf.after) {
    err << u' ' << QString::number(c.predicted, 'f', 3) << u'/' << QString::number(c.observed, 'f', 3);
  }
  err << Qt::endl
      << u"calibration's log-likelihood: winner "_s << QString::number(cf.winnerBefore, 'f', 4) << u" -> "_s
      << QString::number(cf.winnerAfter, 'f', 4) << u", 3連単 order "_s
      << QString::number(cf.orderBefore, 'f', 4) << u" -> "_s << QString::number(cf.orderAfter, 'f', 4)
      << (a.uncalibrated ? u" (left out: --uncalibrated)"_s : QString()) << Qt::endl;
  if (a.save) {
    basYosoLearn::SaveModel(model);
  } else {
    basYosoLearn::InstallModel(std::make_shared<const basYosoLearn::LearnModel>(model));
  }
}

// The learned model of the run: fitted (--fit), none (walked forward), or
// the stored one. The exit status when the stored one is missing, else 0.
int UseModel(const Arguments& a, QTextStream& err) {
  if (a.fit) {
    FitModel(a, err);
  } else if (a.walkForward > 0) {
    // Walks forward: the stored model is not read.
  } else if (ModeOf(a) == prediction::Mode::Learned) {
    // A model file that cannot be read stops the run as a missing one does.
    try {
      basYosoLearn::LoadModel(false);
    } catch (const vt::VbError& e) {
      err << u"vantorel-backtest: "_s << toolcommandline::OneLine(e.Description())
          << u" (fit one with --fit)"_s << Qt::endl;
      return 1;
    }
    if (!basYosoLearn::HasModel()) {
      err << u"vantorel-backtest: no learned model in "_s << basYosoLearn::ModelFilePath()
          << u" (fit one with --fit)"_s << Qt::endl;
      return 1;
    }
  }
  return 0;
}

// Whether the model in force was fitted on days the run reads (with
// --combined, the months its weights are fitted on too); says so on `err`.
bool InSample(const Arguments& a, const prediction::Session& session, QTextStream& err) {
  const std::shared_ptr<const basYosoLearn::LearnModel> model = session.Model();
  if (session.PredictsIn() != prediction::Mode::Learned || a.walkForward > 0 || !model) return false;
  const double from = ValueFrom(a);
  if (!basYosoLearn::FittedWithin(*model, from, a.to)) return false;
  err << u"vantorel-backtest: "_s << walkforward::InSampleNote(*model, from, a.to) << Qt::endl;
  return true;
}

// --walk-forward: a model a month, from the first month the run predicts.
walkforward::Plan WalkForward(const Arguments& a, QTextStream& err) {
  yosorun::SilentProgress fitting;
  // The combination fits on the months before those tested that have odds:
  // they are predicted as walked forward too.
  walkforward::Plan plan =
      walkforward::Fit(a.combined ? valuebet::FirstFitDay(ValueDays(a)) : a.from, a.to, a.walkForward,
                       fitting, basYosoLearn::kMinFitRaces, a.engine);
  if (a.uncalibrated) {
    for (basYosoLearn::WalkMonth& m : plan.months) {
      if (m.model == nullptr) continue;
      auto plain = std::make_shared<basYosoLearn::LearnModel>(*m.model);
      plain->calibration = {};
      m.model = std::move(plain);
    }
  }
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
  return plan;
}

// What the run counts of the races tested.
struct Tallies {
  account::Tally tally;
  account::MarketTally market;
  account::CalibrationTally calibration;  // in the modes with chances
  double logSum = 0;                      // of the winners' chances, over tally.Win.Races
  bool probabilities = false;
  valuebet::Result value;
  std::optional<double> LogLikelihood() const {
    if (!probabilities || tally.Win.Races <= 0) return std::nullopt;
    return logSum / static_cast<double>(tally.Win.Races);
  }
};

// `explain`: where the explanations go (--explain), or null.
void RunRaces(const Arguments& a, const prediction::Session& session, const walkforward::Plan& plan,
              Tallies& t, vt::TextFileWriter* explain) {
  clsJokenRace JokenRace;
  yosorun::RunSpec spec;
  spec.strListSQL = account::MakeResultSQL(JokenRace, a.from, a.to);
  spec.strEntrantQuery = u"Ｑ予想集計用出走表"_s;
  spec.blnPayouts = true;
  spec.caller = basYosoCommon::FunakenCaller::AfterRace;
  if (a.walkForward > 0) spec.modelOf = plan.ModelOf();
  spec.blnExplain = explain != nullptr;
  t.market.LoadOdds(basData::RaceDatabase, a.from, a.to);
  spec.predictor = session.PredictorOf();
  t.probabilities = spec.predictor->GivesChances();
  yosorun::SilentProgress progress;
  const auto each = [&t, explain](yosorun::YosoRace& race) {
    if (explain != nullptr) account::WriteExplainRace(*explain, race);
    t.tally.TallyRace(race);
    t.market.TallyRace(race);
    if (t.probabilities) t.calibration.TallyRace(race);
    const int winner = account::WinnerIndex(race);
    if (winner < 0) return;
    const basYosoCommon::YosoSenshu& w = race.Senshu[static_cast<size_t>(winner)];
    if (t.probabilities)
      t.logSum += std::log(std::max(1e-12, w.Kakuritsu1.hasValue() ? w.Kakuritsu1.value() : 0.0));
  };
  if (a.value || a.combined) {
    valuebet::Request request = ValueRequest(a, session);
    request.strListSQL = spec.strListSQL;
    request.modelOf = spec.modelOf;
    request.blnExplain = spec.blnExplain;
    t.value = valuebet::Run(request, progress, each);
  } else {
    yosorun::RunRaces(spec, progress, each);
  }
}

QString ModeName(const Arguments& a) {
  return (a.mode == u"user"_s ? u"user "_s + a.theory : a.mode) + (a.combined ? u"+combined"_s : QString());
}

QJsonObject KindsJson(const Tallies& t) {
  QJsonObject kinds;
  for (size_t k = 0; k < 5; ++k) {
    const account::FunakenShukei& s = t.tally.KindShukei[k];
    const int rensho = static_cast<int>(k) + 1;
    kinds.insert(
        odds::BetKindName(rensho),
        QJsonObject{{u"races"_s, s.ValidRaceCount},
                    {u"first_ticket_hit"_s, Share(t.tally.SlotShukei[k][0].HitTicketCount, s.ValidRaceCount)},
                    {u"tickets_hit"_s, Share(s.HitRaceCount, s.ValidRaceCount)},
                    {u"return"_s, Share(s.Payout, 100 * static_cast<qint64>(s.ValidTicketCount))},
                    {u"odds_races"_s, t.market.Kinds[k].Races},
                    {u"odds_races_left_out"_s, t.market.Kinds[k].LeftOut},
                    {u"market_first_ticket_hit"_s, JsonOf(t.market.MarketFirstHit(rensho))},
                    {u"first_ticket_hit_on_odds_races"_s, JsonOf(t.market.ModeFirstHit(rensho))}});
  }
  // 複勝: the market's favourite beside the boat the prediction ranks first.
  kinds.insert(
      odds::BetKindName(odds::kFukusho),
      QJsonObject{{u"odds_races"_s, t.market.Kinds[odds::kFukusho - 1].Races},
                  {u"odds_races_left_out"_s, t.market.Kinds[odds::kFukusho - 1].LeftOut},
                  {u"market_first_ticket_hit"_s, JsonOf(t.market.MarketFirstHit(odds::kFukusho))},
                  {u"first_ticket_hit_on_odds_races"_s, JsonOf(t.market.ModeFirstHit(odds::kFukusho))}});
  return kinds;
}

// The market's favourite by the payouts' popularity ranks beside the
// mode's first ticket on the same races: at the top for 単勝, in `kinds`
// for the others.
void AddPopularityJson(const account::MarketTally& m, QJsonObject& o) {
  o.insert(u"popularity_races"_s, m.PopularityRaces);
  o.insert(u"win_popularity_races"_s, m.PopularityKinds[odds::kTansho - 1].Races);
  o.insert(u"market_win_hit_by_popularity"_s, JsonOf(m.MarketFirstHitByPopularity(odds::kTansho)));
  o.insert(u"win_hit_on_popularity_races"_s, JsonOf(m.LikeliestWinHitByPopularity()));
  o.insert(u"mark_hit_on_popularity_races"_s, JsonOf(m.ModeFirstHitByPopularity(odds::kTansho)));
  QJsonObject kinds = o.value(u"kinds"_s).toObject();
  for (int rensho : {1, 2, 3, 4, 5, odds::kFukusho}) {
    const QString name = odds::BetKindName(rensho);
    QJsonObject kind = kinds.value(name).toObject();
    kind.insert(u"popularity_races"_s, m.PopularityKinds[static_cast<size_t>(rensho - 1)].Races);
    kind.insert(u"popularity_races_left_out"_s, m.PopularityKinds[static_cast<size_t>(rensho - 1)].LeftOut);
    kind.insert(u"market_first_ticket_hit_by_popularity"_s, JsonOf(m.MarketFirstHitByPopularity(rensho)));
    kind.insert(u"first_ticket_hit_on_popularity_races"_s, JsonOf(m.ModeFirstHitByPopularity(rensho)));
    kinds.insert(name, kind);
  }
  o.insert(u"kinds"_s, kinds);
}

// The combination that came in of one kind, by the prediction and by the
// market on the same races; ３連単 split at its winner.
QJsonObject KindLikelihoodJson(const account::KindLikelihood& k, int rensho) {
  using account::MarketTally;
  QJsonObject o{{u"races"_s, k.Races},
                {u"left_out"_s, k.LeftOut},
                {u"market_from_final_odds"_s, k.FromOdds},
                {u"market_from_payout"_s, k.FromPayout},
                {u"model"_s, JsonOf(MarketTally::MeanOf(k.ModelLogSum, k.Races))},
                {u"market"_s, JsonOf(MarketTally::MeanOf(k.MarketLogSum, k.Races))},
                {u"refunded_races"_s, k.RefundedRaces},
                {u"model_refunds_out"_s, JsonOf(MarketTally::MeanOf(k.ModelRefundsOutLogSum, k.Races))},
                {u"on_final_odds"_s,
                 QJsonObject{{u"races"_s, k.FromOdds},
                             {u"model"_s, JsonOf(MarketTally::MeanOf(k.OddsModelLogSum, k.FromOdds))},
                             {u"model_refunds_out"_s,
                              JsonOf(MarketTally::MeanOf(k.OddsModelRefundsOutLogSum, k.FromOdds))},
                             {u"market"_s, JsonOf(MarketTally::MeanOf(k.OddsMarketLogSum, k.FromOdds))}}}};
  if (rensho == odds::kSanrentan) {
    o.insert(u"split"_s,
             QJsonObject{{u"races"_s, k.SplitRaces},
                         {u"model_first"_s, JsonOf(MarketTally::MeanOf(k.ModelFirstSum, k.SplitRaces))},
                         {u"model_after"_s, JsonOf(MarketTally::MeanOf(k.ModelAfterSum, k.SplitRaces))},
                         {u"market_first"_s, JsonOf(MarketTally::MeanOf(k.MarketFirstSum, k.SplitRaces))},
                         {u"market_after"_s, JsonOf(MarketTally::MeanOf(k.MarketAfterSum, k.SplitRaces))},
                         {u"model_first_refunds_out"_s,
                          JsonOf(MarketTally::MeanOf(k.ModelFirstRefundsOutSum, k.SplitRaces))},
                         {u"model_after_refunds_out"_s,
                          JsonOf(MarketTally::MeanOf(k.ModelAfterRefundsOutSum, k.SplitRaces))}});
  }
  return o;
}

// The prediction against the market on every race: per kind over the run
// (with the overround its payouts are read by), and per month, each month's
// kinds with the market's favourite by the payouts' popularity beside the
// mode's first ticket.
QJsonObject LikelihoodJson(const account::MarketTally& m) {
  QJsonObject kinds;
  for (const account::UsualOverround& u : account::kUsualOverrounds) {
    QJsonObject kind = KindLikelihoodJson(m.Likelihood.Kinds[static_cast<size_t>(u.rensho - 1)], u.rensho);
    kind.insert(u"overround"_s, u.overround);
    kinds.insert(odds::BetKindName(u.rensho), kind);
  }
  std::vector<double> firsts;
  for (const auto& [month, f] : m.LikelihoodMonths) firsts.push_back(month);
  for (const auto& [month, f] : m.PopularityMonths) firsts.push_back(month);
  std::sort(firsts.begin(), firsts.end());
  firsts.erase(std::unique(firsts.begin(), firsts.end()), firsts.end());
  QJsonArray months;
  for (double first : firsts) {
    const auto l = m.LikelihoodMonths.find(first);
    const auto p = m.PopularityMonths.find(first);
    QJsonObject monthKinds;
    for (const account::UsualOverround& u : account::kUsualOverrounds) {
      const size_t i = static_cast<size_t>(u.rensho - 1);
      QJsonObject kind = KindLikelihoodJson(
          l != m.LikelihoodMonths.end() ? l->second.Kinds[i] : account::KindLikelihood{}, u.rensho);
      const account::MarketKindShukei s =
          p != m.PopularityMonths.end() ? p->second[i] : account::MarketKindShukei{};
      kind.insert(u"popularity_races"_s, s.Races);
      kind.insert(u"popularity_races_left_out"_s, s.LeftOut);
      kind.insert(u"market_first_ticket_hit_by_popularity"_s,
                  s.Races > 0 ? QJsonValue(Share(s.MarketHits, s.Races)) : QJsonValue(QJsonValue::Null));
      kind.insert(u"first_ticket_hit_on_popularity_races"_s,
                  s.Races > 0 ? QJsonValue(Share(s.ModeHits, s.Races)) : QJsonValue(QJsonValue::Null));
      monthKinds.insert(odds::BetKindName(u.rensho), kind);
    }
    months.append(QJsonObject{{u"month"_s, vt::FormatDate(first, u"yyyy-mm"_s)}, {u"kinds"_s, monthKinds}});
  }
  return QJsonObject{{u"kinds"_s, kinds}, {u"months"_s, months}};
}

QJsonArray WalkForwardJson(const walkforward::Plan& plan) {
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
    // A blend's powers of each engine at the three places, before the
    // exhibition (with it, when that model was fitted).
    if (m.model != nullptr) {
      if (const auto* b = m.model->stages.get_if<basYosoLearn::BlendStages>()) {
        const auto powers = [](const basYosoLearn::BlendWeights& w) {
          QJsonArray linear, trees;
          for (const double v : w.linear) linear.append(v);
          for (const double v : w.trees) trees.append(v);
          return QJsonObject{{u"linear"_s, linear}, {u"trees"_s, trees}};
        };
        QJsonObject month = months.last().toObject();
        QJsonObject weights{{u"pre"_s, powers(b->pre)}};
        if (basYosoLearn::TenjiFitted(*m.model)) weights.insert(u"tenji"_s, powers(b->tenji));
        month.insert(u"blend_weights"_s, weights);
        months.replace(months.size() - 1, month);
      }
    }
  }
  return months;
}

// What a group of the calibration adds to its row: its 95 % interval on the
// hits, whether they lie within it, how far off they are (z), and a
// calibrated model's chance to fall outside it.
void AddCheckJson(const account::GroupCheck& c, QJsonObject& row) {
  row.insert(u"low"_s, c.Low);
  row.insert(u"high"_s, c.High);
  row.insert(u"within"_s, c.Within());
  row.insert(u"z"_s, JsonOf(c.Z()));
  row.insert(u"outside_chance"_s, c.OutsideChance);
}

// The test of calibration of one kind under `prefix`: the groups with any
// race, those outside their interval beside the number a calibrated model
// leaves outside (on average, and at most 97.5 times in 100), whether it
// passes and the groups that fail it (by index).
void AddVerdictJson(const account::CalibrationVerdict& v, const QString& prefix, QJsonObject& o) {
  QJsonArray failing;
  for (const size_t g : v.Failing) failing.append(static_cast<qint64>(g));
  const auto key = [&prefix](const QString& name) -> QString { return prefix + u'_' + name; };
  o.insert(key(u"groups"_s), v.Groups);
  o.insert(key(u"outside"_s), v.Outside);
  o.insert(key(u"outside_by_chance"_s), v.OutsideByChance);
  o.insert(key(u"outside_allowed"_s), v.OutsideAllowed);
  o.insert(key(u"calibrated"_s), v.Passes());
  o.insert(key(u"failing"_s), failing);
}

// How the chances of the races tested came in: the win by tenths of the
// chance, every 3連単 order by its chance on a log scale, each group tested
// as a calibrated model passes it (analysis/calibration.h).
QJsonObject CalibrationJson(const account::CalibrationTally& c) {
  QJsonArray win, trifecta;
  const account::GroupTests winTests = c.WinTests(), trifectaTests = c.TrifectaTests();
  for (size_t k = 0; k < c.Win.size(); ++k) {
    const account::WinCalibrationRow& r = c.Win[k];
    QJsonObject row{{u"predicted"_s, JsonOf(r.Predicted())},
                    {u"actual"_s, JsonOf(r.Actual())},
                    {u"boats"_s, r.Boats},
                    {u"wins"_s, r.Wins},
                    {u"expected_wins"_s, r.PredictedSum}};
    AddCheckJson(winTests.Checks[k], row);
    win.append(row);
  }
  for (size_t k = 0; k < c.Trifecta.size(); ++k) {
    const account::TrifectaCalibrationRow& r = c.Trifecta[k];
    QJsonObject row{{u"from"_s, r.From},
                    {u"to"_s, r.To},
                    {u"orders"_s, r.Orders},
                    {u"predicted_hits"_s, r.PredictedHits},
                    {u"hits"_s, r.Hits}};
    AddCheckJson(trifectaTests.Checks[k], row);
    trifecta.append(row);
  }
  QJsonObject o{{u"win"_s, win},
                {u"trifecta"_s, trifecta},
                {u"trifecta_log_likelihood"_s, JsonOf(c.TrifectaLogLikelihood())}};
  AddVerdictJson(winTests.Overall, u"win"_s, o);
  AddVerdictJson(trifectaTests.Overall, u"trifecta"_s, o);
  return o;
}

void WriteJson(const Arguments& a, const walkforward::Plan& plan, const Tallies& t, bool inSample,
               QTextStream& out) {
  const std::optional<double> logLikelihood = t.LogLikelihood();
  QJsonObject o{
      {u"mode"_s, ModeName(a)},
      {u"races"_s, t.tally.Win.Races},
      {u"win_hit"_s, Share(t.tally.Win.LikeliestHits, t.tally.Win.Races)},
      {u"mark_hit"_s, Share(t.tally.Win.MarkHits, t.tally.Win.Races)},
      {u"log_likelihood"_s, logLikelihood ? QJsonValue(*logLikelihood) : QJsonValue(QJsonValue::Null)},
      {u"odds_races"_s, t.market.OddsRaces},
      {u"market_win_races"_s, t.market.WinRaces},
      {u"market_win_races_without_odds"_s, t.market.WinRacesLeftOut},
      {u"market_log_likelihood"_s, JsonOf(t.market.MarketLogLikelihood())},
      {u"log_likelihood_on_odds_races"_s,
       t.probabilities ? JsonOf(t.market.ModeLogLikelihood()) : QJsonValue(QJsonValue::Null)},
      {u"mode_win_races"_s, t.probabilities ? t.market.ModeWinRaces : 0},
      {u"market_log_likelihood_on_mode_win_races"_s,
       t.probabilities ? JsonOf(t.market.MarketLogLikelihoodBesideMode()) : QJsonValue(QJsonValue::Null)},
      {u"win_odds_races"_s, t.market.Kinds[odds::kTansho - 1].Races},
      {u"market_win_hit"_s, JsonOf(t.market.MarketFirstHit(odds::kTansho))},
      {u"win_hit_on_odds_races"_s, JsonOf(t.market.LikeliestWinHit())},
      {u"mark_hit_on_odds_races"_s, JsonOf(t.market.ModeFirstHit(odds::kTansho))},
      {u"kinds"_s, KindsJson(t)}};
  o.insert(u"in_sample"_s, inSample);
  AddPopularityJson(t.market, o);
  o.insert(u"log_likelihood_against_market"_s, LikelihoodJson(t.market));
  if (t.probabilities) o.insert(u"calibration"_s, CalibrationJson(t.calibration));
  if (a.value) o.insert(u"value"_s, ValueJson(a, t.value));
  if (a.combined) o.insert(u"combined"_s, CombinedJson(t.value));
  if (a.walkForward > 0) o.insert(u"walk_forward"_s, WalkForwardJson(plan));
  out << QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)) << Qt::endl;
}

QString Percent(double r) { return QString::number(100 * r, 'f', 1) + u'%'; }
QString Percent(const vt::Nullable<double>& v) { return v.hasValue() ? Percent(v.value()) : u"-"_s; }

// The market on the races with stored final odds.
void MarketText(const Tallies& t, QTextStream& out) {
  out << u"races with final odds: "_s << t.market.OddsRaces;
  if (const vt::Nullable<double> m = t.market.MarketLogLikelihood(); m.hasValue()) {
    out << u"  market log-likelihood: "_s << QString::number(m.value(), 'f', 4) << u" on "_s
        << t.market.WinRaces << u" races"_s;
    if (t.market.WinRacesLeftOut > 0)
      out << u" ("_s << t.market.WinRacesLeftOut << u" left out: the winner had no odds)"_s;
    if (const vt::Nullable<double> y = t.market.ModeLogLikelihood(); t.probabilities && y.hasValue())
      out << u" (this mode: "_s << QString::number(y.value(), 'f', 4) << u", the market "_s
          << QString::number(t.market.MarketLogLikelihoodBesideMode().value(), 'f', 4) << u" on the same "_s
          << t.market.ModeWinRaces << u" races)"_s;
    out << u"  favourite won: "_s << Percent(t.market.MarketFirstHit(odds::kTansho)) << u" (likeliest: "_s
        << Percent(t.market.LikeliestWinHit()) << u"  ◎: "_s << Percent(t.market.ModeFirstHit(odds::kTansho))
        << u" on the same "_s << t.market.Kinds[odds::kTansho - 1].Races << u" races)"_s;
  }
  out << Qt::endl;
  out << u"races, hit, first, return: on the races with a valid ticket; odds, market, first: on the "
         "races with the kind's final odds where the market's favourite and the first ticket both exist, "
         "neither paid back (left: those where one does not)"_s
      << Qt::endl;
  out << u"kind      races   hit    first   return    odds  market    first    left"_s << Qt::endl;
  for (size_t k = 0; k < 5; ++k) {
    const account::FunakenShukei& s = t.tally.KindShukei[k];
    const int rensho = static_cast<int>(k) + 1;
    out << odds::BetKindName(rensho).leftJustified(6) << QString::number(s.ValidRaceCount).rightJustified(8)
        << Percent(Share(s.HitRaceCount, s.ValidRaceCount)).rightJustified(8)
        << Percent(Share(t.tally.SlotShukei[k][0].HitTicketCount, s.ValidRaceCount)).rightJustified(8)
        << Percent(Share(s.Payout, 100 * static_cast<qint64>(s.ValidTicketCount))).rightJustified(9)
        << QString::number(t.market.Kinds[k].Races).rightJustified(8)
        << Percent(t.market.MarketFirstHit(rensho)).rightJustified(8)
        << Percent(t.market.ModeFirstHit(rensho)).rightJustified(9)
        << QString::number(t.market.Kinds[k].LeftOut).rightJustified(8) << Qt::endl;
  }
}

// The market's favourite by the payouts' popularity ranks (人気1) and the
// mode's first ticket on the same races, per kind with such races.
void PopularityText(const account::MarketTally& m, QTextStream& out) {
  out << u"races with popularity in their payouts: "_s << m.PopularityRaces << Qt::endl;
  if (m.PopularityRaces == 0) return;
  out << u"(both on the races with a ranked winning combination of the kind and a first ticket; left: those "
         "without the ticket or with it paid back)"_s
      << Qt::endl;
  out << u"kind      races  人気1    first    left"_s << Qt::endl;
  for (int rensho = 1; rensho <= odds::kBetKindCount; ++rensho) {
    const account::MarketKindShukei& k = m.PopularityKinds[static_cast<size_t>(rensho - 1)];
    if (k.Races == 0 && k.LeftOut == 0) continue;
    out << odds::BetKindName(rensho).leftJustified(6) << QString::number(k.Races).rightJustified(8)
        << Percent(m.MarketFirstHitByPopularity(rensho)).rightJustified(8)
        << Percent(m.ModeFirstHitByPopularity(rensho)).rightJustified(9)
        << QString::number(k.LeftOut).rightJustified(8) << Qt::endl;
  }
  // The first of 単勝 is ◎ by the setting 予想指数; the likeliest winner beside it.
  if (m.PopularityKinds[odds::kTansho - 1].Races > 0)
    out << odds::BetKindName(odds::kTansho) << u" likeliest won: "_s
        << Percent(m.LikeliestWinHitByPopularity()) << u"  ◎: "_s
        << Percent(m.ModeFirstHitByPopularity(odds::kTansho)) << Qt::endl;
}

// A group's 95 % interval on its hits and their z.
QString CheckText(const account::GroupCheck& c) {
  const QString interval = QString::number(c.Low) + u"-"_s + QString::number(c.High);
  const vt::Nullable<double> z = c.Z();
  return interval.rightJustified(14) +
         (z.hasValue() ? QString::number(z.value(), 'f', 2) : u"-"_s).rightJustified(7) +
         (c.Within() ? u"  in"_s : u"  OUT"_s);
}

// The test of calibration of one kind in a line: the groups outside their
// interval beside those a calibrated model leaves outside, and the verdict.
void VerdictText(const account::CalibrationVerdict& v, const std::function<QString(size_t)>& name,
                 QTextStream& out) {
  out << v.Outside << u" of "_s << v.Groups << u" outside their 95% interval (by chance "_s
      << QString::number(v.OutsideByChance, 'f', 2) << u", at most "_s << v.OutsideAllowed << u")"_s;
  if (v.Passes()) {
    out << u": calibrated"_s << Qt::endl;
    return;
  }
  out << u": not calibrated in"_s;
  for (const size_t g : v.Failing) out << u' ' << name(g);
  out << Qt::endl;
}

QString TenthName(size_t k) {
  return QString::number(10 * k) + u"-"_s + QString::number(10 * (k + 1)) + u'%';
}

QString BandName(const account::TrifectaCalibrationRow& r) {
  return QString::number(100 * r.From, 'g', 3) + u"-"_s + QString::number(100 * r.To, 'g', 3) + u'%';
}

// The combination that came in, by the prediction and by the market on the
// same races, per kind; ３連単 split at its winner.
void LikelihoodText(const account::MarketTally& m, QTextStream& out) {
  const auto mean = [](double sum, qint32 races) {
    const vt::Nullable<double> v = account::MarketTally::MeanOf(sum, races);
    return v.hasValue() ? QString::number(v.value(), 'f', 4) : u"-"_s;
  };
  out << u"log-likelihood of the combination that came in, beside the market's (its payout over the kind's "
         "usual overround, or its final odds where stored):"_s
      << Qt::endl;
  out << u"(model, refunds out and market on the same races; refunds out: the model's chance over its "
         "combinations without a boat paid back)"_s
      << Qt::endl;
  out << u"kind      races  left out    model   market  overround  refunded  refunds out"_s << Qt::endl;
  for (const account::UsualOverround& u : account::kUsualOverrounds) {
    const account::KindLikelihood& k = m.Likelihood.Kinds[static_cast<size_t>(u.rensho - 1)];
    out << odds::BetKindName(u.rensho).leftJustified(6) << QString::number(k.Races).rightJustified(8)
        << QString::number(k.LeftOut).rightJustified(10) << mean(k.ModelLogSum, k.Races).rightJustified(9)
        << mean(k.MarketLogSum, k.Races).rightJustified(9) << QString::number(u.overround).rightJustified(11)
        << QString::number(k.RefundedRaces).rightJustified(10)
        << mean(k.ModelRefundsOutLogSum, k.Races).rightJustified(13) << Qt::endl;
    if (u.rensho != odds::kSanrentan || k.SplitRaces == 0) continue;
    out << u"  first place: "_s << mean(k.ModelFirstSum, k.SplitRaces) << u" (market "_s
        << mean(k.MarketFirstSum, k.SplitRaces) << u"), the places after it: "_s
        << mean(k.ModelAfterSum, k.SplitRaces) << u" (market "_s << mean(k.MarketAfterSum, k.SplitRaces)
        << u") on "_s << k.SplitRaces << u" races"_s << Qt::endl;
  }
  // The orders per month, as measured and with the refunded boats out,
  // beside the market; then on the races whose market is read from its
  // stored final odds alone.
  if (m.LikelihoodMonths.empty()) return;
  out << u"the orders per month (all: the market by odds or payout; final odds: the races with stored final "
         "odds alone, each figure on its own races)"_s
      << Qt::endl;
  out << u"month    kind      races    model  refunds out   market   odds races    model  refunds out   market"_s
      << Qt::endl;
  for (const auto& [month, f] : m.LikelihoodMonths) {
    for (const int rensho : {odds::kNirentan, odds::kSanrentan}) {
      const account::KindLikelihood& k = f.Kinds[static_cast<size_t>(rensho - 1)];
      out << vt::FormatDate(month, u"yyyy-mm"_s).leftJustified(9)
          << odds::BetKindName(rensho).leftJustified(6) << QString::number(k.Races).rightJustified(9)
          << mean(k.ModelLogSum, k.Races).rightJustified(9)
          << mean(k.ModelRefundsOutLogSum, k.Races).rightJustified(13)
          << mean(k.MarketLogSum, k.Races).rightJustified(9) << QString::number(k.FromOdds).rightJustified(13)
          << mean(k.OddsModelLogSum, k.FromOdds).rightJustified(9)
          << mean(k.OddsModelRefundsOutLogSum, k.FromOdds).rightJustified(13)
          << mean(k.OddsMarketLogSum, k.FromOdds).rightJustified(9) << Qt::endl;
    }
  }
}

// The calibration as two short tables.
void CalibrationText(const account::CalibrationTally& c, QTextStream& out) {
  out << u"calibration of the win (per tenth of the chance):"_s << Qt::endl;
  out << u"chance      boats  predicted  actual    wins  expected     95% wins      z"_s << Qt::endl;
  const account::GroupTests winTests = c.WinTests(), trifectaTests = c.TrifectaTests();
  for (size_t k = 0; k < c.Win.size(); ++k) {
    const account::WinCalibrationRow& r = c.Win[k];
    out << TenthName(k).leftJustified(8) << QString::number(r.Boats).rightJustified(9)
        << Percent(r.Predicted()).rightJustified(11) << Percent(r.Actual()).rightJustified(8)
        << QString::number(r.Wins).rightJustified(8)
        << QString::number(r.PredictedSum, 'f', 1).rightJustified(10) << CheckText(winTests.Checks[k])
        << Qt::endl;
  }
  VerdictText(winTests.Overall, TenthName, out);
  out << u"calibration of 3連単 (every order, by its chance):"_s << Qt::endl;
  out << u"chance            orders  expected      hits      95% hits      z"_s << Qt::endl;
  for (size_t k = 0; k < c.Trifecta.size(); ++k) {
    const account::TrifectaCalibrationRow& r = c.Trifecta[k];
    out << BandName(r).leftJustified(14) << QString::number(r.Orders).rightJustified(10)
        << QString::number(r.PredictedHits, 'f', 1).rightJustified(10)
        << QString::number(r.Hits).rightJustified(10) << CheckText(trifectaTests.Checks[k]) << Qt::endl;
  }
  const auto band = [&c](size_t g) { return BandName(c.Trifecta[g]); };
  VerdictText(trifectaTests.Overall, band, out);
}

void WriteText(const Arguments& a, const Tallies& t, bool inSample, QTextStream& out) {
  out << u"mode: "_s << ModeName(a);
  if (a.walkForward > 0)
    out << u" (walk forward, "_s << a.walkForward << u" months fitted before each month)"_s;
  out << Qt::endl;
  if (inSample)
    out << u"IN-SAMPLE: the model was fitted on races tested; the figures flatter it"_s << Qt::endl;
  out << u"races: "_s << t.tally.Win.Races << u"  likeliest won: "_s
      << Percent(Share(t.tally.Win.LikeliestHits, t.tally.Win.Races)) << u"  ◎ (予想指数) won: "_s
      << Percent(Share(t.tally.Win.MarkHits, t.tally.Win.Races));
  if (const std::optional<double> l = t.LogLikelihood())
    out << u"  log-likelihood: "_s << QString::number(*l, 'f', 4);
  out << Qt::endl;
  MarketText(t, out);
  PopularityText(t.market, out);
  LikelihoodText(t.market, out);
  if (t.probabilities) CalibrationText(t.calibration, out);
  if (a.combined) CombinedText(t.value, out);
  if (a.value) ValueText(a, t.value, out);
}

int Run(const Arguments& a, QTextStream& out, QTextStream& err) {
  if (!QFileInfo(a.db).isFile()) {
    err << u"vantorel-backtest: no database at "_s << a.db << Qt::endl;
    return 1;
  }
  OpenDatabase(a);
  auto scoring = std::make_shared<prediction::ScoringSettings>();
  if (const int status = ScoringOf(a, err, *scoring); status != 0) return status;
  if ((a.value || a.combined) && !HasFinalOdds(a)) {
    // What the database lacks, not a request the program cannot read.
    err << u"vantorel-backtest: no final odds are stored of the days tested: --strategy value and --combined "
           "need them (vantorel-import --odds stores them)"_s
        << Qt::endl;
    return 1;
  }
  // The explanations are written once the races are run: a file that cannot
  // be written there is told before the fits and the run, not after them.
  if (!a.explain.isEmpty()) vt::CheckWritableAtomically(a.explain);
  if (const int status = UseModel(a, err); status != 0) return status;
  // The run's one session, of --mode with the model fitted or read, handed
  // to what predicts for it.
  prediction::SessionSettings settings;
  settings.predictor.mode = ModeOf(a);
  if (a.walkForward == 0) settings.predictor.model = basYosoLearn::CurrentModel();
  settings.predictor.scoring = std::move(scoring);
  const std::shared_ptr<const prediction::Session> session = prediction::Session::Make(std::move(settings));
  const bool inSample = InSample(a, *session, err);
  const walkforward::Plan plan = a.walkForward > 0 ? WalkForward(a, err) : walkforward::Plan{};
  Tallies t;
  std::optional<vt::TextFileWriter> explain;
  if (!a.explain.isEmpty()) {
    explain.emplace(a.explain);
    account::WriteExplainHeader(*explain);
  }
  RunRaces(a, *session, plan, t, explain ? &*explain : nullptr);
  if (explain) explain->Close();
  if (a.json) {
    WriteJson(a, plan, t, inSample, out);
  } else {
    WriteText(a, t, inSample, out);
  }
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
  if (toolcommandline::AnswerVersionOrHelp(args, u"vantorel-backtest"_s, kHelp, out)) return 0;
  Arguments a;
  const QString usage = Parse(args, a);
  if (!usage.isEmpty()) {
    err << u"vantorel-backtest: "_s << usage << Qt::endl << kUsage << Qt::endl;
    return 2;
  }
  try {
    return Run(a, out, err);
  } catch (const vt::VbError& e) {
    err << u"vantorel-backtest: "_s << toolcommandline::OneLine(e.Description()) << Qt::endl;
    return 1;
  } catch (const std::exception& e) {
    err << u"vantorel-backtest: "_s << QString::fromLocal8Bit(e.what()) << Qt::endl;
    return 1;
  }
}

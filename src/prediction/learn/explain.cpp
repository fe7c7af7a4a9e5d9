/*
 * Splits each starter's score to win into a base and five theme sums, and turns the scores of a
 * race into chances by a softmax. Names of features and tree columns are mapped to themes once,
 * and the resulting lists stay in the order of the coefficients or columns they go with. Explain
 * builds the race's features, lets the model's engine explain them and then works in the
 * calibration. ExplainLinear and ExplainTrees explain one stage each, and Blended joins two
 * finished explanations. Throughout, score equals base plus themes, so a step that moves a score
 * must move the base or a theme by as much and then renew the chances.
 */
#include "prediction/learn/explain.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/vberror.h"
#include "prediction/learn/engine.h"
#include "prediction/learn/model.h"
#include "prediction/learn/predict.h"
#include "prediction/learn/stages.h"
#include "prediction/learn/treestages.h"

using namespace Qt::StringLiterals;

namespace learnexplain {

namespace {

// The theme of each feature by its name, the unknown markers ("…不明") and
// the figures weighed apart in the first courses ("1コース×…") taking their
// figure's. The race's fixed entry is a condition of the race, and so is
// the strength of the rivals; the venue ("1コース×場01" .., the trees' "場")
// is the venue's.
const std::vector<std::pair<QString, int>>& Themes() {
  // Names are compared whole, so "コース" does not catch "コース勝率". A feature or column new to the
  // models needs a row here unless ThemeOf reduces its name to one already listed.
  static const std::vector<std::pair<QString, int>> themes = {
      {u"コース2"_s, kCourseVenue},
      {u"コース3"_s, kCourseVenue},
      {u"コース4"_s, kCourseVenue},
      {u"コース5"_s, kCourseVenue},
      {u"コース6"_s, kCourseVenue},
      {u"固定コース2"_s, kConditions},
      {u"固定コース3"_s, kConditions},
      {u"固定コース4"_s, kConditions},
      {u"固定コース5"_s, kConditions},
      {u"固定コース6"_s, kConditions},
      {u"進入固定"_s, kConditions},
      {u"場"_s, kCourseVenue},
      {u"コース"_s, kCourseVenue},
      {u"平均進入コース差"_s, kCourseVenue},
      {u"平均進入コース"_s, kCourseVenue},
      {u"コース勝率"_s, kCourseVenue},
      {u"当地勝率"_s, kCourseVenue},
      {u"当地二連率"_s, kCourseVenue},
      {u"コース進入率"_s, kCourseVenue},
      {u"コース二連率"_s, kCourseVenue},
      {u"期別コース"_s, kCourseVenue},
      {u"期別コース進入率"_s, kCourseVenue},
      {u"期別コース一着率"_s, kCourseVenue},
      {u"期別コース二連率"_s, kCourseVenue},
      {u"女子"_s, kRacerForm},
      {u"級A1"_s, kRacerForm},
      {u"級A2"_s, kRacerForm},
      {u"級B1"_s, kRacerForm},
      {u"級"_s, kRacerForm},
      {u"勝率"_s, kRacerForm},
      {u"能力指数"_s, kRacerForm},
      {u"一着率"_s, kRacerForm},
      {u"二連率"_s, kRacerForm},
      {u"三連率"_s, kRacerForm},
      {u"今節勝率"_s, kRacerForm},
      {u"今節二連率"_s, kRacerForm},
      {u"事故率"_s, kRacerForm},
      {u"平均Sタイミング"_s, kStartTenji},
      {u"平均S順位"_s, kStartTenji},
      {u"平均展示順位"_s, kStartTenji},
      {u"今節平均Sタイミング"_s, kStartTenji},
      {u"F回数"_s, kStartTenji},
      {u"展示タイム"_s, kStartTenji},
      {u"今節平均展示順位"_s, kStartTenji},
      {u"展示Sタイミング"_s, kStartTenji},
      {u"コース平均Sタイミング"_s, kStartTenji},
      {u"期別コース平均Sタイミング"_s, kStartTenji},
      {u"期別コース平均S順位"_s, kStartTenji},
      {u"モーター勝率"_s, kMotorBoat},
      {u"モーター二連率"_s, kMotorBoat},
      {u"ボート二連率"_s, kMotorBoat},
      {u"内隣の勝率"_s, kCourseVenue},
      {u"内隣の平均Sタイミング"_s, kStartTenji},
      {u"外隣の平均Sタイミング"_s, kStartTenji},
      {u"勝率差の二乗"_s, kRacerForm},
      {u"他艇のA級の数"_s, kConditions},
      {u"近況勝率"_s, kRacerForm},
      {u"近況平均Sタイミング"_s, kStartTenji},
      {u"枠番より外のコース"_s, kCourseVenue},
      {u"風速"_s, kConditions},
      {u"波高"_s, kConditions},
      {u"風波"_s, kConditions},
      {u"体重"_s, kRacerForm},
      {u"体重超過"_s, kRacerForm},
      {u"モーター展示順位"_s, kMotorBoat},
      {u"モーター近況着順点"_s, kMotorBoat},
      {u"コース一着率"_s, kCourseVenue},
      {u"コース三連率"_s, kCourseVenue},
      {u"予選"_s, kConditions},
      {u"準優勝戦以上"_s, kConditions},
      {u"選手レーティング"_s, kRacerForm},
      {u"モーターレーティング"_s, kMotorBoat},
      {u"選手連下レーティング"_s, kRacerForm},
  };
  return themes;
}

std::vector<int> MakeThemes(const std::vector<QString>& names) {
  std::vector<int> out;
  for (const QString& name : names) {
    const int theme = ThemeOf(name);
    // The themes are used as array indexes without a further check, so a -1 must not get into the
    // list.
    if (theme < 0) vt::Raise(vt::ErrFailure, u"学習予想の特徴量「%1」の分類がありません。"_s.arg(name));
    out.push_back(theme);
  }
  return out;
}

// The chances of the boats: the softmax of their scores over the starters.
void PutChances(Explanation& e) {
  // Subtracting the top score makes the largest exponent 0, so exp cannot overflow however high
  // the scores are. Scores 1 and 0 give exp(0) = 1 and exp(-1) = 0.368, which over their sum 1.368
  // are chances of 0.731 and 0.269.
  double top = -1e300;
  for (const BoatExplanation& b : e.boats) {
    if (b.starter) top = std::max(top, b.score);
  }
  double sum = 0;
  for (BoatExplanation& b : e.boats) {
    b.chance = b.starter ? std::exp(b.score - top) : 0;
    sum += b.chance;
  }
  // Without a starter the sum is 0, and the chances stay 0 instead of being divided by it.
  if (sum > 0) {
    for (BoatExplanation& b : e.boats) b.chance /= sum;
  }
}

}  // namespace

QString ThemeCaption(int intTheme) {
  // In the order of the enum Theme, whose values index it.
  static const char16_t* const captions[kThemeCount] = {u"コース・場", u"選手の調子", u"スタート・展示",
                                                        u"モーター・ボート", u"条件"};
  if (intTheme < 0 || intTheme >= kThemeCount) vt::RaiseSubscript();
  return QString::fromUtf16(captions[intTheme]);
}

// Reduces the name step by step before the lookup: "1コース×勝率" loses its prefix and is found as
// "勝率", "勝率不明" loses its two-character marker and is found the same way, and "1コース×場01" becomes
// "場01", which the venue pattern takes without a row in the table.
int ThemeOf(const QString& strFeature) {
  QString base = strFeature;
  static const QRegularExpression inner(u"^[0-9]コース×"_s);
  base.remove(inner);
  if (base.endsWith(u"不明"_s) && base != u"不明"_s) base.chop(2);
  static const QRegularExpression venue(u"^場[0-9][0-9]$"_s);
  if (venue.match(base).hasMatch()) return kCourseVenue;
  for (const auto& [name, theme] : Themes()) {
    if (name == base) return theme;
  }
  return -1;
}

// Both lists are built on the first call, whichever is asked for, so a name without a theme in
// either one raises for both values of blnTenji.
const std::vector<int>& FeatureThemes(bool blnTenji) {
  static const std::vector<int> pre = MakeThemes(basYosoLearn::FeatureNames(false));
  static const std::vector<int> tenji = MakeThemes(basYosoLearn::FeatureNames(true));
  return blnTenji ? tenji : pre;
}

const std::vector<int>& ColumnThemes(bool blnTenji) {
  static const std::vector<int> pre = MakeThemes(learntrees::ColumnNames(false));
  static const std::vector<int> tenji = MakeThemes(learntrees::ColumnNames(true));
  return blnTenji ? tenji : pre;
}

Explanation ExplainLinear(const basYosoLearn::LearnStage& stage, const basYosoLearn::RaceFeatures& race,
                          const std::vector<int>& themes) {
  Explanation e;
  const int n = race.starters;
  const int p = static_cast<int>(stage.coef.size());
  // The sizes must agree before anything is indexed: x holds one row of p values per starter, and
  // themes one entry per coefficient. Otherwise the explanation stays not known.
  if (n <= 0 || p == 0 || static_cast<int>(race.x.size()) != n * p || static_cast<int>(themes.size()) != p)
    return e;
  e.known = true;
  e.tenji = race.tenji;
  const auto x = [&](int r, int k) { return static_cast<double>(race.x[static_cast<size_t>(r * p + k)]); };
  std::vector<double> mean(static_cast<size_t>(p), 0.0);
  for (int k = 0; k < p; ++k) {
    for (int r = 0; r < n; ++r) mean[static_cast<size_t>(k)] += x(r, k);
    mean[static_cast<size_t>(k)] /= n;
  }
  double meanScore = 0;
  // The score of an imagined boat with the mean of every feature, the same base for all starters.
  // With one coefficient of 2 and values 1 and 3, the mean is 2 and the base 4; the scores 2 and 6
  // then leave -2 and +2 for the theme.
  for (int k = 0; k < p; ++k) meanScore += stage.coef[static_cast<size_t>(k)] * mean[static_cast<size_t>(k)];
  for (int r = 0; r < n; ++r) {
    // Row r is the r-th starter, not boat r; race.boat gives its place among the six boats. Boats
    // without a row keep starter false and zeros.
    BoatExplanation& b = e.boats[static_cast<size_t>(race.boat[static_cast<size_t>(r)])];
    b.starter = true;
    b.base = meanScore;
    for (int k = 0; k < p; ++k) {
      const double c = stage.coef[static_cast<size_t>(k)];
      b.score += c * x(r, k);
      // A feature equal for all starters adds nothing here, as it cannot set one boat apart from
      // another.
      b.themes[static_cast<size_t>(themes[static_cast<size_t>(k)])] +=
          c * (x(r, k) - mean[static_cast<size_t>(k)]);
    }
  }
  PutChances(e);
  return e;
}

Explanation ExplainTrees(const learntrees::TreeStage& stage, const basYosoLearn::RaceFeatures& race,
                         const std::vector<int>& themes) {
  Explanation e;
  const int n = race.starters;
  const int p = stage.features;
  if (!stage.booster || n <= 0 || static_cast<int>(themes.size()) != p) return e;
  const std::vector<float> c = learntrees::WinContributions(stage, race);
  // A row: each column the trees read (the features first), then the bias.
  const size_t width = c.size() / static_cast<size_t>(n);
  e.known = true;
  e.tenji = race.tenji;
  for (int r = 0; r < n; ++r) {
    BoatExplanation& b = e.boats[static_cast<size_t>(race.boat[static_cast<size_t>(r)])];
    b.starter = true;
    const float* row = c.data() + static_cast<size_t>(r) * width;
    for (int k = 0; k < p; ++k) b.themes[static_cast<size_t>(themes[static_cast<size_t>(k)])] += row[k];
    // The bias is found from the row's width, not from p, because a row may have further columns
    // between the features and the bias.
    b.base = row[width - 1];
    // Summed from the parts rather than taken from a prediction, so that base plus themes gives
    // the score exactly.
    b.score = b.base;
    for (double t : b.themes) b.score += t;
  }
  PutChances(e);
  return e;
}

// Weighting the scores before the softmax multiplies the two engines' chances, each raised to its
// weight, and scales them to sum to 1. Base and themes take the same weights, so they still add
// up: with weights 0.6 and 0.4, scores 1 and 2 give 1.4.
Explanation Blended(const Explanation& linear, const Explanation& trees, double wl, double wt) {
  if (!linear.known || !trees.known) return {};
  Explanation e = linear;
  for (size_t b = 0; b < e.boats.size(); ++b) {
    BoatExplanation& out = e.boats[b];
    const BoatExplanation& t = trees.boats[b];
    if (!out.starter) continue;
    out.score = wl * out.score + wt * t.score;
    out.base = wl * out.base + wt * t.base;
    for (size_t k = 0; k < out.themes.size(); ++k) out.themes[k] = wl * out.themes[k] + wt * t.themes[k];
  }
  // The chances copied from the linear explanation no longer fit the blended scores.
  PutChances(e);
  return e;
}

Explanation Explain(const basYosoLearn::LearnModel& model, const basYosoCommon::YosoSenshuArray& senshu,
                    bool blnShinnyuKotei, bool blnTenji, int intJyo,
                    const basYosoLearn::RaceDetails& details) {
  // Checked first because the engine may be asked for its with-exhibition stages only when they
  // are fitted and the race's features are those.
  if (blnTenji && !basYosoLearn::UsesTenjiModel(model, senshu)) return {};
  basYosoLearn::RaceFeatures race;
  basYosoLearn::MakeFeatures(senshu, blnShinnyuKotei, blnTenji, race, intJyo, details);
  const basYosoLearn::LearnEngine& engine = basYosoLearn::EngineOf(model);
  Explanation e = engine.Explain(model, race, blnTenji);
  if (!e.known || !model.calibration.Fitted()) return e;
  // The calibration of the chances moves each boat's base, so that the
  // chances shown are those predicted.
  basYosoLearn::RaceProbabilities p;
  engine.Probabilities(model, race, blnTenji, p);
  const std::array<double, 6> shift = basYosoLearn::WinScoreShift(model.calibration, blnTenji, p);
  for (int r = 0; r < race.starters; ++r) {
    // The shift is by starter row, like the features, while the explanation is by boat. Score and
    // base move together, leaving the themes as they were: a shift of 0.2 takes a score of 1.4 on
    // a base of 1.0 to 1.6 on 1.2, with 0.4 still from the themes.
    BoatExplanation& b = e.boats[static_cast<size_t>(race.boat[static_cast<size_t>(r)])];
    b.score += shift[static_cast<size_t>(r)];
    b.base += shift[static_cast<size_t>(r)];
  }
  PutChances(e);
  return e;
}

RaceExplanation ExplainRace(const basYosoLearn::LearnModel& model,
                            const basYosoCommon::YosoSenshuArray& senshu, bool blnShinnyuKotei, int intJyo,
                            const basYosoLearn::RaceDetails& details) {
  // Each call makes its own features, since these differ with and without the exhibition. The last
  // value tells why the second may be not known: when it is true, the exhibition is there and the
  // reason lies with the model.
  return {Explain(model, senshu, blnShinnyuKotei, false, intJyo, details),
          Explain(model, senshu, blnShinnyuKotei, true, intJyo, details), basYosoLearn::TenjiKnown(senshu)};
}

}  // namespace learnexplain

// The learned prediction of a race by a model of any engine: the records
// and order tables it fills.
#include "prediction/learn/predict.h"

#include <optional>

#include "common/globals.h"
#include "platform/processors.h"
#include "platform/vbconvert.h"
#include "prediction/learn/engine.h"
#include "prediction/learn/engines.h"

using namespace Qt::StringLiterals;

namespace basYosoLearn {

namespace {

using basYosoCommon::YosoSenshu;

}  // namespace

bool WeighsCourseFigures(const LearnModel& model) { return EngineOf(model).WeighsCourseFigures(model); }

bool TenjiFitted(const LearnModel& model) { return EngineOf(model).TenjiFitted(model); }

bool UsesTenjiModel(const LearnModel& model, const YosoSenshuArray& senshu) {
  return TenjiKnown(senshu) && TenjiFitted(model);
}

// Engine and calibration get the same flag, so the chances are calibrated for the model that made
// them. With-exhibition features alone are not enough: if that model is not fitted, the first
// model predicts from them.
void ModelProbabilities(const LearnModel& model, const RaceFeatures& race, RaceProbabilities& p) {
  const LearnEngine& engine = EngineOf(model);
  const bool tenji = race.tenji && engine.TenjiFitted(model);
  engine.Probabilities(model, race, tenji, p);
  Calibrate(model.calibration, tenji, p);
}

// The engine's parts add up to its uncalibrated score, so a calibrated model needs a second pass
// through the chances to find what calibration adds.
WinTerms WinContributions(const LearnModel& model, const RaceFeatures& race) {
  const LearnEngine& engine = EngineOf(model);
  WinTerms terms = engine.WinContributions(model, race);
  if (!model.calibration.Fitted()) return terms;
  // The calibration's part goes into each starter's bias, so that the
  // softmax of a row's sum stays its calibrated chance.
  RaceProbabilities p;
  // Asks the engine directly, not ModelProbabilities: the shift is worked out from chances not yet
  // calibrated.
  engine.Probabilities(model, race, race.tenji && engine.TenjiFitted(model), p);
  const std::array<double, 6> shift =
      WinScoreShift(model.calibration, race.tenji && engine.TenjiFitted(model), p);
  // The bias is the last column of a row. With 4 features the width is 5, and starter 2's bias
  // sits at 2 * 5 + 4 = 14.
  const auto width = static_cast<size_t>(terms.features + 1);
  // Stops at the first starter whose row is not wholly in the terms, so a short or empty result is
  // never written past its end.
  for (int i = 0; i < race.starters && (static_cast<size_t>(i) + 1) * width <= terms.terms.size(); ++i)
    terms.terms[static_cast<size_t>(i) * width + width - 1] += shift[static_cast<size_t>(i)];
  return terms;
}

const LearnEngine& EngineOf(const LearnModel& model) { return EngineOf(model.EngineKind()); }

// Returns an index among the starters, not a boat; -1 when there are none.
int MarkedStarter(const RaceProbabilities& p) {
  const int n = p.starters;
  int best = -1;
  double bestShisu = 0;
  for (int i = 0; i < n; ++i) {
    const auto a = static_cast<size_t>(i);
    double k2 = 0, k3 = 0;
    for (int j = 0; j < n; ++j) {
      // Sums over all winners, the starter himself included, so entries naming one starter twice
      // must hold 0.
      k2 += p.second[static_cast<size_t>(j)][a];
      for (int k = 0; k < n; ++k) k3 += p.third[static_cast<size_t>(j)][static_cast<size_t>(k)][a];
    }
    double v = 0;
    switch (basData::intYosoIndicator) {
      case 1: v = p.first[a]; break;
      case 2: v = p.first[a] + k2; break;
      case 3: v = p.first[a] + k2 + k3; break;
      // Any other indicator marks nobody.
      default: return -1;
    }
    // The first starter is taken even with a score of 0; after him only a strictly higher score
    // wins, so a tie keeps the earlier one.
    if (best < 0 || v > bestShisu) {
      best = i;
      bestShisu = v;
    }
  }
  return best;
}

void CalcYosoLearn(const LearnModel& model, YosoSenshuArray& senshu, bool blnShinnyuKotei, int intJyo,
                   qint16 intIndicator) {
  basYosoCommon::NirentanTable nirentan;
  basYosoCommon::SanrentanTable sanrentan;
  CalcYosoLearn(model, senshu, blnShinnyuKotei, nirentan, sanrentan, intJyo, intIndicator);
}

void CalcYosoLearn(const LearnModel& model, YosoSenshuArray& senshu, bool blnShinnyuKotei,
                   basYosoCommon::NirentanTable& nirentan, basYosoCommon::SanrentanTable& sanrentan,
                   int intJyo, qint16 intIndicator) {
  CalcYosoLearn(model, senshu, blnShinnyuKotei, nirentan, sanrentan, intJyo, RaceDetails{}, intIndicator);
}

void CalcYosoLearn(const LearnModel& model, YosoSenshuArray& senshu, bool blnShinnyuKotei,
                   basYosoCommon::NirentanTable& nirentan, basYosoCommon::SanrentanTable& sanrentan,
                   int intJyo, const RaceDetails& details, qint16 intIndicator) {
  // Chosen before the features are made, because the choice decides which features MakeFeatures
  // lays out.
  const bool tenji = UsesTenjiModel(model, senshu);
  RaceFeatures race;
  MakeFeatures(senshu, blnShinnyuKotei, tenji, race, intJyo, details);
  RaceProbabilities p;
  ModelProbabilities(model, race, p);
  const int n = race.starters;
  // Each starter's chance of exactly first, second and third place, summed over the orders. If
  // starter 2 comes second behind starter 0 with 0.10 and behind starter 1 with 0.05, k2[2] is
  // 0.15.
  std::array<double, 6> k1{}, k2{}, k3{};
  for (int i = 0; i < n; ++i) {
    k1[static_cast<size_t>(i)] = p.first[static_cast<size_t>(i)];
    for (int j = 0; j < n; ++j) {
      k2[static_cast<size_t>(j)] += p.second[static_cast<size_t>(i)][static_cast<size_t>(j)];
      for (int k = 0; k < n; ++k)
        k3[static_cast<size_t>(k)] +=
            p.third[static_cast<size_t>(i)][static_cast<size_t>(j)][static_cast<size_t>(k)];
    }
  }
  // All six records are emptied first, so a boat that does not start keeps null and no earlier
  // result remains.
  for (YosoSenshu& s : senshu) {
    s.Kakuritsu1 = s.Kakuritsu2 = s.Kakuritsu3 = s.Rentai2 = s.Rentai3 = s.YosoShisu = vt::null;
  }
  for (auto& row : nirentan) row.fill(vt::null);
  for (auto& table : sanrentan) {
    for (auto& row : table) row.fill(vt::null);
  }
  for (int r = 0; r < n; ++r) {
    // Chances are indexed by starter, records and tables by boat. If race.boat begins {0, 2},
    // starter 1's chances go into senshu[2].
    YosoSenshu& s = senshu[static_cast<size_t>(race.boat[static_cast<size_t>(r)])];
    const auto i = static_cast<size_t>(r);
    s.Kakuritsu1 = k1[i];
    s.Kakuritsu2 = k2[i];
    s.Kakuritsu3 = k3[i];
    s.Rentai2 = k1[i] + k2[i];
    s.Rentai3 = k1[i] + k2[i] + k3[i];
    switch (intIndicator) {
      case 1: s.YosoShisu = s.Kakuritsu1; break;
      case 2: s.YosoShisu = s.Rentai2; break;
      case 3: s.YosoShisu = s.Rentai3; break;
      default: s.YosoShisu = vt::null; break;
    }
    for (int c = 0; c < n; ++c) {
      // A boat cannot take two places, so those cells keep the null set above.
      if (c == r) continue;
      const auto b = static_cast<size_t>(race.boat[static_cast<size_t>(c)]);
      const auto a = static_cast<size_t>(race.boat[i]);
      nirentan[a][b] = p.second[i][static_cast<size_t>(c)];
      for (int d = 0; d < n; ++d) {
        if (d == r || d == c) continue;
        sanrentan[a][b][static_cast<size_t>(race.boat[static_cast<size_t>(d)])] =
            p.third[i][static_cast<size_t>(c)][static_cast<size_t>(d)];
      }
    }
  }
  // Ranks come from the unscaled index, so they do not depend on what LimitShisu does to the
  // values. An index of 0.45 is then passed to it as 45; null stays null.
  basYosoCommon::RankYosoShisu(senshu);
  for (YosoSenshu& s : senshu) {
    if (!s.YosoShisu.isNull()) s.YosoShisu = basYosoCommon::LimitShisu(100 * s.YosoShisu.value());
  }
}

int Venue(const YosoRows& rsKaisaiRace) {
  const vt::Variant v = rsKaisaiRace.Value(u"場コード"_s);
  return v.isNull() ? 0 : vt::CInt(v);
}

RaceDetails RaceDetailsOf(const YosoRows& rsKaisaiRace) {
  const auto value = [&rsKaisaiRace](const QString& column) -> std::optional<int> {
    const int at = rsKaisaiRace.FindColumn(column);
    // A missing column has to be caught here, before its index is used to read a value.
    if (at < 0) return std::nullopt;
    const vt::Variant v = rsKaisaiRace.Value(at);
    if (v.isNull()) return std::nullopt;
    return vt::CInt(v);
  };
  // Filled by position, so the order must follow the members of RaceDetails.
  return {value(u"風速"_s), value(u"波高"_s), value(u"競走種別コード"_s)};
}

bool ShinnyuKotei(const YosoRows& rsKaisaiRace) {
  // Null is tested first, so CBool only sees a real value.
  const vt::Variant v = rsKaisaiRace.Value(u"進入固定"_s);
  return !v.isNull() && vt::CBool(v);
}

void CalcYosoLearn(const LearnModel& model, YosoSenshuArray& senshu, const YosoRows& rsKaisaiRace,
                   basYosoCommon::NirentanTable& nirentan, basYosoCommon::SanrentanTable& sanrentan,
                   qint16 intIndicator) {
  const bool kotei = ShinnyuKotei(rsKaisaiRace);
  const int jyo = Venue(rsKaisaiRace);
  const RaceDetails details = RaceDetailsOf(rsKaisaiRace);
  // Comes after the row is read and directly before the scoring; keep that order when adding
  // reads.
  vt::ClearUpperVectorState();
  CalcYosoLearn(model, senshu, kotei, nirentan, sanrentan, jyo, details, intIndicator);
}

}  // namespace basYosoLearn

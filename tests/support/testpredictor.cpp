/*
 * Predicts races from fixed strengths, so that a test can work out the expected chances itself.
 * Predict turns the strengths into chances for first, second and third place, has
 * combined::FillTables make the ticket tables from them, and labels the result as a learned
 * model's. ScopedPredictor installs a factory that makes such predictors and counts them.
 */
#include "support/testpredictor.h"

#include "prediction/combined.h"

namespace predictortest {

double WinChance(const std::array<double, 6>& strengths, const std::array<bool, 6>& starts, size_t i) {
  double total = 0;
  for (size_t b = 0; b < 6; ++b) total += starts[b] ? strengths[b] : 0;
  return starts[i] && total > 0 ? strengths[i] / total : 0;
}

prediction::RacePrediction StrengthPredictor::Predict(basYosoCommon::YosoSenshuArray& senshu,
                                                      const basYosoCommon::YosoRows&) const {
  combined::Orders o;
  std::array<double, 6> w{};
  double total = 0;
  for (size_t i = 0; i < 6; ++i) {
    o.starts[i] = !senshu[i].Ketsujo;
    // A scratched boat weighs nothing, so the others share its chance.
    w[i] = o.starts[i] ? strengths_[i] : 0;
    total += w[i];
  }
  o.known = {true, true, true};
  for (size_t a = 0; a < 6; ++a) {
    o.first[a] = w[a] / total;
    for (size_t b = 0; b < 6; ++b) {
      if (b == a || w[b] <= 0) continue;
      // Each place is drawn from the boats still left. With strengths 1, 1, 1, 1, 1, 10 boat 6
      // wins with 10/15, boat 1 is then second with 1/5, and boat 2 third with 1/4.
      o.second[a][b] = w[b] / (total - w[a]);
      for (size_t c = 0; c < 6; ++c) {
        if (c == a || c == b || w[c] <= 0) continue;
        o.third[a][b][c] = w[c] / (total - w[a] - w[b]);
      }
    }
  }
  basYosoDefault::NirentanTable n;
  basYosoDefault::SanrentanTable s;
  for (auto& row : n) row.fill(vt::null);
  for (auto& t : s)
    for (auto& row : t) row.fill(vt::null);
  combined::FillTables(o, senshu, n, s, settings_->intIndicator);
  prediction::RacePrediction p = prediction::FromScored(senshu, n, s);
  p.method.settings = settings_;
  p.method.mode = prediction::Mode::Learned;
  p.method.blnModel = true;
  p.method.strEngine = engine_;
  p.method.blnTenji = true;
  return p;
}

ScopedPredictor::ScopedPredictor(const std::array<double, 6>& strengths, const QString& strEngine) {
  // The factory shares the counter through its own pointer, so it does not refer to this object.
  std::shared_ptr<int> made = made_;
  prediction::SetPredictorFactory(
      [strengths, strEngine, made](const prediction::PredictorSettings& settings) {
        ++*made;
        return std::make_shared<const StrengthPredictor>(strengths, strEngine,
                                                         prediction::SettingsOrInForce(settings.scoring));
      });
}

ScopedPredictor::~ScopedPredictor() { prediction::SetPredictorFactory({}); }

}  // namespace predictortest

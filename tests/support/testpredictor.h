#pragma once
// A predictor of the tests' own, given to every window through the one
// factory (prediction::SetPredictorFactory): a race's starters finish as a
// Plackett–Luce race of given strengths, and the prediction says it was
// made by a learned model of engine "test" (or of the engine named) with
// the exhibition. A window
// that shows this predictor's chances, marks and name shows the prediction
// it was given, not one of its own.
//
//   predictortest::ScopedPredictor use({1, 1, 1, 1, 1, 10});   // boat 6 the favourite
//   ... open the window ...
//   EXPECT_EQ(shown method, u"学習・展示後"_s);
//   EXPECT_EQ(use.Made(), 1);   // predictors the factory made

#include <QString>
#include <array>
#include <memory>
#include <utility>

#include "prediction/raceprediction.h"

namespace predictortest {

class StrengthPredictor final : public prediction::Predictor {
 public:
  // `strEngine`: the engine its predictions name (a real one, "linear", for
  // what goes by the model's engine, as the market combination's weights);
  // `settings`: the prediction settings its predictions carry (their
  // indicator and ticket rules), as the factory gives them (null: a copy of
  // those stored, taken when it is made).
  explicit StrengthPredictor(const std::array<double, 6>& strengths,
                             QString strEngine = QStringLiteral("test"),
                             std::shared_ptr<const prediction::ScoringSettings> settings = nullptr)
      : strengths_(strengths),
        engine_(std::move(strEngine)),
        settings_(prediction::SettingsOrInForce(std::move(settings))) {}
  prediction::RacePrediction Predict(basYosoCommon::YosoSenshuArray& senshu,
                                     const basYosoCommon::YosoRows& rsKaisaiRace) const override;
  prediction::Mode PredictsIn() const override { return prediction::Mode::Learned; }
  bool ScoresSoft() const override { return false; }
  std::shared_ptr<const prediction::ScoringSettings> Settings() const override { return settings_; }

 private:
  std::array<double, 6> strengths_;
  QString engine_;
  std::shared_ptr<const prediction::ScoringSettings> settings_;
};

// The chance that boat `i` (0-based) wins among `starts` by `strengths`.
double WinChance(const std::array<double, 6>& strengths, const std::array<bool, 6>& starts, size_t i);

// Makes every predictor a StrengthPredictor of `strengths` while it lives;
// the program's factory again when it goes.
class ScopedPredictor {
 public:
  explicit ScopedPredictor(const std::array<double, 6>& strengths,
                           const QString& strEngine = QStringLiteral("test"));
  ~ScopedPredictor();
  ScopedPredictor(const ScopedPredictor&) = delete;
  ScopedPredictor& operator=(const ScopedPredictor&) = delete;
  // How many predictors the factory made.
  int Made() const { return *made_; }

 private:
  std::shared_ptr<int> made_ = std::make_shared<int>(0);
};

}  // namespace predictortest

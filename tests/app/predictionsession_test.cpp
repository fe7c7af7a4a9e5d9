// The prediction session the shell makes: a race card opened from the main
// window predicts by it, and when the user picks another method in the tool
// bar the open card shows the new session's prediction.
#include <QComboBox>

#include "common/basModule.h"
#include "common/viewopeners.h"
#include "data/opendatabase.h"
#include "mainwindow_fixture.h"
#include "platform/flexgrid.h"
#include "prediction/raceprediction.h"
#include "prediction/session.h"
#include "support/dbtesting.h"
#include "support/vendordata.h"
#include "useractions.h"

namespace {

using namespace Qt::StringLiterals;

const double kSessionDay = vt::ToSerial(2024, 6, 2);

// The soft method under a name of its own, as a predictor added by its class
// and one line of the factory is named.
class NamedSoftPredictor final : public prediction::Predictor {
 public:
  explicit NamedSoftPredictor(std::shared_ptr<const prediction::Predictor> soft) : soft_(std::move(soft)) {}
  prediction::RacePrediction Predict(basYosoCommon::YosoSenshuArray& senshu,
                                     const basYosoCommon::YosoRows& rsKaisaiRace) const override {
    prediction::RacePrediction p = soft_->Predict(senshu, rsKaisaiRace);
    p.method = prediction::MethodOf(*this);
    return p;
  }
  prediction::Mode PredictsIn() const override { return prediction::Mode::Soft; }
  bool ScoresSoft() const override { return true; }
  std::shared_ptr<const prediction::ScoringSettings> Settings() const override { return soft_->Settings(); }
  QString Name() const override { return u"試しの予想"_s; }

 private:
  std::shared_ptr<const prediction::Predictor> soft_;
};

class PredictionSessionTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    basModule::LoadRegistrySettings();
    vtgen::ImportDataSet(basData::strDatabase, 7, kSessionDay, kSessionDay);
    basData::RaceWorkspace = vt::DBEngine::Workspaces(0);
    ASSERT_TRUE(basModule::OpenDatabase(basData::strDatabase));
    prediction::SetPredictorFactory([](const prediction::PredictorSettings& s) {
      std::shared_ptr<const prediction::Predictor> builtIn = prediction::MakeBuiltInPredictor(s);
      if (s.mode != prediction::Mode::Soft) return builtIn;
      return std::shared_ptr<const prediction::Predictor>(
          std::make_shared<const NamedSoftPredictor>(builtIn));
    });
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    prediction::SetPredictorFactory({});
    ViewOpeners::Reset();
    basData::RaceDatabase.Close();
    basData::RaceDatabase = vt::Database();
  }
  QComboBox& Methods() const { return *main_->findChild<QComboBox*>(u"cboYosoMode"_s); }
};

TEST_F(PredictionSessionTest, TheCardPredictsByTheShellsSessionAndFollowsTheMethodPicked) {
  OpenMain();
  Methods().setCurrentIndex(0);  // ソフト予想
  ASSERT_NE(main_->PredictionSession(), nullptr);
  ASSERT_EQ(main_->PredictionSession()->PredictsIn(), prediction::Mode::Soft);
  const qint32 race =
      testing_db::Query(basData::RaceDatabase, u"SELECT MIN(レースＩＤ) FROM Ｔレース WHERE 競走番号 = 7"_s)
          .toInt();
  ASSERT_TRUE(ViewOpeners::OpenShusohyo(race));
  ChildForm* card = ChildForm::FindByTag(u"frmShusohyo"_s);
  ASSERT_NE(card, nullptr) << messages_.join(u'|').toStdString();
  EXPECT_EQ(card->PredictionSession(), main_->PredictionSession());
  vt::FlexGrid& grid = *useractions::Part<vt::FlexGrid>(card, u"grdShusohyo"_s);
  EXPECT_EQ(grid.TextMatrix(0, 1), u"試しの予想"_s);

  // The user picks the user's theories: the shell makes a new session and
  // hands it to the open card, which shows its prediction.
  Methods().setCurrentIndex(1);  // ユーザー予想
  ASSERT_EQ(main_->PredictionSession()->PredictsIn(), prediction::Mode::User);
  EXPECT_EQ(card->PredictionSession(), main_->PredictionSession());
  const prediction::RacePrediction now = main_->PredictionSession()->Predict(race);
  EXPECT_NE(grid.TextMatrix(0, 1), u"試しの予想"_s);
  EXPECT_EQ(grid.TextMatrix(0, 1), prediction::MethodName(now));

  // And back: the named method again.
  Methods().setCurrentIndex(0);
  EXPECT_EQ(grid.TextMatrix(0, 1), u"試しの予想"_s);
  EXPECT_EQ(messages_, QStringList());
}

}  // namespace

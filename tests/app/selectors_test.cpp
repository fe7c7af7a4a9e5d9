// The three prediction selectors of the main toolbar.
#include <QComboBox>
#include <QFile>
#include <memory>

#include "mainwindow_fixture.h"
#include "prediction/learn/inforce.h"
#include "prediction/learn/model.h"
#include "prediction/raceprediction.h"
#include "prediction/session.h"
#include "prediction/yosomode.h"

namespace {

using namespace Qt::StringLiterals;

class SelectorTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    basYosoLearn::InstallModel(nullptr);
    // Two registered theories behind the 14 built-in ones.
    for (const QString& name : {u"私のセオリー１"_s, u"私のセオリー２"_s}) {
      basYosoCommon::YosoTheory t = basData::UserTheoryList.front();
      t.Name = name;
      basData::UserTheoryList.push_back(t);
    }
    OpenMain();
    card_ = &TestView::Open(u"frmShusohyo"_s, u"frmShusohyo"_s);
    card_->calls.clear();
  }
  QComboBox* Combo(const char* name) { return main_->findChild<QComboBox*>(QString::fromLatin1(name)); }
  int Refreshes() const { return static_cast<int>(card_->calls.count(u"ShowRefresh"_s)); }
  void TearDown() override {
    MainWindowTest::TearDown();
    basYosoLearn::InstallModel(nullptr);
  }

  TestView* card_ = nullptr;
};

TEST_F(SelectorTest, TheTheoryListHasTheRegisteredTheoriesBeforeTheBuiltInOnes) {
  ASSERT_EQ(basData::intBuiltinTheoryCount, 14);
  QComboBox* theory = Combo("cboYosoTheory");
  ASSERT_EQ(theory->count(), 17);
  EXPECT_EQ(theory->itemText(0), u" (自動選択)"_s);
  EXPECT_EQ(theory->itemText(1), u"私のセオリー１"_s);
  EXPECT_EQ(theory->itemText(2), u"私のセオリー２"_s);
  EXPECT_EQ(theory->itemText(3), u"現行ルール（Ａ）"_s);
  EXPECT_EQ(theory->itemText(16), u"進入固定レース"_s);
  EXPECT_FALSE(theory->isEditable());
  EXPECT_EQ(Combo("cboYosoMode")->toolTip(), u"予想方法の選択"_s);
}

TEST_F(SelectorTest, ChoosingTheUserMethodShowsTheTheoryListAtTheAutomaticChoice) {
  Combo("cboYosoMode")->setCurrentIndex(1);
  EXPECT_EQ(basData::intYosoMode, 2);
  EXPECT_EQ(basData::intYosoIndicator, 0);
  EXPECT_EQ(basData::intYosoTheory, 1);
  EXPECT_FALSE(MainButton(u"Indicator"_s)->isVisible());
  EXPECT_TRUE(MainButton(u"Theory"_s)->isVisible());
  EXPECT_EQ(Combo("cboYosoTheory")->currentText(), u" (自動選択)"_s);
  EXPECT_EQ(Refreshes(), 1);

  Combo("cboYosoMode")->setCurrentIndex(0);
  EXPECT_EQ(basData::intYosoMode, 1);
  EXPECT_EQ(basData::intYosoIndicator, 2);
  EXPECT_EQ(basData::intYosoTheory, 0);
  EXPECT_TRUE(MainButton(u"Indicator"_s)->isVisible());
  EXPECT_FALSE(MainButton(u"Theory"_s)->isVisible());
  EXPECT_EQ(Refreshes(), 2);
}

TEST_F(SelectorTest, TheLearnedMethodShowsTheIndicatorListAsTheSoftOneAndRefreshesTheViews) {
  QComboBox* mode = Combo("cboYosoMode");
  ASSERT_EQ(mode->count(), 3);
  EXPECT_EQ(mode->itemText(0), u"ソフト予想"_s);
  EXPECT_EQ(mode->itemText(1), u"ユーザー予想"_s);
  EXPECT_EQ(mode->itemText(2), u"学習予想"_s);
  basYosoLearn::InstallModel(std::make_shared<const basYosoLearn::LearnModel>());

  // From the user method: the theory list gives way to the indicators.
  mode->setCurrentIndex(1);
  card_->calls.clear();
  mode->setCurrentIndex(2);
  EXPECT_EQ(basData::intYosoMode, prediction::ModeNumber(prediction::Mode::Learned));
  // The shell made a session of the learned method and handed it to the
  // open view before it refreshed.
  ASSERT_NE(main_->PredictionSession(), nullptr);
  EXPECT_EQ(main_->PredictionSession()->PredictsIn(), prediction::Mode::Learned);
  EXPECT_TRUE(main_->PredictionSession()->GivesChances());
  EXPECT_EQ(card_->PredictionSession(), main_->PredictionSession());
  EXPECT_EQ(basData::intYosoIndicator, 2);
  EXPECT_EQ(basData::intYosoTheory, 0);
  EXPECT_TRUE(MainButton(u"Indicator"_s)->isVisible());
  EXPECT_FALSE(MainButton(u"Theory"_s)->isVisible());
  EXPECT_EQ(Refreshes(), 1);
  EXPECT_EQ(messages_, QStringList());

  // An indicator chosen in it refreshes as in the soft method.
  Combo("cboYosoIndicator")->setCurrentIndex(0);
  EXPECT_EQ(basData::intYosoIndicator, 1);
  EXPECT_EQ(Refreshes(), 2);

  // Back to the soft method: the indicator starts again from the default.
  mode->setCurrentIndex(0);
  EXPECT_EQ(basData::intYosoMode, 1);
  EXPECT_EQ(basData::intYosoIndicator, 2);
  EXPECT_EQ(Refreshes(), 3);
}

// Without a model in force the learned method predicts as the soft one:
// without a model file the first choice says why, the views still refresh,
// and no later choice says it again.
TEST_F(SelectorTest, TheLearnedMethodWithoutAModelSaysOnceThatItPredictsAsTheSoftOne) {
  QComboBox* mode = Combo("cboYosoMode");
  mode->setCurrentIndex(2);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].startsWith(u"学習予想のモデルがまだありません。\r\n"_s))
      << messages_[0].toStdString();
  EXPECT_TRUE(messages_[0].endsWith(u"ソフト予想で予想します。"_s));
  EXPECT_EQ(buttons_[0], vbExclamation);
  EXPECT_EQ(basData::intYosoMode, prediction::ModeNumber(prediction::Mode::Learned));
  EXPECT_TRUE(main_->PredictionSession()->GivesChances());
  EXPECT_EQ(Refreshes(), 1);

  // The indicator does not ask again.
  Combo("cboYosoIndicator")->setCurrentIndex(2);
  EXPECT_EQ(messages_.size(), 1);
  EXPECT_EQ(Refreshes(), 2);
  mode->setCurrentIndex(0);
  mode->setCurrentIndex(2);
  EXPECT_EQ(messages_.size(), 1);
  EXPECT_EQ(Refreshes(), 4);
}

// A model file that could not be read was reported when it was read: the
// choice of the method says nothing more. (No database is open here: the
// file read is the one the data folder kept for every database before.)
TEST_F(SelectorTest, TheLearnedMethodWithARefusedModelFileSaysNothingMore) {
  {
    QFile file(basYosoLearn::SharedModelFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a model\n");
  }
  Combo("cboYosoMode")->setCurrentIndex(2);
  EXPECT_EQ(basData::intYosoMode, prediction::ModeNumber(prediction::Mode::Learned));
  EXPECT_FALSE(basYosoLearn::HasModel());
  EXPECT_EQ(messages_, QStringList());
  EXPECT_EQ(Refreshes(), 1);
}

struct TheoryCase {
  int position;
  int theory;
};
void PrintTo(const TheoryCase& c, std::ostream* os) { *os << "position " << c.position; }

class TheoryPositionTest : public SelectorTest, public testing::WithParamInterface<TheoryCase> {};

TEST_P(TheoryPositionTest, MapsToThePositionInTheUserTheoryList) {
  Combo("cboYosoMode")->setCurrentIndex(1);
  card_->calls.clear();
  Combo("cboYosoTheory")->setCurrentIndex(GetParam().position);
  EXPECT_EQ(basData::intYosoTheory, GetParam().theory);
  EXPECT_EQ(basYosoCommon::TheoryAt(basData::UserTheoryList, basData::intYosoTheory - 1).Name,
            Combo("cboYosoTheory")->currentText());
  EXPECT_EQ(Refreshes(), GetParam().position == 0 ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, TheoryPositionTest,
                         testing::Values(TheoryCase{1, 16}, TheoryCase{2, 17}, TheoryCase{3, 2},
                                         TheoryCase{16, 15}));

TEST_F(SelectorTest, ChoosingAnIndicatorRefreshesOnceAndTheSameOneNotAtAll) {
  Combo("cboYosoIndicator")->setCurrentIndex(2);
  EXPECT_EQ(basData::intYosoIndicator, 3);
  EXPECT_EQ(Refreshes(), 1);
  Combo("cboYosoIndicator")->setCurrentIndex(2);
  EXPECT_EQ(Refreshes(), 1);
}

TEST_F(SelectorTest, AddTheoryListResetsTheSelectorsToTheDefaults) {
  Combo("cboYosoMode")->setCurrentIndex(1);
  Combo("cboYosoTheory")->setCurrentIndex(5);
  // The prediction settings were confirmed with a registered theory less.
  basData::UserTheoryList.pop_back();
  card_->calls.clear();
  main_->AddTheoryList();
  EXPECT_EQ(Combo("cboYosoTheory")->count(), 16);
  EXPECT_EQ(basData::intYosoMode, 1);
  EXPECT_EQ(basData::intYosoIndicator, 2);
  EXPECT_EQ(basData::intYosoTheory, 0);
  EXPECT_EQ(Combo("cboYosoMode")->currentText(), u"ソフト予想"_s);
  EXPECT_EQ(Combo("cboYosoIndicator")->currentText(), u"２連対確率"_s);
  EXPECT_FALSE(MainButton(u"Theory"_s)->isVisible());
  EXPECT_EQ(Refreshes(), 1);

  // With the user method as the default it starts at the automatic choice.
  basData::intDefaultMode = prediction::ModeNumber(prediction::Mode::User);
  card_->calls.clear();
  main_->AddTheoryList();
  EXPECT_EQ(basData::intYosoMode, 2);
  EXPECT_EQ(basData::intYosoIndicator, 0);
  EXPECT_EQ(basData::intYosoTheory, 1);
  EXPECT_EQ(Refreshes(), 1);
}

TEST_F(SelectorTest, AddTheoryListStartsInTheLearnedMethodWhenItIsTheDefault) {
  basYosoLearn::InstallModel(std::make_shared<const basYosoLearn::LearnModel>());
  basData::intDefaultMode = prediction::ModeNumber(prediction::Mode::Learned);
  main_->AddTheoryList();
  EXPECT_EQ(Combo("cboYosoMode")->currentText(), u"学習予想"_s);
  EXPECT_EQ(basData::intYosoMode, prediction::ModeNumber(prediction::Mode::Learned));
  EXPECT_EQ(Combo("cboYosoIndicator")->currentText(), u"２連対確率"_s);
  EXPECT_FALSE(MainButton(u"Theory"_s)->isVisible());
  EXPECT_EQ(Refreshes(), 1);
  EXPECT_EQ(messages_, QStringList());
}

TEST_F(SelectorTest, StartUpSelectsTheDefaultMethodAfterNoSelection) {
  const qint16 kept = basData::intYosoMode;
  main_->SelectYosoMode(std::nullopt);
  // No selection is no choice: the method last chosen stays kept.
  EXPECT_EQ(basData::intYosoMode, kept);
  EXPECT_EQ(Refreshes(), 0);
  main_->SelectYosoMode(prediction::DefaultMode());
  EXPECT_EQ(basData::intYosoMode, 1);
  EXPECT_EQ(basData::intYosoIndicator, 2);
  EXPECT_EQ(Refreshes(), 1);
}

}  // namespace

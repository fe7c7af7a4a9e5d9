// The back-test and the search windows in the learned mode, on the
// offscreen platform: the in-sample warning beside the figures when the
// model in force was fitted on the period tested, and "ウォークフォワード"
// with its months of fit, a line and a row per month saying how it was
// predicted, the model in force left as it was.
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>

#include "analysis/frmAccount.h"
#include "analysis/frmChoice.h"
#include "common/frmMsgBox.h"
#include "common/viewopeners.h"
#include "platform/cp932.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"
#include "prediction/learn/engines.h"
#include "prediction/learn/inforce.h"
#include "prediction/learn/model.h"
#include "prediction/yosomode.h"
#include "support/handsession.h"
#include "support/learnmodels.h"
#include "support/settings_sandbox.h"
#include "support/testhost.h"
#include "yoso_fixture.h"

namespace {

using namespace testing_yoso;

// A model of the month's racers (it favours the weaker ones) fitted, so it
// says, on [from, to].
std::shared_ptr<const basYosoLearn::LearnModel> ModelOf(QDate from, QDate to) {
  auto m = std::make_shared<basYosoLearn::LearnModel>(*yosotest::OneFeatureModel(u"勝率"_s, -3.0));
  m->datFrom = vt::ToSerial(from);
  m->datTo = vt::ToSerial(to);
  m->races = 40000;
  return m;
}

class LearnWindowTest : public MonthTest {
 protected:
  LearnWindowTest() {
    frmMsgBox::SetHook([this](const QString& m, qint32, const QString&) {
      messages_.push_back(m);
      return vbOK;
    });
    basData::intYosoMode = basData::intDefaultMode = prediction::ModeNumber(prediction::Mode::Learned);
  }
  ~LearnWindowTest() override {
    for (ChildForm* f : ChildForm::Forms()) f->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmMsgBox::SetHook({});
    ViewOpeners::Reset();
    basYosoLearn::InstallModel(nullptr);
    basData::intYosoMode = basData::intDefaultMode = prediction::ModeNumber(prediction::Mode::Soft);
  }

  template <class T>
  static T& Child(QWidget& f, const QString& name) {
    T* w = f.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return *w;
  }
  static QStringList Row(vt::FlexGrid& g, int r) {
    QStringList cells;
    for (int c = 0; c < g.Cols(); ++c) cells << g.TextMatrix(r, c);
    return cells;
  }
  static void WalkForward(QWidget& f, int months) {
    Child<QCheckBox>(f, u"chkWalkForward"_s).setChecked(true);
    Child<QSpinBox>(f, u"spnFitMonths"_s).setValue(months);
  }
  static bool Red(QLabel& lbl) { return lbl.styleSheet().contains(u"color"_s); }

  frmAccount& OpenAccount(QDate from, QDate to) {
    frmAccount::ShowForm();
    auto* f = dynamic_cast<frmAccount*>(ChildForm::FindByTag(u"frmAccount"_s));
    EXPECT_NE(f, nullptr);
    Child<QDateEdit>(*f, u"dtpKikan1"_s).setDate(from);
    Child<QDateEdit>(*f, u"dtpKikan2"_s).setDate(to);
    return *f;
  }
  frmChoice& OpenChoice(QDate day) {
    frmChoice::ShowForm();
    auto* f = dynamic_cast<frmChoice*>(ChildForm::FindByTag(u"frmChoice"_s));
    EXPECT_NE(f, nullptr);
    Child<QDateEdit>(*f, u"dtpDate"_s).setDate(day);
    return *f;
  }
  // The session of the method and model the test put in force handed
  // first, as the shell hands it when the user chooses.
  static void Run(QWidget& f) {
    testsupport::HandStoredSession();
    Child<QPushButton>(f, u"cmdExecute"_s).click();
  }

  // The window keeps its period in the settings store: a store of the test's own.
  SettingsSandbox sandbox_;
  testsupport::TestHost host_;
  std::vector<QString> messages_;
};

TEST_F(LearnWindowTest, TheBackTestSaysInRedWhenTheModelWasFittedOnThePeriod) {
  frmAccount& f = OpenAccount(QDate(2024, 1, 1), QDate(2024, 1, 10));
  QLabel& line = Child<QLabel>(f, u"lblLearn"_s);
  vt::FlexGrid& grid = Child<vt::FlexGrid>(f, u"grdLearn"_s);
  EXPECT_FALSE(Child<QSpinBox>(f, u"spnFitMonths"_s).isEnabled());
  EXPECT_EQ(Child<QSpinBox>(f, u"spnFitMonths"_s).value(), 12);
  EXPECT_EQ(Child<QTabBar>(f, u"tabResult"_s).tabText(2), u"学習の内訳"_s);

  basYosoLearn::InstallModel(ModelOf(QDate(2023, 1, 1), QDate(2024, 1, 5)));
  Run(f);
  ASSERT_TRUE(f.ResultValid());
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(
      line.text(),
      u"学習期間（2023/01/01～2024/01/05）と重なるため、学習に使ったレースを含みます（成績が実際より良く見えます）"_s);
  EXPECT_TRUE(Red(line));
  EXPECT_TRUE(line.isVisible());
  ASSERT_EQ(grid.Rows(), 2);
  EXPECT_EQ(Row(grid, 1), (QStringList{u"2024/01/01～2024/01/10"_s, u"2023/01/01～2024/01/05"_s, u"40,000"_s,
                                       u"学習予想（保存したモデル、学習期間と重なる）"_s}));
  // The text fits its line.
  EXPECT_LE(line.fontMetrics().boundingRect(line.rect(), Qt::TextWordWrap, line.text()).height(),
            line.height());

  // A model fitted before the period: said, not in red.
  basYosoLearn::InstallModel(ModelOf(QDate(2023, 1, 1), QDate(2023, 12, 31)));
  Run(f);
  EXPECT_EQ(line.text(), u"学習期間（2023/01/01～2023/12/31）のモデルで予想（学習期間と重なりません）"_s);
  EXPECT_FALSE(Red(line));
  // Another date clears the line with the figures.
  Child<QDateEdit>(f, u"dtpKikan2"_s).setDate(QDate(2024, 1, 11));
  EXPECT_TRUE(line.text().isEmpty());
  EXPECT_EQ(grid.Rows(), 1);
}

// Walking forward over January and February: January has no month of races
// before it (predicted by the soft prediction, as the learned mode without
// a model), February's model is fitted on January in memory; the model in
// force stays.
TEST_F(LearnWindowTest, TheBackTestWalksForwardAndSaysHowEachMonthWasPredicted) {
  const auto inForce = ModelOf(QDate(2024, 1, 1), QDate(2024, 1, 31));
  basYosoLearn::InstallModel(inForce);
  frmAccount& f = OpenAccount(QDate(2024, 1, 1), QDate(2024, 2, 29));
  WalkForward(f, 1);
  EXPECT_TRUE(Child<QSpinBox>(f, u"spnFitMonths"_s).isEnabled());
  Run(f);
  ASSERT_TRUE(f.ResultValid());
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(basYosoLearn::CurrentModel(), inForce);
  const account::Tally walked = f.Tallies();

  QLabel& line = Child<QLabel>(f, u"lblLearn"_s);
  EXPECT_EQ(
      line.text(),
      u"ウォークフォワード：各月をその直前 1 か月で学習したモデルで予想（うち 1 か月はレースが足りず、ソフト予想で予想）"_s);
  EXPECT_TRUE(Red(line));
  vt::FlexGrid& grid = Child<vt::FlexGrid>(f, u"grdLearn"_s);
  ASSERT_EQ(grid.Rows(), 3);
  EXPECT_EQ(Row(grid, 1), (QStringList{u"2024/01"_s, u"2023/12/01～2023/12/31"_s, u"0"_s,
                                       u"ソフト予想（3,000 レース未満で学習せず）"_s}));
  EXPECT_EQ(Row(grid, 2).mid(0, 2), (QStringList{u"2024/02"_s, u"2024/01/01～2024/01/31"_s}));
  EXPECT_GE(Row(grid, 2)[2].remove(u',').toInt(), 3000);
  EXPECT_EQ(Row(grid, 2)[3], u"学習予想（この期間で学習）"_s);

  // The text report says so too.
  QTemporaryDir dir;
  f.SaveFile(dir.filePath(u"BoatData.txt"_s), 1);
  QFile file(dir.filePath(u"BoatData.txt"_s));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString report = vt::cp932::Decode(file.readAll());
  EXPECT_TRUE(report.contains(u"学習予想：ウォークフォワード：各月をその直前 1 か月で学習したモデルで予想"_s))
      << report.toStdString();
  EXPECT_TRUE(
      report.contains(u"　2024/01　学習期間 2023/12/01～2023/12/31　0 レース　ソフト予想（3,000 "
                      u"レース未満で学習せず）\r\n"_s))
      << report.toStdString();

  // January's figures are the soft prediction's, not the model in force's.
  basData::intYosoMode = basData::intDefaultMode = prediction::ModeNumber(prediction::Mode::Soft);
  Child<QCheckBox>(f, u"chkWalkForward"_s).setChecked(false);
  Run(f);
  EXPECT_EQ(f.Tallies(), walked);
  EXPECT_TRUE(Child<QLabel>(f, u"lblLearn"_s).text().isEmpty());
}

struct EngineCase {
  const char* name;
  basYosoLearn::Engine engine;
  const char16_t* how;  // the rows of the months fitted
};
void PrintTo(const EngineCase& c, std::ostream* os) { *os << c.name; }

class LearnEngineWindowTest : public LearnWindowTest, public testing::WithParamInterface<EngineCase> {};

// With a model of another engine in force (the learning dialog's choice)
// the months are fitted by that engine, and their rows say so in full.
TEST_P(LearnEngineWindowTest, TheBackTestWalksForwardWithTheEngineOfTheModelInForce) {
  auto model = std::make_shared<basYosoLearn::LearnModel>(*ModelOf(QDate(2024, 1, 1), QDate(2024, 1, 31)));
  yosotest::SetEngine(*model, GetParam().engine);
  basYosoLearn::InstallModel(model);
  frmAccount& f = OpenAccount(QDate(2024, 1, 1), QDate(2024, 2, 29));
  WalkForward(f, 1);
  Run(f);
  ASSERT_TRUE(f.ResultValid());
  EXPECT_TRUE(messages_.empty());
  vt::FlexGrid& grid = Child<vt::FlexGrid>(f, u"grdLearn"_s);
  ASSERT_EQ(grid.Rows(), 3);
  EXPECT_EQ(Row(grid, 2)[3], QString::fromUtf16(GetParam().how));
  const QFontMetrics fm(grid.font());
  for (int c = 0; c < grid.Cols(); ++c)
    EXPECT_LE(fm.horizontalAdvance(grid.TextMatrix(2, c)), vt::TwipsToPixels(grid.ColWidth(c)))
        << grid.TextMatrix(2, c).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Engines, LearnEngineWindowTest,
    testing::Values(EngineCase{"trees", basYosoLearn::Engine::Trees, u"学習予想（決定木、この期間で学習）"},
                    EngineCase{"blend", basYosoLearn::Engine::Blend,
                               u"学習予想（線形＋決定木、この期間で学習）"}),
    [](const testing::TestParamInfo<EngineCase>& i) { return std::string(i.param.name); });

// "中止" while the months are fitted: the run ends as a stopped run does,
// without a message, without figures.
TEST_F(LearnWindowTest, AStopWhileFittingLeavesNoResult) {
  frmAccount& f = OpenAccount(QDate(2024, 1, 1), QDate(2024, 2, 29));
  WalkForward(f, 1);
  struct Stopped final : yosorun::RunProgress {
    void ShowStep(const QString& text) override { steps << text; }
    void ShowCounter() override { ++counters; }
    void PrintProgress(qint32, qint32, qint32) override {}
    void DoEvents() override {}
    bool Cancel() const override { return true; }
    QStringList steps;
    int counters = 0;
  } stopped;
  EXPECT_NO_THROW(f.Execute(stopped));
  EXPECT_FALSE(f.ResultValid());
  EXPECT_EQ(stopped.counters, 0);
  EXPECT_TRUE(Child<QLabel>(f, u"lblLearn"_s).text().isEmpty());
  EXPECT_FALSE(basYosoLearn::HasModel());
}

TEST_F(LearnWindowTest, TheSearchSaysInRedWhenTheModelWasFittedOnTheDayAndWalksForward) {
  basYosoLearn::InstallModel(ModelOf(QDate(2023, 2, 1), QDate(2024, 1, 31)));
  frmChoice& f = OpenChoice(QDate(2024, 1, 20));
  QLabel& line = Child<QLabel>(f, u"lblLearn"_s);
  Run(f);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(
      line.text(),
      u"学習期間（2023/02/01～2024/01/31）と重なるため、学習に使ったレースを含みます（成績が実際より良く見えます）"_s);
  EXPECT_TRUE(Red(line));
  const QStringList inForce = [&] {
    QStringList cells;
    vt::FlexGrid& g = Child<vt::FlexGrid>(f, u"grdChoice"_s);
    for (int r = g.FixedRows(); r < g.Rows(); ++r) cells << Row(g, r).join(u'|');
    return cells;
  }();
  ASSERT_FALSE(inForce.isEmpty());

  // Walking forward: December has no race, the day is predicted by the soft
  // prediction and the line says so.
  WalkForward(f, 1);
  EXPECT_TRUE(line.text().isEmpty());
  Run(f);
  EXPECT_EQ(
      line.text(),
      u"ウォークフォワード：2024年1月：　2023/12/01～2023/12/31 は 0 レースで学習に足りず（3,000 レース以上が必要）、ソフト予想で予想"_s);
  EXPECT_TRUE(Red(line));
  vt::FlexGrid& g = Child<vt::FlexGrid>(f, u"grdChoice"_s);
  QStringList walked;
  for (int r = g.FixedRows(); r < g.Rows(); ++r) walked << Row(g, r).join(u'|');
  EXPECT_NE(walked, inForce);
}

// A day of February walks forward on January's races.
TEST_F(LearnWindowTest, TheSearchFitsTheMonthsBeforeTheDay) {
  frmChoice& f = OpenChoice(QDate(2024, 2, 10));
  WalkForward(f, 2);
  Run(f);
  QLabel& line = Child<QLabel>(f, u"lblLearn"_s);
  EXPECT_TRUE(line.text().startsWith(u"ウォークフォワード：2024年2月：　2023/12/01～2024/01/31 の "_s))
      << line.text().toStdString();
  EXPECT_TRUE(line.text().endsWith(u" レースで学習したモデルで予想"_s)) << line.text().toStdString();
  EXPECT_FALSE(Red(line));
  EXPECT_FALSE(basYosoLearn::HasModel());
}

}  // namespace

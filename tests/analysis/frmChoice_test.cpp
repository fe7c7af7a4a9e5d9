// The prediction search window on the offscreen platform, in a small main
// window: a search through the progress dialog, a day without races, a
// stopped and a failing search, a change of bet kind that drops a race
// probability condition, the sort boxes, the links to a race, the clearing
// of the list.
#include "analysis/frmChoice.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "common/frmMsgBox.h"
#include "common/viewopeners.h"
#include "platform/flexgrid.h"
#include "prediction/learn/inforce.h"
#include "prediction/yosomode.h"
#include "support/handsession.h"
#include "support/learnmodels.h"
#include "support/testhost.h"
#include "support/testpredictor.h"
#include "yoso_fixture.h"

namespace {

using namespace testing_yoso;

struct Message {
  QString text;
  qint32 buttons;
};

class ChoiceWindowTest : public RaceSetTest {
 protected:
  ChoiceWindowTest() {
    frmMsgBox::SetHook([this](const QString& m, qint32 b, const QString&) {
      messages_.push_back({m, b});
      return vbOK;
    });
    // The day's results are in: the entrants come from Ｑ予想集計用出走表.
    testing_race::AddRow(db(), u"Ｔ登録レース情報"_s,
                         {{u"日付"_s, vt::Variant::Date(kDay)}, {u"競走成績内容"_s, 2}});
  }
  ~ChoiceWindowTest() override {
    for (ChildForm* f : ChildForm::Forms()) f->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmMsgBox::SetHook({});
    ViewOpeners::Reset();
  }

  frmChoice& Open() {
    frmChoice::ShowForm();
    auto* f = dynamic_cast<frmChoice*>(ChildForm::FindByTag(u"frmChoice"_s));
    EXPECT_NE(f, nullptr);
    f->findChild<QDateEdit*>(u"dtpDate"_s)->setDate(vt::SerialToDate(kDay));
    return *f;
  }
  template <class T>
  static T& Child(frmChoice& f, const QString& name) {
    T* w = f.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return *w;
  }
  static vt::FlexGrid& Grid(frmChoice& f) { return Child<vt::FlexGrid>(f, u"grdChoice"_s); }
  // "検索実行": the search in the progress dialog, which closes by itself.
  // The session of the method the test put in force handed first, as the
  // shell hands it when the user chooses.
  static void Run(frmChoice& f) {
    testsupport::HandStoredSession();
    Child<QPushButton>(f, u"cmdExecute"_s).click();
  }
  static QStringList Column(vt::FlexGrid& g, int col) {
    QStringList cells;
    for (int r = g.FixedRows(); r < g.Rows(); ++r) cells << g.TextMatrix(r, col);
    return cells;
  }

  testsupport::TestHost host_;
  std::vector<Message> messages_;
};

const QString kNone = u"検索条件に該当するレースがありません。"_s;

TEST_F(ChoiceWindowTest, ASearchListsTheRacesOfTheDayThatSellTheKind) {
  AddRace(1);
  AddRace(2, {{u"三連単発売"_s, 0}});
  AddRace(3, {{u"Ｒ女子限定"_s, true}});
  AddRace(4, {}, {}, 1);  // the next day
  frmChoice& f = Open();
  EXPECT_EQ(Child<QComboBox>(f, u"cboFunaken"_s).currentText(), u"３連勝単式"_s);
  Run(f);
  EXPECT_TRUE(messages_.empty());
  ASSERT_EQ(f.List().size(), 2u);
  vt::FlexGrid& g = Grid(f);
  EXPECT_EQ(Column(g, 1), (QStringList{u" 1R"_s, u" 3R"_s}));
  EXPECT_EQ(g.TextMatrix(2, 25).size(), 5);  // a ticket as 1-2-3
  g.Select(3, 1);
  EXPECT_EQ(g.CellForeColor(), vt::OleColor(0xCC));

  // Another date empties the list.
  Child<QDateEdit>(f, u"dtpDate"_s).setDate(vt::SerialToDate(kDay + 1));
  EXPECT_TRUE(f.List().empty());
  EXPECT_EQ(g.Rows(), 2);
}

TEST_F(ChoiceWindowTest, ADayWithoutRacesSaysSo) {
  AddRace(1);
  frmChoice& f = Open();
  Child<QDateEdit>(f, u"dtpDate"_s).setDate(QDate(2030, 1, 1));
  Run(f);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, kNone);
  EXPECT_EQ(messages_[0].buttons, vbInformation);
  EXPECT_EQ(Grid(f).Rows(), 2);
}

TEST_F(ChoiceWindowTest, AStopLeavesAnEmptyList) {
  for (int r = 1; r <= 5; ++r) AddRace(r);
  frmChoice& f = Open();
  RecordingProgress progress(2);
  f.Execute(progress);
  EXPECT_EQ(progress.races.size(), 2u);
  EXPECT_TRUE(f.List().empty());
  EXPECT_EQ(Grid(f).Rows(), 2);
}

// Two races of venue 4 are found before a race of venue 5, whose meeting
// is missing, fails: the failure is reported once and nothing is kept.
TEST_F(ChoiceWindowTest, AFailedSearchKeepsNoPartialList) {
  AddRace(1);
  AddRace(2);
  rows_.Race(kDay, 5, 1, {{u"三連単発売"_s, 1}});
  frmChoice& f = Open();
  Run(f);
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_NE(messages_[0].text, kNone);
  EXPECT_EQ(messages_[1].text, kNone);
  EXPECT_TRUE(f.List().empty());
  EXPECT_EQ(Grid(f).Rows(), 2);
}

TEST_F(ChoiceWindowTest, AnotherKindDropsTheRaceProbabilityConditionOfTheKindBefore) {
  AddRace(1);
  frmChoice& f = Open();
  QComboBox& kind = Child<QComboBox>(f, u"cboFunaken"_s);
  kind.setCurrentIndex(2);  // ２連勝単式
  Run(f);
  ASSERT_EQ(f.List().size(), 1u);
  // The condition dialog wrote two conditions, ２単確率 the last.
  vt::FlexGrid& joken = Child<vt::FlexGrid>(f, u"grdJoken"_s);
  joken.SetRows(3);
  joken.SetTextMatrix(1, 0, u"◎指数"_s);
  joken.SetTextMatrix(2, 0, u"２単確率"_s);
  f.JokenYoso.SetJokenText(1, 1, u"50"_s);
  f.JokenYoso.SetJokenText(1, 2, u"90"_s);
  f.JokenYoso.SetJokenText(14, 1, u"10"_s);
  f.JokenYoso.SetJokenText(14, 2, u"90"_s);

  kind.setCurrentIndex(2);  // the same kind: nothing
  EXPECT_EQ(f.List().size(), 1u);
  kind.setCurrentIndex(0);  // ３連勝単式
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, u"舟券勝式が変更されたので、検索条件の [２単確率] がクリアされます。"_s);
  EXPECT_EQ(messages_[0].buttons, vbInformation);
  EXPECT_EQ(joken.Rows(), 2);
  EXPECT_EQ(joken.TextMatrix(1, 0), u"◎指数"_s);
  EXPECT_EQ(f.JokenYoso.JokenText(14, 1), QString());
  EXPECT_EQ(f.JokenYoso.JokenText(14, 2), QString());
  EXPECT_EQ(f.JokenYoso.JokenText(1, 1), u"50"_s);
  EXPECT_TRUE(f.List().empty());
  // Without such a condition a change only empties the list.
  kind.setCurrentIndex(1);
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_EQ(joken.Rows(), 2);
}

// A list made in the soft method keeps its ticket probabilities when it is
// sorted after the toolbar changed to the user method.
TEST_F(ChoiceWindowTest, TheSortBoxesReorderTheListDrawnByTheRunsMethod) {
  for (int r = 1; r <= 3; ++r) AddRace(r);
  frmChoice& f = Open();
  Run(f);
  ASSERT_EQ(f.List().size(), 3u);
  const QString probability = Grid(f).TextMatrix(2, 33);
  ASSERT_FALSE(probability.trimmed().isEmpty());
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::User);
  Child<QComboBox>(f, u"cboSortOrder"_s).setCurrentIndex(1);  // 降順
  EXPECT_EQ(Column(Grid(f), 1), (QStringList{u" 3R"_s, u" 2R"_s, u" 1R"_s}));
  EXPECT_EQ(Grid(f).TextMatrix(4, 33), probability);
  EXPECT_TRUE(messages_.empty());
}

// The learned method without a model in force lists as the soft method,
// ticket probabilities included, and keeps them when the toolbar changes.
TEST_F(ChoiceWindowTest, TheLearnedMethodWithoutAModelListsAsTheSoftOne) {
  for (int r = 1; r <= 2; ++r) AddRace(r);
  frmChoice& f = Open();
  Run(f);
  ASSERT_EQ(f.List().size(), 2u);
  QStringList soft;
  for (int c = 0; c < Grid(f).Cols(); ++c) soft << Grid(f).TextMatrix(2, c);

  basYosoLearn::InstallModel(nullptr);
  basData::intYosoMode = basData::intDefaultMode = prediction::ModeNumber(prediction::Mode::Learned);
  Run(f);
  ASSERT_EQ(f.List().size(), 2u);
  QStringList learned;
  for (int c = 0; c < Grid(f).Cols(); ++c) learned << Grid(f).TextMatrix(2, c);
  EXPECT_EQ(learned, soft);
  EXPECT_FALSE(Grid(f).TextMatrix(2, 33).trimmed().isEmpty());
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::User);
  Child<QComboBox>(f, u"cboSortOrder"_s).setCurrentIndex(1);
  EXPECT_FALSE(Grid(f).TextMatrix(3, 33).trimmed().isEmpty());
  EXPECT_TRUE(messages_.empty());
}

// With a model in force the learned method lists the model's prediction: a
// model that favours the weaker racers ranks the sample field from boat 6
// down, where the soft method ranks it from boat 1, with the probabilities
// of its tickets.
TEST_F(ChoiceWindowTest, TheLearnedMethodListsItsModelsPrediction) {
  AddRace(1);
  frmChoice& f = Open();
  basYosoLearn::InstallModel(yosotest::OneFeatureModel(u"勝率"_s, -3.0));
  basData::intYosoMode = basData::intDefaultMode = prediction::ModeNumber(prediction::Mode::Learned);
  Run(f);
  basYosoLearn::InstallModel(nullptr);
  ASSERT_EQ(f.List().size(), 1u);
  vt::FlexGrid& g = Grid(f);
  QStringList ranks;
  for (int c = 4; c <= 9; ++c) ranks << g.TextMatrix(2, c);
  EXPECT_EQ(ranks, (QStringList{u"6"_s, u"5"_s, u"4"_s, u"3"_s, u"2"_s, u"1"_s}));
  EXPECT_TRUE(g.TextMatrix(2, 25).startsWith(u"6-"_s)) << g.TextMatrix(2, 25).toStdString();
  EXPECT_FALSE(g.TextMatrix(2, 33).trimmed().isEmpty());
  EXPECT_FALSE(g.TextMatrix(2, 41).trimmed().isEmpty());
  EXPECT_TRUE(messages_.empty());
}

// The prediction search lists the races as the predictor the one factory
// gives predicts them; another predictor put in force, the next search
// follows it.
TEST_F(ChoiceWindowTest, ListsThePredictionOfThePredictorInForce) {
  AddRace(1);
  frmChoice& f = Open();
  const auto ranks = [&] {
    QStringList r;
    for (int c = 4; c <= 9; ++c) r << Grid(f).TextMatrix(2, c);
    return r;
  };
  {
    predictortest::ScopedPredictor use({1, 2, 3, 4, 5, 10});
    Run(f);
    ASSERT_EQ(f.List().size(), 1u);
    EXPECT_EQ(ranks(), (QStringList{u"6"_s, u"5"_s, u"4"_s, u"3"_s, u"2"_s, u"1"_s}));
    EXPECT_TRUE(Grid(f).TextMatrix(2, 25).startsWith(u"6-"_s)) << Grid(f).TextMatrix(2, 25).toStdString();
  }
  predictortest::ScopedPredictor use({10, 2, 3, 4, 5, 1});
  Run(f);
  ASSERT_EQ(f.List().size(), 1u);
  EXPECT_EQ(ranks(), (QStringList{u"1"_s, u"5"_s, u"4"_s, u"3"_s, u"2"_s, u"6"_s}));
  EXPECT_TRUE(Grid(f).TextMatrix(2, 25).startsWith(u"1-"_s)) << Grid(f).TextMatrix(2, 25).toStdString();
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ChoiceWindowTest, TheNumberNameAndProbabilityOpenTheResultsOrTheRaceCard) {
  const qint32 finished = AddRace(1);
  const qint32 open = AddRace(2, {{u"競走成績"_s, false}});
  frmChoice& f = Open();
  Run(f);
  ASSERT_EQ(f.List().size(), 2u);
  QStringList opened;
  ViewOpeners::Register(ViewOpeners::kSeiseki,
                        [&](const ViewOpeners::OpenArgs& a) { opened << u"results %1"_s.arg(a.lngRaceID); });
  ViewOpeners::Register(ViewOpeners::kShusohyo,
                        [&](const ViewOpeners::OpenArgs& a) { opened << u"card %1"_s.arg(a.lngRaceID); });
  vt::FlexGrid& g = Grid(f);
  const auto click = [&g](int row, int col) {
    const QPoint at = g.CellRect(row, col).center() - g.viewport()->pos();
    QTest::mouseMove(g.viewport(), at);
    QTest::mouseMove(g.viewport(), at + QPoint(1, 0));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, at + QPoint(1, 0));
  };
  click(2, 0);
  click(0, 1);
  click(1, 2);
  EXPECT_TRUE(opened.isEmpty());
  click(2, 1);
  click(3, 2);
  EXPECT_EQ(g.MousePointer(), vt::flexDefault);
  Child<QTabBar>(f, u"tabChoice"_s).setCurrentIndex(1);
  click(2, 41);
  click(3, 41);
  EXPECT_EQ(opened, (QStringList{u"results %1"_s.arg(finished), u"card %1"_s.arg(open),
                                 u"results %1"_s.arg(finished), u"card %1"_s.arg(open)}));
}

TEST_F(ChoiceWindowTest, ChangedPredictionSettingsEmptyTheList) {
  AddRace(1);
  frmChoice& f = Open();
  Run(f);
  ASSERT_EQ(f.List().size(), 1u);
  ChildNotices::ClearPredictionResults();
  EXPECT_TRUE(f.List().empty());
  EXPECT_EQ(Grid(f).Rows(), 2);
}

// A default view outside 1..5 chooses no kind: nothing is ever found.
TEST_F(ChoiceWindowTest, WithoutADefaultKindNothingIsFound) {
  AddRace(1);
  basData::intDefaultView = 0;
  frmChoice& f = Open();
  EXPECT_EQ(Child<QComboBox>(f, u"cboFunaken"_s).currentIndex(), -1);
  Run(f);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, kNone);
}

}  // namespace

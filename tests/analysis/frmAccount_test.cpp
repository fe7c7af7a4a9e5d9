// The back-test window on the offscreen platform, in a small main window:
// a run through the progress dialog, a stopped run, the question before a
// run, the period check, a failing run, the view boxes that redraw from the
// kept tallies, the clearing of results, the prediction conditions and the
// text report.
#include "analysis/frmAccount.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include "common/frmMsgBox.h"
#include "platform/flexgrid.h"
#include "prediction/learn/inforce.h"
#include "prediction/yosomode.h"
#include "support/handsession.h"
#include "support/learnmodels.h"
#include "support/settings_sandbox.h"
#include "support/testhost.h"
#include "support/testpaths.h"
#include "support/testpredictor.h"
#include "support/windowwatch.h"
#include "yoso_fixture.h"

namespace {

using namespace testing_yoso;

struct Message {
  QString text;
  qint32 buttons;
};

// The window's parts, and what a test does with them.
template <class Base>
class AccountWindow : public Base {
 protected:
  AccountWindow() {
    frmMsgBox::SetHook([this](const QString& m, qint32 b, const QString&) {
      messages_.push_back({m, b});
      return answer_;
    });
  }
  ~AccountWindow() override {
    for (ChildForm* f : ChildForm::Forms()) f->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmMsgBox::SetHook({});
  }

  frmAccount& Open() {
    frmAccount::ShowForm();
    auto* f = dynamic_cast<frmAccount*>(ChildForm::FindByTag(u"frmAccount"_s));
    EXPECT_NE(f, nullptr);
    return *f;
  }
  template <class T>
  static T& Child(frmAccount& f, const QString& name) {
    T* w = f.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return *w;
  }
  static vt::FlexGrid& Grid(frmAccount& f, const QString& name) { return Child<vt::FlexGrid>(f, name); }
  static void SetPeriod(frmAccount& f, QDate from, QDate to) {
    Child<QDateEdit>(f, u"dtpKikan1"_s).setDate(from);
    Child<QDateEdit>(f, u"dtpKikan2"_s).setDate(to);
  }
  // "集計実行": the run in the progress dialog, which closes by itself.
  // The session of the method the test put in force handed first, as the
  // shell hands it when the user chooses.
  static void Run(frmAccount& f) {
    testsupport::HandStoredSession();
    Child<QPushButton>(f, u"cmdExecute"_s).click();
  }
  // Column `col` of every data row.
  static QStringList Column(vt::FlexGrid& g, int col) {
    QStringList cells;
    for (int r = g.FixedRows(); r < g.Rows(); ++r) cells << g.TextMatrix(r, col);
    return cells;
  }
  // Every data cell but the labels.
  static QStringList Cells(vt::FlexGrid& g) {
    QStringList cells;
    for (int r = g.FixedRows(); r < g.Rows(); ++r) {
      for (int c = g.FixedCols(); c < g.Cols(); ++c) cells << g.TextMatrix(r, c);
    }
    return cells;
  }

  // The window keeps its period in the settings store: a store of the test's own.
  SettingsSandbox sandbox_;
  testsupport::TestHost host_;
  std::vector<Message> messages_;
  qint32 answer_ = vbOK;
};

using MonthAccountTest = AccountWindow<MonthTest>;
using RaceSetAccountTest = AccountWindow<RaceSetTest>;

TEST_F(MonthAccountTest, ANewWindowShowsTheNewestDayHeldTheDefaultKindAndEmptyGrids) {
  // The month's database ends on 2024-01-31, long before today.
  vt::SetClock([] { return QDateTime(QDate(2026, 12, 11), QTime(9, 30)); });
  frmAccount& f = Open();
  vt::SetClock({});
  EXPECT_EQ(f.windowTitle(), u"予想結果分析"_s);
  EXPECT_EQ(Child<QDateEdit>(f, u"dtpKikan1"_s).date(), QDate(2024, 1, 31));
  EXPECT_EQ(Child<QDateEdit>(f, u"dtpKikan2"_s).date(), QDate(2024, 1, 31));
  // intDefaultView 4 (３連単) is the first position.
  EXPECT_EQ(Child<QComboBox>(f, u"cboFunaken"_s).currentText(), u"３連勝単式"_s);
  EXPECT_EQ(Column(Grid(f, u"grdSenshu"_s), 0), (QStringList{u"◎ (1位)"_s, u"○ (2位)"_s, u"△ (3位)"_s,
                                                             u"× (4位)"_s, u"５ (5位)"_s, u"６ (6位)"_s}));
  // ３連単 by count: eight slots; 21 payout bands from 100 yen.
  EXPECT_EQ(Grid(f, u"grdKenGroup"_s).Rows(), 9);
  EXPECT_EQ(Grid(f, u"grdKenGroup"_s).TextMatrix(8, 0), u"8点目"_s);
  EXPECT_EQ(Grid(f, u"grdKenHaito"_s).TextMatrix(1, 0), u"   100～   990円"_s);
  EXPECT_EQ(Grid(f, u"grdKenHaito"_s).TextMatrix(21, 0), u"20,000～      円"_s);
  EXPECT_FALSE(f.ResultValid());
}

TEST_F(MonthAccountTest, APeriodWithoutRacesShowsZeroCounts) {
  frmAccount& f = Open();
  SetPeriod(f, QDate(2030, 1, 1), QDate(2030, 1, 2));
  Run(f);
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(f.ResultValid());
  vt::FlexGrid& total = Grid(f, u"grdKenTotal"_s);
  EXPECT_EQ(total.TextMatrix(1, 0), u"0(     0)"_s);
  EXPECT_EQ(total.TextMatrix(1, 1), u"0(      0)"_s);
  for (int c = 2; c < 8; ++c) EXPECT_EQ(total.TextMatrix(1, c), QString()) << c;
  EXPECT_EQ(Column(Grid(f, u"grdKenHaito"_s), 1), QStringList(21, u"0 (  0.0%)"_s));
  EXPECT_EQ(Column(Grid(f, u"grdKenGroup"_s), 1), QStringList(8, u"0(     0)"_s));
  vt::FlexGrid& senshu = Grid(f, u"grdSenshu"_s);
  EXPECT_EQ(Column(senshu, 1), QStringList(6, u"0"_s));
  EXPECT_EQ(Cells(senshu).join(QString()), u"000000"_s);
}

// A run over the month, then every view box redraws from the kept tallies.
TEST_F(MonthAccountTest, TheViewBoxesRedrawFromTheKeptTallies) {
  frmAccount& f = Open();
  SetPeriod(f, QDate(2024, 1, 1), QDate(2024, 1, 31));
  Run(f);
  ASSERT_TRUE(f.ResultValid());
  const account::Tally& t = f.Tallies();
  QComboBox& kind = Child<QComboBox>(f, u"cboFunaken"_s);
  vt::FlexGrid& total = Grid(f, u"grdKenTotal"_s);
  const int rensho[5] = {4, 5, 1, 2, 3};
  for (int p = 0; p < 5; ++p) {
    kind.setCurrentIndex(p);
    const account::FunakenShukei& k = t.KindShukei[static_cast<size_t>(rensho[p] - 1)];
    ASSERT_GT(k.HitTicketCount, 0) << p;
    EXPECT_EQ(total.TextMatrix(1, 0), QString::number(k.ValidRaceCount) + u'(' +
                                          QString::number(k.RaceCount).rightJustified(6) + u')');
    EXPECT_EQ(total.TextMatrix(1, 3), QString::number(k.HitTicketCount)) << p;
    // The payout bands hold every hit ticket.
    int hits = 0;
    for (const QString& cell : Column(Grid(f, u"grdKenHaito"_s), 1)) hits += cell.section(u' ', 0, 0).toInt();
    EXPECT_EQ(hits, k.HitTicketCount) << p;
  }

  // ２連複 (position 3) by the race's probability: 52 bands from 80%.
  kind.setCurrentIndex(3);
  Child<QComboBox>(f, u"cboKenGroup"_s).setCurrentIndex(2);
  vt::FlexGrid& group = Grid(f, u"grdKenGroup"_s);
  EXPECT_EQ(group.Rows(), 53);
  EXPECT_EQ(group.TextMatrix(0, 1), u"有効レース数\r\n(予想レース数)"_s);
  EXPECT_EQ(group.TextMatrix(1, 0), u"80.0%以上"_s);
  int races = 0;
  for (int r = 1; r < group.Rows(); ++r)
    races += group.TextMatrix(r, 1).section(u'(', 1).chopped(1).trimmed().toInt();
  EXPECT_EQ(races, t.KindShukei[1].RaceCount);

  Child<QComboBox>(f, u"cboSenshu"_s).setCurrentIndex(1);
  vt::FlexGrid& senshu = Grid(f, u"grdSenshu"_s);
  EXPECT_EQ(senshu.Rows(), 101);
  EXPECT_EQ(senshu.TextMatrix(1, 0), u"100"_s);
  EXPECT_EQ(senshu.TextMatrix(100, 0), u"  1"_s);
  int starts = 0;
  for (const QString& cell : Column(senshu, 1)) starts += cell.toInt();
  int rankStarts = 0;
  for (const auto& r : t.RankShukei) rankStarts += r.StartCount;
  EXPECT_EQ(starts, rankStarts);
  EXPECT_TRUE(f.ResultValid());
}

// The learned method as the default: without a model in force it tallies
// as the soft method, the probability bands included.
TEST_F(MonthAccountTest, TheLearnedMethodWithoutAModelTalliesAsTheSoftOne) {
  frmAccount& f = Open();
  SetPeriod(f, QDate(2024, 1, 1), QDate(2024, 1, 10));
  Run(f);
  ASSERT_TRUE(f.ResultValid());
  const account::Tally soft = f.Tallies();

  basYosoLearn::InstallModel(nullptr);
  basData::intYosoMode = basData::intDefaultMode = prediction::ModeNumber(prediction::Mode::Learned);
  Run(f);
  EXPECT_TRUE(messages_.empty());
  ASSERT_TRUE(f.ResultValid());
  EXPECT_EQ(f.Tallies(), soft);
  // ２連複 by the race's probability: every race in a band.
  Child<QComboBox>(f, u"cboFunaken"_s).setCurrentIndex(3);
  Child<QComboBox>(f, u"cboKenGroup"_s).setCurrentIndex(2);
  vt::FlexGrid& group = Grid(f, u"grdKenGroup"_s);
  int races = 0;
  for (int r = 1; r < group.Rows(); ++r)
    races += group.TextMatrix(r, 1).section(u'(', 1).chopped(1).trimmed().toInt();
  EXPECT_GT(races, 0);
  EXPECT_EQ(races, soft.KindShukei[1].RaceCount);
}

// With a model in force the learned method tallies the model's prediction:
// a model that favours the weaker racers puts ◎ on other boats than the
// soft method and wins less with it; its tickets still fill the
// probability bands.
TEST_F(MonthAccountTest, TheLearnedMethodTalliesItsModelsPrediction) {
  frmAccount& f = Open();
  SetPeriod(f, QDate(2024, 1, 1), QDate(2024, 1, 10));
  Run(f);
  ASSERT_TRUE(f.ResultValid());
  const account::Tally soft = f.Tallies();

  basYosoLearn::InstallModel(yosotest::OneFeatureModel(u"勝率"_s, -3.0));
  basData::intYosoMode = basData::intDefaultMode = prediction::ModeNumber(prediction::Mode::Learned);
  Run(f);
  basYosoLearn::InstallModel(nullptr);
  EXPECT_TRUE(messages_.empty());
  ASSERT_TRUE(f.ResultValid());
  const account::Tally& learned = f.Tallies();
  EXPECT_NE(learned, soft);
  EXPECT_LT(learned.RankShukei[0].FirstCount, soft.RankShukei[0].FirstCount);
  int races = 0;
  for (const account::FunakenShukei& band : learned.RaceBandShukei[1]) races += band.RaceCount;
  EXPECT_GT(races, 0);
  EXPECT_EQ(races, learned.KindShukei[1].RaceCount);
}

// The line above the boats' grid: how often the likeliest winner won
// (whatever the setting 予想指数 shows) and how often the setting's ◎ won.
// With the index of 2連対率 ◎ is another boat in some races; with 1着率 it
// is the likeliest winner.
TEST_F(MonthAccountTest, TheWinLineFollowsTheLikeliestWinnerAndTheSettingsMark) {
  const qint16 indicator = basData::intYosoIndicator;
  frmAccount& f = Open();
  SetPeriod(f, QDate(2024, 1, 1), QDate(2024, 1, 31));
  QLabel& line = Child<QLabel>(f, u"lblWinHit"_s);
  EXPECT_TRUE(line.text().isEmpty());
  basData::intYosoIndicator = 2;
  Run(f);
  ASSERT_TRUE(f.ResultValid());
  const account::WinShukei top2 = f.Tallies().Win;
  EXPECT_EQ(line.text(), account::WinHitText(top2));
  EXPECT_TRUE(line.text().startsWith(u"１着的中　最有力艇 "_s)) << line.text().toStdString();
  EXPECT_EQ(top2.MarkHits, f.Tallies().RankShukei[0].FirstCount);

  basData::intYosoIndicator = 1;
  ChildNotices::ClearPredictionResults();
  EXPECT_TRUE(line.text().isEmpty());
  Run(f);
  basData::intYosoIndicator = indicator;
  ASSERT_TRUE(f.ResultValid());
  const account::WinShukei first = f.Tallies().Win;
  EXPECT_GT(first.Races, 0);
  EXPECT_EQ(first.Races, top2.Races);
  EXPECT_EQ(first.LikeliestHits, top2.LikeliestHits);
  EXPECT_EQ(first.MarkHits, first.LikeliestHits);
  EXPECT_NE(top2.MarkHits, top2.LikeliestHits);
  EXPECT_EQ(line.text(), account::WinHitText(first));
}

TEST_F(MonthAccountTest, ANewDateClearsTheResultsAndClearEmptiesThemToo) {
  frmAccount& f = Open();
  SetPeriod(f, QDate(2024, 1, 10), QDate(2024, 1, 10));
  Run(f);
  ASSERT_TRUE(f.ResultValid());
  ASSERT_FALSE(Cells(Grid(f, u"grdKenTotal"_s)).join(QString()).isEmpty());
  Child<QDateEdit>(f, u"dtpKikan2"_s).setDate(QDate(2024, 1, 11));
  EXPECT_FALSE(f.ResultValid());
  EXPECT_TRUE(Cells(Grid(f, u"grdKenTotal"_s)).join(QString()).isEmpty());
  EXPECT_EQ(f.Tallies(), account::Tally());

  // The prediction settings changed: ３連単 now by five tickets.
  Run(f);
  ASSERT_TRUE(f.ResultValid());
  basData::intChoiceValue[3] = 5;
  ChildNotices::ClearPredictionResults();
  EXPECT_FALSE(f.ResultValid());
  EXPECT_TRUE(Cells(Grid(f, u"grdKenGroup"_s)).join(QString()).isEmpty());
  EXPECT_EQ(Grid(f, u"grdKenGroup"_s).Rows(), 6);
}

QByteArray Golden(const QString& name) {
  QFile file(testsupport::TestSourcePath(QStringLiteral("analysis/golden/")) + name);
  if (!file.open(QIODevice::ReadOnly)) return "missing golden file " + name.toUtf8();
  return file.readAll();
}

TEST_F(MonthAccountTest, TheReportHoldsEveryViewAndLeavesTheViewBoxes) {
  frmAccount& f = Open();
  SetPeriod(f, QDate(2024, 1, 10), QDate(2024, 1, 10));
  Run(f);
  Child<QComboBox>(f, u"cboFunaken"_s).setCurrentIndex(2);
  Child<QComboBox>(f, u"cboKenGroup"_s).setCurrentIndex(1);
  const QStringList before = Cells(Grid(f, u"grdKenGroup"_s)) + Cells(Grid(f, u"grdSenshu"_s));
  QTemporaryDir dir;
  const QString path = dir.filePath(u"BoatData.txt"_s);
  f.SaveFile(path, 1);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray got = file.readAll();
  if (qEnvironmentVariableIsSet("VT_WRITE_GOLDEN")) {
    QFile out(testsupport::TestSourcePath(QStringLiteral("analysis/golden/account_report.txt")));
    out.open(QIODevice::WriteOnly);
    out.write(got);
  }
  EXPECT_EQ(got, Golden(u"account_report.txt"_s));
  EXPECT_EQ(Child<QComboBox>(f, u"cboFunaken"_s).currentIndex(), 2);
  EXPECT_EQ(Child<QComboBox>(f, u"cboKenGroup"_s).currentIndex(), 1);
  EXPECT_EQ(Cells(Grid(f, u"grdKenGroup"_s)) + Cells(Grid(f, u"grdSenshu"_s)), before);
}

// ---- Runs on a few races ----

TEST_F(RaceSetAccountTest, AStopInRace2Of5LeavesNoResult) {
  for (int r = 1; r <= 5; ++r) AddRace(r);
  frmAccount& f = Open();
  SetPeriod(f, QDate(2024, 1, 10), QDate(2024, 1, 10));
  RecordingProgress progress(2);
  f.Execute(progress);
  EXPECT_EQ(progress.races.size(), 2u);
  EXPECT_EQ(progress.total, 5);
  EXPECT_FALSE(f.ResultValid());
  EXPECT_EQ(f.Tallies(), account::Tally());
  for (const QString& g : {u"grdSenshu"_s, u"grdKenTotal"_s, u"grdKenGroup"_s, u"grdKenHaito"_s}) {
    EXPECT_TRUE(Cells(Grid(f, g)).join(QString()).isEmpty()) << g.toStdString();
  }
}

TEST_F(RaceSetAccountTest, AnEndBeforeTheStartIsRefusedBeforeAnyRun) {
  AddRace(1);
  frmAccount& f = Open();
  SetPeriod(f, QDate(2024, 1, 11), QDate(2024, 1, 10));
  Run(f);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, u"期間終了日に開始日以前の日付が入力されています。"_s);
  EXPECT_EQ(messages_[0].buttons, vbExclamation);
  EXPECT_FALSE(f.ResultValid());
}

TEST_F(RaceSetAccountTest, AFailingQueryIsReportedOnceAndLeavesNoResult) {
  AddRace(1);
  db().Execute(u"DROP TABLE Ｔ払戻金"_s);
  frmAccount& f = Open();
  SetPeriod(f, QDate(2024, 1, 10), QDate(2024, 1, 10));
  Run(f);
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_FALSE(f.ResultValid());
  EXPECT_TRUE(Cells(Grid(f, u"grdKenTotal"_s)).join(QString()).isEmpty());
}

// The question before a run, and what キャンセル leaves.
struct AskCase {
  const char* name;
  qint16 mode, defaultMode, theory;
  bool asked;
};
void PrintTo(const AskCase& c, std::ostream* os) { *os << c.name; }

class AskTest : public RaceSetAccountTest, public testing::WithParamInterface<AskCase> {};

TEST_P(AskTest, AsksOnlyForAnotherMethodThanTheDefault) {
  AddRace(1);
  const AskCase& c = GetParam();
  basData::intYosoMode = c.mode;
  basData::intDefaultMode = c.defaultMode;
  basData::intYosoTheory = c.theory;
  answer_ = vbCancel;
  frmAccount& f = Open();
  SetPeriod(f, QDate(2024, 1, 10), QDate(2024, 1, 10));
  Run(f);
  if (c.asked) {
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text,
              u"ツール バーで選択されている予想方法が使用されます。\r\n実行してもよろしいですか？"_s);
    EXPECT_EQ(messages_[0].buttons, vbOKCancel | vbExclamation);
    EXPECT_FALSE(f.ResultValid());
  } else {
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(f.ResultValid());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AskTest,
                         testing::Values(AskCase{"soft, the default", 1, 1, 1, false},
                                         AskCase{"user, automatic theory, the default", 2, 2, 1, false},
                                         AskCase{"user, a chosen theory", 2, 2, 3, true},
                                         AskCase{"soft, the default is user", 1, 2, 1, true},
                                         AskCase{"user, the default is soft", 2, 1, 1, true},
                                         AskCase{"learned, the default", 3, 3, 0, false},
                                         AskCase{"learned, the default is soft", 3, 1, 0, true},
                                         AskCase{"soft, the default is learned", 1, 3, 1, true}));

// The prediction conditions on races of which the second does not sell
// ３連単 and the third has one starter: a condition on ３連単's probability
// keeps the first race only (the second keeps no value from the first), a
// difference to an unindexed rank 2 keeps none of the third.
TEST_F(RaceSetAccountTest, ConditionsOnValuesARaceDoesNotHaveRejectIt) {
  AddRace(1);
  AddRace(2, {{u"三連単発売"_s, 0}});
  std::array<testing_race::Fields, 6> alone;
  for (size_t i = 1; i < 6; ++i) alone[i] = {{u"欠場"_s, true}, {u"着順"_s, 0}};
  AddRace(3, {}, alone);
  frmAccount& f = Open();
  SetPeriod(f, QDate(2024, 1, 10), QDate(2024, 1, 10));

  const auto counted = [&](int condition) {
    for (int i = 1; i <= 16; ++i) {
      f.JokenYoso.SetJokenText(i, 1, i == condition ? u"0"_s : QString());
      f.JokenYoso.SetJokenText(i, 2, i == condition ? u"100"_s : QString());
    }
    f.Clear();
    RecordingProgress progress;
    f.Execute(progress);
    return f.Tallies().KindShukei[0].RaceCount;  // ２連単 is sold in every race
  };
  EXPECT_EQ(counted(0), 3);
  EXPECT_EQ(counted(12), 1);  // ３単確率
  EXPECT_EQ(counted(7), 2);   // ◎○点差
  EXPECT_EQ(counted(14), 2);  // ２単確率: the third race has no ticket
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::User);
  testsupport::HandStoredSession();  // as the shell does when the user chooses
  EXPECT_EQ(counted(14), 0);         // no probabilities in the user method
}

// The back-test tallies the prediction of the predictor the one factory
// gives: boat 1 wins every race, which the predictor with boat 6 its
// likeliest winner never foresees; another predictor put in force, the next
// run and its win line follow it.
TEST_F(RaceSetAccountTest, TalliesThePredictionOfThePredictorInForce) {
  for (int r = 1; r <= 3; ++r) AddRace(r);
  frmAccount& f = Open();
  SetPeriod(f, QDate(2024, 1, 10), QDate(2024, 1, 12));
  QLabel& line = Child<QLabel>(f, u"lblWinHit"_s);
  {
    predictortest::ScopedPredictor use({1, 2, 3, 4, 5, 10});
    Run(f);
    ASSERT_TRUE(f.ResultValid());
    EXPECT_EQ(f.Tallies().Win.Races, 3);
    EXPECT_EQ(f.Tallies().Win.LikeliestHits, 0);
    EXPECT_EQ(f.Tallies().RankShukei[0].FirstCount, 0);
  }
  predictortest::ScopedPredictor use({10, 5, 4, 3, 2, 1});
  Run(f);
  ASSERT_TRUE(f.ResultValid());
  EXPECT_EQ(f.Tallies().Win.Races, 3);
  EXPECT_EQ(f.Tallies().Win.LikeliestHits, 3);
  EXPECT_EQ(f.Tallies().RankShukei[0].FirstCount, 3);
  EXPECT_EQ(line.text(), account::WinHitText(f.Tallies().Win));
  EXPECT_TRUE(messages_.empty());
}

// A condition on the meeting day (日次) joins the race day to the races: the
// back-test counts the race of the second day only.
TEST_F(RaceSetAccountTest, AConditionOnTheMeetingDayKeepsThatDaysRaces) {
  AddRace(1, {}, {}, 0);
  AddRace(1, {}, {}, 1);
  frmAccount& f = Open();
  SetPeriod(f, QDate(2024, 1, 10), QDate(2024, 1, 11));
  f.JokenRace.SetJokenText(2, 1, u"2"_s);
  f.JokenRace.SetJokenText(2, 2, u"2"_s);
  f.JokenRace.MakeSQL();
  RecordingProgress progress;
  f.Execute(progress);
  EXPECT_TRUE(messages_.empty()) << messages_.front().text.toStdString();
  EXPECT_EQ(f.Tallies().KindShukei[0].RaceCount, 1);
}

// The total wheel bought on each boat follows the sale of ２連単, or of
// ２連複 when ２連単 is not sold: 有効艇数 − 1 tickets in a normal sale, none
// otherwise.
struct WheelCase {
  const char* name;
  int nirentan, nirenpuku;
  int wheel;
};
void PrintTo(const WheelCase& c, std::ostream* os) { *os << c.name; }
class WheelTest : public RaceSetAccountTest, public testing::WithParamInterface<WheelCase> {};

TEST_P(WheelTest, TheWheelFollowsTheSaleOfTheTwoBoatKinds) {
  // Boat 1 has its hit payout, so that its wheel is counted at all.
  std::array<testing_race::Fields, 6> paid;
  paid[0] = {{u"的中払戻金"_s, 240}};
  AddRace(1, {{u"二連単発売"_s, GetParam().nirentan}, {u"二連複発売"_s, GetParam().nirenpuku}}, paid);
  frmAccount& f = Open();
  SetPeriod(f, QDate(2024, 1, 10), QDate(2024, 1, 10));
  RecordingProgress progress;
  f.Execute(progress);
  EXPECT_EQ(f.Tallies().RankShukei[0].StartCount, 1);
  EXPECT_EQ(f.Tallies().RankShukei[0].WheelCount, GetParam().wheel);
}

INSTANTIATE_TEST_SUITE_P(Sales, WheelTest,
                         testing::Values(WheelCase{"both sold", 1, 1, 5},
                                         WheelCase{"exacta unsold, quinella sold", 0, 1, 5},
                                         WheelCase{"exacta unsold, quinella specially sold", 0, 2, 0},
                                         WheelCase{"neither sold", 0, 0, 0}),
                         [](const testing::TestParamInfo<WheelCase>& p) {
                           return "Case" + std::to_string(p.index);
                         });

}  // namespace

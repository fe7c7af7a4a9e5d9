// The race card window: loading a race, the command bar and its focus
// rule, the web menu, the members other windows read, the bet-kind button
// and menu, the course picture, the windows that follow it, and a failed
// load.

#include "racecard/frmShusohyo.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "common/basData.h"
#include "platform/cp932.h"
#include "platform/flexgrid.h"
#include "platform/picturebox.h"
#include "platform/popupmenu.h"
#include "platform/ui.h"
#include "prediction/combined.h"
#include "prediction/learn/inforce.h"
#include "prediction/session.h"
#include "prediction/yosomode.h"
#include "racecard/racecard_window_fixture.h"
#include "racecard/shusohyocommands.h"
#include "racecard/shusohyoexplain.h"
#include "support/handsession.h"
#include "support/learnmodels.h"
#include "support/raised.h"
#include "support/storedodds.h"
#include "support/testpredictor.h"
#include "support/testsession.h"

namespace testing_racecard {
namespace {

using vt::Variant;

// A window that follows the race card (the series or the odds window).
class FollowerView : public ChildForm {
 public:
  explicit FollowerView(const QString& name) : ChildForm(name, name) { resize(200, 120); }
  static void Open(const QString& name) {
    ChildForm::LoadForm<FollowerView>(name, [&] { return new FollowerView(name); }).ShowChild();
  }
};

class ShusohyoWindow : public RaceCardWindowTest {
 protected:
  QPushButton* Button(const QString& name) { return Child<QPushButton>(name); }
  vt::PopupMenu& WebMenu() { return *Child<vt::PopupMenu>(u"pmuPopupWeb"_s); }
  bool WebItemEnabled(const QString& key) { return WebMenu().Enabled(WebMenu().IndexOf(key)); }
  vt::FlexGrid& Grid(const QString& name) { return *Child<vt::FlexGrid>(name); }
  // Registers a stand-in opener of a kind that records the races it opens.
  void Record(QStringView kind) {
    ViewOpeners::Register(kind, [this, k = kind.toString()](const ViewOpeners::OpenArgs& a) {
      calls_ << k + u' ' + QString::number(a.lngRaceID);
    });
  }
  QStringList calls_;
  const bool savedSeries_ = basData::blnChildSeries;
  const bool savedOdds_ = basData::blnChildOdds;
  ~ShusohyoWindow() override {
    basData::blnChildSeries = savedSeries_;
    basData::blnChildOdds = savedOdds_;
  }
};

TEST_F(ShusohyoWindow, ShowsTheRaceUnderItsCaption) {
  const qint32 id = PredictedRace(kCardDay, kCardJyo, 1);
  frmShusohyo::ShowForm(id);
  EXPECT_EQ(Card().windowTitle(), u"出走表 : 2024年05月01日 桐生 1R"_s);
  EXPECT_EQ(host_.listed.value(u"frmShusohyo"_s), Card().windowTitle());
  EXPECT_EQ(Card().CurrentRaceID(), id);
  EXPECT_EQ(Card().RaceJyo(), 1);
  EXPECT_EQ(Card().ChangeMotor(), vt::ToSerial(1990, 1, 1));
  EXPECT_EQ(Child<QLabel>(u"lblJyo"_s)->text(), u"桐生"_s);
  // The prediction: the strongest boat carries the first mark; the ticket
  // grid shows the default kind.
  EXPECT_EQ(Grid(u"grdShusohyo"_s).TextMatrix(2, 1), u"◎"_s);
  EXPECT_EQ(Button(u"cmdFunaken"_s)->text(), u"３連勝単式"_s);
  EXPECT_EQ(Grid(u"grdFunaken"_s).TextMatrix(2, 1), u"1"_s);
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ShusohyoWindow, APastRaceShowsItsFinalWinOddsOnThePreRaceTab) {
  const qint32 id = PredictedRace(kCardDay, kCardJyo, 1);
  const qint32 other = PredictedRace(kCardDay, kCardJyo, 2);
  odds::OddsTables t;
  odds::InitOddsTable(t);
  // Boat 4 scratched; boat 6 from 1000 on, written whole.
  testsupport::FillKind(t, odds::kTansho, {{1, 1.8}, {2, 4.5}, {3, 12.0}, {4, 0}, {5, 999.9}, {6, 1234.0}},
                        0);
  testsupport::FillKind(t, odds::kSanrentan, {}, 50.0);
  testsupport::StoreOdds(db(), id, t, {odds::kTansho, odds::kSanrentan});
  // The other race has only its ３連単 odds.
  testsupport::StoreOdds(db(), other, t, {odds::kSanrentan});

  frmShusohyo::ShowForm(id);
  ASSERT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  auto* tab = Child<QTabWidget>(u"tabShusohyo"_s);
  tab->setCurrentIndex(3);
  EXPECT_EQ(tab->tabText(3), u"直前情報"_s);
  vt::FlexGrid& g = Grid(u"grdInputData"_s);
  const int c = g.Cols() - 1;
  EXPECT_EQ(g.TextMatrix(0, c), u"単勝\r\nオッズ"_s);
  const QStringList want = {u"1.8"_s, u"4.5"_s, u"12.0"_s, QString(), u"999.9"_s, u"1234"_s};
  for (int b = 1; b <= 6; ++b) EXPECT_EQ(g.TextMatrix(b + 1, c), want[b - 1]) << b;
  // The column fits its texts and the grid fits its page.
  const QFontMetrics fm(g.font());
  EXPECT_LE(fm.horizontalAdvance(u"999.9"_s) + 8, vt::TwipsToPixels(g.ColWidth(c)));
  EXPECT_LE(fm.horizontalAdvance(u"オッズ"_s) + 4, vt::TwipsToPixels(g.ColWidth(c)));
  EXPECT_LE(g.geometry().right(), tab->currentWidget()->width());

  frmShusohyo::ShowForm(other);
  for (int b = 1; b <= 6; ++b) EXPECT_EQ(g.TextMatrix(b + 1, c), QString()) << b;
}

// The learned method without a model in force predicts as the soft one:
// the same marks and indices, the race's and the tickets' probabilities.
TEST_F(ShusohyoWindow, TheLearnedMethodWithoutAModelShowsTheSoftPrediction) {
  frmShusohyo::ShowForm(PredictedRace(kCardDay, kCardJyo, 1));
  const auto texts = [this] {
    QStringList t;
    for (const QString& name : {u"grdShusohyo"_s, u"grdFunaken"_s}) {
      vt::FlexGrid& g = Grid(name);
      for (int r = 0; r < g.Rows(); ++r) {
        for (int c = 0; c < g.Cols(); ++c) t << g.TextMatrix(r, c);
      }
    }
    return t;
  };
  QStringList soft = texts();
  EXPECT_EQ(Grid(u"grdShusohyo"_s).TextMatrix(0, 1), u"ソフト予想"_s);
  basYosoLearn::InstallModel(nullptr);
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
  Card().ShowRefresh();
  // The same, the heading over the prediction too: the soft method predicted.
  EXPECT_EQ(Grid(u"grdShusohyo"_s).TextMatrix(0, 2), u"ソフト予想"_s);
  EXPECT_EQ(texts(), soft);
  EXPECT_EQ(Grid(u"grdFunaken"_s).TextMatrix(1, 1), u"的中確率"_s);
  EXPECT_FALSE(Grid(u"grdFunaken"_s).TextMatrix(2, 6).isEmpty());
  EXPECT_EQ(messages_, QStringList());
}

// The race card shows the prediction of the predictor the one factory gives,
// whatever the mode selector says: its name, its marks and its chances.
TEST_F(ShusohyoWindow, ShowsThePredictionOfThePredictorInForce) {
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::User);
  predictortest::ScopedPredictor use({1, 2, 3, 4, 5, 10});
  frmShusohyo::ShowForm(PredictedRace(kCardDay, kCardJyo, 1));
  vt::FlexGrid& card = Grid(u"grdShusohyo"_s);
  vt::FlexGrid& tickets = Grid(u"grdFunaken"_s);
  EXPECT_EQ(card.TextMatrix(0, 1), u"学習・展示後"_s);
  EXPECT_EQ(card.TextMatrix(7, 1), u"◎"_s);  // boat 6
  EXPECT_EQ(card.TextMatrix(6, 1), u"○"_s);  // boat 5
  // Tickets by its chances, with the hit probability the user method lacks.
  EXPECT_EQ(tickets.TextMatrix(1, 1), u"的中確率"_s);
  EXPECT_EQ(tickets.TextMatrix(2, 1), u"6"_s);
  EXPECT_EQ(use.Made(), 1);
  EXPECT_EQ(messages_, QStringList());
}

// A method of predicting added: the class below and one line of the
// predictors' factory are all it takes; the session the shell hands on
// predicts by it, and the race card names it and shows its marks and
// chances.
class InsideFirstPredictor final : public prediction::Predictor {
 public:
  explicit InsideFirstPredictor(std::shared_ptr<const prediction::ScoringSettings> settings)
      : settings_(std::move(settings)) {}
  // Each starter's strength falls with its boat number (Plackett–Luce).
  prediction::RacePrediction Predict(basYosoCommon::YosoSenshuArray& senshu,
                                     const basYosoCommon::YosoRows&) const override {
    combined::Orders o;
    std::array<double, 6> w{};
    for (size_t i = 0; i < 6; ++i) {
      o.starts[i] = !senshu[i].Ketsujo;
      w[i] = o.starts[i] ? 6.0 - static_cast<double>(i) : 0.0;
    }
    o.known = {true, true, true};
    const double total = w[0] + w[1] + w[2] + w[3] + w[4] + w[5];
    for (size_t a = 0; a < 6; ++a) {
      o.first[a] = w[a] / total;
      for (size_t b = 0; b < 6; ++b) {
        if (b == a || w[b] <= 0) continue;
        o.second[a][b] = w[b] / (total - w[a]);
        for (size_t c = 0; c < 6; ++c) {
          if (c != a && c != b && w[c] > 0) o.third[a][b][c] = w[c] / (total - w[a] - w[b]);
        }
      }
    }
    basYosoDefault::NirentanTable n;
    basYosoDefault::SanrentanTable t;
    combined::FillTables(o, senshu, n, t, settings_->intIndicator);
    prediction::RacePrediction p = prediction::FromScored(senshu, n, t);
    p.method = prediction::MethodOf(*this);
    return p;
  }
  prediction::Mode PredictsIn() const override { return prediction::Mode::Soft; }
  bool ScoresSoft() const override { return false; }
  std::shared_ptr<const prediction::ScoringSettings> Settings() const override { return settings_; }
  QString Name() const override { return u"イン逃げ予想"_s; }

 private:
  std::shared_ptr<const prediction::ScoringSettings> settings_;
};

TEST_F(ShusohyoWindow, APredictorAddedByItsClassAndOneLineIsShownThroughTheSession) {
  const auto restore = qScopeGuard([] { prediction::SetPredictorFactory({}); });
  prediction::SetPredictorFactory([](const prediction::PredictorSettings& s) {
    return std::make_shared<const InsideFirstPredictor>(prediction::SettingsOrInForce(s.scoring));
  });
  // As the shell does when the user chooses a method: its session, handed
  // to the windows it opens.
  host_.session = prediction::Session::Make(prediction::StoredSessionSettings());
  const qint32 id = PredictedRace(kCardDay, kCardJyo, 1);
  const prediction::RacePrediction p = host_.session->Predict(id);
  EXPECT_EQ(prediction::MethodName(p), u"イン逃げ予想"_s);
  ASSERT_TRUE(p.GivesChances());
  EXPECT_DOUBLE_EQ(p.orders->win[0].value(), 6.0 / 21.0);
  EXPECT_DOUBLE_EQ(p.TicketChances().Tansho[5], 1.0 / 21.0);

  frmShusohyo::ShowForm(id);
  EXPECT_EQ(Card().PredictionSession(), host_.session);
  vt::FlexGrid& card = Grid(u"grdShusohyo"_s);
  vt::FlexGrid& tickets = Grid(u"grdFunaken"_s);
  EXPECT_EQ(card.TextMatrix(0, 1), u"イン逃げ予想"_s);
  EXPECT_EQ(card.TextMatrix(2, 1), u"◎"_s);  // boat 1
  EXPECT_EQ(card.TextMatrix(3, 1), u"○"_s);  // boat 2
  EXPECT_EQ(tickets.TextMatrix(1, 1), u"的中確率"_s);
  EXPECT_EQ(tickets.TextMatrix(2, 1), u"1"_s);
  EXPECT_FALSE(tickets.TextMatrix(2, 6).isEmpty());
  EXPECT_EQ(messages_, QStringList());
}

// With a model in force the learned method shows the model's prediction as
// the soft method shows its own: a model that favours the weaker racers
// puts ◎ on boat 6, and its tickets and probabilities fill the ticket grid.
// Without the model the same race is the soft method's again.
TEST_F(ShusohyoWindow, TheLearnedMethodShowsItsModelsMarksAndProbabilities) {
  basYosoLearn::InstallModel(yosotest::OneFeatureModel(u"勝率"_s, -3.0));
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
  frmShusohyo::ShowForm(PredictedRace(kCardDay, kCardJyo, 1));
  vt::FlexGrid& card = Grid(u"grdShusohyo"_s);
  vt::FlexGrid& tickets = Grid(u"grdFunaken"_s);
  EXPECT_EQ(card.TextMatrix(7, 1), u"◎"_s);
  EXPECT_EQ(card.TextMatrix(2, 1), QString());
  // The heading over 印 and 指数 says which model predicted, and fits them.
  const QString method = card.TextMatrix(0, 1);
  EXPECT_TRUE(method == u"学習・展示前"_s || method == u"学習・展示後"_s) << method.toStdString();
  EXPECT_EQ(card.TextMatrix(0, 2), method);
  for (const QString& text : {u"学習・展示前"_s, u"学習・展示後"_s, u"ソフト予想"_s}) {
    EXPECT_LE(QFontMetrics(card.font()).horizontalAdvance(text),
              card.CellRect(0, 1).width() + card.CellRect(0, 2).width() - 2)
        << text.toStdString();
  }
  EXPECT_EQ(tickets.TextMatrix(1, 1), u"的中確率"_s);
  EXPECT_FALSE(tickets.TextMatrix(1, 6).isEmpty());
  EXPECT_EQ(tickets.TextMatrix(2, 1), u"6"_s);  // the first ３連単 ticket starts with boat 6
  EXPECT_FALSE(tickets.TextMatrix(2, 6).isEmpty());
  EXPECT_EQ(messages_, QStringList());

  // Another model in force: the shell hands the window a new session.
  basYosoLearn::InstallModel(nullptr);
  Card().HandPredictionSession(testsupport::StoredSession());
  Card().ShowRefresh();
  EXPECT_EQ(card.TextMatrix(2, 1), u"◎"_s);
  EXPECT_EQ(tickets.TextMatrix(2, 1), u"1"_s);
}

// The tab "予想根拠": in the learned mode, per boat, the base of the model
// that predicts the race, what each theme moved the boat's score, the total
// and the chance to win, with a line saying what the numbers are, under
// the heading of the model; in the other modes, or without a model, a
// notice saying why.
TEST_F(ShusohyoWindow, TheReasonsTabShowsTheLearnedModelsThemesPerBoat) {
  // On the national win rate only, against the strong: boat 6, the weakest,
  // gains most from the racer's form, and no other theme moves.
  basYosoLearn::InstallModel(yosotest::OneFeatureModel(u"勝率"_s, -3.0));
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
  frmShusohyo::ShowForm(PredictedRace(kCardDay, kCardJyo, 1));
  auto* tab = Child<QTabWidget>(u"tabShusohyo"_s);
  tab->setCurrentIndex(4);
  EXPECT_EQ(tab->tabText(4), u"予想根拠"_s);
  vt::FlexGrid& g = Grid(u"grdExplain"_s);
  QLabel* notice = Child<QLabel>(u"lblExplain"_s);
  QLabel* unit = Child<QLabel>(u"lblExplainUnit"_s);
  EXPECT_TRUE(g.isVisible());
  EXPECT_FALSE(notice->isVisible());
  EXPECT_TRUE(unit->isVisible());
  EXPECT_EQ(unit->text(), shusohyo::ExplainUnitText());
  // As the odds window shows it: the boats across, both models side by
  // side, the items down.
  using shusohyo::ExplainCol;
  using shusohyo::ExplainRow;
  const int form = ExplainRow(1 + learnexplain::kRacerForm);
  const int total = ExplainRow(shusohyo::kExplainTotal);
  const int chance = ExplainRow(shusohyo::kExplainChance);
  EXPECT_EQ(g.TextMatrix(0, ExplainCol(0, 1)), u"展示前の予想"_s);
  // The race has had its exhibition: the second model predicts it, its
  // heading on the title's colour, the first's grey.
  EXPECT_EQ(g.TextMatrix(0, ExplainCol(1, 1)), u"展示後の予想"_s);
  g.Select(0, ExplainCol(1, 1));
  const vt::OleColor inForce = g.CellBackColor();
  g.Select(0, ExplainCol(0, 1));
  EXPECT_NE(g.CellBackColor(), inForce);
  EXPECT_EQ(g.TextMatrix(form, 0), u"選手の調子"_s);
  EXPECT_EQ(g.TextMatrix(ExplainRow(shusohyo::kExplainBase), 0), u"基準"_s);
  EXPECT_EQ(g.TextMatrix(total, 0), u"合計"_s);
  EXPECT_EQ(g.TextMatrix(chance, 0), u"１着率"_s);
  for (int phase = 0; phase < 2; ++phase) {
    SCOPED_TRACE(phase);
    double sum = 0, top = -1e9, chances = 0;
    int best = 0;
    for (int b = 1; b <= 6; ++b) {
      const int c = ExplainCol(phase, b);
      EXPECT_EQ(g.TextMatrix(1, c), QString::number(b));
      const QString before = g.TextMatrix(form, c);
      ASSERT_FALSE(before.isEmpty()) << b;
      sum += before.toDouble();
      if (before.toDouble() > top) {
        top = before.toDouble();
        best = b;
      }
      for (int k = 0; k < learnexplain::kThemeCount; ++k) {
        if (k == learnexplain::kRacerForm) continue;
        EXPECT_EQ(g.TextMatrix(ExplainRow(1 + k), c), u" 0.0"_s);
      }
      // The base and the one theme make the total, as shown.
      const double base = g.TextMatrix(ExplainRow(shusohyo::kExplainBase), c).toDouble();
      EXPECT_NEAR(base + before.toDouble(), g.TextMatrix(total, c).toDouble(), 1e-9) << b;
      const QString p = g.TextMatrix(chance, c);
      ASSERT_TRUE(p.endsWith(u'%')) << p.toStdString();
      chances += p.chopped(1).toDouble();
    }
    EXPECT_EQ(best, 6);
    EXPECT_NEAR(chances, 100, 0.35);
    EXPECT_TRUE(g.TextMatrix(form, ExplainCol(phase, 6)).startsWith(u'+'));
    EXPECT_TRUE(g.TextMatrix(form, ExplainCol(phase, 1)).startsWith(u'-'));
    EXPECT_NEAR(sum, 0, 0.3);  // moves from the race's mean, each rounded to 0.1
  }
  // The captions and the values fit their cells, the grid and the line its
  // page.
  const QFontMetrics fm(g.font());
  for (int item = 0; item < shusohyo::kExplainItems; ++item) {
    const int r = ExplainRow(item);
    EXPECT_LE(fm.horizontalAdvance(g.TextMatrix(r, 0)) + 4, g.CellRect(r, 0).width()) << item;
    EXPECT_LE(fm.horizontalAdvance(u"-10.0"_s) + 8, g.CellRect(r, ExplainCol(0, 1)).width());
    EXPECT_LE(fm.height(), g.CellRect(r, 0).height());
  }
  EXPECT_LE(fm.horizontalAdvance(u"99.9%"_s) + 8, g.CellRect(chance, ExplainCol(1, 6)).width());
  EXPECT_LE(fm.horizontalAdvance(u"展示後の予想：展示ありのモデルなし"_s) + 8,
            g.CellRect(0, ExplainCol(1, 1)).width() * 6);
  const QRect page = tab->currentWidget()->rect();
  EXPECT_LE(g.geometry().right(), page.right());
  EXPECT_LE(g.geometry().bottom(), page.bottom());
  EXPECT_LE(g.CellRect(g.Rows() - 1, g.Cols() - 1).bottom(), g.viewport()->height());
  EXPECT_GT(unit->geometry().left(), g.geometry().right());
  EXPECT_LE(unit->geometry().right(), page.right());
  EXPECT_LE(unit->heightForWidth(unit->width()), unit->height());

  // Without a model in the learned mode: said so.
  basYosoLearn::InstallModel(nullptr);
  testsupport::HandStoredSession();  // as the shell does
  Card().ShowRefresh();
  EXPECT_FALSE(g.isVisible());
  EXPECT_FALSE(unit->isVisible());
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(notice->text(), u"学習モデルがありません"_s);
  // The soft prediction explains nothing: the notice instead.
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Soft);
  testsupport::HandStoredSession();  // as the shell does
  Card().ShowRefresh();
  EXPECT_FALSE(g.isVisible());
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(notice->text(), u"学習予想のときに表示します"_s);
  EXPECT_LE(QFontMetrics(notice->font()).horizontalAdvance(notice->text()), notice->width());
  EXPECT_EQ(messages_, QStringList());
}

TEST_F(ShusohyoWindow, ArrowsStepBetweenTheRaceNumbersInTheDatabase) {
  qint32 id[6] = {};
  for (int r : {1, 2, 3, 5}) id[r] = PredictedRace(kCardDay, kCardJyo, r);
  frmShusohyo::ShowForm(id[1]);
  EXPECT_FALSE(Button(u"cmdPrevios"_s)->isEnabled());
  EXPECT_TRUE(Button(u"cmdNext"_s)->isEnabled());
  Button(u"cmdNext"_s)->click();
  EXPECT_EQ(Card().CurrentRaceID(), id[2]);
  EXPECT_TRUE(Button(u"cmdPrevios"_s)->isEnabled());
  Button(u"cmdNext"_s)->click();
  // Race 4 is missing: the step stops at 3.
  EXPECT_EQ(Card().CurrentRaceID(), id[3]);
  EXPECT_FALSE(Button(u"cmdNext"_s)->isEnabled());
}

TEST_F(ShusohyoWindow, TheFocusGoesToTheEnabledArrowOrToTheMeetingList) {
  const qint32 first = PredictedRace(kCardDay, kCardJyo, 1);
  PredictedRace(kCardDay, kCardJyo, 2);
  frmShusohyo::ShowForm(first);
  Button(u"cmdNext"_s)->setFocus();
  Button(u"cmdNext"_s)->click();
  EXPECT_EQ(Card().focusWidget(), Button(u"cmdPrevios"_s));
  Button(u"cmdPrevios"_s)->click();
  EXPECT_EQ(Card().focusWidget(), Button(u"cmdNext"_s));

  // A venue-day of a single race: "開催リスト".
  Record(ViewOpeners::kKaisaiList);
  const qint32 single = PredictedRace(kCardDay, kCardJyo + 1, 1);
  frmShusohyo::ShowForm(single);
  EXPECT_EQ(Card().focusWidget(), Button(u"cmdSelect"_s));
  Button(u"cmdSelect"_s)->click();
  EXPECT_EQ(calls_, QStringList{u"frmKaisaiList 0"_s});
}

TEST_F(ShusohyoWindow, ButtonsWithoutTheirWindowStayDisabled) {
  const qint32 id = PredictedRace(kCardDay, kCardJyo, 1, {{u"競走成績"_s, true}});
  frmShusohyo::ShowForm(id);
  for (const QString& b :
       {u"cmdSelect"_s, u"cmdSetukan"_s, u"cmdOdds"_s, u"cmdSeiseki"_s, u"cmdInputData"_s}) {
    EXPECT_FALSE(Button(b)->isEnabled()) << b.toStdString();
  }
  for (QStringView kind :
       {ViewOpeners::kSetukan, ViewOpeners::kOdds, ViewOpeners::kSeiseki, ViewOpeners::kInput}) {
    Record(kind);
  }
  Card().ShowRefresh();
  for (const QString& b : {u"cmdSetukan"_s, u"cmdOdds"_s, u"cmdSeiseki"_s, u"cmdInputData"_s}) {
    EXPECT_TRUE(Button(b)->isEnabled()) << b.toStdString();
    Button(b)->click();
  }
  const QString race = QString::number(id);
  EXPECT_EQ(calls_, (QStringList{u"frmSetukan "_s + race, u"frmOdds "_s + race, u"frmSeiseki "_s + race,
                                 u"frmInput "_s + race}));
  // Esc presses "オッズ".
  QTest::keyClick(Button(u"cmdClose"_s), Qt::Key_Escape);
  EXPECT_EQ(calls_.back(), u"frmOdds "_s + race);
  EXPECT_EQ(calls_.size(), 5);
}

TEST_F(ShusohyoWindow, OddsAndSitePagesFollowTheRaceDay) {
  Record(ViewOpeners::kOdds);
  const qint32 old = PredictedRace(vt::ToSerial(2017, 3, 7), kCardJyo, 1);
  frmShusohyo::ShowForm(old);
  EXPECT_FALSE(Button(u"cmdOdds"_s)->isEnabled());
  EXPECT_FALSE(WebItemEnabled(u"WebOdds"_s));
  EXPECT_TRUE(WebItemEnabled(u"WebShusohyo"_s));

  const qint32 older = PredictedRace(vt::ToSerial(2003, 7, 21), kCardJyo, 1);
  frmShusohyo::ShowForm(older);
  for (const basMenu::WebMenuItem& item : shusohyo::kWebItems) {
    const QString key = QString::fromUtf16(item.key);
    const bool on = key == u"WebHP" || key == u"WebLive" || key == u"WebCAST" || key == u"WebBar";
    EXPECT_EQ(WebItemEnabled(key), on) << key.toStdString();
  }
}

TEST_F(ShusohyoWindow, TheRaceResultPageWaitsForTheClosingTime) {
  const qint32 id =
      PredictedRace(kCardDay, kCardJyo, 1, {{u"電話投票締切時刻"_s, Variant::Date(kCardDay + 15.0 / 24)}});
  frmShusohyo::ShowForm(id);  // the clock says noon
  EXPECT_FALSE(WebItemEnabled(u"WebSeiseki"_s));
  vt::SetClock([] { return QDateTime(QDate(2024, 5, 1), QTime(15, 1)); });
  Card().ShowRefresh();
  EXPECT_TRUE(WebItemEnabled(u"WebSeiseki"_s));
}

TEST_F(ShusohyoWindow, AWebItemOpensItsPageInTheBrowser) {
  frmShusohyo::ShowForm(PredictedRace(kCardDay, kCardJyo, 1));
  WebMenu().Action(WebMenu().IndexOf(u"WebShusohyo"_s))->trigger();
  WebMenu().Action(WebMenu().IndexOf(u"WebHP"_s))->trigger();
  ASSERT_EQ(opened_.size(), 2);
  EXPECT_EQ(opened_[0], u"https://www.boatrace.jp/owpc/pc/race/racelist?rno=1&jcd=01&hd=20240501"_s);
  EXPECT_EQ(opened_[1], basMenu::GetLinkUrl(u"LinkHP01"_s));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ShusohyoWindow, MembersReadTheRaceShown) {
  frmShusohyo::ShowForm(PredictedRace(kCardDay, kCardJyo, 1, {{u"複勝発売"_s, 0}}));
  frmShusohyo& f = Card();
  EXPECT_EQ(f.YosoFunaken(6, 1), 0);
  EXPECT_NE(f.YosoFunaken(1, 1), 0);
  EXPECT_EQ(testsupport::Raised([&] { f.YosoFunaken(1, 9); }).first, vt::ErrSubscript);
  EXPECT_EQ(testsupport::Raised([&] { f.YosoFunaken(1, 0); }).first, vt::ErrSubscript);
  EXPECT_TRUE(f.FunakenHatubai(6));
  EXPECT_FALSE(f.FunakenHatubai(7));
  EXPECT_EQ(testsupport::Raised([&] { f.FunakenHatubai(8); }).first, vt::ErrSubscript);
  EXPECT_EQ(f.SenshuName(3), u"選手3"_s);
  EXPECT_EQ(testsupport::Raised([&] { f.SenshuName(0); }).first, vt::ErrSubscript);

  // The name cells as the series window copies them.
  ChildNotices::SendRacerDataMark(4002, 3);
  ChildNotices::SendRacerDataMemo(4002, u"出足◎"_s);
  EXPECT_EQ(f.SenshuMarkColor(2), basData::GetMarkColor(3));
  EXPECT_FALSE(f.SenshuMemoIcon(2).isNull());
  EXPECT_EQ(f.SenshuMarkColor(1), 0u);
  EXPECT_TRUE(f.SenshuMemoIcon(1).isNull());
}

TEST_F(ShusohyoWindow, UserPatternsThatNoBoatFillsLeaveGapsInTheTickets) {
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::User);
  basData::intUserExacta = {12, 15, 13, 0, 0, 0, 0, 0};
  meetingMore_ = {{u"Ｓ展示ルール"_s, 3}};
  std::array<testing_race::Fields, 6> more;
  more[4] = more[5] = {{u"欠場"_s, true}};
  frmShusohyo::ShowForm(PredictedRace(kCardDay, kCardJyo, 1, {}, more));
  ASSERT_EQ(messages_, QStringList());
  frmShusohyo& f = Card();
  EXPECT_NE(f.YosoFunaken(1, 1), 0);
  EXPECT_EQ(f.YosoFunaken(1, 2), 0);  // rank 5: only four boats start
  EXPECT_NE(f.YosoFunaken(1, 3), 0);
  // The absent boats: "欠" and no index.
  EXPECT_EQ(Grid(u"grdShusohyo"_s).TextMatrix(6, 1), u"欠"_s);
  EXPECT_EQ(Grid(u"grdShusohyo"_s).TextMatrix(7, 2), QString());
}

TEST_F(ShusohyoWindow, ABoatWithoutAnEntrantShowsOnlyItsNumberWhileAnAbsentEntrantShowsKetsu) {
  std::array<testing_race::Fields, 6> more;
  more[1] = {{u"欠場"_s, true}};
  const qint32 id = PredictedRace(kCardDay, kCardJyo, 1, {}, more);
  db().Execute(u"DELETE * FROM Ｔ出走選手 WHERE 艇番 = 5"_s);
  frmShusohyo::ShowForm(id);
  ASSERT_EQ(messages_, QStringList());
  vt::FlexGrid& g = Grid(u"grdShusohyo"_s);
  EXPECT_EQ(g.TextMatrix(3, 1), u"欠"_s);  // boat 2: an entrant that is absent
  // Boat 5 has no entrant: its row keeps the number and nothing else.
  EXPECT_EQ(g.TextMatrix(6, 0), u"5"_s);
  for (int c = 1; c < g.Cols(); ++c) EXPECT_EQ(g.TextMatrix(6, c), QString()) << c;
}

TEST_F(ShusohyoWindow, TheBetKindButtonAndMenuSkipKindsNotOnSale) {
  frmShusohyo::ShowForm(PredictedRace(kCardDay, kCardJyo, 1, {{u"三連複発売"_s, 0}}));
  QPushButton* button = Button(u"cmdFunaken"_s);
  EXPECT_EQ(button->text(), u"３連勝単式"_s);
  button->click();
  EXPECT_EQ(button->text(), u"２連勝単式"_s);  // ３連複 skipped
  EXPECT_EQ(Grid(u"grdFunaken"_s).TextMatrix(2, 2), u"1"_s);

  // The menu, opened by the right button: ３連勝複式 disabled, the kind
  // shown checked; a click chooses a kind.
  vt::PopupMenu& menu = *Child<vt::PopupMenu>(u"pmuPopupFunaken"_s);
  QTest::mouseRelease(button, Qt::RightButton);
  const QList<int> items = menu.Children(menu.IndexOf(u"Funaken"_s));
  ASSERT_EQ(items.size(), 5);
  EXPECT_EQ(menu.Caption(items[1]), u"３連勝複式"_s);
  EXPECT_FALSE(menu.Enabled(items[1]));
  EXPECT_TRUE(menu.Checked(items[2]));
  EXPECT_FALSE(menu.Checked(items[0]));
  menu.Menu(menu.IndexOf(u"Funaken"_s))->close();
  menu.Action(items[4])->trigger();
  EXPECT_EQ(button->text(), u"拡連複"_s);

  // The choice survives the next race while it is on sale.
  frmShusohyo::ShowForm(PredictedRace(kCardDay, kCardJyo, 2));
  EXPECT_EQ(button->text(), u"拡連複"_s);
}

TEST_F(ShusohyoWindow, ARaceWithoutKindsOnSaleShowsAnEmptyQuinella) {
  basData::intDefaultView = 2;
  frmShusohyo::ShowForm(PredictedRace(kCardDay, kCardJyo, 1));
  EXPECT_FALSE(Grid(u"grdFunaken"_s).TextMatrix(1, 6).isEmpty());  // the race's probability
  frmShusohyo::ShowForm(PredictedRace(kCardDay, kCardJyo, 2,
                                      {{u"二連単発売"_s, 0},
                                       {u"二連複発売"_s, 0},
                                       {u"拡連複発売"_s, 0},
                                       {u"三連単発売"_s, 0},
                                       {u"三連複発売"_s, 0}}));
  EXPECT_EQ(Button(u"cmdFunaken"_s)->text(), u"２連勝複式"_s);
  vt::FlexGrid& g = Grid(u"grdFunaken"_s);
  EXPECT_EQ(g.TextMatrix(1, 6), QString());  // nothing left from the race before
  for (int r = 2; r < 10; ++r) EXPECT_EQ(g.TextMatrix(r, 2), QString()) << r;
  // The button keeps its kind when pressed.
  Button(u"cmdFunaken"_s)->click();
  EXPECT_EQ(Button(u"cmdFunaken"_s)->text(), u"２連勝複式"_s);
}

TEST_F(ShusohyoWindow, TheCoursePictureShowsTheBoatsInTheirLanes) {
  std::array<testing_race::Fields, 6> more;
  more[0] = {{u"予想進入位置"_s, 1}};
  more[3] = {{u"予想進入コース"_s, Variant(vt::null)}};
  frmShusohyo::ShowForm(PredictedRace(kCardDay, kCardJyo, 1, {}, more));
  const auto* boat1 = Child<vt::ImageBox>(u"imgTeiban1"_s);
  const auto* boat2 = Child<vt::ImageBox>(u"imgTeiban2"_s);
  EXPECT_FALSE(boat1->isHidden());
  EXPECT_EQ(boat1->Left(), 780);
  EXPECT_EQ(boat1->Top(), (26 * 1 + 18) * 15);
  EXPECT_EQ(boat1->Tag(), u"1"_s);
  EXPECT_EQ(boat2->Left(), 300);
  EXPECT_EQ(boat2->Top(), (26 * 2 + 18) * 15);
  EXPECT_EQ(boat2->Tag(), u"2"_s);
  EXPECT_TRUE(Child<vt::ImageBox>(u"imgTeiban4"_s)->isHidden());
  EXPECT_EQ(Child<vt::ImageBox>(u"imgTeiban4"_s)->Tag(), QString());
  EXPECT_TRUE(Child<vt::ImageBox>(u"imgStartTenjiTitle"_s)->isHidden());

  // The entry indices are printed in white right of the icons; a race
  // whose entry mode is unknown gets none.
  const auto whiteRight = [this] {
    const QImage img = Child<vt::PictureBox>(u"picCourse"_s)->Image();
    int white = 0;
    for (int y = 0; y < img.height(); ++y) {
      for (int x = vt::TwipsToPixels(1290); x < img.width(); ++x)
        white += img.pixel(x, y) == qRgb(255, 255, 255);
    }
    return white;
  };
  EXPECT_GT(whiteRight(), 0);
  frmShusohyo::ShowForm(PredictedRace(kCardDay, kCardJyo, 2, {{u"進入固定"_s, Variant(vt::null)}}));
  EXPECT_EQ(whiteRight(), 0);
}

TEST_F(ShusohyoWindow, SaveFileWritesTheTextLayoutForEveryType) {
  frmShusohyo::ShowForm(PredictedRace(kCardDay, kCardJyo, 1));
  QTemporaryDir dir;
  Card().SaveFile(dir.filePath(u"a.txt"_s), 1);
  Card().SaveFile(dir.filePath(u"b.csv"_s), 2);
  QFile a(dir.filePath(u"a.txt"_s)), b(dir.filePath(u"b.csv"_s));
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  ASSERT_TRUE(b.open(QIODevice::ReadOnly));
  const QByteArray bytes = a.readAll();
  EXPECT_EQ(bytes, b.readAll());
  EXPECT_TRUE(bytes.startsWith(vt::cp932::Encode(u"【 出走表 : 2024年05月01日 桐生 1R 】\r\n"_s)));
  EXPECT_TRUE(bytes.contains(vt::cp932::Encode(u"\r\n 1 ◎"_s)));
}

TEST_F(ShusohyoWindow, FollowingWindowsFollowOrClose) {
  Record(ViewOpeners::kSetukan);
  Record(ViewOpeners::kOdds);
  const qint32 first = PredictedRace(kCardDay, kCardJyo, 1);
  const qint32 second = PredictedRace(kCardDay, kCardJyo, 2);
  const qint32 before = PredictedRace(vt::ToSerial(2017, 3, 7), kCardJyo, 1);
  frmShusohyo::ShowForm(first);
  FollowerView::Open(u"frmSetukan"_s);
  FollowerView::Open(u"frmOdds"_s);
  basData::blnChildSeries = true;
  basData::blnChildOdds = true;

  frmShusohyo::ShowForm(second);
  EXPECT_EQ(calls_, (QStringList{u"frmSetukan "_s + QString::number(second),
                                 u"frmOdds "_s + QString::number(second)}));
  // The race shown again: nothing reloads, nobody is told.
  frmShusohyo::ShowForm(second);
  EXPECT_EQ(calls_.size(), 2);

  // A race without odds closes the odds window; with the link off the
  // series window closes.
  frmShusohyo::ShowForm(before);
  EXPECT_EQ(ChildForm::FindByTag(u"frmOdds"_s), nullptr);
  ASSERT_NE(ChildForm::FindByTag(u"frmSetukan"_s), nullptr);
  basData::blnChildSeries = false;
  frmShusohyo::ShowForm(first);
  EXPECT_EQ(ChildForm::FindByTag(u"frmSetukan"_s), nullptr);
  EXPECT_EQ(calls_.size(), 3);

  // Closing the race card closes them whatever the links say.
  FollowerView::Open(u"frmSetukan"_s);
  FollowerView::Open(u"frmOdds"_s);
  Button(u"cmdClose"_s)->click();
  EXPECT_EQ(frmShusohyo::Instance(), nullptr);
  EXPECT_EQ(ChildForm::FindByTag(u"frmSetukan"_s), nullptr);
  EXPECT_EQ(ChildForm::FindByTag(u"frmOdds"_s), nullptr);
}

TEST_F(ShusohyoWindow, AFailedLoadIsReportedAndClosesTheWindowAndItsFollowers) {
  const qint32 good = PredictedRace(kCardDay, kCardJyo, 1);
  frmShusohyo::ShowForm(good);
  FollowerView::Open(u"frmSetukan"_s);
  // A race without entrants fails at the other-race step.
  const qint32 empty = rows_.Race(kCardDay, kCardJyo, 7);
  frmShusohyo::ShowForm(empty);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(frmShusohyo::Instance(), nullptr);
  EXPECT_EQ(ChildForm::FindByTag(u"frmSetukan"_s), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // The next ShowForm makes a new window that loads.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  frmShusohyo::ShowForm(good);
  EXPECT_EQ(Card().CurrentRaceID(), good);
}

TEST_F(ShusohyoWindow, LinkCellsNeedTheirWindow) {
  const qint32 id = PredictedRace(kCardDay, kCardJyo, 1);
  frmShusohyo::ShowForm(id);
  vt::FlexGrid& g = Grid(u"grdShusohyo"_s);
  const QPoint name = g.CellRect(2, 3).center() - g.viewport()->pos();
  QTest::mouseMove(g.viewport(), name);
  EXPECT_EQ(g.MousePointer(), vt::flexDefault);

  QStringList racers;
  ViewOpeners::Register(ViewOpeners::kRacerData,
                        [&](const ViewOpeners::OpenArgs& a) { racers << QString::number(a.intSenshuID); });
  QTest::mouseMove(g.viewport(), name + QPoint(1, 0));
  EXPECT_EQ(g.MousePointer(), vt::flexCustom);
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, name + QPoint(1, 0));
  EXPECT_EQ(racers, QStringList{u"4001"_s});
  EXPECT_EQ(g.MousePointer(), vt::flexDefault);
}

}  // namespace
}  // namespace testing_racecard

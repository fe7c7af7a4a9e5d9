// The back-test window's tab "期待値買い" on the offscreen platform: the
// value strategy's settings, a run through the progress dialog and the
// figures, per odds band and per month of the combination that it shows,
// counted by hand on two races with stored final odds.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>

#include "analysis/bankrollchart.h"
#include "analysis/frmAccount.h"
#include "analysis/valuegrids.h"
#include "common/basFunction.h"
#include "common/frmMsgBox.h"
#include "data/finalodds.h"
#include "platform/chart.h"
#include "platform/cp932.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"
#include "prediction/learn/inforce.h"
#include "prediction/learn/model.h"
#include "prediction/yosomode.h"
#include "support/handsession.h"
#include "support/learnmodels.h"
#include "support/settings_sandbox.h"
#include "support/testhost.h"
#include "support/valueodds.h"
#include "support/walkmonths.h"
#include "support/yoso_race.h"
#include "yoso_fixture.h"

namespace {

using namespace testing_yoso;

// The back-test window on its tab 期待値買い, the days from..to.
frmAccount* OpenAccount(QDate from, QDate to) {
  frmAccount::ShowForm();
  auto* f = dynamic_cast<frmAccount*>(ChildForm::FindByTag(u"frmAccount"_s));
  EXPECT_NE(f, nullptr);
  f->findChild<QDateEdit*>(u"dtpKikan1"_s)->setDate(from);
  f->findChild<QDateEdit*>(u"dtpKikan2"_s)->setDate(to);
  f->findChild<QTabBar*>(u"tabResult"_s)->setCurrentIndex(3);
  return f;
}

// Two races of the sample field on 2024-01-10 (boat n finishing n-th), their
// final 単勝 odds 2, 4, 8, 10, 20, 30 for boats 1..6 and 単勝 paying 200 yen.
class ValueWindowTest : public RaceSetTest {
 protected:
  ValueWindowTest() {
    frmMsgBox::SetHook([this](const QString& m, qint32, const QString&) {
      messages_ << m;
      return vbOK;
    });
    finalodds::EnsureTable(db());
    for (int race = 1; race <= 2; ++race) {
      const qint32 id = AddRace(race);
      odds::OddsTables t;
      odds::InitOddsTable(t);
      const double tansho[6] = {2, 4, 8, 10, 20, 30};
      for (size_t i = 0; i < 6; ++i) t.OddsTansho[i].Odds = tansho[i];
      odds::BetKindSet kinds{};
      kinds.set(odds::kTansho);
      finalodds::StoreRace(db(), id, t, kinds, vt::null);
      Payout(id, 1, 1, 200);
    }
  }
  ~ValueWindowTest() override {
    for (ChildForm* f : ChildForm::Forms()) f->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmMsgBox::SetHook({});
  }

  frmAccount& Open() { return *OpenAccount(QDate(2024, 1, 1), QDate(2024, 1, 31)); }
  template <class T>
  static T& Child(frmAccount& f, const QString& name) {
    T* w = f.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return *w;
  }
  // 単勝 only, every ticket worth the threshold, 200 yen flat, no cap of a
  // race (six tickets of a race all bet).
  static void EveryTansho(frmAccount& f) {
    Child<QSpinBox>(f, u"spnRaceCap"_s).setValue(0);
    Child<QCheckBox>(f, u"chkValue"_s).setChecked(true);
    for (int k = 1; k <= 7; ++k) Child<QCheckBox>(f, u"chkKind%1"_s.arg(k)).setChecked(k == odds::kTansho);
    Child<QDoubleSpinBox>(f, u"spnMinEV"_s).setValue(0.0001);
    Child<QSpinBox>(f, u"spnStake"_s).setValue(200);
  }
  static QStringList Values(vt::FlexGrid& g, int col) {
    QStringList cells;
    for (int r = 1; r < g.Rows(); ++r) cells << g.TextMatrix(r, col);
    return cells;
  }

  // The window keeps its period in the settings store: a store of the test's own.
  SettingsSandbox sandbox_;
  testsupport::TestHost host_;
  QStringList messages_;
};

// Only the kinds with final odds stored are offered; a default kind held
// back for want of odds is ticked again once they are stored. A run that
// bets nothing says why, beside the figures and in place of the charts.
TEST_F(ValueWindowTest, OnlyKindsWithOddsAreOfferedAndARunWithoutBetsSaysWhy) {
  frmAccount& f = Open();
  QCheckBox& nirentan = Child<QCheckBox>(f, u"chkKind%1"_s.arg(odds::kNirentan));
  QCheckBox& tansho = Child<QCheckBox>(f, u"chkKind%1"_s.arg(odds::kTansho));
  for (int k = 1; k <= 7; ++k) {
    const QCheckBox& chk = Child<QCheckBox>(f, u"chkKind%1"_s.arg(k));
    EXPECT_EQ(chk.isEnabled(), k == odds::kTansho) << k;
    EXPECT_FALSE(chk.isChecked()) << k;
  }
  EXPECT_FALSE(nirentan.toolTip().isEmpty());
  QLabel& note = Child<QLabel>(f, u"lblValueNote"_s);
  bankrollchart::BankrollChart& chart = Child<bankrollchart::BankrollChart>(f, u"chtValue"_s);

  // No ticket reaches the threshold.
  Child<QCheckBox>(f, u"chkValue"_s).setChecked(true);
  tansho.setChecked(true);
  Child<QDoubleSpinBox>(f, u"spnMinEV"_s).setValue(99);
  Child<QPushButton>(f, u"cmdExecute"_s).click();
  ASSERT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  const QString none =
      u"最終オッズのある2レースに、選んだ勝式で期待値が基準以上の買い目はありませんでした。"_s;
  EXPECT_EQ(note.text(), none);
  EXPECT_TRUE(chart.BankrollView()->ShownEmptyText().endsWith(none))
      << chart.BankrollView()->ShownEmptyText().toStdString();
  EXPECT_TRUE(chart.BandView()->ShownEmptyText().endsWith(none));

  // 2連単's odds stored: offered again, and ticked as it was.
  {
    odds::OddsTables t;
    odds::InitOddsTable(t);
    for (odds::OddsData& o : t.Table(odds::kNirentan)) o.Odds = 50;
    odds::BetKindSet kinds{};
    kinds.set(odds::kNirentan);
    finalodds::StoreRace(db(), basFunction::MakeRaceID(kDay, kJyo, 1), t, kinds, vt::null);
  }
  Child<QPushButton>(f, u"cmdExecute"_s).click();
  EXPECT_TRUE(nirentan.isEnabled());
  EXPECT_TRUE(nirentan.isChecked());

  // No final odds at all: every kind held back, and the run says so and
  // how they come to be stored.
  db().Execute(u"DELETE * FROM "_s + finalodds::kTable);
  Child<QPushButton>(f, u"cmdExecute"_s).click();
  ASSERT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  for (int k = 1; k <= 7; ++k) EXPECT_FALSE(Child<QCheckBox>(f, u"chkKind%1"_s.arg(k)).isEnabled()) << k;
  EXPECT_TRUE(note.text().startsWith(u"期間の予想した2レースには、最終オッズが保存されていません。"_s))
      << note.text().toStdString();
  EXPECT_TRUE(note.text().endsWith(valuegrids::kHowOddsAreStored));
}

TEST_F(ValueWindowTest, ARunShowsTheValueFiguresCountedByHand) {
  frmAccount& f = Open();
  // The default settings: 2連単 and 3連単 (offered only with their odds
  // stored: here 単勝's alone are), 1.2, a flat 100 yen, a quarter of the
  // Kelly stake, a day's cap of 10,000 yen and a race's of a tenth of it.
  EXPECT_EQ(f.ValueSettings().intKinds, 0u);
  EXPECT_EQ(Child<QSpinBox>(f, u"spnRaceCap"_s).value(), 1000);
  EXPECT_EQ(Child<QSpinBox>(f, u"spnDayCap"_s).value(), 10000);
  EXPECT_EQ(Child<QDoubleSpinBox>(f, u"spnKelly"_s).value(), 0.25);
  EXPECT_EQ(Child<QComboBox>(f, u"cboStake"_s).currentText(), u"定額"_s);
  // Every text fits its control.
  for (QWidget* w : Child<QWidget>(f, u"picContainer4"_s).findChildren<QWidget*>()) {
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QLabel*>(w) || qobject_cast<QAbstractSpinBox*>(w)) {
      EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName().toStdString();
    }
  }
  EveryTansho(f);
  Child<QPushButton>(f, u"cmdExecute"_s).click();
  ASSERT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  ASSERT_NE(f.ValueResult(), nullptr);
  vt::FlexGrid& g = Child<vt::FlexGrid>(f, u"grdValue"_s);
  // Twelve tickets of 200 yen; boat 1 pays 200 yen a 100 in both races.
  // 100,000 → 98,800 + 400 → 97,600 + 400: the peak the start, the low 98,400.
  // Boat 1 is the best value of both races (the prediction's favourite at
  // odds 2): its hit comes first, five losses after it. One month: nothing
  // before it to choose the threshold by, not bet walk-forward; in-sample
  // the candidate 1.0 bet boat 1 alone (the favourite's chance at odds 2 is
  // worth 1.0, the others' less) and got 400 of 200.
  EXPECT_EQ(Values(g, 1), (QStringList{u"2"_s,        u"2"_s,
                                       u"12"_s,       u"2"_s,
                                       u"2,400円"_s,  u"800円"_s,
                                       u"33.3%"_s,    u"33.3% ～ 33.3%"_s,
                                       u"購入なし"_s, u"1.0（200.0%）"_s,
                                       u"1,600円"_s,  u"5"_s,
                                       u"98,400円"_s, QString(),
                                       QString(),     QString(),
                                       QString(),     QString(),
                                       QString(),     QString()}));
  // Beside them: the 回収率 are at final odds, which overstate what could be
  // had (no live odds were kept of these races).
  const QString note = Child<QLabel>(f, u"lblValueNote"_s).text();
  EXPECT_TRUE(note.contains(u"最終オッズ"_s)) << note.toStdString();
  EXPECT_TRUE(note.contains(u"実際に買えるオッズでの回収率はこれより低く"_s)) << note.toStdString();
  EXPECT_FALSE(note.contains(u"直前オッズ"_s)) << note.toStdString();
  vt::FlexGrid& band = Child<vt::FlexGrid>(f, u"grdValueBand"_s);
  EXPECT_EQ(band.TextMatrix(2, 0), u"2～5倍"_s);
  // Odds 2 and 4 | 8 | 10 | 20 and 30, in both races.
  EXPECT_EQ(Values(band, 1), (QStringList{u"0"_s, u"4"_s, u"2"_s, u"2"_s, u"4"_s, u"0"_s, u"0"_s}));
  EXPECT_EQ(band.TextMatrix(2, 4), u"800円"_s);
  EXPECT_EQ(band.TextMatrix(2, 5), u"100.0%"_s);
  // The picture: the bankroll at the day's end and the stake, a point each,
  // and the bankroll at the start, 100,000 yen (the day's end less its
  // payouts plus its stake); the return of the bands bet (2～5倍 100 %).
  auto& chart = Child<bankrollchart::BankrollChart>(f, u"chtValue"_s);
  const std::vector<vt::ChartLine> lines = chart.BankrollView()->Lines();
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_EQ(lines[0].points.size(), 1u);
  EXPECT_EQ(lines[0].points[0].y(), 98400);
  EXPECT_TRUE(lines[1].dashed);
  EXPECT_EQ(lines[1].points[0].y(), 2400);
  EXPECT_EQ(lines[2].name, u"初期資金 100,000円"_s);
  EXPECT_EQ(lines[2].points[0].y(), 100000);
  bool bar25 = false;
  for (const vt::ChartBar& bar : chart.BandView()->Bars())
    bar25 = bar25 || (bar.category == u"2～5倍"_s && bar.value == 100);
  EXPECT_TRUE(bar25);
  EXPECT_TRUE(chart.BandView()->Title().contains(u"最終オッズ"_s)) << chart.BandView()->Title().toStdString();
  // The ticket tallies stand beside them.
  EXPECT_TRUE(f.ResultValid());
  EXPECT_EQ(f.Tallies().KindShukei[odds::kSanrentan - 1].ValidRaceCount, 2);

  // The report carries them after the ticket tallies.
  QTemporaryDir dir;
  const QString path = dir.filePath(u"BoatData.txt"_s);
  f.SaveFile(path, 1);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString report = vt::cp932::Decode(file.readAll());
  const qsizetype block = report.indexOf(u"□ 期待値買い □"_s);
  EXPECT_GT(block, report.indexOf(u"□ 舟券予想 □"_s));
  EXPECT_TRUE(report.contains(u"回収率の95%区間　33.3% ～ 33.3%"_s)) << report.toStdString();
  EXPECT_TRUE(report.contains(u"2～5倍　4　2　800円　800円　100.0%"_s)) << report.toStdString();
  EXPECT_TRUE(report.contains(note)) << report.toStdString();

  // Another threshold: the figures no longer stand, nor their picture.
  Child<QDoubleSpinBox>(f, u"spnMinEV"_s).setValue(1.5);
  EXPECT_EQ(f.ValueResult(), nullptr);
  EXPECT_TRUE(chart.BankrollView()->Lines().empty() || chart.BankrollView()->Lines()[0].points.empty());
  EXPECT_EQ(g.TextMatrix(3, 1), QString());
  EXPECT_TRUE(Child<QLabel>(f, u"lblValueNote"_s).text().isEmpty());
  EXPECT_FALSE(f.ResultValid());

  // The day's cap of 1,000 yen: five tickets, all in the first race.
  Child<QDoubleSpinBox>(f, u"spnMinEV"_s).setValue(0.0001);
  Child<QSpinBox>(f, u"spnDayCap"_s).setValue(1000);
  Child<QPushButton>(f, u"cmdExecute"_s).click();
  EXPECT_EQ(g.TextMatrix(2, 1), u"1"_s);
  EXPECT_EQ(g.TextMatrix(5, 1), u"1,000円"_s);
}

// Where the odds window kept a race's last live odds, the same bets are
// paid again at them: race 1's boat 1 stood at 2.5 before the close and
// paid 200 yen a 100 at its final 2.0, 250 at the live odds.
TEST_F(ValueWindowTest, TheDayCapIsATenthOfTheBankrollAndSaysSo) {
  frmAccount& f = Open();
  QSpinBox& day = Child<QSpinBox>(f, u"spnDayCap"_s);
  QSpinBox& bankroll = Child<QSpinBox>(f, u"spnBankroll"_s);
  EXPECT_EQ(bankroll.value(), 100000);
  EXPECT_EQ(day.value(), 10000);
  EXPECT_EQ(f.ValueSettings().lngDayCap, 10000);
  // Beside the field, what the default is.
  QLabel& note = Child<QLabel>(f, u"lblDayCapNote"_s);
  EXPECT_EQ(note.text(), u"（既定は初期資金の10%）"_s);
  EXPECT_TRUE(note.isVisibleTo(&f));
  EXPECT_LT(std::abs(note.geometry().center().y() - day.geometry().center().y()), day.height() / 2);
  // It follows the bankroll, in whole tickets, until the user sets it.
  bankroll.setValue(300000);
  EXPECT_EQ(day.value(), 30000);
  bankroll.setValue(55555);
  EXPECT_EQ(day.value(), 5500);
  day.setValue(20000);
  bankroll.setValue(1000000);
  EXPECT_EQ(day.value(), 20000);
  EXPECT_EQ(f.ValueSettings().lngDayCap, 20000);
}

// The visible data rows of a grid: those whose cells lie wholly inside it.
int VisibleRows(const vt::FlexGrid& g) {
  int rows = 0;
  const QRect inside = g.viewport()->rect();
  for (int r = g.FixedRows(); r < g.Rows(); ++r) {
    const QRect cell = g.CellRect(r, 0);
    if (!cell.isEmpty() && inside.contains(cell)) ++rows;
  }
  return rows;
}

TEST_F(ValueWindowTest, TheTablesUseTheWindowAtItsSizeAndMaximised) {
  frmAccount& f = Open();
  vt::FlexGrid& band = Child<vt::FlexGrid>(f, u"grdValueBand"_s);
  vt::FlexGrid& figures = Child<vt::FlexGrid>(f, u"grdValue"_s);
  // Taller rows than the window can show: more bands than fit.
  band.SetRows(41);
  QCoreApplication::processEvents();
  // At the window's size the bands' table shows rows enough to read.
  const int before = VisibleRows(band);
  EXPECT_GE(before, 5);
  const int figuresBefore = VisibleRows(figures);
  // Maximised on a full-HD desktop the tables grow with the window, down
  // and across.
  host_.resize(1920, 1040);
  f.SubWindow()->showMaximized();
  QCoreApplication::processEvents();
  EXPECT_GT(VisibleRows(band), before + 10);
  EXPECT_GE(VisibleRows(figures), std::min(figures.Rows() - 1, figuresBefore + 5));
  const int right = band.mapTo(&f, QPoint(band.width(), 0)).x();
  EXPECT_GT(right, f.width() * 9 / 10) << right << " of " << f.width();
  // So do the tables of the other tabs and the conditions.
  for (const QString& name :
       {u"grdJoken"_s, u"grdSenshu"_s, u"grdLearn"_s, u"grdKenTotal"_s, u"grdKenHaito"_s}) {
    const auto& g = Child<vt::FlexGrid>(f, name);
    EXPECT_GT(g.mapTo(&f, QPoint(g.width(), 0)).x(), f.width() * 9 / 10) << name.toStdString();
  }
  // And their columns fill them: no grey room right of the last.
  for (const QString& name :
       {u"grdJoken"_s, u"grdSenshu"_s, u"grdLearn"_s, u"grdKenTotal"_s, u"grdKenGroup"_s, u"grdKenHaito"_s,
        u"grdValue"_s, u"grdValueBand"_s, u"grdValueThreshold"_s}) {
    const auto& g = Child<vt::FlexGrid>(f, name);
    int last = g.Cols() - 1;
    while (last > 0 && (g.ColHidden(last) || g.ColWidth(last) <= 0)) --last;
    EXPECT_GE(g.CellRect(0, last).right() + 1, g.viewport()->width()) << name.toStdString();
  }
  // A window made wider by hand keeps its width.
  f.SubWindow()->showNormal();
  f.SubWindow()->resize(f.SubWindow()->width() + 300, f.SubWindow()->height() + 200);
  QCoreApplication::processEvents();
  EXPECT_GT(band.mapTo(&f, QPoint(band.width(), 0)).x(), f.width() * 9 / 10);
  EXPECT_GT(VisibleRows(band), before);
}

TEST_F(ValueWindowTest, TheSameBetsArePaidAtTheLastLiveOddsKept) {
  const qint32 race1 = basFunction::MakeRaceID(kDay, kJyo, 1);
  odds::OddsTables live;
  odds::InitOddsTable(live);
  const double tansho[6] = {2.5, 4, 8, 10, 20, 30};
  for (size_t i = 0; i < 6; ++i) live.OddsTansho[i].Odds = tansho[i];
  odds::BetKindSet kinds{};
  kinds.set(odds::kTansho);
  finalodds::StoreLiveRace(db(), race1, live, kinds, vt::null);

  frmAccount& f = Open();
  EveryTansho(f);
  Child<QPushButton>(f, u"cmdExecute"_s).click();
  ASSERT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  ASSERT_NE(f.ValueResult(), nullptr);
  const account::LiveOddsReturn& l = f.ValueResult()->live;
  EXPECT_EQ(l.Races, 1);
  EXPECT_EQ(l.Bets, 6);
  EXPECT_EQ(l.Stake, 1200);
  EXPECT_EQ(l.PayoutFinal, 400);
  EXPECT_EQ(l.PayoutLive, 500);
  vt::FlexGrid& g = Child<vt::FlexGrid>(f, u"grdValue"_s);
  const QStringList labels = valuegrids::FigureLabels();
  EXPECT_EQ(g.TextMatrix(static_cast<int>(labels.indexOf(u"直前オッズ対象レース"_s)) + 1, 1), u"1"_s);
  EXPECT_EQ(g.TextMatrix(static_cast<int>(labels.indexOf(u"回収率（直前オッズ）"_s)) + 1, 1), u"41.7%"_s);
  EXPECT_EQ(g.TextMatrix(static_cast<int>(labels.indexOf(u"回収率（締切オッズ）"_s)) + 1, 1), u"33.3%"_s);
  // The note beside the figures, and the chart, give the return at them.
  const QString note = Child<QLabel>(f, u"lblValueNote"_s).text();
  EXPECT_TRUE(note.contains(u"直前オッズで41.7%（最終オッズで33.3%）"_s)) << note.toStdString();
  auto& chart = Child<bankrollchart::BankrollChart>(f, u"chtValue"_s);
  EXPECT_TRUE(chart.BandView()->Title().contains(u"直前オッズでは全体で41.7%"_s))
      << chart.BandView()->Title().toStdString();
}

TEST_F(ValueWindowTest, TheCombinationSaysAMonthWithoutRacesBeforeItWasNotFitted) {
  frmAccount& f = Open();
  EveryTansho(f);
  Child<QCheckBox>(f, u"chkCombined"_s).setChecked(true);
  Child<QSpinBox>(f, u"spnCombinedMonths"_s).setValue(2);
  Child<QPushButton>(f, u"cmdExecute"_s).click();
  ASSERT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  vt::FlexGrid& months = Child<vt::FlexGrid>(f, u"grdValueMonth"_s);
  ASSERT_EQ(months.Rows(), 2);
  EXPECT_EQ(months.TextMatrix(1, 0), u"2024/01"_s);
  EXPECT_EQ(months.TextMatrix(1, 1), u"2023/11/01～2023/12/31"_s);
  EXPECT_EQ(months.TextMatrix(1, 2), u"0"_s);
  EXPECT_EQ(months.TextMatrix(1, 3), u"学習せず"_s);
  // Bet by the prediction alone: the same twelve tickets.
  EXPECT_EQ(Child<vt::FlexGrid>(f, u"grdValue"_s).TextMatrix(3, 1), u"12"_s);
}

// The threshold chosen walk-forward: a race of the sample field on the 10th
// of February, March and April, its final 単勝 odds 500 for boat 1 (worth far
// above 2 by any chance) and 1.0 for the others (worth below 1), 200 yen a
// ticket. The user's 0.0001 bets all six boats; every candidate from 1.0 to
// 2.0 boat 1 alone, and their tie goes to 1.0. February won by boat 2 (1,000
// yen a 100), March by boat 1 (300), April by boat 2 (1,000).
TEST_F(ValueWindowTest, TheMonthsShowTheThresholdChosenOnTheMonthsBefore) {
  const int winner[3] = {2, 1, 2};
  const qint32 paid[3] = {1000, 300, 1000};
  for (int m = 0; m < 3; ++m) {
    const double day = vt::ToSerial(2024, m + 2, 10);
    rows_.Meeting(2001 + m, kJyo, day, 1, {{u"グレードコード"_s, 5}, {u"Ｓ展示ルール"_s, 3}});
    const qint32 id = AddRace(1, {}, {}, static_cast<int>(day - kDay));
    odds::OddsTables t;
    odds::InitOddsTable(t);
    for (size_t i = 0; i < 6; ++i) t.OddsTansho[i].Odds = i == 0 ? 500.0 : 1.0;
    odds::BetKindSet kinds{};
    kinds.set(odds::kTansho);
    finalodds::StoreRace(db(), id, t, kinds, vt::null);
    Payout(id, 1, winner[m], paid[m]);
  }
  frmAccount& f = Open();
  f.findChild<QDateEdit*>(u"dtpKikan1"_s)->setDate(QDate(2024, 2, 1));
  f.findChild<QDateEdit*>(u"dtpKikan2"_s)->setDate(QDate(2024, 4, 30));
  EveryTansho(f);
  Child<vt::FlexGrid>(f, u"grdValueThreshold"_s);
  Child<QPushButton>(f, u"cmdExecute"_s).click();
  ASSERT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  vt::FlexGrid& g = Child<vt::FlexGrid>(f, u"grdValue"_s);
  const QStringList labels = valuegrids::FigureLabels();
  const auto figure = [&](const QString& label) {
    return g.TextMatrix(static_cast<int>(labels.indexOf(label)) + 1, 1);
  };
  // At the user's threshold 4,600 of 3,600; walk-forward February not bet,
  // March at 0.0001 (chosen on February: 2,000 of 1,200 against 0 of 200),
  // 600 of 1,200; April at 1.0 (600 of 400 against 2,600 of 2,400), 0 of
  // 200: 600 of 1,400. In-sample the user's threshold was best.
  EXPECT_EQ(figure(u"回収率（最終オッズ）"_s), u"127.8%"_s);
  EXPECT_EQ(figure(u"回収率（期待値を前向き選択）"_s), u"42.9%"_s);
  EXPECT_EQ(figure(u"最良の期待値（同じレース）"_s), u"0.0001（127.8%）"_s);
  vt::FlexGrid& months = Child<vt::FlexGrid>(f, u"grdValueThreshold"_s);
  ASSERT_EQ(months.Rows(), 4);
  QStringList rows;
  for (int r = 1; r < months.Rows(); ++r) {
    QStringList cells;
    for (int c = 0; c < months.Cols(); ++c) cells << months.TextMatrix(r, c);
    rows << cells.join(u'|');
  }
  EXPECT_EQ(rows,
            (QStringList{u"2024/02|選べず（買わず）|||||"_s, u"2024/03|0.0001|6|1|1,200円|600円|50.0%"_s,
                         u"2024/04|1.0|1|0|200円|0円|0.0%"_s}));
  // Every text of the tab fits its control, the new rows and columns too.
  for (vt::FlexGrid* grd : {&g, &months}) {
    const QFontMetrics fm(grd->font());
    for (int r = 0; r < grd->Rows(); ++r) {
      for (int c = 0; c < grd->Cols(); ++c)
        EXPECT_LE(fm.horizontalAdvance(grd->TextMatrix(r, c)), vt::TwipsToPixels(grd->ColWidth(c)))
            << grd->TextMatrix(r, c).toStdString();
    }
  }
  // Another threshold: the months no longer stand.
  Child<QDoubleSpinBox>(f, u"spnMinEV"_s).setValue(1.5);
  EXPECT_EQ(months.Rows(), 1);
}

// A model fitted on December, the month the combination's January weights
// are fitted on: those races are predicted too, so the figures are
// in-sample, and the learned rows say so.
TEST_F(ValueWindowTest, AModelFittedOnTheCombinationsMonthsIsInSample) {
  auto model = std::make_shared<basYosoLearn::LearnModel>(*yosotest::OneFeatureModel(u"勝率"_s, 0.3));
  model->datFrom = vt::ToSerial(2023, 12, 1);
  model->datTo = vt::ToSerial(2023, 12, 31);
  basYosoLearn::InstallModel(model);
  const qint16 savedMode = basData::intYosoMode, savedDefault = basData::intDefaultMode;
  basData::intYosoMode = basData::intDefaultMode = prediction::ModeNumber(prediction::Mode::Learned);
  frmAccount& f = Open();
  EveryTansho(f);
  Child<QCheckBox>(f, u"chkCombined"_s).setChecked(true);
  Child<QSpinBox>(f, u"spnCombinedMonths"_s).setValue(1);
  Child<QPushButton>(f, u"cmdExecute"_s).click();
  basData::intYosoMode = savedMode;
  basData::intDefaultMode = savedDefault;
  basYosoLearn::InstallModel(nullptr);
  ASSERT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  vt::FlexGrid& learn = Child<vt::FlexGrid>(f, u"grdLearn"_s);
  ASSERT_EQ(learn.Rows(), 2);
  EXPECT_EQ(learn.TextMatrix(1, 3), u"学習予想（保存したモデル、学習期間と重なる）"_s);
}

TEST_F(ValueWindowTest, ACapBelowOneTicketIsRefused) {
  frmAccount& f = Open();
  EveryTansho(f);
  Child<QSpinBox>(f, u"spnRaceCap"_s).setValue(50);
  Child<QPushButton>(f, u"cmdExecute"_s).click();
  ASSERT_FALSE(messages_.isEmpty());
  EXPECT_TRUE(messages_.back().contains(u"100円以上（0は上限なし）"_s)) << messages_.back().toStdString();
  EXPECT_EQ(f.ValueResult(), nullptr);
}

TEST_F(ValueWindowTest, TheUserMethodHasNoChancesToBetBy) {
  frmAccount& f = Open();
  EveryTansho(f);
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::User);
  testsupport::HandStoredSession();  // as the shell does when the user chooses
  Child<QPushButton>(f, u"cmdExecute"_s).click();
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Soft);
  ASSERT_FALSE(messages_.isEmpty());
  EXPECT_TRUE(messages_.back().contains(u"確率で予想する予想方法"_s)) << messages_.back().toStdString();
  EXPECT_EQ(f.ValueResult(), nullptr);
}

// Walked forward, the races the combination is fitted on are predicted by
// models fitted on as many months before their own as the window's own
// walk (as vantorel-backtest --walk-forward takes them), not on twelve.
// November has 3,024 races, December 336, January 1,344: walked forward by
// one month, January's model (fitted on December alone) has too few races,
// so no race of January is fitted on and February is predicted by the
// prediction alone; on twelve months January's model would have November
// too and February's weights would be fitted on January.
TEST(ValueWindowWalkTest, TheCombinationsModelsWalkTheWindowsMonths) {
  SettingsSandbox sandbox;  // the window keeps its period in the store
  testsupport::TestHost host;
  QStringList messages;
  frmMsgBox::SetHook([&messages](const QString& m, qint32, const QString&) {
    messages << m;
    return vbOK;
  });
  QTemporaryDir dir;
  const QString path = dir.filePath(u"Race.mdb"_s);
  walktest::WriteWinnerMonths(path, {{2023, 11, 1, 9}, {2023, 12, 1, 1}, {2024, 1, 1, 4}, {2024, 2, 1, 1}},
                              28, 12);
  yosotest::UseRaceDatabase(path);
  valuetest::WriteMarket(basData::RaceDatabase, vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 2, 29),
                         {.skill = 1.5, .noise = 0.7, .seed = 3, .payouts = true});
  const qint16 savedMode = basData::intYosoMode, savedDefault = basData::intDefaultMode;
  basData::intYosoMode = basData::intDefaultMode = prediction::ModeNumber(prediction::Mode::Learned);

  frmAccount* f = OpenAccount(QDate(2024, 2, 1), QDate(2024, 2, 29));
  ASSERT_NE(f, nullptr);
  f->findChild<QCheckBox*>(u"chkWalkForward"_s)->setChecked(true);
  f->findChild<QSpinBox*>(u"spnFitMonths"_s)->setValue(1);
  f->findChild<QCheckBox*>(u"chkValue"_s)->setChecked(true);
  f->findChild<QCheckBox*>(u"chkCombined"_s)->setChecked(true);
  f->findChild<QSpinBox*>(u"spnCombinedMonths"_s)->setValue(1);
  f->findChild<QPushButton*>(u"cmdExecute"_s)->click();
  ASSERT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
  ASSERT_NE(f->ValueResult(), nullptr);
  const std::vector<combined::Month> months = f->ValueResult()->months;
  vt::FlexGrid* grid = f->findChild<vt::FlexGrid*>(u"grdValueMonth"_s);
  const QString fitted = grid->Rows() > 1 ? grid->TextMatrix(1, 3) : QString();

  f->Unload();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  basData::intYosoMode = savedMode;
  basData::intDefaultMode = savedDefault;
  yosotest::CloseRaceDatabase();
  frmMsgBox::SetHook({});

  ASSERT_EQ(months.size(), 1u);
  EXPECT_EQ(months[0].races, 0);
  EXPECT_FALSE(months[0].weights.has_value());
  EXPECT_EQ(fitted, u"学習せず"_s);
}

}  // namespace

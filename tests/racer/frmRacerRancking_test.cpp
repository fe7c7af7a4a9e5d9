// The racer rankings window offscreen under the main window: its period
// list and first period, a run with its ranks, sorting by the header, the
// search with its highlight and beeps, the name link in both modes, the
// conditions that a term cannot take, the reversed period, no data, and the
// mark notice.
#include "racer/frmRacerRancking.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>

#include "common/basData.h"
#include "common/globals_db.h"
#include "common/viewopeners.h"
#include "platform/ui.h"
#include "racer/racerrancking.h"
#include "racerwindow.h"
#include "support/windowwatch.h"

namespace {

using namespace Qt::StringLiterals;
using racertest::RacerWindowTest;

class RanckingWindow : public RacerWindowTest {
 protected:
  void SetUp() override {
    RacerWindowTest::SetUp();
    AddRanckingRows();
    // The terms 2024前期 and 2023後期, 4001 in 2024前期.
    testing_race::AddRow(basData::RaceDatabase, u"Ｔ登録選手情報"_s,
                         {{u"年"_s, 2024}, {u"期"_s, 1}, {u"チェックコード"_s, 1}});
    testing_race::AddRow(basData::RaceDatabase, u"Ｔ登録選手情報"_s,
                         {{u"年"_s, 2023}, {u"期"_s, 2}, {u"チェックコード"_s, 1}});
    AddTerm(4001, 20241, {{u"出走回数"_s, 10}, {u"一着回数"_s, 4}, {u"勝率"_s, 700}});
    vt::SetBeepHook([this] { ++beeps_; });
    main_->resize(1400, 900);
    frmRacerRancking::ShowForm();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    vt::SetBeepHook({});
    ViewOpeners::Register(ViewOpeners::kRacerData, {});
    RacerWindowTest::TearDown();
  }
  static frmRacerRancking* Rancking() {
    return dynamic_cast<frmRacerRancking*>(ChildForm::FindByTag(u"frmRacerRancking"_s));
  }
  template <class T>
  static T* Part(const QString& name) {
    return Rancking()->findChild<T*>(name);
  }
  static vt::FlexGrid& Grid() { return *Part<vt::FlexGrid>(u"grdRancking"_s); }
  static QString Picker(int i) {
    return Part<QDateEdit>(u"dtpKikan"_s + QString::number(i))->date().toString(u"yyyy/MM/dd"_s);
  }
  static void Run(QDate from = {2024, 5, 1}, QDate to = {2024, 5, 31}) {
    Part<QDateEdit>(u"dtpKikan1"_s)->setDate(from);
    Part<QDateEdit>(u"dtpKikan2"_s)->setDate(to);
    Part<QPushButton>(u"cmdShukei"_s)->click();
  }
  static QStringList Column(int c) {
    QStringList out;
    for (int r = 1; r < Grid().Rows(); ++r) out << Grid().TextMatrix(r, c);
    return out;
  }
  static vt::OleColor Back(int row, int col) {
    Grid().Select(row, col);
    return Grid().CellBackColor();
  }
  int beeps_ = 0;
};

TEST_F(RanckingWindow, OpensOnTheLastSixMonthsRankedByTheWinRate) {
  ASSERT_NE(Rancking(), nullptr);
  EXPECT_EQ(Rancking()->windowTitle(), u"選手成績順位"_s);
  auto* list = Part<QListWidget>(u"lstShukeiKikan"_s);
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
  EXPECT_EQ(items, (QStringList{u"期間指定"_s, u"2024年前期"_s, u"2023年後期"_s}));
  EXPECT_EQ(list->currentRow(), 0);
  // No race on the clock's today (2024-06-15): the six months up to the
  // newest day held.
  EXPECT_EQ(Picker(1), u"2023/12/03"_s);
  EXPECT_EQ(Picker(2), u"2024/06/02"_s);
  EXPECT_EQ(Part<QComboBox>(u"cboRanckingData"_s)->currentText(), u"勝率"_s);
  EXPECT_EQ(Part<QComboBox>(u"cboRanckingOrder"_s)->currentText(), u"降順"_s);
  EXPECT_EQ(Grid().Rows(), 1);
}

TEST_F(RanckingWindow, ARunRanksTheRacersAndTheHeaderSortsByItsColumn) {
  Run();
  ASSERT_EQ(Grid().Rows(), 7);
  EXPECT_EQ(Column(2), (QStringList{u"4001"_s, u"4002"_s, u"4003"_s, u"4004"_s, u"4005"_s, u"4006"_s}));
  // By 勝率 the window ranks the racers of ten starts and more: these ran
  // one or two, and are listed in its order without a rank (the label
  // says so).
  EXPECT_EQ(Column(0), (QStringList{QString(), QString(), QString(), QString(), QString(), QString()}));
  EXPECT_EQ(Part<QLabel>(u"lblMinStarts"_s)->text(), u"率・平均の順位は出走10回以上の選手（未満は順位なしで後に）"_s);
  // The current column's header reverses the order; another header sorts
  // by its column in the order shown.
  racertest::ClickAt(Grid(), 0, 10);
  EXPECT_EQ(Part<QComboBox>(u"cboRanckingOrder"_s)->currentText(), u"昇順"_s);
  EXPECT_EQ(Column(2).first(), u"4005"_s);
  racertest::ClickAt(Grid(), 0, 3);
  EXPECT_EQ(Part<QComboBox>(u"cboRanckingData"_s)->currentText(), u"出走回数"_s);
  EXPECT_EQ(Column(2).first(), u"4006"_s);
  // By a count every racer has a rank.
  EXPECT_EQ(Column(0).first(), u"1"_s);
  racertest::ClickAt(Grid(), 0, 0);
  EXPECT_EQ(Part<QComboBox>(u"cboRanckingData"_s)->currentText(), u"出走回数"_s);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
}

TEST_F(RanckingWindow, TheSearchHighlightsTheRacerAtTheTopAndBeepsWhenItFindsNone) {
  // Racer 123 among forty more, so that the grid scrolls.
  testing_race::RaceRows rows(basData::RaceDatabase);
  rows.Racer(123, u"古参"_s);
  rows.Entrant(rows.Race(vt::ToSerial(2024, 5, 20), 5, 1, {{u"競走成績"_s, true}}), 1, 123,
               {{u"選手着順点"_s, 5}});
  for (int i = 0; i < 40; ++i) {
    rows.Entrant(rows.Race(vt::ToSerial(2024, 5, 3) + i / 12, 6, i % 12 + 1, {{u"競走成績"_s, true}}), 1,
                 3001 + i, {{u"選手着順点"_s, 1}});
  }
  Run();
  auto* box = Part<QLineEdit>(u"txtSearch"_s);
  auto* search = Part<QPushButton>(u"cmdSearch"_s);
  box->setText(u"0123"_s);
  search->click();
  EXPECT_EQ(box->text(), u"123"_s);
  EXPECT_EQ(beeps_, 0);
  const int row = Column(2).indexOf(u" 123"_s) + 1;
  ASSERT_GT(row, 1);
  EXPECT_EQ(Back(row, 0), racerrancking::kSearchColor);
  EXPECT_EQ(Grid().TopRow(), row);
  // A re-sort keeps the highlight on the racer.
  Part<QComboBox>(u"cboRanckingOrder"_s)->setCurrentIndex(0);
  const int moved = Column(2).indexOf(u" 123"_s) + 1;
  ASSERT_NE(moved, row);
  EXPECT_EQ(Back(moved, 0), racerrancking::kSearchColor);
  EXPECT_EQ(Back(row, 0), 0u);
  // Typing removes it at once.
  box->setText(u"12"_s);
  EXPECT_EQ(Back(moved, 0), 0u);
  // Texts that are no 16-bit number, and a number not listed, only beep.
  for (const QString& text : {u"12a"_s, u"1E10"_s, u"4999"_s}) {
    box->setText(text);
    search->click();
    EXPECT_EQ(box->text(), text);
  }
  EXPECT_EQ(beeps_, 3);
  for (int r = 1; r < Grid().Rows(); ++r) EXPECT_EQ(Back(r, 0), 0u) << r;
}

TEST_F(RanckingWindow, ANameOpensTheRacerWithThePeriodOrTheTermsFirstDay) {
  QList<ViewOpeners::OpenArgs> opened;
  ViewOpeners::Register(ViewOpeners::kRacerData, [&](const ViewOpeners::OpenArgs& a) { opened << a; });
  Run();
  racertest::MoveTo(Grid(), 5, 1);  // 4005: no name, no link
  EXPECT_EQ(Grid().MousePointer(), vt::flexDefault);
  racertest::ClickAt(Grid(), 5, 1);
  racertest::MoveTo(Grid(), 2, 2);
  EXPECT_EQ(Grid().MousePointer(), vt::flexDefault);
  racertest::MoveTo(Grid(), 2, 1);
  EXPECT_EQ(Grid().MousePointer(), vt::flexCustom);
  racertest::ClickAt(Grid(), 2, 1);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].intSenshuID, 4002);
  EXPECT_EQ(opened[0].datKikanFrom.value(), vt::ToSerial(2024, 5, 1));
  EXPECT_EQ(opened[0].datKikanTo.value(), vt::ToSerial(2024, 5, 31));

  Part<QListWidget>(u"lstShukeiKikan"_s)->setCurrentRow(1);
  EXPECT_EQ(Grid().Rows(), 1);
  EXPECT_FALSE(Part<QDateEdit>(u"dtpKikan1"_s)->isEnabled());
  EXPECT_EQ(Picker(1), u"2023/11/01"_s);
  EXPECT_EQ(Picker(2), u"2024/04/30"_s);
  Part<QPushButton>(u"cmdShukei"_s)->click();
  ASSERT_EQ(Grid().Rows(), 2);
  EXPECT_EQ(Grid().TextMatrix(1, 10), u" 7.00"_s);
  racertest::ClickAt(Grid(), 1, 1);
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(opened[1].intSenshuID, 4001);
  EXPECT_EQ(opened[1].datKikanFrom.value(), vt::ToSerial(2023, 11, 1));
  EXPECT_FALSE(opened[1].datKikanTo.hasValue());
}

TEST_F(RanckingWindow, RaceConditionsAreClearedWhenATermIsChosen) {
  frmRacerRancking& w = *Rancking();
  w.JokenRace.SetJokenList(2, 1, true);
  w.JokenRace.MakeSQL();
  w.JokenData.SetJokenText(1, 1, u"5"_s);
  w.JokenData.MakeSQL();
  vt::FlexGrid& joken = *Part<vt::FlexGrid>(u"grdJoken"_s);
  joken.AddItem(u"グレード\tＳＧ"_s);
  joken.AddItem(u"出走回数\t5回以上"_s);
  Part<QListWidget>(u"lstShukeiKikan"_s)->setCurrentRow(1);
  EXPECT_EQ(messages_, QStringList{u"集計条件の中に期別成績集計では指定できない\r\n"
                                   u"項目が含まれているので、指定をクリアします。"_s});
  EXPECT_EQ(joken.Rows(), 1);
  EXPECT_TRUE(w.JokenRace.SQL.isEmpty());
  EXPECT_TRUE(w.JokenData.SQL.isEmpty());
  EXPECT_TRUE(w.JokenData.From(1).isEmpty());
  // Back to a period: the pickers come back with the term's days.
  Part<QListWidget>(u"lstShukeiKikan"_s)->setCurrentRow(0);
  EXPECT_TRUE(Part<QDateEdit>(u"dtpKikan1"_s)->isEnabled());
  EXPECT_EQ(Picker(1), u"2023/11/01"_s);
  // From term to term: no message, the start condition stays.
  w.JokenData.SetJokenText(1, 1, u"5"_s);
  w.JokenData.MakeSQL();
  Part<QListWidget>(u"lstShukeiKikan"_s)->setCurrentRow(1);
  Part<QListWidget>(u"lstShukeiKikan"_s)->setCurrentRow(2);
  EXPECT_EQ(messages_.size(), 1);
  EXPECT_FALSE(w.JokenData.SQL.isEmpty());
}

TEST_F(RanckingWindow, ChangedConditionsEmptyTheRankingAndACancelKeepsIt) {
  Run();
  ASSERT_EQ(Grid().Rows(), 7);
  QStringList tabs;
  testsupport::WhenShown(u"frmWhere"_s, [&](QWidget* d) {
    auto* tab = d->findChild<QTabBar*>(u"tabJoken"_s);
    for (int i = 0; i < tab->count(); ++i) tabs << tab->tabText(i);
    d->findChild<QPushButton*>(u"cmdCancel"_s)->click();
  });
  Part<QPushButton>(u"cmdJoken"_s)->click();
  EXPECT_EQ(tabs, (QStringList{u"選手"_s, u"開催・レース"_s, u"集計結果"_s}));
  EXPECT_EQ(Grid().Rows(), 7);

  testsupport::WhenShown(u"frmWhere"_s, [](QWidget* d) {
    d->findChild<QCheckBox*>(u"chkText21"_s)->click();
    d->findChild<QLineEdit*>(u"txtFrom21"_s)->setText(u"1"_s);
    d->findChild<QLineEdit*>(u"txtTo21"_s)->setText(u"1"_s);
    d->findChild<QPushButton*>(u"cmdOK"_s)->click();
  });
  Part<QPushButton>(u"cmdJoken"_s)->click();
  EXPECT_EQ(Rancking()->JokenData.SQL, u"(出走回数 = 1)"_s);
  EXPECT_EQ(Grid().Rows(), 1);
  EXPECT_EQ(Part<vt::FlexGrid>(u"grdJoken"_s)->Rows(), 2);
  Part<QPushButton>(u"cmdShukei"_s)->click();
  EXPECT_EQ(Grid().Rows(), 6);  // 4006 has no start

  // In term mode the dialog offers no race conditions.
  Part<QListWidget>(u"lstShukeiKikan"_s)->setCurrentRow(1);
  tabs.clear();
  testsupport::WhenShown(u"frmWhere"_s, [&](QWidget* d) {
    auto* tab = d->findChild<QTabBar*>(u"tabJoken"_s);
    for (int i = 0; i < tab->count(); ++i) tabs << tab->tabText(i);
    d->findChild<QPushButton*>(u"cmdCancel"_s)->click();
  });
  Part<QPushButton>(u"cmdJoken"_s)->click();
  EXPECT_EQ(tabs, (QStringList{u"選手"_s, u"集計結果"_s}));
}

TEST_F(RanckingWindow, AReversedPeriodIsRefusedAndAnEmptyOneSaysSo) {
  Run({2024, 5, 1}, {2024, 4, 1});
  EXPECT_EQ(messages_, QStringList{u"期間終了日に開始日以前の日付が入力されています。"_s});
  EXPECT_EQ(QApplication::focusWidget(), Part<QDateEdit>(u"dtpKikan2"_s));
  EXPECT_EQ(Grid().Rows(), 1);
  messages_.clear();
  Run({2024, 1, 1}, {2024, 1, 31});
  EXPECT_EQ(messages_, QStringList{u"該当するデータがありません。"_s});
  EXPECT_EQ(Grid().Rows(), 1);
}

TEST_F(RanckingWindow, TheMarkNoticeRecoloursOnlyTheRacersName) {
  Run();
  ChildNotices::SendRacerDataMark(4003, 5);
  EXPECT_EQ(Back(3, 1), basData::GetMarkColor(5));
  EXPECT_EQ(Back(3, 2), 0u);
  ChildNotices::SendRacerDataMark(4003, 0);
  EXPECT_EQ(Back(3, 1), 0u);
  ChildNotices::SendRacerDataMark(4999, 5);
  ChildNotices::SendRacerDataMark(0, 5);  // the row without a name stays
  EXPECT_EQ(Back(5, 1), 0u);
}

}  // namespace

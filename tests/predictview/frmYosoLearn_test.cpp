// The dialog "学習" offscreen: the period it offers, and a fit it refuses
// with the reason shown, the dialog ready for another period.
#include "predictview/frmYosoLearn.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <random>
#include <tuple>

#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"
#include "platform/vberror.h"
#include "prediction/learn/engines.h"
#include "prediction/learn/fit.h"
#include "prediction/learn/inforce.h"
#include "prediction/learn/model.h"
#include "prediction/learn/modelfile.h"
#include "support/learnmodels.h"
#include "support/racefixture.h"
#include "support/yoso_race.h"

using namespace Qt::StringLiterals;

namespace {

class YosoLearnWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    const QString path = dir_.filePath(u"Race.mdb"_s);
    raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
    yosotest::UseRaceDatabase(path);
    testing_race::RaceRows rows(basData::RaceDatabase);
    const double day = vt::ToSerial(2024, 3, 9);
    rows.Meeting(1, 4, day - 1, 2, {{u"グレードコード"_s, 5}});
    for (int race = 1; race <= 5; ++race) {
      // The newest race day is the second; a race of the day after has no results yet.
      const qint32 id = rows.Race(day, 4, race, {{u"競走成績"_s, true}, {u"Ｒグレードコード"_s, 5}});
      std::mt19937 rng(static_cast<unsigned>(race));
      yosotest::GeneratedRace g = yosotest::GenerateRace(rng);
      for (int b = 1; b <= 6; ++b) {
        basYosoCommon::YosoSenshu& s = g.senshu[static_cast<size_t>(b - 1)];
        s.Ketsujo = false;
        s.Chakujun = b;
        rows.Entrant(id, b, 4000 + b, yosotest::EntrantFields(s));
      }
    }
    rows.Meeting(2, 5, day + 1, 1, {{u"グレードコード"_s, 5}});
    rows.Race(day + 1, 5, 1, {{u"競走成績"_s, false}, {u"Ｒグレードコード"_s, 5}});
  }
  void TearDown() override { yosotest::CloseRaceDatabase(); }

  QTemporaryDir dir_;
};

TEST_F(YosoLearnWindowTest, OffersTheYearUpToTheNewestResultsAndShowsWhyItCannotFit) {
  frmYosoLearn dlg;
  dlg.show();
  EXPECT_EQ(dlg.dtpTo()->date(), QDate(2024, 3, 9));
  EXPECT_EQ(dlg.dtpFrom()->date(), QDate(2023, 3, 10));
  EXPECT_FALSE(dlg.cmdSave()->isEnabled());
  EXPECT_FALSE(dlg.cmdStop()->isEnabled());

  QTest::mouseClick(dlg.cmdFit(), Qt::LeftButton);
  EXPECT_FALSE(dlg.cmdFit()->isEnabled());
  for (int i = 0; i < 200 && dlg.Fitting(); ++i) QTest::qWait(25);
  QTest::qWait(150);
  ASSERT_FALSE(dlg.Fitting());
  const QString status = dlg.lblStatus()->text();
  EXPECT_TRUE(status.contains(u"期間に 5 レース、最後の１か月を除くと 0 レースしか"_s))
      << status.toStdString();
  EXPECT_TRUE(status.contains(u"3000 レース以上"_s)) << status.toStdString();
  EXPECT_TRUE(dlg.cmdFit()->isEnabled());
  EXPECT_FALSE(dlg.cmdSave()->isEnabled());
  EXPECT_TRUE(dlg.dtpFrom()->isEnabled());
}

// A period with enough races: the fit runs on its thread, the window shows
// what it learned beside the soft prediction, and 保存 puts the model in
// force through its file.
// A model file copied from beside another database, refused at start: the
// dialog asks whether to take it, and takes it only on Yes.
class YosoLearnOtherDatabaseTest : public YosoLearnWindowTest, public testing::WithParamInterface<bool> {};

TEST_P(YosoLearnOtherDatabaseTest, AsksAndTakesTheModelOnlyOnYes) {
  const bool yes = GetParam();
  basYosoLearn::LearnModel other = *yosotest::OneFeatureModel(u"勝率"_s, 2.0);
  other.database = u"Other.mdb"_s;
  {
    QFile f(basYosoLearn::ModelFilePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(basYosoLearn::FormatModel(other));
  }
  EXPECT_THROW(basYosoLearn::LoadModel(), vt::VbError);
  ASSERT_FALSE(basYosoLearn::HasModel());
  QStringList asked;
  std::vector<qint32> buttons;
  frmMsgBox::SetHook([&](const QString& text, qint32 b, const QString&) {
    asked << text;
    buttons.push_back(b);
    return yes ? vbYes : vbNo;
  });
  {
    frmYosoLearn dlg;
    dlg.show();
    frmMsgBox::SetHook({});
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(u"データベース Other.mdb で学習したモデル"_s)) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(u"使用中のデータベース Race.mdb の予想に使いますか"_s))
        << asked[0].toStdString();
    EXPECT_EQ(buttons[0], vbYesNo | vbExclamation);
    EXPECT_EQ(basYosoLearn::HasModel(), yes);
    EXPECT_EQ(dlg.lblModel()->text().contains(u"なし"_s), !yes) << dlg.lblModel()->text().toStdString();
  }
  // Taken: this database's model from then on; refused: still refused.
  basYosoLearn::InstallModel(nullptr);
  if (yes) {
    basYosoLearn::LoadModel();
    ASSERT_TRUE(basYosoLearn::HasModel());
    EXPECT_EQ(basYosoLearn::CurrentModel()->database, u"Race.mdb"_s);
  } else {
    EXPECT_THROW(basYosoLearn::LoadModel(), vt::VbError);
    EXPECT_EQ(basYosoLearn::ModelFileOtherDatabase(), u"Other.mdb"_s);
  }
  basYosoLearn::InstallModel(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Answers, YosoLearnOtherDatabaseTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Yes" : "No"; });

class YosoLearnFitWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    const QString path = dir_.filePath(u"Race.mdb"_s);
    raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
    yosotest::UseRaceDatabase(path);
    saved_ = basData::strFolderData;
    basData::strFolderData = dir_.path() + u'/';
    basYosoLearn::InstallModel(nullptr);
    testing_race::RaceRows rows(basData::RaceDatabase);
    std::mt19937 rng(66);
    basData::RaceDatabase.BeginTrans();
    // Eleven days of twelve races at 24 venues in January, one day in March.
    const auto meeting = [&](qint32 kaisai, int jyo, double first, int days) {
      rows.Meeting(kaisai, jyo, first, days, {{u"グレードコード"_s, 5}});
      for (int d = 0; d < days; ++d) {
        for (int race = 1; race <= 12; ++race) {
          const qint32 id =
              rows.Race(first + d, jyo, race, {{u"競走成績"_s, true}, {u"Ｒグレードコード"_s, 5}});
          yosotest::GeneratedRace g = yosotest::GenerateRace(rng);
          // The boat with the best win rate wins, the next ones follow.
          std::array<int, 6> order = {0, 1, 2, 3, 4, 5};
          std::stable_sort(order.begin(), order.end(), [&g](int a, int b) {
            return g.senshu[static_cast<size_t>(a)].Shoritsu.valueOr(0) >
                   g.senshu[static_cast<size_t>(b)].Shoritsu.valueOr(0);
          });
          for (int place = 0; place < 6; ++place) {
            basYosoCommon::YosoSenshu& s = g.senshu[static_cast<size_t>(order[static_cast<size_t>(place)])];
            s.Ketsujo = false;
            s.Chakujun = place + 1;
          }
          for (int b = 1; b <= 6; ++b)
            rows.Entrant(id, b, 4000 + b, yosotest::EntrantFields(g.senshu[static_cast<size_t>(b - 1)]));
          // The month kept out paid: 単勝 200, ２連単 500 and ３連単 1500
          // yen, each combination the favourite (人気 1).
          if (first < vt::ToSerial(2024, 3, 1)) continue;
          const auto boat = [&order](size_t place) { return order[place] + 1; };
          for (const auto& [shoshiki, kumiban, yen] :
               {std::tuple{1, boat(0), 200}, std::tuple{21, boat(0) * 10 + boat(1), 500},
                std::tuple{31, boat(0) * 100 + boat(1) * 10 + boat(2), 1500}})
            testing_race::AddRow(basData::RaceDatabase, u"Ｔ払戻金"_s,
                                 {{u"レースＩＤ"_s, id},
                                  {u"勝式コード"_s, shoshiki},
                                  {u"点目"_s, 1},
                                  {u"的中舟券"_s, kumiban},
                                  {u"払戻金"_s, yen},
                                  {u"人気"_s, 1}});
        }
      }
    };
    for (int jyo = 1; jyo <= 24; ++jyo) {
      meeting(jyo, jyo, vt::ToSerial(2024, 1, 10), 11);
      meeting(100 + jyo, jyo, vt::ToSerial(2024, 3, 1), 1);
    }
    basData::RaceDatabase.CommitTrans();
  }
  void TearDown() override {
    basYosoLearn::InstallModel(nullptr);
    basData::strFolderData = saved_;
    yosotest::CloseRaceDatabase();
  }

  // Clicks 学習開始 and waits for the fit to end.
  // Waits for the fit begun to end, up to two minutes: the three engines'
  // fit of these races takes some ten seconds alone, three times that
  // beside the other tests.
  static void WaitForFit(frmYosoLearn& dlg) {
    for (int i = 0; i < 4800 && dlg.Fitting(); ++i) QTest::qWait(25);
    QTest::qWait(150);
  }
  static void Fit(frmYosoLearn& dlg) {
    QTest::mouseClick(dlg.cmdFit(), Qt::LeftButton);
    WaitForFit(dlg);
    ASSERT_FALSE(dlg.Fitting());
  }
  // Opens page `index` of the figures by a click on its tab.
  static void ShowPage(frmYosoLearn& dlg, int index) {
    QTabBar* bar = dlg.tabFigures()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QApplication::processEvents();
    ASSERT_EQ(dlg.tabFigures()->currentIndex(), index);
  }
  // Every cell of the grid fits its column, and every row its height.
  // Every line of every cell within its column, every row and column
  // within the grid at the dialog's size.
  static void ExpectWhole(vt::FlexGrid& grd) {
    const QFontMetrics fm(grd.font());
    int height = 0, width = 0;
    for (int c = 0; c < grd.Cols(); ++c) width += grd.ColWidth(c);
    for (int r = 0; r < grd.Rows(); ++r) {
      height += grd.RowHeight(r);
      for (int c = 0; c < grd.Cols(); ++c) {
        const QStringList cell = grd.TextMatrix(r, c).split(u"\r\n"_s);
        for (const QString& line : cell)
          EXPECT_LE(fm.horizontalAdvance(line) + 4, vt::TwipsToPixels(grd.ColWidth(c))) << line.toStdString();
        EXPECT_LE(static_cast<int>(cell.size()) * fm.height(), vt::TwipsToPixels(grd.RowHeight(r)) + 1)
            << grd.TextMatrix(r, c).toStdString();
      }
    }
    EXPECT_LE(vt::TwipsToPixels(height), grd.viewport()->height()) << grd.Rows() << " rows";
    EXPECT_LE(vt::TwipsToPixels(width), grd.viewport()->width()) << grd.Cols() << " columns";
  }

  QTemporaryDir dir_;
  QString saved_;
};

TEST_F(YosoLearnFitWindowTest, FitsShowsWhatItLearnedAndSaves) {
  frmYosoLearn dlg;
  dlg.show();
  EXPECT_EQ(dlg.lblModel()->text(),
            u"使用中のモデル: なし（データベース Race.mdb のモデルはまだありません）"_s);
  QTest::mouseClick(dlg.cmdFit(), Qt::LeftButton);
  EXPECT_TRUE(dlg.cmdStop()->isEnabled());
  WaitForFit(dlg);
  ASSERT_FALSE(dlg.Fitting());
  const QString status = dlg.lblStatus()->text();
  EXPECT_TRUE(status.contains(u"学習レース数 3456 レース（最後の１か月 288 レースで確認）"_s))
      << status.toStdString();
  // The winner is the best win rate: the learned prediction finds it nearly
  // always, by every engine, the soft one, which weighs much else, less
  // often.
  const auto percent = [&dlg](int row) { return dlg.grdHoldout()->TextMatrix(row, 1).chopped(1).toDouble(); };
  EXPECT_EQ(dlg.grdHoldout()->Rows(), 5);
  EXPECT_EQ(dlg.grdHoldout()->TextMatrix(1, 0), u"学習・線形"_s);
  EXPECT_EQ(dlg.grdHoldout()->TextMatrix(2, 0), u"学習・決定木"_s);
  EXPECT_EQ(dlg.grdHoldout()->TextMatrix(3, 0), u"学習・線形＋決定木"_s);
  EXPECT_EQ(dlg.grdHoldout()->TextMatrix(4, 0), u"ソフト予想"_s);
  // Under the table, which ◎ the column counts: the setting's, the
  // back-test's mark_hit, not its win_hit.
  const QLabel* mark = dlg.findChild<QLabel*>(u"lblHoldoutMark"_s);
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(mark->isVisible());
  EXPECT_TRUE(mark->text().startsWith(u"◎１着率の◎は予想指数"_s)) << mark->text().toStdString();
  EXPECT_TRUE(mark->text().contains(u"mark_hit"_s)) << mark->text().toStdString();
  // The trees step where the linear score slopes: on these few races they
  // come a little behind; the blend reads the month with weights fitted on
  // its other half, so it may come behind either.
  for (const auto& [row, floor] : {std::pair{1, 90.0}, std::pair{2, 85.0}, std::pair{3, 85.0}}) {
    EXPECT_GT(percent(row), floor) << dlg.grdHoldout()->TextMatrix(row, 1).toStdString();
    EXPECT_GT(percent(row), percent(4)) << dlg.grdHoldout()->TextMatrix(4, 1).toStdString();
    EXPECT_FALSE(dlg.grdHoldout()->TextMatrix(row, 2).isEmpty()) << row;
    EXPECT_LT(dlg.grdHoldout()->TextMatrix(row, 3).toDouble(), 0) << row;
  }
  // The later places apart, per engine: the second and third follow the win
  // rates too, so the actual ones given the winner read far better than the
  // twenty orders of five boats alike (log 1/20 = -3.0); the soft prediction
  // gives none.
  EXPECT_EQ(dlg.grdHoldout()->Cols(), 5);
  EXPECT_EQ(dlg.grdHoldout()->TextMatrix(0, 4), u"２・３着の\r\n対数尤度"_s);
  for (int row = 1; row <= 3; ++row) {
    const QString later = dlg.grdHoldout()->TextMatrix(row, 4);
    EXPECT_LT(later.toDouble(), 0) << row << later.toStdString();
    EXPECT_GT(later.toDouble(), -1.5) << row << later.toStdString();
  }
  // The soft prediction's cell says it has none, and the note says why.
  EXPECT_EQ(dlg.grdHoldout()->TextMatrix(4, 4), u"－"_s);
  EXPECT_TRUE(
      mark->text().contains(u"ソフト予想は２・３着の確率を出さないため、２・３着の対数尤度は「－」です。"_s))
      << mark->text().toStdString();
  // Beside the market, each prediction's row then the market's on the same
  // races. Every race of the month was paid the same: the market's rows
  // read log(100 / (yen × the kind's overround)), its favourite always came
  // in; with no boat refunded the figures with the refunds out are the
  // measured ones. On every race of the month, each engine's winner and
  // first ticket are those of the table above; the soft prediction gives
  // no orders.
  vt::FlexGrid& market = *dlg.grdMarket();
  ASSERT_EQ(market.Rows(), 9);
  ASSERT_EQ(market.Cols(), 7);
  EXPECT_EQ(market.TextMatrix(0, 5), u"３連単の\r\n対数尤度"_s);
  for (int e = 0; e < 4; ++e) {
    const int row = 2 * e + 1;
    EXPECT_EQ(market.TextMatrix(row, 0), dlg.grdHoldout()->TextMatrix(e + 1, 0)) << row;
    EXPECT_EQ(market.TextMatrix(row + 1, 0), u"　市場"_s) << row;
    // The soft prediction's winner stands only on the races where it gives
    // the winner a chance (the table above counts the others as nothing).
    if (e < 3) {
      EXPECT_EQ(market.TextMatrix(row, 1), dlg.grdHoldout()->TextMatrix(e + 1, 3)) << row;
    } else {
      EXPECT_GT(market.TextMatrix(row, 1).toDouble(), dlg.grdHoldout()->TextMatrix(e + 1, 3).toDouble());
    }
    EXPECT_EQ(market.TextMatrix(row, 2), dlg.grdHoldout()->TextMatrix(e + 1, 2)) << row;
    EXPECT_EQ(market.TextMatrix(row + 1, 1), u"-1.001"_s) << row;
    EXPECT_EQ(market.TextMatrix(row + 1, 2), u"100.0%"_s) << row;
    const bool soft = e == 3;
    for (const auto& [col, figure] : {std::pair{3, u"-1.906"_s}, std::pair{5, u"-2.999"_s}}) {
      EXPECT_EQ(market.TextMatrix(row + 1, col), soft ? u"－"_s : figure) << row << " " << col;
      EXPECT_EQ(market.TextMatrix(row + 1, col + 1), market.TextMatrix(row + 1, col)) << row << " " << col;
      EXPECT_EQ(market.TextMatrix(row, col + 1), market.TextMatrix(row, col)) << row << " " << col;
      if (soft) {
        EXPECT_EQ(market.TextMatrix(row, col), u"－"_s) << col;
      } else {
        EXPECT_LT(market.TextMatrix(row, col).toDouble(), 0) << row << " " << col;
      }
    }
  }
  // The line under it: on which races, and how the market was read.
  const QString note = dlg.lblMarket()->text();
  const QRegularExpressionMatch win =
      QRegularExpression(u"１着: 学習 288・ソフト予想 (\\d+) レース（市場は最終オッズ 0・払戻金 288）"_s)
          .match(note);
  ASSERT_TRUE(win.hasMatch()) << note.toStdString();
  EXPECT_GT(win.captured(1).toInt(), 200);
  EXPECT_LT(win.captured(1).toInt(), 288);
  EXPECT_TRUE(note.contains(
      u"３連単１点目: 学習 288・ソフト予想 288 レース（１番人気は最終オッズ 0・払戻金の人気 288。"_s))
      << note.toStdString();
  EXPECT_TRUE(note.contains(
      u"２連単: 288 レース（最終オッズ 0・払戻金 288）、３連単: 288 レース（最終オッズ 0・払戻金 288）"_s))
      << note.toStdString();
  EXPECT_TRUE(note.contains(u"うち返還あり 0。"_s)) << note.toStdString();
  // The line is whole at the dialog's default size, below the table, on
  // the page the user opens by its tab.
  ShowPage(dlg, 1);
  EXPECT_TRUE(market.isVisible());
  EXPECT_TRUE(dlg.lblMarket()->isVisible());
  EXPECT_GE(dlg.lblMarket()->geometry().top(), market.geometry().bottom());
  EXPECT_GE(dlg.lblMarket()->height(), dlg.lblMarket()->heightForWidth(dlg.lblMarket()->width()));
  // What it shows fits its controls: the cells their columns, the rows the
  // grids, the engines the choice.
  ExpectWhole(market);
  ShowPage(dlg, 0);
  ExpectWhole(*dlg.grdHoldout());
  ShowPage(dlg, 2);
  ExpectWhole(*dlg.grdCalibration());
  EXPECT_GE(dlg.lblCalibrated()->geometry().top(), dlg.grdCalibration()->geometry().bottom());
  // The dialog fits a screen of 1366 × 768 less its bars.
  EXPECT_LE(dlg.height(), 700);
  EXPECT_LE(dlg.width(), 1300);
  QComboBox& engines = *dlg.cboEngine();
  EXPECT_EQ(engines.count(), 3);
  EXPECT_EQ(engines.itemText(2), u"線形＋決定木"_s);
  QStyleOptionComboBox option;
  option.initFrom(&engines);
  const QRect field =
      engines.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &engines);
  for (int i = 0; i < engines.count(); ++i)
    EXPECT_LE(engines.fontMetrics().horizontalAdvance(engines.itemText(i)), field.width())
        << engines.itemText(i).toStdString();
  EXPECT_FALSE(basYosoLearn::HasModel());
  ASSERT_TRUE(dlg.cmdSave()->isEnabled());
  QApplication::processEvents();
  const int lineHeight = dlg.lblModel()->height();
  EXPECT_EQ(dlg.lblModelEngine()->text(), QString());
  const int fromTop = dlg.dtpFrom()->geometry().top();
  const int fitTop = dlg.cmdFit()->geometry().top();
  const int dialogWidth = dlg.width();
  QTest::mouseClick(dlg.cmdSave(), Qt::LeftButton);
  QApplication::processEvents();
  // The model now in force, and on a line of its own its engine (the linear
  // one named too) and that it has no model with the exhibition: each line
  // whole at the dialog's default width; the controls under them do not
  // move, the dialog does not widen.
  for (const QLabel* line : {dlg.lblModel(), dlg.lblModelEngine()}) {
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->width())
        << line->text().toStdString();
    EXPECT_EQ(line->toolTip(), line->text());
    EXPECT_EQ(line->height(), lineHeight);
  }
  EXPECT_EQ(dlg.lblModelEngine()->text(),
            u"予想エンジン: 線形（条件付きロジット）（展示ありのモデルなし）"_s);
  EXPECT_EQ(dlg.dtpFrom()->geometry().top(), fromTop);
  EXPECT_EQ(dlg.cmdFit()->geometry().top(), fitTop);
  EXPECT_EQ(dlg.width(), dialogWidth);
  EXPECT_TRUE(basYosoLearn::HasModel());
  basYosoLearn::InstallModel(nullptr);
  basYosoLearn::LoadModel();
  ASSERT_TRUE(basYosoLearn::HasModel());
  EXPECT_EQ(basYosoLearn::CurrentModel()->races, 3456);
  EXPECT_EQ(dlg.lblModel()->text(),
            u"使用中のモデル: データベース Race.mdb の 2023/03/02～2024/03/01 の 3456 レースで学習"_s);
}

// A model file that was refused when it was read: the dialog says so, not
// that the database has no model yet; a fit saved over it is in force.
TEST_F(YosoLearnFitWindowTest, SaysTheModelFileWasRefusedAndSavesANewOneOverIt) {
  {
    QFile f(basYosoLearn::ModelFilePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("YosoLearn\t3\nengine\ttrees\ntrees.pre.1\t1\t110\t!!!\n");
  }
  EXPECT_THROW(basYosoLearn::LoadModel(), vt::VbError);
  frmYosoLearn dlg;
  dlg.show();
  EXPECT_EQ(dlg.lblModel()->text(),
            u"使用中のモデル: なし（データベース Race.mdb のモデルファイルを読めませんでした）"_s);
  EXPECT_LE(dlg.lblModel()->fontMetrics().horizontalAdvance(dlg.lblModel()->text()), dlg.lblModel()->width());
  QTest::mouseClick(dlg.cmdFit(), Qt::LeftButton);
  WaitForFit(dlg);
  ASSERT_TRUE(dlg.cmdSave()->isEnabled());
  QTest::mouseClick(dlg.cmdSave(), Qt::LeftButton);
  basYosoLearn::InstallModel(nullptr);
  basYosoLearn::LoadModel();
  EXPECT_TRUE(basYosoLearn::HasModel());
  EXPECT_TRUE(dlg.lblModel()->text().startsWith(u"使用中のモデル: データベース Race.mdb の"_s))
      << dlg.lblModel()->text().toStdString();
}

struct EngineCase {
  const char* name;
  basYosoLearn::Engine engine;
  int index;                // in the choice 予想エンジン
  const char16_t* caption;  // the line of the model in force's engine
};
void PrintTo(const EngineCase& c, std::ostream* os) { *os << c.name; }

class YosoLearnEngineTest : public YosoLearnFitWindowTest, public testing::WithParamInterface<EngineCase> {};

// The engine chosen after the fit is the one saved and put in force; the
// calibration shown follows the choice.
TEST_P(YosoLearnEngineTest, SavesTheEngineChosen) {
  frmYosoLearn dlg;
  dlg.show();
  EXPECT_EQ(dlg.cboEngine()->currentIndex(), 0);
  Fit(dlg);
  // The three engines fitted on the same races apart from the window.
  struct Quiet final : basYosoLearn::FitProgress {
    void Step(int, int) override {}
    bool Cancelled() override { return false; }
  } quiet;
  basYosoLearn::EngineFits fits;
  basYosoLearn::FitEngines(
      *basYosoLearn::ReadFitData({vt::ToSerial(dlg.dtpFrom()->date()), vt::ToSerial(dlg.dtpTo()->date())},
                                 quiet),
      quiet, fits);
  // The tenths before the calibration of the chances, then after it, and
  // the line of what it does to the log-likelihoods.
  const auto calibration = [](const basYosoLearn::FitReport& r) {
    QStringList cells;
    for (const basYosoLearn::CalibrationRow& c : r.calibration)
      cells << QString::number(c.predicted, 'f', 3) + u'|' + QString::number(c.observed, 'f', 3);
    for (const basYosoLearn::CalibrationRow& c : r.calibrated.after)
      cells << QString::number(c.predicted, 'f', 3) + u'|' + QString::number(c.observed, 'f', 3);
    cells << frmYosoLearn::CalibratedNote(r.calibrated);
    return cells;
  };
  const auto shown = [&dlg] {
    QStringList cells;
    for (int c = 1; c <= 4; c += 3) {
      for (int r = 1; r <= 10; ++r)
        cells << dlg.grdCalibration()->TextMatrix(r, c) + u'|' + dlg.grdCalibration()->TextMatrix(r, c + 1);
    }
    cells << dlg.lblCalibrated()->text();
    return cells;
  };
  EXPECT_TRUE(fits.reports[static_cast<size_t>(GetParam().index)].calibrated.after.size() == 10u);
  EXPECT_TRUE(dlg.lblCalibrated()->text().contains(u"3連単の対数尤度"_s))
      << dlg.lblCalibrated()->text().toStdString();
  EXPECT_EQ(shown(), calibration(fits.reports[0]));
  // Chosen from the keyboard, as the user does.
  dlg.cboEngine()->setFocus();
  for (int i = 0; i < GetParam().index; ++i) QTest::keyClick(dlg.cboEngine(), Qt::Key_Down);
  ASSERT_EQ(dlg.cboEngine()->currentIndex(), GetParam().index);
  EXPECT_EQ(shown(), calibration(fits.reports[static_cast<size_t>(GetParam().index)]));
  ASSERT_TRUE(dlg.cmdSave()->isEnabled());
  QTest::mouseClick(dlg.cmdSave(), Qt::LeftButton);
  // The file holds the engine chosen, with the figures of its row.
  QFile file(basYosoLearn::ModelFilePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const basYosoLearn::LearnModel saved = basYosoLearn::ParseModel(file.readAll());
  EXPECT_EQ(saved.EngineKind(), GetParam().engine);
  const int row = GetParam().index + 1;
  EXPECT_EQ(QString::number(100 * saved.holdoutWinHit, 'f', 1) + u'%', dlg.grdHoldout()->TextMatrix(row, 1));
  EXPECT_EQ(QString::number(saved.holdoutLogLikelihood, 'f', 3), dlg.grdHoldout()->TextMatrix(row, 3));
  ASSERT_TRUE(basYosoLearn::HasModel());
  EXPECT_EQ(basYosoLearn::CurrentModel()->EngineKind(), GetParam().engine);
  basYosoLearn::InstallModel(nullptr);
  basYosoLearn::LoadModel();
  ASSERT_TRUE(basYosoLearn::HasModel());
  EXPECT_EQ(basYosoLearn::CurrentModel()->EngineKind(), GetParam().engine);
  const QString caption = QString::fromUtf16(GetParam().caption);
  EXPECT_EQ(dlg.lblModelEngine()->text().section(u'（', 0, 0), caption)
      << dlg.lblModelEngine()->text().toStdString();
  // Opened again, the dialog offers the engine of the model in force and
  // names it in a line that fits.
  frmYosoLearn again;
  again.show();
  EXPECT_EQ(again.cboEngine()->currentIndex(), GetParam().index);
  EXPECT_EQ(again.lblModelEngine()->text().section(u'（', 0, 0), caption)
      << again.lblModelEngine()->text().toStdString();
  EXPECT_LE(again.lblModelEngine()->fontMetrics().horizontalAdvance(again.lblModelEngine()->text()),
            again.lblModelEngine()->width());
}

INSTANTIATE_TEST_SUITE_P(
    Engines, YosoLearnEngineTest,
    testing::Values(EngineCase{"trees", basYosoLearn::Engine::Trees, 1, u"予想エンジン: 決定木"},
                    EngineCase{"blend", basYosoLearn::Engine::Blend, 2, u"予想エンジン: 線形＋決定木"}),
    [](const testing::TestParamInfo<EngineCase>& i) { return std::string(i.param.name); });

// After the fit the dialog proposes the engine whose figure of the month
// kept out leads the engine in force's (without one, the engine chosen when
// the fit began) by more than the margin, naming both with their figures,
// else says it keeps the current one. Nothing changes by itself: the choice
// stays until 提案を選ぶ is clicked, and the model in force until 保存.
struct ProposalCase {
  const char* name;
  int inForce;  // the engine of the model in force (an index of the choice), -1 none
  // The engine proposed: on these races the trees lead the linear engine by
  // more than the margin, and the blend, which holds them, by less.
  int proposed;
};
void PrintTo(const ProposalCase& c, std::ostream* os) { *os << c.name; }

class YosoLearnProposalTest : public YosoLearnFitWindowTest,
                              public testing::WithParamInterface<ProposalCase> {};

TEST_P(YosoLearnProposalTest, ProposesTheBestByMoreThanTheMarginAndTheUserDecides) {
  const ProposalCase& c = GetParam();
  if (c.inForce >= 0) {
    // A model of that engine fitted and saved, as the user does.
    frmYosoLearn first;
    first.show();
    first.cboEngine()->setCurrentIndex(c.inForce);
    Fit(first);
    ASSERT_TRUE(first.cmdSave()->isEnabled());
    QTest::mouseClick(first.cmdSave(), Qt::LeftButton);
    ASSERT_TRUE(basYosoLearn::HasModel());
  }
  const std::shared_ptr<const basYosoLearn::LearnModel> before = basYosoLearn::CurrentModel();
  frmYosoLearn dlg;
  dlg.show();
  const int current = std::max(0, c.inForce);
  EXPECT_EQ(dlg.cboEngine()->currentIndex(), current);
  EXPECT_TRUE(dlg.lblProposal()->text().isEmpty());
  EXPECT_FALSE(dlg.cmdPropose()->isEnabled());
  Fit(dlg);
  const QString text = dlg.lblProposal()->text();
  // Each engine by the name of its row of the table ("学習・線形" and so on).
  const auto caption = [&dlg](int e) -> QString {
    return u"「"_s + dlg.grdHoldout()->TextMatrix(e + 1, 0).mid(3) + u"」"_s;
  };
  const auto figure = [&dlg](int e) { return dlg.grdHoldout()->TextMatrix(e + 1, 3); };
  EXPECT_TRUE(dlg.lblProposal()->isVisible());
  // The choice and the model in force as they were.
  EXPECT_EQ(dlg.cboEngine()->currentIndex(), current);
  EXPECT_EQ(basYosoLearn::CurrentModel(), before);
  const QString who = (c.inForce >= 0 ? u"使用中の"_s : u"選択していた"_s) + caption(current);
  if (c.proposed == current) {
    EXPECT_TRUE(text.startsWith(u"提案: "_s + who + u"のまま。"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"（"_s + figure(current) + u"）"_s)) << text.toStdString();
    EXPECT_FALSE(dlg.cmdPropose()->isEnabled());
    return;
  }
  // The engine proposed and the current one, each with its figure as the
  // table shows it, and the lead beyond the margin.
  EXPECT_TRUE(text.startsWith(u"提案: "_s + caption(c.proposed) + u"。最後の１か月の対数尤度 "_s +
                              figure(c.proposed) + u" が"_s + who + u"の "_s + figure(current) + u" を "_s))
      << text.toStdString();
  EXPECT_GT(figure(c.proposed).toDouble() - figure(current).toDouble(), basYosoLearn::kProposeMargin);
  ASSERT_TRUE(dlg.cmdPropose()->isEnabled());
  QTest::mouseClick(dlg.cmdPropose(), Qt::LeftButton);
  EXPECT_EQ(dlg.cboEngine()->currentIndex(), c.proposed);
  EXPECT_FALSE(dlg.cmdPropose()->isEnabled());
  EXPECT_EQ(basYosoLearn::CurrentModel(), before);
  // Chosen back by the user, the proposal can be taken again.
  dlg.cboEngine()->setCurrentIndex(current);
  EXPECT_TRUE(dlg.cmdPropose()->isEnabled());
  QTest::mouseClick(dlg.cmdPropose(), Qt::LeftButton);
  // Saved, the engine proposed is in force.
  QTest::mouseClick(dlg.cmdSave(), Qt::LeftButton);
  ASSERT_TRUE(basYosoLearn::HasModel());
  EXPECT_EQ(basYosoLearn::CurrentModel()->EngineKind(),
            basYosoLearn::OfferedEngines()[static_cast<size_t>(c.proposed)]);
}

INSTANTIATE_TEST_SUITE_P(Cases, YosoLearnProposalTest,
                         testing::Values(ProposalCase{"none", -1, 1}, ProposalCase{"linear", 0, 1},
                                         ProposalCase{"blend", 2, 2}, ProposalCase{"trees", 1, 1}),
                         [](const testing::TestParamInfo<ProposalCase>& i) {
                           return std::string(i.param.name);
                         });

// The bar only goes forward, on one scale from the reading of the races
// through the three engines' fits.
TEST_F(YosoLearnFitWindowTest, ItsProgressOnlyGoesForward) {
  frmYosoLearn dlg;
  dlg.show();
  auto* bar = dlg.findChild<QProgressBar*>();
  ASSERT_NE(bar, nullptr);
  // Each value the bar took from its start, with its maximum.
  std::vector<std::pair<int, int>> shown;
  QObject::connect(bar, &QProgressBar::valueChanged, &dlg, [&](int value) {
    if (value > 0) shown.emplace_back(value, bar->maximum());
  });
  QTest::mouseClick(dlg.cmdFit(), Qt::LeftButton);
  WaitForFit(dlg);
  ASSERT_FALSE(dlg.Fitting());
  ASSERT_GE(shown.size(), 3u);
  const auto share = [](const std::pair<int, int>& s) { return static_cast<double>(s.first) / s.second; };
  for (size_t i = 1; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].second, shown[0].second) << "one scale: " << shown[i].first << "/" << shown[i].second;
    EXPECT_GE(share(shown[i]), share(shown[i - 1])) << shown[i - 1].first << "/" << shown[i - 1].second
                                                    << " then " << shown[i].first << "/" << shown[i].second;
  }
  EXPECT_EQ(shown.back().first, shown.back().second);
}

struct CloseCase {
  const char* name;
  void (*close)(frmYosoLearn&);
};
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class YosoLearnCloseTest : public YosoLearnFitWindowTest, public testing::WithParamInterface<CloseCase> {};

// Closing the window while the races are read (its events run at the
// reading's first step) stops the reading: the window stays (modal, the
// settings beneath out of reach) until it has stopped, then closes; no fit
// follows and nothing is saved.
TEST_P(YosoLearnCloseTest, ClosingWhileReadingStopsTheReadAndSavesNothing) {
  frmYosoLearn dlg;
  dlg.setModal(true);
  dlg.show();
  bool reading = false, stayed = false;
  QTimer::singleShot(0, &dlg, [&] {
    reading = dlg.Reading();
    GetParam().close(dlg);
    stayed = dlg.isVisible();
  });
  QTest::mouseClick(dlg.cmdFit(), Qt::LeftButton);
  // The click's handler has returned: the reading has stopped.
  EXPECT_TRUE(reading);
  EXPECT_TRUE(stayed);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_FALSE(dlg.Reading());
  EXPECT_FALSE(dlg.Fitting());
  QTest::qWait(200);
  EXPECT_FALSE(dlg.Fitting());
  EXPECT_FALSE(basYosoLearn::HasModel());
  EXPECT_FALSE(QFileInfo::exists(basYosoLearn::ModelFilePath()));
}

// Closed while the fit runs on its thread: the fit stops, the window closes
// once it has, and nothing is saved.
TEST_P(YosoLearnCloseTest, ClosingWhileFittingStopsTheFitAndSavesNothing) {
  frmYosoLearn dlg;
  dlg.setModal(true);
  dlg.show();
  QTest::mouseClick(dlg.cmdFit(), Qt::LeftButton);
  ASSERT_TRUE(dlg.Fitting());
  GetParam().close(dlg);
  EXPECT_FALSE(dlg.Fitting());
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_FALSE(basYosoLearn::HasModel());
  EXPECT_FALSE(QFileInfo::exists(basYosoLearn::ModelFilePath()));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, YosoLearnCloseTest,
    testing::Values(CloseCase{"Esc", [](frmYosoLearn& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
                    CloseCase{"the title bar's close", [](frmYosoLearn& d) { d.close(); }},
                    CloseCase{"閉じる",
                              [](frmYosoLearn& d) { QTest::mouseClick(d.cmdClose(), Qt::LeftButton); }}),
    [](const testing::TestParamInfo<CloseCase>& i) { return std::to_string(i.index); });

}  // namespace

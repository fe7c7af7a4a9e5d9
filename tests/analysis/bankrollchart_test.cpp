// The back-test's pictures from a small fixture of two strategies and four
// odds bands: the lines and bars drawn (read back from the charts), the
// images saved through the file dialog as PNG, a failed save reported, and
// empty figures drawn with their explanation.

#include "analysis/bankrollchart.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <set>

#include "common/clsCommonDlg.h"
#include "common/frmMsgBox.h"
#include "platform/dayserial.h"
#include "support/settings_sandbox.h"

namespace {

using namespace Qt::StringLiterals;
using bankrollchart::BankrollChart;
using bankrollchart::BankrollSeries;
using bankrollchart::OddsBandFigure;

const double kDay1 = vt::ToSerial(2024, 5, 1);
const double kDay2 = vt::ToSerial(2024, 5, 2);
const double kDay3 = vt::ToSerial(2024, 5, 4);

std::vector<BankrollSeries> Strategies() {
  return {{u"期待値買い"_s, {{kDay1, 1200, 0, 98800}, {kDay2, 800, 3500, 101500}, {kDay3, 0, 0, 101500}}},
          {u"期待値買い (ケリー)"_s, {{kDay1, 3000, 4500, 101500}, {kDay3, 2000, 0, 99500}}}};
}

std::vector<OddsBandFigure> SampleBands() {
  return {{u"1.0～2.0倍"_s, 5000, 4100},
          {u"2.0～5.0倍"_s, 3000, 1234},  // 41.133..%
          {u"5.0～10.0倍"_s, 0, 0},       // nothing bet: no 回収率
          {u"100倍～"_s, 2000, 25010}};   // 1250.5 % rounds up
}

class BankrollChartTest : public testing::Test {
 protected:
  BankrollChartTest() {
    frmMsgBox::SetHook([this](const QString& m, qint32, const QString&) {
      messages << m;
      return 1;
    });
    chart.resize(800, 900);
  }
  ~BankrollChartTest() override {
    clsCommonDlg::SetHook({});
    frmMsgBox::SetHook({});
  }

  // Clicks the button and answers the file dialog with `path`.
  void SaveThrough(const QString& button, const QString& path) {
    clsCommonDlg::SetHook([&](QFileDialog& dlg) {
      titles << dlg.windowTitle();
      filters << dlg.nameFilters().join(u'|');
      names << dlg.findChild<QLineEdit*>(u"fileNameEdit"_s)->text();
      if (path.isEmpty()) {
        dlg.reject();
        return;
      }
      dlg.selectFile(path);
      static_cast<QDialog&>(dlg).accept();
    });
    QPushButton* cmd = chart.findChild<QPushButton*>(button);
    ASSERT_NE(cmd, nullptr) << button.toStdString();
    EXPECT_EQ(cmd->text(), u"画像として保存..."_s);
    QTest::mouseClick(cmd, Qt::LeftButton);
  }

  SettingsSandbox sandbox;
  QTemporaryDir dir;
  BankrollChart chart;
  QStringList messages, titles, filters, names;
};

TEST_F(BankrollChartTest, DrawsABankrollLineAndADashedCumulativeStakeLinePerStrategy) {
  chart.SetBankroll(Strategies());
  const std::vector<vt::ChartLine> lines = chart.BankrollView()->Lines();
  ASSERT_EQ(lines.size(), 4U);
  EXPECT_EQ(lines[0].name, u"期待値買い"_s);
  EXPECT_EQ(lines[1].name, u"期待値買い 購入額累計"_s);
  EXPECT_EQ(lines[2].name, u"期待値買い (ケリー)"_s);
  EXPECT_EQ(lines[3].name, u"期待値買い (ケリー) 購入額累計"_s);
  EXPECT_EQ(lines[0].points, (std::vector<QPointF>{{kDay1, 98800}, {kDay2, 101500}, {kDay3, 101500}}));
  EXPECT_EQ(lines[1].points, (std::vector<QPointF>{{kDay1, 1200}, {kDay2, 2000}, {kDay3, 2000}}));
  EXPECT_EQ(lines[2].points, (std::vector<QPointF>{{kDay1, 101500}, {kDay3, 99500}}));
  EXPECT_EQ(lines[3].points, (std::vector<QPointF>{{kDay1, 3000}, {kDay3, 5000}}));
  // The stake lines dashed; every line in a colour of its own, for the
  // legend shows a line by its colour alone.
  EXPECT_FALSE(lines[0].dashed);
  EXPECT_TRUE(lines[1].dashed);
  EXPECT_FALSE(lines[2].dashed);
  EXPECT_TRUE(lines[3].dashed);
  std::set<vt::OleColor> colours;
  for (const vt::ChartLine& l : lines) colours.insert(l.color);
  EXPECT_EQ(colours.size(), lines.size());
  EXPECT_TRUE(chart.BankrollView()->DayAxis());
  EXPECT_EQ(chart.BankrollView()->XAxisTitle(), u"日付"_s);
  EXPECT_EQ(chart.BankrollView()->YAxisTitle(), u"金額 (円)"_s);
  EXPECT_EQ(chart.BankrollView()->Title(), u"資金の推移"_s);
  EXPECT_EQ(chart.BankrollView()->ShownEmptyText(), QString());
}

TEST_F(BankrollChartTest, DrawsTheBankrollAtTheStartAsALabelledLevel) {
  std::vector<BankrollSeries> one = {Strategies().front()};
  one[0].start = 100000;
  chart.SetBankroll(one);
  std::vector<vt::ChartLine> lines = chart.BankrollView()->Lines();
  ASSERT_EQ(lines.size(), 3U);
  // Over the days drawn, at the start's level, in a colour of its own.
  EXPECT_EQ(lines[2].name, u"初期資金 100,000円"_s);
  EXPECT_EQ(lines[2].points, (std::vector<QPointF>{{kDay1, 100000}, {kDay3, 100000}}));
  EXPECT_NE(lines[2].color, lines[0].color);
  EXPECT_NE(lines[2].color, lines[1].color);
  // Beside another strategy each level names its strategy; none without a
  // start.
  std::vector<BankrollSeries> two = Strategies();
  two[1].start = 1234567;
  chart.SetBankroll(two);
  lines = chart.BankrollView()->Lines();
  ASSERT_EQ(lines.size(), 5U);
  EXPECT_EQ(lines[4].name, u"期待値買い (ケリー) 初期資金 1,234,567円"_s);
}

TEST_F(BankrollChartTest, DrawsTheReturnOfEachBandBetAsABarInPercent) {
  chart.SetBands(SampleBands());
  const std::vector<vt::ChartBar> bars = chart.BandView()->Bars();
  ASSERT_EQ(bars.size(), 3U);
  EXPECT_EQ(bars[0].category, u"1.0～2.0倍"_s);
  EXPECT_DOUBLE_EQ(bars[0].value, 82.0);
  EXPECT_EQ(bars[1].category, u"2.0～5.0倍"_s);
  EXPECT_DOUBLE_EQ(bars[1].value, 41.1);
  EXPECT_EQ(bars[2].category, u"100倍～"_s);
  EXPECT_DOUBLE_EQ(bars[2].value, 1250.5);
  EXPECT_EQ(chart.BandView()->BarSetName(), u"回収率"_s);
  EXPECT_TRUE(chart.BandView()->ValueLabels());
  // Break-even marked across the bars.
  EXPECT_EQ(chart.BandView()->ReferenceLine(), 100.0);
  EXPECT_EQ(chart.BandView()->XAxisTitle(), u"オッズ帯"_s);
  EXPECT_EQ(chart.BandView()->YAxisTitle(), u"回収率 (%)"_s);
  EXPECT_EQ(chart.BandView()->Title(), u"オッズ帯別の回収率"_s);
}

TEST_F(BankrollChartTest, EachChartIsSavedAsAPngImageThroughTheFileDialog) {
  chart.SetBankroll(Strategies());
  chart.SetBands(SampleBands());
  chart.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));

  const QString bankroll = dir.filePath(u"資金.png"_s);
  SaveThrough(u"cmdSaveBankroll"_s, bankroll);
  QImage image;
  ASSERT_TRUE(image.load(bankroll, "PNG"));
  EXPECT_EQ(image.size(), BankrollChart::ImageSize(*chart.BankrollView()));
  EXPECT_EQ(image.size(), chart.BankrollView()->size().expandedTo(BankrollChart::kMinImageSize));

  const QString bands = dir.filePath(u"帯.png"_s);
  SaveThrough(u"cmdSaveBand"_s, bands);
  ASSERT_TRUE(image.load(bands, "PNG"));
  EXPECT_EQ(image.size(), BankrollChart::ImageSize(*chart.BandView()));

  EXPECT_EQ(titles, (QStringList{u"画像として保存"_s, u"画像として保存"_s}));
  // The dialog's filter: the description shown, then its pattern.
  EXPECT_EQ(filters, (QStringList{u"PNG 画像 (*.png) (*.png)"_s, u"PNG 画像 (*.png) (*.png)"_s}));
  EXPECT_EQ(names, (QStringList{u"資金の推移"_s, u"オッズ帯別の回収率"_s}));
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(BankrollChartTest, ACancelledDialogSavesNothingAndAFailedSaveIsReported) {
  chart.SetBankroll(Strategies());
  SaveThrough(u"cmdSaveBankroll"_s, QString());
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
  EXPECT_TRUE(messages.isEmpty());

  // A folder that was removed between the dialog and the writing.
  const QString path = dir.filePath(u"gone/x.png"_s);
  QDir(dir.path()).mkdir(u"gone"_s);
  clsCommonDlg::SetHook([&](QFileDialog& dlg) {
    dlg.selectFile(path);
    QDir(dir.filePath(u"gone"_s)).removeRecursively();
    static_cast<QDialog&>(dlg).accept();
  });
  QTest::mouseClick(chart.findChild<QPushButton*>(u"cmdSaveBankroll"_s), Qt::LeftButton);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(u'\'' + path + u"' に書き込めません。"_s)) << messages[0].toStdString();
  EXPECT_FALSE(QFile::exists(path));
}

// A back-test without days or bets: both charts say so instead of drawing,
// and can still be saved.
TEST_F(BankrollChartTest, EmptyFiguresShowTheirExplanation) {
  EXPECT_EQ(chart.BankrollView()->ShownEmptyText(), bankrollchart::EmptyText());
  EXPECT_EQ(chart.BandView()->ShownEmptyText(), bankrollchart::EmptyText());
  chart.SetBankroll({{u"期待値買い"_s, {}}});
  chart.SetBands({{u"1.0～2.0倍"_s, 0, 0}});
  chart.show();
  EXPECT_EQ(chart.BankrollView()->ShownEmptyText(), u"表示するデータがありません。"_s);
  EXPECT_EQ(chart.BandView()->ShownEmptyText(), u"表示するデータがありません。"_s);
  EXPECT_TRUE(chart.BandView()->Bars().empty());

  const QString path = dir.filePath(u"empty.png"_s);
  SaveThrough(u"cmdSaveBand"_s, path);
  QImage image;
  ASSERT_TRUE(image.load(path, "PNG"));
  EXPECT_EQ(image.size(), BankrollChart::ImageSize(*chart.BandView()));

  // Figures after the empty ones draw again.
  chart.SetBankroll(Strategies());
  EXPECT_EQ(chart.BankrollView()->ShownEmptyText(), QString());
  EXPECT_EQ(chart.BankrollView()->Lines().size(), 4U);
}

}  // namespace

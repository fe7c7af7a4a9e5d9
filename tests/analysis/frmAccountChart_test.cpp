// The back-test window's tab "資金の推移" on the offscreen platform with the
// program's fonts: at the window's size and maximised, each chart shows its
// title, axis titles, every axis label and legend entry whole (nothing cut
// to "…" nor reaching past the chart), and the charts grow with the window.
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QMdiSubWindow>
#include <QSet>
#include <QTabBar>
#include <ostream>

#include "analysis/bankrollchart.h"
#include "analysis/frmAccount.h"
#include "common/frmMsgBox.h"
#include "platform/chart.h"
#include "platform/dayserial.h"
#include "support/settings_sandbox.h"
#include "support/testhost.h"
#include "yoso_fixture.h"

namespace {

using namespace testing_yoso;

// A text the chart's scene shows and where, in the view's coordinates.
struct ShownText {
  QString text;
  QRect rect;
};

std::vector<ShownText> Shown(vt::ChartBase& chart) {
  auto* view = chart.findChild<QChartView*>(u"chartView"_s);
  std::vector<ShownText> shown;
  if (view == nullptr) return shown;
  for (QGraphicsItem* item : view->scene()->items()) {
    if (!item->isVisible()) continue;
    QString text;
    if (auto* t = dynamic_cast<QGraphicsTextItem*>(item)) {
      text = t->toPlainText();
    } else if (auto* s = dynamic_cast<QGraphicsSimpleTextItem*>(item)) {
      text = s->text();
    } else {
      continue;
    }
    if (text.isEmpty()) continue;
    shown.push_back({text, view->mapFromScene(item->sceneBoundingRect()).boundingRect()});
  }
  return shown;
}

// A season of value bets in the millions and every odds band.
std::vector<bankrollchart::BankrollSeries> Season() {
  bankrollchart::BankrollSeries s{u"期待値買い"_s, {}};
  const double from = vt::ToSerial(2024, 2, 1);
  qint64 bankroll = 1000000;
  for (int d = 0; d < 120; ++d) {
    bankroll += (d % 3 == 0 ? 180000 : -60000) + d * 1000;
    s.days.push_back({from + d, 80000, 0, bankroll});
  }
  s.start = 1000000;
  return {s};
}

std::vector<bankrollchart::OddsBandFigure> ChartBands() {
  return {{u"1～2倍"_s, 500000, 410000}, {u"2～5倍"_s, 300000, 281000},  {u"5～10倍"_s, 200000, 233000},
          {u"10～20倍"_s, 90000, 40000}, {u"20～50倍"_s, 60000, 151000}, {u"50～100倍"_s, 30000, 0},
          {u"100倍～"_s, 10000, 125000}};
}

struct ChartSize {
  const char* label;
  bool maximised;
};
void PrintTo(const ChartSize& c, std::ostream* os) { *os << c.label; }

class ChartTabTest : public RaceSetTest, public testing::WithParamInterface<ChartSize> {
 protected:
  ChartTabTest() {
    frmMsgBox::SetHook([this](const QString& m, qint32, const QString&) {
      messages_ << m;
      return vbOK;
    });
  }
  ~ChartTabTest() override {
    for (ChildForm* f : ChildForm::Forms()) f->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmMsgBox::SetHook({});
  }

  // Every text of the chart whole and inside it, and each of `whole` shown.
  static void ExpectAllFit(vt::ChartBase& chart, const QStringList& whole) {
    SCOPED_TRACE(chart.Title().toStdString());
    const std::vector<ShownText> shown = Shown(chart);
    QStringList texts;
    const QRect inside = chart.findChild<QChartView*>(u"chartView"_s)->viewport()->rect();
    for (const ShownText& t : shown) {
      texts << t.text;
      EXPECT_FALSE(t.text.endsWith(u"..."_s) || t.text.contains(u'…')) << t.text.toStdString();
      EXPECT_TRUE(inside.contains(t.rect)) << t.text.toStdString() << " at " << t.rect.x() << ","
                                           << t.rect.y() << " " << t.rect.width() << "x" << t.rect.height();
    }
    for (const QString& w : whole)
      EXPECT_TRUE(texts.contains(w)) << w.toStdString() << " in " << texts.join(u'|').toStdString();
    // The axes have their labels: at least the two ends of each.
    EXPECT_GE(texts.size(), whole.size() + 4) << texts.join(u'|').toStdString();
  }

  // The window keeps its period in the settings store: a store of the test's own.
  SettingsSandbox sandbox_;
  testsupport::TestHost host_;
  QStringList messages_;
};

TEST_P(ChartTabTest, EveryTextOfTheChartsShowsWholeAndTheChartsGrowWithTheWindow) {
  frmAccount::ShowForm();
  auto* f = dynamic_cast<frmAccount*>(ChildForm::FindByTag(u"frmAccount"_s));
  ASSERT_NE(f, nullptr);
  f->findChild<QTabBar*>(u"tabResult"_s)->setCurrentIndex(4);
  auto* chart = f->findChild<bankrollchart::BankrollChart*>(u"chtValue"_s);
  ASSERT_NE(chart, nullptr);
  chart->SetBankroll(Season());
  chart->SetBands(ChartBands());
  QCoreApplication::processEvents();
  const QSize before = chart->BankrollView()->size();
  if (GetParam().maximised) {
    // On a full-HD desktop.
    host_.resize(1920, 1040);
    f->SubWindow()->showMaximized();
    QCoreApplication::processEvents();
    // The charts take the room the window gained.
    EXPECT_GT(chart->BankrollView()->width(), before.width());
    EXPECT_GT(chart->BankrollView()->height(), before.height());
  }
  // The chart is within the window.
  const QRect inWindow(chart->mapTo(f, QPoint(0, 0)), chart->size());
  EXPECT_TRUE(f->rect().contains(inWindow));

  ExpectAllFit(*chart->BankrollView(), {u"資金の推移"_s, u"日付"_s, u"金額 (円)"_s, u"期待値買い"_s,
                                        u"期待値買い 購入額累計"_s, u"初期資金 1,000,000円"_s});
  // The legend tells the three lines apart by their marks' colours.
  QChart* bankroll = chart->BankrollView()->findChild<QChartView*>(u"chartView"_s)->chart();
  QSet<QRgb> marks;
  for (QLegendMarker* m : bankroll->legend()->markers()) marks.insert(m->brush().color().rgb());
  EXPECT_EQ(marks.size(), 3) << "legend entries " << bankroll->legend()->markers().size();
  QStringList band = {u"オッズ帯別の回収率"_s, u"オッズ帯"_s, u"回収率 (%)"_s, u"回収率"_s, u"回収率 100%"_s};
  for (const auto& b : ChartBands()) band << b.band;
  ExpectAllFit(*chart->BandView(), band);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sizes, ChartTabTest,
                         testing::Values(ChartSize{"at the window's size", false},
                                         ChartSize{"maximised", true}));

}  // namespace

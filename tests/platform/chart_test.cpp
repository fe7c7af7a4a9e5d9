// The line and bar charts: what they draw read back from the charts' own
// series (values, dash, colours, categories), the text shown in place of an
// empty chart, and the rendering into an image and a PNG file of a given
// size without the chart on screen.

#include "platform/chart.h"

#include <gtest/gtest.h>

#include <QChart>
#include <QChartView>
#include <QColor>
#include <QCoreApplication>
#include <QDateTimeAxis>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <array>

#include "platform/dayserial.h"
#include "platform/vberror.h"

namespace {

using namespace Qt::StringLiterals;

std::vector<vt::ChartLine> TwoLines() {
  const double d1 = vt::ToSerial(2024, 3, 30);
  const double d2 = vt::ToSerial(2024, 3, 31);  // summer time starts in Europe that night
  const double d3 = vt::ToSerial(2024, 4, 2);
  return {{u"残高"_s, {{d1, 99000}, {d2, 101500}, {d3, 97000}}, vt::Rgb(0, 0, 192), false},
          {u"残高 購入額累計"_s, {{d1, 1000}, {d2, 2500}, {d3, 7000}}, vt::Rgb(0, 0, 192), true}};
}

TEST(LineChart, DrawsEachLineWithItsPointsColourAndDashOnADayAxis) {
  vt::LineChart chart;
  chart.SetDayAxis(true);
  chart.SetEmptyText(u"表示するデータがありません。"_s);
  chart.SetLines(TwoLines());
  const std::vector<vt::ChartLine> want = TwoLines();
  const std::vector<vt::ChartLine> got = chart.Lines();
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].name, want[i].name);
    EXPECT_EQ(got[i].dashed, want[i].dashed);
    EXPECT_EQ(got[i].color, want[i].color);
    ASSERT_EQ(got[i].points.size(), want[i].points.size());
    for (size_t p = 0; p < want[i].points.size(); ++p) {
      EXPECT_EQ(got[i].points[p], want[i].points[p]) << p;
    }
  }
  EXPECT_EQ(chart.ShownEmptyText(), QString());

  // Plain numbers stay as they are.
  chart.SetDayAxis(false);
  chart.SetLines({{u"x"_s, {{0.5, -3}, {2.25, 4}}, 0, false}});
  ASSERT_EQ(chart.Lines().size(), 1U);
  EXPECT_EQ(chart.Lines()[0].points, (std::vector<QPointF>{{0.5, -3}, {2.25, 4}}));
}

// The dates under a day axis are as many days apart each (never a date
// and a time between two days), however long the period.
TEST(LineChart, TheDatesOfADayAxisAreEvenlyApart) {
  const double from = vt::ToSerial(2024, 1, 5);
  for (int days : {1, 3, 7, 31, 100, 364, 1000}) {
    SCOPED_TRACE(days);
    vt::LineChart chart;
    chart.SetDayAxis(true);
    chart.SetLines({{u"残高"_s, {{from, 1000}, {from + days, 2000}}, 0, false}});
    auto* axis =
        qobject_cast<QDateTimeAxis*>(chart.findChild<QChartView*>()->chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr);
    const int ticks = axis->tickCount();
    EXPECT_GE(ticks, 2);
    EXPECT_LE(ticks, 6);
    const qint64 lo = axis->min().toMSecsSinceEpoch();
    const qint64 hi = axis->max().toMSecsSinceEpoch();
    QList<QDate> dates;
    for (int i = 0; i < ticks; ++i) {
      const QDateTime at = QDateTime::fromMSecsSinceEpoch(lo + (hi - lo) * i / (ticks - 1));
      // A date's own tick: at the hour the points stand at (noon, give or
      // take a change of summer time), not between days.
      EXPECT_GE(at.time().hour(), 11) << at.toString(Qt::ISODate).toStdString();
      EXPECT_LE(at.time().hour(), 13) << at.toString(Qt::ISODate).toStdString();
      dates << at.date();
    }
    EXPECT_EQ(dates.first(), vt::SerialToDate(from));
    EXPECT_GE(dates.last(), vt::SerialToDate(from + days));
    const qint64 step = dates[0].daysTo(dates[1]);
    EXPECT_GT(step, 0);
    for (int i = 1; i < ticks; ++i) EXPECT_EQ(dates[i - 1].daysTo(dates[i]), step) << i;
  }
}

TEST(LineChart, ShowsItsTextWhileNoLineHasAPointAndStillRenders) {
  vt::LineChart chart;
  chart.SetDayAxis(true);
  chart.SetEmptyText(u"表示するデータがありません。"_s);
  EXPECT_EQ(chart.ShownEmptyText(), u"表示するデータがありません。"_s);
  chart.SetLines({{u"残高"_s, {}, 0, false}});
  EXPECT_EQ(chart.ShownEmptyText(), u"表示するデータがありません。"_s);
  EXPECT_EQ(chart.Render(QSize(300, 200)).size(), QSize(300, 200));
  // One day alone is a chart.
  chart.SetLines({{u"残高"_s, {{vt::ToSerial(2024, 1, 5), 100000}}, 0, false}});
  EXPECT_EQ(chart.ShownEmptyText(), QString());
  EXPECT_EQ(chart.Render(QSize(300, 200)).size(), QSize(300, 200));
  chart.SetLines({});
  EXPECT_EQ(chart.ShownEmptyText(), u"表示するデータがありません。"_s);
}

TEST(BarChart, DrawsItsBarsUnderTheirCategories) {
  vt::BarChart chart;
  chart.SetAxisTitles(u"オッズ帯"_s, u"回収率 (%)"_s);
  chart.SetBarSet(u"回収率"_s, vt::Rgb(0, 0, 192));
  chart.SetValueLabels(true);
  chart.SetEmptyText(u"なし"_s);
  EXPECT_EQ(chart.ShownEmptyText(), u"なし"_s);
  chart.SetBars({{u"1.0～2.0倍"_s, 82}, {u"2.0～5.0倍"_s, 41.1}, {u"100倍～"_s, 0}});
  const std::vector<vt::ChartBar> bars = chart.Bars();
  ASSERT_EQ(bars.size(), 3U);
  EXPECT_EQ(bars[0].category, u"1.0～2.0倍"_s);
  EXPECT_EQ(bars[0].value, 82);
  EXPECT_EQ(bars[1].category, u"2.0～5.0倍"_s);
  EXPECT_EQ(bars[1].value, 41.1);
  EXPECT_EQ(bars[2].category, u"100倍～"_s);
  EXPECT_EQ(bars[2].value, 0);
  EXPECT_EQ(chart.BarSetName(), u"回収率"_s);
  EXPECT_TRUE(chart.ValueLabels());
  EXPECT_EQ(chart.XAxisTitle(), u"オッズ帯"_s);
  EXPECT_EQ(chart.YAxisTitle(), u"回収率 (%)"_s);
  EXPECT_EQ(chart.ShownEmptyText(), QString());
  EXPECT_EQ(chart.ReferenceLine(), std::nullopt);
  chart.SetReferenceLine(u"回収率 100%"_s, 100);
  EXPECT_EQ(chart.ReferenceLine(), 100.0);
  EXPECT_EQ(chart.Bars().size(), 3U);  // the level is no bar
  chart.SetBars({});
  EXPECT_TRUE(chart.Bars().empty());
  EXPECT_EQ(chart.ReferenceLine(), std::nullopt);
  EXPECT_EQ(chart.ShownEmptyText(), u"なし"_s);
}

// A bar of 0 (an odds band that paid nothing back) is there to be seen: in
// the plot, in the bars' colour, over its category, as the bar beside it.
TEST(BarChart, ABarOfZeroIsSeenOverItsCategory) {
  vt::BarChart chart;
  const QColor blue(0, 0, 192);
  chart.SetBarSet(u"回収率"_s, vt::Rgb(0, 0, 192));
  chart.SetValueLabels(true);
  chart.SetBars({{u"1.0～2.0倍"_s, 0}, {u"2.0～5.0倍"_s, 60}});
  chart.resize(480, 320);
  chart.show();
  QCoreApplication::processEvents();
  QChartView* view = chart.findChild<QChartView*>();
  const QImage image = view->grab().toImage();
  const QRectF plot = view->mapFromScene(view->chart()->plotArea()).boundingRect();
  ASSERT_FALSE(plot.isEmpty());
  // Pixels of the bars' colour in each half of the plot.
  std::array<int, 2> seen{};
  for (int y = static_cast<int>(plot.top()); y <= static_cast<int>(plot.bottom()); ++y) {
    for (int x = static_cast<int>(plot.left()); x < static_cast<int>(plot.right()); ++x) {
      if (image.pixelColor(x, y) == blue) ++seen[x < plot.center().x() ? 0 : 1];
    }
  }
  EXPECT_GT(seen[1], 100);  // the bar of 60
  EXPECT_GT(seen[0], 20);   // the bar of 0
  EXPECT_EQ(chart.Bars().size(), 2U);
}

// The image has the size asked for whatever the widget's, and drawing it
// leaves the chart on screen as it was.
TEST(ChartImage, RendersAtTheSizeAskedWithoutChangingTheWidget) {
  vt::LineChart chart;
  chart.SetDayAxis(true);
  chart.SetLines(TwoLines());
  chart.resize(400, 300);
  chart.show();
  const QSize before = chart.size();
  const QImage image = chart.Render(QSize(900, 500));
  EXPECT_EQ(image.size(), QSize(900, 500));
  // Something besides the white background was drawn.
  bool drawn = false;
  for (int y = 0; y < image.height() && !drawn; y += 5) {
    for (int x = 0; x < image.width() && !drawn; x += 5) drawn = image.pixelColor(x, y) != QColor(Qt::white);
  }
  EXPECT_TRUE(drawn);
  EXPECT_EQ(chart.size(), before);
  EXPECT_EQ(chart.grab().size(), before);
}

TEST(ChartImage, SavesAPngFileThatReadsBackAtTheSizeAsked) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"資金の推移.png"_s);
  vt::BarChart bars;
  bars.SetBars({{u"1.0～2.0倍"_s, 82}});
  bars.SavePng(path, QSize(640, 400));
  QImage back;
  ASSERT_TRUE(back.load(path, "PNG"));
  EXPECT_EQ(back.size(), QSize(640, 400));

  // An empty chart saves too.
  vt::LineChart empty;
  empty.SetEmptyText(u"表示するデータがありません。"_s);
  empty.SavePng(path, QSize(320, 240));
  ASSERT_TRUE(back.load(path, "PNG"));
  EXPECT_EQ(back.size(), QSize(320, 240));
}

TEST(ChartImage, AFileThatCannotBeWrittenRaisesNamingIt) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"no/such/folder/x.png"_s);
  vt::LineChart chart;
  try {
    chart.SavePng(path, QSize(100, 100));
    FAIL() << "no error";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrFailure);
    EXPECT_TRUE(e.Description().startsWith(u'\'' + path + u"' に書き込めません。"_s))
        << e.Description().toStdString();
  }
  EXPECT_FALSE(QFile::exists(path));
}

}  // namespace

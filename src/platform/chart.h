#pragma once
// LineChart and BarChart: the program's charts, drawn by Qt Charts.
//
// LineChart draws lines of (x, y) points, x either plain numbers or day
// serials (platform/dayserial.h) shown as dates; BarChart draws one value
// per category. Both show an explanatory text in place of the drawing while
// they have nothing to draw, and render into an image of any size without
// being on screen (offscreen-safe), for saving as PNG:
//
//   vt::LineChart chart(parent);
//   chart.SetAxisTitles(u"日付"_s, u"金額 (円)"_s);
//   chart.SetDayAxis(true);
//   chart.SetEmptyText(u"表示するデータがありません。"_s);
//   chart.SetLines({{u"残高"_s, {{46023, 10000}, {46024, 12000}}, vt::Rgb(0, 0, 255), false},
//                   {u"購入額累計"_s, {{46023, 1000}, {46024, 2000}}, vt::Rgb(0, 0, 255), true}});
//   chart.SavePng(path, QSize(960, 600));
//
// What is read back (Lines, Bars, ...) comes from the chart's own series,
// as drawn.

#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

#include "platform/olecolor.h"

class QChart;
class QChartView;
class QGraphicsSimpleTextItem;

namespace vt {

struct ChartLine {
  QString name;
  std::vector<QPointF> points;
  OleColor color = 0;
  // Drawn with a dashed pen.
  bool dashed = false;
};

struct ChartBar {
  QString category;
  double value = 0;
};

// What both charts share: the view, the titles, the text shown when there is
// nothing to draw, the rendering and saving.
class ChartBase : public QWidget {
  Q_OBJECT

 public:
  explicit ChartBase(QWidget* parent = nullptr);
  ~ChartBase() override;

  void SetTitle(const QString& title);
  QString Title() const;
  // The text shown in the middle of the chart while it has nothing to draw.
  void SetEmptyText(const QString& text);
  // The text shown now (empty while the chart draws something).
  QString ShownEmptyText() const;
  QString XAxisTitle() const;
  QString YAxisTitle() const;

  // The chart drawn into an image of `size` pixels (white background), as
  // it would look on screen at that size; the widget is not changed.
  QImage Render(const QSize& size) const;
  // Saves Render(size) as a PNG file, written whole (platform/atomicfile.h).
  // Raises ErrFailure "'path' に書き込めません。", a line break and the cause,
  // when the file cannot be written.
  void SavePng(const QString& path, const QSize& size) const;

 protected:
  QChart* chart() const { return chart_; }
  // Lays out the axes again, after the series changed; `empty` whether
  // there is nothing to draw.
  void Refresh(bool empty);
  void SetAxisTitleTexts(const QString& x, const QString& y);
  void changeEvent(QEvent* event) override;

 private:
  // The widget's font on every text of the chart.
  void ApplyFont();
  void PlaceEmptyText();

  QChart* chart_ = nullptr;
  QChartView* view_ = nullptr;
  QGraphicsSimpleTextItem* emptyItem_ = nullptr;
  QString emptyText_;
  QString xTitle_;
  QString yTitle_;
  bool empty_ = true;
};

class LineChart : public ChartBase {
  Q_OBJECT

 public:
  explicit LineChart(QWidget* parent = nullptr);

  void SetAxisTitles(const QString& x, const QString& y);
  // Whether x values are day serials, labelled as dates "yyyy/MM/dd".
  void SetDayAxis(bool days);
  bool DayAxis() const { return days_; }
  // Replaces the lines. A chart whose lines have no point shows the empty
  // text.
  void SetLines(const std::vector<ChartLine>& lines);
  // The lines as drawn: names, points, pen colours and dash.
  std::vector<ChartLine> Lines() const;

 private:
  void Rebuild();

  std::vector<ChartLine> lines_;
  bool days_ = false;
};

class BarChart : public ChartBase {
  Q_OBJECT

 public:
  explicit BarChart(QWidget* parent = nullptr);

  void SetAxisTitles(const QString& x, const QString& y);
  // The bars' colour and the name of their set (shown in the legend).
  void SetBarSet(const QString& name, OleColor color);
  // Whether each bar shows its value above it (as given: round it first).
  void SetValueLabels(bool visible);
  // A dashed level across the bars at `value`, named `name` in the legend
  // (an empty name: none).
  void SetReferenceLine(const QString& name, double value);
  // The level drawn, if any.
  std::optional<double> ReferenceLine() const;
  // Replaces the bars, in order. No bars: the empty text.
  void SetBars(const std::vector<ChartBar>& bars);
  // The bars as drawn: the categories and their values.
  std::vector<ChartBar> Bars() const;
  QString BarSetName() const;
  bool ValueLabels() const;

 private:
  void Rebuild();

  std::vector<ChartBar> bars_;
  QString setName_;
  OleColor color_ = Rgb(0, 0, 255);
  bool labels_ = false;
  QString refName_;
  double refValue_ = 0;
};

}  // namespace vt

/*
 * Draws line and bar charts with Qt Charts inside ordinary widgets, and renders them to an image
 * or a PNG file. The base class owns the view, the text shown in place of missing data, the axis
 * titles and the fonts; the two chart classes turn stored values into series and axes. Their data
 * setters save the input in fields and then rebuild, which discards the old series and axes and
 * makes new ones. A rebuild has to end in Refresh, because titles, visibility and fonts belong to
 * axes that did not exist before. The methods that read data back take it from the live series, so
 * they report what is drawn.
 */
#include "platform/chart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "platform/atomicfile.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"

using namespace Qt::Literals::StringLiterals;

namespace vt {

namespace {

// Day serials go on the date axis as the noon of their day, local time (the
// axis labels local times), so that no change of clock moves a point to
// another day.
qreal DayToAxis(double serial) {
  return static_cast<qreal>(QDateTime(SerialToDate(serial), QTime(12, 0)).toMSecsSinceEpoch());
}

// Reverses DayToAxis: the rounded milliseconds become a local date and time, of which only the
// date is kept. Noon leaves about twelve hours of margin on either side, so a clock change of an
// hour still gives the same day.
double AxisToDay(qreal msecs) {
  return ToSerial(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(msecs))).date());
}

// Run after the series are gone. removeAxis hands ownership back to the caller, hence the delete;
// axes() returns its own list, so removing inside the loop does not disturb the iteration.
void RemoveAxes(QChart* chart) {
  for (QAbstractAxis* axis : chart->axes()) {
    chart->removeAxis(axis);
    delete axis;
  }
}

}  // namespace

// --- ChartBase ---------------------------------------------------------------

ChartBase::ChartBase(QWidget* parent) : QWidget(parent) {
  chart_ = new QChart();
  chart_->legend()->setAlignment(Qt::AlignBottom);
  chart_->setBackgroundRoundness(0);
  // The view takes ownership of the chart, so the chart lives as long as this widget's child view.
  view_ = new QChartView(chart_, this);
  view_->setObjectName(u"chartView"_s);
  view_->setRenderHint(QPainter::Antialiasing);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  // As a child of the chart the text uses the chart's coordinates and is destroyed with it; the
  // high Z value keeps it above the plot.
  emptyItem_ = new QGraphicsSimpleTextItem(chart_);
  emptyItem_->setZValue(100);
  emptyItem_->hide();
  // The view resizes the chart with the window, and Render resizes it for an image; both come
  // through here, so the text is centred in either case.
  connect(chart_, &QGraphicsWidget::geometryChanged, this, [this] { PlaceEmptyText(); });
}

ChartBase::~ChartBase() = default;

void ChartBase::SetTitle(const QString& title) { chart_->setTitle(title); }

QString ChartBase::Title() const { return chart_->title(); }

// Shows the text at once if the last Refresh found no data. An empty text hides the item even
// then.
void ChartBase::SetEmptyText(const QString& text) {
  emptyText_ = text;
  emptyItem_->setText(text);
  emptyItem_->setVisible(empty_ && !text.isEmpty());
  PlaceEmptyText();
}

// Item visibility does not depend on the window being shown, so this also answers for a widget
// that is not on screen.
QString ChartBase::ShownEmptyText() const { return emptyItem_->isVisible() ? emptyItem_->text() : QString(); }

QString ChartBase::XAxisTitle() const { return xTitle_; }

QString ChartBase::YAxisTitle() const { return yTitle_; }

// The titles are kept in fields as well as on the axes because a rebuild deletes the axes; Refresh
// calls this again with the fields to title the new ones.
void ChartBase::SetAxisTitleTexts(const QString& x, const QString& y) {
  xTitle_ = x;
  yTitle_ = y;
  const auto horizontal = chart_->axes(Qt::Horizontal);
  const auto vertical = chart_->axes(Qt::Vertical);
  if (!horizontal.isEmpty()) horizontal.first()->setTitleText(x);
  if (!vertical.isEmpty()) vertical.first()->setTitleText(y);
}

// Must run after the new axes are added to the chart, since it titles, shows or hides, and sets
// the font of those it finds there.
void ChartBase::Refresh(bool empty) {
  empty_ = empty;
  SetAxisTitleTexts(xTitle_, yTitle_);
  for (QAbstractAxis* axis : chart_->axes()) axis->setVisible(!empty);
  chart_->legend()->setVisible(!empty);
  emptyItem_->setVisible(empty && !emptyText_.isEmpty());
  ApplyFont();
}

void ChartBase::PlaceEmptyText() {
  const QRectF text = emptyItem_->boundingRect();
  const QRectF area = chart_->rect();
  // The position is the text's top left corner: a text 100 wide in a chart 600 wide starts at x =
  // 300 - 50 = 250.
  emptyItem_->setPos(area.center().x() - text.width() / 2, area.center().y() - text.height() / 2);
}

void ChartBase::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) ApplyFont();
}

// The widget's font does not reach the chart's items by itself, so it is handed to each part here,
// on a font change and after each rebuild.
void ChartBase::ApplyFont() {
  const QFont f = font();
  chart_->setFont(f);
  QFont title = f;
  title.setBold(true);
  chart_->setTitleFont(title);
  chart_->legend()->setFont(f);
  emptyItem_->setFont(f);
  for (QAbstractAxis* axis : chart_->axes()) {
    axis->setTitleFont(f);
    axis->setLabelsFont(f);
  }
  // The new font changes the size of the text, so its centred position has to be worked out again.
  PlaceEmptyText();
}

QImage ChartBase::Render(const QSize& size) const {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  // The chart is laid out at the image's size for the drawing and given
  // back its own afterwards; nothing needs the widget to be on screen.
  const QRectF old = chart_->geometry();
  chart_->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
  // Forces the layout now instead of at a later event; otherwise the drawing would still use the
  // positions of the old size.
  chart_->layout()->invalidate();
  chart_->layout()->activate();
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Source and target have the same size, so the chart is drawn unscaled; the source starts at
    // the chart's own place in the scene.
    chart_->scene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)),
                            QRectF(chart_->pos(), QSizeF(size)));
  }
  chart_->setGeometry(old);
  chart_->layout()->invalidate();
  chart_->layout()->activate();
  return image;
}

// The PNG is encoded in memory first, so a failed encoding raises before the file at the path is
// touched. Both kinds of failure carry the same text.
void ChartBase::SavePng(const QString& path, const QSize& size) const {
  const QString failure = u'\'' + path + u"' に書き込めません。"_s;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!Render(size).save(&buffer, "PNG")) Raise(ErrFailure, failure);
  buffer.close();
  WriteFileAtomically(path, bytes, failure);
}

// --- LineChart ---------------------------------------------------------------

LineChart::LineChart(QWidget* parent) : ChartBase(parent) { Rebuild(); }

void LineChart::SetAxisTitles(const QString& x, const QString& y) { SetAxisTitleTexts(x, y); }

// The stored lines keep their raw x values, so switching the axis kind needs only a rebuild, not
// new data.
void LineChart::SetDayAxis(bool days) {
  if (days == days_) return;
  days_ = days;
  Rebuild();
}

void LineChart::SetLines(const std::vector<ChartLine>& lines) {
  lines_ = lines;
  Rebuild();
}

void LineChart::Rebuild() {
  QChart* c = chart();
  c->removeAllSeries();
  RemoveAxes(c);

  QAbstractAxis* xAxis = nullptr;
  if (days_) {
    auto* axis = new QDateTimeAxis();
    axis->setFormat(u"yyyy/MM/dd"_s);
    xAxis = axis;
  } else {
    xAxis = new QValueAxis();
  }
  auto* yAxis = new QValueAxis();
  yAxis->setLabelFormat(u"%'.0f"_s);
  c->addAxis(xAxis, Qt::AlignBottom);
  c->addAxis(yAxis, Qt::AlignLeft);

  bool any = false;
  // The x range is gathered in the caller's units, day serials on a day axis, and converted to
  // axis milliseconds only when the range is set.
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (const ChartLine& line : lines_) {
    auto* series = new QLineSeries();
    series->setName(line.name);
    QPen pen(ToQColor(line.color));
    pen.setWidthF(2);
    pen.setStyle(line.dashed ? Qt::DashLine : Qt::SolidLine);
    series->setPen(pen);
    for (const QPointF& p : line.points) {
      series->append(days_ ? DayToAxis(p.x()) : p.x(), p.y());
      // The first point seeds the range; starting from 0 would stretch the axes to include zero.
      if (!any) {
        minX = maxX = p.x();
        minY = maxY = p.y();
        any = true;
      }
      minX = std::min(minX, p.x());
      maxX = std::max(maxX, p.x());
      minY = std::min(minY, p.y());
      maxY = std::max(maxY, p.y());
    }
    c->addSeries(series);
    // Attaching works only once both the series and the axis belong to the chart, hence the order.
    series->attachAxis(xAxis);
    series->attachAxis(yAxis);
  }

  if (any) {
    // One day or one value still gets an axis of some length.
    if (maxX <= minX) {
      minX -= 1;
      maxX += 1;
    }
    if (maxY <= minY) {
      minY -= 1;
      maxY += 1;
    }
    if (days_) {
      // The dates labelled a whole number of days apart, six at most: the
      // axis runs on to the day of its last label.
      const qint64 span = std::max<qint64>(1, std::llround(maxX - minX));
      // Rounds the step up so that at most five steps cover the span. A span of 11 days gives step
      // 15 / 5 = 3 and 13 / 3 + 1 = 5 ticks, and the axis then ends at day 12, one past the last
      // point.
      const qint64 step = std::max<qint64>(1, (span + 4) / 5);
      const int ticks = static_cast<int>((span + step - 1) / step) + 1;
      maxX = minX + static_cast<double>(step * (ticks - 1));
      auto* axis = static_cast<QDateTimeAxis*>(xAxis);
      axis->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(DayToAxis(minX))),
                     QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(DayToAxis(maxX))));
      axis->setTickCount(ticks);
    } else {
      static_cast<QValueAxis*>(xAxis)->setRange(minX, maxX);
    }
    yAxis->setRange(minY, maxY);
    yAxis->applyNiceNumbers();
  }
  // Lines without a single point count as empty too.
  Refresh(!any);
}

std::vector<ChartLine> LineChart::Lines() const {
  std::vector<ChartLine> lines;
  for (QAbstractSeries* s : chart()->series()) {
    auto* series = qobject_cast<QLineSeries*>(s);
    if (series == nullptr) continue;
    ChartLine line;
    line.name = series->name();
    line.color = FromQColor(series->pen().color());
    line.dashed = series->pen().style() == Qt::DashLine;
    for (const QPointF& p : series->points()) {
      // Day values return as whole days, because a time of day in the serial was dropped when the
      // point was placed.
      line.points.emplace_back(days_ ? AxisToDay(p.x()) : p.x(), p.y());
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// --- BarChart ----------------------------------------------------------------

BarChart::BarChart(QWidget* parent) : ChartBase(parent) { Rebuild(); }

void BarChart::SetAxisTitles(const QString& x, const QString& y) { SetAxisTitleTexts(x, y); }

void BarChart::SetBarSet(const QString& name, OleColor color) {
  setName_ = name;
  color_ = color;
  Rebuild();
}

void BarChart::SetValueLabels(bool visible) {
  labels_ = visible;
  Rebuild();
}

// An empty name removes the line, whatever the value.
void BarChart::SetReferenceLine(const QString& name, double value) {
  refName_ = name;
  refValue_ = value;
  Rebuild();
}

void BarChart::SetBars(const std::vector<ChartBar>& bars) {
  bars_ = bars;
  Rebuild();
}

void BarChart::Rebuild() {
  QChart* c = chart();
  c->removeAllSeries();
  RemoveAxes(c);

  auto* set = new QBarSet(setName_);
  set->setColor(ToQColor(color_));
  set->setBorderColor(ToQColor(color_));
  set->setLabelColor(Qt::black);
  QStringList categories;
  // Both bounds start at 0, so the value axis includes the base line the bars stand on.
  double maxY = 0;
  double minY = 0;
  for (const ChartBar& bar : bars_) {
    categories.append(bar.category);
    set->append(bar.value);
    maxY = std::max(maxY, bar.value);
    minY = std::min(minY, bar.value);
  }
  auto* series = new QBarSeries();
  series->append(set);
  series->setLabelsVisible(labels_);
  series->setLabelsFormat(u"@value"_s);
  series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
  c->addSeries(series);

  auto* xAxis = new QBarCategoryAxis();
  // Bars and names are matched by index, and the axis does not take a repeated name, so categories
  // have to be distinct.
  xAxis->append(categories);
  auto* yAxis = new QValueAxis();
  yAxis->setLabelFormat(u"%'.0f"_s);
  c->addAxis(xAxis, Qt::AlignBottom);
  c->addAxis(yAxis, Qt::AlignLeft);
  series->attachAxis(xAxis);
  series->attachAxis(yAxis);
  // A bar of 0 has no height: a short thick line on the axis in the bars'
  // colour, with its value above it, shows it is there.
  for (size_t i = 0; i < bars_.size(); ++i) {
    if (bars_[i].value != 0) continue;
    // The pen stays solid, since ReferenceLine recognises its own line by the dashed style.
    auto* zero = new QLineSeries();
    QPen pen(ToQColor(color_));
    pen.setWidthF(4);
    pen.setCapStyle(Qt::FlatCap);
    zero->setPen(pen);
    const qreal x = static_cast<qreal>(i);
    // Half a category wide around the bar's centre: for the third bar, index 2, from 1.75 to 2.25.
    zero->append(x - 0.25, 0);
    zero->append(x + 0.25, 0);
    c->addSeries(zero);
    zero->attachAxis(xAxis);
    zero->attachAxis(yAxis);
    // Legend markers exist only after the series is added, so they are hidden here; this helper
    // line is not an entry of its own.
    for (QLegendMarker* m : c->legend()->markers(zero)) m->setVisible(false);
    if (labels_) {
      // An invisible point that serves only to carry the "0" label.
      auto* label = new QScatterSeries();
      label->setMarkerSize(0);
      label->setPen(Qt::NoPen);
      label->setBrush(Qt::NoBrush);
      label->append(x, 0);
      label->setPointLabelsFormat(u"0"_s);
      label->setPointLabelsVisible(true);
      label->setPointLabelsColor(Qt::black);
      c->addSeries(label);
      label->attachAxis(xAxis);
      label->attachAxis(yAxis);
      for (QLegendMarker* m : c->legend()->markers(label)) m->setVisible(false);
    }
  }
  if (!refName_.isEmpty() && !bars_.empty()) {
    // Across every bar: the categories lie at 0, 1, ... on the axis.
    auto* line = new QLineSeries();
    line->setName(refName_);
    QPen pen(QColor(96, 96, 96));
    pen.setWidthF(1.5);
    pen.setStyle(Qt::DashLine);
    line->setPen(pen);
    // Runs from the left edge of the first category to the right edge of the last: with three
    // bars, from -0.5 to 2.5.
    line->append(-0.5, refValue_);
    line->append(static_cast<qreal>(bars_.size()) - 0.5, refValue_);
    c->addSeries(line);
    line->attachAxis(xAxis);
    line->attachAxis(yAxis);
    // Widens the range so that a reference value beyond the bars stays in view.
    maxY = std::max(maxY, refValue_);
    minY = std::min(minY, refValue_);
  }
  // Room above the highest bar for its label.
  yAxis->setRange(minY, maxY > minY ? maxY * 1.1 : minY + 1);
  // Rounds the range outwards to even tick values. A highest value of 50 comes in as 55; if every
  // value is 0, the range comes in as 0 to 1, so the axis keeps some length.
  yAxis->applyNiceNumbers();
  Refresh(bars_.empty());
}

// Pairs each value of the bar set with the category of the same index; an index past the
// categories gives an empty name.
std::vector<ChartBar> BarChart::Bars() const {
  std::vector<ChartBar> bars;
  QStringList categories;
  const auto horizontal = chart()->axes(Qt::Horizontal);
  if (!horizontal.isEmpty()) {
    if (auto* axis = qobject_cast<QBarCategoryAxis*>(horizontal.first())) categories = axis->categories();
  }
  for (QAbstractSeries* s : chart()->series()) {
    auto* series = qobject_cast<QBarSeries*>(s);
    if (series == nullptr || series->barSets().isEmpty()) continue;
    const QBarSet* set = series->barSets().first();
    for (int i = 0; i < set->count(); ++i) bars.push_back({categories.value(i), set->at(i)});
  }
  return bars;
}

// The set is created even without bars, so the name can be read from an empty chart.
QString BarChart::BarSetName() const {
  for (QAbstractSeries* s : chart()->series()) {
    auto* series = qobject_cast<QBarSeries*>(s);
    if (series != nullptr && !series->barSets().isEmpty()) return series->barSets().first()->label();
  }
  return QString();
}

// Finds the line by its dashed pen, which sets it apart from the solid strokes of zero bars. Gives
// nothing when the line has no name or there are no bars, as it is not drawn then.
std::optional<double> BarChart::ReferenceLine() const {
  for (QAbstractSeries* s : chart()->series()) {
    auto* line = qobject_cast<QLineSeries*>(s);
    if (line != nullptr && line->count() > 0 && line->pen().style() == Qt::DashLine) return line->at(0).y();
  }
  return std::nullopt;
}

bool BarChart::ValueLabels() const {
  for (QAbstractSeries* s : chart()->series()) {
    if (auto* series = qobject_cast<QBarSeries*>(s)) return series->isLabelsVisible();
  }
  return false;
}

}  // namespace vt

/*
 * Lists the printers and turns drawing calls in twips into pages that are output at the end.
 * SetCurrent creates the device that serves measurements and layout. Drawing methods report to the
 * recorder, if one is set, and queue closures through Draw. EndDoc replays the queue on a painter,
 * scaling positions by the device's dots per twip; until then nothing is printed or written.
 * Choosing another printer discards the queue, and Printer() gives one surface shared by its
 * callers.
 */
#include "platform/printer.h"

#include <cups/cups.h>

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/atomicfile.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace vt {

namespace {

// A local static is constructed on first use, so the hook is ready even if it is reached during
// the start-up of other static objects.
PrinterListHook& ListHook() {
  static PrinterListHook hook;
  return hook;
}

// The make and model and the device address of each destination of the
// printing system; empty texts when it cannot be reached.
struct CupsDetails {
  QString driver, port;
};
CupsDetails FindCupsDetails(cups_dest_t* dests, int count, const QString& printerName) {
  // A name may carry an instance after a slash: "office/draft" splits into "office" and "draft".
  // Without a slash the instance is passed as null, not as an empty text.
  const QString name = printerName.section(u'/', 0, 0);
  const QString instance = printerName.section(u'/', 1);
  // Named variables keep the bytes alive during the call, which receives only pointers.
  const QByteArray n = name.toUtf8();
  const QByteArray i = instance.toUtf8();
  cups_dest_t* d = cupsGetDest(n.constData(), instance.isEmpty() ? nullptr : i.constData(), count, dests);
  if (d == nullptr) return {};
  auto option = [d](const char* key) {
    // A missing option comes back as null, which fromUtf8 turns into an empty text.
    return QString::fromUtf8(cupsGetOption(key, d->num_options, d->options));
  };
  return {option("printer-make-and-model"), option("device-uri")};
}

std::vector<PrinterInfo> SystemPrinters() {
  std::vector<PrinterInfo> list;
  const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
  if (printers.isEmpty()) return list;
  const QString defaultName = QPrinterInfo::defaultPrinterName();
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  for (const QPrinterInfo& p : printers) {
    const CupsDetails details = FindCupsDetails(dests, count, p.printerName());
    list.push_back({p.printerName(), details.driver, details.port, p.printerName() == defaultName});
  }
  // The details were copied into QStrings in the loop, so the destinations can be released here.
  cupsFreeDests(count, dests);
  return list;
}

// Paper numbers of the page set-up and the paper sizes they stand for.
struct PaperEntry {
  int number;
  QPageSize::PageSizeId id;
};
// Read in both directions: PaperSize goes from Qt's id to the number, SetPaperSize from the number
// to the id. A new size needs only an entry here.
constexpr PaperEntry kPapers[] = {
    {vbPRPSLetter, QPageSize::Letter}, {vbPRPSLegal, QPageSize::Legal}, {vbPRPSA3, QPageSize::A3},
    {vbPRPSA4, QPageSize::A4},         {vbPRPSA5, QPageSize::A5},       {vbPRPSB4, QPageSize::B4},
    {vbPRPSB5, QPageSize::B5},
};

// The PDF entry: A4 portrait with margins of 5 mm, drawn at 600 dots per
// inch like a common office printer.
constexpr int kPdfResolution = 600;
QPageLayout PdfDefaultLayout() {
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5),
                     QPageLayout::Millimeter);
}

// Radians (0 at three o'clock, counter-clockwise) as Qt's angles in 1/16
// degree; the span runs counter-clockwise from start to end.
int SixteenthDegrees(double radians) {
  // Rounds to the nearest unit: pi/2 is 90 degrees and gives 1440.
  return static_cast<int>(std::lround(radians * 180 / std::numbers::pi * 16));
}
// Brings the span above 0 and up to one full turn. From 3*pi/2 to pi/2 the difference is -pi,
// which becomes pi and gives 2880. Equal angles give a full circle, 5760.
int SpanOf(double start, double end) {
  double span = end - start;
  while (span <= 0) span += 2 * std::numbers::pi;
  while (span > 2 * std::numbers::pi) span -= 2 * std::numbers::pi;
  return SixteenthDegrees(span);
}

// The radius is the longer half-axis. Radius 100 with aspect 0.5 gives half-axes 100 across and 50
// down; aspect 2 gives 50 across and 100 down.
QRectF EllipseRect(double x, double y, double radius, double aspect) {
  double rx = radius, ry = radius * aspect;
  if (aspect > 1) {
    ry = radius;
    rx = radius / aspect;
  }
  return QRectF(x - rx, y - ry, 2 * rx, 2 * ry);
}

QRectF Scaled(const QRectF& r, double k) {
  return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
}

QPen MakePen(OleColor color, int width) {
  // The width is in device dots, because replay scales coordinates and not the painter. The same
  // width is therefore thinner on paper at a higher resolution.
  QPen pen(ToQColor(color), width);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

}  // namespace

std::vector<PrinterInfo> InstalledPrinters() {
  // A hook replaces only the system's printers. The PDF entry is still appended, so the list is
  // never empty, and it becomes the default when no other entry is.
  std::vector<PrinterInfo> list = ListHook() ? ListHook()() : SystemPrinters();
  bool anyDefault = false;
  for (const PrinterInfo& p : list) anyDefault = anyDefault || p.Default;
  list.push_back({kPdfDeviceID, kPdfDriverName, kPdfPortName, !anyDefault});
  return list;
}

// An empty hook brings back the system's list. The printer already selected stays as it is.
void SetPrinterListHook(PrinterListHook hook) { ListHook() = std::move(hook); }

QStringList PrinterFontFamilies(const QString& strFontName) {
  struct Face {
    const char16_t* name;
    const char16_t* family;
    const char16_t* fallback;
  };
  static constexpr Face kFaces[] = {
      {u"ＭＳ 明朝", u"IPAMincho", u"Noto Serif CJK JP"},
      {u"ＭＳ Ｐ明朝", u"IPAPMincho", u"Noto Serif CJK JP"},
      {u"ＭＳ ゴシック", u"IPAGothic", u"Noto Sans CJK JP"},
  };
  for (const Face& f : kFaces) {
    // The whole name must match. Other names pass through unchanged as the only family.
    if (strFontName == QStringView(f.name))
      return {QString::fromUtf16(f.family), QString::fromUtf16(f.fallback)};
  }
  return {strFontName};
}

// The printing devices of the current printer: a system printer, or for the
// PDF entry a PDF writer that serves the measurements (the file is written
// by another one at EndDoc).
struct PrinterSurface::Devices {
  // SetCurrent leaves exactly one of printer and pdf set, and the other methods tell the two cases
  // apart by that.
  std::unique_ptr<QPrinter> printer;
  // Declared before the writer that points to it, so it is destroyed after it.
  QBuffer sink;
  std::unique_ptr<QPdfWriter> pdf;
};

PrinterSurface::PrinterSurface() : devices_(std::make_unique<Devices>()) {
  const std::vector<PrinterInfo> printers = InstalledPrinters();
  // InstalledPrinters always marks an entry as default, so a device exists once construction is
  // done. Device() and the measuring methods rely on that.
  for (const PrinterInfo& p : printers) {
    if (p.Default) {
      SetCurrent(p);
      return;
    }
  }
  SetCurrent(printers.back());
}

PrinterSurface::~PrinterSurface() = default;

bool PrinterSurface::IsPdf() const { return devices_->pdf != nullptr; }

void PrinterSurface::SetCurrent(const PrinterInfo& printer) {
  // Queued pages were laid out for the old device's page and do not carry over, nor does the
  // output file name.
  ResetDocument();
  current_ = printer;
  strOutputFile_.clear();
  devices_->printer.reset();
  devices_->pdf.reset();
  // Both fields must match, so a system printer that merely shares the device name still gets a
  // QPrinter.
  if (printer.DeviceID == kPdfDeviceID && printer.DriverName == kPdfDriverName) {
    devices_->pdf = std::make_unique<QPdfWriter>(&devices_->sink);
    devices_->pdf->setResolution(kPdfResolution);
    devices_->pdf->setPageLayout(PdfDefaultLayout());
  } else {
    devices_->printer =
        std::make_unique<QPrinter>(QPrinterInfo::printerInfo(printer.DeviceID), QPrinter::HighResolution);
    devices_->printer->setDocName(u"Vantorel"_s);
  }
}

QPagedPaintDevice* PrinterSurface::Device() const {
  if (devices_->pdf) return devices_->pdf.get();
  return devices_->printer.get();
}

// An inch is 1440 twips: at 600 dots per inch a twip is about 0.417 dots. The horizontal
// resolution serves both directions.
double PrinterSurface::DotsPerTwip() const { return Device()->logicalDpiX() / 1440.0; }

QPageLayout PrinterSurface::Layout() const { return Device()->pageLayout(); }

void PrinterSurface::SetLayout(const QPageLayout& layout) {
  if (devices_->printer) {
    devices_->printer->setPageLayout(layout);
  } else {
    devices_->pdf->setPageLayout(layout);
  }
}

int PrinterSurface::Orientation() const {
  return Layout().orientation() == QPageLayout::Landscape ? vbPRORLandscape : vbPRORPortrait;
}

void PrinterSurface::SetOrientation(int intOrientation) {
  // The layout is read, changed and written back so that paper and margins keep their settings.
  QPageLayout layout = Layout();
  layout.setOrientation(intOrientation == vbPRORLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  SetLayout(layout);
}

int PrinterSurface::PaperSize() const {
  const QPageSize::PageSizeId id = Layout().pageSize().id();
  for (const PaperEntry& e : kPapers) {
    if (e.id == id) return e.number;
  }
  return vbPRPSUser;
}

void PrinterSurface::SetPaperSize(int intPaperSize) {
  for (const PaperEntry& e : kPapers) {
    if (e.number == intPaperSize) {
      QPageLayout layout = Layout();
      layout.setPageSize(QPageSize(e.id));
      SetLayout(layout);
      return;
    }
  }
  // Reached when the number is not in kPapers; the layout has not been touched.
  vt::Raise(ErrFailure, u"この用紙サイズは設定できません。"_s);
}

// Millimetres give the paper's exact size (points are rounded to whole ones).
double PrinterSurface::ScaleWidth() const {
  // A4 portrait with 5 mm margins leaves 200 mm, which is about 11339 twips.
  return Layout().paintRect(QPageLayout::Millimeter).width() / 25.4 * 1440;
}

double PrinterSurface::ScaleHeight() const {
  return Layout().paintRect(QPageLayout::Millimeter).height() / 25.4 * 1440;
}

QFont PrinterSurface::CurrentFont() const {
  QFont font;
  font.setFamilies(PrinterFontFamilies(strFontName_));
  // Qt refuses a point size of zero or less, so 1 stands in for it.
  font.setPointSizeF(fontSize_ > 0 ? fontSize_ : 1);
  font.setBold(blnBold_);
  // Without kerning, widths are free of adjustments between letter pairs.
  font.setKerning(false);
  return font;
}

double PrinterSurface::TextWidth(const QString& strText) const {
  // Measured with the current device's metrics and converted back to twips, so the result can
  // change with the printer.
  return QFontMetricsF(CurrentFont(), Device()).horizontalAdvance(strText) / DotsPerTwip();
}

double PrinterSurface::TextHeight(const QString&) const {
  const QFontMetricsF fm(CurrentFont(), Device());
  // The height of the font's em in dots: 10 points at 600 dots per inch is 83.3 dots, or 200
  // twips. The larger of this and the ascent is returned, whatever the text is.
  const double em = CurrentFont().pointSizeF() / 72 * Device()->logicalDpiY();
  return std::max(em, fm.ascent()) / DotsPerTwip();
}

void PrinterSurface::Draw(Op op) {
  // The first operation creates page one. Later page breaks become pages only when something is
  // drawn after them, so a trailing NewPage adds no blank sheet, while two in a row between
  // drawings leave one blank page.
  if (pages_.empty()) {
    pages_.emplace_back();
  } else {
    for (; pendingPages_ > 0; --pendingPages_) pages_.emplace_back();
  }
  pendingPages_ = 0;
  pages_.back().ops.push_back(std::move(op));
}

void PrinterSurface::Record(DrawnItem::Kind kind, double x1, double y1, double x2, double y2, bool filled,
                            OleColor fillColor, OleColor color, const QString& text) const {
  // The recorder gets the caller's coordinates, before the scale origin is subtracted, with the
  // font and line width in force at the time of the call.
  if (!recorder_) return;
  DrawnItem item;
  item.kind = kind;
  item.x1 = x1;
  item.y1 = y1;
  item.x2 = x2;
  item.y2 = y2;
  item.text = text;
  item.fontName = strFontName_;
  item.fontSize = fontSize_;
  item.bold = blnBold_;
  item.color = color;
  item.filled = filled;
  item.fillColor = fillColor;
  item.drawWidth = drawWidth_;
  recorder_(item);
}

void PrinterSurface::Print(const QString& strText) {
  // The text is measured for the recorder only when there is one.
  if (recorder_) {
    Record(DrawnItem::Kind::Text, currentX_, currentY_, currentX_ + TextWidth(strText),
           currentY_ + TextHeight(strText), false, 0, foreColor_, strText);
  }
  // Positions are stored relative to the scale origin: x 300 with scaleLeft_ 100 is drawn 200
  // twips from the left of the page area.
  const QPointF at(currentX_ - scaleLeft_, currentY_ - scaleTop_);
  const QFont font = CurrentFont();
  const QColor color = ToQColor(foreColor_);
  // Captures by value, because font, colour and position may change before EndDoc runs the
  // closure.
  Draw([at, font, color, strText](QPainter& p, double k) {
    p.setFont(font);
    p.setPen(color);
    // The ascent comes from the device being painted and moves the baseline down, so the stored y
    // is the text's top.
    const QFontMetricsF fm(font, p.device());
    p.drawText(QPointF(at.x() * k, at.y() * k + fm.ascent()), strText);
  });
  // Only the horizontal position advances, so the next Print continues on the same line.
  currentX_ += TextWidth(strText);
}

void PrinterSurface::Line(double x1, double y1, double x2, double y2) { Line(x1, y1, x2, y2, foreColor_); }

void PrinterSurface::Line(double x1, double y1, double x2, double y2, OleColor color) {
  Record(DrawnItem::Kind::Line, x1, y1, x2, y2, false, 0, color);
  const QLineF line(x1 - scaleLeft_, y1 - scaleTop_, x2 - scaleLeft_, y2 - scaleTop_);
  const QPen pen = MakePen(color, drawWidth_);
  Draw([line, pen](QPainter& p, double k) {
    p.setPen(pen);
    p.drawLine(QLineF(line.p1() * k, line.p2() * k));
  });
  currentX_ = x2;
  currentY_ = y2;
}

void PrinterSurface::Rect(double x1, double y1, double x2, double y2, const QPen& pen, const QBrush& brush) {
  // Normalized so that the two corners may be given in either order.
  const QRectF rect =
      QRectF(QPointF(x1 - scaleLeft_, y1 - scaleTop_), QPointF(x2 - scaleLeft_, y2 - scaleTop_)).normalized();
  Draw([rect, pen, brush](QPainter& p, double k) {
    p.setPen(pen);
    p.setBrush(brush);
    p.drawRect(Scaled(rect, k));
    // One painter plays all operations, so the brush is cleared to keep it from filling later
    // shapes.
    p.setBrush(Qt::NoBrush);
  });
  currentX_ = x2;
  currentY_ = y2;
}

void PrinterSurface::Box(double x1, double y1, double x2, double y2) {
  Record(DrawnItem::Kind::Box, x1, y1, x2, y2, fillStyle_ == vbFSSolid, fillColor_, foreColor_);
  Rect(x1, y1, x2, y2, MakePen(foreColor_, drawWidth_),
       fillStyle_ == vbFSSolid ? QBrush(ToQColor(fillColor_)) : QBrush(Qt::NoBrush));
}

void PrinterSurface::BoxFilled(double x1, double y1, double x2, double y2, OleColor color) {
  // Edge and inside share the given colour; the fill style and fore colour are neither used nor
  // changed.
  Record(DrawnItem::Kind::Box, x1, y1, x2, y2, true, color, color);
  Rect(x1, y1, x2, y2, MakePen(color, drawWidth_), QBrush(ToQColor(color)));
}

void PrinterSurface::Arc(double x, double y, double radius, double start, double end, double aspect) {
  const QRectF rect = EllipseRect(x - scaleLeft_, y - scaleTop_, radius, aspect);
  // Two rectangles of the same ellipse: rect is relative to the scale origin for drawing, around
  // is in the caller's coordinates for the recorder. The recorder gets the whole ellipse's bounds,
  // not those of the visible part.
  const QRectF around = EllipseRect(x, y, radius, aspect);
  Record(DrawnItem::Kind::Arc, around.left(), around.top(), around.right(), around.bottom(), false, 0,
         foreColor_);
  const QPen pen = MakePen(foreColor_, drawWidth_);
  const int a = SixteenthDegrees(start), span = SpanOf(start, end);
  Draw([rect, pen, a, span](QPainter& p, double k) {
    p.setPen(pen);
    // Qt expects a start and a span, not two angles, hence SpanOf.
    p.drawArc(Scaled(rect, k), a, span);
  });
  // The current position moves to the centre, not to the end of the curve.
  currentX_ = x;
  currentY_ = y;
}

void PrinterSurface::Pie(double x, double y, double radius, double start, double end, double aspect) {
  const QRectF rect = EllipseRect(x - scaleLeft_, y - scaleTop_, radius, aspect);
  const QRectF around = EllipseRect(x, y, radius, aspect);
  Record(DrawnItem::Kind::Pie, around.left(), around.top(), around.right(), around.bottom(),
         fillStyle_ == vbFSSolid, fillColor_, foreColor_);
  const QPen pen = MakePen(foreColor_, drawWidth_);
  const QBrush brush = fillStyle_ == vbFSSolid ? QBrush(ToQColor(fillColor_)) : QBrush(Qt::NoBrush);
  const int a = SixteenthDegrees(start), span = SpanOf(start, end);
  Draw([rect, pen, brush, a, span](QPainter& p, double k) {
    p.setPen(pen);
    p.setBrush(brush);
    // Unlike drawArc, this closes the shape with lines to the centre and fills it with the brush.
    p.drawPie(Scaled(rect, k), a, span);
    p.setBrush(Qt::NoBrush);
  });
  currentX_ = x;
  currentY_ = y;
}

void PrinterSurface::NewPage() {
  // Before the first drawing there is no page to end, so only the position is reset.
  if (!pages_.empty()) ++pendingPages_;
  currentX_ = scaleLeft_;
  currentY_ = scaleTop_;
}

void PrinterSurface::ResetDocument() {
  pages_.clear();
  pendingPages_ = 0;
  // The scale origin returns to 0 with the position; font, colours and line width are kept.
  scaleLeft_ = scaleTop_ = currentX_ = currentY_ = 0;
}

void PrinterSurface::Play(const std::vector<Page>& pages, QPainter& painter, QPagedPaintDevice& device,
                          double k) {
  painter.setRenderHint(QPainter::Antialiasing);
  for (size_t i = 0; i < pages.size(); ++i) {
    // A painter starts on the first page, so three pages need two calls.
    if (i > 0) device.newPage();
    for (const Op& op : pages[i].ops) op(painter, k);
  }
}

void PrinterSurface::EndDoc() {
  // The document is taken over and reset before anything can fail. After an error the queue is
  // empty, and calling EndDoc again outputs nothing.
  const std::vector<Page> pages = std::move(pages_);
  const QString file = strOutputFile_;
  ResetDocument();
  strOutputFile_.clear();
  if (pages.empty()) return;
  const double k = DotsPerTwip();
  if (devices_->pdf) {
    if (file.isEmpty()) vt::Raise(ErrFailure, u"PDF ファイルの名前が指定されていません。"_s);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Resolution and layout are copied from the measuring writer, because k and the queued
    // positions were worked out from it.
    writer.setResolution(devices_->pdf->resolution());
    writer.setPageLayout(devices_->pdf->pageLayout());
    writer.setCreator(u"Vantorel"_s);
    QPainter painter;
    if (!painter.begin(&writer)) vt::Raise(ErrFailure, u"PDF ファイルを作成できません。"_s);
    Play(pages, painter, writer, k);
    // Ending the painter completes the PDF data, so it has to come before the buffer is read. The
    // target file is not touched until the whole document is in memory.
    painter.end();
    WriteFileAtomically(file, buffer.data());
    return;
  }
  QPainter painter;
  if (!painter.begin(devices_->printer.get())) {
    vt::Raise(ErrFailure, u"プリンタ \""_s + current_.DeviceID + u"\" で印刷を開始できません。"_s);
  }
  Play(pages, painter, *devices_->printer, k);
  painter.end();
}

void PrinterSurface::KillDoc() {
  ResetDocument();
  strOutputFile_.clear();
}

PrinterSurface& Printer() {
  // Created on the first call, which also looks up the printers and selects the default one.
  static PrinterSurface printer;
  return printer;
}

}  // namespace vt

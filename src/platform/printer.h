#pragma once
// The printer: the system's printers and the program's one current printer,
// the surface on which the print run and the print sheets draw.
//
// The current printer (vt::Printer()) is the system's default printer at
// start, or the PDF entry when the system has none; the print run makes
// another one current and switches back. Positions and sizes are twips
// (1/1440 inch) from the top-left of the printable area, moved by
// ScaleLeft / ScaleTop (the coordinates of the printable area's left and top
// edges); text is measured on the current printer.
//
//   vt::PrinterSurface& prn = vt::Printer();
//   prn.SetFontName(u"ＭＳ 明朝"_s);
//   prn.SetFontSize(8.7);
//   const double w = prn.TextWidth(u"W"_s);
//   prn.SetScaleLeft(-(prn.ScaleWidth() - 116 * w) / 2);
//   prn.SetCurrentX(10 * w);
//   prn.SetCurrentY(0);
//   prn.Print(u"01R"_s);    // the position then stands right after the text
//   prn.NewPage();
//   prn.EndDoc();           // or KillDoc(): nothing reaches the printer
//
// A document is composed in memory and reaches the printer (or the PDF file)
// whole at EndDoc; KillDoc drops it, so a discarded run leaves nothing
// behind. NewPage takes effect when something is drawn after it: a page
// break right before EndDoc adds no empty page.
//
// Font faces of the sheets are mapped to the Japanese faces of the system:
// "ＭＳ 明朝" to IPAMincho (fixed pitch), "ＭＳ Ｐ明朝" to IPAPMincho
// (proportional) and "ＭＳ ゴシック" to IPAGothic (fonts-ipafont-mincho and
// fonts-ipafont-gothic); any other face is asked for as it is named. The
// printed height of a text is the height of the font's em square (or its
// ascent, when that is taller), the line of the Japanese faces the sheets
// were laid out for: the substitutes keep room below the em square for
// Latin descenders, which would push the rows of an A4 sheet off the page.
//
// Failures (a printer that cannot be opened, a PDF file that cannot be
// written) raise vt::VbError ErrFailure.

#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/olecolor.h"

class QBrush;
class QFont;
class QPagedPaintDevice;
class QPainter;
class QPen;

namespace vt {

// A printer as the print selection lists it.
struct PrinterInfo {
  QString DeviceID;    // the name the print run selects it by
  QString DriverName;  // the printing system's make and model; "" when it does not say
  QString PortName;    // the printing system's device address; "" when it does not say
  bool Default = false;
};

// The entry that writes a PDF file in place of printing: listed after the
// system's printers, the default when the system has no default printer.
// Printing to it needs the file name (SetOutputFileName) before EndDoc.
inline const QString kPdfDeviceID = QStringLiteral("PDF ファイル");
inline const QString kPdfDriverName = QStringLiteral("PDF");
inline const QString kPdfPortName = QStringLiteral("FILE:");

// The system's printers in the order the printing system lists them, then
// the PDF entry.
std::vector<PrinterInfo> InstalledPrinters();
// Tests: the function lists the system's printers in place of the printing
// system (the PDF entry is still added); an empty function restores it.
using PrinterListHook = std::function<std::vector<PrinterInfo>()>;
void SetPrinterListHook(PrinterListHook hook);

// The face the system draws for a face the sheets name.
QStringList PrinterFontFamilies(const QString& strFontName);

// Page set-up as the print run reads it back.
inline constexpr int vbPRORPortrait = 1;
inline constexpr int vbPRORLandscape = 2;
inline constexpr int vbPRPSLetter = 1;
inline constexpr int vbPRPSLegal = 5;
inline constexpr int vbPRPSA3 = 8;
inline constexpr int vbPRPSA4 = 9;
inline constexpr int vbPRPSA5 = 11;
inline constexpr int vbPRPSB4 = 12;
inline constexpr int vbPRPSB5 = 13;
inline constexpr int vbPRPSUser = 256;  // any other paper
// Fill styles of boxes and pies.
inline constexpr int vbFSSolid = 0;
inline constexpr int vbFSTransparent = 1;

// What one drawing call put on the page, for tests that check what a PDF
// reader does not give back (faces, bold, colours, fills). Positions are the
// caller's twips (after ScaleLeft / ScaleTop): a text's top-left corner and
// its printed width and height, a line's two ends, a box's two corners, the
// box around an arc's or pie's ellipse.
struct DrawnItem {
  enum class Kind { Text, Line, Box, Arc, Pie };
  Kind kind = Kind::Text;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  QString text;
  QString fontName;
  double fontSize = 0;
  bool bold = false;
  OleColor color = 0;   // of the text, the line or the outline
  bool filled = false;  // a box or pie with a fill
  OleColor fillColor = 0;
  int drawWidth = 1;
};
using DrawRecorder = std::function<void(const DrawnItem&)>;

class PrinterSurface {
 public:
  PrinterSurface();
  ~PrinterSurface();
  PrinterSurface(const PrinterSurface&) = delete;
  PrinterSurface& operator=(const PrinterSurface&) = delete;

  // ---- The printer ----
  QString DeviceName() const { return current_.DeviceID; }
  bool IsPdf() const;
  // Makes the printer current with its own paper settings; an open document
  // is discarded, the origin and the position go back to 0.
  void SetCurrent(const PrinterInfo& printer);
  // 1 portrait, 2 landscape.
  int Orientation() const;
  void SetOrientation(int intOrientation);
  // The paper as vbPRPS...: 9 A4, 1 Letter, 256 a paper without a number.
  int PaperSize() const;
  void SetPaperSize(int intPaperSize);
  // The PDF entry's file, written at EndDoc (whole, or not at all).
  void SetOutputFileName(const QString& strFileName) { strOutputFile_ = strFileName; }
  QString OutputFileName() const { return strOutputFile_; }
  // The printable area in twips.
  double ScaleWidth() const;
  double ScaleHeight() const;

  // ---- Coordinates ----
  double ScaleLeft() const { return scaleLeft_; }
  void SetScaleLeft(double value) { scaleLeft_ = value; }
  double ScaleTop() const { return scaleTop_; }
  void SetScaleTop(double value) { scaleTop_ = value; }
  double CurrentX() const { return currentX_; }
  void SetCurrentX(double value) { currentX_ = value; }
  double CurrentY() const { return currentY_; }
  void SetCurrentY(double value) { currentY_ = value; }

  // ---- Text ----
  QString FontName() const { return strFontName_; }
  void SetFontName(const QString& strFontName) { strFontName_ = strFontName; }
  double FontSize() const { return fontSize_; }  // points, fractions allowed
  void SetFontSize(double sngFontSize) { fontSize_ = sngFontSize; }
  bool FontBold() const { return blnBold_; }
  void SetFontBold(bool blnBold) { blnBold_ = blnBold; }
  OleColor ForeColor() const { return foreColor_; }
  void SetForeColor(OleColor color) { foreColor_ = color; }
  // The printed width and height of a text in the current font.
  double TextWidth(const QString& strText) const;
  double TextHeight(const QString& strText) const;
  // Prints the text with its top-left corner at the current position, in
  // the current font and fore colour; the position then stands right after
  // the text on the same line.
  void Print(const QString& strText);

  // ---- Lines and shapes ----
  int DrawWidth() const { return drawWidth_; }  // pen width in printer dots
  void SetDrawWidth(int intDots) { drawWidth_ = intDots < 1 ? 1 : intDots; }
  int FillStyle() const { return fillStyle_; }
  void SetFillStyle(int intStyle) { fillStyle_ = intStyle; }
  OleColor FillColor() const { return fillColor_; }
  void SetFillColor(OleColor color) { fillColor_ = color; }
  // A line in the fore colour (or `color`); the position moves to its end.
  void Line(double x1, double y1, double x2, double y2);
  void Line(double x1, double y1, double x2, double y2, OleColor color);
  // A box outlined in the fore colour, filled with the fill colour when the
  // fill style is solid; the position moves to the second corner.
  void Box(double x1, double y1, double x2, double y2);
  // A box filled, edge included, with `color`.
  void BoxFilled(double x1, double y1, double x2, double y2, OleColor color);
  // An elliptic arc, and a pie closed by its two radii (filled as a box
  // is), counter-clockwise from `start` to `end` (radians, 0 at three
  // o'clock) around (x, y): `radius` is the horizontal radius and the
  // vertical one radius * aspect when aspect < 1, else the vertical radius
  // and the horizontal one radius / aspect. The position moves to the centre.
  void Arc(double x, double y, double radius, double start, double end, double aspect = 1);
  void Pie(double x, double y, double radius, double start, double end, double aspect = 1);

  // ---- Document ----
  // Ends the page; the next drawing begins a new one.
  void NewPage();
  // Sends the document to the printer (or writes the PDF file); a document
  // with nothing drawn sends nothing.
  void EndDoc();
  // Discards the document.
  void KillDoc();
  // The pages of the open document that have a drawing.
  int PageCount() const { return static_cast<int>(pages_.size()); }

  // Tests: every drawing call is also handed to the function; an empty
  // function ends the recording.
  void SetRecorder(DrawRecorder recorder) { recorder_ = std::move(recorder); }

 private:
  using Op = std::function<void(QPainter&, double k)>;
  struct Page {
    std::vector<Op> ops;
  };
  QPagedPaintDevice* Device() const;
  double DotsPerTwip() const;
  QFont CurrentFont() const;
  QPageLayout Layout() const;
  void SetLayout(const QPageLayout& layout);
  void Draw(Op op);
  void Rect(double x1, double y1, double x2, double y2, const QPen& pen, const QBrush& brush);
  void Record(DrawnItem::Kind kind, double x1, double y1, double x2, double y2, bool filled,
              OleColor fillColor, OleColor color, const QString& text = QString()) const;
  void ResetDocument();
  static void Play(const std::vector<Page>& pages, QPainter& painter, QPagedPaintDevice& device, double k);

  PrinterInfo current_;
  struct Devices;
  std::unique_ptr<Devices> devices_;
  QString strOutputFile_;

  double scaleLeft_ = 0, scaleTop_ = 0, currentX_ = 0, currentY_ = 0;
  QString strFontName_ = QStringLiteral("ＭＳ 明朝");
  double fontSize_ = 10;
  bool blnBold_ = false;
  OleColor foreColor_ = 0;
  int drawWidth_ = 1;
  int fillStyle_ = vbFSTransparent;
  OleColor fillColor_ = 0;

  std::vector<Page> pages_;
  int pendingPages_ = 0;  // NewPage calls since the last drawing
  DrawRecorder recorder_;
};

// The program's current printer.
PrinterSurface& Printer();

}  // namespace vt

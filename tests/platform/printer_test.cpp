// The printer surface, checked in the PDF files it writes: where text, boxes
// and pies land in twips, the deferred page break, a discarded document,
// the page set-up read back, the fonts of the sheets and the printer list.

#include "platform/printer.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/olecolor.h"
#include "platform/vberror.h"
#include "support/pdfreading.h"
#include "support/raised.h"

using namespace Qt::StringLiterals;

namespace {

// Radians, close to 3π/2 and π/2. Going counter-clockwise from the first to the second passes
// through angle 0, so the pair bounds the right half of an ellipse.
constexpr double kPie0 = 4.712385;  // the bottom point
constexpr double kPie1 = 1.570795;  // the top point
// The PDF entry's margin in twips (5 mm).
constexpr double kMargin = 5 / 25.4 * 1440;

// The tests share the surface that vt::Printer() returns, so its state can reach from one test
// into the next. SetUp replaces the machine's printers with an empty list, which leaves the PDF
// entry alone, and makes that entry current, which resets paper, orientation and origin. TearDown
// drops a document left open.
class PrinterSurfaceTest : public testing::Test {
 protected:
  void SetUp() override {
    vt::SetPrinterListHook([] { return std::vector<vt::PrinterInfo>{}; });
    prn().SetCurrent(vt::InstalledPrinters().back());
    file_ = dir_.filePath(u"out.pdf"_s);
  }
  void TearDown() override {
    prn().KillDoc();
    vt::SetPrinterListHook({});
  }
  static vt::PrinterSurface& prn() { return vt::Printer(); }
  // The file name can come this late because it is not needed before EndDoc, which raises an error
  // without one.
  void End() {
    prn().SetOutputFileName(file_);
    prn().EndDoc();
  }
  // The colour of the rendered page at a point given in twips from the
  // top-left of the printable area (144 dpi: 10 twips a dot).
  static QColor At(const QImage& page, double x, double y) {
    // The image shows the whole sheet while x and y start at the printable area, hence the margin.
    // For x = 0 this gives 283.46 / 10, so pixel 28.
    return page.pixelColor(static_cast<int>((x + kMargin) / 10), static_cast<int>((y + kMargin) / 10));
  }

  // gtest builds a new fixture for each test, so the directory starts out empty and a check that
  // nothing was written means something.
  QTemporaryDir dir_;
  QString file_;
};

TEST_F(PrinterSurfaceTest, APieAndAFilledBoxLandWhereTheTwipsSay) {
  // The origin moved: (0, 0) is 1440 twips right of and 720 below the
  // printable area's corner.
  prn().SetScaleLeft(-1440);
  prn().SetScaleTop(-720);
  // Measured from the printable corner, the box covers 1440 to 2880 across and 720 to 1440 down.
  // The checks probe its centre, then 160 twips beyond its right edge and 100 before its left.
  prn().BoxFilled(0, 0, 1440, 720, vt::Rgb(255, 0, 0));
  // BoxFilled is given its colour in the call; Pie takes its fill from the style and colour set
  // beforehand.
  prn().SetFillStyle(vt::vbFSSolid);
  prn().SetFillColor(vt::Rgb(0, 0, 255));
  prn().Pie(2880, 1440, 720, kPie0, kPie1, 0.5);
  prn().SetFillStyle(vt::vbFSTransparent);
  End();

  const QImage page = testsupport::PdfPageImage(file_, 1, 144);
  ASSERT_FALSE(page.isNull());
  const QColor red(255, 0, 0), blue(0, 0, 255), white(255, 255, 255);
  EXPECT_EQ(At(page, 1440 + 720, 720 + 360), red);
  EXPECT_EQ(At(page, 1440 + 1600, 720 + 360), white);
  EXPECT_EQ(At(page, 1440 - 100, 720 + 360), white);
  // The right half of an ellipse 720 wide and 360 high on each side.
  EXPECT_EQ(At(page, 1440 + 2880 + 500, 720 + 1440), blue);
  // At 200 twips from the centre the outline is 360 * sqrt(1 - (200/720)²), about 346 twips, above
  // and below it. So 300 is inside and 420 outside.
  EXPECT_EQ(At(page, 1440 + 2880 + 200, 720 + 1440 - 300), blue);
  EXPECT_EQ(At(page, 1440 + 2880 + 200, 720 + 1440 + 300), blue);
  EXPECT_EQ(At(page, 1440 + 2880 + 200, 720 + 1440 - 420), white);
  EXPECT_EQ(At(page, 1440 + 2880 + 800, 720 + 1440), white);
  EXPECT_EQ(At(page, 1440 + 2880 - 300, 720 + 1440), white);
}

TEST_F(PrinterSurfaceTest, AnArcIsOnlyItsOutline) {
  // The solid fill is in force, yet Arc leaves the inside white where Pie would paint it.
  prn().SetFillStyle(vt::vbFSSolid);
  prn().SetFillColor(vt::Rgb(0, 0, 255));
  prn().SetDrawWidth(12);  // 12 dots of 600 dpi: 29 twips
  prn().Arc(2880, 1440, 720, kPie0, kPie1, 0.5);
  End();

  const QImage page = testsupport::PdfPageImage(file_, 1, 144);
  EXPECT_EQ(At(page, 2880 + 400, 1440), QColor(255, 255, 255));
  // The stroke of 28.8 twips covers almost three dots of the rendered page, so the dot at the
  // rightmost point lies wholly within it and is pure black, not a blend.
  EXPECT_EQ(At(page, 2880 + 720, 1440), QColor(0, 0, 0));
  EXPECT_EQ(At(page, 2880 - 720, 1440), QColor(255, 255, 255));
}

TEST_F(PrinterSurfaceTest, TextStandsAtThePositionAndThePositionMovesPastIt) {
  prn().SetFontName(u"ＭＳ 明朝"_s);
  prn().SetFontSize(12);
  // With the left edge at -720, a CurrentX of 1440 lies 2160 twips inside the printable area,
  // which is (283.5 + 2160) / 20 = 122.2 points from the edge of the sheet.
  prn().SetScaleLeft(-720);
  prn().SetCurrentX(1440);
  prn().SetCurrentY(2880);
  prn().Print(u"WW"_s);
  // Unlike the picture box, Print stays on its line here: only CurrentX moves, by the width of the
  // text. The CD printed below relies on this to follow AB, its leading blanks counting towards
  // the position.
  EXPECT_DOUBLE_EQ(prn().CurrentX(), 1440 + prn().TextWidth(u"WW"_s));
  EXPECT_DOUBLE_EQ(prn().CurrentY(), 2880);
  prn().SetCurrentX(1440);
  prn().SetCurrentY(5760);
  prn().Print(u"AB"_s);
  prn().Print(u"  CD"_s);
  End();

  const auto words = testsupport::PdfWords(file_);
  const testsupport::PdfWord* w = testsupport::FindWord(words, u"WW"_s);
  ASSERT_NE(w, nullptr);
  // Points from the page's corner: the margin, then the twips / 20.
  EXPECT_NEAR(w->xMin, (kMargin + 720 + 1440) / 20, 0.5);
  EXPECT_NEAR(w->xMax - w->xMin, prn().TextWidth(u"WW"_s) / 20, 0.5);
  EXPECT_NEAR(w->yMin, (kMargin + 2880) / 20, 1.5);
  const testsupport::PdfWord* cd = testsupport::FindWord(words, u"CD"_s);
  ASSERT_NE(cd, nullptr);
  EXPECT_NEAR(cd->xMin, (kMargin + 720 + 1440 + prn().TextWidth(u"AB  "_s)) / 20, 0.5);
}

// The recorder sees each call in the caller's twips with the state it drew
// in; boxes and pies filled only with a solid fill.
TEST_F(PrinterSurfaceTest, TheRecorderSeesWhatIsDrawnAndHow) {
  std::vector<vt::DrawnItem> drawn;
  prn().SetRecorder([&drawn](const vt::DrawnItem& item) { drawn.push_back(item); });
  prn().SetScaleLeft(-720);
  prn().SetFontName(u"ＭＳ ゴシック"_s);
  prn().SetFontSize(9);
  prn().SetFontBold(true);
  prn().SetForeColor(vt::Rgb(255, 255, 255));
  prn().SetCurrentX(100);
  prn().SetCurrentY(200);
  prn().Print(u"３"_s);
  prn().SetForeColor(0);
  prn().SetDrawWidth(3);
  prn().SetFillStyle(vt::vbFSTransparent);
  prn().Box(0, 0, 300, 150);
  prn().SetFillStyle(vt::vbFSSolid);
  prn().SetFillColor(vt::Rgb(255, 102, 102));
  prn().Pie(500, 500, 100, kPie0, kPie1, 0.5);
  // The recorder refers to the local vector, and the surface outlives this test, so it has to be
  // taken off before the vector is gone.
  prn().SetRecorder({});
  prn().Print(u"unseen"_s);

  ASSERT_EQ(drawn.size(), 3u);
  const vt::DrawnItem& text = drawn[0];
  EXPECT_EQ(text.kind, vt::DrawnItem::Kind::Text);
  EXPECT_EQ(text.text, u"３"_s);
  EXPECT_EQ(text.fontName, u"ＭＳ ゴシック"_s);
  EXPECT_EQ(text.fontSize, 9);
  EXPECT_TRUE(text.bold);
  EXPECT_EQ(text.color, vt::Rgb(255, 255, 255));
  EXPECT_EQ(text.x1, 100);
  EXPECT_DOUBLE_EQ(text.x2, 100 + prn().TextWidth(u"３"_s));
  const vt::DrawnItem& box = drawn[1];
  EXPECT_EQ(box.kind, vt::DrawnItem::Kind::Box);
  EXPECT_FALSE(box.filled);
  EXPECT_EQ(box.drawWidth, 3);
  EXPECT_EQ(box.x2, 300);
  const vt::DrawnItem& pie = drawn[2];
  EXPECT_EQ(pie.kind, vt::DrawnItem::Kind::Pie);
  EXPECT_TRUE(pie.filled);
  EXPECT_EQ(pie.fillColor, vt::Rgb(255, 102, 102));
  // The ellipse around the centre: 100 across, 50 up and down.
  EXPECT_EQ(pie.x1, 400);
  EXPECT_EQ(pie.y2, 550);
}

TEST_F(PrinterSurfaceTest, APageBreakBeforeTheEndAddsNoPage) {
  prn().Print(u"one"_s);
  prn().NewPage();
  prn().Print(u"two"_s);
  prn().NewPage();
  // NewPage only marks a break, and the next output opens the page. Nothing follows the second
  // break, so the count stays at 2.
  EXPECT_EQ(prn().PageCount(), 2);
  End();

  EXPECT_EQ(testsupport::PdfPageCount(file_), 2);
  EXPECT_EQ(testsupport::PdfPageText(file_, 2), u"two"_s);
}

TEST_F(PrinterSurfaceTest, ADiscardedDocumentWritesNothing) {
  prn().SetOutputFileName(file_);
  prn().Print(u"one"_s);
  prn().NewPage();
  prn().Print(u"two"_s);
  prn().KillDoc();
  EXPECT_EQ(prn().PageCount(), 0);
  // With no document open, EndDoc neither writes a file nor raises an error, even though a file
  // name is set.
  prn().EndDoc();
  EXPECT_FALSE(QFile::exists(file_));
  EXPECT_TRUE(QDir(dir_.path()).isEmpty());
}

TEST_F(PrinterSurfaceTest, ThePdfEntryNeedsItsFileName) {
  prn().Print(u"one"_s);
  EXPECT_EQ(testsupport::Raised([] { prn().EndDoc(); }).first, vt::ErrFailure);
  // The failed EndDoc still closes the document, so its text does not turn up in the next one.
  EXPECT_EQ(prn().PageCount(), 0);
}

TEST_F(PrinterSurfaceTest, ThePageSetUpIsReadBack) {
  EXPECT_EQ(prn().Orientation(), vt::vbPRORPortrait);
  EXPECT_EQ(prn().PaperSize(), vt::vbPRPSA4);
  // A4 is 210 mm wide; less 5 mm on each side, 200 mm or about 11339 twips remain.
  EXPECT_NEAR(prn().ScaleWidth(), (210 - 10) / 25.4 * 1440, 1);
  prn().SetPaperSize(vt::vbPRPSLetter);
  EXPECT_EQ(prn().PaperSize(), vt::vbPRPSLetter);
  prn().SetOrientation(vt::vbPRORLandscape);
  EXPECT_EQ(prn().Orientation(), vt::vbPRORLandscape);
  // Landscape makes the long side of Letter the width: 15840 - 567 = 15273 twips.
  EXPECT_NEAR(prn().ScaleWidth(), 11 * 1440 - 2 * kMargin, 1);
  // Making a printer current starts from its own settings.
  prn().SetCurrent(vt::InstalledPrinters().back());
  EXPECT_EQ(prn().PaperSize(), vt::vbPRPSA4);
  EXPECT_EQ(prn().Orientation(), vt::vbPRORPortrait);
}

TEST_F(PrinterSurfaceTest, TheSheetsFacesAreAFixedPitchAndAProportionalMincho) {
  prn().SetFontSize(8.7);
  prn().SetFontName(u"ＭＳ 明朝"_s);
  // Serves as the cell width: in the fixed-pitch face an i is as wide as a W and a kanji takes two
  // cells.
  const double w = prn().TextWidth(u"W"_s);
  EXPECT_DOUBLE_EQ(prn().TextWidth(u"i"_s), w);
  EXPECT_NEAR(prn().TextWidth(u"艇"_s), 2 * w, 0.01);
  // 116 cells and 90 rows fit the printable area of A4.
  EXPECT_LT(116 * w, prn().ScaleWidth());
  EXPECT_LT(396.9 + 90 * prn().TextHeight(u"W"_s), prn().ScaleHeight());
  prn().SetFontName(u"ＭＳ Ｐ明朝"_s);
  EXPECT_LT(prn().TextWidth(u"i"_s), prn().TextWidth(u"W"_s));
  EXPECT_EQ(vt::PrinterFontFamilies(u"ＭＳ ゴシック"_s).first(), u"IPAGothic"_s);
}

TEST_F(PrinterSurfaceTest, SwitchingThePrinterDiscardsTheOpenDocument) {
  prn().SetScaleLeft(-100);
  prn().Print(u"one"_s);
  // The same entry is chosen again, and still the document goes and the origin returns to 0.
  prn().SetCurrent(vt::InstalledPrinters().back());
  EXPECT_EQ(prn().PageCount(), 0);
  EXPECT_EQ(prn().ScaleLeft(), 0);
}

// The defaults must be one longer than system, because the test indexes them by position in the
// final list, which has the PDF entry added.
struct ListCase {
  const char* name;
  std::vector<vt::PrinterInfo> system;
  std::vector<bool> defaults;  // of every entry, the PDF entry last
};
// gtest finds this by argument-dependent lookup and shows the name of a case instead of its raw
// bytes.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class PrinterListTest : public testing::TestWithParam<ListCase> {
 protected:
  void TearDown() override { vt::SetPrinterListHook({}); }
};

TEST_P(PrinterListTest, ThePdfEntryFollowsTheSystemsPrintersAndIsTheDefaultOnlyWithoutOne) {
  const ListCase& c = GetParam();
  // The hook holds a reference, which stays good because gtest keeps the parameter beyond the test
  // body and TearDown replaces the hook.
  vt::SetPrinterListHook([&c] { return c.system; });
  const std::vector<vt::PrinterInfo> list = vt::InstalledPrinters();
  // Has to stop the test on failure, since the loops below index the list by these sizes.
  ASSERT_EQ(list.size(), c.system.size() + 1);
  for (size_t i = 0; i < c.system.size(); ++i) EXPECT_EQ(list[i].DeviceID, c.system[i].DeviceID);
  const vt::PrinterInfo& pdf = list.back();
  EXPECT_EQ(pdf.DeviceID + u',' + pdf.DriverName + u',' + pdf.PortName, u"PDF ファイル,PDF,FILE:"_s);
  for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].Default, c.defaults[i]) << i;
}

// In WithoutDefault the only system printer is not promoted; the PDF entry becomes the default, as
// in None. The names end up in the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Lists, PrinterListTest,
    testing::Values(ListCase{"None", {}, {true}},
                    ListCase{"WithDefault",
                             {{u"A"_s, u"da"_s, u"pa"_s, false}, {u"B"_s, u"db"_s, u"pb"_s, true}},
                             {false, true, false}},
                    ListCase{"WithoutDefault", {{u"A"_s, u"da"_s, u"pa"_s, false}}, {false, true}}),
    [](const testing::TestParamInfo<ListCase>& p) { return std::string(p.param.name); });

}  // namespace

// The picture box that keeps its drawing, and images placed on it in twips.

#include "platform/picturebox.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QPainter>
#include <QTest>

#include "platform/ui.h"

namespace {

using namespace Qt::StringLiterals;

QPixmap Filled(QSize size, QColor color) {
  QPixmap p(size);
  p.fill(color);
  return p;
}

class PictureBoxTest : public testing::Test {
 protected:
  PictureBoxTest() {
    box.setGeometry(0, 0, 120, 200);  // 1800 x 3000 twips
    box.SetBackColor(0x000000);
    box.Cls();
    box.show();
  }
  QColor Pixel(QPoint p) { return box.grab().toImage().pixelColor(p); }
  vt::PictureBox box;
};

// A window lays out and paints its picture box before it is first shown:
// the drawing covers the whole box as placed, not the size it had when made.
TEST(PictureBoxBeforeShowing, ADrawingCoversTheWholeBoxPlacedWhileHidden) {
  QWidget window;
  vt::PictureBox box(&window);
  box.setGeometry(10, 10, 114, 190);
  box.SetBackColor(0xFFFFFF);
  box.Cls();
  box.PaintPicture(Filled({4, 4}, Qt::blue), 0, 0, box.ScaleWidth(), box.ScaleHeight());
  window.resize(200, 220);
  window.show();
  const QImage shown = box.grab().toImage();
  for (const QPoint p : {QPoint(1, 1), QPoint(112, 1), QPoint(1, 188), QPoint(112, 188), QPoint(57, 95)}) {
    EXPECT_EQ(shown.pixelColor(p), QColor(Qt::blue)) << p.x() << "," << p.y();
  }
}

TEST_F(PictureBoxTest, ADrawingOutlivesHidingAndRepainting) {
  // A picture stretched over a block given in twips: 300..900 across,
  // 150..450 down.
  box.PaintPicture(Filled({2, 2}, Qt::red), 300, 150, 600, 300);
  box.hide();
  box.show();
  box.repaint();
  EXPECT_EQ(Pixel({20, 10}), QColor(Qt::red));
  EXPECT_EQ(Pixel({59, 29}), QColor(Qt::red));
  EXPECT_EQ(Pixel({60, 30}), QColor(Qt::black));
  EXPECT_EQ(Pixel({19, 10}), QColor(Qt::black));

  // Growing the box keeps what was drawn; Cls paints the back colour over
  // all of it.
  box.resize(160, 220);
  EXPECT_EQ(Pixel({30, 20}), QColor(Qt::red));
  box.SetBackColor(0x00FF00);
  box.Cls();
  EXPECT_EQ(Pixel({30, 20}), QColor(Qt::green));
  EXPECT_EQ(Pixel({150, 210}), QColor(Qt::green));
}

TEST_F(PictureBoxTest, TextIsPrintedAtTheCurrentPositionInTwips) {
  QFont f = box.font();
  f.setPixelSize(12);
  box.setFont(f);
  box.SetForeColor(0xFFFFFF);
  const int w = box.TextWidth(u"13"_s);
  EXPECT_EQ(w, vt::PixelsToTwips(QFontMetrics(f).horizontalAdvance(u"13"_s)));
  box.SetCurrentX(box.ScaleWidth() - w - 105);
  box.SetCurrentY(675);
  box.Print(u"13"_s);
  // The next line starts at the left, one text height lower.
  EXPECT_EQ(box.CurrentX(), 0);
  EXPECT_EQ(box.CurrentY(), 675 + box.TextHeight(u"13"_s));

  // White appears only inside the text's box: from 45 pixels down, ending
  // 7 pixels inside the right edge.
  const QImage img = box.Image();
  int top = img.height(), right = -1;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      if (img.pixelColor(x, y).lightness() > 128) {
        top = std::min(top, y);
        right = std::max(right, x);
      }
    }
  }
  EXPECT_GE(top, 45);
  EXPECT_LT(top, 45 + QFontMetrics(f).height());
  EXPECT_LE(right, 120 - 7);
  EXPECT_GE(right, 120 - 7 - 3);
}

TEST_F(PictureBoxTest, LinesHaveTheirWidthAndColourAndTheDrawingIsListedUntilCls) {
  // A vertical line 2 pixels wide at 60 pixels (900 twips), from 4 to 195
  // pixels down; a grey line 1 pixel wide at 30 pixels.
  box.SetDrawWidth(2);
  box.Line(900, 60, 900, 2925, 0xFFFFFF);
  box.SetDrawWidth(1);
  box.Line(450, 60, 450, 2925, 0xC0C0C0);
  const QImage img = box.Image();
  const auto column = [&img](int x, QColor color) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y) n += img.pixelColor(x, y) == color;
    return n;
  };
  EXPECT_EQ(column(59, Qt::white) + column(60, Qt::white), 2 * 191);
  EXPECT_EQ(column(58, Qt::white) + column(61, Qt::white), 0);
  EXPECT_EQ(column(30, QColor(0xC0, 0xC0, 0xC0)), 191);
  EXPECT_EQ(column(31, QColor(0xC0, 0xC0, 0xC0)) + column(29, QColor(0xC0, 0xC0, 0xC0)), 0);
  EXPECT_EQ(img.pixelColor(60, 3), QColor(Qt::black));

  // Bold switches for the text printed (and measured) from then on.
  box.SetFontBold(true);
  EXPECT_TRUE(box.FontBold());
  box.SetCurrentX(150);
  box.SetCurrentY(435);
  box.Print(u"S"_s);
  box.SetFontBold(false);
  EXPECT_FALSE(box.font().bold());
  box.SetForeColor(0x00FFFF);
  box.Print(u"逃げ"_s);

  using Kind = vt::PictureBox::Drawn::Kind;
  const std::vector<vt::PictureBox::Drawn>& d = box.Drawing();
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0].kind, Kind::Line);
  EXPECT_EQ(std::tie(d[0].x, d[0].y, d[0].x2, d[0].y2, d[0].width, d[0].color),
            std::make_tuple(900, 60, 900, 2925, 2, vt::OleColor{0xFFFFFF}));
  EXPECT_EQ(d[1].width, 1);
  EXPECT_EQ(d[2].kind, Kind::Text);
  EXPECT_EQ(std::tie(d[2].x, d[2].y, d[2].text, d[2].bold), std::make_tuple(150, 435, u"S"_s, true));
  EXPECT_EQ(std::tie(d[3].x, d[3].text, d[3].bold, d[3].color),
            std::make_tuple(0, u"逃げ"_s, false, vt::OleColor{0x00FFFF}));

  box.Cls();
  EXPECT_TRUE(box.Drawing().empty());
  EXPECT_EQ(box.Image().pixelColor(60, 100), QColor(Qt::black));
}

TEST_F(PictureBoxTest, ADottedLineHasGaps) {
  box.SetDrawStyle(Qt::DotLine);
  box.Line(585, 465, 1080, 465, 0xFFFFFF);  // pixels 39..72 at 31
  box.SetDrawStyle(Qt::SolidLine);
  box.Line(585, 900, 1080, 900, 0xFFFFFF);  // at 60
  const QImage img = box.Image();
  int dotted = 0, solid = 0;
  for (int x = 39; x < 72; ++x) {
    dotted += img.pixelColor(x, 31) == Qt::white;
    solid += img.pixelColor(x, 60) == Qt::white;
  }
  EXPECT_EQ(solid, 72 - 39);
  EXPECT_GT(dotted, 8);
  EXPECT_LT(dotted, 72 - 39 - 8);
}

TEST(ImageBoxTest, IsPlacedInTwipsAndKeepsItsTag) {
  vt::PictureBox box;
  box.resize(125, 213);
  vt::ImageBox img(&box);
  img.SetPicture(Filled({32, 16}, Qt::blue));
  img.Move(780, 660);
  img.SetTag(u"1"_s);
  EXPECT_EQ(img.Left(), 780);
  EXPECT_EQ(img.Top(), 660);
  EXPECT_EQ(img.pos(), QPoint(52, 44));
  EXPECT_EQ(img.size(), QSize(32, 16));
  EXPECT_EQ(img.Tag(), u"1"_s);
}

}  // namespace

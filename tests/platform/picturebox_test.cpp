// The picture box that keeps its drawing, and images placed on it in twips.

#include "platform/picturebox.h"

#include <gtest/gtest.h>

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

TEST_F(PictureBoxTest, ABoxIsOutlinedInTwipsAndADottedOneHasGaps) {
  // 585..1080 across, 465..720 down: pixels 39..72 and 31..48, both ends drawn.
  box.SetDrawStyle(Qt::DotLine);
  box.Line(585, 465, 585 + 495, 465 + 255, 0xFFFFFF, true);
  const QImage img = box.Image();
  auto white = [&img](int x, int y) { return img.pixelColor(x, y).lightness() > 128; };
  int onTop = 0;
  for (int x = 39; x < 72; ++x) onTop += white(x, 31) ? 1 : 0;
  EXPECT_GT(onTop, 8);
  EXPECT_LT(onTop, 72 - 39);    // dotted
  EXPECT_FALSE(white(55, 40));  // inside stays
  EXPECT_FALSE(white(38, 31));  // outside stays
  bool left = false, bottom = false;
  for (int y = 31; y < 48; ++y) left = left || white(39, y);
  for (int x = 39; x < 72; ++x) bottom = bottom || white(x, 48);
  EXPECT_TRUE(left);
  EXPECT_TRUE(bottom);

  // A solid line from corner to corner of the box's first column.
  box.Cls();
  box.SetDrawStyle(Qt::SolidLine);
  box.Line(0, 0, 0, 300, 0xFFFFFF);
  for (int y = 0; y < 20; ++y) EXPECT_GT(box.Image().pixelColor(0, y).lightness(), 128) << y;
  EXPECT_LT(box.Image().pixelColor(0, 21).lightness(), 128);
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

#pragma once
// PictureBox: a picture box that keeps its drawing. What the program draws
// on it (pictures, text) goes into an image the size of the box, which the
// box shows on every repaint, so a drawing made once stays until Cls clears
// it, whether the box was covered, hidden or repainted meanwhile.
// ImageBox: a picture placed on a container (a PictureBox among others) at a
// position in twips, with a free text kept with it (its Tag).
//
// Positions and sizes are in twips (platform/ui.h), measured from the box's
// top-left inner corner; colours are vt::OleColor. Text is drawn in the
// box's font (QWidget::font()) and fore colour, its top-left corner at
// (CurrentX, CurrentY):
//
//   vt::PictureBox pic(parent);
//   pic.Cls();
//   pic.PaintPicture(background, 0, 0, pic.ScaleWidth(), pic.ScaleHeight());
//   pic.SetForeColor(0xFFFFFF);
//   pic.SetCurrentX(pic.ScaleWidth() - pic.TextWidth(u"13"_s) - 105);
//   pic.SetCurrentY(675);
//   pic.Print(u"13"_s);
//
//   vt::ImageBox img(&pic);
//   img.SetPicture(icon);
//   img.Move(780, 660);
//   img.SetTag(u"1"_s);
//   img.show();
//
// ImageBoxes are child widgets: they lie above the drawing and are not part
// of it.

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "platform/olecolor.h"

namespace vt {

class PictureBox : public QWidget {
  Q_OBJECT

 public:
  explicit PictureBox(QWidget* parent = nullptr);

  // The drawing area in twips (the box's inner size).
  int ScaleWidth() const;
  int ScaleHeight() const;

  OleColor BackColor() const { return backColor_; }
  // The colour Cls fills the drawing with.
  void SetBackColor(OleColor color);
  OleColor ForeColor() const { return foreColor_; }
  // The colour of text printed from now on.
  void SetForeColor(OleColor color) { foreColor_ = color; }

  // Where the next Print draws, in twips.
  int CurrentX() const { return currentX_; }
  void SetCurrentX(int twips) { currentX_ = twips; }
  int CurrentY() const { return currentY_; }
  void SetCurrentY(int twips) { currentY_ = twips; }

  // Clears the drawing to the back colour; CurrentX and CurrentY go to 0.
  void Cls();
  // Draws a picture with its top-left corner at (x, y), stretched to
  // width x height (a size of -1: the picture's own).
  void PaintPicture(const QPixmap& picture, int x, int y, int width = -1, int height = -1);
  // The pen of the lines drawn from now on: its width in pixels (at least
  // 1) and its style (solid, dotted, ...).
  int DrawWidth() const { return drawWidth_; }
  void SetDrawWidth(int pixels) { drawWidth_ = pixels < 1 ? 1 : pixels; }
  Qt::PenStyle DrawStyle() const { return drawStyle_; }
  void SetDrawStyle(Qt::PenStyle style) { drawStyle_ = style; }
  // Draws a line from (x1, y1) to (x2, y2), or with `box` the outline of
  // the rectangle with these corners, in `color`.
  void Line(int x1, int y1, int x2, int y2, OleColor color, bool box = false);
  // Draws the text at (CurrentX, CurrentY); then CurrentX goes back to 0
  // and CurrentY down by the text's height, as a line printed.
  void Print(const QString& text);
  // The text's width and height in twips in the box's font.
  int TextWidth(const QString& text) const;
  int TextHeight(const QString& text) const;

  // The drawing as it stands (one pixel per screen pixel).
  const QImage& Image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QImage image_;
  OleColor backColor_;
  OleColor foreColor_ = 0;
  int currentX_ = 0;
  int currentY_ = 0;
  int drawWidth_ = 1;
  Qt::PenStyle drawStyle_ = Qt::SolidLine;
};

class ImageBox : public QLabel {
  Q_OBJECT

 public:
  explicit ImageBox(QWidget* parent = nullptr);

  // The picture; the box takes its size.
  void SetPicture(const QPixmap& picture);

  // Position on the container in twips (as set; the widget sits at the
  // nearest pixel).
  int Left() const { return left_; }
  int Top() const { return top_; }
  void Move(int left, int top);

  // A free text kept with the image.
  const QString& Tag() const { return tag_; }
  void SetTag(const QString& tag) { tag_ = tag; }

 private:
  QString tag_;
  int left_ = 0;
  int top_ = 0;
};

}  // namespace vt

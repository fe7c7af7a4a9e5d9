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
//   pic.SetDrawWidth(2);
//   pic.Line(pic.ScaleWidth() - 1425, 60, pic.ScaleWidth() - 1425, pic.ScaleHeight() - 60, 0xFFFFFF);
//   pic.SetFontBold(false);  // text printed from now on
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
#include <vector>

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
  // Draws the text at (CurrentX, CurrentY); then CurrentX goes back to 0
  // and CurrentY down by the text's height, as a line printed.
  void Print(const QString& text);
  // The text's width and height in twips in the box's font.
  int TextWidth(const QString& text) const;
  int TextHeight(const QString& text) const;

  // Whether text is printed (and measured) in bold from now on: the box's
  // font with its weight switched.
  bool FontBold() const { return font().bold(); }
  void SetFontBold(bool bold);
  // The width in pixels of the lines drawn from now on (1 at first).
  int DrawWidth() const { return drawWidth_; }
  void SetDrawWidth(int pixels) { drawWidth_ = pixels < 1 ? 1 : pixels; }
  // The style of the lines drawn from now on (solid at first; dotted for
  // the outlines of drop targets).
  Qt::PenStyle DrawStyle() const { return drawStyle_; }
  void SetDrawStyle(Qt::PenStyle style) { drawStyle_ = style; }
  // A line from (x1, y1) to (x2, y2), in twips, in `color`.
  void Line(int x1, int y1, int x2, int y2, OleColor color);

  // What was drawn since the last Cls, in order, as it was asked for (in
  // twips): what the box shows, in words, for whoever checks it.
  struct Drawn {
    enum class Kind { Line, Text, Picture };
    Kind kind = Kind::Line;
    int x = 0, y = 0;    // a line's start, a text's or a picture's top-left corner
    int x2 = 0, y2 = 0;  // a line's end; a picture's right and bottom edges
    OleColor color = 0;  // line and text colour
    int width = 0;       // a line's width in pixels
    QString text;
    bool bold = false;  // text
  };
  const std::vector<Drawn>& Drawing() const { return drawing_; }

  // The drawing as it stands (one pixel per screen pixel).
  const QImage& Image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Grows the drawing to the box's size: a box placed while hidden is
  // resized only when first shown, and a window draws on it before that.
  void GrowImage();

  QImage image_;
  OleColor backColor_;
  OleColor foreColor_ = 0;
  int currentX_ = 0;
  int currentY_ = 0;
  int drawWidth_ = 1;
  Qt::PenStyle drawStyle_ = Qt::SolidLine;
  std::vector<Drawn> drawing_;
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

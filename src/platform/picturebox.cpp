/*
 * Paints into a backing image in pixels and keeps a matching list of what was asked for in twips.
 * Each drawing call converts its coordinates, grows the image if needed, paints, schedules a
 * repaint of the touched area and appends a record. paintEvent only copies from the image, so
 * image and records have to change together. ImageBox is a separate label widget that takes no
 * part in this.
 */
#include "platform/picturebox.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>

#include "platform/ui.h"

namespace vt {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent), backColor_(kSysButtonFace) {
  // Qt skips erasing the background because paintEvent covers the exposed area itself. That needs
  // an image at least as large as the widget, which resizeEvent keeps up.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // At least 1x1, since a painter cannot open on an empty image.
  image_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image_.fill(ResolveOleColor(backColor_));
}

int PictureBox::ScaleWidth() const { return PixelsToTwips(width()); }
int PictureBox::ScaleHeight() const { return PixelsToTwips(height()); }

// Pixels already drawn keep the old colour until Cls; only area added later by GrowImage takes the
// new one at once.
void PictureBox::SetBackColor(OleColor color) { backColor_ = color; }

void PictureBox::Cls() {
  GrowImage();
  image_.fill(ResolveOleColor(backColor_));
  currentX_ = 0;
  currentY_ = 0;
  drawing_.clear();
  update();
}

void PictureBox::PaintPicture(const QPixmap& picture, int x, int y, int width, int height) {
  if (picture.isNull()) return;
  // In device-independent pixels: a 64-pixel pixmap with a ratio of 2 counts as 32.
  const QSize own = picture.deviceIndependentSize().toSize();
  // Width and height are judged separately, and a negative value selects the picture's own size.
  const QRect target(TwipsToPixels(x), TwipsToPixels(y), width < 0 ? own.width() : TwipsToPixels(width),
                     height < 0 ? own.height() : TwipsToPixels(height));
  GrowImage();
  QPainter p(&image_);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawPixmap(target, picture);
  p.end();
  update(target);
  Drawn d;
  d.kind = Drawn::Kind::Picture;
  d.x = x;
  d.y = y;
  // The edges come from the pixel size converted back, so they may differ from x + width by
  // rounding.
  d.x2 = x + PixelsToTwips(target.width());
  d.y2 = y + PixelsToTwips(target.height());
  drawing_.push_back(d);
}

void PictureBox::Print(const QString& text) {
  GrowImage();
  QPainter p(&image_);
  p.setFont(font());
  p.setPen(ResolveOleColor(foreColor_));
  const QFontMetrics fm(font());
  const QPoint at(TwipsToPixels(currentX_), TwipsToPixels(currentY_));
  // drawText takes the baseline, so the ascent is added to make the current position the top of
  // the text.
  p.drawText(at + QPoint(0, fm.ascent()), text);
  p.end();
  update(QRect(at, QSize(fm.horizontalAdvance(text) + 1, fm.height())));
  Drawn d;
  d.kind = Drawn::Kind::Text;
  d.x = currentX_;
  d.y = currentY_;
  d.color = foreColor_;
  d.text = text;
  d.bold = font().bold();
  drawing_.push_back(d);
  currentX_ = 0;
  currentY_ += PixelsToTwips(fm.height());
}

void PictureBox::SetFontBold(bool bold) {
  QFont f = font();
  f.setBold(bold);
  setFont(f);
}

void PictureBox::Line(int x1, int y1, int x2, int y2, OleColor color) {
  const QPoint from(TwipsToPixels(x1), TwipsToPixels(y1));
  const QPoint to(TwipsToPixels(x2), TwipsToPixels(y2));
  GrowImage();
  QPainter p(&image_);
  p.setPen(QPen(ResolveOleColor(color), drawWidth_, drawStyle_, Qt::FlatCap));
  p.drawLine(from, to);
  p.end();
  // A line drawn leftward or upward gives an inverted rectangle, so it is put in order first. The
  // margin of a full pen width takes in the thickness of the stroke.
  update(QRect(from, to).normalized().adjusted(-drawWidth_, -drawWidth_, drawWidth_, drawWidth_));
  Drawn d;
  d.kind = Drawn::Kind::Line;
  d.x = x1;
  d.y = y1;
  d.x2 = x2;
  d.y2 = y2;
  d.color = color;
  d.width = drawWidth_;
  drawing_.push_back(d);
}

int PictureBox::TextWidth(const QString& text) const {
  return PixelsToTwips(QFontMetrics(font()).horizontalAdvance(text));
}

int PictureBox::TextHeight(const QString& text) const {
  // Counts line breaks, so an empty text is one line and "a\nb" is two.
  const int lines = static_cast<int>(text.count(u'\n')) + 1;
  return PixelsToTwips(QFontMetrics(font()).height() * lines);
}

void PictureBox::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.drawImage(event->rect(), image_, event->rect());
}

void PictureBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  GrowImage();
}

void PictureBox::GrowImage() {
  // A larger box keeps what was drawn and shows the back colour beyond it.
  if (width() <= image_.width() && height() <= image_.height()) return;
  // Each dimension takes the larger value: a 200x50 box over a 100x80 image gives 200x80.
  // Shrinking the box therefore loses nothing.
  QImage grown(size().expandedTo(image_.size()), QImage::Format_RGB32);
  grown.fill(ResolveOleColor(backColor_));
  QPainter p(&grown);
  p.drawImage(0, 0, image_);
  p.end();
  image_ = grown;
}

// ---------------------------------------------------------------- ImageBox

ImageBox::ImageBox(QWidget* parent) : QLabel(parent) {
  // Mouse events pass through to the widget beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setScaledContents(true);
}

void ImageBox::SetPicture(const QPixmap& picture) {
  setPixmap(picture);
  resize(picture.deviceIndependentSize().toSize());
}

void ImageBox::Move(int left, int top) {
  left_ = left;
  top_ = top;
  move(TwipsToPixels(left), TwipsToPixels(top));
}

}  // namespace vt

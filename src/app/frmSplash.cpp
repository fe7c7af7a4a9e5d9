/*
 * Paints the start-up picture in code instead of loading an image file, and shows it through a
 * label in a frameless window of fixed size.
 */
#include "app/frmSplash.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include "platform/ui.h"

namespace {

// The splash picture: the program's name on a deep blue ground.
QPixmap SplashPicture(QSize size) {
  QPixmap pix(size);
  QPainter p(&pix);
  QLinearGradient ground(0, 0, 0, size.height());
  ground.setColorAt(0, QColor(0x0b, 0x3d, 0x91));
  ground.setColorAt(1, QColor(0x02, 0x14, 0x3a));
  // A new QPixmap holds undefined pixels, so the gradient has to cover all of it before anything
  // else is drawn.
  p.fillRect(pix.rect(), ground);
  p.setPen(QColor(0x5d, 0xa9, 0xe9));
  for (int i = 0; i < 3; ++i) {
    // In the 250 pixel high picture y is 166, 175 and 184; each line climbs 12 pixels from left to
    // right.
    const int y = size.height() * 2 / 3 + i * 9;
    p.drawLine(0, y + 6, size.width(), y - 6);
  }
  QFont font = vt::DialogFont();
  font.setPointSize(30);
  font.setBold(true);
  font.setItalic(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, size.width(), size.height() * 2 / 3), Qt::AlignCenter, QStringLiteral("Vantorel"));
  return pix;
}

}  // namespace

frmSplash::frmSplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("frmSplash"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  const QSize size(vt::TwipsToPixels(5970), vt::TwipsToPixels(3705));
  setFixedSize(size);
  imgSplash_ = new QLabel(this);
  imgSplash_->setObjectName(QStringLiteral("imgSplash"));
  // At 400 × 250 the label is slightly larger than the 398 × 247 window, which clips its right and
  // bottom edges.
  imgSplash_->setGeometry(0, 0, vt::TwipsToPixels(6000), vt::TwipsToPixels(3750));
  imgSplash_->setScaledContents(true);
  imgSplash_->setPixmap(SplashPicture(imgSplash_->size()));
  if (const QScreen* screen = this->screen()) {
    QRect r(QPoint(0, 0), size);
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
  }
}

/*
 * Paints the pictures of the entry box with QPainter and hands them out by reference. Each
 * accessor keeps its result in a function-local static, so the painting runs on the first call and
 * later calls return the same object. Picture sizes are converted from twips, while most offsets
 * inside them are plain pixels. The background is filled edge to edge; the title and the icons
 * start transparent, so whatever lies behind them shows around their outlines.
 */
#include "racecard/shusohyoart.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <array>

#include "common/basData.h"
#include "platform/olecolor.h"
#include "platform/ui.h"

namespace shusohyo {

namespace {

using namespace Qt::StringLiterals;

QPixmap MakeBackground() {
  const int w = vt::TwipsToPixels(1870), h = vt::TwipsToPixels(3200);
  QPixmap pix(w, h);
  QPainter p(&pix);
  QLinearGradient water(0, 0, w, 0);
  water.setColorAt(0, QColor(0x1B, 0x3A, 0x5C));
  water.setColorAt(1, QColor(0x24, 0x4E, 0x78));
  p.fillRect(pix.rect(), water);
  // The start line, the lanes of courses 1..6 (lane c from 26c + 18 pixels
  // down, the height of an icon) and their numbers at the left edge.
  p.setPen(QPen(QColor(0xD8, 0xD8, 0x60), 1, Qt::DashLine));
  p.drawLine(vt::TwipsToPixels(1290), 30, vt::TwipsToPixels(1290), h - 14);
  QFont f = vt::DialogFont();
  f.setPixelSize(10);
  p.setFont(f);
  for (int c = 1; c <= 6; ++c) {
    // Course 1 gives 44 and course 6 gives 174. The separator runs 5 pixels above this, so it
    // opens the lane instead of crossing its number.
    const int top = 26 * c + 18;
    p.setPen(QColor(0x5A, 0x7E, 0xA6));
    p.drawLine(18, top - 5, w - 4, top - 5);
    p.setPen(QColor(0xC8, 0xD8, 0xE8));
    p.drawText(QRect(2, top, 14, 16), Qt::AlignCenter, QString::number(c));
  }
  return pix;
}

QPixmap MakeTitle() {
  QPixmap pix(vt::TwipsToPixels(1815), vt::TwipsToPixels(345));
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(0xF0, 0xC0, 0x40));
  p.setBrush(QColor(0x8C, 0x1C, 0x1C));
  // A one-pixel pen is centred on its path; the half-pixel inset keeps the outline inside the
  // pixmap instead of cutting it at the edge.
  p.drawRoundedRect(QRectF(pix.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  QFont f = vt::DialogFont();
  f.setBold(true);
  f.setPixelSize(13);
  p.setFont(f);
  p.setPen(QColor(0xFF, 0xF4, 0xD0));
  p.drawText(pix.rect(), Qt::AlignCenter, u"スタート展示"_s);
  return pix;
}

QPixmap MakeIcon(int n) {
  QPixmap pix(vt::TwipsToPixels(480), vt::TwipsToPixels(240));
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(0x30, 0x30, 0x30));
  p.setBrush(vt::ToQColor(basData::GetTeibanColor(n)));
  // A boat's outline: a hull pointing right.
  const QRectF r = QRectF(pix.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPolygonF hull;
  hull << r.topLeft() << QPointF(r.right() - 7, r.top()) << QPointF(r.right(), r.center().y())
       << QPointF(r.right() - 7, r.bottom()) << r.bottomLeft();
  p.drawPolygon(hull);
  QFont f = vt::DialogFont();
  f.setBold(true);
  f.setPixelSize(12);
  p.setFont(f);
  p.setPen(vt::ToQColor(basData::GetTeibanForeColor(n)));
  // The text box stops 6 pixels short of the bow, which centres the digit on the hull's body
  // rather than on its full length.
  p.drawText(r.adjusted(0, 0, -6, 0), Qt::AlignCenter, QString::number(n));
  return pix;
}

}  // namespace

const QPixmap& CourseBackground() {
  static const QPixmap pix = MakeBackground();
  return pix;
}

const QPixmap& StartTenjiTitle() {
  static const QPixmap pix = MakeTitle();
  return pix;
}

const QPixmap& TeibanIcon(int intTeiban) {
  // The first call draws all six icons; boat n sits in slot n - 1.
  static const std::array<QPixmap, 6> icons = [] {
    std::array<QPixmap, 6> a;
    for (int n = 1; n <= 6; ++n) a[static_cast<size_t>(n - 1)] = MakeIcon(n);
    return a;
  }();
  static const QPixmap none;
  // The range is tested before the index is formed, so 0 or 7 never reaches the array.
  return intTeiban >= 1 && intTeiban <= 6 ? icons[static_cast<size_t>(intTeiban - 1)] : none;
}

}  // namespace shusohyo

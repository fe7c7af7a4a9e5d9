/*
 * Paints the program's pictures with QPainter instead of loading image files. Small helpers each
 * return a finished pixmap, a table gives the commands their text and colour, and three functions
 * gather the results into image lists. The lists and the program icon are built on first call,
 * kept until the program ends and handed out by const reference. QPixmap needs a QGuiApplication,
 * so none of them may be called before it exists. The order of the Add calls sets the order of the
 * pictures in a list.
 */
#include "common/imagelists.h"

#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <cmath>
#include <numbers>

#include "common/basData.h"

namespace appimages {

namespace {

QPixmap Blank(int side) {
  QPixmap p(side, side);
  // A new QPixmap holds undefined pixels, so it must be cleared before a helper paints on only
  // part of it.
  p.fill(Qt::transparent);
  return p;
}

// A command picture: a rounded tile in `back` with a short white text.
QPixmap Tile(int side, const QColor& back, const QString& text) {
  QPixmap p = Blank(side);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(back.darker(140));
  g.setBrush(back);
  // The half-pixel inset puts the one-pixel outline on whole pixels, so the tile's edge does not
  // cut it off.
  g.drawRoundedRect(QRectF(0.5, 0.5, side - 1.0, side - 1.0), 3, 3);
  QFont font = g.font();
  // Two characters share the tile's width: at side 18 they get 8 pixels each, 16 together, while a
  // single one gets 13.
  font.setPixelSize(text.size() > 1 ? side * 5 / 11 : side * 3 / 4);
  font.setBold(true);
  g.setFont(font);
  g.setPen(Qt::white);
  g.drawText(QRect(0, 0, side, side), Qt::AlignCenter, text);
  return p;
}

// Two overlapping windows (cascade) or a window with a cross (close all).
QPixmap Windows(int side, bool cross) {
  QPixmap p = Blank(side);
  QPainter g(&p);
  // At side 18 this is 12, and the second window is shifted by 4, so its outline ends on pixel 17,
  // the last one.
  const int w = side * 2 / 3;
  const QColor frame(0x33, 0x55, 0x99);
  for (int i = 0; i < (cross ? 1 : 2); ++i) {
    const QRect r =
        cross ? QRect(1, 2, side - 3, side - 4) : QRect(1 + i * (side - w - 2), 1 + i * (side - w - 2), w, w);
    g.setPen(frame);
    g.setBrush(Qt::white);
    g.drawRect(r);
    // The outline of drawRect reaches one pixel beyond the rectangle's width, so the title bar is
    // widened by 1 to meet it.
    g.fillRect(QRect(r.left(), r.top(), r.width() + 1, 3), frame);
  }
  if (cross) {
    g.setPen(QPen(QColor(0xCC, 0x22, 0x22), 2));
    g.drawLine(side / 3, side / 3 + 2, side * 2 / 3, side * 2 / 3 + 2);
    g.drawLine(side * 2 / 3, side / 3 + 2, side / 3, side * 2 / 3 + 2);
  }
  return p;
}

// The window-bar button of a view: one small window.
QPixmap OneWindow(int side) {
  QPixmap p = Blank(side);
  QPainter g(&p);
  const QColor frame(0x33, 0x55, 0x99);
  const QRect r(2, 3, side - 5, side - 7);
  g.setPen(frame);
  g.setBrush(Qt::white);
  g.drawRect(r);
  g.fillRect(QRect(r.left(), r.top(), r.width() + 1, 3), frame);
  return p;
}

QPixmap Folder(bool star) {
  QPixmap p = Blank(16);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QColor(0x99, 0x77, 0x11));
  g.setBrush(QColor(0xEE, 0xCC, 0x55));
  g.drawPolygon(QPolygonF(
      {QPointF(1, 3), QPointF(6, 3), QPointF(7, 5), QPointF(14, 5), QPointF(14, 13), QPointF(1, 13)}));
  g.setBrush(QColor(0xFF, 0xE0, 0x80));
  g.drawPolygon(QPolygonF({QPointF(3, 7), QPointF(15.5, 7), QPointF(13.5, 13), QPointF(1, 13)}));
  if (star) {
    QPolygonF s;
    for (int i = 0; i < 10; ++i) {
      // Ten corners, 36 degrees apart, alternate between the outer and inner radius. The first
      // angle is -90 degrees and y grows downwards, so the first tip points up, at (11, 0.5).
      const double r = i % 2 == 0 ? 4.5 : 2.0;
      const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
      s << QPointF(11 + r * std::cos(a), 5 + r * std::sin(a));
    }
    g.setPen(QColor(0x11, 0x33, 0xAA));
    g.setBrush(QColor(0x33, 0x66, 0xFF));
    g.drawPolygon(s);
  }
  return p;
}

QPixmap Stopwatch() {
  QPixmap p = Blank(16);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(QColor(0x44, 0x44, 0x44), 1.2));
  g.setBrush(Qt::white);
  g.drawEllipse(QRectF(2, 3.5, 11.5, 11.5));
  g.fillRect(QRectF(6.5, 0.5, 3, 2), QColor(0x44, 0x44, 0x44));
  g.setPen(QPen(QColor(0xCC, 0x22, 0x22), 1.4));
  // Both hands start at the centre of the dial: 2 + 11.5 / 2 = 7.75 across and 3.5 + 11.5 / 2 =
  // 9.25 down.
  g.drawLine(QPointF(7.75, 9.25), QPointF(7.75, 5.5));
  g.drawLine(QPointF(7.75, 9.25), QPointF(10.5, 9.25));
  return p;
}

// A man (blue) or a woman (red), on the back colour when one is given.
QPixmap Person(bool woman, const QColor& back) {
  QPixmap p = Blank(16);
  QPainter g(&p);
  // A default-constructed QColor is invalid and leaves the picture transparent. The fill has to
  // come before the figure, which it would otherwise cover.
  if (back.isValid()) g.fillRect(QRect(0, 0, 16, 16), back);
  g.setRenderHint(QPainter::Antialiasing);
  const QColor c = woman ? QColor(0xDD, 0x11, 0x33) : QColor(0x11, 0x33, 0xCC);
  g.setPen(c.darker(130));
  g.setBrush(c);
  g.drawEllipse(QRectF(5.5, 1, 5, 5));
  if (woman) {
    g.drawPolygon(QPolygonF({QPointF(8, 6.5), QPointF(12.5, 15), QPointF(3.5, 15)}));
  } else {
    g.drawRoundedRect(QRectF(4.5, 6.5, 7, 8.5), 2, 2);
  }
  return p;
}

QPixmap Square(const QColor& fill) {
  QPixmap p = Blank(16);
  QPainter g(&p);
  // The fixed grey outline keeps a white square visible on a white background.
  g.setPen(QColor(0x99, 0x99, 0x99));
  g.setBrush(fill);
  g.drawRect(QRect(1, 1, 13, 13));
  return p;
}

// The commands' tiles, shared by the toolbar and the menu pictures.
struct Command {
  const char16_t* text;
  QRgb colour;
};
constexpr Command kDownload{u"↓", 0x2266CC};
constexpr Command kImport{u"入", 0x2288AA};
constexpr Command kSave{u"保", 0x446688};
constexpr Command kRace{u"開", 0x008844};
constexpr Command kRacer{u"選", 0xCC6600};
constexpr Command kMotor{u"モ", 0x886600};
constexpr Command kBoat{u"ボ", 0x006699};
constexpr Command kRankRacer{u"選順", 0xAA5500};
constexpr Command kRankMotor{u"モ順", 0x775500};
constexpr Command kRankBoat{u"ボ順", 0x005588};
constexpr Command kAnalyze{u"分", 0x663399};
constexpr Command kAccount{u"予", 0x993366};
constexpr Command kChoice{u"検", 0x993333};
constexpr Command kBet{u"投", 0xCC2222};
constexpr Command kDBUse{u"前", 0x555555};
// This command, the next one and the three histories appear in the menu list only.
constexpr Command kMark{u"印", 0xBB2288};
constexpr Command kMemo{u"メ", 0x228855};
constexpr Command kHistoryRacer{u"選歴", 0xAA6633};
constexpr Command kHistoryMotor{u"モ歴", 0x776633};
constexpr Command kHistoryBoat{u"ボ歴", 0x336677};

QPixmap TileOf(int side, const Command& c) {
  // The colours in the table carry no alpha byte; QColor::fromRgb ignores alpha and makes them
  // opaque.
  return Tile(side, QColor::fromRgb(c.colour), QString::fromUtf16(c.text));
}

}  // namespace

QPixmap ProgramPicture(int side) {
  QPixmap p = Blank(side);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  // All coordinates below are on a 64 by 64 canvas. The divisor is a double because 16 / 64 in
  // integers would be 0 instead of 0.25.
  g.scale(side / 64.0, side / 64.0);
  // Sky over water.
  QLinearGradient sky(0, 0, 0, 64);
  sky.setColorAt(0.0, QColor(0x5B, 0xB8, 0xF0));
  sky.setColorAt(0.55, QColor(0xC8, 0xEC, 0xFF));
  // The stops 0.55 and 0.56 lie so close together that the blend looks like a sharp horizon, at
  // about y = 35.5.
  sky.setColorAt(0.56, QColor(0x14, 0x6E, 0xB4));
  sky.setColorAt(1.0, QColor(0x0A, 0x3C, 0x78));
  g.setPen(QPen(QColor(0x0A, 0x32, 0x64), 2));
  g.setBrush(sky);
  g.drawRoundedRect(QRectF(1, 1, 62, 62), 12, 12);
  // The hull: a low wedge with its bow to the right, white over red.
  QPainterPath hull;
  hull.moveTo(10, 30);
  hull.lineTo(50, 30);
  hull.quadTo(58, 31, 60, 35);
  hull.lineTo(16, 39);
  hull.closeSubpath();
  g.setPen(QPen(QColor(0x22, 0x22, 0x22), 1.2));
  g.setBrush(Qt::white);
  g.drawPath(hull);
  g.setBrush(QColor(0xD8, 0x1E, 0x1E));
  // Painted over the white hull, sharing its corners (60, 35) and (16, 39), so only the lower part
  // turns red.
  g.drawPolygon(QPolygonF({QPointF(13, 35), QPointF(58, 33.2), QPointF(60, 35), QPointF(16, 39)}));
  // The racer's helmet and the engine at the stern.
  g.setBrush(QColor(0xFF, 0xC8, 0x00));
  g.drawEllipse(QPointF(30, 26), 4, 4);
  g.setBrush(QColor(0x33, 0x33, 0x33));
  g.drawRect(QRectF(7, 27, 5, 9));
  // The wake and the waves.
  g.setBrush(Qt::NoBrush);
  g.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 3; ++i) {
    const double y = 46 + i * 6;
    QPainterPath wave;
    wave.moveTo(8 + i * 4, y);
    wave.cubicTo(16 + i * 4, y - 4, 24 + i * 4, y + 4, 32 + i * 4, y);
    // Each wave ends at x = 56 while its start moves right (8, 12, 16), so the lower ones are
    // shorter.
    wave.cubicTo(40 + i * 4, y - 4, 48 + i * 4, y + 4, 56, y);
    g.drawPath(wave);
  }
  return p;
}

const QIcon& ProgramIcon() {
  static const QIcon icon = [] {
    QIcon i;
    // Each size is drawn anew rather than scaled from one bitmap, which keeps the edges sharp.
    for (int side : {16, 20, 24, 32, 48, 64, 128, 256}) i.addPixmap(ProgramPicture(side));
    return i;
  }();
  return icon;
}

// Holds 18 pictures: fifteen command tiles, then cascade, close all and the single window. A new
// picture belongs at the end, since an insertion would shift those after it.
const vt::ImageList& imlToolbar() {
  static const vt::ImageList list = [] {
    vt::ImageList l(QSize(18, 18));
    for (const Command& c : {kDownload, kImport, kSave, kRace, kRacer, kMotor, kBoat, kRankRacer, kRankMotor,
                             kRankBoat, kAnalyze, kAccount, kChoice, kBet, kDBUse}) {
      l.Add(TileOf(18, c));
    }
    l.Add(Windows(18, false));
    l.Add(Windows(18, true));
    l.Add(OneWindow(18));
    return l;
  }();
  return list;
}

// The first thirteen pictures follow the toolbar's order, but then the two lists part: kBet is
// 14th there and 16th here, after kMark and kMemo. A position from one list must not be used in
// the other.
const vt::ImageList& imlMenu() {
  static const vt::ImageList list = [] {
    vt::ImageList l(QSize(16, 16));
    l.Add(TileOf(16, kDownload));
    l.Add(TileOf(16, kImport));
    l.Add(TileOf(16, kSave));
    l.Add(TileOf(16, kRace));
    l.Add(TileOf(16, kRacer));
    l.Add(TileOf(16, kMotor), QStringLiteral("MOTOR_DATA"));
    l.Add(TileOf(16, kBoat), QStringLiteral("BOAT_DATA"));
    l.Add(TileOf(16, kRankRacer));
    l.Add(TileOf(16, kRankMotor), QStringLiteral("MOTOR_RANCKING"));
    l.Add(TileOf(16, kRankBoat), QStringLiteral("BOAT_RANCKING"));
    l.Add(TileOf(16, kAnalyze));
    l.Add(TileOf(16, kAccount));
    l.Add(TileOf(16, kChoice));
    l.Add(TileOf(16, kMark));
    l.Add(TileOf(16, kMemo));
    l.Add(TileOf(16, kBet));
    l.Add(TileOf(16, kDBUse));
    l.Add(Windows(16, false));
    l.Add(Windows(16, true));
    l.Add(TileOf(16, kHistoryRacer));
    l.Add(TileOf(16, kHistoryMotor), QStringLiteral("MOTOR_SENREKI"));
    l.Add(TileOf(16, kHistoryBoat), QStringLiteral("BOAT_SENREKI"));
    return l;
  }();
  return list;
}

const vt::ImageList& imlImages() {
  static const vt::ImageList list = [] {
    vt::ImageList l(QSize(16, 16));
    l.Add(Folder(false));
    l.Add(Folder(true));
    l.Add(Stopwatch());
    l.Add(Person(false, QColor()));
    l.Add(Person(true, QColor()));
    // Adds a man and a woman for each mark colour. Counted from 1, mark m has its man at 4 + 2m
    // and its woman at 5 + 2m, so mark 1 gives 6 and 7, mark 12 gives 28 and 29. The colours are
    // read only once, when the list is built.
    for (int mark = 1; mark <= 12; ++mark) {
      const QColor back = vt::ToQColor(basData::GetMarkColor(mark));
      l.Add(Person(false, back));
      l.Add(Person(true, back));
    }
    l.Add(Square(Qt::white));
    // The white square is the 30th picture, so the square of mark m is number 30 + m, up to 42.
    for (int mark = 1; mark <= 12; ++mark) l.Add(Square(vt::ToQColor(basData::GetMarkColor(mark))));
    return l;
  }();
  return list;
}

}  // namespace appimages

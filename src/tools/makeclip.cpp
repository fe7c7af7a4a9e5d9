// vantorel-makeclip FILE: writes the downloader's animation, the program's
// clip 101 (src/common/resources/download.avi): 16 frames of 260 x 40
// pixels, 8-bit RLE, 100 ms each: pages moving from the server on the left to
// the computer on the right, on a white ground that the control shows as
// transparent.

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "common/toolcommandline.h"
#include "platform/aviclip.h"

namespace {

const QList<QRgb> kPalette = {qRgb(255, 255, 255), qRgb(0, 0, 0),       qRgb(64, 64, 64),
                              qRgb(160, 160, 160), qRgb(210, 210, 210), qRgb(30, 80, 170),
                              qRgb(90, 150, 230),  qRgb(250, 220, 90),  qRgb(40, 160, 80)};

void Server(QPainter& g) {
  g.setPen(QColor(kPalette[2]));
  g.setBrush(QColor(kPalette[4]));
  g.drawRect(6, 3, 30, 34);
  for (int i = 0; i < 4; ++i) {
    g.fillRect(10, 7 + i * 7, 22, 4, QColor(kPalette[3]));
    g.fillRect(28, 8 + i * 7, 2, 2, QColor(kPalette[8]));
  }
}

void Computer(QPainter& g) {
  g.setPen(QColor(kPalette[2]));
  g.setBrush(QColor(kPalette[4]));
  g.drawRect(214, 4, 38, 26);
  g.fillRect(218, 8, 31, 19, QColor(kPalette[5]));
  g.fillRect(229, 31, 8, 3, QColor(kPalette[3]));
  g.fillRect(220, 34, 26, 3, QColor(kPalette[3]));
}

void Page(QPainter& g, int x) {
  g.setPen(QColor(kPalette[2]));
  g.setBrush(QColor(kPalette[0]));
  g.drawRect(x, 10, 14, 18);
  for (int i = 0; i < 4; ++i) g.fillRect(x + 3, 14 + i * 3, 9, 1, QColor(kPalette[6]));
}

const char kHelp[] =
    "usage: vantorel-makeclip FILE\n"
    "Writes the downloader's animation clip (an AVI of 16 frames) to FILE.\n"
    "  --version   prints the version\n"
    "  -h, --help  prints this help\n"
    "Exit status: 0 written; 1 FILE could not be written; 2 a usage error.\n";

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (const int end = toolcommandline::CheckSingleArgument(args, QStringLiteral("vantorel-makeclip"),
                                                           QString::fromUtf8(kHelp));
      end >= 0) {
    return end;
  }
  QList<QImage> frames;
  for (int f = 0; f < 16; ++f) {
    QImage rgb(260, 40, QImage::Format_RGB32);
    rgb.fill(kPalette[0]);
    QPainter g(&rgb);
    // The path between the two machines.
    for (int x = 44; x < 208; x += 8) g.fillRect(x, 19, 4, 2, QColor(kPalette[3]));
    Server(g);
    Computer(g);
    // Three pages on the way, a third of the path apart.
    for (int k = 0; k < 3; ++k) {
      const int step = (f + k * 16 / 3) % 16;
      Page(g, 40 + step * 10);
    }
    g.end();
    frames.append(rgb.convertToFormat(QImage::Format_Indexed8, kPalette, Qt::ThresholdDither));
  }
  QFile out(args[1]);
  if (!out.open(QIODevice::WriteOnly) || out.write(vt::AviClip::Encode(frames, 100, true)) < 0) {
    std::fprintf(stderr, "vantorel-makeclip: %s: %s\n", qPrintable(args[1]), qPrintable(out.errorString()));
    return 1;
  }
  return 0;
}

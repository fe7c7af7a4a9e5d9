/*
 * Builds, in memory, whole and damaged picture files to be stored under a racer photo's name.
 * Whole pictures come from Qt's encoders, and most damaged ones are such bytes cut short. The
 * thumbnail segment and the run-length bitmap are put together by hand. PhotoFileCases ties the
 * builders to a label and to whether the photo box should show the result; bytes are made anew at
 * each call and no state is shared.
 */
#include "photofiles.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

namespace racertest {

namespace {

// A picture of 120 x 160 pixels that no codec makes much smaller.
QImage Picture() {
  QImage image(120, 160, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    // The values stay within a byte (2 * 119 = 238), and each pixel tells its place: (60, 80) is
    // red 120, green 80, blue 195.
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(2 * x, y, 255 - x));
  }
  return image;
}

QByteArray Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // A format that cannot be written gives an empty array, not an error.
  if (!image.save(&buffer, format)) return {};
  return bytes;
}

QByteArray Le16(quint16 v) {
  // Bitmap fields are little-endian; converting first gives the same bytes on any machine.
  const quint16 le = qToLittleEndian(v);
  return QByteArray(reinterpret_cast<const char*>(&le), 2);
}

QByteArray Le32(quint32 v) {
  const quint32 le = qToLittleEndian(v);
  return QByteArray(reinterpret_cast<const char*>(&le), 4);
}

QByteArray Jpeg() { return Encoded(Picture(), "JPG"); }

// A whole JPEG that carries a smaller whole JPEG in an APP1 segment, as
// cameras put a thumbnail there: the thumbnail's own end-of-image mark lies
// before the picture's data.
QByteArray JpegWithThumbnail() {
  const QByteArray thumbnail = Encoded(Picture().scaled(30, 40), "JPG");
  // The length 6 is needed to keep the two zero bytes, at which a plain literal would end.
  const QByteArray segment = QByteArray("Exif\0\0", 6) + thumbnail;
  const QByteArray main = Jpeg();
  // The segment goes right behind the two-byte start mark. Its length is big-endian and counts its
  // own two bytes: 1000 bytes of content give 1002, written 03 EA.
  return main.left(2) + "\xFF\xE1" + QByteArray(1, static_cast<char>((segment.size() + 2) >> 8)) +
         QByteArray(1, static_cast<char>((segment.size() + 2) & 0xFF)) + segment + main.mid(2);
}

}  // namespace

QByteArray BmpCutAtHalf() {
  QImage blue(120, 160, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  const QByteArray bmp = Encoded(blue, "BMP");
  return bmp.left(bmp.size() / 2);
}

QByteArray Rle8EndingEarly() {
  constexpr int kWidth = 120, kHeight = 160, kColours = 2;
  QByteArray data;
  for (int row = 0; row < 10; ++row) data += QByteArray("\x78\x01\x00\x00", 4);  // 120 of colour 1, end of row
  data += QByteArray("\x00\x01", 2);                                               // end of the picture
  const quint32 offset = 14 + 40 + 4 * kColours;
  // The offset is 14 + 40 + 8 = 62 and the data are 42 bytes, so the size field says 104, the
  // file's true length. Only the rows are missing.
  QByteArray bmp = "BM" + Le32(offset + data.size()) + Le32(0) + Le32(offset);
  bmp += Le32(40) + Le32(kWidth) + Le32(kHeight) + Le16(1) + Le16(8) + Le32(1 /* RLE8 */) +
         Le32(data.size()) + Le32(2835) + Le32(2835) + Le32(kColours) + Le32(0);
  bmp += QByteArray("\x00\x00\x00\x00\xFF\x00\x00\x00", 8);  // black, blue
  return bmp + data;
}

QByteArray JpegCutAtHalf() {
  const QByteArray jpeg = Jpeg();
  return jpeg.left(jpeg.size() / 2);
}

std::vector<PhotoFileCase> PhotoFileCases() {
  return {
      {"a whole JPEG", +[] { return Jpeg(); }, true},
      {"a whole JPEG with a thumbnail", +[] { return JpegWithThumbnail(); }, true},
      {"a whole JPEG with bytes after its end", +[]() -> QByteArray { return Jpeg() + QByteArray(64, '\0'); }, true},
      {"a JPEG cut at half", +[] { return JpegCutAtHalf(); }, false},
      {"a JPEG with a thumbnail cut after the thumbnail",
       +[] {
         // Three quarters lies behind the small thumbnail, whose end mark is then the only one
         // left in the file.
         const QByteArray b = JpegWithThumbnail();
         return b.left(b.size() * 3 / 4);
       },
       false},
      {"a JPEG cut inside a segment's header", +[] { return Jpeg().left(5); }, false},
      {"a BMP cut at half", +[] { return BmpCutAtHalf(); }, false},
      {"an RLE8 BMP ending early", +[] { return Rle8EndingEarly(); }, false},
      {"a whole BMP", +[] { return Encoded(Picture(), "BMP"); }, false},
      {"a PNG cut at half",
       +[] {
         const QByteArray png = Encoded(Picture(), "PNG");
         return png.left(png.size() / 2);
       },
       false},
  };
}

}  // namespace racertest

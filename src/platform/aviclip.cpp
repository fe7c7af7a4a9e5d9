/*
 * Turns the bytes of an AVI file into a list of 8-bit palette images, and such a list back into a
 * file. Loading runs in two passes: a recursive walk over the chunks collects the headers and raw
 * stream-0 frame chunks into a Parsed, then Load checks the format, builds the palette and decodes
 * the frames in order, since an RLE8 frame draws over the one before. The clip's members are
 * filled only after the last frame has decoded; a failure leaves the clip empty with an error
 * text. Encode builds the chunks from the inside out, because each one starts with the length of
 * its body.
 */
#include "platform/aviclip.h"

#include <QFile>
#include <cstring>

namespace vt {

namespace {

constexpr int kMaxSide = 4096;
constexpr int kMaxFrames = 100000;
constexpr quint32 kBiRgb = 0;
constexpr quint32 kBiRle8 = 1;

// Little-endian, put together byte by byte, so `p` needs no alignment. The bytes are read as
// unsigned, since a char of 0x80 or more would otherwise spread its sign into the higher bits. The
// caller makes sure that four bytes are there.
quint32 U32(const char* p) {
  const auto* b = reinterpret_cast<const uchar*>(p);
  return static_cast<quint32>(b[0]) | (static_cast<quint32>(b[1]) << 8) | (static_cast<quint32>(b[2]) << 16) |
         (static_cast<quint32>(b[3]) << 24);
}
quint16 U16(const char* p) {
  const auto* b = reinterpret_cast<const uchar*>(p);
  return static_cast<quint16>(b[0] | (b[1] << 8));
}
bool Is(const char* p, const char* fourcc) { return std::memcmp(p, fourcc, 4) == 0; }

// What the chunks of the file give.
struct Parsed {
  quint32 usPerFrame = 0;
  quint32 scale = 0, rate = 0;
  int streams = 0;           // stream headers seen
  bool video = false;        // stream 0 is a video stream
  QByteArray format;         // the stream-0 format chunk (BITMAPINFOHEADER + palette)
  QList<QByteArray> frames;  // the stream-0 frame chunks in order
};

// Reads the chunks in [begin, end) and calls itself for the body of each LIST. `inMovi` is handed
// down, so frames in lists nested inside "movi" are found too. False means a size that does not
// fit, nesting too deep or too many frames; unknown chunks are stepped over, and fewer than 8
// bytes left at the end are ignored.
bool Walk(const QByteArray& bytes, qsizetype begin, qsizetype end, bool inMovi, Parsed& out, int depth) {
  if (depth > 8) return false;
  qsizetype pos = begin;
  const char* d = bytes.constData();
  while (pos + 8 <= end) {
    const char* id = d + pos;
    const quint32 size = U32(d + pos + 4);
    const qsizetype body = pos + 8;
    // Checked before the body is touched, so the reads below need only compare against `size`.
    if (size > static_cast<quint32>(end - body)) return false;
    // Chunks start at even offsets and the pad byte is not counted in `size`: a body of 5 bytes
    // moves on by 6. A missing pad after the last chunk merely puts `next` past `end`, which ends
    // the loop.
    const qsizetype next = body + size + (size & 1);
    if (Is(id, "LIST")) {
      if (size < 4) return false;
      const char* type = d + body;
      const bool movi = inMovi || Is(type, "movi");
      if (!Walk(bytes, body + 4, body + size, movi, out, depth + 1)) return false;
    } else if (inMovi) {
      // Frame chunks of stream 0: "00db" (uncompressed) and "00dc" (compressed).
      if (id[0] == '0' && id[1] == '0' && id[2] == 'd' && (id[3] == 'b' || id[3] == 'c')) {
        if (out.frames.size() >= kMaxFrames) return false;
        out.frames.append(bytes.mid(body, size));
      }
    } else if (Is(id, "avih")) {
      if (size >= 4) out.usPerFrame = U32(d + body);
    } else if (Is(id, "strh")) {
      if (out.streams++ == 0) {
        if (size < 32) return false;
        out.video = Is(d + body, "vids");
        out.scale = U32(d + body + 20);
        out.rate = U32(d + body + 24);
      }
    } else if (Is(id, "strf")) {
      // A format chunk belongs to the stream header before it, so a count of exactly 1 picks the
      // format of stream 0.
      if (out.streams == 1 && out.format.isEmpty()) out.format = bytes.mid(body, size);
    }
    pos = next;
  }
  return true;
}

// Decodes one RLE8 frame over the pixels of the frame before it (rows
// bottom-up).
void DecodeRle8(const QByteArray& data, QImage& img) {
  const int w = img.width();
  const int h = img.height();
  const auto* p = reinterpret_cast<const uchar*>(data.constData());
  const qsizetype n = data.size();
  qsizetype i = 0;
  int x = 0;
  int y = 0;  // from the bottom row
  // Takes `y` by reference, so it follows the row as the loop moves it. Pixels outside the picture
  // are dropped while the position still advances, so a run past the right edge does not wrap to
  // the next row.
  auto put = [&](int px, uchar v) {
    if (px >= 0 && px < w && y >= 0 && y < h) img.scanLine(h - 1 - y)[px] = v;
  };
  // Codes come in pairs: 03 07 draws three pixels of colour 7, while a first byte of 0 makes the
  // second a command or a literal count. Data that stops without an end-of-picture code keeps what
  // was drawn so far.
  while (i + 1 < n) {
    const uchar count = p[i];
    const uchar value = p[i + 1];
    i += 2;
    if (count > 0) {
      for (int k = 0; k < count; ++k) put(x + k, value);
      x += count;
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of picture
      return;
    } else if (value == 2) {  // move right and up
      if (i + 1 >= n) return;
      x += p[i];
      y += p[i + 1];
      i += 2;
    } else {  // `value` pixels as they stand, padded to a word
      if (i + value > n) return;
      for (int k = 0; k < value; ++k) put(x + k, p[i + k]);
      x += value;
      // Three literal pixels take four bytes. The check above leaves the pad out, so data may end
      // right after the last pixel.
      i += value + (value & 1);
    }
  }
}

void PutU32(QByteArray& b, quint32 v) {
  for (int i = 0; i < 4; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU16(QByteArray& b, quint16 v) {
  b.append(static_cast<char>(v & 0xFF));
  b.append(static_cast<char>(v >> 8));
}
// The length written is that of the body without its pad byte, which is how Walk reads it back.
QByteArray Chunk(const char* id, const QByteArray& body) {
  QByteArray b(id, 4);
  PutU32(b, static_cast<quint32>(body.size()));
  b += body;
  if (body.size() & 1) b.append('\0');
  return b;
}
QByteArray List(const char* type, const QByteArray& body) {
  return Chunk("LIST", QByteArray(type, 4) + body);
}

// Writes only runs and end codes, never literals or moves, so each frame covers the whole picture
// and needs no earlier one. A run holds at most 255 pixels: 300 equal ones become 255 and 45.
QByteArray EncodeRle8(const QImage& img) {
  QByteArray out;
  const int w = img.width();
  for (int y = img.height() - 1; y >= 0; --y) {
    const uchar* row = img.constScanLine(y);
    int x = 0;
    while (x < w) {
      int run = 1;
      while (x + run < w && run < 255 && row[x + run] == row[x]) ++run;
      out.append(static_cast<char>(run));
      out.append(static_cast<char>(row[x]));
      x += run;
    }
    out.append('\0');
    out.append('\0');  // end of line
  }
  out.append('\0');
  out.append('\1');  // end of picture
  return out;
}

QByteArray EncodeRaw(const QImage& img) {
  QByteArray out;
  // Rows are padded to a multiple of four bytes: a width of 5 gives 8. Load computes the same
  // stride.
  const int stride = (img.width() + 3) & ~3;
  for (int y = img.height() - 1; y >= 0; --y) {
    QByteArray row(stride, '\0');
    std::memcpy(row.data(), img.constScanLine(y), static_cast<size_t>(img.width()));
    out += row;
  }
  return out;
}

}  // namespace

// Empties the clip, so an earlier one does not survive a failed load, and returns false for
// callers to pass straight on.
bool AviClip::Fail(const QString& text) {
  frames_.clear();
  size_ = QSize();
  frameMs_ = 0;
  error_ = text;
  return false;
}

bool AviClip::LoadFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return Fail(f.errorString());
  return Load(f.readAll());
}

bool AviClip::Load(const QByteArray& bytes) {
  error_.clear();
  if (bytes.size() < 12 || !Is(bytes.constData(), "RIFF") || !Is(bytes.constData() + 8, "AVI ")) {
    return Fail(QStringLiteral("not an AVI file"));
  }
  // The RIFF length counts from byte 8. Bytes after it are ignored, and a length larger than the
  // data is cut to what is there.
  const qsizetype end =
      std::min<qsizetype>(bytes.size(), 8 + static_cast<qsizetype>(U32(bytes.constData() + 4)));
  Parsed parsed;
  if (!Walk(bytes, 12, end, false, parsed, 0)) return Fail(QStringLiteral("damaged AVI file"));
  if (!parsed.video) return Fail(QStringLiteral("no video stream"));

  const QByteArray& fmt = parsed.format;
  if (fmt.size() < 40) return Fail(QStringLiteral("no frame format"));
  const char* f = fmt.constData();
  const quint32 headerSize = U32(f);
  const auto width = static_cast<qint32>(U32(f + 4));
  const auto height = static_cast<qint32>(U32(f + 8));
  const quint16 bits = U16(f + 14);
  const quint32 compression = U32(f + 16);
  const quint32 colorsUsed = U32(f + 32);
  if (bits != 8 || (compression != kBiRgb && compression != kBiRle8)) {
    return Fail(QStringLiteral("only 8-bit frames, uncompressed or RLE8, can be played"));
  }
  const bool topDown = height < 0;
  const int h = topDown ? -height : height;
  if (width < 1 || width > kMaxSide || h < 1 || h > kMaxSide || (topDown && compression == kBiRle8)) {
    return Fail(QStringLiteral("bad frame size"));
  }
  const quint32 colors = colorsUsed == 0 ? 256 : colorsUsed;
  // The sum is made in 64 bits so that it cannot wrap. With a 40-byte header and 256 colours the
  // chunk needs at least 40 + 1024 = 1064 bytes.
  if (colors > 256 || headerSize < 40 || headerSize > static_cast<quint32>(fmt.size()) ||
      static_cast<quint64>(headerSize) + 4ull * colors > static_cast<quint64>(fmt.size())) {
    return Fail(QStringLiteral("bad palette"));
  }
  QList<QRgb> palette;
  for (quint32 i = 0; i < colors; ++i) {
    const auto* q = reinterpret_cast<const uchar*>(f + headerSize + 4 * i);
    palette.append(qRgb(q[2], q[1], q[0]));
  }
  if (parsed.frames.isEmpty()) return Fail(QStringLiteral("no frames"));

  QImage current(width, h, QImage::Format_Indexed8);
  current.setColorTable(palette);
  // The first RLE8 frame may leave pixels out; those show colour 0.
  current.fill(0);
  const int stride = (width + 3) & ~3;
  QList<QImage> frames;
  for (const QByteArray& data : parsed.frames) {
    if (data.isEmpty()) {
      // An empty chunk repeats the frame before.
    } else if (compression == kBiRle8) {
      current = current.copy();
      DecodeRle8(data, current);
    } else {
      if (data.size() < static_cast<qsizetype>(stride) * h) return Fail(QStringLiteral("frame too short"));
      current = current.copy();
      for (int y = 0; y < h; ++y) {
        const int src = topDown ? y : h - 1 - y;
        std::memcpy(current.scanLine(y), data.constData() + static_cast<qsizetype>(src) * stride,
                    static_cast<size_t>(width));
      }
    }
    // QImage shares its pixels implicitly, so a repeated frame costs no second picture.
    frames.append(current);
  }

  // Whole milliseconds, rounded down: 66667 microseconds give 66. When that is 0, scale / rate is
  // the length of a frame in seconds, so 1 / 25 gives 40. With neither, 100 is used, and 60000 is
  // the upper limit.
  quint32 ms = parsed.usPerFrame / 1000;
  if (ms == 0 && parsed.scale > 0 && parsed.rate > 0) ms = 1000ull * parsed.scale / parsed.rate;
  frames_ = frames;
  size_ = QSize(width, h);
  frameMs_ = ms == 0 ? 100 : static_cast<int>(std::min<quint32>(ms, 60000));
  return true;
}

QByteArray AviClip::Encode(const QList<QImage>& frames, int frameMs, bool rle) {
  if (frames.isEmpty()) return QByteArray();
  const QImage& first = frames.first();
  const int w = first.width();
  const int h = first.height();
  const QList<QRgb> palette = first.colorTable();

  // The frames are encoded first because both stream headers below need the size of the largest
  // one.
  QByteArray movi;
  QByteArray index;
  quint32 largest = 0;
  for (const QImage& frame : frames) {
    const QByteArray data = rle ? EncodeRle8(frame) : EncodeRaw(frame);
    const char* id = rle ? "00dc" : "00db";
    index += QByteArray(id, 4);
    PutU32(index, 0x10);  // key frame
    // The offset counts from the "movi" type word, so it must be taken before the chunk is
    // appended. Two raw 4x2 frames of 8 bytes each start at 4 and 20.
    PutU32(index, static_cast<quint32>(4 + movi.size()));
    PutU32(index, static_cast<quint32>(data.size()));
    movi += Chunk(id, data);
    largest = std::max(largest, static_cast<quint32>(data.size()));
  }

  QByteArray avih;
  PutU32(avih, static_cast<quint32>(frameMs) * 1000);
  PutU32(avih, 0);
  PutU32(avih, 0);
  PutU32(avih, 0x10);  // has an index
  PutU32(avih, static_cast<quint32>(frames.size()));
  PutU32(avih, 0);
  PutU32(avih, 1);
  PutU32(avih, largest);
  PutU32(avih, static_cast<quint32>(w));
  PutU32(avih, static_cast<quint32>(h));
  for (int i = 0; i < 4; ++i) PutU32(avih, 0);

  QByteArray strh("vids", 4);
  strh += rle ? QByteArray("mrle", 4) : QByteArray("DIB ", 4);
  PutU32(strh, 0);                              // flags
  PutU16(strh, 0);                              // priority
  PutU16(strh, 0);                              // language
  PutU32(strh, 0);                              // initial frames
  PutU32(strh, static_cast<quint32>(frameMs));  // scale
  PutU32(strh, 1000);                           // rate
  PutU32(strh, 0);                              // start
  PutU32(strh, static_cast<quint32>(frames.size()));
  PutU32(strh, largest);
  PutU32(strh, 0xFFFFFFFF);  // quality
  PutU32(strh, 0);           // sample size
  PutU16(strh, 0);
  PutU16(strh, 0);
  PutU16(strh, static_cast<quint16>(w));
  PutU16(strh, static_cast<quint16>(h));

  QByteArray strf;
  PutU32(strf, 40);
  PutU32(strf, static_cast<quint32>(w));
  // A positive height tells the reader that rows run bottom-up, the order both encoders write.
  PutU32(strf, static_cast<quint32>(h));
  PutU16(strf, 1);
  PutU16(strf, 8);
  PutU32(strf, rle ? kBiRle8 : kBiRgb);
  PutU32(strf, 0);
  PutU32(strf, 0);
  PutU32(strf, 0);
  PutU32(strf, static_cast<quint32>(palette.size()));
  PutU32(strf, 0);
  for (QRgb c : palette) {
    strf.append(static_cast<char>(qBlue(c)));
    strf.append(static_cast<char>(qGreen(c)));
    strf.append(static_cast<char>(qRed(c)));
    strf.append('\0');
  }

  // "strh" has to come before "strf", as Walk accepts a format only after a stream header.
  const QByteArray hdrl =
      List("hdrl", Chunk("avih", avih) + List("strl", Chunk("strh", strh) + Chunk("strf", strf)));
  const QByteArray body = QByteArray("AVI ", 4) + hdrl + List("movi", movi) + Chunk("idx1", index);
  QByteArray file("RIFF", 4);
  PutU32(file, static_cast<quint32>(body.size()));
  return file + body;
}

}  // namespace vt

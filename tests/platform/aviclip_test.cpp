/*
 * Checks an AVI reader and writer against clips built in memory. Small byte helpers nest into one
 * another until HandMadeAvi yields a whole file, which goes through Load; the decoded frames are
 * then compared as palette indexes, top row first, by way of Pixels. The round-trip test instead
 * feeds Load with what Encode wrote, and the refusal cases expect an error text and no frames. The
 * tests share no clip: one is made fresh for each load.
 */
#include "platform/aviclip.h"

#include <gtest/gtest.h>

#include <QtEndian>

namespace {

using namespace Qt::StringLiterals;

// Little-endian whatever the host's byte order, as RIFF numbers are.
QByteArray U32(quint32 v) {
  QByteArray b(4, '\0');
  qToLittleEndian(v, b.data());
  return b;
}
QByteArray U16(quint16 v) {
  QByteArray b(2, '\0');
  qToLittleEndian(v, b.data());
  return b;
}
// The size field counts the body alone, not the pad byte that keeps the next chunk on an even
// offset: a 3-byte body is written as size 3 followed by 4 bytes. `id` must have at least four
// characters, since exactly four are taken.
QByteArray Chunk(const char* id, const QByteArray& body) {
  QByteArray b = QByteArray(id, 4) + U32(static_cast<quint32>(body.size())) + body;
  if (body.size() % 2) b += '\0';
  return b;
}
QByteArray List(const char* type, const QByteArray& body) {
  return Chunk("LIST", QByteArray(type, 4) + body);
}

// An AVI file written by hand: one stream of `w` x `h` frames with a
// four-colour palette, the frame chunks as given.
QByteArray HandMadeAvi(int w, int h, quint16 bits, quint32 compression, const QList<QByteArray>& frames,
                       quint32 usPerFrame = 250000) {
  QByteArray avih = U32(usPerFrame) + QByteArray(12, '\0') + U32(static_cast<quint32>(frames.size())) +
                    U32(0) + U32(1) + U32(0) + U32(static_cast<quint32>(w)) + U32(static_cast<quint32>(h)) +
                    QByteArray(16, '\0');
  // Rate 4 over scale 1 is four frames a second, which agrees with the default `usPerFrame` of
  // 250000; another value there leaves this header unchanged.
  QByteArray strh = QByteArray("vidsmrle", 8) + QByteArray(12, '\0') + U32(1) + U32(4) + QByteArray(28, '\0');
  QByteArray strf = U32(40) + U32(static_cast<quint32>(w)) + U32(static_cast<quint32>(h)) + U16(1) +
                    U16(bits) + U32(compression) + QByteArray(12, '\0') + U32(4) + U32(0);
  // Palette entries are stored blue, green, red, then a zero byte, so index 1 is red.
  for (QRgb c : {qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(0, 0, 255)}) {
    strf += static_cast<char>(qBlue(c));
    strf += static_cast<char>(qGreen(c));
    strf += static_cast<char>(qRed(c));
    strf += '\0';
  }
  QByteArray movi;
  for (const QByteArray& f : frames) movi += Chunk(compression == 1 ? "00dc" : "00db", f);
  const QByteArray body =
      QByteArray("AVI ", 4) +
      List("hdrl", Chunk("avih", avih) + List("strl", Chunk("strh", strh) + Chunk("strf", strf))) +
      List("movi", movi);
  return QByteArray("RIFF", 4) + U32(static_cast<quint32>(body.size())) + body;
}

// The palette indexes of a frame, top row first.
QList<QList<int>> Pixels(const QImage& img) {
  QList<QList<int>> rows;
  for (int y = 0; y < img.height(); ++y) {
    QList<int> row;
    for (int x = 0; x < img.width(); ++x) row << img.pixelIndex(x, y);
    rows << row;
  }
  return rows;
}

TEST(AviClip, DecodesRunLengthFramesWithTheirEscapesOverTheFrameBefore) {
  // 5 x 3. Frame 1: bottom row "1 1 1 2 2", middle row absolute "3 0 3",
  // top row a run of 3 and the rest unset.
  const QByteArray f1(
      "\x03\x01\x02\x02\x00\x00"
      "\x00\x03\x03\x00\x03\x00\x00\x00"
      "\x03\x02\x00\x01",
      18);
  // Frame 2 changes one pixel: a move of 4 right and 2 up, then one pixel 1.
  const QByteArray f2("\x00\x02\x04\x02\x01\x01\x00\x01", 8);
  vt::AviClip clip;
  ASSERT_TRUE(clip.Load(HandMadeAvi(5, 3, 8, 1, {f1, f2, QByteArray()}))) << clip.ErrorText().toStdString();
  EXPECT_EQ(clip.FrameCount(), 3);
  EXPECT_EQ(clip.FrameSize(), QSize(5, 3));
  EXPECT_EQ(clip.FrameMs(), 250);
  EXPECT_EQ(clip.Frame(0).pixel(0, 2), qRgb(255, 0, 0));
  EXPECT_EQ(Pixels(clip.Frame(0)), (QList<QList<int>>{{2, 2, 2, 0, 0}, {3, 0, 3, 0, 0}, {1, 1, 1, 2, 2}}));
  EXPECT_EQ(Pixels(clip.Frame(1)), (QList<QList<int>>{{2, 2, 2, 0, 1}, {3, 0, 3, 0, 0}, {1, 1, 1, 2, 2}}));
  // An empty chunk shows the frame before again.
  EXPECT_EQ(Pixels(clip.Frame(2)), Pixels(clip.Frame(1)));
}

TEST(AviClip, DecodesUncompressedFramesBottomUpWithPaddedRows) {
  // 3 x 2, rows padded to four bytes; the bottom row first.
  const QByteArray frame(
      "\x01\x02\x03\x00"
      "\x00\x00\x01\x00",
      8);
  vt::AviClip clip;
  ASSERT_TRUE(clip.Load(HandMadeAvi(3, 2, 8, 0, {frame})));
  EXPECT_EQ(Pixels(clip.Frame(0)), (QList<QList<int>>{{0, 0, 1}, {1, 2, 3}}));
}

TEST(AviClip, WhatItWritesItReadsBackInBothStorages) {
  QList<QImage> frames;
  const QList<QRgb> palette = {qRgb(255, 255, 255), qRgb(10, 20, 30), qRgb(200, 100, 0)};
  for (int f = 0; f < 4; ++f) {
    QImage img(37, 9, QImage::Format_Indexed8);  // an odd width pads every row
    img.setColorTable(palette);
    img.fill(0);
    // One pixel per column, a row lower in each later frame and wrapping at 9: column 10 of frame
    // 3 is set in row 4, with index 1.
    for (int x = 0; x < 37; ++x) img.setPixel(x, (x + f) % 9, static_cast<uint>(1 + (x % 2)));
    frames << img;
  }
  for (bool rle : {false, true}) {
    vt::AviClip clip;
    ASSERT_TRUE(clip.Load(vt::AviClip::Encode(frames, 80, rle))) << clip.ErrorText().toStdString();
    ASSERT_EQ(clip.FrameCount(), 4);
    EXPECT_EQ(clip.FrameMs(), 80);
    for (int f = 0; f < 4; ++f)
      EXPECT_EQ(Pixels(clip.Frame(f)), Pixels(frames[f])) << "frame " << f << " rle " << rle;
    EXPECT_EQ(clip.Frame(0).colorTable(), palette);
  }
}

struct RefusedCase {
  const char* name;
  QByteArray bytes;
};
// Lets GoogleTest print the case's name instead of its raw bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class AviClipRefuses : public testing::TestWithParam<RefusedCase> {};

TEST_P(AviClipRefuses, WhatTheAnimationControlCannotPlay) {
  vt::AviClip clip;
  EXPECT_FALSE(clip.Load(GetParam().bytes));
  EXPECT_FALSE(clip.ErrorText().isEmpty());
  EXPECT_EQ(clip.FrameCount(), 0);
}

// Two rows of two pixels, each padded to four bytes, make the 8 frame bytes. The file is 256 bytes
// long, so its half ends inside the stream header.
const QByteArray kGood = HandMadeAvi(2, 2, 8, 0, {QByteArray(8, '\1')});

INSTANTIATE_TEST_SUITE_P(
    Cases, AviClipRefuses,
    testing::Values(RefusedCase{"not RIFF", QByteArray("GIF89a and more bytes")},
                    RefusedCase{"cut short", kGood.left(kGood.size() / 2)},
                    RefusedCase{"24-bit frames", HandMadeAvi(2, 2, 24, 0, {QByteArray(16, '\1')})},
                    RefusedCase{"other compression", HandMadeAvi(2, 2, 8, 2, {QByteArray(8, '\1')})},
                    RefusedCase{"no frames", HandMadeAvi(2, 2, 8, 0, {})},
                    RefusedCase{"frame too short", HandMadeAvi(2, 2, 8, 0, {QByteArray(3, '\1')})},
                    RefusedCase{"huge frame size", HandMadeAvi(100000, 2, 8, 1, {QByteArray(2, '\0')})},
                    RefusedCase{"empty", QByteArray()}));

TEST(AviClip, AMissingFileIsRefused) {
  vt::AviClip clip;
  EXPECT_FALSE(clip.LoadFile(u"/nonexistent/clip.avi"_s));
}

}  // namespace

#pragma once
// AviClip: the silent video clips that the program's animations play: a
// RIFF AVI file with one video stream of 8-bit palette frames, stored
// uncompressed or run-length encoded (RLE8, where a frame may change only
// some pixels of the one before). These are the clips the system's animation
// control plays; other AVI files are refused.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

namespace vt {

class AviClip {
 public:
  // Reads a clip; false when the bytes are not one (ErrorText says why).
  // Frames are Format_Indexed8 images with the clip's palette.
  bool Load(const QByteArray& bytes);
  // Reads the file; false when it cannot be read or is not a clip.
  bool LoadFile(const QString& path);
  const QString& ErrorText() const { return error_; }

  int FrameCount() const { return static_cast<int>(frames_.size()); }
  QSize FrameSize() const { return size_; }
  // Time per frame in milliseconds.
  int FrameMs() const { return frameMs_; }
  const QImage& Frame(int index) const { return frames_.at(index); }

  // The clip as an AVI file: every frame an Format_Indexed8 image of one
  // size with the first frame's palette (at most 256 colours), each frame
  // shown `frameMs` milliseconds; `rle` stores them run-length encoded.
  static QByteArray Encode(const QList<QImage>& frames, int frameMs, bool rle);

 private:
  bool Fail(const QString& text);

  QList<QImage> frames_;
  QSize size_;
  int frameMs_ = 0;
  QString error_;
};

}  // namespace vt

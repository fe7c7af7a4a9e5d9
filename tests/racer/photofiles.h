#pragma once
// Picture files as they may lie under a racer photo's name: whole JPEGs as
// real photographs come (with a thumbnail of their own, with bytes after
// their end), and pictures that cannot be read whole.

#include <QByteArray>
#include <ostream>
#include <vector>

namespace racertest {

struct PhotoFileCase {
  const char* label;
  QByteArray (*bytes)();
  bool shown;  // the photo box shows a picture
};
inline void PrintTo(const PhotoFileCase& c, std::ostream* os) { *os << c.label; }

// A 24-bit BMP of 120 x 160 blue pixels cut after half its bytes.
QByteArray BmpCutAtHalf();
// An 8-bit run-length BMP of 120 x 160 pixels whose data end, with their
// end-of-picture mark, after the first 10 rows.
QByteArray Rle8EndingEarly();
// A JPEG of 120 x 160 pixels cut after half its bytes.
QByteArray JpegCutAtHalf();

// The cases above and more: whole and broken JPEGs, a whole BMP, a PNG cut
// short.
std::vector<PhotoFileCase> PhotoFileCases();

}  // namespace racertest

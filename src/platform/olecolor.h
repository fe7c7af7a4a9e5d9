#pragma once
// Colours as the program stores them: 32-bit values laid out 0x00BBGGRR
// (blue in the high byte, red in the low byte).

#include <QColor>
#include <QtGlobal>

namespace vt {

using OleColor = quint32;

constexpr OleColor Rgb(int r, int g, int b) {
  return static_cast<OleColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline QColor ToQColor(OleColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline OleColor FromQColor(const QColor& c) { return Rgb(c.red(), c.green(), c.blue()); }

}  // namespace vt

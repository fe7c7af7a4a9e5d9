#pragma once
// Colours as the program stores them: 32-bit values laid out 0x00BBGGRR
// (blue in the high byte, red in the low byte).

#include <QtGlobal>

class QColor;

namespace vt {

using OleColor = quint32;

constexpr OleColor Rgb(int r, int g, int b) {
  return static_cast<OleColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
// The window system's colour of a plain value and back (windows only: the
// logic keeps colours as values).
QColor ToQColor(OleColor c);
OleColor FromQColor(const QColor& c);

// System colours: a value with the high bit set names a colour of the
// window system by its index in the low byte (0x8000000F button face).
inline constexpr OleColor kSysWindow = 0x80000005;
inline constexpr OleColor kSysWindowText = 0x80000008;
inline constexpr OleColor kSysAppWorkspace = 0x8000000C;
inline constexpr OleColor kSysHighlight = 0x8000000D;
inline constexpr OleColor kSysHighlightText = 0x8000000E;
inline constexpr OleColor kSysButtonFace = 0x8000000F;
inline constexpr OleColor kSysButtonShadow = 0x80000010;
inline constexpr OleColor kSysButtonText = 0x80000012;
inline constexpr bool IsSystemColor(OleColor c) { return (c & 0x80000000u) != 0; }
// The colour to draw: a plain colour as it is, a system colour from the
// application's palette.
QColor ResolveOleColor(OleColor c);

}  // namespace vt

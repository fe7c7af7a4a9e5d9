/*
 * Converts between packed 0x00BBGGRR values and QColor, and maps system colour indexes to palette
 * roles. ResolveOleColor accepts both kinds of value. ToQColor reads only the three low bytes, so
 * 0x8000000F passed straight to it would give red 15, green 0, blue 0.
 */
#include "platform/olecolor.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace vt {

QColor ToQColor(OleColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
OleColor FromQColor(const QColor& c) { return Rgb(c.red(), c.green(), c.blue()); }

QColor ResolveOleColor(OleColor c) {
  if (!IsSystemColor(c)) return ToQColor(c);
  // The palette is read on every call, so a result kept by a caller does not follow a later
  // palette change.
  const QPalette pal = QGuiApplication::palette();
  // Only the low byte selects: 0x8000000F gives 0x0F, the Button role. An unlisted index gets the
  // Window role.
  switch (c & 0xFF) {
    case 0x04:  // menu
      return pal.color(QPalette::Window);
    case 0x05:  // window
      return pal.color(QPalette::Base);
    case 0x07:  // menu text
    case 0x08:  // window text
      return pal.color(QPalette::Text);
    case 0x0C:  // application workspace
      return pal.color(QPalette::Mid);
    case 0x0D: return pal.color(QPalette::Highlight);
    case 0x0E: return pal.color(QPalette::HighlightedText);
    case 0x0F: return pal.color(QPalette::Button);
    case 0x10:  // button shadow
      return pal.color(QPalette::Dark);
    case 0x11:  // grey text
      return pal.color(QPalette::Disabled, QPalette::Text);
    case 0x12: return pal.color(QPalette::ButtonText);
    case 0x14:  // button highlight
      return pal.color(QPalette::Light);
    case 0x15:  // dark shadow
      return pal.color(QPalette::Shadow);
    case 0x16:  // light
      return pal.color(QPalette::Midlight);
    case 0x17: return pal.color(QPalette::ToolTipText);
    case 0x18: return pal.color(QPalette::ToolTipBase);
    default: return pal.color(QPalette::Window);
  }
}

}  // namespace vt

#pragma once
// The pictures of the race card's course-entry box: its background (the six
// lanes seen from above, 1870 x 3200 twips), the start-exhibition title
// (1815 x 345 twips) and the icons of boats 1..6 (480 x 240 twips, the
// number on the boat's colours). Drawn once on first use; a running
// QGuiApplication is needed.

#include <QPixmap>

namespace shusohyo {

const QPixmap& CourseBackground();
const QPixmap& StartTenjiTitle();
// The icon of boat 1..6; a null pixmap for another number.
const QPixmap& TeibanIcon(int intTeiban);

}  // namespace shusohyo

#pragma once
// The main window's three image lists, which the views share: made once, on
// first use (a running QGuiApplication is needed), and kept for the run.
//
// imlToolbar: 18 pictures of 18 x 18 pixels: positions 0..14 the buttons of
//   the main toolbar (in its order, separators not counted), 15 cascade,
//   16 close all, 17 the window-bar button of every view.
// imlMenu: 22 pictures of 16 x 16 pixels for the menu items; the motor and
//   boat views take their window icon by key: "MOTOR_DATA" (5), "BOAT_DATA"
//   (6), "MOTOR_RANCKING" (8), "BOAT_RANCKING" (9), "MOTOR_SENREKI" (20),
//   "BOAT_SENREKI" (21).
// imlImages: 42 pictures of 16 x 16 pixels for lists, trees and the mark
//   menu, numbered from 1 by the list views (position n - 1): 1 an open
//   folder, 2 an open folder with a blue star, 3 a stopwatch, 4 a blue man
//   and 5 a red woman (a racer without a mark), 6..29 the man and the woman
//   on the back colour of marks 1..12 in turn (6 and 7 mark A ... 28 and 29
//   mark L), 30 a white square with a grey border (a motor or boat without a
//   mark), 31..42 the square filled with the colours of marks 1..12
//   (basData::GetMarkColor).

#include "platform/imagelist.h"

class QIcon;
class QPixmap;

namespace appimages {

// The program's own icon (a racing boat on the water, drawn here), in the
// sizes the title bars, the task bar and the desktop ask for: the
// application's, the main window's and, through it, every view's.
const QIcon& ProgramIcon();
// The icon's picture at `side` pixels: a racing boat with its wake on the
// water, in a rounded tile, drawn on a 64-unit square scaled to `side`
// (the desktop's icons of an installation are written from it).
QPixmap ProgramPicture(int side);

const vt::ImageList& imlToolbar();
const vt::ImageList& imlMenu();
const vt::ImageList& imlImages();

}  // namespace appimages

#pragma once
// Small pieces of the window system the views share: the dialog font, twips,
// the mouse pointer, letting pending window events run.

#include <QRect>
#include <Qt>
#include <functional>

class QAbstractButton;
class QFont;
class QGroupBox;
class QLabel;
class QWidget;

namespace vt {

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int TwipsToPixels(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }
inline constexpr int PixelsToTwips(int px) { return px * kTwipsPerPixel; }
// A length of the windows' layouts, given in twips, in pixels.
inline constexpr int Px(int twips) { return TwipsToPixels(twips); }
// A widget's geometry given in twips, as the windows are laid out.
inline QRect TwipsRect(int left, int top, int width, int height) {
  return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

// "Meiryo UI" 9 pt where it exists, else the system's Japanese UI font.
QFont DialogFont();

// Widens a label that does not wrap to its longest line in its font (a
// text given with line breaks keeps them), never narrowing it; returns the
// pixels it grew. For the texts that are wider with the program's font than
// the layouts expect.
int WidenToText(QLabel* label);
// The same for a check box or radio button: its box and its text.
int WidenToText(QAbstractButton* button);

// Moves the controls of a group box down, all alike, so that none lies on
// its title or top line (the title of the program's font stands higher than
// the layouts expect), and makes the box taller when its lowest control
// would then cross the bottom line. Call it once the controls are placed.
void KeepBelowTitle(QGroupBox* frame);

// The hourglass pointer for a long operation, and back to normal (every
// override removed, as the error reporter needs).
void SetBusyCursor();
void RestoreCursor();

// Runs the window events that are waiting (the language's DoEvents).
void DoEvents();

// The system's beep, for an input that was refused. Tests see each beep
// instead through a hook (an empty function restores the beep).
void Beep();
void SetBeepHook(std::function<void()> hook);

// Runs `fn` once, as soon as the (shown) window `w` is on screen and
// painted, or after `timeoutMs` when the window system never says so;
// not at all when the window goes first. For the jobs that a modal
// progress window starts on its first activation: the user sees the
// window before the work begins, and its labels repaint during it.
void WhenOnScreen(QWidget* w, std::function<void()> fn, int timeoutMs = 1000);

// Mouse buttons and shift keys as the controls' mouse and key events pass
// them: buttons 1 left, 2 right, 4 middle; shift keys 1 Shift, 2 Ctrl, 4 Alt.
inline constexpr int vbLeftButton = 1;
inline constexpr int vbRightButton = 2;
inline constexpr int vbMiddleButton = 4;
inline constexpr int vbShiftMask = 1;
inline constexpr int vbCtrlMask = 2;
inline constexpr int vbAltMask = 4;
int VbButton(Qt::MouseButton button);
int VbButtons(Qt::MouseButtons buttons);
int VbShift(Qt::KeyboardModifiers modifiers);

// RAII: the hourglass while an operation runs.
class BusyCursor {
 public:
  BusyCursor() { SetBusyCursor(); }
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace vt

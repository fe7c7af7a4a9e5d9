#pragma once
// The command bar of a view: the strip at the top of its window
// (picCommandBar) that holds its buttons side by side, 360 twips high,
// starting 60 twips in from the left. Each button gets its object name and
// caption, does not become the default button, and is stored where the
// view keeps it:
//
//   MakeCommandBar(this, {{&cmdSelect_, u"cmdSelect", u"開催リスト"},
//                         {&cmdPrevios_, u"cmdPrevios", u"↑", 480}, ...});

#include <initializer_list>

class QPushButton;
class QWidget;

struct CommandButton {
  QPushButton** button;
  const char16_t* name;
  const char16_t* caption;
  int width = 1200;  // twips
};

// The bar, a child of `view` at its top, 480 twips high and as wide as its
// buttons (at least `intMinWidth` twips).
QWidget* MakeCommandBar(QWidget* view, std::initializer_list<CommandButton> buttons, int intMinWidth = 0);

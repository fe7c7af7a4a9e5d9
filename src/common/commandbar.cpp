/*
 * Builds a view's button strip, placing each described button directly to the right of the one
 * before and handing its pointer back to the view.
 */
#include "common/commandbar.h"

#include <QPushButton>
#include <algorithm>

#include "platform/ui.h"

QWidget* MakeCommandBar(QWidget* view, std::initializer_list<CommandButton> buttons, int intMinWidth) {
  auto* bar = new QWidget(view);
  bar->setObjectName(QStringLiteral("picCommandBar"));
  int x = 60;
  for (const CommandButton& b : buttons) {
    auto* button = new QPushButton(QString::fromUtf16(b.caption), bar);
    button->setObjectName(QString::fromUtf16(b.name));
    button->setAutoDefault(false);
    button->setGeometry(vt::TwipsRect(x, 60, b.width, 360));
    x += b.width;
    *b.button = button;
  }
  // Two buttons of the default width give 60 + 2 * 1200 + 60 = 2520 twips.
  bar->setGeometry(vt::TwipsRect(0, 0, std::max(x + 60, intMinWidth), 480));
  return bar;
}

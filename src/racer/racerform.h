#pragma once
// The pieces the racer windows build themselves from: places in twips,
// label colours, the command bar at the top of the window with its buttons,
// and the key that presses the window's cancel button.
//
//   QToolBar* bar = racerform::CommandBar(this, {{u"cmdView"_s, u"表示実行"_s}, {u"cmdClose"_s,
//   u"閉じる"_s}}); racerform::EscPresses(this, bar->findChild<QPushButton*>(u"cmdClose"_s));

#include <QRect>
#include <QString>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/olecolor.h"
#include "platform/ui.h"
#include "racer/racerdata.h"

class QDateEdit;
class QListWidget;
class QPushButton;
class QToolBar;
class QWidget;

namespace racerform {

using vt::Px;
inline QRect Rect(int left, int top, int width, int height) {
  return {Px(left), Px(top), Px(width), Px(height)};
}

// A label's (or panel's) back and text colours.
void SetColours(QWidget* w, vt::OleColor back, vt::OleColor fore);

// The window's command bar: a bar along the top edge ("rbrRebar") holding a
// panel ("CommandBar") with one button per (object name, caption), 1200
// twips wide each, side by side from the left.
QToolBar* CommandBar(QWidget* form, std::initializer_list<std::pair<QString, QString>> buttons);

// The Esc key (while the focus is in the window) clicks the button.
void EscPresses(QWidget* form, QPushButton* button);

// Date picker `intIndex` (1 the first day, 2 the last) of a period:
// "dtpKikan1", "dtpKikan2", shown as "yyyy/MM/dd" with a calendar.
QDateEdit* DatePicker(QWidget* parent, int intIndex, const QRect& geometry);

// The period list: "期間指定" (item data 0), then the terms (their KiCode),
// without a change of the current row being announced.
void FillKikanList(QListWidget& lst, const std::vector<racerdata::KikanItem>& items);

}  // namespace racerform

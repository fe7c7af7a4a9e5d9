#pragma once
// A user's hands on a date box: its calendar opened by a click on the box's
// arrow, and a key pressed where the keyboard is while it is open.

#include <QApplication>
#include <QDateEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

namespace testsupport {

// Clicks the arrow of a date box with a calendar drop-down; returns the
// calendar's popup window, null when none opened.
inline QWidget* OpenCalendar(QDateEdit* dtp) {
  QStyleOptionComboBox opt;
  opt.initFrom(dtp);
  opt.editable = true;
  opt.subControls = QStyle::SC_All;
  const QRect arrow = dtp->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, dtp);
  QTest::mouseClick(dtp, Qt::LeftButton, {}, arrow.isValid() ? arrow.center() : QPoint(dtp->width() - 4, dtp->height() / 2));
  return QApplication::activePopupWidget();
}

// Presses `key` where the keyboard is: the focus of the popup in front, or
// the popup itself.
inline void PressInPopup(Qt::Key key) {
  QWidget* popup = QApplication::activePopupWidget();
  QWidget* focus = QApplication::focusWidget();
  QWidget* target = focus != nullptr && popup != nullptr && popup->isAncestorOf(focus) ? focus : popup;
  if (target != nullptr) QTest::keyClick(target, key);
  QCoreApplication::processEvents();
}

}  // namespace testsupport

#pragma once
// Driving the dialogs that edit a grid as the user does: clicking grid
// cells, choosing from a cell's drop-down list, acting on a modal dialog
// while it is shown.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <functional>

#include "platform/flexgrid.h"
#include "support/windowwatch.h"

namespace yosotest {

template <class T>
T* Child(QWidget* w, const QString& name) {
  T* c = w->findChild<T*>(name);
  EXPECT_NE(c, nullptr) << name.toStdString();
  return c;
}

inline void ClickCell(vt::FlexGrid* g, int row, int col) {
  g->ShowCell(row, col);
  QApplication::processEvents();
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(row, col).center() - g->viewport()->pos());
  QApplication::processEvents();
}

// Types a text key by key (QTest::keyClicks takes ASCII only).
inline void TypeText(QWidget* w, const QString& text) {
  for (const QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, ch.unicode() < 128 ? QChar(ch).toUpper().unicode() : 0, Qt::NoModifier,
                    QString(ch));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(ch));
    QApplication::sendEvent(w, &release);
  }
  QApplication::processEvents();
}

// Clicks the cell, which opens its list, and takes the item of `key`.
inline void ChooseInCell(vt::FlexGrid* g, int row, int col, const QString& key) {
  ClickCell(g, row, col);
  QComboBox* editor = g->EditWindow();
  ASSERT_NE(editor, nullptr) << "no list at " << row << "," << col;
  const int i = editor->findData(key);
  ASSERT_GE(i, 0) << key.toStdString();
  editor->view()->setCurrentIndex(editor->model()->index(i, 0));
  QTest::keyClick(editor->view(), Qt::Key_Return);
  QApplication::processEvents();
}

// Runs `act` on the modal dialog `name` once it is shown; a dialog that is
// still open afterwards is closed without storing anything.
inline void WhenDialogShown(const QString& name, std::function<void(QDialog*)> act) {
  testsupport::WhenShown(name, [act](QWidget* w) {
    QPointer<QDialog> d = qobject_cast<QDialog*>(w);
    act(d);
    if (d && d->isVisible()) d->done(QDialog::Rejected);
  });
}

}  // namespace yosotest

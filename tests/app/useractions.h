#pragma once
// What the shell's tests do with their hands in the program's windows: find
// a named part of a window, click a button, click a link cell of a grid.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QString>
#include <QTest>
#include <QWidget>

#include "platform/flexgrid.h"

namespace useractions {

// The named part of a window (a failure of the test when it has none).
template <class T = QWidget>
T* Part(QWidget* w, const QString& name) {
  T* part = w == nullptr ? nullptr : w->findChild<T*>(name);
  EXPECT_NE(part, nullptr) << name.toStdString();
  return part;
}

// A click on the named button, which is there and enabled.
inline void Click(QWidget* w, const QString& button) {
  auto* b = Part<QAbstractButton>(w, button);
  if (b == nullptr) return;
  EXPECT_TRUE(b->isEnabled()) << button.toStdString();
  QTest::mouseClick(b, Qt::LeftButton);
  QCoreApplication::processEvents();
}

// A click on a link cell of a grid: the pointer first moves over it.
inline void ClickLink(vt::FlexGrid* g, int row, int col) {
  ASSERT_NE(g, nullptr);
  g->ShowCell(row, col);
  const QPoint at = g->CellRect(row, col).center() - g->viewport()->pos();
  QTest::mouseMove(g->viewport(), at);
  QTest::mouseMove(g->viewport(), at + QPoint(1, 0));
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at + QPoint(1, 0));
  QCoreApplication::processEvents();
}

}  // namespace useractions

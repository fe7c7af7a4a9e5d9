/*
 * Builds the shared widgets of the racer windows with plain Qt calls. Positions come in as twips
 * and go through Px or Rect, and the widgets get object names so that a window can find them again
 * with findChild. What is created here belongs to the parent passed in, so the returned pointers
 * must not be deleted separately.
 */
#include "racer/racerform.h"

#include <QDateEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QToolBar>
#include <QWidget>

#include "platform/datepicker.h"

namespace racerform {

void SetColours(QWidget* w, vt::OleColor back, vt::OleColor fore) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, vt::ToQColor(back));
  p.setColor(QPalette::WindowText, vt::ToQColor(fore));
  w->setPalette(p);
  // Without this a child widget such as a label leaves its background unpainted and the Window
  // colour would not show.
  w->setAutoFillBackground(true);
}

QToolBar* CommandBar(QWidget* form, std::initializer_list<std::pair<QString, QString>> buttons) {
  auto* bar = new QToolBar(form);
  bar->setObjectName(QStringLiteral("rbrRebar"));
  bar->setMovable(false);
  auto* panel = new QWidget(bar);
  panel->setObjectName(QStringLiteral("CommandBar"));
  int left = 0;
  for (const auto& [name, caption] : buttons) {
    auto* b = new QPushButton(caption, panel);
    b->setObjectName(name);
    b->setGeometry(Rect(left, 30, 1200, 360));
    // Tab reaches the button, but a click on it does not take the focus from the field in use.
    b->setFocusPolicy(Qt::TabFocus);
    left += 1200;
  }
  // The loop leaves `left` at the end of the last button: two buttons give 2400, so a panel of
  // 2520 and a bar of 2700 twips.
  panel->setFixedSize(Px(left + 120), Px(420));
  bar->addWidget(panel);
  bar->setGeometry(0, 0, Px(left + 300), Px(450));
  return bar;
}

void EscPresses(QWidget* form, QPushButton* button) {
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), form);
  // Limits the key to this form and its children, so another open window keeps its own Esc.
  esc->setContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(esc, &QShortcut::activated, button, &QPushButton::click);
}

QDateEdit* DatePicker(QWidget* parent, int intIndex, const QRect& geometry) {
  QDateEdit* d = vt::MakeDatePicker(parent);
  d->setObjectName(QStringLiteral("dtpKikan") + QString::number(intIndex));
  d->setGeometry(geometry);
  return d;
}

void FillKikanList(QListWidget& lst, const std::vector<racerdata::KikanItem>& items) {
  // Blocks the list's signals until the function returns. The items are appended, so a list that
  // is filled again must be emptied first.
  const QSignalBlocker block(&lst);
  auto* period = new QListWidgetItem(QStringLiteral("期間指定"), &lst);
  period->setData(Qt::UserRole, 0);
  for (const racerdata::KikanItem& item : items) {
    auto* i = new QListWidgetItem(item.strText, &lst);
    i->setData(Qt::UserRole, item.intKiCode);
  }
}

}  // namespace racerform

// The program's date box under the C locale the tests run in: its calendar
// in Japanese (Sunday first, 日 to 土, "2024年8月"), and a date typed over its
// whole text taken on Enter and on leaving the box.

#include "platform/datepicker.h"

#include "platform/dateformats.h"
#include "support/datebox.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using namespace Qt::StringLiterals;

// The calendar's title as read from left to right: its visible buttons.
QString Title(const QCalendarWidget& calendar) {
  auto* bar = calendar.findChild<QWidget*>(u"qt_calendar_navigationbar"_s);
  QString title;
  for (int i = 0; bar != nullptr && i < bar->layout()->count(); ++i) {
    auto* button = qobject_cast<QToolButton*>(bar->layout()->itemAt(i)->widget());
    if (button != nullptr && button->isVisibleTo(&calendar)) title += button->text();
  }
  return title;
}

// The names over the days' columns, left to right.
QStringList DayNames(const QCalendarWidget& calendar) {
  auto* view = calendar.findChild<QTableView*>(u"qt_calendar_calendarview"_s);
  QStringList names;
  if (view == nullptr) return names;
  const QAbstractItemModel* m = view->model();
  for (int c = 0; c < m->columnCount(); ++c) {
    const QString name = m->data(m->index(0, c)).toString();
    if (!name.isEmpty()) names << name;
  }
  return names;
}

class DatePickerTest : public testing::Test {
 protected:
  DatePickerTest() {
    auto* layout = new QVBoxLayout(&window);
    dtp = vt::MakeDatePicker(&window);
    other = new QPushButton(u"other"_s, &window);
    layout->addWidget(dtp);
    layout->addWidget(other);
    dtp->setDate(QDate(2024, 8, 15));
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  // Enters the box as Tab does (its whole text selected) and types `text`
  // key by key, the characters outside ASCII as an input method's keys give
  // them.
  void TypeOver(const QString& text) {
    dtp->setFocus(Qt::TabFocusReason);
    dtp->selectAll();
    for (const QChar c : text) {
      if (c.unicode() < 0x80) {
        QTest::keyClick(dtp, c.toLatin1());
      } else {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(dtp, &press);
      }
    }
  }

  QLineEdit* Edit() const { return dtp->findChild<QLineEdit*>(); }

  QWidget window;
  QDateEdit* dtp = nullptr;
  QPushButton* other = nullptr;
};

TEST_F(DatePickerTest, TheCalendarIsJapaneseUnderTheCLocale) {
  ASSERT_EQ(QLocale().name(), u"C"_s);  // as the tests run
  QCalendarWidget* calendar = dtp->calendarWidget();
  ASSERT_NE(calendar, nullptr);
  calendar->setCurrentPage(2024, 8);
  EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Sunday);
  EXPECT_EQ(DayNames(*calendar),
            (QStringList{u"日"_s, u"月"_s, u"火"_s, u"水"_s, u"木"_s, u"金"_s, u"土"_s}));
  EXPECT_EQ(Title(*calendar), u"2024年8月"_s);
  calendar->setCurrentPage(2025, 1);
  EXPECT_EQ(Title(*calendar), u"2025年1月"_s);
  // No week numbers: Qt's are ISO weeks, which begin on Monday, so that in
  // a Sunday-first row the Sunday (2024/09/01, ISO week 35) sat beside the
  // number of the Monday after it (36).
  EXPECT_EQ(calendar->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
  calendar->setCurrentPage(2024, 9);
  auto* view = calendar->findChild<QTableView*>(u"qt_calendar_calendarview"_s);
  ASSERT_NE(view, nullptr);
  for (int r = 0; r < view->model()->rowCount(); ++r) {
    const QString first = view->model()->data(view->model()->index(r, 0)).toString();
    EXPECT_NE(first, u"36"_s) << r;
  }
  // The box itself shows the date as every date box does.
  EXPECT_EQ(Edit()->text(), u"2024/08/15"_s);
}

TEST_F(DatePickerTest, ADateTypedOverTheBoxIsTakenOnEnter) {
  struct Case {
    QString typed;
    QDate taken;
  };
  const Case cases[] = {{u"2024/09/03"_s, QDate(2024, 9, 3)},   {u"2024/12/15"_s, QDate(2024, 12, 15)},
                        {u"20240903"_s, QDate(2024, 9, 3)},     {u"2023-1-7"_s, QDate(2023, 1, 7)},
                        {u"2024年9月3日"_s, QDate(2024, 9, 3)}, {u"２０２４／１０／２"_s, QDate(2024, 10, 2)},
                        {u"11/30"_s, QDate(2024, 11, 30)}};
  for (const Case& c : cases) {
    dtp->setDate(QDate(2024, 8, 15));
    TypeOver(c.typed);
    QTest::keyClick(dtp, Qt::Key_Return);
    EXPECT_EQ(dtp->date(), c.taken) << c.typed.toStdString();
    EXPECT_EQ(Edit()->text(), QLocale::c().toString(c.taken, vt::kDateBoxFormat)) << c.typed.toStdString();
  }
}

TEST_F(DatePickerTest, ADateTypedIsTakenWhenTheBoxIsLeft) {
  int changes = 0;
  QObject::connect(dtp, &QDateEdit::dateChanged, dtp, [&] { ++changes; });
  TypeOver(u"2024/9/30"_s);
  // Nothing is taken while the date is typed.
  EXPECT_EQ(dtp->date(), QDate(2024, 8, 15));
  other->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(dtp->date(), QDate(2024, 9, 30));
  EXPECT_EQ(changes, 1);
}

TEST_F(DatePickerTest, TextThatIsNoDateLeavesTheDateAsItWas) {
  for (const QString& typed : {u"2024/13/40"_s, u"2024/02/30"_s, u"12345"_s}) {
    TypeOver(typed);
    QTest::keyClick(dtp, Qt::Key_Return);
    EXPECT_EQ(dtp->date(), QDate(2024, 8, 15)) << typed.toStdString();
    EXPECT_EQ(Edit()->text(), u"2024/08/15"_s) << typed.toStdString();
  }
  // Letters are not typed at all.
  TypeOver(u"abc"_s);
  EXPECT_EQ(Edit()->text(), u"2024/08/15"_s);
}

TEST_F(DatePickerTest, ADateOutsideTheBoxsRangeIsNotTaken) {
  dtp->setDateRange(QDate(2024, 1, 1), QDate(2024, 12, 31));
  TypeOver(u"2025/01/01"_s);
  QTest::keyClick(dtp, Qt::Key_Return);
  EXPECT_EQ(dtp->date(), QDate(2024, 8, 15));
}

TEST_F(DatePickerTest, TypingIntoOnePartStillWorks) {
  // Entered by Tab the box selects its year: "2025" typed makes the year
  // 2025, the rest stays.
  other->setFocus(Qt::TabFocusReason);
  dtp->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(dtp, u"2025"_s);
  QTest::keyClick(dtp, Qt::Key_Return);
  EXPECT_EQ(dtp->date(), QDate(2025, 8, 15));
}

// As in the program's views: a date box in a window of an MDI area that
// closes on Esc (there the window's shortcut reaches into the calendar's
// popup, whose focus lies under the window).
TEST(DatePickerInAView, EscInTheOpenCalendarClosesTheCalendarAlone) {
  for (const Qt::ShortcutContext context : {Qt::WindowShortcut, Qt::WidgetWithChildrenShortcut}) {
    QMdiArea area;
    area.resize(800, 600);
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    QDateEdit* dtp = vt::MakeDatePicker(view);
    dtp->setDate(QDate(2024, 8, 15));
    layout->addWidget(dtp);
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), view);
    esc->setContext(context);
    int closes = 0;
    QObject::connect(esc, &QShortcut::activated, view, [&closes] { ++closes; });
    area.addSubWindow(view)->show();
    area.show();
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    // The shortcut works in the box.
    dtp->setFocus();
    QTest::keyClick(dtp, Qt::Key_Escape);
    ASSERT_EQ(closes, 1) << context;
    // Esc in the open calendar closes the calendar, not the window.
    ASSERT_NE(testsupport::OpenCalendar(dtp), nullptr) << context;
    ASSERT_TRUE(dtp->calendarWidget()->isVisible());
    testsupport::PressInPopup(Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << context;
    EXPECT_FALSE(dtp->calendarWidget()->isVisible()) << context;
    EXPECT_EQ(closes, 1) << context;
    EXPECT_EQ(dtp->date(), QDate(2024, 8, 15));
  }
}

}  // namespace

#include "platform/datepicker.h"

#include "platform/dateformats.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace vt {

namespace {

QLocale Japanese() { return QLocale(QLocale::Japanese, QLocale::Japan); }

// What may stand in a date being typed: digits and the separators of a
// date, nothing else.
bool MayBeTypedDate(const QString& text) {
  static const QRegularExpression typed(u"^[0-9０-９/／\\-－.．年月日 　]*$"_s);
  return text.size() <= 16 && typed.match(text).hasMatch();
}

}  // namespace

std::optional<QDate> ParseTypedDate(const QString& strText, const QDate& datShown) {
  const QString text = strText.normalized(QString::NormalizationForm_KC).remove(u' ');
  static const QRegularExpression full(u"^(\\d{4})[/\\-.年](\\d{1,2})[/\\-.月](\\d{1,2})日?$"_s);
  static const QRegularExpression digits(u"^(\\d{4})(\\d{2})(\\d{2})$"_s);
  static const QRegularExpression monthDay(u"^(\\d{1,2})[/\\-.月](\\d{1,2})日?$"_s);
  QDate d;
  if (QRegularExpressionMatch m = full.match(text); m.hasMatch()) {
    d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  } else if (m = digits.match(text); m.hasMatch()) {
    d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  } else if (m = monthDay.match(text); m.hasMatch() && datShown.isValid()) {
    d = QDate(datShown.year(), m.captured(1).toInt(), m.captured(2).toInt());
  }
  if (!d.isValid()) return std::nullopt;
  return d;
}

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) {
  setLocale(Japanese());
  setDisplayFormat(kDateBoxFormat);
  setCalendarPopup(true);
  auto* calendar = new QCalendarWidget(this);
  MakeCalendarJapanese(*calendar);
  setCalendarWidget(calendar);
  // The calendar lives in a popup window of its own; Esc there is the
  // popup's, which closes it, before any shortcut of the window behind.
  if (QWidget* popup = calendar->parentWidget(); popup != nullptr && popup != this) {
    popup->installEventFilter(this);
  }
  calendar->installEventFilter(this);
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      // Taken as a key press by the calendar, not as the window's shortcut.
      key->accept();
      return true;
    }
  }
  return QDateEdit::eventFilter(watched, event);
}

void DatePicker::TakeTypedDate() {
  if (!typing_) return;
  typing_ = false;
  const std::optional<QDate> typed = ParseTypedDate(typed_, date());
  typed_.clear();
  if (typed && *typed >= minimumDate() && *typed <= maximumDate() && *typed != date()) {
    setDate(*typed);
  } else {
    // Not a date the box can hold (or its own): the date shown again.
    ShowText(textFromDateTime(dateTime()));
  }
}

void DatePicker::ShowText(const QString& text) {
  // Not through the box's own handling of its text, which keeps the parts
  // of a date and would take the first digits typed for the year.
  QLineEdit* edit = lineEdit();
  const QSignalBlocker quiet(edit);
  edit->setText(text);
  edit->setCursorPosition(static_cast<int>(text.size()));
}

QValidator::State DatePicker::validate(QString& input, int& pos) const {
  // While a date is typed over the box it is read when taken, not before.
  if (typing_) return MayBeTypedDate(input) ? QValidator::Intermediate : QValidator::Invalid;
  return QDateEdit::validate(input, pos);
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
  QLineEdit* edit = lineEdit();
  const QString text = event->text();
  const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                         !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
  // A character typed over the whole text (as the box is entered by Tab)
  // starts a date typed whole.
  const bool whole = edit->hasSelectedText() && edit->selectedText() == edit->text();
  if (printable && (typing_ || whole)) {
    if (MayBeTypedDate(typed_ + text)) {
      typing_ = true;
      typed_ += text;
      ShowText(typed_);
    }
    return;
  }
  if (typing_) {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter: TakeTypedDate(); break;
      case Qt::Key_Escape:
        typing_ = false;
        typed_.clear();
        ShowText(textFromDateTime(dateTime()));
        return;
      case Qt::Key_Backspace:
        typed_.chop(1);
        ShowText(typed_);
        return;
      default:
        if (printable) return;
        TakeTypedDate();
        break;
    }
  }
  QDateEdit::keyPressEvent(event);
}

void DatePicker::focusOutEvent(QFocusEvent* event) {
  TakeTypedDate();
  QDateEdit::focusOutEvent(event);
}

QDateEdit* MakeDatePicker(QWidget* parent) { return new DatePicker(parent); }

void MakeCalendarJapanese(QCalendarWidget& calendar) {
  calendar.setLocale(Japanese());
  calendar.setFirstDayOfWeek(Qt::Sunday);
  calendar.setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
  calendar.setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  // The title reads "2024年 8月": the year (its button shows the year box's
  // text, with its suffix) moved before the month.
  auto* bar = calendar.findChild<QWidget*>(u"qt_calendar_navigationbar"_s);
  auto* layout = bar != nullptr ? qobject_cast<QHBoxLayout*>(bar->layout()) : nullptr;
  auto* month = calendar.findChild<QToolButton*>(u"qt_calendar_monthbutton"_s);
  auto* year = calendar.findChild<QToolButton*>(u"qt_calendar_yearbutton"_s);
  auto* yearEdit = calendar.findChild<QSpinBox*>(u"qt_calendar_yearedit"_s);
  if (layout == nullptr || month == nullptr || year == nullptr || yearEdit == nullptr) return;
  yearEdit->setSuffix(u"年"_s);
  layout->removeWidget(year);
  layout->removeWidget(yearEdit);
  const int at = layout->indexOf(month);
  layout->insertWidget(at, yearEdit);
  layout->insertWidget(at, year);
  // The year button takes the suffix at the next page shown.
  const QDate shown(calendar.yearShown(), calendar.monthShown(), 1);
  calendar.setCurrentPage(shown.year(), shown.month() == 1 ? 2 : 1);
  calendar.setCurrentPage(shown.year(), shown.month());
}

}  // namespace vt

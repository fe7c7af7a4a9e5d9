#pragma once
// The program's date box: a QDateEdit whose drop-down calendar is Japanese
// whatever the system's locale (title "2024年8月", the days 日 to 土, weeks
// starting on Sunday), and which takes a date typed over its whole text
// ("2024/9/3", "2024-09-03", "20240903", "2024年9月3日", "9/3" in the year
// shown) when Enter is pressed or the box loses the focus. Typing into one
// part of the date (the year, the month, the day) works as in any date box.
//
//   QDateEdit* dtp = vt::MakeDatePicker(parent);   // "2024/06/01"
//   dtp->setObjectName(u"dtpKikan1"_s);

#include <QDate>
#include <QDateEdit>
#include <QString>
#include <optional>

class QCalendarWidget;

namespace vt {

// The date a text typed into a date box stands for, the year of
// `datShown` where the text gives none; nullopt when the text is no date.
// Digits may be full-width.
std::optional<QDate> ParseTypedDate(const QString& strText, const QDate& datShown);

class DatePicker : public QDateEdit {
  Q_OBJECT

 public:
  // Shows its date as every date box does (kDateBoxFormat, dateformats.h).
  explicit DatePicker(QWidget* parent);

  // The text typed over the box's whole text taken as its date, if it is
  // one; the box shows its date again otherwise. Enter and the loss of the
  // focus do it.
  void TakeTypedDate();

 protected:
  QValidator::State validate(QString& input, int& pos) const override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Shows `text` in the box as it is.
  void ShowText(const QString& text);

  // Whether the box holds text typed over it, not yet taken, and that text.
  bool typing_ = false;
  QString typed_;
};

// A date box of the program (DatePicker) with its calendar drop-down.
QDateEdit* MakeDatePicker(QWidget* parent);

// The calendar of a date box made Japanese: the Japanese locale, Sunday
// first, the year before the month in its title ("2024年" "8月"), and no
// week numbers: the only ones the calendar knows are ISO weeks, which start
// on Monday, so that in a Sunday-first row the Sunday belongs to the week
// before the one shown (and calendars here carry none).
void MakeCalendarJapanese(QCalendarWidget& calendar);

}  // namespace vt

#pragma once
// basFunction: the input checks that the dialogs share. A failed check
// raises vt::ErrInput with its text (the caller's handler reports it with
// the exclamation icon) after putting the focus on the offending control.

class QDateEdit;
class QLineEdit;

namespace basFunction {

// A from-to pair of date pickers: when the from date is later than the to
// date, focuses the to picker and raises "期間終了日に開始日以前の日付が入力されています。".
// Equal dates pass.
void CheckDateRange(QDateEdit& dtpFrom, QDateEdit& dtpTo);

// A whole number in a text box: a text that is not a number (thousands
// separators allowed between groups of three digits: "1,000") raises
// "数値が正しく入力されていません。"; otherwise the text is rewritten as the
// number rounded to a 32-bit integer (halves to even: "12.5" gives "12",
// "13.5" gives "14"; beyond 32 bits raises ErrOverflow), and a number below
// `sngMin` or above `sngMax` raises "有効な値の範囲を超えています。". The box
// is focused with its text selected before either input error.
void CheckNumericText(QLineEdit& txtText, float sngMin, float sngMax);

}  // namespace basFunction

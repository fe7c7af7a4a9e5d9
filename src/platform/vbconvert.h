#pragma once
// The language's conversions of a text to a number or a date, as the
// program's readers of text files use them: blanks around the text are
// ignored, a text that is not a number (or date) raises ErrTypeMismatch
// "型が一致しません。", a value beyond the type's range raises ErrOverflow
// "オーバーフローしました。", and a fraction is rounded half to even.

#include <QString>

namespace vt {

qint16 CInt(const QString& text);
qint32 CLng(const QString& text);
quint8 CByte(const QString& text);
// A date text "yyyy/mm/dd" (also with "-"), optionally with " hh:nn[:ss]",
// as a day serial.
double CDate(const QString& text);

}  // namespace vt

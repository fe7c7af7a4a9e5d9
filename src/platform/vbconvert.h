#pragma once
// The language's conversions of a text to a number or a date, as the
// program's readers of text files use them: blanks around the text are
// ignored, a text that is not a number (or date) raises ErrTypeMismatch
// "型が一致しません。", a value beyond the type's range raises ErrOverflow
// "オーバーフローしました。", and a fraction is rounded half to even.

#include <QString>

namespace vt {

class Variant;

qint16 CInt(const QString& text);
qint32 CLng(const QString& text);
quint8 CByte(const QString& text);
// A date text "yyyy/mm/dd" (also with "-"), optionally with " hh:nn[:ss]",
// as a day serial.
double CDate(const QString& text);

// The same conversions of a field value, as the language converts a
// Variant: Null raises ErrInvalidUseOfNull "Null の使い方が不正です。", Empty
// gives 0 (False), a number is rounded half to even and range-checked
// (ErrOverflow), a text converts as above. CBool is True for any value
// other than 0; CDate takes a date or number as its day serial.
qint16 CInt(const Variant& value);
qint32 CLng(const Variant& value);
quint8 CByte(const Variant& value);
bool CBool(const Variant& value);
double CDate(const Variant& value);
// A number rounded half to even to a 16-bit integer (ErrOverflow outside).
qint16 CInt(double value);

// The text with its ASCII characters in their full-width forms, as the
// language's StrConv with vbWide turns Latin text: "12" gives "１２", a
// blank the full-width blank "　". Other characters stay as they are.
QString StrConvWide(const QString& text);

}  // namespace vt

#pragma once
// Shift-JIS text as Windows code page 932 ("windows-31j"): the encoding of
// every file exchanged with the vendor or written for the user. Plain
// Shift_JIS would lose the NEC and IBM extensions (①..⑥, Ⅰ, Ⅱ) and map ～
// differently; code page 932 keeps them.

#include <QByteArray>
#include <QString>

namespace vt::cp932 {

// Text to bytes; a character that code page 932 cannot hold becomes "?".
QByteArray Encode(const QString& text);
// Bytes to text; a byte sequence that is not code page 932 becomes "・".
QString Decode(const QByteArray& bytes);
QString Decode(const char* data, qsizetype size);

// Bytes that one character takes: 1 for ASCII and half-width katakana,
// 2 for the double-byte characters, 1 for a character that becomes "?".
int CharWidth(QChar c);
// Width of a text in bytes (a surrogate pair counts as one "?").
int ByteWidth(const QString& text);

}  // namespace vt::cp932

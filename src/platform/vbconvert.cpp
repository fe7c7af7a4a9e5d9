#include "platform/vbconvert.h"

#include "platform/dayserial.h"
#include "platform/variant.h"
#include "platform/vberror.h"

namespace vt {

namespace {

[[noreturn]] void TypeMismatch() { Raise(ErrTypeMismatch, QStringLiteral("型が一致しません。")); }

qint64 ToWhole(const QString& text, qint64 lowest, qint64 highest) {
  // An empty text is no number here (a Variant would take it as 0).
  if (text.trimmed().isEmpty()) TypeMismatch();
  const qint64 v = Variant(text).toInt64();
  if (v < lowest || v > highest) Raise(ErrOverflow, QStringLiteral("オーバーフローしました。"));
  return v;
}

}  // namespace

qint16 CInt(const QString& text) { return static_cast<qint16>(ToWhole(text, -32768, 32767)); }
qint32 CLng(const QString& text) { return static_cast<qint32>(ToWhole(text, -2147483648LL, 2147483647LL)); }
quint8 CByte(const QString& text) { return static_cast<quint8>(ToWhole(text, 0, 255)); }

double CDate(const QString& text) {
  double serial = 0;
  if (!ParseDate(text, &serial)) TypeMismatch();
  return serial;
}

}  // namespace vt

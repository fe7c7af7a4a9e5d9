/*
 * Narrows texts and Variants to fixed-width integers, booleans and day serials, raising a numbered
 * error in place of a wrong value. The integer forms for texts and Variants share ToWhole, which
 * converts through Variant::toInt64 and then checks the target type's limits, so the casts after
 * it lose nothing.
 */
#include "platform/vbconvert.h"

#include <cmath>

#include "platform/dayserial.h"
#include "platform/variant.h"
#include "platform/vberror.h"

namespace vt {

namespace {

[[noreturn]] void TypeMismatch() { Raise(ErrTypeMismatch, QStringLiteral("型が一致しません。")); }
[[noreturn]] void Overflow() { Raise(ErrOverflow, QStringLiteral("オーバーフローしました。")); }

qint64 ToWhole(const QString& text, qint64 lowest, qint64 highest) {
  // An empty text is no number here (a Variant would take it as 0).
  if (text.trimmed().isEmpty()) TypeMismatch();
  const qint64 v = Variant(text).toInt64();
  // The range is checked after rounding: for CInt "32767.4" passes as 32767, while "32767.5"
  // rounds to 32768 and overflows.
  if (v < lowest || v > highest) Overflow();
  return v;
}

qint64 ToWhole(const Variant& value, qint64 lowest, qint64 highest) {
  // Null is tested first because toInt64 would turn it into 0. Text takes the other overload so
  // that a blank one raises ErrTypeMismatch; Empty still gives 0.
  if (value.isNull()) RaiseInvalidNull();
  if (value.type() == Variant::Type::String) return ToWhole(value.toString(), lowest, highest);
  const qint64 v = value.toInt64();
  if (v < lowest || v > highest) Overflow();
  return v;
}

}  // namespace

qint16 CInt(const QString& text) { return static_cast<qint16>(ToWhole(text, -32768, 32767)); }
qint32 CLng(const QString& text) { return static_cast<qint32>(ToWhole(text, -2147483648LL, 2147483647LL)); }
quint8 CByte(const QString& text) { return static_cast<quint8>(ToWhole(text, 0, 255)); }

qint16 CInt(const Variant& value) { return static_cast<qint16>(ToWhole(value, -32768, 32767)); }
qint32 CLng(const Variant& value) { return static_cast<qint32>(ToWhole(value, -2147483648LL, 2147483647LL)); }
quint8 CByte(const Variant& value) { return static_cast<quint8>(ToWhole(value, 0, 255)); }

bool CBool(const Variant& value) {
  if (value.isNull()) RaiseInvalidNull();
  return value.toBool();
}

double CDate(const Variant& value) {
  if (value.isNull()) RaiseInvalidNull();
  if (value.type() == Variant::Type::String) return CDate(value.toString());
  return value.toDouble();
}

qint16 CInt(double value) {
  // The limits are not symmetric because ties go to the even neighbour: 32767.5 would become
  // 32768. Written with !, the test also refuses NaN.
  if (!(value >= -32768.5 && value < 32767.5)) Overflow();  // -32768.5 rounds to -32768
  return static_cast<qint16>(std::nearbyint(value));
}

double CDate(const QString& text) {
  double serial = 0;
  if (!ParseDate(text, &serial)) TypeMismatch();
  return serial;
}

QString StrConvWide(const QString& text) {
  QString wide = text;
  for (QChar& c : wide) {
    const char16_t u = c.unicode();
    if (u == u' ') {
      c = QChar(u'\u3000');
    } else if (u > 0x20 && u < 0x7F) {
      // "1" is 0x31, so 0x31 - 0x21 + 0xFF01 = 0xFF11, its full-width form. The blank does not
      // follow this offset and is mapped separately above.
      c = QChar(static_cast<char16_t>(u - 0x21 + 0xFF01));
    }
  }
  return wide;
}

}  // namespace vt

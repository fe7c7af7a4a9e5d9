#include "platform/vbconvert.h"

#include <cmath>

#include "platform/dayserial.h"
#include "platform/vberror.h"

namespace vt {

namespace {

[[noreturn]] void TypeMismatch() { Raise(ErrTypeMismatch, QStringLiteral("型が一致しません。")); }

qint64 ToWhole(const QString& text, qint64 lowest, qint64 highest) {
  const QString s = text.trimmed();
  bool ok = false;
  double d = static_cast<double>(s.toLongLong(&ok));
  if (!ok) {
    d = s.toDouble(&ok);
    if (!ok || !std::isfinite(d)) TypeMismatch();
    d = std::nearbyint(d);  // half to even in the default rounding mode
  }
  if (d < static_cast<double>(lowest) || d > static_cast<double>(highest)) {
    Raise(ErrOverflow, QStringLiteral("オーバーフローしました。"));
  }
  return static_cast<qint64>(d);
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

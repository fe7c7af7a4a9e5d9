/*
 * Converts the stored alternative to a number, a text, bytes or a Nullable. The switches choose by
 * type(); in the numeric conversions a blank text counts as 0, while an unreadable text or Bytes
 * raises ErrTypeMismatch. The Nullable forms test for Null and Empty first and leave the rest to
 * the plain conversions.
 */
#include "platform/variant.h"

#include <cmath>

#include "platform/vberror.h"

namespace vt {

namespace {
// Banker's rounding, as the language converts a floating value to an integer.
qint64 roundEven(double d) {
  // The bound lies a little inside the qint64 range (about 9.22e18), so the cast below is defined.
  // NaN and the infinities are refused here too.
  if (!std::isfinite(d) || d > 9.2e18 || d < -9.2e18) {
    Raise(ErrOverflow, QStringLiteral("オーバーフローしました。"));
  }
  // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2, 3.5 gives
  // 4.
  return static_cast<qint64>(std::nearbyint(d));
}
}  // namespace

qint64 Variant::OtherToInt64() const {
  switch (type()) {
    case Type::Empty:
    case Type::Null:
      return 0;
    case Type::Integer:
      return std::get<qint64>(v_);
    case Type::Double:
      return roundEven(std::get<double>(v_));
    case Type::Date:
      return roundEven(std::get<DateValue>(v_).serial);
    case Type::String: {
      const QString s = std::get<QString>(v_).trimmed();
      if (s.isEmpty()) return 0;
      bool ok = false;
      // Tried as an integer first, since a double holds 53 bits and would alter long whole numbers
      // such as 9007199254740993. A text like "2.5" then goes through double and rounds to 2.
      qint64 i = s.toLongLong(&ok);
      if (ok) return i;
      double d = s.toDouble(&ok);
      if (ok) return roundEven(d);
      Raise(ErrTypeMismatch, QStringLiteral("型が一致しません。"));
    }
    case Type::Bytes:
      break;
  }
  Raise(ErrTypeMismatch, QStringLiteral("型が一致しません。"));
}

double Variant::toDouble() const {
  switch (type()) {
    case Type::Empty:
    case Type::Null:
      return 0;
    case Type::Integer:
      return static_cast<double>(std::get<qint64>(v_));
    case Type::Double:
      return std::get<double>(v_);
    case Type::Date:
      return std::get<DateValue>(v_).serial;
    case Type::String: {
      const QString s = std::get<QString>(v_).trimmed();
      if (s.isEmpty()) return 0;
      bool ok = false;
      double d = s.toDouble(&ok);
      if (ok) return d;
      Raise(ErrTypeMismatch, QStringLiteral("型が一致しません。"));
    }
    case Type::Bytes:
      break;
  }
  Raise(ErrTypeMismatch, QStringLiteral("型が一致しません。"));
}

QString Variant::toString() const {
  switch (type()) {
    case Type::Empty:
    case Type::Null:
      return QString();
    case Type::Integer:
      return QString::number(std::get<qint64>(v_));
    case Type::Double:
      // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 0.3.
      return QString::number(std::get<double>(v_), 'g', 15);
    case Type::Date:
      return QString::number(std::get<DateValue>(v_).serial, 'g', 15);
    case Type::String:
      return std::get<QString>(v_);
    case Type::Bytes:
      return QString::fromLatin1(std::get<QByteArray>(v_));
  }
  return QString();
}

QByteArray Variant::toBytes() const {
  // Text is written as UTF-8 here, whereas toString reads bytes as Latin-1, so the two are
  // inverses for ASCII text alone.
  if (type() == Type::Bytes) return std::get<QByteArray>(v_);
  if (type() == Type::String) return std::get<QString>(v_).toUtf8();
  return QByteArray();
}

Nullable<double> Variant::toNullableDouble() const {
  if (isNull()) return null;
  if (isEmpty()) return {};
  return toDouble();
}
Nullable<qint64> Variant::toNullableInt64() const {
  if (isNull()) return null;
  if (isEmpty()) return {};
  return toInt64();
}
Nullable<int> Variant::OtherToNullableInt() const {
  if (isNull()) return null;
  if (isEmpty()) return {};
  return static_cast<int>(toInt64());
}
Nullable<float> Variant::toNullableFloat() const {
  if (isNull()) return null;
  if (isEmpty()) return {};
  return static_cast<float>(toDouble());
}

}  // namespace vt

#pragma once
// Variant: a field value of the database layer and of the few places where
// the program keeps a value of open type: Empty, Null, an integer, a double,
// a date (day serial), a text or bytes. Booleans are the integers -1 and 0.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <variant>

#include "platform/nullable.h"

namespace vt {

struct DateValue {
  double serial = 0;  // days since 1899-12-30, fraction = time of day
  bool operator==(const DateValue&) const = default;
};

class Variant {
 public:
  enum class Type { Empty, Null, Integer, Double, Date, String, Bytes };

  Variant() = default;
  Variant(NullTag) : v_(NullTag(0)) {}                       // NOLINT
  Variant(int v) : v_(static_cast<qint64>(v)) {}             // NOLINT
  Variant(qint64 v) : v_(v) {}                               // NOLINT
  Variant(long v) : v_(static_cast<qint64>(v)) {}                 // NOLINT
  Variant(unsigned v) : v_(static_cast<qint64>(v)) {}        // NOLINT
  Variant(bool v) : v_(static_cast<qint64>(v ? -1 : 0)) {}   // NOLINT
  Variant(double v) : v_(v) {}                               // NOLINT
  Variant(float v) : v_(static_cast<double>(v)) {}           // NOLINT
  Variant(DateValue d) : v_(d) {}                            // NOLINT
  Variant(QString s) : v_(std::move(s)) {}                   // NOLINT
  Variant(const char16_t* s) : v_(QString::fromUtf16(s)) {}  // NOLINT
  Variant(QByteArray b) : v_(std::move(b)) {}                // NOLINT
  template <class T>
  Variant(const Nullable<T>& n) {  // NOLINT
    if (n.isNull()) v_ = NullTag(0);
    else if (n.hasValue()) *this = Variant(n.value());
  }

  static Variant Date(double serial) { return Variant(DateValue{serial}); }

  Type type() const { return static_cast<Type>(v_.index()); }
  bool isEmpty() const { return type() == Type::Empty; }
  bool isNull() const { return type() == Type::Null; }
  bool isNumeric() const {
    return type() == Type::Integer || type() == Type::Double || type() == Type::Date;
  }

  // Conversions as the language converts a Variant: Empty gives 0 or "",
  // a numeric text converts, Null gives 0 / "" here (use the Nullable
  // conversions to keep it).
  // A whole number, the most of the values converted, is read here, the
  // other types in variant.cpp.
  qint64 toInt64() const {
    if (const qint64* i = std::get_if<qint64>(&v_)) return *i;
    return OtherToInt64();
  }
  int toInt() const { return static_cast<int>(toInt64()); }
  double toDouble() const;
  bool toBool() const { return toDouble() != 0; }
  QString toString() const;
  QByteArray toBytes() const;
  double toDateSerial() const { return toDouble(); }

  Nullable<double> toNullableDouble() const;
  Nullable<qint64> toNullableInt64() const;
  Nullable<int> toNullableInt() const {
    if (const qint64* i = std::get_if<qint64>(&v_)) return static_cast<int>(*i);
    return OtherToNullableInt();
  }
  Nullable<float> toNullableFloat() const;

  bool operator==(const Variant& o) const = default;

 private:
  qint64 OtherToInt64() const;
  Nullable<int> OtherToNullableInt() const;

  std::variant<std::monostate, NullTag, qint64, double, DateValue, QString, QByteArray> v_;
  friend struct VariantAccess;
};

// The stored alternative itself (nullptr when the Variant holds another
// type), for code that converts many values in a row (the database layer).
struct VariantAccess {
  template <class T>
  static const T* GetIf(const Variant& v) {
    return std::get_if<T>(&v.v_);
  }
  // Makes `v` hold `value` as it is (a stored type: qint64, double,
  // NullTag ...), in place when it holds that type already.
  template <class T>
  static void Set(Variant& v, T value) {
    v.v_ = std::move(value);
  }
};

}  // namespace vt

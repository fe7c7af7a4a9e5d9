#pragma once
// Nullable<T>: a value that may be missing, with the semantics of a Variant
// holding a number:
//  - Empty (the default, "cleared and not assigned") counts as 0 in
//    arithmetic and is not null;
//  - Null flows through arithmetic (any operand null gives null) and makes
//    every comparison false (as a null condition is false in an If);
//  - otherwise it holds a value of T.
// Formatting a null for display gives an empty text (see vbformat.h).

#include <cmath>
#include <compare>
#include <type_traits>
#include <utility>

namespace vt {

struct NullTag {
  explicit constexpr NullTag(int) {}
  // Null equals null as a stored state (Variant's ==), not as a value.
  friend constexpr bool operator==(NullTag, NullTag) { return true; }
};
inline constexpr NullTag null{0};

template <class T>
class Nullable {
 public:
  using value_type = T;
  enum class State : unsigned char { Empty, Null, Value };

  constexpr Nullable() = default;
  constexpr Nullable(NullTag) : state_(State::Null) {}
  constexpr Nullable(T v) : state_(State::Value), v_(v) {}  // NOLINT: implicit like a Variant
  template <class U>
    requires(std::is_arithmetic_v<U> && !std::is_same_v<U, T>)
  explicit constexpr Nullable(const Nullable<U>& o) : state_(o.state()), v_(static_cast<T>(o.raw())) {}

  static constexpr Nullable Empty() { return Nullable(); }
  static constexpr Nullable Null() { return Nullable(null); }

  constexpr State state() const { return state_; }
  constexpr bool isNull() const { return state_ == State::Null; }
  constexpr bool isEmpty() const { return state_ == State::Empty; }
  constexpr bool hasValue() const { return state_ == State::Value; }

  // The value; Empty gives 0. Must not be called on a null.
  constexpr T value() const { return state_ == State::Value ? v_ : T{}; }
  // The value, or `def` when null (Empty still gives 0).
  constexpr T valueOr(T def) const { return isNull() ? def : value(); }
  // Stored value without any test (0 for Empty and Null).
  constexpr T raw() const { return state_ == State::Value ? v_ : T{}; }

  constexpr void setNull() { state_ = State::Null; v_ = T{}; }
  constexpr void clear() { state_ = State::Empty; v_ = T{}; }

  // Identity, not Variant equality: both null, both empty, or equal values.
  constexpr bool same(const Nullable& o) const {
    return state_ == o.state_ && (state_ != State::Value || v_ == o.v_);
  }

  template <class F>
  constexpr auto map(F&& f) const -> Nullable<decltype(f(T{}))> {
    using R = decltype(f(T{}));
    if (isNull()) return Nullable<R>(null);
    return Nullable<R>(f(value()));
  }

 private:
  State state_ = State::Empty;
  T v_{};
};

template <class T>
struct IsNullable : std::false_type {};
template <class T>
struct IsNullable<Nullable<T>> : std::true_type {};

namespace detail {
template <class T>
constexpr bool nullOf(const T& x) {
  if constexpr (IsNullable<T>::value) return x.isNull();
  else return false;
}
template <class T>
constexpr auto valOf(const T& x) {
  if constexpr (IsNullable<T>::value) return x.value();
  else return x;
}
template <class T>
struct BaseOfT {
  using type = T;
};
template <class T>
struct BaseOfT<Nullable<T>> {
  using type = T;
};
template <class T>
using BaseOf = typename BaseOfT<T>::type;
template <class A, class B>
using Common = std::common_type_t<BaseOf<A>, BaseOf<B>>;
template <class A, class B>
concept NullableOperands = (IsNullable<A>::value || IsNullable<B>::value) &&
                           std::is_arithmetic_v<BaseOf<A>> && std::is_arithmetic_v<BaseOf<B>>;
}  // namespace detail

#define VT_NULLABLE_ARITH(op)                                                        \
  template <class A, class B>                                                        \
    requires detail::NullableOperands<A, B>                                          \
  constexpr Nullable<detail::Common<A, B>> operator op(const A& a, const B& b) {     \
    using R = detail::Common<A, B>;                                                  \
    if (detail::nullOf(a) || detail::nullOf(b)) return Nullable<R>(null);            \
    return Nullable<R>(static_cast<R>(static_cast<R>(detail::valOf(a))               \
                                          op static_cast<R>(detail::valOf(b))));     \
  }
VT_NULLABLE_ARITH(+)
VT_NULLABLE_ARITH(-)
VT_NULLABLE_ARITH(*)
#undef VT_NULLABLE_ARITH

// Division as the `/` operator of the language: always in floating point
// (double unless both sides are float).
template <class A, class B>
  requires detail::NullableOperands<A, B>
constexpr auto operator/(const A& a, const B& b) {
  using C = detail::Common<A, B>;
  using R = std::conditional_t<std::is_same_v<C, float>, float, double>;
  if (detail::nullOf(a) || detail::nullOf(b)) return Nullable<R>(null);
  return Nullable<R>(static_cast<R>(detail::valOf(a)) / static_cast<R>(detail::valOf(b)));
}

template <class T>
constexpr Nullable<T> operator-(const Nullable<T>& a) {
  if (a.isNull()) return a;
  return Nullable<T>(static_cast<T>(-a.value()));
}

// Comparisons: false whenever a side is null (a null condition is false).
#define VT_NULLABLE_CMP(op)                                                   \
  template <class A, class B>                                                 \
    requires detail::NullableOperands<A, B>                                   \
  constexpr bool operator op(const A& a, const B& b) {                        \
    if (detail::nullOf(a) || detail::nullOf(b)) return false;                 \
    using R = detail::Common<A, B>;                                           \
    return static_cast<R>(detail::valOf(a)) op static_cast<R>(detail::valOf(b)); \
  }
VT_NULLABLE_CMP(<)
VT_NULLABLE_CMP(<=)
VT_NULLABLE_CMP(>)
VT_NULLABLE_CMP(>=)
VT_NULLABLE_CMP(==)
VT_NULLABLE_CMP(!=)
#undef VT_NULLABLE_CMP

}  // namespace vt

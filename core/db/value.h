#pragma once

// A field of a change set: absent (not written) or present with a value. A present
// std::nullopt writes NULL.

#include <QtCore/QString>

#include <optional>
#include <type_traits>
#include <utility>

template <class T>
class Value {
 public:
  Value() = default;
  template <class U>
  requires std::is_constructible_v<T, U&&> &&(!std::is_same_v<std::remove_cvref_t<U>, Value>)Value(U&& value)
      : present_(true), value_(std::forward<U>(value)) {}  // NOLINT: implicit on purpose

  static Value absent() { return Value(); }

  bool present() const { return present_; }
  const T& value() const { return value_; }
  T valueOr(T fallback) const { return present_ ? value_ : fallback; }

  bool operator==(const Value& other) const {
    return present_ == other.present_ && (!present_ || value_ == other.value_);
  }

 private:
  bool present_ = false;
  T value_{};
};

/*
 * Holds how a task ended, as either a value or an exception pointer, so the result can be stored
 * and later read or rethrown.
 */
#pragma once

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace base::async {

// The value or the error of one finished task.
template <class T>
class Outcome {
 public:
  explicit Outcome(T value) : v_(std::move(value)) {}
  explicit Outcome(std::exception_ptr error) : v_(std::move(error)) {}

  bool hasValue() const { return v_.index() == 0; }
  std::exception_ptr error() const { return hasValue() ? nullptr : std::get<1>(v_); }
  // Rethrows the error.
  T& value() {
    if (!hasValue()) std::rethrow_exception(std::get<1>(v_));
    return std::get<0>(v_);
  }

 private:
  std::variant<T, std::exception_ptr> v_;
};

// With no value to store, a null pointer stands for success, so a default-constructed outcome is a
// successful one and reading it does nothing.
template <>
class Outcome<void> {
 public:
  Outcome() = default;
  explicit Outcome(std::exception_ptr error) : error_(std::move(error)) {}
  bool hasValue() const { return error_ == nullptr; }
  std::exception_ptr error() const { return error_; }
  void value() const {
    if (error_) std::rethrow_exception(error_);
  }

 private:
  std::exception_ptr error_;
};

}  // namespace base::async

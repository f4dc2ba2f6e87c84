#pragma once

// An optional nested record held behind one shared pointer, for the large sub-records that the copies of a
// record, and the two core servers' records of one room, usually hold alike (a room's sensor link and
// hardware record, the sensor settings' schedules): copying the record that holds it copies a pointer. It is
// used like the std::optional<T> it stands for: a const access reads the shared value; a non-const access
// first makes the value this holder's own (copy on write), so a write through one holder never shows in
// another. As in any copy-on-write holder, a reference taken through a non-const access is this holder's
// only until the holder is next copied. As a record member it reads, writes, compares and hashes exactly
// like std::optional<T> (record_definition.h has its ops). Light: no nlohmann header.
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace ulvi::wire {

template <class T>
class SharedRecord {
 public:
  using value_type = T;

  SharedRecord() = default;  // absent, without an allocation
  // Implicit, as std::optional's: room.sensor = sensor; room.sensor = std::nullopt; .sensor = RoomSensor{...}.
  SharedRecord(std::nullopt_t) {}  // NOLINT(google-explicit-constructor)
  SharedRecord(T value)            // NOLINT(google-explicit-constructor)
      : value_(std::make_shared<T>(std::move(value))) {}
  SharedRecord(std::optional<T> value)  // NOLINT(google-explicit-constructor)
      : value_(value ? std::make_shared<T>(std::move(*value)) : nullptr) {}

  SharedRecord& operator=(std::nullopt_t) {
    value_.reset();
    return *this;
  }

  bool has_value() const { return value_ != nullptr; }
  explicit operator bool() const { return value_ != nullptr; }

  const T& operator*() const { return *value_; }
  const T* operator->() const { return value_.get(); }
  T& operator*() { return own(); }
  T* operator->() { return &own(); }
  const T& value() const {
    if (!value_) throw std::bad_optional_access();
    return *value_;
  }
  T& value() {
    if (!value_) throw std::bad_optional_access();
    return own();
  }
  template <class U>
  T value_or(U&& fallback) const& {
    return value_ ? *value_ : static_cast<T>(std::forward<U>(fallback));
  }
  // Moves the value out when this is its only holder, else copies it; the holder is left absent.
  template <class U>
  T value_or(U&& fallback) && {
    return value_ ? take() : static_cast<T>(std::forward<U>(fallback));
  }

  template <class... Args>
  T& emplace(Args&&... args) {
    value_ = std::make_shared<T>(std::forward<Args>(args)...);
    return *value_;
  }
  void reset() { value_.reset(); }

  // As a std::optional, for the code that takes one: a copy, or the value moved out by its only holder. Not
  // an implicit conversion: std::optional's own converting constructor would then build T from the holder.
  std::optional<T> optional() const& { return value_ ? std::optional<T>(*value_) : std::nullopt; }
  std::optional<T> optional() && { return value_ ? std::optional<T>(take()) : std::nullopt; }

  // The same value in memory, not just an equal one: what a copy of this holder gives.
  bool sharesWith(const SharedRecord& other) const { return value_ == other.value_; }

  // Deep, as std::optional's; a shared value is equal to itself without a visit.
  friend bool operator==(const SharedRecord& a, const SharedRecord& b) {
    return a.value_ == b.value_ || (a.value_ && b.value_ && *a.value_ == *b.value_);
  }
  friend bool operator==(const SharedRecord& a, std::nullopt_t) { return !a.value_; }
  friend bool operator==(const SharedRecord& a, const T& b) { return a.value_ && *a.value_ == b; }
  friend bool operator==(const SharedRecord& a, const std::optional<T>& b) {
    return a.value_ ? b && *a.value_ == *b : !b;
  }

 private:
  // This holder's own value, copied first when another holder shares it.
  T& own() {
    if (value_.use_count() > 1) value_ = std::make_shared<T>(std::as_const(*value_));
    return *value_;
  }
  T take() {
    auto held = std::exchange(value_, nullptr);
    if (held.use_count() == 1) return std::move(*held);
    return *held;
  }

  // Never changed while another holder shares it (own() copies first).
  std::shared_ptr<T> value_;  // null when absent
};

}  // namespace ulvi::wire

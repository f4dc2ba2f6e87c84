#pragma once

// ByteView, what every function of base/crypto takes, and Bytes, what most return.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ranges>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/crypto/secure_bytes.h"

namespace base::crypto {

using Bytes = std::vector<std::uint8_t>;

// A read-only view of bytes; built implicitly from any contiguous range of 1-byte elements (Bytes,
// SecureBytes, std::string, std::string_view, std::array<uint8_t, N>, spans) and from C strings.
// A parameter type only, like std::string_view: it does not own what it shows.
class ByteView {
 public:
  constexpr ByteView() noexcept = default;
  ByteView(const std::uint8_t* data, std::size_t size) noexcept : data_(data), size_(size) {}
  ByteView(const char* cstr) noexcept
      : data_(reinterpret_cast<const std::uint8_t*>(cstr)), size_(cstr ? std::strlen(cstr) : 0) {}

  template <std::ranges::contiguous_range R>
  requires(sizeof(std::ranges::range_value_t<R>) == 1 && std::is_trivially_copyable_v<std::ranges::range_value_t<R>> &&
           // char arrays are C strings (the C-string constructor drops their terminator)
           !(std::is_array_v<std::remove_cvref_t<R>> &&
             std::is_same_v<std::remove_cv_t<std::ranges::range_value_t<R>>,
                            char>)&&!std::is_same_v<std::remove_cvref_t<R>, ByteView>) ByteView(const R& range)
  noexcept  // NOLINT: implicit on purpose
      : data_(reinterpret_cast<const std::uint8_t*>(std::ranges::data(range))), size_(std::ranges::size(range)) {}

  const std::uint8_t* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  const std::uint8_t* begin() const noexcept { return data_; }
  const std::uint8_t* end() const noexcept { return data_ + size_; }
  std::uint8_t operator[](std::size_t i) const noexcept { return data_[i]; }
  ByteView subview(std::size_t offset, std::size_t count = std::string_view::npos) const noexcept {
    if (offset > size_) offset = size_;
    if (count > size_ - offset) count = size_ - offset;
    return {data_ + offset, count};
  }
  std::string_view asString() const noexcept { return {reinterpret_cast<const char*>(data_), size_}; }
  Bytes toBytes() const { return Bytes(begin(), end()); }
  SecureBytes toSecureBytes() const { return SecureBytes(begin(), end()); }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// Equality in time that depends only on the lengths (different lengths compare unequal at once).
bool constantTimeEquals(ByteView a, ByteView b) noexcept;

}  // namespace base::crypto

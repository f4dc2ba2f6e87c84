#pragma once

// Buffers for keys, plaintext secrets and passwords that are wiped (OPENSSL_cleanse) when freed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace base::crypto {

namespace detail {
// OPENSSL_cleanse, kept out of this header so that it does not pull OpenSSL in.
void cleanse(void* p, std::size_t n) noexcept;
}  // namespace detail

// An allocator that wipes memory before giving it back, so that buffers left behind by growth or
// destruction do not keep secrets.
template <class T>
struct SecureAllocator {
  using value_type = T;
  SecureAllocator() noexcept = default;
  template <class U>
  SecureAllocator(const SecureAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return std::allocator<T>{}.allocate(n); }
  void deallocate(T* p, std::size_t n) noexcept {
    detail::cleanse(p, n * sizeof(T));
    std::allocator<T>{}.deallocate(p, n);
  }
  template <class U>
  bool operator==(const SecureAllocator<U>&) const noexcept {
    return true;
  }
};

// A byte vector for keys and plaintext secrets: every buffer it drops is wiped (OPENSSL_cleanse).
using SecureBytes = std::vector<std::uint8_t, SecureAllocator<std::uint8_t>>;

// A string for passwords and PINs: heap buffers are wiped when freed, and the inline (short-string) buffer
// when the string is destroyed. Converts to std::string_view.
class SecureString : public std::basic_string<char, std::char_traits<char>, SecureAllocator<char>> {
  using Base = std::basic_string<char, std::char_traits<char>, SecureAllocator<char>>;

 public:
  using Base::Base;
  SecureString() = default;
  SecureString(const SecureString&) = default;
  SecureString(SecureString&&) noexcept = default;
  SecureString& operator=(const SecureString&) = default;
  SecureString& operator=(SecureString&&) noexcept = default;
  explicit SecureString(std::string_view s) : Base(s.data(), s.size()) {}
  ~SecureString() { detail::cleanse(data(), capacity()); }
  std::string_view view() const noexcept { return {data(), size()}; }
};

}  // namespace base::crypto

#pragma once

// Internal helpers of base/crypto (not part of its interface).
#include <openssl/err.h>

#include <cstdint>
#include <string>

#include "base/crypto/byte_view.h"
#include "base/crypto/errors.h"

namespace base::crypto::detail {

// A pointer OpenSSL accepts even for empty input (some calls refuse NULL with length 0).
inline const unsigned char* nonNull(ByteView v) {
  static const unsigned char kEmpty = 0;
  return v.data() != nullptr ? v.data() : &kEmpty;
}

// The reason of the most recent OpenSSL error (empty when none); clears the thread's error queue.
inline std::string takeOpenSslReason() {
  unsigned long code = ERR_peek_last_error();
  std::string reason;
  if (code != 0) {
    const char* r = ERR_reason_error_string(code);
    reason = r != nullptr ? r : "error " + std::to_string(code);
  }
  ERR_clear_error();
  return reason;
}

// Throws CryptoError with the message and, when present, OpenSSL's reason.
[[noreturn]] inline void fail(const std::string& what) {
  const std::string reason = takeOpenSslReason();
  throw CryptoError(reason.empty() ? what : what + " (" + reason + ")");
}

// Throws CryptoError with the message only, dropping OpenSSL's reason (for failures whose detail must not leak).
[[noreturn]] inline void failQuietly(const std::string& what) {
  ERR_clear_error();
  throw CryptoError(what);
}

inline int checkedInt(std::size_t n, const char* what) {
  if (n > static_cast<std::size_t>(INT32_MAX)) failQuietly(std::string(what) + ": input too large");
  return static_cast<int>(n);
}

}  // namespace base::crypto::detail

#pragma once

#include <stdexcept>
#include <string>

namespace base::crypto {

// Every failure of base/crypto: bad key or input sizes, failed authentication, undecodable text,
// OpenSSL errors. Messages never contain key material or plaintext.
class CryptoError : public std::runtime_error {
 public:
  explicit CryptoError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace base::crypto

#pragma once

// Cryptographically secure random bytes (OpenSSL RAND_bytes).
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/crypto/byte_view.h"

namespace base::crypto {

// n random bytes, for nonces, salts and identifiers. Throws CryptoError if the generator fails.
Bytes randomBytes(std::size_t n);

// n random bytes in a buffer wiped when freed, for keys.
SecureBytes randomSecret(std::size_t n);

// Fills the buffer with random bytes.
void randomFill(std::span<std::uint8_t> out);

}  // namespace base::crypto

#pragma once

// Key derivation: PBKDF2-HMAC-SHA256 (from passwords) and HKDF-SHA256 (from key material).
#include <cstddef>
#include <cstdint>

#include "base/crypto/byte_view.h"

namespace base::crypto {

// PBKDF2 (RFC 8018) with HMAC-SHA256: length bytes from password and salt after iterations rounds.
// Throws CryptoError when iterations is 0 or length is 0.
SecureBytes pbkdf2Sha256(ByteView password, ByteView salt, std::uint32_t iterations, std::size_t length);

// HKDF (RFC 5869) extract-then-expand with SHA-256; an empty salt means HashLen zero bytes, as in the RFC.
// Throws CryptoError when length is 0 or above 255 * 32.
SecureBytes hkdfSha256(ByteView ikm, ByteView salt, ByteView info, std::size_t length);

}  // namespace base::crypto

#pragma once

// SHA-256 and HMAC-SHA256.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/crypto/byte_view.h"

namespace base::crypto {

inline constexpr std::size_t kSha256Size = 32;
using Sha256Digest = std::array<std::uint8_t, kSha256Size>;

Sha256Digest sha256(ByteView data);

// Lowercase hex of the SHA-256 of data.
std::string sha256Hex(ByteView data);

// HMAC-SHA256 of data under key (any key length).
Sha256Digest hmacSha256(ByteView key, ByteView data);

}  // namespace base::crypto

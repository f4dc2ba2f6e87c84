#pragma once

// SHA-256, HMAC-SHA256 and MD5.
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

// MD5 (RFC 1321): only as a transfer check against what a remote `md5sum` prints, never for security.
inline constexpr std::size_t kMd5Size = 16;
using Md5Digest = std::array<std::uint8_t, kMd5Size>;
Md5Digest md5(ByteView data);
// Lowercase hex of the MD5 of data.
std::string md5Hex(ByteView data);

}  // namespace base::crypto

#pragma once

// Text encodings of bytes: Base64 (RFC 4648 §4, padded), Base64url (§5, unpadded) and hex.
#include <string>
#include <string_view>

#include "base/crypto/byte_view.h"

namespace base::crypto {

// Standard alphabet with '=' padding.
std::string base64Encode(ByteView data);
// Strict: standard alphabet, length a multiple of 4, padding only at the end; no whitespace.
// Throws CryptoError on anything else.
Bytes base64Decode(std::string_view text);

// URL-safe alphabet ('-', '_') without padding, as in JWTs.
std::string base64UrlEncode(ByteView data);
// URL-safe alphabet; padding is optional (JWT segments have none). Throws CryptoError on invalid text.
Bytes base64UrlDecode(std::string_view text);

// Lowercase hex.
std::string hexEncode(ByteView data);
// Upper- or lowercase hex of even length; throws CryptoError otherwise.
Bytes hexDecode(std::string_view text);

}  // namespace base::crypto

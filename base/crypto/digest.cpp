/*
 * Computes digests in one shot through OpenSSL and returns them as fixed-size arrays, with hex
 * forms built on top.
 */
#include "base/crypto/digest.h"

#include <openssl/evp.h>

#include "base/crypto/encoding.h"
#include "base/crypto/openssl_util.h"

namespace base::crypto {

Sha256Digest sha256(ByteView data) {
  Sha256Digest out{};
  unsigned int len = 0;
  // The reported length must also fill the array, so a short digest is not returned with trailing
  // zeros.
  if (EVP_Digest(detail::nonNull(data), data.size(), out.data(), &len, EVP_sha256(), nullptr) != 1 ||
      len != out.size()) {
    detail::fail("SHA-256 failed");
  }
  return out;
}

std::string sha256Hex(ByteView data) { return hexEncode(sha256(data)); }

Sha256Digest hmacSha256(ByteView key, ByteView data) {
  Sha256Digest out{};
  std::size_t len = 0;
  // The null arguments select the default library context and no property query or extra
  // parameters; a null result means failure.
  if (EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, detail::nonNull(key), key.size(), detail::nonNull(data),
                data.size(), out.data(), out.size(), &len) == nullptr ||
      len != out.size()) {
    detail::fail("HMAC-SHA256 failed");
  }
  return out;
}

Md5Digest md5(ByteView data) {
  Md5Digest out{};
  unsigned int len = 0;
  if (EVP_Digest(detail::nonNull(data), data.size(), out.data(), &len, EVP_md5(), nullptr) != 1 || len != out.size()) {
    detail::fail("MD5 failed");
  }
  return out;
}

std::string md5Hex(ByteView data) { return hexEncode(md5(data)); }

}  // namespace base::crypto

#include "base/crypto/kdf.h"

#include <openssl/core_names.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <memory>
#include <string>
#include <vector>

#include "base/crypto/openssl_util.h"

namespace base::crypto {

namespace {

// Runs the named EVP_KDF with the given parameters (the array ends with OSSL_PARAM_END).
SecureBytes derive(const char* name, const char* label, OSSL_PARAM* params, std::size_t length) {
  std::unique_ptr<EVP_KDF, decltype(&EVP_KDF_free)> kdf(EVP_KDF_fetch(nullptr, name, nullptr), &EVP_KDF_free);
  if (!kdf) detail::fail(std::string(label) + ": not available in this OpenSSL");
  std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)> ctx(EVP_KDF_CTX_new(kdf.get()), &EVP_KDF_CTX_free);
  if (!ctx) detail::fail(std::string(label) + ": out of memory");
  SecureBytes out(length);
  if (EVP_KDF_derive(ctx.get(), out.data(), out.size(), params) != 1) {
    detail::fail(std::string(label) + ": derivation failed");
  }
  return out;
}

// OSSL_PARAM wants non-const pointers even for inputs it only reads.
void* mutableData(ByteView v) { return const_cast<unsigned char*>(detail::nonNull(v)); }

char kSha256Name[] = "SHA256";

}  // namespace

SecureBytes pbkdf2Sha256(ByteView password, ByteView salt, std::uint32_t iterations, std::size_t length) {
  if (iterations == 0) throw CryptoError("PBKDF2: iterations must be at least 1");
  if (length == 0) throw CryptoError("PBKDF2: length must be at least 1");
  std::uint64_t iter = iterations;
  // pkcs5 = 1 turns off the SP 800-132 minimums (salt, iterations, length) that a FIPS provider would enforce:
  // the peers' parameters are theirs to choose.
  int noChecks = 1;
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, mutableData(password), password.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, mutableData(salt), salt.size()),
      OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_ITER, &iter),
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, kSha256Name, 0),
      OSSL_PARAM_construct_int(OSSL_KDF_PARAM_PKCS5, &noChecks),
      OSSL_PARAM_construct_end(),
  };
  return derive("PBKDF2", "PBKDF2-HMAC-SHA256", params, length);
}

SecureBytes hkdfSha256(ByteView ikm, ByteView salt, ByteView info, std::size_t length) {
  if (length == 0 || length > 255 * 32) {
    throw CryptoError("HKDF-SHA256: length must be between 1 and 8160, got " + std::to_string(length));
  }
  std::vector<OSSL_PARAM> params;
  params.push_back(OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, kSha256Name, 0));
  params.push_back(OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, mutableData(ikm), ikm.size()));
  // Absent salt and info are the RFC's defaults; passing empty ones is not accepted by every OpenSSL 3.
  if (!salt.empty()) {
    params.push_back(OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, mutableData(salt), salt.size()));
  }
  if (!info.empty()) {
    params.push_back(OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, mutableData(info), info.size()));
  }
  params.push_back(OSSL_PARAM_construct_end());
  return derive("HKDF", "HKDF-SHA256", params.data(), length);
}

}  // namespace base::crypto

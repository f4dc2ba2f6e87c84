#include "base/crypto/rsa.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>
#include <string>

#include "base/crypto/errors.h"

using namespace base::crypto;

namespace {

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// One key for the whole program: generated here, so no private key lives in the tree.
EVP_PKEY* testKey() {
  static PKey key(EVP_RSA_gen(2048), &EVP_PKEY_free);
  return key.get();
}

std::string toPem(EVP_PKEY* key, bool traditional = false) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
  const int ok = traditional
                     ? PEM_write_bio_PrivateKey_traditional(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr)
                     : PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
  EXPECT_EQ(ok, 1);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(n));
}

Bytes encrypt(EVP_PKEY* key, std::string_view plain, const EVP_MD* md) {
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr),
                                                                  &EVP_PKEY_CTX_free);
  EXPECT_EQ(EVP_PKEY_encrypt_init(ctx.get()), 1);
  EXPECT_EQ(EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING), 1);
  EXPECT_EQ(EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), md), 1);
  std::size_t len = 0;
  const auto* in = reinterpret_cast<const unsigned char*>(plain.data());
  EXPECT_EQ(EVP_PKEY_encrypt(ctx.get(), nullptr, &len, in, plain.size()), 1);
  Bytes out(len);
  EXPECT_EQ(EVP_PKEY_encrypt(ctx.get(), out.data(), &len, in, plain.size()), 1);
  out.resize(len);
  return out;
}

std::string text(const SecureBytes& b) { return std::string(b.begin(), b.end()); }

}  // namespace

TEST(RsaOaep, DecryptsSha1AndSha256) {
  const std::string pem = toPem(testKey());
  EXPECT_EQ(text(rsaOaepDecrypt(pem, encrypt(testKey(), "session key", EVP_sha1()))), "session key");
  EXPECT_EQ(text(rsaOaepDecrypt(pem, encrypt(testKey(), "session key", EVP_sha256()), OaepHash::Sha256)),
            "session key");
  // PKCS#1 "BEGIN RSA PRIVATE KEY" too.
  EXPECT_EQ(text(rsaOaepDecrypt(toPem(testKey(), true), encrypt(testKey(), "x", EVP_sha1()))), "x");
}

TEST(RsaOaep, ClearErrors) {
  const std::string pem = toPem(testKey());
  Bytes ct = encrypt(testKey(), "session key", EVP_sha1());
  auto message = [](auto&& fn) {
    try {
      fn();
    } catch (const CryptoError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_NE(message([&] { rsaOaepDecrypt(pem, ct, OaepHash::Sha256); }).find("decryption failed"), std::string::npos);
  ct[10] ^= 1;
  EXPECT_NE(message([&] { rsaOaepDecrypt(pem, ct); }).find("decryption failed"), std::string::npos);
  EXPECT_NE(message([&] { rsaOaepDecrypt(pem, Bytes(10, 1)); }).find("exactly 256"), std::string::npos);
  EXPECT_NE(message([&] {
              rsaOaepDecrypt("-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n", ct);
            }).find("could not be read"),
            std::string::npos);
  PKey ec(EVP_EC_gen("P-256"), &EVP_PKEY_free);
  EXPECT_NE(message([&] { rsaOaepDecrypt(toPem(ec.get()), ct); }).find("not an RSA key"), std::string::npos);
}

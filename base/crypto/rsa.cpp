/*
 * Decrypts RSA-OAEP ciphertexts with a key parsed afresh from PEM on each call, so no key object
 * outlives rsaOaepDecrypt. readPrivateKey turns the text into an OpenSSL key; its caller then sets
 * padding and hashes, checks the ciphertext length and decrypts into a buffer that is wiped when
 * freed. Failures leave as CryptoError through the detail helpers.
 */
#include "base/crypto/rsa.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>

#include "base/crypto/openssl_util.h"

namespace base::crypto {

namespace {

// Refuses encrypted keys instead of letting OpenSSL ask for a passphrase on the terminal.
int noPassphrase(char*, int, int, void*) { return -1; }

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

PKey readPrivateKey(std::string_view pem) {
  if (pem.size() > static_cast<std::size_t>(INT32_MAX)) detail::failQuietly("RSA-OAEP: private key too large");
  // The BIO reads pem in place, so pem must outlive it; the size check above keeps the cast to int
  // from truncating.
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
  if (!bio) detail::fail("RSA-OAEP: out of memory");
  PKey key(PEM_read_bio_PrivateKey(bio.get(), nullptr, &noPassphrase, nullptr), &EVP_PKEY_free);
  if (!key) detail::fail("RSA-OAEP: the private key could not be read (not an unencrypted PEM private key)");
  if (EVP_PKEY_is_a(key.get(), "RSA") != 1) detail::failQuietly("RSA-OAEP: the private key is not an RSA key");
  return key;
}

}  // namespace

SecureBytes rsaOaepDecrypt(std::string_view pemPrivateKey, ByteView ciphertext, OaepHash hash) {
  PKey key = readPrivateKey(pemPrivateKey);
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
      EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr), &EVP_PKEY_CTX_free);
  if (!ctx) detail::fail("RSA-OAEP: out of memory");
  const EVP_MD* md = hash == OaepHash::Sha256 ? EVP_sha256() : EVP_sha1();
  // Order matters: init selects the operation, and OAEP padding must be set before the OAEP
  // hashes.
  if (EVP_PKEY_decrypt_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1 ||
      EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), md) != 1 || EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), md) != 1) {
    detail::fail("RSA-OAEP: decryption setup failed");
  }
  const std::size_t modulus = static_cast<std::size_t>(EVP_PKEY_get_size(key.get()));
  if (ciphertext.size() != modulus) {
    detail::failQuietly("RSA-OAEP: the ciphertext is " + std::to_string(ciphertext.size()) +
                        " bytes, the key needs exactly " + std::to_string(modulus));
  }
  // outLen goes in as the buffer's capacity and comes back as the plaintext length. A 2048-bit key
  // with SHA-256 starts at 256 and yields at most 190, hence the resize below.
  std::size_t outLen = modulus;
  SecureBytes out(outLen);
  if (EVP_PKEY_decrypt(ctx.get(), out.data(), &outLen, ciphertext.data(), ciphertext.size()) != 1) {
    // No OpenSSL detail: which check failed is exactly what a padding oracle would want.
    detail::failQuietly("RSA-OAEP: decryption failed (wrong key, wrong OAEP hash or corrupt ciphertext)");
  }
  out.resize(outLen);
  return out;
}

}  // namespace base::crypto

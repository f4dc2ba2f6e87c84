/*
 * Wraps OpenSSL's AES-256-GCM in a raw pair of functions that take the nonce from the caller and a
 * pair that stores it in front of the ciphertext. Both encrypting functions size the whole output
 * buffer first and let encryptInto fill it. On the way back, open cuts off the nonce and leaves
 * the rest to aesGcmDecrypt. Each call makes its own cipher context, so calls share no cipher
 * state.
 */
#include "base/crypto/aes_gcm.h"

#include <openssl/evp.h>

#include <memory>
#include <string>

#include "base/crypto/openssl_util.h"
#include "base/crypto/random.h"

namespace base::crypto {

namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherCtx newCtx() {
  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) detail::fail("AES-GCM: out of memory");
  return ctx;
}

// OpenSSL gets bare pointers and reads the lengths the cipher implies, so a shorter view would be
// read past its end.
void checkSizes(ByteView key, ByteView nonce) {
  if (key.size() != kAesGcmKeySize) {
    throw CryptoError("AES-256-GCM: the key must be 32 bytes, got " + std::to_string(key.size()));
  }
  if (nonce.size() != kAesGcmNonceSize) {
    throw CryptoError("AES-256-GCM: the nonce must be 12 bytes, got " + std::to_string(nonce.size()));
  }
}

// Encrypts into out[0, plaintext.size() + 16).
void encryptInto(ByteView key, ByteView nonce, ByteView plaintext, ByteView aad, std::uint8_t* out) {
  checkSizes(key, nonce);
  auto ctx = newCtx();
  int len = 0;
  if (EVP_EncryptInit_ex2(ctx.get(), EVP_aes_256_gcm(), key.data(), nonce.data(), nullptr) != 1) {
    detail::fail("AES-GCM: encryption setup failed");
  }
  // A null output pointer tells OpenSSL that the input is aad, which has to go in before the
  // plaintext. Empty aad is skipped and gives the same tag as none.
  if (!aad.empty() &&
      EVP_EncryptUpdate(ctx.get(), nullptr, &len, aad.data(), detail::checkedInt(aad.size(), "AES-GCM")) != 1) {
    detail::fail("AES-GCM: encryption failed");
  }
  int written = 0;
  if (!plaintext.empty()) {
    if (EVP_EncryptUpdate(ctx.get(), out, &len, plaintext.data(), detail::checkedInt(plaintext.size(), "AES-GCM")) !=
        1) {
      detail::fail("AES-GCM: encryption failed");
    }
    written = len;
  }
  // Final completes the tag, so the tag can be read only after this call.
  if (EVP_EncryptFinal_ex(ctx.get(), out + written, &len) != 1) detail::fail("AES-GCM: encryption failed");
  written += len;
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kAesGcmTagSize), out + written) != 1) {
    detail::fail("AES-GCM: could not read the tag");
  }
}

}  // namespace

Bytes aesGcmEncrypt(ByteView key, ByteView nonce, ByteView plaintext, ByteView aad) {
  // A 20-byte plaintext gives 36 bytes: 20 of ciphertext, then the 16-byte tag.
  Bytes out(plaintext.size() + kAesGcmTagSize);
  encryptInto(key, nonce, plaintext, aad, out.data());
  return out;
}

SecureBytes aesGcmDecrypt(ByteView key, ByteView nonce, ByteView ciphertextAndTag, ByteView aad) {
  checkSizes(key, nonce);
  if (ciphertextAndTag.size() < kAesGcmTagSize) {
    throw CryptoError("AES-GCM: input too short to hold a tag");
  }
  // The size check above keeps this subtraction from wrapping. An input of exactly 16 bytes is a
  // bare tag: the plaintext is empty, but the tag is still checked.
  const ByteView ciphertext = ciphertextAndTag.subview(0, ciphertextAndTag.size() - kAesGcmTagSize);
  const ByteView tag = ciphertextAndTag.subview(ciphertext.size());
  auto ctx = newCtx();
  int len = 0;
  if (EVP_DecryptInit_ex2(ctx.get(), EVP_aes_256_gcm(), key.data(), nonce.data(), nullptr) != 1) {
    detail::fail("AES-GCM: decryption setup failed");
  }
  if (!aad.empty() &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &len, aad.data(), detail::checkedInt(aad.size(), "AES-GCM")) != 1) {
    detail::fail("AES-GCM: decryption failed");
  }
  SecureBytes out(ciphertext.size());
  // GCM is a stream mode: Update writes exactly as many bytes as it reads, Final none.
  if (!ciphertext.empty() && EVP_DecryptUpdate(ctx.get(), out.data(), &len, ciphertext.data(),
                                               detail::checkedInt(ciphertext.size(), "AES-GCM")) != 1) {
    detail::fail("AES-GCM: decryption failed");
  }
  // The tag buffer is only read by OpenSSL; the cast is the API's.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kAesGcmTagSize),
                          const_cast<std::uint8_t*>(tag.data())) != 1) {
    detail::fail("AES-GCM: could not set the tag");
  }
  // Final wants an output pointer even though it writes nothing here.
  std::uint8_t tail[16];
  // This is where the tag is compared; until it succeeds, the bytes in out are unauthenticated and
  // must not be returned.
  if (EVP_DecryptFinal_ex(ctx.get(), tail, &len) != 1) {
    // out is wiped when it goes; nothing of the unauthenticated plaintext escapes.
    detail::failQuietly("AES-GCM: authentication failed (wrong key or nonce, or tampered data or aad)");
  }
  return out;
}

Bytes seal(ByteView key, ByteView plaintext, ByteView aad) {
  // Stops a wrong key before any random bytes are drawn.
  if (key.size() != kAesGcmKeySize) {
    throw CryptoError("AES-256-GCM: the key must be 32 bytes, got " + std::to_string(key.size()));
  }
  Bytes out(kAesGcmNonceSize + plaintext.size() + kAesGcmTagSize);
  randomFill(std::span<std::uint8_t>(out.data(), kAesGcmNonceSize));
  // The nonce view points into out itself. That works because encryptInto writes from offset 12 on
  // and leaves the nonce as it is.
  encryptInto(key, ByteView(out.data(), kAesGcmNonceSize), plaintext, aad, out.data() + kAesGcmNonceSize);
  return out;
}

SecureBytes open(ByteView key, ByteView sealed, ByteView aad) {
  // At least 28 bytes means that the nonce view is a full 12 bytes and that at least a tag's
  // length follows it. The key size is checked in aesGcmDecrypt.
  if (sealed.size() < kAesGcmOverhead) {
    throw CryptoError("AES-GCM: sealed data too short (" + std::to_string(sealed.size()) + " bytes, need at least " +
                      std::to_string(kAesGcmOverhead) + ")");
  }
  return aesGcmDecrypt(key, sealed.subview(0, kAesGcmNonceSize), sealed.subview(kAesGcmNonceSize), aad);
}

}  // namespace base::crypto

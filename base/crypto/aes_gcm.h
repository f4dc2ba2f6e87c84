#pragma once

// AES-256-GCM authenticated encryption.
#include <cstddef>

#include "base/crypto/byte_view.h"

namespace base::crypto {

inline constexpr std::size_t kAesGcmKeySize = 32;
inline constexpr std::size_t kAesGcmNonceSize = 12;
inline constexpr std::size_t kAesGcmTagSize = 16;
// What seal adds to the plaintext: the nonce in front, the tag behind.
inline constexpr std::size_t kAesGcmOverhead = kAesGcmNonceSize + kAesGcmTagSize;

// Encrypts under a 32-byte key with a fresh random 12-byte nonce:
// returns nonce(12) || ciphertext || tag(16). The aad is authenticated, not encrypted.
Bytes seal(ByteView key, ByteView plaintext, ByteView aad = {});

// Reverses seal: checks the tag over ciphertext and aad and returns the plaintext.
// Throws CryptoError on a wrong key size, short input, or any tampering (wrong key, nonce, data or aad).
SecureBytes open(ByteView key, ByteView sealed, ByteView aad = {});

// The raw form with a caller-given 12-byte nonce, for known-answer tests and peers that carry the nonce
// elsewhere: returns ciphertext || tag(16). Never reuse a nonce under the same key.
Bytes aesGcmEncrypt(ByteView key, ByteView nonce, ByteView plaintext, ByteView aad = {});

// Checks and decrypts ciphertext || tag(16); throws CryptoError on failure.
SecureBytes aesGcmDecrypt(ByteView key, ByteView nonce, ByteView ciphertextAndTag, ByteView aad = {});

}  // namespace base::crypto

#pragma once

// RSA-OAEP decryption with a PEM private key.
#include <string_view>

#include "base/crypto/byte_view.h"

namespace base::crypto {

// The hash of OAEP; MGF1 uses the same hash (as OpenSSL, WebCrypto and most peers do).
enum class OaepHash { Sha1, Sha256 };

// Decrypts an RSA-OAEP ciphertext with an unencrypted PEM private key ("BEGIN PRIVATE KEY" PKCS#8 or
// "BEGIN RSA PRIVATE KEY" PKCS#1). SHA-1 is the default, as most OAEP peers use it.
// Throws CryptoError saying whether the key could not be read, is not RSA, or the decryption failed
// (wrong key, wrong hash, corrupt ciphertext); never prompts for a passphrase.
SecureBytes rsaOaepDecrypt(std::string_view pemPrivateKey, ByteView ciphertext, OaepHash hash = OaepHash::Sha1);

}  // namespace base::crypto

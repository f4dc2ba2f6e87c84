/*
 * Seals a password under a PIN into one self-describing Base64 record and opens it again.
 * Encryption builds the header, derives the key from the PIN and salts, then seals the password
 * with that header as associated data; decryption parses the header and repeats the derivation
 * with the salt and count found there. The pattern functions turn the points into a PIN string and
 * use the same path. No state survives a call.
 */
#include "ulvi_common/security/desktop_credential_encryption.h"

#include <exception>

#include "base/async/errors.h"
#include "base/crypto/aes_gcm.h"
#include "base/crypto/encoding.h"
#include "base/crypto/errors.h"
#include "base/crypto/kdf.h"
#include "base/crypto/random.h"

namespace ulvi {
namespace {

using base::crypto::ByteView;
using base::crypto::CryptoError;
using Self = DesktopCredentialEncryption;

// Version, count and salt take 1 + 4 + 16 = 21 bytes, so the sealed part starts at offset 21.
constexpr std::size_t kHeaderSize = 1 + 4 + Self::kRandomSaltSize;

// Both directions derive here because the order, fixed salt before record salt, must match for a
// record to open.
base::crypto::SecureBytes deriveKey(std::string_view pin, ByteView salt, std::uint32_t iterations) {
  base::crypto::Bytes fullSalt(Self::kSalt.begin(), Self::kSalt.end());
  fullSalt.insert(fullSalt.end(), salt.begin(), salt.end());
  return base::crypto::pbkdf2Sha256(pin, fullSalt, iterations, base::crypto::kAesGcmKeySize);
}

// Encryption checks so that it writes no record decryption would refuse. Decryption must check
// before deriving, since the count is authenticated only by open(), which already needs the key.
void checkIterations(std::uint32_t iterations) {
  if (iterations == 0 || iterations > Self::kMaxIterations) {
    throw CryptoError("iteration count " + std::to_string(iterations) + " out of range");
  }
}

}  // namespace

std::string DesktopCredentialEncryption::encryptPasswordWithPin(std::string_view password, std::string_view pin,
                                                                std::uint32_t iterations) {
  try {
    checkIterations(iterations);
    base::crypto::Bytes out{kFormatVersion};
    // Most significant byte first: 600000 is 0x000927C0, stored as 00 09 27 C0.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(iterations >> shift));
    const auto salt = base::crypto::randomBytes(kRandomSaltSize);
    out.insert(out.end(), salt.begin(), salt.end());
    const auto key = deriveKey(pin, salt, iterations);
    // `out` must hold exactly the header at this point, because decryption passes those same 21
    // bytes as associated data.
    const auto sealed = base::crypto::seal(key, password, out);
    out.insert(out.end(), sealed.begin(), sealed.end());
    return base::crypto::base64Encode(out);
  } catch (...) {
    throw CredentialEncryptionError("Erreur lors du chiffrement: " +
                                    base::async::describeError(std::current_exception()));
  }
}

std::string DesktopCredentialEncryption::decryptPasswordWithPin(std::string_view encrypted, std::string_view pin) {
  try {
    const auto bytes = base::crypto::base64Decode(encrypted);
    // An empty password still gives a full header plus nonce and tag; passing this check also
    // means the header bytes indexed below exist.
    if (bytes.size() < kHeaderSize + base::crypto::kAesGcmOverhead) throw CryptoError("encrypted text too short");
    if (bytes[0] != kFormatVersion) throw CryptoError("unknown format version " + std::to_string(bytes[0]));
    std::uint32_t iterations = 0;
    for (std::size_t i = 1; i <= 4; ++i) iterations = (iterations << 8) | bytes[i];
    checkIterations(iterations);
    const ByteView all(bytes);
    const auto key = deriveKey(pin, all.subview(5, kRandomSaltSize), iterations);
    const auto plain = base::crypto::open(key, all.subview(kHeaderSize), all.subview(0, kHeaderSize));
    return std::string(plain.begin(), plain.end());
  } catch (...) {
    throw CredentialEncryptionError("Erreur lors du déchiffrement: " +
                                    base::async::describeError(std::current_exception()));
  }
}

std::string DesktopCredentialEncryption::patternToPin(const std::vector<int>& pattern) {
  std::string pin;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // Without the separator {1, 12} and {11, 2} would both become "112"; with it they are "1-12"
    // and "11-2". An empty pattern gives an empty PIN.
    if (i > 0) pin += '-';
    pin += std::to_string(pattern[i]);
  }
  return pin;
}

std::string DesktopCredentialEncryption::encryptPasswordWithPattern(std::string_view password,
                                                                    const std::vector<int>& pattern,
                                                                    std::uint32_t iterations) {
  return encryptPasswordWithPin(password, patternToPin(pattern), iterations);
}

std::string DesktopCredentialEncryption::decryptPasswordWithPattern(std::string_view encrypted,
                                                                    const std::vector<int>& pattern) {
  return decryptPasswordWithPin(encrypted, patternToPin(pattern));
}

}  // namespace ulvi

#pragma once

// Encryption of a remembered password under a short secret the user types, draws or badges: a PIN, a pattern, or
// the identifier read from a badge.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ulvi_common/security/credential_encryption_error.h"

namespace ulvi {

// Result: Base64 of
//   version(1) = 1 || iterations(4, big-endian) || salt(16) || nonce(12) || ciphertext || tag(16)
// The key is PBKDF2-HMAC-SHA256 over the PIN with kSalt || salt (a fresh random salt per record) and the recorded
// iteration count; AES-256-GCM authenticates the whole header with the ciphertext, so a wrong PIN or any change
// is always detected. The count is read back from each record, so raising it later keeps old records readable.
class DesktopCredentialEncryption {
 public:
  static constexpr std::uint8_t kFormatVersion = 1;
  // About 140 ms per derivation on the development machine (2026); aim for 100-300 ms when tuning.
  static constexpr std::uint32_t kPbkdf2Iterations = 600'000;
  // Records claiming more are refused rather than stalling the loop.
  static constexpr std::uint32_t kMaxIterations = 10'000'000;
  // Fixed extra input of the derivation; changing it makes every remembered credential unreadable.
  static constexpr std::string_view kSalt = "TevraKioskSalt16";
  static constexpr std::size_t kRandomSaltSize = 16;

  DesktopCredentialEncryption() = delete;

  // Throws CredentialEncryptionError "Erreur lors du chiffrement: <cause>".
  static std::string encryptPasswordWithPin(std::string_view password, std::string_view pin,
                                            std::uint32_t iterations = kPbkdf2Iterations);
  // Throws CredentialEncryptionError "Erreur lors du déchiffrement: <cause>" for bad Base64, a short or foreign
  // record, a wrong PIN or any tampering.
  static std::string decryptPasswordWithPin(std::string_view encrypted, std::string_view pin);

  // The same with the pattern's points joined in drawing order with "-" as the PIN.
  static std::string encryptPasswordWithPattern(std::string_view password, const std::vector<int>& pattern,
                                                std::uint32_t iterations = kPbkdf2Iterations);
  static std::string decryptPasswordWithPattern(std::string_view encrypted, const std::vector<int>& pattern);

  // "3-1-4" for {3, 1, 4}.
  static std::string patternToPin(const std::vector<int>& pattern);
};

}  // namespace ulvi

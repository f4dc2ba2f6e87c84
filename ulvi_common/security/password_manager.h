#pragma once

// Encryption of the logged-in user's password before it goes into the secure storage.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/completer.h"
#include "base/async/task.h"
#include "base/crypto/secure_bytes.h"
#include "ulvi_common/security/credential_encryption_error.h"

namespace ulvi {

class KeyValueSecretStore;

// One random 32-byte key, made on first use and kept in the secure storage under "encryption_key". Every
// encryption uses a fresh random nonce: the result is Base64 of version(1) || nonce(12) || ciphertext || tag(16)
// (AES-256-GCM, the version byte authenticated), so equal passwords give different texts and any change to the
// text is detected.
class PasswordManager {
 public:
  static constexpr std::string_view kKeyStorageKey = "encryption_key";
  static constexpr std::uint8_t kFormatVersion = 1;

  // `storage` must outlive this object.
  explicit PasswordManager(KeyValueSecretStore& storage);
  PasswordManager(const PasswordManager&) = delete;
  PasswordManager& operator=(const PasswordManager&) = delete;

  // The process-wide one, on KarvoSecureStorage::instance(); created on first use, never destroyed.
  static PasswordManager& instance();

  // Loads or creates the key; false on any failure.
  base::async::Task<bool> isEncryptionReady();
  // Throws CredentialEncryptionError "Failed to encrypt password: <cause>".
  base::async::Task<std::string> encryptPassword(std::string password);
  // Throws CredentialEncryptionError "Failed to decrypt password: <cause>" (wrong key, damaged or foreign text).
  base::async::Task<std::string> decryptPassword(std::string encrypted);
  // Whether the text is valid Base64; says nothing about whether it decrypts.
  static bool isValidEncryptedString(std::string_view text);

 private:
  // Single flight: callers that arrive while the key is being loaded or made wait for that one attempt, so two
  // first encryptions never make two keys. Throws CredentialEncryptionError "Failed to initialize encryption: ...".
  base::async::Task<void> initializeEncryption();
  base::async::Task<void> loadOrCreateKey();

  KeyValueSecretStore& storage_;
  std::optional<base::crypto::SecureBytes> key_;
  std::optional<base::async::Completer<void>> loading_;
};

}  // namespace ulvi

#pragma once

// Turns the encrypted token of the core server's kiosk discovery back into the kiosk's credentials, with
// the machine's own RSA private key (".ssh/id_rsa_private.pem" in the home directory, PKCS#1 PEM).
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "base/async/task.h"
#include "base/crypto/secure_bytes.h"
#include "base/json/json_fwd.h"

namespace ulvi {

// The key file's location relative to the home directory.
inline constexpr std::string_view kKioskPrivateKeyRelativePath = ".ssh/id_rsa_private.pem";

// A failure to find or read the key file. what() is the message itself; path() the file concerned, when known.
class KeyFileError : public std::runtime_error {
 public:
  KeyFileError(const std::string& message, std::filesystem::path path = {}, std::error_code code = {})
      : std::runtime_error(message), path_(std::move(path)), code_(code) {}
  const std::filesystem::path& path() const { return path_; }
  std::error_code code() const { return code_; }

 private:
  std::filesystem::path path_;
  std::error_code code_;
};

// The key file holds something other than a PKCS#1 RSA private key.
class KeyFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What decryptTokenData raises; its message is one of the two that callers and logs know.
class TokenDecryptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A PKCS#1 RSA private key, kept as a clean PEM text rebuilt from its DER (wiped when dropped).
struct KioskPrivateKey {
  base::crypto::SecureString pem;
};

// The decrypted JSON object (the caller reads "username" and "password"). Raises TokenDecryptionError:
// "Failed to decode or parse data: ..." when the token is not Base64 or the plaintext is not UTF-8 JSON,
// else "Decryption failed. Ensure the token is valid and the private key is correct.". The key is read
// afresh on every call.
base::async::Task<base::json::Json> decryptTokenData(std::string token);

// The key file's whole text. Refuses (KeyFileError) a missing or empty file, and a file that group or
// others may read or that the running user does not own.
base::async::Task<base::crypto::SecureString> readPrivateKeyPemFromFile();

// Reads and parses the key file; nothing (the cause logged) when either fails. Never raises.
base::async::Task<std::optional<KioskPrivateKey>> getPrivateKey();

// Keeps the PEM body's lines (trimmed, without blank and "-----" lines), decodes them as Base64 and checks
// that the outer DER sequence holds exactly the nine elements of PKCS#1 (a PKCS#8 key holds three).
// Raises KeyFormatError.
KioskPrivateKey parsePrivateKeyFromPem(std::string_view pem);

}  // namespace ulvi

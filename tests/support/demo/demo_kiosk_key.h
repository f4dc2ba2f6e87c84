#pragma once

// The kiosk discovery key of a demonstration run: an RSA key pair made at start. Its private key goes to
// the run's home as the kiosk expects it (PKCS#1 PEM); discovery answers are encrypted for its public key
// (RSA-OAEP with SHA-256 for the hash and MGF1, empty label) and Base64-encoded.
#include <memory>
#include <string>
#include <string_view>

namespace tevra::demo {

class KioskKey {
 public:
  // A new 2048-bit key. Throws std::runtime_error when OpenSSL fails.
  KioskKey();
  ~KioskKey();
  KioskKey(const KioskKey&) = delete;
  KioskKey& operator=(const KioskKey&) = delete;

  // "-----BEGIN RSA PRIVATE KEY-----" ...
  std::string privatePem() const;
  // Writes privatePem() to `path` with mode 0600 (parent folders made 0700). Throws on failure.
  void writePrivatePem(const std::string& path) const;
  std::string encryptToBase64(std::string_view plaintext) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tevra::demo

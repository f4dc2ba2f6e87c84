#pragma once

#include <stdexcept>
#include <string>

namespace ulvi {

// A failure of PasswordManager or DesktopCredentialEncryption: a fixed prefix, then the cause. Never carries the
// password, the PIN or key material.
class CredentialEncryptionError : public std::runtime_error {
 public:
  explicit CredentialEncryptionError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace ulvi

#pragma once

// The biometric login's view of the platform's local authentication and of the two secure-storage entries
// that say whether biometric login is enabled and with which credentials. It only reads the storage.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.h"
#include "ulvi_common/core/localization/localization_extension.h"

namespace ulvi {

class KeyValueSecretStore;
class LocalAuthentication;

class BiometricService {
 public:
  // "username", "password", "organizationLabel".
  using Credentials = std::map<std::string, std::string>;

  static constexpr std::string_view kBiometricEnabledKey = "biometric_enabled";
  static constexpr std::string_view kBiometricCredentialsKey = "biometric_credentials";
  static constexpr std::string_view kReasonKey = trKey("auth.biometric.authenticate_reason");
  static constexpr std::string_view kReasonUserKey = trKey("auth.biometric.authenticate_reason_user");

  // `translate` gives a key's text (default: the current language's table).
  BiometricService(std::shared_ptr<LocalAuthentication> localAuthentication,
                   std::shared_ptr<KeyValueSecretStore> storage,
                   std::function<std::string(std::string_view)> translate = {});

  // Whether the platform can check biometrics (or authenticate the device) and has some enrolled; false when
  // asking fails.
  base::async::Task<bool> isBiometricsAvailable();
  // "biometric_enabled" reads "true".
  base::async::Task<bool> isBiometricsEnabled();
  // The credentials kept under "biometric_credentials", or none when absent or not decodable.
  base::async::Task<std::optional<Credentials>> getStoredCredentials();
  // Prompts the person (naming `username` when given). A platform failure is logged and gives false; other
  // failures reach the caller.
  base::async::Task<bool> authenticateWithBiometrics(std::optional<std::string> username = std::nullopt);

 private:
  std::shared_ptr<LocalAuthentication> localAuthentication_;
  std::shared_ptr<KeyValueSecretStore> storage_;
  std::function<std::string(std::string_view)> translate_;
};

}  // namespace ulvi

#include "ulvi_common/domain/store/auth/biometric_service.h"

#include <exception>
#include <utility>

#include "base/json/json.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/domain/store/auth/interfaces/local_authentication.h"
#include "ulvi_common/utils/key_value_secret_store.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

BiometricService::BiometricService(std::shared_ptr<LocalAuthentication> localAuthentication,
                                   std::shared_ptr<KeyValueSecretStore> storage,
                                   std::function<std::string(std::string_view)> translate)
    : localAuthentication_(std::move(localAuthentication)),
      storage_(std::move(storage)),
      translate_(translate ? std::move(translate) : [](std::string_view key) { return tr(key); }) {}

base::async::Task<bool> BiometricService::isBiometricsAvailable() {
  try {
    if (!localAuthentication_) co_return false;
    bool supported = co_await localAuthentication_->canCheckBiometrics();
    if (!supported) supported = co_await localAuthentication_->isDeviceSupported();
    if (!supported) co_return false;
    const auto enrolled = co_await localAuthentication_->getAvailableBiometrics();
    co_return !enrolled.empty();
  } catch (const std::exception& e) {
    Logger::instance().userError("Error checking biometric availability", e);
    co_return false;
  }
}

base::async::Task<bool> BiometricService::isBiometricsEnabled() {
  std::string key(kBiometricEnabledKey);
  auto value = co_await storage_->read(key);
  co_return value&&* value == "true";
}

base::async::Task<std::optional<BiometricService::Credentials>> BiometricService::getStoredCredentials() {
  std::string key(kBiometricCredentialsKey);
  auto stored = co_await storage_->read(key);
  if (!stored) co_return std::nullopt;
  try {
    const auto json = base::json::parseJsonLenient(*stored);
    Credentials credentials;
    for (const char* key : {"username", "password", "organizationLabel"})
      credentials[key] = json.at(key).get<std::string>();
    co_return credentials;
  } catch (const std::exception& e) {
    Logger::instance().userError(std::string("Error decoding stored credentials: ") + e.what());
    co_return std::nullopt;
  }
}

base::async::Task<bool> BiometricService::authenticateWithBiometrics(std::optional<std::string> username) {
  if (!localAuthentication_) co_return false;
  try {
    bool supported = co_await localAuthentication_->canCheckBiometrics();
    if (!supported) supported = co_await localAuthentication_->isDeviceSupported();
    if (!supported) co_return false;
    const auto enrolled = co_await localAuthentication_->getAvailableBiometrics();
    if (enrolled.empty()) co_return false;
    std::string reason;
    if (!username) {
      reason = translate_(kReasonKey);
    } else {
      reason = translate_(kReasonUserKey);
      const std::string placeholder = "{username}";
      for (auto at = reason.find(placeholder); at != std::string::npos;
           at = reason.find(placeholder, at + username->size()))
        reason.replace(at, placeholder.size(), *username);
    }
    co_return co_await localAuthentication_->authenticate(std::move(reason));
  } catch (const LocalAuthenticationError& e) {
    Logger::instance().userError(std::string("Error during biometric authentication: ") + e.what());
    co_return false;
  }
}

}  // namespace ulvi

#include "ulvi_common/services/debug_overlay/store/local_auth_wipe.h"

#include <exception>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/security/karvo_secure_storage.h"
#include "ulvi_common/services/login/kiosk_auth_service.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::debug_overlay {

namespace {

std::string joinedKeys(const std::vector<std::string>& keys) {
  std::string joined;
  for (const auto& key : keys) joined += (joined.empty() ? "" : ", ") + key;
  return joined;
}

}  // namespace

base::async::Task<std::vector<std::string>> LocalAuthWipe::logKeys(KarvoSecureStorage& storage,
                                                                   const std::string& prefix,
                                                                   const std::string& title) {
  auto& log = Logger::instance();
  log.user("🔍 " + prefix + "========== " + title + " ==========");
  auto keys = co_await storage.listKeys();
  log.user("🔍 " + prefix + "Total entries in secure storage: " + std::to_string(keys.size()));
  for (const auto& key : keys) log.user("🔍 " + prefix + "KEY=\"" + key + "\"");
  log.user("🔍 " + prefix + "==========================================");
  co_return keys;
}

base::async::Task<void> LocalAuthWipe::run(std::vector<std::string> historyUsers, std::string prefix) const {
  auto& log = Logger::instance();
  if (!tokens || !storage) throw std::runtime_error("Token store or secure storage not available");
  // The history clears save the shortened list: before the storage's wipe, which then removes that save too.
  if (auto* history = loginHistory ? loginHistory() : nullptr) {
    for (const auto& username : historyUsers) {
      if (!co_await history->clearUserData(username))
        throw std::runtime_error("The login history of a user could not be cleared");
    }
  }
  co_await tokens->logout();

  std::exception_ptr kioskError;
  try {
    auto* kiosk = kioskAuth ? kioskAuth() : nullptr;
    if (!kiosk) throw std::runtime_error("KioskAuthService is not registered");
    co_await kiosk->logout();
    log.user(prefix + "Kiosk secure storage credentials wiped");
  } catch (...) {
    kioskError = std::current_exception();
  }
  if (kioskError) {
    log.debugError(prefix + "Could not access KioskAuthService (may not be registered): ", LogError(kioskError));
    for (std::string_view key : {KioskAuthService::kAuthTokenKey, KioskAuthService::kUsernameKey,
                                 KioskAuthService::kPasswordKey, KioskAuthService::kOrganizationLabelKey})
      co_await storage->deleteKey(std::string(key));
    log.user(prefix + "Kiosk secure storage credentials wiped (fallback)");
  }

  // The token store logs and swallows a refused delete; what is left is looked at here.
  const auto left = co_await storage->listKeys();
  if (!left.empty()) {
    throw std::runtime_error(std::to_string(left.size()) + " key(s) left in secure storage: " + joinedKeys(left));
  }
  log.user(prefix + "Local data wiped");
}

}  // namespace ulvi::debug_overlay

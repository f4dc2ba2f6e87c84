#pragma once

// The wipe of every piece of authentication data this machine holds, shared by the Kiosk Reset and Security tabs:
// the login history of the named users, the token store's full logout (maps, both credential sets, every
// secure-storage key, the open cache boxes, the kiosk keys), the kiosk service's own logout (or, without that service,
// its four keys), then a check that the secure storage really holds no key. The log names keys and counts, never
// a stored value.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/async/task.h"

namespace ulvi {
class KarvoSecureStorage;
class KioskAuthService;
class LoginHistoryStore;
class TokenStore;
}  // namespace ulvi

namespace ulvi::debug_overlay {

struct LocalAuthWipe {
  std::shared_ptr<TokenStore> tokens;
  std::shared_ptr<KarvoSecureStorage> storage;
  // The login history, or null when it is not registered.
  std::function<LoginHistoryStore*()> loginHistory;
  // The kiosk authentication service, or null when it is not registered (the four keys are deleted instead).
  std::function<KioskAuthService*()> kioskAuth;

  // The keys of the storage, for the log ("<prefix>Total entries in secure storage: n" and one "KEY=" line each).
  static base::async::Task<std::vector<std::string>> logKeys(KarvoSecureStorage& storage, const std::string& prefix,
                                                             const std::string& title);

  // Runs the wipe; `historyUsers` are the usernames whose login history goes too (read before the token store's
  // maps are emptied). Log lines start with `prefix` ("KIOSK_RESET: "). Throws std::runtime_error when a history
  // clear fails or a key is left, naming the keys left.
  base::async::Task<void> run(std::vector<std::string> historyUsers, std::string prefix) const;
};

}  // namespace ulvi::debug_overlay

/*
 * Decides whether a remembered user may be removed and carries the removal out. A proof is a
 * stored password that decrypts with the given pattern or badge, and the password itself is wiped
 * straight away. Failed patterns go into the counter that SmartPatternLoginStore holds.
 */
#include "ulvi_common/presentation/login/smart/store/user_removal.h"

#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/presentation/login/smart/store/pattern_login_flow.h"
#include "ulvi_common/presentation/login/smart/store/smart_login_session.h"
#include "ulvi_common/presentation/login/smart/store/smart_pattern_login_store.h"
#include "ulvi_common/presentation/login/store/pin_message.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

bool removalNeedsProof(const SmartLoginSession& session) { return !session.isAdministrator(); }

base::async::Task<RemovalCheck> checkRemovalPattern(LoginHistoryStore& history, SmartPatternLoginStore& store,
                                                    std::string username, std::vector<int> dots) {
  // Tested before decrypting, so once the limit is reached even the right pattern is refused.
  if (store.patternFailures(username) >= PatternLoginFlow::kMaxAttempts) co_return RemovalCheck::lockedOut;
  auto password = co_await history.getDecryptedPasswordWithPattern(username, std::move(dots));
  if (password) {
    wipe(*password);
    co_return RemovalCheck::proven;
  }
  // Read again after the wait, then raised by one. If the limit were 5, a fourth failure would
  // give wrongPattern and a fifth lockedOut. A right pattern leaves the count unchanged.
  const int failures = store.patternFailures(username) + 1;
  store.setPatternFailures(username, failures);
  logger().user("SmartPatternLoginDialog: Wrong pattern for a user removal");
  co_return failures >= PatternLoginFlow::kMaxAttempts ? RemovalCheck::lockedOut : RemovalCheck::wrongPattern;
}

base::async::Task<bool> checkRemovalBadge(LoginHistoryStore& history, std::string username, std::string uid) {
  auto password = co_await history.getDecryptedPasswordWithBadge(std::move(username), std::move(uid));
  if (!password) co_return false;
  wipe(*password);
  co_return true;
}

base::async::Task<bool> removeRememberedUser(LoginHistoryStore& history, SmartPatternLoginStore& store,
                                             std::string username) {
  logger().user("SmartPatternLoginDialog: Removing a remembered user");
  const bool removed = co_await history.clearUserData(username);
  // Reloaded whatever clearUserData answered, so the list follows what the history now holds.
  co_await store.loadAvailableUsers();
  co_return removed;
}

}  // namespace ulvi

#include "ulvi_common/presentation/login/smart/store/badge_login.h"

#include <exception>
#include <memory>

#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/presentation/login/smart/store/smart_login_session.h"
#include "ulvi_common/presentation/login/store/pin_message.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

const char* badgeLoginMessageKey(BadgeLoginResult result) {
  switch (result) {
    case BadgeLoginResult::loggedIn:
      return "";
    case BadgeLoginResult::notRegistered:
      return "auth.badge.not_registered";
    case BadgeLoginResult::decryptFailed:
      return "auth.badge.decrypt_failed";
    case BadgeLoginResult::loginFailed:
      return "auth.badge.login_failed";
    case BadgeLoginResult::error:
      return "auth.badge.login_error";
  }
  return "auth.badge.login_error";
}

base::async::Task<BadgeLoginResult> loginWithBadge(LoginHistoryStore& history, SmartLoginSession& session,
                                                   std::string uid, std::string logPrefix) {
  try {
    auto owner = co_await history.findUserByBadgeUid(uid);
    if (!owner) {
      logger().user(logPrefix + "Badge not registered");
      co_return BadgeLoginResult::notRegistered;
    }
    auto password = co_await history.getDecryptedPasswordWithBadge(*owner, uid);
    if (!password) {
      logger().user(logPrefix + "Could not decrypt password with badge");
      co_return BadgeLoginResult::decryptFailed;
    }
    auto label = co_await history.getOrganizationForBadgeUser(*owner);
    logger().user(logPrefix + "Badge login for " + *owner);
    std::string secret = std::move(*password);
    co_await session.login(*owner, secret, label.value_or("*"));
    wipe(secret);
    auto user = session.user();
    if (!session.isLoggedIn() || !user) {
      logger().user(logPrefix + "Badge login failed - API auth failed");
      co_return BadgeLoginResult::loginFailed;
    }
    LoginHistoryFlags flags;
    flags.hasPassword = true;
    flags.hasBadge = true;
    co_await history.recordLogin(*user, flags);
    logger().user(logPrefix + "Badge login successful for " + *owner);
    co_return BadgeLoginResult::loggedIn;
  } catch (...) {
    logger().userError("Error during badge login", LogError(std::current_exception()));
  }
  co_return BadgeLoginResult::error;
}

}  // namespace ulvi

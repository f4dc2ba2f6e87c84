/*
 * Turns reader events into logins: start() subscribes once, handleEvent() filters the events, and
 * handleCardInserted() runs as a detached coroutine that works through the BadgeSession callbacks.
 * isProcessing_ acts as the lock; it is taken before the first wait and released on the exits
 * where the service still exists. After each wait the coroutine tests its weak reference to alive_
 * before it touches a member again, because the service may have been destroyed meanwhile.
 */
#include "ulvi_common/services/login/badge_login_service.h"

#include <exception>
#include <utility>

#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/services/login/smart_card_service.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

BadgeLoginService::BadgeLoginService(Deps deps) : deps_(std::move(deps)) {}

// The injected function decides when there is one; KarvoApp is asked only without it.
bool BadgeLoginService::linuxKiosk() const {
  return deps_.isLinuxKiosk ? deps_.isLinuxKiosk() : KarvoApp::isLinuxKiosk();
}

void BadgeLoginService::start() {
  if (isStarted_) return;
  isStarted_ = true;
  SmartCardService& cards = deps_.smartCards ? *deps_.smartCards : SmartCardService::instance();
  subscription_ = cards.listen([this](const SmartCardEvent& event) { handleEvent(event); });
  Logger::instance().user(std::string("BadgeLoginService: Started global badge monitoring (hasReader: ") +
                          (cards.hasReader() ? "true" : "false") + ")");
}

void BadgeLoginService::handleEvent(const SmartCardEvent& event) {
  if (const auto* inserted = std::get_if<CardInserted>(&event)) {
    // The insertion is dropped, not queued: a badge presented during a login has to be presented
    // again.
    if (isProcessing_) return;
    SmartCardService& cards = deps_.smartCards ? *deps_.smartCards : SmartCardService::instance();
    if (cards.isReaderClaimed()) {
      // A set-up dialog is registering this badge: it is not a login.
      Logger::instance().user("BadgeLoginService: Reader claimed by a set-up dialog, badge ignored");
      return;
    }
    handleCardInserted(inserted->uid).detach();
  } else if (std::holds_alternative<ReaderConnected>(event)) {
    Logger::instance().user("BadgeLoginService: Reader connected, ready for badges");
  }
}

// The UID is taken by value because the coroutine outlives the event it came from. isProcessing_
// is tested here again since this method is public and can be called without handleEvent().
base::async::Task<void> BadgeLoginService::handleCardInserted(std::string uid) {
  if (isProcessing_) co_return;
  isProcessing_ = true;
  std::weak_ptr<bool> alive = alive_;
  auto& log = Logger::instance();
  const BadgeSession& session = deps_.session;
  try {
    std::optional<std::string> username;
    // Without a history store the name stays empty and the badge counts as unknown, so the later
    // uses of deps_.history need no null test.
    if (deps_.history) username = co_await deps_.history->findUserByBadgeUid(uid);
    if (alive.expired()) co_return;
    if (!username) {
      log.user("BadgeLoginService: Unknown badge");
      isProcessing_ = false;
      co_return;
    }
    const auto current = session.currentUserName ? session.currentUserName() : std::nullopt;
    if (current && *current == *username) {
      log.user("BadgeLoginService: Same user already logged in (" + *username + ")");
      isProcessing_ = false;
      co_return;
    }
    // The password first: a badge whose password cannot be had leaves the current session alone.
    auto password = co_await deps_.history->getDecryptedPasswordWithBadge(*username, uid);
    if (alive.expired()) co_return;
    if (!password) {
      log.user("BadgeLoginService: Could not decrypt password for " + *username);
      isProcessing_ = false;
      co_return;
    }
    // Read before the switch, so it describes the session as the badge found it. It selects
    // clearUserTokens over a full logout and, negated, becomes the last argument of login: false
    // within a kiosk session, true otherwise.
    const bool kioskSession = linuxKiosk() && session.isKioskLoggedIn && session.isKioskLoggedIn();
    if (current) {
      log.user("BadgeLoginService: Switching from " + *current + " to " + *username);
      if (kioskSession) {
        log.user("BadgeLoginService: Kiosk mode - clearing user tokens only");
        if (session.clearUserTokens) session.clearUserTokens();
      } else if (session.logout) {
        co_await session.logout();
        if (alive.expired()) co_return;
      }
    }
    if (screenLoginHandler_) {
      log.user("BadgeLoginService: Delegating login to screen for " + *username);
      // The copy keeps the callable alive while its coroutine runs, even if the screen closes and
      // clears the member.
      auto handler = screenLoginHandler_;
      co_await handler(*username, *password, true);
      if (alive.expired()) co_return;
    } else {
      log.user("BadgeLoginService: Direct login for " + *username);
      auto organization = co_await deps_.history->getOrganizationForBadgeUser(*username);
      if (alive.expired()) co_return;
      const std::string label = organization.value_or("*");
      if (session.login) co_await session.login(*username, *password, label, !kioskSession);
      if (alive.expired()) co_return;
      auto user = session.user ? session.user() : nullptr;
      // login gives no result back, so success is read from the session, and only then is the
      // login recorded.
      if (session.isLoggedIn && session.isLoggedIn() && user) {
        LoginHistoryStore::LoginFlags flags;
        flags.hasPassword = true;
        flags.hasBadge = true;
        co_await deps_.history->recordLogin(*user, flags);
        if (alive.expired()) co_return;
        log.user("BadgeLoginService: Login successful for " + *username);
      } else {
        log.user("BadgeLoginService: Login failed for " + *username);
      }
    }
  } catch (...) {
    if (alive.expired()) co_return;
    log.userError("BadgeLoginService: Error during badge login", LogError(std::current_exception()));
  }
  isProcessing_ = false;
}

}  // namespace ulvi

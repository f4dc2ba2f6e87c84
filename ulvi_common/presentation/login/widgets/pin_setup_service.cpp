/*
 * Decides whether a user who has just logged in is offered a PIN, opens the dialog and turns its
 * outcome into a snack bar; a second entry runs the same dialog to change an existing PIN. Both
 * paths fill PinSetupParams and PinSetupDeps from the service's deps and await showPinSetupDialog.
 * The factory at the end gathers the dependencies from the locator and bundles them with the
 * service, because the service itself holds plain pointers.
 */
#include "ulvi_common/presentation/login/widgets/pin_setup_service.h"

#include <exception>
#include <optional>

#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/presentation/login/store/badge_reader.h"
#include "ulvi_common/presentation/login/store/pin_setup_store.h"
#include "ulvi_common/presentation/login/widgets/pin_setup_dialog.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/services/login/smart_card_service.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

using base::async::Task;

Task<void> PinSetupService::requestPinSetupAfterLogin(ui::OverlayHost& host, std::string username, std::string email,
                                                      std::string password) {
  try {
    // An injected check takes precedence over the application's own. On a kiosk, or without a
    // login history to store into, the coroutine ends here and nothing is shown.
    const bool kiosk = deps_.isLinuxKiosk ? deps_.isLinuxKiosk() : KarvoApp::isLinuxKiosk();
    if (kiosk || !deps_.history) co_return;
    auto& log = logger();
    log.user("PinSetupService: Checking login history for " + username);
    // A copy of the list, held in the coroutine frame. The record pointer found below points into
    // it and therefore stays valid across the awaits, even if the store's list changes meanwhile.
    const std::vector<UserLoginRecord> history = deps_.history->loginHistory().peek();
    log.user("PinSetupService: Current history size: " + std::to_string(history.size()));
    const UserLoginRecord* record = nullptr;
    for (const auto& r : history)
      if (r.username == username) {
        record = &r;
        break;
      }
    // The flags alone do not end the offer: the credentials must also be found. A record with
    // hasPin true and nothing stored goes on to the dialog, just like a user with no record.
    if (record && (record->hasPin || record->hasBadge)) {
      const auto stored = co_await deps_.history->getStoredCredentialsByUsername(username);
      if (stored) {
        log.user("PinSetupService: Existing user with PIN/badge, skipping setup");
        co_return;
      }
      log.user("PinSetupService: record claims quick auth for " + username +
               " but no credentials are stored — stale flag, offering setup again");
    }
    log.user(std::string("PinSetupService: ") + (record ? "Existing user without PIN/badge" : "New user detected") +
             ", showing setup dialog");
    // The password is moved because it is not needed again, while the username is copied, as the
    // tracking call uses it after the dialog. The final false selects the set-up mode rather than
    // the change mode.
    PinSetupParams params{username, email, std::move(password), "*", false};
    PinSetupDeps deps{deps_.history, deps_.reader, deps_.checkPassword, &host.scheduler()};
    const PinSetupOutcome outcome = co_await showPinSetupDialog(host, std::move(params), std::move(deps));
    switch (outcome) {
      case PinSetupOutcome::completed:
        // Tracking is awaited before the snack bar, inside its own try, so a failure there cannot
        // skip the success message by landing in the outer handler.
        if (deps_.trackPinSetup) {
          try {
            co_await deps_.trackPinSetup(username);
          } catch (...) {
            // Usage tracking never reaches the user.
          }
        }
        host.showSnackBar(ui::tr("auth.pin.setup.success.configured"), ui::SnackBarKind::success);
        break;
      case PinSetupOutcome::skipped:
        host.showSnackBar(ui::tr("auth.pin.setup.skipped.message"), ui::SnackBarKind::neutral);
        break;
      case PinSetupOutcome::badgeRegistered:
        log.user("PinSetupService: Badge registered via PIN dialog");
        host.showSnackBar(ui::tr("auth.badge.setup.success"), ui::SnackBarKind::success);
        break;
      // Closing without a choice is answered with silence; the other three outcomes each show a
      // snack bar.
      case PinSetupOutcome::closed:
        break;
    }
  } catch (const std::exception& e) {
    logger().userError("PinSetupService: PIN set-up offer failed", LogError(e));
  }
}

// Passes an empty password and true for the change mode, so the current password has to be asked
// for in the dialog.
Task<bool> PinSetupService::showPinChangeDialog(ui::OverlayHost& host, std::string username, std::string email,
                                                std::string organizationLabel) {
  PinSetupParams params{std::move(username), std::move(email), std::string(), std::move(organizationLabel), true};
  PinSetupDeps deps{deps_.history, deps_.reader, deps_.checkPassword, &host.scheduler()};
  // The last false leaves out the separate badge outcome, which lets the comparison below cover a
  // badge registration too. Skipped and closed both give false.
  const PinSetupOutcome outcome = co_await showPinSetupDialog(host, std::move(params), std::move(deps), false);
  co_return outcome == PinSetupOutcome::completed;
}

std::shared_ptr<PinSetupService> makePinSetupService(di::ServiceLocator& locator,
                                                     std::function<Task<void>(std::string username)> trackPinSetup) {
  // The service holds plain pointers: what they point at lives as long as it does.
  struct Held {
    // Members are destroyed in reverse order, so the service goes before the history and the
    // reader it points at.
    std::shared_ptr<LoginHistoryStore> history;
    std::shared_ptr<BadgeReader> reader;
    std::optional<PinSetupService> service;
  };
  auto held = std::make_shared<Held>();
  held->history = locator.tryGet<LoginHistoryStore>();
  // Without a card service the reader stays null, which the deps accept as having no reader.
  if (auto cards = locator.tryGet<SmartCardService>()) held->reader = makeSmartCardBadgeReader(*cards);
  PinSetupServiceDeps deps;
  deps.history = held->history.get();
  deps.reader = held->reader.get();
  deps.trackPinSetup = std::move(trackPinSetup);
  if (auto users = locator.tryGet<UserStore>()) {
    // The lambda holds the user store by shared pointer, keeping it alive as long as the service.
    // A returned user means the password was accepted, null means it was not.
    deps.checkPassword = [users](std::string login, std::string password) -> Task<bool> {
      auto user = co_await users->checkCredentials(std::move(login), std::move(password));
      co_return user != nullptr;
    };
  }
  held->service.emplace(std::move(deps));
  // An aliasing pointer: callers see the service, but the count is that of the whole Held, so its
  // history and reader live until the last caller lets go.
  return std::shared_ptr<PinSetupService>(held, &*held->service);
}

}  // namespace ulvi

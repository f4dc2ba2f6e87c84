/*
 * Finds out whether a person is available for an action, and opens the smart login dialog when
 * only the kiosk account is signed in. checkRights goes through showSmartLoginDialog, and both ask
 * shouldUseSmartLogin first. The last word comes from the session, not from the dialog's result.
 */
#include "ulvi_common/presentation/login/smart/store/smart_pattern_login_service.h"

#include <exception>

#include "base/async/combinators.h"
#include "ulvi_common/presentation/login/smart/store/smart_login_session.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

SmartPatternLoginService::SmartPatternLoginService(SmartPatternLoginServiceDeps deps) : deps_(std::move(deps)) {
  // Both defaults are filled in here, so later calls use them without a null check.
  if (!deps_.isLinuxKiosk) deps_.isLinuxKiosk = [] { return KarvoApp::isLinuxKiosk(); };
  if (!deps_.scheduler) deps_.scheduler = &base::async::Scheduler::current();
}

bool SmartPatternLoginService::shouldUseSmartLogin() const {
  return deps_.isLinuxKiosk() && deps_.session && deps_.session->isKioskable();
}

base::async::Task<bool> SmartPatternLoginService::showSmartLoginDialog() {
  if (!shouldUseSmartLogin() || !deps_.openDialog) co_return false;
  try {
    co_return co_await deps_.openDialog();
  } catch (...) {
    // A dialog that throws counts as cancelled: the error is logged and the answer is false.
    logger().userError("Error showing smart login dialog", LogError(std::current_exception()));
  }
  co_return false;
}

base::async::Task<bool> SmartPatternLoginService::checkRights() {
  if (!deps_.session) co_return false;
  if (deps_.session->isLoggedIn()) co_return true;
  if (!shouldUseSmartLogin() || !deps_.session->isKioskLoggedIn()) co_return false;
  const bool closedBySuccess = co_await showSmartLoginDialog();
  if (!closedBySuccess) co_return false;
  co_await base::async::delay(kSettleDelay, {}, *deps_.scheduler);
  co_return deps_.session->isLoggedIn();
}

}  // namespace ulvi

#include "tevra/presentation/my_app/app_router_registration.h"

#include "tevra/presentation/my_app/app_router.h"
#include "tevra/presentation/my_app/kiosk_page.h"
#include "tevra/presentation/my_app/utils/routes/user_store_redirect_session.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/presentation/login/smart/smart_login_wiring.h"
#include "ulvi_common/presentation/ui/navigator.h"
#include "ulvi_common/services/tracking/event_tracking_init.h"

namespace tevra::presentation::my_app {

namespace {
constexpr std::string_view kDestinationKey = "destination_url_after_login";
}

std::shared_ptr<AppRouter> registerAppRouter(ulvi::di::ServiceLocator& locator, ui::Navigator& navigator) {
  auto users = locator.get<ulvi::UserStore>();
  auto session = std::make_shared<UserStoreRedirectSession>(users);
  AppRouter::Services services;
  services.session = session;
  services.homeShowsSotraSetup = [session] { return session->homeShowsSotraSetup(); };
  services.acceptDisclaimer = [users] { users->acceptDisclaimer(); };
  // Usage events: every route shown, and every location no route matches.
  services.trackRouteChange = [](std::string path) {
    return ulvi::EventTrackingInit::trackRouteChange(std::move(path));
  };
  services.trackSystemError = [](std::string text) {
    return ulvi::EventTrackingInit::trackSystemError(std::move(text));
  };
  services.storeDestination = [&locator](std::string location) -> base::async::Task<void> {
    return locator.get<ulvi::SharedPreferenceHelper>()->setString(std::string(kDestinationKey), std::move(location));
  };
  // The kiosk-protected pages ask for a personal login through the smart login dialog, over the window's overlay.
  services.showSmartLoginDialog = ulvi::makeSmartLoginWiring(locator, navigator.host()).showSmartLoginDialog;
  // Behind that dialog a kiosk keeps showing its rooms: the kiosk view itself, not the home choice.
  services.kioskView = [] { return makeKioskPage(); };
  auto router = std::make_shared<AppRouter>(navigator, std::move(services));
  locator.registerSingleton<AppRouter>(router);
  locator.registerSingleton<ulvi::SessionRouterInterface>(router);
  return router;
}

}  // namespace tevra::presentation::my_app

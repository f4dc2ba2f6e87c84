#include "ulvi_common/presentation/login/smart/smart_login_wiring.h"

#include <optional>

#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/presentation/login/smart/pattern_setup_dialog.h"
#include "ulvi_common/presentation/login/smart/smart_login_dialog.h"
#include "ulvi_common/presentation/login/smart/store/smart_login_session.h"
#include "ulvi_common/presentation/login/smart/store/smart_pattern_login_service.h"
#include "ulvi_common/presentation/login/smart/store/smart_pattern_login_store.h"
#include "ulvi_common/presentation/login/store/badge_reader.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/services/login/badge_login_service.h"
#include "ulvi_common/services/login/smart_card_service.h"

namespace ulvi {
namespace {

// What one call needs, kept alive for as long as the call runs.
struct Parts {
  std::shared_ptr<UserStore> users;
  std::shared_ptr<LoginHistoryStore> history;
  std::shared_ptr<SmartPatternLoginStore> store;
  std::shared_ptr<BadgeLoginService> badgeLogin;
  std::unique_ptr<SmartLoginSession> session;
  std::unique_ptr<BadgeReader> reader;
};

std::shared_ptr<Parts> parts(di::ServiceLocator& locator) {
  auto p = std::make_shared<Parts>();
  p->users = locator.get<UserStore>();
  p->history = locator.get<LoginHistoryStore>();
  p->store = locator.tryGet<SmartPatternLoginStore>();
  p->badgeLogin = locator.tryGet<BadgeLoginService>();
  p->session = makeUserStoreSession(p->users);
  p->reader = makeSmartCardBadgeReader(SmartCardService::instance());
  return p;
}

base::async::Task<void> offerSetup(std::shared_ptr<Parts> p, ui::OverlayHost& host, std::string username,
                                   std::string email, std::string password) {
  PatternSetupServiceDeps setup;
  setup.history = p->history.get();
  setup.session = p->session.get();
  setup.reader = p->reader.get();
  PatternSetupService service(setup);
  co_await service.requestPatternSetupAfterLogin(host, std::move(username), std::move(email), std::move(password), "*");
}

base::async::Task<bool> openDialog(std::shared_ptr<Parts> p, ui::OverlayHost& host) {
  if (!p->store) co_return false;
  SmartLoginDialogDeps deps;
  deps.store = p->store.get();
  deps.session = p->session.get();
  deps.history = p->history.get();
  deps.reader = p->reader.get();
  deps.badgeServiceBusy = [badge = p->badgeLogin] { return badge && badge->isStarted() && badge->isProcessing(); };
  deps.offerPatternSetup = [p](ui::OverlayHost& h, std::string username, std::string password) {
    std::string email = username;
    return offerSetup(p, h, std::move(username), std::move(email), std::move(password));
  };
  co_return co_await showSmartLoginDialog(host, std::move(deps));
}

// The service with the session it asks, for as long as the locator keeps it.
struct ServiceWithSession {
  std::unique_ptr<SmartLoginSession> session;
  std::optional<SmartPatternLoginService> service;
};

// The kiosk's personal-login service over `host`, registered once and built on first use; each dialog gets its
// parts afresh.
void registerService(di::ServiceLocator& locator, ui::OverlayHost& host) {
  locator.registerLazySingletonIfAbsent<SmartPatternLoginService>([&locator, &host] {
    auto made = std::make_shared<ServiceWithSession>();
    made->session = makeUserStoreSession(locator.get<UserStore>());
    SmartPatternLoginServiceDeps deps;
    deps.session = made->session.get();
    deps.openDialog = [&locator, &host] { return openDialog(parts(locator), host); };
    deps.scheduler = &host.scheduler();
    made->service.emplace(std::move(deps));
    return std::shared_ptr<SmartPatternLoginService>(made, &*made->service);
  });
}

// A coroutine of its own that keeps the service while it runs.
base::async::Task<bool> showDialog(std::shared_ptr<SmartPatternLoginService> service) {
  co_return co_await service->showSmartLoginDialog();
}
base::async::Task<bool> checkRights(std::shared_ptr<SmartPatternLoginService> service) {
  co_return co_await service->checkRights();
}

}  // namespace

SmartLoginWiring makeSmartLoginWiring(di::ServiceLocator& locator, ui::OverlayHost& host) {
  registerService(locator, host);
  SmartLoginWiring w;
  w.showSmartLoginDialog = [&locator] { return showDialog(locator.get<SmartPatternLoginService>()); };
  w.checkRights = [&locator] { return checkRights(locator.get<SmartPatternLoginService>()); };
  // The account name is what the history files the user under.
  w.offerPatternSetup = [&locator](ui::OverlayHost& h, std::string account, std::string username,
                                   std::string password) {
    return offerSetup(parts(locator), h, std::move(account), std::move(username), std::move(password));
  };
  return w;
}

}  // namespace ulvi

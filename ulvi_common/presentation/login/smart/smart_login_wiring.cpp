#include "ulvi_common/presentation/login/smart/smart_login_wiring.h"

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

enum class Ask { dialog, rights };

// A coroutine of its own, so that nothing it uses lives in a callable that may go first.
base::async::Task<bool> ask(di::ServiceLocator& locator, ui::OverlayHost& host, Ask what) {
  auto p = parts(locator);
  SmartPatternLoginServiceDeps deps;
  deps.session = p->session.get();
  deps.openDialog = [p, &host] { return openDialog(p, host); };
  deps.scheduler = &host.scheduler();
  SmartPatternLoginService service(std::move(deps));
  if (what == Ask::dialog) co_return co_await service.showSmartLoginDialog();
  co_return co_await service.checkRights();
}

}  // namespace

SmartLoginWiring makeSmartLoginWiring(di::ServiceLocator& locator, ui::OverlayHost& host) {
  SmartLoginWiring w;
  w.showSmartLoginDialog = [&locator, &host] { return ask(locator, host, Ask::dialog); };
  w.checkRights = [&locator, &host] { return ask(locator, host, Ask::rights); };
  // The account name is what the history files the user under.
  w.offerPatternSetup = [&locator](ui::OverlayHost& h, std::string account, std::string username,
                                   std::string password) {
    return offerSetup(parts(locator), h, std::move(account), std::move(username), std::move(password));
  };
  return w;
}

}  // namespace ulvi

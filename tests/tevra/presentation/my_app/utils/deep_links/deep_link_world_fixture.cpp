/*
 * Builds the world around one handler whose services are lambdas over the world's own members, so
 * a test changes a cell or a flag and the handler sees it at its next call. A link is driven
 * through the handler to its end, after which the tests read the router, the logins, the
 * preferences and the log. The logger instance and the demo flag belong to the process, so the
 * destructor restores the one and clears the other.
 */
#include "tests/tevra/presentation/my_app/utils/deep_links/deep_link_world.h"

namespace tevra::presentation::my_app {

DeepLinkWorld::DeepLinkWorld() : scopedScheduler(scheduler), scopedEnvironment(environment), logger(scheduler) {
  previousLogger = ulvi::Logger::setInstance(&logger);
  ulvi::demoModeActive = false;
  DeepLinkServices s;
  // These lambdas capture `this`, so the world must stay at the address where it was built.
  s.listener = [this]() -> DeepLinkListener& { return listener; };
  s.isLoggedIn = [this] { return user.get(); };
  s.isKioskLoggedIn = [this] { return kiosk.get(); };
  s.organizationLabels = [this] { return organizations.toVector(); };
  s.currentOrganizationLabel = [this] { return current.get(); };
  s.setCurrentOrganization = [this](const std::string& label) { current.set(label); };
  s.router = [this]() -> std::shared_ptr<ulvi::SessionRouterInterface> { return router; };
  s.setPreference = [this](std::string key, std::string value) -> base::async::Task<void> {
    preferences[key] = value;
    co_return;
  };
  s.login = [this](std::string email, std::string password, std::string organization) -> base::async::Task<void> {
    logins.push_back({email, password, organization});
    // A failed login also returns normally; the user cell staying false is its one sign.
    if (loginSucceeds) user.set(true);
    co_return;
  };
  s.isLinuxKiosk = [this] { return linuxKiosk; };
  s.scheduler = &scheduler;
  handler = std::make_unique<DeepLinkHandler>(std::move(s));
}

DeepLinkWorld::~DeepLinkWorld() {
  handler.reset();
  // Navigations still waiting out the organization change end now (they find the handler gone), so no
  // suspended task outlives the test.
  scheduler.advance(base::async::Millis(60'000));
  ulvi::demoModeActive = false;
  ulvi::Logger::setInstance(previousLogger);
}

void DeepLinkWorld::link(const std::string& text) {
  tevra::test::drive(scheduler, handler->handleLink(text));
  scheduler.runUntilIdle();
}

std::string DeepLinkWorld::logText() const {
  std::string out;
  for (const auto& entry : logger.logHistory()) out += entry.fullMessage + "\n";
  return out;
}

bool DeepLinkWorld::logged(const std::string& part) const { return logText().find(part) != std::string::npos; }

}  // namespace tevra::presentation::my_app

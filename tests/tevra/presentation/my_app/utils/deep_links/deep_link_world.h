#pragma once

// A deep-link handler over fakes: a session and organization list in observable cells, a router that
// records where it went, a platform listener, preferences in a map, a login that records its calls, and a
// logger whose history the tests search (smart printing on).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/broadcast.h"
#include "base/async/manual_scheduler.h"
#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "base/sys/environment.h"
#include "tests/support/drive.h"
#include "tevra/presentation/my_app/utils/deep_links/deep_link_handler.h"
#include "tevra/presentation/my_app/utils/deep_links/deep_link_listener.h"
#include "ulvi_common/constants/demo_mode.h"
#include "ulvi_common/domain/store/auth/interfaces/session_router_interface.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::presentation::my_app {

struct FakeRouter final : ulvi::SessionRouterInterface {
  std::vector<std::string> visited;
  std::string location;
  bool fails = false;
  void go(const std::string& path) override {
    if (fails) throw std::runtime_error("navigation failed");
    visited.push_back(path);
    location = path;
  }
  std::string currentLocation() const override { return location; }
};

struct FakeListener final : DeepLinkListener {
  explicit FakeListener(base::async::Scheduler& s) : stream(s) {}
  std::optional<std::string> initial;
  base::async::Broadcast<std::string> stream;
  base::async::Task<std::optional<std::string>> initialLink() override { co_return initial; }
  base::async::Broadcast<std::string>& links() override { return stream; }
};

struct Login {
  std::string email, password, organization;
};

struct DeepLinkWorld {
  DeepLinkWorld();
  ~DeepLinkWorld();

  // Handles `text` as a link of the platform's stream would be, and lets the loop run.
  void link(const std::string& text);
  std::string logText() const;
  bool logged(const std::string& part) const;

  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scopedScheduler;
  base::sys::FakeEnvironment environment{{"ENABLE_SMART_PRINT", "true"}};
  base::sys::ScopedEnvironment scopedEnvironment;
  ulvi::Logger logger;
  ulvi::Logger* previousLogger = nullptr;

  base::rx::Observable<bool> user{false};
  base::rx::Observable<bool> kiosk{false};
  base::rx::ObservableList<std::string> organizations;
  base::rx::Observable<std::optional<std::string>> current{std::nullopt};
  std::shared_ptr<FakeRouter> router = std::make_shared<FakeRouter>();
  FakeListener listener{scheduler};
  std::map<std::string, std::string> preferences;
  std::vector<Login> logins;
  bool loginSucceeds = true;
  bool linuxKiosk = false;

  std::unique_ptr<DeepLinkHandler> handler;
};

}  // namespace tevra::presentation::my_app

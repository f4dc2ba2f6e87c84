#pragma once

// SupportRelayWatcher: offers this machine as a support relay while a user is logged in (the kiosk's own session
// does not count): a login starts the heartbeat, then the bridge controller; a logout stops both. Each change takes
// a new generation, and a start that finds a newer one after an await goes no further, so the relay ends in the
// state of the last login change.

#include <cstdint>
#include <functional>
#include <memory>

#include "base/async/task.h"
#include "base/rx/disposer.h"

namespace tevra::services::support {

class RelayHeartbeatService;
class SupportBridgeController;

class SupportRelayWatcher {
 public:
  // `isLoggedIn` is read inside a reaction (tracked).
  SupportRelayWatcher(std::function<bool()> isLoggedIn, std::shared_ptr<RelayHeartbeatService> heartbeat,
                      std::shared_ptr<SupportBridgeController> controller);
  ~SupportRelayWatcher();
  SupportRelayWatcher(const SupportRelayWatcher&) = delete;
  SupportRelayWatcher& operator=(const SupportRelayWatcher&) = delete;

  // Installs the reaction (once); it runs at once with the current value.
  void start();
  bool isActive() const { return active_; }

 private:
  base::async::Task<void> onLoggedInChanged(bool loggedIn);

  std::function<bool()> isLoggedIn_;
  std::shared_ptr<RelayHeartbeatService> heartbeat_;
  std::shared_ptr<SupportBridgeController> controller_;
  base::rx::Disposer reaction_;
  bool started_ = false;
  bool active_ = false;
  std::uint64_t generation_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tevra::services::support

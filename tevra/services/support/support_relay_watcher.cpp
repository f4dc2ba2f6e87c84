#include "tevra/services/support/support_relay_watcher.h"

#include <exception>
#include <string>
#include <utility>

#include "base/async/combinators.h"
#include "base/rx/reaction.h"
#include "tevra/services/support/relay_heartbeat_service.h"
#include "tevra/services/support/support_bridge_controller.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::services::support {

SupportRelayWatcher::SupportRelayWatcher(std::function<bool()> isLoggedIn,
                                         std::shared_ptr<RelayHeartbeatService> heartbeat,
                                         std::shared_ptr<SupportBridgeController> controller)
    : isLoggedIn_(std::move(isLoggedIn)), heartbeat_(std::move(heartbeat)), controller_(std::move(controller)) {}

SupportRelayWatcher::~SupportRelayWatcher() { *alive_ = false; }

void SupportRelayWatcher::start() {
  if (started_) return;
  started_ = true;
  reaction_ = base::rx::reaction([this] { return isLoggedIn_(); },
                                 [this](bool loggedIn) { onLoggedInChanged(loggedIn).detach(); },
                                 {.fireImmediately = true, .name = "SupportRelayWatcher.isLoggedIn"});
}

base::async::Task<void> SupportRelayWatcher::onLoggedInChanged(bool loggedIn) {
  auto& log = ulvi::Logger::instance();
  auto alive = alive_;
  auto heartbeat = heartbeat_;
  auto controller = controller_;
  if (loggedIn && !active_) {
    active_ = true;
    const std::uint64_t generation = ++generation_;
    log.debug("[SupportRelay] login detected; starting heartbeat + bridge");
    auto started = co_await base::async::settle(heartbeat->start());
    if (!*alive || generation != generation_) co_return;
    if (!started.hasValue())
      log.debug("[SupportRelay] heartbeat start failed: " + ulvi::LogError(started.error()).text.value_or(""));
    auto listening = co_await base::async::settle(controller->start());
    if (!*alive) co_return;
    if (!listening.hasValue())
      log.debug("[SupportRelay] bridge start failed: " + ulvi::LogError(listening.error()).text.value_or(""));
  } else if (!loggedIn && active_) {
    active_ = false;
    ++generation_;
    log.debug("[SupportRelay] logout; stopping heartbeat + bridge");
    heartbeat->stop();
    auto stopped = co_await base::async::settle(controller->stop());
    if (!*alive) co_return;
    if (!stopped.hasValue())
      log.debug("[SupportRelay] bridge stop failed: " + ulvi::LogError(stopped.error()).text.value_or(""));
  }
}

}  // namespace tevra::services::support

#include "tevra/services/support/relay_heartbeat_service.h"

#include <cctype>
#include <exception>
#include <string>
#include <utility>

#include "base/rx/batch.h"
#include "base/sys/clock.h"
#include "tevra/services/discovery/discovered_sensors_store.h"
#include "tevra/services/support/relay_instance_id_service.h"
#include "tevra/services/support/support_relay_api.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::services::support {

namespace {

std::string heartbeatUpper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

RelayHeartbeatService::RelayHeartbeatService(std::shared_ptr<discovery::DiscoveredSensorsStore> store,
                                             std::shared_ptr<RelayInstanceIdService> ids,
                                             std::shared_ptr<SupportRelayApi> api)
    : store_(std::move(store)),
      ids_(std::move(ids)),
      api_(std::move(api)),
      scheduler_(base::async::Scheduler::current()) {}

RelayHeartbeatService::~RelayHeartbeatService() { *alive_ = false; }

base::async::Task<void> RelayHeartbeatService::start() {
  if (running_) co_return;
  running_ = true;
  const std::uint64_t generation = ++generation_;
  auto alive = alive_;
  auto ids = ids_;
  std::exception_ptr failure;
  try {
    (void)co_await ids->getOrCreate();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!*alive || generation != generation_) co_return;  // a later start or stop decides
  if (failure) {
    running_ = false;
    std::rethrow_exception(failure);
  }
  ulvi::Logger::instance().debug("[RelayHeartbeat] started (interval=60s)");
  runTick();
  timer_ = scheduler_.every(kInterval, [this] { runTick(); });
}

void RelayHeartbeatService::stop() {
  if (!running_) return;
  running_ = false;
  ++generation_;
  timer_.cancel();
  timer_ = base::async::TimerHandle();
  ulvi::Logger::instance().debug("[RelayHeartbeat] stopped");
}

void RelayHeartbeatService::runTick() {
  std::vector<SupportRelaySeenSensor> sensors;
  try {
    sensors = _collectVisibleSensors();
  } catch (const std::exception& e) {
    ulvi::Logger::instance().debug(std::string("[RelayHeartbeat] tick threw: ") + e.what());
    return;
  }
  tick(ids_, api_, std::move(sensors)).detach();
}

base::async::Task<void> RelayHeartbeatService::tick(std::shared_ptr<RelayInstanceIdService> ids,
                                                    std::shared_ptr<SupportRelayApi> api,
                                                    std::vector<SupportRelaySeenSensor> sensors) {
  std::exception_ptr failure;
  try {
    const std::string id = co_await ids->getOrCreate();
    const bool ok = co_await api->postHeartbeat(id, std::move(sensors));
    if (!ok) ulvi::Logger::instance().debug("[RelayHeartbeat] tick failed (non-2xx)");
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure)
    ulvi::Logger::instance().debug("[RelayHeartbeat] tick threw: " + ulvi::LogError(failure).text.value_or(""));
}

std::vector<SupportRelaySeenSensor> RelayHeartbeatService::_collectVisibleSensors() const {
  const auto cutoff = base::sys::Clock::current().now() - kRssiMaxAge;
  std::vector<SupportRelaySeenSensor> out;
  base::rx::untracked([&] {
    const auto& samples = store_->rssiByAddress();
    for (const auto& entry : store_->allSensors()) {
      if (!entry || !entry->room) continue;
      const auto oid = entry->room->oid();
      if (!oid || oid->empty()) continue;
      SupportRelaySeenSensor seen{*oid, std::nullopt};
      if (const auto& bt = entry->bluetoothResult) {
        const std::string key = heartbeatUpper(bt->macAddress ? *bt->macAddress : bt->id);
        const discovery::RssiSample* sample = samples.get(key);
        if (sample && sample->recordedAt > cutoff) {
          seen.rssi = sample->rssi;
        } else if (auto it = bt->details.find("rssi"); it != bt->details.end() && it->is_number_integer()) {
          seen.rssi = it->get<std::int64_t>();
        }
      }
      out.push_back(std::move(seen));
    }
  });
  return out;
}

}  // namespace tevra::services::support

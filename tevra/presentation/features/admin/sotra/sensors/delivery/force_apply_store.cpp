#include "tevra/presentation/features/admin/sotra/sensors/delivery/force_apply_store.h"

#include <exception>
#include <utility>

#include "base/rx/batch.h"
#include "ulvi_common/domain/usecase/sensor/sensor_command_use_cases.h"

namespace tevra::admin::sotra::delivery {

using base::async::Task;
using ulvi::usecase::WifiNetworkInfo;

namespace {

Task<std::vector<WifiNetworkInfo>> listingScan(std::string roomId, ulvi::ApiType type, std::string url) {
  ulvi::usecase::ExecuteBashCommandUseCase bash;
  auto running = bash.executeWithParams(std::move(roomId), type, std::move(url));
  const auto result = co_await running;
  if (result.exitCode != 0) co_return std::vector<WifiNetworkInfo>{};
  co_return ulvi::usecase::ScanWifiNetworksUseCase::parseNmcliTerse(result.stdOut);
}

}  // namespace

std::shared_ptr<ForceApplyStore> ForceApplyStore::create(ulvi::CustomizationStatus customization, Services services) {
  return std::shared_ptr<ForceApplyStore>(new ForceApplyStore(std::move(customization), std::move(services)));
}

ForceApplyStore::ForceApplyStore(ulvi::CustomizationStatus customization, Services services)
    : customization_(std::move(customization)), services_(std::move(services)) {
  if (!services_.scan) services_.scan = listingScan;
  room_ = services_.room ? base::rx::untracked([&] { return services_.room(); }) : RoomFacts{};
  targetSsid_ = parseTargetSsid(customization_.data);
}
ForceApplyStore::~ForceApplyStore() = default;

void ForceApplyStore::start() {
  if (targetSsid_ && room_.online()) startScan(*targetSsid_).detach();
}

Task<void> ForceApplyStore::startScan(std::string target) {
  auto self = shared_from_this();
  const auto id = room_.routeId();
  if (room_.apiType == ulvi::ApiType::unknown || !room_.apiUrl || room_.apiUrl->empty() || !id) {
    scanFailed_.set(true);
    co_return;
  }
  scanning_.set(true);
  bool failed = false;
  try {
    auto scanning = services_.scan(*id, room_.apiType, *room_.apiUrl);
    const auto networks = co_await scanning;
    if (disposed_) co_return;
    base::rx::runInAction("_ForceApplyDialog._startScan", [&] {
      best_.set(bestMatch(networks, target));
      scanning_.set(false);
    });
    co_return;
  } catch (...) {
    failed = true;
  }
  if (failed && !disposed_) {
    base::rx::runInAction("_ForceApplyDialog._startScan", [&] {
      scanFailed_.set(true);
      scanning_.set(false);
    });
  }
}

std::optional<std::int64_t> ForceApplyStore::targetSignal() const {
  const auto& b = best();
  return b ? cardSignal(signalAsPercent(b->signal)) : std::nullopt;
}

std::optional<std::int64_t> ForceApplyStore::currentSignal() const {
  return room_.online() ? cardSignal(room_.wlanSignal) : std::nullopt;
}

bool ForceApplyStore::sameSsid() const {
  const auto current = currentSsid();
  return current && targetSsid_ && equalsIgnoringCase(*current, *targetSsid_);
}

bool ForceApplyStore::notVisible() const {
  return !scanning() && !scanFailed() && !best() && targetSsid_ && room_.online();
}

void ForceApplyStore::dispose() { disposed_ = true; }

}  // namespace tevra::admin::sotra::delivery

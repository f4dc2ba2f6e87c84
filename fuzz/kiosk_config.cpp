// Any bytes as the kiosk's configuration file ("visibleRoomsets.json" in the home folder): the service loads it
// or keeps nothing of it, and every getter answers. Time-outs it took are above zero.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/async/manual_scheduler.h"
#include "base/async/scheduler.h"
#include "base/sys/environment.h"
#include "base/sys/machine_paths.h"
#include "ulvi_common/domain/store/fleet/kiosk_roomset_config_service.h"
#include "ulvi_common/utils/logger.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

const std::filesystem::path& root() {
  static const std::filesystem::path path = [] {
    auto dir = std::filesystem::temp_directory_path() / ("tevra_fuzz_kiosk_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "home/kiosk");
    return dir;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static base::sys::MachinePaths paths(root(), root() / "home/kiosk");
  static base::sys::ScopedMachinePaths scopedPaths(paths);
  static base::sys::FakeEnvironment environment({{"HOME", (root() / "home/kiosk").string()}});
  static base::sys::ScopedEnvironment scopedEnvironment(environment);
  {
    std::ofstream out(ulvi::KioskRoomsetConfigService::configFilePath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped(scheduler);
  ulvi::Logger logger(scheduler);
  ulvi::ScopedLogger scopedLogger(logger);
  {
    ulvi::KioskRoomsetConfigService service(scheduler);
    auto watching = service.startWatching();
    scheduler.runUntilIdle();
    check(watching.isReady());
    (void)service.getCachedRoomsets();
    (void)service.getCachedRoomsetOids();
    (void)service.getCachedRoomsetVisibilityMap();
    (void)service.organizationLabel();
    (void)service.initialCreatedAt();
    if (auto minutes = service.sessionTimeoutMinutes()) check(*minutes > 0);
    for (const auto& [user, minutes] : service.userSessionTimeoutMinutes()) check(!user.empty() && minutes > 0);
    (void)service.resolveSessionTimeout(std::string(" Anna.B "));
    scheduler.runUntilIdle();
  }
  return 0;
}

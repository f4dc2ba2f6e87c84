// Any bytes as the kiosk's configuration file ("visibleRoomsets.json" in the home folder): the service loads it
// or keeps nothing of it, and every getter answers. Time-outs it took are above zero. A file that loaded and is
// saved back reads again to the same selection and time-outs.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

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
  // HOME as the machine sees it: the service roots it under the machine root itself.
  static base::sys::FakeEnvironment environment({{"HOME", "/home/kiosk"}});
  static base::sys::ScopedEnvironment scopedEnvironment(environment);
  const auto file = ulvi::KioskRoomsetConfigService::configFilePath();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    check(out.good());  // every input is a file the service reads, not a missing one
  }
  check(std::filesystem::file_size(file) == size);

  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped(scheduler);
  ulvi::Logger logger(scheduler);
  ulvi::ScopedLogger scopedLogger(logger);
  std::optional<std::vector<ulvi::KioskRoomsetConfig>> roomsets;
  std::optional<std::string> label;
  std::optional<std::int64_t> machine;
  std::map<std::string, std::int64_t> perUser;
  {
    ulvi::KioskRoomsetConfigService service(scheduler);
    auto watching = service.startWatching();
    scheduler.runUntilIdle();
    check(watching.isReady());
    roomsets = service.getCachedRoomsets();
    label = service.organizationLabel();
    machine = service.sessionTimeoutMinutes();
    perUser = service.userSessionTimeoutMinutes();
    (void)service.getCachedRoomsetOids();
    (void)service.getCachedRoomsetVisibilityMap();
    (void)service.initialCreatedAt();
    if (machine) check(*machine > 0);
    for (const auto& [user, minutes] : perUser) check(!user.empty() && minutes > 0);
    (void)service.resolveSessionTimeout(std::string(" Anna.B "));
    if (!roomsets) return 0;
    // A file that loaded saves the kiosk's selection without losing the administrators' time-outs.
    auto saving = service.saveConfiguration(label.value_or("care"), *roomsets);
    scheduler.runUntilIdle();
    check(saving.isReady() && !saving.hasError());
  }
  ulvi::KioskRoomsetConfigService reread(scheduler);
  auto watching = reread.startWatching();
  scheduler.runUntilIdle();
  check(reread.getCachedRoomsets() == roomsets);
  check(reread.organizationLabel() == label.value_or("care"));
  check(reread.sessionTimeoutMinutes() == machine);
  check(reread.userSessionTimeoutMinutes() == perUser);
  return 0;
}

#pragma once

// KioskRoomsetConfigService: owns the kiosk's visible-roomsets file, "visibleRoomsets.json" in the folder
// HOME names (or "/root" when HOME is unset or empty), resolved through MachinePaths. It loads the file,
// keeps what it read, polls it every 5 s (modification time), writes it when the kiosk's roomset selection
// changes and announces changes on two broadcast streams. The session time-outs of the file
// ("sessionTimeoutMinutes", "userSessionTimeouts") are read here and never written by the service; a save
// carries them over from the file as they were, so administrators' time-outs survive a selection change.
// Loop thread only; the file is small, so reads and writes are done in place.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/async/broadcast.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "ulvi_common/domain/store/fleet/interfaces/kiosk_roomset_config_interface.h"

namespace ulvi {

namespace di {
class ServiceLocator;
}

class KioskRoomsetConfigService final : public KioskRoomsetConfigInterface {
 public:
  static constexpr std::string_view kFileName = "visibleRoomsets.json";
  static constexpr std::chrono::seconds kPollInterval{5};

  explicit KioskRoomsetConfigService(base::async::Scheduler& scheduler = base::async::Scheduler::current());
  KioskRoomsetConfigService(const KioskRoomsetConfigService&) = delete;
  KioskRoomsetConfigService& operator=(const KioskRoomsetConfigService&) = delete;

  // HOME + "/visibleRoomsets.json", else "/root/visibleRoomsets.json", under the current MachinePaths.
  static std::filesystem::path configFilePath();
  // A time-out value of the file in minutes: integers as they are, other numbers rounded (halves away from
  // zero), anything else as trimmed decimal text; only values above 0 count.
  static std::optional<std::int64_t> _positiveMinutes(const base::json::Json& value);

  // ---- KioskRoomsetConfigInterface ----
  base::async::Task<void> startWatching() override;
  base::async::Broadcast<std::vector<std::string>>& configChanges() override { return configChanges_; }
  base::async::Task<void> saveConfiguration(std::string organizationLabel,
                                            std::vector<KioskRoomsetConfig> roomsets) override;
  std::optional<std::vector<KioskRoomsetConfig>> getCachedRoomsets() const override { return roomsets_; }
  std::optional<std::vector<std::string>> getCachedRoomsetOids() const override;
  std::optional<wire::DateTime> initialCreatedAt() const override { return initialCreatedAt_; }
  base::async::Task<bool> configFileExists() override;
  std::optional<std::map<std::string, bool>> getCachedRoomsetVisibilityMap() const override;
  std::optional<std::string> organizationLabel() const override { return organizationLabel_; }
  base::async::Task<void> deleteConfigFile() override;

  // ---- session time-outs ----
  base::async::Broadcast<std::monostate>& sessionTimeoutChanges() { return sessionTimeoutChanges_; }
  std::optional<std::int64_t> sessionTimeoutMinutes() const { return machineTimeout_; }
  // Lower-cased user name to minutes; empty when none.
  std::map<std::string, std::int64_t> userSessionTimeoutMinutes() const;
  // The user's minutes (key trimmed, lower-cased), else the machine's, else none.
  std::optional<std::chrono::minutes> resolveSessionTimeout(const std::optional<std::string>& userKey) const;

 private:
  void openHandle();
  void _loadConfiguration();
  void poll();
  void forgetFile();
  std::string timeoutKey() const;
  std::optional<std::filesystem::file_time_type> modificationTime() const;

  base::async::Scheduler& scheduler_;
  std::optional<std::filesystem::path> file_;
  std::optional<std::filesystem::file_time_type> modifiedAt_;
  std::optional<std::string> organizationLabel_;
  std::optional<wire::DateTime> initialCreatedAt_;
  std::optional<std::vector<KioskRoomsetConfig>> roomsets_;
  std::optional<std::int64_t> machineTimeout_;
  std::optional<std::map<std::string, std::int64_t>> userTimeouts_;
  base::async::Broadcast<std::vector<std::string>> configChanges_;
  base::async::Broadcast<std::monostate> sessionTimeoutChanges_;
  std::vector<base::async::TimerHandle> polls_;
};

// Registers one instance as a lazy singleton under KioskRoomsetConfigService, KioskRoomsetConfigInterface and
// KioskRoomsetConfigReaderInterface (the same instance), unless one is registered already.
void registerKioskRoomsetConfigService(di::ServiceLocator& locator);

}  // namespace ulvi

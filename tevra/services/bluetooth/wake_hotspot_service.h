#pragma once

// The installer machine's wake-up hotspot: dormant sensors that see the network "KarvoInstaller" wake up and
// accept Bluetooth connections. Driven through NetworkManager: the start over the system bus (so the
// passphrase never reaches an argument vector, which every local user can read), the lookup and the stop
// through `nmcli` run as an argument list.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/broadcast.h"
#include "base/async/task.h"

namespace base::sys {
class ProcessRunner;
}

namespace tevra::services::bluetooth {

inline constexpr const char* kHotspotSsid = "KarvoInstaller";
inline constexpr const char* kHotspotConnectionId = "Hotspot";
inline constexpr const char* kHotspotPassphraseFile = "/etc/tevra/hotspot_passphrase";
inline constexpr const char* kHotspotPassphraseVariable = "TEVRA_HOTSPOT_PASSPHRASE";
// Where nmcli is; overridable by the environment variable of the same name.
inline constexpr const char* kNmcliPathSetting = "TEVRA_NMCLI_PATH";
inline constexpr const char* kDefaultNmcliPath = "/usr/bin/nmcli";

// The deployment's hotspot passphrase (kHotspotPassphraseFile, else kHotspotPassphraseVariable); never logged.
std::optional<std::string> loadHotspotPassphrase();

// What the start hands to NetworkManager: an in-memory access-point connection.
struct HotspotSettings {
  std::string id = kHotspotConnectionId;
  std::string ssid = kHotspotSsid;
  std::string passphrase;
};

// Adds and activates the connection; throws std::runtime_error with NetworkManager's own error text.
class HotspotActivator {
 public:
  virtual ~HotspotActivator() = default;
  virtual base::async::Task<void> activate(HotspotSettings settings) = 0;
};

// NetworkManager's AddAndActivateConnection2 over GDBus with "persist" "volatile" (nothing written to disk),
// on the system bus or on the bus at `busAddress` (a test rig's).
std::shared_ptr<HotspotActivator> makeNetworkManagerHotspotActivator(std::optional<std::string> busAddress = {});

// Whether `path` is an absolute path to a regular file owned by root and writable by no one else (under a test
// machine root, the owner is not checked).
bool isTrustedTool(const std::string& path);

class WakeHotspotService {
 public:
  struct Options {
    std::shared_ptr<base::sys::ProcessRunner> runner;        // default: GioProcessRunner
    std::shared_ptr<HotspotActivator> activator;             // default: NetworkManager on the system bus
    std::function<std::optional<std::string>()> passphrase;  // default: loadHotspotPassphrase
    std::optional<std::string> nmcliPath;                    // default: the TEVRA_NMCLI_PATH setting
    std::function<bool(const std::string&)> toolCheck;       // default: isTrustedTool
  };

  explicit WakeHotspotService(Options options = {});
  ~WakeHotspotService();
  WakeHotspotService(const WakeHotspotService&) = delete;
  WakeHotspotService& operator=(const WakeHotspotService&) = delete;

  // Ignored while active or busy. Never fails: every failure ends in lastError.
  base::async::Task<void> start();
  // Ignored unless active and not busy. Always ends inactive.
  base::async::Task<void> stop();

  // One event when a start or stop begins and one when it ends; read the fields after each.
  base::async::Broadcast<bool>& changes() { return changes_; }
  bool isActive() const { return isActive_; }
  bool isBusy() const { return isBusy_; }
  const std::optional<std::string>& lastError() const { return lastError_; }
  const std::optional<std::string>& connectionName() const { return connectionName_; }

 private:
  base::async::Task<std::optional<std::string>> findActiveHotspotConnection(std::string nmcli);
  // The nmcli to run, or none (lastError set) when it is missing or not trustworthy.
  std::optional<std::string> usableNmcli();
  void changed() { changes_.add(true); }

  Options options_;
  bool isActive_ = false;
  bool isBusy_ = false;
  std::optional<std::string> lastError_;
  std::optional<std::string> connectionName_;
  base::async::Broadcast<bool> changes_;
  std::shared_ptr<bool> alive_;
};

// The first field of the first terse line "NAME:TYPE:DEVICE" whose type is "802-11-wireless" and whose name,
// in lower case, contains "hotspot".
std::optional<std::string> parseActiveHotspotConnection(const std::string& terseOutput);

}  // namespace tevra::services::bluetooth

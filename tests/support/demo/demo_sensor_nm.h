#pragma once

// The NetworkManager profiles of the demonstration's sensors, and the `nmcli` command lines the connections
// block sends, answered from them (never run): the terse list, a profile's terse detail (a Wi-Fi profile with
// escaped IPv6 colons, "--" values and "<hidden>" secrets, an Ethernet one with a static address), modify, up,
// down, add, delete, the UUID and file listing, and the keyfile script (the profile's keyfile, or its marker).
// An unknown UUID exits 10 with NetworkManager's message. Both roads reach it: the Pivar hubs and the
// Bluetooth "bash" verb, which falls back on the hubs' table.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tevra::demo {

struct DemoNmProfile {
  std::string name;
  std::string uuid;
  std::string type;  // 802-11-wireless, 802-3-ethernet
  std::string device;
  std::string state;  // "activated" or empty
  std::string fileName;
  std::string psk;                                              // the secret, printed as "<hidden>"
  std::vector<std::pair<std::string, std::string>> properties;  // as printed, "--" for unset

  std::string property(const std::string& key) const;
  void set(const std::string& key, const std::string& value);
};

struct DemoNmAnswer {
  std::string stdOut;
  std::string stdErr;
  std::int64_t exitCode = 0;
};

class DemoSensorNm {
 public:
  // The answer to `command` on the sensor of `serial` (seeded on first use), none when it is not one of the
  // block's command lines.
  std::optional<DemoNmAnswer> run(const std::string& serial, const std::string& command);
  // The sensor's profiles, seeded on first use.
  std::vector<DemoNmProfile>& profilesOf(const std::string& serial);
  // The keyfile NetworkManager would keep for the profile.
  static std::string keyfileOf(const DemoNmProfile& profile);
  // One shell command line of single-quoted and plain words, split; none for anything else (";", "|", "$"…).
  static std::optional<std::vector<std::string>> shellWords(const std::string& line);

 private:
  std::map<std::string, std::vector<DemoNmProfile>> profiles_;  // by serial
  int added_ = 0;
};

}  // namespace tevra::demo

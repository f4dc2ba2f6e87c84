#pragma once

// One demonstration sensor's command shell, answered from a table in code: never a process, never a shell.
// The diagnostic verbs give the shapes a sensor's firmware writes (one sensor in a few has a traceroute that
// stops, one a clock 45 s behind), "sw" stores a JSON Wi-Fi configuration and "tw" activates it, and "bash"
// knows the command texts the tools send: the keyfile install command (by its form) puts the keyfile in the
// sensor's state and answers as NetworkManager does. Anything else is an "error=" reply naming the verb.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tevra::demo {

class DemoSensorShell {
 public:
  struct Reply {
    std::string payload;
    bool error = false;
  };
  struct Facts {
    std::string hostname;                // "ORBPER-…"
    std::string ipv4 = "192.168.50.20";  // wlan0
    bool tracerouteStops = false;
    std::int64_t clockSkewSeconds = 0;  // the sensor's clock behind the demonstration's
    bool slowReplies = false;           // long replies trickle in (64 KiB every 100 ms) over a real link
    std::string ssid = "Demo-network";  // the network it is on, in its netlog scans
    // The command table the Pivar hubs answer from (demo_pivar.h), for a bash command the table above does
    // not know, with the output as "2>&1" gives it; none: not known. Shared, so a file sent over one path is
    // there over the other.
    std::function<std::optional<std::string>(const std::string& command)> commands{};
  };

  // `nowSeconds`: the demonstration's clock (seconds since 1970).
  DemoSensorShell(Facts facts, std::function<std::int64_t()> nowSeconds);

  Reply answer(const std::string& verb, const std::string& args);
  // Told of every request answered: the verb, and for "netlog" its minutes (never another verb's arguments:
  // "sw" carries a passkey).
  std::function<void(const std::string& request)> onRequest;
  // One input line of the interactive shell that the bare request line "bash" opens, answered from a table
  // (`echo ...`, `ls`, `uname -a`, `pwd`); anything else is a "bash: <command>: command not found" line. Nothing
  // runs. Each answer ends with a line feed; an empty line gives nothing.
  std::string shellLine(const std::string& line) const;
  // The verbs of the table, for a test double to route.
  static std::vector<std::string> verbs();

  const Facts& facts() const { return facts_; }
  // The keyfiles installed by the install command, by connection file name, and the active connection.
  const std::map<std::string, std::string>& keyfiles() const { return keyfiles_; }
  const std::optional<std::string>& activeConnection() const { return active_; }
  // The last configuration "sw" stored (its JSON text).
  const std::optional<std::string>& storedWifi() const { return storedWifi_; }

 private:
  Reply bash(const std::string& commandLine);

  Facts facts_;
  std::function<std::int64_t()> now_;
  std::map<std::string, std::string> keyfiles_;
  std::optional<std::string> active_;
  std::optional<std::string> storedWifi_;
};

// Demonstration host names become sensor names: "ORBPER-" (some "ORBP2R-") and six upper-case hexadecimal
// digits drawn from the host name, so each room keeps its name across runs.
std::string demoSensorName(const std::string& hostname);

}  // namespace tevra::demo

/*
 * Answers a sensor's requests from fixed texts, the facts given at construction and a little state
 * of its own. A request enters through answer, which reports it to the observer and then picks the
 * reply by verb; "bash" goes on to a second table, which first takes the transport's wrapping off
 * the command. The order of calls matters for Wi-Fi: "tw" succeeds only after "sw" has stored a
 * configuration. The active connection is set by "tw" and by the keyfile install alike, the later
 * one winning. The interactive shell's lines are answered apart and change no state.
 */
#include "tests/support/demo/demo_sensor.h"

#include <cstdio>
#include <regex>
#include <utility>

#include "base/crypto/encoding.h"
#include "base/json/json.h"
#include "tests/support/demo/demo_bt_tools.h"
#include "tests/support/demo/demo_sensor_history.h"
#include "tests/support/demo/demo_sensor_ipd.h"

namespace tevra::demo {
namespace {

using base::json::Json;

// What a request line's "bash" argument is: "timeout Ss bash -c '<command>' 2>&1", the command in single
// quotes with '\'' for each quote inside (the Bluetooth shell transport's form).
std::optional<std::string> unwrapTransport(const std::string& line) {
  static const std::regex head(R"(^timeout [0-9]+s bash -c ')");
  std::smatch m;
  if (!std::regex_search(line, m, head)) return std::nullopt;
  const std::string tail = " 2>&1";
  // The shortest line accepted is the head, a closing quote and the tail; the + 1 stands for that
  // quote and keeps the lengths below from going negative.
  if (line.size() < m.length(0) + tail.size() + 1 || line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
    return std::nullopt;
  // Starts at the last character of the head, the opening quote, so that the loop sees it and
  // enters the quoted state. For "timeout 5s bash -c 'ls' 2>&1" the head is 20 characters long,
  // and the 4 characters from index 19 are 'ls' with both quotes.
  std::string quoted = line.substr(m.length(0) - 1, line.size() - tail.size() - (m.length(0) - 1));
  // Undo the single-quote rule: 'a'\''b' -> a'b.
  std::string out;
  bool inside = false;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    const char c = quoted[i];
    if (c == '\'') {
      // Quotes only switch the state and are not copied. A backslash escapes the next character
      // outside quotes only; inside them it is an ordinary character, as in a shell.
      inside = !inside;
    } else if (!inside && c == '\\' && i + 1 < quoted.size()) {
      out += quoted[++i];
    } else {
      out += c;
    }
  }
  return out;
}

std::string fileNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

DemoSensorShell::DemoSensorShell(Facts facts, std::function<std::int64_t()> nowSeconds)
    : facts_(std::move(facts)), now_(std::move(nowSeconds)) {}

std::vector<std::string> DemoSensorShell::verbs() {
  return {"ifaces", "clock", "reach", "tr", "sw", "tw", "bash", "ipd", "rn", "netlog", "logs"};
}

DemoSensorShell::Reply DemoSensorShell::answer(const std::string& verb, const std::string& args) {
  // Called before the verb is looked up, so a request that ends in an error is reported too.
  if (onRequest) onRequest(verb == "netlog" ? verb + "=" + args : verb);
  if (verb == "ifaces") {
    Json list = Json::array();
    list.push_back({{"ifname", "lo"}, {"addr_info", {{{"family", "inet"}, {"local", "127.0.0.1"}}}}});
    list.push_back({{"ifname", "eth0"}, {"addr_info", Json::array()}});
    list.push_back(
        {{"ifname", "wlan0"}, {"addr_info", {{{"family", "inet"}, {"local", facts_.ipv4}, {"prefixlen", 24}}}}});
    return {list.dump()};
  }
  if (verb == "clock") {
    // A skew of 45 gives a clock 45 s behind; both the number and the date text come from this one
    // value.
    const std::int64_t epoch = now_() - facts_.clockSkewSeconds;
    char date[32];
    const std::time_t t = static_cast<std::time_t>(epoch);
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return {Json{{"epoch", epoch}, {"date_utc", date}}.dump()};
  }
  if (verb == "reach") {
    return {Json{{"url", args}, {"http_code", 200}, {"time_total_ms", 184}, {"time_dns_ms", 12}, {"time_tls_ms", 61}}
                .dump()};
  }
  if (verb == "tr") {
    Json hops = Json::array({Json{{"hop", 1}, {"addr", "192.168.50.1"}}, Json{{"hop", 2}, {"addr", "10.12.0.1"}}});
    if (facts_.tracerouteStops) {
      // A hop that did not answer has a null address, and the trace ends there with "reached"
      // false.
      hops.push_back(Json{{"hop", 3}, {"addr", nullptr}});
      return {Json{{"host", args}, {"hops", hops}, {"reached", false}}.dump()};
    }
    hops.push_back(Json{{"hop", 3}, {"addr", "203.0.113.7"}});
    return {Json{{"host", args}, {"hops", hops}, {"reached", true}}.dump()};
  }
  if (verb == "sw") {
    const auto parsed = base::json::tryParseJsonLenient(args);
    if (!parsed || !parsed->is_object()) return {"sw: configuration is not a JSON object", true};
    // The text is kept as received, and only once it has parsed as an object: a refused
    // configuration leaves the earlier one in place.
    storedWifi_ = args;
    return {"stored"};
  }
  if (verb == "tw") {
    // This failure travels as an ordinary payload, with the error flag off, unlike the refusal of
    // "sw" above.
    if (!storedWifi_) return {"Error: no stored configuration for " + args, false};
    active_ = args;
    return {"Connection '" + args +
            "' successfully activated (D-Bus active path: /org/freedesktop/NetworkManager/"
            "ActiveConnection/7)"};
  }
  if (verb == "bash") return bash(args);
  // The network dump and the network reset: answered, nothing runs.
  if (verb == "ipd") return {demoIpdDump(facts_.hostname, facts_.ipv4)};
  if (verb == "rn") return {"network reset scheduled\n"};
  // The recorded history over the minutes asked (demo_sensor_history).
  if (verb == "netlog") {
    int minutes = 0;
    for (const char c : args) {
      // The limit is tested before each multiplication, so minutes never exceeds 10 * 1,000,000 +
      // 9 and cannot overflow an int. A sign or a blank is refused as well.
      if (c < '0' || c > '9' || minutes > 1'000'000) return {"netlog: minutes expected", true};
      minutes = minutes * 10 + (c - '0');
    }
    // No argument, or "0", means 2880 minutes, two days.
    return {demoNetlogReply(facts_.hostname, facts_.ssid, minutes == 0 ? 2880 : minutes, now_())};
  }
  // The journal of its services (demo_bt_tools).
  if (verb == "logs") return {demoSensorLogs(facts_.hostname, now_())};
  return {"not in the demonstration sensor's table: " + verb, true};
}

DemoSensorShell::Reply DemoSensorShell::bash(const std::string& commandLine) {
  // The quick toolbox's reboot is the bare argument: answered, nothing runs.
  if (commandLine == "reboot") return {"reboot scheduled\n"};
  const auto command = unwrapTransport(commandLine);
  if (!command) return {"not in the demonstration sensor's table: bash " + commandLine.substr(0, 40), true};
  // The keyfile install command: mkdir, an empty 600 file, the keyfile as Base64 into it, the placeholders
  // replaced, a reload and the connection brought up by id.
  static const std::regex install(
      R"(^mkdir -p '[^']*' && : > '([^']*)' && chmod 600 '[^']*' && printf '%s' '([A-Za-z0-9+/=]*)' \| base64 -d > '[^']*' && sed -i .* && nmcli connection reload && nmcli connection up id '([^']*)'$)");
  std::smatch m;
  // Group 1 is the file written, group 2 its Base64 text and group 3 the connection's id. The
  // whole command has to match, so a change in the install command's form must be made in this
  // pattern too, else it falls through to the tables below.
  if (std::regex_match(*command, m, install)) {
    std::string keyfile;
    try {
      const auto bytes = base::crypto::base64Decode(m[2].str());
      keyfile.assign(bytes.begin(), bytes.end());
    } catch (...) {
      // Leaves the keyfiles and the active connection as they were.
      return {"base64: invalid input\n"};
    }
    // The "sed" step is matched but not carried out, so the keyfile is kept with its placeholders.
    // A second install under the same file name replaces the first.
    keyfiles_[fileNameOf(m[1].str())] = keyfile;
    active_ = m[3].str();
    return {
        "Connection successfully activated (D-Bus active path: /org/freedesktop/NetworkManager/"
        "ActiveConnection/8)\n"};
  }
  if (facts_.commands)
    if (auto out = facts_.commands(*command)) return {*out};
  return {"not in the demonstration sensor's table: bash " + command->substr(0, 40), true};
}

std::string DemoSensorShell::shellLine(const std::string& raw) const {
  // The fixed commands are compared whole after trimming, so "ls -l" is not "ls" and gets the
  // "command not found" line, which names the first word only.
  std::string line = raw;
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  while (!line.empty() && line.front() == ' ') line.erase(0, 1);
  if (line.empty()) return {};
  if (line == "echo") return "\n";
  if (line.rfind("echo ", 0) == 0) return line.substr(5) + "\n";
  if (line == "ls") return "config\nfirmware.bin\nlogs\nstate.json\n";
  if (line == "pwd") return "/home/ulvi\n";
  if (line == "uname -a") return "Linux " + facts_.hostname + " 6.1.21-v8+ #1642 SMP PREEMPT aarch64 GNU/Linux\n";
  const std::string command = line.substr(0, line.find(' '));
  return "bash: " + command + ": command not found\n";
}

// The low 24 bits of the hash give the six digits and the top 8 bits the prefix, "ORBP2R-" for one
// value in four. Changing the hash or the bits used renames the sensors.
std::string demoSensorName(const std::string& hostname) {
  // FNV-1a: a stable draw of its own, not the fixture's generator.
  std::uint32_t h = 2166136261u;
  for (unsigned char c : hostname) h = (h ^ c) * 16777619u;
  char digits[8];
  std::snprintf(digits, sizeof digits, "%06X", h & 0xFFFFFFu);
  return std::string((h >> 24) % 4 == 0 ? "ORBP2R-" : "ORBPER-") + digits;
}

}  // namespace tevra::demo

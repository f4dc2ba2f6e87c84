#include "tests/support/demo/demo_machine.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "base/json/json.h"

namespace tevra::demo {
namespace {

namespace fs = std::filesystem;
using base::json::Json;

constexpr const char* kGateway = "192.168.42.1";

Json seedState() {
  return Json::parse(R"({
    "interfaces": [
      {"name": "enp3s0", "mac": "52:54:00:4b:10:01", "up": true, "ipv4": "10.20.0.15", "prefix": 24},
      {"name": "wlp2s0", "mac": "52:54:00:4b:10:02", "up": true, "ipv4": "192.168.42.17", "prefix": 24}
    ],
    "networks": [
      {"ssid": "Residence-Staff", "signal": 82, "security": "WPA2"},
      {"ssid": "Residence-Guest", "signal": 70, "security": "WPA2"},
      {"ssid": "Tilleuls-Admin", "signal": 58, "security": "WPA2 802.1X"},
      {"ssid": "Residence-Guest", "signal": 40, "security": "WPA2"},
      {"ssid": "", "signal": 35, "security": "WPA2"},
      {"ssid": "Pharmacie-Voisine", "signal": 22, "security": "WPA1 WPA2"}
    ],
    "profiles": [
      {"name": "Wired connection 1", "uuid": "5f0c1a52-6d0e-4c4a-9d1e-0a0000000001", "type": "802-3-ethernet",
       "autoconnect": true, "device": "enp3s0"},
      {"name": "Residence-Staff", "uuid": "5f0c1a52-6d0e-4c4a-9d1e-0a0000000002", "type": "802-11-wireless",
       "autoconnect": true, "device": "wlp2s0"},
      {"name": "Residence-Guest", "uuid": "5f0c1a52-6d0e-4c4a-9d1e-0a0000000003", "type": "802-11-wireless",
       "autoconnect": false, "device": ""}
    ]
  })");
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  const auto tmp = p.string() + ".tmp";
  std::ofstream(tmp) << text;
  fs::rename(tmp, p);
}

Json load(const fs::path& dir) { return base::json::parseJsonLenient(readFile(dir / "state.json")); }
void save(const fs::path& dir, const Json& state) { writeFile(dir / "state.json", base::json::dumpJson(state, 2)); }

void record(const fs::path& dir, const std::string& program, const std::vector<std::string>& args) {
  std::string line = program;
  for (const auto& a : args) line += " " + a;
  std::ofstream(dir / "applied.log", std::ios::app) << line << "\n";
}

// NetworkManager's terse output escapes its separator.
std::string terse(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == ':' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

Json* interfaceNamed(Json& state, const std::string& name) {
  for (auto& i : state["interfaces"])
    if (i["name"] == name) return &i;
  return nullptr;
}

std::string activeSsid(const Json& state, const std::string& device) {
  for (const auto& p : state["profiles"])
    if (p["device"] == device && p["type"] == "802-11-wireless") return p["name"].get<std::string>();
  return {};
}

bool wifiDevice(const std::string& name) { return name.rfind("wl", 0) == 0; }

// A keyfile value: "key=" at the start of a line of `section`.
std::string keyfileValue(const std::string& text, const std::string& section, const std::string& key) {
  std::istringstream in(text);
  std::string line, current;
  while (std::getline(in, line)) {
    if (!line.empty() && line.front() == '[') {
      current = line.substr(1, line.find(']') - 1);
    } else if (current == section && line.rfind(key + "=", 0) == 0) {
      return line.substr(key.size() + 1);
    }
  }
  return {};
}

MachineAnswer ok(std::string out = {}) { return {0, std::move(out), {}}; }
MachineAnswer failed(int code, std::string err) { return {code, {}, std::move(err)}; }

MachineAnswer ip(const Json& state, const std::vector<std::string>& a) {
  if (a == std::vector<std::string>{"-o", "-j", "addr"}) {
    Json out = Json::array();
    out.push_back(
        Json{{"ifname", "lo"},
             {"addr_info", Json::array({Json{{"family", "inet"}, {"local", "127.0.0.1"}, {"scope", "host"}}})}});
    for (const auto& i : state["interfaces"]) {
      Json addr = Json::array();
      if (i["up"].get<bool>() && !i["ipv4"].get<std::string>().empty())
        addr.push_back(Json{{"family", "inet"}, {"local", i["ipv4"]}, {"prefixlen", i["prefix"]}, {"scope", "global"}});
      out.push_back(Json{{"ifname", i["name"]}, {"addr_info", addr}});
    }
    return ok(base::json::dumpJson(out));
  }
  std::string defaults, all;
  for (const auto& i : state["interfaces"]) {
    if (!i["up"].get<bool>() || i["ipv4"].get<std::string>().empty()) continue;
    const auto name = i["name"].get<std::string>();
    if (wifiDevice(name) && defaults.empty()) defaults = std::string("default via ") + kGateway + " dev " + name + "\n";
    const auto ip4 = i["ipv4"].get<std::string>();
    all += ip4.substr(0, ip4.rfind('.')) + ".0/24 dev " + name + " proto kernel scope link src " + ip4 + "\n";
  }
  if (a == std::vector<std::string>{"route", "show", "default"}) return ok(defaults);
  if (a == std::vector<std::string>{"route"}) return ok(defaults + all);
  return failed(1, "demo_machine: ip " + (a.empty() ? std::string() : a[0]) + ": not answered");
}

MachineAnswer nmcli(const fs::path& dir, Json& state, const std::vector<std::string>& a) {
  using V = std::vector<std::string>;
  if (a == V{"-t", "-f", "SSID,SIGNAL,SECURITY", "dev", "wifi", "list"}) {
    std::string out;
    for (const auto& n : state["networks"])
      out += terse(n["ssid"].get<std::string>()) + ":" + std::to_string(n["signal"].get<int>()) + ":" +
             n["security"].get<std::string>() + "\n";
    return ok(out);
  }
  if (a == V{"-t", "-f", "SSID", "dev", "wifi", "list", "--rescan", "yes"}) {
    std::string out;
    for (const auto& n : state["networks"]) out += n["ssid"].get<std::string>() + "\n";
    return ok(out);
  }
  if (a == V{"-t", "-f", "ACTIVE,SSID", "dev", "wifi"}) {
    std::string out;
    std::string current;
    for (const auto& i : state["interfaces"])
      if (wifiDevice(i["name"].get<std::string>())) current = activeSsid(state, i["name"].get<std::string>());
    for (const auto& n : state["networks"])
      out += std::string(n["ssid"] == current && !current.empty() ? "yes" : "no") + ":" +
             terse(n["ssid"].get<std::string>()) + "\n";
    return ok(out);
  }
  if (a == V{"-t", "-f", "NAME,UUID,TYPE,AUTOCONNECT", "con", "show"}) {
    std::string out;
    for (const auto& p : state["profiles"])
      out += terse(p["name"].get<std::string>()) + ":" + p["uuid"].get<std::string>() + ":" +
             p["type"].get<std::string>() + ":" + (p["autoconnect"].get<bool>() ? "yes" : "no") + "\n";
    return ok(out);
  }
  if (a == V{"-t", "-f", "UUID", "con", "show", "--active"} ||
      a == V{"-t", "-f", "UUID,DEVICE", "connection", "show", "--active"}) {
    std::string out;
    for (const auto& p : state["profiles"]) {
      if (p["device"].get<std::string>().empty()) continue;
      out += p["uuid"].get<std::string>();
      if (a[2] == "UUID,DEVICE") out += ":" + p["device"].get<std::string>();
      out += "\n";
    }
    return ok(out);
  }
  if (a == V{"dev", "show"}) return ok(std::string("IP4.DNS[1]:                             ") + kGateway + "\n");
  auto& profiles = state["profiles"];
  const auto find = [&](const std::string& by, const std::string& value) {
    return std::find_if(profiles.begin(), profiles.end(),
                        [&](const Json& p) { return p[by == "id" ? "name" : "uuid"] == value; });
  };
  if (a.size() == 4 && a[0] == "con" && a[1] == "delete") {
    auto it = find(a[2], a[3]);
    if (it == profiles.end()) return failed(10, "Error: unknown connection '" + a[3] + "'.");
    profiles.erase(it);
    record(dir, "nmcli", a);
    save(dir, state);
    return ok("Connection successfully deleted.\n");
  }
  if (a == V{"connection", "reload"}) {
    // New keyfiles become profiles, as NetworkManager reads its folder again.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir / "root/etc/NetworkManager/system-connections", ec)) {
      const auto text = readFile(e.path());
      const auto id = keyfileValue(text, "connection", "id");
      const auto uuid = keyfileValue(text, "connection", "uuid");
      if (id.empty() || uuid.empty() || find("uuid", uuid) != profiles.end()) continue;
      profiles.push_back(Json{{"name", id},
                              {"uuid", uuid},
                              {"type", "802-11-wireless"},
                              {"autoconnect", keyfileValue(text, "connection", "autoconnect") == "true"},
                              {"device", ""}});
    }
    record(dir, "nmcli", a);
    save(dir, state);
    return ok();
  }
  if (a.size() >= 3 && a[0] == "con" && a[1] == "up") {
    auto it = a.size() == 4 && a[2] == "id" ? find("id", a[3]) : find("uuid", a[2]);
    if (it == profiles.end()) return failed(10, "Error: unknown connection '" + a.back() + "'.");
    const bool wifi = (*it)["type"] == "802-11-wireless";
    const std::string device = wifi ? "wlp2s0" : "enp3s0";
    for (auto& p : profiles)
      if (p["device"] == device) p["device"] = "";
    (*it)["device"] = device;
    if (auto* itf = interfaceNamed(state, device)) itf->operator[]("up") = true;
    record(dir, "nmcli", a);
    save(dir, state);
    return ok("Connection successfully activated.\n");
  }
  if (a.size() >= 3 && a[0] == "con" && a[1] == "mod") {
    if (find("uuid", a[2]) == profiles.end()) return failed(10, "Error: unknown connection '" + a[2] + "'.");
    record(dir, "nmcli", a);
    return ok();
  }
  return failed(2, "demo_machine: nmcli " + (a.empty() ? std::string() : a[0]) + ": not answered");
}

}  // namespace

void seedDemoMachine(const fs::path& dir, const fs::path& tool) {
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir / "root/etc/NetworkManager/system-connections");
  const auto state = seedState();
  for (const auto& i : state["interfaces"]) {
    const auto base = dir / "root/sys/class/net" / i["name"].get<std::string>();
    writeFile(base / "address", i["mac"].get<std::string>() + "\n");
    writeFile(base / "operstate", std::string(i["up"].get<bool>() ? "up" : "down") + "\n");
  }
  save(dir, state);
  std::ofstream(dir / "applied.log").close();
  if (!tool.empty()) {
    fs::create_directories(dir / "bin");
    for (const char* program : {"nmcli", "ip", "iwgetid"})
      fs::create_symlink(fs::absolute(tool), dir / "bin" / program);
  }
}

MachineAnswer answerDemoMachine(const fs::path& dir, const std::string& program, const std::vector<std::string>& args) {
  try {
    auto state = load(dir);
    if (program == "ip") return ip(state, args);
    if (program == "nmcli") return nmcli(dir, state, args);
    if (program == "iwgetid" && args.size() == 2 && args[0] == "-r") {
      const auto ssid = activeSsid(state, args[1]);
      return ssid.empty() ? failed(255, "") : ok(ssid + "\n");
    }
    return failed(127, "demo_machine: " + program + ": not a tool of the demonstration machine");
  } catch (const std::exception& e) {
    return failed(70, std::string("demo_machine: ") + e.what());
  }
}

std::vector<std::string> demoMachineApplied(const fs::path& dir) {
  std::vector<std::string> out;
  std::istringstream in(readFile(dir / "applied.log"));
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

namespace {

class DemoMachineRunner final : public base::sys::ProcessRunner {
 public:
  DemoMachineRunner(fs::path dir, std::shared_ptr<base::sys::ProcessRunner> others)
      : dir_(std::move(dir)), others_(std::move(others)) {}
  base::async::Task<base::sys::ProcessResult> run(std::vector<std::string> argv,
                                                  base::sys::ProcessOptions options) override {
    base::sys::ProcessResult r;
    if (argv.empty()) {
      r.startFailed = true;
      co_return r;
    }
    const auto program = fs::path(argv[0]).filename().string();
    if (program == "nmcli" || program == "ip" || program == "iwgetid") {
      auto a = answerDemoMachine(dir_, program, {argv.begin() + 1, argv.end()});
      r.exitCode = a.exitCode;
      r.out = std::move(a.out);
      r.err = std::move(a.err);
    } else if (program == "chmod" && argv.size() == 3) {
      fs::permissions(argv[2], static_cast<fs::perms>(std::stoi(argv[1], nullptr, 8)));
      r.exitCode = 0;
    } else if (others_) {
      co_return co_await others_->run(std::move(argv), std::move(options));
    } else {
      r.startFailed = true;
      r.startError = program + ": not on the demonstration machine";
    }
    co_return r;
  }

 private:
  fs::path dir_;
  std::shared_ptr<base::sys::ProcessRunner> others_;
};

}  // namespace

std::shared_ptr<base::sys::ProcessRunner> demoMachineRunner(fs::path dir,
                                                            std::shared_ptr<base::sys::ProcessRunner> others) {
  return std::make_shared<DemoMachineRunner>(std::move(dir), std::move(others));
}

}  // namespace tevra::demo

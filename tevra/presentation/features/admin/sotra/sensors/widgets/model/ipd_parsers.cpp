/*
 * Turns a sensor's raw command output into interfaces, routes and service states. parseIpdDump()
 * unpacks the JSON answer into text blocks, and the other parsers go through such a block line by
 * line. They skip lines they do not recognise, whereas parseIpdDump() throws if the answer is not
 * a JSON object.
 */
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/ipd_parsers.h"

#include <regex>
#include <sstream>
#include <stdexcept>

#include "base/json/json.h"

namespace tevra::admin::sotra {

namespace {

std::string trimmedLine(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// A final newline adds no empty line. A "\r" before a newline stays in the line, so callers trim
// what they keep.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool keptInterface(const IpInterface& i) { return i.name == "eth0" || i.name == "wlan0"; }

}  // namespace

std::vector<IpInterface> parseIpA(const std::string& text) {
  // From "2: eth0@if5: <BROADCAST> mtu 1500 state UP" this takes "eth0", the flags and "UP".
  // Whether the interface is up is read from the state word, not from the flags.
  static const std::regex header(R"(^\d+:\s+([^:@]+)(?:@[^:]+)?:\s+<([^>]+)>.*state\s+(\w+))");
  static const std::regex ether(R"(link/ether\s+([0-9a-f:]+))");
  // The blank required after "inet" keeps "inet6" lines out. The prefix length stays in the value.
  static const std::regex inet(R"(^\s*inet\s+([0-9.]+/\d+))");
  std::vector<IpInterface> out;
  std::optional<IpInterface> open;
  std::smatch m;
  for (const auto& line : splitLines(text)) {
    if (std::regex_search(line, m, header)) {
      // A header closes the interface before it. Unwanted interfaces are opened as well and
      // dropped only here, so their address lines cannot end up on the previous one.
      if (open && keptInterface(*open)) out.push_back(*open);
      open = IpInterface{trimmedLine(m[1].str()), m[3].str() == "UP", std::nullopt, std::nullopt};
    } else if (open) {
      if (std::regex_search(line, m, ether)) {
        if (!open->mac) open->mac = m[1].str();
      } else if (std::regex_search(line, m, inet)) {
        // The first address wins; further ones on the same interface are ignored.
        if (!open->ipv4) open->ipv4 = m[1].str();
      }
    }
  }
  // No header follows the last interface, so it is closed here.
  if (open && keptInterface(*open)) out.push_back(*open);
  return out;
}

std::vector<std::string> parseIpR(const std::string& text) {
  std::vector<std::string> out;
  for (const auto& line : splitLines(text))
    if (auto t = trimmedLine(line); !t.empty()) out.push_back(std::move(t));
  return out;
}

ActiveLine parseActive(const std::string& block) {
  // "Active: active (running) since Mon; 2h ago" gives the state "active (running)" and since "2h
  // ago". Without a semicolon after "since", only the state is filled.
  static const std::regex active(R"(^\s*Active:\s*(\S+(?:\s*\([^)]+\))?)(?:\s+since[^;]*;\s*(.+))?)");
  std::smatch m;
  for (const auto& line : splitLines(block)) {
    if (!std::regex_search(line, m, active)) continue;
    ActiveLine a{trimmedLine(m[1].str()), std::nullopt};
    if (m[2].matched) a.since = trimmedLine(m[2].str());
    return a;
  }
  return {"unknown", std::nullopt};
}

// Prefixes are compared because the state may carry a bracketed part. "inactive (dead)" is settled
// before the search for "dead", and "activating" does not begin with "active", so it is other.
ServiceLook serviceLook(const std::string& state) {
  if (state.rfind("active", 0) == 0) return ServiceLook::active;
  if (state.rfind("inactive", 0) == 0) return ServiceLook::inactive;
  if (state.rfind("failed", 0) == 0 || state.find("dead") != std::string::npos) return ServiceLook::failed;
  return ServiceLook::other;
}

const std::vector<IpdService>& ipdServices() {
  static const std::vector<IpdService> services{{"sbi", "ha-bluulvi"},
                                                {"sha", "ha-falldetector"},
                                                {"srb", "ha-pivar"},
                                                {"snm", "NetworkManager"},
                                                {"snw", "network"}};
  return services;
}

IpdDump parseIpdDump(const std::string& output) {
  base::json::Json j;
  try {
    j = base::json::parseJsonLenient(output);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("ipd parse error: ") + e.what());
  }
  if (!j.is_object())
    throw std::runtime_error("ipd parse error: not a JSON object (" + std::string(j.type_name()) + ")");
  const auto text = [&](const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  IpdDump dump{text("ipa"), text("ipr"), {}};
  // An absent key still adds an empty text, which keeps each position matched to its service.
  for (const auto& s : ipdServices()) dump.services.push_back(text(s.key));
  return dump;
}

}  // namespace tevra::admin::sotra
